// The water surface, timed as a frame draws it: the mesh of the quad tree and the vertex values
// for the default worst case (a block over the whole tile, the eye just above the waves, all
// nine tiles in view: about 48,000 vertices; the target is below 2 ms a fluid a frame on one
// core, the trigonometry alone about 10-20 ns a vertex) and for a 90 degree view of it; frames
// a second with the surface filling a 640 x 480 window through the fixed-function passes with
// the depth maps (fill-bound under the software rasteriser: run under Xvfb, skipped without a
// display); and a water block's two depth maps built again over rolling terrain.
#include "benchWindow.h"
#include "../tests/consoleStart.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "game/main.h"
#include "platform/glApi.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include "sceneGraph/sgUtil.h"
#include "terrain/fluid.h"
#include "terrain/terrData.h"
#include "terrain/waterBlock.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cmath>

namespace
{
/// A water block's surface with its default settings over the whole terrain tile.
void placeOverTheTile(Fluid& fluid)
{
   Fluid::Settings settings;
   settings.surfaceHeight = 10.0f;
   settings.waveMagnitude = 1.0f;
   settings.surfaceOpacity = 0.75f;
   settings.envMapIntensity = 0.4f;
   settings.depthMask = true;
   F32 x = 0, y = 0, width = 2048, height = 2048;
   fluid.setInfo(x, y, width, height, settings);
}

/// The five planes of a 90 degree view from the eye along the direction, and its near plane,
/// as the water block builds them.
void viewPlanes(const Point3F& eye, const Point3F& forward, PlaneF planes[6])
{
   MatrixF cameraToWorld(true);
   const Point3F up(0, 0, 1);
   cameraToWorld.setColumn(0, mCross(forward, up));
   cameraToWorld.setColumn(1, forward);
   cameraToWorld.setColumn(2, up);
   cameraToWorld.setPosition(eye);
   const F64 frustum[6] = {-0.1, 0.1, -0.075, 0.075, 0.1, 2000.0};
   SGUtil::buildFrustumPlanes(frustum, cameraToWorld, eye, planes[1], planes[2], planes[3], planes[4], planes[5]);
   planes[0].set(eye + forward * 0.1f, forward);
}

/// The haze a water block hands its fluid: a scene state's haze and fog bands, here a state
/// with the default fog from 250 to 500 units and one fog volume up to 40 units.
F32 sceneHaze(F32 distance, F32 heightDifference)
{
   static FogVolume volume = [] {
      FogVolume v;
      v.visibleDistance = 150;
      v.maxHeight = 40;
      v.percentage = 1;
      v.color = ColorF(0.5f, 0.5f, 0.5f, 1);
      return v;
   }();
   static SceneState state(nullptr, 1, -0.1, 0.1, -0.075, 0.075, 0.1, 500.0, RectI(0, 0, 640, 480),
                           Point3F(1024, 1024, 12), MatrixF(true), 250.0f, 500.0f, ColorF(0.5f, 0.5f, 0.5f, 1), 1,
                           &volume, TextureHandle(), 1.0f);
   return state.getHazeAndFog(distance, heightDifference);
}

void buildMesh(benchmark::State& state, bool wholeView)
{
   startSim();
   Fluid fluid;
   placeOverTheTile(fluid);
   fluid.setHazeCallback(sceneHaze);
   const Point3F eye(1024, 1024, 12);
   fluid.setEyePosition(eye);
   if (!wholeView)
   {
      PlaneF planes[6];
      viewPlanes(eye, Point3F(1, 0, 0), planes);
      fluid.setFrustumPlanes(planes);
   }
   F32 time = 0;
   bool submerged = false;
   for (auto _ : state)
   {
      fluid.setTime(time += 0.032f);
      fluid.buildMesh(submerged);
      benchmark::DoNotOptimize(Fluid::getVertices());
   }
   state.counters["vertices"] = F64(Fluid::getVertexCount());
   state.SetItemsProcessed(S64(state.iterations()) * Fluid::getVertexCount());
}

void meshWorstCase(benchmark::State& state)
{
   buildMesh(state, true);
}
BENCHMARK(meshWorstCase)->Unit(benchmark::kMillisecond);

void meshNinetyDegreeView(benchmark::State& state)
{
   buildMesh(state, false);
}
BENCHMARK(meshNinetyDegreeView)->Unit(benchmark::kMillisecond);

const S32 WindowWidth = 640, WindowHeight = 480;

/// A hidden window with a current context and textures uploading.
bool haveContext()
{
   static bool ready = [] {
      // The extension check publishes its findings as console variables.
      startSim();
      if (!openBenchWindow(WindowWidth, WindowHeight))
         return false;
      ResourceManagerImpl::create();
      TextureManager::create();
      GameRenderingActive = true;
      TextureManager::resurrect();
      Platform::setWindowSize(WindowWidth, WindowHeight);
      return true;
   }();
   return ready;
}

/// A picture of one colour and alpha, as a texture.
TextureHandle solidTexture(U32 size, U8 red, U8 green, U8 blue, U8 alpha)
{
   GBitmap* bitmap = new GBitmap(size, size, true, GBitmap::RGBA);
   for (U32 y = 0; y < size; y++)
      for (U32 x = 0; x < size; x++)
      {
         U8* p = bitmap->getAddress(S32(x), S32(y));
         p[0] = red, p[1] = green, p[2] = blue, p[3] = alpha;
      }
   bitmap->extrudeMipLevels();
   return TextureHandle(nullptr, bitmap, TexRegistered);
}

void fillScreen(benchmark::State& state)
{
   if (!haveContext())
   {
      state.SkipWithError("no display");
      return;
   }
   Fluid fluid;
   placeOverTheTile(fluid);
   fluid.setHazeCallback(sceneHaze);
   const TextureHandle surface = solidTexture(64, 40, 90, 200, 255);
   const TextureHandle depth = solidTexture(512, 255, 255, 255, 200);
   const TextureHandle environment = solidTexture(64, 180, 180, 220, 255);
   const TextureHandle textures[Fluid::TextureCount] = {surface, environment, environment, surface,
                                                        depth,   depth,       surface,     surface};
   fluid.setTextures(textures);
   // 20 units above the water looking 30 degrees down: the surface fills the window.
   const Point3F eye(1024, 1024, 30);
   const Point3F forward(0, std::cos(0.5236f), -std::sin(0.5236f));
   fluid.setEyePosition(eye);
   fluid.setFog(ColorF(0.5f, 0.5f, 0.5f, 1.0f), 2000.0f);
   MatrixF cameraToWorld(true);
   const Point3F right(1, 0, 0);
   cameraToWorld.setColumn(0, right);
   cameraToWorld.setColumn(1, forward);
   cameraToWorld.setColumn(2, mCross(right, forward));
   cameraToWorld.setPosition(eye);
   MatrixF worldToCamera = cameraToWorld;
   worldToCamera.inverse();
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   dglSetViewport(RectI(0, 0, WindowWidth, WindowHeight));
   dglSetFrustum(-0.1, 0.1, -0.075, 0.075, 0.1, 2000.0);
   glMatrixMode(GL_MODELVIEW);
   dglLoadMatrix(worldToCamera);
   glEnable(GL_DEPTH_TEST);
   F32 time = 0;
   bool submerged = false;
   for (auto _ : state)
   {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      fluid.setTime(time += 0.032f);
      fluid.render(submerged, false);
      glFinish();
   }
   state.counters["frames/s"] = benchmark::Counter(F64(state.iterations()), benchmark::Counter::kIsRate);
   state.counters["vertices"] = F64(Fluid::getVertexCount());
}
BENCHMARK(fillScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The client copy of a server object, as ghosting makes it.
template <class T> T* ghostOf(T* server)
{
   U8 buffer[4096];
   BitStream out(buffer, sizeof(buffer));
   server->packUpdate(nullptr, 0xFFFFFFFF, &out);
   T* ghost = new T;
   ghost->setNetFlags(NetObject::IsGhost);
   ghost->setServerObject(server);
   BitStream in(buffer, S32(out.getPosition()));
   ghost->unpackUpdate(nullptr, &in);
   return ghost->registerObject() ? ghost : nullptr;
}

void rebuildDepthMaps(benchmark::State& state)
{
   startSim();
   if (!ResourceManager)
      ResourceManagerImpl::create();
   if (!TextureManager::isCreated())
      TextureManager::create();
   if (!gClientSceneGraph)
      SceneGraphWorld::create();
   // Ground from 0 to 200 in long waves, and water at 100 over the middle of the tile.
   TerrainFile* file = new TerrainFile;
   for (S32 y = 0; y < 256; y++)
      for (S32 x = 0; x < 256; x++)
         file->mHeightMap[TerrainFile::squareIndex(x, y)] = U16((100 + 100 * std::sin(x * 0.1) * std::cos(y * 0.13)) * 32);
   file->getMaterialAlphaMap(0);
   file->buildGridMap();
   ResourceManager->addNewResource("bench/waves.ter", file, true);
   TerrainBlock* serverTerrain = new TerrainBlock;
   serverTerrain->setDataField(StringTable->insert("terrainFile"), nullptr, "bench/waves.ter");
   if (!serverTerrain->registerObject() || !ghostOf(serverTerrain))
   {
      state.SkipWithError("no terrain");
      return;
   }
   WaterBlock* serverWater = new WaterBlock;
   serverWater->setDataField(StringTable->insert("position"), nullptr, "-512 -512 0");
   serverWater->setDataField(StringTable->insert("scale"), nullptr, "1024 1024 100");
   WaterBlock* water = serverWater->registerObject() ? ghostOf(serverWater) : nullptr;
   if (!water || !water->getTerrain())
   {
      state.SkipWithError("no water over the terrain");
      return;
   }
   for (auto _ : state)
   {
      water->buildDepthMaps();
      benchmark::DoNotOptimize(water->getShoreMap()->getBits());
   }
   state.SetItemsProcessed(S64(state.iterations()) * 2 * WaterBlock::DepthMapSize * WaterBlock::DepthMapSize);
}
BENCHMARK(rebuildDepthMaps)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
