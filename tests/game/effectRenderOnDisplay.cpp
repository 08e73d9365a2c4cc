// Decals, debris and explosions as the game's 3D view draws them, in a real window under a
// virtual X server. A local client and server share the process over the terrain tests' flat
// ground (its top at z 0); the client's control object stands 5 units above the origin looking
// along +y, so at depth d a unit spans 400 / d pixels of the 800 x 600 view and the ground lies
// in its lower half. Nothing ticks: the tests lay decals, advance the virtual clock and the effects by
// exact times and read pixels of a frame drawn at once from the back buffer. A scorch decal in a
// solid red texture shows at its spot and is gone after its life; each decal preference hides
// only its own manager's decals; a fading piece of debris blends over the ground by its
// remaining life in its last second; an explosion's shape draws at its position; and two
// identical runs of a scene of every effect draw identical pixels.
#include "../gui/guiDisplayFixture.h"
#include "testShape.h"
#include "testShapeData.h"
#include "console/simSet.h"
#include "core/resManager.h"
#include "game/effectGenerators.h"
#include "game/fx/debris.h"
#include "game/fx/explosion.h"
#include "game/fx/splash.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "lightingSystem/lightManager.h"
#include "math/mRandom.h"
#include "sceneGraph/detailManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/decalManager.h"
#include "sim/fxDecalManager.h"
#include "sim/netStringTable.h"
#include "terrain/terrFile.h"
#include "sim/container.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace
{
const char* const Datablocks = R"(
new SimGroup(ClientMissionCleanup);
datablock DecalData(Scorch) { textureName = "effectTest/solidRed"; sizeX = 2; sizeY = 2; LifeSpan = 4000; };
datablock fxDecalData(Print) { textureName = "effectTest/solidGreen"; sizeX = 2; sizeY = 2; LifeSpan = 100000; };
datablock DebrisData(Chunk) { shapeFile = "effectTest/blast.dts"; lifetime = 2; gravModifier = 0; fade = true; };
datablock ExplosionData(Blast) { explosionShape = "effectTest/blast.dts"; playSpeed = 1; };
datablock ParticleData(Spray) { textureName = "effectTest/blast"; lifetimeMS = 3000; sizes[0] = 1; sizes[1] = 1; };
datablock ParticleEmitterData(SprayEmitter) { particles = "Spray"; ejectionVelocity = 3; thetaMax = 60; };
datablock DebrisData(Shard) { shapeFile = "effectTest/blast.dts"; lifetime = 3; minSpinSpeed = 50;
   maxSpinSpeed = 300; };
datablock ExplosionData(Everything) { explosionShape = "effectTest/blast.dts"; particleEmitter = SprayEmitter;
   particleDensity = 30; debris = Shard; debrisNum = 4; debrisNumVariance = 2; debrisVelocity = 4;
   debrisVelocityVariance = 2; lifetimeMS = 3000; };
datablock SplashData(Ring) { texture[0] = "effectTest/solidGreen"; numSegments = 12; ejectionFreq = 10;
   velocity = 2; ejectionAngle = 60; lifetimeMS = 2000; };
)";

class EffectRenderDisplayTest : public GuiDisplayTest
{
protected:
   static void SetUpTestSuite()
   {
      char pattern[] = "/tmp/velmarEffectsXXXXXX";
      sDir = mkdtemp(pattern);
      std::filesystem::current_path(sDir);
      std::filesystem::create_directories("effectTest");
      for (const char* name : {"solidRed.png", "solidGreen.png"})
         std::filesystem::copy_file(std::string(VELMAR_TEST_DATA) + "/textures/" + name,
                                    std::string("effectTest/") + name);
      std::filesystem::copy_file(std::string(VELMAR_TEST_DATA) + "/textures/flareWhite.png", "effectTest/blast.png");
      std::filesystem::copy_file(std::string(VELMAR_SHAPES_DIR) + "/blast.dts", "effectTest/blast.dts");
      std::filesystem::copy_file(std::string(VELMAR_BINARY_DIR) + "/tests/terrain/fixtures/flat.ter",
                                 "effectTest/flat.ter");
      StringTableImpl::create();
      Con::init();
      start();
      Platform::init();
      ResourceManagerImpl::create();
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      ResourceManager->registerExtension(".ter", constructTerrainFile);
      TextureManager::create();
      TSShapeInstance::init();
      Sim::init();
      NetStringTable::create();
      MoveManager::init();
      SceneGraphWorld::create();
      DetailManager::create();
      LightManager::initPrefs();
      gDecalManager = new DecalManager;
      gFxDecalManager = new fxDecalManager;
      for (SceneObject* manager : {static_cast<SceneObject*>(gDecalManager), static_cast<SceneObject*>(gFxDecalManager)})
      {
         gClientContainer.addObject(manager);
         gClientSceneGraph->addObjectToScene(manager);
      }
      sGame = new DemoGame;
      ResourceManager->setModPathsFromText("effectTest");
      Con::setBoolVariable("$DisableSystemProfiling", true);
      Con::evaluate("new GuiControlProfile(BlackProfile) { opaque = true; fillColor = \"0 0 0 255\"; };"
                    "new GuiControlProfile(ClearProfile) { modal = false; };");
      sCreated = eval("createCanvas(\"" + std::string(WindowTitle) + "\")") == "1";
      Con::evaluate(Datablocks);
      Con::evaluate("new TerrainBlock(Ground) { terrainFile = \"effectTest/flat.ter\"; }; Ground.setScopeAlways();"
                    "new GuiControl(Screen) { profile = BlackProfile; extent = \"800 600\";"
                    "  new GameTSCtrl(View) { profile = ClearProfile; extent = \"800 600\"; }; };"
                    "Canvas.setContent(Screen); Canvas.hideCursor();");
      for (const char* name : {"Scorch", "Print", "Chunk", "Blast", "Spray", "SprayEmitter", "Shard", "Everything",
                               "Ring"})
      {
         SimDataBlock* data = dynamic_cast<SimDataBlock*>(Sim::findObject(name));
         char error[256] = "";
         sPrepared = sPrepared && data && data->preload(false, error);
      }
      connectToScene();
   }

   static void TearDownTestSuite()
   {
      if (GameConnection* client = sClient)
         client->deleteObject();
      NetObject::collectDirtyMasks();
      Sim::shutdown();
      for (SceneObject* manager : {static_cast<SceneObject*>(gDecalManager), static_cast<SceneObject*>(gFxDecalManager)})
      {
         gClientSceneGraph->removeObjectFromScene(manager);
         gClientContainer.removeObject(manager);
      }
      SceneGraphWorld::destroy();
      delete gDecalManager;
      delete gFxDecalManager;
      gDecalManager = nullptr;
      gFxDecalManager = nullptr;
      DetailManager::destroy();
      NetStringTable::destroy();
      delete sGame;
      TextureManager::destroy();
      ResourceManagerImpl::destroy();
      Platform::shutdown();
      stop();
      Con::shutdown();
      std::filesystem::current_path("/tmp");
      std::filesystem::remove_all(sDir);
   }

   /// The control object, ghosted to the local client with the ground; its ghost is turned to
   /// look straight down from 20 units above the origin.
   static void connectToScene()
   {
      GameConnection* client = new GameConnection;
      ASSERT_TRUE(client->registerObject());
      sClient = client;
      ASSERT_STREQ(client->connectLocal(), "");
      GameConnection* server = static_cast<GameConnection*>(client->getRemoteConnection());
      TestShape* eye = newTestShape();
      eye->setPosition(Point3F(0, 0, 5));
      ASSERT_TRUE(eye->registerObject());
      Sim::getRootGroup()->addObject(eye);
      server->setControlObject(eye);
      server->activateGhosting();
      for (int i = 0; i < 8; i++)
      {
         NetObject::collectDirtyMasks();
         server->checkPacketSend(true);
         sClient->checkPacketSend(true);
      }
      ASSERT_NE(sClient->getControlObject(), nullptr);
   }

   /// Client frames of 32 ms of the effects alone (the control object stays where it is): each
   /// effect and emitter ticks, then advances.
   static void stepEffects(U32 frames)
   {
      for (U32 i = 0; i < frames; i++)
      {
         std::vector<SimObjectPtr<GameBase>> effects;
         for (SimObject* member : *sClient.getObject())
            if (FxObject* effect = dynamic_cast<FxObject*>(member))
               effects.push_back(effect);
         if (SimSet* cleanup = dynamic_cast<SimSet*>(Sim::findObject("ClientMissionCleanup")))
            for (SimObject* member : *cleanup)
               effects.push_back(static_cast<GameBase*>(member));
         for (SimObjectPtr<GameBase>& effect : effects)
            if (GameBase* live = effect)
               live->processTick(nullptr);
         for (SimObjectPtr<GameBase>& effect : effects)
            if (GameBase* live = effect)
               live->advanceTime(0.032f);
      }
   }

   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      ASSERT_TRUE(sPrepared);
      ASSERT_NE(sClient.getObject(), nullptr);
      Con::evaluate("$pref::decalsOn = true; $pref::fxDecalsOn = true;");
   }

   template <class T> static T* data(const char* name)
   {
      T* found = nullptr;
      Sim::findObject(name, found);
      return found;
   }

   /// The screen point of a world point seen from the eye at (0, 0, 5) along +y (a 90 degree
   /// view: 400 pixels to the edge at depth 1).
   static Point2I screen(F32 x, F32 y, F32 z = 0.0f)
   {
      return Point2I(400 + S32(400.0f * x / y), 300 + S32(400.0f * (5.0f - z) / y));
   }

   static void drawFrame() { Canvas->renderFrame(false, false); }

   static ColorI pixel(const Point2I& at)
   {
      U8 rgba[4] = {};
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(at.x, Platform::getWindowSize().y - 1 - at.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
   }

   static std::vector<U8> frame()
   {
      std::vector<U8> rgba(800 * 600 * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, Platform::getWindowSize().y - 600, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      return rgba;
   }

   static ::testing::AssertionResult near(const ColorI& actual, const ColorI& expected, S32 tolerance = 2)
   {
      return nearColour(actual, expected, tolerance);
   }

   static void clearDecals()
   {
      gDecalManager->purgeDatablock(data<DecalData>("Scorch"));
      gFxDecalManager->purgeDatablock(data<fxDecalData>("Print"));
   }

   static inline std::string sDir;
   static inline bool sPrepared = true;
   static inline SimObjectPtr<GameConnection> sClient;
};
} // namespace

TEST_F(EffectRenderDisplayTest, AScorchShowsAtItsSpotAndIsGoneAfterItsLife)
{
   drawFrame();
   const ColorI ground = pixel(screen(0, 10));
   EXPECT_FALSE(near(ground, ColorI(255, 0, 0), 40)) << "the bare ground is not red";
   gDecalManager->addDecal(Point3F(0, 10, 0), Point3F(0, 0, 1), data<DecalData>("Scorch"));
   Platform::advanceTime(1000);
   drawFrame();
   EXPECT_TRUE(near(pixel(screen(0, 10)), ColorI(255, 0, 0)));
   EXPECT_TRUE(near(pixel(screen(1.8f, 11.8f)), ColorI(255, 0, 0))) << "four units across";
   EXPECT_TRUE(near(pixel(screen(2.3f, 10)), ground)) << "and no more";
   Platform::advanceTime(4000);
   drawFrame();
   EXPECT_TRUE(near(pixel(screen(0, 10)), ground));
   EXPECT_TRUE(gDecalManager->getDecals().empty());
}

TEST_F(EffectRenderDisplayTest, EachPreferenceHidesOnlyItsOwnManagersDecals)
{
   gDecalManager->addDecal(Point3F(-4, 10, 0), Point3F(0, 0, 1), data<DecalData>("Scorch"));
   gFxDecalManager->addDecal(Point3F(4, 10, 0), Point3F(0, 1, 0), Point3F(0, 0, 1), Point3F(1, 1, 1),
                             data<fxDecalData>("Print"));
   drawFrame();
   EXPECT_TRUE(near(pixel(screen(-4, 10)), ColorI(255, 0, 0)));
   EXPECT_TRUE(near(pixel(screen(4, 10)), ColorI(0, 255, 0)));
   Con::evaluate("$pref::decalsOn = false;");
   drawFrame();
   EXPECT_FALSE(near(pixel(screen(-4, 10)), ColorI(255, 0, 0), 40));
   EXPECT_TRUE(near(pixel(screen(4, 10)), ColorI(0, 255, 0)));
   Con::evaluate("$pref::decalsOn = true; $pref::fxDecalsOn = false;");
   drawFrame();
   EXPECT_TRUE(near(pixel(screen(-4, 10)), ColorI(255, 0, 0)));
   EXPECT_FALSE(near(pixel(screen(4, 10)), ColorI(0, 255, 0), 40));
   clearDecals();
}

TEST_F(EffectRenderDisplayTest, AFadingPieceBlendsOverTheGroundByItsRemainingLife)
{
   // The piece a unit above the ground ten units ahead, the ground beyond it behind it.
   const Point2I at = screen(0, 10, 1);
   drawFrame();
   const ColorI ground = pixel(at);
   Debris* piece = new Debris;
   piece->setDataBlock(data<DebrisData>("Chunk"));
   piece->init(Point3F(0, 10, 1), Point3F(0, 0, 0));
   ASSERT_TRUE(piece->registerObject());
   piece->advanceTime(0.5f);
   drawFrame();
   const ColorI solid = pixel(at);
   EXPECT_FALSE(near(solid, ground, 10)) << "the piece covers the ground";
   // A second later half a second of life is left: half the piece over half the ground.
   piece->advanceTime(1.0f);
   ASSERT_FLOAT_EQ(piece->getFadeAlpha(), 0.5f);
   drawFrame();
   const ColorI half = pixel(at);
   EXPECT_NEAR(half.red, (solid.red + ground.red) / 2, 4);
   EXPECT_NEAR(half.green, (solid.green + ground.green) / 2, 4);
   // Below 0.05 s a fading piece is not drawn at all.
   piece->advanceTime(0.46f);
   drawFrame();
   EXPECT_TRUE(near(pixel(at), ground));
   piece->deleteObject();
}

TEST_F(EffectRenderDisplayTest, AnExplosionsShapeDrawsAtItsPosition)
{
   drawFrame();
   const ColorI before = pixel(screen(3, 10, 5));
   const ColorI elsewhere = pixel(screen(-3, 10, 5));
   Explosion* explosion = new Explosion;
   explosion->setDataBlock(data<ExplosionData>("Blast"));
   MatrixF at(true);
   at.setPosition(Point3F(3, 10, 5));
   explosion->setTransform(at);
   explosion->setInitialState(Point3F(3, 10, 5), Point3F(0, 0, 1), 1.0f);
   ASSERT_TRUE(explosion->registerObject());
   drawFrame();
   EXPECT_FALSE(near(pixel(screen(3, 10, 5)), before, 10));
   EXPECT_TRUE(near(pixel(screen(-3, 10, 5)), elsewhere, 0)) << "nothing where it is not";
   explosion->deleteObject();
}

TEST_F(EffectRenderDisplayTest, TwoRunsOfTheSameSceneDrawTheSamePixels)
{
   std::vector<U8> runs[2];
   for (std::vector<U8>& run : runs)
   {
      MRandom::setScriptSeed(77);
      EffectGenerators::explosion().setSeed(S32(0xDEADBEEF));
      EffectGenerators::splash().setSeed(S32(0xDEADBEEF));
      MRandom::directionGenerator().setSeed(S32(0xDEADBEEF));
      gDecalManager->addDecal(Point3F(-5, 12, 0), Point3F(0, 0, 1), data<DecalData>("Scorch"));
      gFxDecalManager->addDecal(Point3F(5, 9, 0), Point3F(1, 1, 0), Point3F(0, 0, 1), Point3F(1, 1, 1),
                                data<fxDecalData>("Print"));
      Explosion* explosion = new Explosion;
      explosion->setDataBlock(data<ExplosionData>("Everything"));
      MatrixF at(true);
      at.setPosition(Point3F(0, 12, 3));
      explosion->setTransform(at);
      explosion->setInitialState(Point3F(0, 12, 3), Point3F(0, 0, 1), 1.0f);
      ASSERT_TRUE(explosion->registerObject());
      Splash* splash = new Splash;
      splash->setDataBlock(data<SplashData>("Ring"));
      MatrixF there(true);
      there.setPosition(Point3F(-3, 8, 0));
      splash->setTransform(there);
      splash->setInitialState(Point3F(-3, 8, 0), Point3F(0, 0, 1), 1.0f);
      ASSERT_TRUE(splash->registerObject());
      // Half a second of the effects' own frames.
      stepEffects(16);
      drawFrame();
      run = frame();
      SimSet* cleanup = dynamic_cast<SimSet*>(Sim::findObject("ClientMissionCleanup"));
      std::vector<SimObject*> made(sClient->begin(), sClient->end());
      made.insert(made.end(), cleanup->begin(), cleanup->end());
      for (SimObject* member : made)
         if (dynamic_cast<GameBase*>(member) && !dynamic_cast<ShapeBase*>(member))
            member->deleteObject();
      clearDecals();
   }
   EXPECT_TRUE(runs[0] == runs[1]);
   EXPECT_NE(std::count(runs[0].begin(), runs[0].end(), 0), S32(runs[0].size())) << "something is drawn";
}
