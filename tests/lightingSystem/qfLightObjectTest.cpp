// Light objects and the mission lighting filter in one program with a local client: the
// datablock's wire form and what it refuses, the record a light hands the manager for each
// kind of frame, the mount followed on the client within a tick, a static light linked to a
// shape and bound once, the filter's tint and its zone choice, and what the client's filters are.
#include "../game/shapeWorldTest.h"
#include "core/bitStream.h"
#include "game/tsStatic.h"
#include "ts/tsShape.h"
#include "lightingSystem/qfLightObject.h"
#include "lightingSystem/qfLightingModel.h"
#include "lightingSystem/qfMissionLightingFilter.h"
#include "sceneGraph/sceneGraph.h"
#include <cmath>
#include <vector>

namespace
{
U32 sNow = 1000;
U32 testClock()
{
   return sNow;
}

class LightObjectTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      SceneGraphWorld::create();
      LightManager::initPrefs();
      qfLightingModelManager::registerModels();
      fxLight::setTickClock(testClock);
   }
   void TearDown() override
   {
      fxLight::setTickClock(nullptr);
      ShapeWorldTest::TearDown();
      SceneGraphWorld::destroy();
   }

   template <class T> static T* named(const char* name)
   {
      return dynamic_cast<T*>(Sim::findObject(name));
   }

   /// The records a light hands a fresh manager for one kind of frame.
   static std::vector<LightRecord> registered(qfLightObject* light, bool lightingScene)
   {
      LightManager manager;
      light->registerLights(&manager, lightingScene);
      std::vector<LightRecord> out;
      for (LightRecord* record : manager.getLights())
         out.push_back(*record);
      return out;
   }

   /// The datablock through its wire form into a fresh one.
   static bool roundTrip(qfLightObjectData* data, qfLightObjectData& into, char error[256])
   {
      U8 buffer[4096];
      BitStream out(buffer, sizeof(buffer));
      data->packData(&out);
      BitStream in(buffer, out.getPosition());
      into.unpackData(&in);
      return into.preload(false, error);
   }
};
} // namespace

TEST_F(LightObjectTest, TheDatablockTravelsWholeAndRefusesWhatIsNotFinite)
{
   run("datablock qfLightObjectData(Lamp) { StaticLight = true; SpotLight = true; SpotAngle = 35;"
       "AdvancedLightingModel = false; EffectsDTSObjects = false; LocalAmbientAmount = 0.25;"
       "LightingModelName = \"Near Linear\"; UseNormals = false; MountPoint = 3; MountPosition = \"1 2 3\";"
       "emitterEffectName = \"sparks\"; DoubleSidedAmbient = true; };");
   qfLightObjectData* lamp = named<qfLightObjectData>("Lamp");
   ASSERT_NE(lamp, nullptr);
   qfLightObjectData copy;
   char error[256] = "";
   ASSERT_TRUE(roundTrip(lamp, copy, error)) << error;
   EXPECT_TRUE(copy.staticLight && copy.spotLight && copy.doubleSidedAmbient);
   EXPECT_FALSE(copy.advancedLightingModel || copy.effectsDTSObjects || copy.useNormals);
   EXPECT_EQ(copy.spotAngle, 35.0f);
   EXPECT_EQ(copy.localAmbientAmount, 0.25f);
   EXPECT_STREQ(copy.lightingModelName, "Near Linear");
   EXPECT_EQ(copy.mountPoint, 3);
   EXPECT_EQ(copy.mountTransform.getPosition(), Point3F(1, 2, 3));
   EXPECT_STREQ(copy.emitterEffectName, "sparks");
   // The per-effect copy takes every field.
   const qfLightObjectData clone(*lamp, true);
   EXPECT_EQ(clone.spotAngle, 35.0f);
   EXPECT_STREQ(clone.lightingModelName, "Near Linear");

   // Script that sets a field unusable: the field refuses the value where it is set, with its
   // reason, and keeps its value; the datablock is added with it.
   // (A number beyond the float range is infinite.)
   EXPECT_EQ(eval("isObject(new qfLightObjectData(Bad) { SpotAngle = \"1e39\"; })"), "1");
   EXPECT_TRUE(logContains("potAngle: \"1e39\" is not finite; the field keeps its value"));
   EXPECT_EQ(named<qfLightObjectData>("Bad")->spotAngle, qfLightObjectData().spotAngle);
   EXPECT_EQ(eval("isObject(new qfLightObjectData(Dark) { Colour = \"-1e39 0 0 1\"; })"), "1");
   EXPECT_TRUE(logContains("olour: \"-1e39 0 0 1\" is not finite; the field keeps its value"));
   EXPECT_EQ(named<qfLightObjectData>("Dark")->colour, qfLightObjectData().colour);

   // A peer that sends a value that is not finite fails the client's preload at that field; one
   // that stops early fails it as an invalid packet.
   struct Received
   {
      F32 spotAngle;
      bool truncated;
      const char* error;
   };
   for (const Received& c : {Received{std::nanf(""), false, "qfLightObjectData()::preload: the field SpotAngle is not finite"},
                             Received{30.0f, true, "Invalid packet qfLightObjectData::unpackData()"}})
   {
      U8 buffer[4096];
      BitStream out(buffer, sizeof(buffer));
      lamp->fxLightData::packData(&out);
      out.write(U8(0));
      out.write(U8(1));
      out.write(c.spotAngle);
      if (!c.truncated)
      {
         for (int i = 0; i < 5; i++)
            out.write(U8(1));
         out.write(0.0f);
         out.write(U8(0));
         out.write(U8(0));
         out.writeString("");
         out.write(U8(1));
         out.write(S32(0));
         out.writeAffineTransform(MatrixF(true));
         out.writeString("");
      }
      BitStream in(buffer, out.getPosition());
      qfLightObjectData hostile;
      hostile.unpackData(&in);
      EXPECT_FALSE(hostile.preload(false, error)) << c.truncated;
      EXPECT_STREQ(error, c.error);
   }
}

TEST_F(LightObjectTest, EachKindOfLightRegistersForItsKindOfFrame)
{
   run("datablock qfLightObjectData(Dynamic) { Colour = \"1 0.5 0 1\"; Radius = 4; };"
       "datablock qfLightObjectData(StaticOnly) { StaticLight = true; EffectsDTSObjects = false; };"
       "datablock qfLightObjectData(StaticBoth) { StaticLight = true; SpotLight = true; SpotAngle = 30;"
       "  AnimBrightness = true; BrightnessKeys = \"AZ\"; };"
       "datablock qfLightObjectData(Black) { Colour = \"0 0 0 1\"; };"
       "new qfLightObject(D) { dataBlock = Dynamic; position = \"1 2 3\"; scale = \"2 1 1\"; };"
       "new qfLightObject(S) { dataBlock = StaticOnly; };"
       "new qfUniversalStaticLight(B) { dataBlock = StaticBoth; rotation = \"1 0 0 180\"; position = \"0 0 9\"; };"
       "new qfLightObject(K) { dataBlock = Black; };");
   qfLightObject* dynamic = named<qfLightObject>("D");
   ASSERT_NE(dynamic, nullptr);
   std::vector<LightRecord> frame = registered(dynamic, false);
   ASSERT_EQ(frame.size(), 1u);
   EXPECT_EQ(frame[0].type, S32(LightRecord::Point));
   EXPECT_EQ(frame[0].position, Point3F(1, 2, 3));
   EXPECT_EQ(frame[0].radius, 8.0f); // the radius times the object's x scale
   EXPECT_EQ(frame[0].colour, ColorF(1, 0.5f, 0, 1));
   EXPECT_STREQ(frame[0].lightingModelName, "QF - Original Advanced (Glowmere)");
   EXPECT_TRUE(registered(dynamic, true).empty());

   // A static light without EffectsDTSObjects is for the scene lighting pass only.
   qfLightObject* staticOnly = named<qfLightObject>("S");
   EXPECT_TRUE(registered(staticOnly, false).empty());
   ASSERT_EQ(registered(staticOnly, true).size(), 1u);
   EXPECT_EQ(registered(staticOnly, true)[0].type, S32(LightRecord::StaticPoint));

   // Both: a static cone along the object's +Z axis (turned to point down), its plane through
   // the light facing along the axis; the scene lighting pass lights it unanimated.
   qfLightObject* both = named<qfLightObject>("B");
   ASSERT_NE(both, nullptr);
   sNow = 1000;
   both->resetAnimation();
   sNow = 1000 + 2500;
   frame = registered(both, true);
   ASSERT_EQ(frame.size(), 1u);
   EXPECT_EQ(frame[0].type, S32(LightRecord::StaticSpot));
   EXPECT_EQ(frame[0].spotAngle, 30.0f);
   EXPECT_NEAR(frame[0].direction.z, 1.0f, 1e-5f);
   EXPECT_NEAR(frame[0].spotPlane.z, -1.0f, 1e-5f);
   EXPECT_NEAR(frame[0].spotPlane.distToPlane(Point3F(0, 0, 0)), 9.0f, 1e-4f);
   EXPECT_EQ(frame[0].colour, ColorF(1, 1, 1, 1)); // brightness unanimated
   EXPECT_EQ(eval("StaticBoth.AnimBrightness"), "1");
   // The pass advanced no animation clock; a frame later the brightness has moved from A.
   sNow += 2500;
   frame = registered(both, false);
   ASSERT_EQ(frame.size(), 1u);
   EXPECT_GT(frame[0].colour.red, 0.0f);
   EXPECT_LT(frame[0].colour.red, 1.0f);

   // A light whose colour is black registers nothing at all.
   EXPECT_TRUE(registered(named<qfLightObject>("K"), false).empty());
}

TEST_F(LightObjectTest, TheClientsLightFollowsItsMountWithinOneTickAndStopsWhenDetached)
{
   // The carrier: a game object whose every move reaches the client.
   run("datablock qfLightObjectData(Lamp) { Radius = 5; };"
       "datablock qfMissionLightingFilterData(Plain) { LightingIntensity = 1; };"
       "new qfLightObject(L) { dataBlock = Lamp; position = \"0 0 5\"; };"
       "new qfMissionLightingFilter(Carrier) { dataBlock = Plain; position = \"10 0 0\"; };");
   connectLocally();
   exchange(4);
   qfLightObject* light = ghostOf<qfLightObject>(named<qfLightObject>("L"));
   ASSERT_NE(light, nullptr);
   EXPECT_FALSE(light->isMounted());

   run("L.attachToObject(Carrier); Carrier.setTransform(\"20 0 0 1 0 0 0\");");
   EXPECT_EQ(named<qfLightObject>("L")->getProcessAfter(), named<GameBase>("Carrier"));
   exchange(2);
   ASSERT_TRUE(light->isMounted());
   gClientProcessList.advanceClientTime(ProcessList::TickMs);
   EXPECT_EQ(light->getPosition(), Point3F(20, 0, 0));

   run("L.detachFromObject(); Carrier.setTransform(\"30 0 0 1 0 0 0\");");
   exchange(2);
   EXPECT_FALSE(light->isMounted());
   gClientProcessList.advanceClientTime(ProcessList::TickMs);
   EXPECT_EQ(light->getPosition(), Point3F(20, 0, 0));
   // Attaching to something that is not a game object does nothing.
   run("new SimObject(Plain); L.attachToObject(Plain);");
   EXPECT_EQ(named<qfLightObject>("L")->getProcessAfter(), nullptr);
}

TEST_F(LightObjectTest, AStaticLightLinkedToAShapeIsBoundOnceAndWeighsSix)
{
   ResourceManager->registerExtension(".dts", TSShape::createFromStream);
   copyShape("crate.dts");
   run("datablock qfLightObjectData(Lamp) { StaticLight = true; CastsShadows = false; };"
       "datablock qfLightObjectData(Hidden) { StaticLight = true; CastsShadows = false; EffectsDTSObjects = false; };"
       "new qfLightObject(L) { dataBlock = Lamp; position = \"0 0 4\"; };"
       "new qfLightObject(H) { dataBlock = Hidden; position = \"0 0 6\"; };"
       "new TSStatic(Crate) { shapeName = \"" + at("crate.dts") + "\"; lightGroupName = \"L\"; };");
   connectLocally();
   exchange(6);
   qfLightObject* light = ghostOf<qfLightObject>(named<qfLightObject>("L"));
   qfLightObject* hidden = ghostOf<qfLightObject>(named<qfLightObject>("H"));
   TSStatic* crate = ghostOf<TSStatic>(named<TSStatic>("Crate"));
   ASSERT_TRUE(light && hidden && crate);
   ASSERT_EQ(crate->getLightGhostIndices().size(), 1u);

   LightManager& manager = gClientSceneGraph->getLightManager();
   manager.registerLights(false);
   // Registered (EffectsDTSObjects) and linked: one candidate, weighted as linked.
   ASSERT_EQ(manager.getLights().size(), 1u);
   manager.setupObjectLights(crate);
   U32 bound = 0;
   for (LightRecord* record : manager.getBestLights())
   {
      bound += record == &light->getLightRecord();
      // The light that is for the scene lighting pass only never reaches an object.
      EXPECT_NE(record, &hidden->getLightRecord());
   }
   EXPECT_EQ(bound, 1u);
   LightRecord& record = light->getLightRecord();
   qfLightingModel* model = qfLightingModelManager::getModel(record.lightingModelName);
   model->setLight(&record);
   const F32 intensity = model->getIntensity(&record, crate->getWorldBox().getCenter());
   model->reset();
   EXPECT_EQ(record.score, S32(6.0f * (0.3333f * 3.0f * intensity) * 1024.0f));
   // Linked to that object only: the reset clears it.
   manager.resetGLLights();
   EXPECT_FALSE(record.linkedToObject);
}

TEST_F(LightObjectTest, TheCinematicFilterShiftsLightsBrighterThanTheReferenceTowardsBlue)
{
   qfMissionLightingFilterData data;
   data.cinematicFilter = true;
   ColorF colour(1, 1, 1, 1);
   ColorF ambient(0.3f, 0.3f, 0.3f, 1);
   qfMissionLightingFilter::filter(data, colour, ambient);
   // s = 3 + 0.9 - 3 = 0.9, a quarter of it 0.225; t = 0.0225.
   EXPECT_FLOAT_EQ(ambient.red, 0.3f * 0.9775f);
   EXPECT_FLOAT_EQ(ambient.green, 0.3f * 0.98875f);
   EXPECT_FLOAT_EQ(ambient.blue, 0.3f * 1.0225f);
   EXPECT_EQ(ambient.alpha, 1.0f);
   EXPECT_FLOAT_EQ(colour.red, 0.9775f);
   EXPECT_EQ(colour.blue, 1.0f); // clamped
   // Dimmer than the reference: redder, the shift not quartered.
   ColorF dim(0.2f, 0.2f, 0.2f, 1);
   ColorF none(0, 0, 0, 1);
   qfMissionLightingFilter::filter(data, dim, none);
   EXPECT_FLOAT_EQ(dim.red, 0.2f * (1.0f + 0.24f));
   EXPECT_FLOAT_EQ(dim.blue, 0.2f * (1.0f - 0.24f));
   // Without the cinematic shift: intensity times the filter colour, clamped.
   data.cinematicFilter = false;
   data.lightingIntensity = 2.0f;
   data.lightingFilter.set(1, 0.5f, 0.25f, 1);
   ColorF plain(0.75f, 0.5f, 0.5f, 1);
   ColorF plainAmbient(0.1f, 0.1f, 0.1f, 0.5f);
   qfMissionLightingFilter::filter(data, plain, plainAmbient);
   EXPECT_EQ(plain, ColorF(1, 0.5f, 0.25f, 1));
   EXPECT_EQ(plainAmbient, ColorF(0.2f, 0.1f, 0.05f, 1));
   // Finite but extreme values overflow the products (inf x 0, inf - inf): every channel still
   // ends within 0..1, never NaN.
   data.cinematicFilter = true;
   data.lightingIntensity = 3e38f;
   data.lightingFilter.set(1e38f, 0, 1, 1);
   data.cinematicFilterReferenceIntensity = 3e38f;
   data.cinematicFilterAmount = 3e38f;
   ColorF extreme(1, 0.5f, 0, 1);
   ColorF extremeAmbient(0, 0.3f, 0.3f, 1);
   qfMissionLightingFilter::filter(data, extreme, extremeAmbient);
   for (const F32 channel : {extreme.red, extreme.green, extreme.blue, extreme.alpha, extremeAmbient.red,
                             extremeAmbient.green, extremeAmbient.blue, extremeAmbient.alpha})
   {
      EXPECT_GE(channel, 0.0f);
      EXPECT_LE(channel, 1.0f);
   }
}

TEST_F(LightObjectTest, FiltersAreClientObjectsAndTheFirstOfTheLightsZoneApplies)
{
   run("datablock qfMissionLightingFilterData(Half) { LightingIntensity = 0.5; };"
       "datablock qfMissionLightingFilterData(Red) { LightingFilter = \"1 0 0 1\"; };"
       "new qfMissionLightingFilter(First) { dataBlock = Half; };"
       "new qfMissionLightingFilter(Second) { dataBlock = Red; };");
   EXPECT_EQ(Sim::getqfMissionLightingFilterSet()->size(), 0u);
   connectLocally();
   exchange(4);
   SimSet* filters = Sim::getqfMissionLightingFilterSet();
   ASSERT_EQ(filters->size(), 2u);
   for (U32 i = 0; i < filters->size(); i++)
      EXPECT_TRUE(static_cast<qfMissionLightingFilter*>(filters->at(i))->isClientObject());
   const qfMissionLightingFilter* first = static_cast<qfMissionLightingFilter*>(filters->at(0));
   ASSERT_EQ(first->getZone(), 0);
   // The sun and every outdoor light take the first filter of zone 0 ...
   ColorF colour(1, 1, 1, 1), ambient(0.5f, 0.5f, 0.5f, 1);
   qfMissionLightingFilter::applyToLight(colour, ambient, 0);
   const bool firstIsHalf = first->getFilterData()->lightingIntensity == 0.5f;
   EXPECT_EQ(colour, firstIsHalf ? ColorF(0.5f, 0.5f, 0.5f, 0.5f) : ColorF(1, 0, 0, 1));
   // ... and a light of a zone without a filter the last one seen in zone 0.
   colour.set(1, 1, 1, 1);
   qfMissionLightingFilter::applyToLight(colour, ambient, 7);
   EXPECT_EQ(colour, firstIsHalf ? ColorF(1, 0, 0, 1) : ColorF(0.5f, 0.5f, 0.5f, 0.5f));
}
