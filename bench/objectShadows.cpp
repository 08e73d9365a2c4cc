// Object shadows in a frame: 50 shapes (the golden parts shape: boxes over x -3..3, y -2..2,
// z -2..5) on a 10 x 5 grid over flat ground (a terrain-typed client box), each lit by a sun and
// a point light. Every frame the lights register once, then each shape has its lights set up and
// its shadows drawn: one projected shadow per light, its partition of the ground built, the
// caster rendered into its bit buffer when the bitmap is stale (in software) and its polygons
// drawn through GL. BM_FrameShadowsOn against BM_FrameShadowsOff (the same frame with
// "$pref::LightManager::qfUseDynamicShadows" off: the light set-up alone) gives the cost of the
// shadows; the shapes turn a little every frame, so bitmaps go stale as in play. In a hidden
// 640 x 480 window of the software rasteriser: run under Xvfb; skipped without a display.
// Target: figures only (shadows on against off).
#include "benchGameWorld.h"
#include "benchWindow.h"
#include "console/simSet.h"
#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "game/main.h"
#include "game/shadow.h"
#include "lightingSystem/lightManager.h"
#include "lightingSystem/qfObjectShadows.h"
#include "math/mQuat.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
#include "ts/tsShapeInstance.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
const S32 WindowWidth = 640, WindowHeight = 480;
const U32 ShapeCount = 50;

/// The frame's two lights: a sun at an angle and a white point light over the grid's middle.
class BenchLights : public SimObject
{
public:
   BenchLights()
   {
      sun.direction.set(0.3f, 0.2f, -0.93f);
      sun.direction.normalize();
      sun.colour.set(0.8f, 0.8f, 0.8f, 1);
      sun.ambient.set(0.3f, 0.3f, 0.3f, 1);
      lamp.type = LightRecord::Point;
      lamp.position.set(0, 30, 12);
      lamp.radius = 60;
      lamp.colour.set(1, 1, 1, 1);
   }
   void registerLights(LightManager* manager, bool) override
   {
      manager->addLight(&lamp);
      manager->setSpecialLight(0, &sun);
   }
   LightRecord sun;
   LightRecord lamp;
};

/// A client object placed at position (a ghost, filed in the client container).
TestBox* clientBox(const Box3F& box, const Point3F& position, U32 type)
{
   TestBox* object = new TestBox(box, type);
   object->makeGhost();
   MatrixF placement(true);
   placement.setPosition(position);
   object->setTransform(placement);
   if (!object->registerObject())
      std::abort();
   return object;
}

/// The world, the window and the scene: the ground, the casters with their shadows, the lights.
struct ShadowScene
{
   ResourceHandle<TSShape> shape;
   std::vector<TestBox*> casters;
   std::vector<std::unique_ptr<TSShapeInstance>> instances;
   std::vector<std::unique_ptr<qfObjectShadows>> shadows;
   BenchLights* lights = nullptr;
};

ShadowScene* scene()
{
   static ShadowScene* ready = []() -> ShadowScene* {
      startShapeWorld(VELMAR_TEST_SHAPES);
      if (!openBenchWindow(WindowWidth, WindowHeight))
         return nullptr;
      TextureManager::create();
      GameRenderingActive = true;
      TextureManager::resurrect();
      Platform::setWindowSize(WindowWidth, WindowHeight);
      SceneGraphWorld::create();
      LightManager::initPrefs();
      Shadow::setGlobalShadowDetailLevel(1.0f);
      ShadowScene* made = new ShadowScene;
      made->shape = ResourceHandle<TSShape>("shapes/parts.dts");
      if (made->shape.isNull())
         return nullptr;
      // The ground: a terrain-typed client box whose top lies at z 0.
      clientBox(Box3F(-200, -200, -1, 200, 200, 0), Point3F(0, 0, 0), 1 << 2);
      for (U32 i = 0; i < ShapeCount; i++)
      {
         const Point3F position((F32(i % 10) - 4.5f) * 10.0f, 10.0f + F32(i / 10) * 10.0f, 3.0f);
         made->casters.push_back(clientBox(Box3F(-3, -2, -2, 3, 2, 5), position, 1));
         made->instances.push_back(std::make_unique<TSShapeInstance>(made->shape, true));
         made->instances.back()->animate();
         made->shadows.push_back(std::make_unique<qfObjectShadows>());
      }
      made->lights = new BenchLights;
      if (!made->lights->registerObject())
         return nullptr;
      Sim::getLightSet()->addObject(made->lights);
      return made;
   }();
   return ready;
}

/// One frame: the lights registered, then each shape's lights set up and its shadows drawn.
/// Answers how many lights were chosen in all.
U32 frame(ShadowScene& world, U32 frameIndex)
{
   U32 chosen = 0;
   // The eye 60 above the grid's middle, looking straight down, with +y up on the screen.
   dglSetViewport(RectI(0, 0, WindowWidth, WindowHeight));
   dglSetFrustum(-0.1, 0.1, -0.075, 0.075, 0.1, 500.0);
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   glTranslatef(0, -30, -60);
   LightManager& manager = gClientSceneGraph->getLightManager();
   manager.registerLights(false);
   for (U32 i = 0; i < world.casters.size(); i++)
   {
      TestBox* caster = world.casters[i];
      // A turn of a degree a frame, so the shadow's bitmap goes stale now and then.
      MatrixF placement;
      QuatF(Point3F(0, 0, F32(frameIndex + i) * 0.0175f)).setMatrix(&placement);
      placement.setPosition(caster->getPosition());
      caster->setTransform(placement);
      caster->setRenderTransform(placement);
      // As a shape's render does: its lights set up (the base light along the sun and the lamp),
      // its shadows drawn, the lights reset.
      manager.setupObjectLights(caster, true);
      chosen += manager.getBestLights().size();
      world.shadows[i]->render(caster, world.instances[i].get(), 30.0f, 0.0f, 0.0f, 0.0f, -1, true, true);
      manager.resetGLLights();
   }
   glFinish();
   return chosen;
}

void runFrames(benchmark::State& state, bool shadowsOn)
{
   ShadowScene* world = scene();
   if (!world)
   {
      state.SkipWithError("no display, GL or golden shape (run under tools/onDisplay.sh after the test shapes)");
      return;
   }
   Con::setBoolVariable("$pref::LightManager::qfUseDynamicShadows", shadowsOn);
   U32 frameIndex = 0;
   U32 chosen = 0;
   for (auto _ : state)
      chosen = frame(*world, frameIndex++);
   U32 shadowCount = 0;
   for (const auto& shadows : world->shadows)
      shadowCount += shadows->getShadowCount();
   state.counters["lightsPerShape"] = F64(chosen) / F64(world->casters.size());
   state.counters["shadowsKept"] = F64(shadowCount);
   state.SetItemsProcessed(state.iterations() * world->casters.size());
   Con::setBoolVariable("$pref::LightManager::qfUseDynamicShadows", true);
}

void BM_FrameShadowsOn(benchmark::State& state)
{
   runFrames(state, true);
}

void BM_FrameShadowsOff(benchmark::State& state)
{
   runFrames(state, false);
}
} // namespace

// The rasteriser draws on threads of its own: wall time is the frame's cost.
BENCHMARK(BM_FrameShadowsOn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameShadowsOff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
