// The two tables that find simulation objects: SimIdDictionary by id, SimNameDictionary by
// interned name. Both chain the objects through links inside SimObject, so entering and
// leaving a table never allocates. The id table has a fixed 4096 buckets (ids grow one by one,
// so the low 12 bits spread them evenly); a name table grows to 2n+1 buckets whenever it holds
// more objects than buckets. Several objects may share a name: the one entered last is found
// first. Each table has its own recursive lock, whose free path is one atomic add to take and
// one to leave: lookups happen many times per script statement, nearly always on the main
// thread alone.
#pragma once

#include "core/stringTable.h"
#include "platform/types.h"
#include <atomic>

class SimObject;
typedef U32 SimObjectId;

/// Counts every entry into and removal from any of the tables. A lookup remembered under one
/// count gives the same object while the count stays the same.
extern std::atomic<U64> gSimDictionaryChanges;

/// A lock re-entrant for the thread that holds it. A thread that finds it held by another
/// sleeps on a semaphore until the holder leaves; the holder wakes one sleeper per leave.
class SimDictionaryLock
{
public:
   SimDictionaryLock();
   ~SimDictionaryLock();
   SimDictionaryLock(const SimDictionaryLock&) = delete;
   SimDictionaryLock& operator=(const SimDictionaryLock&) = delete;

   void enter()
   {
      const void* self = threadMarker();
      if (mOwner.load(std::memory_order_relaxed) == self)
      {
         mDepth++;
         return;
      }
      if (mUsers.fetch_add(1, std::memory_order_acq_rel) > 0)
         waitTurn();
      mOwner.store(self, std::memory_order_relaxed);
      mDepth = 1;
   }

   void leave()
   {
      if (--mDepth > 0)
         return;
      mOwner.store(nullptr, std::memory_order_relaxed);
      if (mUsers.fetch_sub(1, std::memory_order_acq_rel) > 1)
         passTurn();
   }

   /// Holds the lock for the lifetime of a scope.
   class Scope
   {
   public:
      explicit Scope(SimDictionaryLock& lock) : mLock(lock) { mLock.enter(); }
      ~Scope() { mLock.leave(); }
      Scope(const Scope&) = delete;
      Scope& operator=(const Scope&) = delete;

   private:
      SimDictionaryLock& mLock;
   };

private:
   /// An address unique to the calling thread, the owner's mark.
   static const void* threadMarker()
   {
      static thread_local U8 sMarker;
      return &sMarker;
   }
   void waitTurn();
   void passTurn();

   std::atomic<S32> mUsers{0};               // the holder plus the threads waiting for it
   std::atomic<const void*> mOwner{nullptr}; // the holder's mark, null while free
   U32 mDepth = 0;                           // entries by the holder, written by it alone
   void* mTurns;                             // semaphore, count 0: one release per handover
};

class SimIdDictionary
{
public:
   enum
   {
      TableSize = 4096,
      TableMask = TableSize - 1,
   };

   SimIdDictionary();
   ~SimIdDictionary();
   SimIdDictionary(const SimIdDictionary&) = delete;
   SimIdDictionary& operator=(const SimIdDictionary&) = delete;

   /// Enters the object at the head of its bucket.
   void insert(SimObject* object);
   /// Unlinks the object; nothing when it is not entered.
   void remove(SimObject* object);
   /// The most recently entered object of that id, or null.
   SimObject* find(SimObjectId id);
   /// Calls visit(object, context) for every entered object, in no particular order, until it
   /// answers true; that object, or null. The visit must not register or unregister objects.
   SimObject* findFirst(bool (*visit)(SimObject* object, void* context), void* context);

private:
   SimObject* mTable[TableSize];
   SimDictionaryLock mLock;
};

class SimNameDictionary
{
public:
   enum
   {
      InitialBuckets = 29,
   };

   /// globalNames chooses which of the object's two name links this table chains through: the
   /// global table's or a group's.
   explicit SimNameDictionary(bool globalNames);
   ~SimNameDictionary();
   SimNameDictionary(const SimNameDictionary&) = delete;
   SimNameDictionary& operator=(const SimNameDictionary&) = delete;

   /// Enters a named object at the head of its bucket (unnamed objects are never entered).
   void insert(SimObject* object);
   /// Unlinks the object (found by identity) and marks its link unlinked.
   void remove(SimObject* object);
   /// The most recently entered object of that name, or null.
   SimObject* find(StringTableEntry name);

   U32 getBucketCount() const { return mBucketCount; }
   U32 getCount() const { return mCount; }

private:
   U32 bucketOf(StringTableEntry name) const { return U32((uintptr_t(name) >> 2) % mBucketCount); }
   void makeTable(U32 bucketCount);
   /// Rebuilds the table with 2n+1 buckets; objects of one name keep their order.
   void grow();

   SimObject* SimObject::*mLink;
   SimObject** mTable = nullptr;
   U32 mBucketCount = 0;
   U32 mCount = 0;
   SimDictionaryLock mLock;
};
