// The detail queries that shapes and scenery share: detail names read case-blind without
// touching the shape's names, and the emit-string replay, which takes a string only when every
// count and index in it lies inside its accelerator.
#include "collision/convex.h"
#include "math/mMatrix.h"
#include "ts/tsDetailQueries.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
/// A tetrahedron's accelerator, built from its four faces.
std::unique_ptr<TSShape::ConvexHullAccelerator> tetrahedron()
{
   // Each face lists its corners counter-clockwise seen from outside, so the cross product of its
   // first two edges points along the given normal. For {0, 2, 1} that is (0,1,0) x (1,0,0) =
   // (0,0,-1).
   ConvexFeature features;
   for (const Point3F& p : {Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0), Point3F(0, 0, 1)})
      features.vertexList.push_back(p);
   // One over the square root of three gives the slanted face's (1,1,1) direction unit length.
   const F32 third = 0.57735026f;
   features.faceList.push_back(ConvexFeature::Face{Point3F(0, 0, -1), {0, 2, 1}});
   features.faceList.push_back(ConvexFeature::Face{Point3F(0, -1, 0), {0, 1, 3}});
   features.faceList.push_back(ConvexFeature::Face{Point3F(-1, 0, 0), {0, 3, 2}});
   features.faceList.push_back(ConvexFeature::Face{Point3F(third, third, third), {1, 2, 3}});
   return std::unique_ptr<TSShape::ConvexHullAccelerator>(TSShape::buildAccelerator(features));
}

struct BadString
{
   const char* name;
   std::vector<U16> emit;
};
} // namespace

TEST(TSDetailQueriesTest, NamesAreMatchedWithoutRegardToCase)
{
   EXPECT_TRUE(TSDetailQueries::nameContains("Collision-1", "collision-"));
   // The fragment may start anywhere in the name, here after the x.
   EXPECT_TRUE(TSDetailQueries::nameContains("xLOS-12", "los-"));
   EXPECT_FALSE(TSDetailQueries::nameContains("Col-1", "collision-"));
   EXPECT_FALSE(TSDetailQueries::nameContains(nullptr, "los-"));
}

TEST(TSDetailQueriesTest, TheSupportVertexIsTheFirstOfTheFarthest)
{
   const auto acc = tetrahedron();
   ASSERT_TRUE(acc);
   // The results are compared as positions, so the test does not depend on which index a corner
   // has in the accelerator.
   EXPECT_EQ(acc->vertexList[TSDetailQueries::supportVertex(*acc, Point3F(1, 0, 0))], Point3F(1, 0, 0));
   // Along +y + +z two vertices tie: the lower index wins.
   EXPECT_EQ(acc->vertexList[TSDetailQueries::supportVertex(*acc, Point3F(0, 1, 1))], Point3F(0, 1, 0));
}

TEST(TSDetailQueriesTest, AWholeEmitStringGivesItsFeatures)
{
   const auto acc = tetrahedron();
   ASSERT_TRUE(acc);
   MatrixF placement(true);
   placement.setPosition(Point3F(10, 0, 0));
   ConvexFeature feature;
   feature.vertexList.push_back(Point3F(0, 0, 0)); // an earlier feature's vertex shifts the indices
   ASSERT_TRUE(TSDetailQueries::emitFeatures(*acc, 0, placement, &feature));
   // Three faces meet at any corner of a tetrahedron and together use all four vertices, hence
   // four points and three faces after the one already there.
   EXPECT_EQ(feature.vertexList.size(), 1u + 4u);
   EXPECT_EQ(feature.vertexList[1], Point3F(10, 0, 0));
   EXPECT_EQ(feature.faceList.size(), 3u);
   // A corner left as a position within the string could be 0, which is the earlier feature's
   // vertex. Shifted indices start at 1.
   for (const ConvexFeature::Face& face : feature.faceList)
      for (const S32 v : face.vertex)
         EXPECT_GE(v, 1);
}

TEST(TSDetailQueriesTest, AStringNamingAnythingOutsideItsAcceleratorAddsNothing)
{
   const auto acc = tetrahedron();
   ASSERT_TRUE(acc);
   // A string reads as a point count and hull vertex indices, an edge count and pairs of ends,
   // then a face count and four entries per face: a normal index and three corners. Ends and
   // corners are positions among the string's own points. In {1, 0, 1, 0, 3, 0} the single edge
   // runs from point 0 to point 3, but just one point was listed.
   const BadString bad[] = {
      {"empty", {}},
      {"points past the end", {5, 0, 1}},
      {"a vertex outside the hull", {1, 9, 0, 0}},
      {"no edge count", {1, 0}},
      {"an edge end past the points", {1, 0, 1, 0, 3, 0}},
      {"a face past the end", {1, 0, 0, 1, 0, 0}},
      {"a face corner past the points", {1, 0, 0, 1, 0, 0, 0, 4}},
      {"a face normal outside the hull", {1, 0, 0, 1, 99, 0, 0, 0}},
   };
   for (const BadString& row : bad)
   {
      SCOPED_TRACE(row.name);
      TSShape::ConvexHullAccelerator copy = *acc;
      Vector<U16> emit;
      for (const U16 entry : row.emit)
         emit.push_back(entry);
      copy.emitStrings[0] = emit;
      // A fresh feature for each row makes anything added before the bad entry was reached show
      // up. Several rows begin with a valid point, which must not be left behind either.
      ConvexFeature feature;
      EXPECT_FALSE(TSDetailQueries::emitFeatures(copy, 0, MatrixF(true), &feature));
      EXPECT_TRUE(feature.vertexList.empty());
      EXPECT_TRUE(feature.edgeList.empty());
      EXPECT_TRUE(feature.faceList.empty());
   }
   ConvexFeature feature;
   // The hull's vertices are 0 to 3, so 4 is the first index past them.
   EXPECT_FALSE(TSDetailQueries::emitFeatures(*acc, 4, MatrixF(true), &feature)) << "no such vertex";
}
