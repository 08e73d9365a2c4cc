// Input events through the whole program: a crafted journal played into the game reaches the
// script's action maps through the game's input dispatch; the bound functions print exactly the
// values their bindings shape, releases find their bindings after the maps changed, and make
// commands that delete the active maps leave the program running.
#include "../game/programRun.h"
#include "journalWriter.h"
#include "platform/event.h"
#include "platform/platformInput.h"
#include <gtest/gtest.h>

namespace
{
const U8 Make = MakeAction;
const U8 Break = BreakAction;

/// A mod that binds, pushes and plays the journal; every bound function prints what it gets.
const char sMain[] = R"(
function show(%label, %v) { echo(%label @ " " @ %v); }
function onInverted(%v) { show("inverted", %v); }
function onRanged(%v) { show("ranged", %v); }
function onRangedInverted(%v) { show("rangedInverted", %v); }
function onScaled(%v) { show("scaled", %v); }
function onStick(%v) { show("stick", %v); }
function onMouse(%v) { show("mouse", %v); }
function onLetter(%v) { show("letter", %v); }
function onTab(%v) { show("tab", %v); }
function onGlobal(%v) { show("global", %v); }
function onLower(%v) { show("lower", %v); }

function onStart()
{
   new ActionMap(Moves);
   Moves.bind(keyboard, "i", I, onInverted);
   Moves.bind(keyboard, "r", R, onRanged);
   Moves.bind(keyboard, "t", RI, onRangedInverted);
   Moves.bind(keyboard, "s", S, 2.5, onScaled);
   Moves.bind(joystick0, "xaxis", D, "-0.1 0.1", onStick);
   Moves.bind(mouse0, "xaxis", IS, 0.5, onMouse);
   Moves.bind(keyboard, "a", onLetter);
   Moves.bind(keyboard, "tab", onTab);
   Moves.bindCmd(keyboard, "p", "Moves.pop(); echo(\"popped\");", "echo(\"p released\");");
   Moves.bind(keyboard, "l", onLower);
   Moves.push();

   new ActionMap(Top);
   Top.bindCmd(keyboard, "d", "Top.delete(); echo(\"top deleted\");", "echo(\"d released\");");
   Top.bind(keyboard, "g", onLower);
   Top.push();

   GlobalActionMap.bind(keyboard, "g", onGlobal);
   GlobalActionMap.bindCmd(keyboard, "x", "Moves.delete(); GlobalActionMap.delete(); echo(\"all deleted\");", "");
   playJournal("input.jrn", true);
}
function onExit() { echo("exit " @ ActiveActionMapSet.getCount()); }
)";

/// What the script printed once the program had started.
std::string scriptOutput(const std::string& log)
{
   const std::string started = "Engine initialized...\n";
   const size_t at = log.find(started);
   return at == std::string::npos ? log : log.substr(at + started.size());
}
} // namespace

TEST(ActionMapJournal, TheWriterWritesTheEnginesInputRecord)
{
   InputEvent event;
   event.deviceInstance = 3;
   event.value = -0.5f;
   event.deviceType = JoystickDeviceType;
   event.objectType = YAxisObject;
   event.character = 'q';
   event.objectInstance = 0x1234;
   event.action = MoveAction;
   event.modifiers = LAltModifier;
   JournalWriter journal;
   journal.input(JoystickDeviceType, YAxisObject, 0x1234, MoveAction, -0.5f, LAltModifier, 3, 'q');
   ASSERT_EQ(journal.bytes().size(), sizeof(InputEvent));
   EXPECT_EQ(std::memcmp(journal.bytes().data(), &event, sizeof(InputEvent)), 0);
}

TEST(ActionMapJournal, PlayedInputReachesTheBoundScript)
{
   JournalWriter journal;
   journal.key(KEY_I, Make).key(KEY_I, Break);
   journal.key(KEY_R, Make).key(KEY_R, Break);
   journal.key(KEY_T, Make).key(KEY_T, Break);
   journal.key(KEY_S, Make).key(KEY_S, Break);
   journal.move(JoystickDeviceType, XAxisObject, 0.05f).move(JoystickDeviceType, XAxisObject, -0.1f);
   journal.move(JoystickDeviceType, XAxisObject, 0.25f);
   journal.move(MouseDeviceType, XAxisObject, 8.0f);
   journal.key(KEY_A, Make, LShiftModifier).key(KEY_A, Break);
   journal.key(KEY_TAB, Make, LShiftModifier).key(KEY_TAB, Make); // shift-tab has no fallback
   journal.key(KEY_G, Make);                                       // the global map first
   // The press pops its map; the release still reaches it; the map's keys are no longer active.
   journal.key(KEY_P, Make).key(KEY_P, Break).key(KEY_L, Make);
   journal.key(KEY_Q, Make).key(KEY_Q, Break); // bound nowhere
   const ProgramRun run = runProgram({{"QMV/main.cs", sMain}, {"input.jrn", journal.bytes()}});
   ASSERT_EQ(run.status, 0) << run.output;
   EXPECT_EQ(scriptOutput(run.log), "inverted 0\ninverted 1\nranged 1\nranged -1\nrangedInverted -1\n"
                                    "rangedInverted 1\nscaled 2.5\nscaled 0\nstick 0\nstick 0\nstick 0.25\n"
                                    "mouse -4\nletter 1\nletter 0\ntab 1\nglobal 1\npopped\np released\nexit 2\n");
}

// The top map's command deletes its own map; the global map's command deletes the other
// active map and itself. Releases of presses they took still run, and the program ends
// normally with no active map left.
TEST(ActionMapJournal, CommandsThatDeleteTheActiveMapsAreSafe)
{
   JournalWriter journal;
   journal.key(KEY_D, Make).key(KEY_G, Make).key(KEY_D, Break);
   journal.key(KEY_X, Make).key(KEY_I, Make).key(KEY_G, Make).key(KEY_X, Break);
   const ProgramRun run = runProgram({{"QMV/main.cs", sMain}, {"input.jrn", journal.bytes()}});
   ASSERT_EQ(run.status, 0) << run.output;
   EXPECT_EQ(scriptOutput(run.log), "top deleted\nglobal 1\nd released\nall deleted\nexit 0\n");
}

TEST(ActionMapJournal, TheWriterWritesTheEnginesMouseMoveRecord)
{
   MouseMoveEvent event;
   event.x = 401;
   event.y = -7;
   event.modifiers = LShiftModifier;
   JournalWriter journal;
   journal.mouseTo(401, -7, LShiftModifier);
   ASSERT_EQ(journal.bytes().size(), sizeof(MouseMoveEvent));
   EXPECT_EQ(std::memcmp(journal.bytes().data(), &event, sizeof(MouseMoveEvent)), 0);
}
