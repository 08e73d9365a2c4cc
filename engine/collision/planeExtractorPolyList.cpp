/*
 * Reduces incoming polygons to their planes. Points and indexed planes are kept only so that the
 * plane calls can look them up. For each polygon begin adds a slot to the caller's list, a plane
 * call fills it and end decides whether it stays, so they must come in that order.
 */
#include "collision/planeExtractorPolyList.h"

#include "math/mMathFn.h"

namespace
{
const F32 kSameDirection = 0.93969f; // cosine of 20 degrees
const F32 kSameDistance = 100.0f;
} // namespace

PlaneExtractorPolyList::PlaneExtractorPolyList() : mPlaneList(nullptr)
{
}

bool PlaneExtractorPolyList::isEmpty() const
{
   return true;
}

U32 PlaneExtractorPolyList::addPoint(const Point3F& p)
{
   return appendTransformedPoint(p, mVertexList);
}

U32 PlaneExtractorPolyList::addPlane(const PlaneF& plane)
{
   return appendTransformedPlane(plane, mPolyPlaneList);
}

void PlaneExtractorPolyList::begin(U32, U32)
{
   mPlaneList->increment();
}

void PlaneExtractorPolyList::planeByIndex(U32 index)
{
   // addPlane already brought this plane into list space, so it is copied without a second
   // transform.
   mPlaneList->last() = mPolyPlaneList[index];
}

void PlaneExtractorPolyList::planeFromPlane(const PlaneF& plane)
{
   transformPlane(plane, &mPlaneList->last());
}

void PlaneExtractorPolyList::planeFromPoints(U32 i1, U32 i2, U32 i3)
{
   mPlaneList->last().set(mVertexList[i1], mVertexList[i2], mVertexList[i3]);
}

void PlaneExtractorPolyList::vertex(U32)
{
}

void PlaneExtractorPolyList::end()
{
   Vector<PlaneF>& planes = *mPlaneList;
   const PlaneF& latest = planes.last();
   // The loop stops short of the last entry, which is the candidate itself. With equal normals, d
   // values of 10 and then 90 differ by 80 and the later plane is dropped; 10 and 110 differ by
   // exactly 100 and both stay.
   for (U32 i = 0; i + 1 < planes.size(); i++)
   {
      const PlaneF& earlier = planes[i];
      if (mFabs(earlier.d - latest.d) < kSameDistance &&
          mDot(earlier, latest) > kSameDirection)
      {
         planes.pop_back();
         return;
      }
   }
}

const PlaneF& PlaneExtractorPolyList::getIndexedPlane(U32 index)
{
   return mPolyPlaneList[index];
}
