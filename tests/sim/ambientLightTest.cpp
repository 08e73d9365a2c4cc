// The ambient colour below a client object, sampled from what the probe ray hits: here a
// terrain's light map between its four nearest texels (the interiors' vertex colours are
// sampled in the interior tests).
#include "sceneTestObjects.h"

#include "../terrain/terrainTestFile.h"

namespace
{
void expectColor(const ColorF& c, F32 r, F32 g, F32 b)
{
   EXPECT_NEAR(c.red, r, 1e-4f);
   EXPECT_NEAR(c.green, g, 1e-4f);
   EXPECT_NEAR(c.blue, b, 1e-4f);
}

class AmbientLightTest : public SceneTest
{
protected:
   void TearDown() override
   {
      for (SceneObject* object : mGround)
      {
         gClientContainer.removeObject(object);
         delete object;
      }
      mGround.clear();
      SceneTest::TearDown();
   }

   /// Ground of the client side, filed straight into the container.
   void addGround(SceneObject* ground)
   {
      ground->setNetFlags(ground->getNetFlags() | NetObject::IsGhost);
      ground->setTransform(MatrixF(true));
      gClientContainer.addObject(ground);
      mGround.push_back(ground);
   }

   /// A client box whose centre stands at the point; moving it marks its cache dirty.
   ColorF ambientAt(const Point3F& centre)
   {
      TestBox* ghost = new TestBox(Box3F(-1, -1, -1, 1, 1, 1));
      ghost->makeGhost();
      EXPECT_TRUE(ghost->registerObject());
      mBoxes.push_back(ghost);
      ghost->setPosition(centre);
      ColorF color;
      EXPECT_TRUE(ghost->getLightingAmbientColor(&color));
      EXPECT_TRUE(ghost->getAmbientCache().valid);
      return color;
   }

   std::vector<SceneObject*> mGround;
};

/// A light-map texel whose colour, read blue-green-red as the terrain's light map is, is the
/// given 5-bit red, green and blue.
U16 lightTexel(U32 red, U32 green, U32 blue)
{
   return U16((blue << 11) | (green << 6) | (red << 1) | 1);
}
} // namespace

TEST_F(AmbientLightTest, TerrainLightBlendsTheFourTexelsAroundTheHit)
{
   TerrainBlock* terrain = new TerrainBlock;
   setTestTerrainHeights(terrain, std::vector<U16>(TerrainBlock::BlockSize * TerrainBlock::BlockSize, 0));
   terrain->createLightMap();
   GBitmap* lightMap = terrain->getLightMap();
   // Two texels per 8-unit square: column 10 dark, column 11 red at full strength, half green
   // everywhere.
   for (U32 y = 0; y < TerrainBlock::LightMapSize; y++)
      for (U32 x = 0; x < TerrainBlock::LightMapSize; x++)
      {
         const U16 texel = lightTexel(x == 11 ? 31 : 0, 15, 0);
         U8* p = lightMap->getAddress(S32(x), S32(y));
         p[0] = U8(texel & 0xFF);
         p[1] = U8(texel >> 8);
      }
   addGround(terrain);
   // x = 41 lies a quarter of the way from texel 10 (40) to texel 11 (44).
   expectColor(ambientAt(Point3F(41, 41, 20)), 0.25f, 15.0f / 31.0f, 0.0f);
}
