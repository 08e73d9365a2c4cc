/*
 * Maps a plane by moving one of its points and its normal separately, then rebuilding d from the
 * two results.
 */
#include "math/mPlaneTransformer.h"

PlaneTransformer::PlaneTransformer()
   : mTransform(true), mScale(1.0f, 1.0f, 1.0f), mTransposeInverse(true)
{
}

void PlaneTransformer::set(const MatrixF& transform, const Point3F& scale)
{
   mTransform = transform;
   mScale = scale;

   MatrixF scaleMatrix(true);
   scaleMatrix.scale(scale);
   mMatrixMultiply(transform, scaleMatrix, mTransposeInverse);
   mTransposeInverse.transpose();
   mTransposeInverse.inverse();
}

void PlaneTransformer::transform(const PlaneF& plane, PlaneF& result) const
{
   // This point lies on the plane only for a unit normal: (0, 0, 1) with d = -5 gives (0, 0, 5).
   Point3F point = plane * -plane.d;
   point.convolve(mScale);
   mTransform.mulP(point);

   Point3F normal;
   mTransposeInverse.mulV(plane, &normal);
   normal.normalize();

   result.set(normal.x, normal.y, normal.z, -mDot(normal, point));
}
