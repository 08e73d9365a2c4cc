// Keyboard input through a real window: the test opens a window through the platform layer
// under a virtual X server, types keys into it with the X test extension (xdotool), and reads
// the InputEvents the pump makes of them: key codes, characters, sided modifiers, and one
// punctuation key checked against the key map.
#include "console/console.h"
#include "core/stringTable.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformInput.h"
#include "platform/platformWindow.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
class KeyGame : public GameInterface
{
public:
   std::vector<InputEvent> keys;
   void processInputEvent(const InputEvent* event) override
   {
      if (event->deviceType == KeyboardDeviceType)
         keys.push_back(*event);
   }
};

const char* const WindowTitle = "VelmarKeyboardCheck";

/// Runs the pump until count key events arrived or two seconds passed.
void pumpUntil(KeyGame& game, size_t count)
{
   const U32 start = Platform::getRealMilliseconds();
   while (game.keys.size() < count && Platform::getRealMilliseconds() - start < 2000)
   {
      Platform::process();
      game.processEvents();
   }
}

void type(const std::string& keys)
{
   const std::string command = std::string("xdotool search --sync --name ") + WindowTitle +
                               " windowfocus --sync " + keys;
   ASSERT_EQ(std::system(command.c_str()), 0);
}
} // namespace

TEST(KeyboardWindow, KeysReachTheGameWithCodesCharactersAndModifiers)
{
   StringTableImpl::create();
   Con::init();
   KeyGame game;
   Platform::init();
   ASSERT_TRUE(Platform::initVideo(Point2I(320, 240), WindowTitle));
   ASSERT_TRUE(Platform::createWindow(320, 240, false));
   // Let the window appear before typing into it.
   for (int i = 0; i < 50; i++)
      Platform::process();

   type("key a keydown Shift_L key 2 keyup Shift_L keydown Control_R key b keyup Control_R key slash");
   // The test extension holds the left control key together with the right one.
   pumpUntil(game, 14);
   ASSERT_EQ(game.keys.size(), 14u);
   struct Expected
   {
      U16 code;
      U8 action;
      U16 character;
      U8 modifiers;
   };
   const Expected expected[] = {
      {KEY_A, MakeAction, 'a', 0},
      {KEY_A, BreakAction, 'a', 0},
      {KEY_LSHIFT, MakeAction, 0, 0},
      {KEY_2, MakeAction, '@', LShiftModifier},
      {KEY_2, BreakAction, '@', LShiftModifier},
      {KEY_LSHIFT, BreakAction, 0, 0},
      {KEY_LCONTROL, MakeAction, 0, 0},
      {KEY_RCONTROL, MakeAction, 0, 0},
      {KEY_B, MakeAction, 0, LCtrlModifier | RCtrlModifier},
      {KEY_B, BreakAction, 0, LCtrlModifier | RCtrlModifier},
      {KEY_LCONTROL, BreakAction, 0, 0},
      {KEY_RCONTROL, BreakAction, 0, 0},
      {KEY_SLASH, MakeAction, '/', 0},
      {KEY_SLASH, BreakAction, '/', 0},
   };
   for (size_t i = 0; i < game.keys.size(); i++)
   {
      SCOPED_TRACE(i);
      EXPECT_EQ(game.keys[i].objectType, KeyObject);
      EXPECT_EQ(game.keys[i].objectInstance, expected[i].code);
      EXPECT_EQ(game.keys[i].action, expected[i].action);
      EXPECT_EQ(game.keys[i].character, expected[i].character);
      EXPECT_EQ(game.keys[i].modifiers, expected[i].modifiers);
   }

   // The key map read from the window's layout answers for the punctuation key too.
   EXPECT_EQ(Input::getKeyCode('/'), KEY_SLASH);
   EXPECT_EQ(Input::getKeyCode('?'), KEY_SLASH);
   EXPECT_EQ(Input::getAscii(KEY_SLASH, Input::StatePlain), '/');

   // The clipboard works once a window exists.
   EXPECT_TRUE(Platform::setClipboard("velmar clipboard"));
   EXPECT_STREQ(Platform::getClipboard(), "velmar clipboard");

   Platform::shutdown();
   Con::shutdown();
}
