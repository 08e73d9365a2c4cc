// Feeds arbitrary bytes, as a hostile server or a demo could send them, to the ghost of a
// script-made magic missile: its update, then a few ticks and frames. An accepted update leaves
// a finite position and velocity; nothing it reads names a choreographer without a connection.
#include "fuzzGhostUpdate.h"
#include "zph/zephrane.h"
#include "zph/zphMagicMissile.h"
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static bool sKit = false;
   if (!sKit)
   {
      startFuzzWorld("datablock zphMagicMissileData(FuzzMissile) { lifetime = 320; isGuided = true; precision = 50;"
                     " wiggleAxis = \"0 0 1\"; wiggleMagnitudes = \"0.5\"; wiggleSpeeds = \"3\"; };");
      initEffectsKit();
      sKit = true;
   }
   zphMagicMissile* ghost = readFuzzedGhost<zphMagicMissile>(data, size);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      const Point3F& position = ghost->getCurrPosition();
      const Point3F velocity = ghost->getVelocity();
      if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
          !std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z))
         __builtin_trap();
      if (ghost->getDataBlock())
         for (int frame = 0; frame < 4; frame++)
         {
            ghost->processTick(nullptr);
            ghost->interpolateBetweenTicks(0.5f);
         }
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
