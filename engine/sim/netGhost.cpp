// The ghosting side of NetConnection: server records and their three ranges, the ghost part of
// each packet, the client's ghost table, and the ghost-always handshake.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/namespace.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "platform/platform.h"
#include "sim/netConnection.h"
#include "sim/netEvent.h"
#include "sim/netObject.h"
#include "sim/netRecordPool.h"
#include <algorithm>

namespace
{
NetRecordPool<GhostRef> sGhostRefPool;
} // namespace

/// Calls a global script callback with up to one argument; a callback the script does not
/// define is skipped.
void NetConnection::callScriptCallback(const char* function, const char* argument)
{
   StringTableEntry name = StringTable->lookup(function);
   if (!name || !Namespace::global()->lookup(name))
      return;
   if (argument)
      Con::executef(2, function, argument);
   else
      Con::executef(1, function);
}

namespace
{
/// Missing-file logging of the resource manager, when there is one (the ghost-always objects
/// of a process without resources simply find no files).
void logMissingFiles(bool on)
{
   if (ResourceManager)
      ResourceManager->setMissingFileLogging(on);
}

/// The bits that hold a ghost index up to maxIndex: at least 3, at most 12.
S32 ghostIndexBits(U32 maxIndex)
{
   return std::max(3, getBinLog2(maxIndex) + 1);
}
} // namespace

// ---- The three ranges of the ghost array ----

void NetConnection::ghostSwapInto(GhostInfo* info, S32 to)
{
   const S32 from = info->arrayIndex;
   mGhostArray[from] = mGhostArray[to];
   mGhostArray[to] = info;
   mGhostArray[from]->arrayIndex = from;
   info->arrayIndex = to;
}

void NetConnection::ghostPushNonZero(GhostInfo* info)
{
   ghostSwapInto(info, mGhostZeroUpdateIndex++);
}

void NetConnection::ghostPushToZero(GhostInfo* info)
{
   ghostSwapInto(info, --mGhostZeroUpdateIndex);
}

void NetConnection::ghostPushZeroToFree(GhostInfo* info)
{
   ghostSwapInto(info, --mGhostFreeIndex);
}

void NetConnection::ghostPushFreeToZero(GhostInfo* info)
{
   ghostSwapInto(info, mGhostFreeIndex++);
}

// ---- Tables ----

void NetConnection::setGhostFrom(bool enable)
{
   if (enable)
      mGhostFrom = true;
}

void NetConnection::allocateGhostTables()
{
   if (mGhostArray)
      return;
   mGhostArray = new GhostInfo*[MaxGhostCount];
   mGhostRefs = new GhostInfo[MaxGhostCount];
   for (S32 i = 0; i < MaxGhostCount; i++)
   {
      mGhostRefs[i].index = U32(i);
      mGhostRefs[i].arrayIndex = i;
      mGhostArray[i] = &mGhostRefs[i];
   }
   mGhostLookupTable = new GhostInfo*[GhostLookupTableSize]();
   mGhostZeroUpdateIndex = 0;
   mGhostFreeIndex = 0;
}

void NetConnection::setGhostTo(bool enable)
{
   if (!enable || mLocalGhosts)
      return;
   mLocalGhosts = new NetObject*[MaxGhostCount]();
}

void NetConnection::setScopeObject(NetObject* object)
{
   mScopeObject = object;
}

// ---- Scope ----

void NetConnection::objectInScope(NetObject* object)
{
   if (!mScoping || !mGhostArray)
      return;
   if (object->isScopeLocal() && !isLocalConnection())
      return;
   const U32 slot = object->getId() & (GhostLookupTableSize - 1);
   for (GhostInfo* walk = mGhostLookupTable[slot]; walk; walk = walk->nextLookupInfo)
   {
      if (walk->obj == object)
      {
         walk->flags |= GhostInfo::InScope;
         return;
      }
   }
   // At the limit further objects wait until records are freed. An object whose class cannot
   // travel on this connection's group is never ghosted.
   if (mGhostFreeIndex == MaxGhostCount || object->getClassRep()->getClassId(mNetClassGroup) < 0)
      return;

   GhostInfo* info = mGhostArray[mGhostFreeIndex];
   ghostPushFreeToZero(info);
   info->updateMask = 0xFFFFFFFF;
   ghostPushNonZero(info);
   info->flags = GhostInfo::NotYetGhosted | GhostInfo::InScope;
   if (object->isScopeAlways())
      info->flags |= GhostInfo::ScopeAlways;
   info->obj = object;
   info->updateChain = nullptr;
   info->updateSkipCount = 0;
   info->connection = this;

   info->prevObjectRef = nullptr;
   info->nextObjectRef = object->mFirstObjectRef;
   if (object->mFirstObjectRef)
      object->mFirstObjectRef->prevObjectRef = info;
   object->mFirstObjectRef = info;

   info->nextLookupInfo = mGhostLookupTable[slot];
   mGhostLookupTable[slot] = info;
}

void NetConnection::objectLocalScopeAlways(NetObject* object)
{
   if (!mGhostArray)
      return;
   objectInScope(object);
   const U32 slot = object->getId() & (GhostLookupTableSize - 1);
   for (GhostInfo* walk = mGhostLookupTable[slot]; walk; walk = walk->nextLookupInfo)
      if (walk->obj == object)
         walk->flags |= GhostInfo::ScopeLocalAlways;
}

void NetConnection::objectLocalClearAlways(NetObject* object)
{
   if (!mGhostArray)
      return;
   const U32 slot = object->getId() & (GhostLookupTableSize - 1);
   for (GhostInfo* walk = mGhostLookupTable[slot]; walk; walk = walk->nextLookupInfo)
      if (walk->obj == object)
         walk->flags &= ~U32(GhostInfo::ScopeLocalAlways);
}

void NetConnection::detachObject(GhostInfo* info)
{
   NetObject* object = info->obj;
   if (!object)
      return;
   info->flags |= GhostInfo::KillGhost;
   if (!info->updateMask)
   {
      info->updateMask = 0xFFFFFFFF;
      ghostPushNonZero(info);
   }

   if (info->prevObjectRef)
      info->prevObjectRef->nextObjectRef = info->nextObjectRef;
   else
      object->mFirstObjectRef = info->nextObjectRef;
   if (info->nextObjectRef)
      info->nextObjectRef->prevObjectRef = info->prevObjectRef;
   info->prevObjectRef = info->nextObjectRef = nullptr;

   const U32 slot = object->getId() & (GhostLookupTableSize - 1);
   for (GhostInfo** walk = &mGhostLookupTable[slot]; *walk; walk = &(*walk)->nextLookupInfo)
   {
      if (*walk == info)
      {
         *walk = info->nextLookupInfo;
         break;
      }
   }
   info->nextLookupInfo = nullptr;
   info->obj = nullptr;
}

void NetConnection::freeGhostInfo(GhostInfo* info)
{
   if (info->arrayIndex < mGhostZeroUpdateIndex)
   {
      info->updateMask = 0;
      ghostPushToZero(info);
   }
   ghostPushZeroToFree(info);
}

// ---- Lookups ----

S32 NetConnection::getGhostIndex(NetObject* object)
{
   if (!mGhostFrom)
      return object->getNetIndex();
   if (!mGhostArray)
      return -1;
   const U32 unsent = GhostInfo::NotYetGhosted | GhostInfo::Ghosting | GhostInfo::KillGhost | GhostInfo::KillingGhost;
   const U32 slot = object->getId() & (GhostLookupTableSize - 1);
   for (GhostInfo* walk = mGhostLookupTable[slot]; walk; walk = walk->nextLookupInfo)
      if (walk->obj == object && !(walk->flags & unsent))
         return S32(walk->index);
   return -1;
}

NetObject* NetConnection::resolveGhost(S32 index) const
{
   if (!mLocalGhosts || index < 0 || index >= MaxGhostCount)
      return nullptr;
   return mLocalGhosts[index];
}

NetObject* NetConnection::resolveObjectFromGhostIndex(S32 index) const
{
   if (!mGhostRefs || index < 0 || index >= MaxGhostCount)
      return nullptr;
   return mGhostRefs[index].obj;
}

// ---- The ghost part of a packet ----

template <class Visit> void NetConnection::forEachNonZeroGhost(Visit visit)
{
   // A large range is visited in the records' memory order, which the processor prefetches;
   // the array's order is random after the packets' heaps. A visit may free its record: the
   // partners of the swaps stay in their ranges, so every record is seen once.
   if (mGhostZeroUpdateIndex > MaxGhostCount / 8)
   {
      for (GhostInfo* info = mGhostRefs; info != mGhostRefs + MaxGhostCount; info++)
         if (info->arrayIndex < mGhostZeroUpdateIndex)
            visit(info);
   }
   else
   {
      for (S32 i = mGhostZeroUpdateIndex - 1; i >= 0; i--)
         visit(mGhostArray[i]);
   }
}

void NetConnection::ghostWritePacket(BitStream* stream, PacketNotify* note)
{
   note->ghostList = nullptr;
   if (!mGhostFrom)
      return;
   // Ghosting is on only once the tables exist.
   if (!stream->writeFlag(mGhosting))
      return;

   forEachNonZeroGhost([](GhostInfo* info) {
      info->updateSkipCount++;
      if (!(info->flags & (GhostInfo::ScopeAlways | GhostInfo::ScopeLocalAlways)))
         info->flags &= ~U32(GhostInfo::InScope);
   });

   CameraScopeQuery query;
   if (NetObject* scopeObject = mScopeObject)
      scopeObject->scopeForCamera(this, &query);

   // Ghosts that left scope are marked for deletion, then every ghost gets its priority.
   U32 maxIndex = 0;
   forEachNonZeroGhost([&](GhostInfo* info) {
      if (!(info->flags & GhostInfo::InScope))
         detachObject(info);
      if ((info->flags & (GhostInfo::KillGhost | GhostInfo::NotYetGhosted)) ==
          (GhostInfo::KillGhost | GhostInfo::NotYetGhosted))
      {
         // Never created on the client: nothing to tell it.
         freeGhostInfo(info);
         return;
      }
      maxIndex = std::max(maxIndex, info->index);
      if (info->flags & (GhostInfo::Ghosting | GhostInfo::KillingGhost))
         info->priority = 0;
      else if (info->flags & GhostInfo::KillGhost)
         info->priority = 10000.0f;
      else
         info->priority = info->obj->computeGhostPriority(&query, info->updateMask, S32(info->updateSkipCount));
   });

   const S32 indexBits = ghostIndexBits(maxIndex);
   stream->writeInt(U32(indexBits - 3), 4);

   // Highest priority first. Only the ghosts that fit are ever taken, so the non-zero range is
   // made a heap and popped while the packet has room: each popped ghost lands just below the
   // ones taken before it, exactly where a full sort would have put it.
   const auto lowerPriority = [](const GhostInfo* a, const GhostInfo* b) { return a->priority < b->priority; };
   S32 heapEnd = mGhostZeroUpdateIndex;
   std::make_heap(mGhostArray, mGhostArray + heapEnd, lowerPriority);

   GhostRef* packetList = nullptr;
   while (heapEnd > 0 && !isStreamFull(stream))
   {
      std::pop_heap(mGhostArray, mGhostArray + heapEnd, lowerPriority);
      heapEnd--;
      GhostInfo* info = mGhostArray[heapEnd];
      info->arrayIndex = heapEnd;
      if (info->flags & (GhostInfo::Ghosting | GhostInfo::KillingGhost))
         continue;

      stream->writeFlag(true);
      stream->writeInt(info->index, indexBits);

      GhostRef* ref = sGhostRefPool.alloc();
      ref->ghost = info;
      ref->nextRef = packetList;
      packetList = ref;
      ref->nextUpdateChain = info->updateChain;
      info->updateChain = ref;

      if (stream->writeFlag((info->flags & GhostInfo::KillGhost) != 0))
      {
         info->flags &= ~U32(GhostInfo::KillGhost);
         info->flags |= GhostInfo::KillingGhost;
         ref->mask = info->updateMask;
         ref->ghostInfoFlags = GhostInfo::KillingGhost;
         info->updateMask = 0;
         ghostPushToZero(info);
      }
      else
      {
         if (info->flags & GhostInfo::NotYetGhosted)
         {
            writeGhostClassId(stream, info->obj);
            info->flags &= ~U32(GhostInfo::NotYetGhosted);
            info->flags |= GhostInfo::Ghosting;
            ref->ghostInfoFlags = GhostInfo::Ghosting;
         }
         const U32 sentMask = info->updateMask;
         const U32 keptMask = info->obj->packUpdate(this, sentMask, stream);
         ref->mask = sentMask & ~keptMask;
         info->updateMask = keptMask;
         if (!keptMask)
            ghostPushToZero(info);
      }
      info->updateSkipCount = 0;
   }
   for (S32 i = 0; i < heapEnd; i++)
      mGhostArray[i]->arrayIndex = i;
   stream->writeFlag(false);
   note->ghostList = packetList;
}

NetObject* NetConnection::newGhostOfClass(BitStream* stream, S32 index)
{
   const U32 classCount = AbstractClassRep::getClassCount(mNetClassGroup, AbstractClassRep::ClassTypeObject);
   const S32 classId = stream->readClassId(classCount);
   AbstractClassRep* rep =
      classId >= 0 && stream->isValid()
         ? AbstractClassRep::findClassRep(mNetClassGroup, AbstractClassRep::ClassTypeObject, U32(classId))
         : nullptr;
   if (!rep || !rep->isClass(NetObject::getStaticClassRep()))
   {
      setLastError("Invalid packet.");
      return nullptr;
   }
   NetObject* ghost = static_cast<NetObject*>(rep->create());
   ghost->setNetFlags(NetObject::IsGhost);
   ghost->setNetIndex(index);
   return ghost;
}

NetObject* NetConnection::createGhost(BitStream* stream, S32 index)
{
   NetObject* ghost = newGhostOfClass(stream, index);
   if (!ghost)
      return nullptr;
   ghost->unpackUpdate(this, stream);
   if (!hasLastError() && !stream->isValid())
      setLastError("Invalid packet.");
   if (hasLastError())
   {
      delete ghost;
      return nullptr;
   }
   return ghost;
}

void NetConnection::writeGhostClassId(BitStream* stream, NetObject* object) const
{
   stream->writeClassId(U32(object->getClassRep()->getClassId(mNetClassGroup)),
                        AbstractClassRep::getClassCount(mNetClassGroup, AbstractClassRep::ClassTypeObject));
}

void NetConnection::ghostReadPacket(BitStream* stream)
{
   if (!mLocalGhosts || !stream->readFlag())
      return;
   const S32 indexBits = S32(stream->readInt(4)) + 3;
   while (stream->readFlag())
   {
      NetStats::ghostUpdates++;
      const U32 index = stream->readInt(indexBits);
      const bool kill = stream->readFlag();
      if (!stream->isValid() || index >= U32(MaxGhostCount))
      {
         setLastError("Invalid packet.");
         return;
      }
      NetObject* ghost = mLocalGhosts[index];
      if (kill)
      {
         if (!ghost)
         {
            setLastError("Invalid packet.");
            return;
         }
         mLocalGhosts[index] = nullptr;
         mGhostsActive--;
         ghost->deleteObject();
      }
      else if (ghost)
         ghost->unpackUpdate(this, stream);
      else
      {
         ghost = createGhost(stream, S32(index));
         if (!ghost)
            return;
         if (!ghost->registerObject())
         {
            if (!hasLastError())
               setLastError("Invalid packet.");
            delete ghost;
            return;
         }
         if (NetConnection* remote = mRemoteConnection)
            ghost->setServerObject(remote->resolveObjectFromGhostIndex(S32(index)));
         mLocalGhosts[index] = ghost;
         mGhostsActive++;
         addObject(ghost);
      }
      if (!hasLastError() && !stream->isValid())
         setLastError("Invalid packet.");
      if (hasLastError() || !isRegistered())
         return;
   }
}

void NetConnection::ghostPacketReceived(PacketNotify* note)
{
   GhostRef* ref = note->ghostList;
   note->ghostList = nullptr;
   while (ref)
   {
      GhostRef* next = ref->nextRef;
      GhostInfo* info = ref->ghost;
      for (GhostRef** walk = &info->updateChain; *walk; walk = &(*walk)->nextUpdateChain)
      {
         if (*walk == ref)
         {
            *walk = ref->nextUpdateChain;
            break;
         }
      }
      if (ref->ghostInfoFlags & GhostInfo::Ghosting)
         info->flags &= ~U32(GhostInfo::Ghosting);
      else if (ref->ghostInfoFlags & GhostInfo::KillingGhost)
         freeGhostInfo(info);
      sGhostRefPool.free(ref);
      ref = next;
   }
}

void NetConnection::ghostPacketDropped(PacketNotify* note)
{
   GhostRef* ref = note->ghostList;
   note->ghostList = nullptr;
   while (ref)
   {
      GhostRef* next = ref->nextRef;
      GhostInfo* info = ref->ghost;

      // Bits a newer packet carries again need not be resent.
      U32 newerMask = 0;
      GhostRef** walk = &info->updateChain;
      while (*walk && *walk != ref)
      {
         newerMask |= (*walk)->mask;
         walk = &(*walk)->nextUpdateChain;
      }
      if (*walk)
         *walk = ref->nextUpdateChain;

      U32 resend = ref->mask & ~newerMask;
      if (ref->ghostInfoFlags & GhostInfo::Ghosting)
      {
         info->flags |= GhostInfo::NotYetGhosted;
         info->flags &= ~U32(GhostInfo::Ghosting);
      }
      else if (ref->ghostInfoFlags & GhostInfo::KillingGhost)
      {
         info->flags |= GhostInfo::KillGhost;
         info->flags &= ~U32(GhostInfo::KillingGhost);
         resend |= 0xFFFFFFFF; // a kill is resent whatever its mask was
      }
      if (resend)
      {
         if (!info->updateMask)
         {
            info->updateMask = resend;
            ghostPushNonZero(info);
         }
         else
            info->updateMask |= resend;
      }
      sGhostRefPool.free(ref);
      ref = next;
   }
}

void NetConnection::clearGhostState()
{
   for (PacketNotify* walk = mNotifyQueueHead; walk; walk = walk->nextPacket)
      ghostPacketReceived(walk);
   if (!mGhostArray)
      return;
   while (mGhostFreeIndex > 0)
   {
      GhostInfo* info = mGhostArray[mGhostFreeIndex - 1];
      detachObject(info);
      freeGhostInfo(info);
      info->updateChain = nullptr;
   }
}

// ---- Client side ----

void NetConnection::removeObject(SimObject* object)
{
   // A ghost deleted by its packet or by script leaves its slot.
   if (mLocalGhosts)
   {
      NetObject* ghost = dynamic_cast<NetObject*>(object);
      if (ghost && ghost->isGhost())
      {
         const S32 index = ghost->getNetIndex();
         if (index >= 0 && index < MaxGhostCount && mLocalGhosts[index] == ghost)
         {
            mLocalGhosts[index] = nullptr;
            mGhostsActive--;
         }
      }
   }
   Parent::removeObject(object);
}

void NetConnection::clearClientGhosts()
{
   if (mLocalGhosts)
   {
      for (S32 i = 0; i < MaxGhostCount; i++)
      {
         if (NetObject* ghost = mLocalGhosts[i])
         {
            mLocalGhosts[i] = nullptr;
            ghost->deleteObject();
         }
      }
      mGhostsActive = 0;
   }
   for (const GhostSave& entry : mGhostAlwaysSaveList)
      delete entry.object;
   mGhostAlwaysSaveList.clear();
}

void NetConnection::setGhostAlwaysObject(NetObject* object, U32 index)
{
   if (!mLocalGhosts || index >= U32(MaxGhostCount))
   {
      delete object;
      setLastError("Invalid packet.");
      return;
   }
   object->setNetFlags(NetObject::IsGhost);
   object->setNetIndex(S32(index));
   if (NetConnection* remote = mRemoteConnection)
      object->setServerObject(remote->resolveObjectFromGhostIndex(S32(index)));
   mGhostAlwaysSaveList.push_back(GhostSave{object, index});
   if (mGhostAlwaysSaveList.size() == 1)
      loadNextGhostAlwaysObject(true);
}

void NetConnection::loadNextGhostAlwaysObject(bool hadNewFiles)
{
   if (isLocalConnection())
      hadNewFiles = false;
   else if (hadNewFiles)
      logMissingFiles(true);
   if (ResourceManager)
      ResourceManager->clearMissingFileList();

   while (!mGhostAlwaysSaveList.empty())
   {
      const GhostSave entry = mGhostAlwaysSaveList[0];
      if (!entry.object)
      {
         mGhostAlwaysSaveList.erase(U32(0));
         sendConnectionMessage(ReadyForNormalGhosts, mGhostingSequence);
         logMissingFiles(false);
         return;
      }
      if (mLocalGhosts[entry.index])
      {
         // Two objects for one index: the server is confused or hostile.
         setLastError("Invalid packet.");
         return;
      }

      mFilesWereDownloaded = hadNewFiles;
      if (!entry.object->registerObject())
      {
         // The object stays on the list: it is tried again after a download, else deleted
         // with the connection, which the error ends.
         if (!hasLastError())
            setLastError("Invalid packet.");
         if (!hadNewFiles)
         {
            // A download brought nothing new: the error of the first failure stands.
            if (mSavedFileError[0])
               setLastError("%s", mSavedFileError);
            logMissingFiles(false);
            return;
         }
         Platform::strncpy(mSavedFileError, getLastError(), ErrorBufferSize - 1);
         clearLastError();
         if (!requestMissingFiles())
            setLastError("%s", mSavedFileError);
         logMissingFiles(false);
         return;
      }
      logMissingFiles(false);
      mGhostAlwaysSaveList.erase(U32(0));
      mLocalGhosts[entry.index] = entry.object;
      mGhostsActive++;
      addObject(entry.object);
      hadNewFiles = true;
   }
}

void NetConnection::resumeAfterDownloads()
{
   if (!mGhostAlwaysSaveList.empty())
      loadNextGhostAlwaysObject(mNumDownloadedFiles != 0);
}

// ---- The ghosting handshake ----

void NetConnection::activateGhosting()
{
   if (!mGhostFrom)
      return;
   if (mScoping)
   {
      Con::errorf("NetConnection::activateGhosting - ghosting is already active; reset it first");
      return;
   }
   markAccepted();
   allocateGhostTables();
   clearGhostState();
   mGhostingSequence++;

   // Ghost-always objects take the highest ghost indices.
   SimSet* ghostAlwaysSet = Sim::getGhostAlwaysSet();
   const S32 count = std::min(S32(ghostAlwaysSet ? ghostAlwaysSet->size() : 0), S32(MaxGhostCount));
   for (S32 i = 0; i < count; i++)
      mGhostArray[i] = &mGhostRefs[MaxGhostCount - count + i];
   for (S32 i = count; i < MaxGhostCount; i++)
      mGhostArray[i] = &mGhostRefs[i - count];
   for (S32 i = 0; i < MaxGhostCount; i++)
      mGhostArray[i]->arrayIndex = i;

   mScoping = true;
   if (ghostAlwaysSet)
   {
      for (SimObject* member : *ghostAlwaysSet)
      {
         NetObject* object = dynamic_cast<NetObject*>(member);
         if (object && object->isGhostable())
            objectInScope(object);
      }
   }
   sendConnectionMessage(GhostAlwaysStarting, mGhostingSequence, U32(count));

   const bool local = this == smLocalClientConnection.getObject() && !mRemoteConnection.isNull();
   for (S32 i = mGhostZeroUpdateIndex - 1; i >= 0; i--)
   {
      GhostInfo* info = mGhostArray[i];
      info->updateMask = 0;
      ghostPushToZero(info);
      info->flags &= ~U32(GhostInfo::NotYetGhosted);
      info->flags |= GhostInfo::ScopedEvent;
      if (local)
         sendGhostAlwaysObjectLocally(info);
      else
         postNetEvent(new GhostAlwaysObjectEvent(info->obj, info->index));
   }
   sendConnectionMessage(GhostAlwaysDone, mGhostingSequence);
}

void NetConnection::sendGhostAlwaysObjectLocally(GhostInfo* info)
{
   NetConnection* client = mRemoteConnection;
   NetObject* object = info->obj;
   AbstractClassRep* rep = object ? object->getClassRep() : NetObject::getStaticClassRep();
   NetObject* ghost = static_cast<NetObject*>(rep->create());

   U8 buffer[4096];
   BitStream stream(buffer, sizeof(buffer));
   if (object)
      object->packUpdate(this, 0xFFFFFFFF, &stream);
   const S32 written = stream.getBitPosition();
   stream.setBuffer(buffer, S32(stream.getPosition()));
   ghost->setNetFlags(NetObject::IsGhost);
   ghost->setNetIndex(S32(info->index));
   if (written)
      ghost->unpackUpdate(client, &stream);
   callScriptCallback("onGhostAlwaysObjectReceived");
   client->setGhostAlwaysObject(ghost, info->index);
}

void NetConnection::resetGhosting()
{
   if (!mGhostFrom)
      return;
   mGhosting = false;
   mScoping = false;
   sendConnectionMessage(EndGhosting, mGhostingSequence);
   mGhostingSequence++;
   clearGhostState();
}

void NetConnection::handleConnectionMessage(U32 message, U32 sequence, U32 ghostCount)
{
   // Every message travels one way: ready-for-normal-ghosts from the client, the rest from the
   // server to a client that receives ghosts.
   if (message == ReadyForNormalGhosts)
   {
      if (isConnectionToServer() || !mGhostFrom)
      {
         setLastError("Invalid packet.");
         return;
      }
      // Before the first ghosting cycle there is nothing the client can be ready for.
      if (sequence != mGhostingSequence || !mGhostArray)
         return;
      if (isMethod("onGhostAlwaysObjectsReceived"))
         Con::executef(this, 1, "onGhostAlwaysObjectsReceived");
      if (!isRegistered())
         return;
      Con::printf("Ghost Always objects received.");
      mGhosting = true;
      for (S32 i = 0; i < mGhostFreeIndex; i++)
         if (mGhostArray[i]->flags & GhostInfo::ScopedEvent)
            mGhostArray[i]->flags &= ~U32(GhostInfo::Ghosting | GhostInfo::ScopedEvent);
      return;
   }
   if (!isConnectionToServer() || !mLocalGhosts || message >= NumConnectionMessages)
   {
      setLastError("Invalid packet.");
      return;
   }
   switch (message)
   {
   case GhostAlwaysDone:
      mGhostingSequence = sequence;
      mGhostAlwaysSaveList.push_back(GhostSave{nullptr, 0});
      if (mGhostAlwaysSaveList.size() == 1)
         loadNextGhostAlwaysObject(true);
      break;
   case EndGhosting:
      clearClientGhosts();
      break;
   case GhostAlwaysStarting:
   {
      char count[16];
      Platform::sprintf(count, sizeof(count), "%u", ghostCount);
      callScriptCallback("onGhostAlwaysStarted", count);
      break;
   }
   case SendNextDownloadRequest:
      sendNextFileDownloadRequest();
      break;
   default:
      setFileDownloadSize(sequence);
      break;
   }
}

// ---- The ghosts in a demo's start block ----

void NetConnection::ghostWriteDemoStartBlock(ResizeBitStream* stream)
{
   stream->write(mGhostingSequence);
   if (mLocalGhosts)
   {
      for (S32 i = 0; i < MaxGhostCount; i++)
      {
         if (NetObject* ghost = mLocalGhosts[i])
         {
            stream->writeFlag(true);
            stream->writeInt(U32(i), GhostIdBitSize);
            writeGhostClassId(stream, ghost);
         }
      }
   }
   stream->writeFlag(false);
   if (!mLocalGhosts)
      return;
   for (S32 i = 0; i < MaxGhostCount; i++)
   {
      if (NetObject* ghost = mLocalGhosts[i])
      {
         ghost->packUpdate(this, 0xFFFFFFFF, stream);
         stream->validate();
      }
   }
}

bool NetConnection::ghostReadDemoStartBlock(BitStream* stream)
{
   stream->read(&mGhostingSequence);
   // Every object is made first, then each takes its state in index order, as written.
   Vector<NetObject*> made;
   bool valid = true;
   while (valid && stream->readFlag())
   {
      const S32 index = S32(stream->readInt(GhostIdBitSize));
      valid = stream->isValid() && mLocalGhosts && !mLocalGhosts[index] && (made.empty() || made.last()->getNetIndex() < index);
      NetObject* ghost = valid ? newGhostOfClass(stream, index) : nullptr;
      if (ghost)
         made.push_back(ghost);
      valid = ghost != nullptr;
   }
   U32 next = 0;
   for (; valid && next < made.size(); next++)
   {
      NetObject* ghost = made[next];
      ghost->unpackUpdate(this, stream);
      if (!stream->isValid() || hasLastError() || !ghost->registerObject())
         break;
      mLocalGhosts[ghost->getNetIndex()] = ghost;
      mGhostsActive++;
      addObject(ghost);
   }
   for (U32 i = next; i < made.size(); i++)
      delete made[i];
   if (valid && next == made.size() && stream->isValid())
      return !hasLastError();
   if (!hasLastError())
      setLastError("Invalid packet.");
   return false;
}

// ---- Console methods of NetObject that reach connections ----

ConsoleMethod(NetObject, scopeToClient, void, 3, 3)
{
   NetConnection* connection = nullptr;
   if (!Sim::findObject(argv[2], connection))
   {
      Con::errorf("NetObject::scopeToClient: Couldn't find connection %s", argv[2]);
      return;
   }
   connection->objectLocalScopeAlways(object);
}

ConsoleMethod(NetObject, clearScopeToClient, void, 3, 3)
{
   NetConnection* connection = nullptr;
   if (!Sim::findObject(argv[2], connection))
   {
      Con::errorf("NetObject::clearScopeToClient: Couldn't find connection %s", argv[2]);
      return;
   }
   connection->objectLocalClearAlways(object);
}
