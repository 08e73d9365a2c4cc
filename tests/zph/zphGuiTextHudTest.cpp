// The floating text labels' arithmetic and their shared list: the fade of shape names and of
// effect texts with distance, the view-cone test against the half field of view, and the list
// of effect texts, which holds copies and is emptied by the kit's frame hook when no text HUD
// renders.
#include "kitTest.h"

#include "zph/zphGuiTextHud.h"

#include <cmath>
#include <string>

namespace
{
class GuiTextHudTest : public KitTest
{
protected:
   void TearDown() override
   {
      zphGuiTextHud::clearTexts();
      KitTest::TearDown();
   }
};

TEST(GuiTextHudFade, OpacityFallsWithDistance)
{
   // Visible distance 500 with distanceFade 0.1: the fade starts at 50.
   EXPECT_NEAR(zphGuiTextHud::shapeNameOpacity(250.0f, 50.0f, 500.0f), 0.5556f, 0.0005f);
   EXPECT_FLOAT_EQ(zphGuiTextHud::shapeNameOpacity(49.0f, 50.0f, 500.0f), 1.0f);
   EXPECT_NEAR(zphGuiTextHud::shapeNameOpacity(500.0f, 50.0f, 500.0f), 0.0f, 1e-6f);
   // An effect text fades out within 25 units past the fade distance: at 250 it is not drawn.
   EXPECT_LT(zphGuiTextHud::effectTextOpacity(250.0f, 50.0f), 0.01f);
   EXPECT_FLOAT_EQ(zphGuiTextHud::effectTextOpacity(62.5f, 50.0f), 0.5f);
   EXPECT_FLOAT_EQ(zphGuiTextHud::effectTextOpacity(10.0f, 50.0f), 1.0f);
}

TEST(GuiTextHudFade, ViewConeComparesTheHalfAngleWithTheDot)
{
   // A 90 degree field of view: the half angle 0.785 (radians) is the least dot product shown.
   const F32 halfFov = 90.0f * (3.1415927f / 180.0f) * 0.5f;
   const struct
   {
      F32 dot;
      bool shown;
   } cases[] = {{1.0f, true}, {0.79f, true}, {0.78f, false}, {0.0f, false}, {-0.9f, false}};
   for (const auto& c : cases)
      EXPECT_EQ(zphGuiTextHud::inView(c.dot, halfFov), c.shown) << "dot " << c.dot;
}

TEST_F(GuiTextHudTest, TextsAreCopiedAndEmptyOnesRefused)
{
   const ColorF white(1, 1, 1, 1);
   EXPECT_EQ(zphGuiTextHud::addText(Point3F(0, 0, 0), nullptr, white), 0u);
   EXPECT_EQ(zphGuiTextHud::addText(Point3F(0, 0, 0), "", white), 0u);
   {
      std::string word = "Quarry bolt strikes";
      EXPECT_EQ(zphGuiTextHud::addText(Point3F(1, 2, 3), word.c_str(), white), 1u);
      word.assign(word.size(), 'x');
   }
   EXPECT_EQ(zphGuiTextHud::addText(Point3F(4, 5, 6), "MarkA", white), 2u);
   EXPECT_STREQ(zphGuiTextHud::getText(0), "Quarry bolt strikes");
   EXPECT_STREQ(zphGuiTextHud::getText(1), "MarkA");
   EXPECT_EQ(zphGuiTextHud::getText(2), nullptr);
}

TEST_F(GuiTextHudTest, FrameHookEmptiesTheListWithoutATextHud)
{
   const ColorF red(1, 0, 0, 1);
   for (U32 frame = 0; frame < 100; ++frame)
   {
      const std::string text = "Quarry " + std::to_string(frame);
      EXPECT_EQ(zphGuiTextHud::addText(Point3F(0, F32(frame), 0), text.c_str(), red), 1u);
      effectsKitFrameUpdate();
      EXPECT_EQ(zphGuiTextHud::getTextCount(), 0u);
   }
}
} // namespace
