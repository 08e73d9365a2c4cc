// The demo bot's spark as the program draws it in the first mission: the mod's real files, its
// datablocks and mission, watched over a local connection on virtual time by an eye six units
// east of the bot, which stands still at its first marker. The bot casts the demo's spark as it
// does at each marker; from the frame the client holds the spark's ghost the program shoots
// every frame (one 32 ms tick each) for a second, and says where the bot stands on the screen
// in each shot. The spark's flare is an additive warm quad about the caster, 1.5 units across:
// while it lives a shot shows a wide patch of its colour there and none away from the caster;
// once its half second is over the patch is gone (the spark's coin still turns over the bot as
// a residue, and its shots, which fly at the eye, explode about it).
#include "demoModFiles.h"
#include "../localView.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
/// The shots of the spark, one a frame: a second of virtual time.
const int Frames = 32;

const std::string WorldScript = R"script(
exec("./demo.cs");

function onStart()
{
   if (!openTickedView())
      return;
   $Demo::Local = true;
   loadDemoMission();
   // The bot stays at its first marker, facing the way it would walk.
   Bot.stop();
   createClientMissionCleanup();
   datablock CameraData(FlareEye) { category = "Test"; };
   connectView(60000);
}

function GameConnection::onConnect(%client, %name)
{
   new Camera(Watcher) { dataBlock = FlareEye; position = "22 4 1.2"; rotation = "0 0 1 -90"; };
   watchThrough(%client, Watcher);
}

// The demo's own game (demo.cs, executed after the view's functions) has its own version of
// this: the view's is given again, with the paths first.
function GameConnection::onDataBlocksDone(%client, %sequence)
{
   %client.transmitPaths();
   %client.activateGhosting();
   schedule(32, 0, "waitForGhosts");
}

function waitForGhosts()
{
   afterGhost(Watcher, "ServerConnection.getControlObject() == %ghost && isObject(ghostOf(Bot))", 320, "shootBare");
}

function shootBare()
{
   echo("VIEW ghosts arrived");
   zphNewClientNotify($Host);
   screenShot("bare.png", "PNG");
   echo("FLARE bare at " @ View.project(ghostOf(Bot).getPosition()));
   $Spark = startEffectron(DemoSpark, Bot, "caster");
   afterGhost($Spark, "1", 0, "shootSpark");
}

/// One shot a frame (a tick of virtual time each) from the frame the client holds the spark.
function shootSpark(%n)
{
   if (%n $= "")
      %n = 0;
   screenShot("spark" @ %n @ ".png", "PNG");
   echo("FLARE spark" @ %n @ " at " @ View.project(ghostOf(Bot).getPosition()));
   if (%n + 1 < )script" + std::to_string(Frames) + R"script()
      schedule(32, 0, "shootSpark", %n + 1);
   else
   {
      echo("VIEW done");
      quit();
   }
}
)script";

class DemoSparkFlareDisplayTest : public LocalViewTest<DemoSparkFlareDisplayTest>
{
public:
   static void SetUpTestSuite()
   {
      // The demo's own main.cs runs first, as demo.cs; the test's functions then take the place
      // of its start and of the server's connection callbacks.
      std::map<std::string, std::string> files = demoMod::files();
      files["QMV/demo.cs"] = files["QMV/main.cs"];
      runScene(WorldScript, std::move(files), VELMAR_BINARY_DIR "/velmar");
   }

   /// Where the log says the bot stood on the screen in the shot.
   static std::vector<double> casterAt(const std::string& shotName)
   {
      return demoMod::reading(sRun->log, "FLARE", shotName + " at");
   }

   /// Pixels that took the flare's additive warm colour over the bare shot: red full, green up
   /// by more than 120 and blue up by 25 to 70 (the flare adds about 255, 184, 45). The spark's
   /// coin takes blue away, its shots' magenta green.
   struct Flared
   {
      int near = 0; ///< within the flare's square about the caster
      int away = 0; ///< anywhere else
   };
   static Flared flared(const Picture& bare, const Picture& picture, double casterX, double casterY)
   {
      Flared count;
      for (int y = 0; y < picture.height; y++)
         for (int x = 0; x < picture.width; x++)
         {
            const Rgb a = bare.at(x, y), b = picture.at(x, y);
            if (b.r < 250 || b.g < a.g + 120 || b.b < a.b + 25 || b.b > a.b + 70)
               continue;
            const bool inSquare = std::fabs(x - casterX) <= HalfFlare && std::fabs(y - casterY) <= HalfFlare;
            (inSquare ? count.near : count.away)++;
         }
      return count;
   }

   /// Half the flare's 1.5 units on the screen, six units from the eye with a 90 degree field
   /// of view on 800 columns, and a margin of a tenth.
   static constexpr double HalfFlare = 0.75 / 6.0 * 400.0 * 1.1;

   /// The flare's counts in every shot of the spark, in order.
   static std::vector<Flared> flaredShots()
   {
      const Picture bare = shot("bare.png");
      std::vector<Flared> counts;
      for (int n = 0; n < Frames; n++)
      {
         const std::string name = "spark" + std::to_string(n);
         const std::vector<double> at = casterAt(name);
         EXPECT_EQ(at.size(), 3u) << name;
         if (at.size() != 3)
            return {};
         counts.push_back(flared(bare, shot(name + ".png"), at[0], at[1]));
      }
      return counts;
   }

   static std::string describe(const std::vector<Flared>& counts)
   {
      std::string text;
      for (size_t n = 0; n < counts.size(); n++)
         text += "spark" + std::to_string(n) + ": " + std::to_string(counts[n].near) + " near, " +
                 std::to_string(counts[n].away) + " away\n";
      return text;
   }
};

TEST_F(DemoSparkFlareDisplayTest, TheFlareShowsAboutTheCasterAndNowhereElse)
{
   const auto counts = flaredShots();
   ASSERT_EQ(counts.size(), size_t(Frames));
   const auto peak = std::max_element(counts.begin(), counts.end(),
                                      [](const Flared& a, const Flared& b) { return a.near < b.near; });
   // The flare's upper half shows above the floor, 100 x 50 pixels less the bot in front of it
   // and a shot flying out of it: about 4,000 pixels.
   EXPECT_GT(peak->near, 1500) << describe(counts);
   EXPECT_LE(peak->away * 20, peak->near) << describe(counts);
}

TEST_F(DemoSparkFlareDisplayTest, TheFlareIsGoneOnceItsHalfSecondIsOver)
{
   const auto counts = flaredShots();
   ASSERT_EQ(counts.size(), size_t(Frames));
   int peak = 0;
   for (const Flared& count : counts)
      peak = std::max(peak, count.near);
   ASSERT_GT(peak, 1500) << describe(counts);
   // The last six shots, 0.8 s and more after the client held the spark: what is left of the
   // flare's colour there is a shot's explosion at most.
   for (int n = Frames - 6; n < Frames; n++)
      EXPECT_LT(counts[n].near * 10, peak) << "spark" << n << "\n" << describe(counts);
}
} // namespace
