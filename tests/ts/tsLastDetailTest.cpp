// Billboard details without a window: the choice of picture for a view (bb.dts: 8 views around,
// one ring, poles), the window-size rule of the snapshot scale, and the pixels a picture takes
// from its black and white renderings.
#include "instanceTestFixture.h"

#include "dgl/gBitmap.h"
#include "ts/tsLastDetail.h"

#include <memory>

namespace
{
/// The modelview of a camera at a point turned by Euler angles, moved to the shape's centre
/// (the origin): the inverse of the camera's transform.
MatrixF viewFrom(const Point3F& at, const Point3F& angles = Point3F(0, 0, 0))
{
   MatrixF camera;
   camera.set(angles, at);
   camera.inverse();
   return camera;
}

const F32 HalfPi = 1.5707964f;

struct ViewCase
{
   const char* name;
   U32 polarViews;
   bool poles;
   Point3F at, angles;
   S32 picture;
};

void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.name; }

const ViewCase sViewCases[] = {
   {"StraightAboveShowsTheFirstPolePicture", 1, true, {0, 0, 10}, {HalfPi, 0, 0}, 24},
   {"StraightBelowShowsTheSecond", 1, true, {0, 0, -10}, {-HalfPi, 0, 0}, 25},
   {"FromMinusYOnTheEquatorTheMiddleOfItsMeridian", 1, true, {0, -10, 0}, {0, 0, 0}, 10},
   {"JustWestOfPlusYTheLastMeridian", 1, true, {-0.01f, 10, 0}, {0, 0, 0}, 22},
   {"JustEastOfPlusYTheFirstMeridian", 1, true, {0.01f, 10, 0}, {0, 0, 0}, 1},
   {"WithoutPolesAViewFromAboveTakesTheTopOfItsMeridian", 1, false, {0, -0.1f, 10}, {HalfPi, 0, 0}, 11},
   {"WithoutPolarViewsEachMeridianIsOnePicture", 0, false, {0, -0.1f, 10}, {HalfPi, 0, 0}, 3},
};

class ChooseViewTest : public InstanceTest, public ::testing::WithParamInterface<ViewCase>
{
};
} // namespace

TEST_P(ChooseViewTest, ChoosesThePictureNearestTheView)
{
   const ViewCase& c = GetParam();
   TSShapeInstance instance(shape("bb.dts"), false);
   // Polar angle 20 pi / 128, as bb.dts packs it.
   TSLastDetail billboard(&instance, 8, c.polarViews, 20.0f * 0.024543693f, c.poles, 0, 64);
   EXPECT_EQ(billboard.getPictureCount(), 8u * (2 * c.polarViews + 1) + (c.poles ? 2 : 0));
   billboard.chooseView(viewFrom(c.at, c.angles));
   EXPECT_EQ(billboard.getChosenView(), c.picture);
}

INSTANTIATE_TEST_SUITE_P(Views, ChooseViewTest, ::testing::ValuesIn(sViewCases),
                         [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST(BillboardScale, HighQualityDoublesWhenTwiceThePictureFitsTheWindow)
{
   EXPECT_EQ(TSLastDetail::chooseScale(256, 256, 640, 480, true), 1u); // 512 fits 640 but not 480
   EXPECT_EQ(TSLastDetail::chooseScale(128, 128, 640, 480, true), 2u);
   EXPECT_EQ(TSLastDetail::chooseScale(255, 255, 800, 600, true), 2u);
   EXPECT_EQ(TSLastDetail::chooseScale(64, 64, 800, 600, true), 2u); // never above 2
   EXPECT_EQ(TSLastDetail::chooseScale(128, 128, 640, 480, false), 1u);
   EXPECT_EQ(TSLastDetail::chooseScale(400, 100, 640, 480, true), 1u);
}

namespace
{
/// One picture pixel from its black and white samples (RGB triples, k x k of them).
std::vector<U8> combined(const std::vector<U8>& black, const std::vector<U8>& white, U32 k, bool highQuality)
{
   std::unique_ptr<GBitmap> bitmap(TSLastDetail::combinePictures(black.data(), white.data(), 1, 1, k, highQuality));
   const U8* p = bitmap->getAddress(0, 0);
   return {p[0], p[1], p[2], p[3]};
}

struct PixelCase
{
   const char* name;
   std::vector<U8> black, white;
   std::vector<U8> pixel;
};

void PrintTo(const PixelCase& c, std::ostream* out) { *out << c.name; }

const PixelCase sPixelCases[] = {
   {"BlackOnBlackWhiteOnWhiteIsEmpty", {0, 0, 0}, {255, 255, 255}, {0, 0, 0, 0}},
   {"TheSameOnBothIsOpaque", {10, 20, 30}, {10, 20, 30}, {10, 20, 30, 255}},
   // D = 300 - 683 + 765 = 382: coverage 0.4993 undoes the darkening, alpha 382 / 3.
   {"HalfCoveredIsUndoneByItsCoverage", {100, 100, 100}, {227, 228, 228}, {200, 200, 200, 127}},
   {"AColourBeyondAByteIsClamped", {250, 0, 0}, {250, 255, 255}, {255, 0, 0, 85}},
   {"ABlackBrighterThanItsWhiteClampsTheAlpha", {255, 255, 255}, {0, 0, 0}, {127, 127, 127, 255}},
};

class PixelTest : public ::testing::TestWithParam<PixelCase>
{
};
} // namespace

TEST_P(PixelTest, OneSamplePerPixel)
{
   const PixelCase& c = GetParam();
   EXPECT_EQ(combined(c.black, c.white, 1, false), c.pixel);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PixelTest, ::testing::ValuesIn(sPixelCases),
                         [](const ::testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

TEST(BillboardPixels, FourSamplesAverageOverTheCoveredOnes)
{
   // Two empty samples and two opaque red ones: the colour of the covered samples, and the
   // alpha of the covered samples alone (2 x 765 / (3 x 2)).
   const std::vector<U8> black = {0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0};
   const std::vector<U8> white = {255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 0, 0};
   EXPECT_EQ(combined(black, white, 2, true), (std::vector<U8>{255, 0, 0, 255}));
   // All four empty: nothing.
   const std::vector<U8> empty = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
   const std::vector<U8> bright(12, 255);
   EXPECT_EQ(combined(empty, bright, 2, true), (std::vector<U8>{0, 0, 0, 0}));
}

TEST_F(InstanceTest, EveryBillboardDetailGetsItsPicturesOnce)
{
   TSShapeInstance first(shape("bb.dts"));
   TSShape& s = *first.getShape();
   ASSERT_EQ(s.billboardDetails.size(), 2u);
   EXPECT_EQ(s.billboardDetails[0], nullptr);
   TSLastDetail* billboard = s.billboardDetails[1];
   TSShapeInstance second(shape("bb.dts"));
   EXPECT_EQ(s.billboardDetails[1], billboard);
   // Without a window no snapshot is taken.
   const MatrixF camera(true);
   EXPECT_EQ(first.snapshot(64, 64, true, camera, 0, 1.0f, true), nullptr);
}
