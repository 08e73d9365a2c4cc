// The particle emitter adapter.
#include "zph/ea/zphEA_ParticleEmitter.h"

#include "game/fx/particle.h"
#include "zph/ce/zphParticleEmitter.h"
#include "zph/zphParticlePool.h"

// Starts a particle emitter of the class that fits the datablock, feeds it while the effect is in
// scope, then lets it go. ea_start chains the steps: substitutedData picks the shared datablock or
// a per-effect copy, makeEmitter builds the emitter around it, and findOrMakePool supplies a pool
// shared through the choreographer. Ownership moves along that chain, so each failure path frees
// just what has not been passed on yet. After ea_finish the emitter outlives the adapter, which is
// why its links back to the effect are cut there.
IMPLEMENT_CONOBJECT(zphEA_ParticleEmitter);

namespace
{
/// A per-effect copy of the datablock's exact kind with its statements evaluated, or null
/// when the kind is none of the five.
ParticleEmitterData* copyEmitterData(ParticleEmitterData* data, zphChoreographer* owner, S32 index)
{
   // Exact classes are compared, not base classes: a further derived datablock yields null instead
   // of a copy cut down to its base.
   const AbstractClassRep* kind = data->getClassRep();
   ParticleEmitterData* copy = nullptr;
   if (kind == ParticleEmitterData::getStaticClassRep())
      copy = new ParticleEmitterData(*data, true);
   else if (kind == zphParticleEmitterVectorData::getStaticClassRep())
      copy = new zphParticleEmitterVectorData(*static_cast<zphParticleEmitterVectorData*>(data), true);
   else if (kind == zphParticleEmitterConeData::getStaticClassRep())
      copy = new zphParticleEmitterConeData(*static_cast<zphParticleEmitterConeData*>(data), true);
   else if (kind == zphParticleEmitterPathData::getStaticClassRep())
      copy = new zphParticleEmitterPathData(*static_cast<zphParticleEmitterPathData*>(data), true);
   else if (kind == zphParticleEmitterDiscData::getStaticClassRep())
      copy = new zphParticleEmitterDiscData(*static_cast<zphParticleEmitterDiscData*>(data), true);
   // Called on the original, which holds the statements; the results are written into the copy.
   if (copy)
      data->performSubstitutions(copy, owner, index);
   return copy;
}
} // namespace

bool zphEA_ParticleEmitter::acceptsDataBlock(const SimDataBlock* effect)
{
   if (!effect)
      return false;
   const AbstractClassRep* kind = effect->getClassRep();
   // These are the same kinds that copyEmitterData and makeEmitter tell apart. A kind added here
   // alone would be played by a plain ParticleEmitter and could not be copied.
   return kind == ParticleEmitterData::getStaticClassRep() ||
          kind == zphParticleEmitterVectorData::getStaticClassRep() ||
          kind == zphParticleEmitterConeData::getStaticClassRep() ||
          kind == zphParticleEmitterPathData::getStaticClassRep() ||
          kind == zphParticleEmitterDiscData::getStaticClassRep();
}

zphEA_ParticleEmitter::~zphEA_ParticleEmitter()
{
   // Never deleted at once: its particles die out first.
   if (ParticleEmitter* emitter = mEmitter)
      emitter->setDeleteWhenEmpty();
}

void zphEA_ParticleEmitter::ea_set_datablock(SimDataBlock* effect)
{
   // A refused datablock is stored as null, and ea_start then reports it.
   mData = acceptsDataBlock(effect) ? static_cast<ParticleEmitterData*>(effect) : nullptr;
}

// Statements in a particle datablock alone also force a copy of the emitter datablock, because its
// list has to point at the particle copies. With statements in just the second of three particles,
// the emitter datablock and that particle are copied, and the other two entries stay shared.
ParticleEmitterData* zphEA_ParticleEmitter::substitutedData()
{
   bool particleStatements = false;
   for (ParticleData* particle : mData->particleDataBlocks)
      particleStatements = particleStatements || (particle && particle->getSubstitutionCount() > 0);
   if (mData->getSubstitutionCount() == 0 && !particleStatements)
      return mData;
   ParticleEmitterData* copy = copyEmitterData(mData, mChoreographer, mGroupIndex);
   if (!copy || !particleStatements)
      return copy;
   // Taken by reference so that the entry in the copy's own list is replaced; null entries and
   // particles without statements stay as they are.
   for (ParticleData*& particle : copy->particleDataBlocks)
      if (particle && particle->getSubstitutionCount() > 0)
      {
         ParticleData* particleCopy = new ParticleData(*particle, true);
         particle->performSubstitutions(particleCopy, mChoreographer, mGroupIndex);
         particle = particleCopy;
      }
   return copy;
}

ParticleEmitter* zphEA_ParticleEmitter::makeEmitter(ParticleEmitterData* data)
{
   const AbstractClassRep* kind = data->getClassRep();
   ParticleEmitter* emitter = nullptr;
   zphParticleEmitter* kitEmitter = nullptr;
   if (kind == zphParticleEmitterVectorData::getStaticClassRep())
      emitter = kitEmitter = new zphParticleEmitterVector;
   else if (kind == zphParticleEmitterConeData::getStaticClassRep())
      emitter = kitEmitter = new zphParticleEmitterCone;
   else if (kind == zphParticleEmitterPathData::getStaticClassRep())
      emitter = kitEmitter = new zphParticleEmitterPath;
   else if (kind == zphParticleEmitterDiscData::getStaticClassRep())
      emitter = kitEmitter = new zphParticleEmitterDisc;
   else
      emitter = new ParticleEmitter;
   // Only the kit emitters take an owner for substitution; a plain ParticleEmitter leaves
   // kitEmitter null.
   if (kitEmitter)
      kitEmitter->setSubstitutionOwner(mChoreographer);
   if (emitter->onNewDataBlock(data))
      return emitter;
   // Has to be read before the emitter is deleted. It tells whether the emitter had already taken
   // the datablock and frees it with itself, in which case a second delete below would be wrong.
   const bool owned = emitter->ownsDataBlock();
   delete emitter;
   // Only a per-effect copy is freed here; a shared datablock is never a temporary clone.
   if (!owned && data->isTempClone())
      delete data;
   return nullptr;
}

zphParticlePool* zphEA_ParticleEmitter::findOrMakePool(ParticleEmitterData* data)
{
   // Emitters of one choreographer with the same pool datablock and index share one pool.
   if (zphParticlePool* pool = mChoreographer->findParticlePool(data->poolData, data->poolIndex))
      return pool;
   zphParticlePoolData* poolData = data->poolData;
   if (poolData->getSubstitutionCount() > 0)
   {
      zphParticlePoolData* copy = new zphParticlePoolData(*poolData, true);
      poolData->performSubstitutions(copy, mChoreographer, mGroupIndex);
      poolData = copy;
   }
   zphParticlePool* pool = new zphParticlePool;
   if (!pool->setDataBlock(poolData))
   {
      if (poolData->isTempClone())
         delete poolData;
      // Null marks the refusal for the test below, so both failures end in the same report and
      // deletion.
      poolData = nullptr;
   }
   // The key is the shared pool datablock from the emitter datablock, not the substituted copy.
   // Keyed by the copy, the pool would not be found by the next emitter that asks for the same
   // pair.
   pool->setKey(data->poolData, data->poolIndex);
   if (!poolData || !pool->registerObject())
   {
      Con::errorf("zphEA_ParticleEmitter::ea_start() -- Failed to register Particle Pool.");
      delete pool;
      return nullptr;
   }
   pool->setChoreographer(mChoreographer);
   mChoreographer->addParticlePool(pool);
   return pool;
}

bool zphEA_ParticleEmitter::ea_start()
{
   if (!mData)
   {
      zphEA_ReportMissingData(getClassName());
      return false;
   }
   ParticleEmitterData* data = substitutedData();
   ParticleEmitter* emitter = data ? makeEmitter(data) : nullptr;
   if (!emitter)
   {
      zphEA_ReportMissingData(getClassName());
      return false;
   }
   zphParticlePool* pool = nullptr;
   bool poolIsNew = false;
   if (data->poolData && mChoreographer)
   {
      // Asked before findOrMakePool, since afterwards the pool is found whether it was there or
      // has just been made.
      poolIsNew = !mChoreographer->findParticlePool(data->poolData, data->poolIndex);
      pool = findOrMakePool(data);
      // A pool that could not be made does not stop the effect: the emitter is started with a null
      // pool.
      poolIsNew = poolIsNew && pool;
   }
   emitter->setParticlePool(pool);
   // A pointer that clears itself, so that the check after a failed registration does not touch a
   // pool already deleted along with the emitter.
   SimObjectPtr<zphParticlePool> madePool;
   if (poolIsNew)
      madePool = pool;
   if (!emitter->registerObject())
   {
      // The emitter deletes its own datablock copy with itself.
      delete emitter;
      Con::errorf("zphEA_ParticleEmitter::ea_start() -- effect failed to register.");
      // A pool made only for this emitter would stand empty and never be deleted.
      if (zphParticlePool* empty = madePool; empty && empty->getEmitters().empty())
         empty->deleteObject();
      return false;
   }
   // Stored only once registered, so the other methods never meet a half-made emitter.
   mEmitter = emitter;
   mUseForcedBox = mDataBlock && mDataBlock->forcedBBox.isValidBox();
   if (mDataBlock)
      emitter->setSortPriority(U8(mDataBlock->sortPriority));
   return true;
}

void zphEA_ParticleEmitter::setEmitterFade(ParticleEmitter* emitter, F32 fade)
{
   // Every emitter gets the fade factor; the extra fade amount exists only on kit emitters.
   emitter->setFadeFactor(fade);
   if (zphParticleEmitter* kitEmitter = dynamic_cast<zphParticleEmitter*>(emitter))
      kitEmitter->setFadeAmount(fade);
}

bool zphEA_ParticleEmitter::ea_update(F32 step)
{
   ParticleEmitter* emitter = mEmitter;
   // A missing emitter or an effect out of scope is no failure: the update emits nothing and the
   // effect runs on.
   if (!emitter || !isInScope())
      return true;
   const Point3F& position = getStoredUpdatedPosition();
   if (mUseForcedBox)
   {
      const Box3F& forced = mDataBlock->forcedBBox;
      // The forced box is relative to the effect: (-1,-1,-1) to (1,1,1) at position (10,0,5)
      // becomes (9,-1,4) to (11,1,6).
      emitter->setExternalBox(Box3F(forced.min + position, forced.max + position));
      // Set again so that the world box follows the new object box.
      emitter->setTransform(emitter->getTransform());
      // Without updateForcedBBox the box is placed once, at the first update in scope, and stays
      // there when the effect moves on.
      if (!mDataBlock->updateForcedBBox)
         mUseForcedBox = false;
   }
   if (isFadeChanging())
      setEmitterFade(emitter, getFade());
   // The step is passed in whole milliseconds with the fraction cut off: 0.0336 s becomes 33.
   emitter->emitParticlesWithTransform(getUpdatedTransform(), position, Point3F(0, 0, 0), U32(step * 1000.0f));
   return true;
}

void zphEA_ParticleEmitter::ea_finish(bool)
{
   if (Zephrane::isShutDown())
      return;
   ParticleEmitter* emitter = mEmitter;
   if (!emitter)
      return;
   // Sets the end value of the fade-out whatever fade the last update passed on, because no later
   // update will reach this emitter.
   if (getTiming().fadeOutTime > 0.0f)
      setEmitterFade(emitter, 0.0f);
   // The emitter lives on until its last particle is gone and may outlast the choreographer, so it
   // must not keep a pointer to it.
   if (zphParticleEmitter* kitEmitter = dynamic_cast<zphParticleEmitter*>(emitter))
      kitEmitter->setSubstitutionOwner(nullptr);
   emitter->setDeleteWhenEmpty();
   mEmitter = nullptr;
}
