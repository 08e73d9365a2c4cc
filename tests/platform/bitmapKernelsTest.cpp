// Mip kernels: block averages per format, the plain kernels' rounding against the processor RGB
// kernel's truncation, the 5551 packing, and that no kernel touches a byte past the
// destination level (guard bytes after it) or reads past the source (exact-size vectors under
// the address sanitizer).
#include "platform/bitmapKernels.h"
#include "platform/platformProcessor.h"
#include <gtest/gtest.h>
#include <vector>

using namespace BitmapKernels;

namespace
{
const U8 Guard = 0xA5;

/// Runs a kernel on an exact-size copy of src into a destination followed by guard bytes, and
/// checks the guards.
std::vector<U8> runMip(MipKernel kernel, const std::vector<U8>& src, U32 height, U32 width, U32 bpp)
{
   const U32 dstSize = (width > 1 ? width / 2 : 1) * (height > 1 ? height / 2 : 1) * bpp;
   std::vector<U8> source(src);
   std::vector<U8> dst(dstSize + 8, Guard);
   kernel(source.data(), dst.data(), height, width);
   for (U32 i = dstSize; i < dst.size(); i++)
      EXPECT_EQ(dst[i], Guard) << "byte " << i << " written past the level";
   dst.resize(dstSize);
   return dst;
}

U16 pack5551(U32 r, U32 g, U32 b, U32 a)
{
   return U16(r << 11 | g << 6 | b << 1 | a);
}

std::vector<U8> bytes5551(const std::vector<U16>& pixels)
{
   std::vector<U8> out;
   for (U16 p : pixels)
   {
      out.push_back(U8(p));
      out.push_back(U8(p >> 8));
   }
   return out;
}

U16 at5551(const std::vector<U8>& bits, U32 i)
{
   return U16(bits[2 * i] | bits[2 * i + 1] << 8);
}

/// An RGB level of the given size whose 2x2 blocks all hold the same four channel values.
std::vector<U8> blocksOf(U32 height, U32 width, const U8 (&block)[4])
{
   std::vector<U8> src(height * width * 3);
   for (U32 y = 0; y < height; y++)
      for (U32 x = 0; x < width; x++)
         for (U32 c = 0; c < 3; c++)
            src[(y * width + x) * 3 + c] = block[(y & 1) * 2 + (x & 1)];
   return src;
}
} // namespace

TEST(BitmapKernels, RoundingOfPlainAgainstTruncationOfProcessorKernel)
{
   struct Case
   {
      U32 size;
      U8 block[4];
      U8 expected;
      MipKernel kernel;
   };
   const Case cases[] = {
      {8, {1, 1, 1, 2}, 1, mipRGB_MMX}, {8, {1, 1, 1, 2}, 1, mipRGB},
      {8, {1, 2, 2, 2}, 1, mipRGB_MMX}, {8, {1, 2, 2, 2}, 2, mipRGB},
      {2, {1, 2, 2, 2}, 2, mipRGB_MMX}, // under 4 pixels wide: the plain kernel rounds
      {8, {255, 255, 255, 255}, 255, mipRGB_MMX},
   };
   for (const Case& c : cases)
   {
      const std::vector<U8> dst = runMip(c.kernel, blocksOf(c.size, c.size, c.block), c.size, c.size, 3);
      for (U8 v : dst)
         ASSERT_EQ(v, c.expected) << "size " << c.size << " block " << int(c.block[0]) << int(c.block[1])
                                  << int(c.block[2]) << int(c.block[3]);
   }
}

TEST(BitmapKernels, OneDimensionalLevelsAverageNeighbourPairs)
{
   // 4x1 RGBA: pairs (10, 21) and (0, 255) round up at .5.
   const std::vector<U8> row = {10, 10, 10, 10, 21, 21, 21, 21, 0, 0, 0, 0, 255, 255, 255, 255};
   EXPECT_EQ(runMip(mipRGBA, row, 1, 4, 4), (std::vector<U8>{16, 16, 16, 16, 128, 128, 128, 128}));
   // 1x4 one-byte, and a 1x1 level that is copied.
   EXPECT_EQ(runMip(mipOneByte, {0, 3, 100, 101}, 4, 1, 1), (std::vector<U8>{2, 101}));
   EXPECT_EQ(runMip(mipOneByte, {77}, 1, 1, 1), (std::vector<U8>{77}));
   // The processor kernel hands a level one pixel high to the rounding kernel.
   EXPECT_EQ(runMip(mipRGB_MMX, {1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 1, 1, 1, 2, 2, 2}, 1, 8, 3),
             (std::vector<U8>{2, 2, 2, 0, 0, 0, 9, 9, 9, 2, 2, 2}));
}

TEST(BitmapKernels, OddSizesIgnoreTheLastColumnAndRow)
{
   // 3x3 one-byte: only the top-left 2x2 block counts.
   EXPECT_EQ(runMip(mipOneByte, {4, 8, 99, 12, 16, 99, 99, 99, 99}, 3, 3, 1), (std::vector<U8>{10}));
}

TEST(BitmapKernels, Mip5551AveragesTruncatedWithAlphaCleared)
{
   // 1x8 (one wide, eight high) becomes 1x4, each pixel the average of two vertical neighbours.
   std::vector<U16> column;
   for (U32 i = 0; i < 8; i++)
      column.push_back(pack5551(i * 4, 31 - i, i & 1 ? 3 : 0, 1));
   const std::vector<U8> dst = runMip(mip5551, bytes5551(column), 8, 1, 2);
   for (U32 i = 0; i < 4; i++)
      EXPECT_EQ(at5551(dst, i), pack5551((8 * i + 8 * i + 4) / 2, (62 - 4 * i - 1) / 2, 1, 0)) << i;

   // 2x2 block: (31 + 30 + 30 + 30) / 4 = 30 truncated, per channel.
   const std::vector<U8> block = bytes5551({pack5551(31, 0, 1, 1), pack5551(30, 3, 1, 1), pack5551(30, 0, 1, 0),
                                            pack5551(30, 0, 2, 1)});
   EXPECT_EQ(at5551(runMip(mip5551, block, 2, 2, 2), 0), pack5551(30, 0, 1, 0));
}

TEST(BitmapKernels, ConvertRGBto5551InPlace)
{
   std::vector<U8> bits = {255, 255, 255, 0, 0, 0, 8, 16, 255};
   convertRGBto5551(bits.data(), 3);
   EXPECT_EQ(at5551(bits, 0), 0xFFFF);
   EXPECT_EQ(at5551(bits, 1), 0x0001);
   EXPECT_EQ(at5551(bits, 2), pack5551(1, 2, 31, 1));
   EXPECT_EQ(bits[6], 8) << "bytes past the converted pixels are left alone";
}

TEST(BitmapKernels, InstallChoosesByProcessor)
{
   const Table saved = gTable;
   install(CPU_PROP_C);
   EXPECT_EQ(gTable.mipRGB, &mipRGB);
   EXPECT_EQ(gTable.mip5551, &mip5551);
   install(CPU_PROP_C | CPU_PROP_MMX);
   EXPECT_EQ(gTable.mipRGB, &mipRGB_MMX);
   EXPECT_EQ(gTable.mipRGBA, &mipRGBA);
   EXPECT_EQ(gTable.convertRGBto5551, &convertRGBto5551);
   gTable = saved;
}
