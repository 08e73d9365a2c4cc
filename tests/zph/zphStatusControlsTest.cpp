// The kit's click-through controls and feature answers: a press on a status label or bar reaches
// the status box under it as its "onMouseDown" callback; the catch-all control hands each mouse
// event to the 3D view it lies on (the wheel with the view's answer) and drops them without one;
// the three feature functions read as fixed texts.
#include "kitTest.h"

#include "gui/core/guiTSControl.h"
#include "zph/zphProgressBars.h"
#include "zph/zphStatusControls.h"

#include <string>
#include <vector>

namespace
{
/// A 3D view that records the mouse events it receives.
class RecordingView : public GuiTSCtrl
{
public:
   std::vector<std::string> events;
   void onMouseDown(const GuiEvent&) override { events.push_back("down"); }
   void onMouseUp(const GuiEvent&) override { events.push_back("up"); }
   void onMouseMove(const GuiEvent&) override { events.push_back("move"); }
   void onMouseDragged(const GuiEvent&) override { events.push_back("dragged"); }
   void onMouseEnter(const GuiEvent&) override { events.push_back("enter"); }
   void onMouseLeave(const GuiEvent&) override { events.push_back("leave"); }
   bool onMouseWheelUp(const GuiEvent&) override
   {
      events.push_back("wheelUp");
      return true;
   }
   bool onMouseWheelDown(const GuiEvent&) override
   {
      events.push_back("wheelDown");
      return false;
   }
   void onRightMouseDown(const GuiEvent&) override { events.push_back("rightDown"); }
   void onRightMouseUp(const GuiEvent&) override { events.push_back("rightUp"); }
   void onRightMouseDragged(const GuiEvent&) override { events.push_back("rightDragged"); }
};

class StatusControlsTest : public KitTest
{
};

TEST_F(StatusControlsTest, FeatureFunctionsReadFixed)
{
   EXPECT_EQ(eval("zphUseSFXAudio()"), "0");
   EXPECT_EQ(eval("zphVHNSupportEnabled()"), "1");
   EXPECT_EQ(eval("zphLegacyLighting()"), "0");
}

TEST_F(StatusControlsTest, PressesOnALabelOrBarReachTheStatusBoxUnderThem)
{
   run("$QuarryPresses = 0;"
       "function BadgeQuarry::onMouseDown(%this) { $QuarryPresses++; }"
       "new zphStatusBox(BadgeQuarry) { new zphStatusLabel(BadgeText) {}; new zphStatusBar(BadgeBar) {}; };");
   U32 presses = 0;
   for (const char* name : {"BadgeText", "BadgeBar"})
   {
      GuiControl* control = dynamic_cast<GuiControl*>(Sim::findObject(name));
      ASSERT_NE(control, nullptr) << name;
      control->onMouseDown(GuiEvent());
      EXPECT_EQ(eval("$QuarryPresses"), std::to_string(++presses)) << name;
   }
   run("BadgeQuarry.delete();");
}

TEST_F(StatusControlsTest, CatchAllHandsEveryMouseEventToTheViewBeneath)
{
   RecordingView* view = new RecordingView;
   ASSERT_TRUE(view->registerObject());
   zphEventCatchAll* catcher = new zphEventCatchAll;
   ASSERT_TRUE(catcher->registerObject());
   const GuiEvent event;
   // Without a view beneath nothing is passed and the wheel is not taken.
   EXPECT_FALSE(catcher->onMouseWheelUp(event));
   view->addObject(catcher);
   catcher->onMouseDown(event);
   catcher->onMouseUp(event);
   catcher->onMouseMove(event);
   catcher->onMouseDragged(event);
   catcher->onMouseEnter(event);
   catcher->onMouseLeave(event);
   EXPECT_TRUE(catcher->onMouseWheelUp(event));
   EXPECT_FALSE(catcher->onMouseWheelDown(event));
   catcher->onRightMouseDown(event);
   catcher->onRightMouseUp(event);
   catcher->onRightMouseDragged(event);
   const std::vector<std::string> expected = {"down", "up",        "move",      "dragged",  "enter",       "leave",
                                              "wheelUp", "wheelDown", "rightDown", "rightUp", "rightDragged"};
   EXPECT_EQ(view->events, expected);
   view->deleteObject();
}
} // namespace
