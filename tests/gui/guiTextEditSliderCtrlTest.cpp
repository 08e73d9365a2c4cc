// The text-edit slider without a window: arrow presses step and clamp, the repeat ramp on
// simulation time, the value drag's rate above and below the control, typed values taken at
// the next press, the format check and a command that deletes the slider on release.
#include "guiTextEditFixture.h"
#include "console/simManager.h"
#include "gui/controls/guiTextEditSliderCtrl.h"

namespace
{
class GuiTextEditSliderTest : public GuiTextEditTest
{
protected:
   /// A slider 100 x 20 at (200, 300) on the canvas.
   GuiTextEditSliderCtrl* showSlider(const std::string& fields)
   {
      // The slider covers x 200 to 300 and y 300 to 320, and the positions and drag distances in
      // the tests are counted from these edges.
      mCanvas = show(std::string(EditProfile) + "new GuiControl(Screen) { extent = \"640 480\";"
                     " new GuiTextEditSliderCtrl(Slider) { profile = EditProfile; position = \"200 300\";"
                     " extent = \"100 20\"; " + fields + " }; };");
      return find<GuiTextEditSliderCtrl>("Slider");
   }

   void pressAt(S32 x, S32 y)
   {
      // The button event carries no position, so the pointer has to be moved first.
      moveTo(mCanvas, x, y);
      const InputEvent down = buttonEvent(0, MakeAction);
      mCanvas->processInputEvent(&down);
   }

   // Kept apart from pressAt so that a test can look at the state while the button is held, or
   // release somewhere else.
   void releaseAt(S32 x, S32 y)
   {
      moveTo(mCanvas, x, y);
      const InputEvent up = buttonEvent(0, BreakAction);
      mCanvas->processInputEvent(&up);
   }

   // The arrows are aimed at 7 pixels from the right edge, and 3 pixels from the top or the bottom
   // one. Both share the same x.
   static constexpr S32 UpArrowX = 293, UpArrowY = 303, DownArrowY = 317;
};
} // namespace

TEST_F(GuiTextEditSliderTest, AnArrowClickStepsAndClampsTheValue)
{
   GuiTextEditSliderCtrl* slider = showSlider("text = \"0.5\"; range = \"0 1\"; increment = 1;");
   ASSERT_NE(slider, nullptr);
   EXPECT_EQ(eval("Slider.getText()"), "0.50");
   pressAt(UpArrowX, UpArrowY);
   EXPECT_EQ(slider->getSliderState(), GuiTextEditSliderCtrl::ArrowUpHit);
   releaseAt(UpArrowX, UpArrowY);
   // 0.5 + 1 would be 1.5, which the range cuts to 1.
   EXPECT_EQ(eval("Slider.getText()"), "1.00");
   pressAt(UpArrowX, UpArrowY);
   releaseAt(UpArrowX, UpArrowY);
   EXPECT_EQ(eval("Slider.getText()"), "1.00");
   pressAt(UpArrowX, DownArrowY);
   EXPECT_EQ(slider->getSliderState(), GuiTextEditSliderCtrl::ArrowDownHit);
   releaseAt(UpArrowX, DownArrowY);
   EXPECT_EQ(eval("Slider.getText()"), "0.00");
   EXPECT_EQ(slider->getSliderState(), GuiTextEditSliderCtrl::NoHit);
}

TEST_F(GuiTextEditSliderTest, AHeldArrowRampsUpAfter750Milliseconds)
{
   GuiTextEditSliderCtrl* slider = showSlider("range = \"0 1000\"; increment = 1;");
   ASSERT_NE(slider, nullptr);
   pressAt(UpArrowX, UpArrowY);
   // The press itself makes the first step, from 0 to 1, before any repeat.
   EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
   // Frames until 750 ms change nothing; from then on 0.15 steps a frame, 0.30 from 1500 ms.
   Sim::advanceTime(750);
   // The test calls stepValue itself in place of frames, so the number of steps is exact. At 750
   // ms sharp the repeat has not begun.
   for (int i = 0; i < 20; i++)
      slider->stepValue();
   EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
   Sim::advanceTime(1);
   for (int i = 0; i < 21; i++)
      slider->stepValue();
   // 21 calls at 0.15 add up to 3.15 steps, and the value has moved by three whole increments,
   // from 1 to 4.
   EXPECT_FLOAT_EQ(slider->getValue(), 4.0f);
   EXPECT_NEAR(slider->getMulInc(), 0.15f, 1e-6f);
   Sim::advanceTime(750);
   slider->stepValue();
   EXPECT_NEAR(slider->getMulInc(), 0.30f, 1e-6f);
   // The time held is now 6751 ms, nine periods of 750. Nine times 0.15 would be 1.35, so this
   // shows the rate stopping at 1.
   Sim::advanceTime(5250);
   slider->stepValue();
   EXPECT_FLOAT_EQ(slider->getMulInc(), 1.0f);
   releaseAt(UpArrowX, UpArrowY);
   EXPECT_FLOAT_EQ(slider->getMulInc(), 0.0f);
}

TEST_F(GuiTextEditSliderTest, ADragAboveOrBelowSetsTheRateByDistance)
{
   GuiTextEditSliderCtrl* slider = showSlider("range = \"0 10\";");
   ASSERT_NE(slider, nullptr);
   pressAt(210, 310);
   // The rate is the distance from the nearer edge over 100, at most 1: y 250 is 50 above the top
   // and gives 0.5, y 100 is 200 above and is cut to 1. Below the bottom edge at 320 it turns
   // negative, so y 345 gives -0.25.
   moveTo(mCanvas, 210, 250);
   EXPECT_EQ(slider->getSliderState(), GuiTextEditSliderCtrl::SliderHit);
   EXPECT_NEAR(slider->getMulInc(), 0.5f, 1e-6f);
   moveTo(mCanvas, 210, 100);
   EXPECT_FLOAT_EQ(slider->getMulInc(), 1.0f);
   moveTo(mCanvas, 210, 345);
   EXPECT_NEAR(slider->getMulInc(), -0.25f, 1e-6f);
   // Back inside the control the drag stops changing the value, though the button is still down.
   moveTo(mCanvas, 210, 310);
   EXPECT_EQ(slider->getSliderState(), GuiTextEditSliderCtrl::NoHit);
   releaseAt(210, 310);
}

TEST_F(GuiTextEditSliderTest, ADragFromAnArrowOnlyRepeats)
{
   GuiTextEditSliderCtrl* slider = showSlider("range = \"0 10\";");
   ASSERT_NE(slider, nullptr);
   pressAt(UpArrowX, UpArrowY);
   moveTo(mCanvas, UpArrowX, 100);
   EXPECT_EQ(slider->getSliderState(), GuiTextEditSliderCtrl::ArrowUpHit);
   // A value drag this far above the slider would have a rate of 1. The 0.15 shows that a press
   // begun on an arrow keeps the arrow's repeat.
   EXPECT_NEAR(slider->getMulInc(), 0.15f, 1e-6f);
   releaseAt(UpArrowX, 100);
}

TEST_F(GuiTextEditSliderTest, TypedTextStaysUntilTheNextPressClampsIt)
{
   GuiTextEditSliderCtrl* slider = showSlider("range = \"0 1\"; command = \"$released = Slider.getText();\";");
   ASSERT_NE(slider, nullptr);
   slider->setFirstResponder();
   // Ctrl+Delete and then a typed 7 leave "7" alone in the text, outside the range and not yet
   // formatted.
   keys("C-<del> 7");
   EXPECT_EQ(eval("Slider.getText()"), "7");
   pressAt(UpArrowX, UpArrowY);
   releaseAt(UpArrowX, UpArrowY);
   EXPECT_EQ(eval("Slider.getText()"), "1.00");
   // The command reads the text on release, after the press has clamped it.
   EXPECT_EQ(eval("$released"), "1.00");
}

TEST_F(GuiTextEditSliderTest, ABadFormatIsReportedAndTheDefaultUsed)
{
   GuiTextEditSliderCtrl* slider = showSlider("range = \"0 100\"; format = \"%s%n\";");
   ASSERT_NE(slider, nullptr);
   run("Slider.setText(\"42.5\");");
   // The refused format gives way to two decimals, so 42.5 reads "42.50".
   EXPECT_EQ(eval("Slider.getText()"), "42.50");
   EXPECT_TRUE(printedPrefix("GuiTextEditSliderCtrl::updateText"));
   run("Slider.format = \"value %+08.3f%%\"; Slider.setText(\"2\");");
   // The plus flag and zero padding to width 8 turn 2 into "+002.000", and the doubled percent
   // sign prints one.
   EXPECT_EQ(eval("Slider.getText()"), "value +002.000%");
}

namespace
{
struct FormatCase
{
   const char* name;
   const char* format;
   bool valid;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside FormatCase. Failures
// then show the case's name in place of its raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// The names become part of the test names, so each must be unique and made of letters, digits or
// underscores. An l before f changes nothing for printf and is accepted, while L asks for a long
// double and is refused.
const FormatCase sFormats[] = {
   {"Default", "%3.2f", true},         {"Exponent", "%e", true},          {"General", "%g units", true},
   {"PercentSigns", "%% %.1f %%", true}, {"Integer", "%d", false},        {"String", "%s", false},
   {"Two", "%f %f", false},            {"None", "plain", false},          {"StarWidth", "%*f", false},
   {"Count", "%f%n", false},           {"Trailing", "%f %", false},       {"LongDouble", "%Lf", false},
   {"LongModifier", "%.3lf", true},
};

// The format check is a static function, so these cases need no canvas or slider.
class GuiTextEditSliderFormat : public ::testing::TestWithParam<FormatCase>
{
};
} // namespace

TEST_P(GuiTextEditSliderFormat, OnlyOneFloatingConversionIsAccepted)
{
   EXPECT_EQ(GuiTextEditSliderCtrl::isValueFormat(GetParam().format), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Formats, GuiTextEditSliderFormat, ::testing::ValuesIn(sFormats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiTextEditSliderTest, ACommandDeletingTheSliderOnReleaseIsSafe)
{
   // The returned pointer is not kept, since the slider is gone once the release has run the
   // command.
   showSlider("command = \"Slider.delete();\";");
   pressAt(UpArrowX, UpArrowY);
   releaseAt(UpArrowX, UpArrowY);
   EXPECT_EQ(eval("isObject(Slider)"), "0");
}
