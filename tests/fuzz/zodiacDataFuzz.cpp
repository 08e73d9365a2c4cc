// Feeds arbitrary bytes as the network form of the zodiac datablocks: the first byte picks the
// ground zodiac or the zodiac plane, the rest goes to its unpack and a client's preload. A
// datablock the preload accepts holds a flags word its fields mirror, a blend the table names
// and, for a plane, a facing the table names.
#include "fuzzGhostUpdate.h"
#include "fuzzDataBlock.h"
#include "zph/ce/zphZodiac.h"
#include "zph/ce/zphZodiacPlane.h"
#include "zph/zephrane.h"

namespace
{
void check(bool condition)
{
   if (!condition)
      __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static bool sKit = false;
   if (!sKit)
   {
      startFuzzWorld("");
      initEffectsKit();
      sKit = true;
   }
   if (size == 0)
      return 0;
   if (data[0] % 2 == 0)
   {
      zphZodiacData zodiac;
      if (unpackAndPreloadFuzzed(zodiac, data + 1, size - 1))
      {
         check(zodiac.blend >= 0 && zodiac.blend <= zphZodiacData::BlendSubtractive);
         check((zodiac.getFlags() & ~U32(zphZodiacData::KnownBits)) == 0);
         const U32 flags = zodiac.getFlags();
         zodiac.fieldsToFlags();
         check(zodiac.getFlags() == flags);
      }
   }
   else
   {
      zphZodiacPlaneData plane;
      if (unpackAndPreloadFuzzed(plane, data + 1, size - 1))
      {
         check(plane.faceDir >= zphZodiacPlaneData::FaceUp && plane.faceDir <= zphZodiacPlaneData::FaceLeft);
         check(plane.blend >= 0 && plane.blend <= 2);
      }
   }
   return 0;
}
