// The terrain's shape on the software rasteriser: the level of detail counted by the GL
// metrics, a mesh without cracks at several screen errors, holes in the block's own tile only,
// the tiles around the block, nothing drawn beyond the far distance, and a frame memory that
// runs out.
#include "terrainDisplayFixture.h"

#include <cmath>

namespace
{
const ColorI Magenta(255, 0, 255);

/// World position of the middle of grid square (x, y) of a block of squareSize 8 on tile
/// (tileX, tileY).
Point2F squareCentre(S32 x, S32 y, S32 tileX = 0, S32 tileY = 0)
{
   return Point2F(-1024.0f + 2048.0f * tileX + x * 8 + 4, -1024.0f + 2048.0f * tileY + y * 8 + 4);
}

/// The block's ground height under a world point.
F32 groundAt(TerrainBlock* block, const Point2F& world)
{
   F32 height = 0;
   block->getHeight(Point2F(world.x + 1024, world.y + 1024), &height);
   return height;
}

class TerrainShapeTest : public TerrainDisplayTest
{
protected:
   void TearDown() override
   {
      Con::evaluate("GLEnableMetrics(0);", false, nullptr);
      TerrainDisplayTest::TearDown();
   }

   /// Triangles and primitives the terrain drew in the last frame.
   static std::pair<S32, S32> metrics()
   {
      return {Con::getIntVariable("$OpenGL::triCount1"), Con::getIntVariable("$OpenGL::primCount1")};
   }

   /// The metrics of a frame looking down at the world point from that height.
   static std::pair<S32, S32> metricsFrom(const Point3F& camera, F32 screenError)
   {
      TerrainRender::gSettings.screenError = screenError;
      settleFrom(lookingDown(camera));
      return metrics();
   }

   /// Background pixels below the first terrain pixel of each column: gaps in the ground.
   static U32 gapsBelowTheSkyline(const std::vector<U8>& image)
   {
      U32 gaps = 0;
      for (S32 x = 0; x < Width; x++)
      {
         bool ground = false;
         for (S32 y = 0; y < Height; y++)
         {
            const bool background = pixelOf(image, x, y) == Magenta;
            ground = ground || !background;
            gaps += ground && background ? 1 : 0;
         }
      }
      return gaps;
   }
};
} // namespace

// Level 2 everywhere on flat ground (4 triangles per fan) whatever the screen error; on the
// plasma ground every chunk at full detail (4 fans of 8) at a tiny error and level 2 at a
// huge one. The blocks do not repeat and the far distance is beyond them: no fan is clipped.
TEST_F(TerrainShapeTest, TrianglesPerPrimitiveShowTheLevelOfDetail)
{
   addSky(5000);
   ASSERT_EQ(Con::evaluate("GLEnableMetrics(1);", false, nullptr), std::string(""));
   TerrainBlock* flat = addBlock("flat", {{"grass", "grey100.png"}}, "tile = false;");
   ASSERT_NE(flat, nullptr);
   for (F32 error : {1e-4f, 1e9f})
   {
      const auto [triangles, primitives] = metricsFrom(Point3F(0, 0, 150), error);
      EXPECT_GT(primitives, 0) << error;
      EXPECT_EQ(triangles, 4 * primitives) << error;
   }
   flat->deleteObject();

   TerrainBlock* plasma =
      addBlock("plasma", {{"grass", "grass.png"}, {"rock", "rock.png"}, {"sand", "grey100.png"}}, "tile = false;");
   ASSERT_NE(plasma, nullptr);
   const Point3F camera(0, 0, groundAt(plasma, Point2F(0, 0)) + 150);
   const auto [fineTriangles, finePrimitives] = metricsFrom(camera, 1e-4f);
   EXPECT_GT(finePrimitives, 0);
   EXPECT_EQ(fineTriangles, 8 * finePrimitives);
   const auto [coarseTriangles, coarsePrimitives] = metricsFrom(camera, 1e9f);
   EXPECT_EQ(coarseTriangles, 4 * coarsePrimitives);
   // A huge error widens every box past the view's sides: more chunks are drawn, not fewer.
   EXPECT_GE(coarsePrimitives, finePrimitives / 4);
   std::printf("plasma from 150 up: %d triangles in %d primitives at 1e-4, %d in %d at 1e9\n", fineTriangles,
               finePrimitives, coarseTriangles, coarsePrimitives);
}

// A quadrant of four empty squares draws nothing at full detail: one fan fewer, eight triangles.
TEST_F(TerrainShapeTest, AnEmptyQuadrantDropsOnePrimitive)
{
   addSky(5000);
   Con::evaluate("GLEnableMetrics(1);", false, nullptr);
   const Point2F at = squareCentre(64, 64);
   TerrainBlock* whole = addBlock("plasma_solid", {{"grass", "grey100.png"}});
   ASSERT_NE(whole, nullptr);
   const Point3F camera(at.x, at.y, groundAt(whole, at) + 150);
   const auto [triangles, primitives] = metricsFrom(camera, 1e-4f);
   whole->deleteObject();
   // Squares (64, 64), (65, 64), (64, 65) and (65, 65): the lower left quadrant of chunk (64, 64).
   TerrainBlock* holed = addBlock("plasma_solid", {{"grass", "grey100.png"}}, "emptySquares = \"147520 147776\";");
   ASSERT_NE(holed, nullptr);
   const auto [holedTriangles, holedPrimitives] = metricsFrom(camera, 1e-4f);
   EXPECT_EQ(holedPrimitives, primitives - 1);
   EXPECT_EQ(holedTriangles, triangles - 8);
}

// One solid material on rough ground, over a magenta background with no sky: whatever the
// screen error, the ground shows no gap, straight down or across it.
TEST_F(TerrainShapeTest, TheMeshHasNoCracks)
{
   TerrainBlock* block = addBlock("plasma_solid", {{"grass", "solidGreen.png"}});
   ASSERT_NE(block, nullptr);
   const F32 ground = groundAt(block, Point2F(0, 0));
   for (F32 error : {0.5f, 4.0f, 20.0f})
   {
      TerrainRender::gSettings.screenError = error;
      settleFrom(lookingDown(Point3F(0, 0, ground + 150)), Magenta);
      EXPECT_LE(gapsBelowTheSkyline(frame()), 20u) << "looking down at screen error " << error;
      settleFrom(lookingNorth(Point3F(0, 0, ground + 60), 0.35f), Magenta);
      EXPECT_LE(gapsBelowTheSkyline(frame()), 20u) << "looking across at screen error " << error;
   }
}

// An empty square is a hole in the block's own tile only (where its chunk is drawn at full
// detail, as near the camera on rough ground): the next tile draws it.
TEST_F(TerrainShapeTest, HolesAreInTheBlocksOwnTileOnly)
{
   TerrainBlock* block = addBlock("plasma_solid", {{"grass", "grey100.png"}}, "emptySquares = \"81984\";");
   ASSERT_NE(block, nullptr);
   const Point2F hole = squareCentre(64, 64);
   F32 height = 0;
   for (S32 y = 62; y <= 66; y++)
      for (S32 x = 62; x <= 66; x++)
         height = std::max(height, block->getTerrainFile()->getHeight(x, y) / 32.0f);
   height += 20;
   settleFrom(lookingDown(Point3F(hole.x, hole.y, height)), Magenta);
   EXPECT_EQ(pixel(400, 300), Magenta);
   EXPECT_NE(pixel(400, 150), Magenta); // the square north of it
   const Point2F repeated = squareCentre(64, 64, 1, 0);
   settleFrom(lookingDown(Point3F(repeated.x, repeated.y, height)), Magenta);
   EXPECT_NE(pixel(400, 300), Magenta);
}

// At the block's eastern edge a tiled block goes on and an untiled one ends.
TEST_F(TerrainShapeTest, TiledBlocksRepeatAndOthersEndAtTheirEdge)
{
   for (const bool tiled : {true, false})
   {
      SCOPED_TRACE(tiled ? "tiled" : "untiled");
      TerrainBlock* block = addBlock("flat", {{"grass", "grey100.png"}}, tiled ? "tile = true;" : "tile = false;");
      ASSERT_NE(block, nullptr);
      settleFrom(lookingDown(Point3F(1024, 0, 30)), Magenta);
      const std::vector<U8> image = frame();
      EXPECT_TRUE(near(pixelOf(image, 300, 300), ColorI(181, 181, 181), 3));
      if (tiled)
         EXPECT_TRUE(near(pixelOf(image, 500, 300), ColorI(181, 181, 181), 3));
      else
         EXPECT_EQ(pixelOf(image, 500, 300), Magenta);
      block->deleteObject();
   }
}

// With a visible distance of 300 and a camera low over flat ground, no ground is drawn where
// the view ray meets it farther than 300 away, and the ground nearer than that is there.
TEST_F(TerrainShapeTest, NothingIsDrawnBeyondTheFarDistance)
{
   addSky(300);
   TerrainBlock* block = addBlock("flat", {{"grass", "grey100.png"}});
   ASSERT_NE(block, nullptr);
   const F32 height = 10, pitch = 0.05f;
   settleFrom(lookingNorth(Point3F(0, 0, height), pitch), Magenta);
   EXPECT_EQ(Con::getFloatVariable("$farDistance"), 300.0f);
   const std::vector<U8> image = frame();
   U32 beyond = 0, missing = 0, near = 0;
   for (S32 y = 0; y < Height; y++)
      for (S32 x = 0; x < Width; x += 7)
      {
         // The ray through the pixel's centre: eye x right, forward 1, up; the view is 90 degrees wide.
         const F32 right = (x + 0.5f - 400) / 400, up = (300 - y - 0.5f) / 400;
         const Point3F direction(right, mCos(pitch) + up * mSin(pitch), -mSin(pitch) + up * mCos(pitch));
         if (direction.z >= 0)
            continue;
         const F32 distance = height / -direction.z * direction.len();
         const bool ground = pixelOf(image, x, y) != Magenta;
         if (distance > 306 && ground)
            beyond++;
         if (distance < 294)
         {
            near++;
            missing += ground ? 0 : 1;
         }
      }
   EXPECT_EQ(beyond, 0u);
   EXPECT_GT(near, 10000u);
   EXPECT_EQ(missing, 0u);
}

// A frame memory that runs out during the walk warns once per frame and draws the chunks filed
// before it ran out, whole; with the memory back the next frame is complete and silent.
TEST_F(TerrainShapeTest, AFullFrameMemoryDrawsWhatWasFiled)
{
   addSky(5000);
   Con::evaluate("GLEnableMetrics(1);", false, nullptr);
   TerrainBlock* block = addBlock("plasma_solid", {{"grass", "grey100.png"}}, "tile = false;");
   ASSERT_NE(block, nullptr);
   const Point3F camera(0, 0, groundAt(block, Point2F(0, 0)) + 150);
   const auto [triangles, primitives] = metricsFrom(camera, 1e-4f);
   ASSERT_GT(primitives, 100);

   const std::string warning = "TerrainRender: the frame allocator is full; the terrain of this frame is incomplete";
   const U32 mark = FrameAllocator::getWaterMark();
   // Room for the batch arrays and a little of the walk.
   const U32 arrays = U32(TerrainRender::BatchVertices * (sizeof(TerrainRenderVertex) + 4) +
                          TerrainRender::BatchIndices * sizeof(U16));
   FrameAllocator::alloc(FrameAllocator::getSize() - mark - arrays - 48 * 1024);
   const size_t before = countPrinted(warning);
   renderFrom(lookingDown(camera));
   const auto [partTriangles, partPrimitives] = metrics();
   FrameAllocator::setWaterMark(mark);
   EXPECT_EQ(countPrinted(warning), before + 1);
   EXPECT_GT(partPrimitives, 0);
   EXPECT_LT(partPrimitives, primitives);
   EXPECT_EQ(partTriangles, 8 * partPrimitives);

   renderFrom(lookingDown(camera));
   EXPECT_EQ(metrics(), std::make_pair(triangles, primitives));
   EXPECT_EQ(countPrinted(warning), before + 1);
}
