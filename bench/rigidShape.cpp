// Rigid bodies and rigid shapes: one contact resolved and one substep integrated on a turning
// body that restarts its fall every 32 substeps (about 100 ns is the target); then server ticks
// of 100 crates resting on the writer's floor and of 100 crates falling through open air, each
// with 1 and with 4 substeps a tick.
// Resting crates are held at rest by their contacts, which they still test every substep; the
// falling ones only refresh their working lists. Reported per tick of all 100 crates.
#include "benchGameWorld.h"
#include "game/rigid.h"
#include "game/rigidShape.h"
#include "game/staticShape.h"
#include "math/mathInit.h"
#include "platform/platformProcessor.h"
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
const std::string ShapeDir = VELMAR_TEST_SHAPES;

void startWorld()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   startShapeWorld(ShapeDir);
   Con::evaluate("datablock StaticShapeData(BenchFloor) { shapeFile = \"shapes/floor.dts\"; };"
                 "new StaticShape(BenchFloorShape) { dataBlock = BenchFloor; };"
                 "datablock RigidShapeData(BenchCrate1) { shapeFile = \"shapes/crate.dts\";"
                 " bodyRestitution = 0.2; bodyFriction = 0.5; dragForce = 0.02; };"
                 "datablock RigidShapeData(BenchCrate4 : BenchCrate1) { integration = 4; };");
}

void BM_ResolveCollisionAndIntegrate(benchmark::State& state)
{
   // The math kernels the game's start-up installs (the SIMD matrix multiply among them).
   static const bool kernels = [] {
      startConsole();
      Platform::initProcessor();
      Math::init(0);
      return true;
   }();
   (void)kernels;
   // A box falling and turning onto one corner, put back at its start every 32 substeps (a
   // quarter of a second of contact) or as soon as it moves up: left alone it would gain speed
   // and spin without bound from the one contact, to thousands of units a second and angles
   // per substep that the library's sine takes its slow path for, which no crate sees.
   RigidBody start;
   start.mass = 5.0f;
   start.invMass = 0.2f;
   start.restitution = 0.5f;
   start.friction = 0.6f;
   start.setBoxInertia(Point3F(1.0f, 2.0f, 0.5f));
   start.setTransform(MatrixF(Point3F(0.1f, 0.2f, 0.3f), Point3F(0.0f, 0.0f, 1.0f)));
   start.linearMomentum.set(1.0f, 0.5f, -20.0f);
   start.angularMomentum.set(0.3f, -0.2f, 1.0f);
   start.updateWorldInertia();
   start.updateVelocity();
   RigidBody body = start;
   const Point3F normal(0.0f, 0.0f, 1.0f);
   U32 substeps = 0;
   for (auto _ : state)
   {
      if (body.linearVelocity.z >= 0.0f || ++substeps == 32)
      {
         body = start;
         substeps = 0;
      }
      body.resolveCollision(body.worldCenterOfMass + Point3F(0.4f, -0.3f, -0.5f), normal);
      body.force.set(0.0f, 0.0f, -100.0f);
      body.integrate(0.008f);
      benchmark::DoNotOptimize(body.position);
   }
}
BENCHMARK(BM_ResolveCollisionAndIntegrate);

/// 100 crates in a 10 x 10 grid, 3 units apart, at the height.
std::vector<RigidShape*> crates(const char* dataBlock, F32 z)
{
   std::vector<RigidShape*> list;
   for (S32 i = 0; i < 100; i++)
   {
      RigidShape* crate = new RigidShape;
      crate->setDataBlock(dynamic_cast<GameBaseData*>(Sim::findObject(dataBlock)));
      MatrixF at(true);
      at.setPosition(Point3F(F32(i % 10) * 3.0f - 15.0f, F32(i / 10) * 3.0f - 15.0f, z));
      crate->setTransform(at);
      if (!crate->registerObject())
         std::abort();
      list.push_back(crate);
   }
   return list;
}

void BM_RestingCrates(benchmark::State& state)
{
   startWorld();
   std::vector<RigidShape*> list = crates(state.range(0) == 1 ? "BenchCrate1" : "BenchCrate4", 0.6f);
   for (S32 i = 0; i < 100; i++)
      serverTick();
   S64 resting = 0;
   for (RigidShape* crate : list)
      resting += crate->getRigid().atRest ? 1 : 0;
   for (auto _ : state)
      serverTick();
   state.counters["resting"] = double(resting);
   state.SetItemsProcessed(state.iterations());
   for (RigidShape* crate : list)
      crate->deleteObject();
}
BENCHMARK(BM_RestingCrates)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_FallingCrates(benchmark::State& state)
{
   startWorld();
   std::vector<RigidShape*> list = crates(state.range(0) == 1 ? "BenchCrate1" : "BenchCrate4", 5000.0f);
   for (auto _ : state)
   {
      serverTick();
      if (list.front()->getPosition().z < 100.0f)
      {
         state.PauseTiming();
         for (RigidShape* crate : list)
         {
            MatrixF at = crate->getTransform();
            at.setPosition(Point3F(at[3], at[7], 5000.0f));
            crate->setTransform(at);
            crate->reset();
         }
         state.ResumeTiming();
      }
   }
   state.SetItemsProcessed(state.iterations());
   for (RigidShape* crate : list)
      crate->deleteObject();
}
BENCHMARK(BM_FallingCrates)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
