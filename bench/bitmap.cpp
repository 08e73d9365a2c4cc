// Bitmap decoding and mip chains. PNG and JPEG pictures of 1024x1024 decoded through the
// GBitmap readers (a Stream over memory) and, for comparison, straight through the decoding
// libraries with their own memory input; the readers should stay within 1.1 times the direct
// decode. Then the whole mip chain of a 1024x1024 RGBA bitmap.
#include "../tests/consoleStart.h"
#include "core/memStream.h"
#include "dgl/gBitmap.h"
#include <benchmark/benchmark.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <vector>

namespace
{
const U32 Side = 1024;

/// A picture with smooth gradients and some grain, as photographs and painted textures have.
GBitmap makePicture(GBitmap::BitmapFormat format)
{
   GBitmap bitmap(Side, Side, false, format);
   // A fixed seed gives the same grain on every run, so timings from different runs decode the
   // same picture.
   U32 seed = 12345;
   for (U32 y = 0; y < Side; y++)
      for (U32 x = 0; x < Side; x++)
      {
         seed = seed * 1664525u + 1013904223u;
         // The top three bits give a grain of 0 to 7. In red and green the sum can pass 255 and
         // wraps in U8: x = 1020 with grain 7 makes 262, stored as 6.
         const U8 grain = U8(seed >> 29);
         bitmap.setColor(x, y, ColorI(U8(x / 4 + grain), U8(y / 4 + grain), U8((x + y) / 8), U8(255 - x / 8)));
      }
   return bitmap;
}

std::vector<U8> encoded(const GBitmap& bitmap, bool png)
{
   // Five bytes a pixel leave room above the four of raw RGBA, as a PNG of data that hardly
   // compresses can outgrow its pixels.
   std::vector<U8> buffer(Side * Side * 5);
   MemStream stream(U32(buffer.size()), buffer.data(), false, true);
   const bool ok = png ? bitmap.writePNG(stream) : bitmap.writeJPEG(stream);
   // Cut to the bytes written; a failed write leaves an empty vector.
   buffer.resize(ok ? stream.getPosition() : 0);
   return buffer;
}

const std::vector<U8>& pngFile()
{
   // The initialiser runs once, at the first call, so both PNG benchmarks decode identical bytes,
   // and callers fetch them before their timed loop.
   static const std::vector<U8> sFile = [] {
      startConsole();
      return encoded(makePicture(GBitmap::RGBA), true);
   }();
   return sFile;
}

const std::vector<U8>& jpegFile()
{
   static const std::vector<U8> sFile = [] {
      startConsole();
      // RGB here, since JPEG carries no alpha.
      return encoded(makePicture(GBitmap::RGB), false);
   }();
   return sFile;
}

void readThroughGBitmap(benchmark::State& state, const std::vector<U8>& file, bool (GBitmap::*reader)(Stream&))
{
   std::vector<U8> bytes = file;
   for (auto _ : state)
   {
      // Stream and bitmap are new in every pass, so reading starts at the front and the pixel
      // storage is part of the time, as the fresh vector is in the direct decodes.
      MemStream stream(U32(bytes.size()), bytes.data(), true, false);
      GBitmap bitmap;
      if (!(bitmap.*reader)(stream))
         state.SkipWithError("the reader refused the picture");
      benchmark::DoNotOptimize(bitmap.getBits());
   }
   // Counts encoded bytes, not pixels: rates compare between two readers of one format, not
   // between PNG and JPEG.
   state.SetBytesProcessed(state.iterations() * bytes.size());
}

void pngReadGBitmap(benchmark::State& state)
{
   readThroughGBitmap(state, pngFile(), &GBitmap::readPNG);
}

void jpegReadGBitmap(benchmark::State& state)
{
   readThroughGBitmap(state, jpegFile(), &GBitmap::readJPEG);
}

// A read cursor over bytes owned by the caller, which must outlive the decode.
struct PngMemory
{
   const U8* data;
   size_t size, position;
};

void pngReadMemory(png_structp png, png_bytep out, size_t length)
{
   PngMemory* memory = static_cast<PngMemory*>(png_get_io_ptr(png));
   if (memory->position + length > memory->size)
      png_error(png, "end of data");
   memcpy(out, memory->data + memory->position, length);
   memory->position += length;
}

/// libpng on its own: the same transforms, rows straight into one buffer.
bool decodePngDirect(const std::vector<U8>& file, std::vector<U8>& pixels)
{
   png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
   png_infop info = png_create_info_struct(png);
   // Zero on the direct call; a later png_error comes back here with a nonzero value.
   if (setjmp(png_jmpbuf(png)))
   {
      png_destroy_read_struct(&png, &info, nullptr);
      return false;
   }
   PngMemory memory = {file.data(), file.size(), 0};
   png_set_read_fn(png, &memory, pngReadMemory);
   png_read_info(png, info);
   png_set_expand(png);
   png_set_strip_16(png);
   // Must follow the transforms, so that the row size below describes their output: 1024 pixels of
   // 8-bit RGBA give 4096 bytes.
   png_read_update_info(png, info);
   const U32 height = png_get_image_height(png, info);
   const size_t rowBytes = png_get_rowbytes(png, info);
   pixels.resize(rowBytes * height);
   std::vector<png_bytep> rows(height);
   for (U32 y = 0; y < height; y++)
      rows[y] = pixels.data() + y * rowBytes;
   png_read_image(png, rows.data());
   png_read_end(png, nullptr);
   png_destroy_read_struct(&png, &info, nullptr);
   return true;
}

void pngReadDirect(benchmark::State& state)
{
   const std::vector<U8>& file = pngFile();
   for (auto _ : state)
   {
      std::vector<U8> pixels;
      if (!decodePngDirect(file, pixels))
         state.SkipWithError("libpng refused the picture");
      benchmark::DoNotOptimize(pixels.data());
   }
   state.SetBytesProcessed(state.iterations() * file.size());
}

// The manager has to stay the first member, because jpegJump casts the cinfo->err pointer back to
// the whole struct.
struct JpegJump
{
   jpeg_error_mgr manager;
   jmp_buf jump;
};

// Replaces libjpeg's default error_exit, which would end the process; a handler in this place must
// not return.
void jpegJump(j_common_ptr cinfo)
{
   longjmp(reinterpret_cast<JpegJump*>(cinfo->err)->jump, 1);
}

/// libjpeg on its own, from its memory source, one scanline at a time.
bool decodeJpegDirect(const std::vector<U8>& file, std::vector<U8>& pixels)
{
   jpeg_decompress_struct cinfo;
   JpegJump error;
   cinfo.err = jpeg_std_error(&error.manager);
   // Set after jpeg_std_error, which fills in the whole manager and would overwrite it.
   error.manager.error_exit = jpegJump;
   if (setjmp(error.jump))
   {
      jpeg_destroy_decompress(&cinfo);
      return false;
   }
   jpeg_create_decompress(&cinfo);
   jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
   jpeg_read_header(&cinfo, TRUE);
   jpeg_start_decompress(&cinfo);
   // The output dimensions are final only after jpeg_start_decompress; three components at width
   // 1024 make 3072 bytes.
   const size_t stride = size_t(cinfo.output_width) * cinfo.output_components;
   pixels.resize(stride * cinfo.output_height);
   while (cinfo.output_scanline < cinfo.output_height)
   {
      JSAMPROW row = pixels.data() + cinfo.output_scanline * stride;
      // Advances output_scanline, which both ends the loop and places the next row.
      jpeg_read_scanlines(&cinfo, &row, 1);
   }
   jpeg_finish_decompress(&cinfo);
   jpeg_destroy_decompress(&cinfo);
   return true;
}

void jpegReadDirect(benchmark::State& state)
{
   const std::vector<U8>& file = jpegFile();
   for (auto _ : state)
   {
      std::vector<U8> pixels;
      if (!decodeJpegDirect(file, pixels))
         state.SkipWithError("libjpeg refused the picture");
      benchmark::DoNotOptimize(pixels.data());
   }
   state.SetBytesProcessed(state.iterations() * file.size());
}

void mipChainRGBA(benchmark::State& state)
{
   // Called here directly, as this benchmark does not go through pngFile or jpegFile.
   startConsole();
   GBitmap bitmap = makePicture(GBitmap::RGBA);
   bitmap.extrudeMipLevels(); // lays the chain out once; each pass below rebuilds it
   for (auto _ : state)
   {
      bitmap.extrudeMipLevels();
      benchmark::DoNotOptimize(bitmap.getBits(1));
   }
   // Only the base level counts as processed, not the smaller levels made from it.
   state.SetBytesProcessed(state.iterations() * bitmap.getLevelSize(0));
}
} // namespace

BENCHMARK(pngReadGBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(pngReadDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(jpegReadGBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(jpegReadDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(mipChainRGBA)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
