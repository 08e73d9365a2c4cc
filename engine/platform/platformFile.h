// The operating-system file layer: File (an unbuffered system file that FileStream buffers),
// queries on single paths, directory creation, copying and the recursive listings that the
// resource manager and the script file functions use, plus the one check every path from
// outside goes through before it is written or listed.
//
// Engine paths are UTF-8, relative to the working directory, with '/' separators ('\' is taken
// as a separator too). A path that is not found as written is looked up again component by
// component without regard to case, so data authored on a case-insensitive file system loads
// unchanged. Listings come back sorted without regard to case, never enter symlinked
// directories, and skip the names on the excluded-directory list (see platform.h).
#pragma once

#include "platform/types.h"
#include "core/stringTable.h"
#include "core/vector.h"

class File
{
public:
   /// The StreamStatus values.
   enum Status
   {
      Ok = 0,
      IOError = 1,
      EOS = 2,
      IllegalCall = 3,
      Closed = 4,
      UnknownError = 5,
   };

   enum AccessMode
   {
      Read = 0,        // existing files only
      Write = 1,       // created or truncated
      ReadWrite = 2,   // opened, or created when missing
      WriteAppend = 3, // opened, or created when missing; old bytes kept, position 0
   };

   enum Capability
   {
      FileRead = BIT(0),
      FileWrite = BIT(1),
   };

   File();
   virtual ~File();

   /// Closes a file that is still open, then opens by the mode. Ok or the failure status.
   /// Without followLink a path whose last part is a symbolic link is refused.
   Status open(const char* path, AccessMode mode, bool followLink = true);
   Status close();

   /// Ok when all n bytes came, EOS when fewer; returns the status at once unless it is Ok.
   Status read(U32 n, char* dst, U32* bytesRead = nullptr);
   /// Refused (the status returned) unless the status is Ok or EOS.
   Status write(U32 n, const char* src, U32* bytesWritten = nullptr);
   /// From the start when absolute, else from the current position. Ok below the size, EOS at
   /// or beyond it; refused unless the status is Ok or EOS.
   Status setPosition(S32 position, bool absolute = true);
   U32 getPosition() const;
   /// The size in bytes (low 32 bits); 0 unless the status is Ok or EOS.
   U32 getSize() const;

   Status getStatus() const { return mStatus; }
   bool hasCapability(Capability cap) const { return (mCapabilities & U32(cap)) != 0; }

private:
   File(const File&) = delete;
   File& operator=(const File&) = delete;

   Status setStatus();             ///< maps the last system error
   Status setStatus(Status status) { return mStatus = status; }

   S32 mHandle;        // -1 when closed
   Status mStatus;
   U32 mCapabilities;
};

/// One entry of a recursive file listing.
struct FileInfo
{
   StringTableEntry pFullPath; ///< directory, without a trailing '/'
   StringTableEntry pFileName;
   U32 fileSize;               ///< low 32 bits of the size
};

/// A file time: 100-nanosecond intervals since 1601-01-01 UTC as two words, low then high.
struct FileTime
{
   U32 low;
   U32 high;
};

namespace Platform
{
/// Paths (terminator included) are limited to this many bytes; longer ones are refused.
const U32 MaxPathLength = 1024;

void forwardSlash(char* path); ///< every '\' to '/', in place
void backSlash(char* path);    ///< every '/' to '\', in place

/// The current directory at the first call, interned; later calls return the cached entry.
StringTableEntry getWorkingDirectory();
/// The file name of the running program, interned and cached.
StringTableEntry getExecutableName();

/// The check for every path a script, a file or a peer supplies for writing or listing.
/// Refuses null or empty paths, absolute paths, drive letters ("c:"), '\', empty components
/// ("a//b", a trailing '/'), "." and ".." components, and paths whose existing part resolves
/// (through symbolic links) outside the working directory. True when the path is safe.
bool isSafePath(const char* path);
/// Why isSafePath refuses the path, as a clause for an error line ("it must stay under the
/// working directory", "it has an empty or \".\" component", ...); null when it is safe.
const char* unsafePathReason(const char* path);

/// Creates every directory before a '/' of the path; the part after the last '/' is a file
/// name and is not created. Always true.
bool createPath(const char* path);

bool isFile(const char* path);        ///< names a plain (regular) file
bool isDirectory(const char* path);   ///< names a directory
S32 getFileSize(const char* path);    ///< plain files only; -1 otherwise
/// True when the directory holds an entry of exactly this name (case-sensitive) that is not a
/// plain file.
bool hasSubDirectoryNamed(const char* path, const char* name);
/// True when the directory holds a sub-directory that is not excluded. Loads the excluded
/// list from the preference around the search.
bool hasSubDirectory(const char* path);
/// Either out may be null; false when the path does not exist.
bool getFileTimes(const char* path, FileTime* createTime, FileTime* modifyTime);
/// 1 when a is later, -1 when earlier, 0 when equal.
S32 compareFileTimes(const FileTime& a, const FileTime& b);
/// Unlinks a file (never a directory); whether that succeeded.
bool fileDelete(const char* path);
/// Sets the access and modification times to now; true on success.
bool fileTouch(const char* path);
bool fileRename(const char* from, const char* to);
/// Creates the file empty, or empties it, readable and writable by the user alone (journals).
bool createPrivateFile(const char* path);

/// Appends a FileInfo for every plain file of the directory whose name matches the wildcard
/// pattern ('*', '?', without case), then enters every matching sub-directory that is not
/// excluded. depth -1: no limit; d > 0: d more levels; 0: this directory only. False when the
/// directory cannot be searched.
bool dumpPathPattern(const char* path, const char* pattern, Vector<FileInfo>& files, S32 depth);
bool dumpPath(const char* path, Vector<FileInfo>& files, S32 depth = -1);
/// Appends the directory and its sub-directories in pre-order (each directory before its
/// children). depth 0 gives the base and its sub-directories, d gives d + 1 levels below the
/// base, -1 the whole tree. With noBasePath the entries are relative to the base ("/b",
/// "/b/c") and the base itself is left out. Loads the excluded list around the scan.
bool dumpDirectories(const char* path, Vector<StringTableEntry>& directories, S32 depth = 0,
                     bool noBasePath = false);
bool dumpDirectoriesRecursive(const char* basePath, const char* subPath,
                              Vector<StringTableEntry>& directories, S32 currentDepth,
                              S32 recurseDepth, bool noBasePath);
/// Copies one file, or a directory tree file by file. For a tree, to must be a full path
/// that begins with the working directory.
bool pathCopy(const char* from, const char* to, bool noOverwrite = true);

/// Fills the excluded-directory list from the ';'-separated preference
/// "Pref::ResourceManager::excludedDirectories" (clearing it first).
void loadExcludedDirectories();
} // namespace Platform
