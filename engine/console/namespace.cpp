/*
 * Resolves script function names through chains of namespaces, each with its own list of entries
 * and a parent to fall back on. A lookup uses a hash table flattened from the whole chain, built
 * on demand and valid while its sequence number equals the shared one; trashCache advances that
 * number and frees the tables. findFunction puts a small cache keyed by text in front of this.
 * Packages are namespaces that share their base's name: activation splices them in behind the base
 * and swaps the entry lists, so holders of the base pointer see the overrides. They must come off
 * in reverse order of activation.
 */
#include "console/namespace.h"
#include "console/textKey.h"
#include "console/codeBlock.h"
#include "console/console.h"
#include "console/tabCompletion.h"
#include "core/dataChunker.h"
#include "platform/platform.h"

#include <cstdint>

namespace
{
Namespace* gGlobalNamespace = nullptr;
Namespace* gNamespaceList = nullptr;

// In order of activation. Names past gNumActivePackages are left in place by deactivatePackage,
// and relinkPackages reads them back.
StringTableEntry gActivePackages[Namespace::MaxActivePackages];
U32 gNumActivePackages = 0;
U32 gOldNumActivePackages = 0; // remembered by unlinkPackages

/// Namespaces and their entries; never freed.
DataChunker& namespaceArena()
{
   static DataChunker sArena(DataChunker::ChunkSize);
   return sArena;
}

/// Every lookup table; freed as a whole by trashCache.
DataChunker& lookupTableArena()
{
   static DataChunker sArena(DataChunker::ChunkSize);
   return sArena;
}

/// Interned names hash by address.
U32 slotOf(StringTableEntry name, U32 size)
{
   // The low two address bits are dropped before the modulo, as they vary least between aligned
   // addresses.
   return U32((uintptr_t(name) >> 2) % size);
}

/// The global namespace has no name; messages print it as "".
const char* printableName(const Namespace* ns)
{
   return ns && ns->mName ? ns->mName : "";
}

// qsort passes pointers to the array's elements, which are themselves Entry pointers, hence the
// double indirection.
int compareEntryNames(const void* a, const void* b)
{
   const Namespace::Entry* ea = *static_cast<Namespace::Entry* const*>(a);
   const Namespace::Entry* eb = *static_cast<Namespace::Entry* const*>(b);
   return Platform::stricmp(ea->mFunctionName, eb->mFunctionName);
}
} // namespace

// Starts at 0 while a new namespace has -1, so the first lookup in a namespace builds its table.
S32 Namespace::smCacheSequence = 0;

Namespace::Namespace()
   : mName(nullptr), mPackage(nullptr), mParent(nullptr), mNext(nullptr), mClassRep(nullptr),
     mRefCountToParent(0), mEntryList(nullptr), mHashTable(nullptr), mHashSize(0), mHashSequence(-1)
{
}

// Creates the namespace when the pair is not there yet, so it does not return null for an unknown
// name. Names are compared as pointers and must be interned. New namespaces go to the front of the
// list, so a walk already under way is not disturbed by a call to this.
Namespace* Namespace::find(StringTableEntry name, StringTableEntry package)
{
   for (Namespace* walk = gNamespaceList; walk; walk = walk->mNext)
      if (walk->mName == name && walk->mPackage == package)
         return walk;
   Namespace* ns = new (namespaceArena().alloc(sizeof(Namespace))) Namespace;
   ns->mName = name;
   ns->mPackage = package;
   ns->mNext = gNamespaceList;
   gNamespaceList = ns;
   return ns;
}

Namespace* Namespace::global()
{
   return gGlobalNamespace;
}

void Namespace::init()
{
   gGlobalNamespace = find(nullptr, nullptr);
}

void Namespace::shutdown()
{
   for (Namespace* walk = gNamespaceList; walk; walk = walk->mNext)
      walk->clearEntries();
}

Namespace* Namespace::getNamespaceList()
{
   return gNamespaceList;
}

// Needed after a change to what a chain of namespaces defines. The mHashTable pointers dangle from
// here on, but the new sequence number makes buildHashTable replace each one before it is read.
void Namespace::trashCache()
{
   smCacheSequence++;
   lookupTableArena().freeBlocks();
}

// ---- Entries ----

Namespace::Entry* Namespace::createLocalEntry(StringTableEntry name)
{
   // An entry of the same name is reused in place, keeping its address and its position in the
   // list. Only this namespace's own list is searched, so a parent's function is shadowed, not
   // replaced.
   Entry* entry = nullptr;
   for (Entry* walk = mEntryList; walk; walk = walk->mNext)
   {
      if (walk->mFunctionName == name)
      {
         entry = walk;
         break;
      }
   }
   if (!entry)
   {
      entry = static_cast<Entry*>(namespaceArena().alloc(sizeof(Entry)));
      entry->mNext = mEntryList;
      mEntryList = entry;
   }
   else if (entry->mCode)
      entry->mCode->decRefCount(); // a replaced script function lets go of its code block
   // Runs for new and reused entries alike. The arena hands out raw memory and no constructor
   // runs, so a field added to Entry needs a value here. mNext is left alone, since the entry is
   // already linked.
   entry->mNamespace = this;
   entry->mFunctionName = name;
   entry->mType = Entry::InvalidFunctionType;
   entry->mMinArgs = 0;
   entry->mMaxArgs = 0;
   entry->mUsage = nullptr;
   entry->mPackage = mPackage;
   entry->mCode = nullptr;
   entry->mFunctionOffset = 0;
   entry->mPlainArguments = false;
   entry->mArgumentNames = nullptr;
   entry->mLeaf = false;
   entry->mLeafFrame = nullptr;
   entry->mFloatLeaf = nullptr;
   entry->cb.mStringCallbackFunc = nullptr;
   return entry;
}

// Shared by the addCommand overloads. Each passes the kind that matches the cb member it then
// sets, and the two must agree for the callback to be called with the right type.
Namespace::Entry* Namespace::addCommandEntry(StringTableEntry name, const char* usage, S32 minArgs, S32 maxArgs,
                                             S32 kind)
{
   Entry* entry = createLocalEntry(name);
   trashCache();
   entry->mUsage = usage;
   entry->mMinArgs = minArgs;
   entry->mMaxArgs = maxArgs;
   entry->mType = kind;
   return entry;
}

void Namespace::addCommand(StringTableEntry name, StringCallback cb, const char* usage, S32 minArgs, S32 maxArgs)
{
   addCommandEntry(name, usage, minArgs, maxArgs, Entry::StringCallbackType)->cb.mStringCallbackFunc = cb;
}

void Namespace::addCommand(StringTableEntry name, IntCallback cb, const char* usage, S32 minArgs, S32 maxArgs)
{
   addCommandEntry(name, usage, minArgs, maxArgs, Entry::IntCallbackType)->cb.mIntCallbackFunc = cb;
}

void Namespace::addCommand(StringTableEntry name, FloatCallback cb, const char* usage, S32 minArgs, S32 maxArgs)
{
   addCommandEntry(name, usage, minArgs, maxArgs, Entry::FloatCallbackType)->cb.mFloatCallbackFunc = cb;
}

void Namespace::addCommand(StringTableEntry name, VoidCallback cb, const char* usage, S32 minArgs, S32 maxArgs)
{
   addCommandEntry(name, usage, minArgs, maxArgs, Entry::VoidCallbackType)->cb.mVoidCallbackFunc = cb;
}

void Namespace::addCommand(StringTableEntry name, BoolCallback cb, const char* usage, S32 minArgs, S32 maxArgs)
{
   addCommandEntry(name, usage, minArgs, maxArgs, Entry::BoolCallbackType)->cb.mBoolCallbackFunc = cb;
}

// ---- Lookup ----

Namespace::Entry* Namespace::lookupRecursive(StringTableEntry name)
{
   // Walks the lists directly without a hash table, so it neither builds one nor depends on the
   // cache sequence. The nearest definition wins.
   for (Namespace* ns = this; ns; ns = ns->mParent)
      for (Entry* walk = ns->mEntryList; walk; walk = walk->mNext)
         if (walk->mFunctionName == name)
            return walk;
   return nullptr;
}

void Namespace::buildHashTable()
{
   if (mHashSequence == smCacheSequence)
      return;

   // A namespace without entries of its own sees just what its parent sees, so it borrows the
   // parent's table instead of building a copy. Both were made for the same sequence number and go
   // stale together.
   if (!mEntryList && mParent)
   {
      mParent->buildHashTable();
      mHashTable = mParent->mHashTable;
      mHashSize = mParent->mHashSize;
      mHashSequence = smCacheSequence;
      return;
   }

   // Count the distinct names visible from here with a scratch set of names.
   U32 total = 0;
   for (Namespace* ns = this; ns; ns = ns->mParent)
      for (Entry* walk = ns->mEntryList; walk; walk = walk->mNext)
         total++;
   // More than twice the number of entries, so the probe below is sure to meet a free slot; with
   // no entries at all the size is still 1.
   const U32 scratchSize = total * 2 + 1;
   Vector<StringTableEntry> seen;
   seen.setSize(scratchSize);
   for (U32 i = 0; i < scratchSize; i++)
      seen[i] = nullptr;
   U32 count = 0;
   for (Namespace* ns = this; ns; ns = ns->mParent)
   {
      for (Entry* walk = ns->mEntryList; walk; walk = walk->mNext)
      {
         U32 slot = slotOf(walk->mFunctionName, scratchSize);
         while (seen[slot] && seen[slot] != walk->mFunctionName)
            slot = (slot + 1) % scratchSize;
         if (!seen[slot])
         {
            seen[slot] = walk->mFunctionName;
            count++;
         }
      }
   }

   // Sized from distinct names and made odd: 10 names give 10 + 5 + 1 = 16, then 17. The size
   // exceeds the count even for 0 names, which leaves the empty slot that ends an unsuccessful
   // probe in lookup.
   mHashSize = count + count / 2 + 1;
   if (!(mHashSize & 1))
      mHashSize++;
   mHashTable = static_cast<Entry**>(lookupTableArena().alloc(S32(sizeof(Entry*) * mHashSize)));
   Platform::memset(mHashTable, 0, sizeof(Entry*) * mHashSize);

   // Nearer definitions are placed first; a farther one of the same name is skipped.
   for (Namespace* ns = this; ns; ns = ns->mParent)
   {
      for (Entry* walk = ns->mEntryList; walk; walk = walk->mNext)
      {
         U32 slot = slotOf(walk->mFunctionName, mHashSize);
         while (mHashTable[slot] && mHashTable[slot]->mFunctionName != walk->mFunctionName)
            slot = (slot + 1) % mHashSize;
         if (!mHashTable[slot])
            mHashTable[slot] = walk;
      }
   }
   // Set last, once the table is complete; until the next trashCache further calls return at the
   // top.
   mHashSequence = smCacheSequence;
}

namespace
{
/// The recent answers of Namespace::findFunction, by namespace and the key words of their texts.
struct FunctionByText
{
   // Both words are compared even for a short text, whose unused word stays zero.
   U64 key[2] = {};
   U32 len = 0;
   // The smCacheSequence the answer was found under; trashCache outdates the slots without
   // touching them.
   S32 sequence = -1;
   const Namespace* space = nullptr;
   Namespace::Entry* entry = nullptr;
};
const U32 FunctionByTextBits = 6;
FunctionByText gFunctionsByText[1 << FunctionByTextBits];
const U32 FunctionByTextLongest = 16;
} // namespace

Namespace::Entry* Namespace::findFunction(const char* text, U32 len)
{
   U64 key[2] = {0, 0};
   FunctionByText* slot = nullptr;
   if (len <= FunctionByTextLongest)
   {
      const U32 count = TextKey::make(text, len, key);
      // The namespace's address is mixed in, so the same function name asked of two namespaces
      // tends to land in different slots. The top 6 bits choose one of the 64.
      const U64 hash = TextKey::hash(key, count, len) ^ (U64(uintptr_t(this)) * 0x9E3779B97F4A7C15ull);
      slot = &gFunctionsByText[hash >> (64 - FunctionByTextBits)];
      if (slot->entry && slot->space == this && slot->sequence == smCacheSequence && slot->len == len &&
          slot->key[0] == key[0] && slot->key[1] == key[1])
         return slot->entry;
   }
   // A name never interned names no function: looking it up keeps stray names out of the table.
   const StringTableEntry name = StringTable->lookupn(text, S32(len));
   Namespace::Entry* const entry = name ? lookup(name) : nullptr;
   // Only successes are kept, and a newer answer simply overwrites the slot. Texts over 16
   // characters have no slot and take the full lookup each time.
   if (slot && entry)
      *slot = {{key[0], key[1]}, len, smCacheSequence, this, entry};
   return entry;
}

Namespace::Entry* Namespace::lookup(StringTableEntry name)
{
   // Cheap when the table is up to date, and required on each call, since a stale mHashTable
   // points into freed memory.
   buildHashTable();
   U32 slot = slotOf(name, mHashSize);
   while (Entry* entry = mHashTable[slot])
   {
      if (entry->mFunctionName == name)
         return entry;
      slot = (slot + 1) % mHashSize;
   }
   return nullptr;
}

void Namespace::getEntryList(Vector<Entry*>* entries)
{
   // The table already holds one entry per visible name, the nearest, so overridden functions are
   // not listed. The sort covers the whole vector, including what the caller had in it.
   buildHashTable();
   for (U32 i = 0; i < mHashSize; i++)
      if (mHashTable[i])
         entries->push_back(mHashTable[i]);
   Platform::qsort(entries->address(), entries->size(), sizeof(Entry*), compareEntryNames);
}

const char* Namespace::tabComplete(const char* prevText, S32 baseLen, bool fForward)
{
   buildHashTable();
   TabCompletion completion(prevText, baseLen, fForward);
   for (U32 i = 0; i < mHashSize; i++)
      if (mHashTable[i])
         completion.offer(mHashTable[i]->mFunctionName);
   return completion.best();
}

// ---- Class links ----

Namespace* Namespace::bottomLayer()
{
   // Active package layers carry the name of their base and sit right behind it. The last layer of
   // that name is where the link to the parent class belongs, so packages can come and go in front
   // of it.
   Namespace* walk = this;
   while (walk->mParent && walk->mParent->mName == mName)
      walk = walk->mParent;
   return walk;
}

bool Namespace::classLinkTo(Namespace* parent)
{
   Namespace* bottom = bottomLayer();
   if (bottom->mParent && bottom->mParent != parent)
   {
      Con::errorf(ConsoleLogEntry::General, "Error: cannot change namespace parent linkage for %s from %s to %s.",
                  printableName(bottom), printableName(bottom->mParent), printableName(parent));
      return false;
   }
   // Counted on this namespace while the pointer is set on the bottom layer. Linking again to the
   // same parent only raises the count, and unlinkClass cuts the link when it is back at 0.
   mRefCountToParent++;
   bottom->mParent = parent;
   return true;
}

bool Namespace::unlinkClass(Namespace* parent)
{
   Namespace* bottom = bottomLayer();
   if (bottom->mParent && bottom->mParent != parent)
   {
      Con::errorf(ConsoleLogEntry::General, "Error, cannot unlink namespace parent linkage for %s for %s.",
                  printableName(bottom), printableName(bottom->mParent));
      return false;
   }
   mRefCountToParent--;
   if (mRefCountToParent == 0)
      bottom->mParent = nullptr;
   return true;
}

// ---- Packages ----

void Namespace::swapEntryLists(Namespace* a, Namespace* b)
{
   // The back pointers must follow the lists, so that an entry's mNamespace names the namespace
   // whose list holds it.
   Entry* held = a->mEntryList;
   a->mEntryList = b->mEntryList;
   b->mEntryList = held;
   for (Entry* walk = a->mEntryList; walk; walk = walk->mNext)
      walk->mNamespace = a;
   for (Entry* walk = b->mEntryList; walk; walk = walk->mNext)
      walk->mNamespace = b;
}

void Namespace::activatePackage(StringTableEntry name)
{
   if (gNumActivePackages == MaxActivePackages)
   {
      Con::printf("ActivatePackage(%s) failed - Max package limit reached: %d", name ? name : "",
                  S32(MaxActivePackages));
      return;
   }
   if (!name)
      return;
   // A second activation must do nothing, as splicing a layer in twice would make it its own
   // ancestor.
   for (U32 i = 0; i < gNumActivePackages; i++)
      if (gActivePackages[i] == name)
         return;

   trashCache();
   for (Namespace* walk = gNamespaceList; walk; walk = walk->mNext)
   {
      if (walk->mPackage != name)
         continue;
      // Insert the package layer right behind its base; the base takes over its definitions.
      Namespace* base = find(walk->mName);
      // With base B and packages P, then Q, the chain becomes B, Q, P. After the swaps B holds Q's
      // functions, Q's layer holds P's, and P's layer holds the originals, so a lookup from B
      // meets the latest package first.
      walk->mParent = base->mParent;
      base->mParent = walk;
      swapEntryLists(walk, base);
   }
   gActivePackages[gNumActivePackages++] = name;
}

void Namespace::deactivatePackage(StringTableEntry name)
{
   S32 position = -1;
   for (U32 i = 0; i < gNumActivePackages; i++)
   {
      if (gActivePackages[i] == name)
      {
         position = S32(i);
         break;
      }
   }
   if (position < 0)
      return;

   trashCache();
   // Packages activated later sit in front of this one: take them out first.
   for (S32 i = S32(gNumActivePackages) - 1; i >= position; i--)
   {
      for (Namespace* walk = gNamespaceList; walk; walk = walk->mNext)
      {
         if (walk->mPackage != gActivePackages[i])
            continue;
         Namespace* base = find(walk->mName);
         base->mParent = walk->mParent;
         walk->mParent = nullptr;
         swapEntryLists(walk, base);
      }
   }
   // Drops the named package and those after it by lowering the count; the names stay in the
   // array.
   gNumActivePackages = U32(position);
}

bool Namespace::isPackage(StringTableEntry name)
{
   if (!name)
      return false;
   for (Namespace* walk = gNamespaceList; walk; walk = walk->mNext)
      if (walk->mPackage == name)
         return true;
   return false;
}

U32 Namespace::getActivePackagesCount()
{
   return gNumActivePackages;
}

StringTableEntry Namespace::getActivePackage(U32 index)
{
   return index < gNumActivePackages ? gActivePackages[index] : nullptr;
}

void Namespace::unlinkPackages()
{
   // Taking off the first package takes off the rest with it. The count is noted first because
   // deactivatePackage lowers it.
   gOldNumActivePackages = gNumActivePackages;
   if (gNumActivePackages)
      deactivatePackage(gActivePackages[0]);
}

void Namespace::relinkPackages()
{
   // Reads the names that unlinkPackages left in the array. With no package active, activation
   // number i writes back to position i, so each name is read before it could be overwritten, and
   // the old order returns.
   for (U32 i = 0; i < gOldNumActivePackages; i++)
      activatePackage(gActivePackages[i]);
}
