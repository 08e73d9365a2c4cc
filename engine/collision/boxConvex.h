// BoxConvex: an object-space box (centre and half size) as a collision convex of type 1.
// Corner k (0..7) is centre + (±half.x, ±half.y, ±half.z), bit 0 of k choosing +x, bit 1 +y and
// bit 2 +z; the face and neighbour tables below are in those corner numbers. The owner's
// transform and scale place it in the world. OrthoBoxConvex takes only the owner's position,
// so its box keeps the world's axes however the owner turns.
#pragma once

#include "collision/convex.h"

class BoxConvex : public Convex
{
public:
   Point3F mCenter;
   Point3F mHalfSize; // half size on each axis

   BoxConvex();

   /// +half on each axis where v is >= 0, else -half (a zero direction gives centre + half).
   Point3F support(const Point3F& v) const override;
   /// The vertex, edge or face of the box that faces v (no feature when three neighbours of the
   /// support corner are near its plane), placed by m.
   void getFeatures(const MatrixF& m, const Point3F& v, ConvexFeature* feature) override;
   /// The six faces, outward, surface ids 0..5 in face-table order.
   void getPolyList(AbstractPolyList* list) override;

   Point3F getCorner(S32 k) const;

private:
   void emitFace(S32 face, const MatrixF& m, ConvexFeature* feature) const;
};

class OrthoBoxConvex : public BoxConvex
{
public:
   OrthoBoxConvex();

   /// The identity with the owner's translation.
   const MatrixF& getTransform() const override;

private:
   mutable MatrixF mOrthoMatrix; // refreshed from the owner on every read
};
