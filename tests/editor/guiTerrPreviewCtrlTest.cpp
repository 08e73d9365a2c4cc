// The terrain preview control's script face: its root and origin offsets (kept with y negated,
// shown in world orientation), its wrap into one terrain tile, where world points fall, and the
// terraformer handing it a picture.
#include "editorTestFixture.h"

#include "editor/guiTerrPreviewCtrl.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
class GuiTerrPreviewCtrlTest : public EditorTest
{
protected:
   void SetUp() override
   {
      EditorTest::SetUp();
      run("new GuiTerrPreviewCtrl(Preview) { extent = \"256 256\"; };");
      mPreview = find<GuiTerrPreviewCtrl>("Preview");
      ASSERT_NE(mPreview, nullptr);
   }

   GuiTerrPreviewCtrl* mPreview = nullptr;
};

TEST_F(GuiTerrPreviewCtrlTest, TheOriginIsPendingUntilSetRootTakesItOn)
{
   run("Preview.reset(); Preview.setOrigin(10, 20);");
   EXPECT_EQ(eval("Preview.getValue()"), "0 0 10 20");
   EXPECT_EQ(eval("Preview.getOrigin()"), "10 20");
   run("Preview.setRoot();");
   EXPECT_EQ(eval("Preview.getValue()"), "10 20 0 0");
   EXPECT_EQ(eval("Preview.getRoot()"), "10 20");
   run("Preview.setOrigin(1, -5); Preview.setRoot();");
   EXPECT_EQ(eval("Preview.getRoot()"), "11 15");
   run("Preview.reset();");
   EXPECT_EQ(eval("Preview.getValue()"), "0 0 0 0");
}

TEST_F(GuiTerrPreviewCtrlTest, SetValueReadsFourNumbersAndKeepsTheMissingOnes)
{
   run("Preview.setValue(\"1.5 -2 3 4\");");
   EXPECT_EQ(eval("Preview.getOrigin()"), "3 4");
   EXPECT_EQ(eval("Preview.getRoot()"), "1.5 -2");
   run("Preview.setValue(\"7\");");
   EXPECT_EQ(eval("Preview.getValue()"), "7 -2 3 4");
   run("Preview.setValue(\"\");");
   EXPECT_EQ(eval("Preview.getValue()"), "7 -2 3 4");
}

TEST_F(GuiTerrPreviewCtrlTest, WrappingBringsEveryValueIntoOneTile)
{
   const std::pair<F32, F32> cases[] = {{0, 0}, {2048, 0}, {-1, 2047}, {5000, 904}, {-4097, 2047}, {NAN, 0},
                                        {INFINITY, 0}, {-INFINITY, 0}};
   for (const auto& [value, wrapped] : cases)
      EXPECT_EQ(mPreview->wrap(value), wrapped) << value;
   const F32 far = mPreview->wrap(-1e30f);
   EXPECT_GE(far, 0.0f);
   EXPECT_LT(far, 2048.0f);
}

TEST_F(GuiTerrPreviewCtrlTest, WorldPointsFallOnTheControlAndTheTexture)
{
   // Without a camera the world origin lies half a tile from the corner.
   EXPECT_EQ(mPreview->screenPosition(Point2F(0, 0)), Point2F(128, 128));
   EXPECT_EQ(mPreview->screenPosition(Point2F(-1024, -1024)), Point2F(0, 0));
   EXPECT_EQ(mPreview->textureCoordinate(Point2F(512, 1024)), Point2F(0.25f, 0.5f));
   // The origin moves the marks, the root the picture; both hold y negated.
   run("Preview.setValue(\"512 0 0 256\");");
   EXPECT_EQ(mPreview->screenPosition(Point2F(0, 0)), Point2F(128, 96));
   EXPECT_EQ(mPreview->textureCoordinate(Point2F(0, 0)), Point2F(0.25f, 0));
}

TEST_F(GuiTerrPreviewCtrlTest, TheTerraformerHandsOnlyAPreviewControlItsPicture)
{
   run("new Terraformer(Tf); Tf.setTerrainInfo(16, 8, 100, 300, 0); Tf.canyon(0, 1, 0, 1);"
       "Tf.preview(Tf, 0); Tf.previewScaled(NoSuchControl, 0);");
   EXPECT_FALSE(mPreview->getBitmap());
   run("Tf.previewScaled(Preview, 0);");
   ASSERT_TRUE(mPreview->getBitmap());
   EXPECT_EQ(mPreview->getBitmap().getWidth(), 16u);
   EXPECT_STREQ(mPreview->getBitmap().getName(), "tfImage");
}
} // namespace
