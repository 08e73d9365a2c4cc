// The detail manager's records: made at submission for instances that are drawn, kept across
// frames while the instance keeps being submitted, recycled when it is not, applied at drawing.
#include "sceneGraph/detailManager.h"
#include "detailTestShape.h"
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
