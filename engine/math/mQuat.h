// QuatF and AngAxisF: rotations as a quaternion (w the scalar part) and as an angle in radians
// about an axis, with the conversions between them, Euler angles and MatrixF. Rotation
// conversions follow one convention with MatrixF: an angle-axis rotation about z by a builds
// the same matrix as the Euler angles (0, 0, a). The quaternion of Euler angles describes the
// inverse of the matrix of the same angles.
#pragma once

#include "math/mMatrix.h"

class AngAxisF;

class QuatF
{
public:
   F32 x, y, z, w;

   /// Uninitialised.
   QuatF() {}
   QuatF(F32 ax, F32 ay, F32 az, F32 aw) : x(ax), y(ay), z(az), w(aw) {}
   explicit QuatF(const Point3F& eulerAngles) { set(eulerAngles); }
   explicit QuatF(const AngAxisF& a) { set(a); }
   explicit QuatF(const MatrixF& m) { set(m); }

   QuatF& set(F32 ax, F32 ay, F32 az, F32 aw)
   {
      x = ax;
      y = ay;
      z = az;
      w = aw;
      return *this;
   }
   /// From Euler angles: the inverse of the rotation MatrixF::set builds from them.
   QuatF& set(const Point3F& eulerAngles);
   /// From an angle-axis; the axis is used as given.
   QuatF& set(const AngAxisF& a);
   /// From the upper 3x3 of a rotation matrix.
   QuatF& set(const MatrixF& m);
   QuatF& identity() { return set(0.0f, 0.0f, 0.0f, 1.0f); }
   bool isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }

   /// Writes the rotation matrix (translation 0); a quaternion whose vector part is below
   /// 1e-19 in squared length writes the identity. Not normalised here.
   MatrixF* setMatrix(MatrixF* m) const;
   /// The same matrix built in line rather than through the kernel table, for loops that
   /// build one for every node of a skeleton (the plain kernel's arithmetic, so the same values).
   void setMatrixInline(MatrixF& m) const;

   F32 dot(const QuatF& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
   /// this = a (x) b, the Hamilton product.
   QuatF& mul(const QuatF& a, const QuatF& b);
   /// Conjugate divided by the squared length (the conjugate when that is exactly 1).
   QuatF& inverse();
   /// Unit length; a zero quaternion becomes the identity.
   QuatF& normalize();
   /// out = p rotated by this quaternion (as by its matrix).
   Point3F& mulP(const Point3F& p, Point3F* out) const;

   /// The shorter arc between two quaternions: sign picks to or -to; when the arc is wide
   /// enough to divide by its sine, its angle and that sine (otherwise the weights are linear).
   struct Arc
   {
      F64 sign;
      bool wide;
      F64 angle;
      F64 sinAngle;
   };
   static Arc shortArc(const QuatF& from, const QuatF& to);

   /// Spherical interpolation along the shorter arc, in double precision.
   QuatF& slerp(const QuatF& from, const QuatF& to, F32 t);
   /// The same with the arc of from and to measured already (by shortArc), for callers that
   /// interpolate between one pair many times.
   QuatF& slerp(const QuatF& from, const QuatF& to, F32 t, const Arc& arc);
   QuatF& slerp(const QuatF& to, F32 t);
   /// The rotation reached at fraction 1 when `to` is reached at fraction t.
   QuatF& extrapolate(const QuatF& from, const QuatF& to, F32 t);

   bool operator==(const QuatF& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
   bool operator!=(const QuatF& q) const { return !(*this == q); }
};
static_assert(sizeof(QuatF) == 16, "QuatF is four F32");

/// The upper 3x3 of the rotation matrix of the quaternion (x, y, z, w), row by row: the
/// arithmetic of mQuatRotationMatrix, for callers that keep the rows in registers.
inline void mQuatRotationEntries(F32 x, F32 y, F32 z, F32 w, F32 (&e)[9])
{
   const F32 xs = x * 2.0f, ys = y * 2.0f, zs = z * 2.0f;
   const F32 wx = w * xs, wy = w * ys, wz = w * zs;
   const F32 xx = x * xs, xy = x * ys, xz = x * zs;
   const F32 yy = y * ys, yz = y * zs, zz = z * zs;
   e[0] = 1.0f - (yy + zz);
   e[1] = xy + wz;
   e[2] = xz - wy;
   e[3] = xy - wz;
   e[4] = 1.0f - (xx + zz);
   e[5] = yz + wx;
   e[6] = xz + wy;
   e[7] = yz - wx;
   e[8] = 1.0f - (xx + yy);
}

/// The rotation matrix of the quaternion (x, y, z, w), translation 0: the body of the plain
/// kernel mMatrixFromQuat and of QuatF::setMatrixInline.
inline void mQuatRotationMatrix(F32 x, F32 y, F32 z, F32 w, MatrixF& out)
{
   F32 e[9];
   mQuatRotationEntries(x, y, z, w, e);
   F32* m = out.m;
   m[0] = e[0];
   m[1] = e[1];
   m[2] = e[2];
   m[4] = e[3];
   m[5] = e[4];
   m[6] = e[5];
   m[8] = e[6];
   m[9] = e[7];
   m[10] = e[8];
   m[3] = m[7] = m[11] = 0.0f;
   m[12] = m[13] = m[14] = 0.0f;
   m[15] = 1.0f;
}

inline void QuatF::setMatrixInline(MatrixF& m) const
{
   if (x * x + y * y + z * z < 1e-19f)
      m.identity();
   else
      mQuatRotationMatrix(x, y, z, w, m);
}

// The algebra below is in line: a rigid body's step and every rotated point use several of
// these in a row.
inline QuatF& QuatF::mul(const QuatF& a, const QuatF& b)
{
   const QuatF r(a.x * b.w + a.w * b.x + a.y * b.z - a.z * b.y,
                 a.y * b.w + a.w * b.y + a.z * b.x - a.x * b.z,
                 a.z * b.w + a.w * b.z + a.x * b.y - a.y * b.x,
                 a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
   *this = r;
   return *this;
}

inline QuatF& QuatF::inverse()
{
   // A squared length of exactly 1 gives f = 1 and so the plain conjugate; taking the
   // division every time saves a branch that unit quaternions, rounded, take at random.
   const F32 n = x * x + y * y + z * z + w * w;
   const F32 f = (n == 0.0f) ? 1.0f : 1.0f / n;
   w = w * f;
   x = -x * f;
   y = -y * f;
   z = -z * f;
   return *this;
}

inline QuatF& QuatF::normalize()
{
   const F32 length = mSqrt(dot(*this));
   if (length == 0.0f)
      return identity();
   const F32 f = 1.0f / length;
   x *= f;
   y *= f;
   z *= f;
   w *= f;
   return *this;
}

inline Point3F& QuatF::mulP(const Point3F& p, Point3F* out) const
{
   QuatF inv = *this;
   inv.inverse();
   QuatF t;
   t.mul(inv, QuatF(p.x, p.y, p.z, 0.0f));
   QuatF r;
   r.mul(t, *this);
   out->set(r.x, r.y, r.z);
   return *out;
}

class AngAxisF
{
public:
   Point3F axis;
   F32 angle;

   /// Uninitialised angle.
   AngAxisF() {}
   AngAxisF(const Point3F& anAxis, F32 anAngle) : axis(anAxis), angle(anAngle) {}
   explicit AngAxisF(const QuatF& q) { set(q); }
   explicit AngAxisF(const MatrixF& m) { set(m); }

   AngAxisF& set(const Point3F& anAxis, F32 anAngle)
   {
      axis = anAxis;
      angle = anAngle;
      return *this;
   }
   /// angle = 2 acos(w); the axis is the vector part over sin(angle/2), (1, 0, 0) when that is 0.
   AngAxisF& set(const QuatF& q);
   /// Through the quaternion of the matrix.
   AngAxisF& set(const MatrixF& m);
   /// Through the quaternion: writes a full rotation matrix with translation 0.
   MatrixF* setMatrix(MatrixF* m) const;
};
