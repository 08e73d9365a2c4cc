#include "sim/netObject.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "sim/netConnection.h"

IMPLEMENT_CO_NETOBJECT(NetObject);

NetObject* NetObject::smDirtyList = nullptr;

NetObject::NetObject() = default;

NetObject::~NetObject()
{
   if (mDirtyMask)
      unlinkDirty();
   // An object scoped without ever being registered leaves no record pointing at it.
   detachGhostRecords();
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

void NetObject::scopeForCamera(NetConnection* connection, CameraScopeQuery*)
{
   // Everything ghostable in the simulation that is not sent to every client anyway.
   for (SimSetIterator walk(Sim::getRootGroup()); *walk; ++walk)
   {
      NetObject* object = dynamic_cast<NetObject*>(*walk);
      if (object && object->isGhostable() && !object->isScopeAlways())
         connection->objectInScope(object);
   }
}

bool NetObject::onAdd()
{
   if (isScopeAlways())
      setScopeAlways();
   return Parent::onAdd();
}

void NetObject::onRemove()
{
   detachGhostRecords();
   Parent::onRemove();
}

void NetObject::detachGhostRecords()
{
   while (GhostInfo* info = mFirstObjectRef)
      info->connection->detachObject(info);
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
   // A record left with nothing to send leaves the next packet's sort (its range follows its
   // mask, also when only some of the cleared bits were pending).
   for (GhostInfo* walk = mFirstObjectRef; walk; walk = walk->nextObjectRef)
      walk->connection->clearGhostUpdateBits(walk, bits);
}

void NetObject::collectDirtyMasks()
{
   // Each dirty object has a record on every connection that sees it, each in its own
   // connection's table: the chains are walked several objects at a time, so that their
   // cache misses overlap instead of following one another.
   enum
   {
      Lanes = 16,
   };
   GhostInfo* walks[Lanes];
   U32 masks[Lanes];
   while (smDirtyList)
   {
      U32 lanes = 0;
      while (lanes < Lanes && smDirtyList)
      {
         NetObject* object = smDirtyList;
         smDirtyList = object->mNextDirtyList;
         const U32 mask = object->mDirtyMask;
         object->mDirtyMask = 0;
         object->mPrevDirtyList = nullptr;
         object->mNextDirtyList = nullptr;
         if (object->isDeleted() || !mask || !object->mFirstObjectRef)
            continue;
         walks[lanes] = object->mFirstObjectRef;
         masks[lanes] = mask;
         lanes++;
      }
      for (bool busy = lanes != 0; busy;)
      {
         busy = false;
         for (U32 lane = 0; lane < lanes; lane++)
         {
            GhostInfo* walk = walks[lane];
            if (!walk)
               continue;
            busy = true;
            walks[lane] = walk->nextObjectRef;
            // Most records have bits pending already: their connection is not read then.
            if (walk->updateMask)
               walk->updateMask |= masks[lane];
            else
               walk->connection->addGhostUpdateBits(walk, masks[lane]);
         }
      }
   }
}

void NetObject::setScopeAlways()
{
   if (!isGhostable() || isGhost())
      return;
   mNetFlags |= ScopeAlways;
   if (SimSet* ghostAlways = Sim::getGhostAlwaysSet())
      ghostAlways->addObject(this);
   // Every connection that scopes gets the object at once, also one still in the ghost-always
   // handshake: the set it sends then was taken when ghosting was activated, and nothing scopes
   // a scope-always object later.
   if (SimGroup* clients = Sim::getClientGroup())
   {
      for (SimObject* member : *clients)
      {
         NetConnection* connection = dynamic_cast<NetConnection*>(member);
         if (connection && connection->isScoping())
            connection->objectScopeAlways(this);
      }
   }
}

void NetObject::clearScopeAlways()
{
   if (isGhost())
      return;
   mNetFlags &= ~ScopeAlways;
   if (SimSet* ghostAlways = Sim::getGhostAlwaysSet())
      ghostAlways->removeObject(this);
   detachGhostRecords();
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

ConsoleMethod(NetObject, setScopeAlways, void, 2, 2)
{
   object->setScopeAlways();
}

ConsoleMethod(NetObject, getGhostID, S32, 2, 2)
{
   return object->getNetIndex();
}
