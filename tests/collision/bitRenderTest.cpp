#include "collision/bitRender.h"

#include <gtest/gtest.h>

#include <bitset>
#include <vector>

namespace
{
struct Mask
{
   S32 dim;
   std::vector<U32> words;

   explicit Mask(S32 d) : dim(d), words(size_t(d) * d / 32, 0) {}
   U32* bits() { return words.data(); }
   U32 word(S32 x, S32 y) const { return words[size_t(y) * (dim / 32) + x / 32]; }
   bool pixel(S32 x, S32 y) const { return (word(x, y) >> (x % 32)) & 1; }
   void set(S32 x, S32 y) { words[size_t(y) * (dim / 32) + x / 32] |= 1u << (x % 32); }
   S32 count() const
   {
      S32 n = 0;
      for (U32 w : words)
         n += S32(std::bitset<32>(w).count());
      return n;
   }
   S32 rowCount(S32 y) const
   {
      S32 n = 0;
      for (S32 x = 0; x < dim; x++)
         n += pixel(x, y);
      return n;
   }
};

// A draw record as the shape code lays it out: start and count, then data this code skips.
struct Draw
{
   S16 start;
   S16 count;
   U32 material;
};

void drawTriangle(Mask& m, Point2I p, Point2I q, Point2I r)
{
   BitRender::drawTriangle(p, q, r, m.dim, m.bits());
}
} // namespace

TEST(BitRender, CulledWindingSetsNothingAndTheSwappedTriangleFills)
{
   Mask culled(32);
   drawTriangle(culled, Point2I(0, 0), Point2I(0, 10), Point2I(10, 10));
   EXPECT_EQ(0, culled.count());

   // Left edge x = 0, right edge x = y: row y holds y + 1 pixels.
   Mask drawn(32);
   drawTriangle(drawn, Point2I(0, 0), Point2I(10, 10), Point2I(0, 10));
   EXPECT_EQ(66, drawn.count());
   for (S32 y = 0; y <= 10; y++)
   {
      EXPECT_EQ(y + 1, drawn.rowCount(y)) << "row " << y;
      EXPECT_TRUE(drawn.pixel(0, y));
      EXPECT_TRUE(drawn.pixel(y, y));
   }
   EXPECT_EQ(0, drawn.rowCount(11));
}

TEST(BitRender, EveryRotationOfTheCornersFillsTheSameBits)
{
   const Point2I a(3, 2), b(20, 9), c(5, 17);
   Mask first(32), second(32), third(32);
   drawTriangle(first, a, b, c);
   drawTriangle(second, b, c, a);
   drawTriangle(third, c, a, b);
   EXPECT_GT(first.count(), 0);
   EXPECT_EQ(first.words, second.words);
   EXPECT_EQ(first.words, third.words);
}

TEST(BitRender, EdgePositionsTruncateTowardZero)
{
   // Top (10, 0), right edge to (15, 3): x = 10 + 5y/3 truncated = 10, 11, 13, 15. Left edge
   // to (4, 3): x = 10 - 6y/3 = 10, 8, 6, 4.
   Mask m(32);
   drawTriangle(m, Point2I(10, 0), Point2I(15, 3), Point2I(4, 3));
   const S32 left[4] = {10, 8, 6, 4};
   const S32 right[4] = {10, 11, 13, 15};
   for (S32 y = 0; y < 4; y++)
   {
      EXPECT_EQ(right[y] - left[y] + 1, m.rowCount(y)) << "row " << y;
      EXPECT_TRUE(m.pixel(left[y], y));
      EXPECT_TRUE(m.pixel(right[y], y));
   }
}

TEST(BitRender, FlatTopTriangleStartsBothSidesAtTheTopRow)
{
   // Top and A share row 0: left edge top to B, right edge A to B.
   Mask m(32);
   drawTriangle(m, Point2I(0, 0), Point2I(8, 0), Point2I(0, 8));
   for (S32 y = 0; y <= 8; y++)
      EXPECT_EQ(9 - y, m.rowCount(y)) << "row " << y;
   EXPECT_EQ(45, m.count());
}

TEST(BitRender, SpansSetExactlyTheirBits)
{
   struct Case
   {
      S32 left, right;
      U32 expect[4]; // the four words of row 3 of a 128-pixel mask
   };
   const Case cases[] = {
      {33, 40, {0, 0x1FEu, 0, 0}},
      {0, 31, {0xFFFFFFFFu, 0, 0, 0}},
      {31, 31, {0x80000000u, 0, 0, 0}},
      {5, 63, {0xFFFFFFE0u, 0xFFFFFFFFu, 0, 0}},
      {10, 100, {0xFFFFFC00u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x1Fu}},
      {96, 127, {0, 0, 0, 0xFFFFFFFFu}},
   };
   for (const Case& c : cases)
   {
      // Three corners on one row fill it from the smallest to the largest x.
      Mask m(128);
      drawTriangle(m, Point2I(c.left, 3), Point2I(c.right, 3), Point2I((c.left + c.right) / 2, 3));
      for (S32 w = 0; w < 4; w++)
         EXPECT_EQ(c.expect[w], m.word(w * 32, 3)) << c.left << ".." << c.right << " word " << w;
      EXPECT_EQ(c.right - c.left + 1, m.count()) << c.left << ".." << c.right;
   }
}

TEST(BitRender, StripOfTwoTrianglesCoversTheSquareAndSharesTheDiagonal)
{
   const Point2I points[4] = {Point2I(0, 0), Point2I(10, 0), Point2I(0, 10), Point2I(10, 10)};
   const U16 indices[4] = {0, 1, 2, 3};
   const Draw draw = {0, 4, 0};

   Mask strip(32);
   BitRender::drawStrips(&draw, 1, sizeof(Draw), indices, points, 32, strip.bits());
   EXPECT_EQ(121, strip.count());

   // Each half alone holds 66 pixels: the 11 of the diagonal are set from both sides.
   Mask first(32), second(32);
   drawTriangle(first, points[0], points[1], points[2]);
   drawTriangle(second, points[2], points[1], points[3]);
   EXPECT_EQ(66, first.count());
   EXPECT_EQ(66, second.count());
   for (S32 i = 0; i <= 10; i++)
      EXPECT_TRUE(first.pixel(10 - i, i) && second.pixel(10 - i, i));
}

TEST(BitRender, RepeatedIndicesSkipDegenerateTrianglesAndKeepTheWinding)
{
   // Two squares joined into one strip by repeating the corners between them.
   const Point2I points[8] = {Point2I(0, 0),  Point2I(10, 0),  Point2I(0, 10),  Point2I(10, 10),
                              Point2I(20, 0), Point2I(30, 0), Point2I(20, 10), Point2I(30, 10)};
   const U16 joined[10] = {0, 1, 2, 3, 3, 4, 4, 5, 6, 7};
   const U16 separate[8] = {0, 1, 2, 3, 4, 5, 6, 7};
   const Draw joinedDraw = {0, 10, 0};
   const Draw separateDraws[2] = {{0, 4, 0}, {4, 4, 0}};

   Mask a(64), b(64);
   BitRender::drawStrips(&joinedDraw, 1, sizeof(Draw), joined, points, 64, a.bits());
   BitRender::drawStrips(separateDraws, 2, sizeof(Draw), separate, points, 64, b.bits());
   EXPECT_EQ(242, a.count());
   EXPECT_EQ(b.words, a.words);
}

TEST(BitRender, TrianglesAreTakenInThrees)
{
   const Point2I points[4] = {Point2I(0, 0), Point2I(10, 0), Point2I(0, 10), Point2I(10, 10)};
   // The second record lists the culled winding of the first triangle: it adds nothing.
   const U16 indices[9] = {0, 1, 2, 2, 1, 3, 0, 2, 1};
   const Draw draws[2] = {{0, 6, 0}, {6, 3, 0}};
   Mask m(32);
   BitRender::drawTriangles(draws, 2, sizeof(Draw), indices, points, 32, m.bits());
   EXPECT_EQ(121, m.count());

   Mask culled(32);
   BitRender::drawTriangles(&draws[1], 1, sizeof(Draw), indices, points, 32, culled.bits());
   EXPECT_EQ(0, culled.count());
}

TEST(BitRender, ExpandToBytesGivesOneByteEachPixel)
{
   Mask m(32);
   m.set(0, 0);
   m.set(31, 1);
   m.set(4, 2);
   std::vector<U8> bytes(32 * 32, 7);
   BitRender::expandToBytes(m.bits(), bytes.data(), 32);
   for (S32 i = 0; i < 32 * 32; i++)
   {
      const bool set = i == 0 || i == 32 + 31 || i == 64 + 4;
      EXPECT_EQ(set ? 255 : 0, bytes[i]) << "byte " << i;
   }
}

namespace
{
std::vector<U8> smooth(Mask& m)
{
   std::vector<U32> words(size_t(m.dim) * m.dim / 4, 0xDEADBEEFu);
   BitRender::expandToBytesSmoothed(reinterpret_cast<const U8*>(m.bits()), words.data(), m.dim);
   std::vector<U8> bytes(size_t(m.dim) * m.dim);
   memcpy(bytes.data(), words.data(), bytes.size());
   return bytes;
}
} // namespace

TEST(BitRender, SmoothedSinglePixelSpreadsOverItsNeighbours)
{
   for (S32 x : {12, 35, 36, 39, 40})
   {
      Mask m(64);
      m.set(x, 10);
      const std::vector<U8> out = smooth(m);
      for (S32 y = 0; y < 64; y++)
         for (S32 px = 0; px < 64; px++)
         {
            const S32 dx = std::abs(px - x), dy = std::abs(y - 10);
            S32 expect = 0;
            if (dx <= 1 && dy <= 1)
               expect = dx + dy == 0 ? 51 : dx + dy == 1 ? 34 : 17;
            ASSERT_EQ(expect, out[y * 64 + px]) << "pixel " << x << ": at " << px << "," << y;
         }
   }
}

TEST(BitRender, SmoothedRowsWrapThroughTheBitStream)
{
   // The last pixel of row 5 is the left neighbour of the first pixel of row 6 in the stream.
   Mask m(32);
   m.set(31, 5);
   const std::vector<U8> out = smooth(m);
   EXPECT_EQ(17, out[5 * 32]);
   EXPECT_EQ(34, out[6 * 32]);
   EXPECT_EQ(17, out[7 * 32]);
   EXPECT_EQ(51, out[5 * 32 + 31]);
   EXPECT_EQ(34, out[5 * 32 + 30]);
}

TEST(BitRender, SmoothedFullMask)
{
   const S32 dim = 32;
   Mask m(dim);
   for (U32& w : m.words)
      w = U32_MAX;
   const std::vector<U8> out = smooth(m);
   for (S32 y = 0; y < dim; y++)
      for (S32 x = 0; x < dim; x++)
      {
         S32 expect = 255;
         if (y == 0 || y == dim - 1 || (y == dim - 2 && x >= dim - 16))
            expect = 0;
         // The walk starts with empty left neighbours, so the first pixel of row 1 misses the
         // left column of its filter: 255 - 4 * 17.
         else if (y == 1 && x == 0)
            expect = 187;
         ASSERT_EQ(expect, out[y * dim + x]) << x << "," << y;
      }
}
