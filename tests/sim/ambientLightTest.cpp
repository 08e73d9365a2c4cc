// The ambient colour below a client object, sampled from what the probe ray hits: a terrain's
// light map between its four nearest texels, or an interior surface's vertex colours at the
// hit point.
#include "sceneTestObjects.h"

#include "interior/interiorInstance.h"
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

TEST_F(AmbientLightTest, InteriorLightIsInterpolatedFromTheHitSurfacesVertexColours)
{
   InteriorInstance* interior = new InteriorInstance;
   InteriorInstance::Surface floor;
   // A 10 x 10 floor facing up, its strip wound clockwise seen from above.
   floor.strip.push_back(Point3F(0, 0, 0));
   floor.strip.push_back(Point3F(0, 10, 0));
   floor.strip.push_back(Point3F(10, 0, 0));
   floor.strip.push_back(Point3F(10, 10, 0));
   floor.vertexColors.push_back(ColorI(255, 0, 0, 255));
   floor.vertexColors.push_back(ColorI(0, 255, 0, 255));
   floor.vertexColors.push_back(ColorI(0, 0, 255, 255));
   floor.vertexColors.push_back(ColorI(0, 0, 0, 255));
   floor.plane = PlaneF(0, 0, 1, 0);
   interior->getSurfaces(0).push_back(floor);
   interior->resetObjectBox();
   addGround(interior);

   // (2, 2) in the first triangle: 60 % red, 20 % green, 20 % blue.
   expectColor(ambientAt(Point3F(2, 2, 5)), 0.6f, 0.2f, 0.2f);
   // (8, 8) in the second: 20 % blue at (10, 0), 20 % green at (0, 10), 60 % black at (10, 10).
   expectColor(ambientAt(Point3F(8, 8, 5)), 0.0f, 0.2f, 0.2f);
}
