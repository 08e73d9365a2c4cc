// The terrain renderer on the software rasteriser, read back from the back buffer.
#include "terrainDisplayFixture.h"

namespace
{
class TerrainPixelsTest : public TerrainDisplayTest
{
};
} // namespace

TEST_F(TerrainPixelsTest, OneGreyMaterialLitByTheAllocatedLightMap)
{
   TerrainBlock* block = addBlock("flat", {{"grass", "grey100.png"}});
   ASSERT_NE(block, nullptr);
   settleFrom(lookingDown(Point3F(0, 0, 30)));
   const std::vector<U8> image = frame();
   std::ofstream out("/tmp/terr_grey.ppm", std::ios::binary);
   out << "P6\n" << Width << " " << Height << "\n255\n";
   out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
   EXPECT_TRUE(near(pixelOf(image, 400, 300), ColorI(181, 181, 181), 3));
}

TEST_F(TerrainPixelsTest, DebugPlasma)
{
   TerrainBlock* block = addBlock("plasma_solid", {{"grass", "solidGreen.png"}});
   ASSERT_NE(block, nullptr);
   if (getenv("SE"))
      TerrainRender::gSettings.screenError = atof(getenv("SE"));
   F32 h = 0;
   block->getHeight(Point2F(1024, 1024), &h);
   settleFrom(getenv("DOWN") ? lookingDown(Point3F(0, 0, h + 150)) : lookingNorth(Point3F(0, 0, h + 60), 0.35f), ColorI(255, 0, 255));
   const std::vector<U8> image = frame();
   std::ofstream out("/tmp/terr_plasma.ppm", std::ios::binary);
   out << "P6\n" << Width << " " << Height << "\n255\n";
   out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
   int magenta = 0;
   for (S32 y = getenv("DOWN") ? 0 : 300; y < Height; y++)
      for (S32 x = 0; x < Width; x++)
         if (pixelOf(image, x, y) == ColorI(255, 0, 255))
            magenta++;
   printf("magenta %d\n", magenta);
   printf("tri %d prim %d dyn %d stat %d\n", gGLCaps.triCount[1], gGLCaps.primCount[1], TerrainRender::gSettings.dynamicTextureCount, TerrainRender::gSettings.staticTextureCount);
}
