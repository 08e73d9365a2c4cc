// The program run headless in a working directory of mods: the start-up lines in order, the
// mods' order, onExit, the exit status, the argument variables, a missing mod, and a journal
// that replays to the same output.
#include "programRun.h"
#include <gtest/gtest.h>

TEST(Startup, LoadsTheModsInOrderAndShutsDown)
{
   const ProgramRun run = runProgram({{"QMV/main.cs", "echo(\"QMV main\");\n"
                                                      "function onStart() { echo(\"onStart ran\"); }\n"
                                                      "function onExit() { echo(\"onExit ran\"); }\n"
                                                      "quit();\n"},
                                      {"Shaders/main.cs", "echo(\"Shaders main\");\n"}});
   EXPECT_EQ(run.status, 0);
   EXPECT_TRUE(containsInOrder(run.log, {"--------- Loading Game ---------\n", "QMV main\n", "Shaders main\n", "\n",
                                         "onStart ran\n", "Engine initialized...\n", "onExit ran\n"}))
      << run.log;
}

TEST(Startup, ArgumentsReachTheScripts)
{
   const ProgramRun run = runProgram({{"QMV/main.cs", "echo(\"argc=\" @ $Game::argc);\n"
                                                      "for (%i = 0; %i < $Game::argc; %i++)\n"
                                                      "   echo(\"argv\" @ %i @ \"=\" @ $Game::argv[%i]);\n"
                                                      "quit();\n"}},
                                     {"-mission", "two words"});
   EXPECT_EQ(run.status, 0);
   EXPECT_NE(run.log.find("argc=3\n"), std::string::npos) << run.log;
   EXPECT_NE(run.log.find("argv0=" VELMAR_BINARY_DIR "/velmar\n"), std::string::npos) << run.log;
   EXPECT_NE(run.log.find("argv1=-mission\n"), std::string::npos);
   EXPECT_NE(run.log.find("argv2=two words\n"), std::string::npos);
}

TEST(Startup, AMissingModIsReportedAndStartUpGoesOn)
{
   const ProgramRun run = runProgram({{"QMV/main.cs", "quit();\n"}, {"Shaders/keep.txt", ""}});
   EXPECT_EQ(run.status, 0);
   EXPECT_TRUE(containsInOrder(run.log, {"Missing file: Shaders/main.cs!", "Error: Unable to find specified mod: Shaders\n",
                                         "Engine initialized..."}))
      << run.log;
}

TEST(Startup, AJournalReplaysToTheSameOutput)
{
   // The random seed comes from the journal when it plays, so the numbers repeat.
   const std::string script = "if ($Game::argv1 $= \"record\") saveJournal(\"run.jnl\");\n"
                              "else playJournal(\"run.jnl\");\n"
                              "function onStart() { echo(\"numbers \" @ getRandom(1000000) @ \" \" @ getRandom(1000000)); quit(); }\n";
   const ProgramRun recorded = runProgram({{"QMV/main.cs", script}}, {"record"});
   ASSERT_EQ(recorded.status, 0);
   struct stat st;
   ASSERT_EQ(stat((recorded.dir + "/run.jnl").c_str(), &st), 0);
   EXPECT_EQ(st.st_mode & 0777, 0600u);

   const ProgramRun played = runProgram({{"QMV/main.cs", script}}, {"play"}, "", recorded.dir);
   const size_t a = recorded.log.find("numbers ");
   const size_t b = played.log.find("numbers ");
   ASSERT_NE(a, std::string::npos) << recorded.log;
   ASSERT_NE(b, std::string::npos) << played.log;
   EXPECT_EQ(recorded.log.substr(a, recorded.log.find('\n', a) - a), played.log.substr(b, played.log.find('\n', b) - b));
}

TEST(Startup, SigtermQuitsThroughTheMainLoop)
{
   // The mod never quits: the signal ends the loop, and the shutdown still runs onExit.
   const ProgramRun run = runProgram({{"QMV/main.cs", "function onExit() { echo(\"onExit ran\"); }\n"}}, {}, "", "",
                                     "timeout --preserve-status -s TERM 1");
   EXPECT_EQ(run.status, 0);
   EXPECT_TRUE(containsInOrder(run.log, {"Engine initialized...\n", "onExit ran\n"})) << run.log;
}
