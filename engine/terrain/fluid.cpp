// Fluid: placement on the square grid, the liquid masks and the point test.
#include "terrain/fluid.h"
#include "console/simManager.h"
#include "math/mMathFn.h"
#include <cstring>

Vector<Fluid::Vertex> Fluid::smVertices;
Vector<U16> Fluid::smIndices;
U32 Fluid::smVertexCount = 0;
U32 Fluid::smIndexCount = 0;
U32 Fluid::smBlockStart = 0;
U32 Fluid::smFlushCount = 0;
F32 Fluid::smEyeDepth = 0.0f;
F32 Fluid::smEyeWaveHeight = 0.0f;
U32 Fluid::smFluidCount = 0;

namespace
{
/// Byte offsets of the quad-tree levels in both masks.
const U32 LevelOffset[Fluid::QuadLevels] = {0, 1, 2, 4, 12, 44};

/// The integer part of a float after + 0.5, saturating; what the grid snapping rounds with.
S32 roundHalfUp(F32 value)
{
   return mF32ToS32(value + 0.5f);
}

/// Bits needed to hold the value (0 for 0).
S32 bitsToHold(U32 value)
{
   S32 bits = 0;
   while (value >> bits)
      bits++;
   return bits;
}

/// A size in squares made a whole number of blocks: 4-square blocks, or 8-square blocks up to
/// the 256 squares of a tile.
S32 snapSquares(S32 squares, bool smallBlocks)
{
   if (smallBlocks)
      return squares <= 0 ? 4 : (squares + 3) & ~3;
   if (squares <= 0)
      return 8;
   // Past 248 squares the next whole block is a whole tile (tested first: a saturated count
   // has no room for the rounding).
   return squares > 248 ? 256 : (squares + 7) & ~7;
}
} // namespace

Fluid::Fluid()
{
   mBaseTime = F32(Sim::getCurrentTime()) / 1000.0f;
   for (PlaneF& plane : mClipPlanes)
      plane.set(0.0f, 0.0f, 0.0f, 1.0f);
   smFluidCount++;
   buildMasks();
}

Fluid::~Fluid()
{
   // The last fluid gives the shared mesh back.
   if (--smFluidCount == 0)
   {
      smVertices = Vector<Vertex>();
      smIndices = Vector<U16>();
      smVertexCount = smIndexCount = smBlockStart = 0;
   }
}

void Fluid::setInfo(F32& x, F32& y, F32& width, F32& height, const Settings& settings)
{
   mSurfaceZ = settings.surfaceHeight;
   mWaveMagnitude = settings.waveMagnitude;
   mWaveAmplitude = settings.waveMagnitude / 4.0f;
   // NaN opacity or intensity counts as 0.
   mOpacity = settings.surfaceOpacity > 0.0f ? getMin(settings.surfaceOpacity, 1.0f) : 0.0f;
   mEnvIntensity = settings.envMapIntensity > 0.0f ? getMin(settings.envMapIntensity, 1.0f) : 0.0f;
   mRemoveWetEdges = settings.removeWetEdges;
   mDepthMask = settings.depthMask;
   mTessSurface = settings.tessSurface;
   mTessShore = settings.tessShore;
   mSurfaceParallax = settings.surfaceParallax;
   mFlowAngle = settings.flowAngle;
   mFlowRate = settings.flowRate;
   mDistortGridScale = settings.distortGridScale;
   mDistortMagnitude = settings.distortMagnitude;
   mDistortTime = settings.distortTime;
   mSpecularColor = settings.specularColor;
   mSpecularPower = settings.specularPower;
   mTile = settings.tile;
   mTerrainWorldSize = settings.terrainWorldSize;
   mSquareSize = settings.squareSize > 0 ? settings.squareSize : 8;
   mSquareBits = bitsToHold(mSquareSize - 1);
   mDriftX = mDriftY = 0.0f;

   const F32 square = F32(mSquareSize);
   mSquareX = getMax(roundHalfUp(x / square), 0);
   mSquareY = getMax(roundHalfUp(y / square), 0);
   S32 squaresX = roundHalfUp(width / square);
   S32 squaresY = roundHalfUp(height / square);
   mSmallBlocks = squaresX <= 128 && squaresY <= 128;
   mSquaresX = snapSquares(squaresX, mSmallBlocks);
   mSquaresY = snapSquares(squaresY, mSmallBlocks);
   const S32 blockSquares = mSmallBlocks ? 4 : 8;
   // Small blocks of a size past 128 squares cannot arise: 128 / 4 is the most blocks.
   mBlocksX = mSquaresX / blockSquares;
   mBlocksY = mSquaresY / blockSquares;

   const F32 step = mSmallBlocks ? square : 2.0f * square;
   for (U32 i = 0; i < 5; i++)
      mStep[i] = F32(i) * step;

   mInvWidth = 1.0f / (F32(mSquaresX) * square);
   mInvHeight = 1.0f / (F32(mSquaresY) * square);

   x = F32(mSquareX) * square;
   y = F32(mSquareY) * square;
   width = F32(mSquaresX) * square;
   height = F32(mSquaresY) * square;
   buildMasks();
}

void Fluid::setTerrainData(const U16* heights)
{
   mTerrainHeights = heights;
   buildMasks();
}

void Fluid::setTextures(const TextureHandle textures[TextureCount])
{
   for (U32 i = 0; i < TextureCount; i++)
      mTextures[i] = textures[i];
}

void Fluid::setFrustumPlanes(const PlaneF planes[6])
{
   const F32 push = mWaveMagnitude * 0.5f;
   for (U32 i = 0; i < 6; i++)
   {
      mClipPlanes[i] = planes[i];
      if (i < 5)
         mClipPlanes[i].d += push;
   }
}

void Fluid::setFog(const ColorF& color, F32 distance)
{
   mFogColor = ColorF(color.red, color.green, color.blue, 1.0f);
   mFogDistance = distance;
}

bool Fluid::toggleWireFrame()
{
   mWireFrame = !mWireFrame;
   return mWireFrame;
}

// ---- Masks ----------------------------------------------------------------------------------------

void Fluid::setMaskBit(U8* mask, U32 level, U32 x, U32 y)
{
   const U32 bit = x + (y << level);
   mask[LevelOffset[level] + (bit >> 3)] |= U8(1 << (bit & 7));
}

bool Fluid::getMaskBit(const U8* mask, U32 level, U32 x, U32 y)
{
   const U32 bit = x + (y << level);
   return (mask[LevelOffset[level] + (bit >> 3)] >> (bit & 7)) & 1;
}

bool Fluid::isEmpty(U32 level, U32 x, U32 y) const
{
   return getMaskBit(mEmptyMask, level, x, y);
}

bool Fluid::isFull(U32 level, U32 x, U32 y) const
{
   return level == QuadLevels - 1 ? !getMaskBit(mEmptyMask, level, x, y) : getMaskBit(mFullMask, level, x, y);
}

bool Fluid::isBlockWet(S32 x, S32 y) const
{
   return x >= 0 && y >= 0 && x < MaxBlocks && y < MaxBlocks && !getMaskBit(mEmptyMask, QuadLevels - 1, U32(x), U32(y));
}

void Fluid::buildMasks()
{
   const S32 columns = mSquaresX + 1;
   const S32 rows = mSquaresY + 1;
   Vector<U8> wet;
   wet.setSize(U32(columns * rows));
   for (U8& point : wet)
      point = 1;

   if (mTerrainHeights)
   {
      // Grid points below the wave crests are wet; the threshold is taken as a 16-bit height.
      const F32 level = (mWaveMagnitude * 0.5f + mSurfaceZ) * 32.0f;
      const U16 threshold = level > 0.0f ? U16(getMin(level, 65535.0f)) : 0;
      for (S32 i = 0; i < rows; i++)
         for (S32 j = 0; j < columns; j++)
         {
            // Unsigned: a start square far out wraps into the tile rather than overflowing.
            const U32 square = (((U32(mSquareY) + U32(i)) & 255) << 8) + ((U32(mSquareX) + U32(j)) & 255);
            wet[U32(i * columns + j)] = mTerrainHeights[square] < threshold;
         }
      if (mRemoveWetEdges)
         removeWetEdgeRegions(wet, columns, rows);
   }

   // Level 5: every block starts dry; one wet grid point makes it liquid.
   std::memset(mEmptyMask, 0xFF, sizeof(mEmptyMask));
   std::memset(mFullMask, 0, sizeof(mFullMask));
   const S32 blockSquares = mSmallBlocks ? 4 : 8;
   bool liquid[MaxBlocks][MaxBlocks] = {};
   for (S32 by = 0; by < mBlocksY; by++)
      for (S32 bx = 0; bx < mBlocksX; bx++)
      {
         for (S32 i = 0; i <= blockSquares && !liquid[by][bx]; i++)
            for (S32 j = 0; j <= blockSquares; j++)
               if (wet[U32((by * blockSquares + i) * columns + bx * blockSquares + j)])
               {
                  liquid[by][bx] = true;
                  break;
               }
      }

   // Every level from the blocks below it.
   for (U32 level = 0; level < QuadLevels; level++)
   {
      const U32 cells = 1u << level;
      const U32 span = MaxBlocks >> level;
      for (U32 cy = 0; cy < cells; cy++)
         for (U32 cx = 0; cx < cells; cx++)
         {
            bool any = false, all = true;
            for (U32 y = cy * span; y < (cy + 1) * span; y++)
               for (U32 x = cx * span; x < (cx + 1) * span; x++)
               {
                  any = any || liquid[y][x];
                  all = all && liquid[y][x];
               }
            const U32 bit = cx + (cy << level);
            if (any)
               mEmptyMask[LevelOffset[level] + (bit >> 3)] &= U8(~(1 << (bit & 7)));
            if (all && level < QuadLevels - 1)
               setMaskBit(mFullMask, level, cx, cy);
         }
   }
}

void Fluid::removeWetEdgeRegions(Vector<U8>& wet, S32 columns, S32 rows) const
{
   // A scan-line fill from every wet border point, with a stack of spans to look at that grows
   // as it needs: each entry is a row and a column inside a wet run yet to be cleared.
   struct Seed
   {
      S32 x, y;
   };
   Vector<Seed> stack;
   const auto isWet = [&](S32 x, S32 y) { return wet[U32(y * columns + x)] != 0; };
   const auto fill = [&](S32 startX, S32 startY) {
      if (!isWet(startX, startY))
         return;
      stack.push_back(Seed{startX, startY});
      while (!stack.empty())
      {
         const Seed seed = stack.last();
         stack.pop_back();
         if (!isWet(seed.x, seed.y))
            continue;
         S32 left = seed.x, right = seed.x;
         while (left > 0 && isWet(left - 1, seed.y))
            left--;
         while (right < columns - 1 && isWet(right + 1, seed.y))
            right++;
         for (S32 x = left; x <= right; x++)
            wet[U32(seed.y * columns + x)] = 0;
         // One seed per wet run in the rows above and below the cleared run.
         for (const S32 row : {seed.y - 1, seed.y + 1})
         {
            if (row < 0 || row >= rows)
               continue;
            bool inRun = false;
            for (S32 x = left; x <= right; x++)
            {
               const bool here = isWet(x, row);
               if (here && !inRun)
                  stack.push_back(Seed{x, row});
               inRun = here;
            }
         }
      }
   };
   for (S32 x = 0; x < columns; x++)
   {
      fill(x, 0);
      fill(x, rows - 1);
   }
   for (S32 y = 0; y < rows; y++)
   {
      fill(0, y);
      fill(columns - 1, y);
   }
}

bool Fluid::isFluidAtXY(F32 x, F32 y) const
{
   // Eighths of a square from the start square; 64-bit, so that a point far out cannot
   // overflow, and masked as two's complement, so that negative cells wrap into the tile too.
   const F32 eighths = 8.0f / F32(mSquareSize);
   const S64 cx = S64(mF32ToS32(x * eighths)) - 8 * S64(mSquareX);
   const S64 cy = S64(mF32ToS32(y * eighths)) - 8 * S64(mSquareY);
   if (!mTile && (cx < 0 || cx >= TileEighths || cy < 0 || cy >= TileEighths))
      return false;
   const U32 shift = mSmallBlocks ? 5 : 6;
   const U32 cellX = U32(cx & (TileEighths - 1)) >> shift;
   const U32 cellY = U32(cy & (TileEighths - 1)) >> shift;
   if (cellX >= MaxBlocks || cellY >= MaxBlocks)
      return false;
   return isFull(QuadLevels - 1, cellX, cellY);
}

F32 Fluid::distanceFade(F32 distance)
{
   if (distance < 75.0f)
      return 1.0f;
   if (distance > 150.0f)
      return 0.0f;
   return (150.0f - distance) / 75.0f;
}
