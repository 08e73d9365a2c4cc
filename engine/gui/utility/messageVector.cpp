/*
 * Keeps an ordered list of tagged lines and mirrors each change to subscribed callbacks. Additions
 * pass through insertLine() and removals through deleteLine(), which change the list first and
 * then call notify(). Registering replays the current lines to the newcomer, and leaving plays
 * them back as deletions, so a spectator can maintain its own copy from the callbacks alone. The
 * script methods at the end check their arguments and then use the same members.
 */
#include "gui/utility/messageVector.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/fileObject.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"

IMPLEMENT_CONOBJECT(MessageVector);

MessageVector::~MessageVector()
{
   // Frees the copies still held. No spectator is told here; that belongs to onRemove().
   for (MessageLine& line : mMessageLines)
      Memory::free(line.message);
}

void MessageVector::notify(MessageCode code, U32 index) const
{
   // A spectator may leave while it is told: the list is read again each step.
   for (U32 i = 0; i < mSpectators.size(); i++)
      mSpectators[i].callback(mSpectators[i].key, code, index);
}

void MessageVector::insertLine(U32 index, const char* text, S32 tag)
{
   // An index past the end appends: 99 in a vector of three lines becomes 3, and spectators hear
   // the clamped value.
   index = getMin(index, mMessageLines.size());
   // The line is in place before the notification, so a spectator can read it with getLine(index).
   // The copy belongs to the vector until deleteLine() or the destructor frees it.
   mMessageLines.insert(index, MessageLine{Platform::strdup(text), tag});
   notify(LineInserted, index);
}

void MessageVector::deleteLine(U32 index)
{
   // An index past the end is ignored, without a notification.
   if (index >= mMessageLines.size())
      return;
   Memory::free(mMessageLines[index].message);
   mMessageLines.erase(index);
   // By now the text is freed and later lines have moved down by one, so the index tells where the
   // line was and can no longer be used to read it.
   notify(LineDeleted, index);
}

void MessageVector::clear()
{
   // Going from the back moves no remaining line. Three lines are reported as deletions of 2, 1
   // and 0.
   while (mMessageLines.size())
      deleteLine(mMessageLines.size() - 1);
}

void MessageVector::onRemove()
{
   // Spectators may leave while they are told; each still present hears every step.
   while (mSpectators.size())
   {
      // The entry is copied and taken off the list before its callbacks run, so the loop ends even
      // if a callback changes the list, and the copy stays usable.
      const SpectatorRef spectator = mSpectators[0];
      mSpectators.erase(0U);
      // Only the spectator is told of deletions; the lines themselves stay until the destructor.
      // Testing before the decrement keeps the unsigned index from wrapping in the body, and an
      // empty vector skips the loop.
      for (U32 i = mMessageLines.size(); i-- > 0;)
         spectator.callback(spectator.key, LineDeleted, i);
      spectator.callback(spectator.key, VectorDeletion, 0);
   }
   Parent::onRemove();
}

void MessageVector::registerSpectator(SpectatorCallback callback, void* key)
{
   // The key alone identifies a spectator. A second registration with the same key is ignored,
   // even with another callback, and replays nothing.
   for (const SpectatorRef& spectator : mSpectators)
      if (spectator.key == key)
         return;
   mSpectators.push_back(SpectatorRef{callback, key});
   // Replaying in ascending order lets the newcomer append each line at the index it is given.
   for (U32 i = 0; i < mMessageLines.size(); i++)
      callback(key, LineInserted, i);
}

void MessageVector::unregisterSpectator(void* key)
{
   for (U32 s = 0; s < mSpectators.size(); s++)
   {
      if (mSpectators[s].key != key)
         continue;
      // Copied because erasing the entry would leave a reference to it pointing at something else.
      // Unlike onRemove(), this path sends no VectorDeletion, as the vector lives on.
      const SpectatorRef spectator = mSpectators[s];
      mSpectators.erase(s);
      for (U32 i = mMessageLines.size(); i-- > 0;)
         spectator.callback(key, LineDeleted, i);
      return;
   }
   Con::errorf("MessageVector::unregisterSpectator: tried to unregister a spectator that isn't subscribed!");
}

S32 MessageVector::findTag(S32 tag) const
{
   // Tags need not be unique; the lowest matching index wins.
   for (U32 i = 0; i < mMessageLines.size(); i++)
      if (mMessageLines[i].messageTag == tag)
         return S32(i);
   return -1;
}

bool MessageVector::dump(const char* fileName, const char* header) const
{
   const char* name = getName();
   Con::printf("Dumping message vector %s to %s...", name ? name : "", fileName);
   FileObject file;
   if (!file.openForWrite(fileName))
      return false;
   if (header)
      file.writeLine(header);
   char text[16];
   Platform::sprintf(text, sizeof(text), "%u", mMessageLines.size());
   file.writeLine(text);
   for (const MessageLine& line : mMessageLines)
   {
      // The tag, a space and the text, in one line of any length.
      const size_t length = Platform::strlen(line.message) + 16;
      char* row = static_cast<char*>(Memory::malloc(length));
      Platform::sprintf(row, length, "%d %s", line.messageTag, line.message);
      file.writeLine(row);
      Memory::free(row);
   }
   file.close();
   return true;
}

// ---------------------------------------------------------------------------------------------
// Script methods

ConsoleMethod(MessageVector, clear, void, 2, 2) { object->clear(); }

ConsoleMethod(MessageVector, pushBackLine, void, 4, 4)
{
   // Inserting at the line count appends. Script arguments start at argv[2], after the method name
   // and the object.
   object->insertLine(object->getNumLines(), argv[2], Platform::atoi(argv[3]));
}

ConsoleMethod(MessageVector, pushFrontLine, void, 3, 4)
{
   object->insertLine(0, argv[2], argc > 3 ? Platform::atoi(argv[3]) : 0);
}

ConsoleMethod(MessageVector, popBackLine, bool, 2, 2)
{
   if (object->getNumLines() == 0)
   {
      Con::errorf("MessageVector::popBackLine(): underflow");
      return false;
   }
   object->deleteLine(object->getNumLines() - 1);
   return true;
}

ConsoleMethod(MessageVector, popFrontLine, bool, 2, 2)
{
   if (object->getNumLines() == 0)
   {
      Con::errorf("MessageVector::popFrontLine(): underflow");
      return false;
   }
   object->deleteLine(0);
   return true;
}

ConsoleMethod(MessageVector, insertLine, bool, 4, 5)
{
   const S32 index = Platform::atoi(argv[2]);
   // The sign is tested before the cast, since -1 would become a huge U32. An index equal to the
   // line count is accepted and appends; a larger one is refused here, where the member would
   // clamp it.
   if (index < 0 || U32(index) > object->getNumLines())
      return false;
   object->insertLine(U32(index), argv[3], argc > 4 ? Platform::atoi(argv[4]) : 0);
   return true;
}

ConsoleMethod(MessageVector, deleteLine, bool, 3, 3)
{
   const S32 index = Platform::atoi(argv[2]);
   // Here the index must name an existing line, so the line count itself is refused.
   if (index < 0 || U32(index) >= object->getNumLines())
      return false;
   object->deleteLine(U32(index));
   return true;
}

ConsoleMethod(MessageVector, dump, void, 3, 4) { object->dump(argv[2], argc > 3 ? argv[3] : nullptr); }

ConsoleMethod(MessageVector, getNumLines, S32, 2, 2) { return S32(object->getNumLines()); }

ConsoleMethod(MessageVector, getLineTextByTag, const char*, 3, 3)
{
   const S32 index = object->findTag(Platform::atoi(argv[2]));
   // A missing tag gives an empty text without a console error, unlike an index out of range in
   // getLineText().
   return index >= 0 ? object->getLine(U32(index)).message : "";
}

ConsoleMethod(MessageVector, getLineIndexByTag, S32, 3, 3) { return object->findTag(Platform::atoi(argv[2])); }

ConsoleMethod(MessageVector, getLineText, const char*, 3, 3)
{
   const S32 index = Platform::atoi(argv[2]);
   if (index < 0 || U32(index) >= object->getNumLines())
   {
      Con::errorf("MessageVector::getLineText(con): out of bounds line");
      return "";
   }
   return object->getLine(U32(index)).message;
}

ConsoleMethod(MessageVector, getLineTag, S32, 3, 3)
{
   const S32 index = Platform::atoi(argv[2]);
   if (index < 0 || U32(index) >= object->getNumLines())
   {
      Con::errorf("MessageVector::getLineTag(con): out of bounds line");
      // A line may carry tag 0 as well, so the result alone does not tell an error from an
      // untagged line.
      return 0;
   }
   return object->getLine(U32(index)).messageTag;
}
