// export: writes global variables as script assignments, to a file or to the console. Lines
// are sorted by variable name without case; integers and floats are written as numbers, every
// other value as a quoted, escaped text. Files get CR LF line ends.
#include "console/consoleFunctions.h"
#include "console/console.h"
#include "console/stringEscape.h"
#include "console/variableDictionary.h"
#include "core/fileStream.h"
#include "core/findMatch.h"
#include "core/resManager.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

namespace
{
int compareVariableNames(const void* a, const void* b)
{
   const VariableDictionary::Entry* ea = *static_cast<VariableDictionary::Entry* const*>(a);
   const VariableDictionary::Entry* eb = *static_cast<VariableDictionary::Entry* const*>(b);
   return Platform::stricmp(ea->name, eb->name);
}

/// One assignment line of the variable, ended by lineEnd, in a return buffer sized for it:
/// values of any length are written whole.
const char* assignmentLine(VariableDictionary::Entry* entry, const char* lineEnd)
{
   const U32 fixedLength = U32(Platform::strlen(entry->name) + Platform::strlen(lineEnd)) + 64;
   if (entry->type == VariableDictionary::Entry::TypeInternalInt ||
       entry->type == VariableDictionary::Entry::TypeInternalFloat)
   {
      char* line = Con::getReturnBuffer(fixedLength);
      if (entry->type == VariableDictionary::Entry::TypeInternalInt)
         Platform::sprintf(line, fixedLength, "%s = %d;%s", entry->name, S32(entry->ival), lineEnd);
      else
         Platform::sprintf(line, fixedLength, "%s = %g;%s", entry->name, F64(entry->fval), lineEnd);
      return line;
   }

   const char* value = entry->getStringValue();
   // An escape writes at most four bytes per byte of the value.
   const U32 escapedSize = U32(Platform::strlen(value)) * 4 + 1;
   char* escaped = static_cast<char*>(Memory::malloc(escapedSize));
   expandEscape(escaped, value);
   const U32 lineSize = fixedLength + U32(Platform::strlen(escaped));
   char* line = Con::getReturnBuffer(lineSize);
   Platform::sprintf(line, lineSize, "%s = \"%s\";%s", entry->name, escaped, lineEnd);
   Memory::free(escaped);
   return line;
}
} // namespace

ConsoleFunction(export, void, 2, 4)
{
   const char* pattern = argv[1];
   Vector<VariableDictionary::Entry*> matches;
   gEvalState.globalVars.forEach([&](VariableDictionary::Entry* entry) {
      if (FindMatch::isMatch(pattern, entry->name))
         matches.push_back(entry);
   });
   if (matches.empty())
      return;
   Platform::qsort(matches.address(), matches.size(), sizeof(VariableDictionary::Entry*), compareVariableNames);

   // Without a file, or when its name does not expand, the lines go to the console.
   char fileName[Platform::MaxPathLength];
   const bool toFile = argc > 2 && Con::expandScriptFilename(fileName, sizeof(fileName), argv[2]);
   FileStream stream;
   if (toFile)
   {
      const bool append = argc > 3 && Platform::atob(argv[3]);
      if (!ResourceManager ||
          !ResourceManager->openFileForWrite(stream, fileName, append ? FileStream::ReadWrite : FileStream::Write))
      {
         Con::errorf("Unable to open file '%s for writing.", fileName);
         return;
      }
      if (append)
         stream.setPosition(stream.getStreamSize());
   }

   for (VariableDictionary::Entry* entry : matches)
   {
      const char* line = assignmentLine(entry, toFile ? "\r\n" : "");
      if (toFile)
         stream.write(U32(Platform::strlen(line)), line);
      else
         Con::printf("%s", line);
   }
}
