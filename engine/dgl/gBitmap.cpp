// GBitmap storage, pixel access and mip chains. The file readers and writers live in the
// bitmap*.cpp files beside this one.
#include "dgl/gBitmap.h"
#include "console/console.h"
#include "platform/bitmapKernels.h"
#include "platform/platform.h"

namespace
{
/// The next level's side: half, at least 1.
U32 nextSide(U32 side)
{
   return side > 1 ? side >> 1 : 1;
}
} // namespace

U32 GBitmap::sJpegQuality = 90;

GBitmap::GBitmap()
{
   // Unused slots hold NoLevel; allocation and deletion keep to the same rule.
   for (U32& offset : mMipLevelOffsets)
      offset = NoLevel;
}

GBitmap::GBitmap(U32 width, U32 height, bool extrudeMipLevels, BitmapFormat format) : GBitmap()
{
   allocateBitmap(width, height, extrudeMipLevels, format);
}

GBitmap::GBitmap(const GBitmap& other)
   : ResourceInstance(), mInternalFormat(other.mInternalFormat), mByteSize(other.mByteSize), mWidth(other.mWidth),
     mHeight(other.mHeight), mBytesPerPixel(other.mBytesPerPixel), mNumMipLevels(other.mNumMipLevels)
{
   for (U32 i = 0; i < MaxMipLevels; i++)
      mMipLevelOffsets[i] = other.mMipLevelOffsets[i];
   if (other.mBits)
   {
      // The pixels and the palette are duplicated, since each bitmap deletes its own.
      mBits = new U8[mByteSize];
      Platform::memcpy(mBits, other.mBits, mByteSize);
   }
   if (other.mPalette)
      mPalette = new GPalette(*other.mPalette);
}

GBitmap::~GBitmap()
{
   deleteImage();
}

U32 GBitmap::getFormatBytesPerPixel(BitmapFormat format)
{
   switch (format)
   {
   case RGB:
      return 3;
   case RGBA:
      return 4;
   case RGB565:
   case RGB5551:
      return 2;
   default:
      return 1;
   }
}

bool GBitmap::checkSize(const char* caller, U64 width, U64 height, U64 bytesPerPixel)
{
   // The sides are tested first, so the product is formed only from sides within the limit and
   // cannot wrap.
   if (width > MaxSide || height > MaxSide || width * height * bytesPerPixel > MaxBytes)
   {
      Con::errorf("%s - a picture of %llu x %llu pixels is larger than %u x %u or %llu MiB", caller,
                  (unsigned long long)width, (unsigned long long)height, U32(MaxSide), U32(MaxSide),
                  (unsigned long long)(MaxBytes >> 20));
      return false;
   }
   return true;
}

bool GBitmap::allocateBitmap(U32 width, U32 height, bool extrudeMipLevels, BitmapFormat format)
{
   const U32 bytesPerPixel = getFormatBytesPerPixel(format);
   // Everything is checked and computed in locals before a member changes, so a failed call leaves
   // the old picture intact.
   if (!checkSize("GBitmap::allocateBitmap", getMax(width, 1u), getMax(height, 1u), bytesPerPixel))
      return false;

   // Level sizes from the sides with 0 taken as 1, so every level holds at least one pixel.
   U32 offsets[MaxMipLevels];
   U32 levels = 0;
   U64 byteSize = 0;
   U32 levelWidth = getMax(width, 1u);
   U32 levelHeight = getMax(height, 1u);
   for (;;)
   {
      // Levels lie one after another without gaps. A 4 x 2 RGB picture with mips has levels of 24,
      // 6 and 3 bytes at offsets 0, 24 and 30, 33 bytes in all.
      offsets[levels++] = U32(byteSize);
      byteSize += U64(levelWidth) * levelHeight * bytesPerPixel;
      if (!extrudeMipLevels || (levelWidth == 1 && levelHeight == 1) || levels == MaxMipLevels)
         break;
      levelWidth = nextSide(levelWidth);
      levelHeight = nextSide(levelHeight);
   }
   // The earlier check covered the first level only; the smaller levels can still take the total
   // past the limit.
   if (byteSize > MaxBytes)
   {
      Con::errorf("GBitmap::allocateBitmap - the mip chain of %u x %u is larger than %llu MiB", width, height,
                  (unsigned long long)(MaxBytes >> 20));
      return false;
   }

   U8* bits = new U8[byteSize];
   Platform::memset(bits, 0xFF, byteSize);
   if (mBits)
   {
      // Old contents carry over as plain bytes, not row by row, and bytes beyond them keep the
      // 0xFF fill. Level 0 starts at offset 0, so it survives intact when size and format stay the
      // same, which is what extrudeMipLevels relies on.
      Platform::memcpy(bits, mBits, getMin(U64(mByteSize), byteSize));
      delete[] mBits;
   }
   mBits = bits;
   mByteSize = U32(byteSize);
   mInternalFormat = format;
   // The sides are stored as given, even 0; getWidth and getHeight report at least 1, matching the
   // level sizes above.
   mWidth = width;
   mHeight = height;
   mBytesPerPixel = bytesPerPixel;
   mNumMipLevels = levels;
   for (U32 i = 0; i < MaxMipLevels; i++)
      mMipLevelOffsets[i] = i < levels ? offsets[i] : NoLevel;
   return true;
}

void GBitmap::deleteImage()
{
   delete[] mBits;
   mBits = nullptr;
   mByteSize = 0;
   mWidth = 0;
   mHeight = 0;
   mNumMipLevels = 0;
   // Must follow the reset of mNumMipLevels, from which it starts clearing.
   clearUnusedLevels();
   setPalette(nullptr);
}

void GBitmap::setPalette(GPalette* palette)
{
   // The bitmap owns its palette and deletes the one it replaces. Setting the same pointer again
   // must not free it.
   if (palette != mPalette)
      delete mPalette;
   mPalette = palette;
}

void GBitmap::clearUnusedLevels()
{
   for (U32 i = mNumMipLevels; i < MaxMipLevels; i++)
      mMipLevelOffsets[i] = NoLevel;
}

U32 GBitmap::getWidth(U32 level) const
{
   // Shifting a 32-bit value by 32 or more is undefined, hence the test. A width of 5 gives 5, 2,
   // 1 and then stays at 1.
   return level < 32 ? getMax(mWidth >> level, 1u) : 1;
}

U32 GBitmap::getHeight(U32 level) const
{
   return level < 32 ? getMax(mHeight >> level, 1u) : 1;
}

const U8* GBitmap::getBits(U32 level) const
{
   return mBits && level < mNumMipLevels ? mBits + mMipLevelOffsets[level] : nullptr;
}

U8* GBitmap::getWritableBits(U32 level)
{
   return mBits && level < mNumMipLevels ? mBits + mMipLevelOffsets[level] : nullptr;
}

const U8* GBitmap::getAddress(S32 x, S32 y, U32 level) const
{
   // No bounds are checked here: the caller must pass an existing level and a pixel inside it. In
   // a 4-wide RGBA level, pixel (2, 1) lies (2 + 1 * 4) * 4 = 24 bytes in.
   return mBits + mMipLevelOffsets[level] + (S64(x) + S64(y) * getWidth(level)) * mBytesPerPixel;
}

U8* GBitmap::getAddress(S32 x, S32 y, U32 level)
{
   return mBits + mMipLevelOffsets[level] + (S64(x) + S64(y) * getWidth(level)) * mBytesPerPixel;
}

bool GBitmap::hasValidLayout() const
{
   // The level count is tested before the loop uses it to index the offsets.
   if (mNumMipLevels == 0 || mNumMipLevels > MaxMipLevels || mWidth > MaxSide || mHeight > MaxSide ||
       mBytesPerPixel != getFormatBytesPerPixel(mInternalFormat))
      return false;
   // Levels in order and apart: the mip kernels read one level while writing the next.
   U64 levelStart = 0;
   for (U32 i = 0; i < mNumMipLevels; i++)
   {
      // Each level must start at or after the end of the one before and finish within the buffer.
      // The sum is 64-bit, so a huge offset cannot wrap round and pass. Gaps between levels are
      // allowed.
      if (mMipLevelOffsets[i] < levelStart || U64(mMipLevelOffsets[i]) + getLevelSize(i) > mByteSize)
         return false;
      levelStart = U64(mMipLevelOffsets[i]) + getLevelSize(i);
   }
   return true;
}

// ---------------------------------------------------------------------------------------------
// Mip chains

void GBitmap::extrudeMipLevels(bool clearBorders)
{
   if (!mBits)
      return;
   // A single-level picture is reallocated with a full chain, keeping its level 0. One that
   // already has a chain is refilled in place.
   if (mNumMipLevels == 1 && !allocateBitmap(getMax(mWidth, 1u), getMax(mHeight, 1u), true, mInternalFormat))
      return;

   const BitmapKernels::Table& kernels = BitmapKernels::gTable;
   // Each level is made from the one just above it in size, so the order must run from large to
   // small. Width and height are those of the source level, and the kernels take height first.
   for (U32 i = 0; i + 1 < mNumMipLevels; i++)
   {
      const U8* src = getBits(i);
      U8* dst = getWritableBits(i + 1);
      const U32 width = getWidth(i);
      const U32 height = getHeight(i);
      switch (mInternalFormat)
      {
      case RGB5551:
         kernels.mip5551(src, dst, height, width);
         break;
      case RGB:
         kernels.mipRGB(src, dst, height, width);
         break;
      case RGBA:
         kernels.mipRGBA(src, dst, height, width);
         break;
      case Intensity:
      case Alpha:
      case Luminance:
         // One grey or alpha byte filters like a colour channel; left at the 0xFF fill a mipped
         // grey picture would turn solid white at a distance.
         kernels.mipOneByte(src, dst, height, width);
         break;
      case Palettized:
         fillPalettizedLevel(i + 1); // indices cannot be averaged
         break;
      default:
         break;
      }
   }
   // Borders are cleared only once the chain is complete; done earlier, the zeroed edges would be
   // averaged into the next level. Level 0 keeps its border.
   if (clearBorders)
      for (U32 i = 1; i < mNumMipLevels; i++)
         clearLevelBorder(i);
}

void GBitmap::fillPalettizedLevel(U32 level)
{
   Platform::memset(getWritableBits(level), 0, getLevelSize(level));
}

void GBitmap::clearLevelBorder(U32 level)
{
   const U32 width = getWidth(level);
   const U32 height = getHeight(level);
   const U32 rowBytes = width * mBytesPerPixel;
   U8* bits = getWritableBits(level);
   // A level under three pixels on either side has no interior, so all of it is border.
   if (width < 3 || height < 3)
   {
      Platform::memset(bits, 0, getLevelSize(level));
      return;
   }
   Platform::memset(bits, 0, rowBytes);
   Platform::memset(bits + (height - 1) * rowBytes, 0, rowBytes);
   // The first and last rows are already zero; the rows between lose their outer pixels. In a 4 x
   // 4 RGBA level, row 1 starts at byte 16 and has bytes 16 to 19 and 28 to 31 cleared.
   for (U32 y = 1; y + 1 < height; y++)
   {
      Platform::memset(bits + y * rowBytes, 0, mBytesPerPixel);
      Platform::memset(bits + y * rowBytes + rowBytes - mBytesPerPixel, 0, mBytesPerPixel);
   }
}

// ---------------------------------------------------------------------------------------------
// Rectangles and pixels

void GBitmap::copyRect(const GBitmap* src, const RectI& srcRect, const Point2I& dstPoint)
{
   // Pixels are copied as raw bytes, so both formats must match. For palettized pictures the
   // indices are copied and the palettes are not compared.
   if (!src || !src->mBits || !mBits || src->mInternalFormat != mInternalFormat)
      return;
   // Widened to 64 bits so that the sums of position and extent below cannot overflow.
   const S64 x = srcRect.point.x, y = srcRect.point.y;
   const S64 width = srcRect.extent.x, height = srcRect.extent.y;
   const S64 dstX = dstPoint.x, dstY = dstPoint.y;
   if (width <= 0 || height <= 0 || x < 0 || y < 0 || dstX < 0 || dstY < 0)
      return;
   // A rectangle that does not fit entirely in both pictures is rejected, not clipped. At x 6, a
   // width of 4 needs 10 columns, so an 8-wide source copies nothing.
   if (x + width > src->getWidth() || y + height > src->getHeight() || dstX + width > getWidth() ||
       dstY + height > getHeight())
      return;
   const size_t rowBytes = size_t(width) * mBytesPerPixel;
   for (S64 row = 0; row < height; row++)
      Platform::memmove(getAddress(S32(dstX), S32(dstY + row)), src->getAddress(S32(x), S32(y + row)), rowBytes);
}

bool GBitmap::getColor(U32 x, U32 y, ColorI& color) const
{
   // Every failing path leaves the caller's colour untouched.
   if (!mBits || x >= getWidth() || y >= getHeight())
      return false;
   const U8* p = getAddress(S32(x), S32(y));
   switch (mInternalFormat)
   {
   case Palettized:
      if (!mPalette)
         return false;
      color = mPalette->getColor(*p);
      return true;
   case Intensity:
   case Alpha:
   case Luminance:
      // The single stored byte fills all four channels, alpha included.
      color.set(*p, *p, *p, *p);
      return true;
   case RGB:
      color.set(p[0], p[1], p[2], 255);
      return true;
   case RGBA:
      color.set(p[0], p[1], p[2], p[3]);
      return true;
   case RGB5551:
   {
      // The value is put together low byte first, whatever the host's byte order. Bytes 0x01 and
      // 0xF8 make 0xF801: red 31, green 0, blue 0 and alpha 255.
      const U16 value = U16(p[0] | (p[1] << 8));
      color.set(U8((value >> 11) & 31), U8((value >> 6) & 31), U8((value >> 1) & 31), (value & 1) ? 255 : 0);
      return true;
   }
   default:
      return false;
   }
}

bool GBitmap::setColor(U32 x, U32 y, const ColorI& color)
{
   if (!mBits || x >= getWidth() || y >= getHeight())
      return false;
   U8* p = getAddress(S32(x), S32(y));
   switch (mInternalFormat)
   {
   // Only alpha is stored; red, green and blue are ignored.
   case Intensity:
   case Alpha:
   case Luminance:
      *p = color.alpha;
      return true;
   case RGB:
      p[0] = color.red;
      p[1] = color.green;
      p[2] = color.blue;
      return true;
   case RGBA:
      p[0] = color.red;
      p[1] = color.green;
      p[2] = color.blue;
      p[3] = color.alpha;
      return true;
   case RGB5551:
   {
      // The same bit layout that getColor unpacks, written low byte first; any non-zero alpha sets
      // the single alpha bit.
      const U16 value =
         U16((color.red & 31) << 11 | (color.green & 31) << 6 | (color.blue & 31) << 1 | (color.alpha ? 1 : 0));
      p[0] = U8(value);
      p[1] = U8(value >> 8);
      return true;
   }
   default:
      return false; // Palettized: no colour-to-index mapping
   }
}

bool GBitmap::getColorBGR(U32 x, U32 y, ColorI& color) const
{
   if (!getColor(x, y, color))
      return false;
   // The swap works on the result of getColor, so it applies alike to every format; the stored
   // pixels are unchanged.
   const U8 red = color.red;
   color.red = color.blue;
   color.blue = red;
   return true;
}

void GBitmap::setJpegQuality(U32 quality)
{
   // Clamped to 1 to 100: 0 becomes 1 and 250 becomes 100. The setting is static, shared by all
   // bitmaps.
   sJpegQuality = getMax(1u, getMin(quality, 100u));
}
