// Magic spells cast in a headless program on virtual time ($timeAdvance: one 32 ms tick a
// frame), the caster a shapeless camera at (0, 0, 100). Callbacks echo their arguments and
// their time from marker A of the casting list (A at delay 0, B at 0.05; casting 0.1 s, no
// missile, delivery 0, linger 0.05 s, no target): the phases' timing, the time factors, the
// interrupts from B's callback, a spell deleted in its own "onLaunch", the errors script sees,
// and missiles that fly until their lifetime ends (nothing collides).
#include "../game/programRun.h"

#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Shared by the cases below as the start of their script. The first `report` call stores its time
// in `$a`, so the first line always shows 0 and later ones show milliseconds since then.
// `SD::onMark` turns `$onB` into a method call on the spell, so "interrupt" runs
// `%spell.interrupt();` from inside marker B's callback. `SD::onImpact` prints twice: a "T " line
// with the time for the cast cases and an "IMPACT" line without it for the missile cases. The quit
// after 3000 ms bounds each run, so whatever a case expects must be printed before then.
const char* const Prelude = R"script(
$timeAdvance = 32;
new SimGroup(MissionCleanup);
datablock zphScriptEventData(MarkA) { methodName = "onMark"; scriptData = "MarkA"; };
datablock zphScriptEventData(MarkB) { methodName = "onMark"; scriptData = "MarkB"; };
datablock zphEffectWrapperData(WA) { effect = MarkA; };
datablock zphEffectWrapperData(WB) { effect = MarkB; delay = 0.05; };
datablock CameraData(Obs) { category = "t"; };
new Camera(C) { dataBlock = Obs; };
C.setTransform("0 0 100 1 0 0 0");
function report(%what)
{
   if ($a $= "")
      $a = getSimTime();
   echo("T " @ %what SPC getSimTime() - $a);
}
function SD::onMark(%db, %spell, %caster, %object, %transform, %data)
{
   report(%data);
   if (%data $= "MarkB" && $onB !$= "")
      eval("%spell." @ $onB @ "();");
}
function SD::onLaunch(%db, %spell, %caster, %target, %missile)
{
   report("onLaunch");
   if ($deleteOnLaunch)
      %spell.delete();
}
function SD::onImpact(%db, %spell, %caster, %obj, %pos, %norm)
{
   report("onImpact [" @ %caster.getName() @ "] [" @ %obj @ "] [" @ %pos @ "] [" @ %norm @ "]");
   echo("IMPACT [" @ %obj @ "] " @ %pos @ " / " @ %norm);
}
function SD::onInterrupt(%db, %spell, %caster) { report("onInterrupt"); }
function SD::onDeactivate(%db, %spell)
{
   report("onDeactivate");
   $s = %spell;
   $d = getSimTime();
   schedule(499, 0, "exists");
   schedule(501, 0, "exists");
}
function exists() { echo("T exists " @ isObject($s) SPC getSimTime() - $d); }
schedule(3000, 0, "quit");
)script";

// The two `addCastingEffect` assignments add up rather than overwrite, which is why both markers
// fire. The times in `sCastCases` follow from these durations and from the delay of `WB`, so
// changing either means working the table out again.
const char* const Spell =
   "datablock zphMagicSpellData(SD) { castingDur = 0.1; deliveryDur = 0; lingerDur = 0.05;"
   " addCastingEffect = WA; addCastingEffect = WB; };\n";

struct CastCase
{
   // Also the suffix of the test's name, so it must be unique in the table and hold only letters,
   // digits and underscores, as GoogleTest demands.
   const char* name;
   // Runs after `Prelude` and `Spell`, so it can cast `SD` at once. Globals such as `$onB` are set
   // ahead of the cast.
   const char* script;
   std::vector<std::string> lines; ///< the lines beginning "T " or "R " in order
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `CastCase`. Without it a failure would show the struct as raw bytes.
void PrintTo(const CastCase& c, std::ostream* out)
{
   *out << c.name;
}

// Filters the log down to the lines a test compares. A line counts only when a prefix stands at
// its very start, so the rest of the program's output drops out, while lines of both prefixes keep
// their order relative to each other.
std::vector<std::string> reportedLines(const std::string& log, const char* prefixA = "T ", const char* prefixB = "R ")
{
   std::vector<std::string> lines;
   std::istringstream in(log);
   for (std::string line; std::getline(in, line);)
      if (line.rfind(prefixA, 0) == 0 || line.rfind(prefixB, 0) == 0)
         lines.push_back(line);
   return lines;
}

// Times are multiples of the 32 ms tick because a phase changes only on a tick. A time factor
// stretches durations: with a linger factor of 2, 0.05 s becomes 0.1 s and the gap from impact to
// deactivation grows from 96 ms (160 to 256) to 160 ms (160 to 320). `interruptStage` ends just
// the casting, so launch moves from 128 to 64 and the later gaps stay as in Base, whereas
// `interrupt` skips launch and impact. The pair at 499 and 501 pins the spell's removal to about
// 500 ms after deactivation.
const CastCase sCastCases[] = {
   {"Base", "$spell = castSpell(SD, C, \"\");\n",
    {"T MarkA 0", "T MarkB 32", "T onLaunch 128", "T onImpact [C] [] [0 0 0] [0 0 1] 160", "T onDeactivate 256",
     "T exists 1 499", "T exists 0 501"}},
   {"LingerFactorTwo", "castSpell(SD, C, \"\").setTimeFactor(\"Linger\", 2);\n",
    {"T MarkA 0", "T MarkB 32", "T onLaunch 128", "T onImpact [C] [] [0 0 0] [0 0 1] 160", "T onDeactivate 320",
     "T exists 1 499", "T exists 0 501"}},
   {"OverallFactorTwo", "castSpell(SD, C, \"\").setTimeFactor(2);\n",
    {"T MarkA 0", "T MarkB 96", "T onLaunch 224", "T onImpact [C] [] [0 0 0] [0 0 1] 256", "T onDeactivate 416",
     "T exists 1 499", "T exists 0 501"}},
   {"InterruptStageInB", "$onB = \"interruptStage\";\ncastSpell(SD, C, \"\");\n",
    {"T MarkA 0", "T MarkB 32", "T onLaunch 64", "T onImpact [C] [] [0 0 0] [0 0 1] 96", "T onDeactivate 192",
     "T exists 1 499", "T exists 0 501"}},
   {"InterruptInB", "$onB = \"interrupt\";\ncastSpell(SD, C, \"\");\n",
    {"T MarkA 0", "T MarkB 32", "T onInterrupt 64", "T onDeactivate 96", "T exists 1 499", "T exists 0 501"}},
   {"DeletedInOnLaunch", "$deleteOnLaunch = true;\ncastSpell(SD, C, \"\");\n"
                         "schedule(1000, 0, \"echo\", \"R still running\");\n",
    {"T MarkA 0", "T MarkB 32", "T onLaunch 128", "R still running"}},
   {"PreactivateZeroVetoes",
    "function SD::onPreactivate(%db, %p, %c, %t, %x) { return \"0\"; }\necho(\"R \" @ castSpell(SD, C, \"\"));\n",
    {"R 0"}},
   {"PreactivateFalseVetoes",
    "function SD::onPreactivate(%db, %p, %c, %t, %x) { return \"false\"; }\necho(\"R \" @ castSpell(SD, C, \"\"));\n",
    {"R 0"}},
   {"PreactivateEmptyProceeds",
    "function SD::onPreactivate(%db, %p, %c, %t, %x) { return \"\"; }\n"
    "echo(\"R \" @ (castSpell(SD, C, \"\") > 0));\n",
    {"R 1", "T MarkA 0", "T MarkB 32", "T onLaunch 128", "T onImpact [C] [] [0 0 0] [0 0 1] 160", "T onDeactivate 256",
     "T exists 1 499", "T exists 0 501"}},
};

std::string withSpell(const char* script)
{
   return std::string(Spell) + script;
}

class MagicSpellCastTest : public testing::TestWithParam<CastCase>
{
};

// Compares the whole list, so an extra, missing or reordered callback fails as surely as a wrong
// time. This is how the vetoed casts show that no phase ran: their list holds nothing but the
// returned 0.
TEST_P(MagicSpellCastTest, PrintsItsLinesInOrder)
{
   const ProgramRun run = runProgram({{"QMV/main.cs", std::string(Prelude) + withSpell(GetParam().script)}});
   EXPECT_EQ(reportedLines(run.log), GetParam().lines) << run.log;
}

INSTANTIATE_TEST_SUITE_P(Cases, MagicSpellCastTest, testing::ValuesIn(sCastCases),
                         [](const testing::TestParamInfo<CastCase>& info) { return std::string(info.param.name); });

struct MissileCase
{
   const char* name;
   const char* missile; ///< the fields of MD
   // Replaces the `SD::onLaunch` of `Prelude`, since the later definition of a script function
   // wins. Left empty, the missile flies on its datablock's values.
   const char* onLaunch; ///< script run in "onLaunch" with %m the missile
   // The one "IMPACT" line expected: the object struck in brackets, the position, then the normal.
   const char* impact;
};

void PrintTo(const MissileCase& c, std::ostream* out)
{
   *out << c.name;
}

class MagicSpellMissileTest : public testing::TestWithParam<MissileCase>
{
};

// With `collisionMask` 0 the flight can't end on an object. Passing "IMPACT" for both prefixes
// leaves the timed "T " lines out, and comparing with a one-element vector also catches a second
// impact.
TEST_P(MagicSpellMissileTest, ImpactsWhereItsLifetimeEnds)
{
   const std::string script = std::string(Prelude) + "datablock zphMagicMissileData(MD) { collisionMask = 0; " +
                              GetParam().missile + " };\n"
                              "datablock zphMagicSpellData(SD) { missile = MD; };\n"
                              "function SD::onLaunch(%db, %spell, %caster, %target, %m) { " +
                              GetParam().onLaunch + " }\n"
                              "castSpell(SD, C, \"\");\n";
   const ProgramRun run = runProgram({{"QMV/main.cs", script}});
   EXPECT_EQ(reportedLines(run.log, "IMPACT", "IMPACT"), std::vector<std::string>{GetParam().impact}) << run.log;
}

// A lifetime of 320 ms is ten ticks, of which nine move the missile: 50 * 0.288 s = 14.4 along y,
// and 25 * 0.288 = 7.2 for the substituted speed. The normal is the unit direction of flight. In
// Ballistic, gravity of 9.81 is added to the velocity before each move, so the drop is 9.81 *
// 0.032² * (1 + ... + 9) = 0.452, which gives 99.548. The deleted missile's lifetime far exceeds
// the 3000 ms run, so its impact can't come from expiry.
const MissileCase sMissileCases[] = {
   {"Straight", "muzzleVelocity = 50; lifetime = 320;", "", "IMPACT [] 0 14.4 100 / 0 1 0"},
   {"Ballistic", "muzzleVelocity = 50; lifetime = 320; isBallistic = 1;", "",
    "IMPACT [] 0 14.4 99.548 / 0 0.998407 -0.0564156"},
   {"StartingVelocityUp", "muzzleVelocity = 50; lifetime = 320;",
    "%m.setStartingVelocity(10); %m.setStartingVelocityVector(\"0 0 1\");", "IMPACT [] 0 0 102.88 / 0 0 1"},
   // The spell's copy of a datablock with a substitution flies it, and goes with the spell.
   {"SubstitutedSpeed", "muzzleVelocity = \"$$ 20 + 5\"; lifetime = 320;", "", "IMPACT [] 0 7.2 100 / 0 1 0"},
   // A delivery that waits for a missile deleted before it struck ends with the direct strike.
   {"DeletedMissileStrikesDirectly", "lifetime = 200000;", "%m.delete();", "IMPACT [] 0 0 0 / 0 0 1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MagicSpellMissileTest, testing::ValuesIn(sMissileCases),
                         [](const testing::TestParamInfo<MissileCase>& info) { return std::string(info.param.name); });

/// The errors and read-backs one program prints.
TEST(MagicSpellScriptErrorsTest, PrintTheirTexts)
{
   // The Coloured casts show that a field with a leading underscore can be read on the spell, that
   // the same field on the extra object takes precedence (blue over red), and that plain `color`
   // isn't carried over. The last line reads the default `deliveryDur`: -1 with a missile, which
   // means waiting for it to strike, and 0 without.
   const std::string script = std::string(Prelude) + Spell + R"script(
new ScriptObject(NotACaster);
echo("R nope " @ castSpell(Nope, C, ""));
echo("R caster " @ castSpell(SD, NotACaster, ""));
$s = castSpell(SD, C, "");
$s.setTimeFactor("echo", 2);
echo("R missile " @ $s.getMissile() @ " target " @ $s.getTarget() @ " caster " @ ($s.getCaster() == C.getId()));
datablock zphMagicSpellData(Coloured) { _color = "red"; color = "green"; };
new ScriptObject(Extra) { _color = "blue"; };
function Coloured::onActivate(%db, %spell, %caster, %target)
{
   echo("R colour " @ %spell._color @ " [" @ %spell.color @ "]");
}
castSpell(Coloured, C, "");
castSpell(Coloured, C, "", Extra);
castSpell(Coloured, C, "", NoExtra);
datablock zphMagicMissileData(MD) { category = "t"; };
datablock zphMagicSpellData(WithMissile) { missile = MD; };
datablock zphMagicSpellData(WithoutMissile) { category = "t"; };
echo("R delivery " @ WithMissile.deliveryDur @ " " @ WithoutMissile.deliveryDur);
)script";
   const ProgramRun run = runProgram({{"QMV/main.cs", script}});
   const std::string& log = run.log;
   // Each text is searched for in the whole log, so neither order nor repetition is checked here.
   for (const char* text : {
           "castSpell() -- failed to find spell datablock [Nope].",
           "R nope 0",
           "castSpell() -- failed to find spellcaster [NotACaster].",
           "R caster 0",
           "zphMagicSpell::setTimeFactor() -- unknown spell phrase [echo].",
           "R missile -1 target -1 caster 1",
           "R colour red []",
           "R colour blue []",
           "castSpell() -- failed to find extra object [NoExtra].",
           "R delivery -1 0",
        })
      EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
}
} // namespace
