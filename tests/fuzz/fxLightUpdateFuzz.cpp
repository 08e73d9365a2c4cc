// Feeds arbitrary bytes, as a hostile server could send them, to the ghost update of an animated
// light: the game base's part, then the transform, the switch and the icon size. An accepted
// read leaves a finite placement, and the light it then hands the light manager is finite.
#include "fuzzGhostUpdate.h"
#include "game/fx/fxLight.h"
#include "lightingSystem/lightManager.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Id 3 is an animated light's datablock that animates everything; id 4 one of another class.
   startFuzzWorld("datablock fxLightData(FuzzLamp) { AnimColour = true; AnimBrightness = true; AnimRadius = true;"
                  " AnimOffsets = true; AnimRotation = true; OffsetKeys = \"AZMza\"; };"
                  "datablock ShapeBaseData(FuzzOther) { category = \"fuzz\"; };");
   fxLight* ghost = readFuzzedGhost<fxLight>(data, size);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      if (!isFiniteMatrix(ghost->getTransform()))
         std::abort();
      LightManager manager;
      ghost->registerLights(&manager, false);
      for (const LightRecord* light : manager.getLights())
         if (!std::isfinite(light->position.x) || !std::isfinite(light->position.y) ||
             !std::isfinite(light->position.z) || !std::isfinite(light->radius))
            std::abort();
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
