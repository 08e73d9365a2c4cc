/*
 * Sends console text to its outputs and compares what arrives: consumers get the raw message, the
 * log buffer gets it split into lines with tabs shown as carets, and console.log gets such lines
 * ended by \r\n below a dated header. Log modes steer the file tests: 1 appends, 2 keeps the file
 * open, and adding 4 also writes the lines buffered before logging began. The consumer callbacks
 * collect into vectors at file level, which ConsumerTest clears before each of its tests because
 * they outlive the fixture. console.log is opened by relative name, so the tests depend on the
 * temporary working directory that ConsoleTest::SetUp enters.
 */
#include "consoleTestFixture.h"
#include "console/variableDictionary.h"

#include <cstdio>
#include <ctime>
#include <csignal>
#include <sys/wait.h>

namespace
{
// The std::string member copies the text, so a record does not depend on how long the console
// keeps the pointer it passed.
struct Received
{
   S32 level;
   std::string text;
};
// A consumer receives just a level and a text, with no user pointer, so the callbacks have to
// store their results in file-level variables.
std::vector<Received> gFirst;
std::vector<Received> gSecond;
// Shows how calls to the two consumers interleave, which the separate vectors cannot tell.
std::vector<std::string> gOrder;

void firstConsumer(S32 level, const char* text)
{
   gFirst.push_back({level, text});
   gOrder.push_back("first");
}

void secondConsumer(S32 level, const char* text)
{
   gSecond.push_back({level, text});
   gOrder.push_back("second");
}

struct ConsumerTest : ConsoleTest
{
   void SetUp() override
   {
      ConsoleTest::SetUp();
      gFirst.clear();
      gSecond.clear();
      gOrder.clear();
   }
   void TearDown() override
   {
      Con::removeConsumer(firstConsumer);
      // One call removes one registration, and a test may add secondConsumer twice, hence the
      // second call. Tests that never added it rely on removing an absent consumer being harmless.
      // A registration left behind would keep filling the vectors during later tests of the same
      // process.
      Con::removeConsumer(secondConsumer);
      Con::removeConsumer(secondConsumer);
      ConsoleTest::TearDown();
   }
};

/// Splits console.log into its header line and the rest; checks the header's exact form and
/// that its date is today's.
std::string bodyAfterHeader(const std::string& file)
{
   const size_t end = file.find("\r\n");
   EXPECT_NE(end, std::string::npos);
   const std::string header = file.substr(0, end + 2);
   int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
   // The count of six covers the conversions alone: sscanf would also accept 9:5:3 for 09:05:03
   // and would not report a wrong ending. Rebuilding the header from the parsed numbers and
   // comparing whole strings catches both, including the \r\n.
   EXPECT_EQ(std::sscanf(header.c_str(), "//-------------------------- %d/%d/%d -- %d:%d:%d -----",
                         &month, &day, &year, &hour, &minute, &second),
             6)
      << header;
   char rebuilt[128];
   std::snprintf(rebuilt, sizeof(rebuilt), "//-------------------------- %d/%d/%d -- %02d:%02d:%02d -----\r\n",
                 month, day, year, hour, minute, second);
   EXPECT_EQ(header, rebuilt);
   const std::time_t now = std::time(nullptr);
   const std::tm* local = std::localtime(&now);
   // tm_mon counts from 0 and tm_year from 1900, so March 2024 is held as 2 and 124.
   EXPECT_EQ(month, local->tm_mon + 1);
   EXPECT_EQ(year, local->tm_year + 1900);
   return file.substr(end + 2);
}
} // namespace

TEST_F(ConsumerTest, ConsumersGetWholeTextInOrderAndRemovalKeepsOrder)
{
   // The same function may be registered more than once and is then called once per registration,
   // in the order of the addConsumer calls.
   Con::addConsumer(secondConsumer);
   Con::addConsumer(firstConsumer);
   Con::addConsumer(secondConsumer);
   Con::warnf("a\tb\nc\n");
   ASSERT_EQ(gOrder, (std::vector<std::string>{"second", "first", "second"}));
   // One call brings the whole message with its tab and line breaks untouched, unlike the log
   // buffer, which splits it.
   EXPECT_EQ(gFirst[0].text, "a\tb\nc\n");
   EXPECT_EQ(gFirst[0].level, ConsoleLogEntry::Warning);

   gOrder.clear();
   Con::removeConsumer(secondConsumer); // the first of the two goes
   Con::errorf(ConsoleLogEntry::Script, "x");
   // From second, first, second the earliest match is removed, leaving first, second. Removing the
   // last match would have left second, first.
   EXPECT_EQ(gOrder, (std::vector<std::string>{"first", "second"}));
   EXPECT_EQ(gSecond.back().level, ConsoleLogEntry::Error);
}

TEST_F(ConsoleTest, LogBufferTakesLinesWithTabsShownAsCarets)
{
   Con::warnf(ConsoleLogEntry::Script, "a\tb\nc\n");
   ConsoleLogEntry* entries;
   U32 count;
   Con::lockLog(entries, count);
   // The line break at the end opens one more, empty line, so "a\tb\nc\n" makes three entries, and
   // all of them carry the level and type of the call.
   ASSERT_EQ(count, 3u);
   EXPECT_STREQ(entries[0].text, "a^b");
   EXPECT_STREQ(entries[1].text, "c");
   EXPECT_STREQ(entries[2].text, "");
   for (U32 i = 0; i < count; i++)
   {
      EXPECT_EQ(entries[i].level, ConsoleLogEntry::Warning);
      EXPECT_EQ(entries[i].type, ConsoleLogEntry::Script);
   }
   EXPECT_FALSE(Con::clearLogBuffer()); // refused while locked
   Con::unlockLog();
   EXPECT_TRUE(Con::clearLogBuffer());
   EXPECT_TRUE(logBufferTexts().empty());
}

TEST_F(ConsumerTest, TextIsCutAt4096BytesIncludingTraceIndent)
{
   Con::addConsumer(firstConsumer);
   const std::string longText(5000, 'x');
   Con::printf("%s", longText.c_str());
   // The limit of 4096 bytes includes the terminating zero, so 4095 characters remain.
   EXPECT_EQ(gFirst.back().text, std::string(4095, 'x'));

   // The indent needs both the trace flag and frames on the stack. gEvalState is global and the
   // fixture does not reset these, so each push needs its pop and the flag has to be cleared
   // before the test ends.
   gEvalState.traceOn = true;
   gEvalState.pushFrame(nullptr, nullptr);
   gEvalState.pushFrame(nullptr, nullptr);
   Con::printf("%s", longText.c_str());
   Con::printf("traced");
   gEvalState.popFrame();
   gEvalState.popFrame();
   gEvalState.traceOn = false;
   // Two frames give six spaces, and the indent counts toward the limit: 6 + 4089 = 4095. Index 0
   // holds the line printed before tracing began.
   EXPECT_EQ(gFirst[1].text, std::string(6, ' ') + std::string(4089, 'x'));
   EXPECT_EQ(gFirst[2].text, "      traced");
   EXPECT_EQ(logBufferTexts().back(), "      traced");
}

TEST_F(ConsumerTest, DisabledBufferAndNoFileLeaveOnlyConsumers)
{
   Con::addConsumer(firstConsumer);
   // The switch is a console variable that outlives the test; resetLog sets it back to true in
   // TearDown.
   Con::setBoolVariable("Con::logBufferEnabled", false);
   Con::printf("only consumers");
   EXPECT_EQ(gFirst.size(), 1u);
   EXPECT_TRUE(logBufferTexts().empty());
   EXPECT_FALSE(std::filesystem::exists("console.log"));
}

TEST_F(ConsoleTest, StripColorCodesKeepsControlCharactersThatFormatText)
{
   std::string all;
   // Zero is left out because it would end the string early.
   for (int c = 1; c < 256; c++)
      all += char(c);
   // stripColorCodes edits the text in place, so it needs a writable copy with its own terminator.
   std::vector<char> text(all.begin(), all.end());
   text.push_back(0);
   Con::stripColorCodes(text.data());
   // Backspace, tab, line feed and carriage return stay, as does 18 to 127. Codes 1 to 7, 11, 12,
   // 14 to 17 and everything from 128 up are removed.
   std::string expected = "\x08\x09\x0a\x0d";
   for (int c = 18; c < 128; c++)
      expected += char(c);
   EXPECT_EQ(std::string(text.data()), expected);
}

TEST_F(ConsoleTest, KeepOpenModeWithDumpWritesHeaderThenBufferedLines)
{
   {
      std::ofstream old("console.log", std::ios::binary);
      old << "old contents\r\n";
   }
   Con::printf("before\tlogging");
   // 6 is keep-open (2) plus dump (4). The old file is emptied here, but the header and the
   // buffered lines wait for the next print.
   Con::setLogMode(6);
   EXPECT_EQ(readFile("console.log"), ""); // emptied at once, nothing written yet
   Con::printf("first line");
   // Flushed after every line: the open file already holds it.
   EXPECT_EQ(bodyAfterHeader(readFile("console.log")), "before^logging\r\nfirst line\r\n");
   // The dump is done once, after which its bit is dropped: 6 becomes 2.
   EXPECT_EQ(Con::getLogMode(), 2);

   Con::setLogMode(2);
   // 6 & 3 equals the current 2, so the file is neither emptied nor given the buffered lines a
   // second time.
   Con::setLogMode(6); // same low bits: nothing changes
   Con::printf("second");
   EXPECT_EQ(bodyAfterHeader(readFile("console.log")), "before^logging\r\nfirst line\r\nsecond\r\n");

   Con::setLogMode(4); // closes the file; nothing more is written
   Con::printf("not written");
   EXPECT_EQ(bodyAfterHeader(readFile("console.log")), "before^logging\r\nfirst line\r\nsecond\r\n");
   // 4 & 3 is 0, which means no file, yet the dump bit itself is kept and reported.
   EXPECT_EQ(Con::getLogMode(), 4);
}

TEST_F(ConsoleTest, ConsoleLogBytesForTabsLineBreaksAndLongLines)
{
   Con::printf("start\tup");
   Con::setLogMode(6);
   Con::printf("a\tb\nc\n");
   const std::string longLine(5000, 'L');
   Con::warnf("%s", longLine.c_str());
   Con::errorf("\ttab first");

   // The file follows the buffer's line rules: the final \n of the second print yields an empty
   // line, and the long line is cut to 4095 characters before its \r\n.
   const std::string expected = "start^up\r\n"
                                "a^b\r\nc\r\n\r\n" +
                                std::string(4095, 'L') + "\r\n"
                                "^tab first\r\n";
   EXPECT_EQ(bodyAfterHeader(readFile("console.log")), expected);
}

TEST_F(ConsoleTest, AppendModeKeepsOldContentsAndAddsHeaderOnce)
{
   {
      std::ofstream old("console.log", std::ios::binary);
      old << "old\r\n";
   }
   Con::setLogMode(1);
   Con::printf("one");
   Con::printf("two");
   const std::string file = readFile("console.log");
   ASSERT_EQ(file.substr(0, 5), "old\r\n");
   // "old\r\n" is 5 bytes long, so the header has to start at offset 5.
   EXPECT_EQ(bodyAfterHeader(file.substr(5)), "one\r\ntwo\r\n");
}

TEST_F(ConsoleTest, SwitchingFromKeepOpenToAppendWritesNoNewHeader)
{
   Con::setLogMode(2);
   Con::printf("kept open");
   // Leaving mode 2 for mode 1 neither empties the file nor makes the header due again.
   Con::setLogMode(1);
   Con::printf("appended");
   EXPECT_EQ(bodyAfterHeader(readFile("console.log")), "kept open\r\nappended\r\n");
}

TEST_F(ConsoleTest, KeepOpenWithoutDumpWritesOnlyNewLines)
{
   Con::printf("buffered only");
   Con::setLogMode(2);
   Con::printf("logged");
   // Without the dump bit, earlier lines stay in the buffer and do not reach the file.
   EXPECT_EQ(bodyAfterHeader(readFile("console.log")), "logged\r\n");
   EXPECT_EQ(logBufferTexts(), (std::vector<std::string>{"buffered only", "logged"}));
}

TEST_F(ConsoleTest, LockedBufferIsBypassedButFileStillWritten)
{
   Con::printf("kept");
   ConsoleLogEntry* entries;
   U32 count;
   Con::lockLog(entries, count);
   Con::setLogMode(6);
   Con::printf("while locked"); // the header dump must not unlock the caller's buffer
   Con::printf("still locked");
   Con::unlockLog();
   Con::printf("after");
   // Lines printed during the lock are not queued for later: the buffer never receives them, while
   // the file gets all four, starting with the dumped "kept".
   EXPECT_EQ(logBufferTexts(), (std::vector<std::string>{"kept", "after"}));
   EXPECT_EQ(bodyAfterHeader(readFile("console.log")), "kept\r\nwhile locked\r\nstill locked\r\nafter\r\n");
}

TEST_F(ConsoleTest, UnopenableLogFileWritesNothingAndPrintingGoesOn)
{
   std::filesystem::create_directory("console.log"); // a directory cannot be opened as the file
   Con::setLogMode(2);
   Con::printf("goes on");
   // Both ways of opening the file are tried, and a failure in either must leave the log buffer
   // working.
   Con::setLogMode(1);
   Con::printf("still goes on");
   EXPECT_EQ(logBufferTexts(), (std::vector<std::string>{"goes on", "still goes on"}));
}

TEST_F(ConsoleTest, InitBindsConsoleVariables)
{
   EXPECT_STREQ(Con::getVariable("$Con::Prompt"), "% ");
   EXPECT_TRUE(Con::getBoolVariable("$Con::logBufferEnabled"));
   // The default passed in is true, so a false result can come only from the variable itself.
   EXPECT_FALSE(Con::getBoolVariable("$Con::warnUndefinedVariables", true));
   // These variables are tied to C++ globals in both directions: $Con::File shows what the code
   // stored, and setting $Con::Root changes gCurrentRoot.
   Con::gCurrentFile = StringTable->insert("game/main.cs");
   EXPECT_STREQ(Con::getVariable("$Con::File"), "game/main.cs");
   Con::setVariable("$Con::Root", "game");
   EXPECT_STREQ(Con::gCurrentRoot, "game");
   // The globals outlive the test, so they are put back to null.
   Con::gCurrentFile = nullptr;
   Con::gCurrentRoot = nullptr;
   EXPECT_TRUE(Con::isActive());
   EXPECT_TRUE(Con::isMainThread());
}

TEST_F(ConsoleTest, KilledRunLosesNoLoggedLine)
{
   // The child inherits the working directory and the console state, so it writes to the same
   // console.log that the parent reads.
   const pid_t child = fork();
   ASSERT_GE(child, 0);
   if (child == 0)
   {
      Con::setLogMode(2);
      Con::printf("last words");
      // SIGKILL cannot be caught, so no destructor or stdio flush runs. Only what was already
      // handed to the system survives.
      raise(SIGKILL);
   }
   int status = 0;
   waitpid(child, &status, 0);
   // Waiting first makes sure the child has finished writing; the signal check proves that it was
   // killed and did not exit normally.
   ASSERT_TRUE(WIFSIGNALED(status));
   EXPECT_EQ(bodyAfterHeader(readFile("console.log")), "last words\r\n");
}
