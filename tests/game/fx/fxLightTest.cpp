// The animated light without a window: the server's in-place corrections of a shared
// datablock, the key strings' values, the animation on a clock of the test's own (a blended
// "AZA", a long pause, short and empty key strings, the periods raised in the datablock), the
// light handed to the light manager, and the datablock's and the object's wire forms with what
// a hostile peer can put in them.
#include "../shapeWorldTest.h"
#include "core/bitStream.h"
#include "game/fx/fxLight.h"
#include "lightingSystem/lightManager.h"
#include <cmath>
#include <limits>

namespace
{
U32 sNow = 0;
U32 testClock()
{
   return sNow;
}

class FxLightTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      sNow = 1000;
      fxLight::setTickClock(testClock);
   }
   void TearDown() override
   {
      fxLight::setTickClock(nullptr);
      ShapeWorldTest::TearDown();
   }

   static fxLightData* data(const char* name)
   {
      fxLightData* found = nullptr;
      Sim::findObject(name, found);
      return found;
   }

   /// A light of the datablock, not added: the animation is driven by hand.
   static void attach(fxLight& light, const char* dataBlock)
   {
      ASSERT_NE(data(dataBlock), nullptr);
      ASSERT_TRUE(light.onNewDataBlock(data(dataBlock)));
   }

   /// One animation step at the time (seconds after the reset at 1 s).
   static void stepAt(fxLight& light, F64 seconds)
   {
      sNow = 1000 + U32(seconds * 1000.0 + 0.5);
      light.animateLight();
   }
};

struct KeyCase
{
   const char* name;
   const char* keys;
   U32 i, j;
   F32 t;
   F32 expected; // between 0 ("A") and 25 ("Z")
};

TEST_F(FxLightTest, KeysReadTheirLettersAndStayInsideTheirString)
{
   const KeyCase cases[] = {
      {"M is twelve steps of twenty-five", "M", 0, 0, 0.0f, 12.0f},
      {"lower case reads as upper case", "m", 0, 0, 0.0f, 12.0f},
      {"halfway between A and Z", "AZ", 0, 1, 0.5f, 12.5f},
      {"halfway between a and z", "az", 0, 1, 0.5f, 12.5f},
      {"a digit counts below A", "0", 0, 0, 0.0f, -17.0f},
      {"an index past the end holds the last key", "AZ", 5, 6, 0.5f, 25.0f},
      {"no keys give the minimum", "", 0, 0, 0.0f, 0.0f},
   };
   for (const KeyCase& c : cases)
   {
      SCOPED_TRACE(c.name);
      EXPECT_FLOAT_EQ(fxLight::keyValue(c.keys, c.i, c.j, 0.0f, 25.0f, c.t), c.expected);
   }
   // "M" between 2 and 27 is min + 12/25 of the range.
   EXPECT_FLOAT_EQ(fxLight::keyValue("M", 0, 0, 2.0f, 27.0f, 0.0f), 14.0f);
}

TEST_F(FxLightTest, TheServerCorrectsItsSharedDatablockAndSwitchesTheLight)
{
   run("datablock fxLightData(L) { FarDistance = -5; BlendMode = 7; }; new fxLight(X) { dataBlock = L; };");
   EXPECT_EQ(eval("L.FarDistance"), "0.001");
   EXPECT_EQ(eval("L.NearDistance"), "0");
   EXPECT_EQ(eval("L.BlendMode"), "0");
   EXPECT_EQ(eval("X.Enable"), "1");
   run("X.setEnable(0);");
   EXPECT_EQ(eval("X.Enable"), "0");

   // A far distance not beyond the near one pulls the near one in; a negative mode is no mode.
   run("datablock fxLightData(M) { NearDistance = 40; FarDistance = 20; BlendMode = -1; };"
       "new fxLight(Y) { dataBlock = M; };");
   EXPECT_EQ(eval("M.NearDistance"), "19.999");
   EXPECT_EQ(eval("M.BlendMode"), "0");
}

TEST_F(FxLightTest, ABlendedAZAPeaksHalfwayThroughItsPeriodAndRepeats)
{
   run("datablock fxLightData(L) { AnimBrightness = true; BrightnessKeys = \"AZA\"; BrightnessTime = 5;"
       "MinBrightness = 0; MaxBrightness = 1; };");
   fxLight light;
   attach(light, "L");
   const struct
   {
      F64 seconds;
      F32 brightness;
   } steps[] = {{0.0, 0.0f}, {1.25, 0.5f}, {2.5, 1.0f}, {3.75, 0.5f}, {5.0, 0.0f}, {7.5, 1.0f}, {8.75, 0.5f}};
   for (const auto& step : steps)
   {
      stepAt(light, step.seconds);
      EXPECT_NEAR(light.getAnimBrightness(), step.brightness, 1e-5f) << step.seconds << " s";
      // The colour is the datablock's, scaled by the brightness.
      EXPECT_NEAR(light.getAnimColour().red, step.brightness, 1e-5f) << step.seconds << " s";
   }
}

TEST_F(FxLightTest, ALargeColourTimesTheBrightnessSaturatesInsteadOfTurningInfinite)
{
   run("datablock fxLightData(Glare) { Colour = \"3e38 -3e38 0.5 1\"; Brightness = 2; };");
   fxLight light;
   attach(light, "Glare");
   stepAt(light, 0.5);
   const F32 limit = std::numeric_limits<F32>::max();
   EXPECT_EQ(light.getAnimColour().red, limit);
   EXPECT_EQ(light.getAnimColour().green, -limit);
   EXPECT_FLOAT_EQ(light.getAnimColour().blue, 1.0f);
}

TEST_F(FxLightTest, ALongPauseWrapsIntoThePeriodsRaisedInTheDatablock)
{
   run("datablock fxLightData(L) { AnimBrightness = true; AnimRadius = true; BrightnessTime = 0.05;"
       "RadiusTime = 0; };");
   fxLight light;
   attach(light, "L");
   // Enabled again after 2^22 s: one step covers the pause, within the period.
   sNow = 1000 + (U32(1) << 22) * 1000u;
   light.animateLight();
   EXPECT_EQ(eval("L.BrightnessTime"), "0.1");
   EXPECT_EQ(eval("L.RadiusTime"), "0.1");
   for (const fxLight::AnimatedProperty property : {fxLight::AnimBrightnessClock, fxLight::AnimRadiusClock})
   {
      EXPECT_GE(light.getClock(property).elapsed, 0.0f);
      EXPECT_LE(light.getClock(property).elapsed, 0.1f);
   }
   EXPECT_GE(light.getAnimBrightness(), 0.0f);
   EXPECT_LE(light.getAnimBrightness(), 1.0f);
}

TEST_F(FxLightTest, ShortAndEmptyKeyStringsHoldWhatTheyHave)
{
   // Green has one key where red has three: it holds its key at red's later positions.
   run("datablock fxLightData(L) { AnimColour = true; SingleColourKeys = false; RedKeys = \"AAZ\";"
       "GreenKeys = \"Z\"; BlueKeys = \"AAA\"; ColourTime = 5;"
       "AnimRotation = true; RotationKeys = \"\"; MinRotation = 33;"
       "AnimRadius = true; RadiusKeys = \"\"; Radius = 7; };");
   fxLight light;
   attach(light, "L");
   stepAt(light, 4.99);
   EXPECT_NEAR(light.getAnimColour().red, 1.0f, 0.01f);
   EXPECT_FLOAT_EQ(light.getAnimColour().green, 1.0f);
   EXPECT_FLOAT_EQ(light.getAnimColour().blue, 0.0f);
   EXPECT_FLOAT_EQ(light.getAnimRotation(), 33.0f);
   EXPECT_FLOAT_EQ(light.getAnimRadius(), 7.0f);

   // With one colour string empty the light takes the datablock's colour, alpha included.
   run("datablock fxLightData(E) { AnimColour = true; SingleColourKeys = false; BlueKeys = \"\";"
       "Colour = \"0.25 0.5 0.75 0.5\"; };");
   fxLight plain;
   attach(plain, "E");
   stepAt(plain, 1.0);
   EXPECT_FLOAT_EQ(plain.getAnimColour().red, 0.25f);
   EXPECT_FLOAT_EQ(plain.getAnimColour().alpha, 0.5f);

   // Single colour keys: green and blue follow the red keys whatever their own say.
   run("datablock fxLightData(S) { AnimColour = true; RedKeys = \"Z\"; GreenKeys = \"A\"; BlueKeys = \"\"; };");
   fxLight single;
   attach(single, "S");
   stepAt(single, 1.0);
   EXPECT_FLOAT_EQ(single.getAnimColour().green, 1.0f);
   EXPECT_FLOAT_EQ(single.getAnimColour().blue, 1.0f);
}

TEST_F(FxLightTest, TheOffsetMovesTheLightAndItsBox)
{
   run("datablock fxLightData(L) { AnimOffsets = true; OffsetKeys = \"Z\"; EndOffset = \"4 -2 6\"; };");
   fxLight light;
   attach(light, "L");
   stepAt(light, 0.5);
   EXPECT_EQ(light.getAnimOffset(), Point3F(4, -2, 6));
   EXPECT_EQ(light.getLightPosition(), Point3F(4, -2, 6));
   EXPECT_EQ(light.getObjBox().min, Point3F(-0.5f, -2.5f, -0.5f));
   EXPECT_EQ(light.getObjBox().max, Point3F(4.5f, 0.5f, 6.5f));
}

TEST_F(FxLightTest, TheLightManagerGetsTheLightOnlyWhileItIsOnAndEnabled)
{
   run("datablock fxLightData(L) { Radius = 12; Colour = \"1 0.5 0.25 1\"; Brightness = 2;"
       "AnimBrightness = true; BrightnessKeys = \"AZ\"; BrightnessTime = 10; };");
   fxLight light;
   attach(light, "L");
   LightManager manager;
   light.registerLights(&manager, false);
   ASSERT_EQ(manager.getLights().size(), 1u);
   const LightRecord& record = *manager.getLights()[0];
   EXPECT_EQ(record.type, LightRecord::Point);
   EXPECT_FLOAT_EQ(record.radius, 12.0f);

   // A scene-lighting pass animates but takes no dynamic light; neither does a light switched off.
   manager.registerLights(false);
   light.registerLights(&manager, true);
   EXPECT_TRUE(manager.getLights().empty());
   run("L.LightOn = false;");
   light.registerLights(&manager, false);
   EXPECT_TRUE(manager.getLights().empty());

   // Disabled, its clock stands: the step after re-enabling covers the whole pause.
   run("L.LightOn = true;");
   light.setEnable(false);
   sNow += 4000;
   light.registerLights(&manager, false);
   EXPECT_TRUE(manager.getLights().empty());
   const F32 before = light.getClock(fxLight::AnimBrightnessClock).elapsed;
   light.setEnable(true);
   light.registerLights(&manager, false);
   EXPECT_NEAR(light.getClock(fxLight::AnimBrightnessClock).elapsed - before, 4.0f, 1e-4f);
}

TEST_F(FxLightTest, TheDatablockTravelsWholeAndArrivesFinite)
{
   run("datablock fxLightData(L) { LightOn = false; Radius = 3; Brightness = 0.5; Colour = \"0.2 0.4 0.6 0.8\";"
       "FlareOn = true; FlareTP = false; FlareBitmap = \"flare.png\"; FlareColour = \"1 0 0 1\";"
       "ConstantSizeOn = true; ConstantSize = 2; NearSize = 4; FarSize = 1; NearDistance = 5;"
       "FarDistance = 50; FadeTime = 0.5; BlendMode = 2; AnimColour = true; LinkFlare = false;"
       "LinkFlareSize = true; MinColour = \"0.1 0.1 0.1 1\"; MaxColour = \"0.9 0.8 0.7 1\";"
       "MinRadius = 2; MaxRadius = 9; StartOffset = \"1 2 3\"; EndOffset = \"-1 -2 -3\"; MaxRotation = 90;"
       "SingleColourKeys = false; RedKeys = \"AZMZA\"; RotationKeys = \"q\"; ColourTime = 3; RotationTime = 7;"
       "LerpOffset = false; constraintObjectBlocksFlares = false; };");
   fxLightData* sent = data("L");
   ASSERT_NE(sent, nullptr);
   U8 buffer[2048] = {};
   BitStream out(buffer, sizeof(buffer));
   sent->packData(&out);
   const U32 bytes = out.getPosition();

   fxLightData received;
   BitStream in(buffer, bytes);
   received.unpackData(&in);
   char error[256] = "";
   EXPECT_TRUE(received.preload(false, error)) << error;
   EXPECT_FALSE(received.lightOn);
   EXPECT_EQ(received.radius, 3.0f);
   EXPECT_NEAR(received.colour.green, 0.4f, 1.0f / 255.0f);
   EXPECT_STREQ(received.flareBitmap, sent->flareBitmap);
   EXPECT_TRUE(received.flareOn && !received.flareTP && received.constantSizeOn);
   EXPECT_EQ(received.fadeTime, 0.5f);
   EXPECT_EQ(received.blendMode, 2);
   EXPECT_TRUE(received.animColour && !received.linkFlare && received.linkFlareSize);
   EXPECT_NEAR(received.maxColour.blue, 0.7f, 1.0f / 255.0f);
   EXPECT_EQ(received.endOffset, Point3F(-1, -2, -3));
   EXPECT_FALSE(received.singleColourKeys);
   EXPECT_STREQ(received.redKeys, "AZMZA");
   EXPECT_STREQ(received.rotationKeys, "q");
   EXPECT_EQ(received.rotationTime, 7.0f);
   EXPECT_FALSE(received.lerpOffset);
   EXPECT_TRUE(received.lerpRotation);
   EXPECT_FALSE(received.constraintObjectBlocksFlares);

   // A per-effect copy takes every field.
   fxLightData copy(*sent, true);
   EXPECT_TRUE(copy.isTempClone());
   EXPECT_STREQ(copy.redKeys, "AZMZA");
   EXPECT_EQ(copy.endOffset, Point3F(-1, -2, -3));
   EXPECT_FALSE(copy.constraintObjectBlocksFlares);
   EXPECT_EQ(copy.blendMode, 2);

   // A value made unusable after the datablock was added goes as its default.
   sent->radius = std::numeric_limits<F32>::quiet_NaN();
   sent->startOffset.y = std::numeric_limits<F32>::infinity();
   BitStream again(buffer, sizeof(buffer));
   sent->packData(&again);
   fxLightData second;
   BitStream reread(buffer, again.getPosition());
   second.unpackData(&reread);
   EXPECT_EQ(second.radius, 10.0f);
   EXPECT_EQ(second.startOffset, Point3F(-5, 0, 0));

   // Cut short, the datablock refuses its preload.
   fxLightData cut;
   BitStream shortStream(buffer, bytes / 2);
   cut.unpackData(&shortStream);
   EXPECT_FALSE(cut.preload(false, error));
   EXPECT_STREQ(error, "Invalid packet fxLightData::unpackData()");
}

TEST_F(FxLightTest, AnUpdateCarriesThePlacementAndSwitchesOrIsRefused)
{
   run("datablock fxLightData(L) { Radius = 10; }; new fxLight(X) { dataBlock = L; position = \"1 2 3\"; IconSize = 4; };"
       "X.setEnable(false);");
   fxLight* server = nullptr;
   ASSERT_TRUE(Sim::findObject("X", server));
   U8 buffer[256] = {};
   BitStream out(buffer, sizeof(buffer));
   server->packUpdate(nullptr, fxLight::fxLightUpdateMask, &out);

   fxLight received;
   BitStream in(buffer, out.getPosition());
   received.unpackUpdate(nullptr, &in);
   EXPECT_FALSE(NetConnection::hasLastError());
   EXPECT_EQ(received.getPosition(), Point3F(1, 2, 3));
   EXPECT_FALSE(received.isEnabled());

   // An icon size that is no number is refused, and the object keeps what it had.
   fxLight hostile;
   U8 bad[256] = {};
   BitStream forged(bad, sizeof(bad));
   forged.writeFlag(false); // scale
   forged.writeFlag(false); // datablock
   forged.writeFlag(false); // scope id
   forged.writeFlag(true);
   forged.writeAffineTransform(MatrixF(true));
   forged.write(U8(1));
   forged.write(std::numeric_limits<F32>::quiet_NaN());
   BitStream reading(bad, forged.getPosition());
   hostile.unpackUpdate(nullptr, &reading);
   EXPECT_TRUE(NetConnection::hasLastError());
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet fxLight::unpackUpdate()");
}
} // namespace
