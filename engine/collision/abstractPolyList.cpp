#include "collision/abstractPolyList.h"

#include <cmath>

AbstractPolyList::AbstractPolyList()
   : mBaseMatrix(true), mObjectMatrix(true), mMatrix(true), mScale(1.0f, 1.0f, 1.0f)
{
}

AbstractPolyList::~AbstractPolyList()
{
   mInterestNormalSet = false;
}

bool AbstractPolyList::getMapping(MatrixF*, Box3F*)
{
   return false;
}

bool AbstractPolyList::getCullBox(Box3F*) const
{
   return false;
}

void AbstractPolyList::setTransform(const MatrixF* m, const Point3F& s)
{
   mObjectMatrix = *m;
   mMatrixMultiply(mBaseMatrix, *m, mMatrix);
   mScale = s;
   // The plane transform (an inverse) waits for the first plane: most emitters give only
   // points, from which the lists make their planes in list space.
   mPlaneTransformerStale = true;
}

void AbstractPolyList::setInterestNormal(const Point3F& n)
{
   mInterestNormalSet = true;
   mInterestNormal = n;
}

bool AbstractPolyList::isInterestedInPlaneIndex(U32 index)
{
   if (!mInterestNormalSet)
      return true;
   return mDot(getIndexedPlane(index), mInterestNormal) < 0.0f;
}

bool AbstractPolyList::isInterestedInPlane(const PlaneF& plane)
{
   if (!mInterestNormalSet)
      return true;
   PlaneF xformed;
   transformPlane(plane, &xformed);
   return mDot(xformed, mInterestNormal) < 0.0f;
}

void AbstractPolyList::transformPoint(const Point3F& p, Point3F* out) const
{
   const Point3F scaled(p.x * mScale.x, p.y * mScale.y, p.z * mScale.z);
   mMatrix.mulP(scaled, out);
}

void AbstractPolyList::transformPlane(const PlaneF& plane, PlaneF* out) const
{
   if (mPlaneTransformerStale)
   {
      mPlaneTransformer.set(mMatrix, mScale);
      mPlaneTransformerStale = false;
   }
   mPlaneTransformer.transform(plane, *out);
}

U32 AbstractPolyList::appendTransformedPlane(const PlaneF& plane, Vector<PlaneF>& planes) const
{
   PlaneF xformed;
   transformPlane(plane, &xformed);
   planes.push_back(xformed);
   return planes.size() - 1;
}

U32 AbstractPolyList::appendTransformedPoint(const Point3F& p, Vector<Point3F>& points) const
{
   points.increment();
   transformPoint(p, &points.last());
   return points.size() - 1;
}

void AbstractPolyList::addBox(const Box3F& box)
{
   const Point3F e = box.max - box.min;

   // The corners are reached one axis step at a time from min; the float results of these
   // steps are part of what emitters rely on.
   Point3F p = box.min;
   const U32 base = addPoint(p); // 0: min x, min y, min z
   p.y += e.y;
   addPoint(p);                  // 1: min x, max y, min z
   p.x += e.x;
   addPoint(p);                  // 2: max x, max y, min z
   p.y -= e.y;
   addPoint(p);                  // 3: max x, min y, min z
   p.z += e.z;
   addPoint(p);                  // 4: max x, min y, max z
   p.x -= e.x;
   addPoint(p);                  // 5: min x, min y, max z
   p.y += e.y;
   addPoint(p);                  // 6: min x, max y, max z
   p.x += e.x;
   addPoint(p);                  // 7: max x, max y, max z

   static const U32 faceCorners[6][4] = {
      {3, 2, 1, 0}, // -z
      {7, 4, 5, 6}, // +z
      {0, 5, 4, 3}, // -y
      {6, 5, 0, 1}, // -x
      {7, 6, 1, 2}, // +y
      {4, 7, 2, 3}, // +x
   };
   for (U32 face = 0; face < 6; face++)
   {
      const U32* c = faceCorners[face];
      begin(0, face);
      for (U32 k = 0; k < 4; k++)
         vertex(base + c[k]);
      planeFromPoints(base + c[0], base + c[1], base + c[2]);
      end();
   }
}

U32 CulledPoints::outcode(const Box3F& box, const Point3F& p)
{
   if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      return 0;
   return (p.x < box.min.x ? 1u : 0u) | (p.x > box.max.x ? 2u : 0u) | (p.y < box.min.y ? 4u : 0u) |
          (p.y > box.max.y ? 8u : 0u) | (p.z < box.min.z ? 16u : 0u) | (p.z > box.max.z ? 32u : 0u);
}

void CulledPoints::start(AbstractPolyList* list, const Box3F& box, const Point3F* points, U32 count, U8* outcodes,
                         U32* indices)
{
   mList = list;
   mPoints = points;
   mOutcodes = outcodes;
   mIndices = indices;
   for (U32 i = 0; i < count; i++)
   {
      Point3F p;
      list->toListSpace(points[i], &p);
      outcodes[i] = U8(outcode(box, p));
      indices[i] = outcodes[i] ? U32(NotAdded) : list->addPoint(points[i]);
   }
}
