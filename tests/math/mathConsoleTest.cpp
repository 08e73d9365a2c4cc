// The math library as script sees it: the math console types on bound variables and the math
// functions called through the interpreter.
#include "../console/consoleTestFixture.h"
#include "console/consoleTypes.h"
#include "math/mathInit.h"
#include "math/mathTypes.h"
#include "platform/platform.h"
#include "platform/platformProcessor.h"
#include <initializer_list>
#include <string>

namespace
{
// Some tests overwrite the process-wide processor record and the installed math extensions, so the
// fixture puts both back after every test.
class MathConsoleTest : public ConsoleTest
{
protected:
   void TearDown() override
   {
      // The record goes back before Math::init, since the extensions that get installed depend on
      // the processor's properties. The console is shut down last.
      Platform::gProcessorInfo = mSavedProcessor;
      Math::init(0);
      ConsoleTest::TearDown();
   }

   /// The value of one script expression, through a global.
   static std::string eval(const std::string& expression)
   {
      // Assigning to a global turns an expression's value into text that C++ can read. It is
      // returned as a std::string, a copy that the next call cannot change.
      Con::evaluate(("$MathConsoleTest::r = " + expression + ";").c_str());
      return Con::getVariable("$MathConsoleTest::r");
   }

   // The result is compared as exact text, so number formatting is under test as well as the
   // value.
   struct Case
   {
      const char* expression;
      const char* result;
   };

   /// Each expression's value against the expected text.
   static void expectResults(std::initializer_list<Case> cases)
   {
      for (const Case& c : cases)
         EXPECT_EQ(eval(c.expression), c.result) << c.expression;
   }

   /// The log lines printed while a script line runs.
   std::vector<std::string> linesOf(const char* script)
   {
      // The count taken beforehand marks where the new lines start. This relies on the script not
      // clearing the log, which would leave fewer lines than the mark.
      const size_t before = logBufferTexts().size();
      Con::evaluate(script);
      std::vector<std::string> lines = logBufferTexts();
      return std::vector<std::string>(lines.begin() + before, lines.end());
   }

   // Initialised when the test object is built, so it holds the real record before a test body
   // changes it.
   ProcessorInfo mSavedProcessor = Platform::gProcessorInfo;
};
} // namespace

// The last column is the storage size in bytes. Position and rotation both have 64, a whole matrix
// of 16 F32, though their text covers just a part of it.
TEST_F(MathConsoleTest, MathTypesFollowTheCoreTypesInListOrder)
{
   const ConsoleTypeRow rows[] = {
      {TypePoint2I, "TypePoint2I", "Point2I", 8},       {TypePoint2F, "TypePoint2F", "Point2F", 8},
      {TypePoint3F, "TypePoint3F", "Point3F", 12},      {TypePoint4F, "TypePoint4F", "Point4F", 16},
      {TypeRectI, "TypeRectI", "RectI", 16},            {TypeRectF, "TypeRectF", "RectF", 16},
      {TypeMatrixPosition, "TypeMatrixPosition", "MatrixPosition", 64},
      {TypeMatrixRotation, "TypeMatrixRotation", "MatrixRotation", 64},
      {TypeBox3F, "TypeBox3F", "Box3F", 24},
   };
   // The math types are numbered after the core ones, of which TypeColorI is one.
   EXPECT_GT(TypePoint2I, TypeColorI);
   expectConsoleTypes(rows, S32(sizeof(rows) / sizeof(rows[0])), TypePoint2I);
}

TEST_F(MathConsoleTest, BoundMathVariablesReadAndWriteTheirRecords)
{
   Point3F point(0.0f, 0.0f, 0.0f);
   MatrixF transform(true);
   Box3F box(Point3F(0, 0, 0), Point3F(1, 1, 1));
   // The variables are bound to the locals above, so a script assignment is parsed straight into
   // the C++ value.
   ASSERT_TRUE(Con::addVariable("MathConsoleTest::point", TypePoint3F, &point));
   ASSERT_TRUE(Con::addVariable("MathConsoleTest::position", TypeMatrixPosition, &transform));
   ASSERT_TRUE(Con::addVariable("MathConsoleTest::rotation", TypeMatrixRotation, &transform));
   ASSERT_TRUE(Con::addVariable("MathConsoleTest::box", TypeBox3F, &box));

   Con::evaluate("$MathConsoleTest::point = \"1 2.5 -3\";");
   EXPECT_EQ(point, Point3F(1.0f, 2.5f, -3.0f));
   EXPECT_STREQ(Con::getVariable("$MathConsoleTest::point"), "1 2.5 -3");

   // Position and rotation share one matrix; each writes only its own elements.
   Con::evaluate("$MathConsoleTest::position = \"1 2 3\"; $MathConsoleTest::rotation = \"0 0 1 90\";");
   EXPECT_STREQ(Con::getVariable("$MathConsoleTest::position"), "1 2 3");
   EXPECT_STREQ(Con::getVariable("$MathConsoleTest::rotation"), "0 0 1 90");
   // The rotation text is in degrees: 90 about z puts sin 90 = 1 into row 0, column 1.
   EXPECT_NEAR(transform[1], 1.0f, 1e-6f);

   Con::evaluate("$MathConsoleTest::box = \"-1 -2 -3 4 5 6\";");
   EXPECT_STREQ(Con::getVariable("$MathConsoleTest::box"), "-1 -2 -3 4 5 6");
}

// Edge cases sit among the plain sums: normalising a zero vector yields zeros instead of dividing
// by its length, and VectorLen("3 4") reads the absent z as 0, giving 5.
TEST_F(MathConsoleTest, VectorFunctionsThroughTheInterpreter)
{
   expectResults({
      {"VectorAdd(\"1 2 3\", \"1 1 1\")", "2 3 4"},
      {"VectorSub(\"1 2 3\", \"1 1 1\")", "0 1 2"},
      {"VectorScale(\"1 2 3\", 2)", "2 4 6"},
      {"VectorNormalize(\"0 0 0\")", "0 0 0"},
      {"VectorNormalize(\"0 3 4\")", "0 0.6 0.8"},
      {"VectorDot(\"1 2 3\", \"4 5 6\")", "32"},
      {"VectorCross(\"1 0 0\", \"0 1 0\")", "0 0 1"},
      {"VectorDist(\"1 1 1\", \"1 4 5\")", "5"},
      {"VectorLen(\"3 4\")", "5"},
      {"VectorOrthoBasis(\"0 0 1 0\")", "1 0 0 0 1 0 0 0 1"},
      {"getBoxCenter(\"0 0 0 2 4 6\")", "1 2 3"},
   });
}

// MatrixCreate takes its angle in degrees but the transform text carries radians, so 180 comes
// back as 3.14159. MatrixMultiply reads radians and normalises the axis: "0 0 2 1" returns as "0 0
// 1 1". The point function adds the translation, the vector function does not.
TEST_F(MathConsoleTest, MatrixFunctionsThroughTheInterpreter)
{
   expectResults({
      {"MatrixCreate(\"1 2 3\", \"0 0 1 180\")", "1 2 3 0 0 1 3.14159"},
      // The inverse rotation of the Euler angles; the zero axis component keeps its sign.
      {"MatrixCreateFromEuler(\"0 0 1\")", "0 0 0 0 -0 -1 1"},
      {"MatrixMultiply(\"1 2 3 0 0 2 1\", \"0 0 0 1 0 0 0\")", "1 2 3 0 0 1 1"},
      {"MatrixMulPoint(\"1 2 3 0 0 1 0\", \"1 1 1\")", "2 3 4"},
      {"MatrixMulVector(\"1 2 3 0 0 1 0\", \"1 1 1\")", "1 1 1"},
   });
}

TEST_F(MathConsoleTest, WrongArgumentCountsYieldEmptyWithTheUsageWarning)
{
   EXPECT_EQ(eval("VectorAdd(\"1 2 3\")"), "");
   const std::vector<std::string> lines = logBufferTexts();
   // Guards the index below, which would wrap around with fewer than two lines.
   ASSERT_GE(lines.size(), 2u);
   // The warning is the last line but one, as the refused call logs one more line after it.
   EXPECT_NE(lines[lines.size() - 2].find("::VectorAdd - wrong number of arguments."), std::string::npos);
}

// The seed that script reads back is the generator's current state, so a single draw moves it from
// 5 to 5 * 16807 = 84035.
TEST_F(MathConsoleTest, RandomFunctionsFollowTheSeed)
{
   Con::evaluate("setRandomSeed(5);");
   EXPECT_EQ(eval("getRandomSeed()"), "5");
   const F32 draw = Platform::atof(eval("getRandom()").c_str());
   EXPECT_GE(draw, 0.0f);
   // The upper bound is inclusive, because the largest draws round up to 1.0 in F32.
   EXPECT_LE(draw, 1.0f);
   EXPECT_EQ(eval("getRandomSeed()"), "84035");
   EXPECT_EQ(eval("getRandom(0)"), "0");
   for (int i = 0; i < 20; i++)
   {
      // The bounds may come in either order; 3, 1 draws from 1 to 3.
      const S32 value = Platform::atoi(eval("getRandom(3, 1)").c_str());
      EXPECT_GE(value, 1);
      EXPECT_LE(value, 3);
   }
   // The widest ranges divide by nothing.
   EXPECT_FALSE(eval("getRandom(-2147483648, 2147483647)").empty());
   // The value itself is random, so the check asks just for some answer.
   EXPECT_FALSE(eval("getRandom(-1)").empty());
}

// Solver results start with the root count, then the roots; without real roots the fields are
// still there as zeros, "0 0 0". mFloatLength stops at nine decimals even when asked for 12. A
// half rounds up, NaN floors to 0, and mAtan takes y before x: (1, 0) is a quarter turn, where the
// swapped order would give 0.
TEST_F(MathConsoleTest, SolversAndScalarsThroughTheInterpreter)
{
   expectResults({
      {"mSolveQuadratic(1, -2, -3)", "2 -1 3"},
      {"mSolveQuadratic(1, 0, 1)", "0 0 0"},
      {"mSolveCubic(1, -6, 11, -6)", "3 1 2 3"},
      {"mSolveQuartic(1, -11, 41, -61, 30)", "4 1 2 3 5"},
      {"mFloatLength(3.14159, 2)", "3.14"},
      {"mFloatLength(2.5, 12)", "2.500000000"},
      {"mFloor(-1.5)", "-2"},
      {"mCeil(1.2)", "2"},
      {"mRoundToNearest(2.5)", "3"},
      {"mFloor(\"nan\")", "0"},
      {"mAbs(-4)", "4"},
      {"mSqrt(16)", "4"},
      {"mPow(2, 10)", "1024"},
      {"mLog(1)", "0"},
      {"mSin(0)", "0"},
      {"mCos(0)", "1"},
      {"mAtan(1, 0)", "1.5708"},
      {"mRadToDeg(3.1415927)", "180"},
      {"mDegToRad(180)", "3.14159"},
   });
}

// Made-up values keep the test independent of the machine it runs on. The name goes through the
// string table, which keeps the text alive while the record points at it.
TEST_F(MathConsoleTest, ProcessorQueries)
{
   Platform::gProcessorInfo.name = StringTable->insert("Test Processor");
   Platform::gProcessorInfo.mhz = 1500;
   EXPECT_EQ(eval("getProcessorName()"), "Test Processor");
   EXPECT_EQ(eval("getProcessorSpeed()"), "1500");
}

TEST_F(MathConsoleTest, MathInitMessages)
{
   // Sets the features by hand, so the expected lines do not depend on the real processor.
   Platform::gProcessorInfo.properties = CPU_PROP_C | CPU_PROP_FPU | CPU_PROP_MMX | CPU_PROP_SSE;

   // DETECT brings in everything the processor offers; naming C and SSE as well does not list them
   // twice.
   EXPECT_EQ(linesOf("mathInit(\"C\", \"DETECT\", \"SSE\");"),
             (std::vector<std::string>{"Math Init:", "   Installing Standard C extensions",
                                       "   Installing Assembly extensions", "   Installing FPU extensions",
                                       "   Installing MMX extensions", "   Installing SSE extensions", " "}));
   // Names match in any letter case. The Standard C and Assembly lines appear although neither was
   // asked for.
   EXPECT_EQ(linesOf("mathInit(\"sse\");"),
             (std::vector<std::string>{"Math Init:", "   Installing Standard C extensions",
                                       "   Installing Assembly extensions", "   Installing SSE extensions", " "}));
   // Unknown names are reported before the header, and the installation then goes on without them.
   EXPECT_EQ(linesOf("mathInit(\"Altivec\", \"Neon\");"),
             (std::vector<std::string>{"Error: MathInit(): ignoring unknown math extension 'Altivec'",
                                       "Error: MathInit(): ignoring unknown math extension 'Neon'", "Math Init:",
                                       "   Installing Standard C extensions", "   Installing Assembly extensions",
                                       " "}));

   // A kernel set the processor lacks cannot be forced.
   Platform::gProcessorInfo.properties = CPU_PROP_C | CPU_PROP_FPU;
   // SSE is left out without an error line, and FPU, though present, is not listed because nobody
   // asked for it.
   EXPECT_EQ(linesOf("mathInit(\"SSE\");"),
             (std::vector<std::string>{"Math Init:", "   Installing Standard C extensions",
                                       "   Installing Assembly extensions", " "}));
}
