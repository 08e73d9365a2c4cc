// WaterBlock: the liquid's box and kind, the submersion test, its network state and the
// camera-submerged flag.
#include "terrain/waterBlock.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "sceneGraph/sceneState.h"
#include "sim/netConnection.h"
#include <cmath>

IMPLEMENT_CO_NETOBJECT(WaterBlock);

bool WaterBlock::smCameraSubmerged = false;
S32 WaterBlock::smCameraLiquidType = 0;
TextureHandle WaterBlock::smSubmergeTextures[2];

namespace
{
const EnumTable::Enums sLiquidTypeEnums[] = {
   {WaterBlock::Water, "Water"},         {WaterBlock::OceanWater, "OceanWater"},
   {WaterBlock::RiverWater, "RiverWater"}, {WaterBlock::StagnantWater, "StagnantWater"},
   {WaterBlock::Lava, "Lava"},           {WaterBlock::HotLava, "HotLava"},
   {WaterBlock::CrustyLava, "CrustyLava"}, {WaterBlock::Quicksand, "Quicksand"},
};
const EnumTable sLiquidTypeTable(WaterBlock::NumLiquidTypes, sLiquidTypeEnums);

bool isFinitePoint(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

WaterBlock::WaterBlock()
{
   mTypeMask |= WaterObjectType;
   mNetFlags = Ghostable | ScopeAlways;
   mObjectBox.set(Point3F(0.0f, 0.0f, 0.0f), Point3F(1.0f, 1.0f, 1.0f));
}

void WaterBlock::registerFields()
{
   Parent::registerFields();
   addGroup("Media");
   addField("ReflectionSize", TypeS32, Offset(mReflectionSize, WaterBlock));
   addField("Refract", TypeBool, Offset(mRefract, WaterBlock));
   addField("submergeTexture", TypeFilename, Offset(mSubmergeName, WaterBlock), 2);
   endGroup("Media");
   addGroup("Fluid");
   addField("liquidType", TypeEnum, Offset(mLiquidType, WaterBlock), 1, &sLiquidTypeTable);
   addField("density", TypeF32, Offset(mDensity, WaterBlock));
   addField("viscosity", TypeF32, Offset(mViscosity, WaterBlock));
   endGroup("Fluid");
}

bool WaterBlock::onAdd()
{
   if (!Parent::onAdd())
      return false;
   updateSurface();
   resetWorldBox();
   if (isGhost())
      loadSubmergeTextures();
   addToScene();
   return true;
}

void WaterBlock::onRemove()
{
   for (TextureHandle& texture : smSubmergeTextures)
      texture.unlock();
   removeFromScene();
   Parent::onRemove();
}

void WaterBlock::updateSurface()
{
   mSurfaceHeight = getPosition().z + mObjectScale.z;
}

void WaterBlock::setTransform(const MatrixF& mat)
{
   Parent::setTransform(mat);
   updateSurface();
   if (isServerObject())
      setMaskBits(1);
}

void WaterBlock::setScale(const Point3F& scale)
{
   Parent::setScale(scale);
   updateSurface();
}

bool WaterBlock::isPointSubmerged(const Point3F& point, bool) const
{
   if (point.z > mSurfaceHeight)
      return false;
   const Point3F corner = getPosition();
   return point.x >= corner.x && point.x <= corner.x + mObjectScale.x && point.y >= corner.y &&
          point.y <= corner.y + mObjectScale.y;
}

void WaterBlock::loadSubmergeTextures()
{
   for (U32 slot = 0; slot < 2; slot++)
   {
      if (!mSubmergeName[slot] || !*mSubmergeName[slot])
         continue;
      mSubmergeTexture[slot].set(mSubmergeName[slot], TexMesh);
      smSubmergeTextures[slot] = mSubmergeTexture[slot];
   }
}

TextureHandle WaterBlock::getSubmergeTexture(U32 slot)
{
   return slot < 2 ? smSubmergeTextures[slot] : TextureHandle();
}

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

U32 WaterBlock::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   Parent::packUpdate(connection, mask, stream);
   // Every update carries the whole state.
   stream->writeAffineTransform(getTransform());
   stream->write(mObjectScale.x);
   stream->write(mObjectScale.y);
   stream->write(mObjectScale.z);
   stream->write(mReflectionSize);
   stream->writeFlag(mRefract);
   for (const StringTableEntry name : mSubmergeName)
      stream->writeString(name ? name : "");
   stream->write(mLiquidType);
   stream->write(mDensity);
   stream->write(mViscosity);
   return 0;
}

void WaterBlock::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   MatrixF transform;
   stream->readAffineTransform(&transform);
   Point3F scale;
   stream->read(&scale.x);
   stream->read(&scale.y);
   stream->read(&scale.z);
   S32 reflectionSize = 0, liquidType = 0;
   stream->read(&reflectionSize);
   const bool refract = stream->readFlag();
   char submerge[2][BitStream::StringBufferSize];
   for (char* name : submerge)
      stream->readString(name);
   stream->read(&liquidType);
   F32 density = 0.0f, viscosity = 0.0f;
   stream->read(&density);
   stream->read(&viscosity);
   if (!stream->isValid() || !isFinitePoint(transform.getPosition()) || !isFinitePoint(scale) || scale.x == 0.0f ||
       scale.y == 0.0f || scale.z == 0.0f || !std::isfinite(density) || !std::isfinite(viscosity))
   {
      NetConnection::setLastError("Invalid packet WaterBlock::unpackUpdate()");
      return;
   }
   // A liquid type beyond the known ones reads as plain water.
   mLiquidType = liquidType >= 0 && liquidType < NumLiquidTypes ? liquidType : Water;
   mReflectionSize = reflectionSize;
   mRefract = refract;
   mDensity = density;
   mViscosity = viscosity;
   for (U32 slot = 0; slot < 2; slot++)
      mSubmergeName[slot] = StringTable->insert(submerge[slot], true);
   mFluid.setReflectionSize(mReflectionSize);
   mFluid.setRefraction(mRefract);
   if (isProperlyAdded())
      loadSubmergeTextures();
   mObjectScale = scale;
   setTransform(transform);
}

bool WaterBlock::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   // The water is never drawn into its own reflection.
   if (ShaderKitRenderState::isReflectionActive())
      return false;
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (state->isObjectRendered(this) && isPointSubmerged(state->getCameraPosition()))
      setCameraSubmerged(mLiquidType);
   return false;
}
