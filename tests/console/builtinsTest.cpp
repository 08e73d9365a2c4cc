// The built-in console functions on strings, words, fields and records, the console log,
// variables, packages and calls, each called by name through Con::execute with text arguments.
#include "consoleTestFixture.h"
#include "console/consoleFunctions.h"
#include "console/namespace.h"
#include "console/variableDictionary.h"
#include <initializer_list>

namespace
{
/// Calls the function argv[0] by name; the result copied.
std::string call(std::initializer_list<const char*> args)
{
   // The elements of an initializer list are const, so they are copied to a vector, whose data()
   // is a plain const char** for Con::execute.
   std::vector<const char*> argv(args);
   return Con::execute(S32(argv.size()), argv.data());
}

// One call and the text it must give. args[0] is the function's name and the rest are its
// arguments, with numbers written as text too.
struct Case
{
   std::vector<const char*> args;
   const char* expected;
};

// Runs every row even after a failure, since EXPECT_EQ does not end the test. The label, such as
// [getWord][a b][5], tells which row failed.
void expectCases(const std::vector<Case>& cases)
{
   for (const Case& c : cases)
   {
      // The table is const, so each call gets its own copy of the pointers.
      std::vector<const char*> argv = c.args;
      std::string label;
      for (const char* a : argv)
         label += std::string("[") + a + "]";
      EXPECT_EQ(std::string(Con::execute(S32(argv.size()), argv.data())), c.expected) << label;
   }
}
} // namespace

// Adds nothing to the fixture but a suite name. The exact line counts checked below need the log
// to be empty when a test starts.
class BuiltinsTest : public ConsoleTest
{
};

// Blanks, tabs and newlines all separate words, and each one counts: two blanks in a row enclose
// an empty word, so b is word 2 of three. A separator at the very end opens no further word, so a
// lone blank counts as 1. An index out of range reads as empty text.
TEST_F(BuiltinsTest, WordUnits)
{
   // setWord reaches a missing index by adding blanks: word 3 of a leaves three blanks before x.
   // removeWord takes one separator along with the word, the one before it when the word is last,
   // and changes nothing past the end. Without an end index getWords runs to the end of the text;
   // an end before the start gives nothing.
   expectCases({
      {{"getWord", "a  b", "1"}, ""},
      {{"getWord", "a  b", "2"}, "b"},
      {{"getWord", "a b", "5"}, ""},
      {{"getWord", "a b", "-1"}, ""},
      {{"getWord", "a\tb\nc", "2"}, "c"},
      {{"getWordCount", "a  b"}, "3"},
      {{"getWordCount", "a b "}, "2"},
      {{"getWordCount", ""}, "0"},
      {{"getWordCount", " "}, "1"},
      {{"getWords", "a b c d", "1", "2"}, "b c"},
      {{"getWords", "a b c", "1"}, "b c"},
      {{"getWords", "a b", "5"}, ""},
      {{"getWords", "a b c", "2", "1"}, ""},
      {{"getWords", "a b c ", "1", "9"}, "b c "},
      {{"setWord", "a", "3", "x"}, "a   x"},
      {{"setWord", "a b c", "1", "x"}, "a x c"},
      {{"setWord", "", "0", "x"}, "x"},
      {{"setWord", "a b", "2", "x"}, "a b x"},
      {{"setWord", "a  c", "1", "b"}, "a b c"},
      {{"removeWord", "a b c", "2"}, "a b"},
      {{"removeWord", "a b c", "0"}, "b c"},
      {{"removeWord", "a b c", "1"}, "a c"},
      {{"removeWord", "a", "3"}, "a"},
      {{"removeWord", "a", "0"}, ""},
      {{"firstWord", "one two three"}, "one"},
      {{"firstWord", "one"}, "one"},
      {{"restWords", "one two three"}, "two three"},
      {{"restWords", "one"}, ""},
   });
}

// A blank does not split a field, and neither a blank nor a tab splits a record. Padding uses the
// unit's own separator: setting field 3 of a two-field text leaves an empty field 2. As with
// words, a newline at the end starts no further record.
TEST_F(BuiltinsTest, FieldAndRecordUnits)
{
   expectCases({
      {{"getFields", "a\tb c\td", "1"}, "b c\td"},
      {{"getField", "a\tb c\td", "1"}, "b c"},
      {{"getFieldCount", "a\tb c\td"}, "3"},
      {{"setField", "a\tb", "3", "x"}, "a\tb\t\tx"},
      {{"removeField", "a\tb c\td", "1"}, "a\td"},
      {{"getRecord", "a b\tc\nd", "0"}, "a b\tc"},
      {{"getRecords", "a\nb\nc", "1", "2"}, "b\nc"},
      {{"getRecordCount", "a\nb\n"}, "2"},
      {{"setRecord", "a", "1", "b c"}, "a\nb c"},
      {{"removeRecord", "a\nb", "1"}, "a"},
   });
}

// The strcmp rows want exactly -1, 0 or 1, although the C library function of that name promises
// only the sign.
TEST_F(BuiltinsTest, StringFunctions)
{
   // strpos counts from the beginning of the text even when given a start, so the c found from 3
   // in abcabc is at 5. A start below zero or past the end gives -1, but an empty text is found at
   // the very end. strreplace does not read its own output again: aaa becomes ba. stripColorCodes
   // drops the two bytes of a non-ASCII letter as well as control bytes, and stripTrailingSpaces
   // removes underscores too.
   expectCases({
      {{"strcmp", "a", "b"}, "-1"},
      {{"strcmp", "b", "a"}, "1"},
      {{"strcmp", "a", "A"}, "1"},
      {{"strcmp", "same", "same"}, "0"},
      {{"stricmp", "ABC", "abc"}, "0"},
      {{"strlen", "hello"}, "5"},
      {{"strlen", ""}, "0"},
      {{"strstr", "hello", "ll"}, "2"},
      {{"strstr", "hello", "x"}, "-1"},
      {{"strpos", "abcabc", "c", "3"}, "5"},
      {{"strpos", "abcabc", "c"}, "2"},
      {{"strpos", "abcabc", "c", "-1"}, "-1"},
      {{"strpos", "abc", "c", "99"}, "-1"},
      {{"strpos", "abc", "", "3"}, "3"},
      {{"ltrim", " \t\nx y \n"}, "x y \n"},
      {{"rtrim", " x y \t\n"}, " x y"},
      {{"trim", " \tx y\n "}, "x y"},
      {{"trim", "   "}, ""},
      {{"stripChars", "a-b_c-d", "-_"}, "abcd"},
      {{"stripColorCodes", "\x01red\x0b\x0f \xc3\xa9text"}, "red text"},
      {{"strlwr", "MiXeD 12"}, "mixed 12"},
      {{"strupr", "MiXeD 12"}, "MIXED 12"},
      {{"strchr", "path/to/file", "/x"}, "/to/file"},
      {{"strchr", "path", "/"}, ""},
      {{"strreplace", "aaa", "aa", "b"}, "ba"},
      {{"strreplace", "a.b.c", ".", "::"}, "a::b::c"},
      {{"strreplace", "abc", "", "x"}, "abc"},
      {{"strreplace", "abc", "b", ""}, "ac"},
      {{"getSubStr", "hello", "1", "10"}, "ello"},
      {{"getSubStr", "hello", "1", "3"}, "ell"},
      {{"getSubStr", "hello", "9", "1"}, ""},
      {{"getSubStr", "hello", "5", "1"}, ""},
      {{"stripTrailingSpaces", "name_ _ "}, "name"},
      {{"stripTrailingSpaces", "_ _"}, ""},
   });
}

TEST_F(BuiltinsTest, GetSubStrRefusesNegativeArguments)
{
   EXPECT_EQ(call({"getSubStr", "hello", "-1", "2"}), "");
   const std::vector<std::string> lines = logBufferTexts();
   // ASSERT ends the test on a wrong count, because lines[0] must not be read from an empty list.
   ASSERT_EQ(lines.size(), 1u);
   EXPECT_EQ(lines[0], "getSubStr(...): error, starting position and desired length must be >= 0: (-1, 2)");
}

// A tagged string is the byte 1, the tag's digits, a blank and the text. detag cuts after the
// first blank only, so later blanks stay, and without one it gives nothing. A text that does not
// start with that byte passes through both functions unchanged.
TEST_F(BuiltinsTest, TaggedStrings)
{
   // The literals are split after \x01 because a hex escape takes in every hex digit that follows,
   // here the 12 of the tag.
   expectCases({
      {{"detag", "\x01" "12 text here"}, "text here"},
      {{"detag", "\x01" "12"}, ""},
      {{"detag", "plain text"}, "plain text"},
      {{"getTag", "\x01" "12 text"}, "12"},
      {{"getTag", "\x01" "12"}, "12"},
      {{"getTag", "plain text"}, "plain text"},
   });
}

TEST_F(BuiltinsTest, NextTokenStoresTheTokenAndReturnsTheRest)
{
   // Separators before the token are skipped, and so is the whole run after it: the rest starts at
   // second, not at a comma.
   EXPECT_EQ(call({"NextToken", ",,first,,second,third", "tok", ","}), "second,third");
   EXPECT_EQ(std::string(Con::getVariable("$tok")), "first");
   // The rest is already empty while the token is still good, so a script loop has to use the
   // token before it stops.
   EXPECT_EQ(call({"NextToken", "last", "tok", ","}), "");
   EXPECT_EQ(std::string(Con::getVariable("$tok")), "last");

   // Inside a script function the token is a local of its frame.
   gEvalState.pushFrame(StringTable->insert("builtinsTokenFunction"), Namespace::global());
   EXPECT_EQ(call({"NextToken", "a b", "word", " "}), "b");
   EXPECT_EQ(std::string(Con::getLocalVariable("word")), "a");
   // The locals go with their frame. The check after this shows that no global of the same name
   // was set on the way.
   gEvalState.popFrame();
   EXPECT_EQ(std::string(Con::getVariable("$word")), "");
}

TEST_F(BuiltinsTest, EchoWarnAndErrorJoinTheirArguments)
{
   // The arguments are joined without a separator, and an empty one adds nothing: a, b, empty, c
   // gives abc.
   call({"echo", "a", "b", "", "c"});
   call({"warn", "w", "1"});
   call({"error", "%s%d", "e"});
   ConsoleLogEntry* entries;
   U32 count;
   // The entries are read in place, not copied, so the checks come before unlockLog.
   Con::lockLog(entries, count);
   ASSERT_EQ(count, 3u);
   EXPECT_STREQ(entries[0].text, "abc");
   EXPECT_EQ(entries[0].level, ConsoleLogEntry::Normal);
   EXPECT_STREQ(entries[1].text, "w1");
   EXPECT_EQ(entries[1].level, ConsoleLogEntry::Warning);
   EXPECT_EQ(entries[1].type, ConsoleLogEntry::General);
   // A script's text is printed as it is, never as a format.
   EXPECT_STREQ(entries[2].text, "%s%de");
   EXPECT_EQ(entries[2].level, ConsoleLogEntry::Error);
   Con::unlockLog();
}

TEST_F(BuiltinsTest, ConsoleLogEntries)
{
   Con::printf("first");
   Con::printf("second");
   // lockConsole has not been called, yet after these two calls the log is locked until
   // unlockConsole. A script can thus read by index from a list that does not grow.
   EXPECT_EQ(call({"getNumberOfConsoleEntries"}), "2");
   EXPECT_EQ(call({"getConsoleEntry", "1"}), "second");
   // Locked: nothing printed now reaches the buffer.
   Con::printf("while locked");
   call({"unlockConsole"});
   // Still 2: the line printed under the lock was dropped, not held back for later.
   EXPECT_EQ(call({"getNumberOfConsoleEntries"}), "2");

   // An index equal to the count reports the error and unlocks the buffer, so the error is kept.
   EXPECT_EQ(call({"getConsoleEntry", "2"}), "");
   // Indexes run from 0 to the count less one, so with two entries 2 is the first one refused.
   EXPECT_EQ(logBufferTexts().back(), "Trying to get a console entry beyond the max!");
   EXPECT_EQ(call({"getConsoleEntry", "-1"}), "");

   call({"lockConsole"});
   // Under the lock cls leaves the entries alone, as the check after unlocking shows; the same
   // call without the lock empties the log.
   call({"cls"});
   call({"unlockConsole"});
   EXPECT_FALSE(logBufferTexts().empty());
   call({"cls"});
   EXPECT_TRUE(logBufferTexts().empty());
}

TEST_F(BuiltinsTest, TraceAndLogMode)
{
   call({"trace", "1"});
   EXPECT_TRUE(gEvalState.traceOn);
   call({"trace", "0"});
   EXPECT_FALSE(gEvalState.traceOn);
   const std::vector<std::string> lines = logBufferTexts();
   ASSERT_EQ(lines.size(), 2u);
   EXPECT_EQ(lines[0], "Console trace is on.");
   EXPECT_EQ(lines[1], "Console trace is off.");

   call({"setLogMode", "2"});
   EXPECT_EQ(Con::getLogMode(), 2);
   Con::printf("into the file");
   call({"setLogMode", "0"});
   // The search includes the line end, which the log file writes as \r\n.
   EXPECT_NE(readFile("console.log").find("into the file\r\n"), std::string::npos);
}

TEST_F(BuiltinsTest, BacktraceNamesEveryFrame)
{
   // Frames are listed from the outermost inwards. One in the global namespace shows its bare
   // name, one in another namespace has that name in front.
   gEvalState.pushFrame(StringTable->insert("builtinsOuterFrame"), Namespace::global());
   gEvalState.pushFrame(StringTable->insert("builtinsInnerFrame"), Con::lookupNamespace("BuiltinsPlayer"));
   // A frame with neither name nor namespace still adds its arrow, which is why the expected text
   // ends in one.
   gEvalState.pushFrame(nullptr, nullptr);
   call({"backtrace"});
   // One pop for each push: gEvalState is global, so a frame left behind would still be there for
   // the next test.
   gEvalState.popFrame();
   gEvalState.popFrame();
   gEvalState.popFrame();
   EXPECT_EQ(logBufferTexts().back(), "BackTrace: ->builtinsOuterFrame->BuiltinsPlayer::builtinsInnerFrame->");
}

TEST_F(BuiltinsTest, VariablesFunctionsAndPackages)
{
   Con::setVariable("$builtinValue", "12");
   EXPECT_EQ(call({"getVariable", "$builtinValue"}), "12");
   // The $ may be left out; the same global is found.
   EXPECT_EQ(call({"getVariable", "builtinValue"}), "12");
   EXPECT_EQ(call({"isFunction", "strlen"}), "1");
   EXPECT_EQ(call({"isFunction", "noSuchFunctionHere"}), "0");

   Con::setVariable("$builtinsPref::a", "1");
   Con::setVariable("$builtinsPref::b", "2");
   Con::setVariable("$other", "3");
   call({"deleteVariables", "$builtinsPref::*"});
   EXPECT_EQ(std::string(Con::getVariable("$builtinsPref::a")), "");
   EXPECT_EQ(std::string(Con::getVariable("$builtinsPref::b")), "");
   EXPECT_EQ(std::string(Con::getVariable("$other")), "3");

   // A package layer of the global namespace holding its own strlen.
   Namespace* layer = Namespace::find(nullptr, StringTable->insert("BuiltinsTestPackage"));
   // The lambda captures nothing, so it converts to a plain function pointer, and its S32 result
   // reaches the caller as text. Both argument limits are 2 because the function's own name counts
   // as one.
   layer->addCommand(StringTable->insert("strlen"), [](SimObject*, S32, const char**) -> S32 { return 99; }, "", 2,
                     2);
   EXPECT_EQ(call({"isPackage", "BuiltinsTestPackage"}), "1");
   EXPECT_EQ(call({"isPackage", "NoSuchPackage"}), "0");
   call({"activatePackage", "BuiltinsTestPackage"});
   EXPECT_EQ(call({"strlen", "abc"}), "99");
   // Ending the package uncovers the built-in strlen again. Left active, it would go on answering
   // 99 to later calls.
   call({"deactivatePackage", "BuiltinsTestPackage"});
   EXPECT_EQ(call({"strlen", "abc"}), "3");
}

TEST_F(BuiltinsTest, CallByName)
{
   // The name after call becomes the function and what follows moves up one place, so strlen sees
   // abcd as its first argument.
   EXPECT_EQ(call({"call", "strlen", "abcd"}), "4");
   EXPECT_EQ(call({"call", "getWord", "a b", "1"}), "b");
   EXPECT_EQ(call({"call", "noSuchFunctionHere"}), "");
   // The message names the function that was looked for, not call itself.
   EXPECT_EQ(logBufferTexts().back(), "noSuchFunctionHere: Unknown command.");
}

TEST_F(BuiltinsTest, GenerateKeyGivesOneLetterOrDigit)
{
   // The key is random, so 300 draws are made for each kind to turn up. If all 62 characters were
   // equally likely, the chance of seeing no digit would be (52/62)^300, about 1 in 10^23.
   bool sawDigit = false, sawLower = false, sawUpper = false;
   for (int i = 0; i < 300; i++)
   {
      const std::string key = call({"generateKey"});
      ASSERT_EQ(key.size(), 1u);
      const char c = key[0];
      // The cast is needed because the character tests are undefined for negative values, which a
      // plain char can hold.
      ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << int(c);
      sawDigit |= std::isdigit(static_cast<unsigned char>(c)) != 0;
      sawLower |= std::islower(static_cast<unsigned char>(c)) != 0;
      sawUpper |= std::isupper(static_cast<unsigned char>(c)) != 0;
   }
   EXPECT_TRUE(sawDigit && sawLower && sawUpper);
}

