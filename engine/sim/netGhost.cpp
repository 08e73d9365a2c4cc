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

/// How many of the highest priorities a packet picks before it needs the rest in a heap.
const S32 PickedGhosts = 64;

/// The highest (at most PickedGhosts) of the keys, highest first, into picked; their count.
/// Most keys are turned away by one comparison with the lowest one kept.
S32 pickHighest(const U64* keys, S32 count, U64* picked)
{
   const auto higher = [](U64 a, U64 b) { return a > b; };
   S32 kept = 0;
   for (S32 i = 0; i < count; i++)
   {
      const U64 key = keys[i];
      if (kept < PickedGhosts)
      {
         picked[kept++] = key;
         std::push_heap(picked, picked + kept, higher);
      }
      else if (key > picked[0])
      {
         std::pop_heap(picked, picked + kept, higher);
         picked[kept - 1] = key;
         std::push_heap(picked, picked + kept, higher);
      }
   }
   std::sort(picked, picked + kept, higher);
   return kept;
}

/// A ghost's place in a packet's order: its priority as a number that orders as the
/// priorities do (the sign bit flipped, and the rest too for negative ones; NaN takes a fixed
/// place instead of breaking the order), above its index, inverted so that of equal
/// priorities the lower index comes first. The index is the key's low 16 bits, inverted.
U64 ghostKey(F32 priority, U32 index)
{
   U32 bits;
   Platform::memcpy(&bits, &priority, sizeof(bits));
   const U32 order = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
   return U64(order) << 32 | (0xFFFF & ~index);
}

U32 ghostOfKey(U64 key)
{
   return 0xFFFF & ~U32(key);
}
} // namespace

// ---- The three ranges of the ghost order ----

void NetConnection::ghostSwapInto(U32 index, S32 to)
{
   mGhostSwaps++;
   const S32 from = mGhostPositions[index];
   const U16 other = mGhostOrder[to];
   mGhostOrder[from] = other;
   mGhostPositions[other] = U16(from);
   mGhostOrder[to] = U16(index);
   mGhostPositions[index] = U16(to);
}

void NetConnection::ghostPushNonZero(U32 index)
{
   mGhostEnteredAt[index] = mGhostPacketCount;
   ghostSwapInto(index, mGhostZeroUpdateIndex++);
}

void NetConnection::ghostPushToZero(U32 index)
{
   mGhostSkipBase[index] += mGhostPacketCount - mGhostEnteredAt[index];
   // While a packet is written, a ghost not taken yet that loses its bits (an update written
   // before it cleared them) first leaves the ghosts not taken, so that no taken one lands among
   // them.
   if (mGhostUntaken > 0 && mGhostPositions[index] < mGhostUntaken)
      ghostSwapInto(index, --mGhostUntaken);
   ghostSwapInto(index, --mGhostZeroUpdateIndex);
}

void NetConnection::ghostPushZeroToFree(U32 index)
{
   ghostSwapInto(index, --mGhostFreeIndex);
}

void NetConnection::ghostPushFreeToZero(U32 index)
{
   ghostSwapInto(index, mGhostFreeIndex++);
}

// ---- Tables ----

void NetConnection::setGhostFrom(bool enable)
{
   if (enable)
      mGhostFrom = true;
}

void NetConnection::allocateGhostTables()
{
   if (mGhostRefs)
      return;
   mGhostRefs = new GhostInfo[MaxGhostCount];
   mGhostObjects = new NetObject*[MaxGhostCount]();
   mGhostSkipBase = new U32[MaxGhostCount]();
   mGhostEnteredAt = new U32[MaxGhostCount]();
   mGhostScopedAt = new U32[MaxGhostCount]();
   mGhostScopeOrder = new U16[MaxGhostCount]();
   mGhostPriorities = new F32[MaxGhostCount]();
   mGhostFlags = new U16[MaxGhostCount]();
   mGhostOrder = new U16[MaxGhostCount];
   mGhostPositions = new U16[MaxGhostCount];
   mGhostLookupHeads = new U16[GhostLookupTableSize]();
   mGhostLookupNext = new U16[MaxGhostCount]();
   mGhostHeap = new U64[MaxGhostCount];
   for (S32 i = 0; i < MaxGhostCount; i++)
   {
      mGhostRefs[i].index = U32(i);
      mGhostRefs[i].connection = this;
      mGhostOrder[i] = U16(i);
      mGhostPositions[i] = U16(i);
   }
   mGhostZeroUpdateIndex = 0;
   mGhostFreeIndex = 0;
}

void NetConnection::freeGhostTables()
{
   delete[] mGhostRefs;
   delete[] mGhostObjects;
   delete[] mGhostSkipBase;
   delete[] mGhostEnteredAt;
   delete[] mGhostScopedAt;
   delete[] mGhostScopeOrder;
   delete[] mGhostPriorities;
   delete[] mGhostFlags;
   delete[] mGhostOrder;
   delete[] mGhostPositions;
   delete[] mGhostLookupHeads;
   delete[] mGhostLookupNext;
   delete[] mGhostHeap;
   mGhostRefs = nullptr;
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

S32 NetConnection::scopeNewObject(NetObject* object)
{
   // Whether an object is ghosted only to a local connection is its class's, so only a new
   // record asks.
   if (object->isScopeLocal() && !isLocalConnection())
      return -1;
   // At the limit further objects wait until records are freed. An object whose class cannot
   // travel on this connection's group is never ghosted.
   if (mGhostFreeIndex == MaxGhostCount || object->getClassRep()->getClassId(mNetClassGroup) < 0)
      return -1;

   const U32 index = mGhostOrder[mGhostFreeIndex];
   ghostPushFreeToZero(index);
   mGhostRefs[index].updateMask = 0xFFFFFFFF;
   mGhostSkipBase[index] = 0;
   ghostPushNonZero(index);
   U16 flags = GhostInfo::NotYetGhosted;
   if (object->isScopeAlways())
      flags |= GhostInfo::ScopeAlways;
   mGhostFlags[index] = flags;
   mGhostObjects[index] = object;
   GhostInfo& info = mGhostRefs[index];
   info.updateChain = nullptr;

   info.prevObjectRef = nullptr;
   info.nextObjectRef = object->mFirstObjectRef;
   if (object->mFirstObjectRef)
      object->mFirstObjectRef->prevObjectRef = &info;
   object->mFirstObjectRef = &info;

   const U32 slot = ghostLookupSlot(object);
   mGhostLookupNext[index] = mGhostLookupHeads[slot];
   mGhostLookupHeads[slot] = U16(index + 1);
   return S32(index);
}

void NetConnection::packGhostAlwaysObject(NetObject* object, U32 index, BitStream* stream)
{
   const BitStream::WriterScope writer(stream, object->getClassName(), "packUpdate");
   mPackingGhostAlways = true;
   const U32 kept = object->packUpdate(this, 0xFFFFFFFF, stream);
   mPackingGhostAlways = false;
   if (kept && mGhostRefs && index < U32(MaxGhostCount) && mGhostObjects[index] == object)
      addGhostUpdateBits(&mGhostRefs[index], kept);
}

void NetConnection::objectScopeAlways(NetObject* object)
{
   objectInScope(object);
   const S32 found = mGhostRefs ? findGhost(object) : -1;
   if (found >= 0)
      mGhostFlags[found] |= GhostInfo::ScopeAlways;
}

void NetConnection::objectLocalScopeAlways(NetObject* object)
{
   if (!mGhostRefs)
      return;
   objectInScope(object);
   const S32 found = findGhost(object);
   if (found >= 0)
      mGhostFlags[found] |= GhostInfo::ScopeLocalAlways;
}

void NetConnection::objectLocalClearAlways(NetObject* object)
{
   if (!mGhostRefs)
      return;
   const S32 found = findGhost(object);
   if (found >= 0)
      mGhostFlags[found] &= U16(~GhostInfo::ScopeLocalAlways);
}

void NetConnection::detachGhost(U32 index)
{
   NetObject* object = mGhostObjects[index];
   if (!object)
      return;
   mGhostFlags[index] |= GhostInfo::KillGhost;
   if (!mGhostRefs[index].updateMask)
   {
      mGhostRefs[index].updateMask = 0xFFFFFFFF;
      ghostPushNonZero(index);
   }

   GhostInfo& info = mGhostRefs[index];
   if (info.prevObjectRef)
      info.prevObjectRef->nextObjectRef = info.nextObjectRef;
   else
      object->mFirstObjectRef = info.nextObjectRef;
   if (info.nextObjectRef)
      info.nextObjectRef->prevObjectRef = info.prevObjectRef;
   info.prevObjectRef = info.nextObjectRef = nullptr;

   const U32 slot = ghostLookupSlot(object);
   for (U16* link = &mGhostLookupHeads[slot]; *link; link = &mGhostLookupNext[*link - 1])
   {
      if (*link == index + 1)
      {
         *link = mGhostLookupNext[index];
         break;
      }
   }
   mGhostLookupNext[index] = 0;
   mGhostObjects[index] = nullptr;
}

void NetConnection::freeGhost(U32 index)
{
   if (mGhostPositions[index] < mGhostZeroUpdateIndex)
   {
      mGhostRefs[index].updateMask = 0;
      ghostPushToZero(index);
   }
   ghostPushZeroToFree(index);
}

// ---- Lookups ----

S32 NetConnection::getGhostIndex(NetObject* object)
{
   if (!mGhostFrom)
      return object->getNetIndex();
   if (!mGhostRefs)
      return -1;
   // While a ghost-always object is packed, the others of the handshake may not be on the
   // client yet either.
   const U32 unsent = GhostInfo::NotYetGhosted | GhostInfo::Ghosting | GhostInfo::KillGhost | GhostInfo::KillingGhost |
                      (mPackingGhostAlways ? U32(GhostInfo::ScopedEvent) : 0u);
   const S32 found = findGhost(object);
   return found >= 0 && !(mGhostFlags[found] & unsent) ? found : -1;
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
   return mGhostObjects[index];
}

// ---- The ghost part of a packet ----

template <class Visit> inline __attribute__((always_inline)) void NetConnection::forEachNonZeroGhost(Visit visit)
{
   // A large range is visited in index order, so the arrays are read front to back, which the
   // processor prefetches; positions are in no order after the packets' heaps. A visit may free
   // its record: the partners of the swaps stay in their ranges, so every record is seen once.
   if (mGhostZeroUpdateIndex > MaxGhostCount / 8)
   {
      for (U32 index = 0; index < U32(MaxGhostCount); index++)
         if (mGhostPositions[index] < mGhostZeroUpdateIndex)
            visit(index);
   }
   else
   {
      for (S32 position = mGhostZeroUpdateIndex - 1; position >= 0; position--)
         visit(U32(mGhostOrder[position]));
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

   // A new packet: every ghost with bits to send has skipped one more (as its skip count
   // reads from the packet count), and is in scope only if scoped for this one or always.
   mGhostPacketCount++;
   mGhostScopeCalls = 0;
   CameraScopeQuery query;
   if (NetObject* scopeObject = mScopeObject)
      scopeObject->scopeForCamera(this, &query);

   // Ghosts that left scope are marked for deletion, then every ghost gets its priority, kept
   // as its key for the pick below.
   U32 maxIndex = 0;
   const U32 packet = mGhostPacketCount;
   S32 count = 0;
   U32 expectedSwaps = mGhostSwaps;
   forEachNonZeroGhost([&](U32 index) __attribute__((always_inline)) {
      if (!(mGhostFlags[index] & (GhostInfo::ScopeAlways | GhostInfo::ScopeLocalAlways)) &&
          mGhostScopedAt[index] != packet)
         detachGhost(index);
      const U32 flags = mGhostFlags[index];
      if ((flags & (GhostInfo::KillGhost | GhostInfo::NotYetGhosted)) == (GhostInfo::KillGhost | GhostInfo::NotYetGhosted))
      {
         // Never created on the client: nothing to tell it.
         freeGhost(index);
         expectedSwaps += 2;
         return;
      }
      maxIndex = std::max(maxIndex, index);
      F32 priority;
      if (flags & (GhostInfo::Ghosting | GhostInfo::KillingGhost))
         priority = 0;
      else if (flags & GhostInfo::KillGhost)
         priority = 10000.0f;
      else
      {
         const U32 skips = mGhostSkipBase[index] + packet - mGhostEnteredAt[index];
         priority = mGhostObjects[index]->computeGhostPriority(&query, mGhostRefs[index].updateMask, S32(skips));
      }
      mGhostPriorities[index] = priority;
      mGhostHeap[count++] = ghostKey(priority, index);
   });
   // An object's priority hook that changed other ghosts' ranges (clearing their bits) leaves
   // the keys for another set than the non-zero range: they are made from that range again.
   if (mGhostSwaps != expectedSwaps || count != mGhostZeroUpdateIndex)
   {
      count = mGhostZeroUpdateIndex;
      for (S32 position = 0; position < count; position++)
      {
         const U32 index = mGhostOrder[position];
         mGhostHeap[position] = ghostKey(mGhostPriorities[index], index);
      }
   }

   const S32 indexBits = ghostIndexBits(maxIndex);
   stream->writeInt(U32(indexBits - 3), 4);

   // Highest priority first. Only the ghosts that fit are ever taken, a few dozen of
   // thousands: the highest keys (the priority above the index, read without a look-up) are
   // picked in one pass and sorted, and only when the packet takes all of them does the rest
   // become a heap to pop from. Each ghost taken is swapped to just below the ones taken before
   // it, exactly where a full sort would have put it; the others keep the positions below, in no
   // particular order.
   U64 picked[PickedGhosts];
   const S32 pickedCount = pickHighest(mGhostHeap, count, picked);
   S32 nextPicked = 0;
   S32 heapSize = -1; // keys left in the heap of mGhostHeap, once it is made
   // The ghosts not taken yet hold the positions below mGhostUntaken. A ghost found at or above
   // it has left them since its key was made (an update written before it cleared its bits).
   mGhostUntaken = count;

   GhostRef* packetList = nullptr;
   while (mGhostUntaken > 0 && !isStreamFull(stream))
   {
      U32 index;
      if (nextPicked < pickedCount)
         index = ghostOfKey(picked[nextPicked++]);
      else
      {
         if (heapSize < 0)
         {
            // Every picked ghost is in the packet and there is room for more: the rest, as a heap.
            heapSize = 0;
            for (S32 i = 0; i < count; i++)
               if (mGhostPositions[ghostOfKey(mGhostHeap[i])] < mGhostUntaken)
                  mGhostHeap[heapSize++] = mGhostHeap[i];
            std::make_heap(mGhostHeap, mGhostHeap + heapSize);
         }
         if (heapSize == 0)
            break;
         std::pop_heap(mGhostHeap, mGhostHeap + heapSize);
         index = ghostOfKey(mGhostHeap[--heapSize]);
      }
      if (mGhostPositions[index] >= mGhostUntaken)
         continue;
      ghostSwapInto(index, --mGhostUntaken);
      U16& flags = mGhostFlags[index];
      if (flags & (GhostInfo::Ghosting | GhostInfo::KillingGhost))
         continue;
      if ((flags & (GhostInfo::KillGhost | GhostInfo::NotYetGhosted)) == (GhostInfo::KillGhost | GhostInfo::NotYetGhosted))
      {
         // Its object went while the packet was written, before its create did.
         freeGhost(index);
         continue;
      }

      stream->writeFlag(true);
      stream->writeInt(index, indexBits);

      GhostInfo& info = mGhostRefs[index];
      GhostRef* ref = sGhostRefPool.alloc();
      ref->ghost = &info;
      ref->nextRef = packetList;
      packetList = ref;
      ref->nextUpdateChain = info.updateChain;
      info.updateChain = ref;

      if (stream->writeFlag((flags & GhostInfo::KillGhost) != 0))
      {
         flags &= U16(~GhostInfo::KillGhost);
         flags |= GhostInfo::KillingGhost;
         ref->mask = mGhostRefs[index].updateMask;
         ref->ghostInfoFlags = GhostInfo::KillingGhost;
         mGhostRefs[index].updateMask = 0;
         ghostPushToZero(index);
      }
      else
      {
         NetObject* object = mGhostObjects[index];
         if (flags & GhostInfo::NotYetGhosted)
         {
            writeGhostClassId(stream, object);
            flags &= U16(~GhostInfo::NotYetGhosted);
            flags |= GhostInfo::Ghosting;
            ref->ghostInfoFlags = GhostInfo::Ghosting;
         }
         const U32 sentMask = mGhostRefs[index].updateMask;
         const BitStream::WriterScope writer(stream, object->getClassName(), "packUpdate");
         const U32 keptMask = object->packUpdate(this, sentMask, stream);
         ref->mask = sentMask & ~keptMask;
         mGhostRefs[index].updateMask = keptMask;
         if (!keptMask)
            ghostPushToZero(index);
      }
      mGhostSkipBase[index] = 0;
      mGhostEnteredAt[index] = mGhostPacketCount;
   }
   mGhostUntaken = 0;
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
      const S32 pending = findPendingGhost(index);
      if (kill)
      {
         if (pending >= 0)
         {
            delete mPendingGhosts[U32(pending)].object;
            mPendingGhosts.erase(U32(pending));
         }
         else if (!ghost)
         {
            setLastError("Invalid packet.");
            return;
         }
         else
         {
            mLocalGhosts[index] = nullptr;
            mGhostsActive--;
            ghost->deleteObject();
         }
      }
      else if (ghost)
         ghost->unpackUpdate(this, stream);
      else if (pending >= 0)
         mPendingGhosts[U32(pending)].object->unpackUpdate(this, stream);
      else
      {
         ghost = createGhost(stream, S32(index));
         if (!ghost || !loadGhost(ghost, index, true))
            return;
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
         mGhostFlags[info->index] &= U16(~GhostInfo::Ghosting);
      else if (ref->ghostInfoFlags & GhostInfo::KillingGhost)
         freeGhost(info->index);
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
      const U32 index = info->index;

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
      U16& flags = mGhostFlags[index];
      if (ref->ghostInfoFlags & GhostInfo::Ghosting)
      {
         flags |= GhostInfo::NotYetGhosted;
         flags &= U16(~GhostInfo::Ghosting);
      }
      else if (ref->ghostInfoFlags & GhostInfo::KillingGhost)
      {
         flags |= GhostInfo::KillGhost;
         flags &= U16(~GhostInfo::KillingGhost);
         resend |= 0xFFFFFFFF; // a kill is resent whatever its mask was
      }
      if (resend)
      {
         if (!mGhostRefs[index].updateMask)
         {
            mGhostRefs[index].updateMask = resend;
            ghostPushNonZero(index);
         }
         else
            mGhostRefs[index].updateMask |= resend;
      }
      sGhostRefPool.free(ref);
      ref = next;
   }
}

void NetConnection::clearGhostState()
{
   for (PacketNotify* walk = mNotifyQueueHead; walk; walk = walk->nextPacket)
      ghostPacketReceived(walk);
   if (!mGhostRefs)
      return;
   while (mGhostFreeIndex > 0)
   {
      const U32 index = mGhostOrder[mGhostFreeIndex - 1];
      detachGhost(index);
      freeGhost(index);
      mGhostRefs[index].updateChain = nullptr;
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
   for (const GhostSave& entry : mPendingGhosts)
      delete entry.object;
   mPendingGhosts.clear();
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

bool NetConnection::canDownloadFiles() const
{
   return !isLocalConnection() && !isPlayingBack();
}

void NetConnection::installGhost(NetObject* ghost, U32 index)
{
   if (NetConnection* remote = mRemoteConnection)
      ghost->setServerObject(remote->resolveObjectFromGhostIndex(S32(index)));
   mLocalGhosts[index] = ghost;
   mGhostsActive++;
   addObject(ghost);
}

S32 NetConnection::findPendingGhost(U32 index) const
{
   for (U32 i = 0; i < mPendingGhosts.size(); i++)
      if (mPendingGhosts[i].index == index)
         return S32(i);
   return -1;
}

bool NetConnection::loadGhost(NetObject* ghost, U32 index, bool hadNewFiles)
{
   const bool downloads = hadNewFiles && canDownloadFiles();
   logMissingFiles(downloads);
   if (ResourceManager)
      ResourceManager->clearMissingFileList();
   mFilesWereDownloaded = downloads;
   if (ghost->registerObject())
   {
      logMissingFiles(false);
      installGhost(ghost, index);
      return true;
   }
   if (!hasLastError())
      setLastError("Invalid packet.");
   if (downloads)
   {
      // The ghost waits for the files its registration missed (its updates are read into it
      // meanwhile) and is tried again when they are in; the error stands when none was logged.
      char error[ErrorBufferSize];
      Platform::strncpy(error, getLastError(), ErrorBufferSize - 1);
      error[ErrorBufferSize - 1] = 0;
      clearLastError();
      mPendingGhosts.push_back(GhostSave{ghost, index});
      if (requestMissingFiles())
      {
         logMissingFiles(false);
         return true;
      }
      mPendingGhosts.pop_back();
      setLastError("%s", error);
   }
   logMissingFiles(false);
   delete ghost;
   return false;
}

void NetConnection::retryPendingGhosts(bool hadNewFiles)
{
   const Vector<GhostSave> waiting = mPendingGhosts;
   mPendingGhosts.clear();
   for (const GhostSave& entry : waiting)
   {
      // After an error the connection ends: the ghosts still waiting go with it (loadGhost
      // deleted the one it refused).
      if (hasLastError())
         delete entry.object;
      else
         loadGhost(entry.object, entry.index, hadNewFiles);
   }
}

void NetConnection::loadNextGhostAlwaysObject(bool hadNewFiles)
{
   if (isLocalConnection())
      hadNewFiles = false;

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

      // Each object's missing files are logged while a download may still bring them: after
      // one object loads the next may miss files of its own.
      logMissingFiles(hadNewFiles);
      if (ResourceManager)
         ResourceManager->clearMissingFileList();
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
      installGhost(entry.object, entry.index);
      hadNewFiles = true;
   }
}

void NetConnection::resumeAfterDownloads()
{
   const bool hadNewFiles = mNumDownloadedFiles != 0;
   if (!mGhostAlwaysSaveList.empty())
      loadNextGhostAlwaysObject(hadNewFiles);
   if (!mPendingGhosts.empty())
      retryPendingGhosts(hadNewFiles);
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
      mGhostOrder[i] = U16(MaxGhostCount - count + i);
   for (S32 i = count; i < MaxGhostCount; i++)
      mGhostOrder[i] = U16(i - count);
   for (S32 i = 0; i < MaxGhostCount; i++)
      mGhostPositions[mGhostOrder[i]] = U16(i);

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
      const U32 index = mGhostOrder[i];
      mGhostRefs[index].updateMask = 0;
      ghostPushToZero(index);
      mGhostFlags[index] &= U16(~GhostInfo::NotYetGhosted);
      mGhostFlags[index] |= GhostInfo::ScopedEvent;
      if (local)
         sendGhostAlwaysObjectLocally(index);
      else
         postNetEvent(new GhostAlwaysObjectEvent(mGhostObjects[index], index));
   }
   sendConnectionMessage(GhostAlwaysDone, mGhostingSequence);
}

void NetConnection::sendGhostAlwaysObjectLocally(U32 index)
{
   NetConnection* client = mRemoteConnection;
   NetObject* object = mGhostObjects[index];
   AbstractClassRep* rep = object ? object->getClassRep() : NetObject::getStaticClassRep();
   NetObject* ghost = static_cast<NetObject*>(rep->create());

   U8 buffer[4096];
   BitStream stream(buffer, sizeof(buffer));
   if (object)
      packGhostAlwaysObject(object, index, &stream);
   const S32 written = stream.getBitPosition();
   stream.setBuffer(buffer, S32(stream.getPosition()));
   ghost->setNetFlags(NetObject::IsGhost);
   ghost->setNetIndex(S32(index));
   if (written)
      ghost->unpackUpdate(client, &stream);
   callScriptCallback("onGhostAlwaysObjectReceived");
   client->setGhostAlwaysObject(ghost, index);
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
      if (sequence != mGhostingSequence || !mGhostRefs)
         return;
      if (isMethod("onGhostAlwaysObjectsReceived"))
         Con::executef(this, 1, "onGhostAlwaysObjectsReceived");
      if (!isRegistered())
         return;
      Con::printf("Ghost Always objects received.");
      mGhosting = true;
      for (S32 i = 0; i < mGhostFreeIndex; i++)
      {
         U16& flags = mGhostFlags[mGhostOrder[i]];
         if (flags & GhostInfo::ScopedEvent)
            flags &= U16(~(GhostInfo::Ghosting | GhostInfo::ScopedEvent));
      }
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
   // A demo is read back by the readers a peer's packets meet.
   const BitStream::WriterScope writer(stream, getClassName(), "ghostWriteDemoStartBlock");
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
