/*
 * Keeps ordered lists of simulation objects and, built on them, the tree in which groups own their
 * members. A set asks for deletion notices about its members, while a group relies on the member's
 * mGroup pointer and keeps a name dictionary in step with its list. The list stores its pointers
 * twice, in order and in a hash index, so a change of membership must reach both, while a
 * reordering touches only the order. A group is taken down in two stages: onRemove unregisters the
 * members but leaves them listed, and the destructor then deletes them.
 */
#include "console/simSet.h"

#include "console/console.h"
#include "core/stream.h"
#include "platform/platform.h"
#include "platform/platformMutex.h"

IMPLEMENT_CONOBJECT(SimSet);
IMPLEMENT_CONOBJECT(SimGroup);

namespace
{
/// The interned first component of a path and where the rest begins (null at the end); the
/// component is null when it was never interned, so that nothing can bear it.
StringTableEntry firstComponent(const char* path, const char*& rest)
{
   // For "lights/red" the slash is at offset 6, so six characters are looked up and rest points at
   // "red". For "red" the whole string is looked up and rest is null.
   const char* slash = Platform::strchr(path, '/');
   rest = slash ? slash + 1 : nullptr;
   const size_t len = slash ? size_t(slash - path) : Platform::strlen(path);
   // A component of 256 or more characters counts as not found; the test comes before the length
   // is narrowed to S32.
   if (len > 255)
      return nullptr;
   // Callers compare the result by pointer, which works because equal interned names share one
   // string.
   return StringTable->lookupn(path, S32(len));
}

/// The sets being written, outermost first. A set may hold itself or a set that holds it;
/// such a set is written where it first appears and skipped inside itself.
Vector<const SimSet*> sWriting;

// Tying the pop to the scope keeps the stack right on both exits of SimSet::write that follow the
// push.
struct WritingSet
{
   explicit WritingSet(const SimSet* set) { sWriting.push_back(set); }
   ~WritingSet() { sWriting.pop_back(); }
};
} // namespace

// ---------------------------------------------------------------------------------------------
// SimObjectList

bool SimObjectList::contains(SimObject* object) const
{
   // With no slots the mask would be 0 - 1, so this case has to be answered before probing.
   if (mSlots.empty())
      return false;
   // Linear probing from the home slot, wrapping by the mask. It ends because at least half the
   // slots are null, and no null ever lies between an object's home and its slot.
   for (U32 slot = slotOf(object);; slot = (slot + 1) & (mSlots.size() - 1))
   {
      if (mSlots[slot] == object)
         return true;
      if (!mSlots[slot])
         return false;
   }
}

// slotCount must be a power of two larger than the member count: probes wrap with slotCount - 1 as
// a mask and need a null to stop at. The resize comes first because slotOf reads the new size,
// which also changes the home slots.
void SimObjectList::rebuildIndex(U32 slotCount)
{
   mSlots.setSize(slotCount);
   for (U32 i = 0; i < slotCount; i++)
      mSlots[i] = nullptr;
   for (U32 i = 0; i < mList.size(); i++)
      indexInsert(mList[i]);
}

// Takes the first null slot from the home on and does not look for a copy, so the object must be
// absent from the index.
void SimObjectList::indexInsert(SimObject* object)
{
   U32 slot = slotOf(object);
   while (mSlots[slot])
      slot = (slot + 1) & (mSlots.size() - 1);
   mSlots[slot] = object;
}

// The object must be in the index, as the search for its slot has no other end. Simply nulling the
// slot would cut the probe path of entries stored beyond it, and contains would miss them.
void SimObjectList::indexRemove(SimObject* object)
{
   const U32 mask = mSlots.size() - 1;
   U32 hole = slotOf(object);
   while (mSlots[hole] != object)
      hole = (hole + 1) & mask;
   // Backward shift: entries after the hole whose home lies at or before it move into it.
   for (U32 next = (hole + 1) & mask; mSlots[next]; next = (next + 1) & mask)
   {
      // With homes 3, 3 and 4 stored in slots 3, 4 and 5, removing the first moves the second to
      // slot 3 and the third to slot 4, then nulls slot 5. An entry already in its home has
      // distance 0 and stays. Masking the distances keeps them right across the wrap.
      const U32 home = slotOf(mSlots[next]);
      if (((next - home) & mask) >= ((next - hole) & mask))
      {
         mSlots[hole] = mSlots[next];
         hole = next;
      }
   }
   mSlots[hole] = nullptr;
}

void SimObjectList::pushBack(SimObject* object)
{
   mList.push_back(object);
   // The ninth member makes 18 > 16, so the index grows from 16 to 32 slots. The rebuild indexes
   // the new object too, as it is already in mList; inserting it again would leave two entries.
   if (mList.size() * 2 > mSlots.size())
      rebuildIndex(mSlots.empty() ? 16 : mSlots.size() * 2);
   else
      indexInsert(object);
}

bool SimObjectList::pushBackUnique(SimObject* object)
{
   if (contains(object))
      return false;
   pushBack(object);
   return true;
}

void SimObjectList::pushBackForce(SimObject* object)
{
   // The hash test comes first, so the linear search for the position runs only for an object that
   // is present.
   const S32 index = contains(object) ? indexOf(object) : -1;
   if (index < 0)
      pushBack(object);
   else
      move(U32(index), mList.size());
}

bool SimObjectList::removeStable(SimObject* object)
{
   if (!contains(object))
      return false;
   mList.erase(U32(indexOf(object)));
   indexRemove(object);
   return true;
}

void SimObjectList::popBack()
{
   // The index entry goes first, while last() still names the object. The list must not be empty.
   indexRemove(mList.last());
   mList.pop_back();
}

void SimObjectList::move(U32 from, U32 before)
{
   SimObject* const object = mList[from];
   mList.erase(from);
   // Erasing shifts later members down by one, so a target beyond from is reduced by one. In A B C
   // D, move(0, 2) gives B A C D and move(3, 1) gives A D B C. The hash index holds no positions
   // and needs no update.
   mList.insert(before > from ? before - 1 : before, object);
}

void SimObjectList::sortById()
{
   // Insertion sort: stable, and member lists are usually already in id order.
   for (U32 i = 1; i < mList.size(); i++)
   {
      SimObject* const object = mList[i];
      U32 j = i;
      // Ids 7 3 5 become 3 7 5 and then 3 5 7. The strict comparison leaves equal ids in their
      // order.
      while (j > 0 && mList[j - 1]->getId() > object->getId())
      {
         mList[j] = mList[j - 1];
         j--;
      }
      mList[j] = object;
   }
}

// ---------------------------------------------------------------------------------------------
// SimSet

SimSet::SimSet() : mMutex(Mutex::create())
{
}

SimSet::~SimSet()
{
   Mutex::destroy(mMutex);
}

bool SimSet::isMember(SimObject* object)
{
   MutexHandle lock(mMutex);
   return mObjectList.contains(object);
}

void SimSet::addObject(SimObject* object)
{
   MutexHandle lock(mMutex);
   mObjectList.pushBackUnique(object);
   deleteNotify(object);
}

void SimSet::removeObject(SimObject* object)
{
   MutexHandle lock(mMutex);
   mObjectList.removeStable(object);
   clearNotify(object);
}

void SimSet::pushObject(SimObject* object)
{
   MutexHandle lock(mMutex);
   mObjectList.pushBackForce(object);
   deleteNotify(object);
}

void SimSet::popObject()
{
   MutexHandle lock(mMutex);
   if (mObjectList.empty())
      return;
   SimObject* const object = mObjectList.last();
   mObjectList.popBack();
   clearNotify(object);
}

// Returns false, with the order unchanged, when object or a non-null before is not a member. A
// null before means the end. In A B C, placing C before A gives C A B.
bool SimSet::reorderChild(SimObject* object, SimObject* before)
{
   MutexHandle lock(mMutex);
   const S32 index = mObjectList.indexOf(object);
   if (index < 0)
      return false;
   if (object == before)
      return true;
   if (!before)
   {
      mObjectList.move(U32(index), mObjectList.size());
      return true;
   }
   const S32 beforeIndex = mObjectList.indexOf(before);
   if (beforeIndex < 0)
      return false;
   mObjectList.move(U32(index), U32(beforeIndex));
   return true;
}

void SimSet::onDeleteNotify(SimObject* object)
{
   // The call is virtual, so a group drops the object through its own removeObject.
   removeObject(object);
   Parent::onDeleteNotify(object);
}

// Ends the deletion notices from the highest id down. The inner scope releases the lock before the
// parent's part runs.
void SimSet::onRemove()
{
   {
      MutexHandle lock(mMutex);
      mObjectList.sortById();
      for (U32 i = mObjectList.size(); i-- > 0;)
         if (i < mObjectList.size())
            clearNotify(mObjectList[i]);
   }
   Parent::onRemove();
}

SimObject* SimSet::findObject(const char* path)
{
   const char* rest;
   StringTableEntry name = firstComponent(path, rest);
   if (!name)
      return nullptr;
   MutexHandle lock(mMutex);
   for (U32 i = 0; i < mObjectList.size(); i++)
   {
      SimObject* const member = mObjectList[i];
      // The first member of that name decides: when the rest of the path fails inside it, later
      // members with the same name are not tried.
      if (member->getName() == name)
         return rest ? member->findObject(rest) : member;
   }
   return nullptr;
}

// Names are compared by pointer, so internalName must be interned. A member is tested before its
// own children, and the search goes down into groups but not into plain sets.
SimObject* SimSet::findObjectByInternalName(StringTableEntry internalName, bool searchChildren)
{
   for (U32 i = 0; i < mObjectList.size(); i++)
   {
      SimObject* const member = mObjectList[i];
      if (member->getInternalName() == internalName)
         return member;
      if (searchChildren)
         if (SimGroup* group = dynamic_cast<SimGroup*>(member))
            if (SimObject* found = group->findObjectByInternalName(internalName, true))
               return found;
   }
   return nullptr;
}

void SimSet::write(Stream& stream, U32 tabStop, U32 flags)
{
   if (sWriting.contains(this))
      return;
   const WritingSet writing(this);
   MutexHandle lock(mMutex);
   const bool writeSelf = !(flags & SelectedOnly) || isSelected();
   // A set left out by SelectedOnly still passes the call on, so selected objects below it are
   // written. They keep this set's tabStop, since no enclosing block is opened.
   if (!writeSelf)
   {
      for (U32 i = 0; i < mObjectList.size(); i++)
         mObjectList[i]->write(stream, tabStop, flags);
      return;
   }
   writeTabs(stream, tabStop);
   writeText(stream, "new ");
   writeText(stream, getClassName());
   writeText(stream, "(");
   writeObjectName(stream, getName());
   writeText(stream, ") {\r\n");
   writeFields(stream, tabStop + 1);
   if (!mObjectList.empty())
   {
      writeText(stream, "\r\n");
      for (U32 i = 0; i < mObjectList.size(); i++)
         mObjectList[i]->write(stream, tabStop + 1, flags);
   }
   writeTabs(stream, tabStop);
   writeText(stream, "};\r\n");
}

void SimSet::listObjects()
{
   MutexHandle lock(mMutex);
   for (U32 i = 0; i < mObjectList.size(); i++)
   {
      SimObject* const member = mObjectList[i];
      // The mark goes to plain sets as well as groups.
      const char* mark = dynamic_cast<SimSet*>(member) ? "(g)" : "";
      if (member->getName())
         Con::printf("   %d,\"%s\": %s %s", S32(member->getId()), member->getName(), member->getClassName(), mark);
      else
         Con::printf("   %d: %s %s", S32(member->getId()), member->getClassName(), mark);
   }
}

// ---------------------------------------------------------------------------------------------
// SimGroup

SimGroup::SimGroup() : mNameDictionary(false)
{
}

// This body, with its lock, ends before the base destructor destroys the mutex. Names are taken
// out of the dictionary while the members still exist, and the sort puts the highest id last,
// where the loop takes from.
SimGroup::~SimGroup()
{
   MutexHandle lock(mMutex);
   for (U32 i = 0; i < mObjectList.size(); i++)
      mNameDictionary.remove(mObjectList[i]);
   mObjectList.sortById();
   // Each member is taken off the list before it is destroyed, so nothing that its destructor
   // does can reach it through this group again.
   while (!mObjectList.empty())
   {
      SimObject* const member = mObjectList.last();
      mObjectList.popBack();
      // With mGroup null, a call of removeObject for this member returns at once.
      member->mGroup = nullptr;
      if (member->mUseCount)
         member->mFlags |= FlagDeleted; // freed when its running call returns
      else
         delete member;
   }
}

bool SimGroup::processArguments(S32, const char**)
{
   return true;
}

void SimGroup::addObject(SimObject* object)
{
   if (object == this)
   {
      Con::errorf("SimGroup::addObject - (%d) can't add self!", S32(getId()));
      return;
   }
   // Membership is ownership: a group inside one of its own members would own itself, and
   // every walk up or down the tree would go round forever.
   SimGroup* const group = dynamic_cast<SimGroup*>(object);
   if (group && isChildOfGroup(group))
   {
      Con::errorf("SimGroup::addObject - (%d) can't add (%d), which holds it!", S32(getId()), S32(object->getId()));
      return;
   }
   // This early return keeps the list free of duplicates, as pushBack below does not check for
   // them.
   if (object->mGroup == this)
      return;
   // The old group lets go before this one's lock is taken: holding both would take two
   // group locks in the order opposite to a group removing its nested groups (parent first).
   if (object->mGroup)
      object->mGroup->removeObject(object);
   MutexHandle lock(mMutex);
   mNameDictionary.insert(object);
   object->mGroup = this;
   mObjectList.pushBack(object);
   // The callback comes last, when the dictionary, mGroup and the list already agree.
   object->onGroupAdd();
}

void SimGroup::addObject(SimObject* object, const char* name)
{
   // Naming comes first so that the dictionary insert in addObject meets the new name.
   object->assignName(name);
   addObject(object);
}

void SimGroup::removeObject(SimObject* object)
{
   MutexHandle lock(mMutex);
   // mGroup serves as the membership test, so an object of another group is left alone.
   if (object->mGroup != this)
      return;
   // The callback runs while the object is still a full member. Removal only unlinks the object
   // and does not delete it.
   object->onGroupRemove();
   mNameDictionary.remove(object);
   mObjectList.removeStable(object);
   object->mGroup = nullptr;
}

void SimGroup::onRemove()
{
   {
      MutexHandle lock(mMutex);
      mObjectList.sortById();
      // Unregistering a member runs its own code (and may run script), which can take members
      // out of this list: the index is checked against the list as it is at each step.
      for (U32 i = mObjectList.size(); i-- > 0;)
      {
         // If five members shrink to three during the step for index 4, index 3 is skipped and the
         // loop goes on at 2.
         if (i >= mObjectList.size())
            continue;
         SimObject* const member = mObjectList[i];
         member->onGroupRemove();
         // While mGroup is null, removeObject ignores the member, so it keeps its place in the
         // list during unregistration. Restoring the pointer afterwards leaves it owned here until
         // the destructor runs.
         member->mGroup = nullptr;
         member->unregisterObject();
         member->mGroup = this;
      }
   }
   // SimSet::onRemove is bypassed: it clears deletion notices, which SimGroup::addObject does not
   // request.
   SimObject::onRemove();
}

SimObject* SimGroup::findObject(const char* path)
{
   const char* rest;
   StringTableEntry name = firstComponent(path, rest);
   if (!name)
      return nullptr;
   SimObject* member;
   {
      // The lock covers only the dictionary lookup and is released before the search goes into the
      // member.
      MutexHandle lock(mMutex);
      member = mNameDictionary.find(name);
   }
   if (!member)
      return nullptr;
   return rest ? member->findObject(rest) : member;
}

// ---------------------------------------------------------------------------------------------
// Iterators

SimSetIterator::SimSetIterator(SimSet* set, bool groupsOnly) : mGroupsOnly(groupsOnly)
{
   // Empty sets are never pushed, here or in operator++, so a new entry starts at a real member. A
   // null or empty set gives a walk that is already over.
   if (set && !set->empty())
      mStack.push_back({set, 0});
}

SimObject* SimSetIterator::operator*() const
{
   if (mStack.empty())
      return nullptr;
   const Entry& top = mStack.last();
   // A set that shrank during the walk gives null here instead of a read past its end.
   return top.index < top.set->size() ? top.set->at(top.index) : nullptr;
}

bool SimSetIterator::descendsInto(SimObject* object) const
{
   SimSet* set = mGroupsOnly ? dynamic_cast<SimGroup*>(object) : dynamic_cast<SimSet*>(object);
   return set && !set->empty();
}

SimSetIterator& SimSetIterator::operator++()
{
   SimObject* const current = **this;
   if (current && descendsInto(current))
   {
      // The parent's index stays on the set just entered and moves on only after the pop. A set
      // holding A, G and C, with B in G, is walked as A, G, B, C.
      mStack.push_back({static_cast<SimSet*>(current), 0});
      return *this;
   }
   while (!mStack.empty())
   {
      Entry& top = mStack.last();
      if (++top.index < top.set->size())
         break;
      mStack.pop_back();
   }
   return *this;
}
