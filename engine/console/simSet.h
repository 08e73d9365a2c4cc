// Sets and groups: the simulation objects that organise the others.
//
// A SimSet is an ordered list of objects without duplicates; it watches its members
// (deleteNotify), so a deleted member leaves every set by itself. A SimGroup is a set that
// owns its members: an object is in at most one group (mGroup), the group finds members by
// name through its own name dictionary, unregistering the group unregisters its members, and
// destroying it deletes them, highest id first. The root group heads the ownership tree.
//
// Loops here that call out (unregistration, deletion) index the list afresh at each step, so
// members that the calls remove do not derail them.
#pragma once

#include "console/simObject.h"
#include "core/vector.h"

/// The ordered member list of a set: no object appears twice. Beside the order it keeps a
/// hash index of its members, so membership tests and unique appends cost O(1) however large
/// the set; removal keeps the order of the others (one memmove).
class SimObjectList
{
public:
   SimObjectList() = default;
   SimObjectList(const SimObjectList&) = delete;
   SimObjectList& operator=(const SimObjectList&) = delete;

   U32 size() const { return mList.size(); }
   bool empty() const { return mList.empty(); }
   SimObject* operator[](U32 index) const { return mList[index]; }
   SimObject* last() const { return mList.last(); }
   SimObject* const* begin() const { return mList.begin(); }
   SimObject* const* end() const { return mList.end(); }
   bool contains(SimObject* object) const;
   /// Position of the object, -1 when absent.
   S32 indexOf(SimObject* object) const { return mList.indexOf(object); }

   /// Appends an object known not to be present.
   void pushBack(SimObject* object);
   /// Appends when not present; false when it was.
   bool pushBackUnique(SimObject* object);
   /// Moves to the end when present, else appends.
   void pushBackForce(SimObject* object);
   /// Removes, keeping the others' order; false when absent.
   bool removeStable(SimObject* object);
   void popBack();
   /// Moves the member at from to stand before the member now at before (the end for size()).
   void move(U32 from, U32 before);
   /// Ascending by id (stable).
   void sortById();

private:
   U32 slotOf(SimObject* object) const
   {
      return U32((uintptr_t(object) >> 3) * 0x9E3779B97F4A7C15ull >> 32) & (mSlots.size() - 1);
   }
   void indexInsert(SimObject* object);
   void indexRemove(SimObject* object);
   void rebuildIndex(U32 slotCount);

   Vector<SimObject*> mList;
   Vector<SimObject*> mSlots; // open addressing, null = empty; a power of two, at least twice the count
};

class SimSet : public SimObject
{
   typedef SimObject Parent;

public:
   SimSet();
   ~SimSet() override;

   DECLARE_CONOBJECT(SimSet);

   U32 size() const { return mObjectList.size(); }
   bool empty() const { return mObjectList.empty(); }
   SimObject* at(U32 index) const { return mObjectList[index]; }
   SimObject* first() const { return mObjectList.empty() ? nullptr : mObjectList[0]; }
   SimObject* last() const { return mObjectList.empty() ? nullptr : mObjectList.last(); }
   SimObject* const* begin() const { return mObjectList.begin(); }
   SimObject* const* end() const { return mObjectList.end(); }
   bool isMember(SimObject* object);
   void* mutex() const { return mMutex; }

   virtual bool reorderChild(SimObject* object, SimObject* before);
   virtual void addObject(SimObject* object);
   virtual void removeObject(SimObject* object);
   virtual void pushObject(SimObject* object);
   virtual void popObject();

   /// The first member (depth first into groups when searchChildren) with that internal name.
   SimObject* findObjectByInternalName(StringTableEntry internalName, bool searchChildren = false);

   void onRemove() override;
   void onDeleteNotify(SimObject* object) override;
   SimObject* findObject(const char* path) override;
   void write(Stream& stream, U32 tabStop, U32 flags = 0) override;

   /// Prints one line per member.
   void listObjects();
   /// The id of the member at index, or -1 after the message of the script method getObject
   /// when there is none.
   S32 getObjectId(S32 index) const;
   /// The callbacks of the script methods getCount and getObject, which the interpreter
   /// answers itself with the numbers it has (size and getObjectId) when it calls them.
   static S32 scriptGetCount(SimObject* object, S32 argc, const char** argv);
   static S32 scriptGetObject(SimObject* object, S32 argc, const char** argv);

protected:
   SimObjectList mObjectList;
   void* mMutex;
};

class SimGroup : public SimSet
{
   typedef SimSet Parent;
   friend class SimObject;

public:
   SimGroup();
   ~SimGroup() override;

   DECLARE_CONOBJECT(SimGroup);

   bool processArguments(S32 argc, const char** argv) override;
   void onRemove() override;
   SimObject* findObject(const char* path) override;
   void addObject(SimObject* object) override;
   void removeObject(SimObject* object) override;

   /// addObject after naming the object.
   void addObject(SimObject* object, const char* name);
   SimNameDictionary& nameDictionary() { return mNameDictionary; }

private:
   SimNameDictionary mNameDictionary;
};

/// The group of every datablock with an id from 3 to 8194. It reads as a SimGroup to script.
class SimDataBlockGroup : public SimGroup
{
public:
   SimDataBlockGroup() = default;
};

/// A depth-first walk over a set and every set below it.
class SimSetIterator
{
public:
   explicit SimSetIterator(SimSet* set, bool groupsOnly = false);
   SimObject* operator*() const;
   SimSetIterator& operator++();

private:
   struct Entry
   {
      SimSet* set;
      U32 index;
   };
   bool descendsInto(SimObject* object) const;
   Vector<Entry> mStack;
   bool mGroupsOnly;
};

/// The same walk, descending only into groups.
class SimGroupIterator : public SimSetIterator
{
public:
   explicit SimGroupIterator(SimGroup* group) : SimSetIterator(group, true) {}
};
