// Feeds arbitrary bytes, as a hostile server could send them, to the ghost update of a light
// object: the fx light's part, then the colour attenuation and the emitter's and mount's ghost
// indices. An accepted read leaves a finite placement, indices inside their field, and the light
// it then hands the light manager (its mount and emitter unresolved without a connection) finite.
#include "fuzzGhostUpdate.h"
#include "lightingSystem/qfLightObject.h"
#include "lightingSystem/qfLightingModel.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Id 3 is a static spot light that animates everything, id 4 a datablock of another class.
   startFuzzWorld("datablock qfLightObjectData(FuzzLamp) { StaticLight = true; SpotLight = true; SpotAngle = 40;"
                  " AnimColour = true; AnimBrightness = true; AnimRadius = true; AnimOffsets = true;"
                  " OffsetKeys = \"AZMza\"; LightingModelName = \"Near Linear\"; };"
                  "datablock ShapeBaseData(FuzzOther) { category = \"fuzz\"; };");
   qfLightingModelManager::registerModels();
   qfLightObject* ghost = readFuzzedGhost<qfLightObject>(data, size);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      if (!isFiniteMatrix(ghost->getTransform()) || ghost->getEmitterGhostIndex() >= 4096 ||
          ghost->getMountGhostIndex() >= 4096)
         std::abort();
      LightManager manager;
      ghost->registerLights(&manager, false);
      for (const LightRecord* light : manager.getLights())
         if (!std::isfinite(light->position.x) || !std::isfinite(light->radius) ||
             !std::isfinite(light->colour.red) || !std::isfinite(light->spotPlane.d))
            std::abort();
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
