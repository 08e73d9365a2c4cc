/*
 * Gathers transformed polygons until one shows that the region has content; from then on mFound
 * makes the later adding calls return early. A single vertex can settle it in addPoint, otherwise
 * end decides by clipping. Clip planes must be set before points arrive, because a vertex's mask
 * is computed once.
 */
#include "collision/earlyOutPolyList.h"

EarlyOutPolyList::EarlyOutPolyList() : mNormal(0.0f, 0.0f, 0.0f)
{
   mIndexList.reserve(100);
}

bool EarlyOutPolyList::isEmpty() const
{
   return !mFound;
}

bool EarlyOutPolyList::getCullBox(Box3F* box) const
{
   return ClippedPolyList::boxOfPlanes(mPlaneList, box);
}

U32 EarlyOutPolyList::addPoint(const Point3F& p)
{
   // The 0 is only a placeholder index: vertex and planeFromPoints return before using it once
   // mFound is set.
   if (mFound)
      return 0;
   ClippedPolyList::Vertex v;
   transformPoint(p, &v.point);
   v.mask = ClippedPolyList::clipMask(mPlaneList, v.point, false);
   mVertexList.push_back(v);
   if (v.mask == 0)
      mFound = true;
   return mVertexList.size() - 1;
}

U32 EarlyOutPolyList::addPlane(const PlaneF& plane)
{
   return appendTransformedPlane(plane, mPolyPlaneList);
}

void EarlyOutPolyList::begin(U32 material, U32 surfaceId)
{
   if (mFound)
      return;
   appendPoly(mPolyList, mIndexList, material, surfaceId);
}

void EarlyOutPolyList::planeByIndex(U32 index)
{
   if (mFound)
      return;
   // Planes from addPlane are already in list space, so no second transform is applied.
   mPolyList.last().plane = mPolyPlaneList[index];
}

void EarlyOutPolyList::planeFromPlane(const PlaneF& plane)
{
   if (mFound)
      return;
   transformPlane(plane, &mPolyList.last().plane);
}

void EarlyOutPolyList::planeFromPoints(U32 i1, U32 i2, U32 i3)
{
   if (mFound)
      return;
   mPolyList.last().plane.set(mVertexList[i1].point, mVertexList[i2].point, mVertexList[i3].point);
}

void EarlyOutPolyList::vertex(U32 index)
{
   if (mFound)
      return;
   mIndexList.push_back(index);
}

void EarlyOutPolyList::end()
{
   if (mFound)
      return;
   const ConcretePolyList::Poly& poly = mPolyList.last();
   const S32 count = ClippedPolyList::filterAndClip(mVertexList, mIndexList, poly.vertexStart, poly.plane,
                                                    mNormal, mPlaneList);
   // A negative count means no polygon survived, so the entry begin appended is taken off again.
   if (count < 0)
   {
      mPolyList.decrement();
      return;
   }
   mPolyList.last().vertexCount = U32(count);
   mFound = true;
}

const PlaneF& EarlyOutPolyList::getIndexedPlane(U32 index)
{
   return mPolyPlaneList[index];
}

void EarlyOutPolyList::clear()
{
   mPolyList.clear();
   mVertexList.clear();
   mIndexList.clear();
   mPolyPlaneList.clear();
   mFound = false;
}
