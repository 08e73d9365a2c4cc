#include "terrain/terrData.h"

#include "math/mMathFn.h"
#include "sceneGraph/sceneState.h"

namespace
{
const U32 TerrainObjectType = 4;
/// Fraction of a square the ray test steps by before refining a crossing.
const F32 RayStepSquares = 0.25f;
} // namespace

TerrainBlock::TerrainBlock() : mLightMap(LightMapSize, LightMapSize, false, GBitmap::RGB5551)
{
   mTypeMask |= TerrainObjectType;
   mHeights.setSize(BlockSize * BlockSize);
   for (U16& h : mHeights)
      h = 0;
   resetBox();
}

void TerrainBlock::setHeights(const U16* heights)
{
   mMinHeight = 0xFFFF;
   mMaxHeight = 0;
   for (U32 i = 0; i < BlockSize * BlockSize; i++)
   {
      mHeights[i] = heights[i];
      mMinHeight = getMin(mMinHeight, heights[i]);
      mMaxHeight = getMax(mMaxHeight, heights[i]);
   }
   resetBox();
}

void TerrainBlock::resetBox()
{
   const F32 side = F32(mSquareSize * BlockSize);
   mObjectBox.set(Point3F(0, 0, mMinHeight / 32.0f), Point3F(side, side, mMaxHeight / 32.0f));
   resetWorldBox();
}

F32 TerrainBlock::gridHeight(S32 x, S32 y) const
{
   return mHeights[(y & (BlockSize - 1)) * BlockSize + (x & (BlockSize - 1))] / 32.0f;
}

bool TerrainBlock::getHeight(const Point2F& pos, F32* height) const
{
   const F32 gx = pos.x / mSquareSize, gy = pos.y / mSquareSize;
   const S32 x = S32(mFloor(gx)), y = S32(mFloor(gy));
   const F32 fx = gx - x, fy = gy - y;
   const F32 bottom = gridHeight(x, y) + (gridHeight(x + 1, y) - gridHeight(x, y)) * fx;
   const F32 top = gridHeight(x, y + 1) + (gridHeight(x + 1, y + 1) - gridHeight(x, y + 1)) * fx;
   *height = bottom + (top - bottom) * fy;
   return true;
}

bool TerrainBlock::castRay(const Point3F& start, const Point3F& end, RayInfo* info)
{
   // March along the segment and refine the first step that goes below the ground.
   const Point3F delta = end - start;
   const F32 length2D = mSqrt(delta.x * delta.x + delta.y * delta.y);
   const U32 steps = getMax(1u, U32(mCeil(length2D / (mSquareSize * RayStepSquares))));
   auto above = [&](F32 t) {
      const Point3F p = start + delta * t;
      F32 h;
      getHeight(Point2F(p.x, p.y), &h);
      return p.z - h;
   };
   F32 prevT = 0.0f, prevA = above(0.0f);
   if (prevA < 0.0f)
      return false;
   for (U32 i = 1; i <= steps; i++)
   {
      const F32 t = F32(i) / steps;
      const F32 a = above(t);
      if (a < 0.0f)
      {
         F32 lo = prevT, hi = t;
         for (U32 k = 0; k < 20; k++)
         {
            const F32 mid = (lo + hi) * 0.5f;
            (above(mid) < 0.0f ? hi : lo) = mid;
         }
         info->t = lo;
         const Point3F p = start + delta * lo;
         F32 h0, hx, hy;
         getHeight(Point2F(p.x, p.y), &h0);
         getHeight(Point2F(p.x + 0.1f, p.y), &hx);
         getHeight(Point2F(p.x, p.y + 0.1f), &hy);
         Point3F normal(-(hx - h0) / 0.1f, -(hy - h0) / 0.1f, 1.0f);
         normal.normalize();
         info->normal = normal;
         info->object = this;
         return true;
      }
      prevT = t;
      prevA = a;
   }
   return false;
}

bool TerrainBlock::collideBox(const Point3F& start, const Point3F& end, RayInfo* info)
{
   return castRay(start, end, info);
}

bool TerrainBlock::submitRenderImage(SceneState* state, U32 key, U32, bool)
{
   if (mLastRenderState == state && mLastTraversalKey == key)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = key;
   if (!state->isTerrainOverridden() && !state->isObjectRendered(this))
      return false;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->sortType = SceneRenderImage::SortTerrain;
   state->insertRenderImage(image);
   return false;
}
