// Feeds arbitrary bytes as the network form of a splash datablock to its unpack and a client's
// preload (the links, the textures, the ranges), then lets a splash of it emit rings for a few
// frames. Whatever arrives, the values are ones a splash can play (finite, 2 to 1000 segments,
// ejectionFreq above 0 and at most 1000, ringLifetime 0 to 60 s), a splash never holds more
// than its 1000 rings, and the rings of the first frame have finite points.
#include "fuzzGhostUpdate.h"
#include "fuzzDataBlock.h"
#include "game/fx/splash.h"
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Ids 3 to 5: a particle, its emitter and an explosion.
   startFuzzWorld("datablock ParticleData(FuzzSoot) { lifetimeMS = 100; };"
                  "datablock ParticleEmitterData(FuzzSmoke) { particles = \"FuzzSoot\"; };"
                  "datablock ExplosionData(FuzzPop) { lifetimeMS = 100; };");
   SplashData splash;
   unpackAndPreloadFuzzed(splash, data, size);
   if (splash.numSegments < 2 || splash.numSegments > 1000 || !(splash.ejectionFreq > 0.0f) ||
       splash.ejectionFreq > 1000.0f || !(splash.ringLifetime >= 0.0f) || splash.ringLifetime > 60.0f ||
       !std::isfinite(splash.velocity) || !std::isfinite(splash.startRadius) || !std::isfinite(splash.acceleration) ||
       !std::isfinite(splash.ejectionAngle) || !std::isfinite(splash.texFactor))
      __builtin_trap();
   Splash* effect = new Splash;
   if (!effect->onNewDataBlock(&splash))
      __builtin_trap();
   effect->advanceTime(0.032f);
   for (const SplashRing* ring : effect->getRings())
      for (const SplashRing::Point& point : ring->points)
         if (!std::isfinite(point.position.x) || !std::isfinite(point.position.z) || !std::isfinite(point.velocity.y))
            __builtin_trap();
   for (U32 frame = 0; frame < 4; frame++)
      effect->advanceTime(0.5f);
   if (effect->getRings().size() > U32(Splash::MaxLiveRings))
      __builtin_trap();
   delete effect;
   return 0;
}
