// The mission area editor drawn in a real window: on the hills (square size 8, a 2,048-unit side
// on a 256-pixel map at (100, 100), an eighth of a pixel per unit) the area's outline is red and
// each of its eight handles is a white 7 x 7 outline around a black 5 x 5 at the mapped corners and
// midpoints; with mirroring on no handle is drawn; dragging the left edge past the right one
// keeps a width of at least one pixel.
#include "../gui/guiDisplayFixture.h"

#include "editor/missionAreaEditor.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

#include <filesystem>
#include <unistd.h>

namespace
{
class MissionAreaEditorOnDisplay : public GuiDisplayTest
{
protected:
   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      ResourceManager->registerExtension(".ter", constructTerrainFile);
      mDirectory = "missionAreaDisplay_" + std::to_string(getpid());
      mTerrain = mDirectory + "/hills.ter";
      for (const char* name : {"DefaultCursor", "EditorHandCursor", "EditorMoveCursor", "EditorUpDownCursor",
                               "EditorLeftRightCursor", "EditorDiagRightCursor", "EditorDiagLeftCursor"})
         Con::evaluate((std::string("if (!isObject(") + name + ")) new GuiCursor(" + name + ");").c_str());
      Con::evaluate(("makeTestTerrain(\"" + mTerrain + "\");").c_str());
      Con::evaluate(("new TerrainBlock(Terrain) { terrainFile = \"" + mTerrain + "\"; squareSize = 8; };"
                     "new MissionArea(Area) { area = \"256 256 512 512\"; };"
                     "new GuiControlProfile(BlackProfile) { opaque = true; fillColor = \"0 0 0 255\"; };"
                     "new GuiControl(Screen) { profile = BlackProfile; extent = \"800 600\";"
                     "  new MissionAreaEditor(Map) { profile = GuiDefaultProfile; position = \"100 100\";"
                     "    extent = \"256 256\"; renderCamera = false; }; };"
                     "Canvas.setContent(Screen);")
                       .c_str());
      Sim::findObject("Map", mMap);
      ASSERT_NE(mMap, nullptr);
   }

   void TearDown() override
   {
      Con::evaluate("Screen.delete(); Area.delete(); Terrain.delete();");
      std::error_code ignored;
      std::filesystem::remove_all(mDirectory, ignored);
   }

   std::string mDirectory, mTerrain;
   MissionAreaEditor* mMap = nullptr;
};

const ColorI FrameWhite(255, 255, 255), FillBlack(0, 0, 0), BoundsRed(255, 0, 0);

TEST_F(MissionAreaEditorOnDisplay, HandlesAreWhiteAroundBlackAtTheAreasCornersAndMidpoints)
{
   // The area (256, 256) .. (768, 768) is 64 pixels wide, where the block's origin puts it.
   EXPECT_EQ(Con::evaluate("return Map.getArea();"), std::string("256 256 512 512"));
   pixelAt(0, 0);
   const RectI box = mMap->areaOnScreen(Point2I(100, 100));
   ASSERT_EQ(box.extent, Point2I(64, 64));
   TerrainBlock* terrain = nullptr;
   ASSERT_TRUE(Sim::findObject("Terrain", terrain));
   const Point3F origin = terrain->getPosition();
   EXPECT_EQ(box.point.x, 100 + S32((256.0f - origin.x) / 8.0f));
   const S32 low = box.point.x, high = low + 63, mid = (low + high) / 2, top = box.point.y, bottom = top + 63,
             middle = (top + bottom) / 2;
   const Point2I handles[] = {{low, top},     {mid, top},     {high, top},  {low, bottom},
                              {mid, bottom},  {high, bottom}, {low, middle}, {high, middle}};
   for (const Point2I& h : handles)
   {
      for (S32 d = -3; d <= 3; d++)
      {
         EXPECT_TRUE(nearColour(pixelAt(h.x + d, h.y - 3), FrameWhite, 0)) << h.x << " " << h.y << " " << d;
         EXPECT_TRUE(nearColour(pixelAt(h.x - 3, h.y + d), FrameWhite, 0)) << h.x << " " << h.y << " " << d;
      }
      for (S32 dy = -2; dy <= 2; dy++)
         for (S32 dx = -2; dx <= 2; dx++)
            EXPECT_TRUE(nearColour(pixelAt(h.x + dx, h.y + dy), FillBlack, 0)) << h.x << " " << h.y;
   }
   EXPECT_TRUE(nearColour(pixelAt(low + 16, top), BoundsRed, 0));
   EXPECT_TRUE(nearColour(pixelAt(low, top + 48), BoundsRed, 0));

   Con::evaluate("Map.enableMirroring = true;");
   EXPECT_FALSE(nearColour(pixelAt(low - 3, top), FrameWhite, 0));
   EXPECT_FALSE(nearColour(pixelAt(high, bottom), FillBlack, 0));
}

TEST_F(MissionAreaEditorOnDisplay, DraggingTheLeftEdgePastTheRightKeepsAPixel)
{
   pixelAt(0, 0);
   const RectI box = mMap->areaOnScreen(Point2I(100, 100));
   GuiEvent event;
   event.mousePoint.set(box.point.x, box.point.y + 31);
   mMap->onMouseDown(event);
   event.mousePoint.x += 200;
   mMap->onMouseDragged(event);
   mMap->onMouseUp(event);
   const RectI area = mMap->areaOnScreen(Point2I(100, 100));
   EXPECT_GE(area.extent.x, 1);
   EXPECT_EQ(area.point.x + area.extent.x, box.point.x + box.extent.x + 1);
   EXPECT_EQ(Con::evaluate("return getWords(Map.getArea(), 1, 3);"), std::string("256 16 512"));
}
} // namespace
