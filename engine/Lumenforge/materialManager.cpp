// The material manager, MaterialManager::setShaderQuality and testMaterial.
#include "Lumenforge/materialManager.h"

#include "Lumenforge/material.h"
#include "Lumenforge/shaderManager.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/stringTable.h"
#include "platform/platform.h"

// Keeps the list of adopted materials and the shader quality level, and offers script a way to
// change that level. Materials enter through Material::adopt and leave when they are removed;
// lookups and shader refreshes walk the list in the order of adoption. The manager must exist
// before adoptRegisteredMaterials runs, since adopt uses gMaterialManager unchecked.
MaterialManager* gMaterialManager = nullptr;

void MaterialManager::create()
{
   if (!gMaterialManager)
      gMaterialManager = new MaterialManager;
}

void MaterialManager::destroy()
{
   if (!gMaterialManager)
      return;
   // The level lives in the object, so it is saved before the delete.
   Con::setIntVariable("$pref::Material::qualityLevel", gMaterialManager->mQualityLevel);
   delete gMaterialManager;
   gMaterialManager = nullptr;
}

MaterialManager::~MaterialManager()
{
   // Materials outlive the manager; with the pointer cleared, their bind answers false instead of
   // using a freed shader.
   for (Material* material : mMaterials)
      material->clearShader();
}

void MaterialManager::addMaterial(Material* material)
{
   // A material may be adopted more than once, but it must be listed once, because removeMaterial
   // erases a single entry.
   mMaterials.push_back_unique(material);
   if (SimGroup* group = Sim::getVLFMaterialGroup())
      group->addObject(material);
}

void MaterialManager::removeMaterial(Material* material)
{
   const S32 index = mMaterials.indexOf(material);
   if (index >= 0)
      mMaterials.erase(U32(index));
}

Material* MaterialManager::findByName(const char* name) const
{
   // Interned texts are compared by pointer. When several materials share a name, the one adopted
   // first is found.
   const StringTableEntry key = StringTable->insert(name);
   for (Material* material : mMaterials)
      if (material->getMaterialName() == key)
         return material;
   return nullptr;
}

Material* MaterialManager::findByMapTo(const char* textureName) const
{
   const StringTableEntry key = StringTable->insert(textureName);
   for (Material* material : mMaterials)
      if (material->getMapTo() == key)
         return material;
   return nullptr;
}

void MaterialManager::refreshShaders()
{
   for (Material* material : mMaterials)
      material->chooseShader();
}

void MaterialManager::adoptRegisteredMaterials()
{
   SimGroup* group = Sim::getVLFMaterialGroup();
   if (!group)
      return;
   // A copy of the list is walked: adopting a material files it in the group again.
   Vector<SimObject*> members;
   for (SimObject* member : *group)
      members.push_back(member);
   // The group also holds sub-shaders, which the cast filters out.
   for (SimObject* member : members)
      if (Material* material = dynamic_cast<Material*>(member))
         material->adopt();
}

namespace
{
void scriptSetShaderQuality(SimObject*, S32, const char** argv)
{
   if (!gMaterialManager)
      return;
   // The level is set before the refresh because each material reads it while choosing. The
   // preference is written too, or the next adoption would load the old level again.
   gMaterialManager->setShaderQuality(Platform::atoi(argv[1]));
   gMaterialManager->refreshShaders();
   Con::setVariable("$pref::Material::qualityLevel", argv[1]);
}
ConsoleFunctionRegistration gSetShaderQuality("MaterialManager", "setShaderQuality", scriptSetShaderQuality, "", 2, 2);
} // namespace

ConsoleFunction(testMaterial, void, 1, 1)
{
   if (!gMaterialManager)
      return;
   Material* material = gMaterialManager->findByMapTo("unittest");
   if (!material)
   {
      Con::errorf("failed to find material!");
      return;
   }
   material->bind();
   if (gShaderManager)
      gShaderManager->unbindShader();
   // The test material is expected to have its light map in unit 0 and its fog in unit 1; a
   // missing placeholder gives -1 and is reported as well.
   if (material->getLightmapUnit() != 0)
      Con::errorf("got wrong lightmap tu");
   if (material->getFogUnit() != 1)
      Con::errorf("got wrong fog tu");
}
