// GIF reading through giflib: the first image of the file, placed on a bitmap of the logical
// screen's size. A non-zero background colour index of the screen makes the bitmap RGBA, with
// the pixels of that index transparent black. Interlaced images are put back in row order.
#include "dgl/bitmapStreamIO.h"
#include "dgl/gBitmap.h"
#include "console/console.h"
#include <gif_lib.h>
#include <memory>

namespace
{
// giflib's input callback; UserData is the Stream given to DGifOpen. Returning fewer bytes than
// asked is how giflib learns that the data ran out.
int gifRead(GifFileType* gif, GifByteType* data, int length)
{
   return length > 0 ? int(BitmapStreamIO::readAvailable(*static_cast<Stream*>(gif->UserData), data, U32(length))) : 0;
}

const char* gifErrorText(int error)
{
   // GifErrorString returns null for codes it does not know, which must not reach the %s in the
   // messages.
   const char* text = GifErrorString(error);
   return text ? text : "unknown error";
}

// Always returns false, so callers can report and fail in one statement.
bool gifFailed(const GifFileType* gif, const char* what)
{
   Con::errorf("GBitmap::readGIF - %s: %s", what, gifErrorText(gif->Error));
   return false;
}

/// Reads records up to the first image description; extensions are skipped.
bool findFirstImage(GifFileType* gif)
{
   for (;;)
   {
      GifRecordType type;
      if (DGifGetRecordType(gif, &type) == GIF_ERROR)
         return gifFailed(gif, "cannot read a record");
      if (type == IMAGE_DESC_RECORD_TYPE)
         return true;
      // This includes the terminator record, so a file with only extensions ends here.
      if (type != EXTENSION_RECORD_TYPE)
      {
         Con::errorf("GBitmap::readGIF - the file holds no image");
         return false;
      }
      int code;
      GifByteType* block;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
         return gifFailed(gif, "cannot read an extension");
      // giflib sets block to null after the last sub-block. All of them must be read before the
      // next record type can be asked for.
      while (block)
         if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return gifFailed(gif, "cannot read an extension");
   }
}

/// The image's indices, rows in picture order (interlaced files store rows 0, 8, 16.., then
/// 4, 12.., then 2, 6.., then the odd rows).
bool readIndices(GifFileType* gif, GifPixelType* indices, U32 width, U32 height)
{
   struct Pass
   {
      U32 first, step;
   };
   static const Pass sInterlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
   static const Pass sSequential[] = {{0, 1}};
   const bool interlaced = gif->Image.Interlace;
   const Pass* passes = interlaced ? sInterlaced : sSequential;
   const U32 passCount = interlaced ? 4 : 1;
   // For an interlaced height of 10 the passes fill rows 0 and 8, then 4, then 2 and 6, then 1, 3,
   // 5, 7 and 9. In a very low image, passes that start beyond the last row read nothing.
   for (U32 pass = 0; pass < passCount; pass++)
      for (U32 y = passes[pass].first; y < height; y += passes[pass].step)
         if (DGifGetLine(gif, indices + size_t(y) * width, int(width)) == GIF_ERROR)
            return gifFailed(gif, "cannot read the pixels");
   return true;
}

bool readFirstImage(GBitmap& bitmap, GifFileType* gif)
{
   if (!findFirstImage(gif))
      return false;
   if (DGifGetImageDesc(gif) == GIF_ERROR)
      return gifFailed(gif, "cannot read the image description");

   // Read after DGifGetImageDesc, which fills in gif->Image; the image may be smaller than the
   // screen or reach past it.
   const U32 screenWidth = U32(gif->SWidth);
   const U32 screenHeight = U32(gif->SHeight);
   const GifImageDesc& image = gif->Image;
   const U32 width = image.Width ? U32(image.Width) : screenWidth;
   const U32 height = image.Height ? U32(image.Height) : screenHeight;
   // The image's own colour map takes precedence over the screen's.
   const ColorMapObject* colorMap = image.ColorMap ? image.ColorMap : gif->SColorMap;
   if (!colorMap)
   {
      Con::errorf("GBitmap::readGIF - the image has no colour map");
      return false;
   }
   const bool transparent = gif->SBackGroundColor != 0;
   // The image is checked separately because its index buffer is sized by its own dimensions, not
   // the screen's.
   if (!GBitmap::checkSize("GBitmap::readGIF", width, height, 1) ||
       !bitmap.allocateBitmap(screenWidth, screenHeight, false, transparent ? GBitmap::RGBA : GBitmap::RGB))
      return false;
   if (width == 0 || height == 0)
      return true;

   // Held by unique_ptr so that the early return below frees it.
   std::unique_ptr<GifPixelType[]> indices(new GifPixelType[size_t(width) * height]);
   if (!readIndices(gif, indices.get(), width, height))
      return false;

   // Pixels outside the screen are dropped; indices outside the colour map read black.
   const U32 left = U32(image.Left), top = U32(image.Top);
   const U32 bytesPerPixel = bitmap.getBytesPerPixel();
   for (U32 y = 0; y < height && top + y < bitmap.getHeight(); y++)
   {
      const GifPixelType* row = indices.get() + size_t(y) * width;
      // An image starting right of the screen gets a null pointer, which stops the inner loop at
      // once.
      U8* out = left < bitmap.getWidth() ? bitmap.getAddress(S32(left), S32(top + y)) : nullptr;
      // With left 5, width 10 and a screen 12 wide, x runs from 0 to 6 and the last three columns
      // are dropped.
      for (U32 x = 0; out && x < width && left + x < bitmap.getWidth(); x++, out += bytesPerPixel)
      {
         const int index = row[x];
         // Tested before the colour lookup, so the background index gives transparent black
         // whatever colour the map holds for it.
         if (transparent && index == gif->SBackGroundColor)
         {
            out[0] = out[1] = out[2] = out[3] = 0;
            continue;
         }
         const GifColorType black = {0, 0, 0};
         const GifColorType& colour = index < colorMap->ColorCount ? colorMap->Colors[index] : black;
         out[0] = colour.Red;
         out[1] = colour.Green;
         out[2] = colour.Blue;
         // RGB bitmaps have only three bytes per pixel, so writing alpha there would spill into
         // the next pixel.
         if (transparent)
            out[3] = 255;
      }
   }
   return true;
}
} // namespace

bool GBitmap::readGIF(Stream& stream)
{
   deleteImage();
   int error = 0;
   GifFileType* gif = DGifOpen(&stream, gifRead, &error);
   if (!gif)
   {
      Con::errorf("GBitmap::readGIF - %s", gifErrorText(error));
      return false;
   }
   const bool ok = readFirstImage(*this, gif);
   // Closed only after the pixels are converted, since the colour maps belong to gif and are freed
   // with it. This also runs when reading failed.
   DGifCloseFile(gif, &error);
   // The bitmap may already be allocated when the pixels fail to read, so a failure leaves no
   // half-filled image behind.
   if (!ok)
      deleteImage();
   return ok;
}
