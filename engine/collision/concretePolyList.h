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

   // isEmpty is always false: a concrete list never claims to be empty.
   DECLARE_POLY_LIST_SLOTS;

   void clear();

   Vector<Poly> mPolyList;
   Vector<Point3F> mVertexList;
   Vector<U32> mIndexList;
   Vector<PlaneF> mPolyPlaneList;
};
