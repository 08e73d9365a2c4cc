// The terrain's colours on the software rasteriser: the blended and lit material with the light
// map applied by the blender or by GL, each side of a split material and of a coloured light
// map, the texture cache's counters across frames, flushes, camera moves, material edits and
// texDetail, and the detail, bump and dynamic light passes, with GL left clean for the GUI
// after them.
#include "terrainDisplayFixture.h"

namespace
{
/// A member of "LightSet" with one point light.
class TerrainLamp : public SimObject
{
public:
   LightRecord light;
   void registerLights(LightManager* manager, bool) override { manager->addLight(&light); }
};

class TerrainColourTest : public TerrainDisplayTest
{
protected:
   void TearDown() override
   {
      if (mLamp)
         mLamp->deleteObject();
      mLamp = nullptr;
      TerrainDisplayTest::TearDown();
   }

   /// A white point light of the radius at the world position.
   void addLamp(const Point3F& position, F32 radius)
   {
      mLamp = new TerrainLamp;
      mLamp->light.type = LightRecord::Point;
      mLamp->light.position = position;
      mLamp->light.radius = radius;
      mLamp->light.colour = ColorF(1, 1, 1, 1);
      ASSERT_TRUE(mLamp->registerObject());
      Sim::getLightSet()->addObject(mLamp);
   }

   static S32 counter(const char* name) { return Con::getIntVariable(name); }

   /// The largest difference of any channel between two frames.
   static S32 largestDifference(const std::vector<U8>& a, const std::vector<U8>& b)
   {
      S32 largest = 0;
      for (size_t i = 0; i < a.size(); i++)
         largest = std::max(largest, std::abs(S32(a[i]) - S32(b[i])));
      return largest;
   }

   /// Paints the block's light map: the columns left of x = 256 (squares west of 128) one
   /// value, the others another, as a relight would, and drops what was made from the old one.
   static void paintLightMap(TerrainBlock* block, U16 west, U16 east)
   {
      GBitmap* map = block->getLightMap();
      for (U32 y = 0; y < 512; y++)
         for (U32 x = 0; x < 512; x++)
         {
            const U16 value = x < 256 ? west : east;
            U8* p = map->getAddress(S32(x), S32(y));
            p[0] = U8(value);
            p[1] = U8(value >> 8);
         }
      block->releaseBlendedLighting();
      TerrainRender::flushCache();
   }

   TerrainLamp* mLamp = nullptr;
};

void useBlendedLighting(bool on)
{
   Con::setBoolVariable("$pref::LightManager::qfBlendedTerrainDynamicLighting", on);
}

const ColorI Grey181(181, 181, 181);
} // namespace

// One material of (100, 100, 100) under the light map as it is allocated (every texel 0xFFFF):
// the blender lights with the neutral grey bitmap and GL doubles the light map's full value
// (about 181), or the blender lights with the light map itself (100 -> 192, about 197).
TEST_F(TerrainColourTest, OneMaterialUnderTheAllocatedLightMap)
{
   TerrainBlock* block = addBlock("flat", {{"grass", "grey100.png"}});
   ASSERT_NE(block, nullptr);
   settleFrom(lookingDown(Point3F(0, 0, 30)));
   EXPECT_TRUE(near(pixel(400, 300), Grey181, 3));
   useBlendedLighting(false);
   settleFrom(lookingDown(Point3F(0, 0, 30)));
   EXPECT_TRUE(near(pixel(400, 300), ColorI(197, 197, 197), 3));
   useBlendedLighting(true);
   settleFrom(lookingDown(Point3F(0, 0, 30)));
   EXPECT_TRUE(near(pixel(400, 300), Grey181, 3));
}

// A material red left of its middle and blue right of it shows red on grid squares 0-3 and blue
// on squares 4-7 of every eight, lit or not by GL.
TEST_F(TerrainColourTest, EachHalfOfAMaterialLandsOnItsOwnSquares)
{
   TerrainBlock* block = addBlock("flat", {{"grass", "redBlue.png"}});
   ASSERT_NE(block, nullptr);
   for (const bool blended : {true, false})
   {
      SCOPED_TRACE(blended ? "blended" : "by the blender");
      useBlendedLighting(blended);
      // Squares 129 (1 of 8) and 133 (5 of 8), on row 128.
      settleFrom(lookingDown(Point3F(12, 4, 20)));
      EXPECT_TRUE(near(pixel(400, 300), ColorI(255, 0, 0), 3));
      settleFrom(lookingDown(Point3F(44, 4, 20)));
      EXPECT_TRUE(near(pixel(400, 300), ColorI(0, 0, 255), 3));
   }
}

// A light map red in the west (bits 1-5 only) and blue in the east (bits 11-15): the blender
// scales the material's red by the first field, and GL, given the light map with red and blue
// exchanged, doubles the blender's grey in red.
TEST_F(TerrainColourTest, TheLightMapsChannelsColourTheirOwnSides)
{
   TerrainBlock* block = addBlock("flat", {{"grass", "grey100.png"}});
   ASSERT_NE(block, nullptr);
   paintLightMap(block, U16(1 | 31 << 1), U16(1 | 31 << 11));
   struct Expected
   {
      bool blended;
      ColorI west, east;
   };
   for (const Expected& e : {Expected{false, ColorI(197, 0, 0), ColorI(0, 0, 197)},
                             Expected{true, ColorI(180, 0, 0), ColorI(0, 0, 180)}})
   {
      SCOPED_TRACE(e.blended ? "blended" : "by the blender");
      useBlendedLighting(e.blended);
      settleFrom(lookingDown(Point3F(-100, 0, 20)));
      EXPECT_TRUE(near(pixel(400, 300), e.west, 4));
      settleFrom(lookingDown(Point3F(100, 0, 20)));
      EXPECT_TRUE(near(pixel(400, 300), e.east, 4));
   }
}

// Textures are blended once and drawn every frame; a texture flush makes them all again.
TEST_F(TerrainColourTest, TheCacheBlendsEachTextureOnce)
{
   TerrainBlock* block = addBlock("plasma", {{"grass", "grass.png"}, {"rock", "rock.png"}, {"sand", "grey100.png"}});
   ASSERT_NE(block, nullptr);
   const MatrixF camera = lookingDown(Point3F(0, 0, 600));
   renderFrom(camera);
   const S32 blended = counter("$Zr::dynamicTextureCount"), drawn = counter("$Zr::staticTextureCount");
   EXPECT_GT(blended, 0);
   EXPECT_GT(drawn, 0);
   renderFrom(camera);
   EXPECT_EQ(counter("$Zr::dynamicTextureCount"), blended);
   EXPECT_EQ(counter("$Zr::staticTextureCount"), 2 * drawn);
   Con::evaluate("flushTextureCache();", false, nullptr);
   renderFrom(camera);
   EXPECT_EQ(counter("$Zr::dynamicTextureCount"), 2 * blended);
   EXPECT_EQ(counter("$Zr::staticTextureCount"), 3 * drawn);
}

// With no room in the cache, the squares left behind are blended again on return; with the
// default room they are not.
TEST_F(TerrainColourTest, TheCacheSizeBoundsWhatIsKept)
{
   TerrainBlock* block = addBlock("flat", {{"grass", "grey100.png"}});
   ASSERT_NE(block, nullptr);
   const MatrixF a = lookingDown(Point3F(0, 0, 150)), b = lookingDown(Point3F(1000, 0, 150));
   for (const S32 size : {0, 512})
   {
      SCOPED_TRACE(size);
      TerrainRender::flushCache();
      TerrainRender::gSettings.textureCacheSize = size;
      const S32 start = counter("$Zr::dynamicTextureCount");
      renderFrom(a);
      const S32 atA = counter("$Zr::dynamicTextureCount") - start;
      EXPECT_GT(atA, 0);
      renderFrom(b);
      const S32 afterB = counter("$Zr::dynamicTextureCount");
      renderFrom(a);
      EXPECT_EQ(counter("$Zr::dynamicTextureCount") - afterB, size == 0 ? atA : 0);
   }
}

// texDetail makes every entry that many levels above the chunks' own: at 4 the untiled block
// seen whole is drawn with at most its 16 textures of 64 x 64 squares. Values outside 0 to 4
// count as the nearest of them.
TEST_F(TerrainColourTest, TexDetailRaisesTheLevelOfTheTextures)
{
   addSky(2000);
   TerrainBlock* block = addBlock("plasma", {{"grass", "grass.png"}, {"rock", "rock.png"}}, "tile = false;");
   ASSERT_NE(block, nullptr);
   const MatrixF camera = lookingDown(Point3F(0, 0, 1200));
   auto texturesDrawn = [&](S32 texDetail) {
      TerrainRender::gSettings.texDetail = texDetail;
      TerrainRender::flushCache();
      const S32 start = counter("$Zr::staticTextureCount");
      renderFrom(camera);
      return counter("$Zr::staticTextureCount") - start;
   };
   const S32 bySize = texturesDrawn(0), coarsest = texturesDrawn(4);
   EXPECT_GT(bySize, 16);
   EXPECT_GT(coarsest, 0);
   EXPECT_LE(coarsest, 16);
   EXPECT_EQ(texturesDrawn(9), coarsest);
   EXPECT_EQ(texturesDrawn(-5), bySize);
}

// A material edit reaches the cached textures of every tile: seen on the tile east of the block,
// the edited square shows its new blend at once, as a fresh cache would draw it.
TEST_F(TerrainColourTest, AMaterialEditRefreshesRepeatedTiles)
{
   TerrainBlock* block = addBlock("basin", {{"sand", "grey100.png"}, {"rock", "solidGreen.png"}});
   ASSERT_NE(block, nullptr);
   const Point2I square(100, 100);
   const MatrixF camera = lookingDown(Point3F(-1024 + 2048 + 804, -1024 + 804, 120));
   settleFrom(camera);
   const ColorI before = pixel(400, 300);
   const U8 onlySand[TerrainFile::MaterialGroups] = {255, 0, 0, 0, 0, 0, 0, 0};
   for (S32 dy = 0; dy <= 1; dy++)
      for (S32 dx = 0; dx <= 1; dx++)
         block->setMaterialAlphas(Point2I(square.x + dx, square.y + dy), onlySand);
   block->updateGridMaterials(square, Point2I(square.x + 1, square.y + 1));
   settleFrom(camera);
   const ColorI after = pixel(400, 300);
   EXPECT_NE(after, before);
   TerrainRender::flushCache();
   settleFrom(camera);
   EXPECT_EQ(pixel(400, 300), after);
}

// A detail texture of neutral grey and a uniform bump texture each leave the frame as it was,
// within rounding, with the emboss drawn in one pass or in two.
TEST_F(TerrainColourTest, NeutralDetailAndBumpTexturesLeaveTheGround)
{
   const MatrixF camera = lookingDown(Point3F(0, 0, 30));
   TerrainBlock* plain = addBlock("flat", {{"grass", "grey100.png"}});
   ASSERT_NE(plain, nullptr);
   settleFrom(camera);
   const std::vector<U8> reference = frame();
   plain->deleteObject();

   TerrainBlock* detailed = addBlock("flat", {{"grass", "grey100.png"}}, "detailTexture = \"" + mDirectory + "/detail128\";");
   ASSERT_NE(detailed, nullptr);
   ASSERT_FALSE(detailed->getDetailTexture().isNull());
   settleFrom(camera);
   EXPECT_LE(largestDifference(frame(), reference), 2);
   detailed->deleteObject();

   TerrainBlock* bumped = addBlock("flat", {{"grass", "grey100.png"}},
                                   "bumpTexture = \"" + mDirectory + "/bumpFlat\"; zeroBumpScale = 2;");
   ASSERT_NE(bumped, nullptr);
   ASSERT_FALSE(bumped->getBumpTexture().isNull());
   for (const char* device : {"OpenGL", "opengl"})
   {
      Con::setVariable("$pref::Video::displayDevice", device);
      settleFrom(camera);
      EXPECT_LE(largestDifference(frame(), reference), 3) << device;
   }
}

// A point light 5 units over the ground brightens the ground below it and not 30 units away;
// with dynamic lights off the frame is the one without the light.
TEST_F(TerrainColourTest, APointLightBrightensTheGroundItReaches)
{
   TerrainBlock* block = addBlock("flat", {{"grass", "grey100.png"}});
   ASSERT_NE(block, nullptr);
   const MatrixF camera = lookingDown(Point3F(0, 0, 60));
   addLamp(Point3F(0, 0, 5), 20);
   for (const bool blended : {true, false})
   {
      SCOPED_TRACE(blended ? "blended" : "by the blender");
      useBlendedLighting(blended);
      mLamp->light.radius = 0.5f; // out of reach of the ground
      settleFrom(camera);
      const std::vector<U8> dark = frame();
      mLamp->light.radius = 20;
      settleFrom(camera);
      const std::vector<U8> lit = frame();
      EXPECT_GT(pixelOf(lit, 400, 300).red, pixelOf(dark, 400, 300).red + 20);
      EXPECT_TRUE(near(pixelOf(lit, 600, 300), pixelOf(dark, 600, 300), 1));
      TerrainRender::gSettings.dynamicLights = false;
      settleFrom(camera);
      EXPECT_EQ(frame(), dark);
      TerrainRender::gSettings.dynamicLights = true;
   }
}

// After a frame with every pass (bump, detail, a dynamic light, the light map on GL) a GUI
// bitmap drawn over it keeps its exact colours.
TEST_F(TerrainColourTest, GuiBitmapsAfterTheTerrainKeepTheirColours)
{
   TerrainBlock* block = addBlock("flat", {{"grass", "grey100.png"}},
                                  "detailTexture = \"" + mDirectory + "/detail128\"; bumpTexture = \"" + mDirectory +
                                     "/bumpFlat\"; zeroBumpScale = 2;");
   ASSERT_NE(block, nullptr);
   addLamp(Point3F(0, 0, 5), 20);
   GBitmap* picture = new GBitmap(64, 32, false, GBitmap::RGB);
   for (U32 y = 0; y < 32; y++)
      for (U32 x = 0; x < 64; x++)
      {
         U8* p = picture->getAddress(S32(x), S32(y));
         p[0] = U8(x * 4);
         p[1] = U8(y * 8);
         p[2] = U8(200 - x);
      }
   const GBitmap expected(*picture);
   TextureHandle texture(nullptr, picture, TexBitmap);
   texture.setFilterNearest();
   settleFrom(lookingDown(Point3F(0, 0, 30)));
   dglSetClipRect(RectI(0, 0, Width, Height));
   dglDrawBitmap(texture, Point2I(100, 50));
   const std::vector<U8> image = frame();
   for (S32 y = 0; y < 32; y++)
      for (S32 x = 0; x < 64; x++)
      {
         const U8* p = expected.getAddress(x, y);
         ASSERT_EQ(pixelOf(image, 100 + x, 50 + y), ColorI(p[0], p[1], p[2])) << x << " " << y;
      }
}

// Two blocks of the client, drawn one after the other in each frame: the small one at height 100
// shows its own material, the big one around it its own, and each keeps its textures from frame
// to frame (none is blended again while the view stays).
TEST_F(TerrainColourTest, EachBlockDrawsItsOwnTextures)
{
   addSky(2000);
   TerrainBlock* big = addBlock("flat", {{"grass", "grey100.png"}}, "tile = false;");
   ASSERT_NE(big, nullptr);
   mDirectory += "b";
   std::filesystem::create_directories(mDirectory);
   TerrainBlock* small = addBlock("flat100", {{"grass", "solidGreen.png"}}, "tile = false; squareSize = 2;");
   ASSERT_NE(small, nullptr);
   settleFrom(lookingDown(Point3F(0, 0, 400)));
   const std::vector<U8> image = frame();
   // Green (40, 200, 60) lit like the grey: 15/16 by the blender, doubled by the light map.
   const ColorI middle = pixelOf(image, 400, 300);
   EXPECT_GT(middle.green, 150);
   EXPECT_LT(middle.red, 100);
   EXPECT_TRUE(near(pixelOf(image, 760, 300), Grey181, 3));
   const S32 blended = counter("$Zr::dynamicTextureCount"), drawn = counter("$Zr::staticTextureCount");
   renderFrom(lookingDown(Point3F(0, 0, 400)));
   EXPECT_EQ(counter("$Zr::dynamicTextureCount"), blended);
   EXPECT_GT(counter("$Zr::staticTextureCount"), drawn);
}

// The far distance of the last frame is the scene's visible distance.
TEST_F(TerrainColourTest, TheFarDistanceFollowsTheSky)
{
   addSky(700);
   TerrainBlock* block = addBlock("flat", {{"grass", "grey100.png"}});
   ASSERT_NE(block, nullptr);
   EXPECT_STREQ(Con::getVariable("$farDistance"), "500");
   settleFrom(lookingDown(Point3F(0, 0, 30)));
   EXPECT_STREQ(Con::getVariable("$farDistance"), "700");
}
