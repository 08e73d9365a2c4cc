// Every input the ".dts" reader accepts is instanced and used the way world objects use it:
// each sequence played on a thread across its wraps and into a transition, every detail
// animated, drawn through the recording GL, queried with rays and poly lists, its ground
// accumulated, its shadow mask rasterised, and the shape broken into parts. A crash here is a
// check the reader's validation is missing.
#include "../consoleStart.h"
#include "../ts/tsGLRecorder.h"
#include "collision/concretePolyList.h"
#include "collision/rayInfo.h"
#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "ts/tsPartInstance.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"
#include <vector>

namespace
{
/// The most sequences and details an input exercises (the rest repeat the same code).
const U32 MaxSequences = 16;
const U32 MaxDetails = 8;

void drawAndQuery(TSShapeInstance& instance)
{
   const U32 details = getMin(U32(instance.getNumDetails()), MaxDetails);
   for (U32 d = 0; d < details; d++)
   {
      instance.animate(S32(d));
      instance.setCurrentDetail(S32(d), 0.5f);
      instance.render();
      ConcretePolyList polys;
      instance.buildPolyList(&polys, S32(d));
      RayInfo hit;
      instance.castRay(Point3F(-50, -50, -50), Point3F(50, 50, 50), &hit, S32(d));
      instance.castRay(Point3F(0, -50, 0), Point3F(0, 50, 0), nullptr, S32(d));
      std::vector<U32> bits(32, 0);
      MatrixF projection(true);
      projection.setPosition(Point3F(16, 0, 16));
      instance.renderShadow(S32(d), projection, 32, bits.data());
   }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startConsole();
   static TSGLRecorder gl;
   static bool once = false;
   if (!once)
   {
      once = true;
      // Materials look their textures up through the resource manager (and find none).
      ResourceManagerImpl::create();
      TextureManager::create();
      TSShapeInstance::init();
      gl.install();
   }
   gl.draws.clear();
   gl.log.clear();
   TSShape shape;
   if (!shape.read(data, U32(size)))
      return 0;
   TSShapeInstance instance(&shape, true);
   TSThread* thread = instance.addThread();
   TSThread* blend = instance.addThread();
   const U32 sequences = getMin(shape.sequences.size(), MaxSequences);
   for (U32 s = 0; thread && s < sequences; s++)
   {
      instance.setSequence(thread, S32(s), 0.0f);
      instance.setSequence(blend, S32((s + 1) % shape.sequences.size()), 0.5f);
      for (const F32 step : {0.3f, 0.45f, 1.7f, -0.6f, -2.3f})
      {
         instance.advanceThreadTime(thread, step * thread->getDuration());
         instance.animate();
         instance.animateGround();
      }
      instance.transitionToSequence(thread, S32((s + 2) % shape.sequences.size()), 0.25f, 0.1f, true);
      instance.advanceTime(0.05f);
      drawAndQuery(instance);
      instance.advanceTime(0.2f);
      MatrixF delta;
      instance.deltaGround(thread, 0.0f, 1.0f, delta);
   }
   drawAndQuery(instance);
   Vector<TSPartInstance*> parts;
   const F32 half = 0.5f;
   for (U32 s = 0; s < shape.subShapeFirstNode.size() && s < 4; s++)
      TSPartInstance::breakShape(&instance, S32(s), parts, &half, &half, 1);
   for (TSPartInstance* part : parts)
   {
      part->render(0, nullptr);
      part->getPolyCount(0);
      delete part;
   }
   return 0;
}
