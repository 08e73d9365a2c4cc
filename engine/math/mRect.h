// RectI and RectF: a top-left point and an extent (width, height), for screen and texture
// rectangles. The far corner is point + extent, exclusive for the integer rectangle.
#pragma once

#include "math/mPoint.h"

/// What the integer and the float rectangle share: the corner and extent points of type
/// Point with components of type T. Rect is the rectangle class built on it.
template <class Rect, class Point, class T>
class RectBase
{
public:
   Point point;
   Point extent;

   RectBase() {}
   RectBase(const Point& p, const Point& e) : point(p), extent(e) {}
   RectBase(T x, T y, T w, T h) : point(x, y), extent(w, h) {}
   void set(T x, T y, T w, T h)
   {
      point.set(x, y);
      extent.set(w, h);
   }
   bool isValidRect() const { return extent.x > T(0) && extent.y > T(0); }
   bool operator==(const Rect& r) const { return point == r.point && extent == r.extent; }
   bool operator!=(const Rect& r) const { return !(*this == r); }
};

class RectI : public RectBase<RectI, Point2I, S32>
{
public:
   using RectBase::RectBase;
   bool pointInRect(const Point2I& p) const
   {
      return p.x >= point.x && p.x < point.x + extent.x && p.y >= point.y && p.y < point.y + extent.y;
   }
   /// Clips this rectangle to r; false (and an empty extent) when they do not overlap.
   bool intersect(const RectI& r)
   {
      const S32 x0 = getMax(point.x, r.point.x);
      const S32 y0 = getMax(point.y, r.point.y);
      const S32 x1 = getMin(point.x + extent.x, r.point.x + r.extent.x);
      const S32 y1 = getMin(point.y + extent.y, r.point.y + r.extent.y);
      if (x1 <= x0 || y1 <= y0)
      {
         extent.set(0, 0);
         return false;
      }
      set(x0, y0, x1 - x0, y1 - y0);
      return true;
   }
   bool overlaps(RectI r) const { return r.intersect(*this); }
};
static_assert(sizeof(RectI) == 16, "RectI is four S32");

class RectF : public RectBase<RectF, Point2F, F32>
{
public:
   using RectBase::RectBase;
};
static_assert(sizeof(RectF) == 16, "RectF is four F32");
