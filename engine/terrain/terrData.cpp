/*
 * Runs the life of a height-field terrain block: adding it on server and client, drawing it,
 * answering height, normal and material queries, editing it and sending it over the network.
 * Heights, materials and empty flags live in a TerrainFile resource, while the block holds what is
 * derived from them, such as the blender, the texture cache and the light maps. packUpdate sends
 * the file's checksum and the settings, unpackUpdate stores them on the client, and onAdd then
 * loads the file, compares the checksum and applies the empty-square runs. setHeight and
 * setMaterialAlphas change only the raw maps; the updateGrid calls bring the derived data up to
 * date.
 */
#include "terrain/terrData.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "dgl/dgl.h"
#include "dgl/materialPropertyMap.h"
#include "lightingSystem/lightManager.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "terrain/terrBlender.h"
#include "terrain/terrRender.h"

#include <cmath>
#include <cstring>

IMPLEMENT_CO_NETOBJECT(TerrainBlock);

namespace
{
/// The object box of a block: every query of the container reports it.
const F32 GlobalExtent = 1e10f;
const char* const LightFalloffTextureName = "QMV/data/lighting/lightFalloffMono";
const char* const InvalidPacket = "Invalid packet TerrainBlock::unpackUpdate()";

// Both forms occur: the constructor interns an empty string, and setMaterialNames clears a slot
// with null.
bool isEmptyName(StringTableEntry name)
{
   return !name || !name[0];
}

/// Every run lies inside the block.
bool validRuns(const Vector<S32>& runs)
{
   // A run packs its first square in the low 16 bits and its length in the high 16: 0x00030010 is
   // 3 squares from index 16, and 16 + 3 is compared with the count. The cast to U32 comes before
   // the shift because a length of 0x8000 or more makes the S32 negative, and a signed shift would
   // drag the sign along.
   for (const S32 run : runs)
      if ((U32(run) & 0xFFFF) + (U32(run) >> 16) > TerrainFile::SquareCount)
         return false;
   return true;
}
} // namespace

TerrainBlock::TerrainBlock()
{
   // The type bits decide which container and scene queries find the block. ScopeAlways keeps it
   // ghosted to each client wherever the player is, which suits an object without real bounds.
   mTypeMask |= StaticObjectType | TerrainObjectType | StaticRenderedObjectType | StaticOccluderType;
   mNetFlags |= Ghostable | ScopeAlways;
   mDetailTextureName = mTerrFileName = mBumpTextureName = StringTable->insert("");
   // -1 means that a material slot has no entry in the property map; findMaterialProperties fills
   // in the real indices.
   for (S32& index : mMaterialPropertyIndex)
      index = -1;
}

TerrainBlock::~TerrainBlock()
{
   // The light maps and the texture cache are released here and not in onRemove, so they outlast a
   // removal from the simulation. The blender is usually gone by now, and deleting the null
   // pointer does nothing.
   mConvexList.nukeList();
   delete mLightMap;
   delete mLightMap2;
   delete mBlender;
   TerrainRender::deleteCache(mTextureCache);
}

void TerrainBlock::registerFields()
{
   // The parent has to register first, because removeField below takes away a field that the
   // parent added.
   Parent::registerFields();
   // The block's place follows from its square size alone.
   removeField("position");

   addGroup("Media");
   addField("detailTexture", TypeFilename, Offset(mDetailTextureName, TerrainBlock));
   // The name is fixed once the block is added: onAdd loads the file from it, and nothing reloads
   // it for a later change.
   addProtectedField("terrainFile", TypeFilename, Offset(mTerrFileName, TerrainBlock),
                     [](ConsoleObject* object, const char* data) { return setOnlyBeforeAdd(object, "terrainFile", data); });
   addField("bumpTexture", TypeFilename, Offset(mBumpTextureName, TerrainBlock));
   endGroup("Media");

   addGroup("Misc");
   addProtectedField("squareSize", TypeS32, Offset(mSquareSize, TerrainBlock), &setSquareSizeField);
   addField("emptySquares", TypeS32Vector, Offset(mEmptySquareRuns, TerrainBlock));
   addField("bumpScale", TypeF32, Offset(mBumpScale, TerrainBlock));
   addField("bumpOffset", TypeF32, Offset(mBumpOffset, TerrainBlock));
   addField("zeroBumpScale", TypeS32, Offset(mZeroBumpScale, TerrainBlock));
   addField("tile", TypeBool, Offset(mTile, TerrainBlock));
   endGroup("Misc");

   addGroup("ZPH");
   addField("ignoreZodiacs", TypeBool, Offset(mIgnoreZodiacs, TerrainBlock));
   endGroup("ZPH");
}

// Guards writes to the squareSize field: true lets the console store the value, false keeps the
// old one.
bool TerrainBlock::setSquareSizeField(ConsoleObject* object, const char* data)
{
   // Before the block is added any value is taken, and onAdd refuses a bad one.
   TerrainBlock* block = static_cast<TerrainBlock*>(object);
   const S32 size = Platform::atoi(data);
   if (!block->isProperlyAdded() || isValidSquareSize(size))
      return true;
   Con::errorf("TerrainBlock: squareSize %d is outside 1 to %d; it stays %d", size, S32(MaxSquareSize), block->mSquareSize);
   return false;
}

// ---- Adding and removing -------------------------------------------------------------------------

bool TerrainBlock::onAdd()
{
   // Size and runs are tested before the parent's onAdd, so a refusal here leaves nothing
   // registered that would need undoing.
   if (!isValidSquareSize(mSquareSize))
   {
      Con::errorf("TerrainBlock::onAdd: squareSize %d is outside 1 to %d", mSquareSize, S32(MaxSquareSize));
      return false;
   }
   if (!validRuns(mEmptySquareRuns))
   {
      Con::errorf("TerrainBlock::unpackEmpties: invalid entry.");
      return false;
   }
   if (!Parent::onAdd())
      return false;

   // With a square size of 8 the block's origin lands at (-1024, -1024, 0). Queries that take
   // block coordinates need this position subtracted from a world point, as getTerrainHeight does.
   setPosition(Point3F(-128.0f * mSquareSize, -128.0f * mSquareSize, 0.0f));

   ResourceObject* entry = ResourceManager ? ResourceManager->load(mTerrFileName, true) : nullptr;
   // A resource that loads but holds another type is treated like a missing file. It is unlocked
   // by hand because no ResourceHandle is built from it that could give it back.
   if (entry && !dynamic_cast<TerrainFile*>(entry->instance))
   {
      ResourceManager->unlock(entry);
      entry = nullptr;
   }
   if (!entry)
   {
      if (isClientObject())
         NetConnection::setLastError("You are missing a file needed to play this mission: %s", mTerrFileName);
      Con::errorf("TerrainBlock::onAdd: unable to load terrain file %s", mTerrFileName);
      return false;
   }
   const ResourceHandle<TerrainFile> file(entry);
   // The file must be in place before findMaterialProperties, which reads its material names
   // without testing for null.
   setFile(file);
   findMaterialProperties();

   // Global bounds: every container query and the scene's traversal see the block.
   Container* container = mContainer;
   // The block leaves the container before its extent changes and returns with the new one, so the
   // container never holds it under outdated bounds. A block that is in no container skips both
   // steps.
   if (container)
      container->removeObject(this);
   mGlobalExtent = true;
   mObjectBox.set(Point3F(-GlobalExtent, -GlobalExtent, -GlobalExtent), Point3F(GlobalExtent, GlobalExtent, GlobalExtent));
   if (container)
      container->addObject(this);
   resetWorldBox();
   setRenderTransform(mObjectToWorld);

   if (isClientObject())
   {
      if (!onAddClient())
         return false;
   }
   else
      mCRC = file.getCrc();

   // The runs are applied last, when the file is loaded. On a client they arrived with the first
   // update and have waited in mEmptySquareRuns until now.
   addToScene();
   return unpackEmpties();
}

bool TerrainBlock::onAddClient()
{
   // mCRC came from the server through unpackUpdate. Differing files would give the two sides
   // different heights under the same objects, so the client refuses the block.
   if (mCRC != mFile.getCrc())
   {
      NetConnection::setLastError("Your terrain file doesn't match the version that is running on the server.");
      return false;
   }
   loadTextureHandles();
   createLightMap();
   // False here means that a material texture was missing on a client with no server object in the
   // same process; see the end of initBlender.
   if (!refreshMaterials())
      return false;
   mTextureEventKey = TextureManager::registerEventCallback(onTextureEvent, this);
   mLightFalloffTexture = TextureHandle(LightFalloffTextureName, TexBitmap, true);
   return true;
}

void TerrainBlock::loadTextureHandles()
{
   mDetailTextureHandle = isEmptyName(mDetailTextureName) ? TextureHandle()
                                                           : TextureHandle(mDetailTextureName, TexDetail, false);
   // Both bump handles are cleared before the name is looked at, so a reload with an empty name
   // drops the old textures. The inverted texture is requested only once the plain one has loaded,
   // which limits a missing file to one error.
   mBumpTextureHandle = TextureHandle();
   mInvertedBumpTextureHandle = TextureHandle();
   if (isEmptyName(mBumpTextureName))
      return;
   mBumpTextureHandle = TextureHandle(mBumpTextureName, TexBump, false);
   if (mBumpTextureHandle.isNull())
      Con::errorf("Error: missing bump map texture\n%s", mBumpTextureName);
   else
      mInvertedBumpTextureHandle = TextureHandle(mBumpTextureName, TexInvertedBump, false);
}

void TerrainBlock::createLightMap()
{
   // An existing light map is kept, contents included, when a block is removed and added again.
   if (!mLightMap)
      mLightMap = new GBitmap(LightMapSize, LightMapSize, false, GBitmap::RGB5551);
}

void TerrainBlock::onRemove()
{
   mLightMapTexture.unlock();
   delete mBlender;
   mBlender = nullptr;
   removeFromScene();
   flushTextureCache();
   // The callback was registered with this block as its user data, so it must be withdrawn before
   // the block goes away; otherwise a later flush event would reach a dead object. A server block
   // never registered one and has key 0.
   if (mTextureEventKey)
      TextureManager::unregisterEventCallback(mTextureEventKey);
   mTextureEventKey = 0;
   Parent::onRemove();
}

void TerrainBlock::onTextureEvent(U32 eventCode, void* userData)
{
   // Static entry point for the texture manager; userData is the block given to
   // registerEventCallback. Other events leave the cache alone.
   if (eventCode == TextureManager::EventFlush)
      static_cast<TerrainBlock*>(userData)->flushTextureCache();
}

void TerrainBlock::afterInspectorApply()
{
   Parent::afterInspectorApply();
   // InitMask makes the next packUpdate send the whole state again. A client object has nobody to
   // send to.
   if (isServerObject())
      setMaskBits(InitMask);
}

void TerrainBlock::setTransform(const MatrixF& mat)
{
   // The render transform follows at once, so the block is drawn exactly where it collides, with
   // no interpolation between the two.
   Parent::setTransform(mat);
   setRenderTransform(mat);
}

bool TerrainBlock::submitRenderImage(SceneState* state, U32 key, U32, bool)
{
   // State and key together identify one traversal. Reaching the block again in the same traversal
   // adds no second image, which would draw the terrain twice. The pair is stored before the
   // visibility test, so a rejected block is not tested again either.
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

void TerrainBlock::renderObject(SceneState* state, SceneRenderImage*)
{
   // Projection matrix, modelview matrix and viewport are all saved, because the projection setup
   // below may change them. They are restored after drawing, and the modelview stack is popped
   // last so that it is left as the current matrix mode.
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   RectI viewport;
   dglGetViewport(&viewport);
   if (!state->isTerrainOverridden())
      state->setupObjectProjection(this);
   else
      state->setupBaseProjection();
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   // GL applies the matrix given last to the vertices first: points are scaled in the block's own
   // space and then moved into the world. Swapping the two calls would scale the block's position
   // as well.
   dglMultMatrix(getRenderTransform());
   glScalef(mObjectScale.x, mObjectScale.y, mObjectScale.z);
   // The block's own scene graph is preferred and the client's is the fallback. With neither, the
   // terrain is drawn without light setup.
   SceneGraph* graph = mSceneGraph ? mSceneGraph : gClientSceneGraph;
   LightManager* lights = graph ? &graph->getLightManager() : nullptr;
   if (lights)
      lights->setupTerrainLights(this, state->getCameraPosition(), state->getVisibleDistance(),
                                 TerrainRender::BlockLights);
   TerrainRender::drawBlock(this, state);
   if (lights)
      lights->resetGLLights();
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   dglSetViewport(viewport);
   dglSetCanonicalState();
}

// ---- File and materials ----------------------------------------------------------------------------

void TerrainBlock::setFile(const ResourceHandle<TerrainFile>& file)
{
   mFile = file;
}

// Result is in the file's stored units; multiply by HeightUnit for a world height. The coarsest
// grid level has a single square spanning the block, so its bounds are those of the whole terrain.
// They are only as fresh as the last grid update: setHeight alone does not move them. Without a
// file the result is 0.
U16 TerrainBlock::getMinHeight() const
{
   const TerrainFile* file = getTerrainFile();
   return file ? file->mGridMap[TerrainFile::GridLevels - 1]->minHeight : 0;
}

U16 TerrainBlock::getMaxHeight() const
{
   const TerrainFile* file = getTerrainFile();
   return file ? file->mGridMap[TerrainFile::GridLevels - 1]->maxHeight : 0;
}

// Turns each material file name into the bare name that the property map knows, by dropping a
// leading "terrain." and then everything up to the last slash: "terrain.a/b/grass" is looked up as
// "grass". An empty slot, or a missing map, leaves -1.
void TerrainBlock::findMaterialProperties()
{
   MaterialPropertyMap* map = nullptr;
   Sim::findObject("MaterialPropertyMap", map);
   const TerrainFile* file = getTerrainFile();
   for (U32 i = 0; i < TerrainFile::MaterialGroups; i++)
   {
      mMaterialPropertyIndex[i] = -1;
      StringTableEntry name = file->mMaterialFileName[i];
      if (isEmptyName(name))
         continue;
      if (!Platform::strncmp(name, "terrain.", 8))
         name += 8;
      const char* slash = Platform::strrchr(name, '/');
      if (map)
         mMaterialPropertyIndex[i] = map->getIndexFromName(slash ? slash + 1 : name);
   }
}

bool TerrainBlock::refreshMaterials()
{
   // Cached textures were blended from the old blender's materials, so they are dropped before it
   // is replaced.
   flushTextureCache();
   return initBlender();
}

void TerrainBlock::flushTextureCache()
{
   TerrainRender::flushCache(mTextureCache);
}

// The cache is created on the first request, so mTextureCache stays null in a block that is never
// asked for it.
TerrainTextureCache* TerrainBlock::getTextureCache()
{
   if (!mTextureCache)
      mTextureCache = TerrainRender::createCache();
   return mTextureCache;
}

namespace
{
/// A material texture as the blender takes it: 256 x 256 RGB (other sizes are resampled to the
/// nearest texel, other formats converted), with its mip levels.
GBitmap* materialBitmap(const GBitmap& source)
{
   const U32 side = TerrainBlender::MaterialSide;
   GBitmap* material = new GBitmap(side, side, true, GBitmap::RGB);
   const U32 width = source.getWidth(), height = source.getHeight();
   for (U32 y = 0; y < side; y++)
      for (U32 x = 0; x < side; x++)
      {
         // White is the fallback for a source with no pixels. For a real one the scaling picks the
         // nearest lower texel: with a source 64 wide, x = 5 reads 5 * 64 / 256 = 1, so each
         // source texel fills four columns.
         ColorI color(255, 255, 255, 255);
         if (width && height)
            source.getColor(x * width / side, y * height / side, color);
         U8* texel = material->getAddress(S32(x), S32(y));
         texel[0] = color.red;
         texel[1] = color.green;
         texel[2] = color.blue;
      }
   // The mip levels are made before the smoothing, which then treats the seams of each level at
   // that level's own resolution.
   material->extrudeMipLevels();
   smoothMipSeams(material);
   return material;
}

/// The mean of two channel bytes as the seam smoothing takes it.
U8 seamMean(U8 a, U8 b)
{
   // Halving each byte first loses one whole unit when both are odd, and the last term puts it
   // back: 5 and 7 give 2 + 3 + 1 = 6. With one odd byte the half is dropped: 4 and 7 give 2 + 3 +
   // 0 = 5.
   return U8((a >> 1) + (b >> 1) + (a & b & 1));
}
} // namespace

// Makes opposite edges equal so that the repeated texture shows no step, and does the same for the
// two middle columns and rows. Needs three bytes per texel, as materialBitmap produces.
void smoothMipSeams(GBitmap* bitmap)
{
   const U32 levels = bitmap->getNumMipLevels();
   // The four smallest levels are left alone: a 256-wide bitmap has 9 levels, so levels 0 to 4,
   // widths 256 down to 16, are smoothed. Adding 4 on the left instead of subtracting it on the
   // right keeps the unsigned numbers from wrapping when there are fewer than 4 levels.
   for (U32 level = 0; level + 4 < levels; level++)
   {
      const S32 w = S32(bitmap->getWidth(level)), h = S32(bitmap->getHeight(level));
      auto smooth = [&](S32 ax, S32 ay, S32 bx, S32 by) {
         U8* a = bitmap->getAddress(ax, ay, level);
         U8* b = bitmap->getAddress(bx, by, level);
         for (U32 c = 0; c < 3; c++)
            a[c] = b[c] = seamMean(a[c], b[c]);
      };
      for (S32 y = 0; y < h; y++)
      {
         smooth(w - 1, y, 0, y);
         smooth(w / 2 - 1, y, w / 2, y);
      }
      // Runs on the result of the row pass. The column pairs made equal there stay equal, because
      // both partners are now averaged with equal values.
      for (S32 x = 0; x < w; x++)
      {
         smooth(x, h - 1, x, 0);
         smooth(x, h / 2 - 1, x, h / 2);
      }
   }
}

bool TerrainBlock::initBlender()
{
   delete mBlender;
   mBlender = nullptr;
   // The server draws nothing and needs no texture.
   TerrainFile* file = getTerrainFile();
   if (!file || isServerObject())
      return true;
   // Slots count only up to the first empty name, so materials must fill the slots from 0 without
   // a gap; one behind a gap is not blended.
   U32 count = 0;
   while (count < TerrainFile::MaterialGroups && !isEmptyName(file->mMaterialFileName[count]))
      count++;
   const U8* alphaMaps[TerrainFile::MaterialGroups];
   for (U32 i = 0; i < count; i++)
      alphaMaps[i] = file->getMaterialAlphaMap(i);
   // The blender works on the file's own alpha maps and grid level, not on copies made here, so
   // the maps must stay at their addresses while it lives.
   mBlender = new TerrainBlender(count, TerrainBlender::SourceLevels, alphaMaps, file->mGridMap[0]);

   const char* directory = mFile.getFilePath() ? mFile.getFilePath() : "";
   bool missing = false;
   for (U32 i = 0; i < count; i++)
   {
      // The name is tried as it stands, then below the terrain file's directory. A hit there
      // replaces the stored name with the full path, so the next rebuild finds it at the first
      // try. If both fail, the directory's "default" texture stands in and the failure is
      // remembered for the return value.
      GBitmap* bitmap = TextureManager::loadBitmapInstance(file->mMaterialFileName[i]);
      if (!bitmap)
      {
         char path[Platform::MaxPathLength];
         Platform::sprintf(path, sizeof(path), "%s/%s", directory, file->mMaterialFileName[i]);
         bitmap = TextureManager::loadBitmapInstance(path);
         if (bitmap)
            file->mMaterialFileName[i] = StringTable->insert(path, true);
         else
         {
            Con::errorf("Missing terrain texture: %s", path);
            missing = true;
            Platform::sprintf(path, sizeof(path), "%s/default", directory);
            bitmap = TextureManager::loadBitmapInstance(path);
         }
      }
      // If even the default texture is absent, an empty bitmap goes in and the material comes out
      // white, so each counted slot gets a texture.
      GBitmap* material = bitmap ? materialBitmap(*bitmap) : materialBitmap(GBitmap());
      delete bitmap;
      const U8* levels[TerrainBlender::SourceLevels];
      for (U32 level = 0; level < TerrainBlender::SourceLevels; level++)
         levels[level] = material->getBits(level);
      // The level pointers reach into the bitmap deleted on the next line; they are good only
      // during this call.
      mBlender->setMaterialTexture(i, levels);
      delete material;
   }
   // A local client keeps the block with substitute textures; a remote one refuses it.
   return !missing || getServerObject() != nullptr;
}

// Hands out an even grey light map in place of the real one, whose colours go into
// mLightMapTexture instead. Both are built once and reused, so later changes to mLightMap show
// only after releaseBlendedLighting. Returns null while there is no light map, as on a server.
const U16* TerrainBlock::prepareBlendedLighting()
{
   if (!mLightMap2 && mLightMap)
   {
      const U32 pixels = LightMapSize * LightMapSize;
      mLightMap2 = new GBitmap(LightMapSize, LightMapSize, false, GBitmap::RGB5551);
      U16* grey = reinterpret_cast<U16*>(mLightMap2->getWritableBits(0));
      for (U32 i = 0; i < pixels; i++)
         grey[i] = 0x7BDF; // 15 of 31 in every channel, alpha bit set
      // The light map keeps red in bits 1-5 and blue in 11-15; GL reads RGB5551 the other way.
      GBitmap* swapped = new GBitmap(LightMapSize, LightMapSize, false, GBitmap::RGB5551);
      const U16* source = reinterpret_cast<const U16*>(mLightMap->getBits(0));
      U16* target = reinterpret_cast<U16*>(swapped->getWritableBits(0));
      for (U32 i = 0; i < pixels; i++)
      {
         const U16 p = source[i];
         // The mask 0x07C1 keeps green (bits 6-10) and alpha (bit 0) in place, while the two
         // shifted terms exchange red and blue. Full red, 0x003E, becomes 31 << 11 = 0xF800.
         target[i] = U16((p & 0x07C1) | ((p >> 1) & 31) << 11 | ((p >> 11) & 31) << 1);
      }
      mLightMapTexture = TextureHandle(TextureManager::registerTexture(nullptr, swapped, false));
   }
   return mLightMap2 ? reinterpret_cast<const U16*>(mLightMap2->getBits(0)) : nullptr;
}

void TerrainBlock::releaseBlendedLighting()
{
   delete mLightMap2;
   mLightMap2 = nullptr;
   mLightMapTexture.unlock();
}

void TerrainBlock::buildGridMap()
{
   if (TerrainFile* file = getTerrainFile())
      file->buildGridMap();
}

void TerrainBlock::updateGrid(const Point2I& min, const Point2I& max)
{
   if (TerrainFile* file = getTerrainFile())
      file->updateGrid(min.x, min.y, max.x, max.y);
}

// The file's grid is updated first and the cached textures of the area are invalidated after it,
// so that a later blend starts from current grid data.
void TerrainBlock::updateGridMaterials(const Point2I& min, const Point2I& max)
{
   TerrainFile* file = getTerrainFile();
   if (!file)
      return;
   file->updateGridMaterials(min.x, min.y, max.x, max.y);
   TerrainRender::invalidateCacheRect(mTextureCache, RectI(min.x, min.y, max.x - min.x, max.y - min.y));
}

void TerrainBlock::updateGridEmptyFlags()
{
   if (TerrainFile* file = getTerrainFile())
      file->updateGridEmptyFlags();
}

void TerrainBlock::updateChunk(const Point2I& chunk)
{
   // Chunk coordinates wrap around the block: -1 becomes ChunksPerSide - 1. The mask works because
   // the count is a power of two.
   if (TerrainFile* file = getTerrainFile())
      file->buildChunk(U32(chunk.x) & (TerrainFile::ChunksPerSide - 1), U32(chunk.y) & (TerrainFile::ChunksPerSide - 1));
}

// Slots without an alpha map, and all slots when there is no file, report 0, so the caller can use
// the whole array.
void TerrainBlock::getMaterialAlphas(const Point2I& pos, U8 alphas[TerrainFile::MaterialGroups]) const
{
   const TerrainFile* file = getTerrainFile();
   const U32 index = TerrainFile::squareIndex(pos.x, pos.y);
   for (U32 i = 0; i < TerrainFile::MaterialGroups; i++)
      alphas[i] = file && file->mMaterialAlphaMap[i] ? file->mMaterialAlphaMap[i][index] : 0;
}

// Slots without an alpha map are skipped and their weight is lost. Neither the grid nor the cached
// textures are refreshed here; updateGridMaterials does that for a whole area.
void TerrainBlock::setMaterialAlphas(const Point2I& pos, const U8 alphas[TerrainFile::MaterialGroups])
{
   TerrainFile* file = getTerrainFile();
   if (!file)
      return;
   const U32 index = TerrainFile::squareIndex(pos.x, pos.y);
   for (U32 i = 0; i < TerrainFile::MaterialGroups; i++)
      if (file->mMaterialAlphaMap[i])
         file->mMaterialAlphaMap[i][index] = alphas[i];
}

U8* TerrainBlock::getMaterialAlphaMap(U32 slot)
{
   TerrainFile* file = getTerrainFile();
   return file && slot < TerrainFile::MaterialGroups ? file->getMaterialAlphaMap(slot) : nullptr;
}

// Finds a material by name, ignoring case, or adds it in the first empty slot. The search ends at
// that slot, which relies on the names being packed from slot 0. Returns -1 when there is no file
// or all slots are taken by other names.
S32 TerrainBlock::getMaterialIndex(const char* name)
{
   TerrainFile* file = getTerrainFile();
   if (!file)
      return -1;
   for (U32 i = 0; i < TerrainFile::MaterialGroups; i++)
   {
      StringTableEntry& slot = file->mMaterialFileName[i];
      if (!isEmptyName(slot))
      {
         if (!Platform::stricmp(slot, name))
            return S32(i);
         continue;
      }
      slot = StringTable->insert(name, false);
      // Zeroed in place: the blender and the other side's block hold pointers to the map.
      std::memset(file->getMaterialAlphaMap(i), 0, TerrainFile::SquareCount);
      // The blender fixed its number of materials when it was built, so a new slot needs a rebuilt
      // one.
      refreshMaterials();
      return S32(i);
   }
   return -1;
}

// Names past the last slot are ignored, and slots past count are set to null. Alpha maps and
// blender stay as they are: call refreshMaterials afterwards to draw with the new names.
void TerrainBlock::setMaterialNames(U32 count, const char** names)
{
   TerrainFile* file = getTerrainFile();
   if (!file)
      return;
   for (U32 i = 0; i < TerrainFile::MaterialGroups; i++)
      file->mMaterialFileName[i] = i < count ? StringTable->insert(names[i], false) : nullptr;
}

// ---- Queries -----------------------------------------------------------------------------------

bool TerrainBlock::locateSquare(const Point2F& pos, SquarePoint* point) const
{
   // NaN and infinity are refused first, as they have no square and could not be converted to an
   // integer.
   if (!std::isfinite(pos.x) || !std::isfinite(pos.y))
      return false;
   const F32 inverse = 1.0f / F32(mSquareSize);
   const F32 fx = pos.x * inverse, fy = pos.y * inverse;
   // Floor, not truncation, keeps the fractions between 0 and 1 on the negative side too: with
   // square size 8, x = -4 gives fx = -0.5, square -1 and fraction 0.5.
   const F32 ix = mFloor(fx), iy = mFloor(fy);
   // So far out that a square's index and its neighbour's would not fit: no square there.
   const F32 farthest = F32(1 << 30);
   if (mFabs(ix) >= farthest || mFabs(iy) >= farthest)
      return false;
   point->x = mF32ToS32(ix);
   point->y = mF32ToS32(iy);
   point->xf = fx - ix;
   point->yf = fy - iy;
   return true;
}

// Needs a loaded file, which getNormalAndHeight checks before any of this is reached.
bool TerrainBlock::isSplit(S32 x, S32 y) const
{
   return (getTerrainFile()->findSquare(0, x, y)->flags & QuadSquare::DiagonalSplit) != 0;
}

void TerrainBlock::squareHeightAndNormal(const SquarePoint& p, Point3F* normal, F32* height) const
{
   const TerrainFile& file = *getTerrainFile();
   const F32 z00 = file.getHeight(p.x, p.y) * TerrainFile::HeightUnit;
   const F32 z10 = file.getHeight(p.x + 1, p.y) * TerrainFile::HeightUnit;
   const F32 z01 = file.getHeight(p.x, p.y + 1) * TerrainFile::HeightUnit;
   const F32 z11 = file.getHeight(p.x + 1, p.y + 1) * TerrainFile::HeightUnit;
   const F32 s = F32(mSquareSize);
   // A split square is cut along the diagonal from (0, 0) to (1, 1), any other from (1, 0) to (0,
   // 1), and each triangle is a plane through three corners. For a split square with z00 = 0, z10
   // = 2, z11 = 6, the point (0.75, 0.25) lies below the diagonal and gets 0 + 0.75 * 2 + 0.25 * 4
   // = 2.5.
   if (isSplit(p.x, p.y))
   {
      if (p.yf < p.xf)
      {
         *height = z00 + p.xf * (z10 - z00) + p.yf * (z11 - z10);
         // The negated height steps along x and y, with the square size as z, form the upward
         // normal scaled by the square size. That avoids a division here; getNormalAndHeight
         // brings it to unit length on request.
         normal->set(z00 - z10, z10 - z11, s);
      }
      else
      {
         *height = z00 + p.yf * (z01 - z00) + p.xf * (z11 - z01);
         normal->set(z01 - z11, z00 - z01, s);
      }
   }
   else if (p.yf < 1.0f - p.xf)
   {
      *height = z10 + (1.0f - p.xf) * (z00 - z10) + p.yf * (z01 - z00);
      normal->set(z00 - z10, z00 - z01, s);
   }
   else
   {
      *height = z10 + (1.0f - p.xf) * (z01 - z11) + p.yf * (z11 - z10);
      normal->set(z01 - z11, z10 - z11, s);
   }
}

bool TerrainBlock::getHeight(const Point2F& pos, F32* height) const
{
   Point3F normal;
   // The normal is discarded, so its normalization is skipped.
   return getNormalAndHeight(pos, &normal, height, false);
}

bool TerrainBlock::getNormal(const Point2F& pos, Point3F* normal, bool normalize) const
{
   F32 height;
   return getNormalAndHeight(pos, normal, &height, normalize);
}

// Takes pos in the block's space, without its position. False means no file, a position out of
// range or a square that is entirely empty, and the outputs are then left untouched. The order of
// the tests matters: findSquare may only see the coordinates once locateSquare has set them.
bool TerrainBlock::getNormalAndHeight(const Point2F& pos, Point3F* normal, F32* height, bool normalize) const
{
   const TerrainFile* file = getTerrainFile();
   SquarePoint p;
   if (!file || !locateSquare(pos, &p) || (file->findSquare(0, p.x, p.y)->flags & QuadSquare::EntirelyEmpty))
      return false;
   squareHeightAndNormal(p, normal, height);
   if (normalize)
      normal->normalize();
   return true;
}

// Stores the height in 1/32 units: 100 becomes 3200. Values are clamped to the 16-bit range, so
// negative heights become 0 and the top is 65535 / 32, just under 2048. The grid bounds and split
// flags are not recomputed; follow a batch of edits with updateGrid.
void TerrainBlock::setHeight(const Point2I& pos, F32 height)
{
   if (TerrainFile* file = getTerrainFile())
      file->mHeightMap[TerrainFile::squareIndex(pos.x, pos.y)] = U16(mClampF(height * 32.0f, 0.0f, 65535.0f));
}

S32 TerrainBlock::getDominantMaterial(const Point3F& worldPoint) const
{
   MaterialPropertyMap* map = nullptr;
   if (!Sim::findObject("MaterialPropertyMap", map))
      return -1;
   const F32 s = F32(mSquareSize);
   const Point3F origin = getPosition();
   const Point2I grid(mF32ToS32((worldPoint.x - origin.x + s / 2) / s), mF32ToS32((worldPoint.y - origin.y + s / 2) / s));
   U8 alphas[TerrainFile::MaterialGroups];
   getMaterialAlphas(grid, alphas);
   U32 best = 0;
   // The strict comparison lets the lowest slot win a tie, so a point with no weights at all
   // reports slot 0's property.
   for (U32 i = 1; i < TerrainFile::MaterialGroups; i++)
      if (alphas[i] > alphas[best])
         best = i;
   return mMaterialPropertyIndex[best];
}

// ---- Empty squares -------------------------------------------------------------------------------

void TerrainBlock::packEmptySquares()
{
   mEmptySquareRuns.clear();
   const TerrainFile* file = getTerrainFile();
   if (file)
   {
      // A run holds at most 65,535 squares in its 16-bit length; a longer one goes on in the next.
      U32 first = 0, length = 0;
      // Squares 16 to 18 give the single run 16 | (3 << 16) = 0x00030010. An unbroken 65,536
      // squares from index 0 would close a run of 65,535 and open a second at 65535 with length 1.
      // The size test in the loop stops the scan once the list is full.
      for (U32 i = 0; i < TerrainFile::SquareCount && mEmptySquareRuns.size() < MaxEmptyRunPairs; i++)
      {
         const bool empty = (file->mMaterialMap[i].flags & TerrainFile::EmptySquare) != 0;
         if (empty && length == 0)
            first = i;
         if (empty)
            length++;
         if (length && (!empty || length == 0xFFFF))
         {
            mEmptySquareRuns.push_back(S32(first | (length << 16)));
            length = 0;
         }
      }
      // Closes a run that reaches the last square, since no filled square follows to end it in the
      // loop.
      if (length && mEmptySquareRuns.size() < MaxEmptyRunPairs)
         mEmptySquareRuns.push_back(S32(first | (length << 16)));
   }
   if (mEmptySquareRuns.size() == MaxEmptyRunPairs)
      Con::warnf("TerrainBlock::packEmptySquares: More than %d run pairs encountered.  Extras will not persist.",
                 S32(MaxEmptyRunPairs));
   setMaskBits(EmptyMask);
}

// Makes the file's empty flags match the runs exactly: all flags are cleared, then those in a run
// are set. The runs are checked before anything is touched, so a bad list leaves the map unchanged
// and the loop below stays inside it. Without a file the runs simply wait, and the result is true.
bool TerrainBlock::unpackEmpties()
{
   TerrainFile* file = getTerrainFile();
   if (!validRuns(mEmptySquareRuns))
   {
      Con::errorf("TerrainBlock::unpackEmpties: invalid entry.");
      return false;
   }
   if (!file)
      return true;
   for (TerrainFile::Material& material : file->mMaterialMap)
      material.flags &= ~TerrainFile::EmptySquare;
   for (const S32 run : mEmptySquareRuns)
   {
      const U32 first = U32(run) & 0xFFFF, length = U32(run) >> 16;
      for (U32 i = first; i < first + length; i++)
         file->mMaterialMap[i].flags |= TerrainFile::EmptySquare;
   }
   // The grid levels carry their own empty flags, which the height queries test, so they are
   // rebuilt from the map.
   file->updateGridEmptyFlags();
   return true;
}

// ---- Network -----------------------------------------------------------------------------------

namespace
{
void writeRuns(BitStream* stream, const Vector<S32>& runs)
{
   stream->write(U32(runs.size()));
   for (const S32 run : runs)
      stream->write(run);
}

/// False when the count needs more bits than the packet has left.
bool readRuns(BitStream* stream, Vector<S32>& runs)
{
   U32 count = 0;
   stream->read(&count);
   // The count is tested before the list is resized, so a corrupt one cannot ask for a huge
   // allocation. At 4 bytes a run, 10 bytes left allow 10 / 4 + 1 = 3 runs; the rounding lets one
   // too many through, and the isValid test at the end catches the overrun.
   const U32 bytesLeft = U32(getMax(stream->getReadByteSize(), 0));
   if (!stream->isValid() || count > bytesLeft / 4 + 1)
      return false;
   runs.setSize(count);
   for (S32& run : runs)
      stream->read(&run);
   return stream->isValid();
}
} // namespace

// The order and types of the writes must match unpackUpdate exactly, as the stream has no field
// tags. The full state already contains the runs, so the flag for a runs-only update is written
// only when InitMask is not set.
U32 TerrainBlock::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag(mask & InitMask))
   {
      stream->write(mCRC);
      stream->writeFlag(mTile);
      stream->writeString(mTerrFileName);
      stream->writeString(mDetailTextureName);
      stream->writeString(mBumpTextureName);
      // Written as a negated comparison so that NaN is caught as well as zero and negative values;
      // unpackUpdate would reject the packet for a NaN. The correction is stored in the block, so
      // it is reported once and not with each update.
      if (!(mBumpScale > 0.0f))
      {
         Con::errorf("Bump scale cannot be less than or equal to 0.  Setting to 0.0001.");
         mBumpScale = 0.0001f;
      }
      stream->write(mBumpScale);
      stream->write(mBumpOffset);
      stream->write(mZeroBumpScale);
      stream->write(mSquareSize);
      writeRuns(stream, mEmptySquareRuns);
   }
   else if (stream->writeFlag(mask & EmptyMask))
      writeRuns(stream, mEmptySquareRuns);
   stream->writeFlag(mIgnoreZodiacs);
   return retMask;
}

void TerrainBlock::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (stream->readFlag())
   {
      char text[BitStream::StringBufferSize];
      stream->read(&mCRC);
      mTile = stream->readFlag();
      stream->readString(text);
      // The names share one buffer, so each is interned before the next read overwrites it.
      mTerrFileName = StringTable->insert(text);
      stream->readString(text);
      mDetailTextureName = StringTable->insert(text);
      stream->readString(text);
      mBumpTextureName = StringTable->insert(text);
      stream->read(&mBumpScale);
      stream->read(&mBumpOffset);
      stream->read(&mZeroBumpScale);
      stream->read(&mSquareSize);
      // readRuns stands first because it must consume its part of the stream, and it is also what
      // notices a packet that ended early in the fields before it.
      if (!readRuns(stream, mEmptySquareRuns) || !std::isfinite(mBumpScale) || !std::isfinite(mBumpOffset) ||
          !isValidSquareSize(mSquareSize))
      {
         NetConnection::setLastError("%s", InvalidPacket);
         return;
      }
      if (!isEmptyName(mDetailTextureName) || !isEmptyName(mBumpTextureName))
         loadTextureHandles();
      else
      {
         mDetailTextureHandle = TextureHandle();
         mBumpTextureHandle = TextureHandle();
         mInvertedBumpTextureHandle = TextureHandle();
      }
   }
   else if (stream->readFlag())
   {
      // Before onAdd there is no file and the runs are only stored. Afterwards they are applied at
      // once, so the squares change on a running client.
      if (!readRuns(stream, mEmptySquareRuns) || (getTerrainFile() && !unpackEmpties()))
      {
         NetConnection::setLastError("%s", InvalidPacket);
         return;
      }
   }
   mIgnoreZodiacs = stream->readFlag();
}

// ---- Script interface ----------------------------------------------------------------------------

ConsoleFunction(getTerrainHeight, F32, 2, 2)
{
   // Takes one "x y" string in world coordinates; a number that is missing stays 0. The result 0
   // also stands for no server terrain named "Terrain", an empty square or a position out of
   // range, so a script cannot tell these from a true height of 0.
   Point2F pos(0, 0);
   Platform::sscanf(argv[1], "%g %g", &pos.x, &pos.y);
   TerrainBlock* terrain = nullptr;
   if (!Sim::findObject("Terrain", terrain) || !terrain->isServerObject())
      return 0;
   const Point3F origin = terrain->getPosition();
   F32 height = 0;
   if (!terrain->getHeight(Point2F(pos.x - origin.x, pos.y - origin.y), &height))
      return 0;
   return height;
}

ConsoleMethod(TerrainBlock, save, bool, 3, 3)
{
   TerrainFile* file = object->getTerrainFile();
   if (file && file->saveAsTer(argv[2]))
      return true;
   Con::errorf("TerrainBlock::save: unable to write the terrain file %s", argv[2]);
   return false;
}

ConsoleMethod(TerrainBlock, getSquareSize, F32, 2, 2)
{
   return F32(object->getSquareSize());
}

ConsoleMethod(TerrainBlock, getMinHeight, F32, 2, 2)
{
   // Converts the stored 16-bit units to a height in the same scale as getTerrainHeight returns.
   return F32(object->getMinHeight()) * TerrainFile::HeightUnit;
}

ConsoleMethod(TerrainBlock, getMaxHeight, F32, 2, 2)
{
   return F32(object->getMaxHeight()) * TerrainFile::HeightUnit;
}

ConsoleMethod(TerrainBlock, setTextureScript, void, 3, 3)
{
   if (TerrainFile* file = object->getTerrainFile())
      file->setTextureScript(argv[2]);
}

ConsoleMethod(TerrainBlock, setHeightfieldScript, void, 3, 3)
{
   if (TerrainFile* file = object->getTerrainFile())
      file->setHeightfieldScript(argv[2]);
}

ConsoleMethod(TerrainBlock, getTextureScript, const char*, 2, 2)
{
   const TerrainFile* file = object->getTerrainFile();
   // A block without a file yields an empty string, so the console always gets a valid pointer.
   return file ? file->getTextureScript() : "";
}

ConsoleMethod(TerrainBlock, getHeightfieldScript, const char*, 2, 2)
{
   const TerrainFile* file = object->getTerrainFile();
   return file ? file->getHeightfieldScript() : "";
}
