// PNG reading and writing through libpng. libpng takes its memory from the FrameAllocator, so
// its frees do nothing and the whole of it goes when the watermark taken before is put back;
// its errors print "Error reading PNG file:" and jump back to the reader or writer, which fails.
#include "dgl/bitmapStreamIO.h"
#include "dgl/gBitmap.h"
#include "console/console.h"
#include "core/frameAllocator.h"
#include "core/memStream.h"
#include <png.h>
#include <zlib.h>

namespace
{
/// The tallest PNG the reader takes (the height of its row-pointer table).
const U32 MaxPngReadHeight = 2048;
/// The writer takes heights below this.
const U32 MaxPngWriteHeight = 4096;
/// Largest ancillary chunk libpng may hold while reading (text, profiles): bounded well inside
/// the frame allocator.
const U32 MaxPngChunkBytes = 1 << 20;
/// Memory stream of the compress-hard search.
const U32 CompressHardBufferSize = 0x400000;

/// What the error handler needs: whether to print (the compress-hard trials stay quiet).
struct PngErrorContext
{
   bool report;
};

void pngError(png_structp png, png_const_charp message)
{
   const PngErrorContext* context = static_cast<const PngErrorContext*>(png_get_error_ptr(png));
   if (context->report)
      Con::errorf("Error reading PNG file:\n %s", message);
   png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

png_voidp pngMalloc(png_structp, png_alloc_size_t size)
{
   return size <= 0xFFFFFFFFu ? FrameAllocator::alloc(U32(size)) : nullptr;
}

void pngFree(png_structp, png_voidp) {}

void pngRead(png_structp png, png_bytep data, size_t length)
{
   Stream* stream = static_cast<Stream*>(png_get_io_ptr(png));
   if (length > 0xFFFFFFFFu || !BitmapStreamIO::readExactly(*stream, data, U32(length)))
      png_error(png, "the file ends too early");
}

void pngWrite(png_structp png, png_bytep data, size_t length)
{
   Stream* stream = static_cast<Stream*>(png_get_io_ptr(png));
   if (length > 0xFFFFFFFFu || !stream->write(U32(length), data) || stream->getStatus() != StreamOk)
      png_error(png, "the stream refused the data");
}

void pngFlush(png_structp) {}

/// The transforms for a colour type and the format they give (see readPNG).
GBitmap::BitmapFormat setReadTransforms(png_structp png, int colorType, bool transparency)
{
   switch (colorType)
   {
   case PNG_COLOR_TYPE_GRAY:
      png_set_expand_gray_1_2_4_to_8(png);
      if (!transparency)
         return GBitmap::Alpha;
      // Grey with a transparent value expands to grey and alpha, which Alpha cannot hold.
      png_set_gray_to_rgb(png);
      return GBitmap::RGBA;
   case PNG_COLOR_TYPE_RGB:
      png_set_expand(png);
      return transparency ? GBitmap::RGBA : GBitmap::RGB;
   case PNG_COLOR_TYPE_PALETTE:
      png_set_palette_to_rgb(png);
      return transparency ? GBitmap::RGBA : GBitmap::RGB;
   case PNG_COLOR_TYPE_GRAY_ALPHA:
      png_set_expand(png);
      png_set_gray_to_rgb(png);
      return GBitmap::RGBA;
   case PNG_COLOR_TYPE_RGB_ALPHA:
      png_set_expand(png);
      return GBitmap::RGBA;
   default:
      return GBitmap::RGB;
   }
}

/// The rows of level 0, top first, for libpng; from the frame allocator.
png_bytepp makeRowTable(GBitmap& bitmap)
{
   png_bytepp rows = static_cast<png_bytepp>(FrameAllocator::alloc(U32(bitmap.getHeight() * sizeof(png_bytep))));
   if (rows)
      for (U32 y = 0; y < bitmap.getHeight(); y++)
         rows[y] = bitmap.getAddress(0, S32(y));
   return rows;
}

/// One PNG write with the given settings; errors printed only when report is set.
bool writePng(const GBitmap& bitmap, Stream& stream, U32 compressionLevel, U32 strategy, U32 filter, bool report)
{
   int colorType;
   switch (bitmap.getFormat())
   {
   case GBitmap::RGB:
      colorType = PNG_COLOR_TYPE_RGB;
      break;
   case GBitmap::RGBA:
      colorType = PNG_COLOR_TYPE_RGB_ALPHA;
      break;
   case GBitmap::Alpha:
      colorType = PNG_COLOR_TYPE_GRAY;
      break;
   default:
      if (report)
         Con::errorf("GBitmap::writePNG - only RGB, RGBA and Alpha bitmaps are written as PNG");
      return false;
   }
   if (bitmap.isEmpty() || bitmap.getHeight() >= MaxPngWriteHeight)
   {
      if (report)
         Con::errorf("GBitmap::writePNG - an empty bitmap or one of %u rows or more is not written",
                     MaxPngWriteHeight);
      return false;
   }

   const U32 waterMark = FrameAllocator::getWaterMark();
   PngErrorContext context = {report};
   png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &context, pngError, pngWarning, nullptr,
                                               pngMalloc, pngFree);
   png_infop info = png ? png_create_info_struct(png) : nullptr;
   if (!info)
   {
      png_destroy_write_struct(&png, nullptr);
      FrameAllocator::setWaterMark(waterMark);
      return false;
   }
   if (setjmp(png_jmpbuf(png)))
   {
      png_destroy_write_struct(&png, &info);
      FrameAllocator::setWaterMark(waterMark);
      return false;
   }
   png_set_write_fn(png, &stream, pngWrite, pngFlush);
   png_set_compression_strategy(png, int(strategy));
   png_set_compression_window_bits(png, 15);
   png_set_compression_level(png, int(compressionLevel));
   png_set_filter(png, PNG_FILTER_TYPE_BASE, int(filter));
   png_set_IHDR(png, info, bitmap.getWidth(), bitmap.getHeight(), 8, colorType, PNG_INTERLACE_NONE,
                PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
   png_write_info(png, info);
   for (U32 y = 0; y < bitmap.getHeight(); y++)
      png_write_row(png, bitmap.getAddress(0, S32(y)));
   png_write_end(png, info);
   png_destroy_write_struct(&png, &info);
   FrameAllocator::setWaterMark(waterMark);
   return true;
}
} // namespace

bool GBitmap::readPNG(Stream& stream)
{
   deleteImage();
   png_byte signature[8];
   if (!BitmapStreamIO::readExactly(stream, signature, sizeof(signature)) ||
       png_sig_cmp(signature, 0, sizeof(signature)) != 0)
   {
      Con::errorf("GBitmap::readPNG - the stream holds no PNG signature");
      return false;
   }

   const U32 waterMark = FrameAllocator::getWaterMark();
   PngErrorContext context = {true};
   png_structp png =
      png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &context, pngError, pngWarning, nullptr, pngMalloc, pngFree);
   png_infop info = png ? png_create_info_struct(png) : nullptr;
   if (!info)
   {
      Con::errorf("GBitmap::readPNG - libpng could not start");
      png_destroy_read_struct(&png, nullptr, nullptr);
      FrameAllocator::setWaterMark(waterMark);
      return false;
   }
   if (setjmp(png_jmpbuf(png)))
   {
      png_destroy_read_struct(&png, &info, nullptr);
      FrameAllocator::setWaterMark(waterMark);
      deleteImage();
      return false;
   }
   png_set_read_fn(png, &stream, pngRead);
   png_set_sig_bytes(png, sizeof(signature));
   png_set_user_limits(png, MaxSide, MaxSide);
   png_set_chunk_malloc_max(png, MaxPngChunkBytes);
   png_read_info(png, info);

   const U32 width = png_get_image_width(png, info);
   const U32 height = png_get_image_height(png, info);
   if (png_get_bit_depth(png, info) == 16)
      png_set_strip_16(png);
   const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
   if (transparency)
      png_set_tRNS_to_alpha(png);
   const BitmapFormat format = setReadTransforms(png, png_get_color_type(png, info), transparency);
   png_set_interlace_handling(png);
   png_read_update_info(png, info);

   bool ok = true;
   if (height > MaxPngReadHeight)
   {
      Con::errorf("Error, cannot load pngs taller than 2048 pixels!");
      ok = false;
   }
   else if (!checkSize("GBitmap::readPNG", width, height, getFormatBytesPerPixel(format)) ||
            !allocateBitmap(width, height, false, format))
      ok = false;
   else if (png_get_rowbytes(png, info) != size_t(width) * mBytesPerPixel)
   {
      Con::errorf("GBitmap::readPNG - the decoded rows do not match the %u-byte pixels", mBytesPerPixel);
      ok = false;
   }
   if (ok)
   {
      png_bytepp rows = makeRowTable(*this);
      if (!rows)
         png_error(png, "no memory for the row table");
      png_read_image(png, rows);
      png_read_end(png, nullptr);
   }
   png_destroy_read_struct(&png, &info, nullptr);
   FrameAllocator::setWaterMark(waterMark);
   if (!ok)
      deleteImage();
   return ok;
}

bool GBitmap::writePNGWithSettings(Stream& stream, U32 compressionLevel, U32 strategy, U32 filter) const
{
   return writePng(*this, stream, compressionLevel, strategy, filter, true);
}

bool GBitmap::writePNG(Stream& stream, bool compressHard) const
{
   const U32 defaultLevel = 6;
   if (!compressHard)
      return writePNGWithSettings(stream, defaultLevel, Z_DEFAULT_STRATEGY, PNG_ALL_FILTERS);

   // Every level, strategy and filter set into memory; the first strictly smallest wins.
   static const U32 sStrategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED};
   static const U32 sFilters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH,
                                  PNG_ALL_FILTERS};
   U8* buffer = new U8[CompressHardBufferSize];
   U32 bestSize = 0xFFFFFFFF, bestLevel = defaultLevel, bestStrategy = Z_DEFAULT_STRATEGY, bestFilter = PNG_ALL_FILTERS;
   for (U32 level = 0; level <= 9; level++)
      for (U32 strategy : sStrategies)
         for (U32 filter : sFilters)
         {
            MemStream memory(CompressHardBufferSize, buffer, false, true);
            if (writePng(*this, memory, level, strategy, filter, false) && memory.getPosition() < bestSize)
            {
               bestSize = memory.getPosition();
               bestLevel = level;
               bestStrategy = strategy;
               bestFilter = filter;
            }
         }
   delete[] buffer;
   // When no trial fit the memory stream, the default settings write it.
   return writePNGWithSettings(stream, bestLevel, bestStrategy, bestFilter);
}
