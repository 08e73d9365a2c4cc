// ConsoleLogger through script: level filtering, two loggers at once, attach and detach
// results, appending, and file names that are refused.
#include "simTestFixture.h"
#include "console/consoleLogger.h"

using ConsoleLoggerTest = SimTest;

TEST_F(ConsoleLoggerTest, LevelsFilterTheLines)
{
   // Without a level a logger takes plain prints too. "warning" is a threshold, so that logger
   // receives warnings and errors.
   const std::string all = at("all.log"), warnings = at("warn.log");
   run("new ConsoleLogger(All, \"" + all + "\");"
       "new ConsoleLogger(Warn, \"" + warnings + "\") { level = \"warning\"; };");
   Con::printf("plain");
   Con::warnf("careful");
   Con::errorf("broken");
   // A logger writes the message as it came: the tab and the inner \n stay, and just the end gets
   // \r\n. console.log would show a caret and split the lines.
   Con::printf("two\tparts\nand a second line");
   EXPECT_EQ(readFile(all.c_str()), "plain\r\ncareful\r\nbroken\r\ntwo\tparts\nand a second line\r\n");
   EXPECT_EQ(readFile(warnings.c_str()), "careful\r\nbroken\r\n");

   // Detaching one leaves the other attached.
   EXPECT_EQ(eval("All.detach()"), "1");
   Con::errorf("after");
   EXPECT_EQ(readFile(all.c_str()), "plain\r\ncareful\r\nbroken\r\ntwo\tparts\nand a second line\r\n");
   EXPECT_EQ(readFile(warnings.c_str()), "careful\r\nbroken\r\nafter\r\n");
   run("All.delete(); Warn.delete();");
   // Deleting a logger also detaches it, so this line reaches neither file.
   Con::errorf("gone");
   EXPECT_EQ(readFile(warnings.c_str()), "careful\r\nbroken\r\nafter\r\n");
}

TEST_F(ConsoleLoggerTest, AttachAndDetachAnswers)
{
   const std::string name = at("ad.log");
   run("new ConsoleLogger(L, \"" + name + "\");");
   // The constructor has already attached the logger, so attaching again answers 0, as does
   // detaching twice.
   EXPECT_EQ(eval("L.attach()"), "0");
   Con::printf("kept open");
   EXPECT_EQ(eval("L.detach()"), "1");
   EXPECT_EQ(eval("L.detach()"), "0");
   EXPECT_EQ(readFile(name.c_str()), "kept open\r\n");
   // Attaching again empties the file.
   EXPECT_EQ(eval("L.attach()"), "1");
   Con::printf("fresh");
   run("L.delete();");
   // "kept open" is gone because the logger was created without the append argument.
   EXPECT_EQ(readFile(name.c_str()), "fresh\r\n");

   // Without arguments the object is not created.
   run("$made = new ConsoleLogger(NoFile);");
   EXPECT_EQ(eval("isObject(NoFile)"), "0");
}

TEST_F(ConsoleLoggerTest, AppendKeepsTheEarlierContents)
{
   const std::string name = at("app.log");
   writeTextFile(name, "earlier\r\n");
   // The third argument selects appending; with false, as for Trunc below, the existing contents
   // are discarded.
   run("new ConsoleLogger(App, \"" + name + "\", true);");
   Con::printf("later");
   run("App.delete();");
   EXPECT_EQ(readFile(name.c_str()), "earlier\r\nlater\r\n");

   run("new ConsoleLogger(Trunc, \"" + name + "\", false);");
   Con::printf("only");
   run("Trunc.delete();");
   EXPECT_EQ(readFile(name.c_str()), "only\r\n");
}

TEST_F(ConsoleLoggerTest, NamesOutsideTheWorkingDirectoryAreRefused)
{
   // The process id keeps the name apart from files of other runs, which would upset the check
   // that nothing was created.
   const std::string outside = "../loggerOutside_" + std::to_string(::getpid()) + ".log";
   run("new ConsoleLogger(Out, \"" + outside + "\");");
   EXPECT_TRUE(logContains("refused the path"));
   // The object exists despite the refused path, but it cannot be attached.
   EXPECT_EQ(eval("Out.attach()"), "0");
   Con::printf("nothing");
   EXPECT_FALSE(std::filesystem::exists(outside));
   run("Out.delete();");
}
