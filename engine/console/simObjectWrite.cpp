// SimObject as script text: write and writeFields produce the declaration that recreates the
// object, save puts it into a file between marker lines (keeping the file's other text), and
// dump prints fields and methods to the console.
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/namespace.h"
#include "console/simFieldDictionary.h"
#include "console/simObject.h"
#include "console/stringEscape.h"
#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/vector.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "platform/platformMemory.h"

namespace
{
// save finds its block by comparing whole lines with these texts, so an indented marker does not
// count. If BeginMarker changed, a file saved earlier would keep its old block and get a second
// one after it.
const char* const BeginMarker = "//--- OBJECT WRITE BEGIN ---";
const char* const EndMarker = "//--- OBJECT WRITE END ---";

bool isFilenameType(S32 type)
{
   ConsoleBaseType* baseType = ConsoleBaseType::getType(type);
   return baseType && Platform::strcmp(baseType->getTypeName(), "TypeFilename") == 0;
}

/// A file name value relative to the saved file's directory ("./") or mod ("~/") when it lies
/// below $DocRoot or $ModRoot.
const char* rootRelative(const char* value, const char* docRoot, const char* modRoot, char* buffer, U32 size)
{
   // The document root is tried first: save takes both roots from one path, so the document root
   // lies within the mod root, and in the other order "~" would win for every value.
   const char* roots[2] = {docRoot, modRoot};
   const char* marks[2] = {".", "~"};
   for (U32 i = 0; i < 2; i++)
   {
      const size_t len = Platform::strlen(roots[i]);
      // A root of zero length is skipped, because comparing zero characters would match any value
      // and len - 1 would wrap around.
      if (len && Platform::strnicmp(value, roots[i], len) == 0)
      {
         // Starting at len - 1 keeps the root's closing slash: with the root "game/data/" (len
         // 10), "game/data/a.png" becomes "." plus "/a.png". With a root of one character the
         // result is one longer than the value, which is why writeFields allocates len + 2.
         Platform::sprintf(buffer, size, "%s%s", marks[i], value + len - 1);
         return buffer;
      }
   }
   return value;
}

/// The lines of a text file (ending at CR, LF or CR LF), each a heap copy; empty when the file
/// cannot be read.
void readLines(const char* fileName, Vector<char*>& lines)
{
   FileStream stream;
   if (!stream.open(fileName, FileStream::Read))
      return;
   const U32 size = stream.getStreamSize();
   char* text = static_cast<char*>(Memory::malloc(size + 1));
   // A read that reports failure is still accepted when the stream has merely reached its end.
   if (!stream.read(size, text) && stream.getStatus() != StreamEOS)
   {
      Memory::free(text);
      return;
   }
   text[size] = 0;
   U32 start = 0;
   // Runs one step past the last character, so that a final line without a line break is collected
   // too.
   for (U32 i = 0; i <= size; i++)
   {
      if (i < size && text[i] != '\r' && text[i] != '\n')
         continue;
      // A text that ends in a line break has start equal to size here and gets no extra empty
      // line; an empty file yields no lines at all.
      if (i == size && start == size)
         break;
      const U32 len = i - start;
      char* line = static_cast<char*>(Memory::malloc(len + 1));
      Platform::memcpy(line, text + start, len);
      line[len] = 0;
      lines.push_back(line);
      // Steps over the LF of a CR LF pair, which would otherwise count as an empty line. In
      // "a\r\nb" the CR at 1 ends "a", i moves to 2 and the next line starts at 3.
      if (i + 1 < size && text[i] == '\r' && text[i + 1] == '\n')
         i++;
      start = i + 1;
   }
   Memory::free(text);
}

/// The name up to and including its first or last '/', "" without one.
void rootOf(const char* fileName, bool last, char* buffer, U32 size)
{
   // For "game/data/x.cs" the last slash gives "game/data/" and the first gives "game/".
   const char* slash = last ? Platform::strrchr(fileName, '/') : Platform::strchr(fileName, '/');
   const size_t len = slash ? size_t(slash - fileName) + 1 : 0;
   const size_t cut = len < size ? len : size - 1;
   Platform::memcpy(buffer, fileName, cut);
   buffer[cut] = 0;
}

// qsort passes the address of each array element, and the elements are pointers themselves, hence
// the double indirection.
int compareFieldNames(const void* a, const void* b)
{
   return Platform::stricmp((*static_cast<const AbstractClassRep::Field* const*>(a))->name,
                            (*static_cast<const AbstractClassRep::Field* const*>(b))->name);
}

int compareEntryNames(const void* a, const void* b)
{
   return Platform::stricmp((*static_cast<const SimFieldDictionary::Entry* const*>(a))->slotName,
                            (*static_cast<const SimFieldDictionary::Entry* const*>(b))->slotName);
}
} // namespace

void SimObject::writeText(Stream& stream, const char* text)
{
   stream.write(U32(Platform::strlen(text)), text);
}

void SimObject::writeTabs(Stream& stream, U32 tabStop)
{
   for (U32 i = 0; i < tabStop; i++)
      stream.write(3, "   ");
}

// A negative index means no subscript. Tab stop 1, name "pos", index 2 and value "a" give three
// blanks, then pos[2] = "a"; and CR LF.
void SimObject::writeFieldLine(Stream& stream, U32 tabStop, const char* name, S32 index, const char* value)
{
   writeTabs(stream, tabStop);
   writeText(stream, name);
   if (index >= 0)
   {
      char indexText[16];
      Platform::sprintf(indexText, sizeof(indexText), "[%d]", index);
      writeText(stream, indexText);
   }
   writeText(stream, " = \"");
   const U32 mark = FrameAllocator::getWaterMark();
   // Room for four output characters per input character and the terminator: a value of 10
   // characters gets 41 bytes.
   if (char* escaped = static_cast<char*>(FrameAllocator::alloc(U32(Platform::strlen(value)) * 4 + 1)))
   {
      expandEscape(escaped, value);
      writeText(stream, escaped);
   }
   FrameAllocator::setWaterMark(mark);
   writeText(stream, "\";\r\n");
}

// Accepts "_a1" but not "1a"; null and empty text fail as well. The test for values below 128
// comes first, so the answer for other bytes does not depend on what isalpha or isalnum says about
// them.
bool SimObject::isScriptIdentifier(const char* text)
{
   if (!text || !(U8(*text) < 128 && (Platform::isalpha(U8(*text)) || *text == '_')))
      return false;
   for (const char* c = text + 1; *c; c++)
      if (!(U8(*c) < 128 && (Platform::isalnum(U8(*c)) || *c == '_')))
         return false;
   return true;
}

// Keeps the declaration parseable: an identifier is written bare, a name such as "my door" is
// escaped and quoted, and an unnamed object leaves the parentheses empty.
void SimObject::writeObjectName(Stream& stream, const char* name)
{
   if (!name || !*name || isScriptIdentifier(name))
   {
      writeText(stream, name ? name : "");
      return;
   }
   const U32 mark = FrameAllocator::getWaterMark();
   if (char* escaped = static_cast<char*>(FrameAllocator::alloc(U32(Platform::strlen(name)) * 4 + 1)))
   {
      expandEscape(escaped, name);
      writeText(stream, "\"");
      writeText(stream, escaped);
      writeText(stream, "\"");
   }
   FrameAllocator::setWaterMark(mark);
}

// writeFields asks this before it writes a field, static or dynamic. The name plays no part here:
// a null or empty value is left out, whereas "0" is text and is written.
bool SimObject::writeField(StringTableEntry, const char* value)
{
   return value && *value;
}

void SimObject::write(Stream& stream, U32 tabStop, U32 flags)
{
   if ((flags & SelectedOnly) && !isSelected())
      return;
   writeTabs(stream, tabStop);
   writeText(stream, getWriteKeyword());
   writeText(stream, " ");
   writeText(stream, getClassName());
   writeText(stream, "(");
   writeObjectName(stream, mName);
   writeText(stream, ") {\r\n");
   writeFields(stream, tabStop + 1);
   writeTabs(stream, tabStop);
   writeText(stream, "};\r\n");
}

void SimObject::writeFields(Stream& stream, U32 tabStop)
{
   const U32 mark = FrameAllocator::getWaterMark();
   const char* docRoot = Con::getVariable("$DocRoot");
   const char* modRoot = Con::getVariable("$ModRoot");
   // Both roots share one block, each with its terminator: "game/data/" and "game/" take 10 + 5 +
   // 2 = 17 bytes, and modRoot starts at offset 11. With copies, the loops below do not depend on
   // the variables' own storage.
   char* roots = static_cast<char*>(FrameAllocator::alloc(U32(Platform::strlen(docRoot) + Platform::strlen(modRoot) + 2)));
   if (!roots)
      return;
   Platform::strcpy(roots, docRoot);
   Platform::strcpy(roots + Platform::strlen(docRoot) + 1, modRoot);
   docRoot = roots;
   modRoot = roots + Platform::strlen(docRoot) + 1;

   if (AbstractClassRep* rep = getClassRep())
   {
      const AbstractClassRep::FieldList& fields = rep->getFieldList();
      for (U32 i = 0; i < fields.size(); i++)
      {
         const AbstractClassRep::Field& field = fields[i];
         // Entries with a negative type are not written as fields; dump passes over them too.
         if (field.type < 0)
            continue;
         for (S32 j = 0; j < field.elementCount; j++)
         {
            char indexText[16];
            Platform::sprintf(indexText, sizeof(indexText), "%d", j);
            const char* value = getDataField(field.name, indexText);
            if (!value)
               continue;
            const U32 valueMark = FrameAllocator::getWaterMark();
            const U32 len = U32(Platform::strlen(value));
            // The value is copied before further calls are made, so the steps below do not rely on
            // the storage behind getDataField's result.
            char* copy = static_cast<char*>(FrameAllocator::alloc(len + 2));
            if (copy)
            {
               Platform::memcpy(copy, value, len + 1);
               if (writeField(field.name, copy))
               {
                  const char* written = copy;
                  char* relative = nullptr;
                  // Only file name types are made relative. If the second allocation fails, the
                  // value is written as it is.
                  if (isFilenameType(field.type) && (relative = static_cast<char*>(FrameAllocator::alloc(len + 2))))
                     written = rootRelative(copy, docRoot, modRoot, relative, len + 2);
                  // A field with a single element is written without a subscript, an array element
                  // with its own index.
                  writeFieldLine(stream, tabStop, field.name, field.elementCount == 1 ? -1 : j, written);
               }
            }
            // Frees the copies after every element, so a large object does not pile them up. The
            // roots were allocated before valueMark and stay valid until the outer mark is
            // restored.
            FrameAllocator::setWaterMark(valueMark);
         }
      }
   }

   if (mFieldDictionary && mCanSaveFieldDictionary)
   {
      for (SimFieldDictionary::Iterator it(*mFieldDictionary); *it; ++it)
      {
         // The loop above has dealt with the class's own fields; a dictionary entry of the same
         // name must not add another line.
         if (findField(it->slotName))
            continue;
         // The name is written bare on the line: one that is not an identifier would be script.
         if (!isScriptIdentifier(it->slotName))
         {
            Con::warnf("SimObject::writeFields: skipped the field '%s' of object %u: its name is not an identifier.",
                       it->slotName, getId());
            continue;
         }
         if (writeField(it->slotName, it->text()))
            writeFieldLine(stream, tabStop + 1, it->slotName, -1, it->text());
      }
   }
   FrameAllocator::setWaterMark(mark);
}

bool SimObject::save(const char* name, bool selectedOnly, bool leaveOutDeleteLine)
{
   // A name relative to the running script ("./", "~/") is read and written as the same file.
   char fileName[1024];
   if (!name || !Con::expandScriptFilename(fileName, sizeof(fileName), name))
      return false;
   // The conditions under which the resource manager opens a file for writing.
   if (!ResourceManager || !ResourceManagerImpl::isValidWriteFileName(fileName) || !Platform::strchr(fileName, '/'))
      return false;

   Vector<char*> oldLines;
   // The old text has to be in memory before the rename at the end replaces the file. A file that
   // does not exist yet gives no lines, and the result then holds just the marked block.
   readLines(fileName, oldLines);

   // The new text goes to a temporary file that replaces the old one only when complete.
   char tempName[1024];
   FileStream stream;
   // The steps depend on each other and stop at the first failure: the name must fit its buffer
   // and be valid before the directories are created, and these must exist before the file is
   // opened.
   bool ok = Platform::sprintf(tempName, sizeof(tempName), "%s.tmp", fileName) >= 0 &&
             ResourceManagerImpl::isValidWriteFileName(tempName) && Platform::createPath(tempName) &&
             stream.open(tempName, FileStream::Write);
   if (ok)
   {
      char root[1024];
      rootOf(fileName, true, root, sizeof(root));
      // writeFields reads its roots from these two variables, so they have to be set before write
      // is called below.
      Con::setVariable("$DocRoot", root);
      rootOf(fileName, false, root, sizeof(root));
      Con::setVariable("$ModRoot", root);

      U32 line = 0;
      // Stops on the begin marker without copying it, or at the end of the old lines when there is
      // none.
      for (; line < oldLines.size() && Platform::strcmp(oldLines[line], BeginMarker) != 0; line++)
      {
         writeText(stream, oldLines[line]);
         writeText(stream, "\r\n");
      }
      writeText(stream, BeginMarker);
      writeText(stream, "\r\n");
      if (!leaveOutDeleteLine)
      {
         const char* name = mName ? mName : "";
         writeText(stream, "if (isObject(");
         writeText(stream, name);
         writeText(stream, ")) ");
         writeText(stream, name);
         writeText(stream, ".delete();\r\n");
      }
      // With selectedOnly and an object that is not selected, write returns at once and nothing
      // stands between the markers.
      write(stream, 0, selectedOnly ? SelectedOnly : 0);
      writeText(stream, EndMarker);
      writeText(stream, "\r\n");

      // Passes over the previous block. For the lines A, begin, x, end, B the loop above stopped
      // at 1, this one stops at 3, and the copying below resumes at 4 with B. Without a begin
      // marker, line is already past the last entry, so the new block simply follows the old text.
      for (; line < oldLines.size() && Platform::strcmp(oldLines[line], EndMarker) != 0; line++)
         ;
      for (line++; line < oldLines.size(); line++)
      {
         writeText(stream, oldLines[line]);
         writeText(stream, "\r\n");
      }
      Con::setVariable("$DocRoot", "");
      Con::setVariable("$ModRoot", "");
      // Flushing comes before the status check so that errors in buffered output are noticed, and
      // the file is closed before it is renamed.
      ok = stream.flush() && stream.getStatus() != StreamIOError;
      stream.close();
      ok = ok && Platform::fileRename(tempName, fileName);
      // After a failure the file under the real name still has its old content; only the temporary
      // one is removed.
      if (!ok)
         Platform::fileDelete(tempName);
   }
   // readLines handed over ownership of each line, so they are freed here on success and failure
   // alike, ahead of the early return.
   for (U32 i = 0; i < oldLines.size(); i++)
      Memory::free(oldLines[i]);
   if (!ok)
      return false;

   // Make the saved file known to the resource manager, as a write through it would.
   FileStream registered;
   // The outcome of this call does not alter the result, since the saved text is already in place.
   ResourceManager->openFileForWrite(registered, fileName, FileStream::ReadWrite);
   return true;
}

void SimObject::dump()
{
   AbstractClassRep* rep = getClassRep();
   Con::printf("Member Fields:");
   if (rep)
   {
      // Pointers are sorted rather than the fields, because the field list belongs to the class
      // and its order must stay as it is.
      Vector<const AbstractClassRep::Field*> fields;
      for (U32 i = 0; i < rep->getFieldList().size(); i++)
         if (rep->getFieldList()[i].type >= 0)
            fields.push_back(&rep->getFieldList()[i]);
      Platform::qsort(fields.address(), fields.size(), sizeof(fields[0]), compareFieldNames);
      for (U32 i = 0; i < fields.size(); i++)
      {
         const AbstractClassRep::Field& field = *fields[i];
         for (S32 j = 0; j < field.elementCount; j++)
         {
            // Reads the member directly through its type and address, where writeFields goes
            // through getDataField.
            const char* value = Con::getData(field.type, field.address(this), j, field.table, field.flag);
            if (!value)
               continue;
            const U32 mark = FrameAllocator::getWaterMark();
            if (char* escaped = static_cast<char*>(FrameAllocator::alloc(U32(Platform::strlen(value)) * 4 + 1)))
            {
               expandEscape(escaped, value);
               if (field.elementCount == 1)
                  Con::printf("  %s = \"%s\"", field.name, escaped);
               else
                  Con::printf("  %s[%d] = \"%s\"", field.name, j, escaped);
            }
            FrameAllocator::setWaterMark(mark);
         }
      }
   }
   dumpSubstitutions();

   Con::printf("Tagged Fields:");
   if (mFieldDictionary)
   {
      Vector<const SimFieldDictionary::Entry*> entries;
      // Leaves out entries that share a name with a class field, as writeFields does, but ignores
      // mCanSaveFieldDictionary: fields that are not saved still show up here.
      for (SimFieldDictionary::Iterator it(*mFieldDictionary); *it; ++it)
         if (!findField(it->slotName))
            entries.push_back(*it);
      Platform::qsort(entries.address(), entries.size(), sizeof(entries[0]), compareEntryNames);
      for (U32 i = 0; i < entries.size(); i++)
      {
         const U32 mark = FrameAllocator::getWaterMark();
         if (char* escaped = static_cast<char*>(FrameAllocator::alloc(U32(Platform::strlen(entries[i]->text())) * 4 + 1)))
         {
            expandEscape(escaped, entries[i]->text());
            Con::printf("  %s = \"%s\"", entries[i]->slotName, escaped);
         }
         FrameAllocator::setWaterMark(mark);
      }
   }

   Con::printf("Methods:");
   if (mNameSpace)
   {
      Vector<Namespace::Entry*> methods;
      // Unlike the two field lists, the methods are printed in the order getEntryList delivers
      // them.
      mNameSpace->getEntryList(&methods);
      for (U32 i = 0; i < methods.size(); i++)
         Con::printf("  %s() - %s", methods[i]->mFunctionName, methods[i]->mUsage ? methods[i]->mUsage : "");
   }
}
