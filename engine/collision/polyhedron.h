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
   /// Debug drawing (needs a GL context) of the sweep along vector: a grey outline of the wall
   /// each leading edge sweeps, and, when length is at most 1, a dark yellow line where the
   /// edge stands after that fraction of the move.
   void renderExtrusion(const Point3F& vector, F32 length) const;
};
