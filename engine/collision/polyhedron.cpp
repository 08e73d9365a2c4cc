/*
 * Builds a placed box by transforming only its minimum corner and adding the scaled matrix columns
 * to reach the others.
 */
#include "collision/polyhedron.h"

void Polyhedron::buildBox(const MatrixF& m, const Box3F& box)
{
   const Point3F x = m.getColumn(0) * (box.max.x - box.min.x);
   const Point3F y = m.getColumn(1) * (box.max.y - box.min.y);
   const Point3F z = m.getColumn(2) * (box.max.z - box.min.z);
   Point3F o;
   m.mulP(box.min, &o);

   pointList.setSize(8);
   pointList[0] = o;
   pointList[1] = o + y;
   pointList[2] = o + x + y;
   pointList[3] = o + x;
   for (U32 i = 0; i < 4; i++)
      pointList[i + 4] = pointList[i] + z;

   planeList.setSize(6);
   // Each plane needs one point on its face: point 0 serves the three minimum faces, point 2 +x
   // and +y, point 4 +z.
   planeList[0].set(pointList[0], -x);
   planeList[1].set(pointList[2], y);
   planeList[2].set(pointList[2], x);
   planeList[3].set(pointList[0], -y);
   planeList[4].set(pointList[0], -z);
   planeList[5].set(pointList[4], z);

   // Indices follow the point and plane order above: {{3, 0}, {0, 4}} is the upright at point 0,
   // where -y meets -x.
   static const Edge edges[12] = {
      {{0, 4}, {0, 1}}, {{5, 0}, {4, 5}}, {{3, 0}, {0, 4}}, {{1, 4}, {1, 2}},
      {{5, 1}, {5, 6}}, {{0, 1}, {1, 5}}, {{2, 4}, {2, 3}}, {{5, 2}, {6, 7}},
      {{1, 2}, {2, 6}}, {{3, 4}, {3, 0}}, {{5, 3}, {7, 4}}, {{2, 3}, {3, 7}},
   };
   edgeList.setSize(12);
   for (U32 i = 0; i < 12; i++)
      edgeList[i] = edges[i];
}
