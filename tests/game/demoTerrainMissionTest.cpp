// The demo's terrain mission in one headless program on virtual time ($timeAdvance: every frame
// one 32 ms tick): a player who joins stands beside the car and takes it; the car drives ahead
// on the terrain, its speed rising and then holding, into the trigger before the room's door,
// which opens once; its brake stops it there, and the door closes once it has backed out; and
// the flyer lifts off its pad on its jets.
#include "../netPrograms.h"
#include "demoModFiles.h"
#include "programRun.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using netPrograms::contains;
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
   for (%s = 1; %s <= 5; %s++)
      schedule(32 * 31 * %s, 0, "speed", %s);
   schedule(32 * 62, 0, "flyerHeight");
   schedule(32, 0, "watchDoor", 0);
}

function speed(%second)
{
   echo("TERRAIN speed " @ %second SPC VectorLen(Car.getVelocity()) SPC Car.getPosition());
}

function flyerHeight()
{
   echo("TERRAIN flyer after " @ Flyer.getPosition());
}

// Every tick: the car drives on until it is in the door's trigger, brakes there until it
// stands, then backs out for three seconds.
function watchDoor(%ticks)
{
   if (%ticks > 32 * 20)
   {
      echo("TERRAIN gave up at " @ Car.getPosition());
      quit();
      return;
   }
   if ($phase $= "" && RoomDoorZone.getNumObjects() > 0)
   {
      $phase = "braking";
      $driver.setMove("y", 0);
      $driver.setTrigger(2, 1);
   }
   else if ($phase $= "braking" && VectorLen(Car.getVelocity()) < 0.05)
   {
      echo("TERRAIN braked " @ VectorLen(Car.getVelocity()) SPC Car.getPosition());
      $phase = "reversing";
      $driver.setTrigger(2, 0);
      $driver.setMove("y", -1);
      schedule(32 * 94, 0, "report");
   }
   schedule(32, 0, "watchDoor", %ticks + 1);
}

function report()
{
   echo("TERRAIN reversed " @ Car.getPosition());
   quit();
}
)script";

// A player who joins strafes right into the car beside it and so takes it; leaving puts it
// beside the car again, the client steering the player. Put on the flyer's left, it takes the
// flyer the same way; a second player walking into the taken flyer pushes it along at a
// walking pace, and no further.
const char* const WalkScript = R"script(
$timeAdvance = 32;
$Demo::Mission = "terrain";
function onStart()
{
   loadDemoMission();
   $walker = aiConnect("Walker");
   schedule(32 * 20, 0, "walk");
}

function walk()
{
   $walker.setMove("x", 1);
   schedule(32 * 62, 0, "leave");
}

function leave()
{
   $walker.setMove("x", 0);
   echo("WALK rides " @ ($walker.getControlObject() == Car.getId()) SPC ($walker.player.getObjectMount() == Car.getId()));
   serverCmdLeave($walker);
   echo("WALK left " @ ($walker.getControlObject() == $walker.player.getId()) SPC $walker.player.isMounted());
   schedule(32 * 31, 0, "report");
}

function report()
{
   %car = Car.getPosition();
   %player = $walker.player.getPosition();
   echo("WALK beside " @ VectorDist(getWords(%car, 0, 1) SPC 0, getWords(%player, 0, 1) SPC 0) SPC
        ($walker.getControlObject() == $walker.player.getId()));
   $walker.player.setTransform(VectorAdd(Flyer.getPosition(), "-4 0 0") SPC "0 0 1 0");
   $walker.setMove("x", 1);
   schedule(32 * 62, 0, "flown");
}

function flown()
{
   echo("WALK flies " @ ($walker.getControlObject() == Flyer.getId()) SPC ($walker.player.getObjectMount() == Flyer.getId()));
   $walker.setMove("x", 0);
   $flyerAt = Flyer.getPosition();
   $other = aiConnect("Other");
   $other.player.setTransform(VectorAdd(Flyer.getPosition(), "-4 0 -1") SPC "0 0 1 0");
   $other.setMove("x", 1);
   schedule(32 * 62, 0, "leant");
}

function leant()
{
   echo("WALK leant " @ VectorDist(Flyer.getPosition(), $flyerAt) SPC VectorLen(Flyer.getVelocity()) SPC
        (getWord(Flyer.getPosition(), 2) - getWord($flyerAt, 2)) SPC $other.player.isMounted());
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
   const ProgramRun run = runProgram(demoMod::files(MissionScript));
   ASSERT_EQ(run.status, 0) << run.log;
   ASSERT_EQ(count(run.log, "Demo mission loaded: terrain, sky, water, room, house, car, flyer.\n"), 1u) << run.log;

   // The player joined beside the car and rides it now.
   const std::vector<double> car = reading(run.log, "car rest");
   const std::vector<double> player = reading(run.log, "player rest");
   ASSERT_EQ(car.size(), 3u) << run.log;
   ASSERT_EQ(player.size(), 3u) << run.log;
   EXPECT_NEAR(std::hypot(player[0] - car[0], player[1] - car[1]), 4, 0.1) << run.log;
   EXPECT_EQ(reading(run.log, "control car"), (std::vector<double>{1, 1})) << run.log;
   EXPECT_EQ(count(run.log, "\nDriver drives the car\n"), 1u) << run.log;

   // Speed rises second by second, then holds near the wheels' top speed; the car keeps its line.
   std::vector<double> speeds;
   std::vector<std::vector<double>> points;
   for (int second = 1; second <= 5; second++)
   {
      const std::vector<double> row = reading(run.log, "speed " + std::to_string(second));
      ASSERT_EQ(row.size(), 4u) << run.log;
      speeds.push_back(row[0]);
      points.push_back({row[1], row[2]});
   }
   for (const std::vector<double>& point : points)
      EXPECT_LT(demoMod::offLine(point, car, points.back()), 0.3) << run.log;
   EXPECT_GT(speeds[0], 1.0) << run.log;
   for (int i = 1; i < 3; i++)
      EXPECT_GT(speeds[i], speeds[i - 1] + 0.2) << "second " << i + 1 << "\n" << run.log;
   EXPECT_NEAR(speeds[4], speeds[3], 0.03 * speeds[3]) << run.log;
   EXPECT_GT(speeds[4], 8.0) << run.log;

   // In the door's trigger the brake stopped the car; the door opened once as it came in, and
   // closed once it had backed out.
   EXPECT_FALSE(contains(run.log, "TERRAIN gave up")) << run.log;
   EXPECT_EQ(reading(run.log, "braked").size(), 4u) << run.log;
   EXPECT_EQ(count(run.log, "The room's door opens.\n"), 1u) << run.log;
   EXPECT_EQ(count(run.log, "The room's door closes.\n"), 1u) << run.log;
   EXPECT_TRUE(containsInOrder(run.log, {"Driver drives the car", "The room's door opens.", "TERRAIN braked",
                                         "The room's door closes.", "TERRAIN reversed"}))
      << run.log;

   // The flyer rose well clear of its pad on its jets within two seconds.
   const std::vector<double> rest = reading(run.log, "flyer rest");
   const std::vector<double> after = reading(run.log, "flyer after");
   ASSERT_EQ(rest.size(), 3u) << run.log;
   ASSERT_EQ(after.size(), 3u) << run.log;
   EXPECT_GT(after[2], rest[2] + 2.0) << run.log;
}

TEST(DemoTerrainMissionTest, APlayerTakesTheCarOrTheFlyerByWalkingIntoItAndLeavesItBesideIt)
{
   const ProgramRun run = runProgram(demoMod::files(WalkScript));
   ASSERT_EQ(run.status, 0) << run.log;
   EXPECT_EQ(demoMod::reading(run.log, "WALK", "rides"), (std::vector<double>{1, 1})) << run.log;
   EXPECT_EQ(demoMod::reading(run.log, "WALK", "left"), (std::vector<double>{1, 0})) << run.log;
   EXPECT_TRUE(containsInOrder(run.log, {"\nWalker drives the car\n", "\nWalker left the car\n"})) << run.log;
   EXPECT_EQ(count(run.log, "Walker drives the car"), 1u) << "the player does not take the car again as it leaves\n"
                                                            << run.log;
   const std::vector<double> beside = demoMod::reading(run.log, "WALK", "beside");
   ASSERT_EQ(beside.size(), 2u) << run.log;
   EXPECT_NEAR(beside[0], 4, 0.3) << run.log;
   EXPECT_EQ(beside[1], 1) << run.log;
   EXPECT_EQ(demoMod::reading(run.log, "WALK", "flies"), (std::vector<double>{1, 1})) << run.log;
   EXPECT_EQ(count(run.log, "\nWalker flies the flyer\n"), 1u) << run.log;
   const std::vector<double> leant = demoMod::reading(run.log, "WALK", "leant");
   ASSERT_EQ(leant.size(), 4u) << run.log;
   EXPECT_LT(leant[0], 25) << "pushed along, not flung\n" << run.log;
   EXPECT_LT(leant[1], 12) << run.log;
   EXPECT_LT(std::fabs(leant[2]), 2) << run.log;
   EXPECT_EQ(leant[3], 0) << run.log;
   EXPECT_FALSE(contains(run.log, "left finite numbers")) << run.log;
}
