// The grid map: bounds, errors and splits of the nine levels, the chunk records, the empty and
// material bits; the region updates after brush edits agree with a full build; at most four
// materials per square; the material slot bookkeeping of the block.
#include "terrainTestFixture.h"

#include <memory>
#include <random>

namespace
{
/// The console and string table that file reads print and intern with.
class TerrainGridTest : public ConsoleTest
{
};

std::unique_ptr<TerrainFile> fileFromFixture(const std::string& name)
{
   const Bytes bytes = readBytes(fixturePath(name));
   return std::unique_ptr<TerrainFile>(TerrainFile::read(bytes.data(), U32(bytes.size()), name.c_str()));
}

U32 levelWidth(U32 level)
{
   return TerrainFile::BlockSize >> level;
}

/// Checks every record's bounds (and, when asked, errors and flags) and every chunk against a
/// fresh full build of the same file.
void expectSameGrid(TerrainFile& file, bool errorsAndFlags)
{
   TerrainFile* fresh = new TerrainFile;
   std::copy(std::begin(file.mHeightMap), std::end(file.mHeightMap), fresh->mHeightMap);
   std::copy(std::begin(file.mMaterialMap), std::end(file.mMaterialMap), fresh->mMaterialMap);
   for (U32 m = 0; m < TerrainFile::MaterialGroups; m++)
      if (file.mMaterialAlphaMap[m])
         std::copy(file.mMaterialAlphaMap[m], file.mMaterialAlphaMap[m] + TerrainFile::SquareCount,
                   fresh->getMaterialAlphaMap(m));
   fresh->buildGridMap();
   for (U32 level = 0; level < TerrainFile::GridLevels; level++)
      for (U32 i = 0; i < levelWidth(level) * levelWidth(level); i++)
      {
         const QuadSquare& a = file.mGridMap[level][i];
         const QuadSquare& b = fresh->mGridMap[level][i];
         ASSERT_EQ(a.minHeight, b.minHeight) << "level " << level << " square " << i;
         ASSERT_EQ(a.maxHeight, b.maxHeight) << "level " << level << " square " << i;
         if (errorsAndFlags)
         {
            ASSERT_EQ(a.deviance, b.deviance) << "level " << level << " square " << i;
            ASSERT_EQ(a.flags, b.flags) << "level " << level << " square " << i;
         }
      }
   for (U32 i = 0; i < TerrainFile::ChunksPerSide * TerrainFile::ChunksPerSide; i++)
   {
      for (U32 k = 0; k < 3; k++)
         ASSERT_EQ(file.mChunkMap[i].deviance[k], fresh->mChunkMap[i].deviance[k]) << "chunk " << i;
      ASSERT_EQ(file.mChunkMap[i].emptyMask, fresh->mChunkMap[i].emptyMask) << "chunk " << i;
   }
   delete fresh;
}
} // namespace

// Flat ground: no error anywhere, and the split only at level 0, in the checkerboard (coarser
// levels choose dev45 < dev135, which is false on flat ground).
TEST_F(TerrainGridTest, FlatGroundHasNoErrorAndSplitsOnlyAtLevel0)
{
   std::unique_ptr<TerrainFile> file = fileFromFixture("flat100");
   for (U32 level = 0; level < TerrainFile::GridLevels; level++)
      for (U32 y = 0; y < levelWidth(level); y++)
         for (U32 x = 0; x < levelWidth(level); x++)
         {
            const QuadSquare& square = file->mGridMap[level][y * levelWidth(level) + x];
            ASSERT_EQ(square.deviance, 0);
            ASSERT_EQ(square.minHeight, 3200);
            ASSERT_EQ(square.maxHeight, 3200);
            const bool split = (square.flags & QuadSquare::DiagonalSplit) != 0;
            ASSERT_EQ(split, level == 0 && (x + y) % 2 == 0) << "level " << level << " (" << x << ", " << y << ")";
         }
}

// One raised grid point: every record whose block holds the point other than at a corner errs by
// at least the raise, and so does every record above one that does.
TEST_F(TerrainGridTest, ARaisedPointGivesTheRecordsAroundItAnError)
{
   std::unique_ptr<TerrainFile> file(new TerrainFile);
   const S32 px = 37, py = 90;
   const U16 raise = 640;
   file->mHeightMap[TerrainFile::squareIndex(px, py)] = raise;
   file->buildGridMap();
   for (U32 level = 1; level < TerrainFile::GridLevels; level++)
   {
      const S32 n = 1 << level;
      for (S32 y = 0; y < S32(levelWidth(level)); y++)
         for (S32 x = 0; x < S32(levelWidth(level)); x++)
         {
            const S32 kx = px - x * n, ky = py - y * n;
            const bool inside = kx >= 0 && kx <= n && ky >= 0 && ky <= n;
            const bool corner = (kx == 0 || kx == n) && (ky == 0 || ky == n);
            const QuadSquare& square = *file->findSquare(level, x * n, y * n);
            if (inside && !corner)
            {
               ASSERT_GE(square.deviance, raise) << "level " << level << " (" << x << ", " << y << ")";
            }
            else if (!inside)
            {
               ASSERT_EQ(square.maxHeight, 0);
            }
         }
   }
   EXPECT_EQ(file->mGridMap[TerrainFile::GridLevels - 1]->deviance, raise);
   EXPECT_EQ(file->mGridMap[0][0].deviance, 0);
}

// A chunk's errors: first the odd points of its rows and columns at even spacing, then also the
// midpoints of its four 2 x 2 diagonals, then also the midpoints of its whole edges.
TEST_F(TerrainGridTest, ChunkErrorsGrowWithCoarserResolutions)
{
   std::unique_ptr<TerrainFile> file(new TerrainFile);
   file->mHeightMap[TerrainFile::squareIndex(21, 20)] = 10; // chunk (5, 5): an odd point of a row
   file->mHeightMap[TerrainFile::squareIndex(9, 13)] = 20;  // chunk (2, 3): a diagonal midpoint
   file->mHeightMap[TerrainFile::squareIndex(34, 32)] = 40; // chunk (8, 8): an edge midpoint
   file->buildGridMap();
   struct Row
   {
      U32 x, y;
      U16 deviance[3];
   };
   const Row rows[] = {{5, 5, {10, 10, 10}}, {2, 3, {0, 20, 20}}, {8, 8, {20, 20, 40}}};
   for (const Row& row : rows)
   {
      const ChunkInfo& chunk = file->mChunkMap[row.y * TerrainFile::ChunksPerSide + row.x];
      for (U32 k = 0; k < 3; k++)
         EXPECT_EQ(chunk.deviance[k], row.deviance[k]) << "chunk (" << row.x << ", " << row.y << ") " << k;
   }
}

// Every square empty: every record of every level is entirely and partly empty.
TEST_F(TerrainGridTest, AnEmptyBlockIsEmptyAtEveryLevel)
{
   std::unique_ptr<TerrainFile> file(new TerrainFile);
   for (TerrainFile::Material& material : file->mMaterialMap)
      material.flags = TerrainFile::EmptySquare;
   file->buildGridMap();
   for (U32 level = 0; level < TerrainFile::GridLevels; level++)
      for (U32 i = 0; i < levelWidth(level) * levelWidth(level); i++)
         ASSERT_EQ(file->mGridMap[level][i].flags & 6, QuadSquare::EntirelyEmpty | QuadSquare::PartlyEmpty) << level;
   for (const ChunkInfo& chunk : file->mChunkMap)
      ASSERT_EQ(chunk.emptyMask, 0xFFFF);
}

// Brushes of all sizes anywhere, the block's edges included (the grid wraps): after each, the
// region update leaves the same bounds and chunks as a full build.
TEST_F(TerrainGridTest, RegionUpdatesAgreeWithAFullBuild)
{
   std::unique_ptr<TerrainFile> file = fileFromFixture("plasma");
   std::mt19937 random(52);
   struct Brush
   {
      S32 x0, y0, x1, y1;
   };
   std::vector<Brush> brushes = {{0, 0, 3, 3}, {252, 250, 255, 255}, {255, 0, 255, 0}, {100, 7, 108, 15}};
   for (int i = 0; i < 20; i++)
   {
      const S32 x0 = S32(random() % 256), y0 = S32(random() % 256);
      brushes.push_back({x0, y0, getMin(255, x0 + S32(random() % 12)), getMin(255, y0 + S32(random() % 12))});
   }
   for (const Brush& brush : brushes)
   {
      SCOPED_TRACE(::testing::Message() << brush.x0 << "," << brush.y0 << " .. " << brush.x1 << "," << brush.y1);
      for (S32 y = brush.y0; y <= brush.y1; y++)
         for (S32 x = brush.x0; x <= brush.x1; x++)
            file->mHeightMap[TerrainFile::squareIndex(x, y)] = U16(random() % 20000);
      file->updateGrid(brush.x0, brush.y0, brush.x1, brush.y1);
      expectSameGrid(*file, false);
      if (::testing::Test::HasFatalFailure())
         return;
   }
}

// A region wider than the block is the whole block once over.
TEST_F(TerrainGridTest, ARegionWiderThanTheBlockCoversItOnce)
{
   std::unique_ptr<TerrainFile> file = fileFromFixture("ramp");
   for (U16& h : file->mHeightMap)
      h = U16(h ^ 0x155);
   file->updateGrid(-40, 7, 2000000000, 300);
   file->updateGridMaterials(-40, 7, 2000000000, 300);
   expectSameGrid(*file, false);
}

// Holes made and filled: the empty flags update gives every record the EntirelyEmpty bit and
// every chunk the mask a full build gives.
TEST_F(TerrainGridTest, EmptyFlagUpdatesAgreeWithAFullBuild)
{
   std::unique_ptr<TerrainFile> file = fileFromFixture("ramp");
   for (S32 y = 16; y < 32; y++)
      for (S32 x = 0; x < 16; x++)
         file->mMaterialMap[TerrainFile::squareIndex(x, y)].flags = TerrainFile::EmptySquare;
   file->mMaterialMap[TerrainFile::squareIndex(200, 201)].flags = TerrainFile::EmptySquare;
   file->updateGridEmptyFlags();
   EXPECT_TRUE(file->findSquare(4, 0, 16)->flags & QuadSquare::EntirelyEmpty);
   EXPECT_FALSE(file->findSquare(5, 0, 0)->flags & QuadSquare::EntirelyEmpty);
   TerrainFile* fresh = new TerrainFile;
   std::copy(std::begin(file->mHeightMap), std::end(file->mHeightMap), fresh->mHeightMap);
   std::copy(std::begin(file->mMaterialMap), std::end(file->mMaterialMap), fresh->mMaterialMap);
   fresh->buildGridMap();
   for (U32 level = 0; level < TerrainFile::GridLevels; level++)
      for (U32 i = 0; i < levelWidth(level) * levelWidth(level); i++)
         ASSERT_EQ(file->mGridMap[level][i].flags & QuadSquare::EntirelyEmpty,
                   fresh->mGridMap[level][i].flags & QuadSquare::EntirelyEmpty);
   for (U32 i = 0; i < TerrainFile::ChunksPerSide * TerrainFile::ChunksPerSide; i++)
      ASSERT_EQ(file->mChunkMap[i].emptyMask, fresh->mChunkMap[i].emptyMask);
   delete fresh;
}

// Material bits: a slot is present on a square when its four corner weights sum above zero;
// level 1 holds the bits of its four children.
TEST_F(TerrainGridTest, MaterialBitsFollowTheCornerWeights)
{
   std::unique_ptr<TerrainFile> file(new TerrainFile);
   file->getMaterialAlphaMap(0)[TerrainFile::squareIndex(5, 5)] = 1;
   file->getMaterialAlphaMap(6);
   file->buildGridMap();
   for (const Point2I square : {Point2I(4, 4), Point2I(5, 4), Point2I(4, 5), Point2I(5, 5)})
      EXPECT_EQ(file->findSquare(0, square.x, square.y)->flags & QuadSquare::MaterialBits, 1 << QuadSquare::MaterialShift);
   EXPECT_EQ(file->findSquare(0, 6, 5)->flags & QuadSquare::MaterialBits, 0);
   EXPECT_EQ(file->findSquare(1, 4, 4)->flags & QuadSquare::MaterialBits, 1 << QuadSquare::MaterialShift);
   EXPECT_EQ(file->mFlagMap[2 * TerrainFile::FlagMapWidth + 2], file->findSquare(1, 4, 4)->flags);
}

// Five materials on one square: the one with the smallest corner sum (the lower slot on ties)
// loses its weights at the square's corners, and four stay.
TEST_F(TerrainGridTest, AtMostFourMaterialsStayOnASquare)
{
   std::unique_ptr<TerrainFile> file(new TerrainFile);
   const U8 weights[5] = {90, 30, 200, 30, 120};
   for (U32 m = 0; m < 5; m++)
      for (const Point2I corner : {Point2I(20, 30), Point2I(21, 30), Point2I(20, 31), Point2I(21, 31)})
         file->getMaterialAlphaMap(m)[TerrainFile::squareIndex(corner.x, corner.y)] = weights[m];
   file->buildGridMap();
   file->updateGridMaterials(20, 30, 21, 31);
   const U16 bits = file->findSquare(0, 20, 30)->flags >> QuadSquare::MaterialShift;
   EXPECT_EQ(bits & 0x1F, 0x1F & ~(1 << 1)) << "slot 1 (30, lower than slot 3's 30) goes";
   for (const Point2I corner : {Point2I(20, 30), Point2I(21, 30), Point2I(20, 31), Point2I(21, 31)})
      EXPECT_EQ(file->mMaterialAlphaMap[1][TerrainFile::squareIndex(corner.x, corner.y)], 0);
   EXPECT_EQ(file->mMaterialAlphaMap[3][TerrainFile::squareIndex(20, 30)], 30);
}

// The block's material slots: a name is found without case; a new one takes the first free slot
// with its alpha map zeroed in place (other holders keep the pointer); eight named refuse it.
TEST_F(TerrainTest, MaterialSlotsAreFoundOrTaken)
{
   TerrainBlock* block = makeBlock(useFixture("names_full")); // m0 .. m7
   ASSERT_NE(block, nullptr);
   TerrainFile* file = block->getTerrainFile();
   EXPECT_EQ(block->getMaterialIndex("M5"), 5);
   EXPECT_STREQ(file->mMaterialFileName[5], "m5");
   EXPECT_EQ(block->getMaterialIndex("new"), -1);

   file->mMaterialFileName[3] = nullptr;
   U8* map = file->mMaterialAlphaMap[3];
   ASSERT_NE(map, nullptr);
   EXPECT_EQ(block->getMaterialIndex("Fresh"), 3);
   EXPECT_EQ(file->mMaterialAlphaMap[3], map);
   EXPECT_EQ(std::count(map, map + TerrainFile::SquareCount, 0), S32(TerrainFile::SquareCount));
   EXPECT_EQ(lowerCase(file->mMaterialFileName[3]), "fresh");

   const char* names[2] = {"one", "two"};
   block->setMaterialNames(2, names);
   EXPECT_STREQ(file->mMaterialFileName[1], "two");
   EXPECT_EQ(file->mMaterialFileName[2], nullptr);

   U8 alphas[8];
   block->getMaterialAlphas(Point2I(256 + 7, -1), alphas);
   const U32 index = TerrainFile::squareIndex(7, 255);
   for (U32 m = 0; m < 8; m++)
      EXPECT_EQ(alphas[m], file->mMaterialAlphaMap[m] ? file->mMaterialAlphaMap[m][index] : 0);
}
