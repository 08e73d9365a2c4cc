// TerrainBlock: the ground of the world, a square grid of heights seen by the scene. What the
// scene reads of it: the height at a point and a ray test (both in the block's object space),
// the light map (512 x 512 texels, two per grid square, 5-bit channels), the square size, and
// the lowest and highest heights of the grid, which bound the fog texture. Heights are 16-bit
// in units of 1/32. The terrain queues itself with the terrain sort type and skips its
// visibility test when the state says the terrain must be drawn.
#pragma once

#include "dgl/gBitmap.h"
#include "sim/sceneObject.h"

class TerrainBlock : public SceneObject
{
   typedef SceneObject Parent;

public:
   enum
   {
      BlockSize = 256,    ///< grid squares per side; the grid wraps
      LightMapSize = 512, ///< texels per side
   };

   TerrainBlock();

   /// Every grid height at once (BlockSize x BlockSize, row-major, units of 1/32).
   void setHeights(const U16* heights);
   void setSquareSize(S32 size) { mSquareSize = size; resetBox(); }
   S32 getSquareSize() const { return mSquareSize; }
   U16 getMinHeight() const { return mMinHeight; }
   U16 getMaxHeight() const { return mMaxHeight; }
   GBitmap* getLightMap() { return &mLightMap; }

   /// The height at an object-space x, y (the grid wraps), interpolated across the square.
   bool getHeight(const Point2F& pos, F32* height) const;

   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info) override;
   bool collideBox(const Point3F& start, const Point3F& end, RayInfo* info) override;
   bool submitRenderImage(SceneState* state, U32 key, U32 startZone, bool modifyBaseState) override;

private:
   F32 gridHeight(S32 x, S32 y) const;
   void resetBox();

   Vector<U16> mHeights;
   S32 mSquareSize = 8;
   U16 mMinHeight = 0;
   U16 mMaxHeight = 0;
   GBitmap mLightMap;
};
