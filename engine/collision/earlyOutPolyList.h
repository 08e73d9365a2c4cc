// EarlyOutPolyList: answers whether anything lies inside a region (clip planes, at most 32).
// It clips like ClippedPolyList but stops all work at the first sign of content: a point inside
// every clip plane, or a polygon that survives clipping. Triggers, zones, items and players use
// it for overlap tests.
#pragma once

#include "collision/clippedPolyList.h"
#include "collision/concretePolyList.h"

class EarlyOutPolyList : public AbstractPolyList
{
public:
   EarlyOutPolyList();

   // Once content was found, addPoint answers 0 and stores nothing, and begin, the plane
   // calls, vertex and end do nothing; addPlane always stores.
   DECLARE_POLY_LIST_SLOTS;
   /// The box of the axis-aligned clip planes (ClippedPolyList::boxOfPlanes).
   bool getCullBox(Box3F* box) const override;

   /// Empties the polygons, vertices, indices and added planes and forgets what was found; the
   /// clip planes and the facing normal stay.
   void clear();

   Vector<ConcretePolyList::Poly> mPolyList;
   Vector<ClippedPolyList::Vertex> mVertexList;
   Vector<U32> mIndexList;
   bool mFound = false; // content found: everything added from now on is ignored
   Vector<PlaneF> mPolyPlaneList;
   Vector<PlaneF> mPlaneList; // clip planes, list space
   Point3F mNormal;           // facing filter, as in ClippedPolyList
};
