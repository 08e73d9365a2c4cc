// The relight filter against the editors' camera, the editor outline through the two callables
// it is handed, and the statistics as the pass prints them.
#include "../console/simTestFixture.h"
#include "../sim/testBox.h"
#include "lightingSystem/lightManager.h"
#include "lightingSystem/qfRelightFilter.h"
#include "sim/missionEditor.h"
#include "sim/objectTypes.h"

namespace
{
// Shared setup for the filter tests: the editor camera stands at x = 100 on the x axis, so whether
// a box is kept depends only on its x, the settings and the forced flag.
class RelightFilterTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      LightManager::initPrefs();
      // The camera is a global, so it is copied before the move below; the other way round,
      // TearDown would put back the test's own position.
      mSavedCamera = gEditorCamera;
      gEditorCamera.position.set(100.0f, 0.0f, 0.0f);
   }
   void TearDown() override
   {
      gEditorCamera = mSavedCamera;
      // The comparison is false only for qfFilterRelight, so this loop switches the filter itself
      // off and its two sub-settings on. Scripts run by a test change these globals, and they
      // would otherwise carry over into the next test.
      for (const char* name : {"qfFilterRelight", "qfFilterRelightVisible", "qfFilterRelightByDistance"})
         Con::setBoolVariable((std::string("SceneLighting::") + name).c_str(), std::string(name) != "qfFilterRelight");
      Con::setFloatVariable("SceneLighting::qfFilterRelightByDistanceRadius", 60.0f);
      SimTest::TearDown();
   }

   // A cube of side 2 centred on (x, 0, 0): boxAt(42) spans 41 to 43 along x.
   static Box3F boxAt(F32 x) { return Box3F(x - 1.0f, -1.0f, -1.0f, x + 1.0f, 1.0f, 1.0f); }

   EditorCameraState mSavedCamera;
};
} // namespace

TEST_F(RelightFilterTest, KeepsTheBoxesWithinTheCubeAroundTheEditorCamera)
{
   struct Case
   {
      const char* settings;
      F32 x;
      bool forced;
      bool included;
   };
   // The box at 158 reaches 159, inside the cube's face at 160; the one at 162 starts at 161.
   const Case cases[] = {
      {"", 500.0f, false, true},                                   // the filter off: everything
      {"", 162.0f, true, false},                                   // forced: the cube holds
      {"", 158.0f, true, true},
      {"$SceneLighting::qfFilterRelight = 1;", 162.0f, false, false},
      {"$SceneLighting::qfFilterRelight = 1;", 42.0f, false, true},
      {"$SceneLighting::qfFilterRelight = 1; $SceneLighting::qfFilterRelightByDistance = 0;", 500.0f, false, true},
      {"$SceneLighting::qfFilterRelight = 1; $SceneLighting::qfFilterRelightVisible = 0;", 100.0f, false, false},
      {"$SceneLighting::qfFilterRelightVisible = 0;", 100.0f, true, false},
      {"$SceneLighting::qfFilterRelight = 1; $SceneLighting::qfFilterRelightByDistanceRadius = 200;", 290.0f, false, true},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(std::string(c.settings) + " x " + std::to_string(c.x));
      // Settings from one case outlast it, so all four variables return to a known state before
      // the case's own script runs over them.
      Con::setBoolVariable("SceneLighting::qfFilterRelight", false);
      Con::setBoolVariable("SceneLighting::qfFilterRelightVisible", true);
      Con::setBoolVariable("SceneLighting::qfFilterRelightByDistance", true);
      Con::setFloatVariable("SceneLighting::qfFilterRelightByDistanceRadius", 60.0f);
      run(c.settings);
      // With radius 60 the cube spans 40 to 160, so the box at 42 is in; radius 200 moves the far
      // face to 300 and takes in the one at 290. Without the distance test even 500 passes, while
      // qfFilterRelightVisible = 0 drops a box at the camera itself, forced or not.
      EXPECT_EQ(qfRelightFilter::isIncluded(boxAt(c.x), c.forced), c.included);
   }
}

TEST_F(RelightFilterTest, OutlinesTheInteriorsNearTheCameraThatTheEditorDoesNotIgnore)
{
   TestBox* near = new TestBox(Box3F(-1, -1, -1, 1, 1, 1), InteriorObjectType);
   TestBox* ignored = new TestBox(Box3F(-1, -1, -1, 1, 1, 1), InteriorObjectType);
   TestBox* far = new TestBox(Box3F(-1, -1, -1, 1, 1, 1), InteriorObjectType);
   TestBox* notInterior = new TestBox(Box3F(-1, -1, -1, 1, 1, 1), 1);
   // Matched by index with boxes below. Each of the last three fails one condition only: 90 is in
   // reach but ignored, 300 lies past the face at 160, and 100 is at the camera but not an
   // interior.
   const F32 xs[] = {120.0f, 90.0f, 300.0f, 100.0f};
   TestBox* boxes[] = {near, ignored, far, notInterior};
   for (U32 i = 0; i < 4; i++)
   {
      MatrixF at(true);
      at.setPosition(Point3F(xs[i], 0.0f, 0.0f));
      boxes[i]->setTransform(at);
      ASSERT_TRUE(boxes[i]->registerObject());
   }

   std::vector<std::pair<SceneObject*, ColorI>> drawn;
   auto draw = [&](SceneObject* object, const ColorI& colour) { drawn.emplace_back(object, colour); };
   auto classIgnored = [&](SceneObject* object) { return object == ignored; };
   qfRelightFilter::renderOutlines(classIgnored, draw);
   ASSERT_EQ(drawn.size(), 1u);
   EXPECT_EQ(drawn[0].first, near);
   EXPECT_EQ(drawn[0].second, ColorI(255, 0, 255, 255));

   // Emptied so that the check below sees only what the second call draws.
   drawn.clear();
   Con::setBoolVariable("SceneLighting::qfFilterRelightVisible", false);
   qfRelightFilter::renderOutlines(classIgnored, draw);
   EXPECT_TRUE(drawn.empty());
   for (TestBox* box : boxes)
      box->deleteObject();
}

TEST_F(RelightFilterTest, PrintsTheCountersUnsignedWithAveragesOverACountOfAtLeastOne)
{
   // The counters are global and add up, so the sums expected below hold only from a zeroed start.
   LightManager::resetStats();
   gLightingStats.add(LightingStats::TerrainLexelTime, 7);
   gLightingStats.add(LightingStats::InteriorLexelIlluminationCount, 4);
   gLightingStats.add(LightingStats::InteriorLexelIlluminationTime, 10);
   // The largest U32, which would print as -1 if it were formatted as signed.
   gLightingStats.add(LightingStats::StaticMeshSurfaceOccluderCount, 0xFFFFFFFFu);
   resetLog();
   LightManager::printStats();
   const std::vector<std::string> lines = logBufferTexts();
   ASSERT_EQ(lines.size(), 25u);
   EXPECT_EQ(lines[0], "");
   EXPECT_EQ(lines[1], "  Glowmere lighting system stats:");
   EXPECT_EQ(lines[3], "    Interior Lexel Illumination Count:           4");
   // The time is divided by its count: 10 / 4 = 2.5.
   EXPECT_EQ(lines[4], "    Interior Lexel Illumination Time (ms):       2.500000");
   EXPECT_EQ(lines[21], "    Static Mesh Surface Occluder Count:     4294967295");
   EXPECT_EQ(lines[22], "    Terrain Lexel Count:                 0");
   // No terrain lexels were counted, so the divisor is raised from 0 to 1 and the average equals
   // the whole time, 7.
   EXPECT_EQ(lines[23], "    Terrain Lexel Time (ms):                7.000000");
   EXPECT_EQ(lines[24], "    Terrain Lexel Time Total (ms):          7");

   LightManager::resetStats();
   resetLog();
   LightManager::printStats();
   EXPECT_EQ(logBufferTexts()[23], "    Terrain Lexel Time (ms):                0.000000");
}
