// The view through a path camera, as the program draws it. A mod hosts its own game over a
// local connection: the control object is a path camera held at one knot at the origin looking
// along +y (a new camera's own knot at (0, 0, 700) pushed out by it), ten units before a red
// cube (z -1 .. 1). The test build wakes the editor stand-in, since a path camera is ghosted
// only while the editor is active. Shots: still, during a one-second shake, and after it has
// ended ($timeAdvance: every frame one 32 ms tick).
#include "../localView.h"

#include <gtest/gtest.h>

namespace
{
const char* const ShakeScript = R"script(
function onStart()
{
   if (!openTickedView())
      return;
   datablock StaticShapeData(CubeData) { shapeFile = "QMV/data/cube.dts"; };
   datablock PathCameraData(Rail) { category = "Test"; };
   connectView(30000);
}

function GameConnection::onConnect(%client, %name)
{
   // A sun on the horizon ahead: faces turned to the eye or up take only its ambient light, so
   // the shapes draw their textures at half strength.
   new Sun(Sun) { azimuth = 0; elevation = 0; color = "0 0 0 1"; ambient = "0.5 0.5 0.5 1"; };
   new StaticShape(Target) { dataBlock = CubeData; position = "0 10 -1"; };
   new PathCamera(Rider) { dataBlock = Rail; };
   Rider.pushBack("0 0 0 1 0 0 0", 10, "Normal", "Linear");
   Rider.popFront();
   Rider.setState("Stop");
   testSetEditorActive(true);
   watchThrough(%client, Rider);
}

function waitForGhosts()
{
   afterGhost(Rider, "ServerConnection.getControlObject() == %ghost && isObject(ghostOf(Target))", 320, "shootStill");
}

function shootStill()
{
   echo("VIEW ghosts arrived");
   echo("SHAKE camera " @ ServerConnection.getControlObject().getClassName() SPC
        ServerConnection.getControlObject().getPosition());
   screenShot("still.png", "PNG");
   Rider.setCameraShake(1);
   schedule(1100, 0, "shootAfter");
   schedule(96, 0, "shootShaking");
}

function shootShaking()
{
   screenShot("shaking.png", "PNG");
}

function shootAfter()
{
   screenShot("after.png", "PNG");
   echo("VIEW done");
   quit();
}
)script";

class PathCameraViewDisplayTest : public LocalViewTest<PathCameraViewDisplayTest>
{
public:
   static void SetUpTestSuite()
   {
      runScene(ShakeScript,
               {{"QMV/data/cube.dts", readBytes(std::string(VELMAR_SHAPES_DIR) + "/cube.dts")},
                {"QMV/data/base.cube.png", readBytes(std::string(VELMAR_SHAPE_TEXTURES) + "/red.png")}},
               VELMAR_SHADOW_SHAPE_PROGRAM);
   }

   /// How many pixels of two same-sized pictures differ.
   static int differing(const Picture& a, const Picture& b)
   {
      int count = 0;
      for (int y = 0; y < a.height; y++)
         for (int x = 0; x < a.width; x++)
            count += near(a.at(x, y), b.at(x, y), 0) ? 0 : 1;
      return count;
   }
};

TEST_F(PathCameraViewDisplayTest, AShakeMovesTheViewUntilItEnds)
{
   EXPECT_TRUE(containsInOrder(sRun->log, {"SHAKE camera PathCamera 0 0 0"})) << sRun->log;
   const Picture still = shot("still.png");
   const Picture shaking = shot("shaking.png");
   const Picture after = shot("after.png");
   ASSERT_EQ(still.width, 800);
   ASSERT_EQ(shaking.width, 800);
   ASSERT_EQ(after.width, 800);
   // The lit cube stands in the middle of the still view.
   const Rgb middle = still.at(400, 300);
   EXPECT_TRUE(middle.r > 60 && middle.g < 30 && middle.b < 30) << middle.r << " " << middle.g << " " << middle.b;
   // A shake of a unit each way moves the cube's edges by many pixels.
   EXPECT_GT(differing(still, shaking), 200);
   EXPECT_EQ(differing(still, after), 0);
}
} // namespace
