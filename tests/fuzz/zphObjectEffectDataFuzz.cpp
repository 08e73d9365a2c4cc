// Feeds arbitrary bytes to the network form of the kit's object-effect datablocks: the first
// byte picks the class (model, billboard, mooring, kit projectile, kit static shape, drag and
// gravity forces), the rest is its packed data, read by
// unpackData and a client's preload. An accepted datablock's values are checked as a client
// would use them.
#include "fuzzDataBlock.h"
#include "fuzzGhostUpdate.h"
#include "zph/ce/zphForce.h"
#include "zph/ce/zphModelData.h"
#include "zph/zephrane.h"
#include "zph/zphBillboard.h"
#include "zph/zphMooring.h"
#include "zph/zphProjectile.h"
#include "zph/zphStaticShape.h"

#include <cmath>
#include <cstdlib>

namespace
{
template <class T> SimDataBlock* make()
{
   return new T;
}

typedef SimDataBlock* (*Maker)();
/// The classes in selector order; the seeds' first bytes follow it.
const Maker Makers[] = {make<zphModelData>,       make<zphBillboardData>,   make<zphMooringData>,
                        make<zphProjectileData>,  make<zphStaticShapeData>, make<zphF_DragData>,
                        make<zphF_GravityData>};
const size_t MakerCount = sizeof(Makers) / sizeof(Makers[0]);

void check(SimDataBlock* dataBlock)
{
   if (zphModelData* model = dynamic_cast<zphModelData*>(dataBlock))
   {
      if ((U32(model->forceOnMaterialFlags) & ~U32(zphModelData::ClientForceOnMask)) != 0 ||
          !std::isfinite(model->sequenceRate) || !std::isfinite(model->alphaMult) || !std::isfinite(model->fogMult))
         std::abort();
   }
   else if (zphBillboardData* billboard = dynamic_cast<zphBillboardData*>(dataBlock))
   {
      if (billboard->textureFunction < 0 || billboard->textureFunction > zphBillboardData::TexAdd ||
          billboard->blendStyle < zphBillboardData::BlendNormal || billboard->blendStyle > zphBillboardData::BlendUser)
         std::abort();
   }
   else if (zphProjectileData* projectile = dynamic_cast<zphProjectileData*>(dataBlock))
   {
      const Point3F& bias = projectile->launchDirBias;
      if (projectile->launchDirMethod < 0 || projectile->launchDirMethod > zphProjectileData::LaunchDirField ||
          !std::isfinite(bias.x) || !std::isfinite(bias.y) || !std::isfinite(bias.z))
         std::abort();
   }
   else if (zphF_DragData* drag = dynamic_cast<zphF_DragData*>(dataBlock))
   {
      if (!std::isfinite(drag->drag) || !std::isfinite(drag->airDensity) || !std::isfinite(drag->crossSectionalArea))
         std::abort();
   }
   else if (zphF_GravityData* gravity = dynamic_cast<zphF_GravityData*>(dataBlock))
   {
      if (!std::isfinite(gravity->gravity))
         std::abort();
   }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static bool sKit = false;
   if (!sKit)
   {
      startFuzzWorld("");
      initEffectsKit();
      sKit = true;
   }
   if (size < 1)
      return 0;
   SimDataBlock* dataBlock = Makers[data[0] % MakerCount]();
   if (unpackAndPreloadFuzzed(*dataBlock, data + 1, size - 1))
      check(dataBlock);
   delete dataBlock;
   return 0;
}
