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
/// The last match of findFirstFile, findNextFile and their several-pattern forms, kept by its
/// names rather than its address: a rescan of the mod paths may delete the entry in between.
struct FindCursor
{
   bool set = false;
   StringTableEntry path = nullptr;
   StringTableEntry name = nullptr;
   StringTableEntry zipPath = nullptr;
   StringTableEntry zipName = nullptr;

   void clear() { set = false; }

   void moveTo(const ResourceObject* entry)
   {
      set = entry != nullptr;
      if (entry)
      {
         path = entry->path;
         name = entry->name;
         zipPath = entry->zipPath;
         zipName = entry->zipName;
      }
   }

   /// The entry the cursor names, or null when it has gone.
   ResourceObject* entry() const
   {
      return set && ResourceManager ? ResourceManager->getDictionary().find(path, name, zipPath, zipName) : nullptr;
   }
};

FindCursor gFindCursor;

typedef ResourceObject* (ResourceManagerImpl::*MatchFunction)(const char*, const char**, ResourceObject*);

/// The script-relative name expanded into a return buffer; null when the expansion failed (it
/// has printed why).
const char* expandName(const char* name)
{
   char* expanded = Con::getReturnBuffer(Platform::MaxPathLength);
   return Con::expandScriptFilename(expanded, Platform::MaxPathLength, name) ? expanded : nullptr;
}

/// Searches from the start, or from behind the cursor, and moves the cursor to the match; the
/// matched name in a return buffer, or "". A cursor whose file has gone ends the search.
const char* findFrom(MatchFunction match, const char* pattern, bool behindCursor)
{
   ResourceObject* previous = behindCursor ? gFindCursor.entry() : nullptr;
   const bool cursorLost = behindCursor && gFindCursor.set && !previous;
   gFindCursor.clear();
   const char* expanded = expandName(pattern);
   if (!expanded || !ResourceManager || cursorLost)
      return "";
   const char* fileName = nullptr;
   ResourceObject* found = (ResourceManager->*match)(expanded, &fileName, previous);
   gFindCursor.moveTo(found);
   return found ? Con::getReturnCopy(fileName, U32(Platform::strlen(fileName))) : "";
}

S32 countMatches(MatchFunction match, const char* pattern)
{
   gFindCursor.clear();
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
   return findFrom(&ResourceManagerImpl::findMatch, argv[1], false);
}

ConsoleFunction(findNextFile, const char*, 2, 2)
{
   return findFrom(&ResourceManagerImpl::findMatch, argv[1], true);
}

ConsoleFunction(getFileCount, S32, 2, 2)
{
   return countMatches(&ResourceManagerImpl::findMatch, argv[1]);
}

ConsoleFunction(findFirstFileMultiExpr, const char*, 2, 2)
{
   return findFrom(&ResourceManagerImpl::findMatchMultiExprs, argv[1], false);
}

ConsoleFunction(findNextFileMultiExpr, const char*, 2, 2)
{
   return findFrom(&ResourceManagerImpl::findMatchMultiExprs, argv[1], true);
}

ConsoleFunction(getFileCountMultiExpr, S32, 2, 2)
{
   return countMatches(&ResourceManagerImpl::findMatchMultiExprs, argv[1]);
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
   if (!expanded || !ResourceManagerImpl::isValidWriteFileName(expanded))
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
