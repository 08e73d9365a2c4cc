/*
 * Checks the numeric results of the math kernels: matrix products, integer multiply-divide,
 * normalising, interpolation, strided dot products, and box and plane transforms. The SSE
 * comparison names both versions directly and so does not depend on what is installed, while other
 * tests call through shared pointers such as mPoint3FNormalize. The installer test changes those
 * pointers and ends by putting the C set back.
 */
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mRandom.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
// All 16 elements are random, the bottom row included, so a product that assumed a bottom row of 0
// 0 0 1 would be caught.
MatrixF randomMatrix(MRandomLCG& rng)
{
   MatrixF m;
   for (F32& v : m.m)
      v = rng.randFRange(-10.0f, 10.0f);
   return m;
}
} // namespace

TEST(MathKernels, SSEAndPlainMultiplyAgreeBitForBit)
{
   // The fixed seed gives the same matrices on each run, so a reported matrix number can be
   // reproduced.
   MRandomLCG rng(12345);
   for (U32 i = 0; i < 1000; i++)
   {
      const MatrixF a = randomMatrix(rng), b = randomMatrix(rng);
      MatrixF plain, sse;
      MathKernelsC::mMatrixMultiply(a, b, plain);
      // Float addition depends on its order, so the two versions must sum their products alike.
      // Regrouping the additions in just one of them can break the exact match.
      MathKernelsSSE::mMatrixMultiply(a, b, sse);
      for (U32 k = 0; k < 16; k++)
         ASSERT_EQ(plain[k], sse[k]) << "matrix " << i << " element " << k;
   }
}

TEST(MathKernels, InstallersFillTheTable)
{
   MathKernels::installC();
   EXPECT_EQ(mMatrixMultiply, &MathKernelsC::mMatrixMultiply);
   MathKernels::installAsm();
   MathKernels::installSSE();
   EXPECT_EQ(mMatrixMultiply, &MathKernelsSSE::mMatrixMultiply);
   // The SSE installer replaces the matrix product but leaves this entry on the C version.
   EXPECT_EQ(mPoint3FNormalize, &MathKernelsC::mPoint3FNormalize);
   MathKernels::installC();
}

TEST(MathKernels, MulDivUsesA64BitProduct)
{
   // The product is 10000000000, which does not fit 32 bits, though the quotient does.
   EXPECT_EQ(mMulDivS(100000, 100000, 1000), 10000000);
   EXPECT_EQ(mMulDivS(-7, 3, 2), -10); // toward zero
   EXPECT_EQ(mMulDivU(4000000000u, 3u, 4u), 3000000000u);
   // A zero divisor and an overflowing quotient have defined results.
   EXPECT_EQ(mMulDivS(5, 6, 0), 0);
   EXPECT_EQ(mMulDivU(5, 6, 0), 0u);
   // The quotient 2147483648 is one more than S32_MAX. No value is checked: the call only has to
   // return without a divide trap.
   mMulDivS(S32_MIN, 1, -1);
}

TEST(MathKernels, CatmullRomPassesThroughItsMiddlePoints)
{
   // The first argument is the parameter, followed by four points. The curve runs from the second
   // point at 0 to the third at 1; the outer two only shape it.
   EXPECT_EQ(mCatmullRom(0.0f, 0.0f, 1.0f, 3.0f, 4.0f), 1.0f);
   EXPECT_EQ(mCatmullRom(1.0f, 0.0f, 1.0f, 3.0f, 4.0f), 3.0f);
   // On a straight line the curve is the line.
   EXPECT_NEAR(mCatmullRom(0.25f, 0.0f, 1.0f, 2.0f, 3.0f), 1.25f, 1e-6f);
}

TEST(MathKernels, Normalisation)
{
   Point3F p(0, 0, 0);
   mPoint3FNormalize(p);
   // A zero vector has no direction, so this form gives the z axis.
   EXPECT_TRUE(p.equal(Point3F(0, 0, 1)));
   p.set(3, 0, 4);
   mPoint3FNormalize(p);
   EXPECT_NEAR(p.x, 0.6f, 1e-7f);
   EXPECT_EQ(p.y, 0.0f);
   EXPECT_NEAR(p.z, 0.8f, 1e-7f);

   p.set(3, 0, 4);
   p.normalize(10.0f);
   EXPECT_NEAR(p.x, 6.0f, 1e-6f);

   // No zero check in the sized and 2D forms.
   Point3F zero(0, 0, 0);
   mPoint3FNormalizeTo(zero, 2.0f);
   // Dividing by a zero length gives an infinity or a NaN, and isfinite rejects both.
   EXPECT_FALSE(std::isfinite(zero.x));
   Point2F zero2(0, 0);
   mPoint2FNormalize(zero2);
   EXPECT_FALSE(std::isfinite(zero2.x));

   Point2D d(3, 4);
   mPoint2DNormalizeTo(d, 5.0);
   EXPECT_DOUBLE_EQ(d.x, 3.0);
   Point3D d3(0, 3, 4);
   mPoint3DNormalize(d3);
   EXPECT_DOUBLE_EQ(d3.z, 0.8);
}

TEST(MathKernels, Lerp)
{
   Point3F out;
   mPoint3FLerp(Point3F(0, 2, 4), Point3F(10, 4, 0), 0.25f, out);
   EXPECT_TRUE(out.equal(Point3F(2.5f, 2.5f, 3.0f)));
   Point3D outD;
   mPoint3DLerp(Point3D(0, 0, 0), Point3D(4, 8, 12), 0.5, outD);
   EXPECT_DOUBLE_EQ(outD.y, 4.0);
}

TEST(MathKernels, BulkDotReadsByStride)
{
   // Five points 16 bytes apart (a fourth float of padding after each).
   F32 data[5][4];
   for (U32 i = 0; i < 5; i++)
   {
      // Point i is (i, 2i, 1), so its dot product with (1, 1, 1) is 3i + 1. The 1000 in the
      // padding would show at once if the stride were misread.
      data[i][0] = F32(i);
      data[i][1] = F32(i * 2);
      data[i][2] = 1.0f;
      data[i][3] = 1000.0f;
   }
   // The sixth slot is a guard that must keep its -1, and a count of 0 must leave even the first
   // slot alone.
   F32 out[6] = {-1, -1, -1, -1, -1, -1};
   const Point3F ref(1, 1, 1);
   mPoint3FBulkDot(ref, data, 0, 16, out);
   EXPECT_EQ(out[0], -1.0f);
   mPoint3FBulkDot(ref, data, 5, 16, out);
   for (U32 i = 0; i < 5; i++)
      EXPECT_EQ(out[i], F32(3 * i + 1));
   EXPECT_EQ(out[5], -1.0f);

   // Indices may repeat and come in any order; results follow the index list, so out[0] is point
   // 4: 3 * 4 + 1 = 13.
   const S32 index[] = {4, 0, 2, 2, 1};
   mPoint3FBulkDotIndexed(ref, data, 5, 16, index, out);
   for (U32 i = 0; i < 5; i++)
      EXPECT_EQ(out[i], F32(3 * index[i] + 1));
}

TEST(MathKernels, MulPoint4F)
{
   MatrixF m(Point3F(0, 0, 0), Point3F(1, 2, 3));
   // Shows that w takes full part: x is 1 + 1 * 2 = 3 because the translation is multiplied by w,
   // and the new w is 2 * 2 = 4.
   m[15] = 2.0f;
   Point4F p(1, 1, 1, 2);
   m.mul(p);
   EXPECT_TRUE(p == Point4F(3, 5, 7, 4));
}

TEST(MathKernels, MulBox)
{
   Point3F min(0, 0, 0), max(1, 2, 3);
   mMatrixMulBox(MatrixF(true), min, max);
   EXPECT_TRUE(min.equal(Point3F(0, 0, 0)));
   EXPECT_TRUE(max.equal(Point3F(1, 2, 3)));

   // The box is changed in place, so this starts from the (0,0,0)-(1,2,3) left by the call above.
   // The turn takes (x, y) to (y, -x), so x now spans 0 to 2 and y spans -1 to 0.
   mMatrixMulBox(MatrixF(Point3F(0, 0, M_HALFPI_F), Point3F(0, 0, 0)), min, max);
   EXPECT_NEAR(min.x, 0.0f, 1e-6f);
   EXPECT_NEAR(min.y, -1.0f, 1e-6f);
   EXPECT_NEAR(min.z, 0.0f, 1e-6f);
   EXPECT_NEAR(max.x, 2.0f, 1e-6f);
   EXPECT_NEAR(max.y, 0.0f, 1e-6f);
   EXPECT_NEAR(max.z, 3.0f, 1e-6f);
}

TEST(MathKernels, MulScalePlane)
{
   // A plane holds the points where normal . p + d = 0, so the floor z = 1 below has d = -1. The
   // normal must come out with unit length even under an uneven scale.
   const PlaneF in(0.6f, 0.0f, 0.8f, -2.0f);
   PlaneF out;
   mTransformPlane(MatrixF(true), Point3F(1, 1, 1), in, out);
   EXPECT_NEAR(out.x, 0.6f, 1e-6f);
   EXPECT_NEAR(out.z, 0.8f, 1e-6f);
   EXPECT_NEAR(out.d, -2.0f, 1e-6f);

   // The plane z = 1 scaled by 3 along z and moved up by 2 becomes z = 5.
   const PlaneF floor(0, 0, 1, -1);
   mTransformPlane(MatrixF(Point3F(0, 0, 0), Point3F(0, 0, 2)), Point3F(1, 1, 3), floor, out);
   EXPECT_NEAR(out.z, 1.0f, 1e-6f);
   EXPECT_NEAR(out.d, -5.0f, 1e-6f);

   // A rotated frame: the plane x = 1 turned a quarter about z becomes y = -1.
   const PlaneF side(1, 0, 0, -1);
   mTransformPlane(MatrixF(Point3F(0, 0, M_HALFPI_F)), Point3F(1, 1, 1), side, out);
   EXPECT_NEAR(out.y, -1.0f, 1e-6f);
   EXPECT_NEAR(out.d, -1.0f, 1e-6f);
}
