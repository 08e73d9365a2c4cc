// Buttons, radio groups, check boxes and a slider in a real window: real X clicks and drags sent
// with xdotool act on release, run commands and "onClick", turn the siblings of a radio group
// off, toggle a check box's variable and move a slider to the value under the mouse; a toggled
// button is read back from the frame in its pressed fill colour.
#include "guiDisplayFixture.h"

namespace
{
class GuiControlsDisplayTest : public GuiDisplayTest
{
protected:
   static void SetUpTestSuite()
   {
      GuiDisplayTest::SetUpTestSuite();
      // Four 10 x 10 box pieces (off, on, off pressed, on pressed), red separators, each piece
      // its own shade of green.
      GBitmap* pieces = new GBitmap(44, 12, false, GBitmap::RGBA);
      for (S32 y = 0; y < 12; y++)
         for (S32 x = 0; x < 44; x++)
         {
            const bool separator = y == 0 || y == 11 || x % 11 == 10;
            U8* p = pieces->getAddress(x, y);
            p[0] = separator ? 255 : 0;
            p[1] = separator ? 0 : U8(60 + 50 * (x / 11));
            p[2] = 0;
            p[3] = 255;
         }
      sPieces = new TextureHandle("checkPieces", pieces, TexBitmapKeep);
      Con::evaluate("new GuiControlProfile(CheckProfile) { bitmap = \"checkPieces\"; fontType = \"DejaVu Sans\";"
                    " fontSize = 14; };");
   }

   static void TearDownTestSuite()
   {
      delete sPieces;
      GuiDisplayTest::TearDownTestSuite();
   }

   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      ASSERT_NE(Canvas, nullptr);
      Con::evaluate("$pushCommand = 0; $pushClick = 0; $checked = 0; $released = 0;"
                    "if (isObject(Screen)) Screen.delete();"
                    "if (!isObject(ButtonProfile)) new GuiControlProfile(ButtonProfile) { border = 1;"
                    "  fillColor = \"10 10 10 255\"; fillColorHL = \"200 0 0 255\"; borderColor = \"0 0 0 255\";"
                    "  borderColorHL = \"0 0 0 255\"; fontType = \"DejaVu Sans\"; fontSize = 14;"
                    "  fontColorHL = \"255 255 0 255\"; };"
                    "new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                    "  new GuiButtonCtrl(Push) { profile = ButtonProfile; position = \"100 100\"; extent = \"100 30\";"
                    "    command = \"$pushCommand++;\"; };"
                    "  new GuiButtonCtrl(Toggle) { profile = ButtonProfile; position = \"250 100\"; extent = \"100 30\";"
                    "    buttonType = \"ToggleButton\"; };"
                    "  new GuiRadioCtrl(R1) { profile = ButtonProfile; position = \"100 200\"; extent = \"100 30\"; groupNum = 1; };"
                    "  new GuiRadioCtrl(R2) { profile = ButtonProfile; position = \"220 200\"; extent = \"100 30\"; groupNum = 1; };"
                    "  new GuiRadioCtrl(R3) { profile = ButtonProfile; position = \"340 200\"; extent = \"100 30\"; groupNum = 1; };"
                    "  new GuiCheckBoxCtrl(Check) { profile = CheckProfile; position = \"100 300\"; variable = \"$checked\"; };"
                    "  new GuiBorderButtonCtrl(Outline) { profile = ButtonProfile; position = \"500 100\"; extent = \"100 30\";"
                    "    buttonType = \"ToggleButton\"; };"
                    "  new GuiSliderCtrl(Slider) { profile = ButtonProfile; position = \"100 400\"; extent = \"210 40\";"
                    "    range = \"0 10\"; value = 5; command = \"$released = Slider.getValue();\"; }; };"
                    "function Push::onClick(%this) { $pushClick = $pushClick + 1 + $pushCommand; }"
                    "Canvas.setContent(Screen); Canvas.hideCursor();");
      pump(300);
   }

   static inline TextureHandle* sPieces = nullptr;

   void clickAt(S32 x, S32 y)
   {
      xdo(windowRelative(x, y) + " click 1");
      pump(200);
   }
};
} // namespace

TEST_F(GuiControlsDisplayTest, APushButtonRunsOnClickThenItsCommandOnRelease)
{
   xdo(windowRelative(150, 115) + " mousedown 1");
   pump(200);
   EXPECT_EQ(eval("$pushCommand"), "0");
   xdo("mouseup 1");
   pump(200);
   // onClick ran before the command: it saw no command run yet.
   EXPECT_EQ(eval("$pushClick @ \" \" @ $pushCommand"), "1 1");
   // Pressed, dragged off and released elsewhere: nothing.
   xdo(windowRelative(150, 115) + " mousedown 1 " + windowRelative(600, 500) + " mouseup 1");
   pump(200);
   EXPECT_EQ(eval("$pushCommand"), "1");
}

TEST_F(GuiControlsDisplayTest, AToggledButtonDrawsItsPressedFill)
{
   EXPECT_TRUE(pixelAt(300, 115) == ColorI(10, 10, 10, 255));
   clickAt(300, 115);
   EXPECT_EQ(eval("Toggle.getValue()"), "1");
   EXPECT_TRUE(pixelAt(300, 115) == ColorI(200, 0, 0, 255));
   clickAt(300, 115);
   EXPECT_EQ(eval("Toggle.getValue()"), "0");
}

TEST_F(GuiControlsDisplayTest, ABorderButtonOutlinesItselfWhenOnAndInsetWhileHovered)
{
   const ColorI panel(12, 34, 56, 255), highlight(255, 255, 0, 255);
   EXPECT_TRUE(pixelAt(500, 100) == panel);
   clickAt(550, 115);
   EXPECT_EQ(eval("Outline.getValue()"), "1");
   const struct
   {
      S32 x, y;
      ColorI expected;
   } points[] = {{500, 100, highlight}, {599, 129, highlight}, {501, 101, highlight}, {502, 102, highlight},
                 {503, 103, panel},     {550, 115, panel}};
   for (const auto& p : points)
   {
      const ColorI got = pixelAt(p.x, p.y);
      EXPECT_TRUE(got == p.expected) << p.x << "," << p.y << ": " << int(got.red) << " " << int(got.green) << " "
                                     << int(got.blue);
   }
}

TEST_F(GuiControlsDisplayTest, ARadioGroupKeepsOnlyTheClickedButtonOn)
{
   clickAt(150, 215);
   EXPECT_EQ(eval("R1.getValue() @ R2.getValue() @ R3.getValue()"), "100");
   clickAt(380, 215);
   EXPECT_EQ(eval("R1.getValue() @ R2.getValue() @ R3.getValue()"), "001");
}

TEST_F(GuiControlsDisplayTest, ACheckBoxTogglesItsVariableAndDrawsItsBoxPiece)
{
   // The box is centred vertically: rows 310 to 319.
   EXPECT_TRUE(pixelAt(105, 314) == ColorI(0, 60, 0, 255));
   clickAt(150, 315);
   EXPECT_EQ(eval("$checked"), "1");
   EXPECT_TRUE(pixelAt(105, 314) == ColorI(0, 110, 0, 255));
   EXPECT_TRUE(pixelAt(105, 309) != ColorI(0, 110, 0, 255));
   clickAt(150, 315);
   EXPECT_EQ(eval("$checked"), "0");
}

TEST_F(GuiControlsDisplayTest, ADraggedSliderTakesTheValueUnderTheMouseAndReportsTheRelease)
{
   // The track starts 5 pixels in and is 200 long: x = 105 + 20 * value.
   xdo(windowRelative(205, 410) + " mousedown 1");
   pump(100);
   xdo(windowRelative(245, 412));
   pump(100);
   xdo(windowRelative(269, 412) + " mouseup 1");
   pump(200);
   EXPECT_EQ(eval("Slider.getValue()"), "8.2");
   EXPECT_EQ(eval("$released"), "8.2");
}

TEST_F(GuiControlsDisplayTest, AShiftDraggedSliderSnapsToItsTicks)
{
   // Ten ticks split the range 0 .. 10 into eleven steps; 6.2 is nearest the seventh.
   xdo(windowRelative(205, 410) + " mousedown 1 keydown shift");
   pump(100);
   xdo(windowRelative(229, 412));
   pump(100);
   xdo("mouseup 1 keyup shift");
   pump(200);
   EXPECT_NEAR(Platform::atof(eval("Slider.getValue()").c_str()), 70.0f / 11.0f, 1e-4f);
}

namespace
{
/// A 64 x 64 image of one colour on its left half and another on its right.
GBitmap* halvesImage(const ColorI& left, const ColorI& right)
{
   GBitmap* image = new GBitmap(64, 64, false, GBitmap::RGBA);
   for (S32 y = 0; y < 64; y++)
      for (S32 x = 0; x < 64; x++)
      {
         const ColorI& c = x < 32 ? left : right;
         U8* p = image->getAddress(x, y);
         p[0] = c.red;
         p[1] = c.green;
         p[2] = c.blue;
         p[3] = c.alpha;
      }
   return image;
}
} // namespace

TEST_F(GuiControlsDisplayTest, ABitmapButtonShowsItsHighlightWhenHoveredOrOnAndItsNormalImageInactive)
{
   const ColorI normal(0, 200, 0, 255), hilight(0, 0, 200, 255);
   TextureHandle normalImage("bitmapButton_n", halvesImage(normal, normal), TexBitmapKeep, true);
   TextureHandle hilightImage("bitmapButton_h", halvesImage(hilight, hilight), TexBitmapKeep, true);
   Con::evaluate("Screen.add(new GuiBitmapButtonCtrl(Pictured) { position = \"650 300\"; extent = \"64 64\";"
                 " bitmap = \"bitmapButton\"; buttonType = \"ToggleButton\"; });");
   EXPECT_TRUE(pixelAt(680, 330) == normal);
   xdo(windowRelative(680, 330));
   pump(200);
   EXPECT_TRUE(pixelAt(680, 330) == hilight);
   xdo("click 1 " + windowRelative(780, 500));
   pump(200);
   // Toggled on, with the mouse gone: without a "_d" image the pressed look is the highlight.
   EXPECT_EQ(eval("Pictured.getValue()"), "1");
   EXPECT_TRUE(pixelAt(680, 330) == hilight);
   Con::evaluate("Pictured.setActive(0);");
   EXPECT_TRUE(pixelAt(680, 330) == normal);
}

TEST_F(GuiControlsDisplayTest, ASkinnedSliderDrawsItsTrackPiecesAndItsThumbPieceWithoutTheBox)
{
   // Five 8 x 20 pieces (track left, middle, right, thumb, hovered thumb), green 60, 100, 140,
   // 180 and 220, red separators.
   GBitmap* pieces = new GBitmap(45, 22, false, GBitmap::RGBA);
   for (S32 y = 0; y < 22; y++)
      for (S32 x = 0; x < 45; x++)
      {
         const bool separator = y == 0 || y == 21 || x % 9 == 8;
         U8* p = pieces->getAddress(x, y);
         p[0] = separator ? 255 : 0;
         p[1] = separator ? 0 : U8(60 + 40 * (x / 9));
         p[2] = 0;
         p[3] = 255;
      }
   TextureHandle held("sliderSkin", pieces, TexBitmapKeep);
   Con::evaluate("new GuiControlProfile(SliderSkin) { bitmap = \"sliderSkin\"; };"
                 "Screen.add(new GuiSliderCtrl(Skinned) { profile = SliderSkin; position = \"100 500\";"
                 " extent = \"210 40\"; value = 0; });");
   const auto green = [](U8 g) { return ColorI(0, g, 0, 255); };
   // The track a quarter of the height down; the thumb at the track's start, 5 - 4 pixels in.
   const struct
   {
      S32 x, y;
      ColorI expected;
   } points[] = {{103, 525, green(60)}, {200, 525, green(100)}, {305, 525, green(140)},
                 {101, 500, green(180)}, {104, 505, green(180)}, {108, 519, green(180)}};
   for (const auto& p : points)
   {
      const ColorI got = pixelAt(p.x, p.y);
      EXPECT_TRUE(got == p.expected) << p.x << "," << p.y << ": " << int(got.red) << " " << int(got.green) << " "
                                     << int(got.blue);
   }
   xdo(windowRelative(200, 505));
   pump(200);
   EXPECT_TRUE(pixelAt(104, 505) == green(220));
   Con::evaluate("Skinned.delete(); SliderSkin.delete();");
}

TEST_F(GuiControlsDisplayTest, AWrappedBitmapTilesFromItsStartPoint)
{
   // Green on the image's left half and blue on its right.
   const ColorI left(0, 255, 0, 255), right(0, 0, 255, 255);
   TextureHandle held("wrapTile", halvesImage(left, right), TexBitmap, true);
   Con::evaluate("Screen.add(new GuiBitmapCtrl(Tiles) { position = \"500 300\"; extent = \"100 100\";"
                 " wrap = true; bitmap = \"wrapTile\"; }); Tiles.setValue(0, 0);");
   // The start point is the image's centre: tiles begin 32 pixels left of and above the control.
   const struct
   {
      S32 x, y;
      ColorI expected;
   } points[] = {{500, 300, right}, {531, 310, right}, {532, 310, left}, {563, 350, left},
                 {564, 350, right}, {596, 399, left}, {599, 399, left}};
   for (const auto& p : points)
   {
      const ColorI got = pixelAt(p.x, p.y);
      EXPECT_TRUE(got == p.expected) << p.x << "," << p.y << ": " << int(got.red) << " " << int(got.green) << " "
                                     << int(got.blue);
   }
}
