// The terrain renderer's start-up, its console variables, the blend bitmap and the cache flush.
#include "terrain/terrRender.h"
#include "console/console.h"
#include "math/mMathFn.h"
#include "console/consoleTypes.h"
#include "dgl/gBitmap.h"
#include "terrain/terrFile.h"

namespace TerrainRender
{
GBitmap* gBlendBitmap = nullptr;
TerrainDynamicLight gDynamicLights[MaxDynamicLights];
U32 gDynamicLightCount = 0;
S32 gSquareSize = 8;
Point2F gBlockOffset(0, 0);

namespace
{
/// The renderer's settings and counters, as script sees them.
struct Settings
{
   F32 screenError = 4.0f;      // allowed geometric error in pixels
   F32 farDistance = 500.0f;    // the last frame's far distance
   F32 screenSize = 45.0f;      // kept for scripts
   S32 texDetail = 0;
   bool enableDetails = true;
   bool enableEmbossBumps = true;
   bool dynamicLights = true;
   S32 textureCacheSize = 512;  // most textures in the main cache list
   S32 dynamicTextureCount = 0; // textures blended
   S32 staticTextureCount = 0;  // cache entries drawn
};
Settings sSettings;
} // namespace

void init()
{
   sSettings = Settings();
   deleteBlendBitmap();
   gBlendBitmap = new GBitmap(BlendBitmapSize, BlendBitmapSize, true, GBitmap::RGB5551);
   Con::addVariable("pref::Terrain::screenError", TypeF32, &sSettings.screenError);
   Con::addVariable("farDistance", TypeF32, &sSettings.farDistance);
   Con::addVariable("screenSize", TypeF32, &sSettings.screenSize);
   Con::addVariable("pref::Terrain::texDetail", TypeS32, &sSettings.texDetail);
   Con::addVariable("pref::Terrain::enableDetails", TypeBool, &sSettings.enableDetails);
   Con::addVariable("pref::Terrain::enableEmbossBumps", TypeBool, &sSettings.enableEmbossBumps);
   Con::addVariable("pref::Terrain::dynamicLights", TypeBool, &sSettings.dynamicLights);
   Con::addVariable("pref::Terrain::textureCacheSize", TypeS32, &sSettings.textureCacheSize);
   Con::addVariable("Zr::dynamicTextureCount", TypeS32, &sSettings.dynamicTextureCount);
   Con::addVariable("Zr::staticTextureCount", TypeS32, &sSettings.staticTextureCount);
}

void flushCache()
{
   // The cache holds no texture until the renderer draws terrain.
}

void deleteBlendBitmap()
{
   delete gBlendBitmap;
   gBlendBitmap = nullptr;
}

namespace
{
/// How far v lies outside [low, high]; 0 inside.
F32 outside(F32 v, F32 low, F32 high)
{
   return v < low ? low - v : (v > high ? v - high : 0.0f);
}
} // namespace

U32 testSquareLights(const QuadSquare& square, S32 level, S32 x, S32 y, U32 lightMask)
{
   const F32 side = F32(gSquareSize) * F32(1 << level);
   const F32 x0 = F32(x) * gSquareSize + gBlockOffset.x, y0 = F32(y) * gSquareSize + gBlockOffset.y;
   const F32 z0 = square.minHeight * TerrainFile::HeightUnit, z1 = square.maxHeight * TerrainFile::HeightUnit;
   U32 reached = 0;
   for (U32 i = 0; i < 32 && (lightMask >> i) != 0; i++)
   {
      if (!(lightMask & (1u << i)))
         continue;
      const TerrainDynamicLight& light = gDynamicLights[i];
      const F32 dx = outside(light.position.x, x0, x0 + side);
      const F32 dy = outside(light.position.y, y0, y0 + side);
      const F32 dz = outside(light.position.z, z0, z1);
      if (light.radius > mSqrt(dx * dx + dy * dy + dz * dz))
         reached |= 1u << i;
   }
   return reached;
}
} // namespace TerrainRender
