// Feeds material lists of arbitrary names (one a line, at most 16 of at most 200 bytes) to an
// interior's material look-up with the map passes replaced by a one-pixel map: every texture
// lacks a material, so each name gets its generated material text, appended to
// "autogenMatList.cs" and evaluated. Whatever the names, no script but the material's runs
// ("$fuzzRan" stays unset), each evaluation makes exactly one Material, and its mapTo reads back
// as "<directory>/<name>"; a name whose map path is refused, or whose text is too long for its
// buffer, makes none, and a name met again finds the material of the first.
#include "fuzzScratch.h"
#include "Lumenforge/lfInterior.h"
#include "Lumenforge/material.h"
#include "Lumenforge/materialManager.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "dgl/materialList.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
GBitmap* onePixelMap(const TextureHandle&, U32, U32)
{
   return new GBitmap(1, 1);
}

const char* const Directory = "fuzzInterior";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   static TextureHandle texture;
   if (!texture)
   {
      TextureManager::create();
      MaterialManager::create();
      LFInterior::setMapRenderer(onePixelMap);
      std::filesystem::create_directories(Directory);
      texture = TextureHandle("fuzzTexture", new GBitmap(4, 2), TexMesh);
   }
   std::vector<std::string> names;
   const std::string input(reinterpret_cast<const char*>(data), size);
   for (size_t at = 0; at <= input.size() && names.size() < 16;)
   {
      const size_t end = std::min(input.find('\n', at), input.size());
      const std::string name = input.substr(at, std::min<size_t>(end - at, 200));
      // A NUL ends every C string the look-up sees; names are kept up to it.
      const std::string kept = name.substr(0, name.find('\0'));
      if (!kept.empty())
         names.push_back(kept);
      at = end + 1;
   }
   std::vector<const char*> pointers;
   for (const std::string& name : names)
      pointers.push_back(name.c_str());
   MaterialList list(U32(pointers.size()), pointers.data());
   for (U32 i = 0; i < list.size(); i++)
      list.getMaterial(i) = texture;

   SimGroup* group = Sim::getVLFMaterialGroup();
   const U32 before = group->size();
   Con::setVariable("$fuzzRan", "");
   LFInterior* interior = LFInterior::initData();
   interior->loadMaterials(&list, Directory);
   LFInterior::destroyData(interior);
   if (*Con::getVariable("$fuzzRan"))
      __builtin_trap();

   // One material per name, in order, whose names read back.
   const U32 made = group->size() - before;

   U32 expected = 0;
   std::vector<std::string> madeFor;
   for (const std::string& name : names)
   {
      // A name whose map may not be written (an unsafe path) or whose text does not fit makes
      // no material.
      const std::string joined = std::string(Directory) + "/" + name;
      const std::string map = joined + "_height_auto.png";
      char text[LFInterior::MaterialTextRoom];
      if (!Platform::isSafePath(map.c_str()) || !ResourceManagerImpl::isValidWriteFileName(map.c_str()) ||
          !LFInterior::formatMaterialText(text, Directory, name.c_str()))
         continue;
      // A name met again (without regard to case) finds the material made for it.
      if (std::any_of(madeFor.begin(), madeFor.end(),
                      [&](const std::string& earlier) { return !Platform::stricmp(earlier.c_str(), joined.c_str()); }))
         continue;
      madeFor.push_back(joined);
      if (before + expected >= group->size())
         __builtin_trap();
      Material* material = dynamic_cast<Material*>(group->at(before + expected));
      // Interned without regard to case: an earlier input's spelling may stand for it.
      if (!material || Platform::stricmp(joined.c_str(), material->getMapTo()))
         __builtin_trap();
      expected++;
   }
   if (made != expected)
      __builtin_trap();
   while (group->size() > before)
      group->last()->deleteObject();
   std::error_code ignored;
   std::filesystem::remove(std::string(Directory) + "/autogenMatList.cs", ignored);
   return 0;
}
