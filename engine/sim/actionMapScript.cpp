// The script side of action maps: their methods, and input map files, the scripts that save
// writes and that rebuild a map when executed.
#include "sim/actionMap.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "console/stringEscape.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

namespace
{
/// The first line of an input map file.
const char InputMapHeader[] = "// Velmar Input Map File\n";
/// getBinding's result is cut to whole entries within this many characters.
const U32 MaxBindingListLength = 1024;

// The terminator is left out, so calls can be chained to build one text. Whoever needs a C string
// adds the zero: save does so before printing, getBinding when it copies the list out.
void appendText(Vector<char>& out, const char* text)
{
   const U32 length = U32(Platform::strlen(text));
   const U32 at = out.size();
   out.setSize(at + length);
   Platform::memcpy(out.address() + at, text, length);
}

/// The text as a quoted script string literal.
void appendQuoted(Vector<char>& out, const char* text)
{
   Vector<char> escaped;
   // Room for four characters per source character plus the terminator: a text of 10 characters
   // gets 41. The buffer is sized up front because expandEscape is given no size.
   escaped.setSize(U32(Platform::strlen(text)) * 4 + 1);
   expandEscape(escaped.address(), text);
   appendText(out, "\"");
   appendText(out, escaped.address());
   appendText(out, "\"");
}

/// Whether the text can stand in a script as a bare word: letters, digits and '_', not
/// starting with a digit.
bool isIdentifier(const char* text)
{
   if (!text || !text[0] || Platform::isdigit(U8(text[0])))
      return false;
   // Bytes from 128 up are refused before isalnum sees them, so a name with an accented letter is
   // no identifier. Neither is "ns::fire", because of its colons; writeBindings puts such a
   // function name in quotes.
   for (const char* c = text; *c; c++)
      if (!(U8(*c) < 128 && (Platform::isalnum(U8(*c)) || *c == '_')))
         return false;
   return true;
}

/// The node's "modifiers key" text; false when its key has no name.
bool keyTextOf(const ActionMap::Node& node, char* out, U32 size)
{
   char key[ActionMap::KeyStringSize];
   // A key without a name has already been reported to the console by getKeyString, so callers
   // just skip the node.
   if (!ActionMap::getKeyString(node.action, key))
      return false;
   // The modifier text brings its own trailing blank: modifiers 3 with key "a" give "shift a", and
   // no modifiers give plain "a".
   Platform::strcatList(out, size, ActionMap::getModifierString(node.modifiers), key, nullptr);
   return true;
}

/// The whole file or "" when it cannot be read; false when it exists and cannot be read.
bool readWholeFile(const char* fileName, Vector<char>& out)
{
   // A missing file counts as an empty one, so an appending save can also create the file.
   if (!Platform::isFile(fileName))
      return true;
   FileStream stream;
   if (!stream.open(fileName, FileStream::Read))
      return false;
   out.setSize(stream.getStreamSize());
   return out.empty() || stream.read(out.size(), out.address());
}

/// Writes the text to a temporary file beside the target and renames it into place, so a
/// failed write leaves the old file whole.
bool replaceFile(const char* fileName, const Vector<char>& text)
{
   char tempName[Platform::MaxPathLength];
   // The write check is made on the temporary name because that is the file opened here; save has
   // already checked the target name.
   if (Platform::sprintf(tempName, sizeof(tempName), "%s.tmp", fileName) < 0 ||
       !ResourceManagerImpl::isValidWriteFileName(tempName))
      return false;
   Platform::createPath(tempName);
   FileStream stream;
   if (!stream.open(tempName, FileStream::Write))
      return false;
   bool ok = text.empty() || stream.write(text.size(), text.address());
   // The flush stands first so that it runs even after a failed write. Data may still be buffered
   // until then, so only flush and the stream status together tell whether the text arrived.
   ok = stream.flush() && ok && stream.getStatus() != StreamIOError;
   // The file is closed before the rename, since some platforms refuse to rename an open file.
   stream.close();
   ok = ok && Platform::fileRename(tempName, fileName);
   // This covers a failed write and a failed rename alike, so no temporary file is left beside the
   // target.
   if (!ok)
      Platform::fileDelete(tempName);
   return ok;
}
} // namespace

void ActionMap::writeBindings(Vector<char>& out) const
{
   const char* name = mName ? mName : "";
   for (const DeviceMap& map : mDeviceMaps)
   {
      char device[DeviceNameSize];
      if (!getDeviceName(map.deviceType, map.deviceInst, device))
         continue;
      for (const Node& node : map.nodes)
      {
         // Twice the key size leaves room for the modifiers: "shift-ctrl-alt " takes 15 characters
         // and a key at most 31, which with the terminator makes 47 of 64 bytes.
         char key[KeyStringSize * 2];
         if (!keyTextOf(node, key, sizeof(key)))
            continue;
         const bool isCommand = (node.flags & BindCmd) != 0;
         appendText(out, name);
         appendText(out, isCommand ? ".bindCmd(" : ".bind(");
         appendText(out, device);
         appendText(out, ", ");
         appendQuoted(out, key);
         // The flag word is written only when one of these flags is set, and the dead zone and
         // scale follow in the order processBind expects. A function turn on the x axis with scale
         // 2 and a dead zone gives: moveMap.bind(mouse0, "xaxis", SD, "-0.1 0.1", 2, turn);
         if (node.flags & (Ranged | HasScale | HasDeadZone | Inverted))
         {
            appendText(out, ", ");
            if (node.flags & HasScale)
               appendText(out, "S");
            if (node.flags & Ranged)
               appendText(out, "R");
            if (node.flags & HasDeadZone)
               appendText(out, "D");
            if (node.flags & Inverted)
               appendText(out, "I");
         }
         char number[64];
         if (node.flags & HasDeadZone)
         {
            Platform::sprintf(number, sizeof(number), ", \"%g %g\"", node.deadZoneBegin, node.deadZoneEnd);
            appendText(out, number);
         }
         if (node.flags & HasScale)
         {
            Platform::sprintf(number, sizeof(number), ", %g", node.scale);
            appendText(out, number);
         }
         appendText(out, ", ");
         if (isCommand)
         {
            appendQuoted(out, node.makeCommand.c_str());
            appendText(out, ", ");
            appendQuoted(out, node.breakCommand.c_str());
         }
         else if (isIdentifier(node.function))
            appendText(out, node.function);
         else
            appendQuoted(out, node.function ? node.function : "");
         appendText(out, ");\n");
      }
   }
}

void ActionMap::save(const char* fileName, SaveMode mode)
{
   const bool append = mode == SaveMode::Append;
   Vector<char> text;
   if (!fileName)
   {
      writeBindings(text);
      // The zero ends the loop below, and gives a map without bindings a valid empty text to walk.
      text.push_back(0);
      for (char* line = text.address(); *line;)
      {
         // Every binding line ends in a line break, so one is found whenever text is left. It is
         // overwritten with a zero to print the line by itself.
         char* end = Platform::strchr(line, '\n');
         *end = 0;
         Con::printf("%s", line);
         line = end + 1;
      }
      return;
   }

   // The name is written into the file as script: it must read back as the same name.
   if (!mName || !mName[0])
   {
      Con::errorf("ActionMap::save - an unnamed action map is not saved");
      return;
   }
   if (!isIdentifier(mName))
   {
      Con::errorf("ActionMap::save - the name %s cannot be written as script", mName);
      return;
   }
   // The path must contain a '/', so a bare file name is refused. The old text is read last, after
   // the path has passed; if that read fails, save stops before anything is written.
   if (!ResourceManager || !ResourceManagerImpl::isValidWriteFileName(fileName) || !Platform::strchr(fileName, '/') ||
       (append && !readWholeFile(fileName, text)))
   {
      Con::errorf("Unable to open file '%s' for writing.", fileName);
      return;
   }
   if (!append)
      appendText(text, InputMapHeader);
   // For a map named moveMap this writes "if (isObject(moveMap)) moveMap.delete();" and "new
   // ActionMap(moveMap);". Deleting first lets the script run again without old bindings
   // surviving. The name stands bare here, which is why it had to be an identifier.
   for (const char* piece : {"if (isObject(", mName, ")) ", mName, ".delete();\nnew ActionMap(", mName, ");\n"})
      appendText(text, piece);
   writeBindings(text);
   if (!replaceFile(fileName, text))
   {
      Con::errorf("Unable to open file '%s' for writing.", fileName);
      return;
   }
   // The path is registered only after the finished file is in place.
   ResourceManager->addCreatedPath(fileName);
}

// ---------------------------------------------------------------------------------------------
// Script methods

ConsoleMethod(ActionMap, bind, bool, 5, 10)
{
   // argv starts with the method name and the object, hence the offset of 2. The minimum of 5
   // leaves processBind three arguments: device, key string and function.
   return object->processBind(argc - 2, argv + 2);
}

ConsoleMethod(ActionMap, bindCmd, bool, 6, 6)
{
   return object->processBindCmd(argv[2], argv[3], argv[4], argv[5]);
}

ConsoleMethod(ActionMap, unbind, bool, 4, 4)
{
   return object->processUnbind(argv[2], argv[3]);
}

ConsoleMethod(ActionMap, save, void, 2, 4)
{
   if (argc < 3)
   {
      object->save(nullptr, ActionMap::SaveMode::Replace);
      return;
   }
   char fileName[Platform::MaxPathLength];
   if (!Con::expandScriptFilename(fileName, sizeof(fileName), argv[2]))
      return;
   // argv[3] exists only when argc is above 3, so the count is tested first.
   const bool append = argc > 3 && Platform::atob(argv[3]);
   object->save(fileName, append ? ActionMap::SaveMode::Append : ActionMap::SaveMode::Replace);
}

ConsoleMethod(ActionMap, push, void, 2, 2)
{
   Sim::getActiveActionMapSet()->pushObject(object);
}

ConsoleMethod(ActionMap, pop, void, 2, 2)
{
   // Takes out this map wherever it stands in the set, not whichever was pushed last.
   Sim::getActiveActionMapSet()->removeObject(object);
}

// Returns a flat, tab-separated list of device and key pairs, such as "keyboard", "a", "mouse0",
// "button1". Function names are compared without regard to case, and command pairs are passed
// over.
ConsoleMethod(ActionMap, getBinding, const char*, 3, 3)
{
   Vector<char> list;
   for (const ActionMap::DeviceMap& map : object->getDeviceMaps())
   {
      char device[ActionMap::DeviceNameSize];
      if (!ActionMap::getDeviceName(map.deviceType, map.deviceInst, device))
         continue;
      for (const ActionMap::Node& node : map.nodes)
      {
         char key[ActionMap::KeyStringSize * 2];
         // keyTextOf comes last because it reports unnamed keys to the console; this way only
         // bindings of the wanted function can cause a message.
         if ((node.flags & ActionMap::BindCmd) || !node.function || Platform::stricmp(node.function, argv[2]) != 0 ||
             !keyTextOf(node, key, sizeof(key)))
            continue;
         const char* entry = Platform::formatTemp("%s%s\t%s", list.empty() ? "" : "\t", device, key);
         // An entry is added whole or not at all, and the list stays at 1023 characters or fewer.
         if (list.size() + Platform::strlen(entry) >= MaxBindingListLength)
            break;
         appendText(list, entry);
      }
   }
   char* result = Con::getReturnBuffer(list.size() + 1);
   if (!list.empty())
      Platform::memcpy(result, list.address(), list.size());
   result[list.size()] = 0;
   return result;
}

// A plain binding yields its function name, a command pair its press and release commands with a
// tab between them. No binding, or a device or key that does not parse, yields "".
ConsoleMethod(ActionMap, getCommand, const char*, 4, 4)
{
   const ActionMap::Node* node = object->findNode(argv[2], argv[3]);
   if (!node)
      return "";
   if (!(node->flags & ActionMap::BindCmd))
      return node->function ? node->function : "";
   const char* make = node->makeCommand.c_str();
   const char* brk = node->breakCommand.c_str();
   // The 2 is for the tab and the terminator: two commands of 7 characters each need 16 bytes.
   const U32 size = U32(Platform::strlen(make) + Platform::strlen(brk) + 2);
   char* result = Con::getReturnBuffer(size);
   Platform::strcatList(result, size, make, "\t", brk, nullptr);
   return result;
}

namespace
{
/// The binding of the input for the flag queries; null, with the message, when there is none.
const ActionMap::Node* queriedNode(const ActionMap* map, const char* device, const char* keyString)
{
   const ActionMap::Node* node = map->findNode(device, keyString);
   if (!node)
      Con::errorf("The input event specified by %s %s is not in this action map!", device, keyString);
   return node;
}
} // namespace

ConsoleMethod(ActionMap, isInverted, bool, 4, 4)
{
   const ActionMap::Node* node = queriedNode(object, argv[2], argv[3]);
   return node && (node->flags & ActionMap::Inverted);
}

ConsoleMethod(ActionMap, getScale, F32, 4, 4)
{
   const ActionMap::Node* node = queriedNode(object, argv[2], argv[3]);
   // A missing binding and one without a scale both give 1, the factor that changes nothing; only
   // the missing one also prints the message.
   return node && (node->flags & ActionMap::HasScale) ? node->scale : 1.0f;
}

ConsoleMethod(ActionMap, getDeadZone, const char*, 4, 4)
{
   const ActionMap::Node* node = queriedNode(object, argv[2], argv[3]);
   if (!node)
      return "";
   // "0 0" means bound without a dead zone, while "" above means not bound, so a script can tell
   // the two apart.
   if (!(node->flags & ActionMap::HasDeadZone))
      return "0 0";
   char* result = Con::getReturnBuffer(64);
   Platform::sprintf(result, 64, "%g %g", node->deadZoneBegin, node->deadZoneEnd);
   return result;
}
