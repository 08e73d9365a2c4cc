// The scroll control without a window: bar choice and content area for each mode, bar
// rectangles and thumbs, clamped scrolling from script, the snug content after a resize,
// arrows, pages, keys, wheel hand-over to an enclosing scroll control, thumb drags with the
// snap-back tolerance, and a child that deletes the control from its hover handler.
#include "guiTestFixture.h"
#include "gui/containers/guiScrollCtrl.h"
#include "platform/platform.h"

#include <fstream>
#include <sstream>

namespace
{
// One layout of a 200 x 200 control with a border of 1 and bars 16 wide. Without a bar the area is
// 200 - 2 = 198 along an axis; the bar across it leaves 182.
struct ScrollLayoutCase
{
   const char* name;
   const char* hMode;
   const char* vMode;
   Point2I margin;
   Point2I content;
   // Whether a bar is shown and whether there is anything to scroll are separate: "alwaysOff"
   // hides a bar over content that still scrolls, and "alwaysOn" shows one that is idle.
   bool hasH, hasV, hActive, vActive;
   Point2I contentOrigin;
   Point2I contentExtent;
   Point2I childPosition; ///< a content placed at 0 0 moves only where it leaves a gap
};

void PrintTo(const ScrollLayoutCase& c, std::ostream* os) { *os << c.name; }

// In "VerticalBarBringsHorizontal" the content is 190 x 300: its height calls for the vertical
// bar, which cuts the width to 182, and now 190 no longer fits either. In "MarginInsetsArea" the
// margin counts on both sides: 198 - 16 - 2 x 5 = 172 wide and 198 - 2 x 7 = 184 high.
const ScrollLayoutCase sLayoutCases[] = {
   {"WideContentNeedsOnlyHorizontal", "dynamic", "dynamic", {0, 0}, {300, 100}, true, false, true, false, {1, 1}, {198, 182}, {0, 1}},
   {"SmallContentAlwaysOnBarsIdle", "alwaysOn", "alwaysOn", {0, 0}, {50, 50}, true, true, false, false, {1, 1}, {182, 182}, {1, 1}},
   {"FittingContentNoDynamicBars", "dynamic", "dynamic", {0, 0}, {190, 190}, false, false, false, false, {1, 1}, {198, 198}, {1, 1}},
   {"VerticalBarBringsHorizontal", "dynamic", "dynamic", {0, 0}, {190, 300}, true, true, true, true, {1, 1}, {182, 182}, {0, 0}},
   {"BarsOffStillScrollable", "alwaysOff", "alwaysOff", {0, 0}, {400, 400}, false, false, true, true, {1, 1}, {198, 198}, {0, 0}},
   {"MarginInsetsArea", "alwaysOff", "dynamic", {5, 7}, {100, 300}, false, true, false, true, {6, 8}, {172, 184}, {6, 0}},
};

class GuiScrollLayout : public GuiTest, public ::testing::WithParamInterface<ScrollLayoutCase>
{
};

// Writes a point the way script fields take it, as two numbers with a space between.
std::string pointText(const Point2I& p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

/// A content whose hover handler deletes the scroll control around it.
class GuiScrollTestDeleter : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiScrollTestDeleter);
   // The control is deleted from inside its own content's event handler. Nothing here touches this
   // object after the call, since it may be gone along with its parent.
   void onMouseMove(const GuiEvent&) override
   {
      if (GuiControl* parent = getParent())
         parent->deleteObject();
   }
};
// Registers the class with the console, so that script can create it with "new
// GuiScrollTestDeleter()".
IMPLEMENT_CONOBJECT(GuiScrollTestDeleter);

class GuiScrollTest : public GuiTest
{
protected:
   /// A 200 x 200 control with both bars always on around a 400 x 400 content.
   GuiScrollCtrl* makeScroll(const char* extra = "")
   {
      // The content starts at 1 1, just inside the border, so the scroll offset starts at 0 0. The
      // extra fields stand before the child, so they are set by the time it is added.
      run(std::string("new GuiControlProfile(GuiScrollProfile) { borderThickness = 1; };"
                      "new GuiScrollCtrl(Scroll) { profile = GuiScrollProfile; ") +
          extra + " new GuiControl(Content) { position = \"1 1\"; extent = \"400 400\"; }; };");
      return find<GuiScrollCtrl>("Scroll");
   }
};
} // namespace

TEST_P(GuiScrollLayout, ChoosesBarsAndContentArea)
{
   const ScrollLayoutCase& c = GetParam();
   run(std::string("new GuiControlProfile(GuiScrollProfile) { borderThickness = 1; };"
                   "new GuiScrollCtrl(Scroll) { profile = GuiScrollProfile; hScrollBar = \"") +
       c.hMode + "\"; vScrollBar = \"" + c.vMode + "\"; childMargin = \"" + pointText(c.margin) +
       "\"; new GuiControl(Content) { extent = \"" + pointText(c.content) + "\"; }; };");
   GuiScrollCtrl* scroll = find<GuiScrollCtrl>("Scroll");
   ASSERT_NE(scroll, nullptr);
   // No extent is given in the script, so the numbers in the table hold only while the default
   // stays 200 x 200.
   EXPECT_EQ(scroll->getExtent(), Point2I(200, 200));
   EXPECT_EQ(scroll->hasHBar(), c.hasH);
   EXPECT_EQ(scroll->hasVBar(), c.hasV);
   EXPECT_EQ(scroll->isHBarActive(), c.hActive);
   EXPECT_EQ(scroll->isVBarActive(), c.vActive);
   EXPECT_EQ(scroll->getContentOrigin(), c.contentOrigin);
   EXPECT_EQ(scroll->getContentExtent(), c.contentExtent);
   EXPECT_EQ(find("Content")->getPosition(), c.childPosition);
   // A content left above or left of the area reads as already scrolled there.
   EXPECT_EQ(scroll->getScrollOffset(), c.contentOrigin - c.childPosition);
}

INSTANTIATE_TEST_SUITE_P(Modes, GuiScrollLayout, ::testing::ValuesIn(sLayoutCases),
                         [](const ::testing::TestParamInfo<ScrollLayoutCase>& info) { return info.param.name; });

TEST_F(GuiScrollTest, BarRectanglesAndThumbsFollowTheOffset)
{
   GuiScrollCtrl* scroll = makeScroll();
   // The vertical bar starts at x = 200 - 1 - 16 = 183 and the horizontal one at y = 182. Between
   // the arrows this leaves tracks of 166 - 17 = 149 and 167 - 17 = 150, so the two thumbs differ
   // in length as well.
   EXPECT_EQ(scroll->getUpArrowRect(), RectI(183, 1, 16, 16));
   EXPECT_EQ(scroll->getDownArrowRect(), RectI(183, 166, 16, 16));
   EXPECT_EQ(scroll->getVTrackRect(), RectI(183, 17, 16, 149));
   EXPECT_EQ(scroll->getLeftArrowRect(), RectI(1, 182, 16, 16));
   EXPECT_EQ(scroll->getRightArrowRect(), RectI(167, 182, 16, 16));
   EXPECT_EQ(scroll->getHTrackRect(), RectI(17, 182, 150, 16));
   // 149 x 182 / 400 and 150 x 182 / 400, rounded down.
   EXPECT_EQ(scroll->getVThumbLength(), 67);
   EXPECT_EQ(scroll->getHThumbLength(), 68);
   EXPECT_EQ(scroll->getVThumbPos(), 17);

   run("Scroll.setScrollPosition(50, 109);");
   EXPECT_EQ(eval("Scroll.getScrollPositionX() SPC Scroll.getScrollPositionY()"), "50 109");
   // Scrolling moves the content the other way from its origin of 1 1: 1 - 50 = -49 and 1 - 109 =
   // -108.
   EXPECT_EQ(find("Content")->getPosition(), Point2I(-49, -108));
   // The thumb can travel 149 - 67 = 82 and the content 400 - 182 = 218. Half of the one is half
   // of the other: 17 + 41 = 58.
   EXPECT_EQ(scroll->getVThumbPos(), 17 + 82 * 109 / 218);

   // Out of range is clamped; scrolling to the bottom also returns to the left edge.
   run("Scroll.setScrollPosition(-50, 9999);");
   EXPECT_EQ(scroll->getScrollOffset(), Point2I(0, 218));
   EXPECT_EQ(scroll->getVThumbPos(), 17 + 82);
   run("Scroll.setScrollPosition(100, 0); Scroll.scrollToBottom();");
   EXPECT_EQ(scroll->getScrollOffset(), Point2I(0, 218));
   run("Scroll.scrollToTop();");
   EXPECT_EQ(scroll->getScrollOffset(), Point2I(0, 0));
   EXPECT_EQ(find("Content")->getPosition(), Point2I(1, 1));
}

TEST_F(GuiScrollTest, ConstantThumbHeightKeepsTheMinimumLength)
{
   GuiScrollCtrl* scroll = makeScroll("constantThumbHeight = true;");
   // Without a bitmap the caps have no height: the thumb is as short as it can be.
   EXPECT_EQ(scroll->getVThumbLength(), 0);
   run("Scroll.scrollToBottom();");
   // With a length of 0 the thumb travels the whole track, so at the bottom it stands at 166,
   // where the down arrow begins.
   EXPECT_EQ(scroll->getVThumbPos(), 17 + 149);
}

// Growing the control lowers the largest offset, so an offset that was valid before has to be
// clamped again or a gap would open below the content.
TEST_F(GuiScrollTest, GrowingAfterScrollingToTheEndPullsTheContentBack)
{
   GuiScrollCtrl* scroll = makeScroll();
   run("Scroll.scrollToBottom();");
   scroll->resize(Point2I(0, 0), Point2I(200, 300));
   // At a height of 300 the area is 300 - 2 - 16 = 282 high, so the offset can be at most 400 -
   // 282 = 118. The next check says the same in positions: the content's bottom edge meets the
   // area's.
   EXPECT_EQ(scroll->getScrollOffset(), Point2I(0, 118));
   EXPECT_EQ(find("Content")->getPosition().y + 400, 1 + scroll->getContentExtent().y);
   scroll->resize(Point2I(0, 0), Point2I(200, 700));
   // Now the area is 682 high, more than the content's 400, so the content returns to the top and
   // the bar goes idle.
   EXPECT_EQ(scroll->getScrollOffset(), Point2I(0, 0));
   EXPECT_FALSE(scroll->isVBarActive());
}

// Script calls and region steps must both cope with a control that has no content to measure, and
// leave the offset at zero.
TEST_F(GuiScrollTest, NoChildMeansNothingToScroll)
{
   run("new GuiScrollCtrl(Empty) { hScrollBar = \"dynamic\"; };");
   GuiScrollCtrl* scroll = find<GuiScrollCtrl>("Empty");
   run("Empty.setScrollPosition(10, 10); Empty.scrollToBottom();");
   EXPECT_EQ(eval("Empty.getScrollPositionX() SPC Empty.getScrollPositionY()"), "0 0");
   scroll->stepRegion(GuiScrollCtrl::PageDown);
   EXPECT_FALSE(scroll->isVBarActive());
   EXPECT_EQ(scroll->getScrollOffset(), Point2I(0, 0));
}

TEST_F(GuiScrollTest, ArrowsPagesAndKeysStep)
{
   GuiScrollCtrl* scroll = makeScroll();
   struct Step
   {
      GuiScrollCtrl::ScrollRegion region;
      Point2I after;
   };
   // Rows and columns are 30; a page is the area less one row: 182 - 30.
   const Step steps[] = {
      {GuiScrollCtrl::ArrowDown, {0, 30}}, {GuiScrollCtrl::PageDown, {0, 182}}, {GuiScrollCtrl::PageDown, {0, 218}},
      {GuiScrollCtrl::ArrowUp, {0, 188}},  {GuiScrollCtrl::ArrowRight, {30, 188}}, {GuiScrollCtrl::PageLeft, {0, 188}},
      {GuiScrollCtrl::ThumbV, {0, 188}},   {GuiScrollCtrl::Outside, {0, 188}},
   };
   // The steps build on one another. Two pages down give 30 + 152 = 182 and then 334, clamped to
   // 218; one row up gives 188. A page left from 30 stops at 0, and a thumb or the outside moves
   // nothing.
   for (const Step& step : steps)
   {
      scroll->stepRegion(step.region);
      EXPECT_EQ(scroll->getScrollOffset(), step.after) << int(step.region);
   }
   GuiEvent key;
   key.keyCode = KEY_PAGE_UP;
   EXPECT_TRUE(scroll->onKeyDown(key));
   // One page up from where the steps ended: 188 - 152 = 36.
   EXPECT_EQ(scroll->getScrollOffset(), Point2I(0, 36));
   key.keyCode = KEY_RIGHT;
   // A held Shift does not keep the arrow key from scrolling.
   key.modifier = LShiftModifier;
   EXPECT_TRUE(scroll->onKeyDown(key));
   EXPECT_EQ(scroll->getScrollOffset(), Point2I(30, 36));
   key.keyCode = KEY_A;
   // A key the control has no use for is reported as not handled, so the caller can pass it on.
   EXPECT_FALSE(scroll->onKeyDown(key));
   run("Scroll.willFirstRespond = false;");
   key.keyCode = KEY_DOWN;
   // With willFirstRespond off even a scrolling key is refused, and the offset stays as it was.
   EXPECT_FALSE(scroll->onKeyDown(key));
   EXPECT_EQ(scroll->getScrollOffset(), Point2I(30, 36));
}

TEST_F(GuiScrollTest, PressesHitRegionsAndThumbDragsSnapBackBeyondTolerance)
{
   GuiScrollCtrl* scroll = makeScroll();
   struct Hit
   {
      Point2I point;
      GuiScrollCtrl::ScrollRegion region;
   };
   // The thumb covers rows 17 to 83 (17 + 67 = 84), so 83 still hits it and 84 is already the page
   // region below. Points on the content count as Outside.
   const Hit hits[] = {
      {{190, 5}, GuiScrollCtrl::ArrowUp},     {{190, 170}, GuiScrollCtrl::ArrowDown}, {{190, 17}, GuiScrollCtrl::ThumbV},
      {{190, 83}, GuiScrollCtrl::ThumbV},     {{190, 84}, GuiScrollCtrl::PageDown},   {{5, 190}, GuiScrollCtrl::ArrowLeft},
      {{170, 190}, GuiScrollCtrl::ArrowRight}, {{100, 190}, GuiScrollCtrl::PageRight}, {{50, 50}, GuiScrollCtrl::Outside},
   };
   for (const Hit& hit : hits)
      EXPECT_EQ(scroll->regionAt(hit.point), hit.region) << hit.point.x << " " << hit.point.y;

   GuiEvent event;
   // The press lands 13 rows below the thumb's top at 17. The drag keeps that distance, so the
   // thumb does not jump to the mouse.
   event.mousePoint.set(190, 30);
   scroll->onMouseDown(event);
   EXPECT_EQ(scroll->getHitRegion(), GuiScrollCtrl::ThumbV);
   event.mousePoint.set(190, 60);
   scroll->onMouseDragged(event);
   // 218 x (60 - 13 - 17) / (149 - 67)
   EXPECT_EQ(scroll->getScrollOffset(), Point2I(0, 79));
   // The bar's right edge is at 183 + 16 = 199. At 130 pixels beyond it the content snaps back to
   // its offset at the press, here 0; at 129 the drag still counts, and coming back within reach
   // resumes it without a new press.
   event.mousePoint.set(183 + 16 + 130, 60);
   scroll->onMouseDragged(event);
   EXPECT_EQ(scroll->getScrollOffset(), Point2I(0, 0));
   event.mousePoint.set(183 + 16 + 129, 60);
   scroll->onMouseDragged(event);
   EXPECT_EQ(scroll->getScrollOffset(), Point2I(0, 79));
   scroll->onMouseUp(event);
   EXPECT_EQ(scroll->getHitRegion(), GuiScrollCtrl::Outside);
   EXPECT_FALSE(scroll->isPressed());

   // A press on an arrow steps once; dragging off it pauses the press.
   event.mousePoint.set(190, 170);
   scroll->onMouseDown(event);
   // One row on from where the thumb drag left the content: 79 + 30 = 109.
   EXPECT_EQ(scroll->getScrollOffset(), Point2I(0, 109));
   event.mousePoint.set(50, 50);
   scroll->onMouseDragged(event);
   EXPECT_FALSE(scroll->isPressed());
   scroll->onMouseUp(event);
}

TEST_F(GuiScrollTest, ThumbFillingTheTrackDragsWithoutDividingByZero)
{
   run("new GuiScrollCtrl(Tiny) { extent = \"40 40\"; hScrollBar = \"alwaysOff\";"
       " new GuiControl(Tall) { extent = \"20 400\"; }; };");
   GuiScrollCtrl* scroll = find<GuiScrollCtrl>("Tiny");
   // The track is 40 - 2 - 32 = 6 long and the thumb 6 x 38 / 400 = 0.
   GuiEvent event;
   event.mousePoint.set(30, 18);
   scroll->onMouseDown(event);
   event.mousePoint.set(30, 20);
   scroll->onMouseDragged(event);
   scroll->onMouseUp(event);
   // At a height of 30 only 28 rows lie inside the border, fewer than the 32 the two arrows take,
   // so no track is left at all.
   run("Tiny.resize(0, 0, 40, 30);");
   event.mousePoint.set(30, 17);
   scroll->onMouseDown(event);
   event.mousePoint.set(30, 10);
   scroll->onMouseDragged(event);
   scroll->onMouseUp(event);
   // The main check is that the drags above finish; the offset must also not have gone negative.
   EXPECT_GE(scroll->getScrollOffset().y, 0);
}

// The inner control takes the wheel while it can still move, and otherwise passes it to the scroll
// control around it.
TEST_F(GuiScrollTest, WheelAtTheEndGoesToTheEnclosingScrollControl)
{
   GuiCanvas* canvas = makeCanvas();
   run("new GuiControl(Screen) { extent = \"640 480\";"
       "  new GuiScrollCtrl(Outer) { new GuiControl(Page) { position = \"1 1\"; extent = \"180 600\";"
       "    new GuiScrollCtrl(Inner) { extent = \"150 150\"; new GuiControl(Text) { position = \"1 1\"; extent = \"100 300\"; }; }; }; }; };");
   canvas->setContent(find("Screen"));
   GuiScrollCtrl* outer = find<GuiScrollCtrl>("Outer");
   GuiScrollCtrl* inner = find<GuiScrollCtrl>("Inner");
   // Borders and bars hit the control itself, the area its content.
   EXPECT_EQ(outer->findHitControl(Point2I(0, 50)), outer);
   EXPECT_EQ(outer->findHitControl(Point2I(183, 50)), outer);
   // At x = 170 the point is past the inner control's width of 150, so the hit is the page and not
   // the inner control.
   EXPECT_EQ(outer->findHitControl(Point2I(170, 50)), find("Page"));
   GuiEvent event;
   EXPECT_TRUE(inner->onMouseWheelDown(event));
   EXPECT_EQ(inner->getScrollOffset(), Point2I(0, 30));
   EXPECT_EQ(outer->getScrollOffset(), Point2I(0, 0));
   run("Inner.scrollToBottom();");
   // The inner control is at its end and cannot move, yet the call returns true, because the outer
   // one scrolled by a row of 30.
   EXPECT_TRUE(inner->onMouseWheelDown(event));
   EXPECT_EQ(outer->getScrollOffset(), Point2I(0, 30));
   event.modifier = RCtrlModifier;
   // Ctrl does not stop the wheel. From an offset of 30 both a row and a page up end at 0, so this
   // does not tell the two apart.
   EXPECT_TRUE(outer->onMouseWheelUp(event));
   EXPECT_EQ(outer->getScrollOffset(), Point2I(0, 0));
   run("Inner.visible = false;");
   // The inner control still stands at its bottom and has room to scroll up, so the refusal comes
   // from its being hidden.
   EXPECT_FALSE(inner->onMouseWheelUp(event));
}

// Scrolling moves content under the mouse, which reaches the content's hover handler, and that
// deletes the control in the middle of its own wheel call. The call must then return without using
// its members, and still report the wheel as handled.
TEST_F(GuiScrollTest, ContentDeletingTheControlOnHoverEndsTheWheel)
{
   GuiCanvas* canvas = makeCanvas();
   run("new GuiControl(Screen) { new GuiScrollCtrl(Doomed) { new GuiScrollTestDeleter() { position = \"1 1\"; extent = \"400 400\"; }; }; };");
   canvas->setContent(find("Screen"));
   GuiEvent event;
   EXPECT_TRUE(find<GuiScrollCtrl>("Doomed")->onMouseWheelDown(event));
   EXPECT_EQ(eval("isObject(Doomed)"), "0");
}

TEST_F(GuiScrollTest, SavesItsFields)
{
   makeScroll("hScrollBar = \"dynamic\"; childMargin = \"3 4\"; willFirstRespond = false;");
   const char* mods[] = {mScratch.c_str()};
   // The scratch directory becomes the mod path before saving, so that the file is written there.
   ResourceManager->setModPaths(1, mods);
   run("Scroll.save(\"" + at("scroll.gui") + "\");");
   std::stringstream saved;
   saved << std::ifstream(at("scroll.gui")).rdbuf();
   std::string text = saved.str();
   // Lower case on both sides keeps the checks independent of how field and class names are
   // capitalised in the file.
   for (char& ch : text)
      ch = char(tolower(ch));
   EXPECT_NE(text.find("hscrollbar = \"dynamic\";"), std::string::npos) << text;
   // This field was not set by the test: values left at their default are written too.
   EXPECT_NE(text.find("vscrollbar = \"alwayson\";"), std::string::npos) << text;
   EXPECT_NE(text.find("childmargin = \"3 4\";"), std::string::npos) << text;
   EXPECT_NE(text.find("willfirstrespond = \"0\";"), std::string::npos) << text;
   EXPECT_NE(text.find("new guicontrol(content)"), std::string::npos) << text;
}

// The clock is advanced by hand and onPreRender is called in place of a frame, so the delays are
// checked to the millisecond without waiting.
TEST_F(GuiScrollTest, HeldArrowRepeatsAfterTheFirstDelayAndPausesOffIt)
{
   GuiScrollCtrl* scroll = makeScroll();
   GuiEvent event;
   event.mousePoint.set(190, 170);
   scroll->onMouseDown(event);
   EXPECT_EQ(scroll->getScrollOffset().y, 30);
   // The first repeat comes once more than 520 ms have passed since the press.
   Platform::advanceTime(520);
   scroll->onPreRender();
   EXPECT_EQ(scroll->getScrollOffset().y, 30);
   Platform::advanceTime(1);
   scroll->onPreRender();
   EXPECT_EQ(scroll->getScrollOffset().y, 60);
   // Once repeating has begun, 21 ms are enough for the next step, far less than the first delay.
   Platform::advanceTime(21);
   scroll->onPreRender();
   EXPECT_EQ(scroll->getScrollOffset().y, 90);
   event.mousePoint.set(50, 50);
   scroll->onMouseDragged(event);
   Platform::advanceTime(100);
   scroll->onPreRender();
   // Off the arrow the press is only paused: time passes, but no steps are taken.
   EXPECT_EQ(scroll->getScrollOffset().y, 90);
   event.mousePoint.set(190, 170);
   scroll->onMouseDragged(event);
   scroll->onPreRender();
   // Back on the arrow the next frame steps at once, without a new first delay, and takes a single
   // step although 100 ms went by.
   EXPECT_EQ(scroll->getScrollOffset().y, 120);
   scroll->onMouseUp(event);
   Platform::advanceTime(100);
   scroll->onPreRender();
   EXPECT_EQ(scroll->getScrollOffset().y, 120);
}

// Both bars are shown, but content of 50 x 50 leaves nothing to scroll, so presses on them must
// not count as hits.
TEST_F(GuiScrollTest, IdleBarsTakeNoClicks)
{
   run("new GuiScrollCtrl(Small) { new GuiControl(Little) { position = \"1 1\"; extent = \"50 50\"; }; };");
   GuiScrollCtrl* scroll = find<GuiScrollCtrl>("Small");
   ASSERT_TRUE(scroll->hasVBar() && scroll->hasHBar());
   // In turn the up arrow, the down arrow, the vertical track, the left arrow, the right arrow and
   // the horizontal track.
   const Point2I points[] = {{190, 5}, {190, 170}, {190, 100}, {5, 190}, {170, 190}, {100, 190}};
   for (const Point2I& point : points)
   {
      EXPECT_EQ(scroll->regionAt(point), GuiScrollCtrl::Outside) << point.x << " " << point.y;
      GuiEvent event;
      event.mousePoint = point;
      scroll->onMouseDown(event);
      scroll->onMouseUp(event);
      EXPECT_EQ(scroll->getScrollOffset(), Point2I(0, 0));
   }
}
