// Selectrons in the real program on virtual time ($timeAdvance: one 32 ms tick a frame), on a
// local connection whose transfer has given the client the selectron datablocks: what
// startSelectron answers and prints, the callbacks and their times, the effects of the three
// phrases (console messages) and the selectron's deletion. Times are measured from
// "onActivate", which runs inside startSelectron.
#include "../game/programRun.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/// Console messages MarkMain, MarkPick (also waiting 100 s in PickWaits) and MarkDrop; the
/// reports "T <what> <ms since onActivate>" and "T exists <isObject> <ms since onDeactivate>";
/// a local connection whose transfer is followed by the case's afterTransfer().
const char* const Prelude = R"script(
$timeAdvance = 32;
new SimGroup(ClientMissionCleanup);
datablock zphConsoleMessageData(MainMsg) { message = "MarkMain"; };
datablock zphConsoleMessageData(PickMsg) { message = "MarkPick"; };
datablock zphConsoleMessageData(DropMsg) { message = "MarkDrop"; };
datablock zphEffectWrapperData(MainW) { effect = MainMsg; lifetime = -1; };
datablock zphEffectWrapperData(PickW) { effect = PickMsg; lifetime = -1; };
datablock zphEffectWrapperData(PickWaits) { effect = PickMsg; delay = 100; lifetime = -1; };
datablock zphEffectWrapperData(DropW) { effect = DropMsg; };
function report(%what)
{
   if ($a $= "")
      $a = getSimTime();
   echo("T " @ %what SPC getSimTime() - $a);
}
function SelD::onActivate(%db, %s)
{
   report("activate");
   $s = %s;
   if ($factor !$= "")
      %s.setTimeFactor($factor);
   if ($stopAt !$= "")
      schedule($stopAt, 0, "stopIt");
}
function stopIt()
{
   report("stop");
   $s.stopSelectron();
}
function SelD::onDeactivate(%db, %s)
{
   report("deactivate");
   $d = getSimTime();
   schedule(499, 0, "exists");
   schedule(501, 0, "exists");
}
function exists() { echo("T exists " @ isObject($s) SPC getSimTime() - $d); }
function GameConnection::onConnect(%this)
{
   %this.transmitDataBlocks(1);
   schedule(0, 0, "afterTransfer");
}
function onStart() { new GameConnection(ServerConnection).connectLocal(); }
schedule(4000, 0, "quit");
)script";

// One row of the table: the script is appended to Prelude to make the whole program, and lines is
// the complete list that reportedLines must return for that run. A line that goes missing, turns
// up unexpectedly or changes place therefore fails the case.
struct SelectronCase
{
   // Becomes the last part of the test's name, so it must be unique in sCases and hold only
   // characters that GoogleTest accepts in a name: letters, digits and underscores.
   const char* name;
   std::string script;
   std::vector<std::string> lines; ///< the lines beginning as reportedLines keeps them, in order
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// SelectronCase. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const SelectronCase& selectronCase, std::ostream* out)
{
   *out << selectronCase.name;
}

// Splits the log at newlines and keeps, whole and in order, the lines that start with one of five
// prefixes; the program's other output is dropped. The prefix must stand at column 0: "T stop 320"
// is kept, but the same text after a space is not. A case that echoes something new must begin it
// with "T " or "R ", or the comparison will not see it.
std::vector<std::string> reportedLines(const std::string& log)
{
   std::vector<std::string> lines;
   std::istringstream in(log);
   for (std::string line; std::getline(in, line);)
      for (const char* start : {"T ", "R ", "ConsoleMessage", "startSelectron()", "zphSelectron"})
         if (line.rfind(start, 0) == 0)
         {
            lines.push_back(line);
            // Leaves only the loop over prefixes, so a line would still be stored once if a prefix
            // added later overlapped another.
            break;
         }
   return lines;
}

// The fixture holds no state. Each case runs its own main.cs, and the script globals $a, $s, $d,
// $factor and $stopAt start out empty, which report() and onActivate rely on.
class SelectronScriptTest : public testing::TestWithParam<SelectronCase>
{
};

TEST_P(SelectronScriptTest, PrintsItsLinesInOrder)
{
   // The prelude goes first because the case's datablocks name its wrappers MainW, PickW,
   // PickWaits and DropW. The prelude also schedules quit at 4000 ms, so what a case expects must
   // be printed before then; the latest line in the table comes 1173 ms after activation (672 +
   // 501).
   const ProgramRun run = runProgram({{"QMV/main.cs", Prelude + GetParam().script}});
   EXPECT_EQ(reportedLines(run.log), GetParam().lines) << run.log;
}

// The pair in brackets is the object's type mask in hexadecimal and the requested style. With no
// object and style 0 both are 0, while the camera case below gets 1c00/0 for an object whose type
// matches but whose style does not.
const char* const NoMatch = "startSelectron() -- failed to match object-type (0/0) to a selection-effect.";
// A std::string rather than a literal, so that cases can put "$factor = ...;" in front with +. It
// is built at start-up in order of definition, so it must stay above sCases, which copies it. The
// script echoes whether the result is above 0, not the id itself, which the expected lines could
// not know.
const std::string Drawn = "datablock zphSelectronData(SelD) { mainDur = 0.2; addMainEffect = MainW; "
                          "addSelectEffect = PickW; addDeselectEffect = DropW; };\n"
                          "function afterTransfer() { echo(\"R \" @ (startSelectron(\"\") > 0)); }\n";

/// What Drawn prints when its main phrase runs out and the selectron is done at ms.
std::vector<std::string> runningOut(int ms)
{
   // "R 1" follows the activate line because onActivate runs before startSelectron returns, and
   // the effects' messages come on later ticks. The times passed as ms are whole 32 ms ticks: a
   // main phrase of 0.2 s takes 7 ticks (224 ms) and one of 0.4 s takes 13 (416 ms), and
   // deactivation follows 96 ms after that, giving 320 and 512. The checks at 499 and 501 ms
   // bracket the half second for which the selectron outlives onDeactivate.
   return {"T activate 0",
           "R 1",
           "ConsoleMessage: \"MarkMain\"",
           "ConsoleMessage: \"MarkPick\"",
           "ConsoleMessage: \"MarkDrop\"",
           "T deactivate " + std::to_string(ms),
           "T exists 1 499",
           "T exists 0 501"};
}

// Cases that share a result are meant to be compared. A factor of 0 or "nan" ends at 320 like no
// factor at all. The substitution case ends at 512, not 320, because the extra's _span of 0.4 wins
// over the datablock's 0.2. An onPreactivate that returns "0" stops the start, while the one in
// the parameter case returns nothing and the start goes on. With mainDur = -1 the main phrase does
// not run out, so such a case prints a deactivate line only if it calls stopSelectron or
// interrupt; deleting the connection removes the selectron without one.
const SelectronCase sCases[] = {
   {"NoMatchingDatablockPrintsTheMatchErrorAndZero",
    "function afterTransfer() { echo(\"R \" @ startSelectron(\"\", 0)); "
    "echo(\"R \" @ startSelectron(\"\", 0, \"NoSuch\")); }\n",
    {NoMatch, "R 0", "startSelectron() -- failed to find extra object [NoSuch].", NoMatch, "R 0"}},
   {"NewIsRefusedBeforeItsDatablockIsUsed",
    "datablock zphSelectronData(SelD) { mainDur = -1; addMainEffect = MainW; };\n"
    "function afterTransfer() { new zphSelectron(Quarry) { dataBlock = SelD; }; echo(\"R \" @ isObject(Quarry)); }\n",
    {"zphSelectron::onAdd() -- selectrons cannot be created with the \"new\" operator. Use startSelectron() "
     "instead.",
     "R 0"}},
   {"StopDeselectsAndItGoesHalfASecondAfterItsEffects",
    "$stopAt = 320;\n"
    "datablock zphSelectronData(SelD) { mainDur = -1; addMainEffect = MainW; addSelectEffect = PickW; "
    "addDeselectEffect = DropW; };\n"
    "function afterTransfer() { echo(\"R \" @ (startSelectron(\"\", 0) > 0)); }\n",
    {"T activate 0", "R 1", "ConsoleMessage: \"MarkMain\"", "ConsoleMessage: \"MarkPick\"", "T stop 320",
     "ConsoleMessage: \"MarkDrop\"", "T deactivate 352", "T exists 1 499", "T exists 0 501"}},
   {"InterruptDeselectsAsStopDoes",
    "datablock zphSelectronData(SelD) { mainDur = -1; addMainEffect = MainW; addDeselectEffect = DropW; };\n"
    "function afterTransfer() { startSelectron(\"\"); schedule(640, 0, \"interruptIt\"); }\n"
    "function interruptIt() { report(\"interrupt\"); $s.interrupt(); }\n",
    {"T activate 0", "ConsoleMessage: \"MarkMain\"", "T interrupt 640", "ConsoleMessage: \"MarkDrop\"",
     "T deactivate 672", "T exists 1 499", "T exists 0 501"}},
   {"MainPhraseRunningOutDeselects", Drawn, runningOut(320)},
   {"EndlessSelectEffectEndsOnDeselect",
    "datablock zphSelectronData(SelD) { mainDur = 0.2; addMainEffect = MainW; addSelectEffect = PickWaits; "
    "addDeselectEffect = DropW; };\n"
    "function afterTransfer() { startSelectron(\"\"); }\n",
    {"T activate 0", "ConsoleMessage: \"MarkMain\"", "ConsoleMessage: \"MarkDrop\"", "T deactivate 320",
     "T exists 1 499", "T exists 0 501"}},
   {"TimeFactorTwoDoublesTheMainPhrase", "$factor = 2;\n" + Drawn, runningOut(512)},
   {"TimeFactorZeroIsOne", "$factor = 0;\n" + Drawn, runningOut(320)},
   {"TimeFactorNotANumberIsOne", "$factor = \"nan\";\n" + Drawn, runningOut(320)},
   {"MainLoopsTwice",
    "datablock zphSelectronData(SelD) { mainDur = 0.2; numMainLoops = 2; addMainEffect = MainW; };\n"
    "function afterTransfer() { startSelectron(\"\"); }\n",
    {"T activate 0", "ConsoleMessage: \"MarkMain\"", "ConsoleMessage: \"MarkMain\"", "T deactivate 512",
     "T exists 1 499", "T exists 0 501"}},
   {"PreactivateFalseVetoes",
    "datablock zphSelectronData(SelD) { mainDur = -1; addMainEffect = MainW; };\n"
    "function SelD::onPreactivate(%db, %p, %x) { return \"0\"; }\n"
    "function afterTransfer() { echo(\"R \" @ startSelectron(\"\")); }\n",
    {"R 0"}},
   {"PreactivateDeletingTheHolderEndsTheStart",
    "datablock zphSelectronData(SelD) { mainDur = -1; addMainEffect = MainW; };\n"
    "function SelD::onPreactivate(%db, %p, %x) { %p.delete(); }\n"
    "function afterTransfer() { echo(\"R \" @ startSelectron(\"\")); schedule(100, 0, \"echo\", \"R on\"); }\n",
    {"R 0", "R on"}},
   {"ObjectMatchedByTypeMaskAndStyle",
    "datablock zphCameraData(CD) { category = \"kit\"; };\n"
    "new zphCamera(Quarry) { dataBlock = CD; };\n"
    "datablock zphSelectronData(SelD) { mainDur = -1; selectionTypeMask = $TypeMasks::CameraObjectType; "
    "selectionTypeStyle = 2; addMainEffect = MainW; };\n"
    "function afterTransfer() { echo(\"R \" @ startSelectron(Quarry)); "
    "echo(\"R \" @ (startSelectron(Quarry, 2) > 0)); }\n",
    {"startSelectron() -- failed to match object-type (1c00/0) to a selection-effect.", "R 0", "T activate 0", "R 1",
     "ConsoleMessage: \"MarkMain\""}},
   {"ParameterFieldsComeFromTheDatablockAndTheExtra",
    "datablock zphSelectronData(SelD) { mainDur = -1; addMainEffect = MainW; _tint = \"Amber\"; };\n"
    "new ScriptObject(Crate) { _size = \"Huge\"; };\n"
    "function SelD::onPreactivate(%db, %p, %x) { echo(\"R pre \" @ %p._tint SPC %p._size SPC (%x == Crate.getId())); "
    "}\n"
    "function afterTransfer() { %s = startSelectron(\"\", 0, Crate); echo(\"R fields \" @ %s._tint SPC %s._size); }\n",
    {"R pre Amber Huge 1", "T activate 0", "R fields Amber Huge", "ConsoleMessage: \"MarkMain\""}},
   {"SubstitutionReadsTheExtrasParameter",
    "datablock zphSelectronData(SelD) { mainDur = \"$$ %%._span\"; _span = 0.2; addMainEffect = MainW; "
    "addSelectEffect = PickW; addDeselectEffect = DropW; };\n"
    "new ScriptObject(Crate) { _span = 0.4; };\n"
    "function afterTransfer() { echo(\"R \" @ (startSelectron(\"\", 0, Crate) > 0)); }\n",
    runningOut(512)},
   {"GoesWithItsConnection",
    "datablock zphSelectronData(SelD) { mainDur = -1; addMainEffect = MainW; };\n"
    "function afterTransfer() { startSelectron(\"\"); schedule(200, 0, \"dropIt\"); }\n"
    "function dropIt() { ServerConnection.delete(); echo(\"R \" @ isObject($s)); }\n",
    {"T activate 0", "ConsoleMessage: \"MarkMain\"", "R 0"}},
   {"NoConnectionRefusesIt",
    "datablock zphSelectronData(SelD) { mainDur = -1; addMainEffect = MainW; };\n"
    "function afterTransfer() { ServerConnection.delete(); echo(\"R \" @ startSelectron(\"\")); }\n",
    {"zphSelectron: failed to register selectron instance.", "R 0"}},
};

// The lambda names each test after its row, as in
// Selections/SelectronScriptTest.PrintsItsLinesInOrder/MainLoopsTwice, so that one case can be
// picked with a filter and keeps its name when rows are added. Without it GoogleTest would number
// them.
INSTANTIATE_TEST_SUITE_P(Selections, SelectronScriptTest, testing::ValuesIn(sCases),
                         [](const testing::TestParamInfo<SelectronCase>& info)
                         { return std::string(info.param.name); });
} // namespace
