// The two tables that find simulation objects: SimIdDictionary by id, SimNameDictionary by
// interned name. Both chain the objects through links inside SimObject, so entering and
// leaving a table never allocates. The id table has a fixed 4096 buckets (ids grow one by one,
// so the low 12 bits spread them evenly); a name table grows to 2n+1 buckets whenever it holds
// more objects than buckets. Several objects may share a name: the one entered last is found
// first. Each table has its own recursive lock.
#pragma once

#include "core/stringTable.h"
#include "platform/types.h"

class SimObject;
typedef U32 SimObjectId;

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

private:
   SimObject* mTable[TableSize];
   void* mMutex;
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
   void* mMutex;
};
