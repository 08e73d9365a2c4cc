// Assertions and alerts: what is logged, which box is shown, when the process ends and with
// which code. Fatal reports end the process, so they run as death tests.
#include "console/console.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/platformAssert.h"
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// Drives the assertion handler and the alert functions and observes them through three outlets:
// console lines kept in sLogged, boxes kept in sBoxes, and standard error. The fixture installs
// these around each assertion test and takes them out again, while the alert tests run without it
// and manage the box themselves. A fatal report ends its process, so it happens in a death-test
// child, and only the child's exit code and standard error come back. The last tests fork by hand,
// because they need the child's standard output.
struct LoggedLine
{
   S32 level;
   std::string text;
};
std::vector<LoggedLine> sLogged;
// Copies text into a std::string, so the record does not depend on how long the caller's buffer
// lives.
void logLine(S32 level, const char* text)
{
   sLogged.push_back({level, text});
}

// One entry per box as title|message|kind, for example "Fatal: (y.cpp @ 40)|retry me|retry".
std::vector<std::string> sBoxes;
// True stands for Retry and false for Cancel. SetUp puts false back, so a Fatal report ends the
// process unless a test asks for Retry.
bool sBoxAnswer = false;
/// A window's box: remembers what it showed, tells it on stderr too, answers sBoxAnswer.
bool recordBox(const char* title, const char* message, bool retry)
{
   sBoxes.push_back(std::string(title) + "|" + message + "|" + (retry ? "retry" : "ok"));
   // What a death-test child adds to sBoxes is lost with the child; this line on standard error is
   // what EXPECT_EXIT can match.
   std::fprintf(stderr, "box[%s|%s|%s]\n", title, message, retry ? "retry" : "ok");
   return sBoxAnswer;
}

/// Console active and logging to sLogged, a window box installed, the handler installed.
class PlatformAssertTest : public testing::Test
{
protected:
   void SetUp() override
   {
      // In this style the child starts the test program again and runs the test from its
      // beginning, SetUp included, so everything before EXPECT_EXIT happens in the child too.
      GTEST_FLAG_SET(death_test_style, "threadsafe");
      sLogged.clear();
      sBoxes.clear();
      sBoxAnswer = false;
      StringTableImpl::create();
      Con::init();
      Con::addConsumer(logLine);
      Platform::setAlertBox(recordBox);
      PlatformAssert::create();
   }
   void TearDown() override
   {
      // Undone in the reverse order of SetUp, so the handler goes before the box and the log it
      // reports through.
      PlatformAssert::destroy();
      Platform::setAlertBox(nullptr);
      Con::removeConsumer(logLine);
      Con::shutdown();
   }
};
} // namespace

TEST_F(PlatformAssertTest, AWarningLogsOneWarningLineAndReturnsFalseWithoutABox)
{
   EXPECT_FALSE(PlatformAssert::processAssert(PlatformAssert::Warning, "engine/x.cpp", 12, "odd value"));
   ASSERT_EQ(sLogged.size(), 1u);
   EXPECT_EQ(sLogged[0].level, ConsoleLogEntry::Warning);
   // The log line has no colon after the closing parenthesis; the line on standard error in the
   // fatal tests has one.
   EXPECT_EQ(sLogged[0].text, "Warning: (engine/x.cpp @ 12) odd value");
   EXPECT_TRUE(sBoxes.empty());
   EXPECT_FALSE(PlatformAssert::isProcessing());
}

TEST_F(PlatformAssertTest, TheMacrosReportOnlyAFalseCondition)
{
   AssertWarn(1 + 1 == 2, "never");
   AssertFatal(true, "never");
   AssertISV(true, "never");
   EXPECT_TRUE(sLogged.empty());
   AssertWarn(false, "warned");
   ASSERT_EQ(sLogged.size(), 1u);
   // Only the end of the path is matched, since what __FILE__ holds before it depends on how the
   // build names the source.
   EXPECT_NE(sLogged[0].text.find("platformAssertTest.cpp @ "), std::string::npos);
   EXPECT_NE(sLogged[0].text.find(") warned"), std::string::npos);
}

TEST_F(PlatformAssertTest, AFatalISVAssertionLogsShowsAnOKBoxAndExitsWith1)
{
   // The pattern ends in $, so "went on" would break the match if the assertion returned. It also
   // fixes the order: the alert's own line first, then the box.
   EXPECT_EXIT(
      {
         AssertISV(false, "broken invariant");
         std::fprintf(stderr, "went on\n");
      },
      testing::ExitedWithCode(1),
      "Fatal-ISV: \\(.*platformAssertTest.cpp @ [0-9]+\\): broken invariant\n"
      "box\\[Fatal-ISV: \\(.*platformAssertTest.cpp @ [0-9]+\\)\\|broken invariant\\|ok\\]\n$");
}

TEST_F(PlatformAssertTest, AFatalAssertionLogsAnErrorOfTheAssertType)
{
   // Seen from inside the box, before the exit.
   EXPECT_EXIT(
      {
         Platform::setAlertBox([](const char*, const char*, bool) {
            // Runs in the child, where sLogged is filled; a count of 1 here shows that the log
            // line is written before the box appears.
            std::fprintf(stderr, "logged=%zu level=%d text=%s\n", sLogged.size(), sLogged[0].level,
                         sLogged[0].text.c_str());
            return false;
         });
         PlatformAssert::processAssert(PlatformAssert::FatalISV, "a.cpp", 3, "m");
      },
      testing::ExitedWithCode(1), "logged=1 level=2 text=Fatal-ISV: \\(a.cpp @ 3\\) m\n");
}

TEST_F(PlatformAssertTest, AFatalAssertionOffersRetryAndCancel)
{
   // With Retry the call returns true and the process lives on, so this half needs no death test.
   sBoxAnswer = true;
   EXPECT_TRUE(PlatformAssert::processAssert(PlatformAssert::Fatal, "y.cpp", 40, "retry me"));
   ASSERT_EQ(sBoxes.size(), 1u);
   EXPECT_EQ(sBoxes[0], "Fatal: (y.cpp @ 40)|retry me|retry");
   EXPECT_FALSE(PlatformAssert::isProcessing());

   sBoxAnswer = false;
   // The restarted child has already reported "retry me" on the same standard error, so the
   // pattern is not anchored at either end.
   EXPECT_EXIT(PlatformAssert::processAssert(PlatformAssert::Fatal, "y.cpp", 41, "cancel me"),
               testing::ExitedWithCode(1), "\\|cancel me\\|retry\\]");
}

TEST_F(PlatformAssertTest, DisableAssertsExitsWith1WithoutABox)
{
   // The variable is set inside the child's statement and leaves the parent's console alone. ^$
   // demands a silent standard error: neither the alert line nor recordBox's line.
   EXPECT_EXIT(
      {
         Con::setBoolVariable("$XV::DisableAsserts", true);
         PlatformAssert::processAssert(PlatformAssert::FatalISV, "z.cpp", 7, "quiet");
      },
      testing::ExitedWithCode(1), "^$");
}

TEST_F(PlatformAssertTest, WithoutAWindowTheAlertGoesToStandardErrorOnly)
{
   Platform::setAlertBox(nullptr);
   EXPECT_EXIT(PlatformAssert::processAssert(PlatformAssert::FatalISV, "w.cpp", 9, "no window"),
               testing::ExitedWithCode(1), "^Fatal-ISV: \\(w.cpp @ 9\\): no window\n$");
}

TEST_F(PlatformAssertTest, OnlyTheFirstHandlerIsInstalled)
{
   struct SilentAssert : PlatformAssert
   {
      bool displayMessageBox(const char*, const char*, bool) override { return true; }
   };
   // A local object, gone before TearDown calls destroy(); that works only because create() does
   // not install it.
   SilentAssert later;
   PlatformAssert::create(&later); // one is installed already: ignored
   EXPECT_EXIT(PlatformAssert::processAssert(PlatformAssert::FatalISV, "v.cpp", 1, "first"),
               testing::ExitedWithCode(1), "");
}

TEST(PlatformAlert, AlertOKWritesTitleAndMessageToStandardError)
{
   testing::internal::CaptureStderr();
   // The message brings its own newline and the alert adds another, hence two in the expected
   // text.
   Platform::AlertOK("Velmar Memory Error", "Error allocating memory. Shutting down.\n");
   EXPECT_EQ(testing::internal::GetCapturedStderr(),
             "Velmar Memory Error: Error allocating memory. Shutting down.\n\n");
}

TEST(PlatformAlert, AlertRetryWithoutABoxAnswersCancel)
{
   testing::internal::CaptureStderr();
   EXPECT_FALSE(Platform::AlertRetry("Title", "Message"));
   EXPECT_EQ(testing::internal::GetCapturedStderr(), "Title: Message\n");
}

TEST(PlatformAlert, TheBoxGetsTheTitleCutTo511AndTheMessageTo1023Characters)
{
   // There is no fixture here to clear what earlier tests recorded.
   sBoxes.clear();
   Platform::setAlertBox(recordBox);
   const std::string title(600, 't');
   // Two-byte characters: the cut counts characters, not bytes, and never splits one.
   std::string message;
   // 1100 characters make 2200 bytes. The cut to 1023 characters keeps 2046 bytes, whereas a cut
   // at 1023 bytes would fall inside the 512th character.
   for (int i = 0; i < 1100; i++)
      message += "\xc3\xa9";
   testing::internal::CaptureStderr();
   Platform::AlertOK(title.c_str(), message.c_str());
   const std::string err = testing::internal::GetCapturedStderr();
   // Removed before the checks, because a failing ASSERT leaves the test at once and later tests
   // would inherit the box.
   Platform::setAlertBox(nullptr);

   // Standard error gets the uncut text: 600 + 2200 bytes plus 3 for ": " and the newline.
   // recordBox's own line follows, so only the front is compared.
   EXPECT_EQ(err.substr(0, title.size() + message.size() + 3), title + ": " + message + "\n");
   ASSERT_EQ(sBoxes.size(), 1u);
   EXPECT_EQ(sBoxes[0], std::string(511, 't') + "|" + message.substr(0, 1023 * 2) + "|ok");
}

namespace
{
/// Runs body in a child with standard output on a pipe; answers the child's exit status and
/// what it printed.
int runChild(void (*body)(), std::string& printed)
{
   int fds[2];
   if (pipe(fds) != 0)
      return -1;
   // Empties the stdio buffers first; the child would otherwise inherit pending output and flush
   // it into the pipe as its own.
   fflush(nullptr);
   const pid_t pid = fork();
   if (pid == 0)
   {
      dup2(fds[1], 1);
      close(fds[0]);
      body();
      // Reached only when body returns. _exit keeps the child from running the remaining tests,
      // and 99 tells this case from the expected codes.
      _exit(99);
   }
   // The read loop ends only when no write end is open, so the parent must give up its copy.
   close(fds[1]);
   char buf[256];
   ssize_t n;
   // Drained before waitpid: a child that fills the pipe would block while the parent waits for
   // it.
   while ((n = read(fds[0], buf, sizeof(buf))) > 0)
      printed.append(buf, size_t(n));
   close(fds[0]);
   int status = 0;
   waitpid(pid, &status, 0);
   // An exit status keeps the low eight bits, so exit code -1 arrives as 255. The -1 returned here
   // means death by a signal, or no pipe above.
   return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(PlatformProcess, ForceShutdownFlushesPendingOutputAndMinusOneShowsAs255)
{
   std::string printed;
   const int code = runChild(
      [] {
         Platform::printf("still buffered"); // stdout on a pipe is fully buffered
         Platform::forceShutdown(-1);
      },
      printed);
   EXPECT_EQ(code, 255);
   EXPECT_EQ(printed, "still buffered");
}

TEST(PlatformProcess, DebugBreakWithoutADebuggerDoesNothing)
{
   // Returning is the whole check; a trap signal left unhandled would end the test program here.
   Platform::debugBreak();
   SUCCEED();
}
