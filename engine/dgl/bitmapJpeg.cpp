// JPEG reading and writing through libjpeg, with a source and a destination of 4096-byte
// buffers over a Stream. The error handler prints the library's message and jumps back to the
// reader or writer, which fails; the process never ends on a bad file. Also the script
// function png2jpg, which turns a PNG into a JPEG and, for RGBA, a ".alpha.jpg" of its alpha.
#include "dgl/bitmapStreamIO.h"
#include "dgl/gBitmap.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/fileStream.h"
#include "platform/platform.h"
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

namespace
{
// Both buffers sit inside structs that are locals of readJPEG and writeJPEG, so they need no
// freeing when an error jumps out.
const U32 JpegBufferSize = 4096;
/// The writer takes heights up to this.
const U32 MaxJpegWriteHeight = 4095;
/// Work memory libjpeg may take for one picture: a progressive picture keeps two bytes of
/// coefficients per sample besides the bitmap.
const long MaxJpegWorkMemory = long(2 * GBitmap::MaxBytes);
/// Most scans of a progressive picture; each one passes over the whole coefficient buffer.
const int MaxJpegScans = 256;

struct JpegError
{
   // Has to stay the first member: libjpeg hands the callbacks only cinfo->err, and they cast that
   // pointer back to JpegError.
   jpeg_error_mgr manager;
   // Filled by setjmp in the reader or writer before the first libjpeg call; jumping to an unset
   // buffer is undefined.
   jmp_buf jump;
   const char* caller;
};

// libjpeg requires that error_exit does not return. The longjmp drops the library's frames and
// lands in the setjmp branch of readJPEG or writeJPEG. No destructors may be skipped on the way,
// so the callbacks keep to plain locals.
void jpegErrorExit(j_common_ptr cinfo)
{
   JpegError* error = reinterpret_cast<JpegError*>(cinfo->err);
   char message[JMSG_LENGTH_MAX];
   cinfo->err->format_message(cinfo, message);
   Con::errorf("%s - %s", error->caller, message);
   longjmp(error->jump, 1);
}

// Warnings arrive here and return, so decoding goes on and a slightly damaged picture can still
// load.
void jpegOutputMessage(j_common_ptr cinfo)
{
   const JpegError* error = reinterpret_cast<const JpegError*>(cinfo->err);
   char message[JMSG_LENGTH_MAX];
   cinfo->err->format_message(cinfo, message);
   Con::warnf("%s - %s", error->caller, message);
}

void initJpegError(JpegError& error, const char* caller)
{
   // jpeg_std_error fills in every handler, so the two replacements must come after it.
   // format_message keeps the library's version, which both handlers call.
   jpeg_std_error(&error.manager);
   error.manager.error_exit = jpegErrorExit;
   error.manager.output_message = jpegOutputMessage;
   error.caller = caller;
}

/// Refuses pictures with more scans than MaxJpegScans.
void jpegProgress(j_common_ptr cinfo)
{
   // Scan 256 passes and scan 257 ends the read. The test runs during decoding because the header
   // does not tell how many scans follow.
   if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MaxJpegScans)
   {
      JpegError* error = reinterpret_cast<JpegError*>(cinfo->err);
      Con::errorf("%s - the picture has more than %d scans", error->caller, MaxJpegScans);
      longjmp(error->jump, 1);
   }
}

struct JpegSource
{
   // First member, as in JpegError: the callbacks cast cinfo->src to JpegSource.
   jpeg_source_mgr manager;
   Stream* stream;
   JOCTET buffer[JpegBufferSize];
};

// Nothing to prepare: readJPEG starts with zero bytes in the buffer, so the first demand for data
// goes to jpegFillInput.
void jpegInitSource(j_decompress_ptr) {}

// Replaces the whole buffer once its bytes are used up. It either returns TRUE or leaves through
// the error jump, so the decoder never suspends and readJPEG need not handle a call that yields no
// row.
boolean jpegFillInput(j_decompress_ptr cinfo)
{
   JpegSource* source = reinterpret_cast<JpegSource*>(cinfo->src);
   // A short count is normal at the end: with 5000 bytes left, two calls give 4096 and then 904.
   const U32 count = BitmapStreamIO::readAvailable(*source->stream, source->buffer, JpegBufferSize);
   if (count == 0)
      ERREXIT(cinfo, JERR_INPUT_EOF); // a cut file is refused, not padded out
   source->manager.next_input_byte = source->buffer;
   source->manager.bytes_in_buffer = count;
   return TRUE;
}

void jpegSkipInput(j_decompress_ptr cinfo, long count)
{
   jpeg_source_mgr& manager = *cinfo->src;
   // Skipping 5000 bytes with 1000 buffered uses those up, refills with up to 4096 and then steps
   // over the remaining 4000, leaving 96. The loop ends only when count fits the buffer, so the
   // subtraction below cannot wrap. A skip past the end of the stream fails in jpegFillInput.
   while (count > long(manager.bytes_in_buffer))
   {
      count -= long(manager.bytes_in_buffer);
      jpegFillInput(cinfo);
   }
   if (count > 0)
   {
      manager.next_input_byte += count;
      manager.bytes_in_buffer -= size_t(count);
   }
}

// Unused bytes are not given back, so the stream may stand beyond the end of the picture after a
// read.
void jpegTermSource(j_decompress_ptr) {}

struct JpegDestination
{
   jpeg_destination_mgr manager;
   Stream* stream;
   JOCTET buffer[JpegBufferSize];
};

// Called by jpeg_start_compress, and by jpegEmptyOutput to make the buffer empty again after each
// write.
void jpegInitDestination(j_compress_ptr cinfo)
{
   JpegDestination* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
   destination->manager.next_output_byte = destination->buffer;
   destination->manager.free_in_buffer = JpegBufferSize;
}

void jpegWriteBuffer(j_compress_ptr cinfo, U32 count)
{
   JpegDestination* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
   // A count of zero is no error: it happens when the picture ends just as the buffer was emptied.
   if (count && (!destination->stream->write(count, destination->buffer) ||
                 destination->stream->getStatus() != StreamOk))
      ERREXIT(cinfo, JERR_FILE_WRITE);
}

boolean jpegEmptyOutput(j_compress_ptr cinfo)
{
   // libjpeg wants the full buffer written here, whatever free_in_buffer says at this moment, so
   // the size is the constant and not a difference.
   jpegWriteBuffer(cinfo, JpegBufferSize);
   jpegInitDestination(cinfo);
   return TRUE;
}

void jpegTermDestination(j_compress_ptr cinfo)
{
   // Writes the part that is filled: with 4000 bytes free, 96 go out. jpeg_finish_compress calls
   // this, jpeg_destroy_compress does not, so the tail is written only on the successful path.
   jpegWriteBuffer(cinfo, U32(JpegBufferSize - cinfo->dest->free_in_buffer));
}
} // namespace

bool GBitmap::readJPEG(Stream& stream)
{
   deleteImage();
   jpeg_decompress_struct cinfo;
   JpegError error;
   initJpegError(error, "GBitmap::readJPEG");
   cinfo.err = &error.manager;
   JpegSource source;
   source.manager.init_source = jpegInitSource;
   source.manager.fill_input_buffer = jpegFillInput;
   source.manager.skip_input_data = jpegSkipInput;
   source.manager.resync_to_restart = jpeg_resync_to_restart;
   source.manager.term_source = jpegTermSource;
   source.manager.next_input_byte = nullptr;
   source.manager.bytes_in_buffer = 0;
   source.stream = &stream;
   jpeg_progress_mgr progress;
   progress.progress_monitor = jpegProgress;
   if (setjmp(error.jump))
   {
      jpeg_destroy_decompress(&cinfo);
      // The jump can come after some rows were decoded; dropping them means a failed read leaves
      // no half-filled bitmap.
      deleteImage();
      return false;
   }
   // Clears the struct apart from err, so err is set before it and src, progress and the memory
   // limit after it.
   jpeg_create_decompress(&cinfo);
   cinfo.src = &source.manager;
   cinfo.progress = &progress;
   cinfo.mem->max_memory_to_use = MaxJpegWorkMemory;
   // Also picks the default out_color_space: grey stays grey, YCbCr and RGB give RGB, and CMYK
   // kinds give CMYK, which is refused below.
   jpeg_read_header(&cinfo, TRUE);

   BitmapFormat format;
   if (cinfo.out_color_space == JCS_GRAYSCALE)
      format = Alpha;
   else if (cinfo.out_color_space == JCS_RGB)
      format = RGB;
   else
   {
      Con::errorf("GBitmap::readJPEG - only RGB and grey JPEG pictures are read");
      jpeg_destroy_decompress(&cinfo);
      return false;
   }
   // Checked before jpeg_start_decompress, which allocates work memory by the picture's size and,
   // for a progressive file, reads through the scans.
   if (!checkSize("GBitmap::readJPEG", cinfo.image_width, cinfo.image_height, getFormatBytesPerPixel(format)))
   {
      jpeg_destroy_decompress(&cinfo);
      return false;
   }
   jpeg_start_decompress(&cinfo);
   // The rows are decoded straight into the bitmap, so a component count above the pixel size (1
   // for Alpha, 3 for RGB) would write past each row.
   if (U32(cinfo.output_components) != getFormatBytesPerPixel(format) ||
       !allocateBitmap(cinfo.output_width, cinfo.output_height, false, format))
   {
      jpeg_destroy_decompress(&cinfo);
      deleteImage();
      return false;
   }
   while (cinfo.output_scanline < cinfo.output_height)
   {
      // libjpeg advances output_scanline itself, so the row address is worked out anew for each
      // call.
      JSAMPROW row = getAddress(0, S32(cinfo.output_scanline));
      jpeg_read_scanlines(&cinfo, &row, 1);
   }
   // Reads on to the end marker. An error here still jumps back and discards the picture, although
   // its rows are complete.
   jpeg_finish_decompress(&cinfo);
   jpeg_destroy_decompress(&cinfo);
   return true;
}

bool GBitmap::writeJPEG(Stream& stream) const
{
   if ((mInternalFormat != RGB && mInternalFormat != Alpha) || isEmpty() || getHeight() > MaxJpegWriteHeight)
   {
      Con::errorf("GBitmap::writeJPEG - only RGB and Alpha bitmaps of at most %u rows are written as JPEG",
                  MaxJpegWriteHeight);
      return false;
   }
   jpeg_compress_struct cinfo;
   JpegError error;
   initJpegError(error, "GBitmap::writeJPEG");
   cinfo.err = &error.manager;
   JpegDestination destination;
   destination.manager.init_destination = jpegInitDestination;
   destination.manager.empty_output_buffer = jpegEmptyOutput;
   destination.manager.term_destination = jpegTermDestination;
   destination.stream = &stream;
   // Covers every libjpeg call below, including a refused write; what has already reached the
   // stream stays there.
   if (setjmp(error.jump))
   {
      jpeg_destroy_compress(&cinfo);
      return false;
   }
   jpeg_create_compress(&cinfo);
   cinfo.dest = &destination.manager;
   cinfo.image_width = getWidth();
   cinfo.image_height = getHeight();
   cinfo.input_components = int(mBytesPerPixel);
   // Must be set before jpeg_set_defaults, which chooses the file's colour space from it.
   cinfo.in_color_space = mInternalFormat == RGB ? JCS_RGB : JCS_GRAYSCALE;
   jpeg_set_defaults(&cinfo);
   // Follows jpeg_set_defaults, which would otherwise put back its own quality. FALSE lets
   // quantisation values exceed 255 at low qualities instead of limiting them to baseline.
   jpeg_set_quality(&cinfo, int(sJpegQuality), FALSE);
   jpeg_start_compress(&cinfo, TRUE);
   while (cinfo.next_scanline < cinfo.image_height)
   {
      // libjpeg's row type is not const, but the compressor only reads the samples.
      JSAMPROW row = const_cast<JSAMPROW>(getAddress(0, S32(cinfo.next_scanline)));
      jpeg_write_scanlines(&cinfo, &row, 1);
   }
   jpeg_finish_compress(&cinfo);
   jpeg_destroy_compress(&cinfo);
   return true;
}

// ---------------------------------------------------------------------------------------------
// png2jpg

namespace
{
/// name with its first ".png" replaced by suffix and cut there (suffix appended without
/// ".png"); false when it does not fit.
bool replacePngSuffix(char* out, U32 size, const char* name, const char* suffix)
{
   const char* png = Platform::strstr(name, ".png");
   const U32 stem = png ? U32(png - name) : U32(Platform::strlen(name));
   // The >= keeps room for the terminator: "a/b.png" with ".jpg" has stem 3 and suffix 4, so size
   // must be at least 8.
   if (stem + Platform::strlen(suffix) >= size)
      return false;
   Platform::memcpy(out, name, stem);
   Platform::strcpy(out + stem, suffix);
   return true;
}

enum JpegFileResult
{
   JpegWritten,
   JpegOpenFailed,
   JpegWriteFailed,
};

/// Writes the bitmap as JPEG to a file that passes the path check.
JpegFileResult writeJpegFile(const GBitmap& bitmap, const char* name)
{
   FileStream file;
   // The name is checked first, so a refused one is never opened or created. Both cases count as
   // JpegOpenFailed.
   if (!_ResourceManager::isValidWriteFileName(name) || !file.open(name, FileStream::Write))
      return JpegOpenFailed;
   return bitmap.writeJPEG(file) ? JpegWritten : JpegWriteFailed;
}

/// The colour bytes and the alpha bytes of an RGBA bitmap as an RGB and an Alpha bitmap.
void splitAlpha(const GBitmap& rgba, GBitmap& rgb, GBitmap& alpha)
{
   rgb.allocateBitmap(rgba.getWidth(), rgba.getHeight(), false, GBitmap::RGB);
   alpha.allocateBitmap(rgba.getWidth(), rgba.getHeight(), false, GBitmap::Alpha);
   const U8* src = rgba.getBits();
   U8* colour = rgb.getWritableBits();
   U8* coverage = alpha.getWritableBits();
   // Pixel 2 goes from source bytes 8 to 11 into colour bytes 6 to 8 and coverage byte 2. The
   // pixels are walked as one run, which relies on rows that follow each other without padding.
   for (U32 i = 0, count = rgba.getWidth() * rgba.getHeight(); i < count; i++, src += 4, colour += 3)
   {
      colour[0] = src[0];
      colour[1] = src[1];
      colour[2] = src[2];
      coverage[i] = src[3];
   }
}

S32 png2jpg(const char* input, U32 quality)
{
   GBitmap::setJpegQuality(quality);
   Con::printf("Converting file: %s", input);
   char output[_ResourceManager::MaxNameLength];
   char alphaOutput[_ResourceManager::MaxNameLength];
   // Both names have to fit even for a picture without alpha. The result is acted on only after
   // the input checks, so their messages come first, and the buffers are not used before that.
   const bool namesFit = replacePngSuffix(output, sizeof(output), input, ".jpg") &&
                         replacePngSuffix(alphaOutput, sizeof(alphaOutput), input, ".alpha.jpg");

   FileStream file;
   if (!file.open(input, FileStream::Read))
   {
      Con::errorf("Error: unable to open file: %s for reading\n", input);
      return -1;
   }
   GBitmap picture;
   if (!picture.readPNG(file))
   {
      Con::errorf("Error: unable to read %s as a .PNG\n", input);
      return -1;
   }
   file.close();
   // Runs on the format readPNG chose, so a grey PNG that became Alpha is refused while a palette
   // one passes as RGB or RGBA.
   if (picture.getFormat() != GBitmap::RGB && picture.getFormat() != GBitmap::RGBA)
   {
      Con::errorf("Error: %s is not a 24 or 32-bit .PNG\n", input);
      return -1;
   }
   if (!namesFit)
   {
      Con::errorf("Error: unable to open file: %s for writing\n", input);
      return -1;
   }

   GBitmap colour, alpha;
   const bool hasAlpha = picture.getFormat() == GBitmap::RGBA;
   if (hasAlpha)
   {
      splitAlpha(picture, colour, alpha);
      Con::printf("texture: width=%i, height=%i\n", colour.getWidth(), colour.getHeight());
   }
   switch (writeJpegFile(hasAlpha ? colour : picture, output))
   {
   case JpegOpenFailed:
      Con::errorf("Error: unable to open file: %s for writing\n", output);
      return -1;
   case JpegWriteFailed:
      Con::errorf("Error: couldn't write RGB as a jpg\n");
      return -1;
   default:
      break;
   }
   if (!hasAlpha)
      return 0;

   const U32 alphaQuality = 60;
   // Comes after the colour file is written, because writeJPEG takes the quality from a setting
   // shared by all bitmaps. If the alpha file fails, the result is -1 but the colour file remains.
   GBitmap::setJpegQuality(alphaQuality);
   switch (writeJpegFile(alpha, alphaOutput))
   {
   case JpegOpenFailed:
      Con::errorf("Error: unable to open file: %s for writing\n", alphaOutput);
      return -1;
   case JpegWriteFailed:
      Con::errorf("Error: couldn't write alpha as a jpg\n");
      return -1;
   default:
      return 0;
   }
}
} // namespace

ConsoleFunction(png2jpg, S32, 2, 3)
{
   const U32 defaultQuality = 90;
   // argv[0] is the function's own name, so argc is 2 with just the file and 3 with a quality.
   return png2jpg(argv[1], argc > 2 ? U32(Platform::atoi(argv[2])) : defaultQuality);
}
