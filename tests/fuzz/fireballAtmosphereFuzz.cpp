// Feeds arbitrary bytes, as a hostile server could send them, to the fireball atmosphere: a
// first byte that is even picks its datablock's network form (unpack, then registration, which
// resolves the fireball by id); an odd one picks the atmosphere's ghost update, after which the
// ghost counts out a few frames of launches (none without a connection). A fireball resolved
// is a debris datablock; an accepted update leaves a finite drop direction and timer.
#include "fuzzGhostUpdate.h"
#include "fuzzDataBlock.h"
#include "game/fx/debris.h"
#include "game/fx/fireballAtmosphere.h"
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Id 3 is a debris datablock, 4 an atmosphere's, 5 one of another class.
   startFuzzWorld("datablock DebrisData(FuzzFireball) { lifetime = 1; };"
                  "datablock FireballAtmosphereData(FuzzSky) { fireball = FuzzFireball; };"
                  "datablock ExplosionData(FuzzPop) { lifetimeMS = 100; };");
   if (size < 1)
      return 0;
   if (data[0] % 2 == 0)
   {
      FireballAtmosphereData* sky = new FireballAtmosphereData;
      unpackFuzzedDataBlock(*sky, data + 1, size - 1);
      if (!sky->registerObject())
         __builtin_trap();
      if (sky->fireball && !dynamic_cast<DebrisData*>(static_cast<SimObject*>(sky->fireball)))
         __builtin_trap();
      sky->deleteObject();
      return 0;
   }
   FireballAtmosphere* ghost = readFuzzedGhost<FireballAtmosphere>(data + 1, size - 1);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      for (U32 frame = 0; frame < 8; frame++)
         ghost->advanceTime(0.032f);
      const Point3F& dir = ghost->getDropDir();
      if (!std::isfinite(dir.x) || !std::isfinite(dir.y) || !std::isfinite(dir.z) ||
          !std::isfinite(ghost->getTimer()))
         __builtin_trap();
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
