// Buttons: acting on release, radio groups among siblings, toggles bound to a variable, the
// check box's inactive state, callbacks and commands that delete the button, and the captions.
#include "guiControlsFixture.h"
#include "gui/controls/guiButtonCtrl.h"
#include "gui/controls/guiCheckBoxCtrl.h"

namespace
{
// One mouse gesture and whether the button must act on it.
struct ReleaseCase
{
   const char* name;
   std::vector<Point2I> path; ///< press at the first point, move through the rest, release at the last
   bool acts;
};

void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

// The button covers 10 10 to 149 39 (its default extent is 140 x 30), so 300 300 is the one point
// off it. Where the mouse is at the release decides, not whether it left on the way.
const ReleaseCase sReleaseCases[] = {
   {"ReleasedOver", {{20, 20}, {25, 25}}, true},
   {"DraggedOff", {{20, 20}, {300, 300}}, false},
   {"DraggedOffAndBack", {{20, 20}, {300, 300}, {30, 30}}, true},
};

class GuiButtonRelease : public GuiControlsTest, public ::testing::WithParamInterface<ReleaseCase>
{
};
} // namespace

TEST_P(GuiButtonRelease, ActsOnlyWhenReleasedOverTheButton)
{
   GuiCanvas* canvas = show("new GuiControl(Screen) { extent = \"640 480\";"
                            " new GuiButtonCtrl(Button) { position = \"10 10\"; command = \"$commands++;\"; }; };"
                            "function Button::onClick(%this) { $clicks = $clicks @ \"c\"; }");
   pressMoveRelease(canvas, GetParam().path);
   // A script variable that was never set reads as an empty string, so "" means that the command
   // did not run at all, while "1" rules out a second run.
   EXPECT_EQ(eval("$commands"), GetParam().acts ? "1" : "");
   EXPECT_EQ(eval("$clicks"), GetParam().acts ? "c" : "");
   // This holds for the drag that ends outside too: a release off the button must not leave it
   // looking pressed.
   EXPECT_FALSE(find<GuiButtonCtrl>("Button")->isDepressed());
}

INSTANTIATE_TEST_SUITE_P(Paths, GuiButtonRelease, ::testing::ValuesIn(sReleaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{
struct RadioCase
{
   const char* name;
   // A printf format with one %s for the button's name. Its brace stays open because the test
   // appends the group, position and extent and then closes the block.
   const char* declaration; ///< class and type of each radio button
};

void PrintTo(const RadioCase& c, std::ostream* os) { *os << c.name; }

const RadioCase sRadioCases[] = {
   {"RadioButtonType", "GuiButtonCtrl(%s) { buttonType = \"RadioButton\";"},
   {"RadioControl", "GuiRadioCtrl(%s) {"},
};

class GuiRadioGroup : public GuiControlsTest, public ::testing::WithParamInterface<RadioCase>
{
};
} // namespace

TEST_P(GuiRadioGroup, ClickingOneTurnsTheOthersOfItsGroupOff)
{
   // The screen's block stays open while the loop adds the four buttons; it is closed in the call
   // to show.
   std::string script = "new GuiControl(Screen) { extent = \"640 480\";";
   const char* names[] = {"A", "B", "C", "Other"};
   const char* groups[] = {"1", "1", "1", "2"};
   for (int i = 0; i < 4; i++)
   {
      char head[128];
      std::snprintf(head, sizeof(head), GetParam().declaration, names[i]);
      // The buttons start at x = 0, 150, 300 and 450 and are 100 wide, so the clicks at 160 and
      // 310 below land on B and C.
      script += std::string(" new ") + head + " groupNum = " + groups[i] + "; position = \"" + std::to_string(150 * i) +
                " 0\"; extent = \"100 30\"; };";
   }
   GuiCanvas* canvas = show(script + " };");
   // One button is on in each group beforehand. Clicking B must turn A off, while Other, a sibling
   // in group 2, has to stay on through both clicks.
   run("A.setStateOn(1); Other.setStateOn(1);");
   click(canvas, 160, 10); // B
   EXPECT_EQ(eval("A.getValue() @ B.getValue() @ C.getValue() @ Other.getValue()"), "0101");
   click(canvas, 310, 10); // C
   EXPECT_EQ(eval("A.getValue() @ B.getValue() @ C.getValue() @ Other.getValue()"), "0011");
}

INSTANTIATE_TEST_SUITE_P(Kinds, GuiRadioGroup, ::testing::ValuesIn(sRadioCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiControlsTest, ToggleButtonFlipsItsVariableAndShowsItAfterWake)
{
   // Set before the button exists, so the value read after the wake can only have come from the
   // variable.
   run("$toggled = 1;");
   GuiCanvas* canvas = show("new GuiControl(Screen) { extent = \"640 480\";"
                            " new GuiButtonCtrl(Toggle) { buttonType = \"ToggleButton\"; variable = \"$toggled\"; }; };");
   EXPECT_EQ(eval("Toggle.getValue()"), "1");
   click(canvas, 5, 5);
   EXPECT_EQ(eval("$toggled"), "0");
   click(canvas, 5, 5);
   EXPECT_EQ(eval("$toggled"), "1");
   // Setting the value from script writes the variable as well, just as a click does.
   run("Toggle.setValue(0);");
   EXPECT_EQ(eval("$toggled"), "0");
}

TEST_F(GuiControlsTest, InactiveButtonIgnoresClicksButReportsRightClicks)
{
   GuiCanvas* canvas = show("new GuiControl(Screen) { extent = \"640 480\";"
                            " new GuiButtonCtrl(Button) { command = \"$commands++;\"; }; };"
                            "function Button::onRightClick(%this) { $right++; }");
   run("Button.setActive(0);");
   click(canvas, 5, 5);
   // Being inactive blocks the scripted click too, not just the one made with the mouse.
   run("Button.performClick();");
   rightClick(canvas);
   EXPECT_EQ(eval("$commands"), "");
   EXPECT_EQ(eval("$right"), "1");
}

TEST_F(GuiControlsTest, PerformClickRunsOnClickThenTheCommandWithThisControl)
{
   // The command is unescaped twice, once by C++ and once by the script parser, hence the tripled
   // backslashes; what finally runs contains plain quotes. The button is on no canvas, so
   // performClick must work without being awake.
   run("new GuiButtonCtrl(Button) { command = \"$order = $order @ \\\"command\\\" @ $ThisControl;\"; };"
       "function Button::onClick(%this) { $order = $order @ \"click\"; }");
   run("Button.performClick();");
   // With an id of 1234 the expected text would be "clickcommand1234": the callback first, then
   // the command, which sees the button's id in $ThisControl.
   EXPECT_EQ(eval("$order"), "clickcommand" + eval("Button.getId()"));
}

TEST_F(GuiControlsTest, AcceleratorKeyActsOnReleaseAndAReturnKeyUpFinishesTheClick)
{
   GuiCanvas* canvas = show("new GuiControl(Screen) { extent = \"640 480\";"
                            " new GuiButtonCtrl(Button) { accelerator = \"ctrl s\"; command = \"$commands++;\"; }; };");
   const InputEvent press = keyEvent(KEY_S, MakeAction, LCtrlModifier);
   const InputEvent release = keyEvent(KEY_S, BreakAction, LCtrlModifier);
   canvas->processInputEvent(&press);
   // The key press only pushes the button down; the command waits for the key's release.
   EXPECT_EQ(eval("$commands"), "");
   EXPECT_TRUE(find<GuiButtonCtrl>("Button")->isDepressed());
   canvas->processInputEvent(&release);
   EXPECT_EQ(eval("$commands"), "1");
   // Pressed by its accelerator and released with return while it has the focus.
   GuiButtonCtrl* button = find<GuiButtonCtrl>("Button");
   canvas->processInputEvent(&press);
   GuiEvent returnKey;
   returnKey.keyCode = KEY_RETURN;
   EXPECT_TRUE(button->onKeyDown(returnKey));
   // The button is still down from the accelerator, so the return key's release completes that
   // click and raises the count from 1 to 2.
   EXPECT_TRUE(button->onKeyUp(returnKey));
   EXPECT_EQ(eval("$commands"), "2");
   // Letting go of the accelerator afterwards does not click again.
   canvas->processInputEvent(&release);
   EXPECT_EQ(eval("$commands"), "2");
   // With a modifier held, return is not the button's key, and the event is left unhandled.
   returnKey.modifier = U8(LShiftModifier);
   EXPECT_FALSE(button->onKeyUp(returnKey));
}

TEST_F(GuiControlsTest, CheckBoxWithInactiveStateCyclesInactiveOnOff)
{
   GuiCanvas* canvas = show("new GuiControl(Screen) { extent = \"640 480\";"
                            " new GuiCheckBoxCtrl(Box) { useInactiveState = true; variable = \"$checked\"; }; };");
   // -1 selects the inactive state, which isActive reports as 0, yet the box must still take the
   // clicks below or it could never leave that state.
   run("Box.setStateOn(-1);");
   EXPECT_EQ(eval("Box.getValue()"), "-1");
   EXPECT_EQ(eval("Box.isActive()"), "0");
   std::string seen;
   for (int i = 0; i < 3; i++)
   {
      click(canvas, 5, 5);
      seen += eval("Box.getValue()") + "/" + eval("$checked") + " ";
   }
   // Each entry is the box's value and then its variable. The cycle runs from -1 to 1, 0 and back
   // to -1; the variable holds only on or off, so the inactive state is stored there as 0.
   EXPECT_EQ(seen, "1/1 0/0 -1/0 ");
   // The state may also be given as a word, in capitals or small letters.
   run("Box.setStateOn(\"TRUE\");");
   EXPECT_EQ(eval("Box.getValue()"), "1");
   run("Box.setStateOn(\"false\");");
   EXPECT_EQ(eval("Box.getValue()"), "0");
}

TEST_F(GuiControlsTest, PlainCheckBoxTogglesAndTreatsAnyNonZeroAsOn)
{
   GuiCanvas* canvas = show("new GuiControl(Screen) { extent = \"640 480\";"
                            " new GuiCheckBoxCtrl(Box) { variable = \"$checked\"; }; };");
   click(canvas, 5, 5);
   EXPECT_EQ(eval("$checked"), "1");
   click(canvas, 5, 5);
   EXPECT_EQ(eval("$checked"), "0");
   // Without useInactiveState a negative number has no special meaning: -3 counts as on and the
   // box stays active.
   run("Box.setStateOn(-3);");
   EXPECT_EQ(eval("Box.getValue()"), "1");
   EXPECT_EQ(eval("Box.isActive()"), "1");
}

TEST_F(GuiControlsTest, CaptionDefaultsAndTextIds)
{
   // Entries are counted from 0, so id 1 is "Quit". The textID field holds the name of a variable
   // with the id, not the id itself.
   makeLangTable("buttons", {"Fire", "Quit"});
   run("$quitId = 1;");
   show("new GuiControl(Screen) { langTableMod = \"buttons\";"
        " new GuiButtonBaseCtrl(Base); new GuiButtonCtrl(Plain); new GuiCheckBoxCtrl(Box);"
        " new GuiButtonCtrl(Quit) { textID = \"$quitId\"; }; };");
   EXPECT_EQ(eval("Base.getText()"), "Button");
   EXPECT_EQ(eval("Plain.getText()"), "");
   EXPECT_EQ(eval("Plain.getExtent() SPC Box.getExtent()"), "140 30 140 30");
   EXPECT_EQ(eval("Box.buttonType"), "ToggleButton");
   EXPECT_EQ(eval("Quit.getText()"), "Quit");
   // An id variable that does not exist must not stop a later setText from giving the caption.
   run("Plain.setTextID(\"$noSuchId\"); Plain.setText(\"Go\");");
   EXPECT_EQ(eval("Plain.getText()"), "Go");
}

namespace
{
// A script that makes the button, or the screen holding it, go away in the middle of the button's
// own action.
struct DeleteCase
{
   const char* name;
   const char* setup;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

const DeleteCase sDeleteCases[] = {
   {"CommandDeletesButton", "Button.command = \"Button.delete();\";"},
   {"OnClickDeletesButton", "function Button::onClick(%this) { %this.delete(); }"},
   {"OnClickDeletesScreen", "function Button::onClick(%this) { Screen.delete(); }"},
   {"CommandDeletesScreen", "Button.command = \"Screen.delete();\";"},
   {"RightClickDeletesButton", "function Button::onRightClick(%this) { %this.delete(); }"},
   {"ToggleCommandDeletes", "Button.buttonType = \"ToggleButton\"; Button.command = \"Button.delete();\";"},
};

// The parameter is a tuple of the control class and the script, so each script runs against each
// class: 3 x 6 = 18 tests.
class GuiButtonDeleted : public GuiControlsTest,
                         public ::testing::WithParamInterface<std::tuple<const char*, DeleteCase>>
{
};
} // namespace

TEST_P(GuiButtonDeleted, ScriptDeletingTheButtonDuringItsActionIsSafe)
{
   const char* kind = std::get<0>(GetParam());
   // The setup comes after the screen's declaration because some of the scripts assign fields of
   // Button, which must exist by then.
   GuiCanvas* canvas = show(std::string("new GuiControl(Screen) { extent = \"640 480\"; new ") + kind +
                            "(Button) { extent = \"100 30\"; }; };" + std::get<1>(GetParam()).setup);
   pressMoveRelease(canvas, {{5, 5}, {6, 6}});
   // Most scripts have deleted the button during the left click. The right-click script has not
   // been triggered yet, so the button is still there and gets its turn here.
   if (find("Button"))
      rightClick(canvas);
   EXPECT_EQ(find("Button"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Scripts, GuiButtonDeleted,
                         ::testing::Combine(::testing::Values("GuiButtonCtrl", "GuiCheckBoxCtrl", "GuiRadioCtrl"),
                                            ::testing::ValuesIn(sDeleteCases)),
                         [](const auto& info) {
                            // Joins both parts into a unique test name such as
                            // GuiRadioCtrl_OnClickDeletesScreen; GoogleTest rejects duplicate
                            // names within a suite.
                            return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });
