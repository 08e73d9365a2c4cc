// PlaneF: the points p with x*p.x + y*p.y + z*p.z + d = 0. The signed distance is positive on
// the side the normal points to. PlaneF::set normalises the normal it is given (a zero normal
// becomes (0, 0, 1)).
#pragma once

#include "math/mPoint.h"

class PlaneF : public Point3F
{
public:
   F32 d;

   enum Side
   {
      Front = 1,
      On = 0,
      Back = -1,
   };

   PlaneF() : d(0) {}
   PlaneF(F32 ax, F32 ay, F32 az, F32 ad) : Point3F(ax, ay, az), d(ad) {}
   PlaneF(const Point3F& point, const Point3F& normal) { set(point, normal); }
   PlaneF(const Point3F& a, const Point3F& b, const Point3F& c) { set(a, b, c); }

   void set(F32 ax, F32 ay, F32 az, F32 ad)
   {
      x = ax;
      y = ay;
      z = az;
      d = ad;
   }
   /// Through a point with a normal: the normal is normalised, d = -(normal . point).
   void set(const Point3F& point, const Point3F& normal)
   {
      Point3F n = normal;
      n.normalize();
      Point3F::set(n.x, n.y, n.z);
      d = -mDot(point, n);
   }
   /// Through three points: normal = (a - b) x (c - b) normalised, d = -(normal . b); the
   /// winding decides the side.
   void set(const Point3F& a, const Point3F& b, const Point3F& c)
   {
      Point3F n = mCross(a - b, c - b);
      n.normalize();
      Point3F::set(n.x, n.y, n.z);
      d = -mDot(b, n);
   }

   const Point3F& getNormal() const { return *this; }
   F32 distToPlane(const Point3F& p) const { return x * p.x + y * p.y + z * p.z + d; }
   /// Front when the distance is at least 0.005, Back when at most -0.005, else On.
   Side whichSide(const Point3F& p) const
   {
      const F32 dist = distToPlane(p);
      if (dist >= 0.005f)
         return Front;
      if (dist <= -0.005f)
         return Back;
      return On;
   }
   /// Which side a box lies on, given by its centre and three half axes: Front when wholly in
   /// front (touching counts), Back when wholly behind, else On (it straddles the plane).
   Side whichSideBox(const Point3F& center, const Point3F& axisX, const Point3F& axisY, const Point3F& axisZ) const
   {
      const F32 dist = distToPlane(center);
      const F32 reach = mFabs(mDot(axisX, *this)) + mFabs(mDot(axisY, *this)) + mFabs(mDot(axisZ, *this));
      if (dist >= reach)
         return Front;
      if (dist <= -reach)
         return Back;
      return On;
   }
   /// The fraction of start..end where the segment meets the plane; 1e20 when parallel.
   F32 intersect(const Point3F& start, const Point3F& end) const
   {
      const F32 den = mDot(end - start, *this);
      return den == 0.0f ? 1e20f : -distToPlane(start) / den;
   }
   void neg()
   {
      Point3F::neg();
      d = -d;
   }
};
static_assert(sizeof(PlaneF) == 16, "PlaneF is four F32");
