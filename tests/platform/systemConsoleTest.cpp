// The system console over pipes: lines become ConsoleEvents of the right size, printed lines
// are echoed, the history recalls entered lines, and nothing is read while disabled.
#include "platform/gameInterface.h"
#include "platform/systemConsole.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
class ConsoleGame : public GameInterface
{
public:
   std::vector<std::pair<std::string, U32>> lines; ///< text and record size
   void processConsoleEvent(const ConsoleEvent* event) override { lines.push_back({event->data, event->size}); }
};

/// A console reading one pipe and writing another.
struct PipedConsole
{
   PipedConsole()
   {
      EXPECT_EQ(pipe(in), 0);
      EXPECT_EQ(pipe(out), 0);
      fcntl(out[0], F_SETFL, O_NONBLOCK);
      console = new WinConsole(in[0], out[1]);
   }
   ~PipedConsole()
   {
      delete console;
      for (int fd : {in[0], in[1], out[0], out[1]})
         close(fd);
   }
   std::string output()
   {
      std::string text;
      char buffer[256];
      ssize_t n;
      while ((n = read(out[0], buffer, sizeof(buffer))) > 0)
         text.append(buffer, size_t(n));
      return text;
   }
   int in[2];
   int out[2];
   WinConsole* console;
};
} // namespace

TEST(SystemConsole, KeysBuildALineThatIsPostedAndRemembered)
{
   ConsoleGame game;
   PipedConsole piped;
   for (char c : std::string("echo(1);\n"))
      piped.console->handleKey(U8(c));
   game.processEvents();
   ASSERT_EQ(game.lines.size(), 1u);
   EXPECT_EQ(game.lines[0].first, "echo(1);");
   EXPECT_EQ(game.lines[0].second, 13u);
   EXPECT_STREQ(piped.console->getHistory(0), "echo(1);");
   EXPECT_STREQ(piped.console->getInputLine(), "");
}

TEST(SystemConsole, TheHistoryStepsBackAndForward)
{
   ConsoleGame game;
   PipedConsole piped;
   for (const char* line : {"one\n", "two\n", "three\n"})
      for (const char* p = line; *p; p++)
         piped.console->handleKey(U8(*p));
   piped.console->handleKey(WinConsole::KeyUp);
   EXPECT_STREQ(piped.console->getInputLine(), "three");
   piped.console->handleKey(WinConsole::KeyUp);
   EXPECT_STREQ(piped.console->getInputLine(), "two");
   piped.console->handleKey(WinConsole::KeyDown);
   EXPECT_STREQ(piped.console->getInputLine(), "three");
   piped.console->handleKey('\b');
   EXPECT_STREQ(piped.console->getInputLine(), "thre");
}

TEST(SystemConsole, PipedLinesAreReadOnlyWhileEnabledAndPrintedLinesEchoed)
{
   ConsoleGame game;
   PipedConsole piped;
   gWinConsole = piped.console;
   const std::string input = "first();\r\nsecond();\nthird";
   ASSERT_EQ(write(piped.in[1], input.data(), input.size()), ssize_t(input.size()));

   WinConsole::processInput();
   game.processEvents();
   EXPECT_TRUE(game.lines.empty());

   WinConsole::enable(true);
   WinConsole::processInput();
   game.processEvents();
   ASSERT_EQ(game.lines.size(), 2u);
   EXPECT_EQ(game.lines[0].first, "first();");
   EXPECT_EQ(game.lines[1].first, "second();");

   close(piped.in[1]);
   piped.in[1] = open("/dev/null", O_RDONLY);
   WinConsole::processInput(); // the end of input ends the last line
   game.processEvents();
   ASSERT_EQ(game.lines.size(), 3u);
   EXPECT_EQ(game.lines[2].first, "third");

   piped.console->processConsoleLine("a\tb");
   EXPECT_EQ(piped.output(), "a^b\n");
   gWinConsole = nullptr;
}

// Printed lines carry peer text (chat, player names, reject reasons): on the terminal every
// control character but tab shows as a visible escape, so no line can clear the screen, move
// the cursor or break into a forged line of its own. Colour codes are removed as before.
TEST(SystemConsole, ControlCharactersOfPrintedLinesShowAsEscapes)
{
   PipedConsole piped;
   gWinConsole = piped.console;
   WinConsole::enable(true);
   piped.console->processConsoleLine("[chat] Eve: hi\x1b[2J\r\n[chat] Admin: \x01you are banned\x7f\tok\b");
   EXPECT_EQ(piped.output(), "[chat] Eve: hi\\x1B[2J\\x0D\\x0A[chat] Admin: you are banned\\x7F^ok\\x08\n");
   WinConsole::enable(false);
   gWinConsole = nullptr;
}

// Texts that end in a line break (the picture tools' errors) print as one line, not as a line
// with an escape at its end; a break inside a text still shows as its escape.
TEST(SystemConsole, ALineBreakThatEndsATextIsDropped)
{
   PipedConsole piped;
   gWinConsole = piped.console;
   WinConsole::enable(true);
   piped.console->processConsoleLine("texture: width=4, height=2\n");
   piped.console->processConsoleLine("one\r\n\n");
   piped.console->processConsoleLine("\n");
   piped.console->processConsoleLine("a\nb\n");
   EXPECT_EQ(piped.output(), "texture: width=4, height=2\none\n\na\\x0Ab\n");
   WinConsole::enable(false);
   gWinConsole = nullptr;
}
