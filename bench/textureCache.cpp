// The texture cache: finding a cached texture by name among 2,000 (the name is interned, then
// the chain of its hash bucket is walked by pointer), and taking and dropping a counted handle.
// No GL context: the textures wait with their bitmaps, as before the first window.
#include "../tests/consoleStart.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
const int TextureCount = 2000;

const std::vector<std::string>& cachedNames()
{
   static std::vector<std::string> names;
   if (!names.empty())
      return names;
   startConsole();
   TextureManager::create();
   for (int i = 0; i < TextureCount; i++)
   {
      names.push_back("art/textures/set" + std::to_string(i % 20) + "/texture" + std::to_string(i));
      TextureManager::registerTextureOfType(names.back().c_str(), new GBitmap(4, 4, false, GBitmap::RGB),
                                            TexBitmapKeep, false);
   }
   return names;
}

void BM_CachedTextureByName(benchmark::State& state)
{
   const std::vector<std::string>& names = cachedNames();
   size_t i = 0;
   for (auto _ : state)
   {
      benchmark::DoNotOptimize(TextureManager::loadTexture(names[i].c_str(), TexBitmapKeep, false));
      i = (i + 1) % names.size();
   }
}
BENCHMARK(BM_CachedTextureByName);

void BM_HandleTakeAndDrop(benchmark::State& state)
{
   const TextureHandle held(TextureManager::loadTexture(cachedNames()[0].c_str(), TexBitmapKeep, false));
   for (auto _ : state)
   {
      TextureHandle copy(held);
      benchmark::DoNotOptimize(copy.getObject());
   }
}
BENCHMARK(BM_HandleTakeAndDrop);
} // namespace

BENCHMARK_MAIN();
