/*
 * Keeps a registry of files, both loose ones and members of zip volumes, and turns their names
 * into streams or loaded instances. Scanning the mod paths registers entries; a lookup splits a
 * name into interned path and name, takes the first match in a hash chain, opens a stream
 * according to the entry's flags and passes it to the function registered for the extension.
 * Entries sit in the dictionary and in a list of all resources; those whose lock count drops to
 * zero also join the unlocked list, which purge empties. Chain order decides which of several
 * same-named entries is found.
 */
#include "core/resManager.h"
#include "core/crc.h"
#include "core/fileStream.h"
#include "core/findMatch.h"
#include "core/frameAllocator.h"
#include "core/resizeFilterStream.h"
#include "core/zipAggregate.h"
#include "core/zipHeaders.h"
#include "core/zipSubStream.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "platform/platform.h"

ResourceManagerImpl* ResourceManager = nullptr;

namespace
{
/// Loading a file of one of these extensions always stores its CRC.
const char* const AlwaysCrcExtensions = ".ter.dif.dts";

/// findMatches copies matching names into this buffer and stops before a name that would
/// take the text past FindMatchesLimit characters.
const U32 FindMatchesBufferSize = 16 * 1024;
const U32 FindMatchesLimit = 16379;
char sFindMatchesBuffer[FindMatchesBufferSize];

/// The preference "Pref::ResourceManager::excludedDirectories": ';'-separated directory
/// names hidden from every scan.
StringTableEntry sExcludedDirectories = nullptr;

// Stands in for a null path in the %s arguments of the messages, since a null string there is
// undefined behaviour.
const char* orEmpty(const char* text) { return text ? text : ""; }

/// The part of a full path below the working directory; the path itself when it lies elsewhere.
const char* belowWorkingDirectory(const char* path)
{
   const char* work = Platform::getWorkingDirectory();
   const size_t workLength = Platform::strlen(work);
   // The check for '/' keeps a sibling out: with the working directory "/game", "/gamedata/a.cs"
   // shares the prefix but comes back unchanged, while "/game/base/a.cs" gives "base/a.cs".
   if (!Platform::strnicmp(path, work, workLength) && path[workLength] == '/')
      return path + workLength + 1;
   return path;
}

/// The extension (from the last '.') occurs in AlwaysCrcExtensions, ignoring case.
bool alwaysComputesCrc(const char* name)
{
   const char* ext = Platform::strrchr(name, '.');
   if (!ext)
      return false;
   char lower[16];
   // Up to 15 characters, dot included, fit with the terminator. A longer extension cannot occur
   // in the list, so it is refused before the copy.
   if (Platform::strlen(ext) >= sizeof(lower))
      return false;
   Platform::strcpy(lower, ext);
   Platform::strlwr(lower);
   return Platform::strstr(AlwaysCrcExtensions, lower) != nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// ResourceObject

void ResourceObject::destroyInstance()
{
   // Deleting null does nothing, so an entry without an instance may be passed. Clearing the
   // pointer is what lets load construct the instance afresh.
   delete instance;
   instance = nullptr;
}

bool ResourceObject::getFileTimes(FileTime* createTime, FileTime* modifyTime) const
{
   char buffer[ResourceManagerImpl::MaxNameLength];
   // Entries hold names relative to the working directory, so it is put in front here; a null path
   // means the file lies directly in it.
   const S32 n = path ? Platform::sprintf(buffer, sizeof(buffer), "%s/%s/%s", Platform::getWorkingDirectory(), path, name)
                      : Platform::sprintf(buffer, sizeof(buffer), "%s/%s", Platform::getWorkingDirectory(), name);
   return n >= 0 && Platform::getFileTimes(buffer, createTime, modifyTime);
}

// ---------------------------------------------------------------------------------------------
// ResDictionary

ResDictionary::ResDictionary() : mBucketCount(InitialBuckets)
{
   mBuckets = new ResourceObject*[mBucketCount]();
}

// Frees the bucket array but no entries. The manager deletes those in its destructor body, which
// runs while the dictionary member still exists.
ResDictionary::~ResDictionary()
{
   delete[] mBuckets;
}

U32 ResDictionary::bucketOf(StringTableEntry path, StringTableEntry name) const
{
   // The pointers taken as unsigned 32-bit values; interned strings are at least 4-aligned.
   const U32 key = U32(uintptr_t(path)) / 4 + U32(uintptr_t(name)) / 4;
   return key % mBucketCount;
}

void ResDictionary::insert(ResourceObject* entry)
{
   // The new entry goes to the front of its chain; the registering methods then rank it with
   // placeBehind.
   ResourceObject*& head = mBuckets[bucketOf(entry->path, entry->name)];
   entry->nextInBucket = head;
   head = entry;
   // The table grows once it holds more entries than buckets: with 5 buckets the sixth entry makes
   // it 9. The head reference points into the old array and must not be used after this.
   if (++mEntryCount > mBucketCount)
      resize(mBucketCount * 2 - 1);
}

void ResDictionary::resize(U32 buckets)
{
   ResourceObject** old = mBuckets;
   const U32 oldCount = mBucketCount;
   mBuckets = new ResourceObject*[buckets]();
   // Has to be set before the entries are moved, because bucketOf divides by it.
   mBucketCount = buckets;
   // Each chain keeps its order: entries of one name are ranked (loose files before zip
   // members, the last volume first), and a rebuild must not turn that ranking around.
   ResourceObject*** tails = new ResourceObject**[buckets];
   // Each tail points at the link that the next entry of that bucket will fill, at first the
   // bucket head itself. Appending there needs no walk along the chain.
   for (U32 i = 0; i < buckets; i++)
      tails[i] = &mBuckets[i];
   for (U32 i = 0; i < oldCount; i++)
   {
      ResourceObject* entry = old[i];
      while (entry)
      {
         ResourceObject* next = entry->nextInBucket;
         const U32 b = bucketOf(entry->path, entry->name);
         entry->nextInBucket = nullptr;
         *tails[b] = entry;
         tails[b] = &entry->nextInBucket;
         entry = next;
      }
   }
   delete[] tails;
   delete[] old;
}

void ResDictionary::remove(ResourceObject* entry)
{
   // Walking the links instead of the entries lets the head and a middle entry be unlinked the
   // same way. The bucket comes from path and name, so neither may change while an entry is in the
   // table. An absent entry leaves the count alone.
   for (ResourceObject** link = &mBuckets[bucketOf(entry->path, entry->name)]; *link; link = &(*link)->nextInBucket)
      if (*link == entry)
      {
         *link = entry->nextInBucket;
         entry->nextInBucket = nullptr;
         mEntryCount--;
         return;
      }
}

// Compares pointers, not characters, so both arguments must come from the string table. The first
// match in the chain wins.
ResourceObject* ResDictionary::find(StringTableEntry path, StringTableEntry name) const
{
   for (ResourceObject* entry = mBuckets[bucketOf(path, name)]; entry; entry = entry->nextInBucket)
      if (entry->path == path && entry->name == name)
         return entry;
   return nullptr;
}

ResourceObject* ResDictionary::find(StringTableEntry path, StringTableEntry name, StringTableEntry zipPath,
                                    StringTableEntry zipName) const
{
   // The volume is part of the key here, so members with the same path and name in two volumes
   // stay separate entries. Null for both zip fields selects an entry that belongs to no volume.
   for (ResourceObject* entry = mBuckets[bucketOf(path, name)]; entry; entry = entry->nextInBucket)
      if (entry->path == path && entry->name == name && entry->zipPath == zipPath && entry->zipName == zipName)
         return entry;
   return nullptr;
}

// Moves an entry that is already in the table behind the leading run of entries with a flag in
// mask, so the count stays as it is. With plain files P1 and P2 followed by member Z1, placing Z2
// behind PlainFile gives P1, P2, Z2, Z1. Entries of other names in the same bucket count towards
// the run as well.
void ResDictionary::placeBehind(ResourceObject* entry, U32 mask)
{
   ResourceObject** link = &mBuckets[bucketOf(entry->path, entry->name)];
   for (ResourceObject** l = link; *l; l = &(*l)->nextInBucket)
      if (*l == entry)
      {
         *l = entry->nextInBucket;
         break;
      }
   while (*link && ((*link)->flags & mask))
      link = &(*link)->nextInBucket;
   entry->nextInBucket = *link;
   *link = entry;
}

// ---------------------------------------------------------------------------------------------
// Lifetime and create functions

void ResourceManagerImpl::create()
{
   if (ResourceManager)
      return;
   // Comes before the insert below, because the constructor creates the string table when there is
   // none yet.
   ResourceManager = new ResourceManagerImpl;
   // The static pointer outlives the manager, so a later create after destroy does not add the
   // console variable a second time.
   if (!sExcludedDirectories)
   {
      sExcludedDirectories = StringTable->insert(".svn;CVS");
      Con::addVariable("Pref::ResourceManager::excludedDirectories", TypeString, &sExcludedDirectories);
   }
}

void ResourceManagerImpl::destroy()
{
   // The global is cleared only after the delete, so an instance destroyed on the way can still
   // reach the manager to unlock what it holds.
   delete ResourceManager;
   ResourceManager = nullptr;
}

ResourceManagerImpl::ResourceManagerImpl()
{
   if (!StringTable)
      StringTableImpl::create();
}

ResourceManagerImpl::~ResourceManagerImpl()
{
   purge();
   // Purging took the unlocked instances; this loop deletes the remaining entries whatever their
   // lock count.
   while (mResourceList)
      deleteResource(mResourceList);
   clearMissingFileList();
   Memory::free(mModPaths);
}

void ResourceManagerImpl::registerExtension(const char* name, ResourceCreateFunction function)
{
   // Only the text from the last '.' is kept, so "shape.dts" and ".dts" register the same
   // extension.
   const char* ext = Platform::strrchr(name, '.');
   CreateFunction entry;
   entry.extension = StringTable->insert(ext ? ext : name);
   entry.function = function;
   mCreateFunctions.push_back(entry);
}

ResourceCreateFunction ResourceManagerImpl::getCreateFunction(const char* fileName) const
{
   const char* ext = fileName ? Platform::strrchr(fileName, '.') : nullptr;
   if (!ext)
      return nullptr;
   // Searched from the back, so a later registration for an extension overrides an earlier one.
   for (U32 i = mCreateFunctions.size(); i-- > 0;)
      if (!Platform::stricmp(mCreateFunctions[i].extension, ext))
         return mCreateFunctions[i].function;
   return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Lists

namespace
{
// An entry sits in two lists at once, each threaded through its own pair of links: Prev and
// Next name the pair. A head entry has no Prev.
using Link = ResourceObject* ResourceObject::*;

// The entry must not be in this list yet, since both of its links are overwritten.
template <Link Prev, Link Next> void pushFront(ResourceObject*& head, ResourceObject* entry)
{
   entry->*Prev = nullptr;
   entry->*Next = head;
   if (head)
      head->*Prev = entry;
   head = entry;
}

template <Link Prev, Link Next> void unlinkFrom(ResourceObject*& head, ResourceObject* entry)
{
   // An entry with no previous link is either the head or not in the list at all; the comparison
   // with head keeps the latter from emptying the list. Both links are cleared at the end, so a
   // second unlink changes nothing.
   if (entry->*Prev)
      (entry->*Prev)->*Next = entry->*Next;
   else if (head == entry)
      head = entry->*Next;
   if (entry->*Next)
      (entry->*Next)->*Prev = entry->*Prev;
   entry->*Prev = entry->*Next = nullptr;
}
} // namespace

bool ResourceManagerImpl::isInUnlockedList(const ResourceObject* entry) const
{
   // The head has no previous link, so it has to be compared separately.
   return entry->prevUnlocked || mUnlockedList == entry;
}

void ResourceManagerImpl::linkUnlocked(ResourceObject* entry)
{
   // Without the check, pushing the current head again would make its next link point to itself.
   if (!isInUnlockedList(entry))
      pushFront<&ResourceObject::prevUnlocked, &ResourceObject::nextUnlocked>(mUnlockedList, entry);
}

void ResourceManagerImpl::unlinkUnlocked(ResourceObject* entry)
{
   if (isInUnlockedList(entry))
      unlinkFrom<&ResourceObject::prevUnlocked, &ResourceObject::nextUnlocked>(mUnlockedList, entry);
}

void ResourceManagerImpl::linkResource(ResourceObject* entry)
{
   // New entries go to the front, so walks over all resources meet the latest one first.
   pushFront<&ResourceObject::prevResource, &ResourceObject::nextResource>(mResourceList, entry);
}

void ResourceManagerImpl::unlinkResource(ResourceObject* entry)
{
   unlinkFrom<&ResourceObject::prevResource, &ResourceObject::nextResource>(mResourceList, entry);
}

// ---------------------------------------------------------------------------------------------
// Entries

ResourceObject* ResourceManagerImpl::createResource(StringTableEntry path, StringTableEntry name)
{
   // A repeated scan gets the same object back, so pointers to it held elsewhere, such as an
   // instance's mSourceResource, stay valid.
   if (ResourceObject* existing = mDictionary.find(path, name))
      return existing;
   ResourceObject* entry = new ResourceObject;
   entry->path = path;
   entry->name = name;
   linkResource(entry);
   mDictionary.insert(entry);
   return entry;
}

ResourceObject* ResourceManagerImpl::createZipResource(StringTableEntry path, StringTableEntry name,
                                                    StringTableEntry zipPath, StringTableEntry zipName)
{
   // The lookup includes the volume, so a member never takes over the entry of a same-named member
   // in another zip.
   if (ResourceObject* existing = mDictionary.find(path, name, zipPath, zipName))
      return existing;
   ResourceObject* entry = new ResourceObject;
   entry->path = path;
   entry->name = name;
   entry->zipPath = zipPath;
   entry->zipName = zipName;
   linkResource(entry);
   mDictionary.insert(entry);
   return entry;
}

// Deletes the instance without looking at the lock count; callers that must respect locks check
// first. The dictionary finds the bucket through path and name, so the entry has to leave it
// before it is freed.
void ResourceManagerImpl::deleteResource(ResourceObject* entry)
{
   entry->destroyInstance();
   unlinkUnlocked(entry);
   unlinkResource(entry);
   mDictionary.remove(entry);
   delete entry;
}

ResourceObject* ResourceManagerImpl::registerPlainFile(StringTableEntry path, StringTableEntry name, U32 size)
{
   ResourceObject* entry = createResource(path, name);
   mDictionary.placeBehind(entry, ResourceObject::PlainFile);
   // Replaces the Added mark that setModPaths put on the entry, which saves it from the sweep at
   // the end of the scan.
   entry->flags = ResourceObject::PlainFile;
   entry->fileOffset = 0;
   entry->fileSize = size;
   entry->compressedFileSize = size;
   return entry;
}

void ResourceManagerImpl::registerMembers(const ZipAggregate& volume, StringTableEntry zipPath, StringTableEntry zipName)
{
   for (const ZipAggregate::Member& member : volume.getMembers())
   {
      ResourceObject* entry = createZipResource(member.path, member.name, zipPath, zipName);
      // Members go right behind the leading plain files and thus in front of members placed
      // earlier. If a.zip and then b.zip register the same name, the one from b.zip is found
      // first. A name that occurs twice within one volume shares one entry, which keeps the values
      // of the last occurrence.
      mDictionary.placeBehind(entry, ResourceObject::PlainFile);
      entry->flags = ResourceObject::ZipMember;
      entry->fileOffset = member.localHeaderOffset;
      entry->fileSize = member.uncompressedSize;
      entry->compressedFileSize = member.compressedSize;
   }
}

bool ResourceManagerImpl::buildFullName(char* buffer, U32 size, StringTableEntry path, StringTableEntry name)
{
   const S32 n = path ? Platform::sprintf(buffer, size, "%s/%s", path, name) : Platform::sprintf(buffer, size, "%s", name);
   return n >= 0;
}

StringTableEntry ResourceManagerImpl::relativeDirectory(StringTableEntry listedDirectory)
{
   // Null stands for the working directory itself, matching what getPaths yields for a name
   // without a slash.
   if (!listedDirectory || !Platform::stricmp(listedDirectory, Platform::getWorkingDirectory()))
      return nullptr;
   const char* below = belowWorkingDirectory(listedDirectory);
   // An unchanged pointer means the directory lies elsewhere and its interned text can be used as
   // it is. With the working directory "/game", "/game/base/shapes" becomes "base/shapes".
   return below == listedDirectory ? listedDirectory : StringTable->insert(below);
}

// ---------------------------------------------------------------------------------------------
// Scanning

void ResourceManagerImpl::initExcludedDirectories()
{
   Platform::loadExcludedDirectories();
}

void ResourceManagerImpl::addPath(const char* directory)
{
   Vector<FileInfo> files;
   Platform::dumpPath(directory, files, -1);
   for (const FileInfo& file : files)
   {
      // A zip is registered as a plain file before its members are read: the path and name of its
      // entry become the zipPath and zipName through which the members are opened later.
      ResourceObject* entry = registerPlainFile(relativeDirectory(file.pFullPath), file.pFileName, file.fileSize);
      const char* ext = Platform::strrchr(entry->name, '.');
      if (ext && !Platform::stricmp(ext, ".zip"))
         scanZip(entry);
   }
}

bool ResourceManagerImpl::scanZip(ResourceObject* zipResource)
{
   char volumeName[MaxNameLength];
   ZipAggregate volume;
   if (!buildFullName(volumeName, sizeof(volumeName), zipResource->path, zipResource->name) ||
       !volume.openAggregate(volumeName))
   {
      Con::errorf("Error opening zip (%s/%s), need to handle this better...", orEmpty(zipResource->path),
                  zipResource->name);
      // The volume's own entry stays registered; just its members are absent.
      return false;
   }
   registerMembers(volume, zipResource->path, zipResource->name);
   return true;
}

bool ResourceManagerImpl::setModZip(const char* mod)
{
   char zipName[MaxNameLength];
   if (Platform::sprintf(zipName, sizeof(zipName), "%s.zip", mod) < 0)
      return false;

   // Only the top of the working directory can hold a mod's volume, so only it is listed.
   Vector<FileInfo> files;
   Platform::dumpPath(Platform::getWorkingDirectory(), files, 0);
   const FileInfo* found = nullptr;
   for (const FileInfo& file : files)
      if (!Platform::stricmp(file.pFileName, zipName))
      {
         found = &file;
         break;
      }
   if (!found)
      return false;

   ZipAggregate volume;
   // Opened before anything is registered, so a volume that cannot be read leaves no entries
   // behind.
   if (!volume.openAggregate(found->pFileName))
   {
      Con::errorf("Error opening zip (%s/%s), need to handle this better...", Platform::getWorkingDirectory(),
                  found->pFileName);
      return false;
   }
   registerPlainFile(nullptr, found->pFileName, found->fileSize);
   registerMembers(volume, nullptr, found->pFileName);
   return true;
}

bool ResourceManagerImpl::addMod(const char* mod)
{
   // A mod is one directory name: ".", "..", separators and drive letters would let it name
   // another place.
   const bool plainName = mod && *mod && Platform::strcmp(mod, ".") && Platform::strcmp(mod, "..") &&
                          !Platform::strchr(mod, '/') && !Platform::strchr(mod, '\\') && !Platform::strchr(mod, ':') &&
                          Platform::strlen(mod) < MaxNameLength - 8;
   if (!plainName)
      return false;
   const bool isDirectory = Platform::hasSubDirectoryNamed(Platform::getWorkingDirectory(), mod) &&
                            !Platform::isExcludedDirectory(mod);
   // Runs whether or not a directory exists: "base" is accepted with a directory base, a volume
   // base.zip or both. The volume goes first, so members of zips inside the directory, registered
   // afterwards, are placed ahead of its members.
   const bool hasVolume = setModZip(mod);
   if (!isDirectory && !hasVolume)
      return false;
   if (isDirectory)
      addPath(mod);
   return true;
}

void ResourceManagerImpl::setModPaths(U32 count, const char** names)
{
   // First half of a mark and sweep: the scan replaces this flag on entries it finds again, and
   // the last loop deletes those that still carry it and have no instance.
   for (ResourceObject* entry = mResourceList; entry; entry = entry->nextResource)
      entry->flags = ResourceObject::Added;
   // Loaded ahead of the scan because addMod asks for excluded names; the set is dropped again
   // once the mods are registered.
   initExcludedDirectories();

   Vector<const char*> accepted;
   for (U32 i = 0; i < count; i++)
   {
      if (addMod(names[i]))
         accepted.push_back(names[i]);
      else
         Con::errorf("setModPaths: invalid mod path directory name: '%s'", orEmpty(names[i]));
   }
   Platform::clearExcludedDirectories();
   // With no name accepted, the former mod path text is kept and the sweep is skipped.
   if (accepted.empty())
      return;

   // The extra character per name pays for a separator, or for the terminator after the last:
   // "base" and "mods" need 10 bytes for "base;mods".
   size_t length = 0;
   for (const char* name : accepted)
      length += Platform::strlen(name) + 1;
   char* joined = static_cast<char*>(Memory::malloc(length));
   joined[0] = 0;
   for (U32 i = 0; i < accepted.size(); i++)
   {
      if (i)
         Platform::strcat(joined, ";");
      Platform::strcat(joined, accepted[i]);
   }
   // The old text is freed only after the new one is complete, so names that point into it can
   // still be read while joining.
   Memory::free(mModPaths);
   mModPaths = joined;

   for (ResourceObject* entry = mResourceList; entry;)
   {
      // Taken before the entry may be deleted. Entries with an instance survive the sweep and keep
      // the Added flag; purge removes them after their last unlock.
      ResourceObject* next = entry->nextResource;
      if ((entry->flags & ResourceObject::Added) && !entry->instance)
         deleteResource(entry);
      entry = next;
   }
}

void ResourceManagerImpl::setModPathsFromText(const char* text)
{
   char buffer[MaxModPathsLength + 1];
   // Works on a copy because the separators are overwritten with terminators. The copy is cut at
   // MaxModPathsLength characters, and the terminator is set by hand for a text that fills it.
   Platform::strncpy(buffer, orEmpty(text), MaxModPathsLength);
   buffer[MaxModPathsLength] = 0;
   Vector<const char*> names;
   for (char* name = buffer; name;)
   {
      char* semicolon = Platform::strchr(name, ';');
      if (semicolon)
         *semicolon = 0;
      // Empty parts are dropped: "base;;mods;" gives "base" and "mods". The names point into the
      // buffer, which lives until setModPaths has returned.
      if (*name)
         names.push_back(name);
      name = semicolon ? semicolon + 1 : nullptr;
   }
   setModPaths(names.size(), names.address());
}

// ---------------------------------------------------------------------------------------------
// Lookup and loading

bool ResourceManagerImpl::getPaths(const char* fileName, StringTableEntry& path, StringTableEntry& name) const
{
   // Splits at the last slash: "base/shapes/a.dts" gives the path "base/shapes" and the name
   // "a.dts". Without a slash the path stays null. Both results are interned, as the dictionary's
   // pointer comparison requires.
   path = name = nullptr;
   if (!fileName)
      return false;
   const size_t length = Platform::strlen(fileName);
   if (length >= MaxNameLength)
   {
      Con::errorf("ResourceManager::getPaths: file name longer than %u characters refused.", MaxNameLength - 1);
      return false;
   }
   const char* slash = Platform::strrchr(fileName, '/');
   if (!slash)
   {
      name = StringTable->insert(fileName);
      return true;
   }
   char buffer[MaxNameLength];
   Platform::memcpy(buffer, fileName, size_t(slash - fileName));
   // The slash lies inside a name shorter than MaxNameLength, so the terminator fits.
   buffer[slash - fileName] = 0;
   path = StringTable->insert(buffer);
   name = StringTable->insert(slash + 1);
   return true;
}

void ResourceManagerImpl::logMissing(const char* fileName)
{
   // The list owns the copies until getMissingFileList hands them over or clearMissingFileList
   // frees them. Repeated misses are stored repeatedly and sorted out when the list is fetched.
   if (mLogMissingFiles && fileName)
      mMissingFiles.push_back(Platform::strdup(fileName));
}

ResourceObject* ResourceManagerImpl::find(const char* fileName)
{
   StringTableEntry path, name;
   // A name that getPaths refuses counts as missing too. Loading, opening streams, size and path
   // queries come through here, so their misses are logged alike.
   ResourceObject* entry = getPaths(fileName, path, name) ? mDictionary.find(path, name) : nullptr;
   if (!entry)
      logMissing(fileName);
   return entry;
}

ResourceInstance* ResourceManagerImpl::construct(ResourceObject* entry, bool computeCRC)
{
   Stream* stream = loadStream(entry);
   if (!stream)
      return nullptr;
   // Set on each construction, so a CRC from an earlier load does not linger when none is asked
   // for now.
   entry->crc = computeCRC || alwaysComputesCrc(entry->name) ? calculateCRCStream(stream, 0xFFFFFFFF)
                                                              : ResourceObject::InvalidCrc;
   ResourceCreateFunction function = getCreateFunction(entry->name);
   ResourceInstance* instance = nullptr;
   char fullName[MaxNameLength];
   buildFullName(fullName, sizeof(fullName), entry->path, entry->name);
   if (!function)
      Con::errorf("ResourceObject::construct: NULL resource create function for '%s'.", fullName);
   else
   {
      // A create function may load further files, so the outer name is saved and put back. The
      // pointer refers to a local buffer and must not outlive this call.
      const char* outerName = mLoadingFileName;
      mLoadingFileName = fullName;
      instance = function(*stream);
      mLoadingFileName = outerName;
      if (instance)
         instance->mSourceResource = entry;
   }
   // The stream is gone after this, so a create function has to read what it needs before it
   // returns and may not keep the stream.
   closeStream(stream);
   return instance;
}

ResourceObject* ResourceManagerImpl::load(const char* fileName, bool computeCRC)
{
   ResourceObject* entry = find(fileName);
   if (!entry)
      return nullptr;
   // Done only while nobody holds a lock, because the instance is deleted. A locked resource is
   // returned with the CRC state it already has.
   if (entry->lockCount == 0 && computeCRC && entry->instance)
      entry->destroyInstance(); // read again so that the CRC is computed
   // Locked and taken off the unlocked list before construction, so a purge during a nested load
   // cannot pick this entry.
   entry->lockCount++;
   unlinkUnlocked(entry);
   if (entry->instance)
      return entry;
   entry->instance = construct(entry, computeCRC);
   if (!entry->instance)
   {
      // Takes back the lock on failure. The entry stays registered without an instance, so a later
      // load can try again.
      entry->lockCount--;
      return nullptr;
   }
   return entry;
}

void ResourceManagerImpl::unlock(ResourceObject* entry)
{
   // Null and an entry without locks are ignored, so the count does not go below zero.
   if (!entry || entry->lockCount <= 0)
      return;
   // At zero the instance stays in memory on the unlocked list, and a later load can reuse it
   // without reading the file, until purge or freeResource destroys it.
   if (--entry->lockCount == 0)
      linkUnlocked(entry);
}

void ResourceManagerImpl::purge()
{
   // A destroyed instance may unlock other resources, which then join the list: take the
   // head each time instead of walking links that may change.
   while (ResourceObject* entry = mUnlockedList)
   {
      unlinkUnlocked(entry);
      entry->destroyInstance();
      // For an entry that is just Added, loadStream has no file or member to open. It could not be
      // loaded again, so it goes together with its instance.
      if (entry->flags & ResourceObject::Added)
         deleteResource(entry);
   }
}

// Destroys the instance without consulting the lock count, so nobody may be using it any more. The
// entry itself stays and can be loaded again.
void ResourceManagerImpl::freeResource(ResourceObject* entry)
{
   if (!entry)
      return;
   unlinkUnlocked(entry);
   entry->destroyInstance();
}

ResourceInstance* ResourceManagerImpl::loadInstance(const char* fileName, bool computeCRC)
{
   ResourceObject* entry = find(fileName);
   // The instance is neither stored in the entry nor locked, so it belongs to the caller and purge
   // will not free it. The entry's CRC is updated all the same.
   return entry ? construct(entry, computeCRC) : nullptr;
}

Stream* ResourceManagerImpl::openStream(const char* fileName)
{
   ResourceObject* entry = find(fileName);
   return entry ? loadStream(entry) : nullptr;
}

void ResourceManagerImpl::closeStream(Stream* stream)
{
   // Filters own nothing by themselves here: each is detached before its delete, and the stream
   // below it is handled next. For a window over a file, the window goes first and the file last.
   // A null stream passes through harmlessly.
   while (FilterStream* filter = dynamic_cast<FilterStream*>(stream))
   {
      stream = filter->getStream();
      filter->detachStream();
      delete filter;
   }
   delete stream;
}

// On success the returned filter has the volume's file stream attached and closeStream releases
// both; on the failure paths everything opened here is freed before null is returned.
Stream* ResourceManagerImpl::openZipMember(ResourceObject* entry)
{
   char volumeName[MaxNameLength];
   FileStream* file = new FileStream;
   Zip::LocalFileHeader header;
   if (!buildFullName(volumeName, sizeof(volumeName), entry->zipPath, entry->zipName) ||
       !file->open(volumeName, FileStream::Read) || !file->setPosition(entry->fileOffset) || !header.read(*file))
   {
      Con::errorf("ResourceManager::loadStream: '%s' Not in the zip! (%s/%s)", entry->name, orEmpty(entry->zipPath),
                  entry->zipName);
      delete file;
      return nullptr;
   }
   const U32 dataStart = file->getPosition();
   // Summed in 64 bits because a 32-bit sum could wrap: 0xFFFFFFF0 + 0x20 would become 0x10 and
   // pass the test.
   if (U64(dataStart) + entry->compressedFileSize > file->getStreamSize())
   {
      Con::errorf("ResourceManager::loadStream: '%s' runs past the end of the zip (%s/%s)", entry->name,
                  orEmpty(entry->zipPath), entry->zipName);
      delete file;
      return nullptr;
   }

   // An empty member has nothing to inflate, so it gets an empty window whatever its method.
   if (header.method == Zip::Stored || entry->fileSize == 0)
   {
      ResizeFilterStream* window = new ResizeFilterStream;
      window->attachStream(file);
      if (!window->setStreamOffset(dataStart, entry->fileSize))
      {
         Con::errorf("ResourceManager::loadStream: '%s' runs past the end of the zip (%s/%s)", entry->name,
                     orEmpty(entry->zipPath), entry->zipName);
         // The file is already attached to the window, so one call frees both; after a failed
         // inflater attach below, the two are deleted separately.
         closeStream(window);
         return nullptr;
      }
      return window;
   }
   if (header.method == Zip::Deflated)
   {
      ZipSubRStream* inflater = new ZipSubRStream;
      if (!inflater->attachStream(file))
      {
         delete inflater;
         delete file;
         return nullptr;
      }
      inflater->setUncompressedSize(entry->fileSize);
      return inflater;
   }
   // Members packed by another method are not supported and yield null without a message.
   delete file;
   return nullptr;
}

Stream* ResourceManagerImpl::loadStream(ResourceObject* entry)
{
   if (!entry)
      return nullptr;
   if (mLogFileAccess)
      Con::printf("FILE ACCESS: %s/%s", orEmpty(entry->path), entry->name);

   if (entry->flags & ResourceObject::PlainFile)
   {
      char fileName[MaxNameLength];
      FileStream* file = new FileStream;
      if (!buildFullName(fileName, sizeof(fileName), entry->path, entry->name) ||
          !file->open(fileName, FileStream::Read))
      {
         delete file;
         return nullptr;
      }
      // The size is refreshed from the opened file, as it may have changed since the scan;
      // openFileForWrite registers its files with size 0.
      entry->fileSize = file->getStreamSize();
      return file;
   }
   if (entry->flags & ResourceObject::ZipMember)
      return openZipMember(entry);
   return nullptr;
}

bool ResourceManagerImpl::addNewResource(const char* fileName, ResourceInstance* instance, bool keepLoaded)
{
   StringTableEntry path, name;
   if (!instance || !getPaths(fileName, path, name))
      return false;
   ResourceObject* entry = mDictionary.find(path, name);
   // On false the instance stays with the caller; on true it belongs to the manager. An instance
   // that is already loaded is not replaced.
   if (entry && entry->instance)
      return false;
   if (!entry)
   {
      entry = createResource(path, name);
      // Placed behind both plain files and members at the front of the chain, so a resource made
      // in memory does not go ahead of them.
      mDictionary.placeBehind(entry, ResourceObject::PlainFile | ResourceObject::ZipMember);
   }
   entry->instance = instance;
   instance->mSourceResource = entry;
   // The unlock below takes one lock back. With keepLoaded the count goes from 2 to 1 and purge
   // passes over the entry; otherwise it goes from 1 to 0 and the next purge may free the
   // instance.
   entry->lockCount = keepLoaded ? 2 : 1;
   unlock(entry);
   return true;
}

U32 ResourceManagerImpl::getSize(const char* fileName)
{
   ResourceObject* entry = find(fileName);
   // The size is the one recorded at registration or at the last opening, not read from disk here.
   // An unknown file and an empty one both give 0.
   return entry ? entry->fileSize : 0;
}

StringTableEntry ResourceManagerImpl::getPathOf(const char* fileName)
{
   ResourceObject* entry = find(fileName);
   return entry ? entry->path : nullptr;
}

bool ResourceManagerImpl::getCrc(const char* fileName, U32& crc, U32 start)
{
   ResourceObject* entry = find(fileName);
   // A locked resource is refused because its instance is destroyed below. Entries without a file
   // or member behind them have no bytes to check.
   if (!entry || !(entry->flags & (ResourceObject::PlainFile | ResourceObject::ZipMember)) || entry->lockCount > 0)
      return false;
   unlinkUnlocked(entry);
   entry->destroyInstance();

   Stream* stream = loadStream(entry);
   if (!stream)
      return false;
   const U32 size = stream->getStreamSize();

   // Scratch from the frame allocator when its free part holds the file, else the heap.
   FrameScratch scratch(size);
   U8* buffer = static_cast<U8*>(scratch.get());
   // An empty file skips the read and still gets a CRC, computed over zero bytes from start. On
   // failure crc is left unchanged.
   const bool ok = size == 0 || (stream->read(size, buffer) && stream->getStatus() == StreamOk);
   if (ok)
      crc = calculateCRC(buffer, size, start);
   closeStream(stream);
   return ok;
}

// ---------------------------------------------------------------------------------------------
// Writing

bool ResourceManagerImpl::isValidWriteFileName(const char* fileName)
{
   return fileName && fileName[0] != '/' && !Platform::strchr(fileName, ':') && Platform::isSafePath(fileName);
}

bool ResourceManagerImpl::openFileForWrite(FileStream& stream, const char* fileName, U32 accessMode)
{
   StringTableEntry path, name;
   // The name needs a directory part: "base/a.cs" can pass, while "a.cs" at the top of the working
   // directory is refused.
   if (!isValidWriteFileName(fileName) || !Platform::strchr(fileName, '/') || !getPaths(fileName, path, name))
      return false;
   Platform::createPath(fileName);
   if (!stream.open(fileName, FileStream::AccessMode(accessMode)))
      return false;
   // Registered only after the open succeeded, so the new file can be found without another scan.
   registerPlainFile(path, name, 0);
   return true;
}

void ResourceManagerImpl::addCreatedPath(const char* path)
{
   // A directory is scanned with all it holds; for anything else a negative file size means there
   // is nothing to register.
   if (Platform::isDirectory(path))
   {
      addPath(path);
      return;
   }
   StringTableEntry dir, name;
   const S32 size = Platform::getFileSize(path);
   if (size >= 0 && getPaths(belowWorkingDirectory(path), dir, name))
      registerPlainFile(dir, name, U32(size));
}

void ResourceManagerImpl::removeDeletedFile(const char* fileName)
{
   StringTableEntry dir, name;
   if (!getPaths(belowWorkingDirectory(fileName), dir, name))
      return;
   // Null zip fields leave a same-named member of a volume alone. Asking the dictionary directly
   // also keeps the name out of the missing file log. A locked entry is kept, since its instance
   // is in use.
   ResourceObject* entry = mDictionary.find(dir, name, nullptr, nullptr);
   if (entry && (entry->flags & ResourceObject::PlainFile) && entry->lockCount == 0)
      deleteResource(entry);
}

// ---------------------------------------------------------------------------------------------
// Searching

ResourceObject* ResourceManagerImpl::findMatch(const char* expression, const char** fileName, ResourceObject* previous)
{
   // Passing the last result back as previous continues the search behind it, so that entry must
   // not have been deleted in between. The name lives in the shared match buffer and lasts until
   // the next search; a name present both loose and in a zip turns up once per entry.
   for (ResourceObject* entry = previous ? previous->nextResource : mResourceList; entry; entry = entry->nextResource)
      if (buildFullName(mMatchBuffer, sizeof(mMatchBuffer), entry->path, entry->name) &&
          FindMatch::isMatch(expression, mMatchBuffer, false))
      {
         *fileName = mMatchBuffer;
         return entry;
      }
   return nullptr;
}

ResourceObject* ResourceManagerImpl::findMatchMultiExprs(const char* expressions, const char** fileName,
                                                      ResourceObject* previous)
{
   // Searches like findMatch and shares its buffer, so a call to either one overwrites the name
   // the other returned.
   for (ResourceObject* entry = previous ? previous->nextResource : mResourceList; entry; entry = entry->nextResource)
      if (buildFullName(mMatchBuffer, sizeof(mMatchBuffer), entry->path, entry->name) &&
          FindMatch::isMatchMultipleExprs(expressions, mMatchBuffer, false))
      {
         *fileName = mMatchBuffer;
         return entry;
      }
   return nullptr;
}

S32 ResourceManagerImpl::findMatches(FindMatch* match)
{
   U32 used = 0;
   S32 count = 0;
   for (ResourceObject* entry = mResourceList; entry && !match->isFull(); entry = entry->nextResource)
   {
      // Matched names stay in the static buffer after the return, so the next call overwrites the
      // names found by this one.
      char* name = sFindMatchesBuffer + used;
      const S32 length = entry->path ? Platform::sprintf(name, FindMatchesBufferSize - used, "%s/%s", entry->path, entry->name)
                                     : Platform::sprintf(name, FindMatchesBufferSize - used, "%s", entry->name);
      // When the buffer is used up the search ends early, and the count covers what was matched so
      // far.
      if (length < 0 || used + U32(length) > FindMatchesLimit)
         break;
      // Only matched names are kept in the buffer; the next name reuses an unmatched one's room.
      if (match->findMatch(name))
      {
         // The extra one keeps the terminator: after "a/b.cs" with 6 characters, the next name
         // starts 7 bytes further on.
         used += U32(length) + 1;
         count++;
      }
   }
   return count;
}

// ---------------------------------------------------------------------------------------------
// Logs

void ResourceManagerImpl::setMissingFileLogging(bool on)
{
   mLogMissingFiles = on;
   // Switching the log off discards the names collected so far.
   if (!on)
      clearMissingFileList();
}

bool ResourceManagerImpl::getMissingFileList(Vector<char*>& list)
{
   // Read before the list is emptied. It is true even when the names were all in the caller's list
   // already.
   const bool any = !mMissingFiles.empty();
   for (char* name : mMissingFiles)
   {
      bool present = false;
      // The list grows during the loop, so this also catches repeats within the log. Names added
      // to it pass to the caller, who has to free them; repeats are freed here.
      for (const char* known : list)
         if (!Platform::strcmp(known, name))
         {
            present = true;
            break;
         }
      if (present)
         Memory::free(name);
      else
         list.push_back(name);
   }
   mMissingFiles.clear();
   return any;
}

void ResourceManagerImpl::clearMissingFileList()
{
   for (char* name : mMissingFiles)
      Memory::free(name);
   mMissingFiles.clear();
}

// ---------------------------------------------------------------------------------------------
// Script functions

ConsoleFunction(setModPaths, void, 2, 2)
{
   // The argument is the ';'-separated list itself, with names in the order in which they are to
   // be registered.
   ResourceManager->setModPathsFromText(argv[1]);
}

ConsoleFunction(getModPaths, const char*, 1, 1)
{
   return ResourceManager->getModPaths();
}

ConsoleFunction(purgeResources, void, 1, 1)
{
   ResourceManager->purge();
}
