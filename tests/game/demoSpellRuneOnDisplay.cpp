// The demo spell's rune circle as the program draws it in the terrain mission: the mod's real
// files, its datablocks and mission loaded by a main.cs of the test's own, watched over a local
// connection from inside the room, eye 1.45 above the floor, looking east at the right wall. The
// spell's rune circle plays on a point of the floor two units from that wall; a shot before and
// one while it plays are compared: the floor about the point takes the circle's red, the wall
// beside it none (its gradient range keeps the circle to floors). Then the cast is interrupted:
// the circle's residue stays at full strength and is gone after its two seconds. Last, a figure
// standing on that point casts the demo's bolt for real (castSpell, at a figure outside the room):
// a shot before the cast and one 0.64 s into its second of casting are compared the same way (the
// cast's warm light brightens the room, every channel, so it reddens nothing).
#include "demoModFiles.h"
#include "../localView.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
const char* const WorldScript = R"script(
function onStart()
{
   if (!openTickedView())
      return;
   // The spell's file, its bolt's trail copied from stand-ins for the shot's.
   datablock ParticleData(DemoShotSpark) { lifetimeMS = 100; };
   datablock ParticleEmitterData(DemoShotTrail) { particles = "DemoShotSpark"; };
   exec("./server/spell.cs");
   exec("./server/terrainGame.cs");
   createTerrainDataBlocks();
   exec("./server/terrainMission.cs");
   FarStorm.strikesPerMinute = 0;
   PadLightning.strikesPerMinute = 0;
   Rain.delete();
   datablock CameraData(Eye) { category = "Test"; };
   datablock zphEffectronData(RuneOnly) { duration = -1; addEffect = DemoRuneCircleEffect; };
   datablock PlayerData(CasterBody) { shapeFile = "QMV/data/player.dts"; };
   // The scene lighting lights the room's black light maps; it writes beside the mission's file.
   $Client::MissionFile = $Demo::TerrainMissionFile;
   $View::PathsFirst = true; // the door's path reaches the client before its ghost
   connectView(40000);
}

function GameConnection::onConnect(%client, %name)
{
   new Camera(Watcher) { dataBlock = Eye; position = "30 62 21.5"; rotation = "0 0 1 90"; };
   watchThrough(%client, Watcher);
}

function waitForGhosts()
{
   afterGhost(Watcher, "ServerConnection.getControlObject() == %ghost && isObject(ghostOf(Terrain)) && " @
              "isObject(ghostOf(Room))", 320, "shoot");
}

function shoot()
{
   echo("VIEW ghosts arrived");
   zphNewClientNotify($Host);
   lightScene("shootBare");
}

function shootBare()
{
   screenShot("bare.png", "PNG");
   $Rune = startEffectron(RuneOnly, "37 62 20.05 0 0 1 0", "caster");
   // The circle's grow-in is a quarter of a second.
   schedule(960, 0, "shootRune");
}

// The spell's casting ends: the circle's residue stays 2 s, fading over its last second.
function shootRune()
{
   screenShot("rune.png", "PNG");
   $Rune.interrupt();
   schedule(320, 0, "shootResidue");
}

function shootResidue()
{
   screenShot("residue.png", "PNG");
   schedule(3180, 0, "shootGone");
}

function shootGone()
{
   screenShot("gone.png", "PNG");
   // The spell cast for real by a figure standing on that point, at one outside the room.
   new Player(Caster) { dataBlock = CasterBody; position = "37 62 20.05"; };
   new Player(Quarry) { dataBlock = CasterBody; position = "37 30 21"; };
   afterGhost(Caster, "1", 640, "shootCaster");
}

function shootCaster()
{
   screenShot("caster.png", "PNG");
   castSpell(DemoBolt, Caster, Quarry);
   schedule(640, 0, "shootCast");
}

function shootCast()
{
   screenShot("cast.png", "PNG");
   echo("VIEW done");
   quit();
}
)script";

class DemoSpellRuneDisplayTest : public LocalViewTest<DemoSpellRuneDisplayTest>
{
public:
   static void SetUpTestSuite() { runScene(WorldScript, demoMod::files(), VELMAR_BINARY_DIR "/velmar"); }

   /// The pixels of the rectangle whose red rose by more than 60 over the first picture's while
   /// green did not.
   static int reddened(const Picture& before, const Picture& after, int left, int top, int right, int bottom)
   {
      int count = 0;
      for (int y = top; y < bottom; y++)
         for (int x = left; x < right; x++)
         {
            const Rgb a = before.at(x, y), b = after.at(x, y);
            count += (b.r > a.r + 60 || (b.r > 230 && b.r > b.g + 80)) && b.g <= a.g + 10 ? 1 : 0;
         }
      return count;
   }

   /// The red the rectangle gained over the first picture, summed over its pixels.
   static long redGained(const Picture& before, const Picture& after, int left, int top, int right, int bottom)
   {
      long sum = 0;
      for (int y = top; y < bottom; y++)
         for (int x = left; x < right; x++)
            sum += std::max(0, after.at(x, y).r - before.at(x, y).r);
      return sum;
   }
};

TEST_F(DemoSpellRuneDisplayTest, TheCircleReddensTheFloorAboutItsPointAndNotTheWall)
{
   const Picture bare = shot("bare.png"), rune = shot("rune.png");
   ASSERT_EQ(bare.width, 800);
   ASSERT_EQ(rune.width, 800);
   // The floor from 2.5 units short of the point to the wall's foot (depth 4.5 to 9, rows 364
   // to 429), the circle's width across; the wall (x 39, depth 9) from its foot up to the eye.
   EXPECT_GT(reddened(bare, rune, 300, 366, 500, 430), 200) << "the circle on the floor";
   EXPECT_EQ(reddened(bare, rune, 300, 240, 500, 360), 0) << "the wall above the floor stays as it was";
}

TEST_F(DemoSpellRuneDisplayTest, TheCirclesResidueStaysAfterTheCastAndIsGoneAfterItsTime)
{
   const Picture bare = shot("bare.png"), rune = shot("rune.png");
   const Picture residue = shot("residue.png"), gone = shot("gone.png");
   const long full = redGained(bare, rune, 300, 366, 500, 430);
   ASSERT_GT(full, 10000);
   EXPECT_GT(redGained(bare, residue, 300, 366, 500, 430), full * 8 / 10) << "the residue at full strength";
   EXPECT_LT(redGained(bare, gone, 300, 366, 500, 430), full / 50) << "gone after its residue time";
}

TEST_F(DemoSpellRuneDisplayTest, ACastLaysTheCircleOnTheFloorAboutTheCasterAndNotOnTheWall)
{
   const Picture before = shot("caster.png"), cast = shot("cast.png");
   ASSERT_EQ(before.width, 800);
   ASSERT_EQ(cast.width, 800);
   EXPECT_GT(reddened(before, cast, 300, 366, 500, 430), 200) << "the circle on the floor about the caster";
   EXPECT_EQ(reddened(before, cast, 300, 240, 500, 360), 0) << "the wall above the floor stays as it was";
}
} // namespace
