// GBitmap: the engine's in-memory image. One block of pixel bytes in one of eight pixel formats,
// level 0 first, optionally followed by a chain of mip levels down to 1x1 (at most 12 levels),
// and for Palettized bitmaps read from a file a GPalette. Level i is max(1, width >> i) by
// max(1, height >> i) pixels, rows top first and packed, levels back to back.
//
// Every image reader (PNG, JPEG, GIF, BMP and the engine's own ".bm8" and ".dbm") fills a
// GBitmap from a Stream, so files, zip members and memory read alike; the resource manager makes
// one per bitmap file through the construct functions below. Readers and allocation refuse
// pictures with a side over MaxSide or more than MaxBytes of pixels, with a console error, and
// leave the bitmap empty when they fail.
#pragma once

#include "core/resManager.h"
#include "dgl/gPalette.h"
#include "math/mPoint.h"
#include "math/mRect.h"

class Stream;

class GBitmap : public ResourceInstance
{
public:
   /// The pixel formats. The values are stored in ".dbm" files.
   enum BitmapFormat : U32
   {
      Palettized = 0, ///< one byte: index into the palette
      Intensity = 1,  ///< one grey byte, uploaded as intensity
      RGB = 2,        ///< red, green, blue bytes
      RGBA = 3,       ///< red, green, blue, alpha bytes
      Alpha = 4,      ///< one alpha byte (what grey JPEG and PNG pictures become)
      RGB565 = 5,     ///< U16; nothing here reads its fields
      RGB5551 = 6,    ///< U16: red bits 11-15, green 6-10, blue 1-5, alpha flag bit 0
      Luminance = 7,  ///< one grey byte, uploaded as luminance
   };

   enum
   {
      MaxMipLevels = 12,
      /// Largest side whose chain reaches 1x1 within MaxMipLevels; the chain of a larger side
      /// is cut at MaxMipLevels levels, its last level then above 1x1.
      MaxMipSide = 2048,
      /// Largest side of a bitmap.
      MaxSide = 16384,
   };
   static_assert(MaxMipSide == 1 << (MaxMipLevels - 1), "a full chain from MaxMipSide has MaxMipLevels levels");
   /// Most pixel bytes a bitmap may hold, all levels included.
   static constexpr U64 MaxBytes = U64(256) << 20;
   /// Offset of a level not present.
   static constexpr U32 NoLevel = 0xFFFFFFFF;

   /// Empty: format RGB, no bits, sizes 0, no levels, no palette.
   GBitmap();
   /// Empty, then allocateBitmap with these arguments.
   GBitmap(U32 width, U32 height, bool extrudeMipLevels = false, BitmapFormat format = RGB);
   /// Deep copy, palette included.
   GBitmap(const GBitmap& other);
   GBitmap& operator=(const GBitmap&) = delete;
   ~GBitmap() override;

   /// Lays out level 0 and, with extrudeMipLevels, the chain down to 1x1 (a side of 0 counts as
   /// 1), allocates the block filled with 0xFF and copies as many of the old bytes as fit to its
   /// start. Mip pixels come from extrudeMipLevels(). False, with a console error and the
   /// bitmap unchanged, when the size is over the limits.
   bool allocateBitmap(U32 width, U32 height, bool extrudeMipLevels = false, BitmapFormat format = RGB);
   /// Frees bits and palette; sizes and level count become 0.
   void deleteImage();

   /// Builds every level below 0 from the one above with the format's box filter (laying the
   /// chain out first when the bitmap has one level). Palettized levels are filled with index 0,
   /// RGB565 levels keep their fill. clearBorders zeroes each lower level's one-pixel border.
   void extrudeMipLevels(bool clearBorders = false);

   /// Copies srcRect of src's level 0 to dstPoint of this level 0. Does nothing when the formats
   /// differ, the rectangle is empty or does not fit either bitmap.
   void copyRect(const GBitmap* src, const RectI& srcRect, const Point2I& dstPoint);

   BitmapFormat getFormat() const { return mInternalFormat; }
   bool isEmpty() const { return mBits == nullptr; }
   /// Width and height of a level: max(1, size >> level).
   U32 getWidth(U32 level = 0) const;
   U32 getHeight(U32 level = 0) const;
   U32 getBytesPerPixel() const { return mBytesPerPixel; }
   /// Bytes of the whole block, all levels.
   U32 getByteSize() const { return mByteSize; }
   U32 getNumMipLevels() const { return mNumMipLevels; }
   /// Byte offset of a level inside the block; NoLevel when absent.
   U32 getMipLevelOffset(U32 level) const { return level < MaxMipLevels ? mMipLevelOffsets[level] : NoLevel; }
   /// Bytes of one level (width x height x bytes per pixel).
   U32 getLevelSize(U32 level) const { return getWidth(level) * getHeight(level) * mBytesPerPixel; }

   /// The first byte of a level; null when the bitmap is empty or the level absent.
   const U8* getBits(U32 level = 0) const;
   U8* getWritableBits(U32 level = 0);
   /// The pixel (x, y) of a level. No bounds check: callers stay inside the level.
   const U8* getAddress(S32 x, S32 y, U32 level = 0) const;
   U8* getAddress(S32 x, S32 y, U32 level = 0);

   /// Pixel access on level 0; false outside the bitmap or for a format without a mapping.
   /// RGB5551 channels are the raw 5-bit values (0-31); setColor on Palettized fails.
   bool getColor(U32 x, U32 y, ColorI& color) const;
   bool setColor(U32 x, U32 y, const ColorI& color);
   /// getColor with red and blue exchanged.
   bool getColorBGR(U32 x, U32 y, ColorI& color) const;

   /// The palette, present for Palettized bitmaps read from a file or copied from one.
   GPalette* getPalette() const { return mPalette; }
   /// Takes ownership (deleting any earlier palette); null removes it.
   void setPalette(GPalette* palette);

   // Readers: true on success; the previous contents are replaced; on failure a console error
   // and an empty bitmap. Only ".bm8" and ".dbm" carry mip levels.
   bool readPNG(Stream& stream);
   bool readJPEG(Stream& stream);
   bool readGIF(Stream& stream); ///< first image only
   bool readMSBmp(Stream& stream); ///< uncompressed, 8 or 24 bits
   bool readBmp8(Stream& stream);
   bool read(Stream& stream); ///< ".dbm"

   // Writers of level 0 (".dbm": the whole bitmap); false for formats or sizes they do not take.
   /// RGB, RGBA or Alpha, height below 4096. compressHard tries every zlib level, strategy and
   /// filter set and keeps the smallest.
   bool writePNG(Stream& stream, bool compressHard = false) const;
   /// zlib level 0-9, zlib strategy, filter set (the PNG filter bits 8..128, 248 for all).
   bool writePNGWithSettings(Stream& stream, U32 compressionLevel, U32 strategy, U32 filter) const;
   /// RGB or Alpha, height at most 4095, at the global JPEG quality.
   bool writeJPEG(Stream& stream) const;
   bool write(Stream& stream) const; ///< ".dbm"

   /// The JPEG quality of writeJPEG (1-100, 90 at start); png2jpg changes it.
   static U32 getJpegQuality() { return sJpegQuality; }
   static void setJpegQuality(U32 quality);

   /// The bitmap file at path, trying the extensions "", ".jpg", ".png", ".gif", ".bmp", then the
   /// same with the directory above the file name removed, and so on while the path holds two
   /// '/' or more. The handle keeps the resource locked; empty when none was found or loaded.
   static ResourceHandle<GBitmap> load(const char* path);

   /// Bytes per pixel of a format (1 for values above Luminance).
   static U32 getFormatBytesPerPixel(BitmapFormat format);
   /// Whether a picture of this size (one level) and bytes per pixel stays within MaxSide and
   /// MaxBytes; otherwise a console error naming the caller and false.
   static bool checkSize(const char* caller, U64 width, U64 height, U64 bytesPerPixel);

private:
   /// Whether the level layout (count, offsets, sizes) fits inside the block with the levels in
   /// order and apart; for the readers of stored layouts.
   bool hasValidLayout() const;
   /// Mip offsets of the unused levels back to NoLevel.
   void clearUnusedLevels();
   void fillPalettizedLevel(U32 level);
   void clearLevelBorder(U32 level);

   BitmapFormat mInternalFormat = RGB;
   U8* mBits = nullptr;
   U32 mByteSize = 0;
   U32 mWidth = 0;
   U32 mHeight = 0;
   U32 mBytesPerPixel = 0;
   U32 mNumMipLevels = 0;
   U32 mMipLevelOffsets[MaxMipLevels];
   GPalette* mPalette = nullptr;

   static U32 sJpegQuality;
};

// Resource create functions, one per bitmap extension: an empty bitmap filled by the reader, or
// null when the reader fails.
ResourceInstance* constructBitmapJPEG(Stream& stream);
ResourceInstance* constructBitmapPNG(Stream& stream);
ResourceInstance* constructBitmapGIF(Stream& stream);
ResourceInstance* constructBitmapDBM(Stream& stream);
ResourceInstance* constructBitmapBMP(Stream& stream);
ResourceInstance* constructBitmapBM8(Stream& stream);
