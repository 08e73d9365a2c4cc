// RectI and RectF: a top-left point and an extent (width, height), for screen and texture
// rectangles. The far corner is point + extent, exclusive for the integer rectangle.
#pragma once

#include "math/mPoint.h"

class RectI
{
public:
   Point2I point;
   Point2I extent;

   RectI() {}
   RectI(const Point2I& p, const Point2I& e) : point(p), extent(e) {}
   RectI(S32 x, S32 y, S32 w, S32 h) : point(x, y), extent(w, h) {}
   void set(S32 x, S32 y, S32 w, S32 h)
   {
      point.set(x, y);
      extent.set(w, h);
   }
   bool isValidRect() const { return extent.x > 0 && extent.y > 0; }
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
   bool operator==(const RectI& r) const { return point == r.point && extent == r.extent; }
   bool operator!=(const RectI& r) const { return !(*this == r); }
};
static_assert(sizeof(RectI) == 16, "RectI is four S32");

class RectF
{
public:
   Point2F point;
   Point2F extent;

   RectF() {}
   RectF(const Point2F& p, const Point2F& e) : point(p), extent(e) {}
   RectF(F32 x, F32 y, F32 w, F32 h) : point(x, y), extent(w, h) {}
   void set(F32 x, F32 y, F32 w, F32 h)
   {
      point.set(x, y);
      extent.set(w, h);
   }
   bool isValidRect() const { return extent.x > 0.0f && extent.y > 0.0f; }
   bool operator==(const RectF& r) const { return point == r.point && extent == r.extent; }
};
static_assert(sizeof(RectF) == 16, "RectF is four F32");
