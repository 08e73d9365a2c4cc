// The grid map of a terrain file: nine levels of bounds, errors, splits and flags, the chunk
// records and the flag map, built in full after a load and brought up to date by the region
// operations after edits.
#include "terrain/terrFile.h"

#include "math/mMathFn.h"

#include <cstring>

namespace
{
constexpr U32 MaxDeviance = 65535;

/// |z - h| truncated, at most 65,535, where z is the height of the plane through the three
/// corners (in a square of side n) at grid offset (k, l).
struct CornerPlanes
{
   F64 a, b, c, d; // heights of A (0, 0), B (0, n), C (n, n), D (n, 0)
   F64 n;

   static U32 deviance(F64 z, F64 h)
   {
      const F64 e = z > h ? z - h : h - z;
      return e > F64(MaxDeviance) ? MaxDeviance : U32(e);
   }
   U32 abc(F64 k, F64 l, F64 h) const { return deviance(a + (c - b) * k / n + (b - a) * l / n, h); }
   U32 acd(F64 k, F64 l, F64 h) const { return deviance(a + (d - a) * k / n + (c - d) * l / n, h); }
   U32 abd(F64 k, F64 l, F64 h) const { return deviance(a + (d - a) * k / n + (b - a) * l / n, h); }
   U32 bcd(F64 k, F64 l, F64 h) const { return deviance(d - c + b + (c - b) * k / n + (c - d) * l / n, h); }
};
} // namespace

void TerrainFile::buildGridMap()
{
   for (U32 y = 0; y < ChunksPerSide; y++)
      for (U32 x = 0; x < ChunksPerSide; x++)
         buildChunk(x, y);

   for (S32 level = GridLevels - 1; level >= 0; level--)
   {
      const U32 count = BlockSize >> level;
      for (U32 bx = 0; bx < count; bx++)
         for (U32 by = 0; by < count; by++)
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
   const S32 n = 1 << level;
   const S32 x0 = S32(bx) * n, y0 = S32(by) * n;
   CornerPlanes planes;
   planes.a = getHeight(x0, y0);
   planes.b = getHeight(x0, y0 + n);
   planes.c = getHeight(x0 + n, y0 + n);
   planes.d = getHeight(x0 + n, y0);
   planes.n = n;

   QuadSquare* parent = level + 1 < GridLevels ? findSquare(level + 1, x0, y0) : nullptr;

   U16 minHeight = 0xFFFF, maxHeight = 0;
   bool someEmpty = false, allEmpty = true;
   U32 dev45 = 0, dev135 = 0;
   for (S32 k = 0; k <= n; k++)
      for (S32 l = 0; l <= n; l++)
      {
         const U16 h = getHeight(x0 + k, y0 + l);
         minHeight = getMin(minHeight, h);
         maxHeight = getMax(maxHeight, h);
         if (k < n && l < n)
         {
            if (isEmptySquare(x0 + k, y0 + l))
               someEmpty = true;
            else
               allEmpty = false;
         }
         const F64 fk = k, fl = l, fh = h;
         dev45 = getMax(dev45, k < l   ? planes.abc(fk, fl, fh)
                               : k > l ? planes.acd(fk, fl, fh)
                                       : getMax(planes.abc(fk, fl, fh), planes.acd(fk, fl, fh)));
         dev135 = getMax(dev135, k + l < n   ? planes.abd(fk, fl, fh)
                                 : k + l > n ? planes.bcd(fk, fl, fh)
                                             : getMax(planes.abd(fk, fl, fh), planes.bcd(fk, fl, fh)));
      }

   QuadSquare& square = *findSquare(level, x0, y0);
   square.minHeight = minHeight;
   square.maxHeight = maxHeight;
   square.flags = U16((allEmpty ? QuadSquare::EntirelyEmpty : 0) | (someEmpty ? QuadSquare::PartlyEmpty : 0));

   // The checkerboard split, kept at level 0 and where it agrees with the parent on levels 1-3;
   // elsewhere the split with the smaller error.
   bool split = ((bx ^ by) & 1) == 0;
   const bool parentSplit = parent && (parent->flags & QuadSquare::DiagonalSplit);
   if (level >= 4 || (level > 0 && split != parentSplit))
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

void TerrainFile::updateGrid(S32 x0, S32 y0, S32 x1, S32 y1)
{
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
            QuadSquare& square = *findSquare(level, x << level, y << level);
            U16 minHeight = 0xFFFF, maxHeight = 0;
            for (U32 child = 0; child < 4; child++)
            {
               const QuadSquare& c =
                  *findSquare(level - 1, (x << level) + (child & 1 ? half : 0), (y << level) + (child & 2 ? half : 0));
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
         QuadSquare& parent = *findSquare(1, x << 1, y << 1);
         for (U32 child = 0; child < 4; child++)
            parent.flags |= findSquare(0, (x << 1) + (child & 1), (y << 1) + (child >> 1))->flags & 0xFFF8;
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

   for (S32 level = GridLevels - 1; level >= 0; level--)
   {
      const S32 count = BlockSize >> level, n = 1 << level;
      for (S32 by = 0; by < count; by++)
         for (S32 bx = 0; bx < count; bx++)
         {
            bool allEmpty = true;
            for (S32 l = 0; allEmpty && l < n; l++)
               for (S32 k = 0; allEmpty && k < n; k++)
                  allEmpty = isEmptySquare(bx * n + k, by * n + l);
            QuadSquare& square = *findSquare(U32(level), bx * n, by * n);
            if (allEmpty)
               square.flags |= QuadSquare::EntirelyEmpty;
            else
               square.flags &= ~U16(QuadSquare::EntirelyEmpty);
         }
   }
   for (U32 i = 0; i < FlagMapWidth * FlagMapWidth; i++)
      mFlagMap[i] = mGridMap[1][i].flags;
}
