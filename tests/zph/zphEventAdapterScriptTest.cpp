// The event adapters in a headless server program (adapterHarness.h): effects as effect
// wrappers in an effectron started with startEffectron, times measured from the marker script
// event that fires on the phrase's first tick. Each case runs its own program and compares the
// lines it printed.
#include "adapterHarness.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct ScriptCase
{
   // Shown after the Events prefix in the test's name, so it must be unique in the table and a
   // valid GoogleTest name.
   const char* name;
   // Leans on names the cases do not define, such as Caster, WM, report() and $a, which
   // runAdapterCase has to supply. Callbacks are looked up in the effectron datablock's namespace,
   // so Fx::onDamage is reached only if the effectron is named Fx.
   const char* script;
   std::vector<std::string> lines; ///< the lines beginning "T ", "R " or "ConsoleMessage" in order
};

class EventAdapterScriptTest : public testing::TestWithParam<ScriptCase>
{
};

TEST_P(EventAdapterScriptTest, PrintsItsLinesInOrder)
{
   // The scriptData case carries quotes and a quit() call in its text. Were that text run as code,
   // the program would end before its "R still running" line at 500 ms.
   const ProgramRun run = runAdapterCase(GetParam().script);
   EXPECT_EQ(adapterReportedLines(run.log), GetParam().lines) << run.log;
}

// The damage case spreads 3 hits over a life of 3 s: they come at 0, 1000 and 2000 ms, none at the
// end, and the trailing 1 means within one 32 ms tick of that. Area damage (5 4 1) goes with hit 0
// alone. WM is added before W so that $a is set when hit 0 reads it. Repeats of -4 count as one
// hit. In the deletion case hits 1 and 2 would fall due at 1000 and 2000 ms, so the line at 3000
// shows that both were dropped.
const ScriptCase sCases[] = {
   {"ConsoleMessagePrintsItsTextAsTextOnce",
    "datablock zphConsoleMessageData(Msg) { message = \"hi 100%s %d %n\"; };\n"
    "datablock zphConsoleMessageData(Empty) { message = \"\"; };\n"
    "datablock zphEffectWrapperData(W) { effect = Msg; lifetime = 1; };\n"
    "datablock zphEffectWrapperData(WE) { effect = Empty; };\n"
    "datablock zphEffectronData(Fx) { duration = 1; addEffect = W; addEffect = WE; };\n"
    "startEffectron(Fx, Caster, \"caster\");\n",
    {"ConsoleMessage: \"hi 100%s %d %n\""}},
   {"ScriptDataIsOneArgument",
    "datablock zphScriptEventData(Ev) { methodName = \"onEv\"; scriptData = \"a\\\"); quit(); (\\\"\"; };\n"
    "datablock zphEffectWrapperData(W) { effect = Ev; };\n"
    "datablock zphEffectronData(Fx) { duration = 0; addEffect = W; };\n"
    "function Fx::onEv(%db, %e, %object, %transform, %data)\n"
    "{ echo(\"R \" @ %data @ \"|\" @ getWordCount(%transform)); }\n"
    "startEffectron(Fx);\n"
    "schedule(500, 0, \"echo\", \"R still running\");\n",
    {"R a\"); quit(); (\"|7", "R still running"}},
   {"DamageRepeatsOverTheLifeAtWholeSeconds",
    "datablock zphDamageData(Hit) { label = \"L\"; flavor = \"F\"; directDamage = 2; directDamageRepeats = 3;"
    " areaDamage = 5; areaDamageRadius = 4; areaDamageImpulse = 1; };\n"
    "datablock zphEffectWrapperData(W) { effect = Hit; lifetime = 3; };\n"
    "datablock zphEffectronData(Fx) { duration = 4; addEffect = WM; addEffect = W; };\n"
    "function Fx::onDamage(%db, %e, %label, %flavor, %target, %damage, %index, %position, %area, %radius, %impulse)\n"
    "{ echo(\"R \" @ %index SPC %label SPC %flavor SPC %target SPC %damage SPC %area SPC %radius SPC %impulse"
    " @ \"|\" @ %position @ \"|\" @ (mAbs(getSimTime() - $a - %index * 1000) <= 32)); }\n"
    "startEffectron(Fx);\n",
    {"R 0 L F 0 2 5 4 1|0.000000 0.000000 0.000000|1", "R 1 L F 0 2 0 0 0|0.000000 0.000000 0.000000|1",
     "R 2 L F 0 2 0 0 0|0.000000 0.000000 0.000000|1"}},
   {"DamageRepeatsBelowOneHitOnce",
    "datablock zphDamageData(Hit) { directDamage = 1; directDamageRepeats = -4; };\n"
    "datablock zphEffectWrapperData(W) { effect = Hit; lifetime = 2; };\n"
    "datablock zphEffectronData(Fx) { duration = 3; addEffect = WM; addEffect = W; };\n"
    "function Fx::onDamage(%db, %e, %label, %flavor, %target, %damage, %index) { report(\"hit \" @ %index); }\n"
    "startEffectron(Fx);\n",
    {"T hit 0 0"}},
   {"AnEffectDeletedInItsCallbackGoesQuietly",
    "datablock zphDamageData(Hit) { directDamage = 1; directDamageRepeats = 3; };\n"
    "datablock zphEffectWrapperData(W) { effect = Hit; lifetime = 3; };\n"
    "datablock zphEffectronData(Fx) { duration = -1; addEffect = W; };\n"
    "function Fx::onDamage(%db, %e, %label, %flavor, %target, %damage, %index) { echo(\"R hit \" @ %index);"
    " %e.delete(); }\n"
    "startEffectron(Fx);\n"
    "schedule(3000, 0, \"echo\", \"R still running\");\n",
    {"R hit 0", "R still running"}},
   {"AnEffectInterruptedInItsCallbackEnds",
    "datablock zphScriptEventData(Ev) { methodName = \"onEv\"; };\n"
    "datablock zphEffectWrapperData(W) { effect = Ev; };\n"
    "datablock zphEffectronData(Fx) { duration = -1; addEffect = W; };\n"
    "function Fx::onEv(%db, %e) { echo(\"R event\"); %e.interrupt(); }\n"
    "function Fx::onDeactivate(%db, %e) { echo(\"R deactivate\"); }\n"
    "startEffectron(Fx);\n",
    {"R event", "R deactivate"}},
};

INSTANTIATE_TEST_SUITE_P(Events, EventAdapterScriptTest, testing::ValuesIn(sCases),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

/// The warnings of the player movement effect and the camera shake's lifetime error.
TEST(EventAdapterScriptErrorsTest, PrintTheirTexts)
{
   // Both effects share the datablock Move but fail differently. WMove asks for the constraint
   // "caster", which the third argument of startEffectron binds to Caster, an object that is not a
   // Player; WMove2 names no posConstraint at all.
   const std::string script = R"script(
datablock zphPlayerMovementData(Move) { speedBias = 1; };
datablock zphEffectWrapperData(WMove) { effect = Move; posConstraint = "caster"; };
datablock zphEffectWrapperData(WMove2) { effect = Move; };
datablock zphEffectronData(FxMove) { duration = 0; addEffect = WMove; addEffect = WMove2; };
startEffectron(FxMove, Caster, "caster");
)script";
   const ProgramRun run = runAdapterCase(script);
   // A substring search, so neither the order of the two warnings nor what the log prints around
   // them matters.
   for (const char* text : {"zphEA_PlayerMovement::ea_start() -- position constraint is not a Player.",
                            "zphEA_PlayerMovement::ea_start() -- missing position constraint."})
      EXPECT_NE(run.log.find(text), std::string::npos) << text << "\n" << run.log;
}
} // namespace
