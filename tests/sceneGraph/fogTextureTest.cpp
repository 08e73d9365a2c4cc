// The fog texture over a terrain: haze columns by distance, fog band amounts carried across a
// row, the band colours of the special builder and its one debug image per run.
#include "../dgl/fakeGL.h"
#include "core/fileStream.h"
#include "sceneTestShape.h"
#include "../terrain/terrainTestFile.h"
#include <filesystem>

namespace
{
class FogTextureTest : public SceneGraphTest
{
protected:
   void SetUp() override
   {
      SceneGraphTest::SetUp();
      textures.install();
      mCaps = gGLCaps;
      gGLCaps.edgeClamp = true;
      TextureManager::create();

      // A flat terrain at height 0 under the camera.
      std::vector<U16> heights(TerrainBlock::BlockSize * TerrainBlock::BlockSize, 0);
      terrain = new TerrainBlock;
      setTestTerrainHeights(terrain, heights);
      terrain->setNetFlags(terrain->getNetFlags() | NetObject::IsGhost);
      MatrixF placement(true);
      placement.setPosition(Point3F(-1024, -1024, 0));
      terrain->setTransform(placement);
      gClientContainer.addObject(terrain);
      gClientSceneGraph->addObjectToScene(terrain);
      gClientSceneGraph->setFogColor(ColorF(0.5f, 0.25f, 1.0f, 1.0f));
   }

   void TearDown() override
   {
      gClientSceneGraph->removeObjectFromScene(terrain);
      gClientContainer.removeObject(terrain);
      delete terrain;
      SceneGraphTest::TearDown();
      TextureManager::destroy();
      FakeGL::uninstall();
      gGLCaps = mCaps;
   }

   /// Red, green, blue and alpha of the fog texture at a row and column.
   ColorI texel(U32 row, U32 column) const
   {
      const U8* p = gClientSceneGraph->getFogTexture().getBitmap()->getAddress(S32(column), S32(row));
      return ColorI(p[0], p[1], p[2], p[3]);
   }

   /// Fog from 0 to 10 high, 1 per 100 units, in red.
   static void redFogBelow()
   {
      FogVolume volume;
      volume.minHeight = 0;
      volume.maxHeight = 10;
      volume.visibleDistance = 100;
      volume.percentage = 1;
      volume.color = ColorF(1, 0, 0, 1);
      gClientSceneGraph->setFogVolumes(1, &volume);
   }

   FakeGL textures;
   GLCapabilities mCaps;
   TerrainBlock* terrain = nullptr;
};
} // namespace

TEST_F(FogTextureTest, ColumnsHazeFromTheVisibleDistanceInwardsOverAtLeastFiveUnitsOfHeight)
{
   // Visible distance 500, fog distance 250: column j stands for 500 - 500/128 - j * 500/64.
   render(Point3F(0, 0, 2));
   EXPECT_FLOAT_EQ(gClientSceneGraph->getFogInvHeightRange(), 0.2f); // flat ground still spans 5
   EXPECT_FLOAT_EQ(gClientSceneGraph->getFogBaseHeight(), 0.0f);
   EXPECT_FLOAT_EQ(gClientSceneGraph->getFogInvVisibleDistance(), 1.0f / 500.0f);
   for (const U32 row : {0u, 63u})
   {
      EXPECT_EQ(texel(row, 0), ColorI(128, 64, 255, 254));
      EXPECT_EQ(texel(row, 31).alpha, 7);  // 253.9 units: just past the fog distance
      EXPECT_EQ(texel(row, 32).alpha, 0);  // 246.1 units: before it
      EXPECT_EQ(texel(row, 63).alpha, 0);
   }
}

TEST_F(FogTextureTest, FogBelowTheCameraAddsItsAmountAlongEachRow)
{
   redFogBelow();
   render(Point3F(0, 0, 20));
   // Row 0 looks 19.96 down: 248.5 of the 496.1 units cross the clear band, the rest fog at
   // 1 / 100, and the amount shrinks with the column's distance (183.6 units at column 40).
   EXPECT_EQ(texel(0, 0).alpha, 255);
   EXPECT_NEAR(texel(0, 40).alpha, 233, 1);
   EXPECT_EQ(texel(0, 40).red, 128); // plain fog keeps the haze colour
}

TEST_F(FogTextureTest, SpecialFogBlendsTheBandColourAndWritesOneDebugImagePerRun)
{
   redFogBelow();
   gSpecialFog = true;
   const std::filesystem::path home = std::filesystem::current_path();
   std::filesystem::current_path(mScratch);
   render(Point3F(0, 0, 20));
   const ColorI blended = texel(0, 40);
   EXPECT_NEAR(blended.red, 233, 1);
   EXPECT_EQ(blended.green, 0);
   EXPECT_EQ(blended.blue, 0);
   EXPECT_NEAR(blended.alpha, 233, 1);

   GBitmap written;
   FileStream stream;
   ASSERT_TRUE(stream.open("fogTextureTest.png", FileStream::Read));
   ASSERT_TRUE(written.readPNG(stream));
   stream.close();
   EXPECT_EQ(written.getWidth(), 64u);
   EXPECT_EQ(written.getHeight(), 64u);

   std::filesystem::remove("fogTextureTest.png");
   render(Point3F(0, 0, 20));
   EXPECT_FALSE(std::filesystem::exists("fogTextureTest.png"));
   std::filesystem::current_path(home);
}

// The renderers' copy of the fog texture holds one reference until it is released; an empty
// handle copies as empty and changes no count.
TEST_F(FogTextureTest, ACopyHoldsOneReferenceUntilReleased)
{
   TextureHandle copy;
   EXPECT_TRUE(gClientSceneGraph->getFogTexture(copy).isNull());
   render(Point3F(0, 0, 2));
   TextureObject* fog = gClientSceneGraph->getFogTexture().getObject();
   ASSERT_NE(fog, nullptr);
   const S32 count = fog->refCount;
   EXPECT_EQ(&gClientSceneGraph->getFogTexture(copy), &copy);
   EXPECT_EQ(copy.getObject(), fog);
   EXPECT_EQ(fog->refCount, count + 1);
   gClientSceneGraph->getFogTexture(copy);
   EXPECT_EQ(fog->refCount, count + 1);
   copy.unlock();
   EXPECT_EQ(fog->refCount, count);
}
