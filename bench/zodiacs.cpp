// The zodiac manager's terrain side under a frame's load.
// - A frame: 256 zodiacs (radius 4 to 20, spread over the block) listed, transformed into one
//   256 x 256 block's space (square size 8), narrowed square by square down a quadtree to the
//   4 x 4-square chunks a typical view draws, and every kept chunk's 32 triangles added as
//   polygons per zodiac, as the terrain renderer does. Target: under 1 ms a frame. The counters
//   give the frame-allocator bytes the polygons took.
// - One visited square: testTerrainSquare on a set of all 256 zodiacs beside a plain 256-bit
//   AND of two sets, the floor of any per-square test.
#include "../tests/consoleStart.h"
#include "core/frameAllocator.h"
#include "zph/ce/zphZodiac.h"
#include "zph/ce/zphZodiacMgr.h"
#include "zph/zephrane.h"
#include <benchmark/benchmark.h>

namespace
{
const S32 SquareSize = 8;
const U32 BlockLevel = 8; ///< 2^8 squares a side
const U32 ChunkLevel = 2; ///< the drawn chunks: 4 x 4 squares, 32 triangles

void startKit()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   startSim();
   initEffectsKit();
}

void listZodiacs(const zphZodiacData& data)
{
   zphZodiacMgr::clear();
   for (U32 i = 0; i < zphZodiacMgr::MaxZodiacs; i++)
   {
      const F32 x = F32((i * 97) % 2048), y = F32((i * 211) % 2048);
      zphZodiacMgr::addTerrainZodiac(Point3F(x, y, 50), 4.0f + F32(i % 17), ColorF(1, 0, 0, 1), F32(i), &data);
   }
}

/// The quadtree walk of one block: narrows the set per square, adds the chunk triangles.
void walk(U32 level, S32 x, S32 y, zphZodiacMgr::ZodiacSet set, U64& polygons)
{
   zphZodiacMgr::testTerrainSquare(level, x, y, SquareSize, Point2F(0, 0), set);
   if (!set.any())
      return;
   if (level == ChunkLevel)
   {
      const Point3F a(F32(x * SquareSize), F32(y * SquareSize), 50);
      const Point3F b = a + Point3F(SquareSize, 0, 0), c = a + Point3F(0, SquareSize, 0);
      for (U32 z = 0; z < zphZodiacMgr::getTerrainZodiacCount(); z++)
      {
         if (!set.test(z))
            continue;
         zphZodiacMgr::allocTerrainPolys(32);
         for (U32 t = 0; t < 32; t++)
            zphZodiacMgr::addTerrainPoly(a, b, c, z, 1.0f);
         polygons += 32;
      }
      return;
   }
   const S32 half = S32(1u << (level - 1));
   walk(level - 1, x, y, set, polygons);
   walk(level - 1, x + half, y, set, polygons);
   walk(level - 1, x, y + half, set, polygons);
   walk(level - 1, x + half, y + half, set, polygons);
}

void BM_ZodiacFrame(benchmark::State& state)
{
   startKit();
   zphZodiacData data;
   U64 polygons = 0;
   U32 bytes = 0;
   for (auto _ : state)
   {
      const U32 mark = FrameAllocator::getWaterMark();
      listZodiacs(data);
      zphZodiacMgr::transformZodiacs(MatrixF(true));
      zphZodiacMgr::ZodiacSet all;
      all.setFirst(zphZodiacMgr::getTerrainZodiacCount());
      polygons = 0;
      walk(BlockLevel, 0, 0, all, polygons);
      bytes = FrameAllocator::getWaterMark() - mark;
      FrameAllocator::setWaterMark(mark);
      zphZodiacMgr::clear();
   }
   state.counters["polygons"] = F64(polygons);
   state.counters["frameBytes"] = F64(bytes);
}
BENCHMARK(BM_ZodiacFrame)->Unit(benchmark::kMicrosecond);

void BM_SquareTest(benchmark::State& state)
{
   startKit();
   zphZodiacData data;
   listZodiacs(data);
   zphZodiacMgr::transformZodiacs(MatrixF(true));
   S32 square = 0;
   for (auto _ : state)
   {
      zphZodiacMgr::ZodiacSet set;
      set.setFirst(zphZodiacMgr::MaxZodiacs);
      zphZodiacMgr::testTerrainSquare(ChunkLevel, square, square, SquareSize, Point2F(0, 0), set);
      benchmark::DoNotOptimize(set);
      square = (square + 4) & 255;
   }
   zphZodiacMgr::clear();
}
BENCHMARK(BM_SquareTest)->Unit(benchmark::kNanosecond);

void BM_PlainAnd(benchmark::State& state)
{
   zphZodiacMgr::ZodiacSet set, mask;
   set.setFirst(zphZodiacMgr::MaxZodiacs);
   mask.setFirst(100);
   for (auto _ : state)
   {
      for (U32 i = 0; i < zphZodiacMgr::MaxZodiacs / 32; i++)
         set.bits[i] &= mask.bits[i];
      benchmark::DoNotOptimize(set);
      benchmark::ClobberMemory();
   }
}
BENCHMARK(BM_PlainAnd)->Unit(benchmark::kNanosecond);
} // namespace

BENCHMARK_MAIN();
