// Shape instances: their records, materials and skins, and the choice of detail by size, by
// distance and by error.
#include "instanceTestFixture.h"

#include "dgl/gBitmap.h"
#include "sim/netStringTable.h"
#include "ts/tsDecalMesh.h"

namespace
{
/// A shape of details only, for the detail choice: each (size, average error, maximum error).
struct DetailShape
{
   struct Level
   {
      // The tests that choose by size pass -1 for both errors; those that choose by error pass 0
      // or more.
      F32 size, averageError, maxError;
   };

   DetailShape(std::initializer_list<Level> levels, S32 smallestDetail)
   {
      for (const Level& l : levels)
         details.push_back({-1, 0, 0, l.size, l.averageError, l.maxError, 100});
      shape.details.set(details.data(), U32(details.size()));
      // One sub-shape with no nodes, objects or decals: all six arrays get the same single zero,
      // so an instance has nothing to animate and only the details matter.
      for (TSFixedArray<S32>* a : {&shape.subShapeFirstNode, &shape.subShapeFirstObject, &shape.subShapeFirstDecal,
                                   &shape.subShapeNumNodes, &shape.subShapeNumObjects, &shape.subShapeNumDecals})
         a->set(zero, 1);
      shape.subShapeFirstTranslucentObject.push_back(0);
      shape.smallestVisibleDL = smallestDetail;
      // smallestDetail indexes the levels and must be below their count. With the five sizes of
      // the size test, 4 gives a smallest visible size of 10; a negative index gives 0.
      shape.smallestVisibleSize = smallestDetail >= 0 ? levels.begin()[smallestDetail].size : 0.0f;
      shape.radius = 1.0f;
   }

   // Declared before shape, as is zero, so both are built before it and destroyed after it.
   // Whatever the shape's arrays may still refer to then outlives the shape.
   std::vector<TSShape::Detail> details;
   S32 zero[1] = {0};
   TSShape shape;
};

struct SizeCase
{
   const char* name;
   S32 skipRender;
   S32 current; ///< the detail the instance holds before the choice
   F32 size;
   S32 detail;
   F32 intraDetail;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

// The intra-detail is the position of the size within its detail's band. Size 30 lies between 20
// and 50, so (30 - 20) / (50 - 20) = 0.333; size 60 lies between 50 and 100, giving 0.2. Detail 0
// has no larger neighbour and its band ends at twice its size: (150 - 100) / 100 = 0.5, and 400 is
// held to 1.
const SizeCase sSizeCases[] = {
   {"AtTheSmallestVisibleSizeNothingIsDrawn", 0, 0, 10.0f, -1, 0.0f},
   {"AboveDetailZeroIntraDetailRunsToTwiceItsSize", 0, 0, 150.0f, 0, 0.5f},
   {"FarAboveDetailZeroIntraDetailIsOne", 0, 0, 400.0f, 0, 1.0f},
   {"TheSearchFindsTheFirstSmallerSize", 0, -1, 30.0f, 2, 0.333333343f},
   {"InsideItsBandTheCurrentDetailStays", 0, 1, 60.0f, 1, 0.2f},
   {"AtTheTopOfItsBandTheDetailStays", 0, 1, 100.0f, 1, 1.0f},
   {"SkippedRenderDetailsDrawTheFirstKeptOne", 2, 0, 150.0f, 2, 1.0f},
};

class DetailBySizeTest : public ::testing::TestWithParam<SizeCase>
{
protected:
   // The skip count is static, so the 2 set by the last case would otherwise change the choice of
   // detail in later tests.
   void TearDown() override { TSShapeInstance::smNumSkipRenderDetails = 0; }
};
} // namespace

TEST_P(DetailBySizeTest, ChoosesTheDetailAndTheIntraDetail)
{
   const SizeCase& c = GetParam();
   // Sizes 100, 50, 20, 15, 10: the smallest visible detail is 4 at 10 pixels.
   DetailShape levels({{100, -1, -1}, {50, -1, -1}, {20, -1, -1}, {15, -1, -1}, {10, -1, -1}}, 4);
   TSShapeInstance instance(&levels.shape, false);
   TSShapeInstance::smNumSkipRenderDetails = c.skipRender;
   // Must come before the choice, because the result depends on the detail already held: at size
   // 100, the border between two bands, an instance holding detail 1 stays there.
   instance.setCurrentDetail(c.current);
   EXPECT_EQ(instance.selectCurrentDetailBySize(c.size), c.detail);
   EXPECT_EQ(instance.getCurrentDetail(), c.detail);
   EXPECT_FLOAT_EQ(instance.getCurrentIntraDetail(), c.intraDetail);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DetailBySizeTest, ::testing::ValuesIn(sSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(DetailChoice, ByDistanceTheInstanceNeverGoesInvisible)
{
   DetailShape levels({{100, -1, -1}, {20, -1, -1}}, 1);
   TSShapeInstance instance(&levels.shape, false);
   // So great a distance makes the projected size tiny, yet the answer is the smallest visible
   // detail. The same instance asked by size gives -1 for 1 pixel, below the smallest visible size
   // of 20.
   EXPECT_EQ(instance.selectCurrentDetailByDistance(1e9f), 1);
   EXPECT_EQ(instance.selectCurrentDetailBySize(1.0f), -1);
}

TEST(DetailChoice, SetCurrentDetailIsHeldToTheDetailsAndTheIntraDetailToZeroToOne)
{
   DetailShape levels({{100, -1, -1}, {50, -1, -1}, {20, -1, -1}}, 2);
   TSShapeInstance instance(&levels.shape, false);
   instance.setCurrentDetail(7, 1.5f);
   EXPECT_EQ(instance.getCurrentDetail(), 2);
   EXPECT_EQ(instance.getCurrentIntraDetail(), 1.0f);
   instance.setCurrentDetail(-5, -0.5f);
   EXPECT_EQ(instance.getCurrentDetail(), -1);
   EXPECT_EQ(instance.getCurrentIntraDetail(), 0.0f);
   // NaN compares false with everything, so a clamp made of plain comparisons could let it
   // through; it has to end as 0.
   instance.setCurrentDetail(1, std::nanf(""));
   EXPECT_EQ(instance.getCurrentIntraDetail(), 0.0f);
}

TEST(DetailChoice, ByErrorTheFirstDetailWithinTheToleranceFadesTowardTheNext)
{
   // Average errors 0, 0.5 and 2: detail errors (10 x) 0, 5 and 20, the coarsest band to 400.
   DetailShape levels({{100, 0.0f, 0.0f}, {50, 0.5f, 1.0f}, {20, 2.0f, 4.0f}}, 2);
   TSShapeInstance instance(&levels.shape, false);
   EXPECT_EQ(instance.selectCurrentDetailByError(500.0f), 2);
   EXPECT_EQ(instance.getCurrentIntraDetail(), 0.0f);
   // Detail 2's band runs from its own error 20 to 400, so a tolerance of 25 is 5 / 380 of the way
   // in. The intra-detail falls as the tolerance rises, which is why 500, beyond the band, gave 0.
   EXPECT_EQ(instance.selectCurrentDetailByError(25.0f), 2);
   EXPECT_FLOAT_EQ(instance.getCurrentIntraDetail(), 1.0f - 5.0f / 380.0f);
   // Detail 2's error of 20 is now too large. Detail 1's band runs from 5 to 20, and 15 is 10 / 15
   // of the way through it.
   EXPECT_EQ(instance.selectCurrentDetailByError(15.0f), 1);
   EXPECT_FLOAT_EQ(instance.getCurrentIntraDetail(), 1.0f - 10.0f / 15.0f);
   // Not even detail 0 is within a tolerance of 0: detail 1, whole.
   EXPECT_EQ(instance.selectCurrentDetailByError(0.0f), 1);
   EXPECT_EQ(instance.getCurrentIntraDetail(), 1.0f);
   // By distance the error rule decides for these shapes (detail 0's maximum error is set).
   EXPECT_EQ(instance.selectCurrentDetailByDistance(1e9f), 2);
}

// The detail's error is 10 x 1 = 10, above the tolerance of 1. In the test above such a miss gave
// detail 1; with one detail there is no such index, so the result must stay at 0.
TEST(DetailChoice, AShapeOfOneDetailThatNoErrorSatisfiesDrawsThatDetail)
{
   DetailShape levels({{100, 1.0f, 0.0f}}, 0);
   TSShapeInstance instance(&levels.shape, false);
   EXPECT_EQ(instance.selectCurrentDetailByError(1.0f), 0);
   EXPECT_EQ(instance.getCurrentDetail(), 0);
}

// ---- construction ----

TEST_F(InstanceTest, EveryObjectAndDecalGetsItsRecordAndEveryDetailIsAnimated)
{
   TSShapeInstance instance(shape("animate.dts"));
   const TSShape& s = *instance.getShape();
   // Asserted because the loop below indexes the instance's records by the shape's object count.
   ASSERT_EQ(instance.mMeshObjects.size(), s.objects.size());
   for (U32 i = 0; i < s.objects.size(); i++)
   {
      EXPECT_EQ(instance.mMeshObjects[i].nodeIndex, s.objects[i].nodeIndex);
      EXPECT_EQ(instance.mMeshObjects[i].getMesh(0), s.meshes[U32(s.objects[i].startMeshIndex)]);
      EXPECT_EQ(instance.mMeshObjects[i].visible, 1.0f);
   }
   ASSERT_EQ(instance.mIflMaterialInstances.size(), 1u);
   // The rest pose: the hand two units above the mover's origin.
   EXPECT_EQ(position(instance, "hand"), Point3F(0, 2, 0));
   // No animate call was made in this test, so clear flags together with the hand's position show
   // that the constructor has already animated the detail.
   EXPECT_EQ(instance.getDirtyFlags(0), 0u);
   EXPECT_TRUE(instance.hasSolid());
   EXPECT_FALSE(instance.hasTranslucency());

   TSShapeInstance bare(shape("animate.dts"), false);
   EXPECT_EQ(bare.getMaterialList(), nullptr);
   EXPECT_TRUE(bare.mIflMaterialInstances.empty());
}

TEST_F(InstanceTest, DecalsAreTiedToTheirTargetMeshes)
{
   TSShapeInstance instance(shape("decal20.dts"));
   ASSERT_EQ(instance.mDecalObjects.size(), 1u);
   const TSShapeInstance::DecalObjectInstance& decal = instance.mDecalObjects[0];
   // The decal points at an element of the instance's own list, so that list must not reallocate
   // once the decals are tied.
   EXPECT_EQ(decal.targetObject, &instance.mMeshObjects[0]);
   EXPECT_EQ(decal.frame, 0);
   const TSDecalMesh* mesh = static_cast<const TSDecalMesh*>(decal.getMesh(0));
   ASSERT_NE(mesh, nullptr);
   EXPECT_EQ(mesh->mTargetMesh, instance.mMeshObjects[0].getMesh(0));
}

TEST_F(InstanceTest, AMisnamedCollisionMeshIsReportedByTheFileNameWithoutItsExtension)
{
   TSShapeInstance instance(shape("skins.dts"), false);
   EXPECT_TRUE(errorMentions("skins.dts - Collision mesh names should start with Col or "
                                                          "LOSCol, encountered 'Bumper' in detail level 1"))
      << errors();
   EXPECT_FALSE(errorMentions(".dts.dts"));
   EXPECT_FALSE(errorMentions("'Col-1'"));
}

// ---- materials and skins ----

namespace
{
/// The colour of a material's texture (its bitmap's first pixel), or -1 without one.
S32 materialRed(TSShapeInstance& instance, U32 material)
{
   const GBitmap* bitmap = instance.getMaterialList()->getMaterial(material).getBitmap();
   // Packs two channels into one number, red x 1000 + green: white gives 255255, pure red 255000
   // and the grey rock 128128. Blue is ignored.
   return bitmap ? S32(bitmap->getAddress(0, 0)[0]) * 1000 + bitmap->getAddress(0, 0)[1] : -1;
}
} // namespace

TEST_F(InstanceTest, ASkinReplacesTheSkinWordAndBaseRestoresIt)
{
   TSShapeInstance instance(shape("skins.dts"));
   // Taken before the first reSkin, which gives the instance a list of its own; through this
   // pointer the test can still look at the shape's list afterwards.
   TSMaterialList* shared = instance.getMaterialList();
   EXPECT_EQ(materialRed(instance, 0), 255255); // base.skin, white
   EXPECT_EQ(materialRed(instance, 1), 128128); // rock

   instance.reSkin("red");
   EXPECT_TRUE(instance.ownMaterialList());
   EXPECT_NE(instance.getMaterialList(), shared);
   EXPECT_EQ(materialRed(instance, 0), 255000); // red.skin
   EXPECT_EQ(materialRed(instance, 1), 128128); // rock, reloaded by its own name
   EXPECT_EQ(shared->getMaterial(0).getBitmap()->getAddress(0, 0)[1], 255); // the shape's list is untouched

   instance.reSkin("blue"); // no such texture: the material's own
   EXPECT_EQ(materialRed(instance, 0), 255255);
   // The failed blue skin has already brought back the base texture, so red is put on again to
   // give the empty handle something to undo.
   instance.reSkin("red");
   instance.reSkin(NetStringHandle());
   EXPECT_EQ(materialRed(instance, 0), 255255);
}

TEST_F(InstanceTest, ASkinNameThatWouldLeaveTheDirectoryIsRefusedAndTheSkinStays)
{
   TSShapeInstance instance(shape("skins.dts"));
   // Starting from red separates a refusal from a fallback: a bad name that merely failed to load
   // would show the base skin, 255255, instead.
   instance.reSkin("red");
   for (const char* bad : {"../red", "a/b", "a\\b", "..", "x\x01y"})
   {
      instance.reSkin(bad);
      EXPECT_EQ(materialRed(instance, 0), 255000) << bad;
   }
   EXPECT_TRUE(errorMentions("TSShapeInstance::reSkin - refused skin name \"../red\""));
}

TEST_F(InstanceTest, ATaggedSkinIsLookedUpInTheNetworkStringTable)
{
   // The table has to exist before a tagged handle is made. The inner block destroys the instance,
   // and any handle it holds, before the table goes.
   NetStringTable::create();
   {
      TSShapeInstance instance(shape("skins.dts"));
      instance.reSkin(NetStringHandle("red"));
      EXPECT_EQ(materialRed(instance, 0), 255000);
   }
   NetStringTable::destroy();
}

TEST_F(InstanceTest, AnOverrideTextureAndTheDebrisCount)
{
   TSShapeInstance instance(shape("skins.dts"));
   TextureHandle rock(instance.getMaterialList()->getMaterial(1));
   instance.setOverrideTexture(rock);
   instance.clearOverrideTexture();
   instance.incDebrisRefCount();
   instance.decDebrisRefCount();
   // One increment and two decrements would give -1; the count must stop at 0.
   instance.decDebrisRefCount();
   EXPECT_EQ(instance.getDebrisRefCount(), 0);
   // An alpha just short of 1 counts as opaque, so 0.995 leaves the alpha state off while 0.5
   // turns it on.
   instance.setAlpha(0.995f);
   EXPECT_FALSE(instance.isAlphaOn());
   instance.setAlpha(0.5f);
   EXPECT_TRUE(instance.isAlphaOn());
}
