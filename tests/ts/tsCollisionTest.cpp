// Collision queries on an instance's pose: polygons into a poly list through the node
// transforms and the list's own transform, and rays against a detail's meshes.
#include "instanceTestFixture.h"

#include "../collision/culledEmission.h"

#include "collision/concretePolyList.h"
#include "collision/rayInfo.h"
#include "math/mathKernels.h"

namespace
{
/// A concrete list that notes the scale in force while the shape adds its points.
class ScaleNotingList : public ConcretePolyList
{
public:
   U32 addPoint(const Point3F& p) override
   {
      scalesSeen.push_back(mScale);
      return ConcretePolyList::addPoint(p);
   }
   std::vector<Point3F> scalesSeen;
};

Box3F boundsOf(const Vector<Point3F>& points)
{
   Box3F box(points[0], points[0]);
   for (const Point3F& p : points)
   {
      box.min.setMin(p);
      box.max.setMax(p);
   }
   return box;
}
} // namespace

TEST_F(InstanceTest, APolyListReceivesThePoseScaledByItsOwnTransform)
{
   TSShapeInstance instance(shape("parts.dts"), false);
   ScaleNotingList list;
   const MatrixF identity(true);
   list.setTransform(&identity, Point3F(2, 2, 2));
   EXPECT_TRUE(instance.buildPolyList(&list, 0));
   EXPECT_EQ(list.mPolyList.size(), 4u * 12u);
   // The four boxes span x -3 .. 3, y -2 .. 2 and z -2 .. 5, doubled.
   const Box3F box = boundsOf(list.mVertexList);
   EXPECT_EQ(box.min, Point3F(-6, -4, -4));
   EXPECT_EQ(box.max, Point3F(6, 4, 10));
   for (const Point3F& s : list.scalesSeen)
      EXPECT_EQ(s, Point3F(1, 1, 1));
   MatrixF after;
   Point3F scale;
   list.getTransform(&after, &scale);
   EXPECT_EQ(scale, Point3F(2, 2, 2));
   // Every polygon takes the next surface key.
   EXPECT_EQ(list.mPolyList.last().surfaceId, 47u);
}

TEST_F(InstanceTest, QueriesOfDetailMinusOneOrOfHiddenObjectsFindNothing)
{
   TSShapeInstance instance(shape("parts.dts"), false);
   ConcretePolyList list;
   EXPECT_FALSE(instance.buildPolyList(&list, -1));
   EXPECT_TRUE(list.mPolyList.empty());
   RayInfo info;
   EXPECT_FALSE(instance.castRay(Point3F(-10, 0, 0), Point3F(10, 0, 0), &info, -1));

   for (TSShapeInstance::MeshObjectInstance& object : instance.mMeshObjects)
      object.visible = 0.01f;
   instance.mMeshObjects[3].visible = 0.02f;
   EXPECT_TRUE(instance.buildPolyList(&list, 0));
   EXPECT_EQ(list.mPolyList.size(), 12u);
   EXPECT_FALSE(instance.castRay(Point3F(-10, 0, 0), Point3F(10, 0, 0), &info, 0));
}

TEST_F(InstanceTest, ARayKeepsTheNearestHitWithItsPointAlongTheRayAsGiven)
{
   TSShapeInstance instance(shape("parts.dts"), false);
   RayInfo info;
   ASSERT_TRUE(instance.castRay(Point3F(-10, 0, 0), Point3F(10, 0, 0), &info, 0));
   EXPECT_FLOAT_EQ(info.t, 0.35f); // the left box's face at x = -3
   EXPECT_EQ(info.normal, Point3F(-1, 0, 0));
   EXPECT_EQ(info.point, Point3F(-10, 0, 0) + Point3F(20, 0, 0) * info.t);
   // Coming the other way the right box is nearer.
   ASSERT_TRUE(instance.castRay(Point3F(10, 0, 0), Point3F(-10, 0, 0), &info, 0));
   EXPECT_EQ(info.normal, Point3F(1, 0, 0));
   EXPECT_TRUE(instance.castRay(Point3F(-10, 0, 0), Point3F(10, 0, 0), nullptr, 0));
   EXPECT_FALSE(instance.castRay(Point3F(-10, 0, 20), Point3F(10, 0, 20), &info, 0));
}

TEST_F(InstanceTest, ARayThroughAScaledNodeGetsAUnitNormalInShapeSpace)
{
   TSShapeInstance instance(shape("parts.dts"), false);
   const S32 left = node(instance, "left");
   instance.setNodeAnimationState(left, TSShapeInstance::MaskNodeHandsOff);
   MatrixF scaled(true);
   scaled.setPosition(Point3F(-2, 0, 0));
   scaled.scale(Point3F(2, 1, 1));
   instance.mNodeTransforms[U32(left)] = scaled;
   instance.animate();
   RayInfo info;
   ASSERT_TRUE(instance.castRay(Point3F(-10, 0, 0), Point3F(10, 0, 0), &info, 0));
   EXPECT_FLOAT_EQ(info.t, 0.3f); // the doubled box reaches x = -4
   EXPECT_EQ(info.normal, Point3F(-1, 0, 0));
   EXPECT_FLOAT_EQ(info.point.x, -4.0f);
}

TEST_F(InstanceTest, ACollisionDetailAnswersRaysAndSupportPoints)
{
   TSShapeInstance instance(shape("floor.dts"), false);
   const S32 collision = instance.getShape()->findDetailByName("Collision-1");
   RayInfo info;
   ASSERT_TRUE(instance.castRay(Point3F(5, 5, 10), Point3F(5, 5, -10), &info, collision));
   EXPECT_FLOAT_EQ(info.t, 0.5f);
   EXPECT_EQ(info.normal, Point3F(0, 0, 1));
   F32 best = -1e30f;
   Point3F support;
   const S32 objectDetail = instance.getShape()->details[U32(collision)].objectDetailNum;
   TSShapeInstance::MeshObjectInstance& col = instance.mMeshObjects[1];
   EXPECT_TRUE(col.support(objectDetail, Point3F(1, 1, 1), &best, &support));
   EXPECT_EQ(support, Point3F(100, 100, 0));
   EXPECT_FALSE(col.support(objectDetail + 5, Point3F(1, 1, 1), &best, &support));
   EXPECT_FALSE(instance.mMeshObjects[0].support(objectDetail, Point3F(1, 1, 1), &best, &support));
}

// A detail's triangles beyond a query are left out, with the vertices only they use: every list
// kind answers as it does when given every triangle, over the golden shapes (a floor, a player,
// parts on nodes, skinned meshes, hulls), each detail, placed plainly, turned, scaled unevenly
// and mirrored, for queries around the shape and on its faces and vertices.
TEST_F(InstanceTest, TrianglesBeyondAQueryAreLeftOutWithEveryAnswerUnchanged)
{
   struct Placement
   {
      const char* name;
      Point3F angles;
      Point3F position;
      Point3F scale;
   };
   const Placement placements[] = {
      {"as made", Point3F(0, 0, 0), Point3F(0, 0, 0), Point3F(1, 1, 1)},
      {"turned and moved", Point3F(0.6f, -0.2f, 2.3f), Point3F(12.5f, -3.25f, 4), Point3F(1, 1, 1)},
      {"scaled unevenly", Point3F(0, 0, 0.7f), Point3F(-40, 25, 0), Point3F(2, 0.5f, 3)},
      {"mirrored", Point3F(0.1f, 0, 0), Point3F(1, 2, 3), Point3F(-1, 1, 1)},
   };
   const char* const shapes[] = {"floor.dts", "player.dts", "parts.dts", "crate.dts", "hull.dts", "skins.dts", "car.dts"};
   U32 seed = 11;
   for (const char* file : shapes)
   {
      TSShapeInstance instance(shape(file), false);
      instance.animate();
      culledEmission::Tally tally;
      for (S32 detail = 0; detail < instance.getNumDetails(); detail++)
      {
         if (instance.getShape()->details[U32(detail)].subShapeNum < 0)
            continue;
         for (const Placement& p : placements)
         {
            MatrixF transform;
            transform.set(p.angles, p.position);
            const auto emit = [&](AbstractPolyList& list) {
               list.setTransform(&transform, p.scale);
               instance.buildPolyList(&list, detail);
            };
            // The detail's own points in world space: faces of queries are laid on them.
            ConcretePolyList points;
            emit(points);
            if (points.mVertexList.empty())
               continue;
            Box3F region(points.mVertexList[0], points.mVertexList[0]);
            for (const Point3F& v : points.mVertexList)
               region.extend(v);
            const std::vector<Point3F> exact(points.mVertexList.begin(), points.mVertexList.end());
            const std::string label = std::string(file) + " detail " + std::to_string(detail) + " " + p.name;
            for (const culledEmission::Query& q : culledEmission::queriesAround(region, exact, 60, seed++))
               culledEmission::expectSameAnswers(q, emit, label, tally);
         }
      }
      EXPECT_GT(tally.clippedKept, 0u) << file;
      EXPECT_GT(tally.earlyOutFound, 0u) << file;
      EXPECT_GT(tally.sweptHits, 0u) << file;
      EXPECT_LT(tally.pointsCulled, tally.pointsWhole) << file;
   }
}
