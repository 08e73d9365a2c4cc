// The mip kernels. Every kernel reads only the source level and writes exactly the destination
// level's bytes.
#include "platform/bitmapKernels.h"
#include "platform/platform.h"
#include "platform/platformProcessor.h"

namespace
{
U32 halfOf(U32 size)
{
   return size > 1 ? size / 2 : 1;
}

/// Box filter over Bpp bytes per pixel. Truncate selects sum >> 2 for 2x2 blocks instead of
/// the rounded (sum + 2) / 4; the one-dimensional case always rounds.
template <U32 Bpp, bool Truncate>
void mipBytes(const U8* src, U8* dst, U32 height, U32 width)
{
   if (height == 1 || width == 1)
   {
      const U32 length = height == 1 ? width : height;
      if (length == 1)
      {
         Platform::memcpy(dst, src, Bpp);
         return;
      }
      for (U32 i = 0; i < length / 2; i++, src += 2 * Bpp, dst += Bpp)
         for (U32 c = 0; c < Bpp; c++)
            dst[c] = U8((src[c] + src[Bpp + c] + 1) / 2);
      return;
   }
   const U32 stride = width * Bpp;
   for (U32 y = 0; y < height / 2; y++)
   {
      const U8* row = src + 2 * y * stride;
      for (U32 x = 0; x < width / 2; x++, row += 2 * Bpp, dst += Bpp)
         for (U32 c = 0; c < Bpp; c++)
         {
            const U32 sum = row[c] + row[Bpp + c] + row[stride + c] + row[stride + Bpp + c];
            dst[c] = U8(Truncate ? sum >> 2 : (sum + 2) / 4);
         }
   }
}

U16 read16(const U8* p)
{
   return U16(p[0] | (p[1] << 8));
}

void write16(U8* p, U16 value)
{
   p[0] = U8(value);
   p[1] = U8(value >> 8);
}

/// Adds the three 5-bit channels of one pixel to r, g, b.
void add5551(const U8* pixel, U32& r, U32& g, U32& b)
{
   const U16 value = read16(pixel);
   r += (value >> 11) & 31;
   g += (value >> 6) & 31;
   b += (value >> 1) & 31;
}
} // namespace

namespace BitmapKernels
{
void mipRGB(const U8* src, U8* dst, U32 height, U32 width)
{
   mipBytes<3, false>(src, dst, height, width);
}

void mipRGBA(const U8* src, U8* dst, U32 height, U32 width)
{
   mipBytes<4, false>(src, dst, height, width);
}

void mipOneByte(const U8* src, U8* dst, U32 height, U32 width)
{
   mipBytes<1, false>(src, dst, height, width);
}

void mipRGB_MMX(const U8* src, U8* dst, U32 height, U32 width)
{
   if (height == 1 || width == 1 || width < 4)
      mipRGB(src, dst, height, width);
   else
      mipBytes<3, true>(src, dst, height, width);
}

void mip5551(const U8* src, U8* dst, U32 height, U32 width)
{
   const U32 dstWidth = halfOf(width);
   const U32 dstHeight = halfOf(height);
   const U32 blockWidth = width > 1 ? 2 : 1;
   const U32 blockHeight = height > 1 ? 2 : 1;
   const U32 pixels = blockWidth * blockHeight;
   for (U32 y = 0; y < dstHeight; y++)
      for (U32 x = 0; x < dstWidth; x++)
      {
         U32 r = 0, g = 0, b = 0;
         for (U32 by = 0; by < blockHeight; by++)
            for (U32 bx = 0; bx < blockWidth; bx++)
               add5551(src + 2 * ((y * blockHeight + by) * width + x * blockWidth + bx), r, g, b);
         write16(dst + 2 * (y * dstWidth + x), U16((r / pixels) << 11 | (g / pixels) << 6 | (b / pixels) << 1));
      }
}

void convertRGBto5551(U8* bits, U32 count)
{
   // Front to back: pixel i is read (bytes 3i..3i+2) before its U16 is written (2i, 2i+1).
   for (U32 i = 0; i < count; i++)
   {
      const U8* rgb = bits + 3 * i;
      const U16 value = U16((rgb[0] >> 3) << 11 | (rgb[1] >> 3) << 6 | (rgb[2] >> 3) << 1 | 1);
      write16(bits + 2 * i, value);
   }
}

Table gTable = {mip5551, mipRGB, mipRGBA, mipOneByte, convertRGBto5551};

void install(U32 processorProperties)
{
   gTable.mip5551 = mip5551;
   gTable.mipRGB = (processorProperties & CPU_PROP_MMX) ? mipRGB_MMX : mipRGB;
}
} // namespace BitmapKernels
