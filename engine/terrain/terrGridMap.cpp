// The grid map of a terrain file: nine levels of bounds, errors, splits and flags, the chunk
// records and the flag map, built in full after a load and brought up to date by the region
// operations after edits.
#include "terrain/terrFile.h"

#include "math/mMathFn.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr U32 MaxDeviance = 65535;
} // namespace

void TerrainFile::buildGridMap()
{
   for (U32 y = 0; y < ChunksPerSide; y++)
      for (U32 x = 0; x < ChunksPerSide; x++)
         buildChunk(x, y);

   // Bounds and empty bits from the base squares up: a record covers what its four children do.
   for (U32 level = 0; level < GridLevels; level++)
   {
      const S32 count = S32(BlockSize >> level), n = 1 << level;
      for (S32 y = 0; y < count; y++)
         for (S32 x = 0; x < count; x++)
         {
            QuadSquare& square = *findSquare(level, x * n, y * n);
            if (level == 0)
            {
               const U16 h[4] = {getHeight(x, y), getHeight(x + 1, y), getHeight(x, y + 1), getHeight(x + 1, y + 1)};
               square.minHeight = getMin(getMin(h[0], h[1]), getMin(h[2], h[3]));
               square.maxHeight = getMax(getMax(h[0], h[1]), getMax(h[2], h[3]));
               square.flags = isEmptySquare(x, y) ? U16(QuadSquare::EntirelyEmpty | QuadSquare::PartlyEmpty) : 0;
               continue;
            }
            square.minHeight = 0xFFFF;
            square.maxHeight = 0;
            square.flags = QuadSquare::EntirelyEmpty;
            for (U32 child = 0; child < 4; child++)
            {
               const QuadSquare& c = *findSquare(level - 1, x * n + (child & 1 ? n / 2 : 0), y * n + (child & 2 ? n / 2 : 0));
               square.minHeight = getMin(square.minHeight, c.minHeight);
               square.maxHeight = getMax(square.maxHeight, c.maxHeight);
               square.flags &= c.flags | ~U16(QuadSquare::EntirelyEmpty);
               square.flags |= c.flags & QuadSquare::PartlyEmpty;
            }
         }
   }
   // Splits and errors from the top down: levels 1 to 3 follow their parent's split.
   for (S32 level = GridLevels - 1; level >= 0; level--)
   {
      const U32 count = BlockSize >> level;
      for (U32 by = 0; by < count; by++)
         for (U32 bx = 0; bx < count; bx++)
            buildGridSquare(U32(level), bx, by);
   }

   QuadSquare* base = mGridMap[0];
   for (S32 y = 0; y < S32(BlockSize); y++)
      for (S32 x = 0; x < S32(BlockSize); x++)
      {
         QuadSquare& square = base[squareIndex(x, y)];
         for (U32 m = 0; m < MaterialGroups; m++)
            if (mMaterialAlphaMap[m] && cornerWeight(m, x, y) > 0)
               square.flags |= U16(1u << (QuadSquare::MaterialShift + m));
      }

   for (S32 y = 0; y < S32(FlagMapWidth); y++)
      for (S32 x = 0; x < S32(FlagMapWidth); x++)
      {
         QuadSquare& parent = mGridMap[1][y * FlagMapWidth + x];
         for (U32 child = 0; child < 4; child++)
            parent.flags |= base[squareIndex(2 * x + (child & 1), 2 * y + (child >> 1))].flags & 0xFFF8;
         mFlagMap[y * FlagMapWidth + x] = parent.flags;
      }
}

void TerrainFile::buildGridSquare(U32 level, U32 bx, U32 by)
{
   if (level == 0)
   {
      // A base square covers only its corners, which lie on both of its triangles: no error,
      // and the checkerboard split.
      QuadSquare& square = *findSquare(0, S32(bx), S32(by));
      square.flags = U16((square.flags & ~QuadSquare::DiagonalSplit) | (((bx ^ by) & 1) == 0 ? QuadSquare::DiagonalSplit : 0));
      square.deviance = 0;
      return;
   }
   const S32 n = 1 << level;
   const S32 x0 = S32(bx) * n, y0 = S32(by) * n;
   // The heights of the corners A (0, 0), B (0, n), C (n, n), D (n, 0). The four triangle planes
   // are kept times n, so that a point's height on them is an exact integer, and the error at a
   // point is |n z - n h| / n, truncated.
   const S32 a = getHeight(x0, y0), b = getHeight(x0, y0 + n), c = getHeight(x0 + n, y0 + n), d = getHeight(x0 + n, y0);
   QuadSquare* parent = level + 1 < GridLevels ? findSquare(level + 1, x0, y0) : nullptr;

   // Each point is measured against the triangle of each split that holds it: A-B-C for k <= l
   // and A-C-D for k >= l, A-B-D for k + l <= n and B-C-D for k + l >= n (both on a diagonal).
   S32 error45 = 0, error135 = 0;
   S32 row[BlockSize + 1];
   for (S32 l = 0; l <= n; l++)
   {
      const U32 rowStart = (U32(y0 + l) & BlockMask) << BlockShift;
      for (S32 k = 0; k <= n; k++)
         row[k] = S32(mHeightMap[rowStart | (U32(x0 + k) & BlockMask)]) * n;
      const S32 abc = a * n + (b - a) * l, acd = a * n + (c - d) * l;
      const S32 abd = a * n + (b - a) * l, bcd = (d - c + b) * n + (c - d) * l;
      for (S32 k = 0; k <= l; k++)
         error45 = getMax(error45, std::abs(abc + (c - b) * k - row[k]));
      for (S32 k = l; k <= n; k++)
         error45 = getMax(error45, std::abs(acd + (d - a) * k - row[k]));
      for (S32 k = 0; k <= n - l; k++)
         error135 = getMax(error135, std::abs(abd + (d - a) * k - row[k]));
      for (S32 k = n - l; k <= n; k++)
         error135 = getMax(error135, std::abs(bcd + (c - b) * k - row[k]));
   }
   const U32 dev45 = getMin(U32(error45 / n), MaxDeviance), dev135 = getMin(U32(error135 / n), MaxDeviance);

   QuadSquare& square = *findSquare(level, x0, y0);
   square.flags &= ~U16(QuadSquare::DiagonalSplit);

   // The checkerboard split where it agrees with the parent on levels 1-3; elsewhere the split
   // with the smaller error.
   bool split = ((bx ^ by) & 1) == 0;
   const bool parentSplit = parent && (parent->flags & QuadSquare::DiagonalSplit);
   if (level >= 4 || split != parentSplit)
      split = dev45 < dev135;
   if (split)
      square.flags |= QuadSquare::DiagonalSplit;
   square.deviance = U16(split ? dev45 : dev135);
   if (parent && parent->deviance < square.deviance)
      parent->deviance = square.deviance;
}

void TerrainFile::buildChunk(U32 chunkX, U32 chunkY)
{
   const S32 x0 = S32(chunkX) << ChunkShift, y0 = S32(chunkY) << ChunkShift;
   auto midError = [this](S32 ax, S32 ay, S32 bx, S32 by, S32 mx, S32 my) {
      const S32 average = (S32(getHeight(ax, ay)) + S32(getHeight(bx, by))) >> 1;
      const S32 e = average - S32(getHeight(mx, my));
      return U16(e < 0 ? -e : e);
   };
   ChunkInfo& chunk = mChunkMap[chunkY * ChunksPerSide + chunkX];

   U16 dev = 0;
   for (S32 i = 0; i <= 4; i += 2)
   {
      dev = getMax(dev, midError(x0, y0 + i, x0 + 2, y0 + i, x0 + 1, y0 + i));
      dev = getMax(dev, midError(x0 + 2, y0 + i, x0 + 4, y0 + i, x0 + 3, y0 + i));
      dev = getMax(dev, midError(x0 + i, y0, x0 + i, y0 + 2, x0 + i, y0 + 1));
      dev = getMax(dev, midError(x0 + i, y0 + 2, x0 + i, y0 + 4, x0 + i, y0 + 3));
   }
   chunk.deviance[0] = dev;

   for (S32 sy = 0; sy <= 2; sy += 2)
      for (S32 sx = 0; sx <= 2; sx += 2)
      {
         const S32 x = x0 + sx, y = y0 + sy;
         dev = getMax(dev, midError(x, y, x + 2, y + 2, x + 1, y + 1));
         dev = getMax(dev, midError(x + 2, y, x, y + 2, x + 1, y + 1));
      }
   chunk.deviance[1] = dev;

   dev = getMax(dev, midError(x0, y0, x0 + 4, y0, x0 + 2, y0));
   dev = getMax(dev, midError(x0, y0 + 4, x0 + 4, y0 + 4, x0 + 2, y0 + 4));
   dev = getMax(dev, midError(x0, y0, x0, y0 + 4, x0, y0 + 2));
   dev = getMax(dev, midError(x0 + 4, y0, x0 + 4, y0 + 4, x0 + 4, y0 + 2));
   chunk.deviance[2] = dev;

   chunk.emptyMask = 0;
   for (S32 r = 0; r < 4; r++)
      for (S32 k = 0; k < 4; k++)
         if (isEmptySquare(x0 + k, y0 + r))
            chunk.emptyMask |= U16(1u << (r * 4 + k));
}

namespace
{
/// A region wider than the block (and its one-square margin) covers it whole: its end is kept
/// within 256 grid points of its start, so no loop below runs longer than one pass.
S32 regionEnd(S32 start, S32 end)
{
   return end - start > S32(TerrainFile::BlockSize) ? start + S32(TerrainFile::BlockSize) : end;
}
} // namespace

void TerrainFile::updateGrid(S32 x0, S32 y0, S32 x1, S32 y1)
{
   x1 = regionEnd(x0, x1);
   y1 = regionEnd(y0, y1);
   // Arithmetic shifts: the chunk before chunk 0 is chunk 63.
   for (S32 cy = (y0 - 1) >> ChunkShift; cy < (y1 + 4) >> ChunkShift; cy++)
      for (S32 cx = (x0 - 1) >> ChunkShift; cx < (x1 + 4) >> ChunkShift; cx++)
         buildChunk(U32(cx) & (ChunksPerSide - 1), U32(cy) & (ChunksPerSide - 1));

   for (S32 y = y0 - 1; y <= y1; y++)
      for (S32 x = x0 - 1; x <= x1; x++)
      {
         QuadSquare& square = *findSquare(0, x, y);
         const U16 h[4] = {getHeight(x, y), getHeight(x + 1, y), getHeight(x, y + 1), getHeight(x + 1, y + 1)};
         square.minHeight = getMin(getMin(h[0], h[1]), getMin(h[2], h[3]));
         square.maxHeight = getMax(getMax(h[0], h[1]), getMax(h[2], h[3]));
      }

   for (U32 level = 1; level < GridLevels; level++)
   {
      const S32 size = 1 << level, half = size >> 1;
      for (S32 y = (y0 - 1) >> level; y < (y1 + size) >> level; y++)
         for (S32 x = (x0 - 1) >> level; x < (x1 + size) >> level; x++)
         {
            QuadSquare& square = *findSquare(level, x * size, y * size);
            U16 minHeight = 0xFFFF, maxHeight = 0;
            for (U32 child = 0; child < 4; child++)
            {
               const QuadSquare& c =
                  *findSquare(level - 1, x * size + (child & 1 ? half : 0), y * size + (child & 2 ? half : 0));
               minHeight = getMin(minHeight, c.minHeight);
               maxHeight = getMax(maxHeight, c.maxHeight);
            }
            square.minHeight = minHeight;
            square.maxHeight = maxHeight;
         }
   }
}

U32 TerrainFile::cornerWeight(U32 m, S32 x, S32 y) const
{
   const U8* map = mMaterialAlphaMap[m];
   return U32(map[squareIndex(x, y)]) + map[squareIndex(x + 1, y)] + map[squareIndex(x, y + 1)] +
          map[squareIndex(x + 1, y + 1)];
}

U32 TerrainFile::computeMaterialBits(S32 x, S32 y)
{
   QuadSquare& square = *findSquare(0, x, y);
   square.flags &= ~U16(QuadSquare::MaterialBits);
   U32 count = 0;
   for (U32 m = 0; m < MaterialGroups; m++)
      if (mMaterialAlphaMap[m] && cornerWeight(m, x, y) > 0)
      {
         square.flags |= U16(1u << (QuadSquare::MaterialShift + m));
         count++;
      }
   return count;
}

void TerrainFile::updateGridMaterials(S32 x0, S32 y0, S32 x1, S32 y1)
{
   x1 = regionEnd(x0, x1);
   y1 = regionEnd(y0, y1);
   for (S32 y = y0 - 1; y <= y1; y++)
      for (S32 x = x0 - 1; x <= x1; x++)
      {
         U32 count = computeMaterialBits(x, y);
         QuadSquare& square = *findSquare(0, x, y);
         // At most four materials on one square: the weakest present one loses its weights at
         // the square's corners (the lowest slot on ties).
         while (count > 4)
         {
            S32 weakest = -1;
            U32 weakestSum = 0;
            for (U32 m = 0; m < MaterialGroups; m++)
            {
               if (!(square.flags & (1u << (QuadSquare::MaterialShift + m))))
                  continue;
               const U32 sum = cornerWeight(m, x, y);
               if (sum > 0 && (weakest < 0 || sum < weakestSum))
               {
                  weakest = S32(m);
                  weakestSum = sum;
               }
            }
            if (weakest < 0)
               break;
            U8* map = mMaterialAlphaMap[weakest];
            map[squareIndex(x, y)] = map[squareIndex(x + 1, y)] = 0;
            map[squareIndex(x, y + 1)] = map[squareIndex(x + 1, y + 1)] = 0;
            square.flags &= ~U16(1u << (QuadSquare::MaterialShift + weakest));
            count--;
         }
      }

   // Bits are only added to level 1 here; a full build clears stale ones.
   for (S32 y = (y0 - 2) >> 1; y <= (y1 + 1) >> 1; y++)
      for (S32 x = (x0 - 2) >> 1; x <= (x1 + 1) >> 1; x++)
      {
         QuadSquare& parent = *findSquare(1, x * 2, y * 2);
         for (U32 child = 0; child < 4; child++)
            parent.flags |= findSquare(0, x * 2 + (child & 1), y * 2 + (child >> 1))->flags & 0xFFF8;
         mFlagMap[((U32(y) & (FlagMapWidth - 1)) * FlagMapWidth) + (U32(x) & (FlagMapWidth - 1))] = parent.flags;
      }
}

void TerrainFile::updateGridEmptyFlags()
{
   for (U32 y = 0; y < ChunksPerSide; y++)
      for (U32 x = 0; x < ChunksPerSide; x++)
      {
         ChunkInfo& chunk = mChunkMap[y * ChunksPerSide + x];
         chunk.emptyMask = 0;
         for (S32 r = 0; r < 4; r++)
            for (S32 k = 0; k < 4; k++)
               if (isEmptySquare(S32(x << ChunkShift) + k, S32(y << ChunkShift) + r))
                  chunk.emptyMask |= U16(1u << (r * 4 + k));
      }

   // A record is entirely empty when its four children are (a base square when it is a hole);
   // PartlyEmpty stays as it was.
   for (U32 level = 0; level < GridLevels; level++)
   {
      const S32 count = S32(BlockSize >> level), n = 1 << level;
      for (S32 y = 0; y < count; y++)
         for (S32 x = 0; x < count; x++)
         {
            bool allEmpty = true;
            if (level == 0)
               allEmpty = isEmptySquare(x, y);
            else
               for (U32 child = 0; child < 4 && allEmpty; child++)
                  allEmpty = findSquare(level - 1, x * n + (child & 1 ? n / 2 : 0), y * n + (child & 2 ? n / 2 : 0))->flags &
                             QuadSquare::EntirelyEmpty;
            QuadSquare& square = *findSquare(level, x * n, y * n);
            if (allEmpty)
               square.flags |= QuadSquare::EntirelyEmpty;
            else
               square.flags &= ~U16(QuadSquare::EntirelyEmpty);
         }
   }
   for (U32 i = 0; i < FlagMapWidth * FlagMapWidth; i++)
      mFlagMap[i] = mGridMap[1][i].flags;
}
