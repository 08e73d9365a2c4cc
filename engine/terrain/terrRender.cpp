// The terrain renderer's start-up, its console variables, the blend bitmap and the cache flush.
#include "terrain/terrRender.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "dgl/gBitmap.h"

namespace TerrainRender
{
GBitmap* gBlendBitmap = nullptr;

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
} // namespace TerrainRender
