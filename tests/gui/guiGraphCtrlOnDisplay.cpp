// The graph control drawn in a real window: a bar plot of a ramp fills columns whose heights
// follow the samples (newest at the left), scaled to the plot's maximum, over the control's
// whitened background.
#include "guiDisplayFixture.h"
#include "gui/editor/guiGraphCtrl.h"

namespace
{
class GuiGraphCtrlDisplayTest : public GuiDisplayTest
{
protected:
   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      ASSERT_NE(Canvas, nullptr);
      Con::evaluate("if (isObject(Screen)) Screen.delete();"
                    "new GuiControlProfile(GraphProfile) { opaque = false; };"
                    "new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                    "  new GuiGraphCtrl(Graph) { profile = GraphProfile; position = \"100 100\"; extent = \"400 100\"; }; };"
                    "Canvas.setContent(Screen); Canvas.hideCursor();"
                    "Graph.setGraphType(1, \"Bar\");"
                    "for ($i = 1; $i <= 200; $i++) Graph.addDatum(1, $i);");
      pump(200);
   }
};
} // namespace

TEST_F(GuiGraphCtrlDisplayTest, ABarPlotOfARampDrawsColumnsInProportion)
{
   const ColorI red(255, 0, 0, 255);
   // The whitened background, where the smallest sample draws nothing.
   const ColorI background = pixelAt(100 + 2 * 199 - 1, 150);
   EXPECT_FALSE(nearColour(background, red, 8));
   EXPECT_FALSE(nearColour(background, ColorI(12, 34, 56, 255), 8)) << "the control's area is whitened";
   // Sample j (value 200 - j) fills x from 2 (j - 1) to 2 j, (int)(value x 100 / 210) high.
   for (S32 j : {10, 60, 120, 180})
   {
      const F32 value = F32(200 - j);
      const S32 height = S32(value * (100.0f / (200.0f * 1.05f)));
      const S32 x = 100 + 2 * j - 1;
      SCOPED_TRACE(j);
      EXPECT_TRUE(nearColour(pixelAt(x, 200 - height / 2), red, 8));
      EXPECT_TRUE(nearColour(pixelAt(x, 200 - height - 4), background, 8));
   }
   // Columns shrink from left to right.
   S32 previous = 101;
   for (S32 j = 20; j < 200; j += 40)
   {
      S32 top = 0;
      while (top < 100 && !nearColour(pixelAt(100 + 2 * j - 1, 100 + top), red, 8))
         top++;
      EXPECT_GT(100 - top, 0);
      EXPECT_LT(100 - top, previous);
      previous = 100 - top;
   }
}
