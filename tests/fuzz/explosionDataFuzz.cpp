// Feeds arbitrary bytes as the network form of an explosion datablock to its unpack, then its
// registration (the links resolved by id, the repairs) and a client's preload (the walk over
// its links and the shape). Whatever arrives, the repaired values are the ones an explosion
// can play: finite, its scale at least 0.01, its play speed at least 0.05, its delay and life
// with variances no larger than themselves, at most 1000 pieces of debris, ordered angles; a
// resolved link is of its class; a walk that reaches a datablock that loops on itself ends.
#include "fuzzGhostUpdate.h"
#include "fuzzDataBlock.h"
#include "game/fx/debris.h"
#include "game/fx/explosion.h"
#include "game/fx/particleEmitter.h"
#include <cmath>

namespace
{
bool finite(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Ids 3 to 7: a particle, its emitter, a piece of debris that explodes, and an explosion
   // whose sub-explosion is itself.
   startFuzzWorld("datablock ParticleData(FuzzSoot) { lifetimeMS = 100; };"
                  "datablock ParticleEmitterData(FuzzSmoke) { particles = \"FuzzSoot\"; };"
                  "datablock DebrisData(FuzzShard) { lifetime = 1; };"
                  "datablock ExplosionData(FuzzLoop) { lifetimeMS = 100; debris = FuzzShard; };"
                  "FuzzLoop.subExplosion[0] = FuzzLoop; FuzzShard.explosion = FuzzLoop;");
   ExplosionData* explosion = new ExplosionData;
   unpackFuzzedDataBlock(*explosion, data, size);
   if (!explosion->registerObject())
      __builtin_trap();
   const ExplosionData& e = *explosion;
   if (!std::isfinite(e.particleRadius) || !(e.offset >= 0.0f) || !std::isfinite(e.offset) ||
       !finite(e.camShakeFreq) || !finite(e.camShakeAmp) || !std::isfinite(e.camShakeDuration) ||
       !std::isfinite(e.camShakeRadius) || !std::isfinite(e.camShakeFalloff))
      __builtin_trap();
   if (!finite(e.explosionScale) || e.explosionScale.x < 0.01f || e.explosionScale.y < 0.01f ||
       e.explosionScale.z < 0.01f || !(e.playSpeed >= 0.05f))
      __builtin_trap();
   if (e.lifetimeMS < 1 || e.lifetimeVariance < 0 || e.lifetimeVariance > e.lifetimeMS || e.delayMS < 0 ||
       e.delayVariance < 0 || e.delayVariance > e.delayMS)
      __builtin_trap();
   if (e.debrisNum > ExplosionData::MaxDebris || e.debrisNumVariance < 0 || e.debrisNumVariance > ExplosionData::MaxDebris ||
       e.debrisThetaMin > e.debrisThetaMax || e.debrisPhiMin > e.debrisPhiMax || !(e.debrisVelocity >= 0.1f))
      __builtin_trap();
   for (const ExplosionData* sub : e.explosionList)
      if (sub && !dynamic_cast<const ExplosionData*>(static_cast<const SimObject*>(sub)))
         __builtin_trap();
   char error[256] = "";
   explosion->preload(false, error);
   if (explosion->isRefused())
      __builtin_trap(); // nothing leads back to a datablock made here
   explosion->deleteObject();
   return 0;
}
