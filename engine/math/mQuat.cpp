// Quaternion and angle-axis conversions and the quaternion algebra.
#include "math/mQuat.h"

// The half angles are negated, so (0, 0, a) gives z = -sin(a/2) and w = cos(a/2), the conjugate of
// the angle-axis result.
QuatF& QuatF::set(const Point3F& e)
{
   F32 sx, cx, sy, cy, sz, cz;
   mSinCos(-e.x * 0.5f, sx, cx);
   mSinCos(-e.y * 0.5f, sy, cy);
   mSinCos(-e.z * 0.5f, sz, cz);
   w = cx * cy * cz + sx * sy * sz;
   x = sx * cy * cz + cx * sy * sz;
   y = cx * sy * cz - sx * cy * sz;
   z = cx * cy * sz - sx * sy * cz;
   return *this;
}

QuatF& QuatF::set(const AngAxisF& a)
{
   const F32 h = a.angle * 0.5f;
   const F32 s = mSin(h);
   x = a.axis.x * s;
   y = a.axis.y * s;
   z = a.axis.z * s;
   w = mCos(h);
   return *this;
}

QuatF& QuatF::set(const MatrixF& mat)
{
   const F32* m = mat.m;
   const F32 trace = m[0] + m[5] + m[10];
   // For a rotation, trace + 1 is 4w^2, and a positive trace keeps the divisor s above 1. The
   // identity has trace 3, so s = 2 and w = 1.
   if (trace > 0.0f)
   {
      F32 s = mSqrt(trace + 1.0f);
      w = s * 0.5f;
      s = 0.5f / s;
      x = (m[6] - m[9]) * s;
      y = (m[8] - m[2]) * s;
      z = (m[1] - m[4]) * s;
      return *this;
   }
   // The largest diagonal element picks the axis; ties go to the lower one.
   U32 i = (m[0] < m[5]) ? 1 : 0;
   if (m[10] > m[i * 5])
      i = 2;
   const U32 j = (i + 1) % 3;
   const U32 k = (j + 1) % 3;
   F32 q[3];
   // Solving for the largest component first keeps s well away from 0. A half turn about z has
   // diagonal (-1, -1, 1), so i = 2, s = 2, z = 1 and w = 0.
   F32 s = mSqrt(m[i * 5] - (m[j * 5] + m[k * 5]) + 1.0f);
   q[i] = s * 0.5f;
   s = 0.5f / s;
   q[j] = (m[j * 4 + i] + m[i * 4 + j]) * s;
   q[k] = (m[k * 4 + i] + m[i * 4 + k]) * s;
   w = (m[j * 4 + k] - m[k * 4 + j]) * s;
   x = q[0];
   y = q[1];
   z = q[2];
   return *this;
}

MatrixF* QuatF::setMatrix(MatrixF* m) const
{
   if (x * x + y * y + z * z < 1e-19f)
      m->identity();
   else
      mMatrixFromQuat(x, y, z, w, *m);
   return m;
}

namespace
{
QuatF blend(F64 k0, const QuatF& from, F64 k1, const QuatF& to)
{
   return QuatF(F32(k0 * from.x + k1 * to.x), F32(k0 * from.y + k1 * to.y),
                F32(k0 * from.z + k1 * to.z), F32(k0 * from.w + k1 * to.w));
}
} // namespace

QuatF::Arc QuatF::shortArc(const QuatF& from, const QuatF& to)
{
   const F64 cs = F64(from.x) * to.x + F64(from.y) * to.y + F64(from.z) * to.z + F64(from.w) * to.w;
   // q and -q are the same rotation, so a negative cosine flips the sign of to. Nearly equal
   // inputs are not wide, which also keeps a cosine rounded past 1 out of acos.
   Arc arc = {(cs < 0.0) ? -1.0 : 1.0, 1.0 - std::fabs(cs) > 0.00001, 0.0, 0.0};
   if (arc.wide)
   {
      arc.angle = std::acos(std::fabs(cs));
      arc.sinAngle = std::sin(arc.angle);
   }
   return arc;
}

QuatF& QuatF::slerp(const QuatF& from, const QuatF& to, F32 t)
{
   return slerp(from, to, t, shortArc(from, to));
}

QuatF& QuatF::slerp(const QuatF& from, const QuatF& to, F32 t, const Arc& arc)
{
   F64 k0, k1;
   if (arc.wide)
   {
      // At t = 0 the weights are 1 and 0; at t = 1 they are 0 and sign, so the result may be -to.
      // It is not renormalised.
      k0 = std::sin((1.0 - t) * arc.angle) / arc.sinAngle;
      k1 = arc.sign * std::sin(t * arc.angle) / arc.sinAngle;
   }
   else
   {
      k0 = 1.0 - t;
      k1 = arc.sign * t;
   }
   *this = blend(k0, from, k1, to);
   return *this;
}

QuatF& QuatF::slerp(const QuatF& to, F32 t)
{
   const QuatF from = *this;
   return slerp(from, to, t);
}

// t must not be 0, as both branches divide by it. With t = 0.5 the linear weights give 2 * to -
// from, and t = 1 gives to itself, up to sign.
QuatF& QuatF::extrapolate(const QuatF& from, const QuatF& to, F32 t)
{
   const Arc arc = shortArc(from, to);
   F64 k0, k1;
   if (arc.wide)
   {
      k1 = arc.sign * std::sin(arc.angle / t) / arc.sinAngle;
      k0 = std::sin((1.0 - t) * arc.angle / t) / arc.sinAngle;
   }
   else
   {
      k1 = arc.sign / t;
      k0 = (1.0 - t) / t;
   }
   *this = blend(-k0, from, k1, to);
   return *this;
}

AngAxisF& AngAxisF::set(const QuatF& q)
{
   // A unit quaternion's w may round to just beyond 1; clamped, it gives angle 0, not NaN.
   const F32 w = mClampF(q.w, -1.0f, 1.0f);
   angle = 2.0f * mAcos(w);
   const F32 s = mSqrt(1.0f - w * w);
   // s is 0 when w is 1 or -1, an angle of 0 or a full turn, where any axis serves.
   if (s == 0.0f)
      axis.set(1.0f, 0.0f, 0.0f);
   else
      axis.set(q.x / s, q.y / s, q.z / s);
   return *this;
}

AngAxisF& AngAxisF::set(const MatrixF& m)
{
   return set(QuatF(m));
}

// A zero angle or a zero axis leaves no vector part, so the identity is written.
MatrixF* AngAxisF::setMatrix(MatrixF* m) const
{
   return QuatF(*this).setMatrix(m);
}
