// qfRayTriangle: the shadow rays' segment/triangle test, in double precision so that long rays
// across large interiors keep their accuracy. The segment runs from start to end (its direction is
// end - start, not normalised, so the hit parameter t lies in [0, 1]); the triangle is two-sided.
// A triangle seen edge-on (|determinant| at most qfRayTriangleTolerance) is missed. Hits on an
// edge or a corner count, and so does a hit at either end of the segment.
#pragma once

#include "math/mPoint.h"

constexpr F64 qfRayTriangleTolerance = 0.00001;

/// True when the segment from start to end meets the triangle (v0, v1, v2).
inline bool qfRayHitsTriangle(const Point3D& start, const Point3D& end, const Point3D& v0, const Point3D& v1,
                              const Point3D& v2)
{
   const F64 dirX = end.x - start.x, dirY = end.y - start.y, dirZ = end.z - start.z;
   const F64 e1X = v1.x - v0.x, e1Y = v1.y - v0.y, e1Z = v1.z - v0.z;
   const F64 e2X = v2.x - v0.x, e2Y = v2.y - v0.y, e2Z = v2.z - v0.z;
   // p = dir x e2; det = e1 . p.
   const F64 pX = dirY * e2Z - dirZ * e2Y, pY = dirZ * e2X - dirX * e2Z, pZ = dirX * e2Y - dirY * e2X;
   const F64 det = e1X * pX + e1Y * pY + e1Z * pZ;
   if (det <= qfRayTriangleTolerance && det >= -qfRayTriangleTolerance)
      return false;
   const F64 sX = start.x - v0.x, sY = start.y - v0.y, sZ = start.z - v0.z;
   const F64 u = sX * pX + sY * pY + sZ * pZ;
   // q = s x e1; v = dir . q; t x det = e2 . q.
   const F64 qX = sY * e1Z - sZ * e1Y, qY = sZ * e1X - sX * e1Z, qZ = sX * e1Y - sY * e1X;
   const F64 v = dirX * qX + dirY * qY + dirZ * qZ;
   const F64 tDet = e2X * qX + e2Y * qY + e2Z * qZ;
   // u, v and t are compared scaled by det (mirrored when det is negative), so the boundaries
   // u = 0, u + v = det and t = 1 are exact and no division is needed.
   if (det > 0.0)
      return u >= 0.0 && u <= det && v >= 0.0 && u + v <= det && tDet >= 0.0 && tDet <= det;
   return u <= 0.0 && u >= det && v <= 0.0 && u + v >= det && tDet <= 0.0 && tDet >= det;
}
