// Feeds arbitrary bytes as the network form of a debris datablock to its unpack, then its
// registration (the links resolved by id, the validation table) and a client's preload (the
// shape). Whatever arrives, a piece made of it flies with finite values: a lifetime of 0 to
// 1000 s with a variance no larger, 0 to 10000 bounces with a variance no larger, friction and
// elasticity within 10, finite spins, a launch speed within 10000, finite gravity and caps.
#include "fuzzGhostUpdate.h"
#include "fuzzDataBlock.h"
#include "game/fx/debris.h"
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Ids 3 to 5: a particle, its emitter and an explosion.
   startFuzzWorld("datablock ParticleData(FuzzSoot) { lifetimeMS = 100; };"
                  "datablock ParticleEmitterData(FuzzSmoke) { particles = \"FuzzSoot\"; };"
                  "datablock ExplosionData(FuzzPop) { lifetimeMS = 100; };");
   DebrisData* debris = new DebrisData;
   unpackFuzzedDataBlock(*debris, data, size);
   if (!debris->registerObject())
      __builtin_trap();
   const DebrisData& d = *debris;
   if (!(d.lifetime >= 0.0f && d.lifetime <= 1000.0f) || !(d.lifetimeVariance >= 0.0f && d.lifetimeVariance <= d.lifetime))
      __builtin_trap();
   if (d.numBounces < 0 || d.numBounces > 10000 || d.bounceVariance < 0 || d.bounceVariance > d.numBounces)
      __builtin_trap();
   if (!(d.friction >= -10.0f && d.friction <= 10.0f) || !(d.elasticity >= -10.0f && d.elasticity <= 10.0f))
      __builtin_trap();
   if (!std::isfinite(d.minSpinSpeed) || !std::isfinite(d.maxSpinSpeed) || !(std::fabs(d.velocity) <= 10000.0f) ||
       !std::isfinite(d.velocityVariance) || !std::isfinite(d.gravModifier) || !std::isfinite(d.terminalVelocity) ||
       !std::isfinite(d.baseRadius))
      __builtin_trap();
   char error[256] = "";
   debris->preload(false, error);
   debris->deleteObject();
   return 0;
}
