// Feeds arbitrary bytes to the network form of the path datablock and of the transform
// modifier datablocks: the first byte picks the class, the rest is its packed data, read by
// unpackData and a client's preload. An accepted path is built and evaluated; an accepted
// modifier datablock creates its modifier, which runs a few updates on a record.
#include "fuzzDataBlock.h"
#include "fuzzGhostUpdate.h"
#include "zph/ce/zphPath3D.h"
#include "zph/ce/zphPathData.h"
#include "zph/xm/zphXM_Motion.h"
#include "zph/xm/zphXM_Offset.h"
#include "zph/xm/zphXM_PathConform.h"
#include "zph/xm/zphXM_Wave.h"
#include "zph/zephrane.h"
#include "zph/zphEffectWrapper.h"
#include <memory>

namespace
{
template <class T> SimDataBlock* make()
{
   return new T;
}

typedef SimDataBlock* (*Maker)();
/// The classes in selector order; the seeds' first bytes follow it.
const Maker Makers[] = {
   make<zphPathData>,           make<zphXM_WorldOffsetData>,     make<zphXM_LocalOffsetData>,
   make<zphXM_VelocityOffsetData>, make<zphXM_PivotNodeOffsetData>, make<zphXM_MountedImageNodeData>,
   make<zphXM_AimData>,         make<zphXM_SpinData>,            make<zphXM_RandomRotData>,
   make<zphXM_ScaleData>,       make<zphXM_FreezeData>,          make<zphXM_ShockwaveData>,
   make<zphXM_PathConformData>, make<zphXM_WaveScalarData>,      make<zphXM_WaveColorData>,
   make<zphXM_WaveRiderScalarData>, make<zphXM_WaveRiderColorData>,
};
const size_t MakerCount = sizeof(Makers) / sizeof(Makers[0]);

void runPath(zphPathData* path)
{
   zphPath3D built;
   if (path->getTimes())
      built.buildWithTimes(path->getPointCount(), path->getPoints(), path->getTimes(), path->timeOffset, path->mult);
   else
      built.buildByLength(path->getPointCount(), path->getPoints(), 0.0f, 2.0f);
   built.setLoopType(path->getLoopType());
   for (const F32 t : {-1.0f, 0.0f, 0.5f, 1.9f, 7.0f})
   {
      built.evaluate(t);
      built.evaluateTangent(t);
   }
}

void runModifier(zphXM_BaseData* data)
{
   static zphEffectWrapper wrapper;
   std::unique_ptr<zphXM_Base> modifier(data->create(&wrapper, false));
   if (!modifier)
      return;
   modifier->start(0.0f);
   zphXM_Params params;
   params.position.set(1, 2, 3);
   params.position2.set(4, 5, 6);
   for (S32 tick = 1; tick <= 8; tick++)
      modifier->updateParams(0.032f, tick * 0.25f, params);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static bool sKit = false;
   if (!sKit)
   {
      startFuzzWorld("datablock zphPathData(FuzzPath) { points = \"0 0 0 10 0 0 10 30 0\"; };");
      initEffectsKit();
      sKit = true;
   }
   if (size < 1)
      return 0;
   SimDataBlock* dataBlock = Makers[data[0] % MakerCount]();
   if (unpackAndPreloadFuzzed(*dataBlock, data + 1, size - 1))
   {
      if (zphPathData* path = dynamic_cast<zphPathData*>(dataBlock))
         runPath(path);
      else if (zphXM_BaseData* modifier = dynamic_cast<zphXM_BaseData*>(dataBlock))
         runModifier(modifier);
   }
   delete dataBlock;
   return 0;
}
