#include "sceneTestObjects.h"

#include "collision/earlyOutPolyList.h"

TEST(ContainerBinRange, FollowsTheWrappingGrid)
{
   struct Case
   {
      F32 min, max;
      U32 first, last;
   } const cases[] = {
      {0, 0, 0, 0},
      {0, 63.9f, 0, 0},
      {0, 64, 0, 1},
      {1000, 1100, 15, 17},   // wraps past 1024: bins 15, 0, 1
      {-1, 1, 15, 16},        // -1 folds to 1023
      {-64, -64, 15, 15},
      {-1024, -1024, 0, 0},   // fmod gives -0, which is not below 0
      {100, 1124, 1, 16},     // a full span: all 16 bins from the first
      {5000, 5000, 14, 14},   // 5000 mod 1024 = 904
   };
   for (const Case& c : cases)
   {
      U32 first, last;
      Container::getBinRange(c.min, c.max, first, last);
      EXPECT_EQ(first, c.first) << c.min << " " << c.max;
      EXPECT_EQ(last, c.last) << c.min << " " << c.max;
   }
}

TEST(ContainerBinRange, NonFiniteCoordinatesGetBinZero)
{
   U32 first, last;
   Container::getBinRange(-INFINITY, INFINITY, first, last);
   EXPECT_EQ(first, 0u);
   EXPECT_EQ(last, 15u);
   // NaN is unequal to itself, so the range reads as wrapping: bins 0 to 16, all within reach.
   Container::getBinRange(NAN, NAN, first, last);
   EXPECT_EQ(first, 0u);
   EXPECT_EQ(last, 16u);
}

TEST_F(SceneTest, ObjectAcrossTheGridSeamIsFiledInWrappedBins)
{
   TestBox* box = addWorldBox(1000, 10, 0, 1100, 20, 5);
   ASSERT_EQ(box->getContainer(), &gServerContainer);
   EXPECT_EQ(box->binExtent()[0], 15);
   EXPECT_EQ(box->binExtent()[1], 17);
   ASSERT_EQ(Container::getBinRefCount(box), 3u);
   EXPECT_EQ(gServerContainer.getBinIndexOfRef(box, 0), 15u);
   EXPECT_EQ(gServerContainer.getBinIndexOfRef(box, 1), 0u);
   EXPECT_EQ(gServerContainer.getBinIndexOfRef(box, 2), 1u);

   // Found from either side of the seam, once.
   EXPECT_EQ(findInBox(gServerContainer, Box3F(1010, 12, 1, 1011, 13, 2)).size(), 1u);
   EXPECT_EQ(findInBox(gServerContainer, Box3F(1050, 12, 1, 1051, 13, 2)).size(), 1u);
   EXPECT_EQ(findInBox(gServerContainer, Box3F(0, 0, 0, 2000, 100, 10)).size(), 1u);
}

TEST_F(SceneTest, ObjectCoveringTheGridGoesToTheOverflowBin)
{
   TestBox* wide = addWorldBox(0, 0, 0, 2048, 2048, 1);
   ASSERT_EQ(Container::getBinRefCount(wide), 1u);
   EXPECT_EQ(gServerContainer.getBinIndexOfRef(wide, 0), 256u);

   // All 16 columns but one row is binned unless the object has global bounds.
   TestBox* strip = addWorldBox(0, 0, 0, 2048, 10, 1);
   EXPECT_EQ(Container::getBinRefCount(strip), 16u);
   strip->setGlobalBounds(true);
   gServerContainer.removeFromBins(strip);
   gServerContainer.insertIntoBins(strip);
   EXPECT_EQ(Container::getBinRefCount(strip), 1u);
}

TEST_F(SceneTest, BinsTellWhichTypesTheyMayHoldUntilTheyEmpty)
{
   const U32 water = 1 << 4;
   TestBox* pool = addWorldBox(10, 10, 0, 20, 20, 5, water);
   TestBox* crate = addWorldBox(10, 10, 0, 12, 12, 2, 2);
   // The pool's bin and the same bin one grid away (the grid wraps) may hold water; the bin
   // next to it may not, though a box query there finds nothing of any type either.
   EXPECT_TRUE(gServerContainer.binsMayHold(Box3F(0, 0, 0, 5, 5, 5), water));
   EXPECT_TRUE(gServerContainer.binsMayHold(Box3F(1030, 1030, 0, 1031, 1031, 1), water));
   EXPECT_FALSE(gServerContainer.binsMayHold(Box3F(70, 10, 0, 80, 20, 5), water));
   EXPECT_FALSE(gServerContainer.binsMayHold(Box3F(0, 0, 0, 5, 5, 5), 8));
   // A box over several bins may hold what any of them holds.
   EXPECT_TRUE(gServerContainer.binsMayHold(Box3F(50, 50, 0, 70, 70, 5), water | 8));

   // The bin keeps the bits while any object is filed in it, and forgets them once empty.
   pool->deleteObject();
   EXPECT_TRUE(gServerContainer.binsMayHold(Box3F(0, 0, 0, 5, 5, 5), water));
   crate->deleteObject();
   EXPECT_FALSE(gServerContainer.binsMayHold(Box3F(0, 0, 0, 5, 5, 5), water | 2));

   // An object with global bounds is in every bin's reach.
   TestBox* sea = addWorldBox(0, 0, 0, 2048, 2048, 1, water);
   EXPECT_TRUE(gServerContainer.binsMayHold(Box3F(300, 300, 0, 301, 301, 1), water));
   sea->deleteObject();
   EXPECT_FALSE(gServerContainer.binsMayHold(Box3F(300, 300, 0, 301, 301, 1), water));
   mBoxes.clear();
}

TEST_F(SceneTest, BoxQueryReportsTouchingBoxesAndFiltersByMaskAndDisable)
{
   TestBox* a = addWorldBox(0, 0, 0, 10, 10, 10, 1);
   TestBox* b = addWorldBox(20, 0, 0, 30, 10, 10, 2);

   // A box touching a's +x face reports a.
   EXPECT_EQ(findInBox(gServerContainer, Box3F(10, 0, 0, 15, 5, 5)), std::vector<SceneObject*>{a});
   EXPECT_TRUE(findInBox(gServerContainer, Box3F(10.01f, 0, 0, 15, 5, 5)).empty());
   // Touching on z alone counts too.
   EXPECT_EQ(findInBox(gServerContainer, Box3F(0, 0, 10, 5, 5, 20)), std::vector<SceneObject*>{a});

   EXPECT_EQ(findInBox(gServerContainer, Box3F(-5, -5, -5, 40, 5, 5), 2), std::vector<SceneObject*>{b});

   a->disableCollision();
   EXPECT_EQ(a->getCollisionDisableCount(), 1);
   EXPECT_EQ(findInBox(gServerContainer, Box3F(-5, -5, -5, 40, 5, 5)), std::vector<SceneObject*>{b});
   a->enableCollision();
   a->enableCollision(); // never below 0
   EXPECT_EQ(a->getCollisionDisableCount(), 0);
   EXPECT_EQ(findInBox(gServerContainer, Box3F(-5, -5, -5, 40, 5, 5)).size(), 2u);
}

TEST_F(SceneTest, BoxQueryRejectsAnObjectInTheSameBinsOneGridAway)
{
   addWorldBox(10, 10, 0, 20, 20, 5);
   // Same bin cells, 1024 units away on both axes: visited, rejected by the box test.
   EXPECT_TRUE(findInBox(gServerContainer, Box3F(1034, 1034, 0, 1044, 1044, 5)).empty());
   // Global bounds report it from anywhere.
   mBoxes[0]->setGlobalBounds(true);
   EXPECT_EQ(findInBox(gServerContainer, Box3F(1034, 1034, 0, 1044, 1044, 5)).size(), 1u);
}

TEST_F(SceneTest, BoxQueryWalksBinsRowByRowNewestFirstThenOverflow)
{
   TestBox* wide = addWorldBox(-5000, -5000, 0, 5000, 5000, 1);
   TestBox* first = addWorldBox(70, 0, 0, 71, 1, 1);   // bin (1, 0)
   TestBox* second = addWorldBox(10, 70, 0, 11, 71, 1); // bin (0, 1)
   TestBox* third = addWorldBox(10, 0, 0, 11, 1, 1);    // bin (0, 0)
   TestBox* fourth = addWorldBox(12, 0, 0, 13, 1, 1);   // bin (0, 0), newer
   const std::vector<SceneObject*> expected{fourth, third, first, second, wide};
   EXPECT_EQ(findInBox(gServerContainer, Box3F(0, 0, 0, 100, 100, 1)), expected);
}

TEST_F(SceneTest, MovingWithinTheSameBinsKeepsTheFilingOrder)
{
   TestBox* older = addWorldBox(10, 10, 0, 11, 11, 1);
   TestBox* newer = addWorldBox(20, 20, 0, 21, 21, 1);
   const std::vector<SceneObject*> newestFirst{newer, older};
   EXPECT_EQ(findInBox(gServerContainer, Box3F(0, 0, 0, 63, 63, 1)), newestFirst);

   // Still bin (0, 0): not re-filed, so still behind the newer object.
   older->setPosition(Point3F(30, 30, 0));
   EXPECT_EQ(findInBox(gServerContainer, Box3F(0, 0, 0, 63, 63, 1)), newestFirst);

   // Into bin (1, 0) and back: re-filed each time, now at the head of bin (0, 0).
   older->setPosition(Point3F(60, 0, 0));
   EXPECT_EQ(older->binExtent()[1], 1);
   older->setPosition(Point3F(0, 0, 0));
   const std::vector<SceneObject*> refiledFirst{older, newer};
   EXPECT_EQ(findInBox(gServerContainer, Box3F(0, 0, 0, 63, 63, 1)), refiledFirst);
}

TEST_F(SceneTest, RemovingReturnsReferencesAndLeavesTheContainer)
{
   TestBox* box = addWorldBox(0, 0, 0, 200, 200, 1); // 4 x 4 bins
   EXPECT_EQ(Container::getBinRefCount(box), 16u);
   EXPECT_EQ(gServerContainer.getObjectCount(), 1u);
   box->deleteObject();
   mBoxes.clear();
   EXPECT_EQ(gServerContainer.getObjectCount(), 0u);
   EXPECT_TRUE(findInBox(gServerContainer, Box3F(0, 0, 0, 200, 200, 1)).empty());
}

TEST_F(SceneTest, GhostsLiveInTheClientContainer)
{
   TestBox* ghost = new TestBox(Box3F(0, 0, 0, 1, 1, 1));
   ghost->makeGhost();
   ASSERT_TRUE(ghost->registerObject());
   mBoxes.push_back(ghost);
   EXPECT_EQ(ghost->getContainer(), &gClientContainer);
   EXPECT_EQ(findInBox(gClientContainer, Box3F(0, 0, 0, 1, 1, 1)).size(), 1u);
   EXPECT_TRUE(findInBox(gServerContainer, Box3F(0, 0, 0, 1, 1, 1)).empty());
}

TEST_F(SceneTest, ManyObjectsOutgrowTheFirstPoolBlock)
{
   // 300 objects over 4 x 4 bins each: 4800 references, more than one block of 4096.
   for (int i = 0; i < 300; i++)
      addWorldBox(F32(i % 10) * 10, F32(i / 10) * 10, 0, F32(i % 10) * 10 + 150, F32(i / 10) * 10 + 150, 1);
   EXPECT_EQ(findInBox(gServerContainer, Box3F(-1, -1, -1, 2000, 2000, 2)).size(), 300u);
   for (TestBox* box : mBoxes)
      box->deleteObject();
   mBoxes.clear();
   EXPECT_EQ(gServerContainer.getObjectCount(), 0u);
}
