/*
 * Cuts boxes with PlaneHull and hand-built BSP trees, then checks the cells that come out. Each
 * tree test calls buildBox first, because volume 0 is the box that buildFromObject starts from;
 * the leaves it reaches follow as volumes 1 and up. A cell is a chain of edges linked by index,
 * and its edges name vertices and faces in the hull's common lists. The helpers walk that chain to
 * judge the shape of a cell without relying on the order of its edges.
 */
#include "collision/planeHull.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace
{
std::vector<PlaneHull::Edge> cellEdges(const PlaneHull& hull, U32 volume)
{
   std::vector<PlaneHull::Edge> edges;
   // The links are indices into mEdgeList, with -1 as the end, so a volume whose firstEdge is -1
   // gives an empty vector.
   for (S32 e = hull.mVolumeList[volume].firstEdge; e != -1; e = hull.mEdgeList[e].next)
      edges.push_back(hull.mEdgeList[e]);
   return edges;
}

/// A cell is a closed box-shaped polyhedron: 12 edges, 8 distinct corners of degree 3, all
/// inside the given bounds.
void expectBoxCell(const PlaneHull& hull, U32 volume, const Box3F& bounds)
{
   const std::vector<PlaneHull::Edge> edges = cellEdges(hull, volume);
   EXPECT_EQ(12u, edges.size()) << "volume " << volume;
   // Corners are counted by index, not position: 12 edges have 24 ends, which is 8 corners of
   // degree 3. A crossing stored twice would show up as extra keys with too low a degree.
   std::map<S32, int> degree;
   for (const PlaneHull::Edge& e : edges)
   {
      EXPECT_NE(e.vertex[0], e.vertex[1]);
      degree[e.vertex[0]]++;
      degree[e.vertex[1]]++;
   }
   EXPECT_EQ(8u, degree.size()) << "volume " << volume;
   for (const auto& d : degree)
   {
      EXPECT_EQ(3, d.second) << "volume " << volume << " vertex " << d.first;
      const Point3F& p = hull.mVertexList[d.first].position;
      EXPECT_TRUE(bounds.isContained(p)) << "volume " << volume << " vertex " << d.first;
   }
}

BSPNode leaf(S32 id)
{
   BSPNode n;
   n.id = id;
   return n;
}

// The front child takes the side where the plane's distance is positive. Children are linked by
// pointer, so the caller's nodes must stay alive and in place while the tree is used.
BSPNode split(const PlaneF& plane, BSPNode* front, BSPNode* back)
{
   BSPNode n;
   // No leaf or box volume in these tests has this id, so an inner node recorded as a cell would
   // fail the id checks.
   n.id = -7;
   n.plane = plane;
   n.front = front;
   n.back = back;
   return n;
}

const Box3F kUnit(0, 0, 0, 1, 1, 1);
} // namespace

TEST(PlaneHull, BoxHasEightVerticesSixFacesTwelveEdgesOneVolume)
{
   PlaneHull hull;
   MatrixF m(true);
   m.setPosition(Point3F(10, 20, 30));
   hull.buildBox(m, Box3F(-1, -2, -3, 1, 2, 3));

   ASSERT_EQ(8u, hull.mVertexList.size());
   // The lower ring comes first and the upper ring repeats its order, so vertex i + 4 lies above
   // vertex i. The first corner is (-1, -2, -3) + (10, 20, 30) = (9, 18, 27).
   const Point3F expect[8] = {Point3F(9, 18, 27),  Point3F(9, 22, 27),  Point3F(11, 22, 27),
                              Point3F(11, 18, 27), Point3F(9, 18, 33),  Point3F(9, 22, 33),
                              Point3F(11, 22, 33), Point3F(11, 18, 33)};
   for (U32 i = 0; i < 8; i++)
   {
      EXPECT_TRUE(hull.mVertexList[i].position.equal(expect[i])) << "vertex " << i;
      EXPECT_EQ(0, hull.mVertexList[i].mark);
   }

   ASSERT_EQ(6u, hull.mFaceList.size());
   // Normals point out of the box and d is minus the normal's dot product with a point on the
   // face: at x = 9 the first plane gives -9 + 9 = 0, and inside, at x = 10, it gives -1.
   const PlaneF planes[6] = {PlaneF(-1, 0, 0, 9), PlaneF(0, 1, 0, -22), PlaneF(1, 0, 0, -11),
                             PlaneF(0, -1, 0, 18), PlaneF(0, 0, -1, 27), PlaneF(0, 0, 1, -33)};
   for (U32 i = 0; i < 6; i++)
   {
      const PlaneF& p = hull.mFaceList[i].plane;
      EXPECT_TRUE(p.getNormal().equal(planes[i].getNormal())) << "face " << i;
      EXPECT_EQ(planes[i].d, p.d) << "face " << i;
      EXPECT_EQ(1, hull.mFaceList[i].boxFace);
   }

   ASSERT_EQ(12u, hull.mEdgeList.size());
   ASSERT_EQ(1u, hull.mVolumeList.size());
   EXPECT_EQ(-1, hull.mVolumeList[0].id);
   EXPECT_EQ(nullptr, hull.mVolumeList[0].object);
   expectBoxCell(hull, 0, Box3F(9, 18, 27, 11, 22, 33));

   // Every edge lies on both of its faces.
   for (const PlaneHull::Edge& e : cellEdges(hull, 0))
      for (S32 f : e.face)
         for (S32 v : e.vertex)
            EXPECT_EQ(0.0f, hull.mFaceList[f].plane.distToPlane(hull.mVertexList[v].position));
}

TEST(PlaneHull, PlaneThroughTheMiddleMakesTwoClosedCells)
{
   PlaneHull hull;
   hull.buildBox(MatrixF(true), kUnit);
   BSPNode front = leaf(11), back = leaf(22);
   // The plane is x = 0.5, so leaf 11 gets the half above it and leaf 22 the half below.
   BSPNode root = split(PlaneF(1, 0, 0, -0.5f), &front, &back);
   hull.buildFromObject(nullptr, &root);

   EXPECT_EQ(1, hull.mSplitCount);
   EXPECT_EQ(12u, hull.mVertexList.size()); // four crossings
   EXPECT_EQ(8u, hull.mFaceList.size());
   // The box keeps its 12 edges and each cell adds 12 of its own. Faces grow only by the two caps,
   // from 6 to 8.
   EXPECT_EQ(36u, hull.mEdgeList.size());
   ASSERT_EQ(3u, hull.mVolumeList.size());
   // The back child is pushed last, so it is reached first.
   EXPECT_EQ(22, hull.mVolumeList[1].id);
   EXPECT_EQ(11, hull.mVolumeList[2].id);
   expectBoxCell(hull, 1, Box3F(0, 0, 0, 0.5f, 1, 1));
   expectBoxCell(hull, 2, Box3F(0.5f, 0, 0, 1, 1, 1));

   // The new faces: the back cell's cap faces +x, the front cell's -x.
   EXPECT_EQ(0, hull.mFaceList[6].boxFace);
   // Cap normals point out of their cell, as on the box: the front cell lies at x > 0.5, so its
   // cap has the splitting plane's normal reversed.
   EXPECT_EQ(-1.0f, hull.mFaceList[6].plane.x);
   EXPECT_EQ(1.0f, hull.mFaceList[7].plane.x);

   // Each cell closes a ring of four edges on the plane, on its own cap face.
   for (U32 volume : {1u, 2u})
   {
      // Cap order is the reverse of volume order: face 6 belongs to the front cell, which is
      // volume 2.
      const S32 cap = volume == 1 ? 7 : 6;
      std::map<S32, int> ringDegree;
      for (const PlaneHull::Edge& e : cellEdges(hull, volume))
      {
         // Ring edges carry the cap in the second face slot. An edge with it in the first slot
         // would be skipped here and leave the ring short.
         if (e.face[1] != cap)
            continue;
         for (S32 v : e.vertex)
         {
            ringDegree[v]++;
            EXPECT_EQ(0.5f, hull.mVertexList[v].position.x);
         }
      }
      EXPECT_EQ(4u, ringDegree.size()) << "volume " << volume;
      for (const auto& d : ringDegree)
         EXPECT_EQ(2, d.second);
   }
}

TEST(PlaneHull, NestedSplitsGiveBoxCells)
{
   PlaneHull hull;
   hull.buildBox(MatrixF(true), kUnit);
   BSPNode a = leaf(1), b = leaf(2), c = leaf(3);
   BSPNode inner = split(PlaneF(0, 1, 0, -0.5f), &a, &b);
   BSPNode root = split(PlaneF(1, 0, 0, -0.5f), &inner, &c);
   hull.buildFromObject(nullptr, &root);

   EXPECT_EQ(2, hull.mSplitCount);
   // The box's 8 corners, 4 crossings at x = 0.5, and 4 more where y = 0.5 cuts only the front
   // half.
   EXPECT_EQ(16u, hull.mVertexList.size());
   ASSERT_EQ(4u, hull.mVolumeList.size());
   EXPECT_EQ(3, hull.mVolumeList[1].id);
   EXPECT_EQ(2, hull.mVolumeList[2].id);
   EXPECT_EQ(1, hull.mVolumeList[3].id);
   expectBoxCell(hull, 1, Box3F(0, 0, 0, 0.5f, 1, 1));
   expectBoxCell(hull, 2, Box3F(0.5f, 0, 0, 1, 0.5f, 1));
   expectBoxCell(hull, 3, Box3F(0.5f, 0.5f, 0, 1, 1, 1));
}

TEST(PlaneHull, PlaneMissingTheBoxSendsEverythingToOneSide)
{
   PlaneHull hull;
   hull.buildBox(MatrixF(true), kUnit);
   BSPNode front = leaf(1), back = leaf(2);
   BSPNode root = split(PlaneF(1, 0, 0, -5), &front, &back);
   hull.buildFromObject(nullptr, &root);

   // The corners' distances run from -5 to -4, all behind the plane, so no crossing is added.
   EXPECT_EQ(8u, hull.mVertexList.size());
   ASSERT_EQ(2u, hull.mVolumeList.size()); // the front child is never visited
   EXPECT_EQ(2, hull.mVolumeList[1].id);
   expectBoxCell(hull, 1, kUnit);
}

TEST(PlaneHull, CellsRecordTheirObject)
{
   PlaneHull hull;
   hull.buildBox(MatrixF(true), kUnit);
   BSPNode only = leaf(5);
   // The pointer may only be stored and compared, since no SceneObject lives at this address.
   SceneObject* object = reinterpret_cast<SceneObject*>(&hull); // an address stands for it
   hull.buildFromObject(object, &only);
   ASSERT_EQ(2u, hull.mVolumeList.size());
   EXPECT_EQ(object, hull.mVolumeList[1].object);
   // An uncut cell reuses the box's edge chain, so changing those edges in place would alter both
   // volumes.
   EXPECT_EQ(hull.mVolumeList[0].firstEdge, hull.mVolumeList[1].firstEdge);

   // A null root is accepted and adds no volume.
   hull.buildFromObject(object, nullptr);
   EXPECT_EQ(2u, hull.mVolumeList.size());
}

TEST(PlaneHull, SegmentPlaneIntersection)
{
   PlaneHull hull;
   const PlaneF plane(0, 0, 1, -2);
   // The direction (1, 1, 0) is parallel to the plane z = 2, so the call returns false and must
   // leave the vertex list alone.
   EXPECT_FALSE(hull.addSegmentPlaneIntersection(plane, Point3F(0, 0, 0), Point3F(1, 1, 0)));
   EXPECT_EQ(0u, hull.mVertexList.size());

   // The line, not the segment: the crossing may lie beyond b.
   EXPECT_TRUE(hull.addSegmentPlaneIntersection(plane, Point3F(0, 0, 0), Point3F(1, 0, 1)));
   ASSERT_EQ(1u, hull.mVertexList.size());
   // From the origin along (1, 0, 1), z reaches 2 at t = 2, twice the distance to b.
   EXPECT_TRUE(hull.mVertexList[0].position.equal(Point3F(2, 0, 2)));
   EXPECT_EQ(0, hull.mVertexList[0].mark);
}
