// The mission area editor headless: its texts without a mission area or a terrain, the wake's
// updates, snapping of the area to the terrain's squares, centring the world (terrain grids and
// paint shifted by whole squares, every other object moved once, the callbacks' texts), and a
// click with mirroring on moving the local client's control object.
#include "../game/localGame.h"
#include "../game/testShapeData.h"
#include "editorTestFixture.h"

#include "game/moveManager.h"
#include "sim/netStringTable.h"

#include "editor/missionAreaEditor.h"
#include "terrain/terrData.h"

#include <gtest/gtest.h>

namespace
{
class MissionAreaEditorTest : public EditorTest
{
protected:
   void SetUp() override
   {
      EditorTest::SetUp();
      for (const char* name : {"DefaultCursor", "EditorHandCursor", "EditorMoveCursor", "EditorUpDownCursor",
                               "EditorLeftRightCursor", "EditorDiagRightCursor", "EditorDiagLeftCursor"})
         run(std::string("new GuiCursor(") + name + ");");
      makeCanvas();
      run("function MAE::onUpdate(%this, %area) { echo(\"onUpdate \" @ %area); }"
          "function MAE::onWorldOffset(%this, %offset) { echo(\"onWorldOffset \" @ %offset); }");
   }

   /// The hills terrain (square size 8) as "Terrain", painted in slot 1 with a pattern.
   TerrainBlock* makeTerrain()
   {
      run("makeTestTerrain(\"" + at("hills.ter") + "\", grass, rock);");
      TerrainBlock* block = find<TerrainBlock>(
         eval("new TerrainBlock(Terrain) { terrainFile = \"" + at("hills.ter") + "\"; squareSize = 8; }").c_str());
      return block;
   }

   MissionAreaEditor* makeEditor()
   {
      run("new MissionAreaEditor(MAE) { profile = GuiDefaultProfile; extent = \"256 256\"; };");
      return find<MissionAreaEditor>("MAE");
   }
};

TEST_F(MissionAreaEditorTest, TextsWithoutAMissionAreaOrATerrain)
{
   ASSERT_NE(makeEditor(), nullptr);
   run("MAE.getArea();");
   EXPECT_TRUE(logContains("MissionAreaEditor::cGetArea: no MissionArea obj!"));
   run("MAE.setArea(1, 2);");
   EXPECT_TRUE(logContains("MissionAreaEditor::cSetArea: invalid number of arguments!"));
   run("MAE.setArea(\"1 2 3\");");
   EXPECT_EQ(run("MAE.updateTerrain();"), "");
   EXPECT_TRUE(logContains("MissionAreaEditor::cUpdateTerrain: no terrain found!"));

   // A wake without a mission area fails with its text.
   run("Screen.add(MAE);");
   EXPECT_TRUE(logContains("MissionAreaEditor::onWake: no MissionArea object."));
}

TEST_F(MissionAreaEditorTest, AWakeWithoutATerrainSucceedsWithItsText)
{
   run("new MissionArea(Area) { area = \"0 0 64 64\"; };");
   makeEditor();
   run("Screen.add(MAE);");
   EXPECT_TRUE(logContains("MissionAreaEditor::onWake: no TerrainBlock object."));
   EXPECT_EQ(eval("MAE.isAwake()"), "1");
   EXPECT_EQ(eval("MAE.getArea()"), "0 0 64 64");
}

TEST_F(MissionAreaEditorTest, TheWakeUpdatesTwiceAndEveryAreaIsSnapped)
{
   ASSERT_NE(makeTerrain(), nullptr);
   run("new MissionArea(Area) { area = \"0 0 64 64\"; };");
   makeEditor();
   EXPECT_EQ(run("Screen.add(MAE);"), "onUpdate 0 0 64 64\nonUpdate 0 0 64 64\n");
   const struct
   {
      const char* call;
      const char* update;
   } cases[] = {
      {"MAE.setArea(\"3 5 100 100\");", "onUpdate 0 8 96 96\n"},
      {"MAE.setArea(4, 4, 8, 8);", "onUpdate 8 8 16 16\n"},
      {"MAE.setArea(-4, -12, 7, 40);", "onUpdate -8 -16 0 48\n"},
      {"MAE.setArea(1, 2, 3);", ""},
   };
   for (const auto& c : cases)
      EXPECT_EQ(run(c.call), c.update) << c.call;
   EXPECT_EQ(eval("MAE.getArea()"), "-8 -16 0 48");
}

TEST_F(MissionAreaEditorTest, CentringShiftsTheTerrainAndMovesEveryObjectOnce)
{
   TerrainBlock* block = makeTerrain();
   ASSERT_NE(block, nullptr);
   TerrainFile* file = block->getTerrainFile();
   U8* paint = file->getMaterialAlphaMap(1);
   for (S32 y = 0; y < 256; y++)
      for (S32 x = 0; x < 256; x++)
      {
         file->mHeightMap[TerrainFile::squareIndex(x, y)] = U16(x * 200 + y);
         paint[TerrainFile::squareIndex(x, y)] = U8(x ^ y);
      }
   run("new MissionArea(Area) { area = \"256 0 512 256\"; };"
       "new SimGroup(missionGroup) { new SceneObject(Camera) { position = \"600 200 50\"; }; };"
       "new SimSet(Extra); Extra.add(Camera); missionGroup.add(Extra); missionGroup.add(Terrain);");
   makeEditor();
   run("Screen.add(MAE);");
   EXPECT_EQ(run("MAE.centerWorld();"), "onUpdate 256 0 512 256\nonWorldOffset -512 -128 -0\n"
                                        "onUpdate -256 -128 512 256\n");
   EXPECT_EQ(eval("Camera.position"), "88 72 50");
   for (const Point2I& square : {Point2I(0, 0), Point2I(10, 3), Point2I(200, 250), Point2I(255, 255)})
   {
      const S32 fromX = (square.x + 64) & 255, fromY = (square.y + 16) & 255;
      EXPECT_EQ(file->getHeight(square.x, square.y), U16(fromX * 200 + fromY)) << square.x << " " << square.y;
      EXPECT_EQ(paint[TerrainFile::squareIndex(square.x, square.y)], U8(fromX ^ fromY)) << square.x << " " << square.y;
   }
}

TEST_F(MissionAreaEditorTest, AFlatTerrainGivesABlackMap)
{
   TerrainBlock* block = makeTerrain();
   for (U16& h : block->getTerrainFile()->mHeightMap)
      h = 640;
   block->buildGridMap();
   run("new MissionArea(Area) { area = \"0 0 64 64\"; };");
   makeEditor();
   run("Screen.add(MAE);");
   GBitmap* bitmap = find<MissionAreaEditor>("MAE")->getTexture().getBitmap();
   ASSERT_NE(bitmap, nullptr);
   ASSERT_EQ(bitmap->getWidth(), 256u);
   for (U32 i = 0; i < 256 * 256 * 3; i++)
      ASSERT_EQ(bitmap->getBits()[i], 0) << i;
}

TEST(MissionAreaSnap, HalvesGoAwayFromZero)
{
   const struct
   {
      RectI area, snapped;
   } cases[] = {
      {RectI(3, 5, 100, 100), RectI(0, 8, 96, 96)},
      {RectI(4, -4, 8, -8), RectI(8, -8, 16, -16)},
      {RectI(-3, 12, 7, 9), RectI(0, 16, 0, 16)},
   };
   for (const auto& c : cases)
   {
      const RectI s = MissionAreaEditor::snapArea(c.area, 8);
      EXPECT_EQ(s.point, c.snapped.point);
      EXPECT_EQ(s.extent, c.snapped.extent);
   }
   // No terrain squares: the area stays.
   EXPECT_EQ(MissionAreaEditor::snapArea(RectI(3, 5, 7, 9), 0).point, Point2I(3, 5));
}
// With mirroring on a press moves the local client's control object to the mapped point, set
// down 10 above the ground when that is above it. The map is 256 pixels for the block's 2,048
// units, whose corner lies at (-1024, -1024): pixel (64, 64) is the hill's top at (-512, -512),
// 625 high.
TEST_F(MissionAreaEditorTest, AClickWithMirroringMovesTheControlObject)
{
   NetStringTable::create();
   MoveManager::init();
   makeTerrain();
   run("new MissionArea(Area) { area = \"0 0 64 64\"; };");
   MissionAreaEditor* map = makeEditor();
   run("Screen.add(MAE); MAE.enableMirroring = true;");
   SimObjectPtr<GameConnection> client, server;
   connectLocalGame(client, server);
   GuiEvent event;
   event.mousePoint.set(64, 64);
   map->onMouseDown(event);
   EXPECT_TRUE(logContains("MissionAreaEditor::setControlObjPos: could not get a control object!"));
   TestShape* camera = newTestShape();
   camera->setPosition(Point3F(10, 20, 30));
   ASSERT_TRUE(camera->registerObject());
   Sim::getRootGroup()->addObject(camera);
   server->setControlObject(camera);
   map->onMouseDown(event);
   EXPECT_EQ(camera->getPosition(), Point3F(-512, -512, 635));
   // Above the ground the height stays.
   camera->setPosition(Point3F(0, 0, 1000));
   map->onMouseDown(event);
   EXPECT_EQ(camera->getPosition(), Point3F(-512, -512, 1000));
   closeLocalGame(client, server);
   NetStringTable::destroy();
}
} // namespace
