/*
 * Geometry for the scene graph's visibility work: clipping polygons to planes, building the planes
 * of a view, narrowing a view to what shows through a portal, and classifying boxes against a
 * plane. The parts share one convention, that the inside of a view is in front of its planes;
 * clipping keeps the front and boxSide reports -1 for a box wholly behind. computeNewFrustum
 * combines most of them: it clips the portal's polygons to the old view, projects what is left and
 * turns its bounds into a smaller frustum and viewport. No state is kept between calls.
 */
#include "sceneGraph/sgUtil.h"

#include "console/console.h"
#include "math/mMathFn.h"

#include <cmath>

namespace
{
/// The point where the segment p-q crosses the plane.
Point3F planeCrossing(const Point3F& p, const Point3F& q, const PlaneF& plane)
{
   // With p at distance 3 and q at -1, the dot product is -4 and t = 0.75. The ends must lie on
   // opposite sides, as the clipper ensures; an edge parallel to the plane would divide by zero.
   const Point3F edge = q - p;
   const F32 t = -plane.distToPlane(p) / mDot(plane.getNormal(), edge);
   return p + edge * t;
}

/// One walk of the clipper, shared by both copies. The walk starts at the first point in
/// front, so the output keeps the polygon's winding and starts where the input first shows.
void clipPolygon(Point3F* points, U32& count, const PlaneF& plane)
{
   U32 start = 0;
   while (start < count && plane.whichSide(points[start]) != PlaneF::Front)
      start++;
   // No point is strictly in front, so nothing is left. This covers an empty input and also a
   // polygon that lies in the plane or only touches it from behind.
   if (start == count)
   {
      count = 0;
      return;
   }

   // The result is built apart from the input, since the walk still reads points that writing in
   // place would have overwritten. Cutting one corner off a triangle leaves four points, so the
   // caller's array needs room for MaxClipPoints, not just for its own count. Points beyond that
   // limit are dropped and reported.
   Point3F out[SGUtil::MaxClipPoints];
   U32 outCount = 0;
   bool overflow = false;
   auto emit = [&](const Point3F& p) {
      if (outCount < SGUtil::MaxClipPoints)
         out[outCount++] = p;
      else
         overflow = true;
   };

   for (U32 k = 0; k < count; k++)
   {
      const Point3F& a = points[(start + k) % count];
      const Point3F& b = points[(start + k + 1) % count];
      const PlaneF::Side sideA = plane.whichSide(a);
      const PlaneF::Side sideB = plane.whichSide(b);
      if (sideA != PlaneF::Back)
         emit(a);
      // An edge that leaves or re-enters the front side through the plane gains its crossing;
      // a point on the plane is its own crossing.
      if ((sideA == PlaneF::Front && sideB == PlaneF::Back) || (sideA == PlaneF::Back && sideB == PlaneF::Front))
         emit(planeCrossing(a, b, plane));
   }
   if (overflow)
      Con::errorf("MaxWindingPoints exceeded in scenegraph.  Fatal error.");
   for (U32 i = 0; i < outCount; i++)
      points[i] = out[i];
   count = outCount;
}

/// The projection dglSetFrustum makes, world axes swapped into eye axes (x, z, -y), as a
/// row-major matrix for column points.
MatrixF frustumProjection(F64 l, F64 r, F64 b, F64 t, F64 n, F64 f)
{
   // The third row and w depend on y, the viewing depth: y = n gives -n / n = -1 and y = f gives f
   // / f = 1. Left and right, bottom and top, and near and far must differ pairwise, or the
   // divisions fail.
   MatrixF p(true);
   F32* m = p;
   const F32 values[16] = {
      F32(2 * n / (r - l)), F32(-(r + l) / (r - l)), 0, 0,
      0, F32(-(t + b) / (t - b)), F32(2 * n / (t - b)), 0,
      0, F32((f + n) / (f - n)), 0, F32(-2 * f * n / (f - n)),
      0, 1, 0, 0,
   };
   for (U32 i = 0; i < 16; i++)
      m[i] = values[i];
   return p;
}
} // namespace

namespace SGUtil
{
void clipToPlane(Point3F* points, U32& count, const PlaneF& plane)
{
   clipPolygon(points, count, plane);
}

void buildFrustumPlanes(const F64 frustum[6], const MatrixF& cameraToWorld, const Point3F& cameraPosition,
                        PlaneF& farPlane, PlaneF& leftPlane, PlaneF& rightPlane, PlaneF& topPlane,
                        PlaneF& bottomPlane)
{
   // Scaling the near corners moves them along their rays from the camera, so the side planes stay
   // the same while their defining points lie further apart. The far distance is not scaled,
   // because it sets where the far plane really stands.
   const F32 left = F32(frustum[0]) * 1000.0f;
   const F32 right = F32(frustum[1]) * 1000.0f;
   const F32 bottom = F32(frustum[2]) * 1000.0f;
   const F32 top = F32(frustum[3]) * 1000.0f;
   const F32 nearDist = F32(frustum[4]) * 1000.0f;

   Point3F topLeft(left, nearDist, top), topRight(right, nearDist, top);
   Point3F bottomLeft(left, nearDist, bottom), bottomRight(right, nearDist, bottom);
   Point3F farPoint(0, F32(frustum[5]), 0);
   cameraToWorld.mulP(topLeft);
   cameraToWorld.mulP(topRight);
   cameraToWorld.mulP(bottomLeft);
   cameraToWorld.mulP(bottomRight);
   cameraToWorld.mulP(farPoint);

   // Built from a point and a normal towards the camera, so the camera is in front of it whatever
   // the handedness of the matrix. The side planes depend on the order of their three points
   // instead.
   farPlane.set(farPoint, cameraPosition - farPoint);
   leftPlane.set(cameraPosition, topLeft, bottomLeft);
   rightPlane.set(cameraPosition, bottomRight, topRight);
   topPlane.set(cameraPosition, topRight, topLeft);
   bottomPlane.set(cameraPosition, bottomLeft, bottomRight);
}

// The four sides follow the edges a-b, c-a, d-c and b-d, so a and d must be opposite corners. That
// order winds all five planes alike, and one test of the apex against the base settles whether
// they all have to be turned to face inwards. The returned base plane is the one after turning.
PlaneF buildPyramidPlanes(PlaneF planes[5], const Point3F& apex, const Point3F& a, const Point3F& b,
                          const Point3F& c, const Point3F& d)
{
   planes[0].set(apex, a, b);
   planes[1].set(apex, c, a);
   planes[2].set(apex, d, c);
   planes[3].set(apex, b, d);
   planes[4].set(a, c, d);
   if (planes[4].whichSide(apex) == PlaneF::Back)
      for (U32 i = 0; i < 5; i++)
         planes[i].neg();
   return planes[4];
}

// Narrows a view to the part covered by the windings, taken together as one rectangle. When it
// returns false, nothing showed and both outputs are left untouched.
bool computeNewFrustum(const F64 oldFrustum[6], const RectI& oldViewport, const Winding* windings, U32 numWindings,
                       const MatrixF& modelview, bool mirror, F64 newFrustum[4], RectI& newViewport)
{
   const F64 oldLeft = oldFrustum[0], oldRight = oldFrustum[1];
   const F64 oldBottom = oldFrustum[2], oldTop = oldFrustum[3];
   const MatrixF combined =
      frustumProjection(oldLeft, oldRight, oldBottom, oldTop, oldFrustum[4], oldFrustum[5]) * modelview;

   MatrixF eyeToWorld = modelview;
   eyeToWorld.inverse();
   const Point3F camera = eyeToWorld.getPosition();

   // The same five planes as buildFrustumPlanes, at the true near distance.
   Point3F topLeft{F32(oldLeft), F32(oldFrustum[4]), F32(oldTop)};
   Point3F topRight{F32(oldRight), F32(oldFrustum[4]), F32(oldTop)};
   Point3F bottomLeft{F32(oldLeft), F32(oldFrustum[4]), F32(oldBottom)};
   Point3F bottomRight{F32(oldRight), F32(oldFrustum[4]), F32(oldBottom)};
   Point3F farPoint(0, F32(oldFrustum[5]), 0);
   eyeToWorld.mulP(topLeft);
   eyeToWorld.mulP(topRight);
   eyeToWorld.mulP(bottomLeft);
   eyeToWorld.mulP(bottomRight);
   eyeToWorld.mulP(farPoint);
   PlaneF planes[5];
   planes[0].set(farPoint, camera - farPoint);
   planes[1].set(camera, topLeft, bottomLeft);
   planes[2].set(camera, bottomRight, topRight);
   planes[3].set(camera, topRight, topLeft);
   planes[4].set(camera, bottomLeft, bottomRight);
   // A mirroring modelview reverses the winding of the three-point planes, which would then keep
   // the outside. The far plane, built from its normal, is already right and stays out of the
   // loop.
   if (mirror)
      for (U32 i = 1; i < 5; i++)
         planes[i].neg();

   F64 minX = 1e10, minY = 1e10, maxX = -1e10, maxY = -1e10;
   bool anyLeft = false;
   for (U32 w = 0; w < numWindings; w++)
   {
      Point3F points[MaxClipPoints];
      U32 count = getMin(windings[w].numPoints, U32(Winding::MaxPoints));
      for (U32 i = 0; i < count; i++)
         points[i] = windings[w].points[i];
      // Clipping has to come before the projection. A point behind the camera has a negative w,
      // and dividing by it would put the point on the opposite side of the screen and spoil the
      // bounds.
      for (U32 p = 0; p < 5 && count; p++)
         clipToPlane(points, count, planes[p]);
      for (U32 i = 0; i < count; i++)
      {
         Point4F clip(points[i].x, points[i].y, points[i].z, 1.0f);
         combined.mul(clip);
         // A point level with the camera has no place on the screen, and dividing by zero would
         // ruin the bounds.
         if (clip.w == 0.0f)
            continue;
         const F64 x = F64(clip.x) / clip.w, y = F64(clip.y) / clip.w;
         minX = getMin(minX, x);
         maxX = getMax(maxX, x);
         minY = getMin(minY, y);
         maxY = getMax(maxY, y);
         anyLeft = true;
      }
   }
   if (!anyLeft)
      return false;
   minX = getMax(minX, -1.0);
   minY = getMax(minY, -1.0);
   maxX = getMin(maxX, 1.0);
   maxY = getMin(maxY, 1.0);

   // The bounds run from -1 to 1 across the old frustum. With old edges -2 and 2, a minX of -0.5
   // gives left = -2 + 4 * 0.5 / 2 = -1.
   F64 left = oldLeft + (oldRight - oldLeft) * (minX + 1) / 2;
   F64 right = oldLeft + (oldRight - oldLeft) * (maxX + 1) / 2;
   F64 bottom = oldBottom + (oldTop - oldBottom) * (minY + 1) / 2;
   F64 top = oldBottom + (oldTop - oldBottom) * (maxY + 1) / 2;

   // Pixel snap: the viewport grows to whole pixels, and the frustum's edges move out by the
   // fractions gained, at the new frustum's units per pixel.
   const F64 vx = oldViewport.point.x, vy = oldViewport.point.y;
   const F64 vw = oldViewport.extent.x, vh = oldViewport.extent.y;
   const F64 exactLeft = vw * (left - oldLeft) / (oldRight - oldLeft) + vx;
   const F64 exactRight = vx + vw - vw * (oldRight - right) / (oldRight - oldLeft);
   // Pixels count downwards, so the top edge is measured from oldTop, while the frustum's own
   // values grow upwards.
   const F64 exactTop = vh * (oldTop - top) / (oldTop - oldBottom) + vy;
   const F64 exactBottom = vy + vh - vh * (bottom - oldBottom) / (oldTop - oldBottom);
   // Rounding goes outwards on every side, so no partly covered pixel is lost: an exact left edge
   // of 161.6 becomes 161, and an exact right edge of 300.2 becomes 301.
   const F64 pixelLeft = std::floor(exactLeft), pixelRight = std::ceil(exactRight);
   const F64 pixelTop = std::floor(exactTop), pixelBottom = std::ceil(exactBottom);

   const F64 unitsX = vw > 0 ? (right - left) / vw : 0;
   const F64 unitsY = vh > 0 ? (top - bottom) / vh : 0;
   newFrustum[0] = left - unitsX * (exactLeft - pixelLeft);
   newFrustum[1] = right + unitsX * (pixelRight - exactRight);
   newFrustum[2] = bottom - unitsY * (pixelBottom - exactBottom);
   newFrustum[3] = top + unitsY * (exactTop - pixelTop);
   newViewport.point.set(S32(pixelLeft), S32(pixelTop));
   newViewport.extent.set(S32(pixelRight - pixelLeft), S32(pixelBottom - pixelTop));
   return true;
}

// Returns 1 for a box wholly in front, -1 for one wholly behind and 0 for one that meets the
// plane, a mere touch included. The reach is how far the box extends from its centre along the
// normal. For an upright normal and half extents of 1, 2 and 3 along x, y and z it is 3, so a
// centre at distance 4 gives 1 and one at -2 gives 0.
S32 boxSide(const PlaneF& plane, const Point3F& centre, const Point3F axes[3])
{
   const F32 reach = mFabs(mDot(plane.getNormal(), axes[0])) + mFabs(mDot(plane.getNormal(), axes[1])) +
                     mFabs(mDot(plane.getNormal(), axes[2]));
   const F32 dist = plane.distToPlane(centre);
   if (dist > reach)
      return 1;
   if (dist < -reach)
      return -1;
   return 0;
}
} // namespace SGUtil

namespace WindingClipper
{
// Shares its clipper with SGUtil::clipToPlane, so a change to clipPolygon reaches the callers of
// both.
void clipToPlane(Point3F* points, U32& count, const PlaneF& plane)
{
   clipPolygon(points, count, plane);
}
} // namespace WindingClipper
