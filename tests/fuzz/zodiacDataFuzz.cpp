// Feeds arbitrary bytes as the network form of the zodiac datablocks and the modifiers that go
// with them: the first byte picks the ground zodiac, the zodiac plane, one of the conform
// datablocks or one of the oscillation datablocks; the rest goes to its unpack and a client's
// preload. A datablock the preload accepts holds a flags word its fields mirror and enumerations
// their tables name.
#include "fuzzGhostUpdate.h"
#include "fuzzDataBlock.h"
#include "zph/ce/zphZodiac.h"
#include "zph/ce/zphZodiacPlane.h"
#include "zph/xm/zphXM_Conform.h"
#include "zph/xm/zphXM_Oscillate.h"
#include "zph/zephrane.h"

namespace
{
void check(bool condition)
{
   if (!condition)
      __builtin_trap();
}

template <class T> void fuzzKind(const uint8_t* data, size_t size)
{
   T dataBlock;
   unpackAndPreloadFuzzed(dataBlock, data, size);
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
   const uint8_t* rest = data + 1;
   const size_t restSize = size - 1;
   switch (data[0] % 10)
   {
      case 0:
      {
         zphZodiacData zodiac;
         if (unpackAndPreloadFuzzed(zodiac, rest, restSize))
         {
            check(zodiac.blend >= 0 && zodiac.blend <= zphZodiacData::BlendSubtractive);
            check((zodiac.getFlags() & ~U32(zphZodiacData::KnownBits)) == 0);
            const U32 flags = zodiac.getFlags();
            zodiac.fieldsToFlags();
            check(zodiac.getFlags() == flags);
         }
         break;
      }
      case 1:
      {
         zphZodiacPlaneData plane;
         if (unpackAndPreloadFuzzed(plane, rest, restSize))
         {
            check(plane.faceDir >= zphZodiacPlaneData::FaceUp && plane.faceDir <= zphZodiacPlaneData::FaceLeft);
            check(plane.blend >= 0 && plane.blend <= 2);
         }
         break;
      }
      case 2: fuzzKind<zphXM_AltitudeConformData>(rest, restSize); break;
      case 3: fuzzKind<zphXM_GroundConformData>(rest, restSize); break;
      case 4: fuzzKind<zphXM_HeightSamplerData>(rest, restSize); break;
      case 5: fuzzKind<zphXM_BoxAdaptData>(rest, restSize); break;
      case 6:
      {
         zphXM_BoxConformData box;
         if (unpackAndPreloadFuzzed(box, rest, restSize))
            check(box.boxAlignment >= zphXM_BoxConformData::PlusX && box.boxAlignment <= zphXM_BoxConformData::MinusZ);
         break;
      }
      case 7: fuzzKind<zphXM_BoxHeightOffsetData>(rest, restSize); break;
      case 8: fuzzKind<zphXM_OscillateData>(rest, restSize); break;
      default: fuzzKind<zphXM_OscillateZodiacColorData>(rest, restSize); break;
   }
   return 0;
}
