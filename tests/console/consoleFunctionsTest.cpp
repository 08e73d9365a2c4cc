// Registration of console functions and methods, the argument-count check, the result texts of
// the five callback kinds and the function form of Con::execute.
#include "consoleTestFixture.h"
#include "console/consoleFunctions.h"
#include "console/namespace.h"
#include "console/variableDictionary.h"
#include <cmath>
#include <limits>

namespace
{
int gCallbackRuns = 0;
std::string gSeenArguments;

std::string joinArguments(S32 argc, const char** argv)
{
   std::string text;
   for (S32 i = 0; i < argc; i++)
      text += std::string(i ? "|" : "") + argv[i];
   return text;
}
} // namespace

ConsoleFunction(regTestArgs, const char*, 2, 4)
{
   gCallbackRuns++;
   gSeenArguments = joinArguments(argc, argv);
   return argv[1];
}

ConsoleFunction(regTestInt, S32, 2, 2)
{
   return std::atoi(argv[1]);
}

ConsoleFunction(regTestFloat, F32, 2, 2)
{
   const std::string value = argv[1];
   if (value == "inf")
      return std::numeric_limits<F32>::infinity();
   if (value == "-inf")
      return -std::numeric_limits<F32>::infinity();
   return F32(std::atof(argv[1]));
}

ConsoleFunction(regTestBool, bool, 2, 2)
{
   return std::atoi(argv[1]) != 0;
}

ConsoleFunction(regTestVoid, void, 1, 0)
{
   gCallbackRuns++;
}

ConsoleFunction(regTestNull, const char*, 1, 1)
{
   return nullptr;
}

// Two records of one name: the list runs from the last constructed, so the first one defined
// is entered last and stays.
ConsoleFunction(regTestTwice, S32, 1, 1)
{
   return 1;
}

static S32 regTestTwiceSecond(SimObject*, S32, const char**)
{
   return 2;
}
static ConsoleFunctionRegistration gRegTestTwiceSecond(nullptr, "regTestTwice", regTestTwiceSecond, "", 1, 1);

// A method record: entered in the namespace of its class name.
static const char* regTestMethod(SimObject*, S32 argc, const char** argv)
{
   return argc > 2 ? argv[2] : "none";
}
static ConsoleFunctionRegistration gRegTestMethod("RegTestClass", "describe", regTestMethod, "", 2, 3);

class ConsoleFunctionsTest : public ConsoleTest
{
protected:
   void SetUp() override
   {
      ConsoleTest::SetUp();
      gCallbackRuns = 0;
      gSeenArguments.clear();
   }

   struct Line
   {
      S32 level;
      S32 type;
      std::string text;
   };

   static std::vector<Line> logLines()
   {
      ConsoleLogEntry* entries;
      U32 count;
      Con::lockLog(entries, count);
      std::vector<Line> lines;
      for (U32 i = 0; i < count; i++)
         lines.push_back({entries[i].level, entries[i].type, entries[i].text});
      Con::unlockLog();
      return lines;
   }
};

TEST_F(ConsoleFunctionsTest, ResultsBecomeTextByKind)
{
   struct Case
   {
      const char* function;
      const char* argument;
      const char* expected;
   } cases[] = {
      {"regTestInt", "42", "42"},
      {"regTestInt", "-7", "-7"},
      {"regTestFloat", "0.5", "0.5"},
      {"regTestFloat", "1e20", "1e+20"},
      {"regTestFloat", "3", "3"},
      {"regTestFloat", "inf", "inf"},
      {"regTestFloat", "-inf", "-inf"},
      {"regTestBool", "5", "1"},
      {"regTestBool", "0", "0"},
      {"regTestArgs", "text", "text"},
   };
   for (const Case& c : cases)
      EXPECT_STREQ(Con::executef(2, c.function, c.argument), c.expected) << c.function << " " << c.argument;

   gCallbackRuns = 0;
   EXPECT_STREQ(Con::executef(1, "regTestVoid"), "");
   EXPECT_EQ(gCallbackRuns, 1);
   EXPECT_STREQ(Con::executef(1, "regTestNull"), "");
}

TEST_F(ConsoleFunctionsTest, ArgumentsArriveAsTextsWithTheName)
{
   Con::executef(4, "regTestArgs", "a", "", "c d");
   EXPECT_EQ(gSeenArguments, "regTestArgs|a||c d");
   // Names are interned without case.
   Con::executef(2, "REGTESTARGS", "x");
   EXPECT_EQ(gSeenArguments, "REGTESTARGS|x");
}

TEST_F(ConsoleFunctionsTest, WrongArgumentCountWarnsAndNeverCalls)
{
   EXPECT_STREQ(Con::executef(1, "regTestArgs"), "");
   EXPECT_STREQ(Con::executef(5, "regTestArgs", "1", "2", "3", "4"), "");
   EXPECT_EQ(gCallbackRuns, 0);

   const std::vector<Line> lines = logLines();
   ASSERT_EQ(lines.size(), 4u);
   for (const Line& line : lines)
   {
      EXPECT_EQ(line.level, ConsoleLogEntry::Warning);
      EXPECT_EQ(line.type, ConsoleLogEntry::Script);
   }
   EXPECT_EQ(lines[0].text, "::regTestArgs - wrong number of arguments.");
   EXPECT_EQ(lines[1].text, "usage: ");

   // No maximum: any count from the minimum on is accepted.
   const char* many[30];
   many[0] = "regTestVoid";
   for (int i = 1; i < 30; i++)
      many[i] = "x";
   Con::execute(30, many);
   EXPECT_EQ(gCallbackRuns, 1);
}

TEST_F(ConsoleFunctionsTest, UnknownFunctionWarnsAndYieldsEmptyText)
{
   EXPECT_STREQ(Con::executef(2, "noSuchFunctionAnywhere", "1"), "");
   const std::vector<Line> lines = logLines();
   ASSERT_EQ(lines.size(), 1u);
   EXPECT_EQ(lines[0].text, "noSuchFunctionAnywhere: Unknown command.");
   EXPECT_EQ(lines[0].level, ConsoleLogEntry::Warning);
   EXPECT_EQ(lines[0].type, ConsoleLogEntry::Script);
}

TEST_F(ConsoleFunctionsTest, LaterRegistrationReplacesEarlier)
{
   EXPECT_STREQ(Con::executef(1, "regTestTwice"), "1");
   Con::addCommand(nullptr, "regTestTwice", regTestTwiceSecond, "", 1, 1);
   EXPECT_STREQ(Con::executef(1, "regTestTwice"), "2");
   // Registration is repeatable: starting the console again restores the records.
   Con::init();
   EXPECT_STREQ(Con::executef(1, "regTestTwice"), "1");
   EXPECT_TRUE(Con::isFunction("regTestInt"));
}

TEST_F(ConsoleFunctionsTest, MethodRecordsEnterTheirClassNamespace)
{
   EXPECT_FALSE(Con::isFunction("describe"));
   Namespace* ns = Con::lookupNamespace("RegTestClass");
   Namespace::Entry* entry = ns->lookup(StringTable->insert("describe"));
   ASSERT_NE(entry, nullptr);

   const char* argv[] = {"describe", "8195", "detail"};
   EXPECT_STREQ(entry->execute(3, argv, &gEvalState), "detail");
   EXPECT_STREQ(entry->execute(1, argv, &gEvalState), "");
   const std::vector<Line> lines = logLines();
   ASSERT_EQ(lines.size(), 2u);
   EXPECT_EQ(lines[0].text, "RegTestClass::describe - wrong number of arguments.");
}

TEST_F(ConsoleFunctionsTest, ExecutefRefusesTooManyArguments)
{
   EXPECT_STREQ(Con::executef(0), "");
   EXPECT_STREQ(Con::executef(129, "regTestVoid"), "");
   // A count past the texts given is refused; one short of them passes only those it counts.
   EXPECT_STREQ(Con::executef(3, "regTestVoid", "a"), "");
   EXPECT_EQ(gCallbackRuns, 0);
   Con::executef(2, "regTestArgs", "a", "b");
   EXPECT_EQ(gSeenArguments, "regTestArgs|a");
}
