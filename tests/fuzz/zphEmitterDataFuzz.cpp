// Feeds arbitrary bytes as the network form of one of the kit's emitter datablocks (the plain
// base, vector, cone, path and disc kinds, picked by the first byte) or of the particle pool
// datablock, to its unpack, registration and a client's preload, in a world with a particle
// datablock and two path datablocks its ids may name. A kept emitter datablock then makes its
// emitter, which emits from a turned transform and advances. Whatever arrives: at most 255 path
// ids, a path origin of 0 to 3, one particle per path and ejection, finite particle positions.
#include "fuzzDataBlock.h"
#include "math/mQuat.h"
#include "zph/ce/zphParticleEmitter.h"
#include "zph/zphParticlePool.h"
#include <cmath>

namespace
{
void startWorld()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   fuzzSimSetup();
   Con::evaluate("datablock ParticleData(FuzzMote) { lifetimeMS = 200; lifetimeVarianceMS = 50; };"
                 "datablock zphPathData(FuzzLine) { points = \"0 0 0 4 0 0\"; };"
                 "datablock zphPathData(FuzzRise) { points = \"0 0 0 0 0 3 1 1 1\"; concentric = true; };"
                 "new SimGroup(ClientMissionCleanup);");
}

/// The datablock of the kind and an emitter able to take it.
zphParticleEmitterData* makeKind(U8 selector, zphParticleEmitter*& emitter)
{
   switch (selector)
   {
   case 1: emitter = new zphParticleEmitterVector; return new zphParticleEmitterVectorData;
   case 2: emitter = new zphParticleEmitterCone; return new zphParticleEmitterConeData;
   case 3: emitter = new zphParticleEmitterPath; return new zphParticleEmitterPathData;
   case 4: emitter = new zphParticleEmitterDisc; return new zphParticleEmitterDiscData;
   default: emitter = new zphParticleEmitter; return new zphParticleEmitterData;
   }
}

void runPool(const uint8_t* data, size_t size)
{
   zphParticlePoolData* pool = new zphParticlePoolData;
   unpackFuzzedDataBlock(*pool, data, size);
   if (pool->registerObject())
   {
      char error[256] = "";
      pool->preload(false, error);
      pool->deleteObject();
   }
   else
      delete pool;
}

void runEmitter(U8 selector, const uint8_t* data, size_t size)
{
   zphParticleEmitter* emitter = nullptr;
   zphParticleEmitterData* dataBlock = makeKind(selector, emitter);
   unpackFuzzedDataBlock(*dataBlock, data, size);
   if (dataBlock->transformPaths.ids.size() > zphPathList::MaxIds)
      __builtin_trap();
   if (zphParticleEmitterPathData* pathData = dynamic_cast<zphParticleEmitterPathData*>(dataBlock))
      if (pathData->emissionPaths.ids.size() > zphPathList::MaxIds || pathData->pathOrigin < 0 ||
          pathData->pathOrigin > zphParticleEmitterPathData::OriginTangent)
         __builtin_trap();
   char error[256] = "";
   if (!dataBlock->registerObject() || !dataBlock->preload(false, error))
   {
      delete emitter;
      if (dataBlock->isProperlyAdded())
         dataBlock->deleteObject();
      else
         delete dataBlock;
      return;
   }
   if (zphParticleEmitterPathData* pathData = dynamic_cast<zphParticleEmitterPathData*>(dataBlock))
      if (pathData->emissionSourceCount != pathData->emissionPaths.paths.size())
         __builtin_trap();
   if (emitter->onNewDataBlock(dataBlock) && emitter->registerObject())
   {
      MatrixF transform;
      AngAxisF(Point3F(0.3f, -0.5f, 0.8f), 1.1f).setMatrix(&transform);
      transform.setPosition(Point3F(1, 2, 3));
      emitter->setFadeAmount(0.5f);
      emitter->emitParticlesWithTransform(transform, Point3F(1, 2, 3), Point3F(0, 0, 1), 100);
      emitter->advanceTime(0.05f);
      emitter->emitParticlesWithTransform(transform, Point3F(2, 2, 3), Point3F(0, 0, 1), 50);
      for (const Particle* p = emitter->getLiveParticles(); p; p = p->next)
         if (!std::isfinite(p->position.x) || !std::isfinite(p->position.y) || !std::isfinite(p->position.z))
            __builtin_trap();
      emitter->deleteObject();
   }
   else
      delete emitter;
   dataBlock->deleteObject();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startWorld();
   if (size == 0)
      return 0;
   const U8 selector = data[0];
   if (selector % 6 == 5)
      runPool(data + 1, size - 1);
   else
      runEmitter(selector % 6, data + 1, size - 1);
   return 0;
}
