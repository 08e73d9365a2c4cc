// The platform clock that feeds TimeEvents, and the platform's random numbers. The clock
// counts monotonic nanoseconds and carries the fraction of a millisecond that each posted
// event leaves over into the next one, so the posted milliseconds add up to the real time.
#include "math/mRandom.h"
#include "platform/gameInterface.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxWindow.h"
#include <cmath>
#include <ctime>

namespace
{
const F64 CounterFrequency = 1e9; ///< counts per second: nanoseconds

S64 readCounter()
{
   timespec now;
   clock_gettime(CLOCK_MONOTONIC, &now);
   return S64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct PlatformTimer
{
   S64 startCounter = readCounter();
   F64 carriedFraction = 0.0; ///< ms
};

PlatformTimer& timer()
{
   static PlatformTimer instance;
   return instance;
}
} // namespace

namespace Platform
{
void postTimeEvent()
{
   PlatformTimer& t = timer();
   const S64 current = readCounter();
   const F64 elapsed = F64(current - t.startCounter) * 1000.0 / CounterFrequency + t.carriedFraction;
   const U32 whole = U32(std::floor(F32(elapsed)));
   if (whole <= getTimeManagerProcessInterval())
      return;
   t.startCounter = current;
   t.carriedFraction = elapsed - F64(whole);
   TimeEvent event;
   event.elapsedTime = whole;
   if (Game)
      Game->postEvent(&event);
}

namespace
{
/// Seeded by the game's start-up; until then (programs without it) from a fixed seed, so it
/// takes nothing of the seed sequence.
MRandomLCG& platformGenerator()
{
   static MRandomLCG generator(1);
   return generator;
}
} // namespace

F32 getRandom()
{
   // Read as unsigned and scaled by 2^-31: [0, 1], the largest values giving exactly 1.
   return F32(F64(U32(platformGenerator().randI())) * (1.0 / 2147483648.0));
}

void seedRandom(S32 seed) { platformGenerator().setSeed(seed); }
} // namespace Platform
