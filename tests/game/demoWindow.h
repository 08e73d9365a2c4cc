// The demo mod running in the real program on a virtual X server, as the window tests drive it:
// the program starts in a temporary directory of its own with game/QMV (and any extra script
// appended to its main.cs), xdotool types and clicks into its window, the window is captured
// from the X server, and console.log is read back while the program runs.
#pragma once

#include "demoModFiles.h"
#include "programRun.h"
#include "../windowCapture.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

inline std::string readText(const std::string& path)
{
   std::stringstream text;
   text << std::ifstream(path).rdbuf();
   return text.str();
}

class DemoWindowTest : public ::testing::Test
{
protected:
   static inline const char* const WindowSearch = "search --sync --name '^Velmar$'";
   // A search for a window that has gone (the program quit early) would wait for ever.
   static inline const std::string Window = std::string("timeout 20 xdotool ") + WindowSearch;

   /// Script appended to the mod's main.cs before the program starts.
   virtual std::string extraScript() const { return ""; }

   void SetUp() override
   {
      char pattern[] = "/tmp/velmarDemoViewXXXXXX";
      mDir = mkdtemp(pattern);
      mProgram = std::thread([this] { mRun = runProgram(demoMod::files(extraScript()), {}, "", mDir, "timeout 60"); });
   }

   void TearDown() override
   {
      if (mProgram.joinable())
      {
         // The first Escape leaves the chat field when it holds the keyboard.
         std::system((std::string(Window) + " key Escape Escape > /dev/null 2>&1").c_str());
         mProgram.join();
      }
      std::system(("rm -rf '" + mDir + "'").c_str());
   }

   std::string log() const { return readText(mDir + "/console.log"); }

   /// Waits up to 30 s for the log to hold the texts in order.
   bool waitForLog(const std::vector<std::string>& texts)
   {
      for (int i = 0; i < 300; i++)
      {
         if (containsInOrder(log(), texts))
            return true;
         std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      return false;
   }

   /// The window's content as the X server holds it.
   Picture capture() { return captureWindow(WindowSearch, mDir + "/window.ppm"); }

   /// Runs an xdotool command on the window (its words after the focus).
   void xdo(const std::string& words)
   {
      const std::string command = std::string(Window) + " windowfocus --sync " + words;
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
   }

   /// Presses the keys that end the program and waits for its end. The program may close its
   /// window before xdotool has sent the last key's release, which xdotool then counts as a
   /// failure: only the program's end and its log tell.
   void quitWith(const std::string& keys)
   {
      const std::string command = std::string(Window) + " windowfocus --sync key " + keys;
      static_cast<void>(std::system(command.c_str()));
      mProgram.join();
   }

   std::string mDir;
   std::thread mProgram;
   ProgramRun mRun;
};
