// The placed interior as a zone manager, without a window: its inside zones are scene zones from
// its range start on, points and boxes inside map into them, an object in a room that no portal
// path shows the camera is not put in scope (while one the camera can see is), and the
// dynamic-light cache keeps a light's surfaces only while the light, the detail level and the
// placement stay the same.
#include "interiorGhostFixture.h"

#include "../sim/testBox.h"
#include "lightingSystem/lightManager.h"

#include <algorithm>

using namespace interiorTest;

namespace
{
class InteriorZoneManagerTest : public InteriorGhostTest
{
protected:
   /// A ghostable box on the server with the object box given, filed in its zones.
   TestBox* boxAt(const Box3F& box)
   {
      TestBox* object = new TestBox(box);
      object->setNetFlags(object->getNetFlags() | NetObject::Ghostable);
      object->setTransform(MatrixF(true));
      EXPECT_TRUE(object->registerObject());
      mObjects.push_back(object);
      return object;
   }
};

/// What scopeScene offers.
struct ScopeRecorder : SceneScopeSink
{
   std::vector<NetObject*> offered;
   void objectInScope(NetObject* object) override { offered.push_back(object); }
   bool has(NetObject* object) const { return std::find(offered.begin(), offered.end(), object) != offered.end(); }
};
} // namespace

TEST_F(InteriorZoneManagerTest, InsideZonesAreSceneZonesFromTheRangeStart)
{
   useFixture("portalChain");
   InteriorInstance* chain = place("portalChain", Point3F(0, 100, 0));
   const S32 start = chain->getFirstZone();
   ASSERT_GT(start, 0);
   EXPECT_EQ(gServerSceneGraph->getZoneManagers().last().numZones, 4u); // zones 1 to 4
   EXPECT_EQ(chain->getPointZone(Point3F(0, 100 - 6, 2)), U32(start));
   EXPECT_EQ(chain->getPointZone(Point3F(0, 100 + 20, 2)), U32(start + 3));
   EXPECT_EQ(chain->getPointZone(Point3F(80, 100, 2)), 0u); // outside the walls' reach

   // A box in the second room is filed there; one across the first wall in both rooms.
   TestBox* inside = boxAt(Box3F(-1, 103, 1, 1, 105, 2));
   ASSERT_EQ(inside->getZoneCount(), 1);
   EXPECT_EQ(inside->getZoneRefs()->zone, start + 1);
   TestBox* across = boxAt(Box3F(-1, 99, 1, 1, 101, 2));
   EXPECT_EQ(across->getZoneCount(), 2);
}

TEST_F(InteriorZoneManagerTest, WhatNoPortalShowsTheCameraIsNotInScope)
{
   // The first wall's hole is at x -1..1, the second's at x 2..3: from x = 3 in the first room
   // the third room cannot be seen, from x = 0 it can.
   useFixture("portalHidden");
   InteriorInstance* rooms = place("portalHidden");
   const S32 start = rooms->getFirstZone();
   TestBox* second = boxAt(Box3F(-1, 3, 1, 1, 4, 2));
   TestBox* third = boxAt(Box3F(-1, 11, 1, 1, 12, 2));
   ASSERT_EQ(third->getZoneRefs()->zone, start + 2);

   ScopeRecorder hidden;
   gServerSceneGraph->scopeScene(Point3F(3, -6, 2), 1000, hidden);
   EXPECT_TRUE(hidden.has(second));
   EXPECT_FALSE(hidden.has(third));
   ScopeRecorder seen;
   gServerSceneGraph->scopeScene(Point3F(0, -6, 2), 1000, seen);
   EXPECT_TRUE(seen.has(second));
   EXPECT_TRUE(seen.has(third));
}

TEST_F(InteriorZoneManagerTest, ALightsCachedSurfacesHoldOnlyWhileNothingChanges)
{
   InteriorInstance* ghost = placeGhost("slab");
   ASSERT_NE(ghost, nullptr);
   const Interior* detail = ghost->getDetailInterior(0);
   LightRecord light;
   light.type = LightRecord::Point;
   light.position.set(0, 0, 1);

   InteriorInstance::LightCacheNode& node = ghost->findLightCacheNode(detail, light);
   EXPECT_FALSE(node.valid);
   node.valid = true;
   node.surfaces.push_back(5);
   EXPECT_TRUE(ghost->findLightCacheNode(detail, light).valid);
   EXPECT_EQ(&ghost->findLightCacheNode(detail, light), &node);

   // Every field the surfaces depend on, and a detail level of its own, make the list stale.
   struct Change
   {
      const char* name;
      void (*apply)(LightRecord&);
   };
   const Change changes[] = {
      {"position", [](LightRecord& l) { l.position.x += 0.5f; }},
      {"radius", [](LightRecord& l) { l.radius = 3; }},
      {"zones", [](LightRecord& l) { l.diffuseRestrictZone = true; }},
      {"colour", [](LightRecord& l) { l.colour.green = 0.5f; }},
   };
   for (const Change& change : changes)
   {
      SCOPED_TRACE(change.name);
      ghost->findLightCacheNode(detail, light).valid = true;
      change.apply(light);
      InteriorInstance::LightCacheNode& stale = ghost->findLightCacheNode(detail, light);
      EXPECT_FALSE(stale.valid);
      EXPECT_TRUE(stale.surfaces.empty());
   }
   ghost->findLightCacheNode(detail, light).valid = true;
   EXPECT_FALSE(ghost->findLightCacheNode(nullptr, light).valid);

   // So does a move of the instance.
   ghost->findLightCacheNode(detail, light).valid = true;
   MatrixF moved(true);
   moved.setPosition(Point3F(1, 0, 0));
   ghost->setTransform(moved);
   EXPECT_FALSE(ghost->findLightCacheNode(detail, light).valid);
}
