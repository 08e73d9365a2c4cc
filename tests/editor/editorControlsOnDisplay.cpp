// The editors' controls drawn in a real window: the terrain preview without and with the
// terraformer's picture, its marks, hostile offsets and the tile size of the mission's terrain,
// and the filter control's curve and points.
#include "../gui/guiDisplayFixture.h"

#include "editor/guiTerrPreviewCtrl.h"
#include "terrain/terrFile.h"

#include <filesystem>
#include <unistd.h>

namespace
{
class EditorControlsOnDisplay : public GuiDisplayTest
{
protected:
   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      Con::evaluate("new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                    "  new GuiTerrPreviewCtrl(Preview) { position = \"100 100\"; extent = \"256 256\"; };"
                    "  new GuiFilterCtrl(Filter) { position = \"400 100\"; extent = \"104 104\"; }; };"
                    "Canvas.setContent(Screen);");
      mPreview = nullptr;
      Sim::findObject("Preview", mPreview);
      ASSERT_NE(mPreview, nullptr);
   }

   void TearDown() override { Con::evaluate("Screen.delete(); if (isObject(Tf)) Tf.delete();"); }

   /// Whether a mark lies within two pixels of (x, y): the preview's white at 0.7 over black is
   /// grey (179), brighter where marks cross.
   static bool greyMarkNear(S32 x, S32 y)
   {
      for (S32 dy = -2; dy <= 2; dy++)
         for (S32 dx = -2; dx <= 2; dx++)
         {
            const ColorI c = pixelAt(x + dx, y + dy);
            if (c.red == c.green && c.green == c.blue && c.red >= 176)
               return true;
         }
      return false;
   }

   GuiTerrPreviewCtrl* mPreview = nullptr;
};

TEST_F(EditorControlsOnDisplay, APreviewWithoutPictureIsBlackWithItsMarks)
{
   // No camera: the world origin lies half a 2,048 tile from the view's corner, at (128, 128).
   EXPECT_TRUE(nearColour(pixelAt(150, 200), ColorI(0, 0, 0), 0));
   EXPECT_TRUE(nearColour(pixelAt(300, 160), ColorI(0, 0, 0), 0));
   EXPECT_TRUE(greyMarkNear(228, 224));
   EXPECT_TRUE(greyMarkNear(224, 228));
   // The tile corner's arms brighten towards the corner at the control's top-left.
   EXPECT_TRUE(greyMarkNear(100, 100));
}

TEST_F(EditorControlsOnDisplay, TheTerraformersPictureFillsThePreview)
{
   Con::evaluate("new Terraformer(Tf); Tf.canyon(0, 1, 0, 1); Tf.previewScaled(\"Preview\", 0);");
   ASSERT_TRUE(mPreview->getBitmap());
   // The canyon's colours run across the picture: its top near column 16 is green, its floor
   // at column 128 white.
   const ColorI left = pixelAt(100 + 16, 150), right = pixelAt(100 + 128, 150);
   EXPECT_FALSE(nearColour(left, right, 8));
   EXPECT_GT(left.green + right.green, 300);
}

TEST_F(EditorControlsOnDisplay, HostileOffsetsRenderAndReturn)
{
   // Offsets that are not finite count as 0: the origin's mark stays where it was.
   for (const char* value : {"nan nan nan nan", "inf -inf inf -inf"})
   {
      mPreview->setValue(value);
      EXPECT_TRUE(greyMarkNear(228, 224)) << value;
   }
   // 1e30 is a whole number of tiles in F32: the wrap takes it at once to the tile's start.
   mPreview->setValue("1e30 1e30 1e30 1e30");
   EXPECT_EQ(mPreview->screenPosition(Point2F(0, 0)), Point2F(0, 0));
   EXPECT_TRUE(greyMarkNear(100, 100));
}

TEST_F(EditorControlsOnDisplay, TheTileIsTheTerrainsSide)
{
   const std::string dir = "editorDisplay_" + std::to_string(::getpid());
   ResourceManager->registerExtension(".ter", constructTerrainFile);
   Con::evaluate(("makeTestTerrain(\"" + dir + "/hills.ter\");"
                  "new TerrainBlock(Terrain) { terrainFile = \"" + dir + "/hills.ter\"; squareSize = 16; };")
                    .c_str());
   Canvas->renderFrame(false, false);
   EXPECT_EQ(mPreview->getWorldSize(), 4096.0f);
   // The origin now lies three quarters of the tile on: (192, 192).
   EXPECT_TRUE(greyMarkNear(292, 288));
   EXPECT_FALSE(greyMarkNear(228, 224));
   Con::evaluate("Terrain.delete();");
   std::error_code ignored;
   std::filesystem::remove_all(dir, ignored);
}

TEST_F(EditorControlsOnDisplay, TheFilterShowsItsCurveAndPoints)
{
   // The identity's seven points: red squares from the bottom-left to the top-right corner.
   EXPECT_TRUE(nearColour(pixelAt(402, 202), ColorI(255, 0, 0), 0));
   EXPECT_TRUE(nearColour(pixelAt(502, 102), ColorI(255, 0, 0), 0));
   EXPECT_TRUE(nearColour(pixelAt(400, 150), ColorI(0, 0, 0), 0));
   EXPECT_TRUE(nearColour(pixelAt(480, 180), ColorI(255, 255, 255), 0));
   // A flat curve at 1 runs along the top, above the light diagonal.
   Con::evaluate("Filter.setValue(\"1 1\");");
   EXPECT_TRUE(nearColour(pixelAt(450, 102), ColorI(102, 102, 102), 1));
   EXPECT_TRUE(nearColour(pixelAt(452, 152), ColorI(230, 230, 230), 1));
}
} // namespace
