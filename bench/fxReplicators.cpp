// The replicators at the sizes a mission gives them:
// - a client's replication of 100,000 billboards over flat terrain, in placement rays a second,
//   beside the floor of that cost: the container's plain ray down one column, as many times;
// - a frame of 10,000 visible billboards through the foliage's own drawing (each billboard its
//   model-view made from one read of GL's and its quad), beside one glDrawArrays of 10,000 quads
//   of the same sizes (in a 640 x 480 window of the software rasteriser: run under Xvfb; skipped
//   without a display);
// - 1,000 copies of a shape replicated on the server, beside 1,000 static shapes of it made from
//   script, as a mission's scenery would be (the target: about the same).
#include "benchGameWorld.h"
#include "benchWindow.h"
#include "collision/rayInfo.h"
#include "core/bitStream.h"
#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "game/fx/fxFoliageReplicator.h"
#include "game/fx/fxShapeReplicator.h"
#include "game/main.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneState.h"
#include "sim/container.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
const S32 WindowWidth = 640, WindowHeight = 480;

/// The simulation over the test shapes, with flat terrain (its top at z 0, tiling the world) on
/// both sides: a server block and a client ghost.
void startWorld()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   startShapeWorld(VELMAR_TEST_SHAPES);
   ResourceManager->registerExtension(".ter", constructTerrainFile);
   TerrainFile* file = new TerrainFile;
   file->buildGridMap();
   ResourceManager->addNewResource("bench/flat.ter", file, true);
   Con::evaluate("new TerrainBlock(Ground) { terrainFile = \"bench/flat.ter\"; };");
   // The client's block as ghosting makes it: the server block's first update, read.
   U8 buffer[1500] = {};
   BitStream out(buffer, sizeof(buffer));
   dynamic_cast<TerrainBlock*>(Sim::findObject("Ground"))->packUpdate(nullptr, 0xFFFFFFFF, &out);
   TerrainBlock* ghost = new TerrainBlock;
   ghost->setNetFlags(NetObject::IsGhost);
   BitStream in(buffer, out.getPosition());
   ghost->unpackUpdate(nullptr, &in);
   if (!ghost->registerObject())
      std::abort();
}

/// A client's foliage replicator of that many billboards in a square about (0, 150, 0), with
/// the settings an update gives it (its fades among them), replication started.
fxFoliageReplicator* makeFoliage(S32 count)
{
   fxFoliageReplicator server;
   server.mFoliageFile = StringTable->insert("bench_grass");
   server.mFoliageCount = count;
   server.mOuterRadiusX = server.mOuterRadiusY = 120;
   server.mCullResolution = 8;
   server.mMinHeight = 0.5f;
   server.mMaxHeight = 1.5f;
   server.mViewDistance = 1000.0f;
   MatrixF placement(true);
   placement.setPosition(Point3F(0, 150, 0));
   server.setTransform(placement);
   U8 buffer[1024] = {};
   BitStream out(buffer, sizeof(buffer));
   server.packUpdate(nullptr, fxFoliageReplicator::FoliageReplicationMask, &out);

   fxFoliageReplicator* ghost = new fxFoliageReplicator;
   ghost->setNetFlags(NetObject::IsGhost);
   BitStream in(buffer, out.getPosition());
   ghost->unpackUpdate(nullptr, &in);
   ghost->registerObject();
   return ghost;
}

void foliageReplication(benchmark::State& state)
{
   startWorld();
   fxFoliageReplicator* foliage = makeFoliage(100000);
   for (auto _ : state)
      foliage->startReplication();
   state.counters["rays/s"] = benchmark::Counter(F64(state.iterations()) * 100000, benchmark::Counter::kIsRate);
   state.counters["billboards"] = F64(foliage->getBillboards().size());
   foliage->deleteObject();
}
BENCHMARK(foliageReplication)->Unit(benchmark::kMillisecond);

/// The same placement's floor: the client container's ray straight down one column, at the
/// points the replication draws from.
void plainColumnRay(benchmark::State& state)
{
   startWorld();
   std::vector<Point3F> columns;
   for (U32 i = 0; i < 100000; i++)
      columns.push_back(Point3F(benchUnit(2 * i) * 240 - 120, 150 + benchUnit(2 * i + 1) * 240 - 120, 0));
   U32 hits = 0;
   for (auto _ : state)
      for (const Point3F& column : columns)
      {
         RayInfo hit;
         hits += gClientContainer.castRay(column + Point3F(0, 0, 12), Point3F(column.x, column.y, -2000),
                                          StaticObjectType | TerrainObjectType | InteriorObjectType | WaterObjectType,
                                          &hit);
      }
   benchmark::DoNotOptimize(hits);
   state.counters["rays/s"] = benchmark::Counter(F64(state.iterations()) * 100000, benchmark::Counter::kIsRate);
}
BENCHMARK(plainColumnRay)->Unit(benchmark::kMillisecond);

/// A hidden window with a current context and textures uploading.
bool haveContext()
{
   static bool ready = [] {
      startWorld();
      if (!openBenchWindow(WindowWidth, WindowHeight))
         return false;
      TextureManager::create();
      GameRenderingActive = true;
      TextureManager::resurrect();
      Platform::setWindowSize(WindowWidth, WindowHeight);
      return true;
   }();
   return ready;
}

/// A 90 degree view from 10 above the origin looking along +y, 30 degrees down: the foliage's
/// square fills it.
SceneState* makeView(MatrixF* worldToCamera)
{
   const Point3F eye(0, 0, 10);
   const Point3F forward(0, std::cos(0.5236f), -std::sin(0.5236f));
   MatrixF cameraToWorld(true);
   const Point3F right(1, 0, 0);
   cameraToWorld.setColumn(0, right);
   cameraToWorld.setColumn(1, forward);
   cameraToWorld.setColumn(2, mCross(right, forward));
   cameraToWorld.setPosition(eye);
   *worldToCamera = cameraToWorld;
   worldToCamera->inverse();
   return new SceneState(nullptr, 1, -0.1, 0.1, -0.075, 0.075, 0.1, 2000.0, RectI(0, 0, WindowWidth, WindowHeight),
                         eye, *worldToCamera, 1500.0f, 2000.0f, ColorF(0.5f, 0.5f, 0.5f, 1), 0, nullptr,
                         TextureHandle(), 1.0f);
}

void billboardFrame(benchmark::State& state)
{
   if (!haveContext())
   {
      state.SkipWithError("no display");
      return;
   }
   fxFoliageReplicator* foliage = makeFoliage(10000);
   foliage->startReplication();
   MatrixF worldToCamera;
   SceneState* view = makeView(&worldToCamera);
   glEnable(GL_DEPTH_TEST);
   for (auto _ : state)
   {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glMatrixMode(GL_MODELVIEW);
      dglLoadMatrix(worldToCamera);
      foliage->renderObject(view, nullptr);
      glFinish();
   }
   state.counters["billboards"] = F64(foliage->getBillboards().size());
   state.counters["frames/s"] = benchmark::Counter(F64(state.iterations()), benchmark::Counter::kIsRate);
   delete view;
   foliage->deleteObject();
}
BENCHMARK(billboardFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The floor of a frame: the same quads, upright and facing the camera, from arrays in one draw.
void oneDrawOfQuads(benchmark::State& state)
{
   if (!haveContext())
   {
      state.SkipWithError("no display");
      return;
   }
   fxFoliageReplicator* foliage = makeFoliage(10000);
   foliage->startReplication();
   std::vector<F32> vertices, coords, colours;
   for (const FoliageBillboard& billboard : foliage->getBillboards())
   {
      const Point3F base = billboard.transform.getPosition();
      const F32 half = billboard.width / 2, top = billboard.height;
      const F32 corners[4][3] = {{-half, 0, top}, {half, 0, top}, {half, 0, 0}, {-half, 0, 0}};
      const F32 texture[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (U32 c = 0; c < 4; c++)
      {
         vertices.insert(vertices.end(), {base.x + corners[c][0], base.y, base.z + corners[c][2]});
         coords.insert(coords.end(), {texture[c][0], texture[c][1]});
         colours.insert(colours.end(), {1, 1, 1, 1});
      }
   }
   MatrixF worldToCamera;
   SceneState* view = makeView(&worldToCamera);
   glEnable(GL_DEPTH_TEST);
   for (auto _ : state)
   {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      view->setupBaseProjection();
      dglLoadMatrix(worldToCamera);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glEnableClientState(GL_COLOR_ARRAY);
      glVertexPointer(3, GL_FLOAT, 0, vertices.data());
      glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
      glColorPointer(4, GL_FLOAT, 0, colours.data());
      glDrawArrays(GL_QUADS, 0, GLsizei(vertices.size() / 3));
      glDisableClientState(GL_COLOR_ARRAY);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glDisableClientState(GL_VERTEX_ARRAY);
      glDisable(GL_BLEND);
      glFinish();
   }
   state.counters["quads"] = F64(vertices.size() / 12);
   state.counters["frames/s"] = benchmark::Counter(F64(state.iterations()), benchmark::Counter::kIsRate);
   delete view;
   foliage->deleteObject();
}
BENCHMARK(oneDrawOfQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

void shapeCopies(benchmark::State& state)
{
   startWorld();
   Con::evaluate("new fxShapeReplicator(Rocks) { ShapeFile = \"shapes/box_v24.dts\"; ShapeCount = 1000;"
                 " OuterRadiusX = 200; OuterRadiusY = 200; ShapeRotateMax = \"0 0 360\"; };");
   fxShapeReplicator* replicator = dynamic_cast<fxShapeReplicator*>(Sim::findObject("Rocks"));
   for (auto _ : state)
      replicator->startReplication();
   state.counters["copies"] = F64(replicator->getCopyCount());
   state.counters["copies/s"] = benchmark::Counter(F64(state.iterations()) * 1000, benchmark::Counter::kIsRate);
   replicator->deleteObject();
}
BENCHMARK(shapeCopies)->Unit(benchmark::kMillisecond);

void staticShapesFromScript(benchmark::State& state)
{
   startWorld();
   // The script a mission's scenery runs: each shape placed on the ground a ray finds.
   Con::evaluate("function benchStatics() {"
                 "  %set = new SimSet(BenchStatics);"
                 "  for (%i = 0; %i < 1000; %i++) {"
                 "    %x = getRandom() * 400 - 200; %y = getRandom() * 400 - 200;"
                 "    %hit = containerRayCast(%x SPC %y SPC 12, %x SPC %y SPC -2000, $TypeMasks::TerrainObjectType);"
                 "    %set.add(new TSStatic() { shapeName = \"shapes/box_v24.dts\"; position = getWords(%hit, 1, 3);"
                 "      rotation = \"0 0 1\" SPC getRandom() * 360; });"
                 "  }"
                 "  return %set;"
                 "}");
   for (auto _ : state)
   {
      const char* set = Con::evaluate("return benchStatics();");
      Con::evaluate((std::string("while (") + set + ".getCount()) " + set + ".getObject(0).delete(); " + set +
                     ".delete();")
                       .c_str());
   }
   state.counters["statics/s"] = benchmark::Counter(F64(state.iterations()) * 1000, benchmark::Counter::kIsRate);
}
BENCHMARK(staticShapesFromScript)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
