// Feeds arbitrary bytes (after a first byte that picks DecalData or fxDecalData) as the network
// form of a decal datablock to its unpack and a client's preload, then lays decals of it in both
// managers and ages them over a few drawings. Whatever arrives, the half sizes of a datablock
// the preload accepts are finite and not negative, and every decal kept has finite corners and
// an alpha a byte can take.
#include "fuzzDataBlock.h"
#include "platform/platform.h"
#include "sim/decalManager.h"
#include "sim/fxDecalManager.h"
#include <cmath>

namespace
{
template <class Record> void checkDecals(const Vector<Record*>& decals)
{
   for (const Record* decal : decals)
      for (const Point3F& corner : decal->corners)
         if (!std::isfinite(corner.x) || !std::isfinite(corner.y) || !std::isfinite(corner.z) ||
             !(decal->alpha >= 0.0f && decal->alpha <= 1.0f))
            __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   if (size < 1)
      return 0;
   DecalDataBase* dataBlock = data[0] % 2 == 0 ? static_cast<DecalDataBase*>(new DecalData)
                                               : static_cast<DecalDataBase*>(new fxDecalData);
   // A datablock the client's preload refuses (a field that is still not finite among them) is
   // never used: only what it accepts is laid.
   if (!unpackAndPreloadFuzzed(*dataBlock, data + 1, size - 1))
   {
      delete dataBlock;
      return 0;
   }
   if (!std::isfinite(dataBlock->sizeX) || !std::isfinite(dataBlock->sizeY) || dataBlock->sizeX < 0.0f ||
       dataBlock->sizeY < 0.0f)
      __builtin_trap();
   {
      DecalManager decals;
      fxDecalManager effects;
      decals.addDecal(Point3F(1, 2, 3), Point3F(0, 0, 1), dataBlock);
      decals.addDecal(Point3F(1, 2, 3), Point3F(0, 1, 0), Point3F(0.6f, 0, 0.8f), Point3F(1, 2, 1), dataBlock);
      effects.addDecal(Point3F(1, 2, 3), Point3F(0, 1, 0), Point3F(0, 0, 1), Point3F(2, 1, 1), dataBlock);
      for (U32 drawing = 0; drawing < 4; drawing++)
      {
         Platform::advanceTime(700);
         decals.ageDecals();
         effects.ageDecals();
         checkDecals(decals.getDecals());
         checkDecals(effects.getDecals());
      }
   }
   delete dataBlock;
   return 0;
}
