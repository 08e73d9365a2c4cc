// The weather objects and the spinning quad drawn in the game view of a local game: drops of a
// white texture fill the view around the camera and go a frame after the server sets the share
// to 0, and come back with a storm; a lightning strike adds bright light and is gone once its
// life is over; a square of a left-red, right-blue picture that does not spin shows red at its
// left edge (u = 0) and blue at its right; a video screen plays its green clip, shows its red
// still picture once the server stops it, and for a missing file; a weather strike shows its
// solid strike texture in a vertical band and nothing once its bolt has lived its life. Under
// lava the overlay lays its picture over the view at half strength; in a window taller than it
// is wide it spans no strip and the frame finishes (a watchdog ends the program if not) as the
// frame without it.
#include "../gui/guiDisplayFixture.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "game/fx/fxRenderObject.h"
#include "game/fx/lightning.h"
#include "game/fx/precipitation.h"
#include "game/fx/weatherLightning.h"
#include "game/game.h"
#include "game/gameCameraFov.h"
#include "game/gameConnection.h"
#include "game/main.h"
#include "game/moveManager.h"
#include "game/processList.h"
#include "gui/core/guiCanvas.h"
#include "platform/displayBackend.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netStringTable.h"
#include "testShape.h"
#include "testShapeData.h"
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
/// A picture of the given colours, left half and right half, registered under the name.
TextureHandle registerPicture(const char* name, ColorI left, ColorI right, TextureHandleType type)
{
   GBitmap* bitmap = new GBitmap(16, 16, false, GBitmap::RGBA);
   for (S32 y = 0; y < 16; y++)
      for (S32 x = 0; x < 16; x++)
      {
         const ColorI& c = x < 8 ? left : right;
         U8* p = bitmap->getAddress(x, y);
         p[0] = c.red;
         p[1] = c.green;
         p[2] = c.blue;
         p[3] = c.alpha;
      }
   return TextureHandle(name, bitmap, type, true);
}

/// Ends the program with a message unless it is gone within the time: a frame that never
/// finishes fails the test instead of hanging it.
class Watchdog
{
public:
   Watchdog(const char* what, std::chrono::seconds limit)
      : mThread([this, what, limit] {
           std::unique_lock<std::mutex> lock(mMutex);
           if (!mWake.wait_for(lock, limit, [this] { return mDone; }))
           {
              std::fprintf(stderr, "Watchdog: %s did not finish within %lld s\n", what, (long long)limit.count());
              std::_Exit(1);
           }
        })
   {
   }

   ~Watchdog()
   {
      {
         std::lock_guard<std::mutex> lock(mMutex);
         mDone = true;
      }
      mWake.notify_one();
      mThread.join();
   }

private:
   std::mutex mMutex;
   std::condition_variable mWake;
   bool mDone = false;
   std::thread mThread;
};

class WeatherDisplayTest : public GuiDisplayTest
{
protected:
   static constexpr S32 ViewX = 40, ViewY = 30, ViewW = 400, ViewH = 300;

   static void SetUpTestSuite()
   {
      StringTableImpl::create();
      Con::init();
      start();
      Platform::init();
      ResourceManagerImpl::create();
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      // The videos' folder is the one mod, seen from the test data folder.
      ASSERT_EQ(chdir(VELMAR_TEST_DATA), 0);
      ResourceManager->setModPathsFromText("videos");
      TextureManager::create();
      Sim::init();
      NetStringTable::create();
      MoveManager::init();
      SceneGraphWorld::create();
      GameBindCameraFov();
      sGame = new DemoGame;
      Con::setBoolVariable("$DisableSystemProfiling", true);
      Con::evaluate("new GuiControlProfile(GuiDefaultProfile) { modal = true; };"
                    "new GuiControlProfile(BackProfile) { opaque = true; fillColor = \"0 0 0 255\"; };"
                    "new GuiControlProfile(ClearProfile) { modal = false; };");
      sCreated = eval(std::string("createCanvas(\"") + WindowTitle + "\")") == "1";
      sWhite = new TextureHandle(registerPicture("weatherWhite", ColorI(255, 255, 255), ColorI(255, 255, 255), TexMesh));
      sRedBlue = new TextureHandle(registerPicture("redBlue", ColorI(255, 0, 0), ColorI(0, 0, 255), TexBitmap));
      GameConnection* client = new GameConnection;
      ASSERT_TRUE(client->registerObject());
      sClient = client;
      ASSERT_STREQ(client->connectLocal(), "");
      GameConnection* server = static_cast<GameConnection*>(client->getRemoteConnection());
      sServer = server;
      Sim::getClientGroup()->addObject(server);
      TestShape* eye = newTestShape();
      ASSERT_TRUE(eye->registerObject());
      Sim::getRootGroup()->addObject(eye);
      server->setControlObject(eye);
      server->activateGhosting();
      exchange(8);
      Con::evaluate("new GuiControl(Screen) { profile = BackProfile; extent = \"800 600\";"
                    "  new GameTSCtrl(View) { profile = ClearProfile; position = \"40 30\"; extent = \"400 300\"; };"
                    "};"
                    "Canvas.setContent(Screen); Canvas.hideCursor();");
   }

   static void TearDownTestSuite()
   {
      if (GameConnection* client = sClient)
         client->deleteObject();
      NetObject::collectDirtyMasks();
      delete sWhite;
      delete sRedBlue;
      Sim::shutdown();
      SceneGraphWorld::destroy();
      NetStringTable::destroy();
      delete sGame;
      TextureManager::destroy();
      ResourceManagerImpl::destroy();
      Platform::shutdown();
      stop();
      Con::shutdown();
   }

   static void exchange(int count)
   {
      for (int i = 0; i < count; i++)
      {
         NetObject::collectDirtyMasks();
         sServer->checkPacketSend(true);
         sClient->checkPacketSend(true);
      }
   }

   /// One client tick of 32 ms and a frame drawn.
   static void tickAndDraw()
   {
      Sim::advanceTime(32);
      gClientProcessList.advanceClientTime(32);
      Canvas->renderFrame(false, false);
   }

   static ColorI pixel(S32 x, S32 y)
   {
      U8 rgba[4] = {};
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(x, Platform::getWindowSize().y - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
   }

   /// The pixels of the view whose channels are all above the level.
   static U32 brightPixels(U8 level = 100)
   {
      std::vector<U8> rgba(ViewW * ViewH * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(ViewX, Platform::getWindowSize().y - ViewY - ViewH, ViewW, ViewH, GL_RGBA, GL_UNSIGNED_BYTE,
                   rgba.data());
      U32 count = 0;
      for (size_t i = 0; i < rgba.size(); i += 4)
         count += rgba[i] > level && rgba[i + 1] > level && rgba[i + 2] > level ? 1 : 0;
      return count;
   }

   /// Sets the window's size and waits (10 s at most) until the window system reports it.
   static bool resizeWindow(S32 width, S32 height)
   {
      const Point2I size(width, height);
      if (!DisplayBackend::get().moveWindow(0, 0, U32(width), U32(height)))
         return false;
      const U32 start = Platform::getRealMilliseconds();
      while (Platform::getWindowSize() != size && Platform::getRealMilliseconds() - start < 10000)
         Platform::process();
      return Platform::getWindowSize() == size;
   }

   /// The whole window as a frame drawn now draws it.
   static std::vector<U8> windowFrame()
   {
      Canvas->renderFrame(false, false);
      const Point2I size = Platform::getWindowSize();
      std::vector<U8> rgba(size.x * size.y * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      return rgba;
   }

   template <class T> static T* ghostOf(const char* name)
   {
      NetObject* object = dynamic_cast<NetObject*>(Sim::findObject(name));
      const S32 index = object ? sServer->getGhostIndex(object) : -1;
      return index < 0 ? nullptr : dynamic_cast<T*>(sClient->resolveGhost(index));
   }

   void SetUp() override { ASSERT_TRUE(sCreated); }

   static inline SimObjectPtr<GameConnection> sClient;
   static inline SimObjectPtr<GameConnection> sServer;
   static inline TextureHandle* sWhite = nullptr;
   static inline TextureHandle* sRedBlue = nullptr;
};
} // namespace

TEST_F(WeatherDisplayTest, WhiteDropsFillTheViewGoWithTheShareAndComeBackWithAStorm)
{
   Canvas->renderFrame(false, false);
   EXPECT_EQ(brightPixels(), 0u);
   Con::evaluate("datablock PrecipitationData(WhiteRain) { dropTexture = \"weatherWhite\"; dropSize = 0.3; };"
                 "new Precipitation(Rain) { dataBlock = WhiteRain; numDrops = 2000; boxWidth = 20; boxHeight = 20;"
                 "  minSpeed = 0; maxSpeed = 0; doCollision = false; };");
   exchange(4);
   ASSERT_NE(ghostOf<Precipitation>("Rain"), nullptr);
   tickAndDraw();
   tickAndDraw();
   const U32 raining = brightPixels();
   EXPECT_GT(raining, U32(ViewW * ViewH / 20));

   Con::evaluate("Rain.setPercentage(0);");
   exchange(2);
   tickAndDraw();
   EXPECT_EQ(brightPixels(), 0u);

   Con::evaluate("Rain.modifyStorm(1, 0);");
   exchange(2);
   tickAndDraw();
   tickAndDraw();
   EXPECT_GT(brightPixels(), U32(ViewW * ViewH / 20));

   Con::setVariable("$pref::precipitationDensity", "0");
   Precipitation* ghost = ghostOf<Precipitation>("Rain");
   ghost->rebuildDropList();
   tickAndDraw();
   EXPECT_EQ(brightPixels(), 0u);
   Con::setVariable("$pref::precipitationDensity", "");

   // The same seed of the platform's generator places the same drops: two runs draw alike.
   std::vector<std::vector<U8>> runs;
   for (U32 run = 0; run < 2; run++)
   {
      Con::setVariable("$pref::precipitationDensity", "0");
      ghost->rebuildDropList();
      Con::setVariable("$pref::precipitationDensity", "");
      Platform::seedRandom(4321);
      ghost->rebuildDropList();
      tickAndDraw();
      std::vector<U8> frame(ViewW * ViewH * 4);
      glReadPixels(ViewX, Platform::getWindowSize().y - ViewY - ViewH, ViewW, ViewH, GL_RGBA, GL_UNSIGNED_BYTE,
                   frame.data());
      runs.push_back(frame);
   }
   EXPECT_GT(brightPixels(), U32(ViewW * ViewH / 20));
   EXPECT_TRUE(runs[0] == runs[1]);
   Con::evaluate("Rain.delete();");
   exchange(2);
}

TEST_F(WeatherDisplayTest, ALightningStrikeAddsLightUntilItsLifeIsOver)
{
   Con::evaluate("datablock LightningData(WhiteBolt) { strikeTextures[0] = \"weatherWhite\"; };"
                 "new Lightning(Sky) { dataBlock = WhiteBolt; position = \"0 60 0\"; scale = \"10 10 300\";"
                 "  strikesPerMinute = 0; boltStartRadius = 5; strikeWidth = 4; };");
   exchange(4);
   Lightning* ghost = ghostOf<Lightning>("Sky");
   ASSERT_NE(ghost, nullptr);
   // A local game shares the server's datablock, which no client preload has seen.
   char error[256] = "";
   ghost->getLightningData()->preload(false, error);
   Canvas->renderFrame(false, false);
   const U32 dark = brightPixels(60);
   Con::evaluate("Sky.strikeRandomPoint();");
   exchange(2);
   ASSERT_EQ(ghost->getStrikeCount(), 1u);
   ghost->advanceTime(0.3f); // every bolt has started, none fades yet
   Canvas->renderFrame(false, false);
   EXPECT_GT(brightPixels(60), dark + 50);
   ghost->advanceTime(1.4f);
   EXPECT_EQ(ghost->getStrikeCount(), 0u);
   Canvas->renderFrame(false, false);
   EXPECT_EQ(brightPixels(60), dark);
   Con::evaluate("Sky.delete();");
   exchange(2);
}

TEST_F(WeatherDisplayTest, AStillSquareShowsRedWhereUIsZeroAndBlueWhereItIsOne)
{
   Con::evaluate("new fxRenderObject(Sign) { position = \"0 10 0\"; QuadSize = 4; QuadRotateSpeed = 0;"
                 "  Texture = \"redBlue\"; };");
   exchange(4);
   ASSERT_NE(ghostOf<fxRenderObject>("Sign"), nullptr);
   Canvas->renderFrame(false, false);
   // The square spans x -2..2 at 10 ahead: the view's middle row, left and right of centre.
   const ColorI left = pixel(ViewX + ViewW / 2 - 30, ViewY + ViewH / 2);
   const ColorI right = pixel(ViewX + ViewW / 2 + 30, ViewY + ViewH / 2);
   EXPECT_GT(left.red, 200);
   EXPECT_LT(left.blue, 50);
   EXPECT_GT(right.blue, 200);
   EXPECT_LT(right.red, 50);
   Con::evaluate("Sign.delete();");
   exchange(2);
}

TEST_F(WeatherDisplayTest, AVideoScreenPlaysItsClipAndShowsItsStillPictureOnceStopped)
{
   const std::string dir = "videos/";
   Con::evaluate(("new fxVideoRenderObject(Screen1) { position = \"0 10 0\"; ScreenWidth = 8; ScreenHeight = 6;"
                  "  Texture = \"" + dir + "redStill.png\"; theoraFileName = \"" + dir + "greenClip.ogv\"; };")
                    .c_str());
   exchange(4);
   fxVideoRenderObject* screen = ghostOf<fxVideoRenderObject>("Screen1");
   ASSERT_NE(screen, nullptr);
   EXPECT_TRUE(printed("TheoraTexture - Loading file '" + dir + "greenClip.ogv'"));
   EXPECT_TRUE(printedPrefix("   Ogg logical stream "));
   EXPECT_TRUE(std::any_of(sLines.begin(), sLines.end(), [](const PrintedLine& line) {
      return line.text.find(" is Theora 64x48 ") != std::string::npos;
   }));
   // The frame's share of its texture.
   const TextureHandle& frame = screen->getPlayer().getTexture();
   EXPECT_EQ(screen->getU(), F32(frame.getWidth()) / F32(frame.getTexWidth()));
   EXPECT_EQ(screen->getV(), F32(frame.getHeight()) / F32(frame.getTexHeight()));
   EXPECT_TRUE(screen->getPlayer().isPlaying());
   // The first frame arrives from the decoding thread; wait for it with a generous time-out.
   ColorI middle;
   for (S32 tries = 0; tries < 200; tries++)
   {
      Canvas->renderFrame(false, false);
      middle = pixel(ViewX + ViewW / 2, ViewY + ViewH / 2);
      if (middle.green > 150)
         break;
      Platform::sleep(25);
   }
   EXPECT_GT(middle.green, 150);
   EXPECT_LT(middle.red, 80);
   const F32 first = std::stof(eval(std::string(screen->getIdString()) + ".getCurrentTime()"));
   Platform::sleep(1000);
   const F32 second = std::stof(eval(std::string(screen->getIdString()) + ".getCurrentTime()"));
   EXPECT_GT(second, first);

   Con::evaluate("Screen1.stop();");
   exchange(2);
   EXPECT_EQ(eval(std::string(screen->getIdString()) + ".done"), "1");
   EXPECT_EQ(eval(std::string(screen->getIdString()) + ".getCurrentTime()"), "0");
   Canvas->renderFrame(false, false);
   middle = pixel(ViewX + ViewW / 2, ViewY + ViewH / 2);
   EXPECT_GT(middle.red, 200);
   EXPECT_LT(middle.green, 50);

   Con::evaluate("Screen1.setFile(\"x.ogg\");");
   exchange(2);
   EXPECT_TRUE(printed("TheoraTexture::setFile - Theora file 'x.ogg' not found."));
   Canvas->renderFrame(false, false);
   EXPECT_EQ(screen->getU(), 1.0f);
   EXPECT_EQ(screen->getV(), 1.0f);
   middle = pixel(ViewX + ViewW / 2, ViewY + ViewH / 2);
   EXPECT_GT(middle.red, 200);
   Con::evaluate("Screen1.delete();");
   exchange(2);
}

TEST_F(WeatherDisplayTest, UnderLavaTheOverlayLaysItsPictureOverTheFrameAtHalfStrength)
{
   Con::evaluate("new fxRenderObject(Sign) { position = \"0 10 0\"; QuadSize = 4; QuadRotateSpeed = 0;"
                 "  Texture = \"redBlue\"; };");
   exchange(4);
   const S32 rightX = ViewX + ViewW / 2 + 30, rightY = ViewY + ViewH / 2;
   Canvas->renderFrame(false, false);
   const ColorI plain = pixel(rightX, rightY);
   ASSERT_GT(plain.blue, 200);
   const ColorI plainCorner = pixel(ViewX + 5, ViewY + 5);
   // The square in a view taller than it is wide.
   const S32 tallX = ViewX + 150, tallY = ViewY + 200;
   Con::evaluate("View.resize(40, 30, 300, 400);");
   Canvas->renderFrame(false, false);
   const ColorI tall = pixel(tallX, tallY);
   Con::evaluate("View.resize(40, 30, 400, 300);");

   const struct
   {
      const char* name;
      const char* textures;
      bool overlay;
   } cases[] = {
      {"slot 0 red", "submergeTexture[0] = \"videos/redStill.png\";", true},
      {"both slots empty", "", false},
   };
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.name);
      Con::evaluate((std::string("$pool = new WaterBlock() { position = \"-10 -10 -5\"; scale = \"20 20 6\";"
                                 " liquidType = \"HotLava\"; ") +
                     c.textures + " };")
                       .c_str());
      exchange(4);
      Canvas->renderFrame(false, false);
      const ColorI under = pixel(rightX, rightY);
      const ColorI corner = pixel(ViewX + 5, ViewY + 5);
      if (c.overlay)
      {
         EXPECT_GE(under.red, 127);
         EXPECT_GE(corner.red, 127);
         EXPECT_NEAR(under.blue, plain.blue / 2, 2);
         EXPECT_NEAR(corner.green, plainCorner.green / 2, 2);
      }
      else
      {
         EXPECT_EQ(under, plain);
         EXPECT_EQ(corner, plainCorner);
      }
      // A view taller than it is wide draws no strip: the frame is as without the overlay.
      Con::evaluate("View.resize(40, 30, 300, 400);");
      Canvas->renderFrame(false, false);
      EXPECT_EQ(pixel(tallX, tallY), tall);
      Con::evaluate("View.resize(40, 30, 400, 300);");
      // Above the surface the next frame is the frame without the overlay.
      Con::evaluate("$pool.setTransform(\"-10 -10 -50 1 0 0 0\");");
      exchange(4);
      Canvas->renderFrame(false, false);
      EXPECT_EQ(pixel(rightX, rightY), plain);
      Con::evaluate("$pool.delete();");
      exchange(4);
   }
   Con::evaluate("Sign.delete();");
   exchange(2);
}

// A window of 600 x 800 with the view filling it and the camera in lava: a view taller than it
// is wide spans no strip, so the frame finishes within the watchdog's 5 s and is the frame
// without the pool, pixel for pixel.
TEST_F(WeatherDisplayTest, APortraitWindowUnderLavaFinishesItsFrameWithoutTheOverlay)
{
   Con::evaluate("new fxRenderObject(Sign) { position = \"0 10 0\"; QuadSize = 4; QuadRotateSpeed = 0;"
                 "  Texture = \"redBlue\"; };");
   exchange(4);
   struct Restore
   {
      ~Restore()
      {
         Con::evaluate("if (isObject($pool)) $pool.delete(); Sign.delete();");
         exchange(4);
         EXPECT_TRUE(resizeWindow(800, 600));
         Con::evaluate("View.resize(40, 30, 400, 300);");
      }
   } restore;
   ASSERT_TRUE(resizeWindow(600, 800));
   Con::evaluate("View.resize(0, 0, 600, 800);");
   const std::vector<U8> plain = windowFrame();
   ASSERT_EQ(plain.size(), size_t(600 * 800 * 4));
   // The square shows: the frame is not an empty one.
   EXPECT_GT(std::count(plain.begin(), plain.end(), U8(255)), 1000);

   Con::evaluate("$pool = new WaterBlock() { position = \"-10 -10 -5\"; scale = \"20 20 6\"; liquidType = \"HotLava\";"
                 "  submergeTexture[0] = \"videos/redStill.png\"; };");
   exchange(4);
   std::vector<U8> under;
   {
      Watchdog watchdog("the frame of a 600 x 800 window under lava", std::chrono::seconds(5));
      under = windowFrame();
   }
   EXPECT_TRUE(under == plain);
}

TEST_F(WeatherDisplayTest, AWeatherStrikeShowsItsTextureInAVerticalBandUntilItsBoltIsOld)
{
   Con::evaluate("datablock WeatherLightningData(WhiteFlashes) { strikeTextures[0] = \"weatherWhite\"; };"
                 "new WeatherLightning(Storm) { dataBlock = WhiteFlashes; position = \"0 40 0\"; scale = \"0.01 0.01 200\";"
                 "  strikesPerMinute = 0; };");
   exchange(4);
   WeatherLightning* ghost = ghostOf<WeatherLightning>("Storm");
   ASSERT_NE(ghost, nullptr);
   char error[256] = "";
   ASSERT_TRUE(ghost->getDataBlock()->preload(false, error));
   Canvas->renderFrame(false, false);
   const U32 dark = brightPixels(200);
   dynamic_cast<WeatherLightning*>(Sim::findObject("Storm"))->sendStrike();
   exchange(2);
   ASSERT_EQ(ghost->getBolts().size(), 1u);
   ghost->advanceTime(0.24f); // the glow is out, the bolt nearly at full brightness
   Canvas->renderFrame(false, false);
   // The bolt quad is 2 x 200 / 8 = 50 units wide at 40 ahead: a band about the view's middle column.
   const S32 middleX = ViewX + ViewW / 2, row = ViewY + ViewH / 2;
   EXPECT_GT(pixel(middleX, row).red, 200);
   EXPECT_GT(pixel(middleX, ViewY + 10).red, 200);
   EXPECT_GT(pixel(middleX, ViewY + ViewH - 10).red, 200);
   EXPECT_LT(pixel(ViewX + 5, row).red, 100); // beside the band
   EXPECT_LT(pixel(ViewX + ViewW - 5, row).red, 100);
   EXPECT_GT(brightPixels(200), dark);
   // Past its life of one second the record is gone and the scene is as before.
   ghost->advanceTime(1.0f);
   EXPECT_EQ(ghost->getBolts().size(), 0u);
   Canvas->renderFrame(false, false);
   EXPECT_EQ(brightPixels(200), dark);
   Con::evaluate("Storm.delete();");
   exchange(2);
}
