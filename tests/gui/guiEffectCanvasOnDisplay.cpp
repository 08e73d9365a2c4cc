// The effect canvas in a real window: made by createEffectCanvas, it draws frames like a canvas;
// a capture request starts the effect with the next frame, each tick asks for a new copy of the
// frame, and after 101 ticks the effect ends by itself.
#include "guiDisplayFixture.h"
#include "gui/core/guiEffectCanvas.h"

namespace
{
class GuiEffectCanvasDisplayTest : public GuiDisplayTest
{
protected:
   static void SetUpTestSuite() { setUpWithCanvas("createEffectCanvas"); }
};

TEST_F(GuiEffectCanvasDisplayTest, EffectRunsForItsTicksThenEnds)
{
   ASSERT_TRUE(sCreated);
   GuiEffectCanvas* canvas = dynamic_cast<GuiEffectCanvas*>(Canvas);
   ASSERT_NE(canvas, nullptr);
   EXPECT_EQ(eval("createEffectCanvas(\"again\")"), "1");
   EXPECT_TRUE(printed("createEffectCanvas: canvas has already been instantiated"));
   EXPECT_EQ(Canvas, canvas);

   Con::evaluate("new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\"; };"
                 "Canvas.setContent(Screen);");
   const ColorI panel(12, 34, 56, 255);
   EXPECT_EQ(pixelAt(400, 300), panel);

   canvas->processTick(); // nothing runs before the effect starts
   EXPECT_FALSE(canvas->isEffectActive());
   canvas->requestCapture();
   pixelAt(0, 0);
   ASSERT_TRUE(canvas->isEffectActive());
   EXPECT_EQ(canvas->getTickCounter(), 0);

   for (S32 tick = 1; tick <= GuiEffectCanvas::EffectTicks; tick++)
   {
      ITickable::advanceGlobalTime(ITickable::TickMs);
      ASSERT_TRUE(canvas->isEffectActive()) << tick;
      ASSERT_TRUE(canvas->isRecaptureRequested()) << tick;
      pixelAt(0, 0); // the frame takes the new copy
      ASSERT_FALSE(canvas->isRecaptureRequested()) << tick;
   }
   EXPECT_EQ(canvas->getTickCounter(), GuiEffectCanvas::EffectTicks);
   ITickable::advanceGlobalTime(ITickable::TickMs);
   EXPECT_FALSE(canvas->isEffectActive());

   // Over a still picture the drifting copy only tints it: its red channel survives the blend.
   const ColorI after = pixelAt(400, 300);
   EXPECT_EQ(after, panel);
   Con::evaluate("Screen.delete();");
}
} // namespace
