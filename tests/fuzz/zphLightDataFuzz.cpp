// Feeds arbitrary bytes as the network form of the light effect's datablock or of the volume
// light effect's (picked by the first byte) to its unpack, registration and a client's preload.
// Whatever arrives: a kept light datablock has one of the six types and finite numbers; a
// volume light datablock's subdivisions lie within 1..256, and a kept one makes a local volume
// light with its parameters, as the volume light adapter does, which registers and goes.
#include "fuzzDataBlock.h"
#include "lightingSystem/volumeLight.h"
#include "zph/ce/zphVolumeLightData.h"
#include "zph/zphLight.h"
#include <cmath>

namespace
{
void startWorld()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   fuzzSimSetup();
}

bool finite(const ColorF& colour)
{
   return std::isfinite(colour.red) && std::isfinite(colour.green) && std::isfinite(colour.blue) &&
          std::isfinite(colour.alpha);
}

/// Registers, preloads as a client and answers whether the datablock was kept; a refused one
/// is deleted.
template <class T> bool keep(T* dataBlock)
{
   char error[256] = "";
   if (dataBlock->registerObject() && dataBlock->preload(false, error))
      return true;
   if (dataBlock->isProperlyAdded())
      dataBlock->deleteObject();
   else
      delete dataBlock;
   return false;
}

void runLight(const uint8_t* data, size_t size)
{
   zphLightData* light = new zphLightData;
   unpackFuzzedDataBlock(*light, data, size);
   if (!keep(light))
      return;
   const LightRecord& record = light->light;
   if (record.type < 0 || record.type >= zphLightData::TypeCount || !finite(record.colour) ||
       !finite(record.ambient) || !std::isfinite(record.radius) || !std::isfinite(record.spotAngle) ||
       !std::isfinite(record.direction.x) || !std::isfinite(record.direction.y) || !std::isfinite(record.direction.z))
      __builtin_trap();
   light->deleteObject();
}

void runVolumeLight(const uint8_t* data, size_t size)
{
   zphVolumeLightData* beam = new zphVolumeLightData;
   unpackFuzzedDataBlock(*beam, data, size);
   const auto inRange = [](S32 count) {
      return count >= zphVolumeLightData::MinSubdivisions && count <= zphVolumeLightData::MaxSubdivisions;
   };
   if (!inRange(beam->subdivideU) || !inRange(beam->subdivideV))
      __builtin_trap();
   if (!keep(beam))
      return;
   volumeLight* light = new volumeLight;
   light->setNetFlags((light->getNetFlags() & ~U32(NetObject::ScopeAlways | NetObject::Ghostable)) |
                      NetObject::IsGhost);
   light->setDataBlock(beam);
   light->setTexture(beam->texture);
   light->setLPDistance(beam->lpDistance);
   light->setShootDistance(beam->shootDistance);
   light->setXExtent(beam->xExtent);
   light->setYExtent(beam->yExtent);
   light->setSubdivideU(beam->subdivideU);
   light->setSubdivideV(beam->subdivideV);
   light->setFootColour(beam->footColour);
   light->setTailColour(beam->tailColour);
   if (light->registerObject())
      light->deleteObject();
   else
      delete light;
   beam->deleteObject();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startWorld();
   if (size == 0)
      return 0;
   if (data[0] % 2 == 0)
      runLight(data + 1, size - 1);
   else
      runVolumeLight(data + 1, size - 1);
   return 0;
}
