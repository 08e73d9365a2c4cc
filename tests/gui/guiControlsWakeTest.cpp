// Every control of the folder wakes under a windowless canvas, and survives an "onWake" script
// callback that deletes the control itself or the profile it is about to use.
#include "guiControlsFixture.h"

namespace
{
// Each name is spliced into the script's `new` expression, into the name of an onWake function and
// into the test name, so it must be a creatable class made of letters and digits only.
const char* const sControlClasses[] = {
   "GuiTextCtrl",         "GuiButtonBaseCtrl", "GuiButtonCtrl",         "GuiBorderButtonCtrl",
   "GuiCheckBoxCtrl",     "GuiRadioCtrl",      "GuiBitmapCtrl",         "GuiBitmapButtonCtrl",
   "GuiBitmapButtonTextCtrl", "GuiBackgroundCtrl", "GuiSliderCtrl",     "GuiTabPageCtrl",
};

class GuiControlWake : public GuiControlsTest, public ::testing::WithParamInterface<const char*>
{
protected:
   // The callback text runs after the objects are built but before show() sets the canvas content.
   void showWith(const std::string& callback)
   {
      show(std::string("new GuiControlProfile(Doomed);"
                       "new GuiControl(Screen) { new ") +
           GetParam() + "(Woken) { profile = \"Doomed\"; variable = \"$woken\"; bitmap = \"art/none\"; }; };" +
           callback);
   }
};
} // namespace

TEST_P(GuiControlWake, WakesWithoutACanvasWindow)
{
   showWith("");
   EXPECT_EQ(eval("Woken.isAwake()"), "1");
   run("Screen.resize(0, 0, 300, 200); Woken.setValue(1); Woken.getValue();");
}

TEST_P(GuiControlWake, OnWakeDeletingTheControlIsSafe)
{
   // Defined before showWith, because the control wakes while show() sets the content; a later
   // definition would miss that call.
   run(std::string("function ") + GetParam() + "::onWake(%this) { %this.delete(); }");
   showWith("");
   EXPECT_EQ(find("Woken"), nullptr);
}

TEST_P(GuiControlWake, OnWakeDeletingTheProfileIsSafe)
{
   run(std::string("function ") + GetParam() + "::onWake(%this) { Doomed.delete(); }");
   showWith("");
   EXPECT_EQ(find("Doomed"), nullptr);
   // The control may or may not outlive its profile; both outcomes pass, and a survivor must still
   // answer getValue.
   run("if (isObject(Woken)) Woken.getValue();");
}

INSTANTIATE_TEST_SUITE_P(Controls, GuiControlWake, ::testing::ValuesIn(sControlClasses),
                         [](const auto& info) { return std::string(info.param); });
