// Console functions on the files that the resource manager knows: wildcard searches with one
// shared cursor, existence, CRCs, writability and the file-access trace. Names are expanded
// against the running script first ("~/", "./").
#include "console/consoleFunctions.h"
#include "console/console.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

namespace
{
/// The entry of the last match of findFirstFile, findNextFile and their several-pattern forms;
/// the next search continues behind it.
ResourceObject* gFindCursor = nullptr;

typedef ResourceObject* (_ResourceManager::*MatchFunction)(const char*, const char**, ResourceObject*);

/// The script-relative name expanded into a return buffer; null when the expansion failed (it
/// has printed why).
const char* expandName(const char* name)
{
   char* expanded = Con::getReturnBuffer(Platform::MaxPathLength);
   return Con::expandScriptFilename(expanded, Platform::MaxPathLength, name) ? expanded : nullptr;
}

/// Searches from behind previous (from the start when null) and moves the cursor to the match;
/// the matched name in a return buffer, or "".
const char* findFrom(MatchFunction match, const char* pattern, ResourceObject* previous)
{
   gFindCursor = nullptr;
   const char* expanded = expandName(pattern);
   if (!expanded || !ResourceManager)
      return "";
   const char* fileName = nullptr;
   gFindCursor = (ResourceManager->*match)(expanded, &fileName, previous);
   return gFindCursor ? Con::getReturnCopy(fileName, U32(Platform::strlen(fileName))) : "";
}

S32 countMatches(MatchFunction match, const char* pattern)
{
   gFindCursor = nullptr;
   if (!ResourceManager)
      return 0;
   S32 count = 0;
   const char* fileName = nullptr;
   for (ResourceObject* entry = (ResourceManager->*match)(pattern, &fileName, nullptr); entry;
        entry = (ResourceManager->*match)(pattern, &fileName, entry))
      count++;
   return count;
}
} // namespace

ConsoleFunction(findFirstFile, const char*, 2, 2)
{
   return findFrom(&_ResourceManager::findMatch, argv[1], nullptr);
}

ConsoleFunction(findNextFile, const char*, 2, 2)
{
   return findFrom(&_ResourceManager::findMatch, argv[1], gFindCursor);
}

ConsoleFunction(getFileCount, S32, 2, 2)
{
   return countMatches(&_ResourceManager::findMatch, argv[1]);
}

ConsoleFunction(findFirstFileMultiExpr, const char*, 2, 2)
{
   return findFrom(&_ResourceManager::findMatchMultiExprs, argv[1], nullptr);
}

ConsoleFunction(findNextFileMultiExpr, const char*, 2, 2)
{
   return findFrom(&_ResourceManager::findMatchMultiExprs, argv[1], gFindCursor);
}

ConsoleFunction(getFileCountMultiExpr, S32, 2, 2)
{
   return countMatches(&_ResourceManager::findMatchMultiExprs, argv[1]);
}

ConsoleFunction(getFileCRC, S32, 2, 2)
{
   const char* expanded = expandName(argv[1]);
   U32 crc = 0;
   if (!expanded || !ResourceManager || !ResourceManager->getCrc(expanded, crc, 0xFFFFFFFF))
      return -1;
   return S32(crc);
}

ConsoleFunction(isFile, bool, 2, 2)
{
   const char* expanded = expandName(argv[1]);
   return expanded && ResourceManager && ResourceManager->find(expanded) != nullptr;
}

// A file that exists must open for reading and writing; a missing one is writable when the
// name is.
ConsoleFunction(isWriteableFileName, bool, 2, 2)
{
   const char* expanded = expandName(argv[1]);
   if (!expanded || !_ResourceManager::isValidWriteFileName(expanded))
      return false;
   FileStream stream;
   if (!stream.open(expanded, FileStream::Read))
      return true;
   stream.close();
   return stream.open(expanded, FileStream::ReadWrite);
}

ConsoleFunction(setEchoFileLoads, void, 2, 2)
{
   if (ResourceManager)
      ResourceManager->setLogFileAccess(Platform::atob(argv[1]));
}
