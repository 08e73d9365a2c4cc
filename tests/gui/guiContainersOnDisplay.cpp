// The scroll control and the window in a real window: real X clicks on the arrows and the
// track, the wheel, keys and a thumb drag scroll the content; the bar's arrow piece is read back
// at its place; a window is dragged by its title bar, resized by its corner, maximised and
// minimised by its buttons; a tab book switches pages by clicks on its tabs. Each bitmap piece is
// its own shade of green.
#include "guiDisplayFixture.h"

namespace
{
/// Pieces of 16 x 16 in one row between red separators; piece i is green 10 + 5 i.
GBitmap* makePieces(S32 count)
{
   const S32 width = count * 17;
   GBitmap* bitmap = new GBitmap(width, 18, false, GBitmap::RGBA);
   for (S32 y = 0; y < 18; y++)
      for (S32 x = 0; x < width; x++)
      {
         const bool separator = y == 0 || y == 17 || x % 17 == 16;
         U8* p = bitmap->getAddress(x, y);
         p[0] = separator ? 255 : 0;
         p[1] = separator ? 0 : U8(10 + 5 * (x / 17));
         p[2] = 0;
         p[3] = 255;
      }
   return bitmap;
}

class GuiContainersDisplayTest : public GuiDisplayTest
{
protected:
   static void SetUpTestSuite()
   {
      GuiDisplayTest::SetUpTestSuite();
      sScrollPieces = new TextureHandle("scrollPieces", makePieces(39), TexBitmapKeep);
      sWindowPieces = new TextureHandle("windowPieces", makePieces(23), TexBitmapKeep);
      Con::evaluate("new GuiControlProfile(ScrollProfile) { bitmap = \"scrollPieces\"; borderThickness = 1;"
                    "  canKeyFocus = true; };"
                    "new GuiControlProfile(WindowProfile) { bitmap = \"windowPieces\"; fontType = \"DejaVu Sans\";"
                    "  fontSize = 14; fillColor = \"40 40 40 255\"; };");
   }

   static void TearDownTestSuite()
   {
      delete sScrollPieces;
      delete sWindowPieces;
      GuiDisplayTest::TearDownTestSuite();
   }

   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      ASSERT_NE(Canvas, nullptr);
      Con::evaluate("if (isObject(Screen)) Screen.delete();"
                    "new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                    "  new GuiScrollCtrl(Scroll) { profile = ScrollProfile; position = \"100 100\";"
                    "    new GuiControl(Content) { profile = PanelProfile; position = \"1 1\"; extent = \"400 400\"; }; };"
                    "  new GuiWindowCtrl(Win) { profile = WindowProfile; position = \"400 300\"; extent = \"200 150\";"
                    "    text = \"Tools\"; }; };"
                    "Canvas.setContent(Screen); Canvas.hideCursor();");
      pump(300);
   }

   void clickAt(S32 x, S32 y, S32 button = 1)
   {
      xdo(windowRelative(x, y) + " click " + std::to_string(button));
      pump(200);
   }

   void dragFrom(S32 x0, S32 y0, S32 x1, S32 y1)
   {
      xdo(windowRelative(x0, y0) + " mousedown 1");
      pump(100);
      xdo(windowRelative(x1, y1));
      pump(100);
      xdo("mouseup 1");
      pump(200);
   }

   static std::string offset() { return eval("Scroll.getScrollPositionX() SPC Scroll.getScrollPositionY()"); }

   static inline TextureHandle* sScrollPieces = nullptr;
   static inline TextureHandle* sWindowPieces = nullptr;
};
} // namespace

TEST_F(GuiContainersDisplayTest, ArrowsAndTrackScrollByRowsAndPages)
{
   // Bars 16 thick on a 200 x 200 control at 100 100: the down arrow at y 166 and the right
   // arrow at x 167, control-local.
   clickAt(100 + 190, 100 + 170);
   EXPECT_EQ(offset(), "0 30");
   clickAt(100 + 190, 100 + 150);
   EXPECT_EQ(offset(), "0 182");
   clickAt(100 + 170, 100 + 190);
   EXPECT_EQ(offset(), "30 182");
   clickAt(100 + 5, 100 + 190);
   EXPECT_EQ(offset(), "0 182");
}

TEST_F(GuiContainersDisplayTest, WheelAndKeysScroll)
{
   clickAt(100 + 50, 100 + 50, 5);
   EXPECT_EQ(offset(), "0 30");
   clickAt(100 + 50, 100 + 50, 4);
   EXPECT_EQ(offset(), "0 0");
   Con::evaluate("Scroll.makeFirstResponder(true);");
   xdo("key Next Down Right");
   pump(200);
   EXPECT_EQ(offset(), "30 182");
}

TEST_F(GuiContainersDisplayTest, ThumbDragFollowsTheMouse)
{
   // The vertical thumb starts at the track's top (y 17) and is 149 x 182 / 400 = 67 long.
   dragFrom(100 + 190, 100 + 30, 100 + 190, 100 + 60);
   EXPECT_EQ(offset(), "0 79");
}

TEST_F(GuiContainersDisplayTest, BarPiecesAreDrawnAtTheirPlaces)
{
   // The up arrow (piece 0) at 1:1 in the control's top-right, the corner (piece 36) under it.
   EXPECT_TRUE(pixelAt(100 + 183 + 5, 100 + 1 + 5) == ColorI(0, 10, 0, 255));
   const ColorI corner = pixelAt(100 + 183 + 5, 100 + 182 + 5);
   EXPECT_TRUE(corner == ColorI(0, 10 + 5 * 36, 0, 255)) << int(corner.green);
}

TEST_F(GuiContainersDisplayTest, WindowMovesResizesMaximisesAndMinimises)
{
   dragFrom(400 + 20, 300 + 5, 400 + 120, 300 + 55);
   EXPECT_EQ(eval("Win.position SPC Win.extent"), "500 350 200 150");
   dragFrom(500 + 195, 350 + 145, 500 + 245, 350 + 195);
   EXPECT_EQ(eval("Win.position SPC Win.extent"), "500 350 250 200");
   // Buttons at the right end: close, maximise 18 to its left, minimise 36.
   clickAt(500 + 250 - 16 - 18 + 5, 350 + 5);
   EXPECT_EQ(eval("Win.position SPC Win.extent"), "0 0 800 600");
   clickAt(800 - 16 - 36 + 5, 5);
   EXPECT_EQ(eval("Win.position SPC Win.extent"), "2 576 98 20");
   clickAt(2 + 98 - 16 - 36 + 5, 576 + 5);
   EXPECT_EQ(eval("Win.position SPC Win.extent"), "500 350 250 200");
}

TEST_F(GuiContainersDisplayTest, FrameDividersDrawInTheirColourAndNothingWhenTooShort)
{
   const ColorI red(255, 0, 0, 255);
   const ColorI panel(12, 34, 56, 255);
   Con::evaluate("Screen.add(new GuiFrameSetCtrl(Frames) { position = \"600 400\"; extent = \"150 100\";"
                 "  columns = \"0 75\"; borderColor = \"255 0 0 255\"; new GuiControl(); new GuiControl(); });");
   // The divider is the 4 columns before 75.
   EXPECT_TRUE(pixelAt(600 + 72, 400 + 50) == red);
   EXPECT_TRUE(pixelAt(600 + 70, 400 + 50) == panel);
   // Shortened by more than its height at each end, it has no size and draws nothing.
   Con::evaluate("Frames.fudgeFactor = 80;");
   EXPECT_TRUE(pixelAt(600 + 72, 400 + 50) == panel);
}

TEST_F(GuiContainersDisplayTest, TabsClickedSwitchTheShownPage)
{
   const ColorI red(200, 0, 0, 255);
   const ColorI green(0, 200, 0, 255);
   Con::evaluate("new GuiControlProfile(PageOneProfile) { opaque = true; fillColor = \"200 0 0 255\"; };"
                 "new GuiControlProfile(PageTwoProfile) { opaque = true; fillColor = \"0 200 0 255\"; };"
                 "new GuiControlProfile(BookProfile) { fontType = \"DejaVu Sans\"; fontSize = 14;"
                 "  fillColor = \"40 40 40 255\"; fillColorNA = \"90 90 90 255\"; };"
                 "Screen.add(new GuiTabBookCtrl(Book) { profile = BookProfile; position = \"50 400\"; extent = \"300 150\";"
                 "  new GuiTabPageCtrl(One) { profile = PageOneProfile; text = \"One\"; };"
                 "  new GuiTabPageCtrl(Two) { profile = PageTwoProfile; text = \"Two\"; }; });"
                 "function Book::onTabSelected(%this, %text) { $tab = %text; }");
   pump(200);
   // Two tabs of the minimum width 64 on the last (and only) line: One from 0, Two from 64;
   // pages start 24 down.
   clickAt(50 + 30, 400 + 12);
   EXPECT_EQ(eval("$tab SPC One.isVisible() SPC Two.isVisible()"), "One 1 0");
   EXPECT_TRUE(pixelAt(50 + 150, 400 + 80) == red);
   // The active tab in the book's fill, the other in its inactive fill.
   EXPECT_TRUE(pixelAt(50 + 60, 400 + 3) == ColorI(40, 40, 40, 255));
   EXPECT_TRUE(pixelAt(50 + 124, 400 + 3) == ColorI(90, 90, 90, 255));
   clickAt(50 + 100, 400 + 12);
   EXPECT_EQ(eval("$tab SPC One.isVisible() SPC Two.isVisible()"), "Two 0 1");
   EXPECT_TRUE(pixelAt(50 + 150, 400 + 80) == green);
   EXPECT_TRUE(pixelAt(50 + 124, 400 + 3) == ColorI(40, 40, 40, 255));
}
