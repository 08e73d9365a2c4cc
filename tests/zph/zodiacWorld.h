// The world of the zodiac and conform tests: the kit's fixture with the terrain tests' flat
// ground (its top at z 0) and the interior tests' slab (the solid box [-4, 4] x [-2, 2] x [-1, 0]
// in its own space), placed on the server.
#pragma once

#include "kitTest.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "interior/interiorResource.h"
#include "terrain/terrFile.h"
#include "zph/ce/zphZodiacMgr.h"
#include <algorithm>
#include <filesystem>
#include <string>

class ZodiacWorldTest : public KitTest
{
protected:
   void SetUp() override
   {
      KitTest::SetUp();
      TextureManager::create();
      ResourceManager->registerExtension(".dif", InteriorResource::create);
      ResourceManager->registerExtension(".ter", constructTerrainFile);
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      copy(std::string(VELMAR_TERRAIN_FIXTURES) + "/flat.ter", "flat.ter");
      copy(std::string(VELMAR_DIF_DIR) + "/slab.dif", "slab.dif");
      ResourceManager->setModPathsFromText(mScratch.c_str());
   }

   void TearDown() override
   {
      // Zodiac records and interiors hold textures: they go before the texture manager.
      zphZodiacMgr::clear();
      deleteGrouplessObjects();
      ResourceManager->purge();
      TextureManager::destroy();
      KitTest::TearDown();
   }

   void copy(const std::string& from, const std::string& name)
   {
      std::filesystem::copy_file(from, at(name), std::filesystem::copy_options::overwrite_existing);
   }

   /// The flat ground, registered on the server.
   void flatGround()
   {
      run("new TerrainBlock(Ground) { terrainFile = \"" + at("flat.ter") + "\"; };");
      ASSERT_EQ(eval("isObject(Ground)"), "1");
   }

   /// The slab, registered on the server with its top at the position; fields are script
   /// statements ("useGradientRange = true;") run on it after registration.
   InteriorInstance* slab(const Point3F& top, const std::string& fields = "")
   {
      InteriorInstance* slab = new InteriorInstance;
      slab->setDataField(StringTable->insert("interiorFile"), nullptr, at("slab.dif").c_str());
      MatrixF placement(true);
      placement.setPosition(top);
      slab->setTransform(placement);
      EXPECT_TRUE(slab->registerObject());
      // Each statement of the fields on the instance.
      for (size_t start = 0; start < fields.size();)
      {
         const size_t end = std::min(fields.find(';', start), fields.size());
         const std::string statement = fields.substr(start, end - start);
         if (statement.find_first_not_of(' ') != std::string::npos)
            run(std::string(slab->getIdString()) + "." + statement.substr(statement.find_first_not_of(' ')) + ";");
         start = end + 1;
      }
      return slab;
   }
};
