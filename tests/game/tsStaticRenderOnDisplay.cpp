// Static scenery as the game draws it. The program runs a mod that hosts its own game over a
// local connection: a shapeless static shape at (0, 0, 4) is the control object (its eye looks
// along +y), and a red cube of scenery (scale 10) stands on the line of sight at 90, 125 and
// 150 units with the fade from 100 to 150, then again with the fade reversed; the mod takes a
// screenshot at each place once the ghost stands there. A client-side static shape then moves
// over 1000 ms and fades its ambient colour, and the mod prints what it reached, in virtual
// time ($timeAdvance: every frame one 32 ms tick).
#include "programPictures.h"
#include "programRun.h"

#include <gtest/gtest.h>

namespace
{
const char* const RenderScript = R"script(
$timeAdvance = 32;
$pref::timeManagerProcessInterval = 32;
$pref::Net::PacketRateToClient = 32;

function onStart()
{
   if (!createCanvas("Velmar"))
   {
      echo("VIEW no canvas");
      quit();
      return;
   }
   new GuiControlProfile(BackdropProfile) { opaque = true; fillColor = "10 20 30 255"; };
   new GuiControlProfile(ClearProfile) { modal = false; };
   new GuiControl(Screen) { profile = BackdropProfile; extent = "800 600";
      new GameTSCtrl(View) { profile = ClearProfile; extent = "800 600"; }; };
   Canvas.setContent(Screen);
   Canvas.hideCursor();
   // No chase distances: the camera stands exactly at the eye.
   datablock StaticShapeData(EyeData) { category = "Test"; cameraMinDist = 0; cameraMaxDist = 0; };
   new GameConnection(ServerConnection);
   %error = ServerConnection.connectLocal();
   if (%error !$= "")
   {
      echo("VIEW no connection: " @ %error);
      quit();
   }
   schedule(30000, 0, "giveUp");
}

function resetCanvas()
{
   Canvas.repaint();
}

function giveUp()
{
   echo("VIEW timed out");
   quit();
}

function GameConnection::onConnect(%client, %name)
{
   // A sun on the horizon ahead: faces turned to the eye or up take only its ambient light, so
   // the shapes draw their textures at half strength.
   new Sun(Sun) { azimuth = 0; elevation = 0; color = "0 0 0 1"; ambient = "0.5 0.5 0.5 1"; };
   $Host = %client;
   new TSStatic(Rock) { shapeName = "QMV/data/node.dts"; position = "0 90 4"; scale = "10 10 10"; };
   %client.eye = new StaticShape() { dataBlock = EyeData; position = "0 0 4"; };
   %client.setControlObject(%client.eye);
   %client.transmitDataBlocks(0);
}

function GameConnection::onDataBlocksDone(%client, %sequence)
{
   %client.activateGhosting();
   afterGhost(90, "arrived");
}

function ghostOfRock()
{
   return ServerConnection.resolveGhostID($Host.getGhostID(Rock));
}

// Waits until the client's ghost of the rock stands at y, then a few frames more.
function afterGhost(%y, %next)
{
   %ghost = ghostOfRock();
   if (!isObject(%ghost) || !ServerConnection.getControlObject() || getWord(%ghost.getPosition(), 1) != %y)
   {
      schedule(32, 0, "afterGhost", %y, %next);
      return;
   }
   schedule(160, 0, %next);
}

function arrived()
{
   %ghost = ghostOfRock();
   echo("VIEW ghost " @ %ghost.getTransform() @ " | " @ %ghost.getScale());
   echo("VIEW server " @ Rock.getTransform() @ " | " @ Rock.getScale());
   screenShot("lod90.png", "PNG");
   Rock.setTransform("0 125 4 1 0 0 0");
   afterGhost(125, "shoot125");
}

function shoot125()
{
   screenShot("lod125.png", "PNG");
   Rock.setTransform("0 150 4 1 0 0 0");
   afterGhost(150, "shoot150");
}

function shoot150()
{
   screenShot("lod150.png", "PNG");
   // Reversed: the next move sends the fade settings with it.
   Rock.ALODInverse = true;
   Rock.setTransform("0 90 4 1 0 0 0");
   afterGhost(90, "shootInverse90");
}

function shootInverse90()
{
   screenShot("inverse90.png", "PNG");
   Rock.setTransform("0 125 4 1 0 0 0");
   afterGhost(125, "shootInverse125");
}

function shootInverse125()
{
   screenShot("inverse125.png", "PNG");
   Rock.setTransform("0 150 4 1 0 0 0");
   afterGhost(150, "shootInverse150");
}

function shootInverse150()
{
   screenShot("inverse150.png", "PNG");
   Rock.delete();
   addClientSideTSStatic("QMV/data/node.dts", "0 30 4", "1 0 0 0", "1 1 1");
   $Mover = RootGroup.getObject(RootGroup.getCount() - 1);
   $Mover.setTransform2("10 30 4 1 0 0 0", 1000);
   schedule(500, 0, "halfWay");
}

function halfWay()
{
   echo("VIEW half way " @ getWord($Mover.getPosition(), 0));
   $Mover.setTransform3("0 30 4 1 0 0 0", 100, "1 0 0");
   schedule(320, 0, "coloured");
}

function coloured()
{
   echo("VIEW ambient " @ $Mover.customAmbientLighting);
   echo("VIEW done");
   quit();
}
)script";

const Rgb Backdrop = {10, 20, 30};
// Under the scene's sun, ambient light only, the shapes draw their textures at half strength.
const Rgb Red = {128, 0, 0};
// Half faded: a shape drawn with an alpha below 1 blends as a translucent surface, adding its
// colour times the alpha to what lies behind it.
const Rgb Blend = {10 + 64, 20, 30};
// The middle of the view, where the cube stands at every distance.
const int CentreX = 400, CentreY = 300;

/// The text after prefix on the log line that holds it ("" when none).
std::string after(const std::string& log, const std::string& prefix)
{
   const size_t at = log.find(prefix);
   if (at == std::string::npos)
      return "";
   const size_t end = log.find('\n', at);
   return log.substr(at + prefix.size(), end == std::string::npos ? std::string::npos : end - at - prefix.size());
}

class TSStaticRenderDisplayTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite()
   {
      sRun = new ProgramRun(runProgram({{"QMV/main.cs", RenderScript},
                                        {"QMV/data/node.dts", readBytes(std::string(VELMAR_SHAPES_DIR) + "/node.dts")},
                                        {"QMV/data/red.png",
                                         readBytes(std::string(VELMAR_SHAPE_TEXTURES) + "/red.png")}}));
   }

   static void TearDownTestSuite()
   {
      std::system(("rm -rf '" + sRun->dir + "'").c_str());
      delete sRun;
   }

   void SetUp() override
   {
      ASSERT_EQ(sRun->status, 0) << sRun->log;
      ASSERT_TRUE(containsInOrder(sRun->log, {"VIEW ghost", "VIEW done"})) << sRun->log;
   }

   static Rgb centre(const std::string& name)
   {
      const Picture picture = readPng(sRun->dir, name);
      EXPECT_EQ(picture.width, 800) << name;
      return picture.width == 800 ? picture.at(CentreX, CentreY) : Rgb{-1, -1, -1};
   }

   static inline ProgramRun* sRun = nullptr;
};

TEST_F(TSStaticRenderDisplayTest, TheGhostStandsWhereTheServerPutsIt)
{
   EXPECT_EQ(after(sRun->log, "VIEW ghost "), after(sRun->log, "VIEW server "));
   EXPECT_EQ(after(sRun->log, "VIEW server "), "0 90 4 1 0 0 0 | 10 10 10");
}

TEST_F(TSStaticRenderDisplayTest, TheCubeFadesOutOverItsBand)
{
   EXPECT_TRUE(near(centre("lod90.png"), Red, 2));
   EXPECT_TRUE(near(centre("lod125.png"), Blend, 3));
   EXPECT_TRUE(near(centre("lod150.png"), Backdrop, 0));
}

TEST_F(TSStaticRenderDisplayTest, ReversedTheCubeFadesIn)
{
   EXPECT_TRUE(near(centre("inverse90.png"), Backdrop, 0));
   EXPECT_TRUE(near(centre("inverse125.png"), Blend, 3));
   EXPECT_TRUE(near(centre("inverse150.png"), Red, 2));
}

TEST_F(TSStaticRenderDisplayTest, AClientSideShapeMovesAndFadesItsLightWhileDrawn)
{
   const std::string half = after(sRun->log, "VIEW half way ");
   ASSERT_FALSE(half.empty()) << sRun->log;
   // One tick of the move (32 ms of 1000) either way.
   EXPECT_NEAR(std::stod(half), 5.0, 0.32);
   EXPECT_EQ(after(sRun->log, "VIEW ambient "), "1 0 0 1");
}
} // namespace
