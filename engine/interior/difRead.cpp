/*
 * Decodes the small values that records are built from: counts, points, planes, colours, short
 * strings and PNG pictures. Each function takes its bytes from the cursor it is handed and keeps
 * no state of its own, so calls must follow the order of the values in the data.
 */
#include "interior/difRead.h"

#include "core/color.h"
#include "dgl/gBitmap.h"

#include <cstring>

namespace DifRead
{
bool count(TSReadCursor& cursor, U32* count, U64 minBytes, const char* what)
{
   *count = cursor.read<U32>(what);
   return cursor.canHold(S64(*count), minBytes, what);
}

Point3F point(TSReadCursor& cursor)
{
   F32 v[3];
   cursor.take(v, sizeof(v), "point");
   return Point3F(v[0], v[1], v[2]);
}

PlaneF plane(TSReadCursor& cursor)
{
   F32 v[4];
   cursor.take(v, sizeof(v), "plane");
   return PlaneF(v[0], v[1], v[2], v[3]);
}

ColorF color(TSReadCursor& cursor)
{
   U8 c[4];
   cursor.take(c, sizeof(c), "colour");
   return ColorF(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
}

bool shortString(TSReadCursor& cursor, char buffer[256], const char* what)
{
   // A U8 length is at most 255, so the characters and the closing zero fit the 256 bytes. After a
   // failed take the buffer holds an empty string.
   const U8 length = cursor.read<U8>(what);
   const bool ok = cursor.take(buffer, length, what);
   buffer[ok ? length : 0] = 0;
   return ok;
}

StringTableEntry internedString(TSReadCursor& cursor, const char* what)
{
   char buffer[256];
   return shortString(cursor, buffer, what) ? StringTable->insert(buffer) : nullptr;
}

bool png(TSReadCursor& cursor, GBitmap& bitmap, const char* what)
{
   return throughStream(cursor, what, [&](Stream& stream) { return bitmap.readPNG(stream); });
}

bool skipPng(TSReadCursor& cursor, const char* what)
{
   static const U8 signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
   const U8* sig = cursor.skip(sizeof(signature), what);
   if (!sig)
      return false;
   if (std::memcmp(sig, signature, sizeof(signature)) != 0)
   {
      cursor.fail("%s holds no PNG signature", what);
      return false;
   }
   // Chunks: a big-endian length, the type, the data and a CRC, up to IEND.
   for (;;)
   {
      const U8* head = cursor.skip(8, what);
      if (!head)
         return false;
      const U32 length = U32(head[0]) << 24 | U32(head[1]) << 16 | U32(head[2]) << 8 | U32(head[3]);
      // The 4 extra bytes are the CRC. The sum is made in 64 bits because in 32 bits a length of
      // 0xFFFFFFFF would wrap to a skip of 3.
      if (!cursor.skip(U64(length) + 4, what))
         return false;
      // Tested only after the data and CRC are passed, so that the cursor ends at the value
      // following the picture.
      if (std::memcmp(head + 4, "IEND", 4) == 0)
         return true;
   }
}
} // namespace DifRead
