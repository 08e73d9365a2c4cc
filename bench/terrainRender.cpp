// Terrain rendering timed. Without a window: a frame's quadtree walk, texture-entry choice and
// chunk geometry over a tiled 256 x 256 block of rolling ground (squareSize 8, far distance
// 2,000, a camera skimming the hills), with a null draw, without zodiacs and with 256 of them on
// the ground ahead (the zodiac manager's share of the frame); and one 128 x 128 texture blended
// and lit by the plain and the SSE2 kernels, beside the floor of copying the bytes such a build
// reads and writes. With a display (run under tools/onDisplay.sh): a camera flying at a steady
// speed through whole frames on the software rasteriser, counting the textures blended and
// uploaded per second; a still view of one block against the same view with a second block in
// it (each block keeps its own texture cache, so the second costs its drawing and no blending);
// the same still view without zodiacs and with 256 textured ones ahead (the zodiac pass drawn);
// and one texture's upload through the texture manager against a bare glTexSubImage2D of the
// same bytes.
#include "../tests/consoleStart.h"
#include "../tests/terrain/terrainFrame.h"
#include "console/simManager.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "game/main.h"
#include "platform/glApi.h"
#include "platform/glCapabilities.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "terrain/terrBlender.h"
#include "terrain/terrData.h"
#include "terrain/terrRender.h"
#include "zph/ce/zphZodiac.h"
#include "zph/ce/zphZodiacMgr.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <emmintrin.h>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
const S32 Width = 800;
const S32 Height = 600;
const F32 FarDistance = 2000;
const U32 Materials = 4;

/// Rolling hills up to about 300 units, four materials blended across them by height and
/// slope, every grid point's weights summing to 255.
TerrainFile* makeTerrain()
{
   TerrainFile* file = new TerrainFile;
   for (S32 y = 0; y < 256; y++)
      for (S32 x = 0; x < 256; x++)
      {
         const F64 h = 150 + 90 * std::sin(x * 0.049) * std::cos(y * 0.037) + 40 * std::sin(x * 0.21 + y * 0.13) +
                       15 * std::cos(x * 0.55 - y * 0.41);
         file->mHeightMap[TerrainFile::squareIndex(x, y)] = U16(h * 32);
      }
   for (U32 m = 0; m < Materials; m++)
      file->getMaterialAlphaMap(m);
   for (S32 y = 0; y < 256; y++)
      for (S32 x = 0; x < 256; x++)
      {
         const U32 i = TerrainFile::squareIndex(x, y);
         const F64 band = file->mHeightMap[i] / 32.0 / 300.0 * 3.0;
         F64 w[Materials];
         F64 sum = 0;
         for (U32 m = 0; m < Materials; m++)
            sum += (w[m] = std::max(0.0, 1.0 - std::fabs(band - m)));
         U32 given = 0;
         for (U32 m = 0; m < Materials; m++)
         {
            const U32 a = m + 1 < Materials ? U32(255 * w[m] / sum) : 255 - given;
            file->mMaterialAlphaMap[m][i] = U8(a);
            given += a;
         }
      }
   file->buildGridMap();
   return file;
}

/// A material texture of 256 x 256 RGB with its mip levels, in tones of one colour.
GBitmap* materialTexture(U32 m)
{
   GBitmap* bitmap = new GBitmap(256, 256, true, GBitmap::RGB);
   std::mt19937 random(m);
   for (U32 y = 0; y < 256; y++)
      for (U32 x = 0; x < 256; x++)
      {
         U8* p = bitmap->getAddress(S32(x), S32(y));
         const U32 grain = random() & 63;
         p[0] = U8(40 + 50 * m + grain);
         p[1] = U8(200 - 40 * m + grain);
         p[2] = U8(60 + grain);
      }
   bitmap->extrudeMipLevels();
   return bitmap;
}

/// A client block on the rolling ground as onAdd makes it, its blender given the material
/// textures made here.
TerrainBlock* makeClientBlock()
{
   TerrainBlock* block = new TerrainBlock;
   // An id of its own, as a registered ghost has: the renderer tells blocks apart.
   block->setId(Sim::takeNextObjectId());
   block->setFile(ResourceHandle<TerrainFile>(ResourceManager->load("bench/terrainRender.ter")));
   block->setNetFlags(NetObject::IsGhost);
   block->setGlobalBounds(true);
   block->createLightMap();
   block->initBlender();
   for (U32 m = 0; m < Materials; m++)
   {
      GBitmap* texture = materialTexture(m);
      const U8* levels[TerrainBlender::SourceLevels];
      for (U32 level = 0; level < TerrainBlender::SourceLevels; level++)
         levels[level] = texture->getBits(level);
      block->getBlender()->setMaterialTexture(m, levels);
      delete texture;
   }
   return block;
}

/// The process-wide set-up: the simulation, the scene graphs, the renderer and one block over
/// the rolling ground with its blender. With a display, a window and GL as the game makes them.
struct World
{
   TerrainBlock* block = nullptr;
   TerrainBlender* blender = nullptr;
   bool window = false;
};

World& world()
{
   static World sWorld;
   static bool sMade = false;
   if (sMade)
      return sWorld;
   sMade = true;
   startSim();
   static DemoGame* game = new DemoGame;
   (void)game;
   ResourceManagerImpl::create();
   TextureManager::create();
   FrameAllocator::init();
   SceneGraphWorld::create();
   LightManager::initPrefs();
   GLCapabilities::bindPreferences();
   TerrainRender::init();
   if (std::getenv("DISPLAY"))
   {
      Con::setVariable("$pref::Video::resolution", "800 600 32");
      Con::setBoolVariable("$pref::Video::fullScreen", false);
      Con::setBoolVariable("$DisableSystemProfiling", true);
      sWorld.window = Platform::initVideo(Point2I(Width, Height), "terrain bench");
   }
   TerrainFile* file = makeTerrain();
   for (U32 m = 0; m < Materials; m++)
      file->mMaterialFileName[m] = StringTable->insert(("bench/material" + std::to_string(m)).c_str());
   ResourceManager->addNewResource("bench/terrainRender.ter", file, true);
   sWorld.block = makeClientBlock();
   sWorld.blender = sWorld.block->getBlender();
   // The projection every frame uses: 90 degrees across 800 x 600 pixels.
   dglSetViewport(RectI(0, 0, Width, Height));
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   dglSetFrustum(-0.1, 0.1, -0.075, 0.075, 0.1, FarDistance);
   glMatrixMode(GL_MODELVIEW);
   return sWorld;
}

/// A camera over the ground at (x, y) of the block, 40 units above it, looking along +y and a
/// little down.
MatrixF cameraAt(const TerrainBlock& block, F32 x, F32 y)
{
   F32 ground = 0;
   block.getHeight(Point2F(x, y), &ground);
   const F32 pitch = 0.15f, c = std::cos(pitch), s = std::sin(pitch);
   MatrixF camera(true);
   camera[0] = 1, camera[1] = 0, camera[2] = 0;
   camera[4] = 0, camera[5] = c, camera[6] = s;
   camera[8] = 0, camera[9] = -s, camera[10] = c;
   camera.setPosition(Point3F(x, y, ground + 40));
   return camera;
}

SceneState* stateFor(const MatrixF& cameraToBlock)
{
   MatrixF worldToCamera = cameraToBlock;
   worldToCamera.inverse();
   return new SceneState(nullptr, 1, -0.1, 0.1, -0.075, 0.075, 0.1, FarDistance, RectI(0, 0, Width, Height),
                         cameraToBlock.getPosition(), worldToCamera, FarDistance / 2, FarDistance,
                         ColorF(0.5f, 0.5f, 0.5f, 1), 0, nullptr, TextureHandle(), 1.0f);
}

// What the null draw saw of the frame.
U32 sBatches = 0, sVertices = 0, sChunks = 0;
const TerrainTextureEntry* sLastEntry = nullptr;

void nullDraw(bool, bool)
{
   sBatches++;
   sVertices += TerrainRender::gFrame.vertexCount;
   if (TerrainRender::gFrame.drawnEntry != sLastEntry)
   {
      sLastEntry = TerrainRender::gFrame.drawnEntry;
      for (const TerrainChunkRequest* chunk = sLastEntry->chunks; chunk; chunk = chunk->next)
         sChunks++;
   }
}

/// The frame's zodiacs (the argument's count, at most 256) of the datablock (an untextured one
/// when none): a 16 x 16 grid 8 units apart on the ground ahead of the camera, radius 4 to 20,
/// the nearer within their fade distance of 120.
void listZodiacsAhead(const TerrainBlock& block, const MatrixF& camera, U32 count, const zphZodiacData* look = nullptr)
{
   static zphZodiacData plain;
   const zphZodiacData& data = look ? *look : plain;
   zphZodiacMgr::clear();
   const Point3F eye = camera.getPosition();
   for (U32 i = 0; i < count; i++)
   {
      Point3F at(eye.x + (F32(i % 16) - 7.5f) * 8, eye.y + 10 + F32(i / 16) * 8, 0);
      block.getHeight(Point2F(at.x, at.y), &at.z);
      zphZodiacMgr::addTerrainZodiac(at, 4.0f + F32(i % 17), ColorF(1, 0, 0, 1), F32(i), &data);
   }
}

/// The walk and the geometry of a frame, everything but GL, as the camera moves along; with
/// zodiacs the walk narrows them square by square and adds their polygons (the counters
/// zodiacPolygons and zodiacPolyBytes, the frame-allocator bytes the polygons fill).
void BM_FrameWalkAndGeometry(benchmark::State& state)
{
   World& w = world();
   U32 step = 0;
   U64 batches = 0, vertices = 0, chunks = 0, polygons = 0;
   for (auto _ : state)
   {
      const MatrixF camera = cameraAt(*w.block, 1024 + F32(step % 64) * 3, 300 + F32(step % 64) * 5);
      step++;
      SceneState* scene = stateFor(camera);
      sBatches = sVertices = sChunks = 0;
      sLastEntry = nullptr;
      listZodiacsAhead(*w.block, camera, U32(state.range(0)));
      const U32 mark = FrameAllocator::getWaterMark();
      TerrainRender::buildFrame(w.block, scene, camera);
      TerrainRender::drawFrameEntries(nullDraw, false);
      for (const zphZodiacMgr::TerrainPoly* poly = zphZodiacMgr::getTerrainPolys(); poly; poly = poly->next)
         polygons++;
      TerrainRender::endFrame(mark);
      delete scene;
      batches += sBatches;
      vertices += sVertices;
      chunks += sChunks;
   }
   const F64 frames = F64(std::max<S64>(state.iterations(), 1));
   state.counters["chunks"] = F64(chunks) / frames;
   state.counters["batches"] = F64(batches) / frames;
   state.counters["vertices"] = F64(vertices) / frames;
   state.counters["zodiacPolygons"] = F64(polygons) / frames;
   state.counters["zodiacPolyBytes"] = F64(polygons * sizeof(zphZodiacMgr::TerrainPoly)) / frames;
   zphZodiacMgr::clear();
   TerrainRender::flushCache();
}
BENCHMARK(BM_FrameWalkAndGeometry)->ArgName("zodiacs")->Arg(0)->Arg(256)->Unit(benchmark::kMillisecond);

/// One texture of the level blended and lit, at positions across the block.
void BM_BuildTexture(benchmark::State& state)
{
   World& w = world();
   const bool sse2 = state.range(0) != 0;
   const U32 level = U32(state.range(1));
   if (sse2 && !TerrainBlender::sse2Kernels())
   {
      state.SkipWithError("built without SSE2");
      return;
   }
   w.blender->setKernels(sse2 ? *TerrainBlender::sse2Kernels() : TerrainBlender::ScalarKernels);
   const std::vector<U16> lightMap(512 * 512, 0x7BDF);
   U16* levels[TerrainBlender::OutputLevels];
   for (U32 i = 0; i < TerrainBlender::OutputLevels; i++)
      levels[i] = reinterpret_cast<U16*>(TerrainRender::gBlendBitmap->getWritableBits(i));
   U32 step = 0;
   for (auto _ : state)
   {
      const S32 side = 1 << level;
      w.blender->buildTexture(S32(step * 37 % 256) & ~(side - 1), S32(step * 91 % 256) & ~(side - 1), level,
                              lightMap.data(), levels);
      benchmark::ClobberMemory();
      step++;
   }
   state.SetItemsProcessed(state.iterations());
   w.blender->setKernels(TerrainBlender::defaultKernels());
}
BENCHMARK(BM_BuildTexture)
   ->ArgNames({"sse2", "level"})
   ->Args({0, 2})
   ->Args({1, 2})
   ->Args({0, 4})
   ->Args({1, 4})
   ->Args({0, 6})
   ->Args({1, 6})
   ->Unit(benchmark::kMicrosecond);

/// The floor of a level-2 build: reading the tiles of its sixteen grid squares (four materials
/// of 32 x 32 texels of 4 bytes each) once and writing its mip chain once, 16 bytes at a time.
/// (A library copy is no floor here: on some processors its string moves run far below what
/// plain loads and stores reach.)
void BM_BuildTextureMemoryFloor(benchmark::State& state)
{
   const size_t read = 16 * Materials * 32 * 32 * 4, written = 128 * 128 * 2 * 4 / 3 / 16 * 16;
   std::vector<U8> source(read, 1), output(written);
   for (auto _ : state)
   {
      __m128i sum = _mm_setzero_si128();
      for (size_t at = 0; at < read; at += 16)
         sum = _mm_add_epi8(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(source.data() + at)));
      for (size_t at = 0; at < written; at += 16)
         _mm_storeu_si128(reinterpret_cast<__m128i*>(output.data() + at), sum);
      benchmark::DoNotOptimize(output.data());
      benchmark::ClobberMemory();
   }
   state.SetBytesProcessed(state.iterations() * S64(read + written));
}
BENCHMARK(BM_BuildTextureMemoryFloor)->Unit(benchmark::kMicrosecond);

// ---- With a window ------------------------------------------------------------------------------------

/// One whole frame as the game's 3D view draws it, the camera placed in the world.
void drawFrame(const MatrixF& camera)
{
   gClientSceneGraph->setVisibleDistance(FarDistance);
   // The block's position is the world's origin here: the block space is the world.
   renderClientScene(camera, Width, Height, FarDistance);
   glFinish();
}

/// Puts the world's block (and a second one) in the client scene, once each.
void addToScene(TerrainBlock* block)
{
   gClientContainer.addObject(block);
   gClientSceneGraph->addObjectToScene(block);
}

void removeFromScene(TerrainBlock* block)
{
   gClientSceneGraph->removeObjectFromScene(block);
   gClientContainer.removeObject(block);
}

/// Whole frames of a still camera over the ground with one block in view, or two: the second
/// a block of its own on the same file, drawn after the first in each frame. The textures of the
/// view are made before the timing (two frames): a frame that blends textures again shows in
/// texturesPerFrame. The frame time is the wall clock of the software rasteriser.
void BM_BlocksInView(benchmark::State& state)
{
   World& w = world();
   if (!w.window)
   {
      state.SkipWithError("no display");
      return;
   }
   static TerrainBlock* second = makeClientBlock();
   const bool two = state.range(0) == 2;
   addToScene(w.block);
   if (two)
      addToScene(second);
   const MatrixF camera = cameraAt(*w.block, 1024, 300);
   drawFrame(camera);
   drawFrame(camera);
   const S32 blended = TerrainRender::gSettings.dynamicTextureCount;
   for (auto _ : state)
      drawFrame(camera);
   const F64 frames = F64(std::max<S64>(state.iterations(), 1));
   state.counters["texturesPerFrame"] = F64(TerrainRender::gSettings.dynamicTextureCount - blended) / frames;
   removeFromScene(w.block);
   if (two)
      removeFromScene(second);
}
BENCHMARK(BM_BlocksInView)->ArgName("blocks")->Arg(1)->Arg(2)->Iterations(60)->UseRealTime()->Unit(benchmark::kMillisecond);

/// A zodiac datablock with a 64 x 64 red disc on a clear texture, loaded as a client loads one.
const zphZodiacData* discZodiac()
{
   static zphZodiacData* sData = nullptr;
   static TextureHandle sDisc;
   if (sData)
      return sData;
   GBitmap* bitmap = new GBitmap(64, 64, false, GBitmap::RGBA);
   for (U32 y = 0; y < 64; y++)
      for (U32 x = 0; x < 64; x++)
      {
         U8* p = bitmap->getAddress(S32(x), S32(y));
         const F32 dx = F32(x) - 31.5f, dy = F32(y) - 31.5f;
         p[0] = 255, p[1] = p[2] = 0;
         p[3] = dx * dx + dy * dy < 30.0f * 30.0f ? 255 : 0;
      }
   sDisc = TextureHandle("bench/zodiacDisc", bitmap, TexBitmap, true);
   sData = new zphZodiacData;
   sData->texture = StringTable->insert("bench/zodiacDisc");
   char error[256] = "";
   if (!sData->preload(false, error))
      std::fprintf(stderr, "discZodiac: %s\n", error);
   return sData;
}

/// Whole frames of a still camera over the ground, without zodiacs and with 256 textured ones
/// listed ahead of it each frame (as BM_FrameWalkAndGeometry lists them): the difference is the
/// zodiac pass's whole cost in a frame, the walk's narrowing, the polygons and their GL drawing
/// (one texture, normal blending) on the software rasteriser (wall clock). The counter
/// zodiacPolygons is the polygons drawn per frame.
void BM_ZodiacsInView(benchmark::State& state)
{
   World& w = world();
   if (!w.window)
   {
      state.SkipWithError("no display");
      return;
   }
   addToScene(w.block);
   const MatrixF camera = cameraAt(*w.block, 1024, 300);
   const U32 count = U32(state.range(0));
   const zphZodiacData* disc = discZodiac();
   // The walk without GL lists what the still view's pass draws each frame.
   listZodiacsAhead(*w.block, camera, count, disc);
   SceneState* scene = stateFor(camera);
   const U32 mark = FrameAllocator::getWaterMark();
   TerrainRender::buildFrame(w.block, scene, camera);
   TerrainRender::drawFrameEntries(nullDraw, false);
   U64 polygons = 0;
   for (const zphZodiacMgr::TerrainPoly* poly = zphZodiacMgr::getTerrainPolys(); poly; poly = poly->next)
      polygons++;
   TerrainRender::endFrame(mark);
   delete scene;
   drawFrame(camera);
   drawFrame(camera);
   for (auto _ : state)
   {
      listZodiacsAhead(*w.block, camera, count, disc);
      drawFrame(camera);
   }
   state.counters["zodiacPolygons"] = F64(polygons);
   zphZodiacMgr::clear();
   removeFromScene(w.block);
}
BENCHMARK(BM_ZodiacsInView)->ArgName("zodiacs")->Arg(0)->Arg(256)->Iterations(60)->UseRealTime()->Unit(benchmark::kMillisecond);

/// Whole frames with a camera flying north over the ground at a speed in units per second, 30
/// frames a second for five seconds of flight, from a view whose textures are already made
/// (as in play, where the cache holds what the last frames showed): the textures blended and
/// uploaded per second of flight, and the frame time on the software rasteriser (wall clock:
/// it draws on threads of its own).
void BM_FlyingCameraFrames(benchmark::State& state)
{
   World& w = world();
   if (!w.window)
   {
      state.SkipWithError("no display");
      return;
   }
   addToScene(w.block);
   const F32 speed = F32(state.range(0)), frameSeconds = 1.0f / 30.0f;
   TerrainRender::flushCache();
   F32 y = 0;
   drawFrame(cameraAt(*w.block, 1024, y));
   const S32 blended = TerrainRender::gSettings.dynamicTextureCount;
   const S32 drawn = TerrainRender::gSettings.staticTextureCount;
   for (auto _ : state)
   {
      y += speed * frameSeconds;
      drawFrame(cameraAt(*w.block, 1024, y));
   }
   const F64 frames = F64(std::max<S64>(state.iterations(), 1));
   const F64 newTextures = F64(TerrainRender::gSettings.dynamicTextureCount - blended);
   state.counters["texturesPerSecond"] = newTextures / (frames * frameSeconds);
   state.counters["texturesPerFrame"] = F64(TerrainRender::gSettings.staticTextureCount - drawn) / frames;
   removeFromScene(w.block);
}
BENCHMARK(BM_FlyingCameraFrames)
   ->ArgName("unitsPerSecond")
   ->Arg(10)
   ->Arg(50)
   ->Arg(200)
   ->Iterations(150)
   ->UseRealTime()
   ->Unit(benchmark::kMillisecond);

/// One 128 x 128 texture's upload with its mip chain: through the texture manager, as the
/// cache re-fills a recycled texture, and as a bare glTexSubImage2D of the same levels.
void BM_TextureUpload(benchmark::State& state)
{
   World& w = world();
   if (!w.window)
   {
      state.SkipWithError("no display");
      return;
   }
   const bool bare = state.range(0) != 0;
   GBitmap& bitmap = *TerrainRender::gBlendBitmap;
   TextureHandle texture(nullptr, &bitmap, TexTerrain, true);
   for (auto _ : state)
   {
      if (bare)
      {
         glBindTexture(GL_TEXTURE_2D, texture.getGLName());
         for (U32 level = 0; level < bitmap.getNumMipLevels(); level++)
            glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(bitmap.getWidth(level)),
                            GLsizei(bitmap.getHeight(level)), GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, bitmap.getBits(level));
      }
      else
         TextureManager::refreshFromBitmap(texture, &bitmap);
      glFinish();
   }
   state.SetBytesProcessed(state.iterations() * S64(bitmap.getByteSize()));
}
BENCHMARK(BM_TextureUpload)->ArgName("bare")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
