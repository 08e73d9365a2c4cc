// The game's camera for the 3D views: the script field-of-view controls and their limits, the
// zoom's pace on the virtual clock, the camera query through the connection to the server, and
// the field of view handed to the control object (and clamped by it).
#include "../console/simTestFixture.h"
#include "testShapeData.h"
#include "game/game.h"
#include "game/gameCameraFov.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "testShape.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "sim/netStringTable.h"
#include <vector>

namespace
{
class GameCameraTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      NetStringTable::create();
      MoveManager::init();
      GameBindCameraFov();
      // Back to 90 degrees at once, then the default speed.
      run("setZoomSpeed(0); setDefaultFov(90); setFov(90);");
      GameAdvanceCameraZoom();
      run("setZoomSpeed(500);");
   }

   void TearDown() override
   {
      for (SimObjectPtr<GameConnection>* connection : {&mClient, &mServer})
         if (GameConnection* object = *connection)
            object->deleteObject();
      NetObject::collectDirtyMasks();
      delete mLimits;
      NetStringTable::destroy();
      SimTest::TearDown();
   }

   /// Advances the virtual clock and runs one zoom step; the field of view after it.
   static F32 zoomAfter(U32 ms)
   {
      Platform::advanceTime(ms);
      GameAdvanceCameraZoom();
      return GameGetCameraFov();
   }

   /// A local client and server whose client controls the ghost of a TestShape at position.
   ShapeBase* connectWithControlObject(const Point3F& position)
   {
      GameConnection* client = new GameConnection;
      EXPECT_TRUE(client->registerObject());
      mClient = client;
      EXPECT_STREQ(client->connectLocal(), "");
      mServer = static_cast<GameConnection*>(client->getRemoteConnection());
      TestShape* shape = newTestShape();
      shape->setPosition(position);
      EXPECT_TRUE(shape->registerObject());
      Sim::getRootGroup()->addObject(shape);
      mServer->setControlObject(shape);
      mServer->activateGhosting();
      for (int i = 0; i < 6; i++)
      {
         NetObject::collectDirtyMasks();
         mServer->checkPacketSend(true);
         mClient->checkPacketSend(true);
      }
      return mClient->getControlObject();
   }

   SimObjectPtr<GameConnection> mClient;
   SimObjectPtr<GameConnection> mServer;
   TestShapeData* mLimits = nullptr;
};
} // namespace

TEST_F(GameCameraTest, ScriptFieldsOfViewStayWithinOneTo179Degrees)
{
   const struct
   {
      const char* given;
      F32 target;
   } cases[] = {{"200", 179.0f}, {"0", 1.0f}, {"-3", 1.0f}, {"1", 1.0f}, {"45.5", 45.5f}, {"nan", 1.0f}};
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.given);
      run(std::string("setFov(\"") + c.given + "\");");
      EXPECT_EQ(GameGetCameraTargetFov(), c.target);
   }
}

TEST_F(GameCameraTest, ANegativeZoomSpeedIsZeroAndEveryChangeJumps)
{
   run("setZoomSpeed(-5); setFov(30);");
   EXPECT_EQ(zoomAfter(16), 30.0f);
   run("setFov(120);");
   EXPECT_EQ(zoomAfter(16), 120.0f);
   EXPECT_EQ(Con::getFloatVariable("cameraFov"), 120.0f);
}

TEST_F(GameCameraTest, AZoomSpeedAbove2000MsIs2000Ms)
{
   run("setZoomSpeed(5000); setFov(45);");
   zoomAfter(16);
   // 500 ms at 2000 ms per 90 degrees is 22.5 degrees.
   EXPECT_FLOAT_EQ(zoomAfter(500), 90.0f - 16.0f / 2000.0f * 90.0f - 22.5f);
}

TEST_F(GameCameraTest, AZoomOf45DegreesAt500MsTakesAbout250MsWithoutOvershooting)
{
   GameAdvanceCameraZoom(); // the last step is now
   run("setFov(45);");
   std::vector<F32> frames;
   while (frames.size() < 40 && (frames.empty() || frames.back() != 45.0f))
   {
      frames.push_back(zoomAfter(16));
      EXPECT_NEAR(Con::getFloatVariable("cameraFov"), frames.back(), 1e-3f); // read back as text
   }
   ASSERT_EQ(frames.back(), 45.0f);
   const U32 elapsedMs = U32(frames.size()) * 16;
   EXPECT_GE(elapsedMs, 240u);
   EXPECT_LE(elapsedMs, 272u);
   F32 previous = 90.0f;
   for (F32 fov : frames)
   {
      EXPECT_LT(fov, previous);
      EXPECT_GE(fov, 45.0f);
      previous = fov;
   }
   EXPECT_FLOAT_EQ(frames[0], 90.0f - 16.0f / 500.0f * 90.0f);
}

TEST_F(GameCameraTest, TwoZoomStepsInOneVirtualMillisecondJumpToTheTarget)
{
   GameAdvanceCameraZoom();
   run("setFov(45);");
   EXPECT_FLOAT_EQ(zoomAfter(16), 87.12f);
   GameAdvanceCameraZoom();
   EXPECT_EQ(GameGetCameraFov(), 45.0f);
}

TEST_F(GameCameraTest, ADefaultSetDuringAZoomLeavesTheTarget)
{
   GameAdvanceCameraZoom();
   run("setFov(45);");
   zoomAfter(16);
   run("setDefaultFov(60);");
   EXPECT_EQ(GameGetCameraTargetFov(), 45.0f);
   EXPECT_EQ(zoomAfter(1000), 45.0f);
   // With no zoom under way the view goes to the new default.
   run("setDefaultFov(500);");
   EXPECT_EQ(GameGetCameraTargetFov(), 179.0f);
}

TEST_F(GameCameraTest, WithoutAConnectionToTheServerThereIsNoCamera)
{
   CameraQuery query;
   EXPECT_FALSE(GameProcessCameraQuery(&query));
}

TEST_F(GameCameraTest, TheCameraIsTheControlObjectsEyeWithItsFieldOfView)
{
   ShapeBase* ghost = connectWithControlObject(Point3F(3, 4, 5));
   ASSERT_NE(ghost, nullptr);
   run("setZoomSpeed(0); setFov(60);");
   zoomAfter(16);
   EXPECT_EQ(ghost->getCameraFov(), 60.0f);

   CameraQuery query;
   ASSERT_TRUE(GameProcessCameraQuery(&query));
   EXPECT_EQ(query.object, ghost);
   EXPECT_EQ(query.cameraMatrix.getPosition(), Point3F(3, 4, 5));
   EXPECT_FLOAT_EQ(query.nearPlane, 0.1f);
   EXPECT_FLOAT_EQ(query.farPlane, 1000.0f); // no sky
   EXPECT_FLOAT_EQ(query.fov, mDegToRad(60.0f));
   EXPECT_FALSE(query.ortho);
}

TEST_F(GameCameraTest, AControlObjectThatRefusesTheFieldOfViewGivesItsOwnLimit)
{
   ShapeBase* ghost = connectWithControlObject(Point3F(0, 0, 0));
   ASSERT_NE(ghost, nullptr);
   mLimits = new TestShapeData;
   mLimits->cameraMinFov = 20.0f;
   mLimits->cameraMaxFov = 100.0f;
   ghost->setDataBlock(mLimits);
   run("setZoomSpeed(0); setFov(10);");
   EXPECT_EQ(zoomAfter(16), 20.0f);
   EXPECT_EQ(GameGetCameraTargetFov(), 20.0f);
   EXPECT_EQ(ghost->getCameraFov(), 20.0f);
   EXPECT_EQ(Con::getFloatVariable("cameraFov"), 20.0f);
}
