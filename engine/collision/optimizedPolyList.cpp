/*
 * Stores polygons as runs of indices into shared point and plane lists, so coinciding corners of
 * neighbouring polygons get the same index. A polygon is open between begin and end: the plane
 * calls write to the last entry of mPolyList and vertex appends to mIndexList, so one polygon must
 * be finished before the next begins. Points go in through addPoint first, because vertex and
 * planeFromPoints work with the indices it returns.
 */
#include "collision/optimizedPolyList.h"

#include "math/mMathFn.h"

namespace
{
/// The F32 difference compared with 0.01 in double precision, so that 0 and the F32 nearest
/// 0.01 (slightly below it) still match.
const F64 kWeldTolerance = 0.01;

bool near(F32 a, F32 b)
{
   return F64(mFabs(a - b)) < kWeldTolerance;
}

bool nearPoint(const Point3F& a, const Point3F& b)
{
   return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z);
}
} // namespace

OptimizedPolyList::OptimizedPolyList()
{
   mIndexList.reserve(100);
}

bool OptimizedPolyList::isEmpty() const
{
   return mPolyList.empty();
}

U32 OptimizedPolyList::weldPoint(const Point3F& p)
{
   for (U32 i = 0; i < mPointList.size(); i++)
      if (nearPoint(mPointList[i], p))
         return i;
   mPointList.push_back(p);
   return mPointList.size() - 1;
}

U32 OptimizedPolyList::weldPlane(const PlaneF& plane)
{
   // Normal and d must both match, so planes facing opposite ways stay apart: (0, 0, 1) and (0, 0,
   // -1) differ by 2 in z.
   for (U32 i = 0; i < mPlaneList.size(); i++)
      if (nearPoint(mPlaneList[i], plane) && near(mPlaneList[i].d, plane.d))
         return i;
   mPlaneList.push_back(plane);
   return mPlaneList.size() - 1;
}

U32 OptimizedPolyList::addPoint(const Point3F& p)
{
   Point3F listPoint;
   transformPoint(p, &listPoint);
   return weldPoint(listPoint);
}

U32 OptimizedPolyList::addPlane(const PlaneF& plane)
{
   PlaneF listPlane;
   transformPlane(plane, &listPlane);
   return weldPlane(listPlane);
}

void OptimizedPolyList::begin(U32 material, U32 surfaceId)
{
   Poly& poly = appendPoly(mPolyList, mIndexList, material, surfaceId);
   poly.plane = -1;
   poly.texGenStart = -1;
}

void OptimizedPolyList::planeByIndex(U32 index)
{
   mPolyList.last().plane = S32(index);
}

void OptimizedPolyList::planeFromPlane(const PlaneF& plane)
{
   mPolyList.last().plane = S32(addPlane(plane));
}

void OptimizedPolyList::planeFromPoints(U32 i1, U32 i2, U32 i3)
{
   const PlaneF plane(mPointList[i1], mPointList[i2], mPointList[i3]);
   mPolyList.last().plane = S32(weldPlane(plane));
}

void OptimizedPolyList::vertex(U32 index)
{
   // Corners that were welded together arrive with equal indices; both are appended, so a polygon
   // may name one point twice.
   mIndexList.push_back(index);
}

void OptimizedPolyList::end()
{
   closePoly(mPolyList, mIndexList);
}

const PlaneF& OptimizedPolyList::getIndexedPlane(U32 index)
{
   return mPlaneList[index];
}
