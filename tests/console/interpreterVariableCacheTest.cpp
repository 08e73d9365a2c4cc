// Variables reached through the interpreter's caches: a function's locals by slot, globals by
// reference, numbers of texts worked out when first read. Whatever the caches hold, scripts
// must see the variables that lookup by name would give.
#include "interpreterTestFixture.h"
#include <string>

namespace
{
struct CacheCase
{
   const char* name;
   const char* script;
   const char* expected;
};

/// A failing case is reported by its name.
void PrintTo(const CacheCase& c, std::ostream* out) { *out << c.name; }

const CacheCase kCacheCases[] = {
   {"RepeatedArgumentNameTakesTheLastValue", "function d(%a, %a) { return %a; } echo(d(1, 2));", "2\n"},
   {"GlobalArgumentBesideLocals",
    "function g($cacheArg, %b) { %c = %b @ \"!\"; return $cacheArg @ %c; } echo(g(4, 5)); echo($cacheArg);",
    "45!\n4\n"},
   {"RecursionKeepsEachFramesLocals",
    "function r(%n) { %m = %n * 10; if (%n > 0) r(%n - 1); return %m @ \",\" @ %n; } echo(r(3));", "30,3\n"},
   {"MissingArgumentStaysUndefined",
    "function m(%a, %b) { if (%b $= \"\") return \"none\"; return %b; } echo(m(1)); echo(m(1, 2)); echo(m(1));",
    "none\n2\nnone\n"},
   {"SameNameInTopLevelAndFunction",
    "%x = \"top\"; function f(%y) { %x = %y; return %x; } echo(f(\"in\")); echo(%x);", "in\ntop\n"},
   {"TextNumbersReadWhenNeeded",
    "%z = \"-0\"; echo(%z * 1); %y = \"007\"; echo(%y + 1, \" \", %y | 0); %w = \"1234567890\"; echo(%w | 0);"
    "%v = \"123456789\"; echo(%v + 1); %v = 2.5; echo(%v @ \"|\" @ (%v | 0)); %v = 3; echo(%v / 2);",
    "-0\n8 7\n1234567890\n1.23457e+08\n2.5|2\n1.5\n"},
   // Each depth keeps the frame last popped there for the next call: the new call's arguments
   // take their own values, its other locals start empty, fewer arguments leave the rest
   // empty, and a call of another function there binds its own names.
   {"ArgumentsOfTheLastCallAtADepthHoldNothingOfIt",
    "function w(%a, %b) { %r = %a @ \",\" @ %b @ \",\" @ %c; %c = \"x\"; return %r; }"
    "echo(w(1, 2)); echo(w(3, 4)); echo(w(5)); echo(w(\"a text longer than fits in an entry\", 6)); echo(w(7, 8));"
    "function p(%b, %a) { return %a @ %b; } function q(%a, %b) { return %a @ %b; }"
    "for (%i = 0; %i < 2; %i++) echo(p(1, 2) @ q(1, 2) @ w(%i, %i));",
    "1,2,\n3,4,\n5,,\na text longer than fits in an entry,6,\n7,8,\n2112" "0,0,\n2112" "1,1,\n"},
   // The same function name and offset in a new block (whose memory may be the last one's)
   // binds the new argument names. s runs a depth below the top-level code, where the
   // evaluations' frames do not take its kept frame's place.
   {"RedefinedFunctionBindsItsNewArgumentNames",
    "function callS(%v) { return s(%v); }"
    "eval(\"function s(%x) { return %x; }\"); echo(callS(1)); echo(callS(2));"
    "eval(\"function s(%y) { return %x @ \\\"|\\\" @ %y; }\"); echo(callS(3)); echo(callS(4));",
    "1\n2\n|3\n|4\n"},
   // A local made by evaluation inside the frame is gone by the next call.
   {"LocalMadeByEvaluationInTheFrameIsGoneByTheNextCall",
    "function e(%a) { %r = %made; eval(\"%made = %a + 1;\"); return %r @ \",\" @ %made; } echo(e(1)); echo(e(5));",
    ",2\n,6\n"},
   // More locals than a frame's first slot cache holds: the frame is given a slot for each.
   {"MoreLocalsThanTheFirstSlotCacheHolds",
    "function many() { %l0 = 0; %l1 = 1; %l2 = 2; %l3 = 3; %l4 = 4; %l5 = 5; %l6 = 6; %l7 = 7; %l8 = 8; %l9 = 9; "
    "%l10 = 10; %l11 = 11; %l12 = 12; %l13 = 13; %l14 = 14; %l15 = 15; %l16 = 16; %l17 = 17; %l18 = 18; %l19 = 19; "
    "return %l0 + %l1 + %l2 + %l3 + %l4 + %l5 + %l6 + %l7 + %l8 + %l9 + "
    "%l10 + %l11 + %l12 + %l13 + %l14 + %l15 + %l16 + %l17 + %l18 + %l19; } echo(many()); echo(many());",
    "190\n190\n"},
   // Globals in the shapes the interpreter runs as one instruction for locals: a loop's step
   // and test, arithmetic with constants, stores, returns and call arguments.
   {"GlobalsInTheShapesOfLocalSequences",
    "function plusOne(%v) { return %v + 1; } function retGlobal() { return $gs; }"
    "$gs = 0; for ($gi = 0; $gi < 5; $gi++) { $gs = $gs + $gi * 2; $gt = $gi; }"
    "echo($gs @ \",\" @ $gi @ \",\" @ $gt); echo(plusOne($gi), \" \", plusOne($gi - 1), \" \", plusOne($gi, $gs));"
    "echo(retGlobal());",
    "20,5,4\n6 5 6\n20\n"},
   {"ShortAndLongTextsInOneVariable",
    "%s = \"short\"; %s = %s @ \" and then quite a bit longer\"; echo(%s); %s = \"tiny\"; echo(%s);"
    "%s = %s @ %s @ %s @ %s @ %s; echo(%s);",
    "short and then quite a bit longer\ntiny\ntinytinytinytinytiny\n"},
};

class CacheSuite : public InterpreterTest, public ::testing::WithParamInterface<CacheCase>
{
};

TEST_P(CacheSuite, DirectAndCompiledFileGiveTheSameOutput)
{
   EXPECT_EQ(runDirect(GetParam().script), GetParam().expected);
   EXPECT_EQ(runCompiled(GetParam().script), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Interpreter, CacheSuite, ::testing::ValuesIn(kCacheCases),
                         [](const ::testing::TestParamInfo<CacheCase>& info) { return info.param.name; });

class VariableCacheTest : public InterpreterTest
{
protected:
   /// Runs its text in the caller's frame, as the console does for text without a file.
   static void evalHereCb(SimObject*, S32, const char* argv[]) { Con::evaluate(argv[1], false, nullptr); }

   void SetUp() override
   {
      InterpreterTest::SetUp();
      Namespace::global()->addCommand(StringTable->insert("evalHere"), evalHereCb, "evalHere(text)", 2, 2);
   }
};

TEST_F(VariableCacheTest, ARemovedGlobalIsLookedUpAgain)
{
   EXPECT_EQ(runDirect("function readCached() { return \"<\" @ $cacheGone @ \">\"; } $cacheGone = 5;"
                       "echo(readCached());"),
             "<5>\n");
   gEvalState.globalVars.deleteVariables("$cacheGone");
   EXPECT_EQ(runDirect("echo(readCached()); $cacheGone = 7; echo(readCached());"), "<>\n<7>\n");
}

TEST_F(VariableCacheTest, TextRunWithoutAFrameHasNoLocals)
{
   // Console text while no frame is on the stack: its locals go nowhere, its globals are kept.
   ASSERT_EQ(gEvalState.stack.size(), 0u);
   Con::evaluate("%noFrameA = 5; $noFrameSeen = \"<\" @ %noFrameA @ %noFrameB @ \">\"; $noFrameSum = $noFrameSeen @ 1;",
                 false, nullptr);
   EXPECT_STREQ(Con::getVariable("$noFrameSeen"), "<>");
   EXPECT_STREQ(Con::getVariable("$noFrameSum"), "<>1");
}

TEST_F(VariableCacheTest, LocalsPastTheSlotsADecodedWordNames)
{
   // 261 locals: those past the slots that the interpreter's decoded words name (254) run
   // through their references, in the shapes it otherwise runs as one instruction: a loop's
   // step and test, arithmetic, call arguments of a local, a local with a constant and numbers,
   // a call's result stored.
   std::string script = "function plus(%v) { return %v + 1; } function three(%a, %b, %c) { return %a + %b + %c; }"
                        "function big() {";
   for (int i = 0; i < 260; i++)
      script += " %l" + std::to_string(i) + " = " + std::to_string(i) + ";";
   script += " %s = 0; for (%l258 = 0; %l258 < 5; %l258++) %s = %s + %l258 * 2;"
             " %l257 = plus(%l256); %l255 = plus(%l254 - 1); %l253 = three(%l252, 1, 2);"
             " return %s @ \",\" @ %l258 @ \",\" @ %l257 @ \",\" @ %l255 @ \",\" @ %l253 @ \",\" @ three(%l259, 1, %l0)"
             " @ \",\" @ %l1; }"
             " echo(big()); echo(big());";
   const char* const expected = "20,5,257,254,255,260,1\n20,5,257,254,255,260,1\n";
   EXPECT_EQ(runDirect(script.c_str()), expected);
   EXPECT_EQ(runCompiled(script.c_str()), expected);
}

TEST_F(VariableCacheTest, APoppedFrameKeepsNoHeapText)
{
   // Texts too long for an entry go to the heap. The frame of keeps gets one, then calls a
   // function that makes none (whose frame is popped first) and one whose argument gets one.
   // Each frame's entries are kept at its depth for the next call there, without their heap
   // texts. (The callees set a global, so that they run in their depth's frames, not in frames
   // of their own as leaf functions do.)
   const char* const script = "function none(%a) { $noneRan = 1; return %a; }"
                              "function makes(%a) { %a = %a @ \" made in a callee, longer than an entry\"; $madeRan = 1;"
                              " return 1; }"
                              "function keeps(%a, %b) { %b = \"a text longer than fits inside an entry\"; none(1);"
                              " makes(%a); none(2); return strlen(%b); }"
                              "echo(keeps(1, 2));";
   EXPECT_EQ(runDirect(script), "39\n");
   U32 checked = 0;
   for (U32 depth = 0; depth < 6; depth++)
   {
      const VariableDictionary::HashTable& table = *gEvalState.pushFrame(nullptr, nullptr)->hashTable;
      for (U32 i = 0; i < table.keptCount; i++, checked++)
         EXPECT_FALSE(table.pending[i]->holdsHeapText()) << "depth " << depth << ", entry " << i;
   }
   for (U32 depth = 0; depth < 6; depth++)
      gEvalState.popFrame();
   // Where freed storage must go back, no entry is kept.
   EXPECT_TRUE(!VariableDictionary::KeepsFreed || checked >= 3) << checked << " kept entries";
}

TEST_F(VariableCacheTest, ALeafFunctionsOwnFrameKeepsNoHeapText)
{
   // A function that touches only its arguments and calls nothing runs in a frame of its own,
   // kept from call to call: the heap text its argument got is freed when it returns.
   EXPECT_EQ(runDirect("function grows(%a) { %a = %a @ \" made in a leaf, longer than an entry\"; return %a; }"
                       "function outer() { return strlen(grows(1)) SPC grows(2); } echo(outer());"),
             "38 2 made in a leaf, longer than an entry\n");
   const Namespace::Entry* entry = Namespace::global()->lookup(StringTable->insert("grows"));
   ASSERT_NE(entry, nullptr);
   EXPECT_TRUE(entry->mLeaf);
   ASSERT_NE(entry->mLeafFrame, nullptr);
   const VariableDictionary::HashTable& table = *entry->mLeafFrame->hashTable;
   for (U32 i = 0; i < table.keptCount; i++)
      EXPECT_FALSE(table.pending[i]->holdsHeapText()) << "entry " << i;
}

TEST_F(VariableCacheTest, TextRunInAFrameSharesItsLocals)
{
   EXPECT_EQ(runDirect("function shared() { %v = 1; evalHere(\"%v = %v + 1; %w = 3;\"); return %v @ %w; }"
                       "echo(shared()); echo(shared());"),
             "23\n23\n");
}
} // namespace
