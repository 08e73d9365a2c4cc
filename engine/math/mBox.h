// Box3F: an axis-aligned box given by its min and max corners. Besides the simple queries it
// carries the two collision tests of the math library: a segment against the box (entry
// fraction and face normal) and a separating-axis test against an oriented box.
#pragma once

#include "math/mPoint.h"

class MatrixF;

class Box3F
{
public:
   Point3F min;
   Point3F max;

   Box3F() {}
   Box3F(const Point3F& aMin, const Point3F& aMax) : min(aMin), max(aMax) {}
   Box3F(F32 x0, F32 y0, F32 z0, F32 x1, F32 y1, F32 z1) : min(x0, y0, z0), max(x1, y1, z1) {}

   void set(const Point3F& aMin, const Point3F& aMax)
   {
      min = aMin;
      max = aMax;
   }
   /// Copies all six values.
   void copy(const Box3F& b) { *this = b; }

   F32 lenX() const { return max.x - min.x; }
   F32 lenY() const { return max.y - min.y; }
   F32 lenZ() const { return max.z - min.z; }
   Point3F getCenter() const { return Point3F((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f); }
   void getCenter(Point3F* c) const { *c = getCenter(); }
   Point3F getExtents() const { return max - min; }

   bool isValidBox() const { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }
   /// True when p lies inside or on the box.
   bool isContained(const Point3F& p) const
   {
      return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
   }
   /// True when b lies wholly inside this box.
   bool isContained(const Box3F& b) const { return isContained(b.min) && isContained(b.max); }
   /// Overlap unless on some axis one box's max is below the other's min; touching overlaps.
   bool isOverlapped(const Box3F& b) const
   {
      return !(b.min.x > max.x || b.min.y > max.y || b.min.z > max.z || min.x > b.max.x ||
               min.y > b.max.y || min.z > b.max.z);
   }
   /// Grows the box to hold b.
   void extend(const Box3F& b)
   {
      min.setMin(b.min);
      max.setMax(b.max);
   }
   /// Grows the box to hold p.
   void extend(const Point3F& p)
   {
      min.setMin(p);
      max.setMax(p);
   }

   /// Segment test: true with the entry fraction t and the entry face's normal. A segment that
   /// starts inside hits at t = 0 and its normal is the zero vector.
   bool collideLine(const Point3F& start, const Point3F& end, F32* t, Point3F* normal) const;
   bool collideLine(const Point3F& start, const Point3F& end) const;
   /// Separating-axis test against the box of the given half extents placed by the matrix
   /// (its translation is the centre). Touching counts as overlap.
   bool collideOrientedBox(const Point3F& halfExtents, const MatrixF& transform) const;
};
static_assert(sizeof(Box3F) == 24, "Box3F is six F32");
