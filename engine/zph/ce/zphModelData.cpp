// The model datablock's rows, the material flag variables, the checks of its multipliers, the
// client's shape load and the substituted copy's reload.
#include "zph/ce/zphModelData.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cstdio>

// Declares the model datablock's fields as rows, which the base class sends and reads, and adds
// what the rows cannot express. Registration also publishes the material flag values to script,
// and unpacking trims the received force-on flags. On a client, preload then turns the file name
// into the held shape. A substituted copy begins with its source's shape and swaps it only after
// its own file has loaded.
IMPLEMENT_CO_DATABLOCK(zphModelData);
ConsoleDatablockType(zphModelData)

namespace
{
struct MaterialFlagName
{
   const char* variable;
   U32 value;
};

// Each entry becomes one script variable in registerFields, so scripts can combine flags by name
// for forceOnMaterialFlags and forceOffMaterialFlags.
const MaterialFlagName MaterialFlagNames[] = {
   {"$MaterialFlags::S_Wrap", TSMaterialList::S_Wrap},
   {"$MaterialFlags::T_Wrap", TSMaterialList::T_Wrap},
   {"$MaterialFlags::Translucent", TSMaterialList::Translucent},
   {"$MaterialFlags::Additive", TSMaterialList::Additive},
   {"$MaterialFlags::Subtractive", TSMaterialList::Subtractive},
   {"$MaterialFlags::SelfIlluminating", TSMaterialList::SelfIlluminating},
   {"$MaterialFlags::NeverEnvMap", TSMaterialList::NeverEnvMap},
   {"$MaterialFlags::NoMipMap", TSMaterialList::NoMipMap},
   {"$MaterialFlags::MipMap_ZeroBorder", TSMaterialList::MipMap_ZeroBorder},
   {"$MaterialFlags::IflMaterial", TSMaterialList::IflMaterial},
   {"$MaterialFlags::IflFrame", TSMaterialList::IflFrame},
   {"$MaterialFlags::DetailMapOnly", TSMaterialList::DetailMapOnly},
   {"$MaterialFlags::BumpMapOnly", TSMaterialList::BumpMapOnly},
   {"$MaterialFlags::ReflectanceMapOnly", TSMaterialList::ReflectanceMapOnly},
   {"$MaterialFlags::AuxiliaryMap", TSMaterialList::AuxiliaryMap},
};
} // namespace

zphParamRows zphModelData::rows()
{
   typedef zphModelData D;
   // The order here is the order on the wire, so moving a row or changing its wire form changes
   // the stream for both ends. The two mask fields are signed in script but travel as 32 raw bits.
   // remapTextureTags is declared to script, yet its None form writes and reads nothing.
   static const zphParamField fields[] = {
      {"shapeFile", &TypeFilename, Offset(shapeFile, D), zphParamWire::Str, nullptr, 0},
      {"sequence", &TypeFilename, Offset(sequence, D), zphParamWire::Str, nullptr, 0},
      {"sequenceRate", &TypeF32, Offset(sequenceRate, D), zphParamWire::F32, nullptr, 0},
      {"sequenceOffset", &TypeF32, Offset(sequenceOffset, D), zphParamWire::F32, nullptr, 0},
      {"alphaMult", &TypeF32, Offset(alphaMult, D), zphParamWire::F32, nullptr, 0},
      {"useVertexAlpha", &TypeBool, Offset(useVertexAlpha, D), zphParamWire::Bool8, nullptr, 0},
      {"forceOnMaterialFlags", &TypeS32, Offset(forceOnMaterialFlags, D), zphParamWire::U32, nullptr, 0},
      {"forceOffMaterialFlags", &TypeS32, Offset(forceOffMaterialFlags, D), zphParamWire::U32, nullptr, 0},
      {"textureFiltering", &TypeBool, Offset(textureFiltering, D), zphParamWire::Flag, nullptr, 0},
      {"fogMult", &TypeF32, Offset(fogMult, D), zphParamWire::F32, nullptr, 0},
      {"remapTextureTags", &TypeString, Offset(remapTextureTags, D), zphParamWire::None, nullptr, 0},
      {"overrideLightingOptions", &TypeBool, Offset(overrideLightingOptions, D), zphParamWire::Flag, nullptr, 0},
      {"receiveSunLight", &TypeBool, Offset(receiveSunLight, D), zphParamWire::Flag, nullptr, 0},
      {"useAdaptiveSelfIllumination", &TypeBool, Offset(useAdaptiveSelfIllumination, D), zphParamWire::Flag,
       nullptr, 0},
      {"useCustomAmbientLighting", &TypeBool, Offset(useCustomAmbientLighting, D), zphParamWire::Flag, nullptr, 0},
      {"customAmbientSelfIllumination", &TypeBool, Offset(customAmbientSelfIllumination, D), zphParamWire::Flag,
       nullptr, 0},
      {"customAmbientLighting", &TypeColorF, Offset(customAmbientLighting, D), zphParamWire::Colour, nullptr, 0},
      {"receiveLMLighting", &TypeBool, Offset(receiveLMLighting, D), zphParamWire::Flag, nullptr, 0},
      {"shadowEnable", &TypeBool, Offset(shadowEnable, D), zphParamWire::Flag, nullptr, 0},
   };
   return zphMakeRows(fields);
}

// A static method has no object to ask for getRows, so the rows are passed in explicitly.
void zphModelData::registerFields()
{
   GameBaseData::registerFields();
   registerRows(rows());
   // Script integers are signed: a flag of 0x80000000 is stored as -2147483648, with the same
   // bits.
   for (const MaterialFlagName& flag : MaterialFlagNames)
      Con::setIntVariable(flag.variable, S32(flag.value));
}

void zphModelData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // Only the low nine bits survive: a received 0x80000003 becomes 0x3. This runs after the rows
   // are read, because the read overwrites the field. The force-off flags are kept as received.
   forceOnMaterialFlags = S32(U32(forceOnMaterialFlags) & ClientForceOnMask);
}

bool zphModelData::preload(bool server, char errorBuffer[256])
{
   // The base check comes first, so a datablock marked bad fails here before its shapeFile is used
   // to load anything.
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (server)
      return true;
   // An empty name is not an error: the datablock succeeds without a shape. A shape already held
   // is not loaded again when preload runs twice.
   if (shapeFile && shapeFile[0] && shape.isNull())
   {
      shape = ResourceHandle<TSShape>(shapeFile);
      if (shape.isNull())
      {
         std::snprintf(errorBuffer, 256, "zphModelData::load: Failed to load shape \"%s\"", shapeFile);
         return false;
      }
   }
   if (!shape.isNull())
   {
      // An instance with materials loads the shape's textures now, not at the first draw.
      TSShapeInstance warmUp(shape, true);
   }
   return true;
}

void zphModelData::onPerformSubstitutions()
{
   if (!shapeFile || !shapeFile[0])
      return;
   // Loading into a local handle first means a failure leaves the inherited shape in place;
   // assigning straight to the member would lose it. There is no test for a held shape as in
   // preload, since the copy already holds its source's.
   ResourceHandle<TSShape> loaded(shapeFile);
   if (loaded.isNull())
   {
      Con::errorf("zphModelData::onPerformSubstitutions: Failed to load shape \"%s\"", shapeFile);
      return;
   }
   shape = loaded;
}
