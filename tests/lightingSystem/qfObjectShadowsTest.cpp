// The object shadows: one shadow per light made on first use and drawn in its steps' order,
// nothing below the no-shadow level, and the ageing that frees shadows and owners left unused.
#include "../game/shadowTestFixture.h"

#include "lightingSystem/qfObjectShadows.h"

namespace
{
class ObjectShadowsTest : public ShadowTest
{
protected:
   void SetUp() override
   {
      ShadowTest::SetUp();
      caster = addBox(Box3F(-1, -1, -1, 1, 1, 1), Point3F(0, 0, 3));
      caster->makeGhost();
   }

   /// Draws the caster's shadow from 10 units away.
   void render(qfObjectShadows& shadows, F32 genericLevel = 0.0f, F32 noShadowLevel = 0.0f)
   {
      shadows.render(caster, instance, 10.0f, 0.0f, genericLevel, noShadowLevel, -1, true, true);
   }

   TestBox* caster = nullptr;
};
} // namespace

TEST_F(ObjectShadowsTest, TheFirstRenderMakesTheShadowAndDrawsItOnTheGround)
{
   qfObjectShadows shadows;
   render(shadows);
   ASSERT_EQ(shadows.getShadowCount(), 1u);
   EXPECT_EQ(qfObjectShadows::getOwnerCount(), 1u);
   ASSERT_EQ(gl.draws.size(), 1u);
   EXPECT_EQ(gl.draws[0].mode, GLenum(GL_POLYGON));
   // The mask was drawn: the shadow has its own bitmap with the boxes in it.
   const Shadow* shadow = shadows.getShadow(0);
   ASSERT_TRUE(shadow->hasOwnBitmap());
   render(shadows);
   EXPECT_EQ(shadows.getShadowCount(), 1u);
   EXPECT_EQ(gl.draws.size(), 2u);
}

TEST_F(ObjectShadowsTest, NoShadowBelowTheNoShadowLevelAndASimpleOneBelowTheGenericLevel)
{
   qfObjectShadows shadows;
   Shadow::setGlobalShadowDetailLevel(0.5f);
   render(shadows, 0.0f, 0.6f);
   EXPECT_EQ(shadows.getShadowCount(), 0u);
   EXPECT_TRUE(gl.draws.empty());
   render(shadows, 0.6f, 0.0f);
   ASSERT_EQ(shadows.getShadowCount(), 1u);
   EXPECT_FALSE(shadows.getShadow(0)->hasOwnBitmap());
   EXPECT_EQ(gl.draws.size(), 1u);
}

TEST_F(ObjectShadowsTest, StaticObjectsTakeNoShadowFromAVectorLight)
{
   qfObjectShadows shadows;
   caster->setTypeMask(0x10000000);
   render(shadows);
   EXPECT_TRUE(gl.draws.empty());
}

TEST_F(ObjectShadowsTest, AgeingFreesUnusedShadowsAndThenTheOwner)
{
   qfObjectShadows shadows;
   render(shadows);
   const U32 rendered = Platform::getRealMilliseconds();
   qfObjectShadows::purgeStaleShadows(0); // a clock that went back starts the passes again
   qfObjectShadows::purgeStaleShadows(rendered + 2500);
   EXPECT_EQ(shadows.getShadowCount(), 1u);
   qfObjectShadows::purgeStaleShadows(rendered + 3000); // within 2 s of the last pass: nothing
   qfObjectShadows::purgeStaleShadows(rendered + 7000);
   EXPECT_EQ(shadows.getShadowCount(), 0u);
   EXPECT_EQ(qfObjectShadows::getOwnerCount(), 0u);
   // Rendered again, the owner returns with a new shadow.
   render(shadows);
   EXPECT_EQ(shadows.getShadowCount(), 1u);
   EXPECT_EQ(qfObjectShadows::getOwnerCount(), 1u);
   qfObjectShadows::purgeStaleShadows(0); // the clock went back: only the pass time resets
   EXPECT_EQ(shadows.getShadowCount(), 1u);
}

TEST_F(ObjectShadowsTest, AnOwnerGoneLeavesTheOwnerList)
{
   {
      qfObjectShadows shadows;
      render(shadows);
      EXPECT_EQ(qfObjectShadows::getOwnerCount(), 1u);
   }
   EXPECT_EQ(qfObjectShadows::getOwnerCount(), 0u);
}
