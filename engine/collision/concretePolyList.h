// ConcretePolyList: keeps every emitted polygon whole, in list space, with no clipping and no
// facing filter. Used where the caller wants the raw geometry of a region (shadows, lighting,
// building collision hulls).
#pragma once

#include "collision/abstractPolyList.h"
#include "core/vector.h"

class ConcretePolyList : public AbstractPolyList
{
public:
   struct Poly
   {
      PlaneF plane; // list space
      SceneObject* object;
      U32 material;
      U32 vertexStart; // first entry in the index list
      U32 vertexCount;
      U32 surfaceId;
   };

   ConcretePolyList();

   /// Always false: a concrete list never claims to be empty.
   bool isEmpty() const override;
   U32 addPoint(const Point3F& p) override;
   U32 addPlane(const PlaneF& plane) override;
   void begin(U32 material, U32 surfaceId) override;
   void planeByIndex(U32 index) override;
   void planeFromPlane(const PlaneF& plane) override;
   void planeFromPoints(U32 i1, U32 i2, U32 i3) override;
   void vertex(U32 index) override;
   void end() override;
   const PlaneF& getIndexedPlane(U32 index) override;

   void clear();

   Vector<Poly> mPolyList;
   Vector<Point3F> mVertexList;
   Vector<U32> mIndexList;
   Vector<PlaneF> mPolyPlaneList;
};
