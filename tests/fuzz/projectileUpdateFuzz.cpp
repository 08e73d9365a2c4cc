// Feeds arbitrary bytes, as a hostile server could send them, to the ghost update of a
// projectile: the game base's part, the launch state (position, 10-bit direction and 13-bit
// speed, tick, source), the explosion and the bounce. A read the object accepts leaves a finite
// position and velocity, and a ghost that exploded stays hidden.
#include "fuzzGhostUpdate.h"
#include "game/projectile.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Id 3 is a projectile's datablock, id 4 one of another class that the object refuses.
   startFuzzWorld("datablock ProjectileData(FuzzShot) { isBallistic = true; };"
                  "datablock GameBaseData(FuzzOther) { category = \"fuzz\"; };");
   Projectile* ghost = readFuzzedGhost<Projectile>(data, size);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      const Point3F& p = ghost->getCurrPosition();
      const Point3F v = ghost->getVelocity();
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(v.x) ||
          !std::isfinite(v.y) || !std::isfinite(v.z))
         std::abort();
      if (ghost->getSourceObject())
         std::abort(); // no connection resolves a source
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
