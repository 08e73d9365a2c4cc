// The detail manager's records: made at submission for instances that are drawn, kept across
// frames while the instance keeps being submitted, recycled when it is not, applied at drawing;
// and the choice from a distance, by screen error for shapes whose details carry errors.
#include "sceneGraph/detailManager.h"
#include "detailTestShape.h"
#include "sceneGLRecorder.h"
#include "dgl/dgl.h"
#include "ts/tsPartInstance.h"
#include "ts/tsShapeInstance.h"
#include <gtest/gtest.h>

namespace
{
/// The test's manager is the process's one while the test runs, as in the game: an instance
/// that goes away at the end of a test releases its record, and the manager that outlives it
/// never reaches back into it.
class DetailManagerTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      savedManager = gDetailManager;
      gDetailManager = &manager;
   }
   void TearDown() override { gDetailManager = savedManager; }

   TSShape* levels = &detailTestShape();
   DetailManager manager;
   DetailManager* savedManager = nullptr;
};
} // namespace

TEST_F(DetailManagerTest, AnInstanceTooSmallToDrawGetsNoRecord)
{
   TSShapeInstance shape(levels, false);
   manager.beginPreRender();
   EXPECT_LT(manager.selectPotentialDetails(&shape, 4.0f, 1.0f), 0);
   EXPECT_EQ(shape.mDetailRecord, nullptr);
   EXPECT_EQ(manager.getActiveCount(), 0u);
   // The scale counts: the same size at three times the scale is drawn.
   EXPECT_EQ(manager.selectPotentialDetails(&shape, 4.0f, 3.0f), 2);
}

TEST_F(DetailManagerTest, TheChoiceMadeAtSubmissionIsWhatDrawingApplies)
{
   TSShapeInstance shape(levels, false);
   manager.beginPreRender();
   EXPECT_EQ(manager.selectPotentialDetails(&shape, 150.0f, 1.0f), 0);
   manager.computePotentialDetails();
   shape.setCurrentDetail(1, 0.5f); // something else chose meanwhile
   EXPECT_TRUE(manager.selectCurrentDetail(&shape));
   EXPECT_EQ(shape.getCurrentDetail(), 0);
   // Halfway from detail 0's own size (100) to twice it.
   EXPECT_FLOAT_EQ(shape.getCurrentIntraDetail(), 0.5f);
}

TEST_F(DetailManagerTest, RecordsStayWhileSubmittedAndAreRecycledWhenNot)
{
   TSShapeInstance kept(levels, false), dropped(levels, false);
   TSShapeInstance source(levels, false);
   TSPartInstance part(&source);
   manager.beginPreRender();
   manager.selectPotentialDetails(&kept, 50.0f, 1.0f);
   manager.selectPotentialDetails(&dropped, 50.0f, 1.0f);
   EXPECT_EQ(manager.selectPotentialDetails(&part, 60.0f, 1.0f), 1);
   manager.computePotentialDetails();
   DetailRecord* record = kept.mDetailRecord;
   ASSERT_NE(record, nullptr);
   EXPECT_EQ(manager.getActiveCount(), 3u);

   manager.beginPreRender();
   manager.selectPotentialDetails(&kept, 150.0f, 1.0f);
   manager.computePotentialDetails();
   EXPECT_EQ(kept.mDetailRecord, record);
   EXPECT_EQ(dropped.mDetailRecord, nullptr);
   EXPECT_EQ(part.mDetailRecord, nullptr);
   EXPECT_EQ(manager.getActiveCount(), 1u);
   EXPECT_EQ(manager.getFreeCount(), 2u);
   dropped.setCurrentDetail(1, 0.25f);
   EXPECT_FALSE(manager.selectCurrentDetail(&dropped));
   EXPECT_FALSE(manager.selectCurrentDetail(&part));
   EXPECT_EQ(dropped.getCurrentDetail(), 1); // keeps what it had

   // A returning instance gets a recycled record, not the one another instance holds.
   manager.beginPreRender();
   manager.selectPotentialDetails(&kept, 150.0f, 1.0f);
   EXPECT_EQ(manager.selectPotentialDetails(&part, 60.0f, 1.0f), 1);
   manager.computePotentialDetails();
   ASSERT_NE(part.mDetailRecord, nullptr);
   EXPECT_NE(part.mDetailRecord, kept.mDetailRecord);
   EXPECT_EQ(manager.getFreeCount(), 1u);
   part.setCurrentDetail(0, 1.0f);
   EXPECT_TRUE(manager.selectCurrentDetail(&part));
   EXPECT_EQ(part.getCurrentDetail(), 1);
}

TEST_F(DetailManagerTest, AnInstanceThatGoesAwayLeavesItsRecordToBeRecycled)
{
   manager.beginPreRender();
   {
      TSShapeInstance shape(levels, false);
      manager.selectPotentialDetails(&shape, 150.0f, 1.0f);
   }
   manager.computePotentialDetails();
   EXPECT_EQ(manager.getActiveCount(), 0u);
   EXPECT_EQ(manager.getFreeCount(), 1u);
}

namespace
{
/// The choice from a distance needs the view's projection: 640 pixels across a frustum of
/// width 2 at its near plane 1, so one unit at distance d spans 320 / d pixels.
class DetailByDistanceTest : public DetailManagerTest
{
protected:
   void SetUp() override
   {
      DetailManagerTest::SetUp();
      gl.install();
      dglSetViewport(RectI(0, 0, 640, 480));
      dglSetFrustum(-1.0, 1.0, -0.75, 0.75, 1.0, 1000.0);
      savedError = TSShapeInstance::smScreenError;
   }
   void TearDown() override
   {
      TSShapeInstance::smScreenError = savedError;
      SceneGLRecorder::uninstall();
      DetailManagerTest::TearDown();
   }

   SceneGLRecorder gl;
   F32 savedError = 0.0f;
};
} // namespace

TEST_F(DetailByDistanceTest, DetailsThatCarryErrorsAreChosenByTheScreenError)
{
   TSShapeInstance shape(&errorTestShape(), false);
   manager.beginPreRender();
   // At 5 pixels of tolerance: 3200 units away a unit spans 0.1 pixel, so the tolerance is 50
   // units, within the coarsest detail's error of 20; at 320 it is 5, only detail 0's 0.
   TSShapeInstance::smScreenError = 5.0f;
   EXPECT_EQ(manager.selectShapeDetailLevel(&shape, 3200.0f, 1.0f), 2);
   EXPECT_NEAR(shape.getCurrentIntraDetail(), 1.0f - 30.0f / 380.0f, 1e-6);
   EXPECT_EQ(manager.selectShapeDetailLevel(&shape, 320.0f, 1.0f), 0);
   // Twice the scale looks as near as half the distance.
   EXPECT_EQ(manager.selectShapeDetailLevel(&shape, 6400.0f, 0.5f), 2);
   EXPECT_NEAR(shape.getCurrentIntraDetail(), 1.0f - 30.0f / 380.0f, 1e-6);
   // The finest tolerance (the player's own object) takes detail 0 even far away.
   TSShapeInstance::smScreenError = 0.001f;
   EXPECT_EQ(manager.selectShapeDetailLevel(&shape, 3200.0f, 1.0f), 0);
   manager.computePotentialDetails();
   shape.setCurrentDetail(2, 0.0f);
   EXPECT_TRUE(manager.selectCurrentDetail(&shape));
   EXPECT_EQ(shape.getCurrentDetail(), 0);
}

TEST_F(DetailByDistanceTest, DetailsWithoutErrorsAreChosenBySizeWhateverTheScreenError)
{
   TSShapeInstance shape(levels, false);
   manager.beginPreRender();
   TSShapeInstance::smScreenError = 0.001f;
   // A radius of 1 at distance 2 spans 160 pixels, at 10 32 pixels; at 320, 1 pixel: too
   // small to draw.
   EXPECT_EQ(manager.selectShapeDetailLevel(&shape, 2.0f, 1.0f), 0);
   EXPECT_EQ(manager.selectShapeDetailLevel(&shape, 10.0f, 1.0f), 1);
   TSShapeInstance gone(levels, false);
   EXPECT_LT(manager.selectShapeDetailLevel(&gone, 320.0f, 1.0f), 0);
   EXPECT_EQ(gone.mDetailRecord, nullptr);
}
