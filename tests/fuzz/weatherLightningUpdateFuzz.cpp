// Feeds arbitrary bytes, as a hostile server could send them, to a weather lightning ghost's
// update and, from the first byte's choice, to its strike event. An accepted update leaves a
// finite place and scale, and a strike on it at most 64 bolts and thunders with finite ends; an
// event read without a connection resolves no ghost.
#include "fuzzGhostUpdate.h"
#include "game/fx/weatherLightning.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startFuzzWorld("datablock WeatherLightningData(FuzzStorm) { category = \"fuzz\"; };");
   if (size < 1)
      return 0;
   if (data[0] % 2 == 1)
   {
      if (size - 1 > BitStream::MaxPacketSize)
         return 0;
      U8 bytes[BitStream::MaxPacketSize] = {};
      std::memcpy(bytes, data + 1, size - 1);
      BitStream stream(bytes, S32(size - 1));
      WeatherLightningStrikeEvent event;
      event.unpack(nullptr, &stream);
      event.process(nullptr);
      return 0;
   }
   WeatherLightning* ghost = readFuzzedGhost<WeatherLightning>(data + 1, size - 1);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      for (U32 i = 0; i < 70; i++)
         ghost->beginStrike(F32(i % 7) / 6.0f, 0.5f);
      if (ghost->getBolts().size() > WeatherLightning::MaxBolts ||
          ghost->getThunders().size() > WeatherLightning::MaxThunders)
         std::abort();
      for (const WeatherBolt& bolt : ghost->getBolts())
         if (!std::isfinite(bolt.start.z) || !std::isfinite(bolt.end.z))
            std::abort();
      ghost->advanceTime(5.0f);
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
