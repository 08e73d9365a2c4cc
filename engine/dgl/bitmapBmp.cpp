// Windows BMP reading: uncompressed 8-bit (palettized) and 24-bit pictures. The 14-byte file
// header gives the offset of the pixel data, the information header (40 bytes or a longer
// later form) the size, bit count and palette length; the palette follows the information
// header. Rows are stored bottom-up for a positive height and top-down for a negative one,
// each padded to a multiple of 4 bytes; 24-bit pixels are stored blue, green, red.
#include "dgl/bitmapStreamIO.h"
#include "dgl/gBitmap.h"
#include "console/console.h"

namespace
{
const U16 BmpSignature = 0x4D42; // "BM"
const U32 BmpFileHeaderSize = 14;
const U32 BmpInfoHeaderSize = 40;

struct BmpHeader
{
   // file header
   U16 type;
   U32 fileSize;
   U16 reserved1, reserved2;
   U32 dataOffset;
   // information header
   U32 size;
   S32 width;
   S32 height;
   U16 planes;
   U16 bitCount;
   U32 compression;
   U32 imageSize;
   S32 xPixelsPerMeter, yPixelsPerMeter;
   U32 colorsUsed;
   U32 colorsImportant;
};

bool readHeader(Stream& stream, BmpHeader& h)
{
   stream.read(&h.type);
   stream.read(&h.fileSize);
   stream.read(&h.reserved1);
   stream.read(&h.reserved2);
   stream.read(&h.dataOffset);
   stream.read(&h.size);
   stream.read(&h.width);
   stream.read(&h.height);
   stream.read(&h.planes);
   stream.read(&h.bitCount);
   stream.read(&h.compression);
   stream.read(&h.imageSize);
   stream.read(&h.xPixelsPerMeter);
   stream.read(&h.yPixelsPerMeter);
   stream.read(&h.colorsUsed);
   return stream.read(&h.colorsImportant) && stream.getStatus() == StreamOk;
}

/// Reads and drops n bytes; false when the stream ends first.
bool skipBytes(Stream& stream, U32 n)
{
   U8 scratch[256];
   while (n)
   {
      const U32 count = getMin(n, U32(sizeof(scratch)));
      if (!BitmapStreamIO::readExactly(stream, scratch, count))
         return false;
      n -= count;
   }
   return true;
}

bool refuse(const char* why)
{
   Con::errorf("GBitmap::readMSBmp - %s", why);
   return false;
}

/// The palette entries (blue, green, red, reserved) that fit between the headers and the
/// pixel data, at most 256.
bool readPalette(Stream& stream, const BmpHeader& header, U32 headersEnd, GPalette& palette)
{
   U32 count = header.colorsUsed ? getMin(header.colorsUsed, U32(GPalette::NumColors)) : U32(GPalette::NumColors);
   count = getMin(count, (header.dataOffset - headersEnd) / 4);
   for (U32 i = 0; i < count; i++)
   {
      U8 entry[4];
      if (!BitmapStreamIO::readExactly(stream, entry, sizeof(entry)))
         return false;
      palette.getColor(i).set(entry[2], entry[1], entry[0], 255);
   }
   return true;
}
} // namespace

bool GBitmap::readMSBmp(Stream& stream)
{
   deleteImage();
   const U32 start = stream.getPosition();
   BmpHeader header;
   if (!readHeader(stream, header) || header.type != BmpSignature)
      return refuse("the stream holds no BMP header");
   if (header.size < BmpInfoHeaderSize)
      return refuse("the information header is shorter than 40 bytes");
   if (header.compression != 0)
      return refuse("compressed BMP files are not read");
   if (header.bitCount != 8 && header.bitCount != 24)
      return refuse("only 8 and 24-bit BMP files are read");
   if (header.width <= 0 || header.height == 0 || header.height == S32(0x80000000))
      return refuse("the picture size is not valid");
   const U64 headersEnd = U64(BmpFileHeaderSize) + header.size;
   if (header.dataOffset < headersEnd)
      return refuse("the pixel data offset lies inside the headers");

   const BitmapFormat format = header.bitCount == 8 ? Palettized : RGB;
   const U32 width = U32(header.width);
   const bool topDown = header.height < 0;
   const U32 height = topDown ? U32(-S64(header.height)) : U32(header.height);
   if (!checkSize("GBitmap::readMSBmp", width, height, getFormatBytesPerPixel(format)))
      return false;

   if (!skipBytes(stream, U32(headersEnd - BmpFileHeaderSize - BmpInfoHeaderSize)))
      return refuse("the file ends inside the information header");
   GPalette* palette = nullptr;
   if (format == Palettized)
   {
      palette = new GPalette;
      if (!readPalette(stream, header, U32(headersEnd), *palette))
      {
         delete palette;
         return refuse("the file ends inside the palette");
      }
   }
   const U32 position = stream.getPosition() - start;
   const U32 rowBytes = width * getFormatBytesPerPixel(format);
   const U32 stride = (rowBytes + 3) & ~3u;
   if (header.dataOffset < position || !skipBytes(stream, header.dataOffset - position) ||
       U64(stride) * height > BitmapStreamIO::bytesLeft(stream) || !allocateBitmap(width, height, false, format))
   {
      delete palette;
      deleteImage();
      return refuse("the file ends before its pixel data");
   }
   setPalette(palette);

   for (U32 row = 0; row < height; row++)
   {
      const U32 y = topDown ? row : height - 1 - row;
      if (!BitmapStreamIO::readExactly(stream, getAddress(0, S32(y)), rowBytes) ||
          !skipBytes(stream, stride - rowBytes))
      {
         deleteImage();
         return refuse("the file ends inside the pixel data");
      }
   }
   if (format == RGB)
      for (U8 *pixel = mBits, *end = mBits + getLevelSize(0); pixel < end; pixel += 3)
      {
         const U8 blue = pixel[0];
         pixel[0] = pixel[2];
         pixel[2] = blue;
      }
   return true;
}
