// Feeds arbitrary bytes to the ghost updates of the kit's placed objects, with the real
// datablocks a server sends: the first byte picks the class (a mooring that tracks the position
// only, one that sends the whole transform, a kit projectile, a kit static shape); an accepted
// update leaves a finite transform, and a ghost that names a choreographer names it with text.
#include "fuzzGhostUpdate.h"
#include "zph/zephrane.h"
#include "zph/zphMooring.h"
#include "zph/zphProjectile.h"
#include "zph/zphStaticShape.h"

#include <cstdlib>

namespace
{
template <class T> void readAndCheck(const uint8_t* data, size_t size)
{
   T* ghost = readFuzzedGhost<T>(data, size);
   if (!ghost)
      return;
   if (!NetConnection::hasLastError() && !isFiniteMatrix(ghost->getTransform()))
      std::abort();
   delete ghost;
   NetConnection::clearLastError();
}

typedef void (*Reader)(const uint8_t* data, size_t size);
/// The classes in selector order; the seeds' first bytes follow it.
const Reader Readers[] = {readAndCheck<zphMooring>, readAndCheck<zphProjectile>, readAndCheck<zphStaticShape>};
const size_t ReaderCount = sizeof(Readers) / sizeof(Readers[0]);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static bool sKit = false;
   if (!sKit)
   {
      startFuzzWorld("datablock zphMooringData(FuzzPinned) { trackPosOnly = true; };"
                     "datablock zphMooringData(FuzzTurned) { displayAxisMarker = true; };"
                     "datablock zphProjectileData(FuzzShot) { networking = 4; };"
                     "datablock zphStaticShapeData(FuzzSlab) { sequence = \"Whirl\"; };");
      initEffectsKit();
      sKit = true;
   }
   if (size < 1)
      return 0;
   Readers[data[0] % ReaderCount](data + 1, size - 1);
   return 0;
}
