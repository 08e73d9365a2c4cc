// WaterBlock: a body of liquid in the world, an axis-aligned box whose top face is the liquid's
// surface. The object box is the unit cube, so the liquid spans the position to the position
// plus the scale, and its surface lies at the position's z plus the scale's z. Other objects
// read its kind (liquidType: water, lava or quicksand, told apart by isWaterType, isLavaType
// and isQuicksandType), its density, viscosity and audio environment, and ask whether a point
// is under the surface (isPointSubmerged). The server's block is ghosted to every client, whole
// in every update.
//
// The surface is the embedded Fluid's, which works in terrain coordinates: world x and y plus
// the terrain offset (128 squares of the terrain under the block, found in the container; 1024
// without one). Every placement goes through the fluid, which snaps it to whole squares, so a
// block always stands unrotated on the terrain's square grid. Submersion is the fluid's: a
// point is under water when it is not above the surface and lies over a render block that
// holds liquid, which with the terrain's heights excludes dry ground.
//
// On the client the block draws the surface as a translucent plane image and builds two depth
// maps from the terrain's heights (the surface's alpha by water depth: up to the shore depth,
// and fading out beyond it). A block that finds the camera under its surface while it draws
// raises the camera-submerged flag with its liquid type; the game's screen tints read the flag
// after the scene and clear it. A client's block hands its two submerge textures (the picture
// over the view while the camera is in lava) to the client-wide pair that the overlay reads.
// The reflection holder (getFluid) belongs to the fluid; the game's 3D view renders the world
// mirrored about the surface into it, and the block is never drawn into its own reflection.
#pragma once

#include "Lumenforge/fluidReflection.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"
#include "terrain/fluid.h"

class AudioEnvironment;
class TerrainBlock;

class WaterBlock : public SceneObject
{
   typedef SceneObject Parent;

public:
   enum LiquidType
   {
      Water = 0,
      OceanWater = 1,
      RiverWater = 2,
      StagnantWater = 3,
      Lava = 4,
      HotLava = 5,
      CrustyLava = 6,
      Quicksand = 7,
      NumLiquidTypes = 8,
   };
   enum
   {
      DepthMapSize = 512,         ///< texels per side of each depth map
      DefaultTerrainOffset = 1024, ///< without a terrain: 128 squares of 8
      UpdateMask = 1 << 0,
   };

   /// Sent for a block whose normal map is not named.
   static constexpr const char* DefaultNormalMap = "QMV/data/environment/water/noise02.png";

   WaterBlock();
   ~WaterBlock() override;
   DECLARE_CONOBJECT(WaterBlock);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void afterInspectorApply() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void setTransform(const MatrixF& mat) override;
   void setScale(const Point3F& scale) override;
   /// Object space with the scale removed: the surface is the plane z = 1.
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   bool onSceneAdd(SceneGraph* graph) override;

   /// Whether the point is not above the surface and lies over liquid; world is true for a point
   /// in world coordinates, as every caller gives (false: terrain coordinates).
   bool isPointSubmerged(const Point3F& point, bool world = true) const;
   bool isUnderwater(const Point3F& point, bool world = true) const { return isPointSubmerged(point, world); }
   static bool isWaterType(S32 type) { return type >= Water && type <= StagnantWater; }
   static bool isLavaType(S32 type) { return type >= Lava && type <= CrustyLava; }
   static bool isQuicksandType(S32 type) { return type == Quicksand; }

   S32 getLiquidType() const { return mLiquidType; }
   F32 getDensity() const { return mDensity; }
   F32 getViscosity() const { return mViscosity; }
   AudioEnvironment* getAudioEnvironment() const { return mAudioEnvironment; }
   F32 getSurfaceHeight() const { return mSurfaceHeight; }
   S32 getReflectionSize() const { return mReflectionSize; }
   bool getRefract() const { return mRefract; }
   FluidReflection* getFluid() { return &mFluid.getReflection(); }
   const Fluid& getFluidSurface() const { return mFluid; }
   Fluid& getFluidSurface() { return mFluid; }
   U32 getTerrainOffset() const { return mTerrainOffset; }
   TerrainBlock* getTerrain() const;
   GBitmap* getShoreMap() const { return mDepthMap[0]; }
   GBitmap* getShoreFadeMap() const { return mDepthMap[1]; }

   /// Flips the surface's wire frame and says which it now is.
   void toggleWireFrame();

   /// The depth-map alpha (0-255) of water of that depth: the shore map's, or with fade the
   /// shore-fade map's.
   U8 depthAlpha(F32 depth, bool fade) const;
   /// Fills both depth maps from the terrain's heights and uploads them (a client with a
   /// terrain only).
   void buildDepthMaps();

   /// The camera-submerged flag of the frame and the liquid the camera is in.
   static bool isCameraSubmerged() { return smCameraSubmerged; }
   static S32 getCameraLiquidType() { return smCameraLiquidType; }
   static void setCameraSubmerged(S32 liquidType);
   /// Lowers the flag and resets the type to 0.
   static void clearCameraSubmerged();
   /// The client-wide submerge texture of slot 0 or 1; empty when none.
   static TextureHandle getSubmergeTexture(U32 slot);
   /// The fluid's haze: the fog of the scene state being drawn at a distance and a height
   /// above the eye.
   static F32 getFluidHaze(F32 distance, F32 heightDifference);

private:
   /// Looks for the terrain under the block while none is known; with one, takes its square
   /// grid and heights.
   void findTerrain();
   /// Drops the terrain's heights from the fluid once the terrain has gone.
   void forgetLostTerrain();
   /// The placement through the fluid: snapped to whole squares, unrotated.
   void updateFluid();
   Fluid::Settings fluidSettings() const;
   /// A client's textures from the file-name fields, handed to the fluid; false when a named
   /// submerge texture is missing on a client of a remote server.
   bool loadTextures();
   void buildDepthMap(U32 which);
   /// Empties the client-wide submerge textures that this block set.
   void releaseSubmergeTextures();
   /// Reads the update into the fields; false (nothing changed) when it cannot be used.
   bool readUpdate(BitStream* stream);

   // Fields.
   bool mUseDepthMask = true;
   StringTableEntry mSurfaceName = nullptr;
   StringTableEntry mShoreName = nullptr;
   StringTableEntry mEnvMapOverName = nullptr;
   StringTableEntry mEnvMapUnderName = nullptr;
   StringTableEntry mSubmergeName[2] = {nullptr, nullptr};
   StringTableEntry mSpecularMaskName = nullptr;
   StringTableEntry mNormalMapName = nullptr;
   bool mUseShader = true;
   S32 mReflectionSize = 0;
   bool mRefract = false;
   S32 mLiquidType = OceanWater;
   F32 mDensity = 1.0f;
   F32 mViscosity = 15.0f;
   F32 mWaveMagnitude = 1.0f;
   F32 mSurfaceOpacity = 0.75f;
   F32 mEnvMapIntensity = 0.4f;
   F32 mTessSurface = 50.0f;
   F32 mTessShore = 60.0f;
   F32 mSurfaceParallax = 0.5f;
   F32 mFlowAngle = 0.0f;
   F32 mFlowRate = 0.0f;
   F32 mDistortGridScale = 0.1f;
   F32 mDistortMag = 0.05f;
   F32 mDistortTime = 0.5f;
   F32 mShoreDepth = 20.0f;
   F32 mDepthGradient = 1.0f;
   F32 mMinAlpha = 0.03f;
   F32 mMaxAlpha = 1.0f;
   bool mTile = true;
   AudioEnvironment* mAudioEnvironment = nullptr;
   bool mRemoveWetEdges = false;
   ColorF mSpecularColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   F32 mSpecularPower = 6.0f;

   Fluid mFluid;
   TextureHandle mSurfaceTexture, mNormalMapTexture, mSpecularMaskTexture;
   TextureHandle mEnvMapOverTexture, mEnvMapUnderTexture, mShoreTexture;
   SimObjectPtr<TerrainBlock> mTerrain;
   bool mHadTerrain = false; ///< the fluid holds a terrain's heights
   F32 mSurfaceHeight = 0.0f;
   bool mDepthMapDirty = false;
   GBitmap* mDepthMap[2] = {nullptr, nullptr}; ///< shore map, shore-fade map; owned by their textures
   TextureHandle mDepthTexture[2];
   U32 mTerrainOffset = DefaultTerrainOffset;
   S32 mTerrainSquareSize = 8;
   bool mFluidSetUp = false;
   TextureHandle mSubmergeTexture[2];

   static bool smCameraSubmerged;
   static S32 smCameraLiquidType;
   static TextureHandle smSubmergeTextures[2];
   static SceneState* smFluidRenderState;
};
