// CSGPlane: the plane operations of interior geometry. The one in use is the clipper the zone
// and portal traversals cut portal polygons with: it keeps the part of a convex polygon in
// front of a plane (a point within 0.005 of the plane counts as on it), in place.
#pragma once

#include "math/mPlane.h"

class CSGPlane
{
public:
   /// Points a clipped polygon may hold; clipping adds at most one point, so a polygon of up
   /// to MaxClipPoints - 1 points always fits (interiors refuse longer portal fans at load).
   static constexpr U32 MaxClipPoints = 128;

   /// Clips the polygon of count points to the front of the plane; count becomes the number
   /// left (0 when nothing is in front). points has room for MaxClipPoints; a longer input is
   /// refused with a console error and clips to nothing.
   static void clipWindingToPlaneFront(const PlaneF& plane, Point3F* points, U32& count);
};
