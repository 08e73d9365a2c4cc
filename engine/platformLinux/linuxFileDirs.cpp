// Directory creation, listings and copying. Every listing reads a directory whole and sorts it
// without regard to case, so results do not depend on the file system's own order. Symbolic
// links to directories are neither listed nor entered; links to plain files count as files.
#include "platform/platformFile.h"
#include "platform/platform.h"
#include "platformLinux/linuxFile.h"
#include "console/console.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Walks directory trees for the Platform functions and copies single files or whole trees. A
// DirListing takes in one directory; two recursive walkers, one for files and one for directories,
// read a listing per level and append interned strings to the caller's vector. Engine paths go
// through LinuxFile::systemPath before a system call uses them. The excluded directories are state
// shared through Platform: the walkers only consult that list, so a caller that wants exclusions
// loads it before the walk and clears it afterwards. pathCopy gathers both kinds of list first,
// then creates the directories, then copies the files.
enum EntryKind
{
   KindFile,      // a plain file, or a link to one
   KindDirectory, // a real directory (not a link)
   KindOther,     // links to directories, devices, pipes, sockets, broken links
};

// The name is held as an offset because mNames grows while the directory is read, and growth may
// move its characters.
struct DirEntry
{
   U32 nameOffset;
   EntryKind kind;
   U32 size; // low 32 bits, files only
};

/// One directory's entries (without "." and ".."), sorted by LinuxFile::compareNames.
class DirListing
{
public:
   bool read(const char* sysDir);
   U32 size() const { return mEntries.size(); }
   const char* name(U32 i) const { return mNames.address() + mEntries[i].nameOffset; }
   EntryKind kind(U32 i) const { return mEntries[i].kind; }
   U32 fileSize(U32 i) const { return mEntries[i].size; }

private:
   Vector<DirEntry> mEntries;
   Vector<char> mNames;
};

// Appends to the vectors without emptying them, so one DirListing object serves one read. An entry
// that disappears between readdir and fstatat is left out and does not fail the listing.
bool DirListing::read(const char* sysDir)
{
   // opendir fails on an empty string, so an empty path stands for the current directory.
   DIR* d = opendir(*sysDir ? sysDir : ".");
   if (!d)
      return false;
   const S32 dirFd = dirfd(d);
   while (const dirent* e = readdir(d))
   {
      if (!Platform::strcmp(e->d_name, ".") || !Platform::strcmp(e->d_name, ".."))
         continue;
      DirEntry entry;
      entry.nameOffset = mNames.size();
      entry.size = 0;
      struct stat st;
      // If links were followed here, a link to a directory would look like a real one, and a link
      // to a parent could send a walk round in circles.
      if (fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
         continue;
      if (S_ISLNK(st.st_mode))
      {
         struct stat target;
         const bool linksToFile = fstatat(dirFd, e->d_name, &target, 0) == 0 && S_ISREG(target.st_mode);
         entry.kind = linksToFile ? KindFile : KindOther;
         st = target;
      }
      else
         entry.kind = S_ISREG(st.st_mode) ? KindFile : S_ISDIR(st.st_mode) ? KindDirectory : KindOther;
      if (entry.kind == KindFile)
         entry.size = U32(st.st_size);
      // The terminator is stored too, so name() can hand out a plain C string: after "ab" and
      // "cde" the next offset is 7.
      const U32 len = U32(Platform::strlen(e->d_name)) + 1;
      mNames.setSize(mNames.size() + len);
      Platform::memcpy(mNames.address() + entry.nameOffset, e->d_name, len);
      mEntries.push_back(entry);
   }
   closedir(d);
   // Taken only now that mNames has stopped growing, since an earlier pointer could be stale.
   // Sorting moves the entries, but their offsets stay right.
   const char* names = mNames.address();
   std::sort(mEntries.begin(), mEntries.end(), [names](const DirEntry& a, const DirEntry& b) {
      return LinuxFile::compareNames(names + a.nameOffset, names + b.nameOffset) < 0;
   });
   return true;
}

/// The system wildcard: '*' and '?' without regard to case; "*.*" matches every name.
bool matchesPattern(const char* pattern, const char* name)
{
   // fnmatch would demand a dot for "*.*" and so miss a name like README.
   if (!Platform::strcmp(pattern, "*") || !Platform::strcmp(pattern, "*.*"))
      return true;
   return fnmatch(pattern, name, FNM_CASEFOLD) == 0;
}

bool endsWithSlash(const char* text)
{
   const size_t len = Platform::strlen(text);
   return len > 0 && text[len - 1] == '/';
}

/// Directory path as FileInfo keeps it: without a trailing '/'.
StringTableEntry internDirectory(const char* path)
{
   char buf[Platform::MaxPathLength];
   Platform::strncpy(buf, path, sizeof(buf) - 1);
   buf[sizeof(buf) - 1] = 0;
   size_t len = Platform::strlen(buf);
   // Stops at one character so that the root "/" survives, while "a//" becomes "a".
   while (len > 1 && buf[len - 1] == '/')
      buf[--len] = 0;
   return StringTable->insert(buf);
}

// Appends the matching files of this directory, then descends. path is the spelling callers see in
// FileInfo, sysPath the one opened; both grow by the same name. The pattern also filters the
// directories entered. Depth 0 stays here, 2 goes two levels down, and a negative depth has no
// limit. Only a failure to read the starting directory is reported; an unreadable subdirectory is
// passed over.
bool dumpPathRecursive(const char* path, const char* sysPath, const char* pattern,
                       Vector<FileInfo>& files, S32 depth)
{
   DirListing listing;
   if (!listing.read(sysPath))
      return false;
   const StringTableEntry dir = internDirectory(path);
   for (U32 i = 0; i < listing.size(); i++)
   {
      if (listing.kind(i) != KindFile || !matchesPattern(pattern, listing.name(i)))
         continue;
      FileInfo info;
      info.pFullPath = dir;
      info.pFileName = StringTable->insert(listing.name(i));
      info.fileSize = listing.fileSize(i);
      files.push_back(info);
   }
   if (depth == 0)
      return true;
   const S32 childDepth = depth < 0 ? -1 : depth - 1;
   for (U32 i = 0; i < listing.size(); i++)
   {
      const char* name = listing.name(i);
      if (listing.kind(i) != KindDirectory || !matchesPattern(pattern, name) ||
          Platform::isExcludedDirectory(name))
         continue;
      char childPath[Platform::MaxPathLength];
      char childSys[Platform::MaxPathLength];
      if (Platform::sprintf(childPath, sizeof(childPath), "%s/%s", dir, name) < 0 ||
          Platform::sprintf(childSys, sizeof(childSys), "%s/%s", *sysPath ? sysPath : ".", name) < 0)
         continue;
      dumpPathRecursive(childPath, childSys, pattern, files, childDepth);
   }
   return true;
}

/// Copies one file's bytes; with noOverwrite an existing destination fails the copy.
bool copyFile(const char* from, const char* to, bool noOverwrite)
{
   char sysFrom[Platform::MaxPathLength];
   char sysTo[Platform::MaxPathLength];
   if (!LinuxFile::systemPath(from, sysFrom, sizeof(sysFrom)) ||
       !LinuxFile::systemPath(to, sysTo, sizeof(sysTo)))
      return false;
   const S32 in = open(sysFrom, O_RDONLY | O_CLOEXEC);
   if (in < 0)
      return false;
   struct stat st;
   // A directory can be opened for reading as well, so the type is checked, on the open descriptor
   // rather than by a second path lookup.
   if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
   {
      close(in);
      return false;
   }
   // O_EXCL makes the test for an existing file and its creation one step. The mode applies only
   // to a newly created file and is reduced by the umask.
   const S32 out = open(sysTo, O_WRONLY | O_CREAT | O_CLOEXEC | (noOverwrite ? O_EXCL : O_TRUNC),
                        st.st_mode & 0777);
   if (out < 0)
   {
      close(in);
      return false;
   }
   bool ok = true;
   char buf[64 * 1024];
   for (;;)
   {
      U32 got = 0;
      U32 put = 0;
      ok = LinuxFile::readFully(in, buf, sizeof(buf), got) && LinuxFile::writeFully(out, buf, got, put) && put == got;
      // A short block means the end of the file. A file of exactly 131072 bytes takes a third pass
      // that reads and writes nothing.
      if (!ok || got < sizeof(buf))
         break;
   }
   close(in);
   // Some file systems report a failed write only at close, so its result counts towards success.
   if (close(out) != 0)
      ok = false;
   return ok;
}

/// The part of path after prefix and its '/', or "" when path is prefix itself.
const char* pathAfter(const char* path, const char* prefix)
{
   const size_t len = Platform::strlen(prefix);
   if (Platform::strnicmp(path, prefix, len) != 0)
      return path;
   path += len;
   return *path == '/' ? path + 1 : path;
}
} // namespace

namespace Platform
{
// Replaces the exclusion list with the names in a console variable, separated by ';'. Empty names
// are dropped, so "a;;b" adds "a" and "b". The text is copied first because the loop cuts it up in
// place.
void loadExcludedDirectories()
{
   clearExcludedDirectories();
   char list[Con::MaxPrintLength];
   strncpy(list, Con::getVariable("Pref::ResourceManager::excludedDirectories"), sizeof(list) - 1);
   list[sizeof(list) - 1] = 0;
   for (char* name = list; *name;)
   {
      char* end = strchr(name, ';');
      if (end)
         *end = 0;
      if (*name)
         addExcludedDirectory(name);
      if (!end)
         break;
      name = end + 1;
   }
}

// Creates the directories that are followed by a slash: "a/b/c.txt" makes "a" and "a/b", and
// "a/b/" makes the same two. To create a directory itself, end the path with '/'. mkdir's result
// is not looked at, since it also fails for a directory that already exists.
bool createPath(const char* path)
{
   if (!path)
      return true;
   char buf[MaxPathLength];
   strncpy(buf, path, sizeof(buf) - 1);
   buf[sizeof(buf) - 1] = 0;
   forwardSlash(buf);
   for (char* slash = strchr(buf, '/'); slash; slash = strchr(slash + 1, '/'))
   {
      // The slash of an absolute path has nothing before it to create.
      if (slash == buf)
         continue;
      *slash = 0;
      char sys[MaxPathLength];
      // Resolved anew for each prefix, so a longer one can find the directory made in the step
      // before.
      if (LinuxFile::systemPath(buf, sys, sizeof(sys)))
         mkdir(sys, 0777);
      *slash = '/';
   }
   return true;
}

bool hasSubDirectoryNamed(const char* path, const char* name)
{
   char sys[MaxPathLength];
   DirListing listing;
   if (!name || !LinuxFile::systemPath(path, sys, sizeof(sys)) || !listing.read(sys))
      return false;
   for (U32 i = 0; i < listing.size(); i++)
      if (listing.kind(i) == KindDirectory && !strcmp(listing.name(i), name))
         return true;
   return false;
}

// Looks one level down only. Once the directory has been read, the exclusion list is reloaded and
// then emptied, so a list the caller had loaded is gone afterwards.
bool hasSubDirectory(const char* path)
{
   char sys[MaxPathLength];
   DirListing listing;
   if (!LinuxFile::systemPath(path, sys, sizeof(sys)) || !listing.read(sys))
      return false;
   loadExcludedDirectories();
   bool found = false;
   for (U32 i = 0; i < listing.size() && !found; i++)
      found = listing.kind(i) == KindDirectory && !isExcludedDirectory(listing.name(i));
   clearExcludedDirectories();
   return found;
}

// Uses the exclusion list as it stands; load it before the call if directories are to be left out.
bool dumpPathPattern(const char* path, const char* pattern, Vector<FileInfo>& files, S32 depth)
{
   char sys[MaxPathLength];
   if (!pattern || !LinuxFile::systemPath(path, sys, sizeof(sys)))
      return false;
   if (!StringTable)
      StringTableImpl::create();
   return dumpPathRecursive(path, sys, pattern, files, depth);
}

bool dumpPath(const char* path, Vector<FileInfo>& files, S32 depth)
{
   return dumpPathPattern(path, "*", files, depth);
}

bool dumpDirectories(const char* path, Vector<StringTableEntry>& directories, S32 depth,
                     bool noBasePath)
{
   loadExcludedDirectories();
   // Starting at -1 makes depth 0 list the base and its immediate subdirectories: -1 < 0 lets the
   // base descend, 0 < 0 stops its children.
   const bool ok = dumpDirectoriesRecursive(path, "", directories, -1, depth, noBasePath);
   clearExcludedDirectories();
   return ok;
}

// basePath stays fixed while subPath grows. A directory is added before its children and only if
// it could be read. With noBasePath the base itself is not listed, and the entries are the subPath
// values.
bool dumpDirectoriesRecursive(const char* basePath, const char* subPath,
                              Vector<StringTableEntry>& directories, S32 currentDepth,
                              S32 recurseDepth, bool noBasePath)
{
   if (!basePath || !subPath)
      return false;
   char here[MaxPathLength];
   if (!*subPath)
      sprintf(here, sizeof(here), "%s", basePath);
   else if (endsWithSlash(basePath) || subPath[0] == '/')
      sprintf(here, sizeof(here), "%s%s", basePath, subPath);
   else
      sprintf(here, sizeof(here), "%s/%s", basePath, subPath);

   char sys[MaxPathLength];
   DirListing listing;
   if (!LinuxFile::systemPath(here, sys, sizeof(sys)) || !listing.read(sys))
      return false;
   if (!StringTable)
      StringTableImpl::create();

   if (!isExcludedDirectory(subPath))
   {
      if (!noBasePath)
         directories.push_back(StringTable->insert(here));
      else if (*subPath)
         directories.push_back(StringTable->insert(subPath));
   }

   const bool deeper = currentDepth < recurseDepth || recurseDepth == -1;
   for (U32 i = 0; i < listing.size(); i++)
   {
      const char* name = listing.name(i);
      if (listing.kind(i) != KindDirectory || isExcludedDirectory(name))
         continue;
      char child[MaxPathLength];
      // The first level gets a leading '/' only if the base lacks a trailing one: base "x" gives
      // "/a" and then "/a/b", base "x/" gives "a" and then "a/b".
      if (*subPath)
         sprintf(child, sizeof(child), endsWithSlash(subPath) ? "%s%s" : "%s/%s", subPath, name);
      else
         sprintf(child, sizeof(child), endsWithSlash(basePath) ? "%s" : "/%s", name);
      if (deeper)
         dumpDirectoriesRecursive(basePath, child, directories, currentDepth + 1, recurseDepth,
                                  noBasePath);
   }
   return true;
}

bool pathCopy(const char* from, const char* to, bool noOverwrite)
{
   if (!from || !to || strlen(from) >= MaxPathLength || strlen(to) >= MaxPathLength)
      return false;
   // A single file goes straight to copyFile, which creates no directories, so the target's
   // directory must already exist.
   if (isFile(from))
      return copyFile(from, to, noOverwrite);
   if (!isDirectory(from))
      return false;
   if (noOverwrite && (isDirectory(to) || isFile(to)))
      return false;

   // Both lists are complete before anything is written, so a target inside the source does not
   // get walked as well.
   Vector<StringTableEntry> directories;
   Vector<FileInfo> files;
   dumpDirectories(from, directories, -1, false);
   // dumpDirectories has emptied the exclusion list on its way out, and dumpPath does not load it.
   loadExcludedDirectories();
   dumpPath(from, files, -1);
   clearExcludedDirectories();

   // The tree is rebuilt under to with the same relative layout.
   char target[MaxPathLength];
   for (U32 i = 0; i < directories.size(); i++)
   {
      const char* rel = pathAfter(directories[i], from);
      // The closing '/' makes createPath create the last component too: from "a" to "c", the
      // directory "a/b" becomes "c/b/".
      sprintf(target, sizeof(target), *rel ? "%s/%s/" : "%s/", to, rel);
      createPath(target);
   }
   for (U32 i = 0; i < files.size(); i++)
   {
      const char* rel = pathAfter(files[i].pFullPath, from);
      char source[MaxPathLength];
      sprintf(source, sizeof(source), "%s/%s", files[i].pFullPath, files[i].pFileName);
      if (*rel)
         sprintf(target, sizeof(target), "%s/%s/%s", to, rel, files[i].pFileName);
      else
         sprintf(target, sizeof(target), "%s/%s", to, files[i].pFileName);
      // The first failure ends the copy; what was copied before it stays in place.
      if (!copyFile(source, target, true))
         return false;
   }
   return true;
}
} // namespace Platform
