// File over a POSIX descriptor, the path conversions, the queries on single paths and the
// path check for paths from outside.
#include "platform/platformFile.h"
#include "platform/platform.h"
#include "platformLinux/linuxFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/// Seconds between 1601-01-01 and 1970-01-01, the two epochs of file times.
const U64 FileTimeEpochOffset = 11644473600ull;

FileTime toFileTime(const struct timespec& ts)
{
   const U64 ticks = (U64(ts.tv_sec) + FileTimeEpochOffset) * 10000000ull + U64(ts.tv_nsec) / 100;
   return FileTime{U32(ticks), U32(ticks >> 32)};
}

/// The entry of dir whose name equals name without regard to case, copied into out; the
/// first in sorted order when several match.
bool findNameWithoutCase(const char* dir, const char* name, char* out, U32 size)
{
   DIR* d = opendir(*dir ? dir : ".");
   if (!d)
      return false;
   bool found = false;
   while (const dirent* e = readdir(d))
   {
      if (strcasecmp(e->d_name, name) != 0)
         continue;
      if (found && LinuxFile::compareNames(e->d_name, out) >= 0)
         continue;
      if (Platform::strlen(e->d_name) >= size)
         continue;
      Platform::strcpy(out, e->d_name);
      found = true;
   }
   closedir(d);
   return found;
}

bool statPath(const char* path, struct stat& st)
{
   char sys[Platform::MaxPathLength];
   return LinuxFile::systemPath(path, sys, sizeof(sys)) && stat(sys, &st) == 0;
}
} // namespace

namespace LinuxFile
{
S32 compareNames(const char* a, const char* b)
{
   const S32 c = strcasecmp(a, b);
   return c ? c : Platform::strcmp(a, b);
}

bool systemPath(const char* path, char* out, U32 size)
{
   if (!path || !*path)
      return false;
   const U32 len = U32(Platform::strlen(path));
   if (len >= size)
      return false;
   Platform::strcpy(out, path);
   Platform::forwardSlash(out);

   struct stat st;
   if (lstat(out, &st) == 0)
      return true;

   // Rebuild the path component by component, matching each missing one without case.
   char rest[Platform::MaxPathLength];
   if (len >= sizeof(rest))
      return false;
   Platform::strcpy(rest, out);
   U32 built = 0;
   out[0] = 0;
   const char* p = rest;
   if (*p == '/')
   {
      out[built++] = '/';
      out[built] = 0;
      while (*p == '/')
         p++;
   }
   bool missing = false;
   while (*p)
   {
      const char* slash = Platform::strchr(p, '/');
      const U32 n = slash ? U32(slash - p) : U32(Platform::strlen(p));
      char name[Platform::MaxPathLength];
      Platform::memcpy(name, p, n);
      name[n] = 0;

      // The directory searched is what is built so far, without its trailing '/'.
      char dir[Platform::MaxPathLength];
      Platform::strcpy(dir, out);
      if (built > 1 && dir[built - 1] == '/')
         dir[built - 1] = 0;

      char actual[Platform::MaxPathLength];
      const char* use = name;
      if (!missing && n > 0)
      {
         char candidate[Platform::MaxPathLength];
         Platform::sprintf(candidate, sizeof(candidate), "%s%s", out, name);
         if (lstat(candidate, &st) != 0)
         {
            if (findNameWithoutCase(dir, name, actual, sizeof(actual)))
               use = actual;
            else
               missing = true;
         }
      }
      const U32 useLen = U32(Platform::strlen(use));
      if (built + useLen + 1 >= size)
         return false;
      Platform::memcpy(out + built, use, useLen);
      built += useLen;
      if (slash)
         out[built++] = '/';
      out[built] = 0;
      p = slash ? slash + 1 : p + n;
   }
   return true;
}

namespace
{
/// Repeats `transfer(offset, count)` (a read or a write returning what it moved, or -1) over
/// n bytes, as readFully and writeFully describe.
template <class Transfer>
bool transferFully(U32 n, U32& done, Transfer transfer)
{
   done = 0;
   while (done < n)
   {
      const ssize_t moved = transfer(done, n - done);
      if (moved < 0)
      {
         if (errno == EINTR)
            continue;
         return false;
      }
      if (moved == 0)
         break;
      done += U32(moved);
   }
   return true;
}
} // namespace

bool readFully(S32 fd, void* dst, U32 n, U32& done)
{
   return transferFully(n, done, [&](U32 offset, U32 count)
                        { return ::read(fd, static_cast<char*>(dst) + offset, count); });
}

bool writeFully(S32 fd, const void* src, U32 n, U32& done)
{
   return transferFully(n, done, [&](U32 offset, U32 count)
                        { return ::write(fd, static_cast<const char*>(src) + offset, count); });
}
} // namespace LinuxFile

//-----------------------------------------------------------------------------
// File

File::File() : mHandle(-1), mStatus(Closed), mCapabilities(0)
{
}

File::~File()
{
   close();
}

File::Status File::setStatus()
{
   switch (errno)
   {
   case ENOENT:
   case ENOTDIR:
   case EMFILE:
   case ENFILE:
   case EBADF:
   case EACCES:
   case EPERM:
   case EROFS:
   case EISDIR:
   case EBUSY:
   case ETXTBSY:
   case ENOSPC:
   case EDQUOT:
      return mStatus = IOError;
   default:
      return mStatus = UnknownError;
   }
}

File::Status File::open(const char* path, AccessMode mode, bool followLink)
{
   close();
   char sys[Platform::MaxPathLength];
   if (!LinuxFile::systemPath(path, sys, sizeof(sys)))
      return mStatus = IOError;

   S32 flags = followLink ? O_CLOEXEC : O_CLOEXEC | O_NOFOLLOW;
   switch (mode)
   {
   case Read: flags |= O_RDONLY; break;
   case Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
   case ReadWrite: flags |= O_RDWR | O_CREAT; break;
   // Kept as specified: no O_APPEND, so writes land at the position the caller sets.
   case WriteAppend: flags |= O_WRONLY | O_CREAT; break;
   default: return mStatus = IllegalCall;
   }

   S32 fd;
   do
      fd = ::open(sys, flags, 0666);
   while (fd < 0 && errno == EINTR);
   if (fd < 0)
      return setStatus();

   // Only plain files are files here: a directory or a device is refused as access denied.
   struct stat st;
   if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
   {
      ::close(fd);
      return mStatus = IOError;
   }
   posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

   mHandle = fd;
   mCapabilities = mode == Read ? FileRead : mode == ReadWrite ? (FileRead | FileWrite) : FileWrite;
   return mStatus = Ok;
}

File::Status File::close()
{
   if (mHandle < 0)
      return mStatus;
   // The descriptor is released even when close reports an error, so it is never closed twice.
   const S32 result = ::close(mHandle);
   mHandle = -1;
   mCapabilities = 0;
   if (result != 0 && errno != EINTR)
      return setStatus();
   return mStatus = Closed;
}

File::Status File::read(U32 n, char* dst, U32* bytesRead)
{
   if (bytesRead)
      *bytesRead = 0;
   if (mStatus != Ok)
      return mStatus;
   if (!(mCapabilities & FileRead))
      return mStatus = IllegalCall;
   if (n == 0)
      return Ok;
   U32 total = 0;
   const bool ok = LinuxFile::readFully(mHandle, dst, n, total);
   if (bytesRead)
      *bytesRead = total;
   if (!ok)
      return setStatus();
   return mStatus = total == n ? Ok : EOS;
}

File::Status File::write(U32 n, const char* src, U32* bytesWritten)
{
   if (bytesWritten)
      *bytesWritten = 0;
   if (mStatus != Ok && mStatus != EOS)
      return mStatus;
   if (!(mCapabilities & FileWrite))
      return mStatus = IllegalCall;
   if (n == 0)
      return mStatus;
   U32 total = 0;
   const bool ok = LinuxFile::writeFully(mHandle, src, n, total);
   if (bytesWritten)
      *bytesWritten = total;
   if (!ok)
      return setStatus();
   return mStatus = total == n ? Ok : IOError;
}

File::Status File::setPosition(S32 position, bool absolute)
{
   if (mStatus != Ok && mStatus != EOS)
      return mStatus;
   const off_t to = lseek(mHandle, off_t(position), absolute ? SEEK_SET : SEEK_CUR);
   if (to < 0)
      return setStatus();
   struct stat st;
   if (fstat(mHandle, &st) != 0)
      return setStatus();
   return mStatus = to < st.st_size ? Ok : EOS;
}

U32 File::getPosition() const
{
   if (mHandle < 0)
      return 0;
   const off_t at = lseek(mHandle, 0, SEEK_CUR);
   return at < 0 ? 0 : U32(at);
}

U32 File::getSize() const
{
   if (mStatus != Ok && mStatus != EOS)
      return 0;
   struct stat st;
   if (fstat(mHandle, &st) != 0)
      return 0;
   return U32(st.st_size);
}

//-----------------------------------------------------------------------------
// Paths and single-path queries

namespace Platform
{
void forwardSlash(char* path)
{
   for (; *path; path++)
      if (*path == '\\')
         *path = '/';
}

void backSlash(char* path)
{
   for (; *path; path++)
      if (*path == '/')
         *path = '\\';
}

namespace
{
/// A text read once per process, interned in the string table that stands now: the table may be
/// destroyed and made again (the engine's shutdown does, and a process may start it again), so
/// the entry is taken again whenever the table is a new one.
class ProcessText
{
public:
   explicit ProcessText(void (*read)(char* buf, size_t size)) : mRead(read) {}

   StringTableEntry get()
   {
      if (!mReadDone)
      {
         mRead(mText, sizeof(mText));
         mReadDone = true;
      }
      if (!StringTable)
         StringTableImpl::create();
      if (!mEntry || mTable != StringTableImpl::getCreations())
      {
         mEntry = StringTable->insert(mText);
         mTable = StringTableImpl::getCreations();
      }
      return mEntry;
   }

private:
   void (*mRead)(char* buf, size_t size);
   char mText[MaxPathLength] = "";
   bool mReadDone = false;
   StringTableEntry mEntry = nullptr;
   U32 mTable = 0;
};

void readWorkingDirectory(char* buf, size_t size)
{
   if (!getcwd(buf, size))
      buf[0] = 0;
}

void readExecutableName(char* buf, size_t size)
{
   char path[MaxPathLength];
   const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
   path[n > 0 ? n : 0] = 0;
   const char* slash = strrchr(path, '/');
   snprintf(buf, size, "%s", slash ? slash + 1 : path);
}
} // namespace

StringTableEntry getWorkingDirectory()
{
   // The directory the process first asked from: later changes of directory leave it.
   static ProcessText cwd(readWorkingDirectory);
   return cwd.get();
}

StringTableEntry getExecutableName()
{
   static ProcessText name(readExecutableName);
   return name.get();
}

const char* unsafePathReason(const char* path)
{
   const char* const outside = "it must stay under the working directory";
   if (!path || !*path)
      return "it is empty";
   if (strlen(path) >= MaxPathLength)
      return "it is too long";
   if (strchr(path, '\\'))
      return "it holds a '\\'";
   if (path[0] == '/' || (isalpha(U8(path[0])) && path[1] == ':'))
      return outside;
   for (const char* p = path;;)
   {
      const char* slash = strchr(p, '/');
      const size_t n = slash ? size_t(slash - p) : strlen(p);
      if (n == 2 && p[0] == '.' && p[1] == '.')
         return outside;
      if (n == 0 || (n == 1 && p[0] == '.'))
         return "it has an empty or \".\" component";
      if (!slash)
         break;
      p = slash + 1;
   }

   // The part that exists may still lead elsewhere through a symbolic link: resolve the
   // deepest existing prefix and require it to lie under the working directory.
   char root[PATH_MAX];
   if (!realpath(".", root))
      return outside;
   char sys[MaxPathLength];
   if (!LinuxFile::systemPath(path, sys, sizeof(sys)))
      return "it is too long";
   char resolved[PATH_MAX];
   for (;;)
   {
      if (realpath(sys, resolved))
         break;
      char* slash = strrchr(sys, '/');
      if (!slash)
         return nullptr; // nothing of it exists yet: it will be made under the working directory
      *slash = 0;
   }
   const size_t rootLen = strlen(root);
   if (strncmp(resolved, root, rootLen) != 0)
      return outside;
   const bool under = resolved[rootLen] == 0 || resolved[rootLen] == '/' || (rootLen == 1 && root[0] == '/');
   return under ? nullptr : outside;
}

bool isSafePath(const char* path)
{
   return !unsafePathReason(path);
}

bool isFile(const char* path)
{
   struct stat st;
   return statPath(path, st) && S_ISREG(st.st_mode);
}

bool isDirectory(const char* path)
{
   struct stat st;
   return statPath(path, st) && S_ISDIR(st.st_mode);
}

S32 getFileSize(const char* path)
{
   struct stat st;
   if (!statPath(path, st) || !S_ISREG(st.st_mode))
      return -1;
   return S32(U32(st.st_size));
}

bool getFileTimes(const char* path, FileTime* createTime, FileTime* modifyTime)
{
   char sys[MaxPathLength];
   if (!LinuxFile::systemPath(path, sys, sizeof(sys)))
      return false;
   struct statx stx;
   if (statx(AT_FDCWD, sys, 0, STATX_BTIME | STATX_MTIME | STATX_CTIME, &stx) != 0)
      return false;
   // Without a recorded birth time the earlier of the change and modification times stands in.
   statx_timestamp born = stx.stx_btime;
   if (!(stx.stx_mask & STATX_BTIME))
   {
      const bool changedFirst = stx.stx_ctime.tv_sec < stx.stx_mtime.tv_sec ||
                                (stx.stx_ctime.tv_sec == stx.stx_mtime.tv_sec &&
                                 stx.stx_ctime.tv_nsec < stx.stx_mtime.tv_nsec);
      born = changedFirst ? stx.stx_ctime : stx.stx_mtime;
   }
   if (createTime)
      *createTime = toFileTime(timespec{time_t(born.tv_sec), long(born.tv_nsec)});
   if (modifyTime)
      *modifyTime = toFileTime(timespec{time_t(stx.stx_mtime.tv_sec), long(stx.stx_mtime.tv_nsec)});
   return true;
}

S32 compareFileTimes(const FileTime& a, const FileTime& b)
{
   if (a.high != b.high)
      return a.high > b.high ? 1 : -1;
   if (a.low != b.low)
      return a.low > b.low ? 1 : -1;
   return 0;
}

bool fileDelete(const char* path)
{
   char sys[MaxPathLength];
   if (!LinuxFile::systemPath(path, sys, sizeof(sys)))
      return false;
   struct stat st;
   // Files only: a directory is never removed here.
   if (lstat(sys, &st) != 0 || S_ISDIR(st.st_mode))
      return false;
   return unlink(sys) == 0;
}

bool fileTouch(const char* path)
{
   char sys[MaxPathLength];
   if (!LinuxFile::systemPath(path, sys, sizeof(sys)))
      return false;
   return utimensat(AT_FDCWD, sys, nullptr, 0) == 0;
}

bool fileRename(const char* from, const char* to)
{
   char sysFrom[MaxPathLength];
   char sysTo[MaxPathLength];
   if (!LinuxFile::systemPath(from, sysFrom, sizeof(sysFrom)) ||
       !LinuxFile::systemPath(to, sysTo, sizeof(sysTo)))
      return false;
   return ::rename(sysFrom, sysTo) == 0;
}
} // namespace Platform
