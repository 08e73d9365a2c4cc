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

/// The ordered member list of a set: no object appears twice.
class SimObjectList : public Vector<SimObject*>
{
public:
   /// Appends when not present; false when it was.
   bool pushBackUnique(SimObject* object);
   /// Moves to the end when present, else appends.
   void pushBackForce(SimObject* object);
   /// Removes, keeping the others' order; false when absent.
   bool removeStable(SimObject* object);
   /// Ascending by id.
   void sortById();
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
   SimObjectList::iterator begin() { return mObjectList.begin(); }
   SimObjectList::iterator end() { return mObjectList.end(); }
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
