/*
 * Chains objects into buckets by id and by interned name, with new entries at the head. The chains
 * are read and changed under the table's own lock, and insertions and removals also raise
 * gSimDictionaryChanges so that remembered lookups can be dropped. An object's id or name must not
 * change while it is entered, because remove works out the bucket from it again.
 */
#include "console/simDictionary.h"

#include "console/simObject.h"
#include "platform/platformMemory.h"
#include "platform/platformSemaphore.h"

SimDictionaryLock::SimDictionaryLock() : mTurns(Semaphore::create(0))
{
}

SimDictionaryLock::~SimDictionaryLock()
{
   Semaphore::destroy(mTurns);
}

void SimDictionaryLock::waitTurn()
{
   // The semaphore counts, so a release that comes before this thread has gone to sleep is not
   // lost.
   Semaphore::acquire(mTurns, true);
}

void SimDictionaryLock::passTurn()
{
   Semaphore::release(mTurns);
}

std::atomic<U64> gSimDictionaryChanges{0};

namespace
{
void noteChange()
{
   gSimDictionaryChanges.fetch_add(1, std::memory_order_release);
}
} // namespace

SimIdDictionary::SimIdDictionary() : mTable()
{
}

SimIdDictionary::~SimIdDictionary() = default;

void SimIdDictionary::insert(SimObject* object)
{
   SimDictionaryLock::Scope lock(mLock);
   // The low 12 bits choose the bucket: id 4100 goes to bucket 4, together with id 4.
   SimObject*& head = mTable[object->mId & TableMask];
   object->mNextIdObject = head;
   head = object;
   noteChange();
}

void SimIdDictionary::remove(SimObject* object)
{
   SimDictionaryLock::Scope lock(mLock);
   noteChange();
   // Walks the links rather than the objects, so the bucket head and a link inside the chain are
   // rewritten the same way.
   for (SimObject** link = &mTable[object->mId & TableMask]; *link; link = &(*link)->mNextIdObject)
   {
      if (*link == object)
      {
         *link = object->mNextIdObject;
         object->mNextIdObject = nullptr;
         return;
      }
   }
}

SimObject* SimIdDictionary::find(SimObjectId id)
{
   SimDictionaryLock::Scope lock(mLock);
   for (SimObject* object = mTable[id & TableMask]; object; object = object->mNextIdObject)
      if (object->mId == id)
         return object;
   return nullptr;
}

SimObject* SimIdDictionary::findFirst(bool (*visit)(SimObject* object, void* context), void* context)
{
   // Held across the visits: other threads wait until the walk ends, while the visit itself may
   // still call find, since the lock is re-entrant.
   SimDictionaryLock::Scope lock(mLock);
   for (SimObject* head : mTable)
      for (SimObject* object = head; object; object = object->mNextIdObject)
         if (visit(object, context))
            return object;
   return nullptr;
}

SimNameDictionary::SimNameDictionary(bool globalNames)
   : mLink(globalNames ? &SimObject::mNextManagerNameObject : &SimObject::mNextNameObject)
{
   // The global table gets its buckets at once; a group's table waits for its first named object.
   if (globalNames)
      makeTable(InitialBuckets);
}

SimNameDictionary::~SimNameDictionary()
{
   Memory::free(mTable);
}

void SimNameDictionary::makeTable(U32 bucketCount)
{
   mTable = static_cast<SimObject**>(Memory::malloc(sizeof(SimObject*) * bucketCount));
   for (U32 i = 0; i < bucketCount; i++)
      mTable[i] = nullptr;
   mBucketCount = bucketCount;
}

void SimNameDictionary::insert(SimObject* object)
{
   if (!object->mName)
      return;
   SimDictionaryLock::Scope lock(mLock);
   if (!mTable)
      makeTable(InitialBuckets);
   SimObject*& head = mTable[bucketOf(object->mName)];
   object->*mLink = head;
   head = object;
   noteChange();
   // The 30th object in 29 buckets triggers growth to 59. This comes last because grow frees the
   // array that head refers to.
   if (++mCount > mBucketCount)
      grow();
}

void SimNameDictionary::grow()
{
   SimObject** const oldTable = mTable;
   const U32 oldCount = mBucketCount;
   makeTable(oldCount * 2 + 1);

   // Each old chain is appended in order to the tails of the new chains, so objects of one
   // name (always in one chain) keep the order that decides which is found first.
   SimObject** tails = static_cast<SimObject**>(Memory::malloc(sizeof(SimObject*) * mBucketCount));
   for (U32 i = 0; i < mBucketCount; i++)
      tails[i] = nullptr;
   for (U32 i = 0; i < oldCount; i++)
   {
      SimObject* object = oldTable[i];
      while (object)
      {
         SimObject* const next = object->*mLink;
         const U32 bucket = bucketOf(object->mName);
         // Cleared before appending, since the old link may lead to an object that now belongs to
         // another bucket.
         object->*mLink = nullptr;
         if (tails[bucket])
            tails[bucket]->*mLink = object;
         else
            mTable[bucket] = object;
         tails[bucket] = object;
         object = next;
      }
   }
   Memory::free(tails);
   Memory::free(oldTable);
}

void SimNameDictionary::remove(SimObject* object)
{
   if (!object->mName)
      return;
   SimDictionaryLock::Scope lock(mLock);
   noteChange();
   if (!mTable)
      return;
   for (SimObject** link = &mTable[bucketOf(object->mName)]; *link; link = &((*link)->*mLink))
   {
      if (*link == object)
      {
         *link = object->*mLink;
         // Marks the object as being in no chain, which a null link could not show: the last
         // object of a chain has one too.
         object->*mLink = SimObject::unlinkedMarker();
         mCount--;
         return;
      }
   }
}

SimObject* SimNameDictionary::find(StringTableEntry name)
{
   SimDictionaryLock::Scope lock(mLock);
   // The table is tested before bucketOf, which divides by a bucket count that is 0 until the
   // table exists.
   if (!mTable || !name)
      return nullptr;
   // Names are compared by pointer, so a name that was not interned is not found even when its
   // text matches.
   for (SimObject* object = mTable[bucketOf(name)]; object; object = object->*mLink)
      if (object->mName == name)
         return object;
   return nullptr;
}
