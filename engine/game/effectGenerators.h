// The random generators of the effect objects, made once at start-up in a fixed order so every
// run of the program draws the same numbers: the random-direction generator of the math
// library, the explosion generator and the splash generator (each seeded 0xdeadbeef), then,
// with the next three seeds of the process-wide seed sequence (after the script's generator,
// which takes the first), the platform generator (Platform::getRandom, which the precipitation
// draws from), the lightning generator (its thunder choice) and the weather-lightning
// generator (everything of the weather lightning).
#pragma once

#include "math/mRandom.h"

namespace EffectGenerators
{
/// Seeds the six generators in their order; the start-up's step.
void create();

MRandomLCG& explosion();
MRandomLCG& splash();
MRandomLCG& lightning();
MRandomLCG& weatherLightning();
} // namespace EffectGenerators
