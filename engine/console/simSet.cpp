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
   const char* slash = Platform::strchr(path, '/');
   rest = slash ? slash + 1 : nullptr;
   const size_t len = slash ? size_t(slash - path) : Platform::strlen(path);
   if (len > 255)
      return nullptr;
   return StringTable->lookupn(path, S32(len));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// SimObjectList

bool SimObjectList::pushBackUnique(SimObject* object)
{
   if (contains(object))
      return false;
   push_back(object);
   return true;
}

void SimObjectList::pushBackForce(SimObject* object)
{
   const S32 index = indexOf(object);
   if (index >= 0)
      erase(U32(index));
   push_back(object);
}

bool SimObjectList::removeStable(SimObject* object)
{
   const S32 index = indexOf(object);
   if (index < 0)
      return false;
   erase(U32(index));
   return true;
}

void SimObjectList::sortById()
{
   // Insertion sort: stable, and member lists are usually already in id order.
   for (U32 i = 1; i < size(); i++)
   {
      SimObject* const object = (*this)[i];
      U32 j = i;
      while (j > 0 && (*this)[j - 1]->getId() > object->getId())
      {
         (*this)[j] = (*this)[j - 1];
         j--;
      }
      (*this)[j] = object;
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
   mObjectList.pop_back();
   clearNotify(object);
}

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
      if (U32(index) != mObjectList.size() - 1)
      {
         mObjectList.erase(U32(index));
         mObjectList.push_back(object);
      }
      return true;
   }
   if (mObjectList.indexOf(before) < 0)
      return false;
   mObjectList.erase(U32(index));
   mObjectList.insert(U32(mObjectList.indexOf(before)), object);
   return true;
}

void SimSet::onDeleteNotify(SimObject* object)
{
   removeObject(object);
   Parent::onDeleteNotify(object);
}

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
      if (member->getName() == name)
         return rest ? member->findObject(rest) : member;
   }
   return nullptr;
}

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
   MutexHandle lock(mMutex);
   const bool writeSelf = !(flags & SelectedOnly) || isSelected();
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
   writeText(stream, getName() ? getName() : "");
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
      mObjectList.pop_back();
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
   MutexHandle lock(mMutex);
   if (object->mGroup == this)
      return;
   if (object->mGroup)
      object->mGroup->removeObject(object);
   mNameDictionary.insert(object);
   object->mGroup = this;
   mObjectList.push_back(object);
   object->onGroupAdd();
}

void SimGroup::addObject(SimObject* object, const char* name)
{
   object->assignName(name);
   addObject(object);
}

void SimGroup::removeObject(SimObject* object)
{
   MutexHandle lock(mMutex);
   if (object->mGroup != this)
      return;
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
         if (i >= mObjectList.size())
            continue;
         SimObject* const member = mObjectList[i];
         member->onGroupRemove();
         member->mGroup = nullptr;
         member->unregisterObject();
         member->mGroup = this;
      }
   }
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
   if (set && !set->empty())
      mStack.push_back({set, 0});
}

SimObject* SimSetIterator::operator*() const
{
   if (mStack.empty())
      return nullptr;
   const Entry& top = mStack.last();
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
