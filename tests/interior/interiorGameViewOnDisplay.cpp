// A placed interior as the game shows it: the program itself runs a mod whose script makes the
// canvas with a game 3D view, hosts its own game over a local connection, places the lit room
// and a TestShape as the connection's control object (the camera) by script, lights the scene
// once the ghosts have arrived and takes screenshots of what the view drew. Inside the room the
// far wall shows its texture times its light map, doubled, over the middle of the view, with the
// ceiling and floor above and below it; from outside, where no portal leads in, the walls face
// away and the view shows the backdrop only.
#include "interiorTestFixture.h"

#include "../game/programRun.h"
#include "../localView.h"

#include <gtest/gtest.h>

using namespace interiorTest;

namespace
{
/// The program built with the tests' TestShape, which the game itself lacks.
const char* const TestShapeProgram = VELMAR_TEST_SHAPE_PROGRAM;

/// The mod's script. The eye stands two units in from the room's -y wall at z 2, looking along
/// +y at the +y wall six units ahead; after the first picture the server moves it outside.
const char* const ViewScript = R"(
function onStart()
{
   if (!openView())
      return;
   datablock TestShapeData(EyeShape) { category = "Test"; };
   connectView(10000);
}

function GameConnection::onConnect(%client, %name)
{
   new InteriorInstance(Room) { interiorFile = "QMV/data/litRoom.dif"; };
   watchThrough(%client, new TestShape() { dataBlock = EyeShape; position = "0 -2 2"; });
}

function waitForGhosts()
{
   if ($Host.getGhostID(Room) == -1 || $Host.getGhostID($Host.eye) == -1 || !ServerConnection.getControlObject())
   {
      schedule(32, 0, "waitForGhosts");
      return;
   }
   echo("VIEW ghosts arrived");
   lightScene("onLit");
}

function onLit()
{
   schedule(200, 0, "shootInside");
}

function shootInside()
{
   screenShot("inside.png", "PNG");
   $Host.eye.setTransform("0 -12 2 0 0 1 0");
   schedule(32, 0, "shootOutside");
}

// Once the client's camera shape has taken the move.
function shootOutside()
{
   if (getWord(ServerConnection.getControlObject().getPosition(), 1) > -11)
   {
      schedule(32, 0, "shootOutside");
      return;
   }
   screenShot("outside.png", "PNG");
   echo("VIEW done");
   quit();
}
)";

/// A texture channel times a light-map channel, doubled, as the combine stage gives it.
int lit(int texture, int lightMap)
{
   return std::min(int(texture * lightMap * 2.0 / 255.0 + 0.5), 255);
}
} // namespace

TEST(InteriorGameViewDisplayTest, TheGamesViewDrawsThePlacedRoomFromTheControlObjectsEye)
{
   const ProgramRun run = runProgram({{"QMV/main.cs", std::string(LocalViewScript) + ViewScript},
                                      {"QMV/data/litRoom.dif", difBytes("litRoom")},
                                      {"QMV/data/wall.png", pictureBytes("wall.png")},
                                      {"QMV/data/white.png", pictureBytes("white.png")}},
                                     {}, "", "", "timeout 60", TestShapeProgram);
   ASSERT_EQ(run.status, 0) << run.log;
   ASSERT_TRUE(containsInOrder(run.log, {"VIEW ghosts arrived", "VIEW done"})) << run.log;

   const Picture inside = readPng(run.dir, "inside.png");
   ASSERT_EQ(inside.width, 800);
   ASSERT_EQ(inside.height, 600);
   // The +y wall six units ahead fills x 133..667 and y 167..433 of the 90 degree view; its
   // material (192, 48, 32) under the grey-128 light map.
   const Rgb wall = {lit(192, 128), lit(48, 128), lit(32, 128)};
   for (int y = 180; y < 420; y += 8)
      for (int x = 150; x < 650; x += 8)
         ASSERT_TRUE(near(inside.at(x, y), wall, 2)) << x << " " << y;
   // Above and below it the white ceiling and floor under the same light map.
   const Rgb white = {lit(255, 128), lit(255, 128), lit(255, 128)};
   EXPECT_TRUE(near(inside.at(400, 40), white, 2));
   EXPECT_TRUE(near(inside.at(400, 560), white, 2));

   // From outside the walls face away and no portal leads in: only the backdrop shows.
   const Picture outside = readPng(run.dir, "outside.png");
   ASSERT_EQ(outside.width, 800);
   for (int y = 4; y < 600; y += 16)
      for (int x = 4; x < 800; x += 16)
         ASSERT_TRUE(near(outside.at(x, y), Rgb{10, 20, 30}, 0)) << x << " " << y;
   std::system(("rm -rf '" + run.dir + "'").c_str());
}
