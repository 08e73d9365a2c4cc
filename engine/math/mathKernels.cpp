// The plain versions of every kernel and the table that holds them from program start.
#include "math/mathKernels.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mQuat.h"

#include <cstring>

namespace
{
const Point3F& pointAt(const void* base, S64 byteOffset)
{
   return *reinterpret_cast<const Point3F*>(static_cast<const U8*>(base) + byteOffset);
}

F32 squareRoot(F32 v) { return mSqrt(v); }
F64 squareRoot(F64 v) { return mSqrtD(v); }

/// Scales a 2D point to `length` in its own precision T: each component times length / |p|.
/// A zero point yields non-finite values.
template <class T> void scaleTo(T& x, T& y, T length)
{
   const T f = length / squareRoot(x * x + y * y);
   x *= f;
   y *= f;
}

/// The same for a 3D point.
template <class T> void scaleTo(T& x, T& y, T& z, T length)
{
   const T f = length / squareRoot(x * x + y * y + z * z);
   x *= f;
   y *= f;
   z *= f;
}

/// out = from (1 - t) + to t, per component, in the precision T of the point.
template <class Point, class T> void lerp(const Point& from, const Point& to, T t, Point& out)
{
   const T s = T(1) - t;
   out.set(from.x * s + to.x * t, from.y * s + to.y * t, from.z * s + to.z * t);
}
} // namespace

namespace MathKernelsC
{
/// a*b/c with a 64-bit product, the quotient toward zero. c = 0 gives 0 and a quotient beyond
/// 32 bits keeps its low 32 bits, so nothing traps.
S32 mMulDivS(S32 a, S32 b, S32 c)
{
   if (c == 0)
      return 0;
   const S64 product = S64(a) * S64(b);
   if (product == INT64_MIN && c == -1)
      return S32(U32(U64(product)));
   return S32(U32(U64(product / c)));
}

U32 mMulDivU(U32 a, U32 b, U32 c)
{
   if (c == 0)
      return 0;
   return U32((U64(a) * U64(b)) / c);
}

F32 mCatmullRom(F32 t, F32 p0, F32 p1, F32 p2, F32 p3)
{
   return 0.5f * ((3.0f * p1 - 3.0f * p2 + p3 - p0) * t * t * t +
                  (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t * t + (p2 - p0) * t + 2.0f * p1);
}

void mPoint2FNormalize(Point2F& p) { scaleTo(p.x, p.y, 1.0f); }
void mPoint2FNormalizeTo(Point2F& p, F32 length) { scaleTo(p.x, p.y, length); }
void mPoint2DNormalize(Point2D& p) { scaleTo(p.x, p.y, 1.0); }
void mPoint2DNormalizeTo(Point2D& p, F64 length) { scaleTo(p.x, p.y, length); }
void mPoint3DNormalizeTo(Point3D& p, F64 length) { scaleTo(p.x, p.y, p.z, length); }

void mPoint3FNormalize(Point3F& p)
{
   if (p.x * p.x + p.y * p.y + p.z * p.z == 0.0f)
      p.set(0.0f, 0.0f, 1.0f);
   else
      scaleTo(p.x, p.y, p.z, 1.0f);
}

void mPoint3FNormalizeTo(Point3F& p, F32 length) { scaleTo(p.x, p.y, p.z, length); }
void mPoint3FLerp(const Point3F& from, const Point3F& to, F32 t, Point3F& out) { lerp(from, to, t, out); }
void mPoint3DNormalize(Point3D& p) { scaleTo(p.x, p.y, p.z, 1.0); }
void mPoint3DLerp(const Point3D& from, const Point3D& to, F64 t, Point3D& out) { lerp(from, to, t, out); }

void mPoint3FBulkDot(const Point3F& ref, const void* first, U32 count, S32 stride, F32* out)
{
   U32 i = 0;
   for (; i + 4 <= count; i += 4)
   {
      out[i] = mDot(ref, pointAt(first, S64(i) * stride));
      out[i + 1] = mDot(ref, pointAt(first, S64(i + 1) * stride));
      out[i + 2] = mDot(ref, pointAt(first, S64(i + 2) * stride));
      out[i + 3] = mDot(ref, pointAt(first, S64(i + 3) * stride));
   }
   for (; i < count; i++)
      out[i] = mDot(ref, pointAt(first, S64(i) * stride));
}

void mPoint3FBulkDotIndexed(const Point3F& ref, const void* base, U32 count, S32 stride,
                           const S32* index, F32* out)
{
   U32 i = 0;
   for (; i + 4 <= count; i += 4)
   {
      out[i] = mDot(ref, pointAt(base, S64(stride) * index[i]));
      out[i + 1] = mDot(ref, pointAt(base, S64(stride) * index[i + 1]));
      out[i + 2] = mDot(ref, pointAt(base, S64(stride) * index[i + 2]));
      out[i + 3] = mDot(ref, pointAt(base, S64(stride) * index[i + 3]));
   }
   for (; i < count; i++)
      out[i] = mDot(ref, pointAt(base, S64(stride) * index[i]));
}

void mMatrixFromQuat(F32 x, F32 y, F32 z, F32 w, MatrixF& out) { mQuatRotationMatrix(x, y, z, w, out); }

void mMatrixIdentity(MatrixF& out)
{
   static const F32 Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
   std::memcpy(out.m, Identity, sizeof(Identity));
}

/// The transpose of Rz(z) Rx(x) Ry(y); only the sines and cosines of non-zero angles are
/// computed, which gives the same values as the full formula.
void mMatrixFromEuler(const Point3F& e, MatrixF& out)
{
   mMatrixIdentity(out);
   F32* m = out.m;
   const bool hasX = e.x != 0.0f, hasY = e.y != 0.0f, hasZ = e.z != 0.0f;
   const U32 nonZero = U32(hasX) + U32(hasY) + U32(hasZ);
   if (nonZero == 0)
      return;
   F32 sx, cx, sy, cy, sz, cz;
   if (nonZero == 1)
   {
      if (hasX)
      {
         mSinCos(e.x, sx, cx);
         m[5] = cx;
         m[6] = sx;
         m[9] = -sx;
         m[10] = cx;
      }
      else if (hasY)
      {
         mSinCos(e.y, sy, cy);
         m[0] = cy;
         m[2] = -sy;
         m[8] = sy;
         m[10] = cy;
      }
      else
      {
         mSinCos(e.z, sz, cz);
         m[0] = cz;
         m[1] = sz;
         m[4] = -sz;
         m[5] = cz;
      }
      return;
   }
   mSinCos(e.x, sx, cx);
   mSinCos(e.y, sy, cy);
   mSinCos(e.z, sz, cz);
   m[0] = cy * cz - sx * sy * sz;
   m[1] = sx * sy * cz + cy * sz;
   m[2] = -cx * sy;
   m[4] = -cx * sz;
   m[5] = cx * cz;
   m[6] = sx;
   m[8] = sy * cz + sx * cy * sz;
   m[9] = sy * sz - sx * cy * cz;
   m[10] = cx * cy;
}

void mMatrixFromEulerPosition(const Point3F& e, const Point3F& p, MatrixF& out)
{
   mMatrixFromEuler(e, out);
   out.setPosition(p);
}

F32 mMatrixDeterminant(const MatrixF& mat)
{
   const F32* m = mat.m;
   return m[0] * (m[5] * m[10] - m[6] * m[9]) + m[4] * (m[2] * m[9] - m[1] * m[10]) +
          m[8] * (m[1] * m[6] - m[2] * m[5]);
}

void mMatrixInverse(MatrixF& mat)
{
   F32* m = mat.m;
   const F32 invDet = 1.0f / mMatrixDeterminant(mat);
   F32 r[9];
   r[0] = invDet * (m[5] * m[10] - m[6] * m[9]);
   r[1] = invDet * (m[2] * m[9] - m[1] * m[10]);
   r[2] = invDet * (m[1] * m[6] - m[2] * m[5]);
   r[3] = invDet * (m[6] * m[8] - m[4] * m[10]);
   r[4] = invDet * (m[0] * m[10] - m[2] * m[8]);
   r[5] = invDet * (m[2] * m[4] - m[0] * m[6]);
   r[6] = invDet * (m[4] * m[9] - m[5] * m[8]);
   r[7] = invDet * (m[1] * m[8] - m[0] * m[9]);
   r[8] = invDet * (m[0] * m[5] - m[1] * m[4]);
   const F32 tx = m[3], ty = m[7], tz = m[11];
   m[0] = r[0]; m[1] = r[1]; m[2] = r[2];
   m[4] = r[3]; m[5] = r[4]; m[6] = r[5];
   m[8] = r[6]; m[9] = r[7]; m[10] = r[8];
   m[3] = -(r[0] * tx + r[1] * ty + r[2] * tz);
   m[7] = -(r[3] * tx + r[4] * ty + r[5] * tz);
   m[11] = -(r[6] * tx + r[7] * ty + r[8] * tz);
}

void mMatrixAffineInverse(MatrixF& mat)
{
   F32* m = mat.m;
   const F32 tx = m[3], ty = m[7], tz = m[11];
   F32 t;
   t = m[1]; m[1] = m[4]; m[4] = t;
   t = m[2]; m[2] = m[8]; m[8] = t;
   t = m[6]; m[6] = m[9]; m[9] = t;
   m[3] = -(m[0] * tx + m[1] * ty + m[2] * tz);
   m[7] = -(m[4] * tx + m[5] * ty + m[6] * tz);
   m[11] = -(m[8] * tx + m[9] * ty + m[10] * tz);
}

void mMatrixTranspose(MatrixF& mat)
{
   F32* m = mat.m;
   static const U8 pairs[6][2] = {{1, 4}, {2, 8}, {3, 12}, {6, 9}, {7, 13}, {11, 14}};
   for (const auto& p : pairs)
   {
      const F32 t = m[p[0]];
      m[p[0]] = m[p[1]];
      m[p[1]] = t;
   }
}

void mMatrixScale(MatrixF& mat, const Point3F& s)
{
   F32* m = mat.m;
   for (U32 r = 0; r < 4; r++)
   {
      m[r * 4 + 0] *= s.x;
      m[r * 4 + 1] *= s.y;
      m[r * 4 + 2] *= s.z;
   }
}

void mMatrixNormalize(MatrixF& mat)
{
   Point3F col0 = mat.getColumn(0);
   Point3F col1 = mat.getColumn(1);
   Point3F col2 = mCross(col0, col1);
   col1 = mCross(col2, col0);
   ::mPoint3FNormalize(col0);
   ::mPoint3FNormalize(col1);
   ::mPoint3FNormalize(col2);
   mat.setColumn(0, col0);
   mat.setColumn(1, col1);
   mat.setColumn(2, col2);
}

void mMatrixMulPoint4F(const MatrixF& mat, const Point4F& p, Point4F& out)
{
   const F32* m = mat.m;
   out.x = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3] * p.w;
   out.y = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7] * p.w;
   out.z = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11] * p.w;
   out.w = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15] * p.w;
}

/// For a rigid M: the normal goes through the transpose of the rigid inverse scaled by the
/// reciprocal scale, a point of the plane through the scale and M.
void mMatrixMulScalePlane(const MatrixF& mat, const Point3F& scale, const PlaneF& in, PlaneF& out)
{
   const F32* m = mat.m;
   const Point3F t = mat.getPosition();
   MatrixF invTrans;
   F32* r = invTrans.m;
   for (U32 i = 0; i < 3; i++)
   {
      r[i * 4 + 0] = m[i * 4 + 0];
      r[i * 4 + 1] = m[i * 4 + 1];
      r[i * 4 + 2] = m[i * 4 + 2];
      r[i * 4 + 3] = 0.0f;
   }
   r[12] = -mDot(mat.getColumn(0), t);
   r[13] = -mDot(mat.getColumn(1), t);
   r[14] = -mDot(mat.getColumn(2), t);
   r[15] = 1.0f;

   MatrixF invScale(true);
   invScale.m[0] = 1.0f / scale.x;
   invScale.m[5] = 1.0f / scale.y;
   invScale.m[10] = 1.0f / scale.z;

   MatrixF normalMatrix;
   ::mMatrixMultiply(invTrans, invScale, normalMatrix);

   Point3F normal;
   normalMatrix.mulV(in, &normal);
   ::mPoint3FNormalize(normal);

   Point3F point = in * -in.d;
   point.convolve(scale);
   mat.mulP(point);

   out.set(normal.x, normal.y, normal.z, -mDot(normal, point));
}

/// Starts both corners at the translation and adds, per row and column, the smaller and the
/// larger of the two products: the tightest box around the eight transformed corners.
void mMatrixMulBox(const MatrixF& mat, Point3F& min, Point3F& max)
{
   const F32* m = mat.m;
   const Point3F inMin = min, inMax = max;
   min = mat.getPosition();
   max = min;
   for (U32 r = 0; r < 3; r++)
   {
      for (U32 c = 0; c < 3; c++)
      {
         const F32 a = m[r * 4 + c] * inMin[c];
         const F32 b = m[r * 4 + c] * inMax[c];
         if (a < b)
         {
            min[r] += a;
            max[r] += b;
         }
         else
         {
            min[r] += b;
            max[r] += a;
         }
      }
   }
}

void mMatrixMultiply(const MatrixF& ma, const MatrixF& mb, MatrixF& out)
{
   const F32* a = ma.m;
   const F32* b = mb.m;
   // Built in a local so that the stores cannot be taken for writes into a or b.
   F32 o[16];
   for (U32 r = 0; r < 4; r++)
   {
      const F32* row = a + r * 4;
      for (U32 c = 0; c < 4; c++)
         o[r * 4 + c] = row[0] * b[c] + row[1] * b[4 + c] + row[2] * b[8 + c] + row[3] * b[12 + c];
   }
   for (U32 i = 0; i < 16; i++)
      out.m[i] = o[i];
}
} // namespace MathKernelsC

// The table, constant-initialised with the plain versions so that it is valid before any
// static constructor runs.
#define MATH_KERNEL_DEFINE(result, name, params) result(*name) params = MathKernelsC::name;
MATH_KERNEL_LIST(MATH_KERNEL_DEFINE)
#undef MATH_KERNEL_DEFINE

#define MATH_KERNEL_COUNT(result, name, params) +1
static_assert(0 MATH_KERNEL_LIST(MATH_KERNEL_COUNT) == MathKernels::SlotCount, "the table has 29 slots");
#undef MATH_KERNEL_COUNT

namespace MathKernels
{
void installC()
{
#define MATH_KERNEL_INSTALL(result, name, params) name = MathKernelsC::name;
   MATH_KERNEL_LIST(MATH_KERNEL_INSTALL)
#undef MATH_KERNEL_INSTALL
}

/// On x86-64 the 64-bit arithmetic of the plain pair compiles to one widening multiply and one
/// divide; its guards keep a zero divisor or an overflowing quotient from trapping.
void installAsm()
{
   ::mMulDivS = MathKernelsC::mMulDivS;
   ::mMulDivU = MathKernelsC::mMulDivU;
}
} // namespace MathKernels

void mTransformPlane(const MatrixF& m, const Point3F& scale, const PlaneF& in, PlaneF& out)
{
   ::mMatrixMulScalePlane(m, scale, in, out);
}
