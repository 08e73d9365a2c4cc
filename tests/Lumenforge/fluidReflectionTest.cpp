// The water reflection holders and the reflection pass's render state: the size rules against
// the kit's limit, refraction needing both switches, the mirrored camera, and a reflection pass
// that cannot begin without a target (this process has no GL context, so the kit makes no
// render texture).
#include "../console/simTestFixture.h"
#include "Lumenforge/fluidReflection.h"
#include "Lumenforge/shaderKit.h"
#include "Lumenforge/shaderKitRenderState.h"

namespace
{
class FluidReflectionTest : public SimTest
{
protected:
   void TearDown() override
   {
      // The size limit and the refraction switch are shared by all holders and outlive a test, so
      // they are put back to 1 and false here.
      shutdownShaderKit();
      LFFluid::setReflectionSizeLimit(1);
      LFFluid::setRefractionAllowed(false);
      SimTest::TearDown();
   }
};

struct SizeCase
{
   S32 requested;
   S32 size;
};
} // namespace

TEST_F(FluidReflectionTest, TheScriptLimitIsAPowerOfTwoAndBoundsEveryBlocksSize)
{
   // 300 lies between 256 and 512 and is rounded up to 512; the rounded value, not 300, is written
   // to the preference.
   run("LFFluid::setReflectionSize(300);");
   EXPECT_EQ(LFFluid::getReflectionSizeLimit(), 512);
   EXPECT_EQ(eval("$pref::Water::reflectionSize"), "512");
   // A new holder starts at the current limit without any size being set.
   FluidReflection reflection;
   EXPECT_EQ(reflection.getReflectionSize(), 512);
   // Requests are rounded up to a power of two, then bounded: 200 gives 256, 1024 is cut to 512,
   // and zero or a negative size gives 1.
   for (const SizeCase& c : {SizeCase{1024, 512}, SizeCase{200, 256}, SizeCase{512, 512}, SizeCase{1, 1},
                             SizeCase{0, 1}, SizeCase{-7, 1}})
   {
      reflection.setReflectionSize(c.requested);
      EXPECT_EQ(reflection.getReflectionSize(), c.size) << c.requested;
   }
   run("LFFluid::setReflectionSize(0);");
   EXPECT_EQ(LFFluid::getReflectionSizeLimit(), 1);
}

TEST_F(FluidReflectionTest, RefractionNeedsTheBlocksFlagAndTheKitsSwitch)
{
   FluidReflection reflection;
   reflection.setRefraction(true);
   EXPECT_FALSE(reflection.getRefraction());
   run("LFFluid::enableRefraction(true);");
   EXPECT_EQ(eval("$pref::Water::Refract"), "1");
   // The flag is set again once the switch is on; the test does not rely on the earlier request
   // having been kept.
   reflection.setRefraction(true);
   EXPECT_TRUE(reflection.getRefraction());
   reflection.setRefraction(false);
   EXPECT_FALSE(reflection.getRefraction());
}

TEST_F(FluidReflectionTest, TheKitTakesItsLimitsFromThePreferencesWhenItStarts)
{
   // The preferences are set before the kit starts, which is when it reads them; 100 is rounded up
   // to 128.
   run("$pref::Water::reflectionSize = 100; $pref::Water::refract = true;");
   EXPECT_TRUE(initShaderKit());
   EXPECT_EQ(LFFluid::getReflectionSizeLimit(), 128);
   EXPECT_TRUE(LFFluid::isRefractionAllowed());
}

TEST_F(FluidReflectionTest, AReflectionWithoutATextureNeverBeginsAndTheCameraIsStillMirrored)
{
   ASSERT_TRUE(initShaderKit());
   // The limit is raised first, because setReflectionSize bounds its argument by the limit of that
   // moment.
   LFFluid::setReflectionSizeLimit(256);
   FluidReflection reflection;
   reflection.setReflectionSize(256);
   MatrixF camera(true);
   camera.setPosition(Point3F(1, 2, 10));
   reflection.setupReflection(&camera, PlaneF(0, 0, 1, 0));
   EXPECT_EQ(reflection.getTexture(), nullptr);
   // The caller's matrix is changed in place: height 10 above the plane z = 0 becomes -10, even
   // with no texture to draw into.
   EXPECT_EQ(camera.getPosition(), Point3F(1, 2, -10));
   EXPECT_FALSE(ShaderKitRenderState::beginReflectionRender());
   EXPECT_FALSE(ShaderKitRenderState::isReflectionActive());
}

TEST(ShaderKitRenderState, MirroringReflectsTheAxesAndThePositionAboutThePlane)
{
   // Looking along +y and tilted down, 10 above the plane z = 2.
   MatrixF camera(Point3F(-0.5f, 0.0f, 0.3f));
   camera.setPosition(Point3F(3, -4, 12));
   // The plane's last number is the negated height, so -2 means z = 2. A camera at 12 is 10 above
   // it and lands 10 below, at 2 - 10 = -8.
   const MatrixF mirrored = ShaderKitRenderState::mirrorCamera(camera, PlaneF(0, 0, 1, -2));
   EXPECT_EQ(mirrored.getPosition(), Point3F(3, -4, -8));
   for (S32 axis = 0; axis < 3; axis++)
   {
      const Point3F before = camera.getColumn(axis);
      const Point3F after = mirrored.getColumn(axis);
      // Axes are directions, so the plane's height does not affect them and only z changes sign.
      // Flipping z in all three also reverses the handedness of the matrix.
      EXPECT_EQ(after, Point3F(before.x, before.y, -before.z)) << axis;
   }
}
