// The weather effects on a client: a tick of 5,000 drops (drift, fall, wrap, the rays of the
// drops that wrap, the splash list), with the rays it cast counted; the two draws of 5,000
// drops and their splashes from the shared arrays against one plain glDrawElements of the same
// quads; a frame's refineSegments of 64 active lightning strikes; and the video screen's upload
// of a 640 x 480 frame (getFrameGLName with a fresh frame waiting) against a plain
// glTexSubImage2D of the same size.
#include "../tests/consoleStart.h"
#include "benchWindow.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "dgl/gTheoraTexture.h"
#include "game/fx/lightning.h"
#include "game/fx/precipitation.h"
#include "math/mRandom.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <vector>

namespace
{
const U32 DropCount = 5000;

/// A client's precipitation of 5,000 drops in the default 200 x 100 box, in the client
/// container.
Precipitation* makeRain()
{
   static bool started = false;
   if (!started)
   {
      startSim();
      SceneGraphWorld::create();
      started = true;
   }
   Precipitation* rain = new Precipitation;
   rain->numDrops = DropCount;
   rain->setNetFlags(NetObject::IsGhost);
   rain->registerObject();
   rain->rebuildDropList();
   return rain;
}

void dropsTicked(benchmark::State& state)
{
   Precipitation* rain = makeRain();
   MatrixF eye(true);
   eye.setPosition(Point3F(0, 0, 10));
   const U32 raysBefore = Precipitation::getRayCount();
   for (auto _ : state)
      rain->advanceDrops(eye, 90.0f);
   state.counters["rays/tick"] = F64(Precipitation::getRayCount() - raysBefore) / F64(state.iterations());
   state.counters["expected rays/tick"] = F64(DropCount) * 1.75 / 100.0;
   state.SetItemsProcessed(state.iterations() * DropCount);
   rain->deleteObject();
}

/// The drop quads of a pass as drawDrops makes them (billboards facing the camera).
void buildDropQuads(F32 cells[4][2])
{
   Precipitation::vertexBatch().clear();
   Precipitation::indexBatch().clear();
   for (U32 i = 0; i < DropCount; i++)
   {
      const Point3F p(F32(i % 100) - 50.0f, 40.0f + F32(i / 100), F32(i % 37) - 18.0f);
      Precipitation::appendQuad(p, Point3F(0.5f, 0, 0), Point3F(0, 0, 0.5f), cells);
   }
}

bool openWindow()
{
   static const bool open = [] {
      startConsole();
      if (!openBenchWindow(640, 480))
         return false;
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glFrustum(-0.1, 0.1, -0.075, 0.075, 0.1, 1000);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glRotatef(-90.0f, 1, 0, 0);
      return true;
   }();
   return open;
}

void dropAndSplashDraws(benchmark::State& state)
{
   if (!openWindow())
   {
      state.SkipWithError("no display");
      return;
   }
   F32 cells[4][2] = {{0, 0}, {0.25f, 0}, {0.25f, 0.25f}, {0, 0.25f}};
   for (auto _ : state)
   {
      buildDropQuads(cells);
      Precipitation::drawBatch(0);
      buildDropQuads(cells);
      Precipitation::drawBatch(0);
      glFinish();
   }
   state.SetItemsProcessed(state.iterations() * DropCount * 2);
}

void oneDrawOfTheSameQuads(benchmark::State& state)
{
   if (!openWindow())
   {
      state.SkipWithError("no display");
      return;
   }
   F32 cells[4][2] = {{0, 0}, {0.25f, 0}, {0.25f, 0.25f}, {0, 0.25f}};
   buildDropQuads(cells);
   // The same quads twice in one array: what the two draws send, made once, drawn once.
   Vector<PrecipitationVertex> vertices = Precipitation::vertexBatch();
   Vector<U32> indices = Precipitation::indexBatch();
   const U32 base = vertices.size();
   for (U32 i = 0; i < base; i++)
      vertices.push_back(vertices[i]);
   const U32 count = indices.size();
   for (U32 i = 0; i < count; i++)
      indices.push_back(indices[i] + base);
   for (auto _ : state)
   {
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glVertexPointer(3, GL_FLOAT, sizeof(PrecipitationVertex), &vertices[0].x);
      glTexCoordPointer(2, GL_FLOAT, sizeof(PrecipitationVertex), &vertices[0].u);
      glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, indices.address());
      glDisableClientState(GL_VERTEX_ARRAY);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glFinish();
   }
   state.SetItemsProcessed(state.iterations() * DropCount * 2);
}

void refineSegmentsOf64Strikes(benchmark::State& state)
{
   MRandom::setScriptSeed(1);
   std::vector<StrikeBolt> bolts(64 * 3);
   for (StrikeBolt& bolt : bolts)
   {
      bolt.startPoint.set(mRandF(-20, 20), mRandF(-20, 20), 300);
      bolt.endPoint.set(0, 0, 0);
      bolt.width = 2.5f;
      bolt.numMajorNodes = 10;
      bolt.maxMajorAngle = 30.0f;
      bolt.numMinorNodes = 4;
      bolt.maxMinorAngle = 15.0f;
      bolt.generateBolt();
   }
   for (auto _ : state)
      for (StrikeBolt& bolt : bolts)
         bolt.refineSegments();
   state.SetItemsProcessed(state.iterations() * bolts.size());
}
/// The window, the resource manager over the benchmark data and the texture manager.
bool startVideo()
{
   static const bool started = [] {
      if (!openWindow() || chdir(VELMAR_BENCH_DATA "/..") != 0)
         return false;
      startSim();
      ResourceManagerImpl::create();
      ResourceManager->setModPathsFromText("data");
      TextureManager::create();
      TextureManager::resurrect();
      return true;
   }();
   return started;
}

void videoFrameUpload(benchmark::State& state)
{
   if (!startVideo())
   {
      state.SkipWithError("no display");
      return;
   }
   TheoraTexture player;
   if (!player.setFile("data/video640.ogv", true, false))
   {
      state.SkipWithError("no clip");
      return;
   }
   for (auto _ : state)
   {
      state.PauseTiming();
      // The next frame from the decoding thread (30 a second; the clip restarts at its end).
      for (S32 wait = 0; !player.hasFreshFrame() && wait < 2000; wait++)
      {
         if (!player.isPlaying())
         {
            player.stopDecodeThread();
            player.setFile("data/video640.ogv", true, false);
         }
         Platform::sleep(1);
      }
      state.ResumeTiming();
      benchmark::DoNotOptimize(player.getFrameGLName());
      glFinish();
   }
   state.counters["frame"] = F64(player.getTexture().getWidth() * 1000 + player.getTexture().getHeight());
}

void plainTexSubImage(benchmark::State& state)
{
   if (!startVideo())
   {
      state.SkipWithError("no display");
      return;
   }
   GLuint name = 0;
   glGenTextures(1, &name);
   glBindTexture(GL_TEXTURE_2D, name);
   std::vector<U8> pixels(1024 * 512 * 3, 90);
   glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1024, 512, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
   for (auto _ : state)
   {
      pixels[0]++;
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
      glFinish();
   }
   glDeleteTextures(1, &name);
}
} // namespace

BENCHMARK(videoFrameUpload)->Unit(benchmark::kMicrosecond)->Iterations(60);
BENCHMARK(plainTexSubImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(dropsTicked)->Unit(benchmark::kMicrosecond);
BENCHMARK(dropAndSplashDraws)->Unit(benchmark::kMicrosecond);
BENCHMARK(oneDrawOfTheSameQuads)->Unit(benchmark::kMicrosecond);
BENCHMARK(refineSegmentsOf64Strikes)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
