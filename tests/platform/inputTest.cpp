// Key and mouse translation into InputEvents: key codes by key position and layout, the
// sided modifiers, repeat, characters on make and break, caps lock, the wheel, buttons, and
// the key map.
#include "platform/gameInterface.h"
#include "platform/platformInput.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
// USB HID keyboard usages used here.
enum : U32
{
   UsageA = 4,
   UsageQ = 20,
   Usage2 = 31,
   UsageReturn = 40,
   UsageSlash = 56,
   UsageCapsLock = 57,
   UsagePrint = 70,
   UsagePause = 72,
   UsageKeypadDivide = 84,
   UsageKeypadEnter = 88,
   UsageKeypad5 = 93,
   UsageKeypad7 = 95,
   UsageLeftShift = 225,
   UsageRightControl = 228,
   UsageLeftGui = 227,
};

// Stores a copy of each event as it is dispatched, so a test can look at the whole sequence once
// processEvents has returned.
class CapturingGame : public GameInterface
{
public:
   std::vector<InputEvent> inputs;
   std::vector<MouseMoveEvent> moves;
   void processInputEvent(const InputEvent* event) override { inputs.push_back(*event); }
   void processMouseMoveEvent(const MouseMoveEvent* event) override { moves.push_back(*event); }
};

class InputTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      // Keyboard state belongs to Platform and not to the fixture, so a modifier or caps lock left
      // on by one test would otherwise show up in the next one's events.
      Platform::resetKeyboardState(false);
      Input::buildKeyMap();
   }
   /// Dispatches what was posted.
   std::vector<InputEvent>& events()
   {
      // The list is not cleared here: a second call in the same test would return the earlier
      // events followed by the new ones.
      game.processEvents();
      return game.inputs;
   }
   // Takes the arguments in another order than translateKeyMessage, so that the rarely used ones
   // can be left out. A layoutChar of 0 means the layout offers no character for the key; a
   // character of 0 means the press produced no text.
   void key(U32 usage, bool make, UTF16 character = 0, U32 layoutChar = 0, bool repeat = false, bool numLock = true)
   {
      Platform::translateKeyMessage(usage, layoutChar, make, repeat, numLock, character);
   }
   CapturingGame game;
};
} // namespace

TEST_F(InputTest, KeyCodesByPositionAndLayout)
{
   struct Case
   {
      U32 usage;
      U32 layoutChar;
      bool numLock;
      U16 code;
   };
   // A layout character decides the code before the position does: usage 20 with 'a' gives KEY_A,
   // and the same usage with 0 falls back to its position, KEY_Q. Num lock matters for the keypad
   // digits: usage 95 is KEY_NUMPAD7 with it and KEY_HOME without. Keypad 5 without num lock and
   // the unknown usage 300 both give 0, no key.
   const Case cases[] = {
      {UsageA, 'a', true, KEY_A},
      {UsageQ, 'a', true, KEY_A}, // a layout that puts 'a' where 'q' is
      {UsageQ, 0, true, KEY_Q},
      {Usage2, '2', true, KEY_2},
      {UsageSlash, '/', true, KEY_SLASH},
      {UsageReturn, 13, true, KEY_RETURN},
      {UsageKeypadEnter, 0, true, KEY_NUMPADENTER},
      {UsageKeypad7, 0, true, KEY_NUMPAD7},
      {UsageKeypad7, 0, false, KEY_HOME},
      {UsageKeypad5, 0, false, 0},
      {UsageKeypadDivide, 0, true, KEY_DIVIDE},
      {UsagePause, 0, true, KEY_PAUSE},
      {UsagePrint, 0, true, KEY_PRINT},
      {UsageLeftGui, 0, true, KEY_WIN_LWINDOW},
      {UsageRightControl, 0, true, KEY_RCONTROL},
      {300, 0, true, 0},
   };
   for (const Case& c : cases)
      EXPECT_EQ(Input::keyCodeFromUsage(c.usage, c.layoutChar, c.numLock), c.code) << "usage " << c.usage;
}

// A modifier's flag appears on the keys pressed while it is held, but not on its own events. The
// make is posted with the flags from before the press, and the break with the flag already
// removed, so e[0] and e[3] both carry 0.
TEST_F(InputTest, SidedModifiersCarryNoFlagsOfTheirOwn)
{
   key(UsageRightControl, true);
   key(UsageA, true, 'a', 'a');
   key(UsageA, false, 0, 'a');
   key(UsageRightControl, false);
   key(UsageA, true, 'a', 'a');
   const std::vector<InputEvent>& e = events();
   ASSERT_EQ(e.size(), 5u);
   EXPECT_EQ(e[0].objectInstance, KEY_RCONTROL);
   EXPECT_EQ(e[0].modifiers, 0);
   EXPECT_EQ(e[1].modifiers, RCtrlModifier);
   EXPECT_EQ(e[2].modifiers, RCtrlModifier);
   EXPECT_EQ(e[3].objectInstance, KEY_RCONTROL);
   EXPECT_EQ(e[3].modifiers, 0);
   EXPECT_EQ(e[4].modifiers, 0);
   EXPECT_EQ(Platform::getModifierKeys(), 0u);
}

TEST_F(InputTest, AHeldKeyMakesRepeatsAndBreaksWithItsCharacter)
{
   key(UsageLeftShift, true);
   key(Usage2, true, '@', '2');
   key(Usage2, true, '@', '2', true);
   // The break is passed no character, yet its event must carry '@': the character of the make has
   // to be remembered for the key until it is released.
   key(Usage2, false, 0, '2');
   key(UsageLeftShift, false);
   const std::vector<InputEvent>& e = events();
   ASSERT_EQ(e.size(), 5u);
   // Events 0 and 4 are the shift key itself; 1 to 3 are the make, repeat and break of the 2 key,
   // which differ only in action and value.
   for (U32 i = 1; i <= 3; i++)
   {
      EXPECT_EQ(e[i].deviceType, KeyboardDeviceType);
      EXPECT_EQ(e[i].objectType, KeyObject);
      EXPECT_EQ(e[i].objectInstance, KEY_2);
      EXPECT_EQ(e[i].character, '@');
      EXPECT_EQ(e[i].modifiers, LShiftModifier);
   }
   EXPECT_EQ(e[1].action, MakeAction);
   EXPECT_EQ(e[1].value, 1.0f);
   EXPECT_EQ(e[2].action, RepeatAction);
   EXPECT_EQ(e[3].action, BreakAction);
   EXPECT_EQ(e[3].value, 0.0f);
}

TEST_F(InputTest, KeysWithoutTextCarryTheirControlCharacterAndCapsLockToggles)
{
   // No text comes with the key, so the 13 expected below has to be derived from the key itself.
   key(UsageReturn, true);
   key(UsageCapsLock, true);
   key(UsageCapsLock, false);
   const std::vector<InputEvent>& e = events();
   ASSERT_EQ(e.size(), 3u);
   EXPECT_EQ(e[0].character, 13);
   // One make and break pair turns caps lock on, and the release does not turn it back. This
   // relies on SetUp having left it off.
   EXPECT_TRUE(Platform::isCapsLockOn());
}

// Seven calls become five input events and one move. The first two wheel calls are joined, the Y
// axis change of 0 posts nothing, and the move arrives through processMouseMoveEvent instead of
// the input list.
TEST_F(InputTest, WheelButtonsAndMoves)
{
   Platform::postMouseWheel(60);
   // Wheel movement is gathered until it makes a full step of 120: 60 posts nothing, 60 + 60 posts
   // one event of 120. The -120 that follows is a full step by itself.
   Platform::postMouseWheel(60);
   Platform::postMouseWheel(-120);
   Platform::postMouseButtonEvent(KEY_BUTTON1, MakeAction);
   // Posts the break for the button still held, so e[3] has the same object instance as the make
   // before it.
   Platform::releaseMouseButtons();
   Platform::postMouseAxes(5, 0);
   Platform::postMouseMove(10, -3);
   const std::vector<InputEvent>& e = events();
   ASSERT_EQ(e.size(), 5u);
   EXPECT_EQ(e[0].objectType, ZAxisObject);
   EXPECT_EQ(e[0].value, 120.0f);
   EXPECT_EQ(e[1].value, -120.0f);
   EXPECT_EQ(e[2].objectInstance, KEY_BUTTON1);
   EXPECT_EQ(e[2].deviceType, MouseDeviceType);
   EXPECT_EQ(e[2].action, MakeAction);
   EXPECT_EQ(e[3].objectInstance, KEY_BUTTON1);
   EXPECT_EQ(e[3].action, BreakAction);
   EXPECT_EQ(e[4].objectType, XAxisObject);
   EXPECT_EQ(e[4].value, 5.0f);
   ASSERT_EQ(game.moves.size(), 1u);
   EXPECT_EQ(game.moves[0].x, 10);
   EXPECT_EQ(game.moves[0].y, -3);
}

// Each character becomes a make and a break, four events for two characters. One with no key of
// its own, 0xE9, travels with object instance 0 and only its character set, while 8 is turned into
// the backspace key so that key bindings see it.
TEST_F(InputTest, CharacterEventsOfTheInputMethod)
{
   Platform::postCharacterEvent(0xE9);
   Platform::postCharacterEvent(8);
   const std::vector<InputEvent>& e = events();
   ASSERT_EQ(e.size(), 4u);
   EXPECT_EQ(e[0].action, MakeAction);
   EXPECT_EQ(e[0].objectInstance, 0);
   EXPECT_EQ(e[0].character, 0xE9);
   EXPECT_EQ(e[1].action, BreakAction);
   EXPECT_EQ(e[2].objectInstance, KEY_BACKSPACE);
}

// Characters map to the key that types them, shifted or not, so 'a' and 'A' share KEY_A and '*'
// gives KEY_8 as on a US keyboard. What has no answer gives 0 for codes and characters, and an
// empty string, not null, for names.
TEST_F(InputTest, TheBuiltInKeyMapAnswersBothWays)
{
   EXPECT_EQ(Input::getKeyCode('a'), KEY_A);
   EXPECT_EQ(Input::getKeyCode('A'), KEY_A);
   EXPECT_EQ(Input::getKeyCode('?'), KEY_SLASH);
   EXPECT_EQ(Input::getKeyCode(';'), KEY_SEMICOLON);
   EXPECT_EQ(Input::getKeyCode('*'), KEY_8);
   EXPECT_EQ(Input::getKeyCode(0x20AC), 0);
   EXPECT_EQ(Input::getAscii(KEY_APOSTROPHE, Input::StateShift), '"');
   EXPECT_EQ(Input::getAscii(KEY_1, Input::StatePlain), '1');
   EXPECT_EQ(Input::getAscii(KEY_1, 3), 0);
   EXPECT_EQ(Input::getAscii(KEY_BUTTON0, Input::StatePlain), 0);
   EXPECT_STREQ(Input::getKeyName(KEY_NUMPADENTER), "numpadenter");
   EXPECT_STREQ(Input::getKeyName(125), "");
}
