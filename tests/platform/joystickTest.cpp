// Joystick devices through the input manager with a stand-in reader: hats as points of view,
// buttons, axes over their range, activation by $enableDirectInput and the script functions.
#include "../printedLines.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "platform/event.h"
#include "platform/gameInterface.h"
#include "platform/platformInputManager.h"
#include "scriptGlobals.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

namespace
{
struct StickState
{
   std::vector<S32> axes;
   std::vector<bool> buttons;
   std::vector<U32> hats;
};

// Reads through a pointer to the test's state and does not own it. The counts come from the vector
// sizes, so the state must be filled in before the stick is handed to Input::addJoystick.
class StandInStick : public JoystickReader
{
public:
   explicit StandInStick(StickState* state) : mState(state) {}
   U32 getAxisCount() override { return U32(mState->axes.size()); }
   U32 getButtonCount() override { return U32(mState->buttons.size()); }
   U32 getHatCount() override { return U32(mState->hats.size()); }
   bool update() override { return true; }
   S32 getAxis(U32 index) override { return mState->axes[index]; }
   bool getButton(U32 index) override { return mState->buttons[index]; }
   U32 getHat(U32 index) override { return mState->hats[index]; }

private:
   StickState* mState;
};

class RecordingGame : public GameInterface
{
public:
   // Catches events at the moment they are posted, so no processEvents call is needed. The type is
   // checked first because the cast is only valid for input events.
   void postEvent(const PlatformEvent* event) override
   {
      if (event->type == InputEventType)
         inputs.push_back(*static_cast<const InputEvent*>(event));
   }
   std::vector<InputEvent> inputs;
};

class JoystickTest : public ::testing::Test, protected PrintedLines
{
protected:
   void SetUp() override
   {
      StringTableImpl::create();
      Con::init();
      // Collecting starts before Input::init, so that its start-up lines are among those a test
      // can check.
      start();
      globals.record();
      Input::init();
      // The input preferences are bound to the manager and keep their values from test to
      // test: each starts from the program's start values.
      Con::setBoolVariable("$pref::Input::KeyboardEnabled", true);
      Con::setBoolVariable("$pref::Input::MouseEnabled", false);
      Con::setBoolVariable("$pref::Input::JoystickEnabled", false);
      // Three axes at the minimum, the centre and the maximum, two released buttons, and two hats
      // at 0xFFFF, the centred value.
      stick = {{-32768, 0, 32767}, {false, false}, {0xFFFF, 0xFFFF}};
      Input::addJoystick(new StandInStick(&stick));
   }
   void TearDown() override
   {
      Input::destroy();
      globals.forget();
      stop();
   }

   /// Input active with the joystick acquired.
   void activateJoystick()
   {
      // Both switches are set before Input::activate, which acquires only the devices enabled at
      // that moment.
      Con::setBoolVariable("$enableDirectInput", true);
      Con::setBoolVariable("$pref::Input::JoystickEnabled", true);
      Input::activate();
   }

   /// One pass, returning what it posted.
   std::vector<InputEvent> pass()
   {
      // Cleared first, so the result holds the events of this pass alone.
      game.inputs.clear();
      Input::process();
      return game.inputs;
   }

   // Picks out the events of one object type in the order posted. Axes post on every pass, so
   // button and hat checks need them filtered away.
   static std::vector<InputEvent> of(const std::vector<InputEvent>& events, U16 objectType)
   {
      std::vector<InputEvent> found;
      for (const InputEvent& event : events)
         if (event.objectType == objectType)
            found.push_back(event);
      return found;
   }

   RecordingGame game;
   StickState stick;
   ScriptGlobals globals;
};
} // namespace

TEST_F(JoystickTest, StartUpAndStateTexts)
{
   EXPECT_TRUE(printed("Input Init:"));
   EXPECT_TRUE(printed("   DirectInput enabled."));
   EXPECT_TRUE(printed("   joystick0 input device created."));
   EXPECT_EQ(std::string(Con::evaluate("return isJoystickDetected();")), "1");
   sLines.clear();
   Con::evaluate("echoInputState();");
   EXPECT_EQ(texts(), (std::vector<std::string>{"DirectInput is enabled but inactive.",
                                                "- Keyboard is enabled and inactive.",
                                                "- Mouse is disabled and inactive.",
                                                "- Joystick is disabled and inactive."}));
}

TEST_F(JoystickTest, WithoutEnableDirectInputNothingIsAcquired)
{
   Con::setBoolVariable("$enableDirectInput", false);
   Con::setBoolVariable("$pref::Input::JoystickEnabled", true);
   // Drops the start-up lines, so the next check shows that Input::activate itself prints nothing.
   sLines.clear();
   Input::activate();
   EXPECT_TRUE(sLines.empty());
   EXPECT_TRUE(pass().empty());
}

// The values do not change between passes, yet each axis posts one event every time. The range
// -32768 to 32767 is mapped to -1 to 1.
TEST_F(JoystickTest, AxesPostEveryPassOverTheirRange)
{
   activateJoystick();
   EXPECT_TRUE(printed("Activating DirectInput..."));
   EXPECT_TRUE(printed("joystick0 input device acquired."));
   for (int i = 0; i < 2; i++)
   {
      const auto axes = of(pass(), 523);
      ASSERT_EQ(axes.size(), 1u);
      EXPECT_EQ(axes[0].value, -1.0f);
      EXPECT_EQ(axes[0].action, MoveAction);
      EXPECT_EQ(axes[0].deviceType, JoystickDeviceType);
   }
   const auto all = pass();
   // The range has 65535 steps, so 0 is not its exact middle: a linear mapping gives about
   // 0.000015, hence the tolerance.
   EXPECT_NEAR(of(all, 524)[0].value, 0.0f, 1e-4);
   EXPECT_EQ(of(all, 525)[0].value, 1.0f);
}

// The first poll only sets the state that later ones are compared with. Button 1 and hat 0 are
// already pressed by then, so they post nothing until they change.
TEST_F(JoystickTest, ButtonsAndHatsPostOnlyChanges)
{
   activateJoystick();
   stick.buttons[1] = true;
   stick.hats[0] = 0; // up
   auto first = pass();
   EXPECT_TRUE(of(first, 2).empty()); // nothing on the first poll
   EXPECT_TRUE(of(first, 3).empty());

   stick.buttons[1] = false;
   auto events = of(pass(), 2);
   // Only button 1 changed, so only its break is posted, though its make was never seen.
   ASSERT_EQ(events.size(), 1u);
   EXPECT_EQ(events[0].objectInstance, 257);
   EXPECT_EQ(events[0].action, BreakAction);

   stick.hats[0] = 9000; // up to right directly
   events = of(pass(), 3);
   // A hat acts as four buttons, one per direction. Going straight from 0 to 9000 releases the old
   // direction before it presses the new one, so no two directions of a hat are down at once.
   ASSERT_EQ(events.size(), 2u);
   EXPECT_EQ(events[0].objectInstance, 518);
   EXPECT_EQ(events[0].action, BreakAction);
   EXPECT_EQ(events[1].objectInstance, 521);
   EXPECT_EQ(events[1].action, MakeAction);

   stick.hats[0] = 0xFFFF; // centred: only a break
   events = of(pass(), 3);
   ASSERT_EQ(events.size(), 1u);
   EXPECT_EQ(events[0].objectInstance, 521);
   EXPECT_EQ(events[0].action, BreakAction);

   stick.hats[1] = 18000; // the second hat uses the later codes
   events = of(pass(), 3);
   ASSERT_EQ(events.size(), 1u);
   EXPECT_EQ(events[0].objectInstance, 533);
   // A hat that stays where it is posts nothing more.
   EXPECT_TRUE(of(pass(), 3).empty());
}

TEST_F(JoystickTest, HatSectorsAreCentredOnTheFourDirections)
{
   // Angles are in hundredths of a degree, and each direction covers 90 degrees around its centre.
   // The sector edge belongs to the next direction: 4400 is still 0, 4500 is 1. From 31500 on the
   // result wraps round to 0, and the centred 0xFFFF gives -1.
   const std::pair<U32, S32> cases[] = {{0xFFFF, -1}, {0, 0}, {4400, 0}, {4500, 1}, {9000, 1},
                                        {18000, 2}, {27000, 3}, {31500, 0}, {35999, 0}};
   for (const auto& c : cases)
      EXPECT_EQ(JoystickDevice::povDirection(c.first), c.second) << c.first;
}

TEST_F(JoystickTest, AxesTextAndSwitches)
{
   StickState sticky{{0, 0, 0, 0, 0, 0, 0}, {}, {}};
   Input::addJoystick(new StandInStick(&sticky));
   // The text is the axis count followed by that many axis names, separated by tabs. Index 5 has
   // no device and gives an empty string.
   EXPECT_EQ(std::string(Con::evaluate("return getJoystickAxes(0);")), "3\tX\tY\tZ");
   EXPECT_EQ(std::string(Con::evaluate("return getJoystickAxes(1);")), "7\tX\tY\tZ\tR\tU\tV\tS");
   EXPECT_EQ(std::string(Con::evaluate("return getJoystickAxes(5);")), "");

   Con::setBoolVariable("$enableDirectInput", true);
   // Input is activated with the joystick switched off, so the stick stays unacquired.
   // enableJoystick and disableJoystick then act while input is already active, and switching off
   // gives the device up at once.
   Con::setBoolVariable("$pref::Input::JoystickEnabled", false);
   Input::activate();
   EXPECT_FALSE(printed("joystick0 input device acquired."));
   EXPECT_EQ(std::string(Con::evaluate("return enableJoystick();")), "1");
   EXPECT_TRUE(printed("DirectInput joystick enabled."));
   Con::evaluate("disableJoystick();");
   EXPECT_TRUE(printed("DirectInput joystick disabled."));
   EXPECT_TRUE(printed("joystick0 input device unacquired."));
   EXPECT_EQ(std::string(Con::evaluate("return activateKeyboard();")), "0");
   Input::deactivate();
   EXPECT_TRUE(printed("DirectInput deactivated."));
}

// The script functions change the same state that Input::isActive reports, so activation from
// script and from code are interchangeable.
TEST_F(JoystickTest, ScriptActivationFollowsTheInputState)
{
   Con::setBoolVariable("$enableDirectInput", true);
   Con::evaluate("activateDirectInput();");
   EXPECT_TRUE(Input::isActive());
   Con::evaluate("deactivateDirectInput();");
   EXPECT_FALSE(Input::isActive());
   EXPECT_EQ(std::string(Con::evaluate("return isKoreanBuild();")), "0");
}
