// TerrainRender: the terrain renderer's process-wide state. Start-up (init) sets its
// preferences and counters and makes the blend bitmap, the 128 x 128 work bitmap that every
// cached terrain texture is blended into before it is uploaded; the texture cache it fills is
// emptied by flushCache (material edits, a device change, a block's removal, game shutdown).
// At shutdown the game deletes the blend bitmap (and clears the pointer) just before the last
// flushCache.
#pragma once

#include "math/mPoint.h"
#include "platform/types.h"

class GBitmap;
struct QuadSquare;

namespace TerrainRender
{
enum
{
   BlendBitmapSize = 128, ///< texels per side of the work bitmap
};

/// The work bitmap: RGB5551 with its full mip chain, made by init; null before and after.
extern GBitmap* gBlendBitmap;

/// Sets the renderer's defaults, empties the texture cache, makes the blend bitmap and binds
/// the renderer's console variables.
void init();
/// Empties the texture cache.
void flushCache();
/// Deletes the blend bitmap and clears its pointer.
void deleteBlendBitmap();

/// A point light as the renderer keeps it for the block being drawn.
struct TerrainDynamicLight
{
   Point3F position; ///< block space
   F32 radius;
   F32 radiusSquared;
   F32 red, green, blue;
};
enum
{
   MaxDynamicLights = 64, ///< room in the frame's array; a block asks for at most 31
};

// What the frame knows of the block being drawn, set for each block and each of its tiles.
extern TerrainDynamicLight gDynamicLights[MaxDynamicLights];
extern U32 gDynamicLightCount;
extern S32 gSquareSize;
extern Point2F gBlockOffset; ///< the tile's offset, world units

/// The lights of the mask (bit i for light i of the frame's array) whose sphere reaches the box
/// of the grid square of the level at square (x, y): x * squareSize + the tile's offset to that
/// plus squareSize * 2^level on x and y, and the square's height range on z.
U32 testSquareLights(const QuadSquare& square, S32 level, S32 x, S32 y, U32 lightMask);
} // namespace TerrainRender
