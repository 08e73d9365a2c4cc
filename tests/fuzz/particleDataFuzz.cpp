// Feeds arbitrary bytes as the network form of a particle datablock to its unpack, then the
// checks of its registration and a client's texture loading. Whatever arrives, a datablock the
// checks keep has finite motion values, a lifetime of at least 1 ms with a smaller variance,
// eight ordered key times, and a frame list and corner table within their limits; loading the
// textures of one they refuse (as a client does for a datablock re-sent in place) stays within
// the same limits.
#include "fuzzDataBlock.h"
#include "game/fx/particle.h"
#include <cmath>

namespace
{
bool finite(F32 v)
{
   return std::isfinite(v);
}

void checkTables(const ParticleData& p)
{
   if (p.numFrames < 0 || p.numFrames > S32(ParticleData::MaxFrames))
      __builtin_trap();
   if (p.animTexFrames.size() > U32(ParticleData::MaxFrames))
      __builtin_trap();
   if (p.animTexUVs && !p.hasUsableTiling())
      __builtin_trap();
   for (const U8 frame : p.animTexFrames)
      if (!p.hasUsableTiling() || frame >= U32(p.animTexTiling.x * p.animTexTiling.y))
         __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   ParticleData particle;
   unpackFuzzedDataBlock(particle, data, size);
   char error[256] = "";
   if (particle.validateFields())
   {
      if (!finite(particle.dragCoefficient) || !finite(particle.windCoefficient) ||
          !finite(particle.gravityCoefficient) || !finite(particle.constantAcceleration) ||
          !finite(particle.spinSpeed) || !finite(particle.spinBias) || !finite(particle.sizeBias) ||
          particle.dragCoefficient < 0.0f)
         __builtin_trap();
      if (particle.lifetimeMS < 1 || particle.lifetimeVarianceMS < 0 ||
          particle.lifetimeVarianceMS >= particle.lifetimeMS)
         __builtin_trap();
      for (U32 i = 1; i < ParticleData::KeyCount; i++)
         if (!(particle.times[i] >= particle.times[i - 1]) || !finite(particle.sizes[i]))
            __builtin_trap();
   }
   particle.loadTextures(error);
   checkTables(particle);
   return 0;
}
