// The phrase effect: its datablock as script declares it and as a client receives it, when its
// trigger bits start or stop phrases (one table of edges), its command's expansion, and in a
// headless program the phrases it starts, the command run with the ids in place, and a phrase
// effect that lists itself stopping at its nesting limit.
#include "kitTest.h"

#include "../game/programRun.h"
#include "zph/ea/zphEA_PhraseEffect.h"

#include <algorithm>
#include <sstream>

namespace
{
// The fixture adds nothing to KitTest; run, eval and printed come from the base. The two
// whole-program tests at the end use plain TEST under another suite name, because GoogleTest
// refuses to mix TEST and TEST_F in one suite.
class PhraseEffectTest : public KitTest
{
};

TEST_F(PhraseEffectTest, AddEffectAppendsAndReadsBackEmpty)
{
   // One wrapper is listed three times: the count of 3 below shows that assigning addEffect
   // appends and that duplicates are kept.
   run(R"(
datablock zphConsoleMessageData(Hi) { message = "hi"; };
datablock zphEffectWrapperData(WHi) { effect = Hi; };
datablock zphPhraseEffectData(P) { addEffect = WHi; addEffect = WHi; addEffect = WHi; };
)");
   zphPhraseEffectData* phrase = dynamic_cast<zphPhraseEffectData*>(Sim::findObject("P"));
   ASSERT_NE(phrase, nullptr);
   // The brackets tell a field that reads back empty, "[]", from an eval that returns no text.
   EXPECT_EQ(eval("\"[\" @ P.addEffect @ \"]\""), "[]");
   EXPECT_EQ(phrase->getEffects().size(), 3u);
   // A name that finds no wrapper is reported and appends nothing, so the count stays at 3.
   run("P.addEffect(\"Nope\");");
   EXPECT_TRUE(printed("zphPhraseEffectData::addEffect() -- failed to find zphEffectWrapperData [Nope]."));
   EXPECT_EQ(phrase->getEffects().size(), 3u);
   run("P.reset();");
   EXPECT_EQ(phrase->getEffects().size(), 0u);
}

TEST_F(PhraseEffectTest, AReceivedMatchStateOfZeroMarksItBad)
{
   run("datablock zphPhraseEffectData(P) { triggerMask = 3; numLoops = 2; };");
   zphPhraseEffectData* phrase = dynamic_cast<zphPhraseEffectData*>(Sim::findObject("P"));
   ASSERT_NE(phrase, nullptr);
   // The state is set on the object directly. StateOn is the control that must load; 0 is the
   // value the receiver must refuse.
   for (S32 state : {S32(zphPhraseEffectData::StateOn), 0})
   {
      phrase->matchState = state;
      std::vector<U8> bytes(512);
      BitStream out(bytes.data(), S32(bytes.size()));
      phrase->packData(&out);
      BitStream in(bytes.data(), S32(bytes.size()));
      // Neither registered nor declared in script, so what this copy holds beyond its defaults
      // came through the stream.
      zphPhraseEffectData arrived;
      arrived.unpackData(&in);
      char error[256] = "";
      // The refusal shows in preload's result and text, after unpackData has already returned.
      const bool loaded = arrived.preload(false, error);
      EXPECT_EQ(loaded, state != 0) << state;
      if (state == 0)
         EXPECT_STREQ(error, "Invalid packet zphPhraseEffectData::unpackData()");
      else
      {
         EXPECT_EQ(arrived.triggerMask, 3);
         EXPECT_EQ(arrived.numLoops, 2);
         EXPECT_TRUE(arrived.isCommandFromPeer());
      }
   }
}

// One row of the table. The expected string needs one character per entry of values, and name
// becomes part of the test's name, so it may hold only letters, digits and underscores and must be
// unique.
struct EdgeCase
{
   const char* name;
   S32 matchType;
   S32 matchState;
   S32 phraseType;
   U32 mask;
   std::vector<U32> values; ///< the trigger word in turn, after 0
   const char* expected;    ///< per value: s start, x stop, - nothing
};

class PhraseEdgeTest : public KitTest, public testing::WithParamInterface<EdgeCase>
{
};

TEST_P(PhraseEdgeTest, StartsAndStopsWhereTheEdgesSay)
{
   zphPhraseEffectData data;
   data.matchType = GetParam().matchType;
   data.matchState = GetParam().matchState;
   data.phraseType = GetParam().phraseType;
   data.triggerMask = S32(GetParam().mask);
   std::string got;
   // Starts at 0, so the first value is compared with a word that has no bit set; the effect
   // itself starts from -1, which has a test of its own below.
   U32 last = 0;
   for (U32 value : GetParam().values)
   {
      bool stop = false;
      // An unchanged word skips decide and counts as nothing. stop is declared inside the loop, so
      // an x cannot carry over to the next value.
      const bool start = value != last && zphEA_PhraseEffect::decide(data, value, last, stop);
      // A start hides a stop: were both reported for one value, the string would show s.
      got += start ? 's' : stop ? 'x' : '-';
      last = value;
   }
   EXPECT_EQ(got, GetParam().expected);
}

// In the first row 0 to 1 raises bit 0 (s), 1 to 3 raises bit 1 (s), and 3 to 0 only drops bits
// (-). In ContinuousOn with mask 1, 1 to 3 changes a bit outside the mask (-) and 3 to 2 drops bit
// 0 (x). ContinuousOff gives x at its first value although no phrase has started: decide judges
// the two words alone, not what is running.
const EdgeCase sEdges[] = {
   {"TriggeredAnyOnStartsAtEachRisingBit", zphPhraseEffectData::MatchAny, zphPhraseEffectData::StateOn,
    zphPhraseEffectData::Triggered, 3, {1, 3, 0}, "ss-"},
   {"TriggeredAllBothStartsWhenAllRiseOrAllFall", zphPhraseEffectData::MatchAll, zphPhraseEffectData::StateBoth,
    zphPhraseEffectData::Triggered, 3, {3, 0}, "ss"},
   {"TriggeredAllBothNeedsTheBitsTogether", zphPhraseEffectData::MatchAll, zphPhraseEffectData::StateBoth,
    zphPhraseEffectData::Triggered, 3, {1, 3}, "--"},
   {"TriggeredOffStartsOnFallingBits", zphPhraseEffectData::MatchAny, zphPhraseEffectData::StateOff,
    zphPhraseEffectData::Triggered, 1, {1, 0, 2}, "-s-"},
   {"ContinuousOnStartsWithTheMatchAndStopsAfter", zphPhraseEffectData::MatchAny, zphPhraseEffectData::StateOn,
    zphPhraseEffectData::Continuous, 1, {1, 3, 2, 0}, "s-x-"},
   {"ContinuousOffStartsWhenTheMatchEnds", zphPhraseEffectData::MatchAny, zphPhraseEffectData::StateOff,
    zphPhraseEffectData::Continuous, 1, {1, 0, 1}, "xsx"},
};

INSTANTIATE_TEST_SUITE_P(Edges, PhraseEdgeTest, testing::ValuesIn(sEdges),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST_F(PhraseEffectTest, TheFirstUpdateComparesAgainstMinusOne)
{
   // The last value starts as -1: a first word of 0 is a fall of every bit.
   zphPhraseEffectData data;
   data.triggerMask = 1;
   data.matchState = zphPhraseEffectData::StateOff;
   bool stop = false;
   EXPECT_TRUE(zphEA_PhraseEffect::decide(data, 0, U32(-1), stop));
   // The same two words under StateOn: nothing rises from a word with every bit set, so the first
   // update starts nothing.
   data.matchState = zphPhraseEffectData::StateOn;
   EXPECT_FALSE(zphEA_PhraseEffect::decide(data, 0, U32(-1), stop));
}

TEST_F(PhraseEffectTest, TheCommandTakesTheIdsInPlace)
{
   Vector<char> out;
   // Only doubled characters are replaced; the single ones in quotes stay. The closing run of
   // three is read from the left: the first two become 1234 and the third remains.
   zphEA_PhraseEffect::expandCommand("f(%%, ##); g(\"%\", \"#\") %%%", "1234", "2", out);
   // EXPECT_STREQ needs a terminated string, and the vector is filled as plain characters.
   out.push_back(0);
   EXPECT_STREQ(out.address(), "f(1234, 2); g(\"%\", \"#\") 1234%");
}

// Cuts a program's log down to the lines the tests compare, in their order: the scripts' own
// echoes, which start with "R ", the console message effect's output, and the nesting and command
// errors. rfind with position 0 tests for a prefix.
std::vector<std::string> reportedLines(const std::string& log)
{
   std::vector<std::string> lines;
   std::istringstream in(log);
   for (std::string line; std::getline(in, line);)
      if (line.rfind("R ", 0) == 0 || line.rfind("ConsoleMessage", 0) == 0 || line.find("phrase nesting") != line.npos ||
          line.find("onTriggerCommand") != line.npos)
         lines.push_back(line);
   return lines;
}

TEST(PhraseEffectScriptTest, TriggersStartPhrasesAndRunTheCommand)
{
   // Bit 0 matches P's mask of 1, bit 1 matches Bad's mask of 2. P starts at 200 and 600 ms, the
   // clear at 400 ms starts nothing, and Bad starts at 800 ms. The echoed 1 says the first id is
   // the effectron's; the 2 is the groupIndex of WP.
   const char* script = R"script(
$timeAdvance = 32;
new SimGroup(MissionCleanup);
datablock zphConsoleMessageData(Hi) { message = "phrase ran"; };
datablock zphEffectWrapperData(WHi) { effect = Hi; };
datablock zphPhraseEffectData(P) { triggerMask = 1; onTriggerCommand = "onTrig(%%, ##)"; addEffect = WHi; };
datablock zphEffectWrapperData(WP) { effect = P; lifetime = 2; groupIndex = 2; };
datablock zphPhraseEffectData(Bad) { triggerMask = 2; onTriggerCommand = "onTrig(("; addEffect = WHi; };
datablock zphEffectWrapperData(WBad) { effect = Bad; lifetime = 2; };
datablock zphEffectronData(Fx) { duration = 2.5; addEffect = WP; addEffect = WBad; };
function onTrig(%a, %b) { echo("R trig " @ (%a == $e) SPC %b); }
$e = startEffectron(Fx);
schedule(200, 0, "eval", "$e.setTriggerBit(0);");
schedule(400, 0, "eval", "$e.clearTriggerBit(0);");
schedule(600, 0, "eval", "$e.setTriggerBit(0);");
schedule(800, 0, "eval", "$e.setTriggerBit(1);");
schedule(3000, 0, "quit");
)script";
   const ProgramRun run = runProgram({{"QMV/main.cs", script}});
   const std::vector<std::string> expected = {
      "ConsoleMessage: \"phrase ran\"", "R trig 1 2", "ConsoleMessage: \"phrase ran\"", "R trig 1 2",
      "ConsoleMessage: \"phrase ran\"", "onTriggerCommand \"onTrig((\" -- syntax error"};
   // The whole list is compared, so an extra start or a changed order fails. Bad's message comes
   // before its syntax error: a broken command does not keep the phrase's effects from running.
   EXPECT_EQ(reportedLines(run.log), expected) << run.log;
}

TEST(PhraseEffectScriptTest, APhraseThatListsItselfStopsAtItsDepth)
{
   // WSelf can be declared only once Self exists, so the loop is closed afterwards by assigning
   // Self.addEffect. The bit is up for 64 ms and down for 64 ms, two steps of 32 each; the tenth
   // rise comes at 1252 ms and its clear at 1316, ahead of the echo at 1500.
   const char* script = R"script(
$timeAdvance = 32;
new SimGroup(MissionCleanup);
datablock zphPhraseEffectData(Self) { triggerMask = 1; };
datablock zphEffectWrapperData(WSelf) { effect = Self; lifetime = 3; };
Self.addEffect = WSelf;
datablock zphEffectronData(Fx) { duration = 3; addEffect = WSelf; };
$e = startEffectron(Fx);
// Each rise of the bit starts one level deeper in every chain.
for (%i = 0; %i < 10; %i++)
{
   schedule(100 + %i * 128, 0, "eval", "$e.setTriggerBit(0);");
   schedule(164 + %i * 128, 0, "eval", "$e.clearTriggerBit(0);");
}
schedule(1500, 0, "echo", "R still running");
schedule(2000, 0, "quit");
)script";
   const ProgramRun run = runProgram({{"QMV/main.cs", script}});
   const std::vector<std::string> lines = reportedLines(run.log);
   // Must stay fatal: back() below is undefined on an empty vector.
   ASSERT_FALSE(lines.empty()) << run.log;
   EXPECT_NE(std::find(lines.begin(), lines.end(), "zphEA_PhraseEffect: phrase nesting too deep"), lines.end())
      << run.log;
   // The echo being last shows that the program outlived the nesting limit and that no chain
   // reported anything after the pulses ended.
   EXPECT_EQ(lines.back(), "R still running") << run.log;
}
} // namespace
