// What the terrain asks of the light manager: the best lights for a block around the camera
// (scored by nearness within their reach, at most the count asked for) and the sun as special
// light 0, which every frame's registration empties again.
#include "../console/simTestFixture.h"
#include "lightingSystem/lightManager.h"
#include "sim/sceneObject.h"
#include <vector>

namespace
{
/// A member of "LightSet" that registers its records, and the sun when it has one.
class TerrainLitObject : public SimObject
{
public:
   std::vector<LightRecord> records;
   LightRecord* sun = nullptr;

   void registerLights(LightManager* manager, bool lightingScene) override
   {
      for (LightRecord& record : records)
         manager->addLight(&record);
      if (sun && !lightingScene)
         manager->setSpecialLight(0, sun);
   }
};

LightRecord lightAt(const Point3F& position, F32 radius)
{
   LightRecord light;
   light.type = LightRecord::PointLight;
   light.position = position;
   light.radius = radius;
   return light;
}

class TerrainLightsTest : public SimTest
{
protected:
   TerrainLitObject* addLitObject()
   {
      TerrainLitObject* object = new TerrainLitObject;
      EXPECT_TRUE(object->registerObject());
      Sim::getLightSet()->addObject(object);
      return object;
   }
};
} // namespace

// Around a camera at the origin with a reach of 100: the lights nearest the centre within their
// reach first (equal scores in the order they came), none that falls short, at most the count.
TEST_F(TerrainLightsTest, TheNearestLightsWithinReachComeFirst)
{
   TerrainLitObject* lights = addLitObject();
   lights->records = {lightAt(Point3F(150, 0, 0), 10), lightAt(Point3F(10, 0, 0), 10),
                      lightAt(Point3F(0, 400, 0), 10), lightAt(Point3F(-10, 0, 0), 10),
                      lightAt(Point3F(0, 0, 60), 10)};
   LightManager manager;
   manager.registerLights(false);
   SceneObject terrain;
   manager.setupTerrainLights(&terrain, Point3F(0, 0, 0), 100, 31);
   const Vector<LightRecord*>& best = manager.getBestLights();
   ASSERT_EQ(best.size(), 4u);
   EXPECT_EQ(best[0], &lights->records[1]);
   EXPECT_EQ(best[1], &lights->records[3]);
   EXPECT_EQ(best[2], &lights->records[4]);
   EXPECT_EQ(best[3], &lights->records[0]);

   manager.setupTerrainLights(&terrain, Point3F(0, 0, 0), 100, 2);
   ASSERT_EQ(manager.getBestLights().size(), 2u);
   EXPECT_EQ(manager.getBestLights()[1], &lights->records[3]);
}

// Without a sun the special light is the default record, a black vector light; the sun's owner
// fills the slot for the frame, and a frame without it, or one lighting the scene, empties it.
TEST_F(TerrainLightsTest, TheSunIsSpecialLight0ForTheFrame)
{
   LightManager manager;
   EXPECT_EQ(manager.getSpecialLight(0).type, S32(LightRecord::VectorLight));
   EXPECT_EQ(manager.getSpecialLight(0).color, ColorF(0, 0, 0, 1));

   TerrainLitObject* owner = addLitObject();
   LightRecord sun;
   sun.direction.set(0.5f, 0.5f, -0.5f);
   sun.color.set(0.8f, 0.8f, 0.8f, 1);
   owner->sun = &sun;
   manager.registerLights(false);
   EXPECT_EQ(&manager.getSpecialLight(0), &sun);
   EXPECT_NE(&manager.getSpecialLight(1), &sun);

   manager.registerLights(true);
   EXPECT_NE(&manager.getSpecialLight(0), &sun);
   owner->sun = nullptr;
   manager.registerLights(false);
   EXPECT_EQ(manager.getSpecialLight(0).color, ColorF(0, 0, 0, 1));
}
