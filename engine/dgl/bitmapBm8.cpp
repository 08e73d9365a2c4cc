// The ".bm8" file: a Palettized bitmap with its mip chain. U32 byte size, U32 width, U32
// height, U32 bytes per pixel, U32 level count n, n U32 level offsets, the palette, then the
// pixel bytes.
#include "dgl/bitmapStreamIO.h"
#include "dgl/gBitmap.h"
#include "console/console.h"

bool GBitmap::readBmp8(Stream& stream)
{
   deleteImage();
   U32 byteSize;
   stream.read(&byteSize);
   stream.read(&mWidth);
   stream.read(&mHeight);
   stream.read(&mBytesPerPixel);
   stream.read(&mNumMipLevels);
   if (stream.getStatus() != StreamOk || mNumMipLevels == 0 || mNumMipLevels > MaxMipLevels)
   {
      Con::errorf("GBitmap::readBmp8 - the header is cut short or names %u levels", mNumMipLevels);
      deleteImage();
      return false;
   }
   for (U32 i = 0; i < mNumMipLevels; i++)
      stream.read(&mMipLevelOffsets[i]);
   mInternalFormat = Palettized;
   GPalette* palette = new GPalette;
   setPalette(palette);
   palette->read(stream);
   if (stream.getStatus() != StreamOk || byteSize > MaxBytes || byteSize > BitmapStreamIO::bytesLeft(stream))
   {
      Con::errorf("GBitmap::readBmp8 - the file is cut short before its %u bytes of pixels", byteSize);
      deleteImage();
      return false;
   }
   mBits = new U8[getMax(byteSize, 1u)];
   mByteSize = byteSize;
   if (!stream.read(byteSize, mBits) || !hasValidLayout())
   {
      Con::errorf("GBitmap::readBmp8 - the pixels are cut short or the levels do not fit %u bytes", byteSize);
      deleteImage();
      return false;
   }
   return true;
}
