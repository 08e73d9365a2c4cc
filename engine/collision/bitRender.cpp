#include "collision/bitRender.h"

#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the nibble tables place output byte j at bits 8j..8j+7");

namespace
{
struct NibbleTable
{
   U32 entry[16];
};

/// Start mask k: bits k..31. End mask k: bits 0..k, built without a shift by 32.
struct SpanMasks
{
   U32 start[32];
   U32 end[32];
};

constexpr SpanMasks makeSpanMasks()
{
   SpanMasks m{};
   for (U32 k = 0; k < 32; k++)
   {
      m.start[k] = U32_MAX << k;
      m.end[k] = U32_MAX >> (31 - k);
   }
   return m;
}

/// Entry n: byte j is 255 when bit j of n is set.
constexpr NibbleTable makeExpandTable()
{
   NibbleTable t{};
   for (U32 n = 0; n < 16; n++)
      for (U32 j = 0; j < 4; j++)
         if (n & (1u << j))
            t.entry[n] |= 0xFFu << (8 * j);
   return t;
}

/// Contributions of a nibble of the same column to its own four outputs: each set pixel adds
/// `own` to its output and `side` to the outputs beside it inside the nibble (units of 17).
constexpr NibbleTable makeSameNibbleTable(U32 own, U32 side)
{
   NibbleTable t{};
   for (U32 n = 0; n < 16; n++)
   {
      U32 sum[4] = {0, 0, 0, 0};
      for (S32 i = 0; i < 4; i++)
      {
         if (!(n & (1u << i)))
            continue;
         sum[i] += own;
         if (i > 0)
            sum[i - 1] += side;
         if (i < 3)
            sum[i + 1] += side;
      }
      for (U32 j = 0; j < 4; j++)
         t.entry[n] |= (sum[j] * 17) << (8 * j);
   }
   return t;
}

/// Contribution of a neighbouring nibble: only its pixel next to this nibble counts. From the
/// left that is its pixel 3 onto output 0; from the right its pixel 0 onto output 3.
constexpr NibbleTable makeNeighbourTable(bool fromLeft, U32 weight)
{
   NibbleTable t{};
   for (U32 n = 0; n < 16; n++)
   {
      const bool set = fromLeft ? (n & 8) != 0 : (n & 1) != 0;
      if (set)
         t.entry[n] = (weight * 17) << (fromLeft ? 0 : 24);
   }
   return t;
}

constexpr SpanMasks sSpan = makeSpanMasks();
constexpr NibbleTable sExpand = makeExpandTable();
constexpr NibbleTable sCentre = makeSameNibbleTable(3, 2);
constexpr NibbleTable sOuter = makeSameNibbleTable(2, 1); // the rows above and below
constexpr NibbleTable sCentreLeft = makeNeighbourTable(true, 2);
constexpr NibbleTable sOuterLeft = makeNeighbourTable(true, 1);
constexpr NibbleTable sCentreRight = makeNeighbourTable(false, 2);
constexpr NibbleTable sOuterRight = makeNeighbourTable(false, 1);

/// The x of one triangle edge row by row: S.x + (y - S.y) * dx / dy truncated toward zero,
/// kept incrementally as a whole step per row plus an error term in units of 1 / dy.
struct EdgeWalk
{
   S32 x;
   S32 step;  // truncated dx / dy
   S32 extra; // |dx - step * dy|
   S32 dir;   // sign of dx
   S32 error;
   S32 dy;

   void start(const Point2I& s, const Point2I& e)
   {
      const S32 dx = e.x - s.x;
      x = s.x;
      dy = e.y - s.y;
      step = dy > 0 ? dx / dy : 0;
      extra = dy > 0 ? dx - step * dy : 0;
      if (extra < 0)
         extra = -extra;
      dir = dx < 0 ? -1 : 1;
      error = 0;
   }

   void advance()
   {
      x += step;
      error += extra;
      if (dy > 0 && error >= dy)
      {
         x += dir;
         error -= dy;
      }
   }
};

/// Sets bits left..right of one row; a span whose ends cross sets nothing.
void fillSpan(U32* row, S32 left, S32 right)
{
   if (left > right)
      return;
   const S32 first = left >> 5;
   const S32 last = right >> 5;
   if (first == last)
   {
      row[first] |= sSpan.start[left & 31] & sSpan.end[right & 31];
      return;
   }
   row[first] |= sSpan.start[left & 31];
   for (S32 w = first + 1; w < last; w++)
      row[w] = U32_MAX;
   row[last] |= sSpan.end[right & 31];
}

/// The draw record's start and count, read without assuming its alignment.
void readDraw(const void* draws, S32 drawStride, S32 i, S32* start, S32* count)
{
   const U8* rec = static_cast<const U8*>(draws) + size_t(i) * size_t(drawStride);
   S16 s, c;
   memcpy(&s, rec, sizeof(s));
   memcpy(&c, rec + sizeof(S16), sizeof(c));
   *start = s;
   *count = c;
}
} // namespace

void BitRender::drawTriangle(const Point2I& p, const Point2I& q, const Point2I& r, S32 dim,
                             U32* bits)
{
   if ((p.x - q.x) * (r.y - q.y) - (p.y - q.y) * (r.x - q.x) > 0)
      return;

   // Rotate (keeping the order) so that the top vertex comes first.
   const Point2I *top = &p, *a = &q, *b = &r;
   if (r.y < q.y && r.y <= p.y)
   {
      top = &r;
      a = &p;
      b = &q;
   }
   else if (q.y < p.y)
   {
      top = &q;
      a = &r;
      b = &p;
   }

   const S32 wordsPerRow = dim >> 5;
   if (top->y == a->y && a->y == b->y)
   {
      const S32 lo = getMin(top->x, getMin(a->x, b->x));
      const S32 hi = getMax(top->x, getMax(a->x, b->x));
      fillSpan(bits + top->y * wordsPerRow, lo, hi);
      return;
   }

   // The left side runs top to b, then b to a; the right side top to a, then a to b.
   EdgeWalk left, right;
   bool leftOnFirst = b->y > top->y;
   bool rightOnFirst = a->y > top->y;
   if (leftOnFirst)
      left.start(*top, *b);
   else
      left.start(*b, *a);
   if (rightOnFirst)
      right.start(*top, *a);
   else
      right.start(*a, *b);

   const S32 bottom = getMax(a->y, b->y);
   for (S32 y = top->y; y <= bottom; y++)
   {
      // At a corner's row both of its edges give the corner's x; switch there.
      if (leftOnFirst && y == b->y && b->y < bottom)
      {
         left.start(*b, *a);
         leftOnFirst = false;
      }
      if (rightOnFirst && y == a->y && a->y < bottom)
      {
         right.start(*a, *b);
         rightOnFirst = false;
      }
      fillSpan(bits + y * wordsPerRow, left.x, right.x);
      left.advance();
      right.advance();
   }
}

void BitRender::drawStrips(const void* draws, S32 numDraws, S32 drawStride, const U16* indices,
                           const Point2I* points, S32 dim, U32* bits)
{
   for (S32 d = 0; d < numDraws; d++)
   {
      S32 start, count;
      readDraw(draws, drawStride, d, &start, &count);
      const U16* e = indices + start;
      for (S32 k = 0; k + 2 < count; k++)
      {
         // Odd triangles swap their first two corners to keep the strip's winding.
         const U16 i0 = (k & 1) ? e[k + 1] : e[k];
         const U16 i1 = (k & 1) ? e[k] : e[k + 1];
         const U16 i2 = e[k + 2];
         if (i0 == i1 || i1 == i2 || i0 == i2)
            continue;
         drawTriangle(points[i0], points[i1], points[i2], dim, bits);
      }
   }
}

void BitRender::drawTriangles(const void* draws, S32 numDraws, S32 drawStride,
                              const U16* indices, const Point2I* points, S32 dim, U32* bits)
{
   for (S32 d = 0; d < numDraws; d++)
   {
      S32 start, count;
      readDraw(draws, drawStride, d, &start, &count);
      const U16* e = indices + start;
      for (S32 k = 0; k + 2 < count; k += 3)
         drawTriangle(points[e[k]], points[e[k + 1]], points[e[k + 2]], dim, bits);
   }
}

void BitRender::expandToBytes(const U32* bits, U8* bytes, S32 dim)
{
   const S32 words = dim * dim / 32;
   for (S32 w = 0; w < words; w++)
   {
      U32 v = bits[w];
      for (S32 n = 0; n < 8; n++, v >>= 4, bytes += 4)
         memcpy(bytes, &sExpand.entry[v & 15], 4);
   }
}

void BitRender::expandToBytesSmoothed(const U8* bits, U32* bytes, S32 dim)
{
   const S32 rowBytes = dim >> 3;
   const S32 rowWords = dim >> 2; // output words per row, four pixels each
   const S32 totalWords = dim * rowWords;

   memset(bytes, 0, size_t(rowWords) * sizeof(U32));
   U32* out = bytes + rowWords;

   const U8* above = bits;
   const U8* centre = bits + rowBytes;
   const U8* below = bits + 2 * rowBytes;
   // Stops two bytes before the end of row dim - 2: the walk reads one byte ahead.
   const S32 count = (dim - 2) * rowBytes - 2;

   U32 prevA = 0, prevC = 0, prevB = 0; // nothing lies left of the very first pixel
   for (S32 i = 0; i < count; i++)
   {
      const U32 a = above[i], c = centre[i], b = below[i];
      const U32 nextA = above[i + 1], nextC = centre[i + 1], nextB = below[i + 1];

      out[0] = sCentre.entry[c & 15] + sOuter.entry[a & 15] + sOuter.entry[b & 15] +
               sCentreLeft.entry[prevC >> 4] + sOuterLeft.entry[prevA >> 4] +
               sOuterLeft.entry[prevB >> 4] + sCentreRight.entry[c >> 4] +
               sOuterRight.entry[a >> 4] + sOuterRight.entry[b >> 4];
      out[1] = sCentre.entry[c >> 4] + sOuter.entry[a >> 4] + sOuter.entry[b >> 4] +
               sCentreLeft.entry[c & 15] + sOuterLeft.entry[a & 15] +
               sOuterLeft.entry[b & 15] + sCentreRight.entry[nextC & 15] +
               sOuterRight.entry[nextA & 15] + sOuterRight.entry[nextB & 15];
      out += 2;
      prevA = a;
      prevC = c;
      prevB = b;
   }

   const S32 written = S32(out - bytes);
   memset(out, 0, size_t(totalWords - written) * sizeof(U32));
}
