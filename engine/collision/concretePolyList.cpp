/*
 * Records emitted polygons as index ranges over shared arrays. begin() opens a record and the
 * plane calls write to the last record, so begin() must come before them; vertex() only appends an
 * index, and end() closes the range.
 */
#include "collision/concretePolyList.h"

ConcretePolyList::ConcretePolyList()
{
   mIndexList.reserve(100);
}

bool ConcretePolyList::isEmpty() const
{
   return false;
}

U32 ConcretePolyList::addPoint(const Point3F& p)
{
   return appendTransformedPoint(p, mVertexList);
}

U32 ConcretePolyList::addPlane(const PlaneF& plane)
{
   return appendTransformedPlane(plane, mPolyPlaneList);
}

void ConcretePolyList::begin(U32 material, U32 surfaceId)
{
   appendPoly(mPolyList, mIndexList, material, surfaceId);
}

void ConcretePolyList::planeByIndex(U32 index)
{
   mPolyList.last().plane = mPolyPlaneList[index];
}

void ConcretePolyList::planeFromPlane(const PlaneF& plane)
{
   transformPlane(plane, &mPolyList.last().plane);
}

void ConcretePolyList::planeFromPoints(U32 i1, U32 i2, U32 i3)
{
   // These vertices went through addPoint, so the plane comes out in list space without the
   // transform that planeFromPlane needs.
   mPolyList.last().plane.set(mVertexList[i1], mVertexList[i2], mVertexList[i3]);
}

void ConcretePolyList::vertex(U32 index)
{
   mIndexList.push_back(index);
}

void ConcretePolyList::end()
{
   closePoly(mPolyList, mIndexList);
}

const PlaneF& ConcretePolyList::getIndexedPlane(U32 index)
{
   return mPolyPlaneList[index];
}

void ConcretePolyList::clear()
{
   mPolyList.clear();
   mVertexList.clear();
   mIndexList.clear();
   mPolyPlaneList.clear();
}
