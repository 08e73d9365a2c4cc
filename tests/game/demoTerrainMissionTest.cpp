// The demo's terrain mission in one headless program on virtual time ($timeAdvance: every frame
// one 32 ms tick): a player who joins stands beside the car and takes it; the car drives ahead
// on the terrain, its speed rising and then holding, opens the room's door once as it passes
// the trigger in front of it and closes it again beyond; its brake stops it; and the flyer
// lifts off its pad on its jets.
#include "../netPrograms.h"
#include "programRun.h"
#include "terrainStandIn.h"

#include <gtest/gtest.h>

namespace
{
using netPrograms::count;

const char* const MissionScript = R"script(
$timeAdvance = 32;
$Demo::Mission = "terrain";
function onStart()
{
   loadDemoMission();
   // The driver joins as a player would; it settles beside the car, then takes it.
   $driver = aiConnect("Driver");
   schedule(32 * 40, 0, "drive");
}

function drive()
{
   echo("TERRAIN car rest " @ Car.getPosition());
   echo("TERRAIN player rest " @ $driver.player.getPosition());
   serverCmdDriveCar($driver);
   echo("TERRAIN control car " @ ($driver.getControlObject() == Car.getId()) SPC $driver.player.isMounted());
   $driver.setMove("y", 1);
   $pilot = aiConnect("Pilot");
   $pilot.setControlObject(Flyer);
   echo("TERRAIN flyer rest " @ Flyer.getPosition());
   $pilot.setTrigger(3, 1);
   for (%s = 1; %s <= 8; %s++)
      schedule(32 * 31 * %s, 0, "speed", %s);
   schedule(32 * 62, 0, "flyerHeight");
   schedule(32 * 31 * 8 + 16, 0, "brake");
}

function speed(%second)
{
   echo("TERRAIN speed " @ %second SPC VectorLen(Car.getVelocity()) SPC Car.getPosition());
}

function flyerHeight()
{
   echo("TERRAIN flyer after " @ Flyer.getPosition());
}

function brake()
{
   $driver.setMove("y", 0);
   $driver.setTrigger(2, 1);
   schedule(32 * 94, 0, "report");
}

function report()
{
   echo("TERRAIN braked " @ VectorLen(Car.getVelocity()) SPC Car.getPosition());
   quit();
}
)script";

std::vector<double> reading(const std::string& log, const std::string& key)
{
   return demoMod::reading(log, "TERRAIN", key);
}

} // namespace

TEST(DemoTerrainMissionTest, TheCarDrivesOpensTheDoorOnceAndBrakesAndTheFlyerLiftsOff)
{
   const ProgramRun run = runProgram(demoMod::withTerrainWorld(demoMod::files(MissionScript)));
   ASSERT_EQ(run.status, 0) << run.log;
   ASSERT_EQ(count(run.log, "Demo mission loaded: terrain, sky, water, room, house, car, flyer.\n"), 1u) << run.log;

   // The player joined beside the car, on its left, and rides it now.
   const std::vector<double> car = reading(run.log, "car rest");
   const std::vector<double> player = reading(run.log, "player rest");
   ASSERT_EQ(car.size(), 3u) << run.log;
   ASSERT_EQ(player.size(), 3u) << run.log;
   EXPECT_NEAR(player[0], car[0] - 4, 0.2) << run.log;
   EXPECT_NEAR(player[1], car[1], 0.2) << run.log;
   EXPECT_EQ(reading(run.log, "control car"), (std::vector<double>{1, 1})) << run.log;
   EXPECT_EQ(count(run.log, "\nDriver drives the car\n"), 1u) << run.log;

   // Speed rises second by second, then holds near the wheels' top speed; the car keeps its line.
   std::vector<double> speeds;
   for (int second = 1; second <= 8; second++)
   {
      const std::vector<double> row = reading(run.log, "speed " + std::to_string(second));
      ASSERT_EQ(row.size(), 4u) << run.log;
      speeds.push_back(row[0]);
      EXPECT_NEAR(row[1], car[0], 0.5) << "second " << second << "\n" << run.log;
   }
   EXPECT_GT(speeds[0], 1.0) << run.log;
   for (int i = 1; i < 4; i++)
      EXPECT_GT(speeds[i], speeds[i - 1] + 0.2) << "second " << i + 1 << "\n" << run.log;
   EXPECT_NEAR(speeds[7], speeds[6], 0.03 * speeds[6]) << run.log;
   EXPECT_GT(speeds[7], 8.0) << run.log;

   // The door opened once as the car came into its trigger, and closed once it was through.
   EXPECT_EQ(count(run.log, "The room's door opens for the car\n"), 1u) << run.log;
   EXPECT_EQ(count(run.log, "The room's door closes\n"), 1u) << run.log;
   EXPECT_TRUE(containsInOrder(run.log, {"Driver drives the car", "The room's door opens for the car",
                                         "The room's door closes", "TERRAIN braked"}))
      << run.log;

   const std::vector<double> braked = reading(run.log, "braked");
   ASSERT_EQ(braked.size(), 4u) << run.log;
   EXPECT_LT(braked[0], 0.05) << run.log;

   // The flyer rose well clear of its pad on its jets within two seconds.
   const std::vector<double> rest = reading(run.log, "flyer rest");
   const std::vector<double> after = reading(run.log, "flyer after");
   ASSERT_EQ(rest.size(), 3u) << run.log;
   ASSERT_EQ(after.size(), 3u) << run.log;
   EXPECT_GT(after[2], rest[2] + 3.0) << run.log;
}
