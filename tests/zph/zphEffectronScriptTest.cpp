// Effectrons in a headless program on virtual time ($timeAdvance: one 32 ms tick a frame):
// their timing measured from a marker script event that fires on the tick its phrase starts,
// the console-message effects that groups, conditions and ranges let through, and the errors
// script sees. Each case runs its own program and compares the lines it printed.
#include "../game/programRun.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/// Markers MarkA (delay 0) and MarkB (delay 0.1), a console message M, and the reports: "T <what> <ms
/// since MarkA first fired>", "T exists <isObject> <ms since onDeactivate>".
const char* const Prelude = R"script(
$timeAdvance = 32;
new SimGroup(MissionCleanup);
datablock zphScriptEventData(MarkA) { methodName = "onMark"; scriptData = "MarkA"; };
datablock zphScriptEventData(MarkB) { methodName = "onMark"; scriptData = "MarkB"; };
datablock zphEffectWrapperData(WA) { effect = MarkA; };
datablock zphEffectWrapperData(WB) { effect = MarkB; delay = 0.1; };
datablock zphConsoleMessageData(Msg) { message = "$$ \"grp\" @ ##"; };
datablock zphConsoleMessageData(Plain) { message = "plain text"; };
function report(%what)
{
   if ($a $= "")
      $a = getSimTime();
   echo("T " @ %what SPC getSimTime() - $a);
}
function Fx::onMark(%db, %e, %object, %transform, %data)
{
   report(%data);
   if ($interruptOnA)
      %e.interrupt();
   if ($deleteOnA)
      %e.delete();
}
function Fx::onDeactivate(%db, %e)
{
   report("deactivate");
   $e = %e;
   $d = getSimTime();
   schedule(499, 0, "exists");
   schedule(501, 0, "exists");
}
function exists() { echo("T exists " @ isObject($e) SPC getSimTime() - $d); }
schedule(3000, 0, "quit");
)script";

struct ScriptCase
{
   // Ends up as the last part of the test's name, so it must be unique within its table and hold
   // only letters, digits and underscores, as GoogleTest demands.
   const char* name;
   // Runs as the program loads. The effectron has to be named Fx for onMark and onDeactivate to be
   // found, since Prelude defines both in that namespace. Prelude has also scheduled quit() for
   // 3000 ms, so output due later never appears.
   const char* script;
   std::vector<std::string> lines; ///< the lines beginning "T ", "ConsoleMessage" or "R " in order
   // Set where Prelude's callbacks may add T lines the case is not about, as when WA sits in the
   // effectron beside a disabled group.
   bool messagesOnly;               ///< only the "ConsoleMessage" lines are compared
};

// Picks out the lines of a program's log that a case is compared on. ConsoleMessage lines are kept
// in both modes; messagesOnly drops the T and R lines. A log with none of them gives an empty
// list, which is what the disabled effect and group cases expect.
std::vector<std::string> reportedLines(const std::string& log, bool messagesOnly = false)
{
   std::vector<std::string> lines;
   std::istringstream in(log);
   // Searching with rfind from position 0 can match only at the start of the line, so this is a
   // prefix test: "T MarkB 96" is kept, an error with "T " further along is not.
   for (std::string line; std::getline(in, line);)
      if (line.rfind("ConsoleMessage", 0) == 0 ||
          (!messagesOnly && (line.rfind("T ", 0) == 0 || line.rfind("R ", 0) == 0)))
         lines.push_back(line);
   return lines;
}

class EffectronScriptTest : public testing::TestWithParam<ScriptCase>
{
};

// A line that is missing, extra, out of order or one tick off fails the case. The times can be
// compared exactly because the clock is virtual and does not depend on the machine's speed.
TEST_P(EffectronScriptTest, PrintsItsLinesInOrder)
{
   // Prelude goes first because the case's datablocks refer to WA, WB, Msg and Plain as they are
   // declared. A fresh program for each case keeps $a, $interruptOnA and reused names such as Fx
   // and W from carrying over.
   const ProgramRun run = runProgram({{"QMV/main.cs", std::string(Prelude) + GetParam().script}});
   EXPECT_EQ(reportedLines(run.log, GetParam().messagesOnly), GetParam().lines) << run.log;
}

// Marker and deactivate times fall on 32 ms ticks; the exists lines are scheduled events, which
// see their own due time. A delay of 0.1 s shows as 96, three ticks, the last tick before 100 ms;
// factor 2 makes it 200 ms and so 192. The factor stretches the duration too, from 1056 to 2048.
// interrupt() still leads to onDeactivate, at 64 as with a zero duration, while delete() skips it.
// The slowest case ends 2048 + 501 = 2549 ms after its first marker, inside the 3000 ms Prelude
// allows.
const ScriptCase sTimingCases[] = {
   {"SecondMarkerFiresThreeTicksLater",
    "datablock zphEffectronData(Fx) { duration = 1; addEffect = WA; addEffect = WB; };\n"
    "startEffectron(Fx);\n",
    {"T MarkA 0", "T MarkB 96", "T deactivate 1056", "T exists 1 499", "T exists 0 501"}, false},
   {"TimeFactorTwoDoublesTheDelay",
    "datablock zphEffectronData(Fx) { duration = 1; addEffect = WA; addEffect = WB; };\n"
    "startEffectron(Fx).setTimeFactor(2);\n",
    {"T MarkA 0", "T MarkB 192", "T deactivate 2048", "T exists 1 499", "T exists 0 501"}, false},
   {"TimeFactorZeroIsOne",
    "datablock zphEffectronData(Fx) { duration = 1; addEffect = WA; addEffect = WB; };\n"
    "startEffectron(Fx).setTimeFactor(0);\n",
    {"T MarkA 0", "T MarkB 96", "T deactivate 1056", "T exists 1 499", "T exists 0 501"}, false},
   {"ZeroDurationEndsTwoTicksOnAndGoesHalfASecondLater",
    "datablock zphEffectronData(Fx) { duration = 0; addEffect = WA; };\nstartEffectron(Fx);\n",
    {"T MarkA 0", "T deactivate 64", "T exists 1 499", "T exists 0 501"}, false},
   {"ThreeLoopsFireTheMarkerEachLoop",
    "datablock zphEffectronData(Fx) { duration = 0.1; numLoops = 3; addEffect = WA; };\nstartEffectron(Fx);\n",
    {"T MarkA 0", "T MarkA 128", "T MarkA 224", "T deactivate 352", "T exists 1 499", "T exists 0 501"}, false},
   {"InterruptInTheMarkerEndsAnEndlessOne",
    "$interruptOnA = true;\n"
    "datablock zphEffectronData(Fx) { duration = -1; addEffect = WA; };\nstartEffectron(Fx);\n",
    {"T MarkA 0", "T deactivate 64", "T exists 1 499", "T exists 0 501"}, false},
   {"DeletedInItsMarkerGoesQuietly",
    "$deleteOnA = true;\n"
    "datablock zphEffectronData(Fx) { duration = -1; addEffect = WA; addEffect = WB; };\nstartEffectron(Fx);\n"
    "schedule(500, 0, \"echo\", \"R still running\");\n",
    {"T MarkA 0", "R still running"}, false},
   {"PreactivateFalseCancels",
    "datablock zphEffectronData(Fx) { duration = 0; addEffect = WA; };\n"
    "function Fx::onPreactivate(%db, %p, %x) { return \"0\"; }\n"
    "echo(\"R \" @ startEffectron(Fx));\n",
    {"R 0"}, false},
   {"PreactivateGetsTheParameterHolderAndTheExtraObjectApart",
    "datablock zphEffectronData(Fx) { duration = 0; addEffect = WA; };\n"
    "new ScriptObject(ExtraQuarry);\n"
    "function Fx::onPreactivate(%db, %p, %x) { echo(\"R \" @ (%p != %x) @ \" \" @ (%x == ExtraQuarry.getId())); return \"0\"; }\n"
    "startEffectron(Fx, ExtraQuarry);\n",
    {"R 1 1"}, false},
   {"PreactivateWithoutResultProceeds",
    "datablock zphEffectronData(Fx) { duration = 0; addEffect = WA; };\n"
    "function Fx::onPreactivate(%db, %p, %x) { }\n"
    "echo(\"R \" @ (startEffectron(Fx) > 0));\n",
    {"R 1", "T MarkA 0", "T deactivate 64", "T exists 1 499", "T exists 0 501"}, false},
};

INSTANTIATE_TEST_SUITE_P(Timing, EffectronScriptTest, testing::ValuesIn(sTimingCases),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

// Count 3 with indexOffset 2 gives ## the values 2, 3 and 4; outside a group ## is 0, hence grp0
// in the ranking case. Exec conditions work as bits: 5 (101) has bit 1 set and bit 2 clear and
// passes, while 3 (011) has both and is stopped by the off condition. Conditions and rankings are
// set on the object startEffectron returns, yet still decide whether the effect runs. Of rankings
// 9, 10, 20 and 21 the middle two print, so both bounds are inclusive.
const ScriptCase sMessageCases[] = {
   {"GroupRepeatsWithItsOwnIndices",
    "datablock zphEffectWrapperData(W) { effect = Msg; };\n"
    "datablock zphEffectGroupData(G) { count = 3; assignIndices = true; indexOffset = 2; addEffect = W; };\n"
    "datablock zphEffectronData(Fx) { addEffect = G; };\nstartEffectron(Fx);\n",
    {"ConsoleMessage: \"grp2\"", "ConsoleMessage: \"grp3\"", "ConsoleMessage: \"grp4\""}, true},
   {"DisabledGroupPrintsNothing",
    "datablock zphEffectWrapperData(W) { effect = Msg; };\n"
    "datablock zphEffectGroupData(G) { groupEnabled = false; count = 3; addEffect = W; };\n"
    "datablock zphEffectronData(Fx) { addEffect = G; addEffect = WA; };\nstartEffectron(Fx);\n",
    {}, true},
   {"ExecPairPassesForFiveNotThree",
    "datablock zphEffectWrapperData(W) { effect = Plain; execConditions[0] = 1; execOffConditions[0] = 2; };\n"
    "datablock zphEffectronData(Fx) { addEffect = W; };\n"
    "startEffectron(Fx).setExecConditions(5);\nstartEffectron(Fx).setExecConditions(3);\n",
    {"ConsoleMessage: \"plain text\""}, true},
   {"RankingRangeHoldsItsBounds",
    "datablock zphEffectWrapperData(W) { effect = Msg; rankingRange = \"10 20\"; };\n"
    "datablock zphEffectronData(Fx) { addEffect = W; };\n"
    "for (%r = 8; %r <= 22; %r++) if (%r == 9 || %r == 10 || %r == 20 || %r == 21) startEffectron(Fx).setRanking(%r);\n",
    {"ConsoleMessage: \"grp0\"", "ConsoleMessage: \"grp0\""}, true},
   {"DisabledEffectNeverRuns",
    "datablock zphEffectWrapperData(W) { effect = Plain; effectEnabled = false; };\n"
    "datablock zphEffectronData(Fx) { addEffect = W; };\nstartEffectron(Fx);\n",
    {}, true},
   {"GroupRingIsRefusedAndTheRestRuns",
    "datablock zphEffectWrapperData(W) { effect = Plain; };\n"
    "datablock zphEffectGroupData(G) { addEffect = W; };\n"
    "datablock zphEffectGroupData(G2) { addEffect = G; };\nG.addEffect = G2;\n"
    "datablock zphEffectronData(Fx) { addEffect = G; };\nstartEffectron(Fx);\n",
    {"ConsoleMessage: \"plain text\""}, true},
};

INSTANTIATE_TEST_SUITE_P(Messages, EffectronScriptTest, testing::ValuesIn(sMessageCases),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

/// The errors and read-backs one program prints, each once.
TEST(EffectronScriptErrorsTest, PrintTheirTexts)
{
   // None of these errors stops the script. A missing effectron datablock makes startEffectron
   // return 0, but a missing extra object or constraint object is only reported and the effectron
   // still starts. The addEffect() method refuses the group G2, although the addEffect field takes
   // groups in the message cases. Short asks for a fade-in of 5 s in a life of 2 s and reads back
   // 2. Self lists itself, and Fx3 then meets that ring.
   const std::string script = std::string(Prelude) + R"script(
datablock zphEffectronData(Fx) { duration = 0; addEffect = WA; };
echo("R nope " @ startEffectron(Nope));
echo("R extra " @ (startEffectron(Fx, Nope) > 0));
$started = startEffectron(Fx, "1 2", "caster");
echo("R source " @ ($started > 0));
$started.activate();
datablock zphEffectGroupData(G) { count = 1; };
datablock zphEffectGroupData(G2) { count = 1; };
G.addEffect(G2);
datablock AudioDescription(AD) { volume = 1; };
datablock zphEffectWrapperData(BadW) { effect = AD; };
datablock zphEffectWrapperData(NoEffect) { delay = 0; };
datablock zphEffectWrapperData(Short) { effect = Plain; lifetime = 2; fadeInTime = 5; };
echo("R fade " @ Short.fadeInTime);
datablock zphEffectWrapperData(Lonely) { effect = Plain; inheritGroupTiming = 1; };
datablock zphEffectronData(Fx2) { addEffect = Lonely; };
startEffectron(Fx2);
datablock zphEffectGroupData(Self) { addEffect = Lonely; };
Self.addEffect = Self;
datablock zphEffectronData(Fx3) { addEffect = Self; };
startEffectron(Fx3);
)script";
   const ProgramRun run = runProgram({{"QMV/main.cs", script}});
   const std::string& log = run.log;
   // Each text is looked for on its own, so the order here does not matter. Adjacent literals join
   // into one text, as for activate(); a forgotten comma would merge two entries.
   for (const char* text : {
           "startEffectron() -- failed to find datablock [Nope].",
           "R nope 0",
           "startEffectron() -- failed to find extra object [Nope].",
           "R extra 1",
           "startEffectron() -- failed to find constraint object [1 2].",
           "R source 1",
           "zphEffectron::activate() -- activate() is only required when creating an effectron with the \"new\" "
           "operator and the postponeActivation field is set to \"true\".",
           "zphEffectGroupData::addEffect() -- failed to find zphEffectWrapperData [G2].",
           // The number after the refusal is the count of registered adapters: the table's 34.
           "zphEffectAdapterDesc::identifyEffect() -- effect AD has an undefined type. -- 34",
           "zphEffectWrapperData::onAdd() -- unknown effect type.",
           "zphEffectAdapterDesc::identifyEffect() -- effect datablock was not specified.",
           "R fade 2",
           "zphEffectVector::effects_init() -- Lonely::inheritGroupTiming is non-zero but wrapper is not in a "
           "group.",
           "zphEffectVector::effects_init() -- group Self nests too deeply.",
        })
      EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
   // The lone effect ran with its own timing, and once more beside the refused ring.
   const std::vector<std::string> lines = reportedLines(log, true);
   // One message comes from Fx2 and one from Fx3. Short uses Plain as well, but no effectron adds
   // it, so it prints nothing; starting it here would change the count. A ring expanded into
   // repeats would raise it too.
   EXPECT_EQ(std::count(lines.begin(), lines.end(), "ConsoleMessage: \"plain text\""), 2) << log;
}
} // namespace
