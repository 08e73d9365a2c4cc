// The program run headless in a working directory of mods: the start-up lines in order, the
// mods' order, onExit, the exit status, the argument variables, a missing mod, and a journal
// that replays to the same output.
#include "programRun.h"
#include <cstdint>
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
   // The seed and every time event come from the journal when it plays, so the numbers and
   // the simulation times of the scheduled calls repeat.
   const std::string script = "if ($Game::argv1 $= \"record\") saveJournal(\"run.jnl\");\n"
                              "else playJournal(\"run.jnl\");\n"
                              "function onStart() { schedule(100, 0, \"step\", 1); }\n"
                              "function step(%n) {\n"
                              "   echo(\"step \" @ %n @ \" at \" @ getSimTime() @ \" random \" @ getRandom(1000000));\n"
                              "   if (%n < 3) schedule(70, 0, \"step\", %n + 1); else quit();\n"
                              "}\n";
   const ProgramRun recorded = runProgram({{"QMV/main.cs", script}}, {"record"});
   ASSERT_EQ(recorded.status, 0);
   struct stat st;
   ASSERT_EQ(stat((recorded.dir + "/run.jnl").c_str(), &st), 0);
   EXPECT_EQ(st.st_mode & 0777, 0600u);

   const ProgramRun played = runProgram({{"QMV/main.cs", script}}, {"play"}, "", recorded.dir);
   EXPECT_EQ(played.status, 0);
   const size_t a = recorded.log.find("--------- Loading Game");
   const size_t b = played.log.find("--------- Loading Game");
   ASSERT_NE(a, std::string::npos);
   ASSERT_NE(b, std::string::npos);
   EXPECT_NE(recorded.log.find("step 3 at "), std::string::npos) << recorded.log;
   EXPECT_EQ(recorded.log.substr(a), played.log.substr(b));
}

TEST(Startup, SigtermQuitsThroughTheMainLoop)
{
   // The mod never quits: the signal ends the loop, and the shutdown still runs onExit. One
   // signal only (--foreground): timeout otherwise signals its process group as well, and a
   // second quit signal ends the program at once.
   const ProgramRun run = runProgram({{"QMV/main.cs", "function onExit() { echo(\"onExit ran\"); }\n"}}, {}, "", "",
                                     "timeout --foreground --preserve-status -s TERM 1");
   EXPECT_EQ(run.status, 0);
   EXPECT_TRUE(containsInOrder(run.log, {"Engine initialized...\n", "onExit ran\n"})) << run.log;
}

TEST(Startup, AScheduledCallFiresAfterItsDelayThroughTheMainLoop)
{
   // The real times are echoed as the function gives them and subtracted here: a variable
   // holds its number as F32, which at the milliseconds of a machine up for a day or more
   // keeps only every 8th or 64th of them.
   const ProgramRun run = runProgram({{"QMV/main.cs", "function onStart() {\n"
                                                      "   echo(\"real start \" @ getRealTime());\n"
                                                      "   schedule(300, 0, \"fired\");\n"
                                                      "   echo(\"scheduled at \" @ getSimTime());\n"
                                                      "}\n"
                                                      "function fired() {\n"
                                                      "   echo(\"fired at \" @ getSimTime());\n"
                                                      "   echo(\"real end \" @ getRealTime());\n"
                                                      "   quit();\n"
                                                      "}\n"}});
   EXPECT_EQ(run.status, 0);
   ASSERT_TRUE(containsInOrder(run.log, {"real start ", "scheduled at 0\n", "Engine initialized...\n", "fired at ",
                                         "real end "}))
      << run.log;
   const auto numberAfter = [&](const std::string& label) {
      return std::strtoll(run.log.c_str() + run.log.find(label) + label.size(), nullptr, 10);
   };
   const long long simTime = numberAfter("fired at ");
   // The clock is a 32-bit count of milliseconds printed as signed: the difference wraps.
   const std::int32_t realDelay = std::int32_t(std::uint32_t(numberAfter("real end ")) -
                                               std::uint32_t(numberAfter("real start ")));
   EXPECT_GE(simTime, 300);
   EXPECT_LT(simTime, 1500);
   // The platform clock counts whole milliseconds; the simulation may lead real time by one.
   EXPECT_GE(realDelay, 299);
}

TEST(Startup, LinesPipedIntoTheSystemConsoleRunAsScript)
{
   const ProgramRun run = runProgram({{"QMV/main.cs", "enableWinConsole(true);\n"}}, {},
                                     "echo(\"piped \" @ 6 * 7);\nquit();\n");
   EXPECT_EQ(run.status, 0);
   EXPECT_NE(run.output.find("piped 42\n"), std::string::npos) << run.output;
   EXPECT_TRUE(containsInOrder(run.log, {"Engine initialized...\n", "piped 42\n"})) << run.log;
}

TEST(Startup, TheNetworkStartsAndTheScriptOpensAPort)
{
   const ProgramRun run = runProgram({{"QMV/main.cs", "echo(\"port open \" @ setNetPort(0));\nquit();\n"}});
   EXPECT_EQ(run.status, 0);
   EXPECT_NE(run.log.find("port open 1\n"), std::string::npos) << run.log;
}

// The tests' TestShape and its datablock are no part of the game: the program refuses to make
// them, says so, and goes on.
TEST(Startup, TheGameHasNoTestShape)
{
   const ProgramRun run = runProgram({{"QMV/main.cs", "echo(\"shape \" @ isObject(new TestShape()));\n"
                                                      "echo(\"data \" @ isObject(new TestShapeData()));\n"
                                                      "echo(\"player \" @ isObject(new Player()));\n"
                                                      "quit();\n"}});
   EXPECT_EQ(run.status, 0);
   EXPECT_TRUE(containsInOrder(run.log, {"Unable to instantiate non-conobject class TestShape.\n", "shape 0\n",
                                         "Unable to instantiate non-conobject class TestShapeData.\n", "data 0\n"}))
      << run.log;
   // A class the game has is made (and refused only for want of a datablock).
   EXPECT_EQ(run.log.find("non-conobject class Player."), std::string::npos) << run.log;
}
