// Shape-based objects with a live shape instance, against the writer's shapes: the instance
// follows the datablock, the script threads run the instance's threads out to "onEndSequence",
// the damage state drives the visibility thread, node and mount transforms come from the
// animated pose in every file version, and rays and polygon lists meet the current pose.
#include "shapeWorldTest.h"
#include "collision/concretePolyList.h"
#include "game/staticShape.h"
#include "math/mSphere.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"
#include <cstdio>

namespace
{
class ShapeBaseAnimTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      run("function ShapeBaseData::onEndSequence(%db, %obj, %slot) { echo(\"onEndSequence\" SPC %obj SPC %slot); }");
   }

   /// A datablock of the given class named after the shape file, copied into the scratch folder.
   void shapeData(const std::string& file, const char* className = "StaticShapeData")
   {
      copyShape(file + ".dts");
      run("datablock " + std::string(className) + "(" + file + ") { shapeFile = \"" + at(file + ".dts") + "\"; };");
   }

   static ShapeBase* object(const char* name) { return dynamic_cast<ShapeBase*>(Sim::findObject(name)); }
};

/// A ray from x -10 to 10 at height z against static shapes.
std::string rayAlongX(F32 z)
{
   char text[160];
   std::snprintf(text, sizeof(text), "containerRayCast(\"-10 0 %g\", \"10 0 %g\", %u)", double(z), double(z),
                 U32(StaticShapeObjectType));
   return text;
}
} // namespace

// ---- The instance follows the datablock ---------------------------------------------------------------

TEST_F(ShapeBaseAnimTest, TheInstanceIsMadeFromTheDatablocksShapeAndGoesWithIt)
{
   shapeData("anim");
   shapeData("box_v24");
   run("datablock StaticShapeData(Bare) { category = \"tests\"; };"
       "new StaticShape(S) { dataBlock = anim; };");
   ShapeBase* shape = object("S");
   ASSERT_NE(shape, nullptr);
   ASSERT_NE(shape->getShapeInstance(), nullptr);
   EXPECT_EQ(shape->getShapeInstance()->getShape(), shape->getShape());

   // "path" is sequence 8 of anim, beyond box's three: it goes; "slide" (0) starts again on box.
   EXPECT_EQ(eval("S.playThread(0, \"slide\")"), "1");
   EXPECT_EQ(eval("S.playThread(1, \"path\")"), "1");
   EXPECT_EQ(eval("S.setDataBlock(box_v24)"), "1");
   ASSERT_NE(shape->getShapeInstance(), nullptr);
   EXPECT_EQ(shape->getShapeInstance()->getShape(), shape->getShape());
   EXPECT_EQ(shape->getThread(0).sequence, 0);
   EXPECT_NE(shape->getThread(0).thread, nullptr);
   EXPECT_EQ(shape->getThread(0).thread->getOwner(), shape->getShapeInstance());
   EXPECT_EQ(shape->getThread(1).sequence, -1);
   EXPECT_EQ(shape->getThread(1).thread, nullptr);
   // The script thread and the visibility thread are the instance's only threads.
   EXPECT_EQ(shape->getShapeInstance()->threadCount(), 2u);

   // A shapeless datablock leaves no instance and no thread behind; ticks and queries still answer.
   EXPECT_EQ(eval("S.setDataBlock(Bare)"), "1");
   EXPECT_EQ(shape->getShapeInstance(), nullptr);
   EXPECT_EQ(shape->getThread(0).sequence, -1);
   tick(2);
   EXPECT_EQ(eval("S.getNodeTransform(\"mover\")"), "0 0 0 1 0 0 0");
   EXPECT_EQ(eval(rayAlongX(0.5f)), "0");
}

// ---- Script threads ----------------------------------------------------------------------------------

TEST_F(ShapeBaseAnimTest, AThreadRunsOutOnceEachWayAndCallsBackOnce)
{
   shapeData("anim");
   run("new StaticShape(S) { dataBlock = anim; };");
   const std::string end = "onEndSequence " + id("S") + " 0\n";
   // "slide" lasts 1.024 s, 32 ticks: its end is seen in the tick after it gets there.
   EXPECT_EQ(eval("S.playThread(0, \"slide\")"), "1");
   EXPECT_EQ(tick(31), "");
   EXPECT_EQ(tick(3), end);
   EXPECT_EQ(tick(40), "");
   EXPECT_EQ(eval("S.getNodeTransform(\"mover\")"), "4 0 0 1 0 0 0");

   EXPECT_EQ(eval("S.setThreadDir(0, false)"), "1");
   EXPECT_EQ(tick(31), "");
   EXPECT_EQ(tick(3), end);
   EXPECT_EQ(tick(10), "");
   EXPECT_EQ(eval("S.getNodeTransform(\"mover\")"), "0 0 0 1 0 0 0");

   // A cyclic sequence never ends.
   EXPECT_EQ(eval("S.playThread(1, \"spin\")"), "1");
   EXPECT_EQ(tick(70), "");

   EXPECT_EQ(eval("S.playThread(2, \"nosuch\")"), "0");
   EXPECT_EQ(eval("S.playThread(4, \"slide\")"), "0");
   EXPECT_EQ(eval("S.getSequenceNumber(\"SLIDE\")"), "0");
   EXPECT_EQ(eval("S.stopThread(0)"), "1");
   EXPECT_EQ(eval("S.stopThread(0)"), "0");
}

TEST_F(ShapeBaseAnimTest, PausingHoldsTheThreadAndStoppingTakesItBackToTheStart)
{
   shapeData("anim");
   run("new StaticShape(S) { dataBlock = anim; }; S.playThread(0, \"slide\");");
   tick(10);
   EXPECT_EQ(eval("S.getNodeTransform(\"mover\")"), "1.25 0 0 1 0 0 0");
   EXPECT_EQ(eval("S.pauseThread(0)"), "1");
   tick(10);
   EXPECT_EQ(eval("S.getNodeTransform(\"mover\")"), "1.25 0 0 1 0 0 0");
   EXPECT_EQ(eval("S.playThread(0)"), "1");
   tick(10);
   EXPECT_EQ(eval("S.getNodeTransform(\"mover\")"), "2.5 0 0 1 0 0 0");
   EXPECT_EQ(eval("S.stopThread(0)"), "1");
   EXPECT_EQ(eval("S.getNodeTransform(\"mover\")"), "0 0 0 1 0 0 0");
   EXPECT_EQ(tick(40), "");
}

TEST_F(ShapeBaseAnimTest, AnEndCallbackThatDeletesTheObjectEndsItsTick)
{
   shapeData("anim");
   run("function anim::onEndSequence(%db, %obj, %slot) { echo(\"gone\" SPC %slot); %obj.delete(); }"
       "new StaticShape(S) { dataBlock = anim; }; S.playThread(0, \"slide\"); S.playThread(1, \"fade\");");
   // "fade" (16 ticks) ends first and takes the object with it.
   EXPECT_EQ(tick(20), "gone 1\n");
   EXPECT_EQ(Sim::findObject("S"), nullptr);
   EXPECT_EQ(tick(20), "");
}

// ---- Damage and visibility threads ----------------------------------------------------------------------

TEST_F(ShapeBaseAnimTest, TheDestroyedStateShowsTheVisibilitySequencesEnd)
{
   shapeData("box_v24", "ShapeBaseData");
   run("new ShapeBase(S) { dataBlock = box_v24; };");
   TSShapeInstance* instance = object("S")->getShapeInstance();
   ASSERT_NE(instance, nullptr);
   instance->animate(0);
   EXPECT_EQ(instance->mMeshObjects[0].visible, 1.0f);
   run("S.setDamageState(Destroyed);");
   instance->animate(0);
   EXPECT_EQ(instance->mMeshObjects[0].visible, 0.0f);
   run("S.setDamageState(Enabled);");
   instance->animate(0);
   EXPECT_EQ(instance->mMeshObjects[0].visible, 1.0f);
}

// ---- Node, mount and eye transforms from the pose --------------------------------------------------------

TEST_F(ShapeBaseAnimTest, EveryVersionOfTheBoxGivesTheSameAnimatedMountPoint)
{
   std::string atRest, spun;
   for (const char* version : {"v13", "v15", "v16", "v17", "v18", "v19", "v20", "v21", "v22", "v23", "v24", "v25"})
   {
      SCOPED_TRACE(version);
      const std::string name = std::string("box_") + version;
      shapeData(name);
      run("new StaticShape(S) { dataBlock = " + name + "; };");
      EXPECT_EQ(eval("S.getNodeTransform(\"mount0\")"), "1 2 3 1 0 0 0");
      EXPECT_EQ(eval("getWords(S.getSlotTransform(0), 0, 2)"), "1 2 3");
      run("S.playThread(0, \"Spin\");");
      tick(31);
      const std::string transform = eval("S.getNodeTransform(\"mount0\")");
      EXPECT_NE(transform, "1 2 3 1 0 0 0");
      if (spun.empty())
         spun = transform;
      EXPECT_EQ(transform, spun);
      run("S.delete();");
   }
}

TEST_F(ShapeBaseAnimTest, TheMountPointMovesWithItsSequenceAndAStaticRiderFollows)
{
   shapeData("box_v24", "ShapeBaseData");
   run("datablock StaticShapeData(Rider) { category = \"tests\"; };"
       "new ShapeBase(Carrier) { dataBlock = box_v24; position = \"10 0 0\"; };"
       "new StaticShape(R) { dataBlock = Rider; }; Carrier.mountObject(R, 0);");
   EXPECT_EQ(eval("getWords(Carrier.getSlotTransform(0), 0, 2)"), "11 2 3");
   // "Open" lifts mount0 from z 3 to z 5 over half a second.
   run("Carrier.playThread(0, \"Open\");");
   tick(20);
   EXPECT_EQ(eval("getWords(Carrier.getSlotTransform(0), 0, 2)"), "11 2 5");
   tick(1);
   EXPECT_EQ(eval("getWords(R.getPosition(), 0, 2)"), "11 2 5");
}

// ---- Rays and polygons meet the current pose ---------------------------------------------------------------

TEST_F(ShapeBaseAnimTest, RaysHitTheLineOfSightDetailWhereTheSequenceHasMovedIt)
{
   shapeData("anim");
   run("new StaticShape(S) { dataBlock = anim; };");
   const std::string ray = rayAlongX(0.5f);
   EXPECT_EQ(eval(ray), id("S") + " -1 0 0.5 -1 0 0");
   run("S.playThread(0, \"slide\");");
   tick(10);
   EXPECT_EQ(eval(ray), id("S") + " 0.25 0 0.5 -1 0 0");
   // The line-of-sight box reaches z 2: a ray above it misses.
   EXPECT_EQ(eval(rayAlongX(2.5f)), "0");
}

TEST_F(ShapeBaseAnimTest, ThePolygonListHoldsTheCollisionDetailInTheWorld)
{
   shapeData("box_v24");
   shapeData("anim");
   run("new StaticShape(S) { dataBlock = box_v24; position = \"0 0 10\"; };"
       "new StaticShape(NoCollision) { dataBlock = anim; };");
   ConcretePolyList list;
   const Box3F everywhere(Point3F(-100, -100, -100), Point3F(100, 100, 100));
   const SphereF sphere(Point3F(0, 0, 0), 200.0f);
   ASSERT_TRUE(object("S")->buildPolyList(&list, everywhere, sphere));
   // The collision box: 12 triangles, half sizes 2, 3 and 6 about the root at x 1, raised to z 10.
   EXPECT_EQ(list.mPolyList.size(), 12u);
   Box3F bounds(Point3F(1e9f, 1e9f, 1e9f), Point3F(-1e9f, -1e9f, -1e9f));
   for (const Point3F& point : list.mVertexList)
   {
      bounds.min.setMin(point);
      bounds.max.setMax(point);
   }
   EXPECT_EQ(bounds.min, Point3F(-1, -3, 4));
   EXPECT_EQ(bounds.max, Point3F(3, 3, 16));

   ConcretePolyList none;
   EXPECT_FALSE(object("NoCollision")->buildPolyList(&none, everywhere, sphere));
   EXPECT_TRUE(none.mPolyList.empty());
}
