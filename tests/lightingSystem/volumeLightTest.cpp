// The volume light without a window: its setters and their usage texts, the subdivisions kept
// within 1..256 wherever they are set, the boxes that follow every change at once, the light it
// registers even without a texture, and its ghost update.
#include "../game/shapeWorldTest.h"
#include "lightingSystem/qfLightingModel.h"
#include "lightingSystem/volumeLight.h"
#include "sceneGraph/sceneGraph.h"

namespace
{
class VolumeLightTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      SceneGraphWorld::create();
      LightManager::initPrefs();
      qfLightingModelManager::registerModels();
      run("datablock qfLightObjectData(Shaft) { Colour = \"1 1 0.5 1\"; };"
          "new volumeLight(V) { dataBlock = Shaft; position = \"0 0 10\"; };");
      light = dynamic_cast<volumeLight*>(Sim::findObject("V"));
      ASSERT_NE(light, nullptr);
   }
   void TearDown() override
   {
      ShapeWorldTest::TearDown();
      SceneGraphWorld::destroy();
   }

   volumeLight* light = nullptr;
};
} // namespace

TEST_F(VolumeLightTest, SubdivisionsStayBetweenOneAnd256WhereverTheyAreSet)
{
   const struct
   {
      const char* script;
      const char* field;
      const char* value;
   } cases[] = {
      {"V.setSubdivideU(0);", "V.SubdivideU", "1"},
      {"V.setSubdivideV(-5);", "V.SubdivideV", "1"},
      {"V.setSubdivideU(100000);", "V.SubdivideU", "256"},
      {"V.setSubdivideV(12);", "V.SubdivideV", "12"},
      {"V.SubdivideU = 0;", "V.SubdivideU", "1"},
      {"V.SubdivideV = -3;", "V.SubdivideV", "1"},
      {"V.SubdivideU = 9999;", "V.SubdivideU", "256"},
   };
   for (const auto& c : cases)
   {
      run(c.script);
      EXPECT_EQ(eval(c.field), c.value) << c.script;
   }
   EXPECT_EQ(eval("isObject(new volumeLight(W) { dataBlock = Shaft; SubdivideU = 0; SubdivideV = -7; })"), "1");
   EXPECT_EQ(eval("W.SubdivideU SPC W.SubdivideV"), "1 1");
}

TEST_F(VolumeLightTest, ExtentsAndTheShootDistanceMoveTheBoxesAtOnce)
{
   EXPECT_EQ(eval("V.getWorldBox()"), "-6 -6 -5 6 6 25");
   run("V.setXextent(10);");
   EXPECT_EQ(eval("V.getWorldBox()"), "-10 -6 -5 10 6 25");
   run("V.setYextent(2); V.setShootDistance(4);");
   EXPECT_EQ(eval("V.getObjectBox()"), "-10 -2 -4 10 2 4");
   // A value that is not finite changes nothing.
   run("V.setXextent(\"1e39\");");
   EXPECT_EQ(eval("V.Xextent"), "10");
}

TEST_F(VolumeLightTest, EachSetterChangesItsOwnFieldAndTakesItsOwnArguments)
{
   run("V.setfootColour(0.1, 0.2, 0.3, 0.4);");
   EXPECT_EQ(eval("V.FootColour"), "0.1 0.2 0.3 0.4");
   EXPECT_EQ(eval("V.TailColour"), "0 0 0 0");
   run("V.settailColour(1, 0.5, 0.25, 1);");
   EXPECT_EQ(eval("V.TailColour"), "1 0.5 0.25 1");
   EXPECT_EQ(eval("V.FootColour"), "0.1 0.2 0.3 0.4");
   run("V.setlpDistance(3); V.setLTexture(\"shaft.png\");");
   EXPECT_EQ(eval("V.lpDistance"), "3");
   EXPECT_EQ(eval("V.Texture"), "shaft.png");
   // A call with other arguments is refused with the method's usage.
   Con::clearLogBuffer();
   run("V.setLTexture();");
   EXPECT_TRUE(logContains("vlight.setTexture(bitmap)"));
   run("V.setfootColour(1, 1, 1);");
   EXPECT_TRUE(logContains("vlight.setfootColour(r, g, b, a)"));
   EXPECT_EQ(eval("V.FootColour"), "0.1 0.2 0.3 0.4");
}

TEST_F(VolumeLightTest, TheClientGetsTheWholeShaftAndTheLightWithoutATexture)
{
   run("V.setXextent(3); V.setYextent(4); V.setShootDistance(9); V.setSubdivideU(5); V.setSubdivideV(7);"
       "V.settailColour(0, 0, 1, 0.5);");
   connectLocally();
   exchange(4);
   volumeLight* ghost = ghostOf<volumeLight>(light);
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(ghost->getObjBox().min, Point3F(-3, -4, -9));
   EXPECT_EQ(ghost->getObjBox().max, Point3F(3, 4, 9));
   EXPECT_EQ(ghost->getSubdivideU(), 5);
   EXPECT_EQ(ghost->getSubdivideV(), 7);
   EXPECT_EQ(ghost->getPosition(), Point3F(0, 0, 10));
   EXPECT_FALSE(ghost->hasTexture());
   // Without a texture nothing is drawn, but the light reaches the light manager.
   LightManager manager;
   ghost->registerLights(&manager, false);
   ASSERT_EQ(manager.getLights().size(), 1u);
   EXPECT_EQ(manager.getLights()[0]->colour, ColorF(1, 1, 0.5f, 1));
   // A change later reaches the ghost with the next update.
   run("V.setXextent(1);");
   exchange(2);
   EXPECT_EQ(ghost->getObjBox().max.x, 1.0f);
}
