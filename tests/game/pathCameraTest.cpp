// The path camera headless: travel along linear and spline knots with "onNode" reports,
// targets, going backward past the first knot, the 20-knot window at both ends, the state and
// heading names, the look directions of the heading modes, and its ghost over a local
// connection as the client's control object (with hostile updates refused).
#include "shapeWorldTest.h"
#include "core/bitStream.h"
#include "game/cameraFXMgr.h"
#include "game/gameConnection.h"
#include "game/pathCamera.h"
#include <algorithm>
#include <cmath>

namespace
{
class PathCameraTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      run("datablock PathCameraData(PCD) { category = \"tests\"; };"
          "function PCD::onNode(%db, %cam, %node) { echo(\"onNode\" SPC %node SPC \"t\" SPC getSimTime()); }"
          "new PathCamera(C) { dataBlock = PCD; };");
   }

   /// Server ticks in the frame's order: the tick before the simulation time moves, as the
   /// program's frame runs them. What the script echoed meanwhile.
   static std::string frame(U32 count = 1)
   {
      sOut.clear();
      for (U32 i = 0; i < count; i++)
      {
         gServerProcessList.advanceServerTime(ProcessList::TickMs);
         Sim::advanceTime(ProcessList::TickMs);
      }
      return sOut;
   }

   static PathCamera* camera() { return dynamic_cast<PathCamera*>(Sim::findObject("C")); }

   /// Two knots 10 units apart along x at speed 10, after the add-time knot is dropped.
   static void twoKnots(const char* smoothing)
   {
      const std::string s = smoothing;
      run("C.pushBack(\"0 0 0 0 0 1 0\", 10, \"Normal\", \"" + s + "\");"
          "C.pushBack(\"10 0 0 0 0 1 0\", 10, \"Normal\", \"" + s + "\");"
          "C.popFront();");
   }

   static F32 x() { return camera()->getTransform().getPosition().x; }

   /// The client's ghost of C on two linear knots, C being the client's control object (null
   /// when it has none).
   PathCamera* controlledGhost()
   {
      twoKnots("Linear");
      connectLocally();
      // A path camera is ghostable only while the editor is active; the scope of a control
      // object holds it only when it is.
      camera()->onEditorEnable();
      mServer->setControlObject(camera());
      exchange(8);
      return ghostOf<PathCamera>(camera());
   }
};

TEST_F(PathCameraTest, ANewCameraHoldsOneKnotAtItsPlace)
{
   PathCamera* c = camera();
   ASSERT_NE(c, nullptr);
   EXPECT_EQ(c->getNodeCount(), 1);
   EXPECT_EQ(c->getSpline().front()->position, Point3F(0, 0, 700));
   EXPECT_NE(c->getType() & CameraObjectType, 0u);
   // Only the free camera hands its followers its render transform.
   EXPECT_FALSE(c->isCameraObject());
   EXPECT_FALSE(c->isGhostable());
   c->onEditorEnable();
   EXPECT_TRUE(c->isGhostable());
   c->onEditorDisable();
   EXPECT_FALSE(c->isGhostable());
}

TEST_F(PathCameraTest, LinearKnotsAreTravelledAtTheirSpeedAndTheSecondIsReportedOnce)
{
   twoKnots("Linear");
   EXPECT_EQ(camera()->getNodeCount(), 2);
   EXPECT_EQ(frame(10), "");
   EXPECT_EQ(eval("getWords(C.getTransform(), 0, 2)"), "3.2 0 0");
   EXPECT_EQ(frame(30), "onNode 1 t 992\n");
   EXPECT_EQ(x(), 10.0f);
}

TEST_F(PathCameraTest, SplineKnotsFollowTheArcLengthTable)
{
   twoKnots("Spline");
   frame(10);
   EXPECT_NEAR(x(), 2.80832f, 1e-4f);
   EXPECT_EQ(frame(21), "");
   EXPECT_EQ(frame(1), "onNode 1 t 992\n");
}

TEST_F(PathCameraTest, ATargetStopsTheCameraOnIt)
{
   twoKnots("Linear");
   run("C.setTarget(0.5);");
   frame(15);
   EXPECT_EQ(eval("C.getState()"), "Forward");
   frame(1);
   EXPECT_EQ(eval("C.getState()"), "Stop");
   EXPECT_EQ(eval("getWord(C.getTransform(), 0)"), "5");
   EXPECT_FALSE(camera()->isTargetSet());

   // A target at the position stops at once; one below runs backward.
   run("C.setTarget(0.5);");
   EXPECT_EQ(eval("C.getState()"), "Stop");
   run("C.setTarget(0.25);");
   EXPECT_EQ(eval("C.getState()"), "Backward");
}

TEST_F(PathCameraTest, GoingBackwardAtTheFirstKnotReportsTheKnotBeforeItEveryTick)
{
   twoKnots("Linear");
   run("C.setState(backward);");
   EXPECT_EQ(frame(3), "onNode -1 t 0\nonNode -1 t 32\nonNode -1 t 64\n");
   run("C.setState(STOP);");
   EXPECT_EQ(frame(2), "");
   EXPECT_EQ(eval("C.getState()"), "Stop");
}

TEST_F(PathCameraTest, TheWindowKeepsTwentyKnotsAtEitherEnd)
{
   for (S32 i = 0; i < 25; i++)
      run("C.pushBack(\"" + std::to_string(10 * i) + " 0 0 0 0 1 0\", 1, \"Normal\", \"Linear\");");
   PathCamera* c = camera();
   EXPECT_EQ(c->getNodeBase(), 6);
   EXPECT_EQ(c->getNodeCount(), 20);
   EXPECT_EQ(c->getPathPosition(), 6.0f) << "the position on a dropped knot moves to the new base";
   run("C.setPosition(0);");
   EXPECT_EQ(eval("getWord(C.getTransform(), 0)"), "50");
   run("C.setPosition(100);");
   EXPECT_EQ(c->getPathPosition(), 25.0f);

   run("C.pushFront(\"-10 0 0 0 0 1 0\", 1, \"Normal\", \"Linear\");");
   EXPECT_EQ(c->getNodeBase(), 5);
   EXPECT_EQ(c->getNodeCount(), 20);
   EXPECT_EQ(c->getPathPosition(), 24.0f) << "clamped to the window's last knot";
   EXPECT_EQ(c->getSpline().front()->position.x, -10.0f);
   EXPECT_EQ(c->getSpline().back()->position.x, 230.0f);
}

TEST_F(PathCameraTest, PopFrontKeepsTheLastKnotAndResetKeepsThePathsValues)
{
   run("C.popFront();");
   EXPECT_EQ(camera()->getNodeCount(), 1);
   run("C.pushBack(\"0 0 0 0 0 1 0\", 4, \"Kink\", \"Linear\");"
       "C.pushBack(\"10 0 0 0 0 1 0\", 4, \"Position only\", \"linear\");"
       "C.popFront(); C.setHeadingMode(\"location\"); C.setPosition(0.5);");
   EXPECT_EQ(camera()->getSpline().front()->type, CameraSpline::Knot::Kink);
   EXPECT_EQ(camera()->getSpline().back()->type, CameraSpline::Knot::PositionOnly);
   run("C.reset(0);");
   PathCamera* c = camera();
   EXPECT_EQ(c->getNodeCount(), 1);
   EXPECT_EQ(c->getPathPosition(), 0.0f);
   EXPECT_EQ(c->getSpline().front()->position.x, 5.0f);
   EXPECT_EQ(c->getSpline().front()->speed, 4.0f) << "speed 0 keeps the path's speed";
   EXPECT_EQ(eval("C.getHeadingMode() SPC C.getState()"), "Direction Forward");
   run("C.reset();");
   EXPECT_EQ(c->getSpline().front()->speed, 1.0f);
}

TEST_F(PathCameraTest, StateAndHeadingModeNames)
{
   struct Case
   {
      const char* set;
      const char* read;
   };
   const Case modes[] = {{"object", "Object"}, {"LOCATION", "Location"}, {"Ahead", "Ahead"}, {"bogus", "Direction"}};
   for (const Case& c : modes)
   {
      run(std::string("C.setHeadingMode(\"") + c.set + "\");");
      EXPECT_EQ(eval("C.getHeadingMode()"), c.read) << c.set;
   }
   const Case states[] = {{"Forward", "Forward"}, {"BACKWARD", "Backward"}, {"stop", "Stop"}, {"x", "Stop"}};
   for (const Case& c : states)
   {
      run(std::string("C.setState(\"") + c.set + "\");");
      EXPECT_EQ(eval("C.getState()"), c.read) << c.set;
   }
   run("C.setHeadingRot(400);");
   run("C.setHeadingObj(NoSuchObject);");
   EXPECT_EQ(eval("C.getHeadingMode()"), "Direction") << "an unknown object leaves the mode";
   run("C.setHeadingObj(C, \"1 2 3\");");
   EXPECT_EQ(eval("C.getHeadingMode()"), "Object");
   run("C.setHeadingPos(\"1 2 3\", false);");
   EXPECT_EQ(eval("C.getHeadingMode()"), "Object");
   run("C.resetHeading();");
   EXPECT_EQ(eval("C.getHeadingMode()"), "Direction");
}

struct LookCase
{
   const char* name;
   const char* setup;     ///< script run on a camera at one knot at the origin, speed 1
   Point3F lookDirection; ///< where the camera's forward axis points (not normalised)
};

void PrintTo(const LookCase& c, std::ostream* out)
{
   *out << c.name;
}

class PathCameraLookTest : public PathCameraTest, public testing::WithParamInterface<LookCase>
{
};

// Direction mode looks 8 x speed from the knot: about z by default, in the x-z plane for axis 1
// and the y-z plane for axis 2 (a negative rotation turning those the other way); the pitch
// is at most 45 degrees because it is measured against the full distance.
const LookCase sLookCases[] = {
   {"DirectionNorthByDefault", "", {0, 1, 0}},
   {"DirectionAtNinetyDegrees", "C.setHeadingRot(90);", {1, 0, 0}},
   {"DirectionAtThreeHundredDegrees", "C.setHeadingRot(300);", {-0.8660254f, 0.5f, 0}},
   {"DirectionAboveRangeIsNorth", "C.setHeadingRot(400);", {0, 1, 0}},
   {"AxisOneAtZero", "C.setHeadingRot(0, 1);", {1, 0, 0}},
   {"AxisOneNegativeTurnsBack", "C.setHeadingRot(-30, 1);", {-0.8660254f, 0, 0.5f}},
   {"AxisTwoAtSixty", "C.setHeadingRot(60, 2);", {0, 0.5f, 0.8660254f}},
   {"LocationStraightAboveIsFortyFiveDegrees", "C.setHeadingPos(\"100 0 10\");", {0, 0, 1}},
   {"LocationAside", "C.setHeadingPos(\"95 0 0\");", {-1, 0, 0}},
   {"ObjectWithItsOffset", "new Marker(Other) { position = \"100 -3 0\"; }; C.setHeadingObj(Other, \"0 -2 0\");",
    {0, -1, 0}},
   {"ObjectThatIsNotInTheSceneKeepsTheMode", "new ScriptObject(NotScene); C.setHeadingObj(NotScene);", {0, 1, 0}},
};

TEST_P(PathCameraLookTest, TheForwardAxisPointsAtTheLookPoint)
{
   const LookCase& c = GetParam();
   // Away from the origin: the look point cache starts there, so a camera on the origin would
   // keep looking along +y until it moves.
   run("C.pushBack(\"100 0 0 0 0 1 0\", 1, \"Normal\", \"Linear\"); C.popFront();");
   run(c.setup);
   run("C.setPosition(0);");
   const Point3F forward = camera()->getTransform().getColumn(1);
   Point3F d = c.lookDirection;
   const F32 length = d.len();
   // The pitch is the angle of d against its full length: a look straight up is 45 degrees.
   const F32 pitch = std::atan2(d.z, length);
   const F32 horizontal = std::sqrt(d.x * d.x + d.y * d.y);
   const Point3F expected = horizontal > 0
                               ? Point3F(d.x / horizontal * std::cos(pitch), d.y / horizontal * std::cos(pitch),
                                         std::sin(pitch))
                               : Point3F(0, std::cos(pitch), std::sin(pitch));
   EXPECT_NEAR(forward.x, expected.x, 1e-5f);
   EXPECT_NEAR(forward.y, expected.y, 1e-5f);
   EXPECT_NEAR(std::fabs(forward.z), std::fabs(expected.z), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(HeadingModes, PathCameraLookTest, testing::ValuesIn(sLookCases),
                         [](const testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

TEST_F(PathCameraTest, TheShakeStartsOnlyForAPositiveDuration)
{
   gCamFXMgr.clear();
   run("C.setCameraShake(0); C.setCameraShake(-1);");
   EXPECT_EQ(gCamFXMgr.getCount(), 0u);
   run("C.setCameraShake(1);");
   EXPECT_EQ(gCamFXMgr.getCount(), 1u);
   gCamFXMgr.clear();
}

TEST_F(PathCameraTest, TheControlObjectsGhostFollowsTheWindowAndTravelsOnTheClient)
{
   PathCamera* ghost = controlledGhost();
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(ghost->getNodeCount(), 2);
   EXPECT_EQ(ghost->getSpline().back()->position, Point3F(10, 0, 0));
   EXPECT_EQ(ghost->getSpline().back()->smoothing, CameraSpline::Knot::Linear);

   run("C.setTarget(0.5); C.setHeadingPos(\"3 3 3\");");
   exchange(2);
   EXPECT_TRUE(ghost->isTargetSet());
   EXPECT_EQ(ghost->getTarget(), 0.5f);
   EXPECT_EQ(ghost->getHeadingMode(), PathCamera::Location);

   // The client's own ticks carry the ghost along the knots to the target.
   for (S32 i = 0; i < 20; i++)
      ghost->processTick(nullptr);
   EXPECT_EQ(ghost->getState(), PathCamera::Stop);
   EXPECT_EQ(ghost->getPathPosition(), 0.5f);
   EXPECT_EQ(ghost->getTransform().getPosition().x, 5.0f);
   EXPECT_FALSE(NetConnection::hasLastError());
}

TEST_F(PathCameraTest, TheShakeMovesTheViewOfTheControlObjectsGhostUntilItEnds)
{
   PathCamera* ghost = controlledGhost();
   ASSERT_NE(ghost, nullptr);
   ASSERT_EQ(mClient->getControlObject(), ghost);
   gCamFXMgr.clear();

   MatrixF still;
   ghost->getRenderEyeTransform(&still);
   // Whether the camera's view after the client's frame of the given seconds is its still eye.
   const auto stillAfter = [&](F32 seconds) {
      ghost->advanceTime(seconds);
      MatrixF view;
      ghost->getCameraTransform(nullptr, &view);
      return std::equal(view.m, view.m + 16, still.m);
   };
   EXPECT_TRUE(stillAfter(0.1f));

   // The client's own frames carry the shake: the view leaves the camera's eye while it lasts
   // and comes back once its second is over.
   run("C.setCameraShake(1);");
   EXPECT_FALSE(stillAfter(0.05f));
   EXPECT_FALSE(stillAfter(0.3f));
   stillAfter(0.8f);
   EXPECT_EQ(gCamFXMgr.getCount(), 0u);
   EXPECT_TRUE(stillAfter(0.1f));

   // The server's camera is no client's control object: its frames leave the effects alone.
   run("C.setCameraShake(1);");
   camera()->advanceTime(2.0f);
   EXPECT_EQ(gCamFXMgr.getCount(), 1u);
   gCamFXMgr.clear();
}

/// The bits of the camera's update before its own part (ShapeBase's and below with nothing to
/// send), then the given body.
std::vector<U8> updateWith(PathCamera* camera, const std::function<void(BitStream&)>& body)
{
   U8 base[256] = {};
   BitStream baseStream(base, sizeof(base));
   camera->packUpdate(nullptr, 0, &baseStream);
   const S32 baseBits = baseStream.getBitPosition() - 7; // the seven flags of the camera's own part
   std::vector<U8> buffer(2048);
   BitStream stream(buffer.data(), S32(buffer.size()));
   stream.writeBits(baseBits, base);
   body(stream);
   buffer.resize(stream.getPosition());
   return buffer;
}

void writeWindow(BitStream& s, S32 base, S32 count, U32 knots, F32 x)
{
   for (U32 flag = 0; flag < 5; flag++)
      s.writeFlag(false);
   s.writeFlag(true);
   s.write(base);
   s.write(count);
   for (U32 i = 0; i < knots; i++)
   {
      const F32 values[] = {x, 0, 0, 0, 0, 0, 1, 1};
      for (F32 v : values)
         s.write(v);
      s.writeInt(0, 2);
      s.writeInt(1, 1);
   }
   s.writeFlag(false);
}

TEST_F(PathCameraTest, HostileUpdatesAreRefusedAndChangeNothing)
{
   const F32 nan = std::nanf("");
   struct Case
   {
      const char* name;
      std::function<void(BitStream&)> body;
      bool valid;
   } cases[] = {
      {"a window of two knots", [](BitStream& s) { writeWindow(s, 4, 2, 2, 1); }, true},
      {"an empty window", [](BitStream& s) { writeWindow(s, 0, 0, 0, 1); }, false},
      {"a node base at the end of the integers", [](BitStream& s) { writeWindow(s, 2147483647, 2, 2, 1); }, false},
      {"a window of 21 knots", [](BitStream& s) { writeWindow(s, 0, 21, 21, 1); }, false},
      {"more knots than the bytes hold", [](BitStream& s) { writeWindow(s, 0, 20, 3, 1); }, false},
      {"a knot that is not finite", [nan](BitStream& s) { writeWindow(s, 0, 1, 1, nan); }, false},
      {"a knot so far out that the spline would overflow", [](BitStream& s) { writeWindow(s, 0, 1, 1, 1e30f); },
       false},
      {"a state beyond Stop",
       [](BitStream& s) {
          s.writeFlag(true);
          s.writeInt(5, 3);
          for (U32 flag = 0; flag < 6; flag++)
             s.writeFlag(false);
       },
       false},
      {"a heading rotation beyond a full turn",
       [](BitStream& s) {
          s.writeFlag(false);
          s.writeFlag(true);
          s.writeInt(0, 3);
          for (F32 v : {0.0f, 0.0f, 0.0f, 1e38f, 0.0f, 0.0f, 0.0f})
             s.write(v);
          s.write(S32(0));
          s.writeInt(0, 4);
          for (U32 flag = 0; flag < 5; flag++)
             s.writeFlag(false);
       },
       false},
      {"a position that is not finite",
       [nan](BitStream& s) {
          for (U32 flag = 0; flag < 3; flag++)
             s.writeFlag(false);
          s.writeFlag(true);
          s.write(nan);
          for (U32 flag = 0; flag < 3; flag++)
             s.writeFlag(false);
       },
       false},
   };
   PathCamera* c = camera();
   for (const Case& t : cases)
   {
      SCOPED_TRACE(t.name);
      std::vector<U8> bytes = updateWith(c, t.body);
      PathCamera target;
      BitStream in(bytes.data(), S32(bytes.size()));
      NetConnection::clearLastError();
      target.unpackUpdate(nullptr, &in);
      EXPECT_EQ(!NetConnection::hasLastError(), t.valid) << NetConnection::getLastError();
      if (t.valid)
      {
         EXPECT_EQ(target.getNodeBase(), 4);
         EXPECT_EQ(target.getNodeCount(), 2);
         EXPECT_EQ(target.getPathPosition(), 4.0f) << "the position is kept on the window";
      }
      else
      {
         EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet PathCamera::unpackUpdate()");
         EXPECT_EQ(target.getNodeCount(), 0);
         EXPECT_EQ(target.getState(), PathCamera::Forward);
      }
   }
   NetConnection::clearLastError();
}
} // namespace
