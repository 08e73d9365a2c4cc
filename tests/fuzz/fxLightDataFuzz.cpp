// Feeds arbitrary bytes as the network form of an animated light's datablock to its unpack, then
// a client's preload. An accepted datablock holds only finite numbers, and a light animated from
// it for a pause as long as the clock allows ends every step with finite values.
#include "fuzzDataBlock.h"
#include "game/fx/fxLight.h"
#include "lightingSystem/lightManager.h"
#include <cmath>

namespace
{
U32 sNow = 0;
U32 fuzzClock()
{
   return sNow;
}

bool finite(const ColorF& c)
{
   return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) && std::isfinite(c.alpha);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   fxLight::setTickClock(fuzzClock);
   fxLightData dataBlock;
   if (!unpackAndPreloadFuzzed(dataBlock, data, size))
      return 0;
   for (const F32 value : {dataBlock.radius, dataBlock.brightness, dataBlock.constantSize, dataBlock.nearSize,
                           dataBlock.farSize, dataBlock.nearDistance, dataBlock.farDistance, dataBlock.fadeTime,
                           dataBlock.minBrightness, dataBlock.maxBrightness, dataBlock.minRadius,
                           dataBlock.maxRadius, dataBlock.minRotation, dataBlock.maxRotation, dataBlock.colourTime,
                           dataBlock.brightnessTime, dataBlock.radiusTime, dataBlock.offsetTime,
                           dataBlock.rotationTime, dataBlock.startOffset.x, dataBlock.endOffset.z})
      if (!std::isfinite(value))
         __builtin_trap();

   sNow = 0;
   fxLight light;
   if (!light.onNewDataBlock(&dataBlock))
      return 0;
   LightManager manager;
   for (const U32 step : {0u, 16u, 0x7FFFFFFFu, 0xFFFFFFF0u})
   {
      sNow += step;
      light.registerLights(&manager, false);
      manager.registerLights(false);
      if (!finite(light.getAnimColour()) || !std::isfinite(light.getAnimRadius()) ||
          !std::isfinite(light.getAnimRotation()) || !std::isfinite(light.getLightPosition().x))
         __builtin_trap();
   }
   if (U32(dataBlock.blendMode) > 2 || !(dataBlock.farDistance >= dataBlock.nearDistance))
      __builtin_trap();
   return 0;
}
