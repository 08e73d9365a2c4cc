// Geometry routines of the scene graph shared by the renderers: clipping a convex polygon
// (a winding) to the front side of a plane, the world-space planes of a view frustum or of a
// pyramid, and the smaller frustum and pixel-aligned viewport through which a set of portal
// polygons is seen. Main thread only.
//
// Planes keep their inside in front: a point p is inside when dot(normal, p) + d > 0, and
// sides are decided with the tolerance 0.005 (PlaneF::whichSide). Eye space has x to the right,
// y the viewing direction and z up; a frustum is (left, right, bottom, top) at the near
// distance, as dglGetFrustum gives it.
#pragma once

#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "math/mRect.h"

/// A convex polygon of at most 32 points as portal owners hand it over.
struct Winding
{
   enum
   {
      MaxPoints = 32,
   };
   Point3F points[MaxPoints];
   U32 numPoints = 0;
};

namespace SGUtil
{
/// Points the clipper's working buffer holds; clipping adds at most one point, so a polygon of
/// up to MaxClipPoints - 1 points is always safe.
const U32 MaxClipPoints = 128;

/// Clips the convex polygon in place to the front of the plane. count is the number of points
/// in and out (0 when nothing is in front); points must have room for MaxClipPoints.
void clipToPlane(Point3F* points, U32& count, const PlaneF& plane);

/// The far plane and the four side planes of a frustum (left, right, bottom, top, near, far)
/// seen from a camera placed by the camera-to-world transform.
void buildFrustumPlanes(const F64 frustum[6], const MatrixF& cameraToWorld, const Point3F& cameraPosition,
                        PlaneF& farPlane, PlaneF& leftPlane, PlaneF& rightPlane, PlaneF& topPlane,
                        PlaneF& bottomPlane);

/// The four side planes and the base plane of the pyramid from the apex to the corners a, b, c
/// and d (a b on one edge, c d the opposite); the inside is in front of all five. Answers the
/// base plane.
PlaneF buildPyramidPlanes(PlaneF planes[5], const Point3F& apex, const Point3F& a, const Point3F& b,
                          const Point3F& c, const Point3F& d);

/// The frustum (left, right, bottom, top) and viewport through which the windings are seen from
/// the old view; false when no part of any winding is inside it. With mirror the modelview
/// mirrors the world, and the side planes face the other way.
bool computeNewFrustum(const F64 oldFrustum[6], const RectI& oldViewport, const Winding* windings, U32 numWindings,
                       const MatrixF& modelview, bool mirror, F64 newFrustum[4], RectI& newViewport);

/// Side of a box (centre and three half-extent axes) against a plane: 1 wholly in front,
/// -1 wholly behind, 0 straddling.
S32 boxSide(const PlaneF& plane, const Point3F& centre, const Point3F axes[3]);
} // namespace SGUtil

/// The same clipping as SGUtil::clipToPlane, kept apart for the terrain's detail culling.
namespace WindingClipper
{
void clipToPlane(Point3F* points, U32& count, const PlaneF& plane);
}
