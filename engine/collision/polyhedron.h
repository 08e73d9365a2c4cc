// Polyhedron: a convex volume as points, outward planes and edges (each edge naming its two
// faces and two points). The swept collision test (extrudedPolyList.h) moves one along a
// vector; triggers use one as their volume.
#pragma once

#include "core/vector.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"

struct Polyhedron
{
   struct Edge
   {
      S32 face[2];
      S32 vertex[2];
   };

   Vector<Point3F> pointList;
   Vector<PlaneF> planeList; // outward
   Vector<Edge> edgeList;

   /// The box placed by m: points 0..3 around its min face (o, o + y, o + x + y, o + x), 4..7
   /// the same plus z; planes -x, +y, +x, -y, -z, +z.
   void buildBox(const MatrixF& m, const Box3F& box);
};
