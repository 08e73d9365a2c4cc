// The shadow rays' search structures: the double-precision segment/triangle test at its
// boundaries, and the partition tree's segment query against a brute-force walk of every box.
#include "lightingSystem/qfBinaryVolumePartitionTree.h"
#include "lightingSystem/qfRayTriangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{
struct RayCase
{
   const char* name;
   Point3D start, end;
   Point3D v0, v1, v2;
   bool hit;
};
void PrintTo(const RayCase& c, std::ostream* out) { *out << c.name; }

const Point3D kOrigin(0.0, 0.0, 0.0);
const Point3D kAlongX(1.0, 0.0, 0.0);
const Point3D kAlongY(0.0, 1.0, 0.0);

// The unit right triangle in z = 0; a segment straight down has determinant 2 x its length in z,
// u the weight of (1, 0, 0) and v that of (0, 1, 0), both scaled by the determinant.
const RayCase kRayCases[] = {
   {"Centre", {0.25, 0.25, 1}, {0.25, 0.25, -1}, kOrigin, kAlongX, kAlongY, true},
   {"BackFace", {0.25, 0.25, -1}, {0.25, 0.25, 1}, kOrigin, kAlongX, kAlongY, true},
   {"UZeroEdge", {0, 0.5, 1}, {0, 0.5, -1}, kOrigin, kAlongX, kAlongY, true},
   {"UZeroEdgeFromBehind", {0, 0.5, -1}, {0, 0.5, 1}, kOrigin, kAlongX, kAlongY, true},
   {"JustPastUZero", {-1e-9, 0.5, 1}, {-1e-9, 0.5, -1}, kOrigin, kAlongX, kAlongY, false},
   {"UPlusVAtDet", {0.5, 0.5, 1}, {0.5, 0.5, -1}, kOrigin, kAlongX, kAlongY, true},
   {"UPlusVAtDetFromBehind", {0.5, 0.5, -1}, {0.5, 0.5, 1}, kOrigin, kAlongX, kAlongY, true},
   {"JustPastUPlusV", {0.5, 0.5 + 1e-9, 1}, {0.5, 0.5 + 1e-9, -1}, kOrigin, kAlongX, kAlongY, false},
   {"Corner", {0, 0, 1}, {0, 0, -1}, kOrigin, kAlongX, kAlongY, true},
   {"Outside", {0.75, 0.75, 1}, {0.75, 0.75, -1}, kOrigin, kAlongX, kAlongY, false},
   {"EndsOnThePlane", {0.25, 0.25, 1}, {0.25, 0.25, 0}, kOrigin, kAlongX, kAlongY, true},
   {"StartsOnThePlane", {0.25, 0.25, 0}, {0.25, 0.25, 1}, kOrigin, kAlongX, kAlongY, true},
   {"EndsShortOfThePlane", {0.25, 0.25, 1}, {0.25, 0.25, 1e-9}, kOrigin, kAlongX, kAlongY, false},
   {"StartsPastThePlane", {0.25, 0.25, -1e-9}, {0.25, 0.25, -1}, kOrigin, kAlongX, kAlongY, false},
   {"EdgeOn", {-1, 0.25, 0}, {1, 0.25, 0}, kOrigin, kAlongX, kAlongY, false},
   // A sliver whose determinant is exactly the tolerance (a unit segment, an edge of 0.00001
   // along x and one of 1 along y) misses; twice as wide it hits, from either side.
   {"DetAtTheTolerance", {2e-6, 0.5, 0.5}, {2e-6, 0.5, -0.5}, kOrigin, {0.00001, 0, 0}, kAlongY, false},
   {"DetAtMinusTheTolerance", {2e-6, 0.5, -0.5}, {2e-6, 0.5, 0.5}, kOrigin, {0.00001, 0, 0}, kAlongY, false},
   {"DetTwiceTheTolerance", {2e-6, 0.5, 0.5}, {2e-6, 0.5, -0.5}, kOrigin, {0.00002, 0, 0}, kAlongY, true},
   {"DetMinusTwiceTheTolerance", {2e-6, 0.5, -0.5}, {2e-6, 0.5, 0.5}, kOrigin, {0.00002, 0, 0}, kAlongY, true},
   {"FarFromTheOriginInDoubles", {100000.25, 100000.25, 1}, {100000.25, 100000.25, -1}, {100000, 100000, 0},
    {100001, 100000, 0}, {100000, 100001, 0}, true},
};

class RayTriangleTest : public ::testing::TestWithParam<RayCase>
{
};

TEST_P(RayTriangleTest, HitsExactlyWithinTheBoundaries)
{
   const RayCase& c = GetParam();
   EXPECT_EQ(qfRayHitsTriangle(c.start, c.end, c.v0, c.v1, c.v2), c.hit);
}

INSTANTIATE_TEST_SUITE_P(Cases, RayTriangleTest, ::testing::ValuesIn(kRayCases),
                         [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

// The segment/box test of the brute-force walk, in doubles, touching counts.
bool segmentMeetsBox(const Point3F& a, const Point3F& b, const Box3F& box)
{
   F64 enter = 0.0, leave = 1.0;
   for (U32 axis = 0; axis < 3; ++axis)
   {
      const F64 from = a[axis], delta = F64(b[axis]) - from;
      if (delta == 0.0)
      {
         if (from < box.min[axis] || from > box.max[axis])
            return false;
         continue;
      }
      F64 t0 = (box.min[axis] - from) / delta, t1 = (box.max[axis] - from) / delta;
      if (t0 > t1)
         std::swap(t0, t1);
      enter = std::max(enter, t0);
      leave = std::min(leave, t1);
      if (enter > leave)
         return false;
   }
   return true;
}

struct BoxField
{
   std::vector<Box3F> boxes;
   qfBinaryVolumePartitionTree tree;
};

// 2,000 boxes up to 2 units across (one in ten without extent) in a 100-unit cube.
void buildField(BoxField& field, std::mt19937& random)
{
   std::uniform_real_distribution<F32> position(0.0f, 98.0f), size(0.0f, 2.0f);
   field.tree.reset(Box3F(0, 0, 0, 100, 100, 100), qfBinaryVolumePartitionTree::NoAxis);
   for (U32 i = 0; i < 2000; ++i)
   {
      const Point3F min(position(random), position(random), position(random));
      const Point3F extent = i % 10 == 0 ? Point3F(0, 0, 0) : Point3F(size(random), size(random), size(random));
      field.boxes.push_back(Box3F(min, min + extent));
      field.tree.insert(i, field.boxes.back());
   }
}

TEST(PartitionTreeTest, SegmentQueriesFindEveryBoxTheSegmentMeets)
{
   std::mt19937 random(9601);
   BoxField field;
   buildField(field, random);
   std::uniform_real_distribution<F32> position(-5.0f, 105.0f), offset(-10.0f, 10.0f);
   std::vector<U32> candidates;
   for (U32 s = 0; s < 10000; ++s)
   {
      const Point3F a(position(random), position(random), position(random));
      // Short segments, long ones, and ones along an axis (parallel to the split planes).
      Point3F b = s % 3 == 0 ? Point3F(position(random), position(random), position(random))
                             : a + Point3F(offset(random), offset(random), offset(random));
      if (s % 7 == 0)
         b = Point3F(a.x, a.y, position(random));
      candidates.clear();
      field.tree.collect(a, b, candidates);
      std::sort(candidates.begin(), candidates.end());
      ASSERT_TRUE(std::adjacent_find(candidates.begin(), candidates.end()) == candidates.end())
         << "an item is returned twice for segment " << s;
      for (U32 i = 0; i < field.boxes.size(); ++i)
      {
         ASSERT_TRUE(!segmentMeetsBox(a, b, field.boxes[i]) ||
                     std::binary_search(candidates.begin(), candidates.end(), i))
            << "segment " << s << " meets box " << i << " but the tree did not return it";
      }
   }
}

TEST(PartitionTreeTest, LongSegmentsVisitFarFewerItemsThanEveryBox)
{
   std::mt19937 random(4242);
   BoxField field;
   buildField(field, random);
   std::uniform_real_distribution<F32> across(0.0f, 100.0f);
   std::vector<U32> candidates;
   size_t total = 0;
   const U32 segments = 1000;
   for (U32 s = 0; s < segments; ++s)
   {
      // From one face of the cube to the opposite one.
      const Point3F a(across(random), across(random), -1.0f), b(across(random), across(random), 101.0f);
      candidates.clear();
      field.tree.collect(a, b, candidates);
      total += candidates.size();
   }
   EXPECT_LT(total * 10, size_t(segments) * field.boxes.size());
}

TEST(PartitionTreeTest, AnExcludedAxisIsNeverSplitSoItemsAlongItStayApart)
{
   // Rods spanning the whole cube along x: with x splittable every rod straddles the root's plane
   // and every query returns all of them; with x excluded the tree separates them on y and z.
   for (const U32 excluded : {qfBinaryVolumePartitionTree::NoAxis, 0u})
   {
      qfBinaryVolumePartitionTree tree;
      tree.reset(Box3F(0, 0, 0, 100, 100, 100), excluded);
      for (U32 i = 0; i < 100; ++i)
         tree.insert(i, Box3F(0.0f, F32(i % 10) * 10.0f + 1.0f, F32(i / 10) * 10.0f + 1.0f, 100.0f,
                              F32(i % 10) * 10.0f + 2.0f, F32(i / 10) * 10.0f + 2.0f));
      std::vector<U32> candidates;
      tree.collect(Point3F(-1, 1.5f, 1.5f), Point3F(101, 1.5f, 1.5f), candidates);
      EXPECT_NE(std::find(candidates.begin(), candidates.end(), 0u), candidates.end());
      if (excluded == 0u)
      {
         EXPECT_LT(candidates.size(), 10u);
      }
      else
      {
         EXPECT_EQ(candidates.size(), 100u);
      }
   }
}

TEST(PartitionTreeTest, BoxesWithoutExtentStopAtTheDepthLimit)
{
   // A thousand faces collapsed onto one point would descend for ever through ever smaller
   // cells; they stop at the depth limit, in one chain of nodes, and a segment through the point
   // finds them all.
   qfBinaryVolumePartitionTree tree;
   tree.reset(Box3F(0, 0, 0, 100, 100, 100), qfBinaryVolumePartitionTree::NoAxis);
   const Point3F point(33.3f, 66.6f, 50.0f);
   for (U32 i = 0; i < 1000; ++i)
      tree.insert(i, Box3F(point, point));
   EXPECT_LE(tree.getNodeCount(), qfBinaryVolumePartitionTree::MaxDepth + 1);
   std::vector<U32> candidates;
   tree.collect(point - Point3F(0, 0, 10), point + Point3F(0, 0, 10), candidates);
   EXPECT_EQ(candidates.size(), 1000u);

   // A cell without extent on any axis keeps everything at the root.
   qfBinaryVolumePartitionTree flat;
   flat.reset(Box3F(point, point), qfBinaryVolumePartitionTree::NoAxis);
   flat.insert(7, Box3F(point, point));
   EXPECT_EQ(flat.getNodeCount(), 1u);
   candidates.clear();
   flat.collect(point, point, candidates);
   EXPECT_EQ(candidates, std::vector<U32>{7});
}
} // namespace
