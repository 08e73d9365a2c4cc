// Sub-shaders, materials and the console types of their fields.
#include "Lumenforge/material.h"

#include "Lumenforge/materialManager.h"
#include "Lumenforge/shader.h"
#include "Lumenforge/shaderManager.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "platform/glApi.h"
#include "platform/platform.h"

// Console-declared sub-shaders and materials become state the renderer can bind. Registration
// files both kinds of object in the material group, where the sub-shader field type looks names
// up. Material::adopt then turns texture names into slots, picks a shader through
// SubShader::getShader at the quality level held by gMaterialManager, and lists the material.
// Binding works only from those results, so a material that was not adopted has no shader to bind.
// gMaterialManager and gShaderManager may be null; adopt itself relies on its caller for the
// first.
IMPLEMENT_CONOBJECT(SubShader);
IMPLEMENT_CONOBJECT(Material);

namespace
{
/// Room of an expanded texture name.
const U32 TextureNameSize = 1024;

void joinMaterialGroup(SimObject* object)
{
   // Without the group the object still registers, but findSubShader cannot reach it.
   if (SimGroup* group = Sim::getVLFMaterialGroup())
      group->addObject(object);
}

bool isSet(StringTableEntry text)
{
   return text && *text;
}

/// The member of "VLFMaterialGroup" of that name, when it is a sub-shader.
SubShader* findSubShader(const char* name)
{
   SimGroup* group = Sim::getVLFMaterialGroup();
   // Names are compared as string table pointers, so a text the table does not hold gives no key
   // and no match.
   const StringTableEntry key = StringTable->lookup(name);
   if (!group || !key || !*key)
      return nullptr;
   // The first member with the name ends the search: if it is not a sub-shader the answer is null,
   // even when a later member would fit.
   for (SimObject* member : *group)
      if (member->getName() == key)
         return dynamic_cast<SubShader*>(member);
   return nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TypeSubShaderPtr and TypeCaseFilename

ConsoleType(TypeSubShaderPtr, SimObjectPtr<SubShader>, "SubShader")

ConsoleSetType(TypeSubShaderPtr)
{
   // A wrong argument count leaves the field alone, while a name that matches nothing stores null
   // over the old pointer. The sub-shader must therefore be registered before a field naming it is
   // set.
   if (argc != 1)
   {
      Con::printf("(TypeSubShaderPtr) Cannot set multiple args to a single SubShaderPtr");
      return;
   }
   *static_cast<SimObjectPtr<SubShader>*>(dptr) = findSubShader(argv[0]);
}

ConsoleGetType(TypeSubShaderPtr)
{
   return getObjectText(*static_cast<SimObjectPtr<SubShader>*>(dptr));
}

ConsoleType(TypeCaseFilename, StringTableEntry, "filename")

ConsoleSetType(TypeCaseFilename)
{
   if (argc != 1)
   {
      Con::printf("(TypeCaseFilename) Cannot set multiple args to a single filename.");
      return;
   }
   char expanded[TextureNameSize];
   // A name that cannot be expanded into the buffer is refused, and the field keeps its previous
   // text.
   if (!Con::expandScriptFilename(expanded, sizeof(expanded), argv[0]))
   {
      Con::warnf("(TypeCaseFilename) illegal filename detected: %s", argv[0]);
      return;
   }
   *static_cast<StringTableEntry*>(dptr) = StringTable->insert(expanded, true);
}

ConsoleGetType(TypeCaseFilename)
{
   const StringTableEntry text = *static_cast<StringTableEntry*>(dptr);
   return text ? text : "";
}

// ---------------------------------------------------------------------------------------------
// SubShader

SubShader::SubShader() : mShaderType(Shader::GLSLShaderType)
{
   for (U32 i = 0; i < VariantCount; i++)
   {
      mVertexFile[i] = mPixelFile[i] = StringTable->insert("");
      mShaderQuality[i] = 0;
   }
}

void SubShader::registerFields()
{
   Parent::registerFields();
   addField("VertexFile", TypeFilename, Offset(mVertexFile, SubShader), VariantCount);
   addField("PixelFile", TypeFilename, Offset(mPixelFile, SubShader), VariantCount);
   addField("ShaderQuality", TypeS32, Offset(mShaderQuality, SubShader), VariantCount);
   addField("ShaderType", TypeS32, Offset(mShaderType, SubShader));
}

bool SubShader::onAdd()
{
   if (!Parent::onAdd())
      return false;
   joinMaterialGroup(this);
   return true;
}

// Scans all variants and keeps the best so far. With qualities 0, 2 and 5 in the first three and a
// level of 3, index 0 is taken, index 1 replaces it, and index 2 is above the level, so the answer
// is 1.
S32 SubShader::chooseVariant(S32 qualityLevel) const
{
   S32 chosen = -1;
   U32 best = 0;
   for (U32 i = 0; i < VariantCount; i++)
   {
      // One file is enough for a variant to count; only a pair with neither is skipped.
      if (!isSet(mVertexFile[i]) && !isSet(mPixelFile[i]))
         continue;
      const U32 quality = U32(mShaderQuality[i]);
      // The comparison with best includes equality, since otherwise a variant of quality 0 could
      // never replace the starting value of 0. As unsigned numbers, a level of -1 becomes
      // 4294967295 and admits every variant.
      if (quality <= U32(qualityLevel) && quality >= best)
      {
         chosen = S32(i);
         best = quality;
      }
   }
   return chosen;
}

Shader* SubShader::getShader() const
{
   if (!gShaderManager || !gMaterialManager)
      return nullptr;
   const S32 variant = chooseVariant(gMaterialManager->getShaderQuality());
   if (variant < 0)
      return nullptr;
   return gShaderManager->getShader(mVertexFile[variant], mPixelFile[variant], mShaderType);
}

// ---------------------------------------------------------------------------------------------
// Material

Material::Material() : mMaterialName(StringTable->insert("")), mMapTo(StringTable->insert(""))
{
   for (U32 i = 0; i < TextureUnits; i++)
   {
      mSamplers[i] = mTextures[i] = StringTable->insert("");
      mSlots[i] = SlotEmpty;
   }
}

void Material::registerFields()
{
   Parent::registerFields();
   addField("Shader11", TypeSubShaderPtr, Offset(mShader11, Material));
   addField("Shader14", TypeSubShaderPtr, Offset(mShader14, Material));
   addField("Shader20", TypeSubShaderPtr, Offset(mShader20, Material));
   addField("Shader20a", TypeSubShaderPtr, Offset(mShader20a, Material));
   addField("Shader30", TypeSubShaderPtr, Offset(mShader30, Material));
   // Sampler names reach the driver, which tells uniform names apart by case.
   addField("samplers", TypeCaseString, Offset(mSamplers, Material), TextureUnits);
   addField("textures", TypeCaseFilename, Offset(mTextures, Material), TextureUnits);
   addField("name", TypeString, Offset(mMaterialName, Material));
   addField("mapTo", TypeString, Offset(mMapTo, Material));
}

bool Material::onAdd()
{
   if (!Parent::onAdd())
      return false;
   joinMaterialGroup(this);
   if (gMaterialManager)
      adopt();
   return true;
}

void Material::onRemove()
{
   // The manager lists plain pointers, so the material has to leave that list before it goes away.
   if (gMaterialManager)
      gMaterialManager->removeMaterial(this);
   Parent::onRemove();
}

void Material::adopt()
{
   // The level is loaded before chooseShader, because getShader picks the variant by it. Each
   // adoption reads the preference again and overwrites the level the manager held.
   gMaterialManager->setShaderQuality(Con::getIntVariable("$pref::Material::qualityLevel", 0));
   resolveTextures();
   chooseShader();
   gMaterialManager->addMaterial(this);
}

void Material::resolveTextures()
{
   for (U32 i = 0; i < TextureUnits; i++)
   {
      // Only unresolved units are worked on, so a second adopt keeps the textures already held and
      // does not retry those that failed.
      if (mSlots[i] != SlotEmpty)
         continue;
      const char* name = mTextures[i];
      if (!isSet(name))
         mSlots[i] = SlotUnusable;
      else if (Platform::strcmp(name, "Lightmap") == 0)
         mSlots[i] = SlotLightmap;
      else if (Platform::strcmp(name, "Fog") == 0)
         mSlots[i] = SlotFog;
      else
      {
         mTextureHandles[i] = TextureHandle(name, TexMesh, false);
         mSlots[i] = mTextureHandles[i] ? SlotTexture : SlotUnusable;
      }
   }
}

void Material::chooseShader()
{
   if (!gShaderManager)
      return;
   // The limits lie just under the versions they stand for, which keeps the float comparison from
   // missing an exact match. Version 2.0 tries mShader20, mShader20a, mShader14 and mShader11 in
   // turn; version 1.4 starts at mShader14.
   const F32 pixelVersion = gShaderManager->getPixelShaderVersion();
   // Each attempt overwrites the shader: a failed attempt and no later one leave none.
   const auto attempt = [this](SubShader* subShader) {
      mShader = subShader ? subShader->getShader() : nullptr;
      return mShader != nullptr;
   };
   if (pixelVersion > 2.9f && mShader30 && attempt(mShader30))
      return;
   if (pixelVersion > 1.9f && ((mShader20 && attempt(mShader20)) || (mShader20a && attempt(mShader20a))))
      return;
   if (pixelVersion > 1.3f && mShader14 && attempt(mShader14))
      return;
   // This attempt runs even with a null sub-shader, which clears a shader left from an earlier
   // choice.
   if (pixelVersion > 1.0f)
      attempt(mShader11);
}

bool Material::bind()
{
   if (!mShader || !gShaderManager)
      return false;
   // Sampler uniforms belong to the program in use, so the shader is bound before setSampler is
   // called below.
   gShaderManager->bindShader(mShader);
   const bool multitexture = gGLCaps.multitexture;
   for (U32 i = 0; i < TextureUnits; i++)
   {
      // Placeholder units are passed over here, yet their sampler names are still set below, so
      // the program reads them from the right unit. Without multitexture only unit 0 can be bound.
      if (mSlots[i] != SlotTexture || (i > 0 && !multitexture))
         continue;
      if (multitexture)
         glActiveTextureARB(GL_TEXTURE0_ARB + i);
      // The GL name is read each time: a device change gives the texture a new one.
      glBindTexture(GL_TEXTURE_2D, mTextureHandles[i].getGLName());
   }
   for (U32 i = 0; i < TextureUnits; i++)
      if (isSet(mSamplers[i]))
         gShaderManager->setSampler(mSamplers[i], S32(i));
   // Later texture calls that do not choose a unit expect unit 0 to be active.
   if (multitexture)
      glActiveTextureARB(GL_TEXTURE0_ARB);
   return true;
}

S32 Material::lowestUnit(Slot slot) const
{
   for (U32 i = 0; i < TextureUnits; i++)
      if (mSlots[i] == slot)
         return S32(i);
   return -1;
}
