// The oscillation modifiers on a bare wrapper: the position swing with the sine itself, the
// scale swing multiplied, the class each mask picks, and the zodiac-colour swing into a zodiac
// adapter's live colour (and nothing without those fields).
#include "kitTest.h"
#include "zph/ea/zphEA_Zodiac.h"
#include "zph/xm/zphXM_Oscillate.h"
#include <cmath>
#include <memory>

namespace
{
// The modifiers are driven directly through updateParams on stack wrappers, so no effect has to be
// started.
class OscillateTest : public KitTest
{
protected:
   template <class T> static T* dataOf(const char* name) { return dynamic_cast<T*>(Sim::findObject(name)); }

   /// The record after one update at the elapsed time.
   static zphXM_Params swing(zphXM_Base& modifier, F32 elapsed)
   {
      // A fresh record for each call means a reading shows what this one update wrote, with
      // nothing added up from an earlier swing.
      zphXM_Params params;
      modifier.updateParams(0.032f, elapsed, params);
      return params;
   }
};

TEST_F(OscillateTest, PositionSwingsWithTheSineAboutItsPlace)
{
   run("datablock zphXM_OscillateData(BobSwing) { lifetime = 86400; };");
   // The wrapper is declared before the modifier made on it, so it is destroyed after it.
   zphEffectWrapper wrapper;
   std::unique_ptr<zphXM_Base> modifier(dataOf<zphXM_OscillateData>("BobSwing")->create(&wrapper, false));
   ASSERT_NE(dynamic_cast<zphXM_Oscillate_position*>(modifier.get()), nullptr);
   const Point3F at = swing(*modifier, 0.512f).position;
   // sin(0.512) is 0.489922, while the rescaled form would give about 0.745.
   EXPECT_NEAR(at.x, 0.489922f, 1e-6f) << "the sine itself, not (s + 1) / 2";
   EXPECT_NEAR(at.z, 0.489922f, 1e-6f);
   // At three quarters of a turn the sine is -1, a value that a swing kept between 0 and 1 could
   // not reach.
   EXPECT_NEAR(swing(*modifier, 3 * 3.1415927f / 2).position.y, -1.0f, 1e-6f);
}

TEST_F(OscillateTest, ScaleSwingMultipliesBetweenItsEnds)
{
   run("datablock zphXM_OscillateData(PulseSwing) { mask = 8; min = \"1 0 0\"; max = \"2 0 0\"; axis = \"1 1 1\";"
       " speed = 2; };");
   zphEffectWrapper wrapper;
   std::unique_ptr<zphXM_Base> modifier(dataOf<zphXM_OscillateData>("PulseSwing")->create(&wrapper, false));
   ASSERT_NE(dynamic_cast<zphXM_Oscillate_scale*>(modifier.get()), nullptr);
   // At elapsed 0 the sine is 0, so the factor lies midway between the x values 1 and 2. The axis
   // of ones spreads that 1.5 over all three components.
   EXPECT_EQ(swing(*modifier, 0.0f).scale, Point3F(1.5f, 1.5f, 1.5f));
   // Speed 2 times pi / 4 gives a phase of pi / 2, where the sine is 1 and the factor reaches the
   // max end.
   const Point3F top = swing(*modifier, 3.1415927f / 4).scale;
   EXPECT_NEAR(top.x, 2.0f, 1e-6f);
   EXPECT_NEAR(top.z, 2.0f, 1e-6f);
}

TEST_F(OscillateTest, TwoBitsTakeTheGeneralClassThatSwingsBoth)
{
   run("datablock zphXM_OscillateData(RockSwing) { mask = 3; min = \"0 0 0\"; max = \"90 1 1\"; };");
   zphEffectWrapper wrapper;
   std::unique_ptr<zphXM_Base> modifier(dataOf<zphXM_OscillateData>("RockSwing")->create(&wrapper, false));
   ASSERT_NE(dynamic_cast<zphXM_Oscillate*>(modifier.get()), nullptr);
   const zphXM_Params params = swing(*modifier, 3.1415927f / 2);
   EXPECT_NEAR(params.position.y, 1.0f, 1e-6f);
   // At the top of the swing the orientation has turned 90 degrees about z: forward lies along x.
   const Point3F forward = params.orientation.getColumn(1);
   // The absolute value accepts a turn either way about z; the size of the angle is what is held
   // here.
   EXPECT_NEAR(std::fabs(forward.x), 1.0f, 1e-5f);
   EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
   EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
}

TEST_F(OscillateTest, ZodiacColourSwingsTheAdaptersLiveColour)
{
   run("datablock zphXM_OscillateZodiacColorData(GlowSwing) { colorA = \"1 0 0 1\"; colorB = \"0 0 1 1\"; };");
   zphEA_Zodiac zodiac;
   std::unique_ptr<zphXM_Base> modifier(dataOf<zphXM_OscillateZodiacColorData>("GlowSwing")->create(&zodiac, false));
   // The returned record is ignored because this modifier writes into the zodiac itself. It starts
   // at colorA, not at a midpoint as the sine swing does.
   swing(*modifier, 0.0f);
   EXPECT_NEAR(zodiac.liveColor.red, 1.0f, 1e-6f);
   EXPECT_NEAR(zodiac.liveColor.blue, 0.0f, 1e-6f);
   EXPECT_EQ(zodiac.liveColorFactor, 1.0f);
   swing(*modifier, 0.5f);
   EXPECT_NEAR(zodiac.liveColor.blue, 1.0f, 1e-6f) << "colorB half a period later";

   zphEffectWrapper plain;
   std::unique_ptr<zphXM_Base> idle(dataOf<zphXM_OscillateZodiacColorData>("GlowSwing")->create(&plain, false));
   const zphXM_Params params = swing(*idle, 0.25f);
   EXPECT_EQ(params.position, Point3F(0, 0, 0)) << "a wrapper without the fields is left alone";
}

TEST_F(OscillateTest, WireCarriesTheSwing)
{
   run("datablock zphXM_OscillateData(SentSwing) { mask = 12; min = \"1 2 3\"; max = \"4 5 6\"; speed = 3;"
       " axis = \"0 2 0\"; additiveScale = true; localOffset = false; };"
       "datablock zphXM_OscillateZodiacColorData(SentGlow) { colorA = \"0.5 0 0 1\"; speed = 4; };");
   U8 bytes[512];
   BitStream out(bytes, sizeof(bytes));
   dataOf<zphXM_OscillateData>("SentSwing")->packData(&out);
   dataOf<zphXM_OscillateZodiacColorData>("SentGlow")->packData(&out);
   // The reader gets one byte beyond the writer's position, so a partly filled last byte is within
   // its length.
   BitStream in(bytes, S32(out.getPosition() + 1));
   zphXM_OscillateData swingRead;
   swingRead.unpackData(&in);
   zphXM_OscillateZodiacColorData glowRead;
   // Both datablocks share one stream, so the second reads correctly only if the first consumed
   // exactly the bits it wrote.
   glowRead.unpackData(&in);
   EXPECT_EQ(swingRead.mask, 12);
   EXPECT_EQ(swingRead.max, Point3F(4, 5, 6));
   EXPECT_EQ(swingRead.axis, Point3F(0, 2, 0)) << "kept unnormalised";
   EXPECT_TRUE(swingRead.additiveScale);
   EXPECT_FALSE(swingRead.localOffset);
   // Colour channels travel as bytes: 0.5 * 255 is 127.5, which arrives as 128, so the exact 0.5
   // does not come back.
   EXPECT_EQ(glowRead.colorA.red, 128 / 255.0f);
   EXPECT_EQ(glowRead.speed, 4.0f);
}
} // namespace
