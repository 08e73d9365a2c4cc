// The bubble text control in a real window: a real X click on the control opens its bubble at
// the pointer, drawn in the popup's fill with the control's text in the colour its markup
// names, and the next click anywhere takes the bubble off the screen.
#include "guiDisplayFixture.h"
#include "gui/utility/guiBubbleTextCtrl.h"

#include <vector>

namespace
{
class GuiUtilityCtrlsDisplayTest : public GuiDisplayTest
{
protected:
   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      ASSERT_NE(Canvas, nullptr);
      Con::evaluate("if (isObject(Screen)) Screen.delete();"
                    "if (!isObject(GuiModelessDialogProfile)) {"
                    "  new GuiControlProfile(GuiModelessDialogProfile) { modal = false; };"
                    "  new GuiControlProfile(GuiBubblePopupProfile) { opaque = true; fillColor = \"250 240 10 255\";"
                    "    border = 1; borderColor = \"0 0 0 255\"; };"
                    "  new GuiControlProfile(GuiBubbleTextProfile) { fontType = \"DejaVu Sans\"; fontSize = 14;"
                    "    fontColor = \"0 0 0 255\"; }; }"
                    "new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                    "  new GuiBubbleTextCtrl(Bubble) { position = \"100 100\"; extent = \"120 24\";"
                    "    text = \"<color:FF0000>Mind the gap\"; }; };"
                    "Canvas.setContent(Screen); Canvas.hideCursor();");
      pump(300);
   }

   /// The pixels of a canvas rectangle, row by row from its top, in a frame drawn now and read
   /// from the back buffer.
   static std::vector<ColorI> pixelsIn(const RectI& rect)
   {
      Canvas->renderFrame(false, false);
      std::vector<U8> rgba(size_t(rect.extent.x) * size_t(rect.extent.y) * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(rect.point.x, Platform::getWindowSize().y - rect.point.y - rect.extent.y, rect.extent.x,
                   rect.extent.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      std::vector<ColorI> pixels;
      for (S32 y = rect.extent.y; y-- > 0;)
         for (S32 x = 0; x < rect.extent.x; x++)
         {
            const U8* p = &rgba[(size_t(y) * size_t(rect.extent.x) + size_t(x)) * 4];
            pixels.push_back(ColorI(p[0], p[1], p[2], p[3]));
         }
      return pixels;
   }

   /// Pixels of the rectangle that are mostly red: the glyphs of the bubble's text.
   static size_t redPixelsIn(const RectI& rect)
   {
      size_t count = 0;
      for (const ColorI& pixel : pixelsIn(rect))
         count += pixel.red > 180 && pixel.green < 120 && pixel.blue < 120;
      return count;
   }
};
} // namespace

TEST_F(GuiUtilityCtrlsDisplayTest, AClickOpensTheBubbleAtThePointerAndTheNextClosesIt)
{
   const ColorI panel(12, 34, 56, 255);
   const ColorI popupFill(250, 240, 10, 255);
   // The popup is 300 x 55 from the click at (150, 110); its text starts 2 pixels in.
   const RectI textArea(152, 112, 200, 20);
   EXPECT_TRUE(pixelAt(440, 160) == panel);
   EXPECT_EQ(redPixelsIn(textArea), 0u);

   xdo(windowRelative(150, 110) + " click 1");
   pump(200);
   GuiBubbleTextCtrl* bubble = nullptr;
   ASSERT_TRUE(Sim::findObject("Bubble", bubble));
   EXPECT_TRUE(bubble->isBubbleShown());
   EXPECT_TRUE(pixelAt(440, 160) == popupFill);
   EXPECT_TRUE(pixelAt(449, 164) == ColorI(0, 0, 0, 255));
   EXPECT_TRUE(pixelAt(450, 160) == panel);
   EXPECT_GT(redPixelsIn(textArea), 20u);

   // The mouse is held by the control: a click far from it closes the bubble.
   xdo(windowRelative(600, 500) + " click 1");
   pump(200);
   EXPECT_FALSE(bubble->isBubbleShown());
   EXPECT_TRUE(pixelAt(440, 160) == panel);
   EXPECT_EQ(redPixelsIn(textArea), 0u);
}
