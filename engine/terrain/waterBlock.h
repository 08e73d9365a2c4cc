// WaterBlock: a body of liquid in the world, an axis-aligned box whose top face is the liquid's
// surface. The object box is the unit cube, so the liquid spans the position to the position
// plus the scale, and its surface lies at the position's z plus the scale's z. Other objects
// read its kind (liquidType: water, lava or quicksand, told apart by isWaterType, isLavaType
// and isQuicksandType), its density and viscosity, and ask whether a point is under the
// surface (isPointSubmerged). The server's block is ghosted to every client.
//
// While the client's world is drawn, a block that finds the camera under its surface raises
// the camera-submerged flag with its liquid type; the game's screen tints read the flag after
// the scene and clear it, so each frame's water rendering sets it anew. The block's reflection
// holder (getFluid) receives its reflection size and refraction flag; the game's 3D view renders
// the world mirrored about its surface into it. A client's block also hands its two submerge
// textures (the picture over the view while the camera is in lava) to the client-wide pair
// that the screen overlay reads; removing any block empties the pair.
#pragma once

#include "Lumenforge/fluidReflection.h"
#include "dgl/gTexManager.h"
#include "sim/sceneObject.h"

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

   /// The type bit of every water block ("$TypeMasks::WaterObjectType").
   static constexpr U32 WaterObjectType = 1 << 4;

   WaterBlock();
   DECLARE_CONOBJECT(WaterBlock);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void setTransform(const MatrixF& mat) override;
   void setScale(const Point3F& scale) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;

   /// Whether the point is under the surface (exactly at it counts) within the block's area;
   /// world is true for a point in world coordinates, as every caller gives.
   bool isPointSubmerged(const Point3F& point, bool world = true) const;
   static bool isWaterType(S32 type) { return type >= Water && type <= StagnantWater; }
   static bool isLavaType(S32 type) { return type >= Lava && type <= CrustyLava; }
   static bool isQuicksandType(S32 type) { return type == Quicksand; }

   S32 getLiquidType() const { return mLiquidType; }
   F32 getDensity() const { return mDensity; }
   F32 getViscosity() const { return mViscosity; }
   F32 getSurfaceHeight() const { return mSurfaceHeight; }
   S32 getReflectionSize() const { return mReflectionSize; }
   bool getRefract() const { return mRefract; }
   FluidReflection* getFluid() { return &mFluid; }

   /// The camera-submerged flag of the frame and the liquid the camera is in.
   static bool isCameraSubmerged() { return smCameraSubmerged; }
   static S32 getCameraLiquidType() { return smCameraLiquidType; }
   static void setCameraSubmerged(S32 liquidType);
   /// Lowers the flag and resets the type to 0.
   static void clearCameraSubmerged();
   /// The client-wide submerge texture of slot 0 or 1; empty when none.
   static TextureHandle getSubmergeTexture(U32 slot);

private:
   /// The surface height from the placement.
   void updateSurface();
   /// A client's block loads its submerge textures and hands them to the client-wide pair.
   void loadSubmergeTextures();

   S32 mLiquidType = OceanWater;
   F32 mDensity = 1.0f;
   F32 mViscosity = 15.0f;
   S32 mReflectionSize = 0;
   bool mRefract = false;
   F32 mSurfaceHeight = 0.0f;
   FluidReflection mFluid;
   StringTableEntry mSubmergeName[2] = {nullptr, nullptr}; // script field "submergeTexture"
   TextureHandle mSubmergeTexture[2];

   static bool smCameraSubmerged;
   static S32 smCameraLiquidType;
   static TextureHandle smSubmergeTextures[2];
};
