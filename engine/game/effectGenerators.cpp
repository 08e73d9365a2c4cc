// The effect objects' generators and their start-up order.
#include "game/effectGenerators.h"
#include "platform/platformWindow.h"

namespace
{
const S32 FixedSeed = S32(0xDEADBEEFu);

/// Each starts from the fixed seed until create gives it its own; none takes a value of the
/// seed sequence on its own.
MRandomLCG sExplosion(FixedSeed);
MRandomLCG sSplash(FixedSeed);
MRandomLCG sLightning(FixedSeed);
MRandomLCG sWeatherLightning(FixedSeed);
} // namespace

namespace EffectGenerators
{
void create()
{
   MRandom::directionGenerator().setSeed(FixedSeed);
   sExplosion.setSeed(FixedSeed);
   sSplash.setSeed(FixedSeed);
   Platform::seedRandom(MRandom::nextGeneratedSeed());
   sLightning.setSeed(MRandom::nextGeneratedSeed());
   sWeatherLightning.setSeed(MRandom::nextGeneratedSeed());
}

MRandomLCG& explosion() { return sExplosion; }
MRandomLCG& splash() { return sSplash; }
MRandomLCG& lightning() { return sLightning; }
MRandomLCG& weatherLightning() { return sWeatherLightning; }
} // namespace EffectGenerators
