// Convexes placed directly by the tests: they hold the transform, scale and boxes that a world
// object would otherwise supply, plus two extra shapes (a sphere and a flat polygon) that only
// give a support function, for the distance tests.
#pragma once

#include "collision/boxConvex.h"
#include "math/mathKernels.h"

#include <vector>

/// Shared by the placed convexes: a transform, a scale and an object-space box.
template <class Base> class Placed : public Base
{
public:
   MatrixF transform{true};
   Point3F scale{1.0f, 1.0f, 1.0f};
   Box3F objectBox{-1, -1, -1, 1, 1, 1};

   const MatrixF& getTransform() const override { return transform; }
   const Point3F& getScale() const override { return scale; }
   Box3F getBoundingBoxTransformed(const MatrixF& m, const Point3F& s) const override
   {
      Box3F b(objectBox.min, objectBox.max);
      b.min.convolve(s);
      b.max.convolve(s);
      mMatrixMulBox(m, b.min, b.max);
      return b;
   }
   Box3F getBoundingBox() const override { return getBoundingBoxTransformed(transform, scale); }
};

/// A box of the given half size centred at the object origin, placed at position.
class TestBox : public Placed<BoxConvex>
{
public:
   TestBox(const Point3F& half, const Point3F& position)
   {
      mHalfSize = half;
      transform.setPosition(position);
      objectBox.set(-half, half);
   }
};

/// A sphere of radius r at the object origin.
class TestSphere : public Placed<Convex>
{
public:
   F32 radius;
   TestSphere(F32 r, const Point3F& position) : radius(r)
   {
      transform.setPosition(position);
      objectBox.set(Point3F(-r, -r, -r), Point3F(r, r, r));
   }
   Point3F support(const Point3F& v) const override
   {
      const F32 len = v.len();
      if (len == 0.0f)
         return Point3F(0.0f, 0.0f, radius);
      return v * (radius / len);
   }
};

/// A flat convex polygon given by object-space corners.
class TestPolygon : public Placed<Convex>
{
public:
   std::vector<Point3F> corners;
   explicit TestPolygon(std::vector<Point3F> c) : corners(std::move(c))
   {
      objectBox.set(corners[0], corners[0]);
      for (const Point3F& p : corners)
         objectBox.extend(p);
   }
   Point3F support(const Point3F& v) const override
   {
      Point3F best = corners[0];
      for (const Point3F& p : corners)
         if (mDot(p, v) > mDot(best, v))
            best = p;
      return best;
   }
};

/// A box whose support function gives one fixed point, to end the iteration by repetition.
class StuckConvex : public Placed<Convex>
{
public:
   Point3F supportPoint;
   Point3F support(const Point3F&) const override { return supportPoint; }
};
