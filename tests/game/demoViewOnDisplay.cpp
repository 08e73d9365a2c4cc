// The demo mod's start screen as the program shows it: the real game/QMV/main.cs runs in the
// real program on a virtual X server, driven with xdotool and captured from the X server. The
// 3D view below the panel must show the test boxes' front faces in their colours once the test
// scene's ghosts have arrived, and the screen does what the README says of it: the button and
// Enter say hello, the Game menu's item says hello, Escape in the chat field leaves it and
// Escape then quits, and chat lines scroll inside the chat view.
#include "programRun.h"
#include "../windowCapture.h"
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace
{
std::string readText(const std::string& path)
{
   std::stringstream text;
   text << std::ifstream(path).rdbuf();
   return text.str();
}

class DemoViewDisplayTest : public ::testing::Test
{
protected:
   static inline const char* const WindowSearch = "search --sync --name '^Velmar$'";
   // A search for a window that has gone (the program quit early) would wait for ever.
   static inline const std::string Window = std::string("timeout 20 xdotool ") + WindowSearch;

   void SetUp() override
   {
      char pattern[] = "/tmp/velmarDemoViewXXXXXX";
      mDir = mkdtemp(pattern);
      const std::string demo = readText(VELMAR_DEMO_MOD);
      ASSERT_FALSE(demo.empty());
      mProgram = std::thread([this, demo] { mRun = runProgram({{"QMV/main.cs", demo}}, {}, "", mDir, "timeout 60"); });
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

   /// Waits up to 30 s for the log to hold the texts in order.
   bool waitForLog(const std::vector<std::string>& texts)
   {
      for (int i = 0; i < 300; i++)
      {
         if (containsInOrder(readText(mDir + "/console.log"), texts))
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

   std::string mDir;
   std::thread mProgram;
   ProgramRun mRun;
};

/// Pixels in the rows from top down whose colour is within 2 of the given one.
int countColour(const Picture& picture, int top, Rgb colour)
{
   int count = 0;
   for (int y = top; y < picture.height; y++)
      for (int x = 0; x < picture.width; x++)
      {
         const Rgb p = picture.at(x, y);
         if (std::abs(p.r - colour.r) <= 2 && std::abs(p.g - colour.g) <= 2 && std::abs(p.b - colour.b) <= 2)
            count++;
      }
   return count;
}
} // namespace

TEST_F(DemoViewDisplayTest, TheStartScreenShowsTheTestSceneInItsThreeDView)
{
   ASSERT_TRUE(waitForLog({"Start screen shown", "Test scene shown: 3 shapes", "The server gave us shape"}))
      << readText(mDir + "/console.log");

   // The view lies below the 20-pixel menu bar. The boxes' front faces are 80% of their colours:
   // red (220, 40, 40), green (40, 200, 60) and blue (50, 90, 230). The ghosts reach the
   // client's scene within a few frames of the control object; a slow machine gets 5 s.
   const int viewTop = 20;
   const Rgb red = {176, 32, 32};
   Picture picture;
   for (int i = 0; i < 20; i++)
   {
      picture = capture();
      if (picture.width > 0 && countColour(picture, viewTop, red) > 100)
         break;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
   }
   ASSERT_EQ(picture.width, 800);
   ASSERT_EQ(picture.height, 600);
   EXPECT_GT(countColour(picture, viewTop, red), 100);
   EXPECT_GT(countColour(picture, viewTop, {32, 160, 48}), 100);
   EXPECT_GT(countColour(picture, viewTop, {40, 72, 184}), 100);
   // The backdrop shows between them.
   EXPECT_GT(countColour(picture, viewTop, {32, 48, 72}), 10000);

   // The button on the panel over the view still answers a click.
   xdo("mousemove --window %1 400 250 click 1");
   EXPECT_TRUE(waitForLog({"Hello from the start screen."}));

   // The chat field holds the keyboard: Escape leaves it, and the second quits.
   xdo("key Escape Escape");
   mProgram.join();
   EXPECT_EQ(mRun.status, 0);
   EXPECT_TRUE(containsInOrder(mRun.log, {"Left the chat field", "Goodbye."})) << mRun.log;
   // Every function the engine calls into the mod on the way (the video layer's resetCanvas
   // among them) is defined.
   EXPECT_EQ(mRun.log.find("Unable to find function"), std::string::npos) << mRun.log;
}

TEST_F(DemoViewDisplayTest, TheStartScreenDoesWhatTheReadmeSays)
{
   ASSERT_TRUE(waitForLog({"Start screen shown"})) << readText(mDir + "/console.log");
   // The chat field holds the keyboard from the start: Enter on its empty line says hello.
   xdo("key Return");
   EXPECT_TRUE(waitForLog({"Start screen shown", "Hello from the start screen."}));

   // The Game menu opens on a click on its title; its first row says hello.
   xdo("mousemove --window %1 20 10 click 1");
   std::this_thread::sleep_for(std::chrono::milliseconds(300));
   xdo("mousemove --window %1 30 29 click 1");
   EXPECT_TRUE(waitForLog({"Hello from the menu."})) << readText(mDir + "/console.log");

   // The closed menu gave the keyboard back to the chat field, where Escape only leaves it.
   xdo("key Escape");
   EXPECT_TRUE(waitForLog({"Hello from the menu.", "Left the chat field"})) << readText(mDir + "/console.log");
   std::this_thread::sleep_for(std::chrono::milliseconds(300));
   EXPECT_EQ(readText(mDir + "/console.log").find("Goodbye."), std::string::npos);

   // A click gives the field the keyboard again; ten lines reach the chat view, which scrolls
   // inside its frame: below the edit field the panel still shows.
   xdo("mousemove --window %1 400 411 click 1");
   // xdotool's type takes every word after it as text, so each line is a command of its own.
   std::vector<std::string> lines;
   for (int i = 1; i <= 10; i++)
   {
      xdo("type --delay 5 'line " + std::to_string(i) + "'");
      xdo("key Return");
      lines.push_back("[chat] You: line " + std::to_string(i));
   }
   EXPECT_TRUE(waitForLog(lines)) << readText(mDir + "/console.log");
   std::this_thread::sleep_for(std::chrono::milliseconds(300));
   const Picture picture = capture();
   ASSERT_EQ(picture.width, 800);
   // The panel (250, 150, 300 x 300, fill 200 200 190) holds the edit field at y 400 to 421;
   // the chat view's fill is 235 235 225.
   for (const int y : {428, 436, 442})
   {
      const Rgb p = picture.at(400, y);
      EXPECT_TRUE(std::abs(p.r - 200) <= 2 && std::abs(p.g - 200) <= 2 && std::abs(p.b - 190) <= 2)
         << "at y " << y << ": " << p.r << " " << p.g << " " << p.b;
   }

   xdo("key Escape Escape");
   mProgram.join();
   EXPECT_EQ(mRun.status, 0);
   EXPECT_TRUE(containsInOrder(mRun.log, {"[chat] You: line 10", "Left the chat field", "Goodbye."})) << mRun.log;
}
