// PlaneTransformer: carries planes from one space to another by a matrix and a scale, for any
// affine matrix and non-uniform scales (the normal goes through the inverse transpose, a point
// of the plane through the matrix). The poly lists carry every plane they receive through one.
#pragma once

#include "math/mMatrix.h"
#include "math/mPlane.h"

class PlaneTransformer
{
public:
   /// Starts as a copy of the shared default: identity transform, scale (1, 1, 1).
   PlaneTransformer();

   void set(const MatrixF& transform, const Point3F& scale);
   void transform(const PlaneF& plane, PlaneF& result) const;

private:
   MatrixF mTransform;
   Point3F mScale;
   MatrixF mTransposeInverse;
};
