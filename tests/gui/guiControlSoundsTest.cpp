// The sounds of the clickable controls: a press or the Return key plays the profile's
// "soundButtonDown", the mouse entering an active control plays "soundButtonOver" (not when
// it comes back while the control holds the mouse lock), a profile without sounds plays
// nothing, and a sound deleted while controls are awake leaves its fields empty.
#include "guiControlsFixture.h"

#include <sstream>

namespace
{
struct SoundCase
{
   const char* name;
   const char* sounds;  ///< the profile's sound fields
   const char* control; ///< class of the control, shown at 10 10, 100 x 30
   const char* steps;   ///< "inactive", "enter", "leave", "press", "release", "return", in order
   U32 plays;           ///< sounds started by the steps
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

const SoundCase sSoundCases[] = {
   {"ButtonPressPlaysDownOnce", "soundButtonDown = Click;", "GuiButtonCtrl", "enter press release", 1},
   {"ButtonEnterPlaysOverEachTime", "soundButtonOver = Click;", "GuiButtonCtrl", "enter leave enter", 2},
   {"ButtonReenteredWhilePressedIsSilent", "soundButtonOver = Click;", "GuiButtonCtrl",
    "enter press leave enter release", 1},
   {"ButtonReturnKeyPlaysDown", "soundButtonDown = Click;", "GuiButtonCtrl", "return", 1},
   {"InactiveButtonIsSilent", "soundButtonDown = Click; soundButtonOver = Click;", "GuiButtonCtrl",
    "inactive enter press release return", 0},
   {"CheckBoxPressPlaysDown", "soundButtonDown = Click;", "GuiCheckBoxCtrl", "enter press release", 1},
   {"SliderEnterPlaysOver", "soundButtonOver = Click;", "GuiSliderCtrl", "enter leave enter", 2},
   {"SliderPressPlaysNoDown", "soundButtonDown = Click;", "GuiSliderCtrl", "enter press release", 0},
   {"ProfileWithoutSoundsIsSilent", "", "GuiButtonCtrl", "enter press release leave enter return", 0},
};

class GuiControlSoundTest : public GuiControlsPrintTest
{
protected:
   /// Shows the control in a profile with these sound fields; the canvas's mouse starts
   /// outside it.
   GuiCanvas* showControl(const char* sounds, const char* control)
   {
      makeSilentSound("Click");
      GuiCanvas* canvas = show(std::string("new GuiControlProfile(SoundProfile) { canKeyFocus = true; ") + sounds +
                               " }; new GuiControl(Screen) { extent = \"640 480\"; new " + control +
                               "(Control) { profile = SoundProfile; position = \"10 10\"; extent = \"100 30\"; }; };");
      moveTo(canvas, 300, 300);
      return canvas;
   }

   static void perform(GuiCanvas* canvas, const std::string& steps)
   {
      std::istringstream in(steps);
      for (std::string step; in >> step;)
      {
         if (step == "inactive")
            find("Control")->setActive(false);
         else if (step == "enter")
            moveTo(canvas, 50, 20);
         else if (step == "leave")
            moveTo(canvas, 300, 300);
         else if (step == "return")
         {
            find("Control")->setFirstResponder();
            const InputEvent key = keyEvent(KEY_RETURN, MakeAction);
            canvas->processInputEvent(&key);
         }
         else
         {
            const InputEvent button = buttonEvent(0, step == "press" ? MakeAction : BreakAction);
            canvas->processInputEvent(&button);
         }
      }
   }
};

class GuiControlSound : public GuiControlSoundTest, public ::testing::WithParamInterface<SoundCase>
{
};
} // namespace

TEST_P(GuiControlSound, PlaysTheProfileSoundOfEachStep)
{
   const SoundCase& c = GetParam();
   GuiCanvas* canvas = showControl(c.sounds, c.control);
   const U32 before = Audio::getSourceCount();
   perform(canvas, c.steps);
   EXPECT_EQ(Audio::getSourceCount() - before, c.plays);
}

INSTANTIATE_TEST_SUITE_P(Controls, GuiControlSound, ::testing::ValuesIn(sSoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiControlSoundTest, ASoundDeletedWhileControlsAreAwakeLeavesItsFieldsEmpty)
{
   makeSilentSound("Click");
   run("GuiDefaultProfile.soundButtonOver = Click;");
   GuiCanvas* canvas = showControl("soundButtonDown = Click;", "GuiButtonCtrl");
   EXPECT_EQ(eval("SoundProfile.soundButtonDown @ \"/\" @ SoundProfile.soundButtonOver"), "Click/Click");
   run("Click.delete();");
   EXPECT_EQ(eval("SoundProfile.soundButtonDown @ \"/\" @ SoundProfile.soundButtonOver @ \"/\" @"
                  " GuiDefaultProfile.soundButtonOver"),
             "//");
   const U32 before = Audio::getSourceCount();
   perform(canvas, "enter press release return");
   EXPECT_EQ(Audio::getSourceCount(), before);
}

// An object of another class is never taken (and later played) for a sound.
TEST_F(GuiControlSoundTest, SoundFieldsTakeOnlyAudioProfiles)
{
   GuiCanvas* canvas = showControl("soundButtonDown = Click;", "GuiButtonCtrl");
   run("SoundProfile.soundButtonDown = GuiDefaultProfile;");
   EXPECT_TRUE(printed("Object 'GuiDefaultProfile' is not a member of the 'AudioProfile' data block class"));
   EXPECT_EQ(eval("SoundProfile.soundButtonDown"), "");
   const U32 before = Audio::getSourceCount();
   perform(canvas, "enter press");
   EXPECT_EQ(Audio::getSourceCount(), before);
}
