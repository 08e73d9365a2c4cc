// A selectron in-process on a local connection: its "freeTarget" constraint follows the point the
// kit's free-target ray cast last hit and is invalid while that cast misses, and its "camera"
// constraint takes the connection's view object once there is one.
#include "kitTest.h"

#include "game/gameConnection.h"
#include "rayTarget.h"
#include "zph/zphSelectron.h"

/// The kit's free-target ray cast (the targeting view runs it each frame).
bool freeTargetingRayCast(const Point3F& start, const Point3F& end, U32 mask);

namespace
{
class SelectronTest : public KitTest
{
protected:
   /// A running selectron of the listed datablock Sel, one frame on.
   zphSelectron* startAndRun()
   {
      zphSelectron* selectron = dynamic_cast<zphSelectron*>(Sim::findObject(eval("startSelectron(\"\")").c_str()));
      EXPECT_NE(selectron, nullptr);
      if (!selectron)
         return nullptr;
      Sim::advanceTime(0);
      selectron->advanceTime(0.032f);
      EXPECT_EQ(selectron->getPhase(), zphSelectron::Active);
      return selectron;
   }

   static zphConstraint* constraintNamed(zphSelectron* selectron, const char* name)
   {
      zphConstraintDef definition;
      definition.parseSpec(name, false, true);
      zphConstraintMgr* manager = selectron->getConstraintMgr();
      return manager->getConstraint(manager->getConstraintId(definition));
   }

   void declare(const char* constraint)
   {
      run(std::string("datablock zphConsoleMessageData(PlacedMsg) { message = \"MarkPlaced\"; };"
                      "datablock zphEffectWrapperData(PlacedW) { effect = PlacedMsg; lifetime = -1; constraint = \"") +
          constraint + "\"; };datablock zphSelectronData(Sel) { mainDur = -1; addMainEffect = PlacedW; };");
      char error[256] = "";
      ASSERT_TRUE(dynamic_cast<zphSelectronData*>(Sim::findObject("Sel"))->preload(false, error)) << error;
   }
};

TEST_F(SelectronTest, FreeTargetFollowsTheKitsPointAndIsInvalidWhileTheCastMisses)
{
   connectLocally();
   ASSERT_EQ(GameConnection::getServerConnection(), static_cast<GameConnection*>(mClient));
   declare("freeTarget");
   // A 100-unit ground every ray hits a quarter of the way along.
   RayTarget* ground = new RayTarget(50.0f, 0.25f);
   ASSERT_TRUE(ground->registerObject());
   ASSERT_TRUE(freeTargetingRayCast(Point3F(0, -10, 3), Point3F(0, 10, 3), ~0u));
   zphSelectron* selectron = startAndRun();
   ASSERT_NE(selectron, nullptr);
   zphConstraint* freeTarget = constraintNamed(selectron, "freeTarget");
   ASSERT_NE(freeTarget, nullptr);
   Point3F position;
   EXPECT_TRUE(freeTarget->isValid());
   ASSERT_TRUE(freeTarget->getPosition(position));
   EXPECT_EQ(position, Point3F(0, -5, 3));

   ASSERT_TRUE(freeTargetingRayCast(Point3F(8, -10, 3), Point3F(8, 30, 3), ~0u));
   selectron->advanceTime(0.032f);
   ASSERT_TRUE(freeTarget->getPosition(position));
   EXPECT_EQ(position, Point3F(8, 0, 3));

   ASSERT_FALSE(freeTargetingRayCast(Point3F(0, -10, 300), Point3F(0, 10, 300), ~0u));
   selectron->advanceTime(0.032f);
   EXPECT_FALSE(freeTarget->isValid());

   ASSERT_TRUE(freeTargetingRayCast(Point3F(0, -10, 3), Point3F(0, 10, 3), ~0u));
   selectron->advanceTime(0.032f);
   EXPECT_TRUE(freeTarget->isValid());
   ASSERT_TRUE(freeTarget->getPosition(position));
   EXPECT_EQ(position, Point3F(0, -5, 3));
   selectron->deleteObject();
   ground->deleteObject();
   // The free target lives for the whole process: left invalid, as other tests find it.
   EXPECT_FALSE(freeTargetingRayCast(Point3F(0, -10, 3), Point3F(0, 10, 3), ~0u));
}

TEST_F(SelectronTest, CameraTakesTheViewObjectThatArrivesAfterTheStart)
{
   connectLocally();
   declare("camera");
   zphSelectron* selectron = startAndRun();
   ASSERT_NE(selectron, nullptr);
   EXPECT_EQ(constraintNamed(selectron, "camera"), nullptr);
   TestShape* view = newTestShape();
   ASSERT_TRUE(view->registerObject());
   mClient->setCameraObject(view);
   selectron->advanceTime(0.032f);
   zphConstraint* camera = constraintNamed(selectron, "camera");
   ASSERT_NE(camera, nullptr);
   EXPECT_EQ(camera->getSceneObject(), view);
   selectron->deleteObject();
   view->deleteObject();
}
} // namespace
