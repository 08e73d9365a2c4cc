// The resource manager: the one global table of every file the game may load, the files of the
// mod directory trees and the members of zip volumes, registered when script sets the mod
// paths. It opens a stream on any of them, creates the loaded object through the create
// function registered for the file's extension, counts locks on it and keeps unlocked objects
// loaded (the unlocked list) until a purge.
//
// Names are full relative paths with '/' separators, interned without regard to case and
// looked up by the (path, name) pointer pair, so lookups ignore case; files are opened by the
// file layer, which finds the on-disk spelling. Precedence for one path: a loose file takes
// over the entry of a zip member (directories are scanned after volumes); among zip members
// the volume registered last is found first.
#pragma once

#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/platformFile.h"

class Stream;
class FileStream;
class FindMatch;
class ResourceObject;

/// The base of every loaded resource. The manager sets mSourceResource.
class ResourceInstance
{
public:
   ResourceInstance() {}
   virtual ~ResourceInstance() {}

   ResourceObject* mSourceResource = nullptr;
};

/// Makes a resource from a stream positioned at the start of the file; null when the data
/// cannot be used.
typedef ResourceInstance* (*ResourceCreateFunction)(Stream& stream);

/// One known file.
class ResourceObject
{
public:
   enum Flags
   {
      ZipMember = BIT(0),
      PlainFile = BIT(1),
      Added = BIT(2), // added in memory, or not confirmed by the last mod path scan
   };

   ResourceObject* prevUnlocked = nullptr; // unlocked list; both null when not in it or alone
   ResourceObject* nextUnlocked = nullptr;
   ResourceObject* nextInBucket = nullptr;
   ResourceObject* nextResource = nullptr; // list of all resources, newest first
   ResourceObject* prevResource = nullptr;

   U32 flags = Added;
   StringTableEntry path = nullptr;    // directory, no trailing '/'; null at the top
   StringTableEntry name = nullptr;    // file name with extension
   StringTableEntry zipPath = nullptr; // directory of the volume (zip members; may be null)
   StringTableEntry zipName = nullptr; // file name of the volume
   U32 fileOffset = 0;                 // zip members: offset of the local header
   U32 fileSize = 0;                   // bytes (uncompressed for zip members)
   U32 compressedFileSize = 0;
   ResourceInstance* instance = nullptr;
   S32 lockCount = 0;
   U32 crc = InvalidCrc;

   static constexpr U32 InvalidCrc = 0xFFFFFFFF;

   /// Deletes the instance, if any.
   void destroyInstance();
   /// Platform::getFileTimes of the file below the working directory; either out may be null.
   bool getFileTimes(FileTime* createTime, FileTime* modifyTime) const;
};

/// Chained hash of ResourceObject keyed by the (path, name) pointer pair. Grows to 2n - 1
/// buckets when the entries exceed the buckets.
class ResDictionary
{
public:
   static constexpr U32 InitialBuckets = 1023;

   ResDictionary();
   ~ResDictionary();
   ResDictionary(const ResDictionary&) = delete;
   ResDictionary& operator=(const ResDictionary&) = delete;

   /// Inserts at the head of its chain.
   void insert(ResourceObject* entry);
   void remove(ResourceObject* entry);
   ResourceObject* find(StringTableEntry path, StringTableEntry name) const;
   ResourceObject* find(StringTableEntry path, StringTableEntry name, StringTableEntry zipPath,
                        StringTableEntry zipName) const;
   /// Moves the entry in its chain before the first entry, from the head, whose flags share
   /// no bit with mask (to the end when there is none).
   void placeBehind(ResourceObject* entry, U32 mask);

   U32 getBucketCount() const { return mBucketCount; }
   U32 getEntryCount() const { return mEntryCount; }

private:
   U32 bucketOf(StringTableEntry path, StringTableEntry name) const;
   void resize(U32 buckets);

   ResourceObject** mBuckets;
   U32 mBucketCount;
   U32 mEntryCount = 0;
};

class ResourceManagerImpl
{
public:
   /// Files are named in buffers of this size (terminator included); longer names are refused.
   static constexpr U32 MaxNameLength = 1024;
   /// setModPaths takes at most this many characters of its argument.
   static constexpr U32 MaxModPathsLength = 511;

   static void create();
   static void destroy();

   ResourceManagerImpl();
   ~ResourceManagerImpl();
   ResourceManagerImpl(const ResourceManagerImpl&) = delete;
   ResourceManagerImpl& operator=(const ResourceManagerImpl&) = delete;

   // Create functions.
   void registerExtension(const char* name, ResourceCreateFunction function);
   ResourceCreateFunction getCreateFunction(const char* fileName) const;

   // Scanning.
   void setModPaths(U32 count, const char** names);
   /// The accepted mod names joined with ';'; "" when none was accepted.
   const char* getModPaths() const { return mModPaths ? mModPaths : ""; }
   /// setModPaths with the names in one ';'-separated text (at most MaxModPathsLength
   /// characters are used; empty names are skipped).
   void setModPathsFromText(const char* text);
   void addPath(const char* directory);
   bool scanZip(ResourceObject* zipResource);
   bool setModZip(const char* mod);
   void initExcludedDirectories();

   // Lookup and loading.
   /// Splits at the last '/' and interns both parts without case; the path is null without
   /// a '/'. False (both null) for a null or over-long name.
   bool getPaths(const char* fileName, StringTableEntry& path, StringTableEntry& name) const;
   ResourceObject* find(const char* fileName);
   ResourceObject* load(const char* fileName, bool computeCRC = false);
   void unlock(ResourceObject* entry);
   void purge();
   void freeResource(ResourceObject* entry);
   ResourceInstance* loadInstance(const char* fileName, bool computeCRC = false);
   /// The file whose create function runs now, for that function's messages; "" otherwise.
   const char* getLoadingFileName() const { return mLoadingFileName ? mLoadingFileName : ""; }
   Stream* openStream(const char* fileName);
   void closeStream(Stream* stream);
   Stream* loadStream(ResourceObject* entry);
   bool addNewResource(const char* fileName, ResourceInstance* instance, bool keepLoaded);
   ResourceObject* createResource(StringTableEntry path, StringTableEntry name);
   ResourceObject* createZipResource(StringTableEntry path, StringTableEntry name, StringTableEntry zipPath,
                                     StringTableEntry zipName);
   void deleteResource(ResourceObject* entry);
   U32 getSize(const char* fileName);
   StringTableEntry getPathOf(const char* fileName);
   bool getCrc(const char* fileName, U32& crc, U32 start = 0xFFFFFFFF);

   // Writing.
   static bool isValidWriteFileName(const char* fileName);
   bool openFileForWrite(FileStream& stream, const char* fileName, U32 accessMode = 1);
   /// Lists a file, or every file of a directory tree, that the program made at a path below
   /// the working directory (full or relative).
   void addCreatedPath(const char* path);
   /// Takes a plain file the program deleted off the list; a zip member of that name stays.
   /// A file whose resource is in use stays listed until it is purged.
   void removeDeletedFile(const char* fileName);

   // Searching.
   ResourceObject* findMatch(const char* expression, const char** fileName, ResourceObject* previous = nullptr);
   ResourceObject* findMatchMultiExprs(const char* expressions, const char** fileName,
                                       ResourceObject* previous = nullptr);
   S32 findMatches(FindMatch* match);

   // Logs.
   void setLogFileAccess(bool on) { mLogFileAccess = on; }
   void setMissingFileLogging(bool on);
   /// Whether missing files are being logged: a client preloads with downloads allowed.
   bool isLoggingMissingFiles() const { return mLogMissingFiles; }
   /// Moves every logged name into list (the caller frees them with Memory::free) unless an
   /// equal text is already there; true when the log held anything.
   bool getMissingFileList(Vector<char*>& list);
   void clearMissingFileList();

   /// The list of every entry, newest first.
   ResourceObject* getResourceList() const { return mResourceList; }
   /// The unlocked list, most recently unlocked first.
   ResourceObject* getUnlockedList() const { return mUnlockedList; }
   const ResDictionary& getDictionary() const { return mDictionary; }

private:
   struct CreateFunction
   {
      StringTableEntry extension; // with its '.'
      ResourceCreateFunction function;
   };

   bool isInUnlockedList(const ResourceObject* entry) const;
   void linkUnlocked(ResourceObject* entry);
   void unlinkUnlocked(ResourceObject* entry);
   void linkResource(ResourceObject* entry);
   void unlinkResource(ResourceObject* entry);
   /// Instance of the entry made from its file; the CRC is stored when computeCRC is true or
   /// the extension is one that always carries one.
   ResourceInstance* construct(ResourceObject* entry, bool computeCRC);
   /// Registers a plain file listed below the working directory.
   ResourceObject* registerPlainFile(StringTableEntry path, StringTableEntry name, U32 size);
   /// Registers every member of a read volume.
   void registerMembers(const class ZipAggregate& volume, StringTableEntry zipPath, StringTableEntry zipName);
   /// Stream on a zip member: a window for stored members, an inflating filter for deflated.
   Stream* openZipMember(ResourceObject* entry);
   /// Text "path/name" (the name alone without a path) into buffer; false when it does not fit.
   static bool buildFullName(char* buffer, U32 size, StringTableEntry path, StringTableEntry name);
   void logMissing(const char* fileName);
   /// Registers the volume and the directory tree of one mod; false when the name is
   /// neither a directory of the working directory nor the name of a volume there.
   bool addMod(const char* mod);
   /// The directory of a listed file relative to the working directory; null at the top.
   static StringTableEntry relativeDirectory(StringTableEntry listedDirectory);

   char* mModPaths = nullptr;
   const char* mLoadingFileName = nullptr; // while a create function runs
   ResourceObject* mUnlockedList = nullptr;
   ResourceObject* mResourceList = nullptr;
   ResDictionary mDictionary;
   Vector<CreateFunction> mCreateFunctions; // most recently registered last
   Vector<char*> mMissingFiles;
   bool mLogMissingFiles = false;
   bool mLogFileAccess = false;
   char mMatchBuffer[MaxNameLength];
};

/// The global manager, made by ResourceManagerImpl::create.
extern ResourceManagerImpl* ResourceManager;

/// A locked reference to a loaded resource. Copying locks again; release or destruction
/// unlocks. Empty when the load failed.
template <class T> class ResourceHandle
{
public:
   ResourceHandle() {}
   /// Takes over the lock of an entry that ResourceManager->load returned (null: empty).
   explicit ResourceHandle(ResourceObject* entry) : mEntry(entry) {}
   /// Loads (and locks) the named resource; empty, as a failed load leaves it, in a program
   /// without a resource manager.
   explicit ResourceHandle(const char* fileName, bool computeCRC = false)
      : mEntry(ResourceManager ? ResourceManager->load(fileName, computeCRC) : nullptr)
   {
   }
   ResourceHandle(const ResourceHandle& other) : mEntry(other.mEntry) { lock(); }
   ResourceHandle& operator=(const ResourceHandle& other)
   {
      if (mEntry != other.mEntry)
      {
         purge();
         mEntry = other.mEntry;
         lock();
      }
      return *this;
   }
   ~ResourceHandle() { purge(); }

   /// Unlocks and empties the handle.
   void purge()
   {
      if (mEntry && ResourceManager)
         ResourceManager->unlock(mEntry);
      mEntry = nullptr;
   }

   T* getObject() const { return mEntry ? static_cast<T*>(mEntry->instance) : nullptr; }
   T* operator->() const { return getObject(); }
   T& operator*() const { return *getObject(); }
   operator T*() const { return getObject(); }
   bool isNull() const { return getObject() == nullptr; }
   ResourceObject* getEntry() const { return mEntry; }
   StringTableEntry getFilePath() const { return mEntry ? mEntry->path : nullptr; }
   StringTableEntry getFileName() const { return mEntry ? mEntry->name : nullptr; }
   U32 getCrc() const { return mEntry ? mEntry->crc : ResourceObject::InvalidCrc; }

private:
   void lock()
   {
      if (mEntry)
         mEntry->lockCount++;
   }

   ResourceObject* mEntry = nullptr;
};
