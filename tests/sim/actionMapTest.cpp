// Action maps: binding and its errors, look-up with modifier fallback and anykey, the values
// bindings send, held inputs whose releases outlive their map, the order of the active maps,
// the queries of the script interface, and input map files that rebuild the same map.
#include "../console/simTestFixture.h"
#include "../printedLines.h"
#include "platform/platformInput.h"
#include "sim/actionMap.h"
#include <ostream>

namespace
{
// Builds an event for instance 0 of a device. A test that needs another instance sets
// deviceInstance on the result.
InputEvent inputEvent(U16 deviceType, U16 objectType, U16 objectInstance, U8 action, F32 value, U8 modifiers = 0)
{
   InputEvent event;
   event.deviceType = deviceType;
   event.objectType = objectType;
   event.objectInstance = objectInstance;
   event.action = action;
   event.value = value;
   event.modifiers = modifiers;
   return event;
}

// A key's code travels in objectInstance, with KeyObject as the type. The value is 0 for a release
// and 1 for every other action, so a repeat looks like a press apart from its action.
InputEvent keyEvent(U16 code, U8 action, U8 modifiers = 0)
{
   return inputEvent(KeyboardDeviceType, KeyObject, code, action, action == BreakAction ? 0.0f : 1.0f, modifiers);
}

// An axis is named by objectType, unlike a key or button, so the instance stays 0.
InputEvent axisEvent(U16 deviceType, U16 axis, F32 value, U8 modifiers = 0)
{
   return inputEvent(deviceType, axis, 0, MoveAction, value, modifiers);
}
} // namespace

// The fixture of the in-process tests: a simulation with a script console, a built key map and no
// held inputs. Tests set maps up through script, send events through dispatch and compare what the
// bound functions echoed.
class ActionMapTest : public SimTest, public PrintedLines
{
protected:
   void SetUp() override
   {
      // The simulation has to exist before the script functions below can be defined.
      SimTest::SetUp();
      Input::buildKeyMap();
      // Held presses are kept apart from the maps and survive them. One left by an earlier test
      // would catch a release sent in this one.
      ActionMap::clearBreakTable();
      PrintedLines::start();
      // Bound functions print what they receive.
      run("function onA(%v) { echo(\"a \" @ %v); } function onB(%v) { echo(\"b \" @ %v); }"
          "function onV(%v) { echo(%v); }");
   }
   void TearDown() override
   {
      // Presses that a test never released are dropped while the simulation is still up.
      ActionMap::clearBreakTable();
      PrintedLines::stop();
      SimTest::TearDown();
   }

   // Registers a new map under a name by which scripts can reach it. The map is not active until
   // it is pushed. Once a script deletes the map, the returned pointer must no longer be used.
   static ActionMap* makeMap(const char* name)
   {
      ActionMap* map = new ActionMap;
      EXPECT_TRUE(map->registerObject(name));
      return map;
   }

   /// Dispatches as the game does without a canvas; returns what the bound script echoed.
   static std::string dispatch(const InputEvent& event, bool* taken = nullptr)
   {
      // Cleared for each event, so the result holds just what this event caused. A test that wants
      // the output of two events has to join the two results itself.
      sOut.clear();
      // The global map is asked first, and the other active maps see the event only if it was not
      // taken there. The order matters to the tests that bind one key in several maps.
      const bool took = ActionMap::handleEventGlobal(&event) || ActionMap::handleEvent(&event);
      if (taken)
         *taken = took;
      return sOut;
   }

   /// The map's bindings as save writes them.
   static std::string bindingsOf(const ActionMap* map)
   {
      Vector<char> text;
      map->writeBindings(text);
      // The length is passed along, so the result does not rely on a terminating zero in the
      // vector.
      return std::string(text.address(), text.size());
   }
};

// ---------------------------------------------------------------------------------------------
// Binding

TEST_F(ActionMapTest, AMapJoinsTheActionMapGroup)
{
   ActionMap* map = makeMap("Keys");
   EXPECT_EQ(map->getGroup(), Sim::getActionMapGroup());
   EXPECT_EQ(eval("Keys.getGroup().getName()"), "ActionMapGroup");
}

TEST_F(ActionMapTest, BindReadsFlagsDeadZoneAndScale)
{
   makeMap("M");
   // Flag letters are read in either case and in a free order, and the unknown q is ignored. The
   // values after them have a fixed order, dead zone first and then scale, whatever the order of
   // the letters.
   EXPECT_EQ(eval("M.bind(joystick1, \"shift xaxis\", \"sRdIq\", \"-0.25 0.5\", 2.5, onV)"), "1");
   // 3 stands for both shift sides and 523 is the code of xaxis, so the look-up must use exactly
   // what the key string was read as.
   const ActionMap::Node* node = static_cast<ActionMap*>(Sim::findObject("M"))->findNode(JoystickDeviceType, 1, 3, 523);
   ASSERT_NE(node, nullptr);
   EXPECT_EQ(node->flags, U32(ActionMap::HasScale | ActionMap::Ranged | ActionMap::HasDeadZone | ActionMap::Inverted));
   // Exact comparison works because -0.25, 0.5 and 2.5 have exact binary forms.
   EXPECT_EQ(node->deadZoneBegin, -0.25f);
   EXPECT_EQ(node->deadZoneEnd, 0.5f);
   EXPECT_EQ(node->scale, 2.5f);
   EXPECT_STREQ(node->function, "onV");
}

TEST_F(ActionMapTest, FailedBindsReportAndChangeNothing)
{
   makeMap("M");
   // This binding must come through each failing call below unchanged.
   run("M.bind(keyboard, a, onA);");
   const struct
   {
      const char* call;
      const char* message;
   } cases[] = {
      {"M.bind(keypad, a, onB)", "processBind: unknown device: keypad"},
      {"M.bind(keyboard, nokey, onB)", "Could not create a description for binding: nokey"},
      {"M.bind(keyboard, a, S, onB)", "Improperly specified bind for key: S"},
      {"M.bind(keyboard, a, D, onB)", "Improperly specified bind for key: D"},
      {"M.bind(keyboard, a, DS, \"0 1\", onB)", "Improperly specified bind for key: DS"},
      {"M.bind(keyboard, a, I, onB, extra)", "Improperly specified bind for key: I"},
      {"M.bindCmd(keypad, a, \"\", \"\")", "processBindCmd: unknown device: keypad"},
      {"M.bindCmd(keyboard, nokey, \"\", \"\")", "Could not create a description for binding: nokey"},
   };
   for (const auto& c : cases)
   {
      // Earlier cases print some of the same messages, so old lines must not count for this call.
      sLines.clear();
      EXPECT_EQ(eval(c.call), "0") << c.call;
      EXPECT_TRUE(printed(c.message, ConsoleLogEntry::Error)) << c.call;
   }
   EXPECT_EQ(eval("M.getCommand(keyboard, a)"), "onA");
   // The map was never pushed, so the press reaches no function although the key is still bound.
   EXPECT_EQ(dispatch(keyEvent(KEY_A, MakeAction)), "");
}

TEST_F(ActionMapTest, BindingAgainReplacesAndBindCmdLeavesNoFunction)
{
   makeMap("M");
   run("M.bind(keyboard, a, I, onA); M.bind(keyboard, a, onB);");
   EXPECT_EQ(eval("M.getCommand(keyboard, a)"), "onB");
   EXPECT_EQ(eval("M.isInverted(keyboard, a)"), "0");
   run("M.bindCmd(keyboard, a, \"echo(make);\", \"\");");
   // The press and release commands come back joined by a tab. The tab stays even when the release
   // command is empty.
   EXPECT_EQ(eval("M.getCommand(keyboard, a)"), "echo(make);\t");
   // bindCmd takes the function's place, so looking up onB finds nothing.
   EXPECT_EQ(eval("M.getBinding(onB)"), "");
   EXPECT_EQ(bindingsOf(static_cast<ActionMap*>(Sim::findObject("M"))),
             "M.bindCmd(keyboard, \"a\", \"echo(make);\", \"\");\n");
}

TEST_F(ActionMapTest, UnbindRemovesOnlyTheGivenModifiers)
{
   ActionMap* map = makeMap("M");
   run("M.bind(keyboard, a, onA); M.bind(keyboard, \"shift a\", onB); M.bind(mouse0, button0, onA);");
   EXPECT_EQ(eval("M.unbind(keyboard, \"shift a\")"), "1");
   EXPECT_EQ(bindingsOf(map), "M.bind(keyboard, \"a\", onA);\nM.bind(mouse0, \"button0\", onA);\n");
   // The result tells whether the device and key could be read, not whether a binding was removed.
   // That is why this call gives 1 and the two after it give 0.
   EXPECT_EQ(eval("M.unbind(keyboard, \"ctrl a\")"), "1"); // nothing bound there
   EXPECT_EQ(eval("M.unbind(keypad, a)"), "0");
   EXPECT_EQ(eval("M.unbind(keyboard, nokey)"), "0");
   EXPECT_EQ(eval("M.unbind(keyboard, a)"), "1");
   EXPECT_EQ(bindingsOf(map), "M.bind(mouse0, \"button0\", onA);\n");
}

// ---------------------------------------------------------------------------------------------
// Look-up

TEST_F(ActionMapTest, AModifiedKeyFallsBackToItsPlainBindingExceptTab)
{
   makeMap("M");
   run("M.bind(keyboard, a, onA); M.bind(keyboard, \"ctrl a\", onB); M.bind(keyboard, tab, onV); M.push();");
   // "shift a" has no binding of its own, so the press falls back to the plain "a". The ctrl press
   // below finds its own binding first and never gets that far.
   EXPECT_EQ(dispatch(keyEvent(KEY_A, MakeAction, LShiftModifier)), "a 1\n");
   EXPECT_EQ(dispatch(keyEvent(KEY_A, MakeAction, RCtrlModifier)), "b 1\n"); // one side matches the pair
   // Preset to the opposite of the expected answer, so the check shows that dispatch really set
   // it.
   bool taken = true;
   EXPECT_EQ(dispatch(keyEvent(KEY_TAB, MakeAction, LShiftModifier), &taken), "");
   EXPECT_FALSE(taken);
   EXPECT_EQ(dispatch(keyEvent(KEY_TAB, MakeAction)), "1\n");
}

TEST_F(ActionMapTest, AnyKeyTakesLettersAndNotDigits)
{
   makeMap("M");
   run("M.bind(keyboard, anykey, onV); M.push();");
   bool taken = false;
   // The letter codes are contiguous, from 33 for a to 58 for z, so the loop covers the whole
   // alphabet.
   for (U16 code = KEY_A; code <= KEY_Z; code++)
   {
      EXPECT_EQ(dispatch(keyEvent(code, MakeAction), &taken), "1\n") << code;
      EXPECT_TRUE(taken);
   }
   EXPECT_EQ(dispatch(keyEvent(KEY_SEMICOLON, MakeAction), &taken), "1\n");
   // The anykey binding leaves these keys alone, and the event stays untaken so that something
   // else may use it.
   for (U16 code : {U16(KEY_0), U16(KEY_9), U16(KEY_SPACE), U16(KEY_OEM_102)})
   {
      EXPECT_EQ(dispatch(keyEvent(code, MakeAction), &taken), "") << code;
      EXPECT_FALSE(taken);
   }
}

TEST_F(ActionMapTest, OtherDevicesAndInstancesDoNotMatch)
{
   makeMap("M");
   // The binding belongs to instance 1. The first two events differ from it in just one respect
   // each way, the instance or the device type, apart from which they could match.
   run("M.bind(joystick1, button0, onV); M.push();");
   bool taken = true;
   dispatch(inputEvent(JoystickDeviceType, ButtonObject, KEY_BUTTON0, MakeAction, 1.0f), &taken);
   EXPECT_FALSE(taken); // instance 0
   dispatch(inputEvent(MouseDeviceType, ButtonObject, KEY_BUTTON0, MakeAction, 1.0f), &taken);
   EXPECT_FALSE(taken);
   // The same button with the bound instance is taken, which shows that the misses above came from
   // the device and not from the key.
   InputEvent press = inputEvent(JoystickDeviceType, ButtonObject, KEY_BUTTON0, MakeAction, 1.0f);
   press.deviceInstance = 1;
   EXPECT_EQ(dispatch(press), "1\n");
}

// ---------------------------------------------------------------------------------------------
// Values

struct ValueCase
{
   // Doubles as the test's name, so it may hold only letters, digits and underscores and must be
   // unique in the table.
   const char* label;
   const char* bind;  ///< the arguments after device and key
   U16 deviceType;
   bool axis;         ///< a move of the x axis, else a press and a release of the key or button
   F32 value;         ///< the move's value
   const char* sent;  ///< what the function received, a line per call
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.label; }

class ActionMapValueTest : public ActionMapTest, public ::testing::WithParamInterface<ValueCase>
{
};

// Binds one input with the case's arguments, sends it through the active map and compares the
// values echoed by onV.
TEST_P(ActionMapValueTest, TheFunctionReceivesTheShapedValue)
{
   const ValueCase& c = GetParam();
   const char* device = c.deviceType == KeyboardDeviceType ? "keyboard"
                        : c.deviceType == MouseDeviceType  ? "mouse0"
                                                           : "joystick0";
   // Any axis case uses xaxis; the others use a key on the keyboard and a button on the other
   // devices.
   const char* key = c.axis ? "xaxis" : c.deviceType == KeyboardDeviceType ? "k" : "button1";
   makeMap("M");
   // Stops here if the arguments do not parse, so a malformed case is not mistaken for a wrongly
   // shaped value.
   ASSERT_EQ(eval(std::string("M.bind(") + device + ", " + key + ", " + c.bind + ")"), "1");
   run("M.push();");
   std::string sent;
   if (c.axis)
      sent = dispatch(axisEvent(c.deviceType, XAxisObject, c.value));
   else
   {
      const U16 type = c.deviceType == KeyboardDeviceType ? U16(KeyObject) : U16(ButtonObject);
      const U16 code = c.deviceType == KeyboardDeviceType ? U16(KEY_K) : U16(KEY_BUTTON1);
      sent = dispatch(inputEvent(c.deviceType, type, code, MakeAction, 1.0f));
      // dispatch returns one event's output at a time, so the release is appended to the press: a
      // ranged key gives "1\n" and then "-1\n", compared as one text.
      sent += dispatch(inputEvent(c.deviceType, type, code, BreakAction, 0.0f));
   }
   EXPECT_EQ(sent, c.sent);
}

const ValueCase sValueCases[] = {
   {"KeyPlain", "onV", KeyboardDeviceType, false, 0, "1\n0\n"},
   {"KeyInverted", "I, onV", KeyboardDeviceType, false, 0, "0\n1\n"},
   {"KeyRanged", "R, onV", KeyboardDeviceType, false, 0, "1\n-1\n"},
   {"KeyRangedInverted", "RI, onV", KeyboardDeviceType, false, 0, "-1\n1\n"},
   {"KeyScaled", "S, 2.5, onV", KeyboardDeviceType, false, 0, "2.5\n0\n"},
   {"KeyRangedScaled", "SR, 0.5, onV", KeyboardDeviceType, false, 0, "0.5\n-0.5\n"},
   {"KeyDeadZoneTakesTheRelease", "D, \"-0.5 0.5\", onV", KeyboardDeviceType, false, 0, "1\n0\n"},
   {"KeyRangedDeadZoneTakesBoth", "RD, \"-1 1\", onV", KeyboardDeviceType, false, 0, "0\n0\n"},
   {"ButtonInvertedScaled", "IS, 3, onV", JoystickDeviceType, false, 0, "0\n3\n"},
   {"JoystickAxisPlain", "onV", JoystickDeviceType, true, 0.75f, "0.75\n"},
   {"JoystickAxisInsideDeadZone", "D, \"-0.1 0.1\", onV", JoystickDeviceType, true, 0.05f, "0\n"},
   {"JoystickAxisAtDeadZoneEdge", "D, \"-0.1 0.1\", onV", JoystickDeviceType, true, -0.1f, "0\n"},
   {"JoystickAxisOutsideDeadZone", "D, \"-0.1 0.1\", onV", JoystickDeviceType, true, 0.2f, "0.2\n"},
   {"JoystickAxisInvertedScaled", "SI, 2, onV", JoystickDeviceType, true, 0.25f, "-0.5\n"},
   {"JoystickAxisDeadZoneAfterScale", "SD, \"-1 1\", 10, onV", JoystickDeviceType, true, 0.09f, "0\n"},
   {"JoystickAxisIgnoresRange", "R, onV", JoystickDeviceType, true, 0.25f, "0.25\n"},
   {"MouseAxisInvertedScaled", "IS, 0.5, onV", MouseDeviceType, true, 8.0f, "-4\n"},
   {"MouseAxisHasNoDeadZone", "D, \"-10 10\", onV", MouseDeviceType, true, 3.0f, "3\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ActionMapValueTest, ::testing::ValuesIn(sValueCases),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.label; });

TEST_F(ActionMapTest, AxisModifiersFallBackAndAnAxisWithoutFunctionIsTaken)
{
   makeMap("M");
   // The y axis gets a command instead of a function. A move has no press to run it on, so the
   // command must stay silent.
   run("M.bind(mouse0, xaxis, onA); M.bindCmd(mouse0, yaxis, \"echo(never);\", \"\"); M.push();");
   EXPECT_EQ(dispatch(axisEvent(MouseDeviceType, XAxisObject, 2.0f, LAltModifier)), "a 2\n");
   bool taken = false;
   EXPECT_EQ(dispatch(axisEvent(MouseDeviceType, YAxisObject, 2.0f), &taken), "");
   // Taken without output: a bound axis uses up its move even when there is nothing to call. The
   // unbound z axis below is not taken.
   EXPECT_TRUE(taken);
   EXPECT_EQ(dispatch(axisEvent(MouseDeviceType, ZAxisObject, 2.0f), &taken), "");
   EXPECT_FALSE(taken);
}

TEST_F(ActionMapTest, RepeatsAreNotTaken)
{
   makeMap("M");
   run("M.bind(keyboard, a, onA); M.push();");
   bool taken = true;
   // The event differs from a press in its action alone, so the action must be what keeps onA from
   // being called.
   EXPECT_EQ(dispatch(keyEvent(KEY_A, RepeatAction), &taken), "");
   EXPECT_FALSE(taken);
}

// ---------------------------------------------------------------------------------------------
// Held inputs and the active maps

TEST_F(ActionMapTest, CommandsRunOnPressAndRelease)
{
   makeMap("M");
   run("M.bindCmd(keyboard, space, \"echo(down);\", \"echo(up);\"); M.bindCmd(keyboard, x, \"echo(only);\", \"\");"
       "M.push();");
   EXPECT_EQ(dispatch(keyEvent(KEY_SPACE, MakeAction)), "down\n");
   EXPECT_EQ(dispatch(keyEvent(KEY_SPACE, BreakAction)), "up\n");
   EXPECT_EQ(dispatch(keyEvent(KEY_X, MakeAction)), "only\n");
   bool taken = false;
   // The release belongs to a press this map took, so it counts as taken even though its command
   // is empty.
   EXPECT_EQ(dispatch(keyEvent(KEY_X, BreakAction), &taken), "");
   EXPECT_TRUE(taken);
}

TEST_F(ActionMapTest, AReleaseReachesTheBindingThatTookThePress)
{
   makeMap("M");
   // One binding of each kind: the range on a makes its release recognisable as -1, and b has only
   // a release command, so its press prints nothing but must still be remembered.
   run("M.bind(keyboard, a, R, onA); M.bindCmd(keyboard, b, \"\", \"echo(released);\"); M.push();");
   dispatch(keyEvent(KEY_A, MakeAction));
   dispatch(keyEvent(KEY_B, MakeAction));
   // The map is no longer active and the key now means onB. The release must still go to onA with
   // the range it was pressed under, giving -1 and not 0.
   run("M.pop(); M.bind(keyboard, a, onB);");
   EXPECT_EQ(dispatch(keyEvent(KEY_A, BreakAction)), "a -1\n");
   // Deleting the map must not take the release command of b with it: what a release needs is held
   // outside the map.
   run("M.delete();");
   EXPECT_EQ(dispatch(keyEvent(KEY_B, BreakAction)), "released\n");
   bool taken = true;
   dispatch(keyEvent(KEY_B, BreakAction), &taken);
   EXPECT_FALSE(taken); // released once
}

TEST_F(ActionMapTest, AReleaseWithoutAnyActiveMapStillReachesItsBinding)
{
   // The fixture does not provide a global map, so tests that use one create it themselves.
   ActionMap::createGlobalActionMap();
   run("GlobalActionMap.bind(keyboard, a, onA);");
   dispatch(keyEvent(KEY_A, MakeAction));
   // With the global map gone no map is left to walk, so the release can be answered only from the
   // record of held presses.
   run("GlobalActionMap.delete();");
   EXPECT_EQ(dispatch(keyEvent(KEY_A, BreakAction)), "a 0\n");
}

TEST_F(ActionMapTest, TheGlobalMapFirstThenTheOthersMostRecentlyPushedFirst)
{
   ActionMap::createGlobalActionMap();
   makeMap("First");
   makeMap("Second");
   // The key g is bound in all three maps, a in two and f in one, so each press shows where the
   // search stops. The first map that takes an event ends it: g prints once, from the global map.
   run("GlobalActionMap.bind(keyboard, g, onV);"
       "First.bind(keyboard, a, onA); First.bind(keyboard, g, onA); First.bind(keyboard, f, onA);"
       "Second.bind(keyboard, a, onB); Second.bind(keyboard, g, onB);"
       "First.push(); Second.push();");
   EXPECT_EQ(dispatch(keyEvent(KEY_G, MakeAction)), "1\n");
   EXPECT_EQ(dispatch(keyEvent(KEY_A, MakeAction)), "b 1\n");
   EXPECT_EQ(dispatch(keyEvent(KEY_F, MakeAction)), "a 1\n");
   run("First.push();"); // pushing again moves it to the top
   EXPECT_EQ(dispatch(keyEvent(KEY_A, MakeAction)), "a 1\n");
   run("First.pop();");
   // Popping removes First altogether instead of putting it back at its earlier place, so a goes
   // to Second and f finds no binding.
   EXPECT_EQ(dispatch(keyEvent(KEY_A, MakeAction)), "b 1\n");
   bool taken = true;
   EXPECT_EQ(dispatch(keyEvent(KEY_F, MakeAction), &taken), "");
   EXPECT_FALSE(taken);
}

// The make command removes the map that runs it, or every active map, while the maps are being
// walked; nothing after touches what it removed.
TEST_F(ActionMapTest, ACommandMayDeleteItsOwnMapOrEveryActiveMap)
{
   ActionMap::createGlobalActionMap();
   makeMap("Low");
   makeMap("Top");
   // Top's command deletes its map and then echoes, so the rest of the command must still run
   // after the deletion. The command on x goes further and removes both remaining active maps,
   // including the one that runs it.
   run("Low.bind(keyboard, l, onV); Top.bindCmd(keyboard, t, \"Top.delete(); echo(gone);\", \"echo(up);\");"
       "GlobalActionMap.bindCmd(keyboard, x, \"Low.delete(); GlobalActionMap.delete();\", \"echo(xup);\");"
       "Low.push(); Top.push();");
   EXPECT_EQ(dispatch(keyEvent(KEY_T, MakeAction)), "gone\n");
   EXPECT_EQ(eval("isObject(Top)"), "0");
   // The map is gone, yet its release command still runs.
   EXPECT_EQ(dispatch(keyEvent(KEY_T, BreakAction)), "up\n");
   EXPECT_EQ(dispatch(keyEvent(KEY_L, MakeAction)), "1\n");
   dispatch(keyEvent(KEY_X, MakeAction));
   // The set must drop deleted maps by itself, as nothing here pops them.
   EXPECT_EQ(Sim::getActiveActionMapSet()->size(), 0u);
   EXPECT_EQ(dispatch(keyEvent(KEY_X, BreakAction)), "xup\n");
   bool taken = true;
   dispatch(keyEvent(KEY_L, MakeAction), &taken);
   EXPECT_FALSE(taken);
}

TEST_F(ActionMapTest, AFunctionThatRebindsItsOwnKeyKeepsThePressItTook)
{
   makeMap("M");
   run("function rebind(%v) { echo(\"rebind \" @ %v); M.unbind(keyboard, a); M.bind(keyboard, a, onB); }"
       "M.bind(keyboard, a, I, rebind); M.push();");
   EXPECT_EQ(dispatch(keyEvent(KEY_A, MakeAction)), "rebind 0\n");
   // The held press keeps the old function and its inversion, so this prints "rebind 1" and not "b
   // 0". The next press is the first to see the new binding.
   EXPECT_EQ(dispatch(keyEvent(KEY_A, BreakAction)), "rebind 1\n");
   EXPECT_EQ(dispatch(keyEvent(KEY_A, MakeAction)), "b 1\n");
}

// ---------------------------------------------------------------------------------------------
// Queries

TEST_F(ActionMapTest, GetBindingListsEveryPlainBindingOfAFunction)
{
   makeMap("M");
   // ONA has to match onA, as function names ignore case. The command on c mentions onA too, but a
   // command is not a plain binding and must not be listed.
   run("M.bind(keyboard, \"ctrl a\", onA); M.bind(mouse1, button0, ONA); M.bind(keyboard, b, onB);"
       "M.bindCmd(keyboard, c, \"onA();\", \"\");");
   // Device and key alternate, separated by tabs, with the modifiers kept in the key part.
   EXPECT_EQ(eval("M.getBinding(onA)"), "keyboard\tctrl a\tmouse1\tbutton0");
   EXPECT_EQ(eval("M.getBinding(onB)"), "keyboard\tb");
   EXPECT_EQ(eval("M.getBinding(none)"), "");
}

TEST_F(ActionMapTest, GetBindingKeepsWholeEntriesWithin1024Characters)
{
   makeMap("M");
   // An entry such as "joystick0" tab "button31" is 18 characters, 19 with the tab after it. The
   // 120 entries come to about 2400 characters, well past the limit.
   for (U32 i = 0; i < 120; i++)
      run("M.bind(joystick" + std::to_string(i) + ", button31, onA);");
   const std::string list = eval("M.getBinding(onA)");
   EXPECT_LT(list.size(), 1024u);
   // The last nine characters are a tab and "button31", so the list ends after a complete entry
   // instead of in the middle of one.
   EXPECT_EQ(list.substr(list.size() - 9), "\tbutton31");
   EXPECT_EQ(list.substr(0, 20), "joystick0\tbutton31\tj");
}

TEST_F(ActionMapTest, FlagQueries)
{
   makeMap("M");
   // One binding with the three flags and one without, to tell stored values from the defaults.
   run("M.bind(joystick0, xaxis, SDI, \"-0.2 0.3\", 4, onV); M.bind(keyboard, a, onA);");
   EXPECT_EQ(eval("M.isInverted(joystick0, xaxis)"), "1");
   EXPECT_EQ(eval("M.getScale(joystick0, xaxis)"), "4");
   EXPECT_EQ(eval("M.getDeadZone(joystick0, xaxis)"), "-0.2 0.3");
   EXPECT_EQ(eval("M.isInverted(keyboard, \"shift a\")"), "0");
   // A binding without the flag answers with the neutral value: scale 1 and dead zone "0 0".
   EXPECT_EQ(eval("M.getScale(keyboard, a)"), "1");
   EXPECT_EQ(eval("M.getDeadZone(keyboard, a)"), "0 0");
   EXPECT_EQ(eval("M.getCommand(keyboard, a)"), "onA");
   EXPECT_EQ(eval("M.getCommand(keyboard, b)"), "");
   EXPECT_EQ(eval("M.getCommand(keypad, a)"), "");

   // getCommand answers an unbound key with an empty string, as checked above, while these three
   // also report an error. The lines are cleared each time because the message is the same for all
   // of them.
   for (const char* call : {"M.isInverted(keyboard, b)", "M.getScale(keyboard, b)", "M.getDeadZone(keyboard, b)"})
   {
      sLines.clear();
      eval(call);
      EXPECT_TRUE(printed("The input event specified by keyboard b is not in this action map!", ConsoleLogEntry::Error))
         << call;
   }
   // After the report the caller still gets a usable value: 0 for inverted and 1 for scale. The
   // dead zone is empty here, which tells an unbound key from a bound one without a dead zone ("0
   // 0").
   EXPECT_EQ(eval("M.isInverted(keyboard, b)"), "0");
   EXPECT_EQ(eval("M.getScale(keyboard, nokey)"), "1");
   EXPECT_EQ(eval("M.getDeadZone(keyboard, b)"), "");
}

// ---------------------------------------------------------------------------------------------
// Input map files

TEST_F(ActionMapTest, SaveWritesTheInputMapFile)
{
   makeMap("M");
   // The command holds quotes and a line break, which must be escaped again in the file, or its
   // line would no longer be one script statement. "not a name" has spaces and so must be written
   // in quotes, unlike onA.
   run("M.bind(mouse0, xaxis, S, 2.5, onMouseX);"
       "M.bind(keyboard, \"shift-ctrl space\", RDI, \"-0.5 0.25\", onA);"
       "M.bindCmd(keyboard, enter, \"echo(\\\"hi\\\");\\necho(2);\", \"\");"
       "M.bind(joystick2, button3, \"not a name\");");
   const std::string file = at("maps/keys.cs");
   run("M.save(\"" + file + "\");");
   std::ifstream in(file, std::ios::binary);
   std::stringstream text;
   text << in.rdbuf();
   // The mouse was bound first, so its line leads, and flags come out in a fixed order of letters.
   EXPECT_EQ(text.str(), "// Velmar Input Map File\n"
                         "if (isObject(M)) M.delete();\n"
                         "new ActionMap(M);\n"
                         "M.bind(mouse0, \"xaxis\", S, 2.5, onMouseX);\n"
                         "M.bind(keyboard, \"shift-ctrl space\", RDI, \"-0.5 0.25\", onA);\n"
                         "M.bindCmd(keyboard, \"return\", \"echo(\\\"hi\\\");\\necho(2);\", \"\");\n"
                         "M.bind(joystick2, \"button3\", \"not a name\");\n");
}

TEST_F(ActionMapTest, ExecutingASavedMapRebuildsTheSameMap)
{
   ActionMap* map = makeMap("Saved");
   run("Saved.bind(keyboard, \"alt f4\", onA);"
       "Saved.bind(keyboard, \"opt lessthan\", SRDI, \"-0.125 0.125\", 0.5, onB);"
       "Saved.bind(joystick1, rzaxis, D, \"-0.1 0.1\", onV);"
       "Saved.bind(mouse0, zaxis, IS, -3, onV);"
       "Saved.bindCmd(mouse0, button1, \"echo(\\\"a; b\\\");\", \"echo('tag');\");"
       "Saved.bind(keyboard, \"shift-ctrl-alt grave\", onV);"
       "Saved.bind(keyboard, anykey, onV);");
   // Taken before the file is executed, because the file's first statement deletes the map that
   // this pointer refers to.
   const std::string before = bindingsOf(map);
   const std::string file = at("keys.cs");
   // The old map is pushed so that the check below can tell whether the rebuilt map inherits its
   // place among the active maps.
   run("Saved.save(\"" + file + "\"); Saved.push();");
   run("exec(\"" + file + "\");");
   // Looked up again by name, since the earlier pointer no longer refers to a live object.
   ActionMap* rebuilt = dynamic_cast<ActionMap*>(Sim::findObject("Saved"));
   ASSERT_NE(rebuilt, nullptr);
   EXPECT_EQ(bindingsOf(rebuilt), before);
   EXPECT_FALSE(Sim::getActiveActionMapSet()->isMember(rebuilt)); // a new map, not yet pushed
   EXPECT_EQ(eval("Saved.getCommand(mouse0, button1)"), "echo(\"a; b\");\techo('tag');");
}

TEST_F(ActionMapTest, ASecondMapAppendedLandsAfterTheFirst)
{
   makeMap("One");
   makeMap("Two");
   run("One.bind(keyboard, a, onA); Two.bind(keyboard, b, onB);");
   const std::string file = at("keys.cs");
   // The second argument of Two.save asks for appending. Without it the file would be replaced and
   // One's lines lost. The heading line appears once, at the top of the file.
   run("One.save(\"" + file + "\"); Two.save(\"" + file + "\", true);");
   std::ifstream in(file, std::ios::binary);
   std::stringstream text;
   text << in.rdbuf();
   EXPECT_EQ(text.str(), "// Velmar Input Map File\n"
                         "if (isObject(One)) One.delete();\nnew ActionMap(One);\nOne.bind(keyboard, \"a\", onA);\n"
                         "if (isObject(Two)) Two.delete();\nnew ActionMap(Two);\nTwo.bind(keyboard, \"b\", onB);\n");
   // Both maps are deleted first, so the answers can come only from the executed file. This also
   // shows that the file runs when there is nothing for its isObject lines to delete.
   run("One.delete(); Two.delete(); exec(\"" + file + "\");");
   EXPECT_EQ(eval("One.getCommand(keyboard, a) SPC Two.getCommand(keyboard, b)"), "onA onB");
}

TEST_F(ActionMapTest, SaveWithoutAFilePrintsTheBindingLines)
{
   makeMap("M");
   run("M.bind(keyboard, a, onA); M.bind(keyboard, b, I, onB);");
   // Cleared after the binds, so what remains is the output of save alone.
   sLines.clear();
   run("M.save();");
   // Just the bindings are printed, one console line each, without the heading and the statements
   // that delete and create the map.
   EXPECT_EQ(texts(), (std::vector<std::string>{"M.bind(keyboard, \"a\", onA);", "M.bind(keyboard, \"b\", I, onB);"}));
}

TEST_F(ActionMapTest, SaveRefusesWhatItCannotWriteSafely)
{
   // Every line of the file addresses the map by name, so a map without one has nothing to write.
   ActionMap* unnamed = new ActionMap;
   ASSERT_TRUE(unnamed->registerObject());
   ActionMap* map = makeMap("M");
   run("M.bind(keyboard, a, onA);");
   const std::string file = at("keys.cs");

   unnamed->save(file.c_str(), ActionMap::SaveMode::Replace);
   EXPECT_TRUE(errorMentions("unnamed"));
   // The refusal must come before the file is opened; an empty file left behind would be a failure
   // too.
   EXPECT_FALSE(std::filesystem::exists(file));

   // An absolute path elsewhere, a path that climbs up, one that starts in the scratch directory
   // and climbs out of it, and a bare file name. Each is refused with the path shown as it was
   // given.
   for (const std::string& bad : {std::string("/tmp/keys.cs"), std::string("../keys.cs"), mScratch + "/../../keys.cs",
                                  std::string("keys.cs")})
   {
      sLines.clear();
      run("M.save(\"" + bad + "\");");
      EXPECT_TRUE(printed("Unable to open file '" + bad + "' for writing.", ConsoleLogEntry::Error)) << bad;
   }

   // The spaces would break the statements that create and delete the map, so the name itself is
   // refused. It is assigned from C++ on a map that already has a binding, so the name is the one
   // thing wrong.
   map->assignName("not a name");
   sLines.clear();
   map->save(file.c_str(), ActionMap::SaveMode::Replace);
   EXPECT_TRUE(errorMentions("cannot be written"));
   // The path is the one used for the unnamed map, so this holds only if neither refused save
   // created the file.
   EXPECT_FALSE(std::filesystem::exists(file));
}
