// Leaf functions: those that touch only their own arguments and call nothing run in a frame of
// their own, kept bound from call to call, with less of a call's keeping. Each case runs a leaf
// beside its general twin (the same body with a global set, which makes it no leaf): both must
// give and say the same, whatever the calls between them.
#include "boundaryCase.h"
#include "compiledRun.h"
#include "simTestFixture.h"
#include "console/codeBlock.h"
#include "console/compiledEval.h"
#include "console/console.h"
#include "console/namespace.h"
#include "console/numberCallback.h"
#include "console/stringStack.h"
#include "console/variableDictionary.h"
#include <algorithm>

namespace
{
// The functions of the first case, each leaf (l) beside its twin (g).
#define LEAF_TWINS                                                                                               \
   "function lAdd(%a, %b) { return %a + %b; } function gAdd(%a, %b) { $twin = 1; return %a + %b; }"           \
   "function lPick(%v, %w) { if (%v > %w) return %v; return %w @ \"!\"; }"                                     \
   "function gPick(%v, %w) { $twin = 1; if (%v > %w) return %v; return %w @ \"!\"; }"                          \
   "function lGrow(%s) { %s = %s @ \" grown past the room of an entry\"; return %s; }"                          \
   "function gGrow(%s) { $twin = 1; %s = %s @ \" grown past the room of an entry\"; return %s; }"               \
   "function lMiss(%a, %b) { if (%b $= \"\") return \"none:\" @ %a; return %a @ %b; }"                         \
   "function gMiss(%a, %b) { $twin = 1; if (%b $= \"\") return \"none:\" @ %a; return %a @ %b; }"              \
   "function lLoop(%n, %s) { for (%n = %n; %n > 0; %n--) %s = %s @ %n; return %s; }"                           \
   "function gLoop(%n, %s) { $twin = 1; for (%n = %n; %n > 0; %n--) %s = %s @ %n; return %s; }"

// The walk over them, for prefix l or g: numbers, floats that do not read back exactly, values
// past 10^6, texts, negative numbers, a result passed on, fewer and more arguments than
// declared, an argument given a long text by one call and a number by the next.
#define LEAF_WALK(p)                                                                                             \
   "function " p "Walk() { %r = \"\"; for (%i = 0; %i < 4; %i++) { %f = %i * 0.37;"                             \
   " %r = %r @ " p "Add(%i, 0.37) SPC " p "Add(%f, %f) SPC " p "Add(%i * 1000000.5, 1) SPC " p "Pick(%f, 0.5)"  \
   " SPC " p "Pick(" p "Add(%i, -2), 0) SPC " p "Grow(%i) SPC " p "Miss(%i) SPC " p "Miss(%i, \"x\") SPC"        \
   " " p "Miss(%i, 2, 3) SPC " p "Add(\"07\", \"1e3\") SPC " p "Loop(%i, %f) SPC " p "Add(" p "Add(%f, 1.5),"    \
   " 29.3) @ \";\"; } return %r; }"

// Float leaves, each beside its general twin: bodies that only work out floats of their
// arguments and constants, and return one, a constant text, an argument or nothing.
#define FLOAT_TWINS(p, twin)                                                                                     \
   "function " p "Scale(%x, %s) {" twin " return %x * %s + 0.25; }"                                             \
   "function " p "Clamp(%v, %lo, %hi) {" twin " if (%v < %lo) return %lo; if (%v > %hi) return %hi; return %v; }" \
   "function " p "Max(%a, %b) {" twin " return %a > %b ? %a : %b; }"                                            \
   "function " p "Mix(%a, %b, %t) {" twin " return %t < 0.5 ? (%a <= %b ? %a - %t : -%b) : %a + %b * %t; }"    \
   "function " p "Div(%a, %b) {" twin " return %a / %b; }"                                                      \
   "function " p "Zero(%a, %b) {" twin " if (%a == 0) return \"zero\"; if (%a != %b) return; return -%a; }"      \
   "function " p "Steps(%a) {" twin " if (%a >= 2) return 2; if (%a > 1) return %a * 1.5; return %a; }"       \
   "function " p "Off(%a) {" twin " return %a - 2000000000; }"                                                 \
   "function " p "Pass(%a, %b) {" twin " if (%a > 0) return %b; return %a; }"

// The walk over them, for prefix p: integers, negative ones, floats that do not read back
// exactly, values past 10^6 (whose text has an exponent), constants, a result passed on,
// texts, fewer and more arguments than declared, infinities, NaNs and -0.
#define FLOAT_WALK(p)                                                                                            \
   "function " p "FloatWalk() { %r = \"\"; for (%i = -2; %i < 4; %i++) { %f = %i * 0.37; %m = %i * 1000000.5;"     \
   " %r = %r @ " p "Scale(%i, 29.3) SPC " p "Scale(%f, %f) SPC " p "Scale(%m, 1) SPC " p "Clamp(%f, 0, 1)"         \
   " SPC " p "Clamp(%m, -1500000, 2000000) SPC " p "Clamp(%i, %f, 0.5) SPC " p "Max(%f, %i) SPC " p "Max(%m, %i)"  \
   " SPC " p "Mix(%i, %f, 0.25) SPC " p "Mix(%f, %i, %f) SPC " p "Div(%i, %f) SPC " p "Div(%f, 0) SPC"             \
   " " p "Zero(%i, %f) SPC " p "Zero(%f, %f) SPC " p "Steps(%f * 4) SPC " p "Steps(%m) SPC " p "Steps(%i)"         \
   " SPC " p "Scale(" p "Scale(%f, 1.5), 29.3) SPC " p "Clamp(" p "Scale(%m, %f), 0, 1e6) SPC " p "Scale(\"07\","  \
   " \"1e3\") SPC " p "Clamp(%i) SPC " p "Max(%i, %f, 3) SPC " p "Off(%i * 666670000.1) SPC ("                \
   p "Clamp(%m, -3e6, 3e6) | 0) SPC " p "Max(%m * 1e34, 1) SPC " p "Pass(%i, %f) SPC " p "Pass(1, %m * 1e34)"      \
   " @ \";\"; }"                                                                                                \
   " return %r SPC " p "Div(0, 0) SPC " p "Div(-1, 0) SPC " p "Scale(0, -1) SPC " p "Zero(-0.0001, 1) SPC "          \
   p "Steps(1.0000001) SPC " p "Max(0.1, 0.1000001); }"

const BoundaryCase kCases[] = {
   {"FloatLeavesGiveWhatTheirGeneralTwinsGive",
    FLOAT_TWINS("l", "") FLOAT_TWINS("g", " $twin = 1;") FLOAT_WALK("l") FLOAT_WALK("g")
    "echo(lFloatWalk()); echo(lFloatWalk() $= gFloatWalk(), gFloatWalk() $= lFloatWalk());",
    "-58.35 0.7976 -2e+06 0 -1.5e+06 -0.74 -0.74 -2 -2.25 2 2.7027 -inf  0.74 -2.96 -2e+06 -2 -24.948 1e+06 7000.25  -0.74 -3.33334e+09 -2 1 -2 -2e+40;"
    "-29.05 0.3869 -1e+06 0 -1e+06 -0.37 -0.37 -1 -1.25 1 2.7027 -inf  0.37 -1.48 -1e+06 -1 -8.6865 370000 7000.25  -0.37 -2.66667e+09 -1 1 -1 -1e+40;"
    "0.25 0.25 0.25 0 0 0 0 0 -0.25 0 -nan -nan zero zero 0 0 0 7.575 0.25 7000.25 0 0 -2e+09 0 1 0 0;"
    "29.55 0.3869 1e+06 0.37 1e+06 0.5 1 1e+06 -0.37 0 2.7027 inf  -0.37 2.22 2 1 23.8365 370000 7000.25  1 -1.33333e+09 1 1e+40 0.37 1e+40;"
    "58.85 0.7976 2e+06 0.74 2e+06 0.5 2 2e+06 -0.74 2.22 2.7027 inf  -0.74 2 2 2 40.098 1e+06 7000.25  2 -6.6666e+08 2 2e+40 0.74 2e+40;"
    "88.15 1.4821 3e+06 1 2000000 0.5 3 3e+06 -1.11 4.44 2.7027 inf  -1.11 2 2 2 56.3595 1e+06 7000.25  3 9984 3 3e+40 1.11 3e+40;"
    " -nan -inf 0.25  1 0.1\n"
    "11\n"},
   {"LeafFunctionsGiveWhatTheirGeneralTwinsGive",
    LEAF_TWINS LEAF_WALK("l") LEAF_WALK("g") "echo(lWalk()); echo(lWalk() $= gWalk(), gWalk() $= lWalk());",
    "0.37 0 1 0.5! 0! 0 grown past the room of an entry none:0 0x 02 1007 0 30.8;"
    "1.37 0.74 1e+06 0.5! 0! 1 grown past the room of an entry none:1 1x 12 1007 0.371 31.17;"
    "2.37 1.48 2e+06 0.74 0! 2 grown past the room of an entry none:2 2x 22 1007 0.7421 31.54;"
    "3.37 2.22 3e+06 1.11 1 3 grown past the room of an entry none:3 3x 32 1007 1.11321 31.91;\n"
    "11\n"},
   // A leaf redefined between its calls, as a leaf and as no leaf, and put under a package:
   // each call runs the definition of its time.
   {"ALeafRedefinedBetweenItsCalls",
    "$twiceRan = 0; function lTwice(%x) { return %x * 2; }"
    "function redefine() { %r = lTwice(3); eval(\"function lTwice(%x) { return %x * 3; }\"); %r = %r SPC lTwice(3);"
    " eval(\"function lTwice(%x) { $twiceRan++; return %x * 4; }\"); return %r SPC lTwice(3) SPC lTwice(lTwice(1)); }"
    "package LeafOver { function lTwice(%x) { return %x * 10; } };"
    "echo(redefine()); echo(lTwice(5)); activatePackage(LeafOver); echo(lTwice(5)); deactivatePackage(LeafOver);"
    " echo(lTwice(5), \" \", $twiceRan);",
    "6 9 12 16\n20\n50\n20 5\n"},
};

class LeafCallSuite : public SimTest, public ::testing::WithParamInterface<BoundaryCase>
{
protected:
   /// The lines of the log since the count of them was before, with the twins' names made the
   /// leaves' (g to l at the front of each name given).
   static std::vector<std::string> linesSince(size_t before, const std::vector<std::string>& twins)
   {
      std::vector<std::string> lines = logBufferTexts();
      lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(std::min(before, lines.size())));
      for (std::string& line : lines)
         for (const std::string& twin : twins)
            for (size_t at = line.find(twin); at != std::string::npos; at = line.find(twin, at + 1))
               line[at] = 'l';
      return lines;
   }
   static bool hasLine(const std::vector<std::string>& lines, const std::string& part)
   {
      return std::any_of(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(part) != std::string::npos; });
   }
   static bool isLeaf(const char* function)
   {
      const Namespace::Entry* const entry = Namespace::global()->lookup(StringTable->insert(function));
      return entry && entry->mLeaf;
   }
   /// A function body and whether the kind of function a test asks about is made of it.
   struct Shape
   {
      const char* body;
      bool expected;
   };
   /// Defines a function of each body, with arguments %a and %b, under the prefix, and checks
   /// what the question is answers for each.
   template <size_t N> void expectShapes(const char* prefix, const Shape (&shapes)[N], bool (*is)(const char*))
   {
      for (size_t n = 0; n < N; n++)
      {
         const std::string name = prefix + std::to_string(n);
         run("function " + name + "(%a, %b) { " + shapes[n].body + " }");
         EXPECT_EQ(is(name.c_str()), shapes[n].expected) << shapes[n].body;
      }
   }
   static bool isFloatLeaf(const char* function)
   {
      const Namespace::Entry* const entry = Namespace::global()->lookup(StringTable->insert(function));
      return entry && entry->mFloatLeaf;
   }
};
} // namespace

TEST_P(LeafCallSuite, DirectAndCompiledFileGiveTheSameOutput)
{
   const BoundaryCase& c = GetParam();
   EXPECT_EQ(run(c.script), c.expected) << "direct run";
   sOut.clear();
   ASSERT_TRUE(runThroughCompiledFile(c.script, at("leafCall.cs.dso").c_str(), StringTable->insert("leafCall.cs")));
   EXPECT_EQ(sOut, c.expected) << "compiled file";
}

INSTANTIATE_TEST_SUITE_P(Interpreter, LeafCallSuite, ::testing::ValuesIn(kCases), boundaryCaseName);

// What makes a leaf: only its arguments, read and written, constants, arithmetic, texts and
// jumps within its body.
TEST_F(LeafCallSuite, OnlyFunctionsOfTheirArgumentsAloneAreLeaves)
{
   const Shape shapes[] = {
      {"return %a + %b;", true},
      {"if (%a > %b) return %a; return %b @ \"!\";", true},
      {"for (%a = 0; %a < 3; %a++) %b = %b @ %a; return %b;", true},
      {"return %a $= \"x\" ? %b : -%b;", true},
      {"$leafShape = %a; return %b;", false},
      {"return $leafShape + %a;", false},
      {"%c = %a; return %c;", false},
      {"return %a.field;", false},
      {"return %a[1];", false},
      {"return strlen(%a);", false},
      {"return %a.getId();", false},
      {"return new ScriptObject();", false},
      {"return 'tagged';", false},
   };
   expectShapes("leafShape", shapes, isLeaf);
   // A global among the arguments, or one named twice, makes none.
   run("function leafShapeGlobal(%a, $b) { return %a; } function leafShapeTwice(%a, %a) { return %a; }");
   EXPECT_FALSE(isLeaf("leafShapeGlobal"));
   EXPECT_FALSE(isLeaf("leafShapeTwice"));
}

// What makes a float leaf: a leaf whose body only works out floats of its arguments and
// constants, compares them for its jumps, which go forward, and returns one of them, a constant
// text, an argument or nothing, at a return or at the end of a conditional expression.
TEST_F(LeafCallSuite, OnlyLeavesOfFloatsAreFloatLeaves)
{
   run(FLOAT_TWINS("l", "") FLOAT_TWINS("g", " $twin = 1;"));
   for (const char* name : {"Scale", "Clamp", "Max", "Mix", "Div", "Zero", "Steps", "Off", "Pass"})
   {
      EXPECT_TRUE(isFloatLeaf((std::string("l") + name).c_str())) << name;
      EXPECT_FALSE(isFloatLeaf((std::string("g") + name).c_str())) << name;
   }
   const Shape shapes[] = {
      {"return -(%a - %b) / 2;", true},
      {"if (%a) return %b; return 1;", true},
      {"return;", true},
      {"return %a @ %b;", false},
      {"return %a $= %b;", false},
      {"return %a > %b;", false},
      {"return %a % 3;", false},
      {"return %a & 1;", false},
      {"%a = %a * 2; return %a;", false},
      {"for (%a = 0; %a < 3; %a++) %b = %b + 1; return %b;", false},
      {"return %a ? \"yes\" : %b;", true},
      {"return %a < 0 ? \"low\" : %b @ \"!\";", false},
   };
   expectShapes("floatLeafShape", shapes, isFloatLeaf);
}

// Tracing sees a leaf's call as the general call's, and a call too deep for the stack is named
// where it was made: the leaf's frame is pushed and popped as the twin's is.
TEST_F(LeafCallSuite, TracingAndTheDepthLimitSeeALeafAsTheGeneralCall)
{
   run("function lInc(%n) { return %n + 1; } function gInc(%n) { $twin = 1; return %n + 1; }"
       "function lDown(%n) { if (lInc(%n) > 5000) return %n; return lDown(lInc(%n)); }"
       "function gDown(%n) { if (gInc(%n) > 5000) return %n; return gDown(gInc(%n)); }"
       "function lTrace() { return lInc(1.5) @ lInc(lInc(2)); } function gTrace() { return gInc(1.5) @ gInc(gInc(2)); }");
   ASSERT_TRUE(isLeaf("lInc"));
   ASSERT_FALSE(isLeaf("gInc"));
   const U32 frames = gEvalState.stack.size();
   const auto linesOf = [&](const std::string& text) {
      const size_t before = logBufferTexts().size();
      run(text);
      return linesSince(before, {"gInc", "gDown", "gTrace"});
   };
   const std::vector<std::string> leafTrace = linesOf("trace(1); echo(lTrace()); trace(0);");
   EXPECT_EQ(leafTrace, linesOf("trace(1); echo(gTrace()); trace(0);"));
   EXPECT_TRUE(hasLine(leafTrace, "Entering lInc(1.5)"));
   EXPECT_TRUE(hasLine(leafTrace, "Leaving lInc() - return 4"));
   const std::vector<std::string> leafDeep = linesOf("echo(lDown(0));");
   EXPECT_EQ(leafDeep, linesOf("echo(gDown(0));"));
   EXPECT_TRUE(hasLine(leafDeep, "call depth limit reached"));
   EXPECT_EQ(gEvalState.stack.size(), frames);
   EXPECT_EQ(run("echo(lDown(4990), \" \", lInc(lInc(1)));"), "5000 3\n");
}

// The engine's calls of a leaf by name read its result as text, written out, as they read the
// general call's; fewer arguments than declared leave the rest empty.
TEST_F(LeafCallSuite, TheEnginesCallsOfALeafReadItsResultAsText)
{
   run(LEAF_TWINS);
   ASSERT_TRUE(isLeaf("lAdd"));
   for (const char* prefix : {"l", "g"})
   {
      SCOPED_TRACE(prefix);
      const std::string add = std::string(prefix) + "Add", miss = std::string(prefix) + "Miss";
      const std::string grow = std::string(prefix) + "Grow";
      EXPECT_STREQ(Con::executef(3, add.c_str(), "1", "2.5"), "3.5");
      EXPECT_STREQ(Con::executef(3, add.c_str(), "0.37", "1000000"), "1e+06");
      EXPECT_STREQ(Con::executef(2, miss.c_str(), "7"), "none:7");
      EXPECT_STREQ(Con::executef(3, miss.c_str(), "7", "8"), "78");
      EXPECT_STREQ(Con::executef(2, grow.c_str(), "a"), "a grown past the room of an entry");
      Con::NumberCallback callback(miss.c_str());
      EXPECT_STREQ(callback.call(41), "none:41");
      EXPECT_STREQ(callback.call(-3), "none:-3");
   }
}

// The engine's calls of a float leaf, by text and by number, give the texts the general twin's
// give, and leave no script error behind.
TEST_F(LeafCallSuite, TheEnginesCallsOfAFloatLeafGiveTheTwinsTexts)
{
   run(FLOAT_TWINS("l", "") FLOAT_TWINS("g", " $twin = 1;"));
   ASSERT_TRUE(isFloatLeaf("lClamp"));
   struct Call
   {
      const char* name;
      std::vector<const char*> arguments;
   };
   const Call calls[] = {
      {"Clamp", {"0.5", "0", "1"}}, {"Clamp", {"abc", "-1", "1"}},   {"Clamp", {" 12", "0", "1e3"}},
      {"Clamp", {"-0", "-0", "1"}}, {"Clamp", {"1e40", "0", "1e39"}}, {"Clamp", {"7"}},
      {"Max", {"1e+06", "999999.7"}}, {"Max", {"0x10", "3"}},         {"Scale", {"1.000001", "1e6"}},
      {"Zero", {"0", "5"}},           {"Zero", {"2", "3"}},            {"Div", {"1", "0"}},
      {"Steps", {"1.2"}},
   };
   for (const Call& call : calls)
   {
      std::string results[2];
      for (int twin = 0; twin < 2; twin++)
      {
         const std::string name = std::string(twin ? "g" : "l") + call.name;
         const char* argv[4] = {name.c_str(), nullptr, nullptr, nullptr};
         for (size_t i = 0; i < call.arguments.size(); i++)
            argv[i + 1] = call.arguments[i];
         // The current text before the call is what a bare return leaves.
         gStringStack.setStringValue("before");
         const Namespace::Entry* const entry = Namespace::global()->lookup(StringTable->insert(name.c_str()));
         ASSERT_TRUE(entry);
         results[twin] = entry->mCode->execFunction(entry, U32(call.arguments.size() + 1), argv);
         EXPECT_FALSE(Interpreter::lastRunStopped()) << name;
      }
      EXPECT_EQ(results[0], results[1]) << call.name << "(" << call.arguments[0] << ")";
   }
   for (const S32 number : {0, 1, 2, 7, -3, 2147483647})
   {
      Con::NumberCallback leaf("lSteps"), twin("gSteps");
      const std::string text = leaf.call(number);
      EXPECT_EQ(text, twin.call(number)) << number;
   }
}
