// The slider (clamping, thumb placement, mouse values and tick snapping, the value text kept
// inside, script deleting it from its callbacks) and the tab page (its defaults, control-tab
// between pages, backward tabbing kept inside the page).
#include "guiControlsFixture.h"
#include "gui/controls/guiSliderCtrl.h"
#include "gui/controls/guiTabPageCtrl.h"

namespace
{
// Builds small control trees from script strings, then drives the found controls from C++ with
// hand-made mouse and key events and checks both the C++ getters and what script sees. Script
// callbacks report through globals such as $alt, $drags and $released; the tests count on these
// starting unset, so an empty string means that nothing ran yet. The deletion suite sends its
// events through the canvas instead, as a slider pointer would dangle once script has deleted the
// control.
const char* const SliderProfile = "new GuiControlProfile(GuiSliderProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };";

struct ThumbCase
{
   const char* name;
   Point2I extent;
   const char* value;
   // At value 0.5 in a 200 wide slider the usable length is 191, trunc(95.5) is 95, and half of
   // the 8 pixel thumb less gives 91; at value 1 it is 191 - 4 = 187. A 30 high slider centres the
   // 20 high thumb at (30 - 20) / 2 = 5. Upright, the thumb's sides swap to 20 x 8, value 0 is at
   // the top, and the middle of 200 gives 100 - 4 = 96.
   RectI thumb;
   bool vertical;
   bool displaysValue;
};

// GoogleTest finds this by the argument's type, so it has to stay in the type's namespace; without
// it a failing row would be printed as raw bytes.
void PrintTo(const ThumbCase& c, std::ostream* os) { *os << c.name; }

// Horizontal usable length: width - (10 + 8) / 2; the thumb is centred on trunc(f x usable).
const ThumbCase sThumbCases[] = {
   {"HorizontalMiddle", {200, 20}, "0.5", {91, 0, 8, 20}, false, false},
   {"HorizontalTallCentresThumb", {200, 30}, "0.5", {91, 5, 8, 20}, false, false},
   {"HorizontalWithValueTextThumbOnTop", {200, 40}, "0.5", {91, 0, 8, 20}, false, true},
   {"HorizontalEnds", {200, 20}, "1", {187, 0, 8, 20}, false, false},
   {"VerticalThumbTurned", {20, 200}, "0.5", {-5, 96, 20, 8}, true, false},
   {"VerticalTop", {20, 200}, "0", {-5, -4, 20, 8}, true, false},
};

class GuiSliderThumb : public GuiControlsTest, public ::testing::WithParamInterface<ThumbCase>
{
};
} // namespace

TEST_P(GuiSliderThumb, ThumbAndValueTextFollowTheShape)
{
   const ThumbCase& c = GetParam();
   show(std::string(SliderProfile) + "new GuiControl(Screen) { extent = \"640 480\"; new GuiSliderCtrl(Slider) { extent = \"" +
        std::to_string(c.extent.x) + " " + std::to_string(c.extent.y) + "\"; value = " + c.value + "; }; };");
   GuiSliderCtrl* slider = find<GuiSliderCtrl>("Slider");
   ASSERT_NE(fontOf(slider), nullptr);
   EXPECT_EQ(slider->isVertical(), c.vertical);
   EXPECT_EQ(slider->isDisplayingValue(), c.displaysValue);
   EXPECT_EQ(slider->getThumb().point, c.thumb.point);
   EXPECT_EQ(slider->getThumb().extent, c.thumb.extent);
}

INSTANTIATE_TEST_SUITE_P(Shapes, GuiSliderThumb, ::testing::ValuesIn(sThumbCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiControlsTest, SliderClampsScriptValuesAndRunsAltCommandOnlyWhenNotWaking)
{
   show("new GuiControl(Screen) { new GuiSliderCtrl(Slider) { extent = \"200 20\"; value = 0.25;"
        " variable = \"$slid\"; altCommand = \"$alt++;\"; }; };");
   // Building and waking the control has already stored 0.25 in the variable but not run
   // altCommand. The setValue(2) below is clamped to 1, stored, and runs it once.
   EXPECT_EQ(eval("$alt"), "");
   EXPECT_EQ(eval("$slid"), "0.25");
   run("Slider.setValue(2);");
   EXPECT_EQ(eval("Slider.getValue()"), "1");
   EXPECT_EQ(eval("$slid"), "1");
   EXPECT_EQ(eval("$alt"), "1");
   const struct
   {
      const char* given;
      // Text that is no number, and nan, end at the lower end of the range; numbers too large for
      // an F32 end at the limit on their side.
      const char* kept;
   } values[] = {{"-3", "0"}, {"nan", "0"}, {"1e40", "1"}, {"-1e40", "0"}, {"junk", "0"}};
   for (const auto& v : values)
   {
      run("Slider.setValue(1); Slider.setValue(\"" + std::string(v.given) + "\");");
      EXPECT_EQ(eval("Slider.getValue()"), v.kept) << v.given;
      // The thumb's place at the lower end is 0 less half its width of 8. A nan that slipped
      // through the clamp could put it anywhere once turned into a whole pixel.
      EXPECT_GE(find<GuiSliderCtrl>("Slider")->getThumb().point.x, -4) << v.given;
   }
}

TEST_F(GuiControlsTest, SliderWithAnEmptyRangeKeepsItsOneValue)
{
   show("new GuiControl(Screen) { new GuiSliderCtrl(Slider) { extent = \"200 20\"; range = \"3 3\"; }; };");
   GuiSliderCtrl* slider = find<GuiSliderCtrl>("Slider");
   EXPECT_EQ(slider->getValue(), 3.0f);
   // With both ends equal the value's share of the range would be 0 / 0; the thumb has to stay at
   // the lower end.
   EXPECT_EQ(slider->getThumb().point.x, -4);
   GuiEvent event;
   event.mousePoint.set(150, 10);
   slider->onMouseDown(event);
   slider->onMouseDragged(event);
   slider->onMouseUp(event);
   EXPECT_EQ(slider->getValue(), 3.0f);
}

namespace
{
struct DragCase
{
   const char* name;
   S32 ticks;
   bool shift;
   S32 x;
   // With shift, 10 ticks make 11 steps: 0.3 x 11 = 3.3 goes to step 3, so 3 / 11. Likewise 3
   // ticks make 4 steps: 1.2 goes to step 1, so 0.25. Without the clamp x = 400 would give 395 /
   // 190, about 2.08.
   F32 expected;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

// The track starts 5 pixels in and is 190 long: x = 62 is 0.3 of the range.
const DragCase sDragCases[] = {
   {"PlainDrag", 10, false, 62, 0.3f},
   {"ShiftSnapsToElevenths", 10, true, 62, 3.0f / 11.0f},
   {"ShiftWithTwoTicksDoesNotSnap", 2, true, 62, 0.3f},
   {"ShiftWithThreeTicksSnapsToQuarters", 3, true, 62, 0.25f},
   {"PastTheEndClamps", 10, false, 400, 1.0f},
};

class GuiSliderDrag : public GuiControlsTest, public ::testing::WithParamInterface<DragCase>
{
};
} // namespace

TEST_P(GuiSliderDrag, DraggingSetsTheValueUnderTheMouse)
{
   const DragCase& c = GetParam();
   show("new GuiControl(Screen) { extent = \"640 480\"; new GuiSliderCtrl(Slider) { extent = \"200 20\"; ticks = " +
        std::to_string(c.ticks) + "; command = \"$released = $ThisControl;\"; }; };"
        "function Slider::onMouseDragged(%this) { $drags++; }");
   GuiSliderCtrl* slider = find<GuiSliderCtrl>("Slider");
   GuiEvent event;
   event.mousePoint.set(100, 10);
   slider->onMouseDown(event);
   EXPECT_NEAR(slider->getValue(), 0.5f, 1e-6f);
   event.mousePoint.set(c.x, 10);
   event.modifier = c.shift ? U8(LShiftModifier) : U8(0);
   slider->onMouseDragged(event);
   EXPECT_NEAR(slider->getValue(), c.expected, 1e-5f);
   EXPECT_EQ(eval("$drags"), "1");
   // The command waits for the release, while the drag callback has already run.
   EXPECT_EQ(eval("$released"), "");
   slider->onMouseUp(event);
   EXPECT_EQ(eval("$released"), eval("Slider.getId()"));
}

INSTANTIATE_TEST_SUITE_P(Drags, GuiSliderDrag, ::testing::ValuesIn(sDragCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiControlsTest, SliderIgnoresTheMouseWhileInactive)
{
   show("new GuiControl(Screen) { new GuiSliderCtrl(Slider) { extent = \"200 20\"; value = 0.5; }; };");
   run("Slider.setActive(0);");
   GuiSliderCtrl* slider = find<GuiSliderCtrl>("Slider");
   GuiEvent event;
   // x = 5 is the start of the track, where an active slider would go to 0, so an unchanged 0.5
   // proves that both events were dropped.
   event.mousePoint.set(5, 10);
   slider->onMouseDown(event);
   slider->onMouseDragged(event);
   EXPECT_EQ(slider->getValue(), 0.5f);
}

namespace
{
struct TextCase
{
   const char* name;
   const char* value;
   S32 textWidth;
   // Text 40 wide around x = 100 starts at 80; near the ends it is held between 0 and 200 - 40 =
   // 160. For text 300 wide that upper limit is -100, and the left edge wins.
   S32 left;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

const TextCase sTextCases[] = {
   {"CentredUnderTheThumb", "0.5", 40, 80},
   {"KeptInsideTheLeftEdge", "0", 40, 0},
   {"KeptInsideTheRightEdge", "1", 40, 160},
   {"WiderThanTheControlStartsAtTheLeft", "0.5", 300, 0},
};

class GuiSliderText : public GuiControlsTest, public ::testing::WithParamInterface<TextCase>
{
};
} // namespace

TEST_P(GuiSliderText, ValueTextNeverLeavesTheControl)
{
   show(std::string("new GuiControl(Screen) { new GuiSliderCtrl(Slider) { extent = \"200 40\"; value = ") +
        GetParam().value + "; }; };");
   EXPECT_EQ(find<GuiSliderCtrl>("Slider")->valueTextLeft(GetParam().textWidth), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Values, GuiSliderText, ::testing::ValuesIn(sTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{
struct SliderDeleteCase
{
   const char* name;
   // Runs after the tree is built, so a deleting command is not yet in place while the slider
   // wakes.
   const char* setup;
};

void PrintTo(const SliderDeleteCase& c, std::ostream* os) { *os << c.name; }

const SliderDeleteCase sSliderDeleteCases[] = {
   {"DragCallbackDeletesSlider", "function Slider::onMouseDragged(%this) { %this.delete(); }"},
   {"DragCallbackDeletesScreen", "function Slider::onMouseDragged(%this) { Screen.delete(); }"},
   {"AltCommandDeletesSlider", "Slider.altCommand = \"Slider.delete();\";"},
   {"CommandDeletesSlider", "Slider.command = \"Slider.delete();\";"},
};

class GuiSliderDeleted : public GuiControlsTest, public ::testing::WithParamInterface<SliderDeleteCase>
{
};
} // namespace

TEST_P(GuiSliderDeleted, ScriptDeletingTheSliderDuringADragIsSafe)
{
   GuiCanvas* canvas = show(std::string("new GuiControl(Screen) { extent = \"640 480\";"
                                        " new GuiSliderCtrl(Slider) { extent = \"200 20\"; }; };") +
                            GetParam().setup);
   pressMoveRelease(canvas, {{50, 10}, {80, 10}, {120, 10}});
   EXPECT_EQ(find("Slider"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Scripts, GuiSliderDeleted, ::testing::ValuesIn(sSliderDeleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiControlsTest, TabPageKeepsItsDefaultsAndRenamesThroughTheTextField)
{
   run("new GuiTabPageCtrl(Page);");
   EXPECT_EQ(eval("Page.getValue()"), "TabPage");
   EXPECT_EQ(eval("Page.text"), "TabPage");
   EXPECT_EQ(eval("Page.getExtent()"), "100 200");
   EXPECT_EQ(eval("Page.isActive()"), "1");
   show("new GuiControl(Screen) { new GuiTabPageCtrl(Named) { text = \"Video\"; }; };");
   EXPECT_EQ(eval("Named.getValue()"), "Video");
   EXPECT_EQ(eval("Named.profile"), "GuiDefaultProfile");
}

TEST_F(GuiControlsTest, RenamingATabPageRedrawsItsBook)
{
   GuiCanvas* canvas = show("new GuiControl(Screen) { extent = \"640 480\"; new GuiControl(Book) { position = \"5 5\";"
                            " extent = \"400 300\"; new GuiTabPageCtrl(Page) { position = \"10 20\"; }; }; };");
   RectI dirty;
   // Damage left from the first showing could already reach past the book and hide what the
   // renaming adds.
   for (int frame = 0; frame < 3; frame++) // past the two remembered frames
      canvas->buildUpdateUnion(&dirty);
   run("Page.setText(\"Audio\");");
   canvas->buildUpdateUnion(&dirty);
   // The book's far corner, not only the page's (115, 225).
   EXPECT_EQ(dirty.point + dirty.extent, Point2I(405, 305));
}

TEST_F(GuiControlsTest, ControlTabStepsThroughThePagesAndWrapsToTheFirst)
{
   show("new GuiControl(Screen) { new GuiTabPageCtrl(P0); new GuiControl(NotAPage);"
        " new GuiTabPageCtrl(P1); new GuiTabPageCtrl(P2); };");
   GuiControl* screen = find("Screen");
   GuiEvent event;
   event.keyCode = KEY_TAB;
   event.modifier = U8(LCtrlModifier);
   std::string order;
   GuiTabPageCtrl* current = find<GuiTabPageCtrl>("P0");
   for (int i = 0; i < 4; i++)
   {
      EXPECT_TRUE(current->onKeyDown(event));
      // The page stepped to becomes the last child. The cast holds because NotAPage never gets
      // there.
      current = static_cast<GuiTabPageCtrl*>(screen->childAt(screen->size() - 1));
      order += std::string(current->getName()) + " ";
   }
   // After the first step the children are P0, NotAPage, P2, P1, yet P2 comes next: the stepping
   // order cannot be taken from the child order. Page indexes leave out NotAPage, so P2 is number
   // 2.
   EXPECT_EQ(order, "P1 P2 P0 P1 ");
   EXPECT_EQ(find<GuiTabPageCtrl>("P2")->getPageIndex(), 2);
}

TEST_F(GuiControlsTest, BackwardTabbingWrapsInsideThePage)
{
   show("new GuiControl(Screen) { new GuiTabPageCtrl(Page) {"
        " new GuiControl(First) { profile = \"TabProfile\"; }; new GuiControl(Last) { profile = \"TabProfile\"; }; };"
        " new GuiControl(Outside) { profile = \"TabProfile\"; }; };"
        "First.setActive(1); Last.setActive(1); Outside.setActive(1);");
   GuiTabPageCtrl* page = find<GuiTabPageCtrl>("Page");
   EXPECT_EQ(page->findPrevTabable(find("Last")), find("First"));
   // First has no tab stop before it in the page, so the search goes on from the page's end and
   // finds Last, not Outside, although that is set up the same way.
   EXPECT_EQ(page->findPrevTabable(find("First")), find("Last"));
   EXPECT_EQ(page->getFirstResponder(), find("Last"));
}
