// The targeting view without a window: the stack of targeting modes (unknown modes and check
// methods refused with their texts, numbers kept in 8 bits, the first entry never popped), the
// mouse ray before any targeting, the spell book change told to script once per change, the
// wheel told to script, and a press on the view let through to the key bindings while a press
// on a plain control is not.
#include "kitTest.h"

#include "game/main.h"
#include "gui/core/guiCanvas.h"
#include "platform/event.h"
#include "platform/platformInput.h"
#include "sim/actionMap.h"
#include "zph/zphTSCtrl.h"

#include <string>

namespace
{
class TargetingViewTest : public KitTest
{
protected:
   void SetUp() override
   {
      KitTest::SetUp();
      run("new GuiControlProfile(GuiDefaultProfile) { modal = true; }; new zphTSCtrl(QuarryView);");
   }

   void TearDown() override
   {
      run("if (isObject(QuarryView)) QuarryView.delete(); if (isObject(TestCanvas)) TestCanvas.delete();"
          "if (isObject(QuarryMap)) QuarryMap.delete(); if (isObject(GlobalActionMap)) GlobalActionMap.delete();");
      ActionMap::clearBreakTable();
      KitTest::TearDown();
   }

   static InputEvent buttonEvent(U16 button, U8 action)
   {
      InputEvent event;
      event.deviceType = MouseDeviceType;
      event.objectType = ButtonObject;
      event.objectInstance = U16(KEY_BUTTON0 + button);
      event.action = action;
      event.value = action == MakeAction ? 1.0f : 0.0f;
      return event;
   }
};

TEST_F(TargetingViewTest, TheStackRefusesUnknownEntriesAndKeepsItsFirst)
{
   const struct
   {
      const char* call;
      const char* printed; ///< "" for no error
      const char* mode;    ///< getTargetingMode() after the call
   } steps[] = {
      {"popTargetingMode()", "", "0"},
      {"pushTargetingMode(3)", "zphTSCtrl::setTargetingMode() -- unknown targeting mode [3].", "0"},
      {"pushTargetingMode(2, 2)", "zphTSCtrl::setTargetingMode() -- unknown targeting check method [2].", "0"},
      {"pushTargetingMode(-1)", "zphTSCtrl::setTargetingMode() -- unknown targeting mode [255].", "0"},
      {"pushTargetingMode(258)", "", "2"},
      {"pushTargetingMode(1, 257)", "", "1"},
      {"popTargetingMode()", "", "2"},
      {"popTargetingMode()", "", "0"},
      {"popTargetingMode()", "", "0"},
   };
   for (const auto& step : steps)
   {
      sLines.clear();
      run(std::string("QuarryView.") + step.call + ";");
      if (*step.printed)
         EXPECT_TRUE(printed(step.printed)) << step.call;
      else
         EXPECT_EQ(errorCount(), 0u) << step.call;
      EXPECT_EQ(eval("QuarryView.getTargetingMode()"), step.mode) << step.call;
   }
   EXPECT_EQ(eval("QuarryView.getMouse3DVec()"), "0 0 0");
   EXPECT_EQ(eval("QuarryView.getMouse3DPos()"), "0 0 0");
}

TEST_F(TargetingViewTest, ABookChangeIsToldOncePerChange)
{
   run("datablock zphSpellBookData(QuarryBookData) { category = \"kit\"; };"
       "new zphSpellBook(QuarryBook) { dataBlock = QuarryBookData; };"
       "function QuarryView::onSpellbookChange(%this, %book) { echo(\"QuarryChange [\" @ %book @ \"]\"); }");
   const std::string id = eval("QuarryBook.getId()");
   EXPECT_EQ(run("QuarryView.setSpellBook(QuarryBook); QuarryView.setSpellBook(QuarryBook);"),
             "QuarryChange [" + id + "]\n");
   EXPECT_EQ(run("QuarryView.setSpellBook(\"NoSuchQuarry\"); QuarryView.setSpellBook(\"NoSuchQuarry\");"),
             "QuarryChange []\n");
   run("QuarryBook.delete();");
}

TEST_F(TargetingViewTest, TheWheelIsToldToScriptAndCountsAsHandled)
{
   run("function QuarryView::onMouseWheelUp(%this) { echo(\"QuarryWheel up\"); }"
       "function QuarryView::onMouseWheelDown(%this) { echo(\"QuarryWheel down\"); }");
   zphTSCtrl* view = dynamic_cast<zphTSCtrl*>(Sim::findObject("QuarryView"));
   ASSERT_NE(view, nullptr);
   const GuiEvent event;
   sOut.clear();
   EXPECT_TRUE(view->onMouseWheelUp(event));
   EXPECT_TRUE(view->onMouseWheelDown(event));
   EXPECT_EQ(sOut, "QuarryWheel up\nQuarryWheel down\n");
}

TEST_F(TargetingViewTest, APressOnTheViewReachesTheKeyBindings)
{
   run("new GuiCanvas(TestCanvas);"
       "new GuiControl(QuarryScreen) { extent = \"640 480\"; new GuiControl(QuarryPanel) { extent = \"100 480\"; };"
       "  new zphTSCtrl(QuarryPressView) { position = \"100 0\"; extent = \"540 480\"; }; };"
       "TestCanvas.setContent(QuarryScreen); TestCanvas.setCursorPos(\"300 200\");"
       "new ActionMap(QuarryMap); QuarryMap.bind(mouse0, button0, onQuarryPress);"
       "QuarryMap.bind(mouse0, button1, onQuarryPress); QuarryMap.push();"
       "function onQuarryPress(%value) { echo(\"QuarryPress \" @ %value); }");
   GuiCanvas* canvas = dynamic_cast<GuiCanvas*>(Sim::findObject("TestCanvas"));
   ASSERT_NE(canvas, nullptr);
   ActionMap::createGlobalActionMap(); // first in the active set, as at the game's start
   run("QuarryMap.pop(); QuarryMap.push();");
   Canvas = canvas; // the game's dispatch offers input to the global canvas
   for (U16 button : {U16(0), U16(1)})
   {
      const InputEvent down = buttonEvent(button, MakeAction);
      const InputEvent up = buttonEvent(button, BreakAction);
      EXPECT_FALSE(canvas->processInputEvent(&down)) << button;
      EXPECT_FALSE(button == 0 ? canvas->isMouseButtonDown() : canvas->isRightMouseButtonDown()) << button;
      sOut.clear();
      EXPECT_TRUE(dispatchInputEvent(&down)) << button;
      EXPECT_TRUE(dispatchInputEvent(&up)) << button;
      EXPECT_EQ(sOut, "QuarryPress 1\nQuarryPress 0\n") << button;
   }
   // Over a plain control the canvas keeps the press.
   run("TestCanvas.setCursorPos(\"50 200\");");
   const InputEvent down = buttonEvent(0, MakeAction);
   const InputEvent up = buttonEvent(0, BreakAction);
   sOut.clear();
   EXPECT_TRUE(dispatchInputEvent(&down));
   dispatchInputEvent(&up);
   EXPECT_EQ(sOut, "");
   run("QuarryScreen.delete();");
}
} // namespace
