// The game's own start-up run inside the test process: a fresh working directory holding a QMV
// mod whose main.cs the test gives (and an empty Shaders mod), entered before anything reads the
// working directory, with the sound library on its silent back end. The engine services and the
// game world are then started and shut down by the game's own sequences, as the program does.
// The game's start-up leaves process-wide state behind (clocks, counters, frame rates), so a
// process starts it once: CTest runs every case in a process of its own, and a second such test
// in one run of the whole program skips itself.
#pragma once

#include "game/main.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

/// Makes and enters the working directory of a started game: the QMV mod's main.cs holds the
/// text, the Shaders mod is empty, and the sound library is on its silent back end. The
/// directory left.
inline std::filesystem::path enterNewGameDirectory(const std::filesystem::path& directory, const std::string& mainScript)
{
   std::filesystem::create_directories(directory / "QMV");
   std::filesystem::create_directories(directory / "Shaders");
   std::ofstream(directory / "QMV" / "main.cs") << mainScript;
   std::ofstream(directory / "Shaders" / "main.cs") << "";
   const std::filesystem::path previous = std::filesystem::current_path();
   std::filesystem::current_path(directory);
   ::setenv("ALSOFT_DRIVERS", "null", 1);
   return previous;
}

class StartedGameTest : public testing::Test
{
protected:
   /// Enters a new working directory with the mods; the QMV mod's main.cs holds the text.
   void enterGameDirectory(const std::string& mainScript)
   {
      if (sStartedHere)
         GTEST_SKIP() << "the game starts once per process; run this case alone";
      sStartedHere = true;
      mDirectory = std::filesystem::temp_directory_path() / ("velmarGame_" + std::to_string(::getpid()));
      mPrevious = enterNewGameDirectory(mDirectory, mainScript);
   }

   /// Both start-ups, as the program runs them with no command-line arguments.
   void startGame(const std::string& mainScript)
   {
      enterGameDirectory(mainScript);
      if (IsSkipped())
         return;
      ASSERT_TRUE(initEngineServices());
      ASSERT_TRUE(initGameWorld(1, sArgv));
      mStarted = true;
   }

   void TearDown() override
   {
      if (mStarted)
      {
         shutdownGameWorld();
         shutdownEngineServices();
      }
      if (!mPrevious.empty())
      {
         std::filesystem::current_path(mPrevious);
         std::filesystem::remove_all(mDirectory);
      }
   }

   static inline const char* sArgv[] = {"velmar", nullptr};
   static inline bool sStartedHere = false;
   bool mStarted = false;
   std::filesystem::path mDirectory;
   std::filesystem::path mPrevious;
};
