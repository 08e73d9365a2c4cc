// The light effect's datablock and object: the server's adjustments before sending, the record
// that reaches a remote client (colours without alpha), crafted light types, and the record the
// client light hands the light manager (orientation, fade, enable), which only a program with a
// connection to a server can make.
#include "kitTest.h"

#include "lightingSystem/lightManager.h"
#include "math/mMathFn.h"
#include "zph/zphLight.h"

#include <string>

namespace
{
class LightTest : public KitTest
{
protected:
   static zphLightData* lightData(const char* name)
   {
      return dynamic_cast<zphLightData*>(Sim::findObject(name));
   }

   /// The datablock as a remote client holds it: read from its network form, then preloaded.
   static bool arrive(zphLightData* data, zphLightData& arrived)
   {
      std::vector<U8> bytes(1024);
      BitStream out(bytes.data(), S32(bytes.size()));
      data->packData(&out);
      BitStream in(bytes.data(), S32(bytes.size()));
      arrived.unpackData(&in);
      char error[256] = "";
      return arrived.preload(false, error);
   }

   /// A registered client light of the datablock (the local game gives the connection).
   zphLight* clientLight(const char* data)
   {
      connectLocally();
      zphLight* light = new zphLight;
      light->setDataBlock(lightData(data));
      EXPECT_TRUE(light->registerObject());
      return light;
   }

   static const LightRecord* registered(zphLight* light, LightManager& manager)
   {
      light->registerLights(&manager, false);
      return manager.getLights().empty() ? nullptr : manager.getLights().last();
   }
};

TEST_F(LightTest, ALegacyColourIsHalvedOnTheServerAndArrivesWithoutItsAlpha)
{
   run("datablock zphLightData(Glow) { color = \"0.5 1 1 0.5\"; ambientColor = \"0.2 0.4 0.6 0.3\";"
       " madeForLegacyLighting = true; radius = 7; type = Spot; qfSpotAngle = 30; qfCastsShadows = true;"
       " qfUseNormals = false; direction = \"0 1 0\"; };");
   EXPECT_EQ(eval("Glow.color"), "0.25 0.5 0.5 0.5");
   zphLightData arrived;
   ASSERT_TRUE(arrive(lightData("Glow"), arrived));
   const LightRecord& light = arrived.light;
   EXPECT_EQ(light.colour, ColorF(0.25f, 0.5f, 0.5f, 1.0f));
   EXPECT_EQ(light.ambient, ColorF(0.2f, 0.4f, 0.6f, 1.0f));
   EXPECT_EQ(light.type, S32(LightRecord::Spot));
   EXPECT_EQ(light.direction, Point3F(0, 1, 0));
   EXPECT_EQ(light.radius, 7.0f);
   EXPECT_EQ(light.spotAngle, 30.0f);
   EXPECT_TRUE(light.castsShadows);
   EXPECT_FALSE(light.useNormals);
   // The client does not halve again.
   EXPECT_FALSE(arrived.madeForLegacyLighting);
}

TEST_F(LightTest, TheServerMapsAShortLightingModelNameAndKeepsAnyOther)
{
   run("datablock zphLightData(ShortName) { qfLightingModelName = \"Inverse Square\"; };"
       "datablock zphLightData(OwnName) { qfLightingModelName = \"Quarry Model\"; };"
       "datablock zphLightData(Unnamed) { radius = 1; };");
   EXPECT_EQ(eval("ShortName.qfLightingModelName"), "QF - Inverse Square (Glowmere)");
   EXPECT_EQ(eval("OwnName.qfLightingModelName"), "Quarry Model");
   EXPECT_EQ(eval("Unnamed.qfLightingModelName"), "QF - Near Linear (Glowmere)");
   EXPECT_EQ(eval("Unnamed.type"), "Point");
}

TEST_F(LightTest, ACraftedTypeBeyondTheSixMarksTheDatablockBad)
{
   run("datablock zphLightData(Glow) { type = QFStaticSpot; };");
   zphLightData kept;
   ASSERT_TRUE(arrive(lightData("Glow"), kept));
   EXPECT_EQ(kept.light.type, S32(LightRecord::StaticSpot));
   for (S32 type : {6, 7})
   {
      // A sender that writes what three bits hold beyond the six types.
      zphLightData crafted;
      crafted.light.type = type;
      zphLightData arrived;
      EXPECT_FALSE(arrive(&crafted, arrived)) << type;
   }
}

TEST_F(LightTest, ALightNeedsAConnectionToAServer)
{
   run("datablock zphLightData(Glow) { radius = 1; };");
   EXPECT_EQ(eval("new zphLight() { dataBlock = Glow; }"), "0");
}

TEST_F(LightTest, ASpotFollowsTheObjectAPointIgnoresItAndAFadeScalesBothColours)
{
   run("datablock zphLightData(Cone) { type = Spot; direction = \"0 0 2\"; color = \"1 0.5 0 1\";"
       " ambientColor = \"0.2 0.2 0.2 1\"; };"
       "datablock zphLightData(Bulb) { type = Point; direction = \"0 0 1\"; color = \"1 1 1 1\"; };");
   zphLight* cone = clientLight("Cone");
   ASSERT_NE(cone, nullptr);
   const SimObjectId coneId = cone->getId();
   const MatrixF turned(Point3F(mDegToRad(90.0f), 0, 0), Point3F(1, 2, 3));
   cone->setTransform(turned);
   cone->setRenderTransform(turned);
   LightManager manager;
   const LightRecord* record = registered(cone, manager);
   ASSERT_NE(record, nullptr);
   EXPECT_EQ(record->position, Point3F(1, 2, 3));
   // The direction (normalised) turned with the object onto +y, then reversed.
   EXPECT_NEAR(record->direction.x, 0.0f, 1e-6f);
   EXPECT_NEAR(record->direction.y, -1.0f, 1e-6f);
   EXPECT_NEAR(record->direction.z, 0.0f, 1e-6f);
   EXPECT_EQ(record->colour, ColorF(1, 0.5f, 0, 1));

   cone->setFade(0.0f);
   record = registered(cone, manager);
   ASSERT_NE(record, nullptr);
   EXPECT_EQ(record->colour, ColorF(0, 0, 0, 0));
   EXPECT_EQ(record->ambient, ColorF(0, 0, 0, 0));

   zphLight* bulb = new zphLight;
   bulb->setDataBlock(lightData("Bulb"));
   ASSERT_TRUE(bulb->registerObject());
   bulb->setTransform(turned);
   bulb->setRenderTransform(turned);
   bulb->setLiveColor(ColorF(0, 1, 0, 1));
   record = registered(bulb, manager);
   ASSERT_NE(record, nullptr);
   EXPECT_EQ(record->direction, Point3F(0, 0, 1));
   EXPECT_EQ(record->colour, ColorF(0, 1, 0, 1));

   LightManager offManager;
   bulb->setEnabled(false);
   EXPECT_EQ(registered(bulb, offManager), nullptr);
   // The lights belong to the connection and go with it.
   closeLocalGame(mClient, mServer);
   EXPECT_EQ(Sim::findObject(coneId), nullptr);
}
} // namespace
