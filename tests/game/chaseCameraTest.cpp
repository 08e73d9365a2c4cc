// The third-person camera of shape-based objects and of rigid shapes. A shape of min distance
// 0.2 and max 10.2 stands at (0, 0, 5) looking along +y; the camera backs away from its eye by
// the zoom's share of 10 units, and a wall (scenery, which the ray meets; game objects it passes
// through) stops it short: the shape-based camera by a tenth of the wall's slope over |d|^2,
// the rigid shape's by a tenth over |d|, above its height offset. A rigid shape that does not
// roll its camera keeps the view level however the shape lies. (A quarter turn about z faces
// +x.)
#include "shapeWorldTest.h"
#include "game/rigidShape.h"
#include "game/staticShape.h"
#include "game/tsStatic.h"
#include "math/mMathFn.h"
#include "math/mQuat.h"
#include "ts/tsShape.h"

namespace
{
struct ChaseCase
{
   const char* name;
   bool rigid;
   Point3F axis;           ///< the shape turns about this axis...
   F32 degrees;            ///< ...by this much
   bool rolls;             ///< a rigid shape's cameraRoll
   bool wall;              ///< scenery 5 units behind
   F32 zoom;               ///< the position fraction
   Point3F expected;
   F32 rightZ;             ///< the z of the view's right axis (0: level)
};

void PrintTo(const ChaseCase& c, std::ostream* os) { *os << c.name; }

const ChaseCase sChaseCases[] = {
   {"ShapeAtZeroLooksFromItsEye", false, {0, 0, 1}, 0, true, false, 0.0f, {0, 0, 5}, 0},
   {"ShapeBacksAwayByTheWholeRange", false, {0, 0, 1}, 0, true, false, 1.0f, {0, -10, 5}, 0},
   {"ShapeBacksAwayByHalfAtHalfZoom", false, {0, 0, 1}, 0, true, false, 0.5f, {0, -5, 5}, 0},
   {"ShapeBacksAwayFromWhereItFaces", false, {0, 0, 1}, 90, true, false, 1.0f, {-10, 0, 5}, 0},
   {"ShapeStopsShortOfAWall", false, {0, 0, 1}, 0, true, true, 1.0f, {0, -4.9f, 5}, 0},
   {"RigidShapeRisesByItsOffset", true, {0, 0, 1}, 0, true, false, 1.0f, {0, -10, 7}, 0},
   {"RigidShapeStopsShortOfAWall", true, {0, 0, 1}, 0, true, true, 1.0f, {0, -4, 7}, 0},
   {"RigidShapeKeepsTheViewLevel", true, {0, 1, 0}, 30, false, false, 1.0f, {0, -10, 7}, 0},
   {"RigidShapeRollsItsCameraWhenAsked", true, {0, 1, 0}, 30, true, false, 1.0f, {0, -10, 7}, 0.5f},
};

class ChaseCameraTest : public ShapeWorldTest, public testing::WithParamInterface<ChaseCase>
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      copyShape("crate.dts");
      copyShape("cube.dts");
   }
};
} // namespace

TEST_P(ChaseCameraTest, TheCameraBacksAwayFromTheEyeUntilItMeetsAWall)
{
   const ChaseCase& c = GetParam();
   const std::string range = "cameraMinDist = 0.2; cameraMaxDist = 10.2;";
   if (c.wall)
   {
      // The cube stands on z 0..2 over x and y -1..1: three times as tall from z 2, its face
      // towards the shape at y -5.
      run("new TSStatic(Wall) { shapeName = \"" + at("cube.dts") + "\"; position = \"0 -6 2\"; scale = \"1 1 3\"; };");
   }
   if (c.rigid)
      run("datablock RigidShapeData(Body) { shapeFile = \"" + at("crate.dts") + "\"; " + range +
          " cameraOffset = 2; cameraRoll = " + (c.rolls ? "true" : "false") + "; };"
          "new RigidShape(Chased) { dataBlock = Body; };");
   else
      run("datablock StaticShapeData(Body) { " + range + " };"
          "new StaticShape(Chased) { dataBlock = Body; };");
   ShapeBase* chased = dynamic_cast<ShapeBase*>(Sim::findObject("Chased"));
   ASSERT_NE(chased, nullptr);
   MatrixF placed;
   AngAxisF(c.axis, mDegToRad(c.degrees)).setMatrix(&placed);
   placed.setPosition(Point3F(0, 0, 5));
   chased->setTransform(placed);

   F32 zoom = c.zoom;
   MatrixF view;
   chased->getCameraTransform(&zoom, &view);
   const Point3F place = view.getPosition();
   EXPECT_NEAR(place.x, c.expected.x, 1e-4f);
   EXPECT_NEAR(place.y, c.expected.y, 1e-4f);
   EXPECT_NEAR(place.z, c.expected.z, 1e-4f);
   EXPECT_NEAR(view.getColumn(0).z, c.rightZ, 1e-4f);
   run("Chased.delete();");
   if (c.wall)
      run("Wall.delete();");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChaseCameraTest, testing::ValuesIn(sChaseCases),
                         [](const testing::TestParamInfo<ChaseCase>& info) { return std::string(info.param.name); });
