// Completion of names in an input line: variables, global functions and an object's methods,
// cycling forwards and backwards on repeated calls, the cursor and the length limit; the system
// console's tab keys; and code blocks released by the console's shut-down.
#include "simTestFixture.h"
#include "console/codeBlock.h"
#include "platform/systemConsole.h"
#include <fcntl.h>

namespace
{
class TabCompleteTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      run("$tabc::b = 1; $Tabc::a = 2; $tabc::C = 3;"
          "function tabcAlpha() {} function tabcBeta() {} function TabcGamma() {}"
          "function TabcClass::tabcMethodB(%this) {} function TabcClass::tabcMethodA(%this) {}"
          "new ScriptObject(TabcObj) { class = TabcClass; };");
   }
   void TearDown() override
   {
      run("TabcObj.delete();");
      SimTest::TearDown();
   }
};

/// One key press: the line and cursor before it (empty line: go on from the last result),
/// and the line and cursor after it.
struct Press
{
   const char* typed;
   S32 cursor;
   U32 maxLength;
   bool forward;
   const char* expected;
   S32 expectedCursor;
};
} // namespace

TEST_F(TabCompleteTest, CompletesVariablesFunctionsAndMethods)
{
   const Press presses[] = {
      // Variables, forwards to the last and staying there, without case.
      {"$tabc", 5, 100, true, "$Tabc::a", 8},
      {nullptr, 0, 100, true, "$tabc::b", 8},
      {nullptr, 0, 100, true, "$tabc::C", 8},
      {nullptr, 0, 100, true, "$tabc::C", 8},
      {nullptr, 0, 100, false, "$tabc::b", 8},
      // Backwards from the bare base: the greatest name first.
      {"$TABC", 5, 100, false, "$tabc::C", 8},
      {nullptr, 0, 100, false, "$tabc::b", 8},
      // Global functions after '('.
      {"echo(tabc", 9, 100, true, "echo(tabcAlpha", 14},
      {nullptr, 0, 100, true, "echo(tabcBeta", 13},
      {nullptr, 0, 100, true, "echo(TabcGamma", 14},
      {nullptr, 0, 100, false, "echo(tabcBeta", 13},
      // The text after the cursor is dropped.
      {"tabcB xyz", 5, 100, true, "tabcBeta", 8},
      // Methods of a named object, through its class namespace.
      {"x TabcObj.tabcm", 15, 100, true, "x TabcObj.tabcMethodA", 21},
      {nullptr, 0, 100, true, "x TabcObj.tabcMethodB", 21},
      {"TabcObj.TABCMETHOD", 18, 100, false, "TabcObj.tabcMethodB", 19},
      // The completed name is cut to the maximum length.
      {"tabcA", 5, 7, true, "tabcAlp", 7},
      // Nothing to complete: the line and the cursor stay.
      {"zzzTabc", 7, 100, true, "zzzTabc", 7},
      {"NoSuchTabcObj.get", 17, 100, true, "NoSuchTabcObj.get", 17},
      {"x .tabc", 7, 100, true, "x .tabc", 7},
      {"", 0, 100, true, "", 0},
   };
   char line[4096] = {};
   S32 cursor = 0;
   for (const Press& press : presses)
   {
      SCOPED_TRACE(press.expected);
      if (press.typed)
      {
         std::snprintf(line, sizeof(line), "%s", press.typed);
         cursor = press.cursor;
      }
      cursor = Con::tabComplete(line, U32(cursor), press.maxLength, press.forward);
      EXPECT_STREQ(line, press.expected);
      EXPECT_EQ(cursor, press.expectedCursor);
   }
}

TEST_F(TabCompleteTest, DeletedObjectEndsMethodCompletion)
{
   char line[64] = "TabcObj.tabcMethod";
   EXPECT_EQ(Con::tabComplete(line, 18, 64, true), 19);
   EXPECT_STREQ(line, "TabcObj.tabcMethodA");
   run("TabcObj.delete();");
   // The same line continues the cycle, now over the global functions: none match.
   EXPECT_EQ(Con::tabComplete(line, 19, 64, true), 19);
   EXPECT_STREQ(line, "TabcObj.tabcMethodA");
   run("new ScriptObject(TabcObj) { class = TabcClass; };");
}

TEST_F(TabCompleteTest, SystemConsoleCompletesOnTabAndShiftTab)
{
   int out[2];
   ASSERT_EQ(pipe(out), 0);
   fcntl(out[0], F_SETFL, O_NONBLOCK);
   WinConsole console(-1, out[1]);
   for (char c : std::string("tabc"))
      console.handleKey(U8(c));
   console.handleKey('\t');
   EXPECT_STREQ(console.getInputLine(), "tabcAlpha");
   console.handleKey('\t');
   EXPECT_STREQ(console.getInputLine(), "tabcBeta");
   console.handleKey(WinConsole::KeyShiftTab);
   EXPECT_STREQ(console.getInputLine(), "tabcAlpha");
   // The completed line is typed on and entered like any other.
   console.handleKey('(');
   EXPECT_STREQ(console.getInputLine(), "tabcAlpha(");
   close(out[0]);
   close(out[1]);
}

TEST_F(TabCompleteTest, ShutdownFreesCodeBlocksHeldByFunctions)
{
   const StringTableEntry file = StringTable->insert("tabcShutdown.cs");
   Con::evaluate("function tabcHeld() { return 7; }", false, file);
   ASSERT_NE(CodeBlock::find(file), nullptr);
   EXPECT_EQ(eval("tabcHeld()"), "7");

   Con::shutdown();
   EXPECT_EQ(CodeBlock::find(file), nullptr);
   Namespace::Entry* entry = Namespace::global()->lookup(StringTable->insert("tabcHeld"));
   ASSERT_NE(entry, nullptr);
   EXPECT_EQ(entry->mCode, nullptr);
   Con::init();
   // The function is still known but has no code left to run.
   EXPECT_EQ(eval("tabcHeld()"), "");
}
