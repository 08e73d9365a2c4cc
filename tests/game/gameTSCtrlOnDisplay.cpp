// The game's 3D view in a real window under a virtual X server. A local client and server share
// the process: the client controls the ghost of a TestShape at the origin (its eye looks along
// +y) and sees the ghost of a second TestShape, a box 4.5 units ahead. Frames are drawn at once
// and read back from the back buffer: the box's colour at its projected centre, the backdrop
// elsewhere, the damage flash, white-out and black-out tints over the world and the HUD child in
// either order, the water pass, and project. A click through a GuiNoMouseCtrl travels the game's
// road (X input, platform pump, event queue, canvas) to the button beneath it.
#include "../gui/guiDisplayFixture.h"
#include "testShapeData.h"
#include "../gui/guiTestButton.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gTexManager.h"
#include "game/audioEmitter.h"
#include "game/game.h"
#include "game/gameCameraFov.h"
#include "game/gameConnection.h"
#include "game/main.h"
#include "game/moveManager.h"
#include "testShape.h"
#include "game/trigger.h"
#include "gui/core/guiCanvas.h"
#include "Lumenforge/renderTexture.h"
#include "zph/zephrane.h"
#include "zph/zphEffectron.h"
#include "terrain/waterBlock.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netStringTable.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

IMPLEMENT_CONOBJECT(GuiTestButton);

namespace
{
/// A HUD child that counts how often it is drawn.
class CountingCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(CountingCtrl);
   void onRender(Point2I offset, const RectI& updateRect) override
   {
      sDraws++;
      Parent::onRender(offset, updateRect);
   }
   static inline S32 sDraws = 0;
};
IMPLEMENT_CONOBJECT(CountingCtrl);

/// What the water renderer's blocks are to the scene graph: an object of the water type.
class WaterStandIn : public SceneObject
{
public:
   WaterStandIn() { mTypeMask = 1 << 4; }
};

/// Whether two colours differ by at most tolerance in each of red, green and blue.
::testing::AssertionResult near(const ColorI& actual, const ColorI& expected, S32 tolerance = 1)
{
   return nearColour(actual, expected, tolerance);
}

class GameTSCtrlDisplayTest : public GuiDisplayTest
{
protected:
   // The box's front face at its projected centre, the backdrop, and the HUD child's fill.
   static inline const ColorI BoxFront = ColorI(160, 80, 40); // (200, 100, 50) at 80%
   static inline const ColorI Backdrop = ColorI(10, 20, 30);
   static inline const ColorI HudFill = ColorI(200, 200, 0);
   static constexpr S32 BoxX = 240, BoxY = 180;       // the middle of the view
   static constexpr S32 HudX = 70, HudY = 60;         // inside the HUD child
   static constexpr S32 ViewCornerX = 420, ViewCornerY = 310; // in the view, off the box

   static void SetUpTestSuite()
   {
      StringTableImpl::create();
      Con::init();
      start();
      Platform::init();
      ResourceManagerImpl::create();
      TextureManager::create();
      Sim::init();
      NetStringTable::create();
      MoveManager::init();
      SceneGraphWorld::create();
      GameBindCameraFov();
      sGame = new DemoGame;
      Con::setBoolVariable("$DisableSystemProfiling", true);
      Con::evaluate("new GuiControlProfile(GuiDefaultProfile) { modal = true; };"
                    "new GuiControlProfile(BackProfile) { opaque = true; fillColor = \"10 20 30 255\"; };"
                    "new GuiControlProfile(HudProfile) { opaque = true; fillColor = \"200 200 0 255\"; };"
                    "new GuiControlProfile(ClearProfile) { modal = false; };");
      sCreated = eval(std::string("createCanvas(\"") + WindowTitle + "\")") == "1";
      connectToScene();
   }

   static void TearDownTestSuite()
   {
      if (GameConnection* client = sClient)
         client->deleteObject();
      NetObject::collectDirtyMasks();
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

   /// The local connection, the control shape at the origin and the box ahead, ghosted.
   static void connectToScene()
   {
      GameConnection* client = new GameConnection;
      ASSERT_TRUE(client->registerObject());
      sClient = client;
      ASSERT_STREQ(client->connectLocal(), "");
      GameConnection* server = static_cast<GameConnection*>(client->getRemoteConnection());
      sServer = server;
      TestShape* eye = addShape(Point3F(0, 0, 0));
      sEye = eye;
      // Box 4.5 to 5.5 ahead, its middle at eye height.
      addShape(Point3F(0, 5, -0.5f))->setColor(ColorI(200, 100, 50));
      server->setControlObject(eye);
      server->activateGhosting();
      exchange(8);
   }

   /// Both sides send a packet, count times (each is delivered inside the send).
   static void exchange(int count)
   {
      for (int i = 0; i < count; i++)
      {
         NetObject::collectDirtyMasks();
         sServer->checkPacketSend(true);
         sClient->checkPacketSend(true);
      }
   }

   /// The damage flash and white-out of the control object, as the server sends them.
   static void setLevels(F32 damageFlash, F32 whiteOut)
   {
      sEye->setDamageFlash(damageFlash);
      sEye->setWhiteOut(whiteOut);
      exchange(2);
   }

   static TestShape* addShape(const Point3F& position)
   {
      TestShape* shape = newTestShape();
      shape->setPosition(position);
      EXPECT_TRUE(shape->registerObject());
      Sim::getRootGroup()->addObject(shape);
      return shape;
   }

   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      ASSERT_NE(sClient.getObject(), nullptr);
      ASSERT_NE(sClient->getControlObject(), nullptr);
      sClient->setBlackOut(false, 0);
      setLevels(0.0f, 0.0f);
      Con::evaluate("$clicks = 0;"
                    "if (isObject(Screen)) Screen.delete();"
                    "new GuiControl(Screen) { profile = BackProfile; extent = \"800 600\";"
                    "  new GameTSCtrl(View) { profile = ClearProfile; position = \"40 30\"; extent = \"400 300\";"
                    "    new GuiControl(Hud) { profile = HudProfile; position = \"10 10\"; extent = \"40 40\"; }; };"
                    "  new GuiTestButton(Under) { profile = GuiDefaultProfile; position = \"500 400\";"
                    "    extent = \"80 30\"; command = \"$clicks++;\"; };"
                    "};"
                    "Canvas.setContent(Screen); Canvas.hideCursor();");
   }

   /// Draws a frame now, without the swap.
   static void drawFrame() { Canvas->renderFrame(false, false); }

   /// A pixel of the frame drawn last, read from the back buffer.
   static ColorI pixel(S32 x, S32 y)
   {
      U8 rgba[4] = {};
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(x, Platform::getWindowSize().y - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
   }

   /// A black-out level of level (0..1), reached half way through a 1000 ms fade or at its end.
   static void blackOutTo(U32 permille)
   {
      sClient->setBlackOut(true, 1000);
      Sim::advanceTime(permille);
   }

   static S32 frameCount() { return Con::getIntVariable("$TSControl::frameCount"); }

   static inline SimObjectPtr<GameConnection> sClient;
   static inline SimObjectPtr<GameConnection> sServer;
   static inline SimObjectPtr<TestShape> sEye;
};
} // namespace

TEST_F(GameTSCtrlDisplayTest, TheBoxAheadShowsItsColourAndTheBackdropShowsElsewhere)
{
   drawFrame();
   EXPECT_TRUE(near(pixel(BoxX, BoxY), BoxFront));
   EXPECT_TRUE(near(pixel(ViewCornerX, ViewCornerY), Backdrop, 0));
   EXPECT_TRUE(near(pixel(600, 100), Backdrop, 0)); // outside the view
   EXPECT_TRUE(near(pixel(HudX, HudY), HudFill, 0));
}

TEST_F(GameTSCtrlDisplayTest, ProjectGivesThePixelOfAPointAheadAndNothingBehindTheCamera)
{
   drawFrame();
   F32 x = 0, y = 0, z = 0;
   ASSERT_EQ(std::sscanf(eval("View.project(\"0 4.5 0\")").c_str(), "%f %f %f", &x, &y, &z), 3);
   EXPECT_NEAR(x, F32(BoxX), 0.01f);
   EXPECT_NEAR(y, F32(BoxY), 0.01f);
   EXPECT_GT(z, 0.0f);
   EXPECT_LT(z, 1.0f);
   ASSERT_EQ(std::sscanf(eval("View.project(\"-1 9 -1\")").c_str(), "%f %f %f", &x, &y, &z), 3);
   EXPECT_NEAR(x, 240.0f - 200.0f / 9.0f, 0.01f); // 200 pixels per unit of x / y
   EXPECT_NEAR(y, 180.0f + 200.0f / 9.0f, 0.01f);
   EXPECT_EQ(eval("View.project(\"0 4.5\")"), eval("View.project(\"0 4.5 0\")")); // a missing z is 0
   EXPECT_EQ(eval("View.project(\"0 -5 0\")"), "0 0 0");
   EXPECT_EQ(eval("View.project(\"3 -0.01 1\")"), "0 0 0");
}

// An effect's GUI controller on the client centres its control, a HUD child of the view, on the
// pixel of the point it follows: 10 units ahead, 1 right and 0.5 up, 20 pixels a unit there, so
// (260, 170) in the window, (220, 140) in the view, which does not start at the window's corner.
TEST_F(GameTSCtrlDisplayTest, AnEffectsGuiControllerCentresItsControlOnThePointItFollows)
{
   initEffectsKit();
   Con::evaluate("new GuiControlProfile(MarkerProfile) { opaque = true; fillColor = \"250 0 250 255\"; };"
                 "View.add(new GuiControl(AheadMarker) { profile = MarkerProfile; extent = \"10 10\"; visible = false; });"
                 "datablock zphGuiControllerData(AheadMarkerFx) { controlName = \"AheadMarker\"; };"
                 "datablock zphEffectWrapperData(AheadMarkerWrap) { effect = AheadMarkerFx; posConstraint = \"caster\";"
                 "  lifetime = 4; };"
                 "datablock zphEffectronData(AheadMarkerRun) { duration = 4; addEffect = AheadMarkerWrap; };");
   Zephrane::notifyNewClient(sServer);
   SimObjectPtr<zphEffectron> started =
      dynamic_cast<zphEffectron*>(Sim::findObject(eval("startEffectron(AheadMarkerRun, \"1 10 0.5 1 0 0 0\", \"caster\")").c_str()));
   ASSERT_NE(started.getObject(), nullptr);
   Sim::advanceTime(0);
   started->processTick(nullptr);
   exchange(4);
   const S32 index = sServer->getGhostIndex(started);
   zphEffectron* ghost = index < 0 ? nullptr : dynamic_cast<zphEffectron*>(sClient->resolveGhost(index));
   ASSERT_NE(ghost, nullptr);
   drawFrame();
   ghost->advanceTime(0.5f);
   drawFrame();
   const ColorI marker(250, 0, 250);
   EXPECT_EQ(eval("AheadMarker.isVisible()"), "1");
   for (const Point2I& inside : {Point2I(260, 170), Point2I(256, 166), Point2I(264, 174)})
      EXPECT_TRUE(near(pixel(inside.x, inside.y), marker, 0)) << inside.x << " " << inside.y;
   for (const Point2I& outside : {Point2I(253, 170), Point2I(267, 170), Point2I(260, 163), Point2I(260, 177)})
      EXPECT_FALSE(near(pixel(outside.x, outside.y), marker, 0)) << outside.x << " " << outside.y;
   started->deleteObject();
   exchange(4);
   Con::evaluate("AheadMarker.delete();");
   Zephrane::clearLists();
}

TEST_F(GameTSCtrlDisplayTest, ACompleteBlackOutHidesTheWorldAndTheHud)
{
   blackOutTo(1000);
   ASSERT_EQ(sClient->getBlackOut(), 1.0f);
   const S32 before = frameCount();
   drawFrame();
   EXPECT_EQ(frameCount(), before); // the view's world pass did not run
   EXPECT_TRUE(near(pixel(BoxX, BoxY), ColorI(0, 0, 0), 0));
   EXPECT_TRUE(near(pixel(HudX, HudY), ColorI(0, 0, 0), 0));
   EXPECT_TRUE(near(pixel(600, 100), Backdrop, 0)); // the tint covers the view only
}

TEST_F(GameTSCtrlDisplayTest, ABlackOutJustShortOfCompleteDrawsWorldAndHudUnderTheTint)
{
   blackOutTo(990);
   ASSERT_FLOAT_EQ(sClient->getBlackOut(), 0.99f);
   const S32 before = frameCount();
   drawFrame();
   EXPECT_EQ(frameCount(), before + 1);
   // One hundredth of each colour is left: (160, 80, 40) gives about (1.6, 0.8, 0.4).
   const ColorI box = pixel(BoxX, BoxY);
   EXPECT_TRUE(near(box, ColorI(2, 1, 0)));
   EXPECT_GT(box.red, 0);
   const ColorI hud = pixel(HudX, HudY);
   EXPECT_TRUE(near(hud, ColorI(2, 2, 0)));
   EXPECT_GT(hud.red, 0);
}

TEST_F(GameTSCtrlDisplayTest, TheDamageFlashAndWhiteOutTintInTheirColoursAndHideTheWorldWhenComplete)
{
   const struct
   {
      const char* name;
      F32 damageFlash, whiteOut;
      bool obscured;
      ColorI atBox, atHud;
   } cases[] = {
      // At most 0.76 of red over the backdrop (10, 20, 30): the world is hidden, not the flash.
      {"complete flash", 1.0f, 0.0f, true, ColorI(196, 5, 7), ColorI(196, 5, 7)},
      // Half a flash (64 of 127 steps on the wire) over the box and the HUD child.
      {"half flash", 0.5f, 0.0f, false, ColorI(208, 40, 20), ColorI(228, 99, 0)},
      {"complete white-out", 0.0f, 1.5f, true, ColorI(255, 255, 235), ColorI(255, 255, 235)},
   };
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.name);
      setLevels(c.damageFlash, c.whiteOut);
      const S32 before = frameCount();
      drawFrame();
      EXPECT_EQ(frameCount(), c.obscured ? before : before + 1);
      EXPECT_TRUE(near(pixel(BoxX, BoxY), c.atBox, 2));
      EXPECT_TRUE(near(pixel(HudX, HudY), c.atHud, 2));
   }
}

TEST_F(GameTSCtrlDisplayTest, TheFilterFlagPutsTheHudUnderOrOverTheTints)
{
   blackOutTo(500);
   const struct
   {
      const char* applyFilterToChildren;
      ColorI hud;
   } cases[] = {{"1", ColorI(100, 100, 0)}, {"0", HudFill}};
   for (const auto& c : cases)
   {
      SCOPED_TRACE(std::string("applyFilterToChildren ") + c.applyFilterToChildren);
      Con::evaluate((std::string("View.applyFilterToChildren = ") + c.applyFilterToChildren + ";").c_str());
      drawFrame();
      EXPECT_TRUE(near(pixel(HudX, HudY), c.hud));
      EXPECT_TRUE(near(pixel(BoxX, BoxY), ColorI(80, 40, 20)));
   }
}

TEST_F(GameTSCtrlDisplayTest, WaterAddsAReflectionPassThatLeavesTheFrameAlone)
{
   Con::evaluate("View.add(new CountingCtrl() { profile = ClearProfile; extent = \"10 10\"; });");
   S32 before = frameCount();
   S32 draws = CountingCtrl::sDraws;
   drawFrame();
   EXPECT_EQ(frameCount(), before + 1);
   EXPECT_EQ(CountingCtrl::sDraws, draws + 1);

   WaterStandIn water;
   ASSERT_TRUE(gClientSceneGraph->addObjectToScene(&water));
   before = frameCount();
   draws = CountingCtrl::sDraws;
   drawFrame();
   // The children are drawn by both passes (with the filter on), and both passes count.
   EXPECT_EQ(frameCount(), before + 2);
   EXPECT_EQ(CountingCtrl::sDraws, draws + 2);
   EXPECT_TRUE(near(pixel(BoxX, BoxY), BoxFront));
   EXPECT_TRUE(near(pixel(ViewCornerX, ViewCornerY), Backdrop, 0));
   gClientSceneGraph->removeObjectFromScene(&water);
}

TEST_F(GameTSCtrlDisplayTest, ACameraUnderWaterSeesTheWaterTintAndInLavaOrQuicksandNone)
{
   const struct
   {
      const char* liquid;
      ColorI atBox;
   } cases[] = {
      // 0.7 of the box and 0.3 of (0.2, 0.6, 0.6).
      {"OceanWater", ColorI(127, 102, 74)},
      // The overlay's two layers have no textures here: nothing shows.
      {"HotLava", BoxFront},
      {"Quicksand", BoxFront},
   };
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.liquid);
      Con::evaluate((std::string("$pool = new WaterBlock() { position = \"-10 -10 -5\"; scale = \"20 20 6\";"
                                 " liquidType = \"") + c.liquid + "\"; };")
                       .c_str());
      exchange(4);
      drawFrame();
      EXPECT_TRUE(near(pixel(BoxX, BoxY), c.atBox, 2));
      // Each frame's water sets the flag again: the tints lowered it.
      EXPECT_FALSE(WaterBlock::isCameraSubmerged());
      Con::evaluate("$pool.delete();");
      exchange(4);
   }
   drawFrame();
   EXPECT_TRUE(near(pixel(BoxX, BoxY), BoxFront));
}

TEST_F(GameTSCtrlDisplayTest, TheReflectionPassDrawsTheMirroredWorldAboveTheSurfaceIntoTheWatersTexture)
{
   // The surface at z = -0.75, below the eye; a green box lies below the surface, which the
   // clip plane keeps out of the reflection.
   Con::evaluate("LFFluid::setReflectionSize(256);"
                 "$pool = new WaterBlock() { position = \"-50 -50 -1.75\"; scale = \"100 100 1\";"
                 " ReflectionSize = 256; };");
   TestShape* sunk = addShape(Point3F(0, 5, -2.5f));
   sunk->setColor(ColorI(40, 200, 60));
   exchange(6);
   drawFrame();
   // The window shows the normal pass.
   EXPECT_TRUE(near(pixel(BoxX, BoxY), BoxFront));

   Vector<SceneObject*> waters;
   gClientSceneGraph->getWaterObjectList(waters);
   ASSERT_EQ(waters.size(), 1u);
   WaterBlock* ghost = dynamic_cast<WaterBlock*>(waters[0]);
   ASSERT_NE(ghost, nullptr);
   RenderTexture* texture = ghost->getFluid()->getTexture();
   ASSERT_NE(texture, nullptr);
   ASSERT_EQ(texture->getWidth(), 256u);
   std::vector<U8> texels(256 * 256 * 4);
   glBindTexture(GL_TEXTURE_2D, texture->getTextureName());
   glPixelStorei(GL_PACK_ALIGNMENT, 1);
   glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
   glBindTexture(GL_TEXTURE_2D, 0);
   U32 boxTexels = 0, sunkTexels = 0;
   for (size_t i = 0; i < texels.size(); i += 4)
   {
      const S32 r = texels[i], g = texels[i + 1], b = texels[i + 2];
      boxTexels += r > g + 20 && g > b && r >= 60;
      sunkTexels += g > r + 40 && g > b + 40;
   }
   EXPECT_GT(boxTexels, 100u);
   EXPECT_EQ(sunkTexels, 0u);

   sunk->deleteObject();
   Con::evaluate("$pool.delete(); LFFluid::setReflectionSize(1);");
   exchange(4);
}

TEST_F(GameTSCtrlDisplayTest, APanoramaTakesItsPicturesTurnedAboutTheVertical)
{
   ShapeBase* eye = sClient->getControlObject();
   const MatrixF start = eye->getTransform();
   const struct
   {
      S32 count;
      S32 lastStep; ///< of the last picture, in steps
   } cases[] = {{3, 1}, {4, 1}, {0, 0}};
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.count);
      eye->setTransform(start);
      CameraQuery query;
      ASSERT_TRUE(GameProcessCameraQuery(&query));
      const F32 step = query.fov * 0.75f;
      const std::string base = "pano" + std::to_string(c.count);
      Con::evaluate(("panoramaScreenShot(\"" + base + "\", " + std::to_string(c.count) + ");").c_str());
      for (S32 i = 0; i < c.count + 1; i++)
      {
         const std::string name = base + "-" + std::to_string(i) + ".png";
         EXPECT_EQ(std::ifstream(name).good(), i < c.count) << name;
         std::remove(name.c_str());
      }
      if (c.count == 0)
         continue;
      // The camera object keeps the transform of the last picture.
      MatrixF expected = query.cameraMatrix;
      expected.mul(MatrixF(Point3F(0.0f, 0.0f, F32(c.lastStep) * step)));
      const MatrixF& now = eye->getTransform();
      for (S32 k = 0; k < 16; k++)
         EXPECT_NEAR(now[k], expected[k], 1e-5) << k;
   }
   eye->setTransform(start);
}

TEST_F(GameTSCtrlDisplayTest, AClickOnAGuiNoMouseCtrlReachesTheControlBeneath)
{
   // A modal frame over the button takes the click; the same frame as a GuiNoMouseCtrl does not.
   const struct
   {
      const char* overlayClass;
      const char* clicks;
   } cases[] = {{"GuiControl", "0"}, {"GuiNoMouseCtrl", "1"}};
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.overlayClass);
      Con::evaluate((std::string("$clicks = 0; if (isObject(Over)) Over.delete();"
                                 "Screen.add(new ") + c.overlayClass +
                     "(Over) { profile = GuiDefaultProfile; position = \"480 380\"; extent = \"200 100\"; });")
                       .c_str());
      pump(300);
      xdo("mousemove --window %1 540 415 click 1");
      pump(300);
      EXPECT_EQ(eval("$clicks"), c.clicks);
   }
}

TEST_F(GameTSCtrlDisplayTest, AnAudioEmitterDrawsOnlyForTheEditorEvenWithNoDistance)
{
   // A cube two units across, three ahead: in front of the box while the editor is active.
   AudioEmitter* emitter = new AudioEmitter;
   emitter->setPosition(Point3F(0, 3, 0));
   ASSERT_TRUE(emitter->registerObject());
   Sim::getRootGroup()->addObject(emitter);
   exchange(4);
   const S32 index = sServer->getGhostIndex(emitter);
   AudioEmitter* ghost = index < 0 ? nullptr : dynamic_cast<AudioEmitter*>(sClient->resolveGhost(index));
   ASSERT_NE(ghost, nullptr);
   // What no server sends after its validation: a far distance of 0, the cloud's step.
   ghost->getDescriptionForEdit().mMaxDistance = 0.0f;
   gEditorActive = true;
   const S32 before = frameCount();
   drawFrame();
   gEditorActive = false;
   EXPECT_EQ(frameCount(), before + 1);
   EXPECT_TRUE(near(pixel(BoxX, BoxY), ColorI(0, 0, 0)));
   drawFrame();
   EXPECT_TRUE(near(pixel(BoxX, BoxY), BoxFront));
   emitter->deleteObject();
   exchange(2);
}
