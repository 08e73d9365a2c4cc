// The canvas in a real window under a virtual X server: createCanvas opens it, xdotool sends
// real X input (clicks, keys, Tab, an accelerator, a hover) that travels the game's road
// (platform pump, event queue, global map, canvas), and the frame is read back from the back
// buffer before the swap to check a profile's fill and border colours and a tooltip exactly.
#include "guiDisplayFixture.h"
#include "guiFrameProbe.h"
#include "guiTestButton.h"

namespace
{
/// Records the keys it receives while it holds the focus, into $keys.
class GuiKeyRecorder : public GuiControl
{
   typedef GuiControl Parent;

public:
   // The recorder sets itself active because it has to take part in key input like an ordinary
   // input control.
   GuiKeyRecorder() { mActive = true; }
   DECLARE_CONOBJECT(GuiKeyRecorder);
   bool onKeyDown(const GuiEvent& event) override
   {
      // Tab and other non-letters go to the parent, so focus movement keeps working while a
      // recorder holds the focus. Capitals are outside the range too and are not recorded.
      if (event.ascii < 'a' || event.ascii > 'z')
         return Parent::onKeyDown(event);
      // The control's name goes in front of the letter, so one string shows both the order of the
      // keys and who received them: an "a" typed into First appends "First:a " with its trailing
      // space.
      const std::string keys = std::string(Con::getVariable("$keys")) + getName() + ":" + char(event.ascii) + " ";
      Con::setVariable("$keys", keys.c_str());
      return true;
   }
};

// Gives each test a newly built Screen as the content of the one canvas that the tests share.
// Deleting the old Screen first also removes its children, so their names can be used again and
// changes such as a new hovertime do not leak into the next test.
class GuiCanvasDisplayTest : public GuiDisplayTest
{
protected:
   void SetUp() override
   {
      // A fatal failure here makes the test framework skip the test body, so the tests can use
      // Canvas without checking it again.
      ASSERT_TRUE(sCreated);
      ASSERT_NE(Canvas, nullptr);
      // The tests' coordinates depend on this layout. Go covers x 100 to 179 and y 100 to 129,
      // Panel covers 300 to 339 by 300 to 329, and Tipped covers 500 to 599 by 100 to 139. First
      // is given the focus last, once Screen is the content, so typed keys start there.
      Con::evaluate("$clicks = 0; $keys = \"\"; $saved = 0;"
                    "if (isObject(Screen)) Screen.delete(); if (isObject(Shade)) Shade.delete();"
                    "new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                    "  new GuiTestButton(Go) { profile = GuiDefaultProfile; position = \"100 100\";"
                    "    extent = \"80 30\"; command = \"$clicks++;\"; accelerator = \"ctrl s\"; };"
                    "  new GuiKeyRecorder(First) { profile = FieldProfile; position = \"100 200\"; extent = \"50 20\"; };"
                    "  new GuiKeyRecorder(Second) { profile = FieldProfile; position = \"200 200\"; extent = \"50 20\"; };"
                    "  new GuiControl(Panel) { profile = PanelProfile; position = \"300 300\"; extent = \"40 30\"; };"
                    "  new GuiTestButton(Tipped) { profile = GuiDefaultProfile; tooltipProfile = TipProfile;"
                    "    position = \"500 100\"; extent = \"100 40\"; tooltip = \"Hello\"; hovertime = 400; }; };"
                    "new GuiControl(Shade) { profile = GuiDefaultProfile; extent = \"800 600\"; };"
                    "Canvas.setContent(Screen); Canvas.hideCursor(); First.makeFirstResponder(true);"
                    "$saveCommand = Go.command;");
      // Let the window appear and settle before input is sent.
      pump(300);
   }

};
} // namespace

// Registration with the console is what lets the script in SetUp create the class by name with
// "new".
IMPLEMENT_CONOBJECT(GuiKeyRecorder);
IMPLEMENT_CONOBJECT(GuiTestButton);
IMPLEMENT_CONOBJECT(GuiFrameProbe);

TEST_F(GuiCanvasDisplayTest, ASecondCreateCanvasKeepsTheCanvas)
{
   GuiCanvas* first = Canvas;
   // A repeated call reports success because a canvas exists, yet it also logs an error and builds
   // nothing.
   EXPECT_EQ(eval("createCanvas(\"again\")"), "1");
   EXPECT_TRUE(errorMentions("CreateCanvas: canvas has already been instantiated"));
   EXPECT_EQ(Canvas, first);
   // The script name must still resolve to the same object, which the pointer comparison alone
   // would not show.
   EXPECT_EQ(eval("Canvas.getId()"), std::to_string(first->getId()));
}

TEST_F(GuiCanvasDisplayTest, ASecondProcessGetsNoCanvas)
{
   // This process holds the single-instance lock since its canvas was made.
   const ProgramRun run = runProgram({{"QMV/main.cs", "echo(\"created \" @ createCanvas(\"Second\"));\nquit();\n"}});
   // A refused canvas is an ordinary result for the script: it carries on to quit() and the
   // process ends normally.
   EXPECT_EQ(run.status, 0);
   EXPECT_NE(run.log.find("created 0"), std::string::npos) << run.log;
   // Refused before the video layer started, with the lock named.
   EXPECT_EQ(run.log.find("Video Init:"), std::string::npos) << run.log;
   // The child's message has to name the same lock path that this process finds in its
   // environment, so the path is read rather than written out here.
   const std::string lock = std::getenv("VELMAR_INSTANCE_LOCK");
   EXPECT_NE(run.log.find("another copy of the program holds the single-instance lock \"" + lock + "\""),
             std::string::npos)
      << run.log;
}

TEST_F(GuiCanvasDisplayTest, EachFrameStartsFromAClearedBuffer)
{
   // Content that draws nothing over the cursor's old place: the pointer mark must not stay.
   Con::evaluate("Canvas.setContent(Shade); Canvas.setCursor(\"\"); Canvas.showCursor(); Canvas.setCursorPos(100, 100);");
   // With the cursor image removed, the pointer is drawn as a red mark starting at its position,
   // which makes it easy to find in the frame.
   EXPECT_TRUE(pixelAt(100, 100) == ColorI(255, 0, 0, 255));
   Con::evaluate("Canvas.setCursorPos(200, 200);");
   EXPECT_TRUE(pixelAt(200, 200) == ColorI(255, 0, 0, 255));
   // Shade paints nothing here, so the old place can be black only if the buffer was cleared.
   // Without the clear, the red mark from the earlier frame would still be there.
   const ColorI left = pixelAt(100, 100);
   EXPECT_TRUE(left == ColorI(0, 0, 0, 255)) << int(left.red) << " " << int(left.green) << " " << int(left.blue);
   Con::evaluate("Canvas.hideCursor();");
}

// The game's frame draws only a frame with something new since the last one drawn: a control's
// update, input, a script run each bring one; after a drawn frame, nothing. A frame asked for
// without that condition is drawn always.
TEST_F(GuiCanvasDisplayTest, AFrameWithNothingNewIsNotDrawn)
{
   // The first call uses up whatever SetUp left pending, and the second one then has nothing new
   // to draw. Checking after a single call would give a result that depends on the setup.
   Canvas->renderFrame(false, false, true);
   Canvas->renderFrame(false, false, true);
   EXPECT_FALSE(Canvas->lastFrameDrawn());
   // The panel is looked up from C++ on purpose. A script run counts as something new, so going
   // through eval would get the next frame drawn even if setUpdate did nothing.
   GuiControl* panel = nullptr;
   ASSERT_TRUE(Sim::findObject("Panel", panel));
   panel->setUpdate();
   Canvas->renderFrame(false, false, true);
   EXPECT_TRUE(Canvas->lastFrameDrawn()) << "a control's update";
   // The drawn frame must have consumed the update; otherwise the script check that follows would
   // pass for the wrong reason.
   Canvas->renderFrame(false, false, true);
   EXPECT_FALSE(Canvas->lastFrameDrawn());
   Con::evaluate("$somethingChanged = 1;");
   Canvas->renderFrame(false, false, true);
   EXPECT_TRUE(Canvas->lastFrameDrawn()) << "a script run";
   // The event is handed straight to the canvas instead of being sent through X, so no window
   // timing or stray input can decide the result.
   MouseMoveEvent move;
   move.x = 30;
   move.y = 40;
   move.modifiers = 0;
   Canvas->processMouseMoveEvent(&move);
   Canvas->renderFrame(false, false, true);
   EXPECT_TRUE(Canvas->lastFrameDrawn()) << "input";
   Canvas->renderFrame(false, false, true);
   EXPECT_FALSE(Canvas->lastFrameDrawn());
   // Leaving out the third argument drops the condition, so this frame is drawn although the
   // previous call had just found nothing new.
   Canvas->renderFrame(false, false);
   EXPECT_TRUE(Canvas->lastFrameDrawn());
}

TEST_F(GuiCanvasDisplayTest, AControlDeletingItselfWhileItIsDrawnSkipsNoSibling)
{
   // Quitter is added before Next, so it leaves the list of children while that list is being
   // walked. A walk by plain index would then step over Next, which has moved into the freed
   // place.
   Con::evaluate("$rendered = \"\"; Screen.add(new GuiFrameProbe(Quitter) { deleteIn = \"render\"; });"
                 "Screen.add(new GuiFrameProbe(Next));");
   // This call is made for the frame it draws; the colour it returns is of no interest.
   pixelAt(0, 0);
   EXPECT_EQ(eval("$rendered"), "Quitter Next ");
   EXPECT_EQ(eval("isObject(Quitter)"), "0");
   Con::evaluate("Next.delete();");
}

TEST_F(GuiCanvasDisplayTest, AClickOnAButtonRunsItsCommandOnce)
{
   // The point (120, 115) lies inside Go, so press and release both land on the button.
   xdo(windowRelative(120, 115) + " click 1");
   // The click arrives as X events, so the queue needs time to be pumped before the counter is
   // read.
   pump(300);
   EXPECT_EQ(eval("$clicks"), "1");
}

TEST_F(GuiCanvasDisplayTest, KeysReachTheFocusedControlAndTabMovesTheFocus)
{
   // The letters mark where the focus is between the moves: "a" reaches First, Tab moves on to
   // Second for "b", and shift+Tab returns to First for "c". The Tabs leave no entry, since the
   // recorder passes them to its parent.
   xdo("key a Tab key b shift+Tab key c");
   pump(300);
   EXPECT_EQ(eval("$keys"), "First:a Second:b First:c ");
}

TEST_F(GuiCanvasDisplayTest, AnAcceleratorFires)
{
   // The focus is in First, not in Go, so the button's command can run only through its
   // accelerator. It raises the same counter as a click does.
   xdo("key ctrl+s");
   pump(300);
   EXPECT_EQ(eval("$clicks"), "1");
}

TEST_F(GuiCanvasDisplayTest, ADialogOnAHigherLayerTakesTheMouse)
{
   // Shade covers the whole 800 by 600 area on layer 1, so Go lies beneath it at the clicked
   // point.
   Con::evaluate("Canvas.pushDialog(Shade, 1);");
   xdo(windowRelative(120, 115) + " click 1");
   pump(300);
   EXPECT_EQ(eval("$clicks"), "0");
   Con::evaluate("Canvas.popDialog(Shade);");
   // The second click is one pixel away from the first, so the pointer really moves after the
   // dialog has gone, and it is still inside Go.
   xdo(windowRelative(121, 116) + " click 1");
   pump(300);
   EXPECT_EQ(eval("$clicks"), "1");
}

TEST_F(GuiCanvasDisplayTest, AProfileFillsAndOutlinesItsControlExactly)
{
   const ColorI fill(12, 34, 56, 255);
   const ColorI border(200, 100, 50, 255);
   // Panel starts at 300 and is 40 by 30, so its last column is 339 and its last row is 329. The
   // points (299, 299) and (340, 330) are just outside and show the fill of Screen, which has the
   // same profile; they prove that the border does not spill over.
   const struct
   {
      S32 x, y;
      ColorI expected;
   } points[] = {
      {300, 300, border}, {339, 300, border}, {300, 329, border}, {339, 329, border}, {320, 300, border},
      {301, 301, fill},   {338, 328, fill},   {320, 315, fill},   {299, 299, fill},   {340, 330, fill},
   };
   for (const auto& p : points)
   {
      const ColorI got = pixelAt(p.x, p.y);
      // The channels are cast to int because a stream would print 8-bit values as characters.
      EXPECT_TRUE(got == p.expected) << p.x << "," << p.y << ": " << int(got.red) << " " << int(got.green) << " "
                                     << int(got.blue) << " " << int(got.alpha);
   }
}

TEST_F(GuiCanvasDisplayTest, ATooltipAppearsAfterItsHoverTime)
{
   // The pointer comes to rest inside Tipped, whose hover time is 400 ms.
   xdo(windowRelative(520, 110));
   pump(100);
   EXPECT_FALSE(Canvas->isTooltipShown());
   // The two waits add up to about 600 ms: the check after 100 ms falls before the 400 ms limit
   // and this one after it, with room for slow timing on both sides.
   pump(500);
   ASSERT_TRUE(Canvas->isTooltipShown());
   // The box starts at the cursor (no cursor image: no height below it), filled with the
   // tooltip profile's colour and outlined in its border colour.
   EXPECT_TRUE(pixelAt(521, 111) == ColorI(250, 240, 10, 255));
   // The corner pixel belongs to the outline, while the pixel one step further in, checked above,
   // is already fill.
   EXPECT_TRUE(pixelAt(520, 110) == ColorI(1, 2, 3, 255));
}

TEST_F(GuiCanvasDisplayTest, ATooltipNearTheBottomRightCornerGoesAboveAndLeftOfTheCursor)
{
   // Corner fills the last 100 by 60 pixels of the window, so a tooltip placed at the pointer in
   // the usual way would run past the right and bottom edges.
   Con::evaluate("new GuiTestButton(Corner) { profile = GuiDefaultProfile; tooltipProfile = TipProfile;"
                 "  position = \"700 540\"; extent = \"100 60\"; tooltip = \"Corner tip\"; hovertime = 100; };"
                 "Screen.add(Corner);");
   GuiControlProfile* tip = nullptr;
   ASSERT_TRUE(Sim::findObject("TipProfile", tip));
   xdo(windowRelative(790, 590));
   pump(400);
   ASSERT_TRUE(Canvas->isTooltipShown());
   // The tooltip profile took the default's font when it was made.
   ASSERT_FALSE(tip->mFont.isNull());
   // The box is the text plus a fixed margin, so its size is computed from the profile's own font
   // rather than written as a number that would depend on the installed font.
   const S32 width = S32(tip->mFont->getStrWidth(reinterpret_cast<const UTF8*>("Corner tip"))) + 8;
   const S32 height = S32(tip->mFont->getHeight()) + 4;
   // Horizontally the box is held 5 pixels from the window's right edge, not from the pointer. For
   // a text 52 pixels wide, width is 60 and left is 735, so the box covers columns 735 to 794.
   const S32 left = 800 - width - 5;
   // Vertically the box is placed from the pointer and ends above it. For a font 14 pixels high,
   // height is 18 and top is 567, so the last row is 584.
   const S32 top = 590 - height - 5;
   EXPECT_TRUE(pixelAt(left, top) == ColorI(1, 2, 3, 255));
   EXPECT_TRUE(pixelAt(left + 1, top + 1) == ColorI(250, 240, 10, 255));
   // Finding the outline at the opposite corner as well confirms the size of the box, not just its
   // starting point.
   EXPECT_TRUE(pixelAt(left + width - 1, top + height - 1) == ColorI(1, 2, 3, 255));
}

TEST_F(GuiCanvasDisplayTest, AFreshTooltipShowsAtOnceRightAfterAnotherWasHidden)
{
   // Both hover times are 1000 ms, so the short wait on the second button cannot be enough for an
   // ordinary tooltip.
   Con::evaluate("Tipped.hovertime = 1000;"
                 "new GuiTestButton(Next) { profile = GuiDefaultProfile; tooltipProfile = TipProfile;"
                 "  position = \"500 200\"; extent = \"100 40\"; tooltip = \"Next\"; hovertime = 1000; };"
                 "Screen.add(Next);");
   xdo(windowRelative(520, 110));
   pump(1200);
   ASSERT_TRUE(Canvas->isTooltipShown());
   xdo(windowRelative(520, 210));
   // Far less than 1000 ms passes here, so a tooltip can be showing only because one was visible
   // just before.
   pump(150);
   EXPECT_TRUE(Canvas->isTooltipShown());
   // The control under the mouse must be Next; otherwise the tooltip could be the one left over
   // from Tipped.
   EXPECT_EQ(Canvas->getMouseControl(), Sim::findObject("Next"));
}

TEST_F(GuiCanvasDisplayTest, ACursorIsDrawnWithItsRenderOffsetAndAPointerWithoutOneIsARedSquare)
{
   // An opaque image in a single colour that nothing else on the screen uses makes the cursor's
   // edges exact to the pixel.
   GBitmap* image = new GBitmap(32, 32, false, GBitmap::RGBA);
   for (S32 y = 0; y < 32; y++)
      for (S32 x = 0; x < 32; x++)
      {
         U8* p = image->getAddress(x, y);
         p[0] = 90;
         p[1] = 180;
         p[2] = 30;
         p[3] = 255;
      }
   // The handle registers the image under a name, which the cursor then refers to through
   // bitmapName. It stays in scope to the end of the test so the texture remains available while
   // frames are drawn.
   TextureHandle held("guiTestCursor", image, TexBitmap);
   Con::evaluate("new GuiCursor(TestCursor) { bitmapName = \"guiTestCursor\"; renderOffset = \"0.5 0.5\"; };"
                 "Canvas.setCursor(TestCursor); Canvas.showCursor();");
   xdo(windowRelative(400, 250));
   pump(200);
   // The offset of 0.5 moves the 32 pixel image back by 16, so with the pointer at (400, 250) it
   // covers x 384 to 415 and y 234 to 265. The checks at 383 and 416 are one pixel outside and
   // must show Screen's fill.
   EXPECT_TRUE(pixelAt(384, 234) == ColorI(90, 180, 30, 255));
   EXPECT_TRUE(pixelAt(415, 265) == ColorI(90, 180, 30, 255));
   EXPECT_TRUE(pixelAt(383, 234) == ColorI(12, 34, 56, 255));
   EXPECT_TRUE(pixelAt(416, 265) == ColorI(12, 34, 56, 255));

   Con::evaluate("Canvas.setCursor(\"\");");
   EXPECT_TRUE(pixelAt(400, 250) == ColorI(255, 0, 0, 255));
   EXPECT_TRUE(pixelAt(401, 251) == ColorI(255, 0, 0, 255));
   // The mark covers 400 and 401 but not 402, so it is two pixels wide and starts at the pointer
   // itself, with no offset.
   EXPECT_TRUE(pixelAt(402, 252) == ColorI(12, 34, 56, 255));
   // The cursor is not a child of Screen, so SetUp would not remove it. It is deleted after the
   // canvas has stopped using it.
   Con::evaluate("Canvas.hideCursor(); TestCursor.delete();");
}

namespace
{
/// The colour of piece k of the frame bitmaps.
ColorI pieceColor(S32 k) { return ColorI(U8(10 * k + 10), U8(200 - 10 * k), 50, 255); }

/// A bitmap of 4x4 pieces in rows, each row listing how many pieces it holds; a magenta
/// separator line above every row and between the pieces, pieces numbered row by row.
GBitmap* frameBitmap(const std::vector<S32>& rows)
{
   // Three pieces of 4 pixels and two separators between them make 14, so a row can hold at most
   // three pieces.
   const U32 width = 14;
   // A row takes one separator line and 4 lines of pieces, and a last separator closes the bitmap:
   // three rows give 16.
   const U32 height = U32(rows.size()) * 5 + 1;
   GBitmap* bitmap = new GBitmap(width, height, false, GBitmap::RGBA);
   auto put = [&](U32 x, U32 y, const ColorI& c) {
      U8* p = bitmap->getAddress(S32(x), S32(y));
      p[0] = c.red;
      p[1] = c.green;
      p[2] = c.blue;
      p[3] = c.alpha;
   };
   // Everything is painted as separator first and the pieces go on top, so a row with fewer pieces
   // keeps the separator colour in its unused part.
   for (U32 y = 0; y < height; y++)
      for (U32 x = 0; x < width; x++)
         put(x, y, ColorI(255, 0, 255, 255));
   // The number runs on across the rows. With rows {3, 2, 3} the middle row holds pieces 3 and 4
   // and the bottom row holds 5, 6 and 7.
   S32 k = 0;
   // In a bitmap of three full rows, piece 4 is the second one in the second row, so it covers x 5
   // to 8 and y 6 to 9.
   for (U32 row = 0; row < rows.size(); row++)
      for (S32 piece = 0; piece < rows[row]; piece++, k++)
         for (U32 y = 0; y < 4; y++)
            for (U32 x = 0; x < 4; x++)
               put(U32(piece) * 5 + x, row * 5 + 1 + y, pieceColor(k));
   return bitmap;
}
} // namespace

TEST_F(GuiCanvasDisplayTest, BitmapFramesPlaceTheirPiecesAndAShortArrayDrawsNothing)
{
   // The textures are made before the profiles that name them, and the handles keep them available
   // for the whole test.
   TextureHandle nine("guiTestNinePieces", frameBitmap({3, 3, 3}), TexBitmapKeep);
   TextureHandle eight("guiTestEightPieces", frameBitmap({3, 2, 3}), TexBitmapKeep);
   // A border of -2 takes nine pieces with a centre, and -1 takes eight and leaves the centre
   // open. EightAsNine asks for nine from a bitmap that has eight, and must then draw nothing at
   // all rather than a partial frame.
   Con::evaluate("new GuiControlProfile(NineFrame) { bitmap = \"guiTestNinePieces\"; border = -2; };"
                 "new GuiControlProfile(EightBorder) { bitmap = \"guiTestEightPieces\"; border = -1; };"
                 "new GuiControlProfile(EightAsNine) { bitmap = \"guiTestEightPieces\"; border = -2; };"
                 "Screen.add(new GuiControl(Framed) { profile = NineFrame; position = \"600 400\"; extent = \"40 30\"; });"
                 "Screen.add(new GuiControl(Bordered) { profile = EightBorder; position = \"600 450\"; extent = \"40 30\"; });"
                 "Screen.add(new GuiControl(Short) { profile = EightAsNine; position = \"600 500\"; extent = \"40 30\"; });");
   const ColorI panel(12, 34, 56, 255);
   // Corners keep their 4 by 4 size: for Bordered they cover x 600 to 603 and 636 to 639, which is
   // why (603, 453) and (636, 450) are still corner pieces. Where nothing is drawn, Screen's fill
   // shows through.
   const struct
   {
      const char* name;
      S32 x, y;
      ColorI expected;
   } points[] = {
      {"nine: top-left corner", 600, 400, pieceColor(0)},  {"nine: top edge", 620, 401, pieceColor(1)},
      {"nine: top-right corner", 639, 400, pieceColor(2)}, {"nine: left edge", 601, 415, pieceColor(3)},
      {"nine: centre", 620, 415, pieceColor(4)},           {"nine: right edge", 638, 415, pieceColor(5)},
      {"nine: bottom-left", 600, 429, pieceColor(6)},      {"nine: bottom edge", 620, 428, pieceColor(7)},
      {"nine: bottom-right", 639, 429, pieceColor(8)},     {"eight: top-left", 603, 453, pieceColor(0)},
      {"eight: top edge", 620, 450, pieceColor(1)},        {"eight: top-right", 636, 450, pieceColor(2)},
      {"eight: left edge", 600, 465, pieceColor(3)},       {"eight: no centre", 620, 465, panel},
      {"eight: right edge", 639, 465, pieceColor(4)},      {"eight: bottom-left", 600, 479, pieceColor(5)},
      {"eight: bottom edge", 620, 479, pieceColor(6)},     {"eight: bottom-right", 639, 479, pieceColor(7)},
      {"eight read as nine: nothing", 600, 500, panel},    {"eight read as nine: centre", 620, 515, panel},
   };
   for (const auto& p : points)
   {
      const ColorI got = pixelAt(p.x, p.y);
      EXPECT_TRUE(got == p.expected) << p.name << ": " << int(got.red) << " " << int(got.green) << " "
                                     << int(got.blue);
   }
}
