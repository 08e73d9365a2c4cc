// WaterBlock: fields, the terrain link, the placement through the fluid, the queries, the
// network state and the script method.
#include "terrain/waterBlock.h"
#include "audio/audioEnvironment.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "math/mMathFn.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "terrain/terrData.h"
#include <cmath>
#include <cstring>

IMPLEMENT_CO_NETOBJECT(WaterBlock);

// Shared by all water blocks: whether the camera is under a surface, and which liquid it is in.
bool WaterBlock::smCameraSubmerged = false;
S32 WaterBlock::smCameraLiquidType = 0;
// The overlay textures, also shared. The block that loaded its own last provides them.
TextureHandle WaterBlock::smSubmergeTextures[2];
SceneState* WaterBlock::smFluidRenderState = nullptr;

namespace
{
const EnumTable::Enums sLiquidTypeEnums[] = {
   {WaterBlock::Water, "Water"},           {WaterBlock::OceanWater, "OceanWater"},
   {WaterBlock::RiverWater, "RiverWater"}, {WaterBlock::StagnantWater, "StagnantWater"},
   {WaterBlock::Lava, "Lava"},             {WaterBlock::HotLava, "HotLava"},
   {WaterBlock::CrustyLava, "CrustyLava"}, {WaterBlock::Quicksand, "Quicksand"},
};
const EnumTable sLiquidTypeTable(WaterBlock::NumLiquidTypes, sLiquidTypeEnums);

const U32 DataBlockIdBits = 13; // datablock ids 3 .. 8194 as id - 3
const char* const InvalidPacket = "Invalid packet WaterBlock::unpackUpdate()";

// A name counts only if it is neither null nor empty.
bool isNamed(StringTableEntry name)
{
   return name && name[0];
}

/// An alpha from a peer: within [0, 1], NaN as 0.
F32 clampAlpha(F32 alpha)
{
   // NaN fails the comparison and so ends up as 0; infinity becomes 1.
   return alpha > 0.0f ? getMin(alpha, 1.0f) : 0.0f;
}

/// The first terrain block among the objects a container search finds.
struct TerrainSearch
{
   TerrainBlock* terrain = nullptr;
   bool foundOther = false; ///< something with the terrain's type bit that is no terrain block
};

// The container calls this once for each object it finds, with the TerrainSearch as key. Once a
// terrain block is held, later objects are ignored.
void collectTerrain(SceneObject* object, void* key)
{
   TerrainSearch* search = static_cast<TerrainSearch*>(key);
   if (search->terrain)
      return;
   // The type bit alone does not prove the class, hence the checked cast.
   if (TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(object))
      search->terrain = terrain;
   else
      search->foundOther = true;
}
} // namespace

WaterBlock::WaterBlock()
{
   mTypeMask |= WaterObjectType;
   mNetFlags = Ghostable | ScopeAlways;
   // The box is a unit cube that the object's scale stretches to its real size. In object space
   // the surface therefore lies at z = 1, which castRay relies on.
   mObjectBox.set(Point3F(0.0f, 0.0f, 0.0f), Point3F(1.0f, 1.0f, 1.0f));
   mFluid.setHazeCallback(getFluidHaze);
}

WaterBlock::~WaterBlock() = default;

void WaterBlock::registerFields()
{
   Parent::registerFields();
   addGroup("Debugging");
   addField("UseDepthMask", TypeBool, Offset(mUseDepthMask, WaterBlock));
   endGroup("Debugging");

   addGroup("Media");
   addField("surfaceTexture", TypeFilename, Offset(mSurfaceName, WaterBlock));
   addField("ShoreTexture", TypeFilename, Offset(mShoreName, WaterBlock));
   addField("envMapOverTexture", TypeFilename, Offset(mEnvMapOverName, WaterBlock));
   addField("envMapUnderTexture", TypeFilename, Offset(mEnvMapUnderName, WaterBlock));
   // Two elements, one for each of the two overlay slots.
   addField("submergeTexture", TypeFilename, Offset(mSubmergeName, WaterBlock), 2);
   addField("specularMaskTex", TypeFilename, Offset(mSpecularMaskName, WaterBlock));
   addField("NormalMapTexture", TypeFilename, Offset(mNormalMapName, WaterBlock));
   addField("UseShader", TypeBool, Offset(mUseShader, WaterBlock));
   addField("ReflectionSize", TypeS32, Offset(mReflectionSize, WaterBlock));
   addField("Refract", TypeBool, Offset(mRefract, WaterBlock));
   endGroup("Media");

   addGroup("Fluid");
   // Scripts use the names from the table, while the member holds the number.
   addField("liquidType", TypeEnum, Offset(mLiquidType, WaterBlock), 1, &sLiquidTypeTable);
   addField("density", TypeF32, Offset(mDensity, WaterBlock));
   addField("viscosity", TypeF32, Offset(mViscosity, WaterBlock));
   endGroup("Fluid");

   addGroup("Surface");
   addField("waveMagnitude", TypeF32, Offset(mWaveMagnitude, WaterBlock));
   addField("surfaceOpacity", TypeF32, Offset(mSurfaceOpacity, WaterBlock));
   addField("envMapIntensity", TypeF32, Offset(mEnvMapIntensity, WaterBlock));
   addField("TessSurface", TypeF32, Offset(mTessSurface, WaterBlock));
   addField("TessShore", TypeF32, Offset(mTessShore, WaterBlock));
   addField("SurfaceParallax", TypeF32, Offset(mSurfaceParallax, WaterBlock));
   endGroup("Surface");

   addGroup("Movement");
   addField("FlowAngle", TypeF32, Offset(mFlowAngle, WaterBlock));
   addField("FlowRate", TypeF32, Offset(mFlowRate, WaterBlock));
   addField("DistortGridScale", TypeF32, Offset(mDistortGridScale, WaterBlock));
   addField("DistortMag", TypeF32, Offset(mDistortMag, WaterBlock));
   addField("DistortTime", TypeF32, Offset(mDistortTime, WaterBlock));
   endGroup("Movement");

   addGroup("Depth Fx");
   addField("ShoreDepth", TypeF32, Offset(mShoreDepth, WaterBlock));
   addField("DepthGradient", TypeF32, Offset(mDepthGradient, WaterBlock));
   addField("MinAlpha", TypeF32, Offset(mMinAlpha, WaterBlock));
   addField("MaxAlpha", TypeF32, Offset(mMaxAlpha, WaterBlock));
   endGroup("Depth Fx");

   addGroup("Misc");
   addField("tile", TypeBool, Offset(mTile, WaterBlock));
   addField("audioEnvironment", TypeAudioEnvironmentPtr, Offset(mAudioEnvironment, WaterBlock));
   addField("removeWetEdges", TypeBool, Offset(mRemoveWetEdges, WaterBlock));
   addField("specularColor", TypeColorF, Offset(mSpecularColor, WaterBlock));
   addField("specularPower", TypeF32, Offset(mSpecularPower, WaterBlock));
   endGroup("Misc");
}

// ---- Adding and removing --------------------------------------------------------------------------

bool WaterBlock::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The depth maps stay transparent until a terrain fills them. The textures own them, so
   // without a texture manager (nothing is drawn) a ghost goes on without them.
   if (isGhost())
   {
      // Without a texture manager the loop does not run and mDepthMap stays null, which
      // findTerrain and unpackUpdate check before building the maps.
      for (U32 i = 0; i < 2 && TextureManager::isCreated(); i++)
      {
         GBitmap* map = new GBitmap(DepthMapSize, DepthMapSize, false, GBitmap::RGBA);
         if (!map->getWritableBits())
         {
            // No texture owns the bitmap yet at this point, so it must be deleted here.
            delete map;
            Con::errorf("WaterBlock::onAdd: could not make the depth maps");
            return false;
         }
         std::memset(map->getWritableBits(), 0, DepthMapSize * DepthMapSize * 4);
         mDepthTexture[i] = TextureHandle(nullptr, map, TexRegistered, false);
         // A bare pointer into the bitmap that the texture holds; it is good only as long as
         // mDepthTexture keeps that texture.
         mDepthMap[i] = mDepthTexture[i].isNull() ? nullptr : map;
      }
      // Comes after the depth maps are made, because loadTextures hands their handles to the fluid
      // along with the others.
      if (!loadTextures())
         return false;
   }
   // The world box must be right first, since findTerrain searches for the terrain inside it.
   resetWorldBox();
   addToScene();
   // If a terrain was found on the way, updateFluid has already run and need not run again. A
   // ghost gets its placement from unpackUpdate.
   if (isServerObject() && !mFluidSetUp)
      updateFluid();
   return true;
}

void WaterBlock::onRemove()
{
   releaseSubmergeTextures();
   removeFromScene();
   Parent::onRemove();
}

// Clears a shared overlay slot only if it still shows this block's texture.
void WaterBlock::releaseSubmergeTextures()
{
   // Another block's textures stay for the overlay.
   for (U32 slot = 0; slot < 2; slot++)
      if (!mSubmergeTexture[slot].isNull() && smSubmergeTextures[slot].getObject() == mSubmergeTexture[slot].getObject())
         smSubmergeTextures[slot].unlock();
}

// Fields edited in the inspector change only the members, so the fluid, the world box and the
// network state are brought up to date here.
void WaterBlock::afterInspectorApply()
{
   mDepthMapDirty = true;
   updateFluid();
   resetWorldBox();
   setMaskBits(UpdateMask);
}

// Called when a ghost is added and again for each update after that. Unnamed textures become empty
// handles; only a named submerge texture that fails to load can make the result false.
bool WaterBlock::loadTextures()
{
   const auto load = [](StringTableEntry name) {
      return isNamed(name) ? TextureHandle(name, TexMesh, false) : TextureHandle();
   };
   mSurfaceTexture = load(mSurfaceName);
   mNormalMapTexture = load(mNormalMapName);
   mSpecularMaskTexture = load(mSpecularMaskName);
   mEnvMapOverTexture = load(mEnvMapOverName);
   mEnvMapUnderTexture = load(mEnvMapUnderName);
   mShoreTexture = load(mShoreName);

   bool complete = true;
   for (U32 slot = 0; slot < 2; slot++)
   {
      // A slot without a name is left alone, so the shared overlay may go on showing another
      // block's texture.
      if (!isNamed(mSubmergeName[slot]))
         continue;
      mSubmergeTexture[slot] = load(mSubmergeName[slot]);
      if (mSubmergeTexture[slot].isNull())
         complete = false;
      else
         smSubmergeTextures[slot] = mSubmergeTexture[slot];
   }

   // The order is fixed by position: the fluid knows each texture only by its index in this array.
   const TextureHandle textures[Fluid::TextureCount] = {mSurfaceTexture,  mEnvMapOverTexture, mEnvMapUnderTexture,
                                                        mShoreTexture,    mDepthTexture[0],  mDepthTexture[1],
                                                        mSpecularMaskTexture, mNormalMapTexture};
   mFluid.setTextures(textures);
   // A ghost of this process's own server goes on without them.
   return complete || getServerObject() != nullptr;
}

// A slot other than 0 or 1 gives an empty handle.
TextureHandle WaterBlock::getSubmergeTexture(U32 slot)
{
   return slot < 2 ? smSubmergeTextures[slot] : TextureHandle();
}

// ---- Terrain and placement --------------------------------------------------------------------------

bool WaterBlock::onSceneAdd(SceneGraph* graph)
{
   // The parent goes first; if it refuses, no terrain is looked for.
   if (!Parent::onSceneAdd(graph))
      return false;
   findTerrain();
   return true;
}

TerrainBlock* WaterBlock::getTerrain() const
{
   return mTerrain.getObject();
}

// Links the block to the first terrain block its world box touches, then sets up the fluid and, on
// a ghost, the depth maps. It does nothing while a terrain is already linked.
void WaterBlock::findTerrain()
{
   if (!mTerrain.isNull() || !mContainer)
      return;
   TerrainSearch search;
   mContainer->findObjectsInBox(mWorldBox, TerrainObjectType, collectTerrain, &search);
   if (!search.terrain)
   {
      // Terrain of another class gives no heights, so a default offset and squares of 8 units are
      // assumed. With nothing found, the values stay as they are.
      if (search.foundOther)
      {
         mTerrainOffset = DefaultTerrainOffset;
         mTerrainSquareSize = 8;
      }
      return;
   }
   mTerrain = search.terrain;
   const S32 squareSize = search.terrain->getSquareSize();
   // A square size below 1 is replaced by 8, so that the offset below cannot become 0.
   mTerrainSquareSize = squareSize < 1 ? 8 : squareSize;
   // Half the width of a terrain of 256 squares: 8 * 128 = 1024. Adding it turns world coordinates
   // centred on 0 into coordinates counted from the terrain's corner.
   mTerrainOffset = U32(mTerrainSquareSize) * 128;
   TerrainFile* file = search.terrain->getTerrainFile();
   // The fluid is given the terrain's own height map, not one made for it, which is why
   // forgetLostTerrain has to clear it when the terrain goes away.
   mFluid.setTerrainData(file ? file->mHeightMap : nullptr);
   mHadTerrain = file != nullptr;
   // The square size and offset may just have changed, and the placement depends on both.
   updateFluid();
   if (isGhost() && mDepthMap[0])
      buildDepthMaps();
}

// Runs at the start of updateFluid. Once the linked terrain is gone, the fluid must not keep the
// height map that belonged to it.
void WaterBlock::forgetLostTerrain()
{
   if (mHadTerrain && mTerrain.isNull())
   {
      mHadTerrain = false;
      mFluid.setTerrainData(nullptr);
   }
}

// Gathers the members the fluid needs into one value, so setInfo gets them all at once.
// mSurfaceHeight must be current, which updateFluid sees to.
Fluid::Settings WaterBlock::fluidSettings() const
{
   Fluid::Settings settings;
   settings.surfaceHeight = mSurfaceHeight;
   settings.waveMagnitude = mWaveMagnitude;
   settings.surfaceOpacity = mSurfaceOpacity;
   settings.envMapIntensity = mEnvMapIntensity;
   settings.removeWetEdges = mRemoveWetEdges;
   settings.depthMask = mUseDepthMask;
   settings.tessSurface = mTessSurface;
   settings.tessShore = mTessShore;
   settings.surfaceParallax = mSurfaceParallax;
   settings.flowAngle = mFlowAngle;
   settings.flowRate = mFlowRate;
   settings.distortGridScale = mDistortGridScale;
   settings.distortMagnitude = mDistortMag;
   settings.distortTime = mDistortTime;
   settings.specularColor = mSpecularColor;
   settings.specularPower = mSpecularPower;
   settings.tile = mTile;
   // Twice the offset is the full width: 2 * 1024 = 2048 units for squares of 8.
   settings.terrainWorldSize = 2 * mTerrainOffset;
   settings.squareSize = U32(mTerrainSquareSize);
   return settings;
}

// The one place where position, scale and fields reach the fluid; whatever changes one of them
// ends by calling this.
void WaterBlock::updateFluid()
{
   forgetLostTerrain();
   const Point3F position = getPosition();
   // The unit box stands on the position, so its top is the surface: z = 50 with a z scale of 10
   // puts it at 60.
   mSurfaceHeight = position.z + mObjectScale.z;
   const F32 offset = F32(mTerrainOffset);
   // From world to terrain-corner coordinates: with an offset of 1024, x = -1000 becomes 24. The
   // offset is taken off again for the placement below.
   F32 x = position.x + offset, y = position.y + offset;
   F32 width = mObjectScale.x, height = mObjectScale.y;
   mFluid.setInfo(x, y, width, height, fluidSettings());

   // Any rotation is dropped: the block stands on the square grid.
   MatrixF placement(true);
   placement.setPosition(Point3F(x - offset, y - offset, position.z));
   // The parent's version is called by name, because this class's setTransform calls updateFluid
   // and would recurse without end.
   Parent::setTransform(placement);
   resetWorldBox();
   // Only the server marks the state for sending; a ghost merely follows it.
   if (isServerObject())
      setMaskBits(UpdateMask);
   mFluidSetUp = true;
}

void WaterBlock::setTransform(const MatrixF& mat)
{
   // Stored directly so that updateFluid can read the new position; it then writes back a
   // placement without rotation.
   mObjectToWorld = mat;
   updateFluid();
}

void WaterBlock::setScale(const Point3F& scale)
{
   mObjectScale = scale;
   updateFluid();
}

// ---- Queries ---------------------------------------------------------------------------------------

bool WaterBlock::isPointSubmerged(const Point3F& point, bool world) const
{
   // A point exactly at the surface height counts as submerged. The height is compared the same
   // way for both values of world.
   if (point.z > mSurfaceHeight)
      return false;
   // World points are shifted to terrain-corner coordinates first; with world false the caller has
   // already done so.
   const F32 offset = world ? F32(mTerrainOffset) : 0.0f;
   return mFluid.isFluidAtXY(point.x + offset, point.y + offset);
}

// The ray comes in object space, where the surface is the plane z = 1, and only that plane can be
// hit. On a miss, info is left untouched.
bool WaterBlock::castRay(const Point3F& start, const Point3F& end, RayInfo* info)
{
   // Both ends on one side of the surface, or along it, miss.
   if ((start.z > 1.0f && end.z > 1.0f) || (start.z < 1.0f && end.z < 1.0f) || start.z == end.z)
      return false;
   // The fraction of the way at which the ray meets the plane: from z = 3 to z = 0 it is 2 / 3.
   // The check above rules out equal heights and so a division by 0.
   const F32 t = (start.z - 1.0f) / (start.z - end.z);
   const F32 hitX = start.x + t * (end.x - start.x);
   const F32 hitY = start.y + t * (end.y - start.y);
   const Point3F position = getPosition();
   const F32 offset = F32(mTerrainOffset);
   // The block has no rotation, so scale and position alone take the hit to the world. The fluid
   // then tells whether there is liquid at that spot.
   if (!mFluid.isFluidAtXY(position.x + mObjectScale.x * hitX + offset, position.y + mObjectScale.y * hitY + offset))
      return false;
   info->object = this;
   info->t = t;
   // The point is reported in object space, like the ray.
   info->point.set(hitX, hitY, 1.0f);
   info->normal.set(0.0f, 0.0f, 1.0f);
   info->material = 0;
   return true;
}

void WaterBlock::toggleWireFrame()
{
   if (mFluid.toggleWireFrame())
      Con::printf("WaterBlock wire frame ENABLED");
   else
      Con::printf("WaterBlock wire frame DISABLED");
}

// Remembers the liquid for the whole class, not for one block; clearCameraSubmerged undoes it.
void WaterBlock::setCameraSubmerged(S32 liquidType)
{
   smCameraSubmerged = true;
   smCameraLiquidType = liquidType;
}

void WaterBlock::clearCameraSubmerged()
{
   smCameraSubmerged = false;
   smCameraLiquidType = 0;
}

// ---- Network ---------------------------------------------------------------------------------------

U32 WaterBlock::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   Parent::packUpdate(connection, mask, stream);
   // An unnamed normal map is replaced in the member itself, so the default is also what this
   // object holds from now on.
   if (!isNamed(mNormalMapName))
      mNormalMapName = StringTable->insert(DefaultNormalMap);
   const auto text = [](StringTableEntry name) { return name ? name : ""; };

   // Every update carries the whole state.
   stream->writeFlag(mTile);
   // From here on, order and types must match readUpdate exactly. The stream carries no field
   // names, so one extra or missing value shifts everything after it.
   stream->writeAffineTransform(getTransform());
   stream->write(mObjectScale.x);
   stream->write(mObjectScale.y);
   stream->write(mObjectScale.z);
   for (const StringTableEntry name : {mSurfaceName, mSpecularMaskName, mEnvMapOverName, mEnvMapUnderName,
                                       mShoreName, mNormalMapName})
      stream->writeString(text(name));
   stream->writeFlag(mUseShader);
   stream->write(mReflectionSize);
   stream->writeFlag(mRefract);
   stream->writeString(text(mSubmergeName[0]));
   stream->writeString(text(mSubmergeName[1]));
   stream->write(mLiquidType);
   for (const F32 value : {mDensity, mViscosity, mWaveMagnitude, mSurfaceOpacity, mEnvMapIntensity})
      stream->write(value);
   stream->write(mRemoveWetEdges);
   if (stream->writeFlag(mAudioEnvironment != nullptr))
   {
      const S32 id = S32(mAudioEnvironment->getId()) - S32(DataBlockObjectIdFirst);
      // The clamp keeps the number within the 13 bits written: id 10 goes out as 7, and ids beyond
      // the range go out as the nearest end of it.
      stream->writeInt(U32(mClamp(id, 0, (1 << DataBlockIdBits) - 1)), DataBlockIdBits);
   }
   stream->write(mUseDepthMask);
   for (const F32 value : {mShoreDepth, mMinAlpha, mMaxAlpha, mDepthGradient, mTessSurface, mTessShore,
                           mSurfaceParallax, mFlowAngle, mFlowRate, mDistortGridScale, mDistortMag, mDistortTime})
      stream->write(value);
   stream->writeColorF(mSpecularColor);
   stream->write(mSpecularPower);
   stream->writeFlag(mDepthMapDirty);
   mDepthMapDirty = false;
   // No bits are left over for a later update, since everything has been written.
   return 0;
}

// Reads the whole update into locals, checks it, and only then stores it. A rejected update thus
// leaves the fields as they were.
bool WaterBlock::readUpdate(BitStream* stream)
{
   const bool tile = stream->readFlag();
   MatrixF transform;
   stream->readAffineTransform(&transform);
   Point3F scale;
   stream->read(&scale.x);
   stream->read(&scale.y);
   stream->read(&scale.z);
   // Places 0 to 5 take the first run of names and 6 and 7 the two submerge textures, which come
   // later in the stream.
   char names[8][BitStream::StringBufferSize];
   for (U32 i = 0; i < 6; i++)
      stream->readString(names[i]);
   const bool useShader = stream->readFlag();
   S32 reflectionSize = 0;
   stream->read(&reflectionSize);
   const bool refract = stream->readFlag();
   stream->readString(names[6]);
   stream->readString(names[7]);
   S32 liquidType = 0;
   stream->read(&liquidType);
   F32 surfaceValues[5] = {};
   for (F32& value : surfaceValues)
      stream->read(&value);
   bool removeWetEdges = false;
   stream->read(&removeWetEdges);
   // 0 stands for no audio environment; an id that was sent is at least DataBlockObjectIdFirst.
   SimObjectId audioId = 0;
   if (stream->readFlag())
      audioId = SimObjectId(stream->readInt(DataBlockIdBits)) + DataBlockObjectIdFirst;
   bool useDepthMask = false;
   stream->read(&useDepthMask);
   F32 depthValues[12] = {};
   for (F32& value : depthValues)
      stream->read(&value);
   ColorF specular;
   stream->readColorF(&specular);
   F32 specularPower = 0.0f;
   stream->read(&specularPower);
   const bool depthMapDirty = stream->readFlag();
   // Checked once after the last read, before any of the values is used.
   if (!stream->isValid())
      return false;

   // Whatever reaches the placement, a divisor or a GL call must be finite; no scale is 0. The
   // alphas (opacity, environment intensity, the depth alphas) are clamped instead.
   bool finite = std::isfinite(specularPower);
   // Density, viscosity and wave magnitude; places 3 and 4 are the alphas that are clamped further
   // down.
   for (U32 i = 0; i < 3; i++)
      finite = finite && std::isfinite(surfaceValues[i]);
   // Places 1 and 2 are the minimum and maximum alpha, also clamped later, so they may pass here.
   for (U32 i = 0; i < 12; i++)
      finite = finite && (i == 1 || i == 2 || std::isfinite(depthValues[i]));
   const Point3F position = transform.getPosition();
   for (const F32 value : {position.x, position.y, position.z, scale.x, scale.y, scale.z})
      finite = finite && std::isfinite(value);
   if (!finite || scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f)
      return false;

   mTile = tile;
   StringTableEntry* const nameFields[8] = {&mSurfaceName,  &mSpecularMaskName, &mEnvMapOverName,  &mEnvMapUnderName,
                                            &mShoreName,    &mNormalMapName,    &mSubmergeName[0], &mSubmergeName[1]};
   // The table above lists the members in the order in which the names were read, so both must
   // change together.
   for (U32 i = 0; i < 8; i++)
      *nameFields[i] = StringTable->insert(names[i], true);
   mUseShader = useShader;
   mReflectionSize = reflectionSize;
   mRefract = refract;
   // A liquid beyond the known ones reads as plain water.
   mLiquidType = liquidType >= 0 && liquidType < NumLiquidTypes ? liquidType : Water;
   mDensity = surfaceValues[0];
   mViscosity = surfaceValues[1];
   mWaveMagnitude = surfaceValues[2];
   mSurfaceOpacity = clampAlpha(surfaceValues[3]);
   mEnvMapIntensity = clampAlpha(surfaceValues[4]);
   mRemoveWetEdges = removeWetEdges;
   // If the id is unknown, or belongs to an object of another class, the block simply has no audio
   // environment.
   mAudioEnvironment = audioId ? dynamic_cast<AudioEnvironment*>(Sim::findObject(audioId)) : nullptr;
   mUseDepthMask = useDepthMask;
   mShoreDepth = depthValues[0];
   mMinAlpha = clampAlpha(depthValues[1]);
   mMaxAlpha = clampAlpha(depthValues[2]);
   mDepthGradient = depthValues[3];
   mTessSurface = depthValues[4];
   mTessShore = depthValues[5];
   mSurfaceParallax = depthValues[6];
   mFlowAngle = depthValues[7];
   mFlowRate = depthValues[8];
   mDistortGridScale = depthValues[9];
   mDistortMag = depthValues[10];
   mDistortTime = depthValues[11];
   mSpecularColor = specular;
   mSpecularPower = specularPower;
   mDepthMapDirty = depthMapDirty;
   // Scale and transform are stored directly instead of through their setters, so the fluid is not
   // updated twice from half-changed state; unpackUpdate calls updateFluid once at the end.
   mObjectScale = scale;
   mObjectToWorld = transform;
   return true;
}

void WaterBlock::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (!readUpdate(stream))
   {
      // Reports the error on the connection and stops before the fluid or the textures are
      // touched.
      NetConnection::setLastError(InvalidPacket);
      return;
   }
   mFluid.getReflection().setReflectionSize(mReflectionSize);
   mFluid.getReflection().setRefraction(mRefract);
   // For the first update the object is not added yet, and onAdd loads the textures later.
   if (isProperlyAdded())
      loadTextures();
   // Rebuilding needs both a linked terrain and the maps made in onAdd. If the terrain is linked
   // later, findTerrain builds them itself.
   if (mDepthMapDirty && !mTerrain.isNull() && mDepthMap[0])
      buildDepthMaps();
   // readUpdate only stored values; this call moves the fluid and the placement to match them.
   updateFluid();
   if (isProperlyAdded())
      resetWorldBox();
}

// The argument counts include the method name and the object, so 2 means that the script passes
// nothing more.
ConsoleMethod(WaterBlock, toggleWireFrame, void, 2, 2)
{
   object->toggleWireFrame();
}

/// Whether the world point "x y z" lies under the liquid's surface over ground the liquid
/// covers; missing words read as 0.
ConsoleMethod(WaterBlock, isPointSubmerged, bool, 3, 3)
{
   Point3F point(0.0f, 0.0f, 0.0f);
   // For the same reason the point is argv[2], the first argument after those two.
   Platform::sscanf(argv[2], "%g %g %g", &point.x, &point.y, &point.z);
   return object->isPointSubmerged(point);
}
