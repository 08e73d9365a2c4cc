// The particle pool and its datablock: the emitter list, the box and the self-deletion.
#include "zph/zphParticlePool.h"

#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "game/fx/particleEmitter.h"
#include "sim/objectTypes.h"
#include "zph/zphChoreographer.h"

IMPLEMENT_CO_DATABLOCK(zphParticlePoolData);
IMPLEMENT_CONOBJECT(zphParticlePool);
ConsoleDatablockType(zphParticlePoolData)

namespace
{
const EnumTable::Enums PoolTypeEnums[] = {
   {zphParticlePoolData::Normal, "normal"},
   {zphParticlePoolData::TwoPass, "two-pass"},
};
const EnumTable PoolTypeTable(2, PoolTypeEnums);

/// Deletes the pool it is posted to.
class PoolDeleteEvent : public SimEvent
{
public:
   void process(SimObject* object) override { object->deleteObject(); }
};
} // namespace

// ---- zphParticlePoolData -------------------------------------------------------------------------

zphParticlePoolData::zphParticlePoolData(const zphParticlePoolData& source, bool clone)
   : GameBaseData(source, clone), poolType(source.poolType)
{
}

void zphParticlePoolData::registerFields()
{
   Parent::registerFields();
   addField("poolType", TypeEnum, Offset(poolType, zphParticlePoolData), 1, &PoolTypeTable);
}

void zphParticlePoolData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(poolType);
}

void zphParticlePoolData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&poolType);
   // A kind the pool does not know draws as the normal one.
   if (poolType != TwoPass)
      poolType = Normal;
}

// ---- zphParticlePool -------------------------------------------------------------------------------

zphParticlePool::zphParticlePool()
{
   mNetFlags = IsGhost;
   mTypeMask |= StaticObjectType;
}

zphParticlePool::~zphParticlePool()
{
   for (ParticleEmitter* emitter : mEmitters)
      emitter->setParticlePool(nullptr);
   leaveChoreographer();
   if (mPoolData && mPoolData->isTempClone())
      delete mPoolData;
}

bool zphParticlePool::onNewDataBlock(GameBaseData* dataBlock)
{
   zphParticlePoolData* poolData = dynamic_cast<zphParticlePoolData*>(dataBlock);
   if (!poolData || !Parent::onNewDataBlock(dataBlock))
      return false;
   mPoolData = poolData;
   return true;
}

void zphParticlePool::addEmitter(ParticleEmitter* emitter)
{
   if (mPoolData && mPoolData->poolType == zphParticlePoolData::TwoPass)
      emitter->setLightingActive(false);
   mEmitters.push_back(emitter);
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
   if (mChoreographer)
      mChoreographer->removeParticlePool(this);
   mChoreographer = nullptr;
}

void zphParticlePool::updateBox(ParticleEmitter* emitter)
{
   const Box3F& box = emitter->getObjBox();
   if (!mBoxSet)
      mObjectBox = box;
   else
   {
      mObjectBox.min.setMin(box.min);
      mObjectBox.max.setMax(box.max);
   }
   mBoxSet = true;
   resetWorldBox();
}

void zphParticlePool::lowerSortPriority(U8 priority)
{
   if (S8(mSortPriority) > S8(priority))
      mSortPriority = priority;
}
