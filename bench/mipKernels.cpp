// Building every mip level of a 1024x1024 bitmap through the kernel table: RGBA with the plain
// kernel, RGB with the plain and the truncating processor kernel.
#include "platform/bitmapKernels.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace
{
const U32 Size = 1024;

/// The whole chain of levels down to 1x1 in one allocation, as the bitmap code lays it out.
void mipChain(benchmark::State& state, BitmapKernels::MipKernel kernel, U32 bpp)
{
   std::vector<U8> bits(Size * Size * bpp * 4 / 3 + bpp * 16);
   for (size_t i = 0; i < bits.size(); i++)
      bits[i] = U8(i * 2654435761u >> 24);
   for (auto _ : state)
   {
      U8* level = bits.data();
      for (U32 size = Size; size > 1; size /= 2)
      {
         U8* next = level + size * size * bpp;
         kernel(level, next, size, size);
         level = next;
      }
      benchmark::DoNotOptimize(bits.data());
   }
   state.SetBytesProcessed(state.iterations() * Size * Size * bpp);
}

void mipRGBA(benchmark::State& state)
{
   mipChain(state, BitmapKernels::gTable.mipRGBA, 4);
}

void mipRGBPlain(benchmark::State& state)
{
   mipChain(state, BitmapKernels::mipRGB, 3);
}

void mipRGBTruncating(benchmark::State& state)
{
   mipChain(state, BitmapKernels::mipRGB_MMX, 3);
}
} // namespace

BENCHMARK(mipRGBA);
BENCHMARK(mipRGBPlain);
BENCHMARK(mipRGBTruncating);
BENCHMARK_MAIN();
