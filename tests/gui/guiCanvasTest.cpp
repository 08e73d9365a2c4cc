// The canvas without a window: layers, focus and Tab, accelerators, click counting, mouse
// routing and the lock, and commands that delete their own control or dialog.
#include "guiTestFixture.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"

namespace
{
// Gives each test its own canvas, known to scripts as TestCanvas and to the C++ code as mCanvas,
// so input can be fed in directly and its effects read from either side.
class GuiCanvasTest : public GuiTest
{
protected:
   void SetUp() override
   {
      // The base setup has to run first, because creating the canvas builds on what it prepares.
      GuiTest::SetUp();
      mCanvas = makeCanvas();
      ASSERT_NE(mCanvas, nullptr);
   }
   GuiCanvas* mCanvas = nullptr;
};
} // namespace

TEST_F(GuiCanvasTest, AWindowlessCanvasWakesItsLayersAndSleepsWhatLeaves)
{
   // The onSleep function belongs to the child, not to First, so it shows that going to sleep
   // travels down the tree.
   run("new GuiControl(First) { new GuiControl(FirstKid); }; new GuiControl(Second); new GuiControl(Dialog);"
       "function FirstKid::onSleep(%this) { $sleptKid = 1; }");
   run("TestCanvas.setContent(First);");
   EXPECT_EQ(eval("FirstKid.isAwake()"), "1");
   EXPECT_EQ(eval("TestCanvas.getContent()"), eval("First.getId()"));
   run("TestCanvas.pushDialog(Dialog, 1);");
   // Replacing the content exchanges the bottom layer and leaves the dialog above it in place and
   // awake.
   run("TestCanvas.setContent(Second);");
   EXPECT_EQ(eval("First.isAwake()"), "0");
   EXPECT_EQ(eval("$sleptKid"), "1");
   // The replaced content is not deleted: it moves back to GuiGroup and can be shown again.
   EXPECT_EQ(eval("First.getGroup()"), eval("GuiGroup.getId()"));
   EXPECT_EQ(mCanvas->getContent(), find("Second"));
   EXPECT_EQ(eval("Dialog.isAwake()"), "1");
   ASSERT_EQ(mCanvas->size(), 2u);
   EXPECT_EQ(mCanvas->at(1), find("Dialog"));
   // Nothing was drawn: a canvas without a window has nothing to draw into.
   mCanvas->renderFrame(false);
}

TEST_F(GuiCanvasTest, DialogsStaySortedByLayerAndPopLayerTakesOnlyItsOwn)
{
   // High is pushed first although it belongs on top, so the order has to come from the layer
   // numbers and not from the order of the calls.
   run("new GuiControl(Content); new GuiControl(High); new GuiControl(Low); new GuiControl(AlsoLow);"
       "TestCanvas.setContent(Content); TestCanvas.pushDialog(High, 2); TestCanvas.pushDialog(Low, 1);"
       "TestCanvas.pushDialog(AlsoLow, 1);");
   // Within a layer the order of pushing decides, so Low stays below AlsoLow, and High with layer
   // 2 comes last.
   const GuiControl* expected[] = {find("Content"), find("Low"), find("AlsoLow"), find("High")};
   ASSERT_EQ(mCanvas->size(), 4u);
   for (U32 i = 0; i < 4; i++)
      EXPECT_EQ(mCanvas->at(i), expected[i]) << i;
   // No dialog is on layer 3, so nothing is removed; the call does not fall back to the topmost
   // dialog.
   run("TestCanvas.popLayer(3);");
   EXPECT_EQ(mCanvas->size(), 4u);
   run("TestCanvas.popLayer(1);");
   // Two dialogs share layer 1 and one call removes just the upper of them, AlsoLow.
   EXPECT_EQ(eval("AlsoLow.isAwake()"), "0");
   EXPECT_EQ(eval("Low.isAwake()"), "1");
   run("TestCanvas.popDialog(NotAControl);");
   EXPECT_TRUE(logContains("popDialog(): Invalid control: NotAControl"));
}

TEST_F(GuiCanvasTest, TabWalksTheTopLayerBothWaysAndWraps)
{
   run("new GuiControl(Form) {"
       "  new GuiTestButton(A) { profile = TabProfile; };"
       "  new GuiTestButton(B) { profile = TabProfile; };"
       "  new GuiTestButton(C) { profile = TabProfile; }; };"
       "TestCanvas.setContent(Form);");
   GuiControl* a = find("A");
   GuiControl* b = find("B");
   GuiControl* c = find("C");
   // The last tab-enabled control to wake took the focus.
   a->setFirstResponder();
   ASSERT_EQ(mCanvas->getFirstResponder(), a);

   // The steps build on each other, starting from A: forward to B and C, wrapping to A, back with
   // left shift to C, and back with right shift to B. Tab with ctrl is not a focus key, so the
   // last step leaves the focus on B.
   struct Step
   {
      U8 modifiers;
      GuiControl* expected;
   } steps[] = {{0, b}, {0, c}, {0, a}, {LShiftModifier, c}, {RShiftModifier, b}, {LCtrlModifier, b}};
   for (const Step& step : steps)
   {
      const InputEvent tab = keyEvent(KEY_TAB, MakeAction, step.modifiers);
      mCanvas->processInputEvent(&tab);
      EXPECT_EQ(mCanvas->getFirstResponder(), step.expected) << int(step.modifiers);
   }
}

TEST_F(GuiCanvasTest, KeysReachTheFocusedControlAndAcceleratorsMatchEitherSide)
{
   // Field has a tab profile and holds the focus, so the accelerator has to be found although Save
   // is not focused.
   run("new GuiControl(Form) {"
       "  new GuiTestButton(Save) { accelerator = \"ctrl s\"; command = \"$saved++;\"; };"
       "  new GuiTestButton(Field) { profile = TabProfile; }; };"
       "TestCanvas.setContent(Form);");
   // An accelerator written as "ctrl" must accept the left and the right key, even though the
   // event carries a different modifier bit for each.
   for (U8 side : {U8(LCtrlModifier), U8(RCtrlModifier)})
   {
      const InputEvent press = keyEvent(KEY_S, MakeAction, side);
      EXPECT_TRUE(mCanvas->processInputEvent(&press));
   }
   EXPECT_EQ(eval("$saved"), "2");
   const InputEvent plain = keyEvent(KEY_S, MakeAction);
   // Without the modifier the key is no accelerator, and Field does not use it either, so the
   // canvas reports it as not taken.
   EXPECT_FALSE(mCanvas->processInputEvent(&plain));
   const InputEvent repeat = keyEvent(KEY_S, RepeatAction, LCtrlModifier);
   EXPECT_TRUE(mCanvas->processInputEvent(&repeat));
   // A repeat from a held key runs the command again, which brings the count from 2 to 3.
   EXPECT_EQ(eval("$saved"), "3");
   // Keys the focus chain does not take are not taken, so the action maps see them.
   EXPECT_EQ(mCanvas->getFirstResponder(), find("Field"));
   const InputEvent other = keyEvent(KEY_Q, MakeAction, 0, 'q');
   EXPECT_FALSE(mCanvas->processInputEvent(&other));
}

TEST_F(GuiCanvasTest, ClicksCountByButtonAndVirtualTime)
{
   run("new GuiTestButton(Pad) { extent = \"640 480\"; }; TestCanvas.setContent(Pad);");
   GuiTestButton* pad = find<GuiTestButton>("Pad");
   // Button events carry no position of their own here, so the pointer has to be placed over Pad
   // before the first press.
   moveTo(mCanvas, 10, 10);
   struct Press
   {
      U16 button;
      // This is the virtual time that passes before the press, counted from the press before it,
      // since no time passes between press and release.
      U32 waitMs;
      U8 expected;
   };
   // The limit for a left double click lies between 400 and 600 ms, and for the right button
   // between 40 and 60 ms. A right press does not continue a left one, but a middle press 20 ms
   // after a left press counts as its second click.
   const struct
   {
      const char* name;
      std::vector<Press> presses;
   } cases[] = {
      {"left 400 ms apart", {{0, 1000, 1}, {0, 400, 2}}},
      {"left 600 ms apart", {{0, 1000, 1}, {0, 600, 1}}},
      {"right 10 ms after left", {{0, 1000, 1}, {1, 10, 1}}},
      {"right 40 ms apart", {{1, 1000, 1}, {1, 40, 2}}},
      {"right 60 ms apart", {{1, 1000, 1}, {1, 60, 1}}},
      {"middle 20 ms after left", {{0, 1000, 1}, {2, 20, 2}}},
   };
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.name);
      // Each case starts after a right press, so no left press counts for it.
      const InputEvent reset = buttonEvent(1, MakeAction);
      // Five seconds is far beyond those limits, so the last press of the previous case cannot be
      // counted into this one.
      Platform::advanceTime(5000);
      mCanvas->processInputEvent(&reset);
      for (const Press& p : c.presses)
      {
         Platform::advanceTime(p.waitMs);
         const InputEvent down = buttonEvent(p.button, MakeAction);
         const InputEvent up = buttonEvent(p.button, BreakAction);
         mCanvas->processInputEvent(&down);
         // The count is read before the release, because it is the press that carries it to the
         // control.
         EXPECT_EQ(pad->mClickCount, p.expected);
         // The release ends the mouse lock that the press started, so the next press begins from
         // an ordinary state.
         mCanvas->processInputEvent(&up);
      }
   }
}

TEST_F(GuiCanvasTest, AButtonRunsItsCommandOnceForAClickAndADialogAboveTakesTheMouse)
{
   run("new GuiControl(Screen) { extent = \"640 480\";"
       "  new GuiTestButton(Go) { position = \"100 100\"; extent = \"80 30\"; command = \"$went++;\"; }; };"
       "new GuiControl(Shade) { extent = \"640 480\"; profile = GuiDefaultProfile; };"
       "TestCanvas.setContent(Screen);");
   click(mCanvas, 110, 110);
   EXPECT_EQ(eval("$went"), "1");
   // Released outside the button: no action.
   moveTo(mCanvas, 110, 110);
   const InputEvent down = buttonEvent(0, MakeAction);
   mCanvas->processInputEvent(&down);
   // The press was on Go, but the pointer is outside it when the button comes up, so the action is
   // given up and $went stays at 1.
   moveTo(mCanvas, 300, 300);
   const InputEvent up = buttonEvent(0, BreakAction);
   mCanvas->processInputEvent(&up);
   EXPECT_EQ(eval("$went"), "1");
   // A modal dialog on a higher layer takes the click.
   run("TestCanvas.pushDialog(Shade, 1);");
   click(mCanvas, 110, 110);
   EXPECT_EQ(eval("$went"), "1");
   run("TestCanvas.popDialog(Shade);");
   // Once the dialog is gone the same click reaches Go again, so the dialog blocked the mouse
   // without changing the button.
   click(mCanvas, 110, 110);
   EXPECT_EQ(eval("$went"), "2");
}

TEST_F(GuiCanvasTest, WhileTheMouseIsLockedOtherControlsSeeNoEnterOrLeave)
{
   run("new GuiControl(Screen) { extent = \"640 480\";"
       "  new GuiTestButton(Holder) { position = \"0 0\"; extent = \"50 50\"; };"
       "  new GuiTestButton(Other) { position = \"100 0\"; extent = \"50 50\"; }; };"
       "TestCanvas.setContent(Screen);");
   moveTo(mCanvas, 10, 10);
   EXPECT_EQ(mCanvas->getMouseControl(), find("Holder"));
   const InputEvent down = buttonEvent(0, MakeAction);
   // The press locks the mouse to Holder, which from now on stays the target wherever the pointer
   // goes.
   mCanvas->processInputEvent(&down);
   EXPECT_EQ(mCanvas->getMouseLockedControl(), find("Holder"));
   moveTo(mCanvas, 110, 10);
   // The pointer is over Other here, yet the lock has not passed to it.
   EXPECT_EQ(mCanvas->getMouseLockedControl(), find("Holder"));
   const InputEvent up = buttonEvent(0, BreakAction);
   mCanvas->processInputEvent(&up);
   EXPECT_EQ(mCanvas->getMouseLockedControl(), nullptr);
   // Releasing the button looks up the control under the pointer at once, so Other becomes the
   // mouse control without a further move.
   EXPECT_EQ(mCanvas->getMouseControl(), find("Other"));
}

TEST_F(GuiCanvasTest, ACommandMayDeleteItsOwnControlOrItsWholeDialog)
{
   // The accelerator case has to run first: SelfDelete is a child of Dialog and would be gone once
   // Close has deleted the dialog.
   run("new GuiControl(Screen) { extent = \"640 480\"; };"
       "new GuiControl(Dialog) { extent = \"640 480\"; profile = GuiDefaultProfile;"
       "  new GuiTestButton(Close) { position = \"10 10\"; extent = \"50 20\"; command = \"Dialog.delete();\"; };"
       "  new GuiTestButton(SelfDelete) { position = \"100 10\"; extent = \"50 20\";"
       "     command = \"$ThisControl.delete(); $after = 1;\"; accelerator = \"ctrl d\"; }; };"
       "TestCanvas.setContent(Screen); TestCanvas.pushDialog(Dialog, 1);");
   const InputEvent accel = keyEvent(KEY_D, MakeAction, LCtrlModifier);
   // The event still counts as taken although the control that took it no longer exists when the
   // call returns.
   EXPECT_TRUE(mCanvas->processInputEvent(&accel));
   EXPECT_EQ(eval("isObject(SelfDelete)"), "0");
   // The rest of the command string runs even after its first statement has deleted the control
   // that owns it.
   EXPECT_EQ(eval("$after"), "1");
   // Its accelerator went with it.
   EXPECT_FALSE(mCanvas->processInputEvent(&accel));
   click(mCanvas, 20, 20);
   EXPECT_EQ(eval("isObject(Dialog)"), "0");
   // Just Screen remains, so the deleted dialog has also left the canvas's list of layers.
   EXPECT_EQ(mCanvas->size(), 1u);
   // The canvas goes on: a click and a frame afterwards are ordinary.
   click(mCanvas, 20, 20);
   mCanvas->renderFrame(false);
}

TEST_F(GuiCanvasTest, CanvasScriptMethodsReportWhatIsNotAControlOrCursor)
{
   run("TestCanvas.setContent(Nothing); TestCanvas.pushDialog(Nothing); TestCanvas.setCursor(Nothing);");
   EXPECT_TRUE(logContains("setContent(): Invalid control: Nothing"));
   EXPECT_TRUE(logContains("pushDialog(): Invalid control: Nothing"));
   EXPECT_TRUE(logContains("Nothing is not a valid cursor."));
   // The position may be given as one string or as two numbers, and both forms must store the same
   // kind of value.
   run("TestCanvas.setCursorPos(\"12 34\");");
   EXPECT_EQ(eval("TestCanvas.getCursorPos()"), "12 34");
   run("TestCanvas.setCursorPos(5, 6);");
   EXPECT_EQ(eval("TestCanvas.getCursorPos()"), "5 6");
   // The failed setContent left the canvas without content, which the script method reports as -1
   // rather than as an object id.
   EXPECT_EQ(eval("TestCanvas.getContent()"), "-1");
}

namespace
{
/// Counts its preparations and wheel events.
class GuiCountingCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiCountingCtrl() { mActive = true; }
   DECLARE_CONOBJECT(GuiCountingCtrl);
   // Preparation is only counted, so a test can tell whether a control was skipped or visited
   // twice.
   void onPreRender() override { preRenders++; }
   bool onMouseWheelUp(const GuiEvent&) override
   {
      wheels++;
      // The control claims the wheel event, which matters to the wheel test: the canvas is to
      // report it as not taken all the same.
      return true;
   }
   int preRenders = 0;
   int wheels = 0;
};
} // namespace
IMPLEMENT_CONOBJECT(GuiCountingCtrl);

TEST_F(GuiCanvasTest, APreparingFrameFitsTheLayersAndPreparesEveryAwakeControlOnly)
{
   // Hidden is invisible but awake, so it must still be prepared. Asleep is never put on the
   // canvas and must be left out.
   run("new GuiCountingCtrl(Screen) { extent = \"100 100\"; new GuiCountingCtrl(Kid); new GuiCountingCtrl(Hidden) { visible = false; }; };"
       "new GuiCountingCtrl(Asleep); TestCanvas.setContent(Screen);");
   // There is no real window, so the size the canvas should fit is set by hand.
   Platform::setWindowSize(320, 200);
   mCanvas->renderFrame(true);
   // The window size belongs to the platform layer and not to this canvas, so it is put back
   // before the checks, where a failure cannot interfere.
   Platform::setWindowSize(0, 0);
   EXPECT_EQ(find<GuiCountingCtrl>("Screen")->preRenders, 1);
   EXPECT_EQ(find<GuiCountingCtrl>("Kid")->preRenders, 1);
   EXPECT_EQ(find<GuiCountingCtrl>("Hidden")->preRenders, 1);
   EXPECT_EQ(find<GuiCountingCtrl>("Asleep")->preRenders, 0);
   // Screen was created with 100 by 100, so this size can have come only from the frame fitting
   // the layer to the window.
   EXPECT_EQ(find("Screen")->getExtent(), Point2I(320, 200));
   EXPECT_EQ(mCanvas->getExtent(), Point2I(320, 200));
}

TEST_F(GuiCanvasTest, TheWheelReachesTheControlAndIsLeftForTheActionMaps)
{
   run("new GuiCountingCtrl(Screen) { extent = \"640 480\"; }; TestCanvas.setContent(Screen);");
   moveTo(mCanvas, 50, 50);
   InputEvent wheel;
   wheel.deviceType = MouseDeviceType;
   // The wheel arrives as movement on the mouse's z axis, and a positive value means up.
   wheel.objectType = ZAxisObject;
   wheel.value = 120.0f;
   // The handler returned true, yet the canvas answers false, so the action maps can use the same
   // wheel event too.
   EXPECT_FALSE(mCanvas->processInputEvent(&wheel));
   EXPECT_EQ(find<GuiCountingCtrl>("Screen")->wheels, 1);
}

TEST_F(GuiCanvasTest, MouseMovesLeaveTheWindowUnlessTheClampPreferenceIsOff)
{
   run("new GuiControl(Screen) { extent = \"640 480\"; }; TestCanvas.setContent(Screen);");
   moveTo(mCanvas, -30, 900);
   // With the preference not set, the position is kept as it came, even outside the 640 by 480
   // canvas.
   EXPECT_EQ(mCanvas->getCursorPos(), Point2I(-30, 900));
   run("$pref::Gui::noClampVelmarCursorToWindow = false;");
   moveTo(mCanvas, -30, 900);
   // Clamping limits the position to the last pixel inside: -30 becomes 0, and 900 becomes 479,
   // one less than the height.
   EXPECT_EQ(mCanvas->getCursorPos(), Point2I(0, 479));
   run("$pref::Gui::noClampVelmarCursorToWindow = \"\";");
}

namespace
{
/// Runs its command while it prepares a frame.
class GuiScriptedPrepare : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiScriptedPrepare);
   void onPreRender() override
   {
      // The command may delete this very control, so the canvas has to keep the object usable
      // until onPreRender has returned.
      Con::evaluate(mConsoleCommand);
      // What a control does after its script: it checks that it still exists.
      if (isRegistered())
         mBounds.point.x++;
   }
};
} // namespace
IMPLEMENT_CONOBJECT(GuiScriptedPrepare);

TEST_F(GuiCanvasTest, AFrameSurvivesControlsThatDeleteThemselvesAndTheirSiblingsWhilePreparing)
{
   // Quitter removes itself and a sibling that has not had its turn yet, and Parentless then
   // removes the parent whose children are being walked. Between them they cover losing the
   // current, a later and the enclosing control.
   run("new GuiControl(Screen) { extent = \"640 480\";"
       "  new GuiScriptedPrepare(Quitter) { command = \"Quitter.delete(); Later.delete();\"; };"
       "  new GuiScriptedPrepare(Later) { command = \"$laterRan = 1;\"; };"
       "  new GuiScriptedPrepare(Parentless) { command = \"Screen.delete();\"; }; };"
       "TestCanvas.setContent(Screen);");
   Platform::setWindowSize(320, 200);
   mCanvas->renderFrame(true);
   // The second frame runs on a canvas whose content has already been deleted, so it must cope
   // with having no layers.
   mCanvas->renderFrame(true);
   Platform::setWindowSize(0, 0);
   EXPECT_EQ(eval("isObject(Quitter)"), "0");
   EXPECT_EQ(eval("isObject(Screen)"), "0");
   // Later was still waiting when Quitter deleted it, so its command must not have run.
   EXPECT_EQ(eval("$laterRan"), "");
   // Deleting Screen also took it off the canvas, so no layer is left pointing to a deleted
   // control.
   EXPECT_EQ(mCanvas->size(), 0u);
}
