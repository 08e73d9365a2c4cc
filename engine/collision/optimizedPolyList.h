// OptimizedPolyList: a poly list that keeps polygons whole but welds their points and planes: a
// point or plane within 0.01 of one already stored is not stored again, and polygons refer to
// the stored ones by index. It is the face store of the convex brush, which adds its planes and
// points through it and then builds windings and edges on its lists.
//
// Welding is a linear search in insertion order and the first match wins, so a point or plane
// is always represented by the earliest stored one within the tolerance. Matching is not
// transitive: chains of nearby points keep the first of them.
#pragma once

#include "collision/abstractPolyList.h"
#include "core/vector.h"

class OptimizedPolyList : public AbstractPolyList
{
public:
   struct Poly
   {
      S32 plane; // index into mPlaneList
      SceneObject* object;
      S32 material;
      U32 vertexStart; // first entry in mIndexList
      U32 vertexCount;
      U32 surfaceId;
      S32 texGenStart; // mTexGenList entry of the fan's first triangle; triangle k uses
                       // texGenStart + k - 1; -1 when the brush's users set none
   };

   struct Edge
   {
      enum Kind
      {
         Unclassified = 0,
         Concave = 1,
         Convex = 2,
      };
      S32 kind;
      S32 vertex[2]; // point indices, the lower first, taken as 16-bit values
      S32 face[2];   // polygons using the edge, -1 until found
   };

   /// Second-texture record of one fan triangle of a brush face: the texture name and two
   /// planes whose distances give a point's s and t.
   struct TexGen
   {
      U32 texture;
      PlaneF s;
      PlaneF t;
   };
   static_assert(sizeof(TexGen) == 36, "texture name and two planes");

   OptimizedPolyList();

   // planeFromPoints welds the plane through three stored points as it is: they are already
   // in list space, so it takes no second trip through the plane transform.
   DECLARE_POLY_LIST_SLOTS;

   /// Index of the first stored point within 0.01 of p on every axis (p in list space),
   /// storing p when there is none.
   U32 weldPoint(const Point3F& p);
   /// The same for a list-space plane: normals within 0.01 on every axis and d within 0.01.
   U32 weldPlane(const PlaneF& plane);

   Vector<TexGen> mTexGenList;
   Vector<Poly> mPolyList;
   Vector<Point3F> mPointList; // list space
   Vector<U32> mIndexList;
   Vector<PlaneF> mPlaneList; // list space
   Vector<Edge> mEdgeList;    // filled by the convex brush
};
