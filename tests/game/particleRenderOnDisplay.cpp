// Particles as the game's 3D view draws them, in a real window under a virtual X server. A
// local client and server share the process; the client's control object sits at the origin
// looking along +y over a black backdrop (no world, no light). The tests make emitters on the
// client, emit, advance their particles by exact times and read pixels of a frame drawn at
// once from the back buffer: a particle keyed from red to blue, additive over black, at half
// its life; a tile sheet stepping through its frame list; the blend switching per particle
// between kinds that differ in useInvAlpha; texture times vertex colour with particle lighting
// off; and two identical runs of a burst drawing identical pixels. The effects kit's shapes
// and pools: a cone along +x, a disc facing the camera, a pooled pair in depth order and a
// two-pass pool's passes; and a kit light tinting a lit particle. At depth 10 a unit spans 40
// pixels of the 800 x 600 view.
#include "../gui/guiDisplayFixture.h"
#include "testShape.h"
#include "testShapeData.h"
#include "console/simSet.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "game/fx/particleEmitter.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "lightingSystem/lightManager.h"
#include "math/mRandom.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netStringTable.h"
#include "zph/ce/zphParticleEmitter.h"
#include "zph/zphLight.h"
#include "zph/zphParticlePool.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace
{
const char* const Datablocks = R"(
new SimGroup(ClientMissionCleanup);
datablock ParticleData(Keyed) { textureName = "particleTest/white"; colors[0] = "1 0 0 1"; colors[1] = "0 0 1 1";
   sizes[0] = 2; sizes[1] = 2; lifetimeMS = 1000; };
datablock ParticleEmitterData(KeyedEmitter) { particles = "Keyed"; ejectionVelocity = 0; velocityVariance = 0; };
datablock ParticleData(Sheet) { textureName = "particleTest/sheet16"; animateTexture = true; animTexTiling = "4 4";
   animTexFrames = "5 0 15 10"; framesPerSec = 10; useInvAlpha = true; sizes[0] = 2; sizes[1] = 2; lifetimeMS = 5000; };
datablock ParticleEmitterData(SheetEmitter) { particles = "Sheet"; ejectionVelocity = 0; velocityVariance = 0; };
datablock ParticleData(GreenAdded) { textureName = "particleTest/white"; colors[0] = "0 1 0 1"; colors[1] = "0 1 0 1";
   sizes[0] = 2; sizes[1] = 2; lifetimeMS = 5000; };
datablock ParticleData(RedBlended) { textureName = "particleTest/white"; useInvAlpha = true; colors[0] = "1 0 0 0.5";
   colors[1] = "1 0 0 0.5"; sizes[0] = 2; sizes[1] = 2; lifetimeMS = 5000; };
datablock ParticleEmitterData(MixedEmitter) { particles = "GreenAdded RedBlended"; ejectionVelocity = 0;
   velocityVariance = 0; };
datablock ParticleData(Lit) { textureName = "particleTest/orange"; allowLighting = true; useInvAlpha = true;
   colors[0] = "0.5 1 1 1"; colors[1] = "0.5 1 1 1"; sizes[0] = 2; sizes[1] = 2; lifetimeMS = 5000; };
datablock ParticleEmitterData(LitEmitter) { particles = "Lit"; ejectionVelocity = 0; velocityVariance = 0; };
datablock ParticleData(Spun) { textureName = "particleTest/sheet16"; spinRandomMin = -200; spinRandomMax = 200;
   angleVariance = 180; sizes[0] = 0.5; sizes[1] = 1.5; colors[1] = "1 1 1 0.2"; lifetimeMS = 2000;
   lifetimeVarianceMS = 500; };
datablock ParticleEmitterData(BurstEmitter) { particles = "Spun"; ejectionVelocity = 2; velocityVariance = 1;
   thetaMax = 60; sortParticles = true; };
)";

class ParticleRenderDisplayTest : public GuiDisplayTest
{
protected:
   static void SetUpTestSuite()
   {
      char pattern[] = "/tmp/velmarParticlesXXXXXX";
      sDir = mkdtemp(pattern);
      std::filesystem::current_path(sDir);
      std::filesystem::create_directories("particleTest");
      for (const char* name : {"white.png", "orange.png", "sheet16.png"})
         std::filesystem::copy_file(std::string(VELMAR_TEST_DATA) + "/particles/" + name,
                                    std::string("particleTest/") + name);
      // The texture lit particles modulate their lighting with, where the game keeps it.
      std::filesystem::create_directories("QMV/data/lighting");
      std::filesystem::copy_file(std::string(VELMAR_DEMO_DIR) + "/data/lighting/whiteNoAlpha.png",
                                 "QMV/data/lighting/whiteNoAlpha.png");
      StringTableImpl::create();
      Con::init();
      start();
      Platform::init();
      ResourceManagerImpl::create();
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      TextureManager::create();
      Sim::init();
      NetStringTable::create();
      MoveManager::init();
      SceneGraphWorld::create();
      LightManager::initPrefs();
      sGame = new DemoGame;
      ResourceManager->setModPathsFromText("particleTest;QMV");
      Con::setBoolVariable("$DisableSystemProfiling", true);
      Con::evaluate("new GuiControlProfile(BlackProfile) { opaque = true; fillColor = \"0 0 0 255\"; };"
                    "new GuiControlProfile(ClearProfile) { modal = false; };");
      sCreated = eval("createCanvas(\"" + std::string(WindowTitle) + "\")") == "1";
      Con::evaluate(Datablocks);
      Con::evaluate("new GuiControl(Screen) { profile = BlackProfile; extent = \"800 600\";"
                    "  new GameTSCtrl(View) { profile = ClearProfile; extent = \"800 600\"; }; };"
                    "Canvas.setContent(Screen); Canvas.hideCursor();");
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
      std::filesystem::current_path("/tmp");
      std::filesystem::remove_all(sDir);
   }

   /// The control object at the origin, ghosted to the local client.
   static void connectToScene()
   {
      GameConnection* client = new GameConnection;
      ASSERT_TRUE(client->registerObject());
      sClient = client;
      ASSERT_STREQ(client->connectLocal(), "");
      GameConnection* server = static_cast<GameConnection*>(client->getRemoteConnection());
      sServer = server;
      TestShape* eye = newTestShape();
      eye->setPosition(Point3F(0, 0, 0));
      ASSERT_TRUE(eye->registerObject());
      Sim::getRootGroup()->addObject(eye);
      server->setControlObject(eye);
      server->activateGhosting();
      for (int i = 0; i < 8; i++)
      {
         NetObject::collectDirtyMasks();
         sServer->checkPacketSend(true);
         sClient->checkPacketSend(true);
      }
   }

   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      ASSERT_NE(sClient.getObject(), nullptr);
      ASSERT_NE(sClient->getControlObject(), nullptr);
      Con::setBoolVariable("$pref::LightManager::qfDynamicParticleSystemLighting", true);
   }

   /// A registered client emitter (of the kind T) of the datablock, prepared as a client
   /// prepares it.
   template <class T = ParticleEmitter> static T* emitter(const char* dataBlock)
   {
      ParticleEmitterData* data = dynamic_cast<ParticleEmitterData*>(Sim::findObject(dataBlock));
      EXPECT_NE(data, nullptr);
      char error[256] = "";
      EXPECT_TRUE(data && data->preload(false, error)) << error;
      for (ParticleData* particle : data ? data->particleDataBlocks : Vector<ParticleData*>())
         EXPECT_TRUE(particle->preload(false, error)) << error;
      T* emitter = new T;
      EXPECT_TRUE(emitter->onNewDataBlock(data));
      EXPECT_TRUE(emitter->registerObject());
      return emitter;
   }

   /// The lit pixels (any channel above 8) of a drawn frame, as (x, y) from the top left.
   static std::vector<Point2I> litPixels()
   {
      const std::vector<U8> rgba = frame();
      std::vector<Point2I> lit;
      for (S32 y = 0; y < 600; y++)
         for (S32 x = 0; x < 800; x++)
         {
            const U8* p = &rgba[((599 - y) * 800 + x) * 4];
            if (p[0] > 8 || p[1] > 8 || p[2] > 8)
               lit.push_back(Point2I(x, y));
         }
      return lit;
   }

   /// One particle born at the point (x, 10, z), still.
   static void place(ParticleEmitter* emitter, F32 x, F32 z = 0.0f)
   {
      emitter->emitParticleBurst(Point3F(x, 10, z), Point3F(0, 0, 1), 0.0f, Point3F(0, 0, 0), 1);
   }

   /// A seed whose fourth value (the kind, after a burst's three) picks the kind of two.
   static S32 seedForKind(U32 kind)
   {
      for (S32 seed = 1;; seed++)
      {
         MRandomLCG random(seed);
         for (U32 i = 0; i < 3; i++)
            random.randI();
         if ((random.randF() > 0.5f) == (kind == 1))
            return seed;
      }
   }

   static void drawFrame() { Canvas->renderFrame(false, false); }

   static ColorI pixel(S32 x, S32 y)
   {
      U8 rgba[4] = {};
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(x, Platform::getWindowSize().y - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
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

   static inline std::string sDir;
   static inline SimObjectPtr<GameConnection> sClient;
   static inline SimObjectPtr<GameConnection> sServer;
};
} // namespace

TEST_F(ParticleRenderDisplayTest, AnAdditiveParticleAtHalfItsLifeIsHalfRedHalfBlue)
{
   ParticleEmitter* keyed = emitter("KeyedEmitter");
   place(keyed, 0.0f);
   keyed->advanceTime(0.5f);
   ASSERT_EQ(keyed->getLiveParticles()->age, 500u);
   drawFrame();
   EXPECT_TRUE(near(pixel(400, 300), ColorI(128, 0, 128)));
   EXPECT_TRUE(near(pixel(400 + 60, 300), ColorI(0, 0, 0), 0)) << "two units across: 40 pixels either way";
   keyed->deleteObject();
}

TEST_F(ParticleRenderDisplayTest, ASheetStepsThroughItsFrameList)
{
   // Tiles 5, 0, 15 and 10 at ten frames a second, then round again.
   const ColorI tiles[] = {ColorI(0, 255, 255), ColorI(255, 0, 0), ColorI(255, 255, 255), ColorI(128, 0, 128),
                           ColorI(0, 255, 255)};
   ParticleEmitter* sheet = emitter("SheetEmitter");
   place(sheet, 0.0f);
   for (U32 step = 0; step < 5; step++)
   {
      SCOPED_TRACE("age " + std::to_string(step * 100));
      drawFrame();
      EXPECT_TRUE(near(pixel(400, 300), tiles[step]));
      sheet->advanceTime(0.1f);
   }
   sheet->deleteObject();
}

TEST_F(ParticleRenderDisplayTest, KindsThatDifferInInverseAlphaSwitchTheBlendPerParticle)
{
   // The emitter blends additively (its first kind's way); the red kind takes (source alpha,
   // one minus source alpha). The newest particle is drawn first.
   ParticleEmitter* mixed = emitter("MixedEmitter");
   ASSERT_TRUE(mixed->getEmitterData()->mixedInvAlpha);
   // On the left the green additive particle is drawn first, the red one blends over it.
   MRandom::setScriptSeed(seedForKind(1));
   place(mixed, -2.0f);
   MRandom::setScriptSeed(seedForKind(0));
   place(mixed, -2.0f);
   // On the right the red one is drawn first over black, the green one adds to it.
   MRandom::setScriptSeed(seedForKind(0));
   place(mixed, 2.0f);
   MRandom::setScriptSeed(seedForKind(1));
   place(mixed, 2.0f);
   drawFrame();
   EXPECT_TRUE(near(pixel(320, 300), ColorI(128, 128, 0)));
   EXPECT_TRUE(near(pixel(480, 300), ColorI(128, 255, 0)));
   mixed->deleteObject();
}

TEST_F(ParticleRenderDisplayTest, WithParticleLightingOffAParticleIsItsTextureTimesItsColour)
{
   Con::setBoolVariable("$pref::LightManager::qfDynamicParticleSystemLighting", false);
   ParticleEmitter* lit = emitter("LitEmitter");
   place(lit, 0.0f);
   drawFrame();
   EXPECT_TRUE(near(pixel(400, 300), ColorI(100, 100, 50)));
   lit->deleteObject();
}

TEST_F(ParticleRenderDisplayTest, TwoRunsOfABurstDrawTheSamePixels)
{
   std::vector<U8> runs[2];
   for (std::vector<U8>& run : runs)
   {
      MRandom::setScriptSeed(777);
      ParticleEmitter* burst = emitter("BurstEmitter");
      burst->emitParticleBurst(Point3F(0, 10, 0), Point3F(0, -1, 0.3f), 2.0f, Point3F(0, 0, 0), 60);
      burst->advanceTime(0.3f);
      drawFrame();
      run = frame();
      burst->deleteObject();
   }
   EXPECT_TRUE(runs[0] == runs[1]);
   U32 drawn = 0;
   for (size_t i = 0; i < runs[0].size(); i += 4)
      drawn += runs[0][i] || runs[0][i + 1] || runs[0][i + 2];
   EXPECT_GT(drawn, 2000u) << "the burst covers part of the view";
}

TEST_F(ParticleRenderDisplayTest, APooledPairDrawsTheNearerColourAtTheOverlapInEitherOrder)
{
   Con::evaluate("datablock ParticleData(PoolRed) { textureName = \"particleTest/white\"; colors[0] = \"1 0 0 1\";"
                 " colors[1] = \"1 0 0 1\"; sizes[0] = 2; sizes[1] = 2; lifetimeMS = 5000; };"
                 "datablock ParticleData(PoolBlue) { textureName = \"particleTest/white\"; colors[0] = \"0 0 1 1\";"
                 " colors[1] = \"0 0 1 1\"; sizes[0] = 2; sizes[1] = 2; lifetimeMS = 5000; };"
                 "datablock zphParticlePoolData(PairPool) { poolType = \"normal\"; };"
                 "datablock ParticleEmitterData(PoolRedEmitter) { particles = \"PoolRed\"; blendStyle = NORMAL;"
                 " ejectionVelocity = 0; velocityVariance = 0; poolData = PairPool; };"
                 "datablock ParticleEmitterData(PoolBlueEmitter) { particles = \"PoolBlue\"; blendStyle = NORMAL;"
                 " ejectionVelocity = 0; velocityVariance = 0; poolData = PairPool; };");
   for (const bool nearFirst : {true, false})
   {
      SCOPED_TRACE(nearFirst ? "the nearer emitter made first" : "the farther emitter made first");
      zphParticlePool* pool = new zphParticlePool;
      ASSERT_TRUE(pool->setDataBlock(dynamic_cast<GameBaseData*>(Sim::findObject("PairPool"))));
      ASSERT_TRUE(pool->registerObject());
      ParticleEmitter* pair[2] = {};
      for (const U32 i : {0u, 1u})
      {
         const bool blue = (i == 0) == nearFirst;
         ParticleEmitterData* data =
            dynamic_cast<ParticleEmitterData*>(Sim::findObject(blue ? "PoolBlueEmitter" : "PoolRedEmitter"));
         char error[256] = "";
         ASSERT_TRUE(data->preload(false, error)) << error;
         ASSERT_TRUE(data->particleDataBlocks[0]->preload(false, error)) << error;
         pair[i] = new ParticleEmitter;
         ASSERT_TRUE(pair[i]->onNewDataBlock(data));
         pair[i]->setParticlePool(pool);
         ASSERT_TRUE(pair[i]->registerObject());
         // Blue 8 units away and half a unit right; red at 10 units.
         pair[i]->emitParticleBurst(blue ? Point3F(0.5f, 8, 0) : Point3F(0, 10, 0), Point3F(0, 0, 1), 0.0f,
                                    Point3F(0, 0, 0), 1);
      }
      ASSERT_EQ(pool->getEmitters().size(), 2u);
      drawFrame();
      // At the overlap just right of the centre the nearer blue particle covers the red one;
      // left of the blue quad only red shows.
      EXPECT_TRUE(near(pixel(420, 300), ColorI(0, 0, 255)));
      EXPECT_TRUE(near(pixel(368, 300), ColorI(255, 0, 0)));
      pair[0]->deleteObject();
      pair[1]->deleteObject();
      pool->deleteObject();
   }
}

TEST_F(ParticleRenderDisplayTest, AConeAlongXShedsParticlesOnlyRightOfItsApex)
{
   Con::evaluate("datablock ParticleData(ConeMote) { textureName = \"particleTest/white\"; sizes[0] = 0.1;"
                 " sizes[1] = 0.1; lifetimeMS = 5000; };"
                 "datablock zphParticleEmitterConeData(SideCone) { particles = \"ConeMote\"; vector = \"1 0 0\";"
                 " spreadMin = 0; spreadMax = 2; ejectionVelocity = 5; velocityVariance = 0; ejectionPeriodMS = 2; };");
   zphParticleEmitterCone* cone = emitter<zphParticleEmitterCone>("SideCone");
   MatrixF transform(true);
   transform.setPosition(Point3F(0, 10, 0));
   cone->emitParticlesWithTransform(transform, Point3F(0, 10, 0), Point3F(0, 0, 0), 300);
   ASSERT_GT(cone->getLiveCount(), 100);
   drawFrame();
   const std::vector<Point2I> lit = litPixels();
   ASSERT_GT(lit.size(), 100u);
   S32 rightmost = 0;
   for (const Point2I& p : lit)
   {
      // The apex at the centre, half a particle (2 pixels) to spare; 1.5 units out at most,
      // within a degree of the axis.
      EXPECT_GE(p.x, 398) << p.x << " " << p.y;
      EXPECT_LE(std::abs(p.y - 300), 4) << p.x << " " << p.y;
      rightmost = std::max(rightmost, p.x);
   }
   EXPECT_GT(rightmost, 440);
   cone->deleteObject();
}

TEST_F(ParticleRenderDisplayTest, ADiscFacingTheCameraShowsARing)
{
   Con::evaluate("datablock ParticleData(RingMote) { textureName = \"particleTest/white\"; sizes[0] = 0.1;"
                 " sizes[1] = 0.1; lifetimeMS = 5000; };"
                 "datablock zphParticleEmitterDiscData(FacingDisc) { particles = \"RingMote\"; vector = \"0 -1 0\";"
                 " radiusMin = 2; radiusMax = 2.1; ejectionVelocity = 0; velocityVariance = 0;"
                 " ejectionPeriodMS = 1; };");
   zphParticleEmitterDisc* disc = emitter<zphParticleEmitterDisc>("FacingDisc");
   MatrixF transform(true);
   transform.setPosition(Point3F(0, 10, 0));
   disc->emitParticlesWithTransform(transform, Point3F(0, 10, 0), Point3F(0, 0, 0), 400);
   drawFrame();
   const std::vector<Point2I> lit = litPixels();
   ASSERT_GT(lit.size(), 300u);
   U32 quadrants[4] = {};
   for (const Point2I& p : lit)
   {
      // Radius 2 to 2.1 units is 80 to 84 pixels; a particle reaches 2 pixels further.
      const F32 r = mSqrt(F32((p.x - 400) * (p.x - 400) + (p.y - 300) * (p.y - 300)));
      EXPECT_GE(r, 77.0f) << p.x << " " << p.y;
      EXPECT_LE(r, 87.0f) << p.x << " " << p.y;
      quadrants[(p.x > 400 ? 1 : 0) + (p.y > 300 ? 2 : 0)]++;
   }
   for (U32 quadrant : quadrants)
      EXPECT_GT(quadrant, 30u) << "all the way round";
   disc->deleteObject();
}

TEST_F(ParticleRenderDisplayTest, ATwoPassPoolDrawsItsBaseColourThenTheWeightedParticle)
{
   Con::evaluate("datablock ParticleData(PassRed) { textureName = \"particleTest/white\"; colors[0] = \"1 0 0 1\";"
                 " colors[1] = \"1 0 0 1\"; sizes[0] = 2; sizes[1] = 2; lifetimeMS = 5000; };"
                 "datablock zphParticlePoolData(PassPool) { poolType = \"two-pass\"; baseColor = \"0 0 0.5 1\";"
                 " blendWeight = 0.5; };"
                 "datablock ParticleEmitterData(PassPlain) { particles = \"PassRed\"; ejectionVelocity = 0;"
                 " velocityVariance = 0; poolData = PassPool; };"
                 "datablock ParticleEmitterData(PassRadial : PassPlain) { poolRadialFade = true; };");
   struct Case
   {
      const char* emitter;
      ColorI centre;
   };
   // Over black: the base colour's half blue, then red x 0.5 weight x 0.5 alpha added; with
   // radial fading a particle at the pool's centre adds nothing.
   const Case cases[] = {{"PassPlain", ColorI(64, 0, 128)}, {"PassRadial", ColorI(0, 0, 128)}};
   for (const Case& row : cases)
   {
      SCOPED_TRACE(row.emitter);
      zphParticlePool* pool = new zphParticlePool;
      ASSERT_TRUE(pool->setDataBlock(dynamic_cast<GameBaseData*>(Sim::findObject("PassPool"))));
      ASSERT_TRUE(pool->registerObject());
      ParticleEmitterData* data = dynamic_cast<ParticleEmitterData*>(Sim::findObject(row.emitter));
      char error[256] = "";
      ASSERT_TRUE(data->preload(false, error)) << error;
      ASSERT_TRUE(data->particleDataBlocks[0]->preload(false, error)) << error;
      ParticleEmitter* pooled = new ParticleEmitter;
      ASSERT_TRUE(pooled->onNewDataBlock(data));
      pooled->setParticlePool(pool);
      ASSERT_TRUE(pooled->registerObject());
      place(pooled, 0.0f);
      // The pool's radial centre is its box's, which a burst leaves to the next box update.
      pooled->updateParticleBox();
      drawFrame();
      EXPECT_TRUE(near(pixel(400, 300), row.centre, 3));
      EXPECT_TRUE(near(pixel(400 + 60, 300), ColorI(0, 0, 0), 0));
      pooled->deleteObject();
      pool->deleteObject();
   }
}

TEST_F(ParticleRenderDisplayTest, ARedKitLightTintsALitSurfaceUnlessFadedOut)
{
   Con::evaluate("datablock ParticleData(GreySurface) { textureName = \"particleTest/white\"; allowLighting = true;"
                 " useInvAlpha = true; colors[0] = \"0.5 0.5 0.5 1\"; colors[1] = \"0.5 0.5 0.5 1\"; sizes[0] = 4;"
                 " sizes[1] = 4; lifetimeMS = 5000; };"
                 "datablock ParticleEmitterData(SurfaceEmitter) { particles = \"GreySurface\"; ejectionVelocity = 0;"
                 " velocityVariance = 0; };"
                 "datablock zphLightData(RedLamp) { type = Point; color = \"1 0 0 1\"; radius = 6; };");
   ParticleEmitter* surface = emitter("SurfaceEmitter");
   place(surface, 0.0f);
   drawFrame();
   const ColorI unlit = pixel(400, 300);

   zphLight* lamp = new zphLight;
   lamp->setDataBlock(dynamic_cast<GameBaseData*>(Sim::findObject("RedLamp")));
   ASSERT_TRUE(lamp->registerObject());
   // Two units above it: lit particles face up (their normal is +z).
   MatrixF transform(true);
   transform.setPosition(Point3F(0, 10, 2));
   lamp->setTransform(transform);
   drawFrame();
   const ColorI lit = pixel(400, 300);
   EXPECT_GT(S32(lit.red), S32(unlit.red) + 40) << "unlit " << S32(unlit.red) << ", lit " << S32(lit.red);
   EXPECT_LE(std::abs(S32(lit.green) - S32(unlit.green)), 2);

   lamp->setFade(0.0f);
   drawFrame();
   EXPECT_TRUE(near(pixel(400, 300), unlit));
   lamp->deleteObject();
   surface->deleteObject();
}
