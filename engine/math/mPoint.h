// The point records: integer and float points in two, three and four dimensions. A Point3F is
// a position, a direction, a scale or a set of Euler angles (radians about x, y and z). The
// normalisations go through the kernel table (mathKernels.h) so that every caller gets the
// one rule: a zero Point3F normalises to (0, 0, 1).
#pragma once

#include "math/mMathFn.h"
#include "math/mathKernels.h"

/// What the 2D points (integer, float and double) share: two components of type T and the
/// component-wise operations. Point is the point class built on it, which the operations
/// take and return.
template <class Point, class T>
class Point2Base
{
public:
   T x, y;

   Point2Base() : x(0), y(0) {}
   Point2Base(T ax, T ay) : x(ax), y(ay) {}
   void set(T ax, T ay) { x = ax; y = ay; }
   void setMin(const Point& p) { x = getMin(x, p.x); y = getMin(y, p.y); }
   void setMax(const Point& p) { x = getMax(x, p.x); y = getMax(y, p.y); }
   bool isZero() const { return x == T(0) && y == T(0); }
   bool operator==(const Point& p) const { return x == p.x && y == p.y; }
   bool operator!=(const Point& p) const { return !(*this == p); }
   Point operator+(const Point& p) const { return Point(x + p.x, y + p.y); }
   Point operator-(const Point& p) const { return Point(x - p.x, y - p.y); }
   Point operator-() const { return Point(-x, -y); }
   Point operator*(T s) const { return Point(x * s, y * s); }
   Point& operator+=(const Point& p) { x += p.x; y += p.y; return self(); }
   Point& operator-=(const Point& p) { x -= p.x; y -= p.y; return self(); }
   Point& operator*=(T s) { x *= s; y *= s; return self(); }

private:
   Point& self() { return static_cast<Point&>(*this); }
};

class Point2I : public Point2Base<Point2I, S32>
{
public:
   using Point2Base::Point2Base;
};
static_assert(sizeof(Point2I) == 8, "Point2I is two S32");

class Point2F : public Point2Base<Point2F, F32>
{
public:
   using Point2Base::Point2Base;
   F32 lenSquared() const { return x * x + y * y; }
   F32 len() const { return mSqrt(lenSquared()); }
   /// Unit length; a zero point yields non-finite values.
   void normalize() { mPoint2FNormalize(*this); }
   void normalize(F32 length) { mPoint2FNormalizeTo(*this, length); }
};
static_assert(sizeof(Point2F) == 8, "Point2F is two F32");

class Point2D : public Point2Base<Point2D, F64>
{
public:
   using Point2Base::Point2Base;
   F64 len() const { return mSqrtD(x * x + y * y); }
};

class Point3F
{
public:
   F32 x, y, z;

   Point3F() : x(0), y(0), z(0) {}
   Point3F(F32 ax, F32 ay, F32 az) : x(ax), y(ay), z(az) {}
   void set(F32 ax, F32 ay, F32 az) { x = ax; y = ay; z = az; }

   /// Component by axis index 0..2.
   F32& operator[](U32 i) { return (&x)[i]; }
   F32 operator[](U32 i) const { return (&x)[i]; }

   void setMin(const Point3F& p) { x = getMin(x, p.x); y = getMin(y, p.y); z = getMin(z, p.z); }
   void setMax(const Point3F& p) { x = getMax(x, p.x); y = getMax(y, p.y); z = getMax(z, p.z); }
   bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
   /// Exact comparison of all three components.
   bool equal(const Point3F& p) const { return x == p.x && y == p.y && z == p.z; }

   F32 lenSquared() const { return x * x + y * y + z * z; }
   F32 len() const { return mSqrt(lenSquared()); }
   /// Unit length; a zero point becomes (0, 0, 1).
   void normalize() { mPoint3FNormalize(*this); }
   /// The given length; a zero point yields non-finite values.
   void normalize(F32 length) { mPoint3FNormalizeTo(*this, length); }
   void neg() { x = -x; y = -y; z = -z; }

   void add(const Point3F& p) { x += p.x; y += p.y; z += p.z; }
   void sub(const Point3F& p) { x -= p.x; y -= p.y; z -= p.z; }
   void add(const Point3F& p, Point3F& out) const { out.set(x + p.x, y + p.y, z + p.z); }
   void sub(const Point3F& p, Point3F& out) const { out.set(x - p.x, y - p.y, z - p.z); }
   void mul(F32 s) { x *= s; y *= s; z *= s; }
   void mul(const Point3F& p, F32 s) { x = p.x * s; y = p.y * s; z = p.z * s; }
   /// Divides as a multiplication by the reciprocal.
   void div(F32 s) { mul(1.0f / s); }
   /// Component-wise product.
   void convolve(const Point3F& p) { x *= p.x; y *= p.y; z *= p.z; }
   /// Linear interpolation from a to b (through the kernel table).
   void interpolate(const Point3F& a, const Point3F& b, F32 t) { mPoint3FLerp(a, b, t, *this); }

   bool operator==(const Point3F& p) const { return equal(p); }
   bool operator!=(const Point3F& p) const { return !equal(p); }
   Point3F operator+(const Point3F& p) const { return Point3F(x + p.x, y + p.y, z + p.z); }
   Point3F operator-(const Point3F& p) const { return Point3F(x - p.x, y - p.y, z - p.z); }
   Point3F operator-() const { return Point3F(-x, -y, -z); }
   Point3F operator*(F32 s) const { return Point3F(x * s, y * s, z * s); }
   Point3F operator/(F32 s) const { return *this * (1.0f / s); }
   Point3F& operator+=(const Point3F& p) { add(p); return *this; }
   Point3F& operator-=(const Point3F& p) { sub(p); return *this; }
   Point3F& operator*=(F32 s) { mul(s); return *this; }
   Point3F& operator/=(F32 s) { div(s); return *this; }
};
static_assert(sizeof(Point3F) == 12, "Point3F is three F32");

inline Point3F operator*(F32 s, const Point3F& p) { return p * s; }

inline F32 mDot(const Point3F& a, const Point3F& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
/// a x b = (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x).
inline Point3F mCross(const Point3F& a, const Point3F& b)
{
   return Point3F(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline void mCross(const Point3F& a, const Point3F& b, Point3F* out) { *out = mCross(a, b); }

class Point3D
{
public:
   F64 x, y, z;

   Point3D() : x(0), y(0), z(0) {}
   Point3D(F64 ax, F64 ay, F64 az) : x(ax), y(ay), z(az) {}
   explicit Point3D(const Point3F& p) : x(p.x), y(p.y), z(p.z) {}
   void set(F64 ax, F64 ay, F64 az) { x = ax; y = ay; z = az; }
   F64 lenSquared() const { return x * x + y * y + z * z; }
   F64 len() const { return mSqrtD(lenSquared()); }
   void normalize() { mPoint3DNormalize(*this); }
   void normalize(F64 length) { mPoint3DNormalizeTo(*this, length); }
   Point3F toPoint3F() const { return Point3F(F32(x), F32(y), F32(z)); }
   Point3D operator+(const Point3D& p) const { return Point3D(x + p.x, y + p.y, z + p.z); }
   Point3D operator-(const Point3D& p) const { return Point3D(x - p.x, y - p.y, z - p.z); }
   Point3D operator*(F64 s) const { return Point3D(x * s, y * s, z * s); }
};
static_assert(sizeof(Point3D) == 24, "Point3D is three F64");

class Point4F
{
public:
   F32 x, y, z, w;

   Point4F() : x(0), y(0), z(0), w(0) {}
   Point4F(F32 ax, F32 ay, F32 az, F32 aw) : x(ax), y(ay), z(az), w(aw) {}
   void set(F32 ax, F32 ay, F32 az, F32 aw) { x = ax; y = ay; z = az; w = aw; }
   bool operator==(const Point4F& p) const { return x == p.x && y == p.y && z == p.z && w == p.w; }
};
static_assert(sizeof(Point4F) == 16, "Point4F is four F32");
