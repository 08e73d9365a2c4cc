// TerrainRender: the terrain renderer's process-wide state. Start-up (init) sets its
// preferences and counters and makes the blend bitmap, the 128 x 128 work bitmap that every
// cached terrain texture is blended into before it is uploaded; the texture cache it fills is
// emptied by flushCache (material edits, a device change, a block's removal, game shutdown).
// At shutdown the game deletes the blend bitmap (and clears the pointer) just before the last
// flushCache.
#pragma once

#include "platform/types.h"

class GBitmap;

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
} // namespace TerrainRender
