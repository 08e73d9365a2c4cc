// The ".dbm" stream: the raw GBitmap with its whole mip chain, also embedded in other files.
// U32 version (3), U32 format, U32 byte size and the pixel bytes, U32 width, U32 height, U32
// level count, 12 U32 level offsets (NoLevel for absent ones), and for Palettized bitmaps the
// palette.
#include "dgl/bitmapStreamIO.h"
#include "dgl/gBitmap.h"
#include "console/console.h"

namespace
{
const U32 DbmVersion = 3;
}

bool GBitmap::read(Stream& stream)
{
   deleteImage();
   U32 version, format, byteSize;
   stream.read(&version);
   stream.read(&format);
   if (!stream.read(&byteSize) || stream.getStatus() != StreamOk)
   {
      Con::errorf("GBitmap::read - the header is cut short");
      return false;
   }
   if (byteSize > MaxBytes || byteSize > BitmapStreamIO::bytesLeft(stream))
   {
      Con::errorf("GBitmap::read - %u bytes of pixels are more than the stream holds", byteSize);
      return false;
   }

   mInternalFormat = BitmapFormat(format);
   mBytesPerPixel = getFormatBytesPerPixel(mInternalFormat);
   mBits = new U8[getMax(byteSize, 1u)];
   mByteSize = byteSize;
   stream.read(byteSize, mBits);
   stream.read(&mWidth);
   stream.read(&mHeight);
   stream.read(&mNumMipLevels);
   for (U32& offset : mMipLevelOffsets)
      stream.read(&offset);
   if (mInternalFormat == Palettized)
   {
      mPalette = new GPalette;
      mPalette->read(stream);
   }
   if (stream.getStatus() != StreamOk || !hasValidLayout())
   {
      Con::errorf("GBitmap::read - the bitmap is cut short or its levels do not fit its %u bytes", byteSize);
      deleteImage();
      return false;
   }
   clearUnusedLevels();
   return true;
}

bool GBitmap::write(Stream& stream) const
{
   stream.write(DbmVersion);
   stream.write(U32(mInternalFormat));
   stream.write(mByteSize);
   stream.write(mByteSize, mBits);
   stream.write(mWidth);
   stream.write(mHeight);
   stream.write(mNumMipLevels);
   for (U32 offset : mMipLevelOffsets)
      stream.write(offset);
   if (mInternalFormat == Palettized)
   {
      // A Palettized bitmap made in memory may have no palette; readers expect one.
      const GPalette blank;
      (mPalette ? *mPalette : blank).write(stream);
   }
   return stream.getStatus() == StreamOk;
}
