// Feeds arbitrary bytes as the network form of a light object's datablock to its unpack, then a
// client's preload. An accepted datablock holds only finite numbers, and a light made from it
// hands the light manager finite records for both kinds of frame.
#include "fuzzDataBlock.h"
#include "lightingSystem/qfLightObject.h"
#include "lightingSystem/qfLightingModel.h"
#include <cmath>

namespace
{
U32 sNow = 0;
U32 fuzzClock()
{
   return sNow;
}

bool finiteRecord(const LightRecord& light)
{
   const F32 values[] = {light.position.x,  light.position.y,  light.position.z,   light.direction.x,
                         light.direction.y, light.direction.z, light.colour.red,   light.colour.green,
                         light.colour.blue, light.radius,      light.spotAngle,    light.localAmbientAmount,
                         light.spotPlane.x, light.spotPlane.d, light.ambient.alpha};
   for (const F32 value : values)
      if (!std::isfinite(value))
         return false;
   return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   qfLightingModelManager::registerModels();
   fxLight::setTickClock(fuzzClock);
   qfLightObjectData dataBlock;
   if (!unpackAndPreloadFuzzed(dataBlock, data, size))
      return 0;
   if (dataBlock.firstNonFiniteField() || !std::isfinite(dataBlock.radius))
      __builtin_trap();
   qfLightObject light;
   if (!light.onNewDataBlock(&dataBlock))
      return 0;
   for (const bool lightingScene : {false, true})
   {
      sNow += 40;
      LightManager manager;
      light.registerLights(&manager, lightingScene);
      for (const LightRecord* record : manager.getLights())
      {
         if (!finiteRecord(*record))
            __builtin_trap();
         // Whatever name arrived, a model is found.
         if (!qfLightingModelManager::getModel(record->lightingModelName))
            __builtin_trap();
      }
   }
   return 0;
}
