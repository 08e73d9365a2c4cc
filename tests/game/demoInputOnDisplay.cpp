// The demo's player driven through the window as a person plays it: the real game/QMV runs in
// the real program on a virtual X server, "Play" is clicked, and once the fly-in is over
// xdotool holds W, A and D, moves the mouse, presses Space, clicks the left button and presses
// Enter. What the controls did is read from the lines the mod prints ten times a second when
// $Demo::LogPlayer asks: where the client's control object stands, where it looks and how
// many shots the client sees.
#include "demoWindow.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
/// One of the mod's "Demo control <class> at x y z looking x y z shots n" lines.
struct Reading
{
   std::string kind;
   float at[3] = {};
   float looking[3] = {};
   int shots = 0;
};

std::vector<Reading> readings(const std::string& log)
{
   std::vector<Reading> out;
   std::istringstream lines(log);
   const std::string prefix = "Demo control ";
   for (std::string line; std::getline(lines, line);)
   {
      if (line.compare(0, prefix.size(), prefix) != 0)
         continue;
      std::istringstream words(line.substr(prefix.size()));
      Reading r;
      std::string atWord, lookingWord, shotsWord;
      words >> r.kind >> atWord >> r.at[0] >> r.at[1] >> r.at[2] >> lookingWord >> r.looking[0] >> r.looking[1] >>
         r.looking[2] >> shotsWord >> r.shots;
      if (words && atWord == "at" && lookingWord == "looking" && shotsWord == "shots")
         out.push_back(r);
   }
   return out;
}

class DemoInputDisplayTest : public DemoWindowTest
{
protected:
   std::string extraScript() const override { return "$Demo::LogPlayer = 100;\n"; }

   std::vector<Reading> playerReadings() const
   {
      std::vector<Reading> all = readings(log());
      all.erase(std::remove_if(all.begin(), all.end(), [](const Reading& r) { return r.kind != "Player"; }),
                all.end());
      return all;
   }

   /// The player's reading once three in a row agree on where it stands and looks (it has
   /// stopped), taken after the given number of player readings; waits up to 10 s.
   Reading settledAfter(size_t count)
   {
      for (int i = 0; i < 100; i++)
      {
         const std::vector<Reading> all = playerReadings();
         if (all.size() >= count + 3)
         {
            const Reading* last = &all[all.size() - 3];
            const bool still = std::all_of(last, last + 3, [&](const Reading& r) {
               return std::equal(r.at, r.at + 3, last->at) && std::equal(r.looking, r.looking + 3, last->looking);
            });
            if (still)
               return all.back();
         }
         std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      ADD_FAILURE() << "the player never came to rest\n" << log();
      return {};
   }

   Reading settled() { return settledAfter(playerReadings().size()); }

   /// Holds the key down for the milliseconds, then lets go.
   void hold(const std::string& key, int ms)
   {
      xdo("keydown " + key);
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      xdo("keyup " + key);
   }
};

/// Radians from the +y axis to the horizontal part of the direction, clockwise seen from above.
float heading(const float (&direction)[3])
{
   return std::atan2(direction[0], direction[1]);
}
} // namespace

TEST_F(DemoInputDisplayTest, KeysMouseAndButtonDriveThePlayer)
{
   ASSERT_TRUE(waitForLog({"Start screen shown"})) << log();
   xdo("mousemove --window %1 400 490 click 1");
   ASSERT_TRUE(waitForLog({"Fly-in over: Player takes the player.", "Demo control Player at "})) << log();

   // At the spawn point, on the floor, looking along +y.
   const Reading start = settled();
   EXPECT_NEAR(start.at[0], 0.0f, 0.01f);
   EXPECT_NEAR(start.at[1], -30.0f, 0.01f);
   EXPECT_NEAR(start.at[2], 0.0f, 0.1f);
   EXPECT_NEAR(heading(start.looking), 0.0f, 0.01f);

   // W runs ahead, A runs left, D runs right; none of them turns the player.
   hold("w", 500);
   const Reading ahead = settled();
   EXPECT_GT(ahead.at[1], start.at[1] + 2.0f);
   EXPECT_NEAR(ahead.at[0], start.at[0], 0.01f);
   hold("a", 400);
   const Reading left = settled();
   EXPECT_LT(left.at[0], ahead.at[0] - 1.0f);
   EXPECT_NEAR(left.at[1], ahead.at[1], 0.01f);
   hold("d", 800);
   const Reading right = settled();
   EXPECT_GT(right.at[0], left.at[0] + 2.0f);
   EXPECT_NEAR(right.at[1], ahead.at[1], 0.01f);
   EXPECT_NEAR(heading(right.looking), 0.0f, 0.01f);

   // The mouse 100 to the right turns the view right by 100 x $Demo::MouseTurn (0.005)
   // radians; the player stays where it stood.
   xdo("mousemove_relative -- 100 0");
   const Reading turned = settled();
   EXPECT_NEAR(heading(turned.looking), 0.5f, 0.05f);
   EXPECT_NEAR(turned.at[0], right.at[0], 0.01f);
   EXPECT_NEAR(turned.at[1], right.at[1], 0.01f);
   // 50 down tilts the view down by 0.25 radians and keeps its heading.
   xdo("mousemove_relative -- 0 50");
   const Reading lowered = settled();
   EXPECT_NEAR(lowered.looking[2], -std::sin(0.25f), 0.03f);
   EXPECT_NEAR(heading(lowered.looking), 0.5f, 0.05f);

   // Space: the player goes up and comes down where it was.
   const size_t beforeJump = playerReadings().size();
   hold("space", 100);
   const Reading landed = settledAfter(beforeJump + 3);
   float highest = turned.at[2];
   const std::vector<Reading> jump = playerReadings();
   for (size_t i = beforeJump; i < jump.size(); i++)
      highest = std::max(highest, jump[i].at[2]);
   EXPECT_GT(highest, turned.at[2] + 0.3f) << log();
   EXPECT_NEAR(landed.at[2], turned.at[2], 0.1f);

   // The left button fires: a shot reaches the client.
   EXPECT_EQ(landed.shots, 0);
   xdo("mousedown 1");
   std::this_thread::sleep_for(std::chrono::milliseconds(100));
   xdo("mouseup 1");
   bool shotSeen = false;
   for (int i = 0; i < 30 && !shotSeen; i++)
   {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::vector<Reading> all = playerReadings();
      shotSeen = !all.empty() && all.back().shots > 0;
   }
   EXPECT_TRUE(shotSeen) << log();

   // Enter presses the start screen's hello button, hidden during play, and says hello on an
   // empty line of its chat field: in a game neither says anything.
   xdo("key Return");
   xdo("key t");
   xdo("key Return");
   std::this_thread::sleep_for(std::chrono::milliseconds(500));
   EXPECT_EQ(log().find("Hello from the start screen."), std::string::npos) << log();

   quitWith("Escape");
   EXPECT_EQ(mRun.status, 0);
   EXPECT_EQ(mRun.log.find("Unable to find function"), std::string::npos) << mRun.log;
}
