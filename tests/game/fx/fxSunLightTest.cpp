// The sun flare without a window: its defaults and setters as script sees them on the server,
// the animation (the elevation going over the top, the limits of the drawn angles, a period of
// 0 set as a field and one that is not finite), and the whole-state update with what a hostile peer can put in it.
#include "../shapeWorldTest.h"
#include "core/bitStream.h"
#include "game/fx/fxSunLight.h"
#include <limits>

namespace
{
class FxSunLightTest : public ShapeWorldTest
{
protected:
   // Finds the object by name, so a test that makes several suns called S in turn has to delete
   // each one before it makes the next.
   static fxSunLight* sun(const char* name)
   {
      fxSunLight* found = nullptr;
      Sim::findObject(name, found);
      return found;
   }
};

// Script calls, then one field read back and compared as the text that script sees.
struct SetterCase
{
   const char* name;
   const char* calls;
   const char* field;
   const char* expected;
};

TEST_F(FxSunLightTest, DefaultsAndSettersAsTheServerKeepsThem)
{
   run("new fxSunLight(S);");
   EXPECT_EQ(eval("S.LocalFlareBitmap"), "QMV/data/lighting/corona");
   EXPECT_EQ(eval("S.RemoteFlareBitmap"), "QMV/data/lighting/corona");
   EXPECT_EQ(eval("S.AzimuthKeys"), "AZ");
   EXPECT_EQ(eval("S.RedKeys"), "AZA");
   EXPECT_EQ(eval("S.MaxElevation"), "210");
   EXPECT_EQ(eval("S.MinElevation"), "-30");

   // The cases run in order on one object, and what one sets stays for the next. The first two
   // expect the default period of 5 and so must come before any case that changes those periods;
   // their calls are ignored, which leaves the field as it was.
   const SetterCase cases[] = {
      {"a period of 0 is ignored", "S.setColourTime(0);", "ColourTime", "5"},
      {"so is a negative one", "S.setElevationTime(-2);", "ElevationTime", "5"},
      {"a period above 0 is kept", "S.setSizeTime(0.25);", "SizeTime", "0.25"},
      {"a colour setter makes alpha 1", "S.Colour = \"0 0 0 0.3\"; S.setFlareColour(0.5, 0.25, 1);", "Colour",
       "0.5 0.25 1 1"},
      {"the extents' colours too", "S.setMaxColour(0.1, 0.2, 0.3);", "MaxColour", "0.1 0.2 0.3 1"},
      {"a blend mode above 2 lasts until the reset", "S.setBlendMode(7);", "BlendMode", "7"},
      {"and the reset makes it 0", "S.setBlendMode(7); S.reset();", "BlendMode", "0"},
      {"booleans as script reads them", "S.setUseElevation(\"true\");", "AnimElevation", "1"},
      {"numbers through the platform's reading", "S.setMinAzimuth(\"12.5xyz\");", "MinAzimuth", "12.5"},
      {"key strings", "S.setSizeKeys(\"azm\");", "SizeKeys", "azm"},
      {"both bitmaps", "S.setFlareBitmaps(\"a.png\", \"b.png\");", "RemoteFlareBitmap", "b.png"},
   };
   for (const SetterCase& c : cases)
   {
      SCOPED_TRACE(c.name);
      run(c.calls);
      EXPECT_EQ(eval(std::string("S.") + c.field), c.expected);
   }
}

struct ElevationCase
{
   F32 seconds;
   F32 azimuth;
   F32 elevation;
};

// Above 90 degrees the drawn elevation is 180 minus the animated one, and the azimuth turns by
// half a circle. At 3.125 s the animation stands at -30 + 48 * 3.125 = 120, drawn as 60 at azimuth
// 20 + 180 = 200. Exactly 90, reached at 2.5 s, still belongs to the first side.
TEST_F(FxSunLightTest, PastNinetyDegreesTheSunGoesOnDownTheOtherSide)
{
   run("new fxSunLight(S) { LockToRealSun = false; AnimElevation = true; SunAzimuth = 20; };");
   fxSunLight* object = sun("S");
   ASSERT_NE(object, nullptr);
   // "AZ" from -30 to 210 over 5 s: the elevation runs 48 degrees a second.
   const ElevationCase cases[] = {{0.0f, 20.0f, -30.0f}, {2.5f, 20.0f, 90.0f}, {3.125f, 200.0f, 60.0f},
                                  {4.375f, 200.0f, 0.0f}};
   F32 at = 0.0f;
   for (const ElevationCase& c : cases)
   {
      // animate takes the time since the last call, so the table's times must not go backwards.
      object->animate(c.seconds - at);
      at = c.seconds;
      EXPECT_NEAR(object->getDrawnAzimuth(), c.azimuth, 1e-3f) << c.seconds << " s";
      EXPECT_NEAR(object->getDrawnElevation(), c.elevation, 1e-3f) << c.seconds << " s";
   }
}

// An azimuth set out of range is held at the nearest end: -10 becomes 0, and 400 becomes 359, not
// 40. The half turn of a sun past the top does wrap, so 300 + 180 is drawn at 120. An elevation of
// -100 folds to -80, and 1000 would fold to 180 - 1000 = -820, which stops at -360.
TEST_F(FxSunLightTest, TheDrawnAzimuthAndElevationStayInTheirRanges)
{
   const struct
   {
      const char* fields;
      F32 azimuth, elevation;
   } cases[] = {{"SunAzimuth = -10; SunElevation = 10;", 0.0f, 10.0f},
                {"SunAzimuth = 400; SunElevation = 10;", 359.0f, 10.0f},
                {"SunAzimuth = 0; SunElevation = 120;", 180.0f, 60.0f},
                {"SunAzimuth = 300; SunElevation = -100;", 120.0f, -80.0f},
                {"SunAzimuth = 0; SunElevation = 1000;", 180.0f, -360.0f}};
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.fields);
      run(std::string("new fxSunLight(S) { LockToRealSun = false; ") + c.fields + " };");
      // The drawn angles are worked out by animate, so one step has to run before they are read.
      sun("S")->animate(0.1f);
      EXPECT_FLOAT_EQ(sun("S")->getDrawnAzimuth(), c.azimuth);
      EXPECT_FLOAT_EQ(sun("S")->getDrawnElevation(), c.elevation);
      run("S.delete();");
   }
}

TEST_F(FxSunLightTest, APeriodOfZeroSetAsAFieldHoldsItsPropertyAtTheFirstKey)
{
   run("new fxSunLight(S) { AnimColour = true; RedKeys = \"ZAZ\"; ColourTime = 0; AnimSize = true;"
       "SizeKeys = \"AZ\"; SizeTime = \"nan\"; MinSize = 2; MaxSize = 4; };");
   fxSunLight* object = sun("S");
   ASSERT_NE(object, nullptr);
   // Script cannot give a period that is not finite: the field keeps its 5 s. One that comes
   // from code or a peer holds its property at the first key, as a period of 0 does.
   EXPECT_TRUE(errorMentions("invalid value for SizeTime: \"nan\" is not finite; the field keeps its value"));
   EXPECT_EQ(eval("S.SizeTime"), "5");
   // Set on the member directly, because script's check turns such a value away.
   object->mSizeTime = std::numeric_limits<F32>::quiet_NaN();
   object->resetAnimation();
   for (int frame = 0; frame < 3; frame++)
      object->animate(1000.0f);
   // Key A stands for the lower extent and Z for the upper one. "ZAZ" therefore holds red at its
   // maximum and "AZ" holds the size at MinSize, even after three steps of 1000 s.
   EXPECT_FLOAT_EQ(object->getAnimColour().red, 1.0f);
   EXPECT_FLOAT_EQ(object->getAnimSize(), 2.0f);
   // The clock must not add up time that no period will ever take off again.
   EXPECT_EQ(object->getClock(fxSunLight::AnimColourClock).elapsed, 0.0f);
}

TEST_F(FxSunLightTest, AnUpdateCarriesTheWholeStateOrNothing)
{
   run("new fxSunLight(S) { position = \"5 6 7\"; SunAzimuth = 45; BlendMode = 1; FlareTP = false;"
       "MaxElevation = 80; ElevationKeys = \"ZA\"; RotationTime = 0; LockToRealSun = false;"
       "Colour = \"0.2 0.4 0.6 0.8\"; AnimSize = true; };");
   fxSunLight* server = sun("S");
   ASSERT_NE(server, nullptr);
   U8 buffer[1024] = {};
   BitStream out(buffer, sizeof(buffer));
   server->packUpdate(nullptr, fxSunLight::fxSunLightUpdateMask, &out);
   // The length written becomes the reader's limit, so reading more than was packed cannot pass
   // unnoticed into the zeros behind it.
   const U32 bytes = out.getPosition();

   fxSunLight received;
   BitStream in(buffer, bytes);
   received.unpackUpdate(nullptr, &in);
   EXPECT_FALSE(NetConnection::hasLastError()) << NetConnection::getLastError();
   EXPECT_EQ(received.getPosition(), Point3F(5, 6, 7));
   EXPECT_EQ(received.mSunAzimuth, 45.0f);
   EXPECT_EQ(received.mBlendMode, 1);
   EXPECT_FALSE(received.mFlareTP);
   EXPECT_EQ(received.mMaxElevation, 80.0f);
   EXPECT_STREQ(received.mElevationKeys, "ZA");
   EXPECT_EQ(received.mRotationTime, 0.0f);
   EXPECT_FALSE(received.mLockToRealSun);
   // mUseSize is the member behind the script field AnimSize.
   EXPECT_TRUE(received.mUseSize);
   // Colours may lose up to one step in 255 on the way, while the plain numbers above must arrive
   // exactly.
   EXPECT_NEAR(received.mFlareColour.alpha, 0.8f, 1.0f / 255.0f);

   // An elevation script made unusable goes as its default.
   server->mSunElevation = std::numeric_limits<F32>::quiet_NaN();
   BitStream hostileOut(buffer, sizeof(buffer));
   server->packUpdate(nullptr, fxSunLight::fxSunLightUpdateMask, &hostileOut);
   fxSunLight sane;
   BitStream clean(buffer, hostileOut.getPosition());
   sane.unpackUpdate(nullptr, &clean);
   EXPECT_FALSE(NetConnection::hasLastError());
   EXPECT_EQ(sane.mSunElevation, 30.0f);

   // A peer's non-finite azimuth refuses the update: the receiver keeps its state.
   fxSunLight refused;
   refused.mSunAzimuth = 11.0f;
   U8 forged[1024] = {};
   BitStream stream(forged, sizeof(forged));
   // Follows the update's layout up to the azimuth, the first number after the two bitmap names,
   // and puts infinity there.
   stream.writeFlag(true);
   stream.writeAffineTransform(MatrixF(true));
   stream.write(U8(1));
   stream.writeString("a");
   stream.writeString("b");
   stream.write(std::numeric_limits<F32>::infinity());
   // The reader gets 512 bytes, more than were written, so the refusal comes from the infinity and
   // not from running out of data.
   BitStream reading(forged, 512);
   refused.unpackUpdate(nullptr, &reading);
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet fxSunLight::unpackUpdate()");
   EXPECT_EQ(refused.mSunAzimuth, 11.0f);
   // The names "a" and "b" were read before the bad number, yet the old bitmap is still there. The
   // values read must be held back until the whole update has passed.
   EXPECT_STREQ(refused.mLocalFlareBitmap, "QMV/data/lighting/corona");
}
} // namespace
