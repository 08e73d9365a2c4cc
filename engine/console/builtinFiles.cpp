// Console functions on file names and files of the working directory. Names are expanded
// against the running script first ("~/", "./"). Every path that a script gives for writing,
// deleting, copying or listing must pass Platform::isSafePath: it stays under the working
// directory, or the call is refused with an error line.
#include "console/consoleFunctions.h"
#include "console/console.h"
#include "core/resManager.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

namespace
{
/// The script-relative name expanded into a return buffer; null when the expansion failed (it
/// has printed why).
const char* expandName(const char* name)
{
   char* expanded = Con::getReturnBuffer(Platform::MaxPathLength);
   return Con::expandScriptFilename(expanded, Platform::MaxPathLength, name) ? expanded : nullptr;
}

/// "working directory/path" in a return buffer of size bytes; null when it does not fit.
const char* behindWorkingDirectory(const char* path, U32 size)
{
   char* full = Con::getReturnBuffer(size);
   if (Platform::sprintf(full, size, "%s/%s", Platform::getWorkingDirectory(), path) < 0)
      return nullptr;
   return full;
}

/// Checks a path for writing or listing; prints why the check refuses it, with the path as
/// given. A directory may end in one '/'.
bool checkPath(const char* function, const char* path, bool directory)
{
   char checked[Platform::MaxPathLength];
   if (Platform::sprintf(checked, sizeof(checked), "%s", path) < 0)
   {
      Con::errorf(ConsoleLogEntry::Script, "%s: the path '%s' is too long.", function, path);
      return false;
   }
   const size_t len = Platform::strlen(checked);
   if (directory && len > 1 && checked[len - 1] == '/')
      checked[len - 1] = 0;
   const char* reason = Platform::unsafePathReason(checked);
   if (reason)
      Con::errorf(ConsoleLogEntry::Script, "%s: refused the path '%s': %s.", function, path, reason);
   return !reason;
}

/// The expanded name put behind the working directory, or null with an error line when the
/// expansion fails, the path check refuses it or it is too long.
const char* safeFullPath(const char* function, const char* name, bool directory = false)
{
   const char* expanded = expandName(name);
   if (!expanded || !checkPath(function, expanded, directory))
      return nullptr;
   const char* full = behindWorkingDirectory(expanded, Platform::MaxPathLength);
   if (!full)
      Con::errorf(ConsoleLogEntry::Script, "%s: the path '%s' is too long.", function, expanded);
   return full;
}

/// The part of a path after its last '/', or all of it.
const char* afterLastSlash(const char* path)
{
   const char* slash = Platform::strrchr(path, '/');
   return slash ? slash + 1 : path;
}

/// Longest directory path getDirectoryList lists, terminator included.
const U32 DirectoryListPathSize = 512;
} // namespace

ConsoleFunction(fileExt, const char*, 2, 2)
{
   const char* dot = Platform::strrchr(argv[1], '.');
   return dot ? dot : "";
}

ConsoleFunction(fileBase, const char*, 2, 2)
{
   const char* name = afterLastSlash(argv[1]);
   const char* dot = Platform::strrchr(name, '.');
   return dot ? Con::getReturnCopy(name, U32(dot - name)) : name;
}

ConsoleFunction(fileName, const char*, 2, 2)
{
   return afterLastSlash(argv[1]);
}

ConsoleFunction(filePath, const char*, 2, 2)
{
   const char* slash = Platform::strrchr(argv[1], '/');
   return slash ? Con::getReturnCopy(argv[1], U32(slash - argv[1])) : "";
}

ConsoleFunction(fileSize, S32, 2, 2)
{
   const char* expanded = expandName(argv[1]);
   return expanded ? Platform::getFileSize(expanded) : -1;
}

ConsoleFunction(pathCopy, bool, 3, 4)
{
   const char* from = safeFullPath("pathCopy", argv[1]);
   if (!from)
      return false;
   // Both results live in return buffers of their own: the first stays valid.
   const char* to = safeFullPath("pathCopy", argv[2]);
   if (!to)
      return false;
   const bool noOverwrite = argc > 3 ? Platform::atob(argv[3]) : true;
   if (!Platform::pathCopy(from, to, noOverwrite))
      return false;
   if (ResourceManager)
      ResourceManager->addCreatedPath(to);
   return true;
}

ConsoleFunction(createPath, bool, 2, 2)
{
   // A trailing '/' makes the last directory too: the file name after it is empty.
   const char* path = safeFullPath("createPath", argv[1], true);
   return path && Platform::createPath(path);
}

ConsoleFunction(fileDelete, bool, 2, 2)
{
   const char* path = safeFullPath("fileDelete", argv[1]);
   if (!path || !Platform::fileDelete(path))
      return false;
   if (ResourceManager)
      ResourceManager->removeDeletedFile(path);
   return true;
}

// The sub-directories down to the depth, relative to the listed directory, joined with single
// spaces. "" lists the working directory itself.
ConsoleFunction(getDirectoryList, const char*, 2, 3)
{
   const char* path = argv[1];
   char checked[DirectoryListPathSize];
   if (*path)
   {
      if (!checkPath("getDirectoryList", path, true))
         return "";
      // One trailing '/' names the same directory.
      if (Platform::sprintf(checked, sizeof(checked), "%s", path) < 0)
      {
         Con::errorf(ConsoleLogEntry::Script, "getDirectoryList: the path '%s' is too long.", path);
         return "";
      }
      const size_t len = Platform::strlen(checked);
      if (checked[len - 1] == '/')
         checked[len - 1] = 0;
      path = checked;
   }
   char base[DirectoryListPathSize];
   const char* separator = *path ? "/" : "";
   if (Platform::sprintf(base, sizeof(base), "%s/%s%s", Platform::getWorkingDirectory(), path, separator) < 0)
   {
      Con::errorf(ConsoleLogEntry::Script, "getDirectoryList: the path '%s' is too long.", path);
      return "";
   }

   const S32 depth = argc > 2 ? Platform::atoi(argv[2]) : 0;
   Vector<StringTableEntry> directories;
   Platform::dumpDirectories(base, directories, depth, true);
   if (directories.empty())
      return "";

   U32 len = 0;
   for (StringTableEntry dir : directories)
      len += U32(Platform::strlen(dir)) + 1;
   char* list = Con::getReturnBuffer(len);
   char* out = list;
   for (StringTableEntry dir : directories)
   {
      if (out != list)
         *out++ = ' ';
      const size_t dirLen = Platform::strlen(dir);
      Platform::memcpy(out, dir, dirLen);
      out += dirLen;
   }
   *out = 0;
   return list;
}

ConsoleFunction(getWorkingDirectory, const char*, 1, 1)
{
   return Platform::getWorkingDirectory();
}

ConsoleFunction(getExecutableName, const char*, 1, 1)
{
   return Platform::getExecutableName();
}
