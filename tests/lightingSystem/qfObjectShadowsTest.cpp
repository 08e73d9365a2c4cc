// The object shadows with recording shadows in place of the projected ones: which of an object's
// best lights cast, each shadow's strength (the 0.1 cut, 3 / (n + 1) for later vector lights),
// where a wheeled vehicle's shadows sit, one blended shadow with multiple shadows off, and the
// ageing of shadows and owners on a clock of the test's own, also when it goes back.
#include "../game/shadowTestFixture.h"

#include "game/vehicles/wheeledVehicle.h"
#include "lightingSystem/qfObjectShadows.h"
#include "sceneGraph/sceneGraph.h"
#include <memory>
#include <vector>

namespace
{
U32 sNow = 1000;
U32 testClock()
{
   return sNow;
}

/// What one recording shadow was asked to do.
struct Cast
{
   Point3F centre;
   Point3F direction;
   F32 strength;
};
std::vector<Cast> sCasts;
U32 sLiveShadows = 0;
U32 sCasterRenders = 0;

class RecordingShadow : public Shadow
{
public:
   RecordingShadow() { sLiveShadows++; }
   ~RecordingShadow() override { sLiveShadows--; }
   void computeRadius(const TSShapeInstance*, const Point3F&) override {}
   bool prepare(const Point3F& centre, Point3F direction, F32, const Point3F&, F32, F32, TSShapeInstance*) override
   {
      sCasts.push_back({centre, direction, Shadow::getShadowStrength()});
      mBitmapStale = true;
      return true;
   }
   S32 selectShapeDetail(TSShapeInstance*, F32, F32, S32) const override { return 0; }
   void clearBitBuffer() override {}
   void renderToBitmap(TSShapeInstance*, const MatrixF&, const Point3F&, const Point3F&) override { sCasterRenders++; }
   void uploadBitmap() override {}
   void render() override {}
};

class RecordingShadows : public qfObjectShadows
{
protected:
   Shadow* createShadow() override { return new RecordingShadow; }
};

LightRecord vectorLight(F32 grey)
{
   LightRecord light;
   light.direction.set(0, 0, -1);
   light.colour.set(grey, grey, grey, 1);
   return light;
}

LightRecord pointLight(const Point3F& position, F32 radius)
{
   LightRecord light;
   light.type = LightRecord::Point;
   light.position = position;
   light.radius = radius;
   light.colour.set(1, 1, 1, 1);
   return light;
}

/// A member of "LightSet" that registers the test's lights.
class ShadowLights : public SimObject
{
public:
   std::vector<LightRecord> records;
   LightRecord sun = vectorLight(0.7f);
   void registerLights(LightManager* manager, bool) override
   {
      for (LightRecord& record : records)
         manager->addLight(&record);
      manager->setSpecialLight(0, &sun);
   }
};

class ObjectShadowsTest : public ShadowTest
{
protected:
   void SetUp() override
   {
      ShadowTest::SetUp();
      SceneGraphWorld::create();
      qfObjectShadows::setTickClock(testClock);
      sNow = 1000;
      sCasts.clear();
      sCasterRenders = 0;
      mLights = new ShadowLights;
      ASSERT_TRUE(mLights->registerObject());
      Sim::getLightSet()->addObject(mLights);
      caster = addBox(Box3F(-1, -1, -1, 1, 1, 1), Point3F(0, 0, 3));
   }
   void TearDown() override
   {
      qfObjectShadows::setTickClock(nullptr);
      Con::setBoolVariable("$pref::LightManager::qfMultipleDynamicShadows", true);
      Con::setBoolVariable("$pref::LightManager::qfUseDynamicShadows", true);
      ShadowTest::TearDown();
      SceneGraphWorld::destroy();
   }

   /// A client box (in the client scene graph, outdoors).
   TestBox* addBox(const Box3F& box, const Point3F& position, U32 type = 1)
   {
      TestBox* object = new TestBox(box, type);
      object->makeGhost();
      MatrixF placement(true);
      placement.setPosition(position);
      object->setTransform(placement);
      EXPECT_TRUE(object->registerObject());
      mBoxes.push_back(object);
      return object;
   }

   /// The frame's lights chosen for the object, then its shadows drawn from 10 units away.
   void render(qfObjectShadows& shadows, SceneObject* object)
   {
      LightManager& manager = gClientSceneGraph->getLightManager();
      manager.registerLights(false);
      manager.selectBestLights(object, object->getWorldBox(), 10, false);
      shadows.render(object, instance, 10.0f, 0.0f, 0.0f, 0.0f, -1, true, true);
   }

   std::vector<F32> strengths() const
   {
      std::vector<F32> out;
      for (const Cast& cast : sCasts)
         out.push_back(cast.strength);
      return out;
   }

   ShadowLights* mLights = nullptr;
   TestBox* caster = nullptr;
};
} // namespace

TEST_F(ObjectShadowsTest, LaterVectorLightsCastWeakerAndFaintLightsNone)
{
   // Three vector lights of equal score, then a point light at 30 units (attenuation 1/9: it
   // passes the 0.1 cut after the factor 1.5) and one at 40 (1/16 x 1.5: it does not). The first
   // vector light is swapped with the last light, so they cast in the order: the faint point
   // light (none), vector 2, vector 3, the near point light, vector 1; each vector light after
   // the first casts with strength 3 / (shadows drawn + 1) before its colour and the 1.5.
   mLights->records = {vectorLight(0.2f), vectorLight(0.2f), vectorLight(0.2f),
                       pointLight(Point3F(0, 0, 3 + 30), 10), pointLight(Point3F(0, 40, 3), 10)};
   RecordingShadows shadows;
   render(shadows, caster);
   ASSERT_EQ(strengths().size(), 4u);
   EXPECT_FLOAT_EQ(strengths()[0], 3.0f * 0.2f * 1.5f);
   EXPECT_FLOAT_EQ(strengths()[1], 3.0f / 2.0f * 0.2f * 1.5f);
   EXPECT_NEAR(strengths()[2], 1.0f / 9.0f * 1.5f, 1e-5f);
   EXPECT_FLOAT_EQ(strengths()[3], 3.0f / 4.0f * 0.2f * 1.5f);
   // A point light's shadow points away from it.
   EXPECT_EQ(sCasts[2].direction, Point3F(0, 0, -1));
   // Every light that reached the strength test has its shadow; the faint one's stays unused.
   EXPECT_EQ(shadows.getShadowCount(), 5u);
   EXPECT_EQ(sCasterRenders, 4u);
   EXPECT_EQ(qfObjectShadows::getOwnerCount(), 1u);
}

TEST_F(ObjectShadowsTest, NothingWhenShadowsAreOffOrBelowTheNoShadowLevel)
{
   mLights->records = {vectorLight(0.5f)};
   RecordingShadows shadows;
   Con::setBoolVariable("$pref::LightManager::qfUseDynamicShadows", false);
   render(shadows, caster);
   EXPECT_TRUE(sCasts.empty());
   Con::setBoolVariable("$pref::LightManager::qfUseDynamicShadows", true);
   Shadow::setGlobalShadowDetailLevel(0.5f);
   gClientSceneGraph->getLightManager().registerLights(false);
   gClientSceneGraph->getLightManager().selectBestLights(caster, caster->getWorldBox(), 10, false);
   shadows.render(caster, instance, 10.0f, 0.0f, 0.0f, 0.6f, -1, true, true);
   EXPECT_TRUE(sCasts.empty());
   EXPECT_EQ(qfObjectShadows::getOwnerCount(), 0u);
}

TEST_F(ObjectShadowsTest, StaticObjectsCastOnlyFromDynamicPointLights)
{
   LightRecord staticLight = pointLight(Point3F(4, 0, 3), 10);
   staticLight.type = LightRecord::StaticPoint;
   staticLight.castsShadows = true;
   mLights->records = {vectorLight(0.5f), staticLight, pointLight(Point3F(-4, 0, 3), 10)};
   TestBox* scenery = addBox(Box3F(-1, -1, -1, 1, 1, 1), Point3F(0, 0, 3), LightManager::OccluderMask | 1);
   Con::setIntVariable("$pref::LightManager::qfDynamicLightingOcclusionQuality", 3);
   RecordingShadows shadows;
   render(shadows, scenery);
   ASSERT_EQ(sCasts.size(), 1u);
   EXPECT_EQ(sCasts[0].direction, Point3F(1, 0, 0));
}

TEST_F(ObjectShadowsTest, AWheeledVehiclesShadowSitsBackAlongEachLight)
{
   mLights->records = {pointLight(Point3F(-6, 0, 3), 20), pointLight(Point3F(0, 8, 3), 30)};
   RecordingShadows plain;
   render(plain, caster);
   ASSERT_EQ(sCasts.size(), 2u);
   const std::vector<Cast> plainCasts = sCasts;
   sCasts.clear();

   WheeledVehicle* vehicle = new WheeledVehicle;
   MatrixF placement(true);
   placement.setPosition(Point3F(0, 0, 3));
   vehicle->setTransform(placement);
   vehicle->setRenderTransform(placement);
   RecordingShadows shadows;
   render(shadows, vehicle);
   ASSERT_EQ(sCasts.size(), 2u);
   for (U32 i = 0; i < 2; i++)
   {
      SCOPED_TRACE(i);
      EXPECT_EQ(sCasts[i].direction, plainCasts[i].direction);
      // Each light moves its own copy of the centre: -D1 for the first, -D2 (not -D1 - D2) for the second.
      EXPECT_EQ(sCasts[i].centre, plainCasts[i].centre - plainCasts[i].direction);
   }
   delete vehicle;
}

TEST_F(ObjectShadowsTest, WithMultipleShadowsOffOneShadowBlendsTheTwoStrongestLights)
{
   Con::setBoolVariable("$pref::LightManager::qfMultipleDynamicShadows", false);
   LightRecord sideways = vectorLight(0.6f);
   sideways.direction.set(1, 0, 0);
   // Weighted, the vector light (a sixth of its score) and the nearer point light are the two
   // strongest; only the vector light casts.
   mLights->records = {sideways, pointLight(Point3F(0, 8, 3), 4), pointLight(Point3F(0, -10, 3), 2)};
   RecordingShadows shadows;
   // The direction moves a fifth of the way each 20 ms: after many steps it has settled.
   for (U32 step = 0; step < 200; step++)
   {
      sNow += 20;
      sCasts.clear();
      render(shadows, caster);
   }
   ASSERT_EQ(sCasts.size(), 1u);
   const F32 vectorWeight = F32(mLights->records[0].score) / 6.0f;
   const F32 pointWeight = F32(mLights->records[1].score);
   ASSERT_GT(pointWeight, F32(mLights->records[2].score));
   ASSERT_GT(vectorWeight, F32(mLights->records[2].score));
   const F32 u = vectorWeight / (vectorWeight + pointWeight);
   Point3F target = Point3F(1, 0, 0) * u + Point3F(0, -1, 0) * (1.0f - u);
   target.normalize();
   EXPECT_NEAR(sCasts[0].direction.x, target.x, 1e-3f);
   EXPECT_NEAR(sCasts[0].direction.y, target.y, 1e-3f);
   EXPECT_NEAR(sCasts[0].direction.z, target.z, 1e-3f);
   EXPECT_EQ(shadows.getShadowCount(), 1u);
}

TEST_F(ObjectShadowsTest, UnusedShadowsAgeOutAndOwnersGoTogether)
{
   // The passes restart at the test's clock.
   sNow = 1;
   qfObjectShadows::purgeStaleShadows();
   sNow = 1000;
   mLights->records = {pointLight(Point3F(-5, 0, 3), 20), pointLight(Point3F(5, 0, 3), 20)};
   std::vector<std::unique_ptr<RecordingShadows>> owners;
   for (int i = 0; i < 3; i++)
   {
      owners.push_back(std::make_unique<RecordingShadows>());
      render(*owners.back(), caster);
   }
   ASSERT_EQ(qfObjectShadows::getOwnerCount(), 3u);
   ASSERT_EQ(sLiveShadows, 6u);

   // The first owner goes on rendering with one light only; its other shadow grows stale.
   mLights->records.resize(1);
   sNow = 5000;
   render(*owners[0], caster);
   sNow = 5100; // nothing is 6 s old yet
   qfObjectShadows::purgeStaleShadows();
   EXPECT_EQ(sLiveShadows, 6u);
   sNow = 6000; // within 2 s of the last pass: no pass
   qfObjectShadows::purgeStaleShadows();
   sNow = 7100; // the other two owners and the first one's second shadow were last used 6.1 s ago
   qfObjectShadows::purgeStaleShadows();
   EXPECT_EQ(qfObjectShadows::getOwnerCount(), 1u);
   EXPECT_EQ(owners[0]->getShadowCount(), 1u);
   EXPECT_EQ(sLiveShadows, 1u);

   // A clock that goes back starts the passes again and ages nothing by stamps in the future.
   sNow = 500;
   qfObjectShadows::purgeStaleShadows();
   EXPECT_EQ(sLiveShadows, 1u);
   sNow = 2600;
   qfObjectShadows::purgeStaleShadows();
   EXPECT_EQ(sLiveShadows, 1u);
   EXPECT_EQ(qfObjectShadows::getOwnerCount(), 1u);
   sNow = 2600 + 6000;
   qfObjectShadows::purgeStaleShadows();
   EXPECT_EQ(qfObjectShadows::getOwnerCount(), 0u);
   EXPECT_EQ(sLiveShadows, 0u);
}
