// The utility controls on a windowless canvas: mouse events handed to script with modifiers,
// point and click count (and drags that keep arriving outside a locking control), the input
// capture of a key-binding dialog, the bubble of marked-up text that a click opens and the next
// closes (safe when script deletes its control meanwhile), and tick controls that join the tick
// list and are ticked.
#include "guiControlsFixture.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/shiny/guiTickCtrl.h"
#include "gui/utility/guiBubbleTextCtrl.h"
#include "gui/utility/guiInputCtrl.h"
#include "gui/utility/guiVectorFieldCtrl.h"

#include <algorithm>

namespace
{
class GuiUtilityCtrlsTest : public GuiControlsPrintTest
{
protected:
   /// Script that records each named callback of the class as "name:args;" in $log.
   static std::string logCallbacks(const std::string& object, std::initializer_list<const char*> names)
   {
      std::string script = "$log = \"\";";
      for (const char* name : names)
         script += std::string("function ") + object + "::" + name + "(%this, %a, %b, %c) { $log = $log @ \"" +
                   name + ":\" @ %a @ \",\" @ %b @ \",\" @ %c @ \";\"; }";
      return script;
   }
};

/// A tick control that counts its ticks.
class CountingTickCtrl : public GuiTickCtrl
{
public:
   void processTick() override { ticks++; }
   S32 ticks = 0;
};
} // namespace

TEST_F(GuiUtilityCtrlsTest, MouseEventsReachScriptWithModifiersPointAndClicks)
{
   EXPECT_EQ(eval("$EventModifier::CTRL"), "12");
   EXPECT_EQ(eval("$EventModifier::SHIFT"), "3");
   EXPECT_EQ(eval("$EventModifier::RALT"), "32");
   run(logCallbacks("Area", {"onMouseDown", "onMouseUp", "onMouseMove", "onMouseDragged", "onMouseEnter",
                             "onMouseLeave", "onRightMouseDown", "onRightMouseUp"}));
   GuiCanvas* canvas = show("new GuiControl(Screen) { extent = \"640 480\";"
                            "  new GuiMouseEventCtrl(Area) { position = \"100 100\"; extent = \"50 50\"; lockMouse = true; };"
                            "};");
   moveTo(canvas, 110, 120);
   moveTo(canvas, 112, 120);
   InputEvent down = buttonEvent(0, MakeAction);
   down.modifiers = LCtrlModifier;
   canvas->processInputEvent(&down);
   // Locked: drags outside the control still reach it.
   moveTo(canvas, 300, 300);
   const InputEvent up = buttonEvent(0, BreakAction);
   canvas->processInputEvent(&up);
   rightClick(canvas);
   // Locked, the control still hears the drag after the pointer left it.
   EXPECT_EQ(eval("$log"), "onMouseEnter:0,110 120,0;"
                           "onMouseMove:0,110 120,0;"
                           "onMouseMove:0,112 120,0;"
                           "onMouseDown:4,112 120,1;"
                           "onMouseLeave:0,300 300,1;"
                           "onMouseDragged:0,300 300,1;"
                           "onMouseUp:0,300 300,1;");
   EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);
}

TEST_F(GuiUtilityCtrlsTest, MouseEventsWithoutLockStopAtTheEdge)
{
   run(logCallbacks("Area", {"onMouseDragged", "onMouseLeave", "onRightMouseDown", "onRightMouseUp"}));
   GuiCanvas* canvas = show("new GuiControl(Screen) { extent = \"640 480\";"
                            "  new GuiMouseEventCtrl(Area) { position = \"100 100\"; extent = \"50 50\"; };"
                            "};");
   moveTo(canvas, 120, 120);
   rightClick(canvas);
   pressMoveRelease(canvas, {{120, 120}, {130, 130}, {400, 400}});
   const std::string log = eval("$log");
   EXPECT_NE(log.find("onRightMouseDown:0,120 120,1;onRightMouseUp:0,120 120,1;"), std::string::npos) << log;
   EXPECT_NE(log.find("onMouseDragged:0,130 130,1;"), std::string::npos) << log;
   EXPECT_EQ(log.find("onMouseDragged:0,400 400"), std::string::npos) << log;
}

TEST_F(GuiUtilityCtrlsTest, InputCaptureReportsPressesAndLoneModifierReleases)
{
   run("$log = \"\"; function Capture::onInputEvent(%this, %device, %text, %make)"
       "{ $log = $log @ %device @ \"|\" @ %text @ \"|\" @ %make @ \";\"; }"
       "new GuiControlProfile(GuiInputCtrlProfile) { modal = true; canKeyFocus = true; };");
   GuiCanvas* canvas = show("new GuiControl(Screen) { extent = \"640 480\";"
                            "  new GuiInputCtrl(Capture) { extent = \"640 480\"; };"
                            "};");
   GuiInputCtrl* capture = find<GuiInputCtrl>("Capture");
   EXPECT_STREQ(capture->getControlProfile()->getName(), "GuiInputCtrlProfile");
   EXPECT_EQ(canvas->getMouseLockedControl(), capture);
   EXPECT_TRUE(capture->isFirstResponder());

   const InputEvent events[] = {
      keyEvent(KEY_LSHIFT, MakeAction, LShiftModifier),  // a modifier's press: nothing
      keyEvent(KEY_LSHIFT, BreakAction),                 // its release alone: reported with 0
      keyEvent(KEY_LCONTROL, MakeAction, LCtrlModifier),
      keyEvent(KEY_X, MakeAction, LCtrlModifier),        // ctrl x
      keyEvent(KEY_X, BreakAction, LCtrlModifier),       // a plain release: nothing
   };
   for (const InputEvent& event : events)
      canvas->processInputEvent(&event);
   EXPECT_EQ(eval("$log"), "keyboard|lshift|0;keyboard|ctrl x|1;");

   // Mouse buttons do not pass the canvas's key routing: offered to the control directly.
   run("$log = \"\";");
   EXPECT_TRUE(capture->onInputEvent(buttonEvent(0, MakeAction)));
   EXPECT_FALSE(capture->onInputEvent(buttonEvent(0, BreakAction)));
   EXPECT_EQ(eval("$log"), "mouse0|button0|1;");

   run("Screen.remove(Capture);");
   EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);
   EXPECT_FALSE(capture->isFirstResponder());
   run("Capture.delete();");
}

/// The bubble's profiles and a screen whose bubble control lies in a panel, at canvas point
/// (600, 450) in the canvas's bottom right corner.
const char* const BubbleScreen =
   "new GuiControlProfile(GuiModelessDialogProfile) { modal = false; };"
   "new GuiControlProfile(GuiBubblePopupProfile) { opaque = true; border = 1; };"
   "new GuiControlProfile(GuiBubbleTextProfile) { fontType = \"DejaVu Sans\"; fontSize = 12; };"
   "new GuiControl(Screen) { extent = \"640 480\";"
   "  new GuiControl(Panel) { position = \"400 300\"; extent = \"240 180\";"
   "    new GuiBubbleTextCtrl(Bubble) { position = \"200 150\"; extent = \"40 30\"; text = \"Jump <b>now\"; }; }; };";

TEST_F(GuiUtilityCtrlsTest, BubbleOpensAtTheClickWithTheTextAndTheNextClickClosesIt)
{
   GuiCanvas* canvas = show(BubbleScreen);
   GuiBubbleTextCtrl* bubble = find<GuiBubbleTextCtrl>("Bubble");
   click(canvas, 620, 465);
   ASSERT_TRUE(bubble->isBubbleShown());

   // The dialog: the canvas's top layer-0 dialog, the canvas's size from its origin.
   SimObjectPtr<GuiControl> dialog = bubble->getBubbleDialog();
   ASSERT_NE(dialog, nullptr);
   ASSERT_EQ(canvas->size(), 2u);
   EXPECT_EQ(canvas->childAt(1), dialog);
   EXPECT_EQ(dialog->getLayer(), 0);
   EXPECT_STREQ(dialog->getControlProfile()->getName(), "GuiModelessDialogProfile");
   EXPECT_EQ(dialog->getPosition(), Point2I(0, 0));
   EXPECT_EQ(dialog->getExtent(), Point2I(640, 480));
   EXPECT_STREQ(dialog->getDataField(StringTable->insert("horizSizing"), nullptr), "width");
   EXPECT_STREQ(dialog->getDataField(StringTable->insert("vertSizing"), nullptr), "height");

   // The popup at the click's canvas point (not the point within the control or its panel),
   // 300 x 55 even where that runs past the canvas's right and bottom edges.
   ASSERT_EQ(dialog->size(), 1u);
   SimObjectPtr<GuiControl> popup = dialog->childAt(0);
   EXPECT_STREQ(popup->getControlProfile()->getName(), "GuiBubblePopupProfile");
   EXPECT_EQ(popup->getPosition(), Point2I(620, 465));
   EXPECT_EQ(popup->getExtent(), Point2I(300, 55));

   // The marked-up text inside the popup holds the control's text, markup and all.
   SimObjectPtr<GuiControl> text = bubble->getBubbleText();
   GuiMLTextCtrl* markup = dynamic_cast<GuiMLTextCtrl*>(static_cast<GuiControl*>(text));
   ASSERT_NE(markup, nullptr);
   EXPECT_EQ(markup->getParent(), popup);
   EXPECT_STREQ(markup->getControlProfile()->getName(), "GuiBubbleTextProfile");
   EXPECT_EQ(markup->getPosition(), Point2I(2, 2));
   EXPECT_EQ(markup->getExtent().x, 296);
   EXPECT_STREQ(markup->getText(), "Jump <b>now");
   EXPECT_TRUE(markup->isAwake());
   EXPECT_EQ(canvas->getMouseLockedControl(), bubble);

   // The control holds the mouse: a click anywhere else reaches it and closes the bubble.
   click(canvas, 50, 50);
   EXPECT_FALSE(bubble->isBubbleShown());
   EXPECT_EQ(canvas->size(), 1u);
   EXPECT_EQ(text, nullptr);
   EXPECT_EQ(popup, nullptr);
   EXPECT_EQ(dialog, nullptr);
   EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);

   // A click on the control opens a new bubble and a second one only closes it.
   click(canvas, 601, 451);
   ASSERT_TRUE(bubble->isBubbleShown());
   EXPECT_EQ(bubble->getBubbleDialog()->childAt(0)->getPosition(), Point2I(601, 451));
   click(canvas, 601, 451);
   EXPECT_FALSE(bubble->isBubbleShown());
   EXPECT_EQ(canvas->size(), 1u);
}

TEST_F(GuiUtilityCtrlsTest, DeletingTheControlFromScriptWhileItsBubbleIsUpIsSafe)
{
   // Each callback of the bubble's text records the text; the one named by $deleteIn also
   // deletes the bubble's control from inside the opening or closing.
   for (const char* callback : {"onWake", "onSleep", "onRemove"})
      run(std::string("function GuiMLTextCtrl::") + callback + "(%this) { $text = %this.getId();"
          " if ($deleteIn $= \"" + callback + "\") Bubble.delete(); }");
   GuiCanvas* canvas = makeCanvas();
   // "" deletes the control from script while the bubble is up; the others from the callback.
   for (const char* deleteIn : {"", "onWake", "onSleep", "onRemove"})
   {
      SCOPED_TRACE(std::string("deleted in \"") + deleteIn + "\"");
      run(std::string("if (isObject(Screen)) Screen.delete(); $text = \"\"; $deleteIn = \"") + deleteIn + "\";" +
          BubbleScreen);
      canvas->setContent(find("Screen"));
      click(canvas, 620, 465);
      if (!*deleteIn)
         run("Bubble.delete();");
      else
         click(canvas, 50, 50);
      EXPECT_EQ(eval("isObject(Bubble)"), "0");
      EXPECT_NE(eval("$text"), "");
      EXPECT_EQ(eval("isObject($text)"), "0");
      EXPECT_EQ(canvas->size(), 1u);
      EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);
      click(canvas, 620, 465);
   }
}

TEST_F(GuiUtilityCtrlsTest, TickControlsJoinTheTickListAndAreTicked)
{
   run("new GuiTickCtrl(Ticker);");
   GuiTickCtrl* ticker = find<GuiTickCtrl>("Ticker");
   Vector<ITickable*>& list = ITickable::getProcessList();
   EXPECT_NE(std::find(list.begin(), list.end(), static_cast<ITickable*>(ticker)), list.end());
   run("Ticker.setProcessTicks(false);");
   EXPECT_FALSE(ticker->isProcessingTicks());
   run("Ticker.setProcessTicks();");
   EXPECT_TRUE(ticker->isProcessingTicks());
   run("Ticker.delete();");
   EXPECT_EQ(std::find(list.begin(), list.end(), static_cast<ITickable*>(ticker)), list.end());

   CountingTickCtrl counting;
   ITickable::advanceGlobalTime(3 * ITickable::TickMs);
   EXPECT_GE(counting.ticks, 3);
   const S32 before = counting.ticks;
   counting.setProcessTicks(false);
   ITickable::advanceGlobalTime(3 * ITickable::TickMs);
   EXPECT_EQ(counting.ticks, before);
}

TEST_F(GuiUtilityCtrlsTest, VectorFieldControlSwirlsAboutTheCentre)
{
   run("new GuiControl(Screen) { extent = \"640 480\"; new GuiVectorFieldCtrl(Field) { extent = \"64 64\"; }; };");
   GuiVectorFieldCtrl* control = find<GuiVectorFieldCtrl>("Field");
   ASSERT_NE(control->getVectorField(), nullptr);
   EXPECT_EQ(control->getVectorField()->getResolution(), Point2I(16, 21));
   EXPECT_TRUE(printed("Could not locate texture: creator/TestMap"));

   // The grid's centre does not turn; a point 8 cells away turns by pi / 8 about (0.5, 0.5).
   VectorField field(Point2I(16, 16), 1.0f, 1.0f, VectorField::FlipNone, nullptr);
   Point2F centre(0.25f, 0.5f);
   GuiVectorFieldCtrl::swirlField(8, 8, &field, 1.0f, 1.0f, &centre);
   EXPECT_FLOAT_EQ(centre.x, 0.25f);
   EXPECT_FLOAT_EQ(centre.y, 0.5f);
   Point2F far(1.0f, 0.5f);
   GuiVectorFieldCtrl::swirlField(16, 8, &field, 1.0f, 1.0f, &far);
   EXPECT_NEAR(far.x, 0.5f + 0.5f * std::cos(M_PI_F / 8.0f), 1e-6f);
   EXPECT_NEAR(far.y, 0.5f + 0.5f * std::sin(M_PI_F / 8.0f), 1e-6f);
}
