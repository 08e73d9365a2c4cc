// The particle pool and its datablock: the emitter list, the box and the self-deletion.
#include "zph/zphParticlePool.h"

#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "game/fx/particleEmitter.h"
#include "sim/objectTypes.h"
#include "zph/zphChoreographer.h"

#include <algorithm>
#include <cstdio>

// Keeps the list of emitters that share one drawing, along with the box, blend factors and sort
// priority taken from them, and prepares their particles for the two drawing modes. The datablock
// carries the mode and colours to the client, and a bad mode noticed while unpacking is refused
// later in preload. Emitters are linked but not owned: addEmitter and removeEmitter maintain the
// list, and the removal that empties it unlinks the choreographer and schedules deletion. The
// collect functions fill a record list shared by all pools, so its contents last only until the
// next collection.
IMPLEMENT_CO_DATABLOCK(zphParticlePoolData);
IMPLEMENT_CONOBJECT(zphParticlePool);
ConsoleDatablockType(zphParticlePoolData)

namespace
{
const EnumTable::Enums PoolTypeEnums[] = {
   {zphParticlePoolData::Normal, "normal"},
   {zphParticlePoolData::TwoPass, "two-pass"},
};
// The 2 is the number of rows above; a further kind needs a row, this count and the test in
// unpackData changed together.
const EnumTable PoolTypeTable(2, PoolTypeEnums);

/// Deletes the pool it is posted to.
class PoolDeleteEvent : public SimEvent
{
public:
   // Running from an event keeps the deletion out of removeEmitter, which would otherwise destroy
   // the pool while its own method is still executing.
   void process(SimObject* object) override { object->deleteObject(); }
};
} // namespace

// ---- zphParticlePoolData -------------------------------------------------------------------------

zphParticlePoolData::zphParticlePoolData(const zphParticlePoolData& source, bool clone)
   : GameBaseData(source, clone), poolType(source.poolType), baseColor(source.baseColor),
     blendWeight(source.blendWeight), mBadPacket(source.mBadPacket)
{
}

void zphParticlePoolData::registerFields()
{
   Parent::registerFields();
   addField("poolType", TypeEnum, Offset(poolType, zphParticlePoolData), 1, &PoolTypeTable);
   addField("baseColor", TypeColorF, Offset(baseColor, zphParticlePoolData));
   addField("blendWeight", TypeF32, Offset(blendWeight, zphParticlePoolData));
}

void zphParticlePoolData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // unpackData reads these three values in the same order and with the same types, so change both
   // together.
   stream->write(poolType);
   stream->write(baseColor);
   stream->write(blendWeight);
}

void zphParticlePoolData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&poolType);
   stream->read(&baseColor);
   stream->read(&blendWeight);
   // A received 7, say, sets the flag and is replaced by Normal, so later comparisons see only a
   // known kind.
   mBadPacket = poolType != Normal && poolType != TwoPass;
   if (mBadPacket)
      poolType = Normal;
}

bool zphParticlePoolData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // unpackData returns nothing, so its failure is reported here, where the load can still be
   // refused.
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet zphParticlePoolData::unpackData()");
      return false;
   }
   return true;
}

// ---- zphParticlePool -------------------------------------------------------------------------------

zphParticlePool::zphParticlePool()
{
   // Plain assignment, not an added bit: flags set by the base constructor are dropped and the
   // pool counts as a client-side object.
   mNetFlags = IsGhost;
   mTypeMask |= StaticObjectType;
}

zphParticlePool::~zphParticlePool()
{
   // The back pointers are cleared first, because an emitter outliving the pool would otherwise
   // keep a pointer to freed memory.
   for (ParticleEmitter* emitter : mEmitters)
      emitter->setParticlePool(nullptr);
   leaveChoreographer();
   // A temporary clone belongs to this pool alone; a regular datablock is shared and must be left.
   if (mPoolData && mPoolData->isTempClone())
      delete mPoolData;
}

bool zphParticlePool::onAdd()
{
   if (!Parent::onAdd())
      return false;
   addToScene();
   return true;
}

void zphParticlePool::onRemove()
{
   removeFromScene();
   Parent::onRemove();
}

bool zphParticlePool::onNewDataBlock(GameBaseData* dataBlock)
{
   zphParticlePoolData* poolData = dynamic_cast<zphParticlePoolData*>(dataBlock);
   if (!poolData || !Parent::onNewDataBlock(dataBlock))
      return false;
   // Reached only when both the type test and the parent accept, so a refused datablock leaves the
   // earlier one in use.
   mPoolData = poolData;
   return true;
}

void zphParticlePool::addEmitter(ParticleEmitter* emitter)
{
   // This looks at the datablock at the moment of joining, so the pool needs its datablock before
   // its emitters.
   if (mPoolData && mPoolData->poolType == zphParticlePoolData::TwoPass)
      emitter->setLightingActive(false);
   mEmitters.push_back(emitter);
   // Tested after the append, so 1 means this emitter is the first; later ones do not change the
   // blend factors.
   if (mEmitters.size() == 1)
      if (const ParticleEmitterData* data = emitter->getEmitterData())
      {
         mSrcBlendFactor = U32(data->srcBlendFactor);
         mDstBlendFactor = U32(data->dstBlendFactor);
      }
}

void zphParticlePool::removeEmitter(ParticleEmitter* emitter)
{
   for (U32 i = 0; i < mEmitters.size(); i++)
      if (mEmitters[i] == emitter)
      {
         mEmitters.erase(i);
         break;
      }
   if (!mEmitters.empty())
      return;
   // Unlinked at once, while deletion waits: a pool emptied at 12000 ms is deleted at 12500. A
   // pool that was never registered gets no event.
   leaveChoreographer();
   if (isProperlyAdded())
      Sim::postEvent(this, new PoolDeleteEvent, Sim::getCurrentTime() + DeleteDelayMS);
}

void zphParticlePool::setKey(const zphParticlePoolData* keyData, S32 poolIndex)
{
   mKeyData = keyData;
   mPoolIndex = poolIndex;
}

void zphParticlePool::leaveChoreographer()
{
   // The pointer is null once the choreographer is gone or already left, so the destructor can
   // call this again after removeEmitter did.
   if (zphChoreographer* choreographer = mChoreographer)
      choreographer->removeParticlePool(this);
   mChoreographer = nullptr;
}

void zphParticlePool::updateBox(ParticleEmitter* emitter)
{
   const Box3F& box = emitter->getObjBox();
   // The first box replaces the default one, which would otherwise stay included. Later boxes only
   // widen it: x from 0 to 2 joined with -1 to 1 gives -1 to 2.
   if (!mBoxSet)
      mObjectBox = box;
   else
   {
      mObjectBox.min.setMin(box.min);
      mObjectBox.max.setMax(box.max);
   }
   mBoxSet = true;
   // Filed again in the scene and container with the new box.
   setTransform(getTransform());
}

void zphParticlePool::lowerSortPriority(U8 priority)
{
   // As signed bytes, 200 is -56 and so beats 10. The initial 127 is the largest signed value, so
   // any other priority replaces it.
   if (S8(mSortPriority) > S8(priority))
      mSortPriority = priority;
}

// ---- Drawing order -------------------------------------------------------------------------------

Vector<zphPoolRecord>& zphParticlePool::sharedRecords()
{
   static Vector<zphPoolRecord> sRecords;
   return sRecords;
}

void zphParticlePool::collectByDepth(const Vector<ParticleEmitter*>& emitters, const Point3F& view,
                                     Vector<zphPoolRecord>& records)
{
   records.clear();
   for (const ParticleEmitter* emitter : emitters)
      for (const Particle* p = emitter->getLiveParticles(); p; p = p->next)
         records.push_back({p, mDot(p->position, view), emitter});
   // Keys 3, 7, 3 become 7, 3, 3 with the two equal ones in their collected order, which keeps
   // particles of equal depth from swapping between frames.
   std::stable_sort(records.begin(), records.end(),
                    [](const zphPoolRecord& a, const zphPoolRecord& b) { return a.key > b.key; });
}

F32 zphParticlePool::collectForTwoPass(const Vector<ParticleEmitter*>& emitters, const Point3F& camera,
                                       Vector<zphPoolRecord>& records)
{
   records.clear();
   F32 range = 0.0f;
   // Two rounds over the emitters put the fading ones first; an emitter without a datablock counts
   // as not fading.
   for (const bool fading : {true, false})
      for (const ParticleEmitter* emitter : emitters)
      {
         const ParticleEmitterData* data = emitter->getEmitterData();
         if ((data && (data->poolDepthFade || data->poolRadialFade)) != fading)
            continue;
         for (const Particle* p = emitter->getLiveParticles(); p; p = p->next)
         {
            const F32 key = fading ? (p->position - camera).len() : 0.0f;
            range = std::max(range, key);
            records.push_back({p, key, emitter});
         }
      }
   return range;
}

F32 zphParticlePool::secondPassFactor(bool radialFade, bool depthFade, F32 radialDistance, F32 key, F32 range,
                                      F32 weight)
{
   // With range 10, radial distance 2.5, key 8, weight 1 and both fades on: half is 5, reach is
   // 0.5 and its square 0.25, the depth part is (10 - 8) / 5 = 0.4, and the result is 0.1.
   const F32 half = range * 0.5f;
   F32 factor = 1.0f;
   if (radialFade && half > 0.0001f)
   {
      const F32 reach = std::min(1.0f, radialDistance / half);
      factor = reach * reach;
   }
   // The ratio is 1 at the middle and 0 at the full range, so the fade starts without a jump.
   if (depthFade && range > 0.0001f && key > half)
      factor *= (range - key) / half;
   return factor * weight;
}
