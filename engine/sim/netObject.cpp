#include "sim/netObject.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "console/simSet.h"

IMPLEMENT_CO_NETOBJECT(NetObject);

NetObject* NetObject::smDirtyList = nullptr;

namespace
{
U16 sNextGhostIdentifier = 1;
} // namespace

U16 Zephrane::nextGhostIdentifier()
{
   const U16 id = sNextGhostIdentifier;
   sNextGhostIdentifier = id >= 16383 ? 1 : U16(id + 1);
   return id;
}

NetObject::NetObject() = default;

NetObject::~NetObject()
{
   if (mDirtyMask)
      unlinkDirty();
}

F32 NetObject::computeGhostPriority(CameraScopeQuery*, U32, S32 updateSkips)
{
   return F32(updateSkips) * 0.1f;
}

U32 NetObject::packUpdate(NetConnection*, U32, BitStream*)
{
   return 0;
}

void NetObject::unpackUpdate(NetConnection*, BitStream*)
{
}

void NetObject::scopeForCamera(NetConnection*, CameraScopeQuery*)
{
   // Scoping by camera puts objects in scope through their connection's ghost records; there is
   // no connection that keeps them yet, so nothing is scoped.
}

bool NetObject::onAdd()
{
   if (isScopeAlways())
      setScopeAlways();
   return Parent::onAdd();
}

void NetObject::onRemove()
{
   // Each ghost record of the object would be detached here; the chain is empty while no
   // connection ghosts objects.
   Parent::onRemove();
}

void NetObject::linkDirty()
{
   mPrevDirtyList = nullptr;
   mNextDirtyList = smDirtyList;
   if (smDirtyList)
      smDirtyList->mPrevDirtyList = this;
   smDirtyList = this;
}

void NetObject::unlinkDirty()
{
   if (mPrevDirtyList)
      mPrevDirtyList->mNextDirtyList = mNextDirtyList;
   else if (smDirtyList == this)
      smDirtyList = mNextDirtyList;
   if (mNextDirtyList)
      mNextDirtyList->mPrevDirtyList = mPrevDirtyList;
   mPrevDirtyList = nullptr;
   mNextDirtyList = nullptr;
}

void NetObject::setMaskBits(U32 bits)
{
   if (!mDirtyMask && bits)
      linkDirty();
   mDirtyMask |= bits;
}

void NetObject::clearMaskBits(U32 bits)
{
   if (isDeleted())
      return;
   if (mDirtyMask)
   {
      mDirtyMask &= ~bits;
      if (!mDirtyMask)
         unlinkDirty();
   }
   // The ghost records (none without connections) lose the same bits.
}

void NetObject::collectDirtyMasks()
{
   while (NetObject* object = smDirtyList)
   {
      smDirtyList = object->mNextDirtyList;
      object->mDirtyMask = 0;
      object->mPrevDirtyList = nullptr;
      object->mNextDirtyList = nullptr;
      // The taken mask goes to the object's ghost records, of which there are none while no
      // connection ghosts objects.
   }
}

void NetObject::setScopeAlways()
{
   if (!isGhostable() || isGhost())
      return;
   mNetFlags |= ScopeAlways;
   if (SimSet* ghostAlways = Sim::getGhostAlwaysSet())
      ghostAlways->addObject(this);
}

void NetObject::clearScopeAlways()
{
   if (isGhost())
      return;
   mNetFlags &= ~ScopeAlways;
   if (SimSet* ghostAlways = Sim::getGhostAlwaysSet())
      ghostAlways->removeObject(this);
}

U16 NetObject::acquireScopeId()
{
   if (mScopeIdRefs == 0)
   {
      mScopeId = Zephrane::nextGhostIdentifier();
      onScopeIdChanged();
   }
   mScopeIdRefs++;
   return mScopeId;
}

void NetObject::releaseScopeId()
{
   if (mScopeIdRefs == 0)
      return;
   mScopeIdRefs--;
   if (mScopeIdRefs == 0)
   {
      mScopeId = 0;
      onScopeIdChanged();
   }
}

// No connection object exists to be found by name or id, so both report the connection missing.
ConsoleMethod(NetObject, scopeToClient, void, 3, 3)
{
   Con::errorf("NetObject::scopeToClient: Couldn't find connection %s", argv[2]);
}

ConsoleMethod(NetObject, clearScopeToClient, void, 3, 3)
{
   Con::errorf("NetObject::clearScopeToClient: Couldn't find connection %s", argv[2]);
}

ConsoleMethod(NetObject, setScopeAlways, void, 2, 2)
{
   object->setScopeAlways();
}

ConsoleMethod(NetObject, getGhostID, S32, 2, 2)
{
   return object->getNetIndex();
}
