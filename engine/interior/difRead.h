// How the readers of ".dif" files take their values: from the checked byte cursor over the
// whole file (the resource reads the file into memory first). Every take is checked against the
// bytes left, and a list count against the bytes left divided by the smallest encoded size of
// its element before anything is sized by it, so a hostile count never allocates. The first
// failure stays in the cursor with a text naming it; later takes answer zeros.
//
// Parts of a record that have a stream reader of their own (material lists, PNG pictures) are
// read through a memory stream over the bytes left, and the cursor moves past what it consumed.
#pragma once

#include "core/memStream.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "math/mPlane.h"
#include "ts/tsReadCursor.h"

class ColorF;
class GBitmap;

namespace DifRead
{
/// The smallest PNG: signature, IHDR, an IDAT and IEND.
constexpr U64 MinPngBytes = 8 + 25 + 12 + 12;

/// A U32 list count; fails, naming what, unless count elements of minBytes each fit in the bytes
/// left.
bool count(TSReadCursor& cursor, U32* count, U64 minBytes, const char* what);

/// A list of fixed-size values stored as their raw little-endian bytes, read as one block.
template <class T> bool list(TSReadCursor& cursor, Vector<T>& out, const char* what)
{
   U32 n = 0;
   if (!count(cursor, &n, sizeof(T), what))
      return false;
   out.setSize(n);
   return cursor.take(out.address(), U64(n) * sizeof(T), what);
}

/// A list whose elements are each read by element(cursor, T&).
template <class T, class F> bool list(TSReadCursor& cursor, Vector<T>& out, U64 minBytes, const char* what, F element)
{
   U32 n = 0;
   if (!count(cursor, &n, minBytes, what))
      return false;
   out.setSize(n);
   for (U32 i = 0; i < n && cursor.ok(); i++)
      element(cursor, out[i]);
   return cursor.ok();
}

Point3F point(TSReadCursor& cursor);
PlaneF plane(TSReadCursor& cursor);
/// Four bytes r, g, b, a, each / 255.
ColorF color(TSReadCursor& cursor);
/// A short string (U8 length, the characters) into a buffer of 256, terminated.
bool shortString(TSReadCursor& cursor, char buffer[256], const char* what);
/// A short string interned without case; null when the cursor failed.
StringTableEntry internedString(TSReadCursor& cursor, const char* what);

/// Runs read(stream) on a memory stream over the bytes left and moves the cursor past what it
/// consumed; a false answer or a stream error fails the cursor, naming what.
template <class F> bool throughStream(TSReadCursor& cursor, const char* what, F read)
{
   if (!cursor.ok())
      return false;
   const U64 left = cursor.getRemaining();
   const U32 size = left > 0xFFFFFFFFu ? 0xFFFFFFFFu : U32(left);
   MemStream stream(size, const_cast<U8*>(cursor.getData() + cursor.getPosition()), true, false);
   const bool ok = read(stream) && stream.getStatus() == StreamOk;
   cursor.skip(stream.getPosition(), what);
   if (!ok)
      cursor.fail("%s could not be read", what);
   return cursor.ok();
}

/// A PNG picture into the bitmap.
bool png(TSReadCursor& cursor, GBitmap& bitmap, const char* what);
/// A PNG picture's chunks walked through IEND and dropped, without decoding it.
bool skipPng(TSReadCursor& cursor, const char* what);
} // namespace DifRead
