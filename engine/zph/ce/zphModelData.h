// zphModelData: the datablock of the model effect, a 3D shape shown as part of an effect: the
// shape file, the sequence played from the start (its rate and start offset), how the fade, fog
// and material flags apply, and the lighting options the light manager reads for the object.
// A client loads the shape at preload (and warms its textures); a substituted copy that names
// another shape loads it anew and keeps the old one when the new one fails.
//
// Registering the fields also sets the "$MaterialFlags::<name>" variables for the two flag
// fields; the flags above 2^31 read as signed integers, as the S32 fields hold them.
#pragma once

#include "core/color.h"
#include "core/resManager.h"
#include "ts/tsShape.h"
#include "zph/ce/zphParamData.h"

struct zphModelFields
{
   StringTableEntry shapeFile = nullptr;
   StringTableEntry sequence = nullptr;
   F32 sequenceRate = 1.0f;
   F32 sequenceOffset = 0.0f; ///< seconds
   F32 alphaMult = 1.0f;
   bool useVertexAlpha = false;
   S32 forceOnMaterialFlags = 0;
   S32 forceOffMaterialFlags = 0;
   bool textureFiltering = true;
   F32 fogMult = 1.0f;
   StringTableEntry remapTextureTags = nullptr; ///< kept and copied only: never sent, never used
   bool overrideLightingOptions = false;
   bool receiveSunLight = true;
   bool receiveLMLighting = true;
   bool useAdaptiveSelfIllumination = false;
   bool useCustomAmbientLighting = false;
   bool customAmbientSelfIllumination = false;
   ColorF customAmbientLighting = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
   bool shadowEnable = false;
   /// The loaded shape; every copy holds one more lock on it.
   ResourceHandle<TSShape> shape;
};

class zphModelData : public zphParamData, public zphModelFields
{
   typedef zphParamData Parent;
public:
   zphModelData() = default;
   zphModelData(const zphModelData& source, bool clone) : zphParamData(source, clone), zphModelFields(source) {}
   DECLARE_CONOBJECT(zphModelData);
   /// The rows and the "$MaterialFlags::" variables.
   static void registerFields();
   static zphParamRows rows();
   zphParamRows getRows() const override { return rows(); }

   /// The render bits a client keeps of forceOnMaterialFlags (wrap, blend, lighting, mip
   /// bits): a peer cannot turn a surface into an auxiliary map or a frame-list material.
   enum : U32
   {
      ClientForceOnMask = 0x1FF,
   };

   void unpackData(BitStream* stream) override;
   /// The server succeeds at once; a client loads the shape, failing with
   /// "zphModelData::load: Failed to load shape \"<file>\"", and loads its textures.
   bool preload(bool server, char errorBuffer[256]) override;
   /// A substituted copy loads its shape anew, keeping the held one when the new one fails.
   void onPerformSubstitutions() override;
   /// A substituted copy with a non-finite value (a rate, offset or multiplier) is refused, as
   /// a received one fails its preload.
   bool checkCopy() override { return findNonFiniteField() == nullptr; }

   TSShape* getShape() const { return shape.getObject(); }
};
DefineConsoleType(TypezphModelDataPtr)
