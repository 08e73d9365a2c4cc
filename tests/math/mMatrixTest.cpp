/*
 * Pins the conventions of the matrix, quaternion, angle-axis and plane types against values worked
 * by hand. Matrices are stored row by row and multiply column vectors, so the right factor of a
 * product acts first. The Euler table is the base for much of the rest: the quaternion and
 * angle-axis tests compare with matrices built from Euler angles. The tests share two helpers and
 * no state, so they can run in any order.
 */
#include "math/mMatrix.h"
#include "math/mQuat.h"
#include "math/mPlane.h"
#include "math/mPlaneTransformer.h"
#include <gtest/gtest.h>

namespace
{
// Fills the elements row by row, so a literal reads like the matrix on paper. Callers pass exactly
// 16 values, since the loop itself does not count them.
MatrixF makeMatrix(std::initializer_list<F32> values)
{
   MatrixF m;
   U32 i = 0;
   for (F32 v : values)
      m[i++] = v;
   return m;
}

// A tolerance of 0 demands equal values, used where the arithmetic is exact in F32. The checks are
// non-fatal, so one run reports every element that differs.
void expectMatrixNear(const MatrixF& expected, const MatrixF& actual, F32 tolerance)
{
   for (U32 i = 0; i < 16; i++)
      EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}
} // namespace

// The translation sits in the last column. mulP adds it, (10, 20, 30) becoming (11, 22, 33), while
// mulV leaves it out, as a direction has no position.
TEST(MatrixF, RowMajorTranslationInElements3711)
{
   MatrixF m(Point3F(0, 0, 0), Point3F(1, 2, 3));
   EXPECT_EQ(m[3], 1.0f);
   EXPECT_EQ(m[7], 2.0f);
   EXPECT_EQ(m[11], 3.0f);
   Point3F p(10, 20, 30);
   m.mulP(p);
   EXPECT_TRUE(p.equal(Point3F(11, 22, 33)));
   Point3F v(10, 20, 30);
   m.mulV(v);
   EXPECT_TRUE(v.equal(Point3F(10, 20, 30)));
}

// Row 0 shows the rule: 1*(2,0,1,0) + 2*(0,1,0,3) + 3*(1,0,2,0) + 4*(0,2,0,1) = (5, 10, 7, 10).
// Small integers are exact in F32, hence the zero tolerance.
TEST(MatrixF, ProductMatchesHandComputed)
{
   const MatrixF a = makeMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
   const MatrixF b = makeMatrix({2, 0, 1, 0, 0, 1, 0, 3, 1, 0, 2, 0, 0, 2, 0, 1});
   // Row r of a*b: sum over k of a(r,k) * row k of b, worked by hand.
   const MatrixF expected = makeMatrix({5, 10, 7, 10, 17, 22, 19, 26, 29, 34, 31, 42, 41, 46, 43, 58});
   MatrixF out;
   mMatrixMultiply(a, b, out);
   expectMatrixNear(expected, out, 0.0f);

   // The in-place form must read its own elements before it overwrites them; self.mul(b) means
   // self * b, not b * self.
   MatrixF self = a;
   self.mul(b);
   expectMatrixNear(expected, self, 0.0f);
}

// In the opposite order the point would first move to (6, 0, 0) and then turn to (0, -6, 0), so
// the expected (5, -1, 0) tells the two orders apart.
TEST(MatrixF, ProductAppliesRightOperandFirst)
{
   const MatrixF rotate(Point3F(0, 0, M_HALFPI_F));
   const MatrixF translate(Point3F(0, 0, 0), Point3F(5, 0, 0));
   Point3F p(1, 0, 0);
   (translate * rotate).mulP(p);
   // The z rotation turns the x axis to (cos z, -sin z, 0) = (0, -1, 0); then the translation.
   EXPECT_NEAR(p.x, 5.0f, 1e-6f);
   EXPECT_NEAR(p.y, -1.0f, 1e-6f);
}

TEST(MatrixF, ProductWithIdentityIsExact)
{
   const MatrixF a(Point3F(0.3f, -0.7f, 1.1f), Point3F(4, 5, 6));
   const MatrixF id(true);
   MatrixF out;
   mMatrixMultiply(a, id, out);
   expectMatrixNear(a, out, 0.0f);
   mMatrixMultiply(id, a, out);
   expectMatrixNear(a, out, 0.0f);
}

// The table is written out from sines and cosines, so a changed sign or rotation order shows in a
// named element. Single angles isolate one axis; the mixed cases catch a wrong order, which single
// angles cannot.
TEST(MatrixF, EulerMatchesTableForEveryAxisCombination)
{
   const Point3F cases[] = {{0.3f, 0, 0}, {0, -0.7f, 0}, {0, 0, 1.1f}, {0.3f, -0.7f, 1.1f}, {0.5f, 0, 2.0f}};
   for (const Point3F& e : cases)
   {
      const F32 sx = std::sin(e.x), cx = std::cos(e.x), sy = std::sin(e.y), cy = std::cos(e.y);
      const F32 sz = std::sin(e.z), cz = std::cos(e.z);
      const MatrixF expected = makeMatrix({cy * cz - sx * sy * sz, sx * sy * cz + cy * sz, -cx * sy, 0,
                                           -cx * sz, cx * cz, sx, 0,
                                           sy * cz + sx * cy * sz, sy * sz - sx * cy * cz, cx * cy, 0,
                                           0, 0, 0, 1});
      expectMatrixNear(expected, MatrixF(e), 1e-7f);
   }
   EXPECT_TRUE(MatrixF(Point3F(0, 0, 0)).isIdentity());
}

TEST(MatrixF, EulerDirectionsAsDocumented)
{
   // A pure z angle turns the y axis to (sin z, cos z, 0); a positive x tilts it down.
   const F32 z = 0.4f;
   // Column 1 is where the matrix sends the y axis.
   Point3F y = MatrixF(Point3F(0, 0, z)).getColumn(1);
   EXPECT_NEAR(y.x, std::sin(z), 1e-7f);
   EXPECT_NEAR(y.y, std::cos(z), 1e-7f);
   const F32 x = 0.25f;
   y = MatrixF(Point3F(x, 0, 0)).getColumn(1);
   EXPECT_NEAR(y.y, std::cos(x), 1e-7f);
   EXPECT_NEAR(y.z, -std::sin(x), 1e-7f);
}

// Element 6 of the table is sin x, so x = 0.3, inside a quarter turn, comes back uniquely. At a
// quarter turn cos x is 0 and y and z could no longer be told apart.
TEST(MatrixF, ToEulerRoundTrips)
{
   const Point3F e(0.3f, -0.7f, 1.1f);
   const Point3F back = MatrixF(e).toEuler();
   EXPECT_NEAR(back.x, e.x, 1e-6f);
   EXPECT_NEAR(back.y, e.y, 1e-6f);
   EXPECT_NEAR(back.z, e.z, 1e-6f);
}

TEST(MatrixF, InverseMatchesHandComputed)
{
   // diag(2, 4, 8) with translation (2, 4, 8): the inverse is diag(0.5, 0.25, 0.125) with
   // translation (-1, -1, -1).
   MatrixF m = makeMatrix({2, 0, 0, 2, 0, 4, 0, 4, 0, 0, 8, 8, 0, 0, 0, 1});
   m.inverse();
   // Powers of two divide without rounding, so the comparison can be exact.
   expectMatrixNear(makeMatrix({0.5f, 0, 0, -1, 0, 0.25f, 0, -1, 0, 0, 0.125f, -1, 0, 0, 0, 1}), m, 0.0f);

   // A shear: [[1, 2, 0], [0, 1, 0], [0, 0, 1]] inverts to [[1, -2, 0], ...]; t = (3, 1, 0)
   // gives -(R^-1 t) = (-1, -1, 0).
   MatrixF shear = makeMatrix({1, 2, 0, 3, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1});
   shear.inverse();
   expectMatrixNear(makeMatrix({1, -2, 0, -1, 0, 1, 0, -1, 0, 0, 1, 0, 0, 0, 0, 1}), shear, 0.0f);
}

// Uses a rotation with a translation, for which the general and the affine inverse must agree. The
// last check multiplies back to the identity, so both cannot be wrong in the same way unnoticed.
TEST(MatrixF, InverseTwiceAndAffineInverseAgree)
{
   const MatrixF rigid(Point3F(0.3f, -0.7f, 1.1f), Point3F(4, -5, 6));
   MatrixF a = rigid;
   a.inverse().inverse();
   expectMatrixNear(rigid, a, 1e-5f);

   MatrixF general = rigid;
   general.inverse();
   MatrixF affine = rigid;
   affine.affineInverse();
   expectMatrixNear(general, affine, 1e-5f);

   MatrixF product;
   mMatrixMultiply(rigid, affine, product);
   expectMatrixNear(MatrixF(true), product, 1e-5f);
}

// Row 1 is twice row 0, so the determinant is 0. The call must return false and leave the matrix
// as it was.
TEST(MatrixF, InverseDoubleRefusesSingular)
{
   MatrixF m = makeMatrix({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1});
   const MatrixF before = m;
   EXPECT_FALSE(m.inverseDouble());
   expectMatrixNear(before, m, 0.0f);

   // A full 4x4 (non-affine) matrix and its hand-computed inverse.
   MatrixF p = makeMatrix({2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1});
   ASSERT_TRUE(p.inverseDouble());
   expectMatrixNear(makeMatrix({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 1}), p, 0.0f);
}

TEST(MatrixF, TransposeScaleNormalizeDeterminant)
{
   MatrixF m = makeMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
   F32 t[16];
   // Runs before the in-place transpose; afterwards it would copy out the original layout again.
   m.transposeTo(t);
   m.transpose();
   for (U32 r = 0; r < 4; r++)
      for (U32 c = 0; c < 4; c++)
      {
         // Element (0, 1) must now be 1 * 4 + 0 + 1 = 5, the value that stood at (1, 0).
         EXPECT_EQ(m(r, c), F32(c * 4 + r + 1));
         EXPECT_EQ(t[r * 4 + c], F32(c * 4 + r + 1));
      }

   MatrixF s = makeMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
   // Scales columns, not rows: row 0 goes from (1, 2, 3, 4) to (2, 6, 12, 4), and the translation
   // column keeps its values.
   s.scale(Point3F(2, 3, 4));
   expectMatrixNear(makeMatrix({2, 6, 12, 4, 10, 18, 28, 8, 18, 30, 44, 12, 26, 42, 60, 16}), s, 0.0f);

   const MatrixF d = makeMatrix({2, 0, 0, 9, 0, 3, 0, 9, 1, 0, 4, 9, 0, 0, 0, 1});
   // 2 * 3 * 4 = 24; neither the translation nor the lone 1 below the diagonal contributes.
   EXPECT_EQ(d.determinant(), 24.0f);

   MatrixF skew = makeMatrix({2, 1, 0, 7, 0, 3, 0, 8, 0, 0, 5, 9, 0, 0, 0, 1});
   // Columns 0 and 1 start as (2, 0, 0) and (1, 3, 0), with dot product 2. Afterwards they are
   // perpendicular, and the translation is untouched.
   skew.normalize();
   const Point3F c0 = skew.getColumn(0), c1 = skew.getColumn(1), c2 = skew.getColumn(2);
   EXPECT_NEAR(mDot(c0, c1), 0.0f, 1e-6f);
   EXPECT_NEAR(c0.len(), 1.0f, 1e-6f);
   EXPECT_NEAR(c2.z, 1.0f, 1e-6f);
   EXPECT_EQ(skew[3], 7.0f);
}

// Both forms must turn the same way for a positive angle.
TEST(QuatF, MatrixOfAngAxisAboutZEqualsEuler)
{
   const F32 a = 0.8f;
   MatrixF fromAngAxis;
   AngAxisF(Point3F(0, 0, 1), a).setMatrix(&fromAngAxis);
   expectMatrixNear(MatrixF(Point3F(0, 0, a)), fromAngAxis, 1e-6f);
}

// With no vector part there is no axis, so w = 5, though not of unit length, must still give the
// identity.
TEST(QuatF, SetMatrixOfZeroVectorIsIdentity)
{
   MatrixF m;
   QuatF(0, 0, 0, 5.0f).setMatrix(&m);
   EXPECT_TRUE(m.isIdentity());
}

// The same Euler angles give opposite rotations as a quaternion and as a matrix. Code that swaps
// one form for the other has to transpose, which inverts a pure rotation.
TEST(QuatF, EulerQuaternionIsInverseOfEulerMatrix)
{
   const Point3F e(0.3f, -0.7f, 1.1f);
   MatrixF fromQuat;
   QuatF(e).setMatrix(&fromQuat);
   MatrixF transposed(e);
   transposed.transpose();
   expectMatrixNear(transposed, fromQuat, 1e-6f);
}

TEST(QuatF, MatrixRoundTripThroughEveryBranch)
{
   // Angles that make the trace positive and each of the three diagonal branches.
   const AngAxisF cases[] = {{Point3F(0, 0, 1), 0.5f}, {Point3F(1, 0, 0), 3.0f}, {Point3F(0, 1, 0), 3.0f},
                             {Point3F(0, 0, 1), 3.0f}, {Point3F(0.6f, 0, 0.8f), 2.9f}};
   for (const AngAxisF& aa : cases)
   {
      MatrixF m;
      aa.setMatrix(&m);
      MatrixF back;
      // Matrices are compared rather than quaternions, because q and -q stand for the same
      // rotation.
      QuatF(m).setMatrix(&back);
      expectMatrixNear(m, back, 1e-5f);
      const AngAxisF again(m);
      EXPECT_NEAR(again.angle, aa.angle, 1e-4f);
      // A dot product of 1 also checks the sign; an axis pointing the other way would give -1.
      EXPECT_NEAR(mDot(again.axis, aa.axis), 1.0f, 1e-4f);
   }
}

// A zero rotation has no axis of its own; the x axis stands in, so the axis keeps unit length.
TEST(QuatF, AngAxisOfIdentityHasXAxis)
{
   const AngAxisF a(QuatF(0, 0, 0, 1));
   EXPECT_EQ(a.angle, 0.0f);
   EXPECT_TRUE(a.axis.equal(Point3F(1, 0, 0)));
}

// The normal of length 5 is scaled to 1 and d = -(n . point) = -2, so (3, 4, 5) lies 5 - 2 = 3 in
// front. whichSide counts 0.004 off the plane as On, but 0.01 as Front or Back.
TEST(PlaneF, SetNormalisesAndMeasures)
{
   const PlaneF p(Point3F(0, 0, 2), Point3F(0, 0, 5));
   EXPECT_TRUE(p.getNormal().equal(Point3F(0, 0, 1)));
   EXPECT_EQ(p.d, -2.0f);
   EXPECT_EQ(p.distToPlane(Point3F(3, 4, 5)), 3.0f);
   EXPECT_EQ(p.whichSide(Point3F(0, 0, 2.004f)), PlaneF::On);
   EXPECT_EQ(p.whichSide(Point3F(0, 0, 2.01f)), PlaneF::Front);
   EXPECT_EQ(p.whichSide(Point3F(0, 0, 1.99f)), PlaneF::Back);

   const PlaneF zero(Point3F(1, 1, 1), Point3F(0, 0, 0));
   // A zero normal cannot be normalised; +z takes its place.
   EXPECT_TRUE(zero.getNormal().equal(Point3F(0, 0, 1)));

   // (a - b) x (c - b) with a on x and c on y about b at the origin: x cross y = +z.
   const PlaneF three(Point3F(2, 0, 1), Point3F(0, 0, 1), Point3F(0, 3, 1));
   EXPECT_TRUE(three.getNormal().equal(Point3F(0, 0, 1)));
   EXPECT_EQ(three.d, -1.0f);
}

TEST(PlaneTransformer, CarriesPlanesThroughScaleAndTransform)
{
   // The plane x + y = 1 (normal (1,1,0)/sqrt2) scaled by (2, 1, 1) becomes x/2 + y = 1,
   // that is normal (1, 2, 0)/sqrt5 and d = -2/sqrt5; then moved by +3 along z (no change).
   PlaneTransformer pt;
   const F32 r2 = 1.0f / std::sqrt(2.0f);
   PlaneF in(r2, r2, 0, -r2), out;
   // Before set is called, the transformer passes planes through unchanged.
   pt.transform(in, out);
   EXPECT_NEAR(out.x, r2, 1e-6f);
   EXPECT_NEAR(out.d, -r2, 1e-6f);

   pt.set(MatrixF(Point3F(0, 0, 0), Point3F(0, 0, 3)), Point3F(2, 1, 1));
   pt.transform(in, out);
   const F32 r5 = 1.0f / std::sqrt(5.0f);
   // Normals take the inverse scale. Multiplying by the scale instead would give (2, 1, 0)/sqrt5,
   // with x and y swapped.
   EXPECT_NEAR(out.x, r5, 1e-6f);
   EXPECT_NEAR(out.y, 2 * r5, 1e-6f);
   EXPECT_NEAR(out.z, 0.0f, 1e-6f);
   EXPECT_NEAR(out.d, -2 * r5, 1e-6f);
}
