// The lighting cache file of one terrain mission (the mission chunk and a 512 x 512 terrain
// light map): writing it, the same light map's PNG encoding alone (the picture the chunk stores,
// through the bitmap writer and libpng, the floor of the write), and reading the file back, which
// is what a mission whose lighting is cached costs at start.
#include "../tests/consoleStart.h"
#include "core/memStream.h"
#include "dgl/gBitmap.h"
#include "lightingSystem/persistInfo.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace
{
const U32 Side = PersistInfo::TerrainChunk::Size;

/// Smooth lighting with shadow edges, as a lit terrain's light map holds it.
void fillLitTerrain(U16* texels)
{
   for (U32 y = 0; y < Side; y++)
      for (U32 x = 0; x < Side; x++)
      {
         const U32 shade = (x * 31 / Side + ((x / 37 + y / 23) % 5 == 0 ? 0 : 9)) % 32;
         texels[y * Side + x] = U16((shade << 11) | (((shade * 3 / 4) & 31) << 6) | ((shade / 2) << 1) | 1);
      }
}

void makeInfo(PersistInfo& info)
{
   PersistInfo::MissionChunk* mission = new PersistInfo::MissionChunk;
   mission->mChunkCRC = 1017;
   PersistInfo::TerrainChunk* terrain = new PersistInfo::TerrainChunk;
   terrain->mChunkCRC = 0x2222;
   terrain->mLightMap = new U16[PersistInfo::TerrainChunk::TexelCount];
   fillLitTerrain(terrain->mLightMap);
   info.mChunks.push_back(mission);
   info.mChunks.push_back(terrain);
}

std::vector<U8> writtenFile()
{
   PersistInfo info;
   makeInfo(info);
   std::vector<U8> buffer(4 << 20);
   MemStream stream(U32(buffer.size()), buffer.data(), false, true);
   if (!info.write(stream, PersistInfo::Options()))
      return {};
   buffer.resize(stream.getPosition());
   return buffer;
}

void cacheWriteTerrainMission(benchmark::State& state)
{
   startConsole();
   PersistInfo info;
   makeInfo(info);
   std::vector<U8> buffer(4 << 20);
   for (auto _ : state)
   {
      MemStream stream(U32(buffer.size()), buffer.data(), false, true);
      benchmark::DoNotOptimize(info.write(stream, PersistInfo::Options()));
   }
}
BENCHMARK(cacheWriteTerrainMission)->Unit(benchmark::kMillisecond);

void terrainLightMapPngAlone(benchmark::State& state)
{
   startConsole();
   std::vector<U16> texels(PersistInfo::TerrainChunk::TexelCount);
   fillLitTerrain(texels.data());
   GBitmap bitmap(Side, Side, false, GBitmap::RGB);
   for (U32 i = 0; i < texels.size(); i++)
      TerrainTexels::toChannels(texels[i], bitmap.getAddress(0, 0) + i * 3);
   std::vector<U8> buffer(4 << 20);
   for (auto _ : state)
   {
      MemStream stream(U32(buffer.size()), buffer.data(), false, true);
      benchmark::DoNotOptimize(bitmap.writePNG(stream, false));
   }
}
BENCHMARK(terrainLightMapPngAlone)->Unit(benchmark::kMillisecond);

void cacheReadTerrainMission(benchmark::State& state)
{
   startConsole();
   std::vector<U8> file = writtenFile();
   for (auto _ : state)
   {
      MemStream stream(U32(file.size()), file.data(), true, false);
      PersistInfo info;
      benchmark::DoNotOptimize(info.read(stream, "bench.ml", PersistInfo::Options()));
   }
   state.counters["bytes"] = double(file.size());
}
BENCHMARK(cacheReadTerrainMission)->Unit(benchmark::kMillisecond);
} // namespace
BENCHMARK_MAIN();
