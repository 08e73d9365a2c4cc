// The colour picker without a window: the selector's clamping per mode, the value in
// "Pallet" mode and the others, and the release action; reading the colour back from the
// frame is tested in a real window.
#include "guiTestFixture.h"
#include "gui/controls/guiColorPickerCtrl.h"

namespace
{
// Selector positions are "x y" texts in the control's own coordinates: given is what the script
// sets, kept is what it reads back afterwards.
struct ClampCase
{
   const char* name;
   const char* mode;
   const char* given;
   const char* kept;
};

// GoogleTest finds this by argument lookup and shows the case's name; without it a failure would
// dump the struct's raw bytes.
void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

// For a 100 x 20 control the field modes keep x in 1..97 and y in 1..18, so "500 500" becomes "97
// 18" and "-5 -5" becomes "1 1". The dropper may use the whole control, 0..99 by 0..19. A change
// to the extent in the test below changes these limits.
const ClampCase sClampCases[] = {
   {"FieldTopLeft", "HorizColor", "0 0", "1 1"},
   {"FieldBottomRight", "HorizColor", "500 500", "97 18"},
   {"FieldInside", "BlendColor", "40 10", "40 10"},
   {"FieldNegative", "VertAlpha", "-5 -5", "1 1"},
   {"DropperTopLeft", "Dropper", "0 0", "0 0"},
   {"DropperBottomRight", "Dropper", "500 500", "99 19"},
};

class GuiColorPickerClamp : public GuiTest, public ::testing::WithParamInterface<ClampCase>
{
};

class GuiColorPickerTest : public GuiTest
{
};
} // namespace

TEST_P(GuiColorPickerClamp, SetSelectorPosKeepsTheSelectorInTheField)
{
   run(std::string("new GuiColorPickerCtrl(Picker) { extent = \"100 20\"; displayMode = \"") + GetParam().mode +
       "\"; };");
   run(std::string("Picker.setSelectorPos(\"") + GetParam().given + "\");");
   EXPECT_EQ(eval("Picker.getSelectorPos()"), GetParam().kept);
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, GuiColorPickerClamp, ::testing::ValuesIn(sClampCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiColorPickerTest, DefaultsAndTheValueOfEachMode)
{
   run("new GuiColorPickerCtrl(Picker);");
   EXPECT_EQ(eval("Picker.extent"), "140 30");
   EXPECT_EQ(eval("Picker.displayMode"), "Pallet");
   EXPECT_EQ(eval("Picker.getValue()"), "1.000000 0.000000 1.000000 1.000000");
   run("Picker.setValue(\"0.25 0.5 0.75 1\");");
   // The field keeps the short number form, while getValue() prints the same colour with six
   // decimals.
   EXPECT_EQ(eval("Picker.baseColor"), "0.25 0.5 0.75 1");
   EXPECT_EQ(eval("Picker.getValue()"), "0.250000 0.500000 0.750000 1.000000");
   // Outside "Pallet" the value is the picked colour, not the base colour. Nothing has been drawn
   // to pick from, so it is still opaque black although baseColor was just set.
   run("Picker.displayMode = \"HorizColor\";");
   EXPECT_EQ(eval("Picker.getValue()"), "0.000000 0.000000 0.000000 1.000000");
}

TEST_F(GuiColorPickerTest, TheColourIsReadOnlyAtTheNextFrame)
{
   run("new GuiColorPickerCtrl(Picker) { displayMode = \"HorizAlpha\"; };"
       "Picker.setSelectorPos(\"50 10\");");
   GuiColorPickerCtrl* picker = find<GuiColorPickerCtrl>("Picker");
   ASSERT_NE(picker, nullptr);
   EXPECT_EQ(picker->getPickColor(), ColorF(0, 0, 0, 1));
}

TEST_F(GuiColorPickerTest, ReleaseRunsTheCommandAndAltCommandRunsWhileDragging)
{
   GuiCanvas* canvas = makeCanvas();
   run("$cmd = 0; $alt = 0;"
       "new GuiControl(Screen) { extent = \"640 480\";"
       "  new GuiColorPickerCtrl(Picker) { position = \"10 10\"; extent = \"100 20\"; displayMode = \"HorizColor\";"
       "    command = \"$cmd++;\"; altCommand = \"$alt++;\"; }; };");
   canvas->setContent(find("Screen"));
   // The button event carries no position of its own here, so the mouse is moved first. The picker
   // sits at 10 10, which makes canvas 30 20 the local "20 10".
   moveTo(canvas, 30, 20);
   const InputEvent down = buttonEvent(0, MakeAction);
   canvas->processInputEvent(&down);
   EXPECT_EQ(eval("Picker.getSelectorPos()"), "20 10");
   moveTo(canvas, 60, 15);
   EXPECT_EQ(eval("Picker.getSelectorPos()"), "50 5");
   // Press and drag together ran altCommand once; command waits for the release.
   EXPECT_EQ(eval("$alt"), "1");
   EXPECT_EQ(eval("$cmd"), "0");
   const InputEvent up = buttonEvent(0, BreakAction);
   canvas->processInputEvent(&up);
   EXPECT_EQ(eval("$cmd"), "1");
}

TEST_F(GuiColorPickerTest, TheDropperFollowsTheMouseWithoutAPress)
{
   GuiCanvas* canvas = makeCanvas();
   run("new GuiControl(Screen) { extent = \"640 480\";"
       "  new GuiColorPickerCtrl(Picker) { position = \"10 10\"; extent = \"100 20\"; displayMode = \"Dropper\"; }; };");
   canvas->setContent(find("Screen"));
   moveTo(canvas, 15, 12);
   EXPECT_EQ(eval("Picker.getSelectorPos()"), "5 2");
}

TEST_F(GuiColorPickerTest, ACommandDeletingThePickerOnReleaseIsSafe)
{
   GuiCanvas* canvas = makeCanvas();
   run("new GuiControl(Screen) { extent = \"640 480\";"
       "  new GuiColorPickerCtrl(Picker) { position = \"10 10\"; extent = \"100 20\"; displayMode = \"HorizColor\";"
       "    command = \"Picker.delete();\"; }; };");
   canvas->setContent(find("Screen"));
   // The command deletes the picker while its release is still being handled, so whatever runs
   // after the command must not touch the control.
   click(canvas, 30, 20);
   EXPECT_EQ(eval("isObject(Picker)"), "0");
}
