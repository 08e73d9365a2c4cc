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

   bool isEmpty() const override;
   /// Answers 0 and stores nothing once content was found.
   U32 addPoint(const Point3F& p) override;
   /// Always stores, found or not.
   U32 addPlane(const PlaneF& plane) override;
   void begin(U32 material, U32 surfaceId) override;
   void planeByIndex(U32 index) override;
   void planeFromPlane(const PlaneF& plane) override;
   void planeFromPoints(U32 i1, U32 i2, U32 i3) override;
   void vertex(U32 index) override;
   void end() override;
   const PlaneF& getIndexedPlane(U32 index) override;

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
