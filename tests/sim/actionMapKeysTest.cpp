// Key strings and device names: every name of the shared tables reads and writes back to the
// same input, the cases where the text written differs from the text read, modifier lists
// and texts, and device names, on the built-in US layout (the layout of every headless run).
#include "../console/consoleTestFixture.h"
#include "../printedLines.h"
#include "sim/actionMapKeys.h"
#include <map>
#include <ostream>

namespace
{
// Brings the console and the captured printed lines together for the key tests. The two bases are
// set up by hand in SetUp because each has its own start and stop.
class ActionMapKeysTest : public ConsoleTest, public PrintedLines
{
protected:
   void SetUp() override
   {
      // The console comes up first and line capture last, so a test sees its own messages and not
      // those of the setup. TearDown undoes this in reverse order.
      ConsoleTest::SetUp();
      Input::buildKeyMap();
      PrintedLines::start();
   }
   void TearDown() override
   {
      PrintedLines::stop();
      ConsoleTest::TearDown();
   }
};
} // namespace

// One row of the shared name tables: the text a key string may use and the event type and code it
// must read as.
struct NamedInput
{
   const char* name;
   U32 type;
   U32 code;
};

/// Every name a key string may use, from the shared lists.
static std::vector<NamedInput> everyName()
{
   // Key rows carry no event type of their own, so they get KeyEventType here; event rows bring
   // theirs along.
   std::vector<NamedInput> names;
// The list macro expands its argument once per row, so this row macro decides what is done with a
// key. A row whose text is empty belongs to a key without a name and is skipped, since it could
// not be read back.
#define KEY_ROW(enumName, code, text)                                                                  \
   if (text[0])                                                                                     \
      names.push_back({text, ActionMap::KeyEventType, code});
   VELMAR_KEY_CODES(KEY_ROW)
#undef KEY_ROW
#define EVENT_ROW(text, type, code) names.push_back({text, type, code});
   VELMAR_EVENT_NAMES(EVENT_ROW)
#undef EVENT_ROW
   return names;
}

namespace
{
// Google Test accepts only letters, digits and underscores in a parameter's test name, so other
// characters become '_'; "a b" would turn into "a_b". Capitals are replaced too. Two names that
// end up equal would clash, because test names within a suite must be unique.
std::string testName(const char* text)
{
   std::string name;
   for (const char* c = text; *c; c++)
      name += (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ? *c : '_';
   return name;
}
} // namespace

// Google Test finds this overload through the type's namespace, so it has to stay beside
// NamedInput in the global namespace. Without it a failure would show the struct's raw bytes.
void PrintTo(const NamedInput& input, std::ostream* os) { *os << input.name; }

class ActionMapKeyNameTest : public ActionMapKeysTest, public ::testing::WithParamInterface<NamedInput>
{
};

// Each name gives its input; the text written for that input reads back as the same input
// and is the name itself, unless the name is a second name of a key.
TEST_P(ActionMapKeyNameTest, ReadsAndWritesBackTheSameInput)
{
   const NamedInput& input = GetParam();
   EventDescriptor descriptor;
   ASSERT_TRUE(ActionMap::createEventDescriptor(input.name, &descriptor));
   // A bare name must not bring modifier bits with it.
   EXPECT_EQ(descriptor.flags, 0u);
   EXPECT_EQ(descriptor.eventType, input.type);
   EXPECT_EQ(descriptor.eventCode, input.code);

   char written[ActionMap::KeyStringSize];
   // Writing takes the code alone, without the event type. Reading the text again below therefore
   // also checks that the code by itself leads back to the right type.
   ASSERT_TRUE(ActionMap::getKeyString(descriptor.eventCode, written));
   // A key whose character a key string can hold is written as that character (or its name).
   const std::map<std::string, std::string> writtenOtherwise = {
      {"enter", "return"}, {"cmd", "alt"},   {"tilde", "grave"},    {"equals", "="},
      {"lbracket", "["},   {"rbracket", "]"}, {"semicolon", ";"},   {"slash", "/"},
   };
   // For "enter" the map gives "return"; a name that is not listed, such as "tab", must come back
   // unchanged.
   const auto other = writtenOtherwise.find(input.name);
   EXPECT_EQ(written, other == writtenOtherwise.end() ? std::string(input.name) : other->second);

   EventDescriptor again;
   ASSERT_TRUE(ActionMap::createEventDescriptor(written, &again));
   EXPECT_EQ(again.eventType, descriptor.eventType);
   EXPECT_EQ(again.eventCode, descriptor.eventCode);
}

// The names are collected when the tests are registered, before SetUp has run, so everyName may
// use the static tables but not the key map.
INSTANTIATE_TEST_SUITE_P(EveryName, ActionMapKeyNameTest, ::testing::ValuesIn(everyName()),
                         [](const ::testing::TestParamInfo<NamedInput>& info) { return testName(info.param.name); });

// One key string with what it must read as and what its code is written as. When parses is false
// the remaining fields are placeholders that the test does not look at.
struct KeyStringCase
{
   const char* label;
   const char* text;
   bool parses;
   // Each modifier word sets the bits of both its sides: shift 3, ctrl 12, alt 48, opt 192. So
   // "shift-ctrl" is 3 + 12 = 15 and "shift-alt" is 3 + 48 = 51.
   U32 modifiers;
   U32 type;
   U32 code;
   const char* written; ///< the key string of the code
};

void PrintTo(const KeyStringCase& c, std::ostream* os) { *os << c.label; }

class ActionMapKeyStringTest : public ActionMapKeysTest, public ::testing::WithParamInterface<KeyStringCase>
{
};

TEST_P(ActionMapKeyStringTest, ParsesAndWrites)
{
   const KeyStringCase& c = GetParam();
   EventDescriptor descriptor;
   ASSERT_EQ(ActionMap::createEventDescriptor(c.text, &descriptor), c.parses);
   // A refused string leaves nothing to compare, so the test stops before it reads the descriptor.
   if (!c.parses)
      return;
   EXPECT_EQ(descriptor.flags, c.modifiers);
   EXPECT_EQ(descriptor.eventType, c.type);
   EXPECT_EQ(descriptor.eventCode, c.code);
   char written[ActionMap::KeyStringSize];
   ASSERT_TRUE(ActionMap::getKeyString(descriptor.eventCode, written));
   EXPECT_STREQ(written, c.written);
}

// The written text never contains the modifiers, because it is made from the code alone: "shift
// xaxis" reads with modifiers 3 but is written "xaxis". A shifted character reads as the key that
// produces it, without a shift bit, so "!" becomes "1" with modifiers 0.
const KeyStringCase sKeyStringCases[] = {
   {"Letter", "a", true, 0, 10, 33, "a"},
   {"CapitalLetter", "Q", true, 0, 10, 49, "q"},
   {"Digit", "5", true, 0, 10, 28, "5"},
   {"Punctuation", "=", true, 0, 10, 61, "="},
   {"ShiftedCharacterIsItsKey", "!", true, 0, 10, 24, "1"},
   {"ShiftCtrl", "shift-ctrl a", true, 15, 10, 33, "a"},
   {"AltAndCmdAreTheSame", "alt-cmd x", true, 48, 10, 56, "x"},
   {"Opt", "opt x", true, 192, 10, 56, "x"},
   {"ModifierWordsIgnoreCase", "SHIFT-Alt f1", true, 51, 10, 87, "f1"},
   {"UnknownModifierWordsAddNothing", "super-shift z", true, 3, 10, 58, "z"},
   {"NamesIgnoreCase", "PageDown", true, 0, 10, 11, "pagedown"},
   {"Enter", "enter", true, 0, 10, 3, "return"},
   {"SpaceIsWrittenByName", "space", true, 0, 10, 10, "space"},
   {"CharacterName", "minus", true, 0, 10, 60, "minus"},
   {"CharacterNameOfAShiftedCharacter", "doublequote", true, 0, 10, 66, "apostrophe"},
   {"Grave", "grave", true, 0, 10, 59, "grave"},
   {"KeyBesideLeftShift", "lessthan", true, 0, 10, 128, "lessthan"},
   {"Button", "button2", true, 0, 2, 258, "button2"},
   {"Axis", "shift xaxis", true, 3, 3, 523, "xaxis"},
   {"Hat", "upov2", true, 0, 3, 532, "upov2"},
   {"AnyKey", "anykey", true, 0, 10, 65534, "anykey"},
   {"UnknownName", "nokey", false, 0, 0, 0, ""},
   {"Empty", "", false, 0, 0, 0, ""},
   {"ModifiersWithoutKey", "shift ", false, 0, 0, 0, ""},
   {"ControlCharacter", "\t", false, 0, 0, 0, ""},
   {"Delete", "\x7f", false, 0, 0, 0, ""},
   {"CharacterNameWithoutAKey", "super2", false, 0, 0, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ActionMapKeyStringTest, ::testing::ValuesIn(sKeyStringCases),
                         [](const ::testing::TestParamInfo<KeyStringCase>& info) { return info.param.label; });

TEST_F(ActionMapKeysTest, ALongKeyStringIsReadUpTo255Characters)
{
   std::string text(300, 'x');
   EventDescriptor descriptor;
   EXPECT_FALSE(ActionMap::createEventDescriptor(text.c_str(), &descriptor));
   // The space sits at index 260 and the key at 261, both beyond the 255 characters that are read,
   // so what is left has no key in it.
   text = std::string(260, '-') + " a";
   EXPECT_FALSE(ActionMap::createEventDescriptor(text.c_str(), &descriptor)); // the key was cut off
}

TEST_F(ActionMapKeysTest, ACodeWithoutANameIsReported)
{
   // Code 123 belongs to no key, button or axis name, so the call must return false and print the
   // number. Code 0 fails in the same way.
   char written[ActionMap::KeyStringSize];
   EXPECT_FALSE(ActionMap::getKeyString(123, written));
   EXPECT_TRUE(printed("ActionMap::getKeyString: no string for action 123"));
   EXPECT_FALSE(ActionMap::getKeyString(0, written));
}

TEST_F(ActionMapKeysTest, ModifierTexts)
{
   // One side's bit is enough for a word, so 1, 2 and 3 give "shift ". Sums mix the pairs: 33 is 1
   // + 32, giving "shift-alt ", and 255 - 48 drops alt, leaving shift, ctrl and opt. Alt together
   // with opt (48 | 192) has no text. A text that is not empty ends in a space, so a key name can
   // follow directly.
   const struct
   {
      U32 bits;
      const char* text;
   } cases[] = {
      {0, ""},           {1, "shift "},          {2, "shift "},     {3, "shift "},          {4, "ctrl "},
      {5, "shift-ctrl "}, {16, "alt "},          {33, "shift-alt "}, {12 | 32, "ctrl-alt "}, {63, "shift-ctrl-alt "},
      {64, "opt "},      {128 | 1, "shift-opt "}, {192 | 8, "ctrl-opt "}, {255 - 48, "shift-ctrl-opt "},
      {256, "opt "},     {48 | 192, ""},
   };
   for (const auto& c : cases)
      EXPECT_STREQ(ActionMap::getModifierString(c.bits), c.text) << c.bits;
}

TEST_F(ActionMapKeysTest, DeviceNames)
{
   // A name without a number means instance 0, and case is ignored. The number in "joystick-4" is
   // not taken as an instance: the name still parses, with instance 0.
   const struct
   {
      const char* text;
      bool parses;
      U32 type;
      U32 instance;
   } cases[] = {
      {"keyboard", true, KeyboardDeviceType, 0}, {"keyboard0", true, KeyboardDeviceType, 0},
      {"mouse", true, MouseDeviceType, 0},       {"Mouse2", true, MouseDeviceType, 2},
      {"joystick3", true, JoystickDeviceType, 3}, {"joystick-4", true, JoystickDeviceType, 0},
      {"gamepad", false, 0, 0},                  {"", false, 0, 0},
   };
   for (const auto& c : cases)
   {
      U32 type = 0, instance = 0;
      ASSERT_EQ(ActionMap::getDeviceTypeAndInstance(c.text, type, instance), c.parses) << c.text;
      // After a refused name the two outputs have no meaning to check.
      if (c.parses)
      {
         EXPECT_EQ(type, c.type) << c.text;
         EXPECT_EQ(instance, c.instance) << c.text;
      }
   }

   char name[ActionMap::DeviceNameSize];
   // The keyboard's name carries no instance, so the 3 is dropped; mouse and joystick names always
   // end in theirs, even when it is 0.
   ASSERT_TRUE(ActionMap::getDeviceName(KeyboardDeviceType, 3, name));
   EXPECT_STREQ(name, "keyboard");
   ASSERT_TRUE(ActionMap::getDeviceName(MouseDeviceType, 0, name));
   EXPECT_STREQ(name, "mouse0");
   ASSERT_TRUE(ActionMap::getDeviceName(JoystickDeviceType, 12, name));
   EXPECT_STREQ(name, "joystick12");
   EXPECT_FALSE(ActionMap::getDeviceName(7, 1, name));
   EXPECT_TRUE(printed("ActionMap::getDeviceName: unknown device type specified, 7 (inst: 1)"));
}

TEST_F(ActionMapKeysTest, EventTextIsModifiersAndKey)
{
   InputEvent event;
   event.deviceType = KeyboardDeviceType;
   event.objectType = KeyObject;
   event.objectInstance = KEY_A;
   // One left and one right modifier: the text names the modifier and not its side.
   event.modifiers = LCtrlModifier | RAltModifier;
   EXPECT_STREQ(ActionMap::getEventText(&event), "ctrl-alt a");
   event.objectInstance = KEY_BUTTON1;
   event.modifiers = 0;
   EXPECT_STREQ(ActionMap::getEventText(&event), "button1");
   // A code without a name empties the whole event text, not just its key part.
   event.objectInstance = 123;
   EXPECT_STREQ(ActionMap::getEventText(&event), "");
}
