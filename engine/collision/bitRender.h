// BitRender: draws the silhouette of a projected mesh into a square 1-bit mask and expands the
// mask into the 8-bit alpha of a shadow texture, hard-edged or smoothed by a 3 x 3 filter.
// Integer work on 32-bit words only: no floating point and no clipping, so every point given
// must lie inside the mask.
//
// Mask layout: dim x dim bits, dim a multiple of 32; row y is dim / 32 consecutive words from
// word y * (dim / 32); pixel (x, y) is bit x % 32 of word x / 32 of its row, bit 0 leftmost.
// The caller clears the mask before drawing; drawing only ever sets bits.
#pragma once

#include "math/mPoint.h"

class BitRender
{
public:
   /// Each draw record (of drawStride bytes) starts with S16 start and S16 count into indices;
   /// those entries form a triangle strip whose triangles all keep the first one's winding.
   /// Triangles with two equal vertex indices are skipped.
   static void drawStrips(const void* draws, S32 numDraws, S32 drawStride, const U16* indices,
                          const Point2I* points, S32 dim, U32* bits);
   /// The same records, each range taken three indices at a time as separate triangles.
   static void drawTriangles(const void* draws, S32 numDraws, S32 drawStride,
                             const U16* indices, const Point2I* points, S32 dim, U32* bits);
   /// One byte per pixel, row after row: 255 where the bit is set, else 0.
   static void expandToBytes(const U32* bits, U8* bytes, S32 dim);
   /// dim x dim bytes of alpha through the filter 1 2 1 / 2 3 2 / 1 2 1 times 17 (a full
   /// neighbourhood gives 255). The mask is read as one continuous stream of bits, so a row's
   /// first and last pixels see the neighbouring rows' ends; row 0, row dim - 1 and the last 16
   /// pixels of row dim - 2 come out 0.
   static void expandToBytesSmoothed(const U8* bits, U32* bytes, S32 dim);

   /// Fills one triangle; drawn only when (P - Q) x (R - Q) <= 0 (zero area included).
   static void drawTriangle(const Point2I& p, const Point2I& q, const Point2I& r, S32 dim,
                            U32* bits);
};
