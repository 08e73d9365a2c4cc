// MaterialManager: the shader kit's list of materials (gMaterialManager, one of the kit's
// singletons). It finds a material by its name or by the texture it stands for (interior
// rendering looks one up per interior texture; the bloom pass and the water hooks by name),
// and holds the shader quality level that sub-shaders choose their variant by. Materials are
// simulation objects: the manager does not own them, and a material leaves it when it is
// removed. At start-up it adopts the materials registered before the kit; at its destruction
// the quality level goes back to $pref::Material::qualityLevel.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class Material;

class MaterialManager
{
public:
   static void create();
   /// Saves the quality level into $pref::Material::qualityLevel; every material forgets its
   /// shader (the shader manager frees them).
   static void destroy();

   void addMaterial(Material* material);
   void removeMaterial(Material* material);
   /// The first material whose name (or mapTo) is the text, without regard to case; null
   /// when none.
   Material* findByName(const char* name) const;
   Material* findByMapTo(const char* textureName) const;
   /// Every material chooses its shader again.
   void refreshShaders();
   /// Adopts the materials already in "VLFMaterialGroup", in order.
   void adoptRegisteredMaterials();

   S32 getShaderQuality() const { return mQualityLevel; }
   void setShaderQuality(S32 level) { mQualityLevel = level; }
   U32 getMaterialCount() const { return mMaterials.size(); }
   Material* getMaterial(U32 index) const { return mMaterials[index]; }

private:
   MaterialManager() = default;
   ~MaterialManager();
   MaterialManager(const MaterialManager&) = delete;
   MaterialManager& operator=(const MaterialManager&) = delete;

   Vector<Material*> mMaterials;
   S32 mQualityLevel = 0;
};

extern MaterialManager* gMaterialManager;
