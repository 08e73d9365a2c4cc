// Materials and sub-shaders: how script describes shader-based surfaces.
//
// A SubShader names up to ten variants of one program (a vertex file, a pixel file and a
// quality number each) and the program type ($ShaderTypes::). Its shader is the variant of the
// highest quality not above the material manager's quality level (numbers compared unsigned,
// the later of equal ones), made by the shader manager.
//
// A Material binds a texture name (mapTo) to sub-shaders for five classes of hardware (chosen
// by the pixel shader version: above 2.9, 1.9 twice, 1.3 and 1.0, the best first), to up to 16
// textures and to the sampler names the program reads them through. The texture names
// "Lightmap" and "Fog" (exactly so spelled) are placeholders for units the renderer fills
// itself. A material's textures are resolved and its shader chosen when the kit has it: at its
// registration while the kit is up, else when the kit starts (until then it only waits in
// "VLFMaterialGroup", as every sub-shader does). A material without a usable sub-shader has no
// shader; bind then answers false and callers draw without it.
//
// TypeSubShaderPtr is the console type of the material's sub-shader fields: the name of a member
// of "VLFMaterialGroup", held as a pointer that becomes null when the sub-shader is deleted.
#pragma once

#include "console/consoleTypes.h"
#include "console/simObject.h"
#include "dgl/gTexManager.h"

class Shader;

class SubShader : public SimObject
{
   typedef SimObject Parent;

public:
   static constexpr U32 VariantCount = 10;

   SubShader();
   DECLARE_CONOBJECT(SubShader);
   static void registerFields();
   /// Registers and joins "VLFMaterialGroup".
   bool onAdd() override;

   /// The index of the variant for a quality level, -1 when no variant qualifies.
   S32 chooseVariant(S32 qualityLevel) const;
   /// The shader of the variant for the material manager's quality level; null when none
   /// qualifies, the type or a part is unsupported, or the kit is down.
   Shader* getShader() const;
   S32 getShaderType() const { return mShaderType; }

private:
   StringTableEntry mVertexFile[VariantCount];
   StringTableEntry mPixelFile[VariantCount];
   S32 mShaderQuality[VariantCount];
   S32 mShaderType;
};

DefineConsoleType(TypeSubShaderPtr)
/// The material texture names: expanded like file names, but interned with their spelling, so
/// the case-sensitive placeholders hold whatever spelling the string table saw first.
DefineConsoleType(TypeCaseFilename)

class Material : public SimObject
{
   typedef SimObject Parent;

public:
   static constexpr U32 TextureUnits = 16;

   /// What a texture unit holds.
   enum Slot : U8
   {
      SlotEmpty,    ///< not resolved yet
      SlotTexture,  ///< a held texture
      SlotLightmap, ///< the renderer binds the light map here
      SlotFog,      ///< the renderer binds the fog texture here
      SlotUnusable, ///< no texture file, or it did not load
   };

   Material();
   DECLARE_CONOBJECT(Material);
   static void registerFields();
   /// Always accepted: joins "VLFMaterialGroup", and the kit when it is up.
   bool onAdd() override;
   /// Leaves the material manager.
   void onRemove() override;

   /// Resolves the textures, chooses the shader and joins the material manager (the
   /// registration's own steps, run at start-up for materials registered before the kit).
   void adopt();
   /// The shader of the best sub-shader the pixel shader version allows.
   void chooseShader();
   /// Binds the shader (with the global parameters), the textures to their units and the
   /// samplers; false, binding nothing, without a shader.
   bool bind();
   /// The lowest unit holding the light-map or the fog placeholder, -1 when none.
   S32 getLightmapUnit() const { return lowestUnit(SlotLightmap); }
   S32 getFogUnit() const { return lowestUnit(SlotFog); }

   Shader* getShader() const { return mShader; }
   /// Forgets the shader (the shader manager that owns it is going).
   void clearShader() { mShader = nullptr; }
   Slot getSlot(U32 unit) const { return mSlots[unit]; }
   const TextureHandle& getTexture(U32 unit) const { return mTextureHandles[unit]; }
   StringTableEntry getMaterialName() const { return mMaterialName; }
   StringTableEntry getMapTo() const { return mMapTo; }

private:
   void resolveTextures();
   S32 lowestUnit(Slot slot) const;

   SimObjectPtr<SubShader> mShader11;
   SimObjectPtr<SubShader> mShader14;
   SimObjectPtr<SubShader> mShader20;
   SimObjectPtr<SubShader> mShader20a;
   SimObjectPtr<SubShader> mShader30;
   StringTableEntry mSamplers[TextureUnits];
   StringTableEntry mTextures[TextureUnits];
   StringTableEntry mMaterialName;
   StringTableEntry mMapTo;

   Shader* mShader = nullptr;
   Slot mSlots[TextureUnits];
   TextureHandle mTextureHandles[TextureUnits];
};
