// Lightning and weather lightning on the game's own frame under $timeScale. The game starts in
// the test process with a mod whose script makes the 800 x 600 canvas with a game view, the two
// lightning objects and a camera 2 above the origin looking along +y; the test runs the game's
// frames itself, each 40 ms of frame time, so the frame time is the test's and the simulation's
// step its share under the scale. The view is read back from the back buffer after one more
// drawing of the frame. A strike at 0.25 shows additive bolts 1.5 s of frame time after
// strikeRandomPoint and the empty scene 8 s after (the strike lives 1.6 s of simulation); a
// storm at 600 strikes a minute under 0.1 shows its solid strike texture in a vertical band and
// nothing 3.5 s after its last strike (0.35 s of simulation: its brightness curves are over).
#include "startedGame.h"
#include "console/console.h"
#include "console/simManager.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "game/fx/lightning.h"
#include "game/fx/weatherLightning.h"
#include "game/gameConnection.h"
#include "gui/core/guiCanvas.h"
#include "platform/glApi.h"
#include "platform/platformWindow.h"
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const char* const ClockScript = R"(
function onStart()
{
   $pref::Net::PacketRateToClient = 32;
   if (!createCanvas("VelmarWeatherClock"))
      return;
   new GuiControlProfile(BackdropProfile) { opaque = true; fillColor = "0 0 0 255"; };
   new GuiControlProfile(ClearProfile) { modal = false; };
   new GuiControl(Screen) { profile = BackdropProfile; extent = "800 600";
      new GameTSCtrl(View) { profile = ClearProfile; extent = "800 600"; }; };
   Canvas.setContent(Screen);
   Canvas.hideCursor();
   datablock CameraData(Eye) { category = "Test"; };
   datablock LightningData(WhiteBolt) { strikeTextures[0] = "weatherWhite"; };
   datablock WeatherLightningData(WhiteFlashes) { strikeTextures[0] = "weatherWhite"; };
   // Bolts from 150 up to the ground plane in a box of 10 x 10 60 ahead; storm strikes all at
   // one point 40 ahead, from 100 up to 100 down.
   new Lightning(Sky) { dataBlock = WhiteBolt; position = "0 60 0"; scale = "10 10 300";
      strikesPerMinute = 0; boltStartRadius = 5; strikeWidth = 4; };
   new WeatherLightning(Storm) { dataBlock = WhiteFlashes; position = "0 40 0"; scale = "0.01 0.01 200";
      strikesPerMinute = 0; };
}

// The textures exist once the test has made them: the connection, which preloads the
// datablocks, comes after.
function connectView()
{
   new GameConnection(ServerConnection);
   %error = ServerConnection.connectLocal();
   if (%error !$= "")
      echo("CLOCK no connection: " @ %error);
}

function GameConnection::onConnect(%client, %name)
{
   $Host = %client;
   %client.setControlObject(new Camera(Watcher) { dataBlock = Eye; position = "0 0 2"; });
   %client.transmitDataBlocks(0);
}

function GameConnection::onDataBlocksDone(%client, %sequence)
{
   %client.activateGhosting();
}
)";

constexpr U32 FrameMs = 40;
constexpr S32 ViewW = 800, ViewH = 600;

class WeatherClockDisplayTest : public testing::Test
{
protected:
   static void SetUpTestSuite()
   {
      sDirectory = std::filesystem::temp_directory_path() / ("velmarWeatherClock_" + std::to_string(::getpid()));
      sPrevious = enterNewGameDirectory(sDirectory, ClockScript);
      static const char* argv[] = {"velmar", nullptr};
      sStarted = initEngineServices() && initGameWorld(1, argv);
      if (!sStarted || !Canvas)
         return;
      GBitmap* white = new GBitmap(8, 8, false, GBitmap::RGBA);
      for (U32 i = 0; i < 8 * 8 * 4; i++)
         white->getWritableBits()[i] = 255;
      sWhite = new TextureHandle("weatherWhite", white, TexMesh, true);
      Con::evaluate("connectView();");
      // The camera's ghost becomes the client's control object within some frames.
      for (U32 i = 0; i < 500 && !controlled(); i++)
         processFrame(FrameMs);
   }

   static void TearDownTestSuite()
   {
      delete sWhite;
      sWhite = nullptr;
      if (sStarted)
      {
         shutdownGameWorld();
         shutdownEngineServices();
      }
      std::filesystem::current_path(sPrevious);
      std::filesystem::remove_all(sDirectory);
   }

   void SetUp() override
   {
      ASSERT_TRUE(sStarted);
      ASSERT_NE(Canvas, nullptr);
      ASSERT_TRUE(controlled());
      Con::setVariable("$timeScale", "1");
   }

   void TearDown() override { Con::setVariable("$timeScale", "1"); }

   static bool controlled()
   {
      GameConnection* client = GameConnection::getServerConnection();
      return client && client->getControlObject();
   }

   /// The client's ghost of the named server object.
   template <class T> static T* ghostOf(const char* name)
   {
      NetObject* object = dynamic_cast<NetObject*>(Sim::findObject(name));
      NetConnection* host = dynamic_cast<NetConnection*>(Sim::findObject(Con::getVariable("$Host")));
      GameConnection* client = GameConnection::getServerConnection();
      const S32 index = object && host ? host->getGhostIndex(object) : -1;
      return index < 0 || !client ? nullptr : dynamic_cast<T*>(client->resolveGhost(index));
   }

   /// The view as the frame draws it, bottom row first.
   static std::vector<U8> view()
   {
      Canvas->renderFrame(false, false);
      std::vector<U8> rgba(ViewW * ViewH * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, Platform::getWindowSize().y - ViewH, ViewW, ViewH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      return rgba;
   }

   /// The pixels whose channels all lie above the level (white light), or with any channel
   /// above it (light of any colour).
   static U32 pixelsAbove(U8 level, bool everyChannel)
   {
      const std::vector<U8> rgba = view();
      U32 count = 0;
      for (size_t i = 0; i < rgba.size(); i += 4)
      {
         const U32 above = U32(rgba[i] > level) + U32(rgba[i + 1] > level) + U32(rgba[i + 2] > level);
         count += (everyChannel ? above == 3 : above > 0) ? 1 : 0;
      }
      return count;
   }

   static U32 brightPixels(U8 level) { return pixelsAbove(level, true); }
   static U32 litPixels(U8 level) { return pixelsAbove(level, false); }

   /// The red of a pixel of the view, x from the left and y from the top.
   static S32 redAt(const std::vector<U8>& rgba, S32 x, S32 y) { return rgba[((ViewH - 1 - y) * ViewW + x) * 4]; }

   /// Frames until the frame time since the mark reaches the time.
   static void runUntil(U32& sinceMark, U32 ms)
   {
      for (; sinceMark < ms; sinceMark += FrameMs)
         processFrame(FrameMs);
   }

   static inline std::filesystem::path sDirectory;
   static inline std::filesystem::path sPrevious;
   static inline bool sStarted = false;
   static inline TextureHandle* sWhite = nullptr;
};
} // namespace

TEST_F(WeatherClockDisplayTest, AStrikeUnderAQuarterOfTheTimeShinesAfterOneAndAHalfSecondsAndIsGoneAfterEight)
{
   Lightning* ghost = ghostOf<Lightning>("Sky");
   ASSERT_NE(ghost, nullptr);
   const U32 dark = litPixels(60);
   Con::setVariable("$timeScale", "0.25");
   Con::evaluate("Sky.strikeRandomPoint();");
   // The strike's event goes out with the server's next packet.
   U32 since = 0;
   while (since < 1500 && ghost->getStrikeCount() == 0)
   {
      processFrame(FrameMs);
      since += FrameMs;
   }
   ASSERT_EQ(ghost->getStrikeCount(), 1u);
   // 0.375 s of simulation: every bolt has started (within 0.25 s), and those 0.2 s past their
   // start add their fade colour.
   runUntil(since, 1500);
   EXPECT_GT(litPixels(60), dark + 50);
   runUntil(since, 8000);
   EXPECT_EQ(ghost->getStrikeCount(), 0u);
   EXPECT_EQ(litPixels(60), dark);
}

TEST_F(WeatherClockDisplayTest, AStormUnderATenthOfTheTimeShowsItsBoltInABandUntilThreeAndAHalfSecondsAfterItsLastStrike)
{
   WeatherLightning* ghost = ghostOf<WeatherLightning>("Storm");
   ASSERT_NE(ghost, nullptr);
   const U32 dark = brightPixels(200);
   Con::setVariable("$timeScale", "0.1");
   Con::evaluate("Storm.strikesPerMinute = 600;");
   // A strike every 100 ms of simulation, a second of frame time: after the third the rate
   // goes to 0, and a second of frame time later no strike is on its way. The last strike is
   // the newest bolt the client began.
   U32 bolts = 0, sinceLast = 0;
   for (U32 frame = 0; frame < 400 && !(bolts >= 3 && sinceLast >= 1000); frame++)
   {
      processFrame(FrameMs);
      sinceLast += FrameMs;
      if (ghost->getBolts().size() > bolts)
      {
         bolts = ghost->getBolts().size();
         sinceLast = FrameMs;
         if (bolts >= 3)
            Con::evaluate("Storm.strikesPerMinute = 0;");
      }
   }
   ASSERT_GE(bolts, 3u);
   ASSERT_GE(sinceLast, 1000u);
   // 2.4 s after it (0.24 s of simulation) its glow is out and the bolt nearly at its brightest:
   // the bolt quad is 2 x 200 / 8 = 50 units wide at 40 ahead, a band about the middle column.
   runUntil(sinceLast, 2400);
   const std::vector<U8> band = view();
   EXPECT_GT(redAt(band, ViewW / 2, ViewH / 2), 200);
   EXPECT_GT(redAt(band, ViewW / 2, 10), 200);
   EXPECT_GT(redAt(band, ViewW / 2, ViewH - 10), 200);
   EXPECT_LT(redAt(band, 5, ViewH / 2), 100);
   EXPECT_LT(redAt(band, ViewW - 5, ViewH / 2), 100);
   EXPECT_GT(brightPixels(200), dark);
   runUntil(sinceLast, 3500);
   EXPECT_EQ(brightPixels(200), dark);
}
