// Feeds arbitrary bytes as the network form of an emitter datablock to its unpack, its
// registration checks and a client's preload, in a world with two particle datablocks its ids
// may name; a datablock that is kept then makes an emitter that emits and advances. Whatever
// arrives: at most 256 particle kinds, at most 4,096 initial records, a period of at least
// 1 ms, finite speeds and angles, blend factors from the two tables, and emission that ends.
#include "fuzzDataBlock.h"
#include "game/fx/particleEmitter.h"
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
                 "datablock ParticleData(FuzzSpark) { useInvAlpha = true; animateTexture = true; };"
                 "new SimGroup(ClientMissionCleanup);");
}

bool factorKnown(S32 factor)
{
   return factor == ParticleEmitterData::BlendFactorUnset || factor == 0 || factor == 1 ||
          (factor >= 0x300 && factor <= 0x308);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startWorld();
   ParticleEmitterData* dataBlock = new ParticleEmitterData;
   unpackFuzzedDataBlock(*dataBlock, data, size);
   if (dataBlock->dataBlockIds.size() > U32(ParticleEmitterData::MaxParticleKinds) ||
       !factorKnown(dataBlock->srcBlendFactor) || !factorKnown(dataBlock->dstBlendFactor))
      __builtin_trap();
   if (!dataBlock->registerObject())
   {
      delete dataBlock;
      return 0;
   }
   char error[256] = "";
   if (dataBlock->preload(false, error))
   {
      if (dataBlock->ejectionPeriodMS < 1 || dataBlock->initialParticleCount > 4096 ||
          dataBlock->particleDataBlocks.empty() || !std::isfinite(dataBlock->ejectionVelocity) ||
          !std::isfinite(dataBlock->thetaMax) || dataBlock->thetaMin > dataBlock->thetaMax)
         __builtin_trap();
      ParticleEmitter* emitter = new ParticleEmitter;
      if (emitter->onNewDataBlock(dataBlock) && emitter->registerObject())
      {
         emitter->emitParticlesAlong(Point3F(0, 0, 0), Point3F(1, 2, 3), Point3F(0, 0, 1), Point3F(0, 0, 1), 200);
         emitter->emitParticleBurst(Point3F(0, 0, 0), Point3F(0, 1, 0), 1.0f, Point3F(0, 0, 0), 20);
         emitter->advanceTime(0.1f);
         for (const Particle* p = emitter->getLiveParticles(); p; p = p->next)
            if (!std::isfinite(p->position.x) || !std::isfinite(p->position.z))
               __builtin_trap();
         emitter->deleteObject();
      }
      else
         delete emitter;
   }
   dataBlock->deleteObject();
   return 0;
}
