// The terrain renderer without a window: its console variables, the choice of subdivision
// level and morph, the tiles around the camera, the chunk geometry (shared edges without
// T-junctions, the fans and lists of every level and empty mask, far clipping), the light
// triangles, and the texture cache's slots, lists, chains, trim and invalidation.
#include "terrainTestFile.h"
#include "terrainTestFixture.h"
#include "core/frameAllocator.h"
#include "terrain/terrRender.h"

#include <array>
#include <cmath>
#include <memory>

using namespace TerrainRender;

namespace
{
const U32 Side = TerrainFile::BlockSize;

TEST(TerrainRenderDefaultsTest, InitBindsTheVariablesWithTheirDefaults)
{
   StringTableImpl::create();
   Con::init();
   init();
   const std::pair<const char*, const char*> defaults[] = {
      {"$pref::Terrain::screenError", "4"},       {"$farDistance", "500"},
      {"$screenSize", "45"},                      {"$pref::Terrain::texDetail", "0"},
      {"$pref::Terrain::enableDetails", "1"},     {"$pref::Terrain::enableEmbossBumps", "1"},
      {"$pref::Terrain::dynamicLights", "1"},     {"$pref::Terrain::textureCacheSize", "512"},
      {"$Zr::dynamicTextureCount", "0"},          {"$Zr::staticTextureCount", "0"},
   };
   for (const auto& [name, value] : defaults)
      EXPECT_STREQ(Con::getVariable(name), value) << name;
   ASSERT_NE(gBlendBitmap, nullptr);
   EXPECT_EQ(gBlendBitmap->getWidth(), 128u);
   EXPECT_EQ(gBlendBitmap->getNumMipLevels(), 8u);
   EXPECT_EQ(gBlendBitmap->getFormat(), GBitmap::RGB5551);
   Con::setVariable("$pref::Terrain::screenError", "2.5");
   EXPECT_EQ(gSettings.screenError, 2.5f);
   deleteBlendBitmap();
   Con::shutdown();
}

TEST(TerrainRenderTest, PowerCountsSignificantBits)
{
   const std::pair<S32, S32> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {127, 7}, {128, 8}, {255, 8}, {256, 9}};
   for (const auto& [n, bits] : cases)
      EXPECT_EQ(getPower(n), bits) << n;
}

// ---- Level of detail --------------------------------------------------------------------------

struct LevelCase
{
   const char* name;
   U16 deviance[3];
   F32 distance;
   F32 errorPerDistance;
   S32 level;
   F32 morph;
};

void PrintTo(const LevelCase& c, std::ostream* out)
{
   *out << c.name;
}

class TerrainChunkLevelTest : public ::testing::TestWithParam<LevelCase>
{
};

// Deviances 320, 160, 64 (10, 5 and 2 units) at an error of 0.01 per unit of distance switch at
// 200 (level 1), 500 (level 0 capped by 0.75 x 1000 = 750) and 1000 (level 2).
TEST_P(TerrainChunkLevelTest, SwitchesAtTheDistanceWhereTheErrorProjectsToScreenError)
{
   const LevelCase& c = GetParam();
   S32 level = 99;
   F32 morph = -1;
   chooseChunkLevel(c.deviance, c.distance, c.errorPerDistance, &level, &morph);
   EXPECT_EQ(level, c.level);
   EXPECT_FLOAT_EQ(morph, c.morph);
}

INSTANTIATE_TEST_SUITE_P(
   Cases, TerrainChunkLevelTest,
   ::testing::Values(LevelCase{"insideTheChunk", {64, 160, 320}, 0.5f, 0.01f, -1, 0},
                     LevelCase{"flatAtOne", {0, 0, 0}, 1.0f, 0.01f, 2, 0},
                     LevelCase{"flatFarAway", {0, 0, 0}, 9000.0f, 0.01f, 2, 0},
                     LevelCase{"exactlyAtLevelTwo", {64, 160, 320}, 1000.0f, 0.01f, 2, 0},
                     LevelCase{"inTheBandBelowLevelTwo", {64, 160, 320}, 875.0f, 0.01f, 1, 0.5f},
                     LevelCase{"atThreeQuartersOfLevelTwo", {64, 160, 320}, 750.0f, 0.01f, 1, 0},
                     LevelCase{"levelOneCappedByLevelTwo", {64, 160, 320}, 500.0f, 0.01f, 1, 0},
                     LevelCase{"levelZero", {64, 160, 320}, 210.0f, 0.01f, 0, 0},
                     LevelCase{"fullDetailNear", {64, 160, 320}, 100.0f, 0.01f, -1, 0},
                     LevelCase{"tinyScreenErrorGivesFullDetail", {1, 1, 1}, 999.0f, 0.000001f, -1, 0}),
   [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// A tiled block of 2048 units with the camera at x = 100 and far 500 covers columns -1 and 0; a
// huge far distance is held to 64 tiles around the camera's own.
TEST(TerrainRenderTest, TilesCoverTheFarCircleAroundTheCamera)
{
   S32 first = 0, last = 0;
   getTileRange(100, 500, 2048, &first, &last);
   EXPECT_EQ(first, -1);
   EXPECT_EQ(last, 1);
   getTileRange(4000, 10, 2048, &first, &last);
   EXPECT_EQ(first, 1);
   EXPECT_EQ(last, 2);
   getTileRange(0, 1e9f, 2048, &first, &last);
   EXPECT_EQ(last - first, S32(MaxTilesPerAxis));
   EXPECT_LE(first, 0);
   EXPECT_GT(last, 0);
}

// ---- Geometry ---------------------------------------------------------------------------------

/// A block over given heights, the frame set up for it, and batch arrays of the full size.
class TerrainGeometryTest : public TerrainTest
{
protected:
   void SetUp() override
   {
      TerrainTest::SetUp();
      FrameAllocator::init();
      mMark = FrameAllocator::getWaterMark();
      mVertices.resize(BatchVertices);
      mIndices.resize(BatchIndices);
      gFrame = Frame();
      gFrame.vertices = mVertices.data();
      gFrame.indices = mIndices.data();
      gFrame.camera.set(0, 0, 10000);
      gFrame.farDistance = 1e9f;
      gFrame.fogDistance = 500;
      gFrame.invFogDistance = 1.0f / 500;
      gFrame.invFogHeightRange = 0.01f;
      gSquareSize = 8;
      gBlockOffset.set(0, 0);
      gDynamicLightCount = 0;
      gSettings = Settings();
      setHeights([](S32 x, S32 y) { return U16(((x * x * 7 + y * y * 13 + x * y) % 97) * 8); });
      beginBatch();
   }

   void TearDown() override
   {
      gFrame = Frame();
      FrameAllocator::setWaterMark(mMark);
      mBlock.reset();
      TerrainTest::TearDown();
   }

   template <class F> void setHeights(F height)
   {
      std::vector<U16> heights(Side * Side);
      for (S32 y = 0; y < S32(Side); y++)
         for (S32 x = 0; x < S32(Side); x++)
            heights[y * Side + x] = height(x, y);
      mBlock.reset(new TerrainBlock);
      setTestTerrainHeights(mBlock.get(), heights);
      gFrame.block = mBlock.get();
   }

   static TerrainLeafEdge* leafEdge(TerrainSharedPoint* a, TerrainSharedPoint* b)
   {
      TerrainEdge* edge;
      allocEdges(1, &edge, true);
      edge->p1 = a;
      edge->p2 = b;
      return static_cast<TerrainLeafEdge*>(edge);
   }

   /// A row of chunks from grid (x, y) eastwards, with the given levels and morphs, sharing
   /// their corner points and the edges between them as the traversal makes them.
   std::vector<TerrainChunkRequest*> chunkRow(S32 x, S32 y, const std::vector<std::pair<S32, F32>>& levels)
   {
      const U32 n = U32(levels.size());
      std::vector<TerrainSharedPoint*> top(n + 1), bottom(n + 1);
      for (U32 i = 0; i <= n; i++)
      {
         top[i] = allocGridPoint(x + 4 * S32(i), y + 4);
         bottom[i] = allocGridPoint(x + 4 * S32(i), y);
      }
      std::vector<TerrainChunkRequest*> chunks;
      TerrainLeafEdge* left = leafEdge(top[0], bottom[0]);
      for (U32 i = 0; i < n; i++)
      {
         TerrainChunkRequest* c = new (FrameAllocator::alloc(sizeof(TerrainChunkRequest))) TerrainChunkRequest();
         c->edges[EdgeTop] = leafEdge(top[i], top[i + 1]);
         c->edges[EdgeBottom] = leafEdge(bottom[i], bottom[i + 1]);
         c->edges[EdgeLeft] = left;
         c->edges[EdgeRight] = left = leafEdge(top[i + 1], bottom[i + 1]);
         c->level = levels[i].first;
         c->morph = levels[i].second;
         c->x = c->blockX = x + 4 * S32(i);
         c->y = c->blockY = y;
         c->edges[EdgeTop]->c2 = c->edges[EdgeLeft]->c2 = c;
         c->edges[EdgeRight]->c1 = c->edges[EdgeBottom]->c1 = c;
         chunks.push_back(c);
      }
      return chunks;
   }

   struct Triangle
   {
      Point3F a, b, c;
   };

   /// Every triangle of the index list from start.
   std::vector<Triangle> triangles(U32 start = 0) const
   {
      std::vector<Triangle> out;
      auto at = [&](U32 i) {
         const TerrainRenderVertex& v = gFrame.vertices[i];
         return Point3F(v.x, v.y, v.z);
      };
      for (U32 p = start; p < gFrame.indexCount; p += 2 + gFrame.indices[p + 1])
      {
         const U16 mode = gFrame.indices[p], count = gFrame.indices[p + 1];
         const U16* index = &gFrame.indices[p + 2];
         if (mode == FanMode)
            for (U32 j = 1; j + 1 < count; j++)
               out.push_back({at(index[0]), at(index[j]), at(index[j + 1])});
         else
            for (U32 j = 0; j + 2 < count; j += 3)
               out.push_back({at(index[j]), at(index[j + 1]), at(index[j + 2])});
      }
      return out;
   }

   /// The primitives of the index list: (mode, count).
   std::vector<std::pair<U16, U16>> primitives() const
   {
      std::vector<std::pair<U16, U16>> out;
      for (U32 p = 0; p < gFrame.indexCount; p += 2 + gFrame.indices[p + 1])
         out.push_back({gFrame.indices[p], gFrame.indices[p + 1]});
      return out;
   }

   /// The area seen from above, each triangle counted positive when clockwise (as drawn).
   static F32 clockwiseArea(const std::vector<Triangle>& tris)
   {
      F32 area = 0;
      for (const Triangle& t : tris)
         area -= 0.5f * ((t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.b.y - t.a.y) * (t.c.x - t.a.x));
      return area;
   }

   static bool allClockwise(const std::vector<Triangle>& tris)
   {
      for (const Triangle& t : tris)
         if ((t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.b.y - t.a.y) * (t.c.x - t.a.x) >= 0)
            return false;
      return true;
   }

   F32 height(S32 x, S32 y) const { return mBlock->getTerrainFile()->getHeight(x, y) / 32.0f; }

   std::unique_ptr<TerrainBlock> mBlock;
   std::vector<TerrainRenderVertex> mVertices;
   std::vector<U16> mIndices;
   U32 mMark = 0;
};

// Two level-2 chunks side by side: the edge they share has no points, and each draws one fan
// of four triangles over its corners.
TEST_F(TerrainGeometryTest, CoarseNeighboursShareAStraightEdge)
{
   std::vector<TerrainChunkRequest*> chunks = chunkRow(8, 8, {{2, 0.0f}, {2, 0.0f}});
   buildChunkGeometry(chunks[0]);
   buildChunkGeometry(chunks[1]);
   EXPECT_EQ(chunks[0]->edges[EdgeRight]->pointCount, 0u);
   EXPECT_EQ(primitives(), (std::vector<std::pair<U16, U16>>{{FanMode, 6}, {FanMode, 6}}));
   // Four corners each, two shared, and the two centres.
   EXPECT_EQ(gFrame.vertexCount, 8u);
   const std::vector<Triangle> tris = triangles();
   EXPECT_TRUE(allClockwise(tris));
   EXPECT_FLOAT_EQ(clockwiseArea(tris), 2 * 32.0f * 32.0f);
}

// A full-detail chunk beside a coarse one puts three points on the coarse chunk's straight
// edge: positions, heights and fog coordinates the means of their neighbours, so no crack opens.
TEST_F(TerrainGeometryTest, FinerChunksPlaceTheirEdgePointsOnTheCoarseEdge)
{
   std::vector<TerrainChunkRequest*> chunks = chunkRow(8, 8, {{-1, 0.0f}, {2, 0.0f}});
   buildChunkGeometry(chunks[0]);
   const TerrainLeafEdge* shared = chunks[0]->edges[EdgeRight];
   ASSERT_EQ(shared->pointCount, 3u);
   const TerrainRenderVertex &a = shared->p1->vertex, &b = shared->p2->vertex;
   for (U32 i = 0; i < 3; i++)
   {
      const F32 f = (i + 1) / 4.0f;
      const TerrainRenderVertex& p = shared->points[i];
      EXPECT_FLOAT_EQ(p.x, a.x + f * (b.x - a.x)) << i;
      EXPECT_FLOAT_EQ(p.y, a.y + f * (b.y - a.y)) << i;
      EXPECT_NEAR(p.z, a.z + f * (b.z - a.z), 1e-4f) << i;
      EXPECT_NEAR(p.fogT, a.fogT + f * (b.fogT - a.fogT), 1e-6f) << i;
   }
   // The fine chunk's own outer edges follow the terrain.
   const TerrainLeafEdge* top = chunks[0]->edges[EdgeTop];
   ASSERT_EQ(top->pointCount, 3u);
   EXPECT_FLOAT_EQ(top->points[0].z, height(9, 12));
   EXPECT_FLOAT_EQ(top->points[1].z, height(10, 12));
   EXPECT_FLOAT_EQ(top->points[2].z, height(11, 12));
   EXPECT_EQ(top->points[1].t, std::sqrt((80.0f) * (80.0f) + 96.0f * 96.0f +
                                         (10000 - height(10, 12)) * (10000 - height(10, 12))));
}

// The midpoint of an edge morphs with the coarser chunk's factor: a level-1 chunk at morph 1
// beside a level-2 one, and two level-1 chunks at 0.25 and 0.5 (the larger counts).
TEST_F(TerrainGeometryTest, EdgeMidpointsMorphTowardTheCoarserShape)
{
   std::vector<TerrainChunkRequest*> chunks = chunkRow(20, 40, {{1, 1.0f}, {2, 0.0f}, {1, 0.25f}, {1, 0.5f}});
   for (TerrainChunkRequest* chunk : chunks)
      buildChunkGeometry(chunk);
   const TerrainLeafEdge* coarse = chunks[0]->edges[EdgeRight];
   ASSERT_EQ(coarse->pointCount, 1u);
   EXPECT_FLOAT_EQ(coarse->points[0].z, (coarse->p1->vertex.z + coarse->p2->vertex.z) / 2);
   const TerrainLeafEdge* between = chunks[2]->edges[EdgeRight];
   ASSERT_EQ(between->pointCount, 1u);
   const F32 h = height(32, 42), mean = (height(32, 44) + height(32, 40)) / 2;
   EXPECT_NEAR(between->points[0].z, h + 0.5f * (mean - h), 1e-4f);
   // A level-1 chunk alone on an outer edge keeps its own morph.
   const TerrainLeafEdge* outer = chunks[0]->edges[EdgeLeft];
   const F32 ho = height(20, 42), meano = (height(20, 44) + height(20, 40)) / 2;
   EXPECT_NEAR(outer->points[0].z, ho + 1.0f * (meano - ho), 1e-4f);
}

struct MeshCase
{
   const char* name;
   S32 level;
   U16 emptyMask;
   std::vector<std::pair<U16, U16>> primitives;
   U32 squares; ///< squares covered
};

void PrintTo(const MeshCase& c, std::ostream* out)
{
   *out << c.name;
}

class TerrainChunkMeshTest : public TerrainGeometryTest, public ::testing::WithParamInterface<MeshCase>
{
};

// Every level and empty mask covers exactly its non-empty squares (all of them at levels 1 and
// 2), every triangle clockwise from above, with the primitives of its level.
TEST_P(TerrainChunkMeshTest, CoversItsSquaresClockwise)
{
   const MeshCase& c = GetParam();
   TerrainChunkRequest* chunk = chunkRow(100, 60, {{c.level, 0.0f}})[0];
   chunk->emptyMask = c.emptyMask;
   buildChunkGeometry(chunk);
   EXPECT_EQ(primitives(), c.primitives);
   const std::vector<Triangle> tris = triangles();
   EXPECT_TRUE(allClockwise(tris));
   EXPECT_FLOAT_EQ(clockwiseArea(tris), c.squares * 64.0f);
}

INSTANTIATE_TEST_SUITE_P(
   Levels, TerrainChunkMeshTest,
   ::testing::Values(
      MeshCase{"coarse", 2, 0, {{FanMode, 6}}, 16},
      MeshCase{"coarseIgnoresEmpties", 2, 0xFFFF, {{FanMode, 6}}, 16},
      MeshCase{"levelOne", 1, 0x0033, {{FanMode, 10}}, 16},
      MeshCase{"levelZero", 0, 0, {{FanMode, 6}, {FanMode, 6}, {FanMode, 6}, {FanMode, 6}}, 16},
      MeshCase{"levelZeroEmptyQuadrant", 0, 0x00CC, {{FanMode, 6}, {FanMode, 6}, {FanMode, 6}}, 12},
      MeshCase{"levelZeroPartlyEmptyQuadrantDrawnWhole", 0, 0x0004, {{FanMode, 6}, {FanMode, 6}, {FanMode, 6}, {FanMode, 6}}, 16},
      MeshCase{"fullDetail", -1, 0, {{FanMode, 10}, {FanMode, 10}, {FanMode, 10}, {FanMode, 10}}, 16},
      MeshCase{"fullDetailEmptyQuadrant", -1, 0x3300, {{FanMode, 10}, {FanMode, 10}, {FanMode, 10}}, 12},
      MeshCase{"fullDetailOneSquareEmpty", -1, 0x0400, {{FanMode, 10}, {ListMode, 18}, {FanMode, 10}, {FanMode, 10}}, 15},
      MeshCase{"fullDetailCheckerboard", -1, 0x5A5A, {{ListMode, 12}, {ListMode, 12}, {ListMode, 12}, {ListMode, 12}}, 8},
      MeshCase{"fullDetailAllEmpty", -1, 0xFFFF, {}, 0}),
   [](const ::testing::TestParamInfo<MeshCase>& info) { return std::string(info.param.name); });

// Far clipping: a fan wholly beyond the far distance goes; one whose centre is beyond becomes a
// triangle list, one whose centre is within a smaller fan, and what remains lies within.
TEST_F(TerrainGeometryTest, FansAreClippedAtTheFarDistance)
{
   setHeights([](S32, S32) { return U16(0); });
   gFrame.camera.set(0, 0, 0);
   auto clipped = [&](F32 far) {
      beginBatch();
      gFrame.farDistance = far;
      TerrainChunkRequest* chunk = chunkRow(0, 0, {{2, 0.0f}})[0];
      chunk->farClip = 1;
      buildChunkGeometry(chunk);
      return primitives();
   };
   // Seen from far off, with the far distance short of it, the chunk is gone.
   gFrame.camera.set(-100, -100, 0);
   EXPECT_TRUE(clipped(50).empty());
   // From its corner it spans 0 to 45 units; its centre is 22.6 away.
   gFrame.camera.set(0, 0, 0);
   EXPECT_EQ(clipped(1000).size(), 1u);
   const std::vector<std::pair<U16, U16>> centreBeyond = clipped(20);
   ASSERT_EQ(centreBeyond.size(), 1u);
   EXPECT_EQ(centreBeyond[0].first, ListMode);
   const std::vector<std::pair<U16, U16>> centreWithin = clipped(30);
   ASSERT_EQ(centreWithin.size(), 1u);
   EXPECT_EQ(centreWithin[0].first, FanMode);
   for (F32 far : {20.0f, 30.0f})
   {
      clipped(far);
      const std::vector<Triangle> tris = triangles();
      EXPECT_TRUE(allClockwise(tris)) << far;
      for (const Triangle& t : tris)
         for (const Point3F& p : {t.a, t.b, t.c})
            EXPECT_LE(p.len(), far + 1e-3f) << far;
      // The part kept is the quarter disc of radius far inside the chunk (cut at the chord
      // of each clipped edge, so a little less).
      EXPECT_LT(clockwiseArea(tris), 3.1416f * far * far / 4);
      EXPECT_GT(clockwiseArea(tris), 0.8f * 3.1416f * far * far / 4);
   }
}

// A light projected on a triangle: none for a degenerate triangle or a plane at or beyond the
// radius; a light in the plane lights it at full intensity with a circle of the full radius.
TEST_F(TerrainGeometryTest, LightTrianglesProjectTheLightOntoTheirPlane)
{
   TerrainLitTriangle tri;
   tri.corners[0].position.set(0, 10, 0);
   tri.corners[1].position.set(10, 10, 0);
   tri.corners[2].position.set(10, 0, 0);
   TerrainDynamicLight light = {Point3F(5, 5, 0), 20, 400, 1, 0.5f, 0.25f};
   buildLightTriangle(&tri, light);
   ASSERT_TRUE(tri.lit);
   EXPECT_FLOAT_EQ(tri.color[3], 1.0f);
   EXPECT_FLOAT_EQ(tri.color[1], 0.5f);
   // The corners lie 5 units from the light along u and v: s and t are 0.5 +- 5 / 40.
   for (const TerrainLitTriangle::Corner& corner : tri.corners)
   {
      EXPECT_NEAR(std::fabs(corner.s - 0.5f), 0.125f, 1e-5f);
      EXPECT_NEAR(std::fabs(corner.t - 0.5f), 0.125f, 1e-5f);
   }
   light.position.set(5, 5, 12);
   buildLightTriangle(&tri, light);
   ASSERT_TRUE(tri.lit);
   EXPECT_FLOAT_EQ(tri.color[3], 8.0f / 20.0f);
   light.position.set(5, 5, 20);
   buildLightTriangle(&tri, light);
   EXPECT_FALSE(tri.lit);
   tri.corners[2].position.set(20, 10, 0);
   light.position.set(5, 5, 0);
   buildLightTriangle(&tri, light);
   EXPECT_FALSE(tri.lit);
}

// The chunk's triangles reached by its lights become lit triangles, those out of reach none.
TEST_F(TerrainGeometryTest, ChunksHandTheirTrianglesToTheirLights)
{
   setHeights([](S32, S32) { return U16(0); });
   gDynamicLightCount = 2;
   gDynamicLights[0] = {Point3F(16, 16, 5), 20, 400, 1, 1, 1};
   gDynamicLights[1] = {Point3F(16, 16, 50), 20, 400, 1, 1, 1};
   TerrainChunkRequest* chunk = chunkRow(0, 0, {{2, 0.0f}})[0];
   chunk->lightMask = 3;
   buildChunkGeometry(chunk);
   U32 lit = 0;
   for (const TerrainLitTriangle* t = gFrame.litTriangles; t; t = t->next)
      lit++;
   EXPECT_EQ(lit, 4u);
   gSettings.dynamicLights = false;
   gFrame.litTriangles = nullptr;
   buildChunkGeometry(chunk);
   EXPECT_EQ(gFrame.litTriangles, nullptr);
}

// ---- The texture cache ------------------------------------------------------------------------------

/// The cache without a window: entries acquired and drawn as a frame would, no textures.
class TerrainCacheTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      gFrame = Frame();
      gFrame.cache = mCache = createCache();
      gSettings = Settings();
   }
   void TearDown() override
   {
      deleteCache(mCache);
      gFrame = Frame();
   }

   TerrainTextureCache* mCache = nullptr;

   /// One frame that uses the squares given (block grid x, y, level) in the tile at (tx, ty).
   static std::vector<TerrainTextureEntry*> frameOf(const std::vector<std::array<S32, 5>>& squares)
   {
      std::vector<TerrainTextureEntry*> used;
      TerrainChunkRequest chunk = {};
      for (const auto& [x, y, level, tx, ty] : squares)
      {
         gFrame.tileGridOffset.set(tx * 256, ty * 256);
         acquireTextureEntry(x, y, level);
         gFrame.currentEntry->chunks = &chunk;
         used.push_back(gFrame.currentEntry);
      }
      trimCache();
      while (TerrainTextureEntry* entry = takeFrameEntry())
         for (TerrainTextureEntry* e = entry; e; e = e->chain)
            e->chunks = nullptr;
      for (TerrainTextureEntry* entry : used)
         entry->chain = nullptr;
      deleteChainedEntries();
      return used;
   }
};

// A second tile that needs a slot its first tile already filed chunks under gets an entry of
// its own chained to the slot's; the chained entry lives only through the frame.
TEST_F(TerrainCacheTest, RepeatedTilesChainTheirEntriesToTheSlot)
{
   TerrainChunkRequest chunk = {};
   acquireTextureEntry(64, 128, 4);
   TerrainTextureEntry* first = gFrame.currentEntry;
   first->chunks = &chunk;
   gFrame.tileGridOffset.set(256, 0);
   acquireTextureEntry(64, 128, 4);
   TerrainTextureEntry* second = gFrame.currentEntry;
   EXPECT_NE(second, first);
   EXPECT_EQ(first->chain, second);
   EXPECT_EQ(second->x, 256 + 64);
   second->chunks = &chunk;
   acquireTextureEntry(64, 128, 4); // the same tile again finds its chained entry
   EXPECT_EQ(gFrame.currentEntry, second);
   EXPECT_EQ(takeFrameEntry(), first);
   EXPECT_EQ(takeFrameEntry(), nullptr);
   first->chunks = second->chunks = nullptr;
   first->chain = nullptr;
   deleteChainedEntries();
   EXPECT_EQ(getCachedEntryCount(mCache), 1u);
}

// With a cache size of 0 the entries of levels 2 to 5 not used in a frame go at its trim; level
// 6 entries stay; with room they stay too.
TEST_F(TerrainCacheTest, TheTrimKeepsTheMostRecentlyDrawnEntries)
{
   frameOf({{0, 0, 2, 0, 0}, {64, 0, 6, 0, 0}, {128, 128, 3, 0, 0}});
   EXPECT_EQ(getCachedEntryCount(mCache), 3u);
   gSettings.textureCacheSize = 0;
   frameOf({{4, 4, 2, 0, 0}});
   // The level-6 entry and the one drawn in this frame.
   EXPECT_EQ(getCachedEntryCount(mCache), 2u);
   gSettings.textureCacheSize = -5;
   frameOf({{8, 8, 2, 0, 0}});
   EXPECT_EQ(getCachedEntryCount(mCache), 2u);
   gSettings.textureCacheSize = 1;
   frameOf({{12, 12, 2, 0, 0}});
   frameOf({{16, 12, 2, 0, 0}});
   EXPECT_EQ(getCachedEntryCount(mCache), 3u);
}

// A material edit drops the entries of every level whose square touches the edited squares
// grown by one, on every tile (positions compared modulo the block) and across its wrap.
TEST_F(TerrainCacheTest, InvalidationDropsEveryTouchingEntryOnEveryTile)
{
   frameOf({{96, 96, 2, 0, 0},   // squares 96..99: touches the edit
            {100, 96, 2, 1, 0},  // 100..103 on the next tile: touches square 100
            {104, 96, 2, 0, 0},  // 104..107: clear of it
            {96, 96, 5, 0, 1},   // 96..127 on another tile
            {0, 0, 6, 0, 0},     // 0..63: clear
            {252, 96, 2, 0, 0}}); // 252..255: touches only an edit across the wrap
   EXPECT_EQ(getCachedEntryCount(mCache), 6u);
   // Squares 97..99, grown by one square: 96..100 in both directions.
   invalidateCacheRect(mCache, RectI(97, 97, 3, 3));
   EXPECT_EQ(getCachedEntryCount(mCache), 3u);
   // An edit at column 0 reaches column 255 across the wrap.
   invalidateCacheRect(mCache, RectI(0, 96, 0, 2));
   EXPECT_EQ(getCachedEntryCount(mCache), 2u);
   flushCache(mCache);
   EXPECT_EQ(getCachedEntryCount(mCache), 0u);
   flushCache(mCache);
}

// Each block keeps its own entries: a frame of another block leaves them in place, so the
// first block's next frame finds its textures again.
TEST_F(TerrainCacheTest, EachCacheKeepsItsEntriesWhileAnotherIsUsed)
{
   const std::vector<TerrainTextureEntry*> first = frameOf({{0, 0, 2, 0, 0}, {64, 64, 4, 0, 0}});
   TerrainTextureCache* other = createCache();
   gFrame.cache = other;
   frameOf({{0, 0, 2, 0, 0}, {128, 0, 3, 0, 0}, {0, 0, 6, 0, 0}});
   EXPECT_EQ(getCachedEntryCount(other), 3u);
   EXPECT_EQ(getCachedEntryCount(mCache), 2u);
   gFrame.cache = mCache;
   EXPECT_EQ(frameOf({{0, 0, 2, 0, 0}, {64, 64, 4, 0, 0}}), first);
   // A flush of every cache empties both; deleting one leaves the other usable.
   flushCache();
   EXPECT_EQ(getCachedEntryCount(mCache), 0u);
   EXPECT_EQ(getCachedEntryCount(other), 0u);
   deleteCache(other);
   frameOf({{4, 4, 2, 0, 0}});
   EXPECT_EQ(getCachedEntryCount(mCache), 1u);
}
} // namespace
