// The frame helpers and the 3D view against the real driver: each line-drawn border style
// puts its colours on exactly the pixels it names, and a 3D view projects a point ahead of its
// camera onto the control's centre and refuses one beyond the far plane, and draws nothing until
// its first camera.
#include "../platform/glWindowTest.h"
#include "console/simManager.h"
#include "dgl/dgl.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiTSControl.h"
#include "gui/core/guiTypes.h"
#include "platform/platformWindow.h"

namespace
{
// The colours differ from one another, so a pixel read back names exactly one profile colour.
// Black is the colour SetUp clears to, so a sample expecting Black checks that nothing was drawn
// there.
const ColorI Black(0, 0, 0, 255);
const ColorI HL(255, 0, 0, 255);
const ColorI LL(0, 255, 0, 255);
const ColorI BC(0, 0, 255, 255);
const ColorI NA(255, 255, 0, 255);
const ColorI FC(0, 255, 255, 255);

struct Sample
{
   S32 x, y;
   ColorI color;
};

struct BorderCase
{
   const char* name;
   // Goes straight into the profile's mBorder; the table also passes a style with no drawing (9)
   // and a negative one (-2), and both must leave the pixels untouched.
   S32 border;
   RectI rect;
   std::vector<Sample> samples;
};

// Found by GoogleTest through argument-dependent lookup, so a failing case prints its name instead
// of its raw bytes.
void PrintTo(const BorderCase& c, std::ostream* os) { *os << c.name; }

// The rectangle (8, 8, 20, 12): right column 27, bottom row 19.
const BorderCase sBorderCases[] = {
   {"None", 0, {8, 8, 20, 12}, {{8, 8, Black}, {15, 12, Black}}},
   {"UnknownStyle", 9, {8, 8, 20, 12}, {{8, 8, Black}, {27, 19, Black}}},
   {"Outline", 1, {8, 8, 20, 12}, {{8, 8, BC}, {27, 19, BC}, {15, 8, BC}, {8, 12, BC}, {15, 12, Black}}},
   {"OutlineOfWidthOne", 1, {40, 8, 1, 10}, {{40, 8, BC}, {40, 17, BC}, {41, 12, Black}, {40, 18, Black}}},
   {"Lowered", 2, {8, 8, 20, 12},
    {{9, 12, HL}, {27, 12, HL}, {15, 19, HL}, {15, 8, NA}, {8, 12, NA}, {15, 18, NA}, {26, 12, NA}, {15, 12, Black}}},
   {"Sunken", 3, {8, 8, 20, 12},
    {{15, 19, HL}, {27, 12, HL}, {15, 18, FC}, {26, 12, FC}, {8, 12, NA}, {15, 8, NA}, {9, 12, LL}, {15, 9, LL}}},
   {"Raised", 4, {8, 8, 20, 12},
    {{8, 12, HL}, {15, 8, HL}, {15, 19, LL}, {27, 12, LL}, {15, 18, BC}, {26, 12, BC}, {15, 12, Black}}},
   {"Filled", 5, {8, 8, 20, 12}, {{8, 8, BC}, {27, 19, BC}, {15, 12, FC}, {9, 9, FC}}},
   {"BitmapWithoutPieces", -2, {8, 8, 20, 12}, {{8, 8, Black}, {15, 12, Black}}},
};

class GuiRenderTest : public GLWindowTest
{
protected:
   // The base opens the window first, because the GL calls below need its context, and Sim::init
   // runs before the profile is created. The frame is then cleared and the clip rectangle opened
   // to the whole window, so nothing from an earlier case shows or cuts a sample off.
   void SetUp() override
   {
      GLWindowTest::SetUp();
      Sim::init();
      Platform::setWindowSize(Size, Size);
      mProfile = new GuiControlProfile;
      mProfile->mBevelColorHL = HL;
      mProfile->mBevelColorLL = LL;
      mProfile->mBorderColor = BC;
      mProfile->mBorderColorNA = NA;
      mProfile->mFillColor = FC;
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      dglSetClipRect(RectI(0, 0, Size, Size));
   }

   // Undoes SetUp in reverse: the profile goes while the simulation still runs, and the window
   // goes last.
   void TearDown() override
   {
      delete mProfile;
      Sim::shutdown();
      GLWindowTest::TearDown();
   }

   // Reads one pixel in canvas coordinates. GL counts rows from the bottom, so y is flipped:
   // canvas row 0 is GL row Size - 1. Alpha is forced to 255, so comparisons depend on red, green
   // and blue alone.
   static ColorI pixel(S32 x, S32 y)
   {
      U8 rgba[4] = {};
      glReadPixels(x, Size - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      return ColorI(rgba[0], rgba[1], rgba[2], 255);
   }

   GuiControlProfile* mProfile = nullptr;
};

class GuiBorderTest : public GuiRenderTest, public ::testing::WithParamInterface<BorderCase>
{
};

/// Looks straight ahead from the origin.
class FixedView : public GuiTSCtrl
{
   typedef GuiTSCtrl Parent;

public:
   // The field of view is half of pi, 90 degrees. With the identity matrix the camera sits at the
   // origin looking along +y, which is why the tests place their points at y = 10.
   bool queryCamera(CameraQuery* query) override
   {
      query->nearPlane = 0.1f;
      query->farPlane = 100.0f;
      query->fov = 3.1415927f / 2.0f;
      query->cameraMatrix.identity();
      return true;
   }
};

/// Gives a camera straight ahead from the origin while giveCamera is set; counts its world draws.
class CountingView : public FixedView
{
public:
   // Fills the query in even when it returns false, so a view that uses the values without
   // checking the result would draw and be caught by worldDraws.
   bool queryCamera(CameraQuery* query) override
   {
      FixedView::queryCamera(query);
      return giveCamera;
   }
   void renderWorld(const RectI&) override { worldDraws++; }

   bool giveCamera = false;
   U32 worldDraws = 0;
};
} // namespace

TEST_P(GuiBorderTest, EachStylePutsItsColoursOnItsPixels)
{
   const BorderCase& c = GetParam();
   mProfile->mBorder = c.border;
   renderBorder(c.rect, mProfile);
   for (const Sample& s : c.samples)
   {
      const ColorI got = pixel(s.x, s.y);
      EXPECT_TRUE(got == s.color) << s.x << "," << s.y << ": " << int(got.red) << " " << int(got.green) << " "
                                  << int(got.blue);
   }
}

// GoogleTest builds the test names from this, so the names in the table must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Styles, GuiBorderTest, ::testing::ValuesIn(sBorderCases),
                         [](const ::testing::TestParamInfo<BorderCase>& info) { return info.param.name; });

// The bevel samples match the "Raised" border case; the difference is the middle, which is FC here
// and stays Black there.
TEST_F(GuiRenderTest, RaisedBoxFillsThenBevels)
{
   renderRaisedBox(RectI(8, 8, 20, 12), mProfile);
   const Sample samples[] = {{15, 12, FC}, {8, 12, HL}, {15, 8, HL}, {15, 19, LL}, {27, 12, LL}, {15, 18, BC}, {26, 12, BC}};
   for (const Sample& s : samples)
      EXPECT_TRUE(pixel(s.x, s.y) == s.color) << s.x << "," << s.y;
}

TEST_F(GuiRenderTest, AViewProjectsAPointAheadOntoItsCentreAndRefusesOneBeyondTheFarPlane)
{
   FixedView view;
   view.setExtent(Point2I(40, 40));
   const RectI area(10, 10, 40, 40);
   // Rendering comes before project, which relies on the camera and area of a drawn frame.
   view.onRender(area.point, area);
   Point3F screen;
   ASSERT_TRUE(view.project(Point3F(0.0f, 10.0f, 0.0f), &screen));
   // The centre of the area: 10 + 40 / 2 = 30 on both axes.
   EXPECT_NEAR(screen.x, 30.0f, 0.01f);
   EXPECT_NEAR(screen.y, 30.0f, 0.01f);
   EXPECT_GT(screen.z, 0.0f);
   EXPECT_LT(screen.z, 1.0f);
   Point3F world;
   // Feeding the projected point, depth included, back in must return the original distance of 10.
   ASSERT_TRUE(view.unproject(screen, &world));
   EXPECT_NEAR(world.y, 10.0f, 0.01f);
   // 500 lies past the far plane of 100 that FixedView sets.
   EXPECT_FALSE(view.project(Point3F(0.0f, 500.0f, 0.0f), &screen));
   // A point up and to the right lands up and to the right of the centre, in canvas pixels.
   ASSERT_TRUE(view.project(Point3F(1.0f, 10.0f, 1.0f), &screen));
   // World z points up while canvas y grows downwards, so the higher point has the smaller y.
   EXPECT_GT(screen.x, 30.0f);
   EXPECT_LT(screen.y, 30.0f);
}

TEST_F(GuiRenderTest, AViewDrawsNothingUntilItsFirstCameraThenKeepsItsLastOne)
{
   CountingView view;
   view.setExtent(Point2I(40, 40));
   const RectI area(10, 10, 40, 40);
   view.onRender(area.point, area);
   EXPECT_EQ(view.worldDraws, 0u);
   view.giveCamera = true;
   view.onRender(area.point, area);
   EXPECT_EQ(view.worldDraws, 1u);
   view.giveCamera = false;
   view.onRender(area.point, area);
   // The camera query now fails, yet the world is still drawn, with the camera of the previous
   // frame; the projection below confirms that this camera is still in place.
   EXPECT_EQ(view.worldDraws, 2u);
   Point3F screen;
   ASSERT_TRUE(view.project(Point3F(0.0f, 10.0f, 0.0f), &screen));
   EXPECT_NEAR(screen.x, 30.0f, 0.01f);
}
