// What the interior tests share: the .dif files written at build time (VELMAR_DIF_DIR), loaded
// through the ".dif" create function on a started console and simulation with a texture manager
// and the material property map that ray casts read.
#pragma once

#include "../console/simTestFixture.h"
#include "core/memStream.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "interior/interior.h"
#include "interior/interiorResource.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace interiorTest
{
inline std::string difPath(const std::string& name)
{
   return std::string(VELMAR_DIF_DIR) + "/" + name + ".dif";
}

inline std::string readBytes(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   std::stringstream bytes;
   bytes << in.rdbuf();
   return bytes.str();
}

inline std::string difBytes(const std::string& name)
{
   return readBytes(difPath(name));
}

/// The offsets of the U32 list counts the writer recorded for a fixture.
inline std::vector<size_t> countOffsets(const std::string& name)
{
   std::vector<size_t> offsets;
   std::ifstream in(std::string(VELMAR_DIF_DIR) + "/" + name + ".counts");
   for (size_t at; in >> at;)
      offsets.push_back(at);
   return offsets;
}

/// A resource made by the ".dif" create function from bytes; null when refused.
inline std::unique_ptr<InteriorResource> loadBytes(const std::string& bytes)
{
   MemStream stream(U32(bytes.size()), const_cast<char*>(bytes.data()), true, false);
   return std::unique_ptr<InteriorResource>(static_cast<InteriorResource*>(InteriorResource::create(stream)));
}

inline std::unique_ptr<InteriorResource> loadFixture(const std::string& name)
{
   return loadBytes(difBytes(name));
}

/// A picture of the test data (data/NAME).
inline std::string pictureBytes(const std::string& name)
{
   return readBytes(std::string(VELMAR_TEST_DATA) + "/" + name);
}

/// The textures the fixtures' materials name, as (file name, picture): a client prepares an
/// interior only when every named material has one.
inline std::vector<std::pair<std::string, std::string>> fixtureTextures()
{
   return {{"wall.png", "wall.png"},   {"floor.blnd.png", "floor.blnd.png"}, {"floor.png", "white.png"},
           {"slab.png", "white.png"},  {"quad.png", "white.png"},           {"door.png", "white.png"},
           {"sign.png", "white.png"},  {"white.png", "white.png"},          {"red.png", "red.png"},
           {"wall.blnd.png", "wall.blnd.png"}, {"wall.night.png", "wall.night.png"}};
}

/// A program's files for the fixture placed as "QMV/data/room.dif", with the textures.
inline std::map<std::string, std::string> roomProgramFiles(const std::string& fixture)
{
   std::map<std::string, std::string> files = {{"QMV/data/room.dif", difBytes(fixture)}};
   for (const auto& [file, picture] : fixtureTextures())
      files["QMV/data/" + file] = pictureBytes(picture);
   return files;
}
} // namespace interiorTest

class InteriorTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      TextureManager::create();
      ResourceManager->registerExtension(".dif", InteriorResource::create);
      ResourceManager->registerExtension(".png", constructBitmapPNG);
   }
   void TearDown() override
   {
      // Interiors hold textures: they go before the texture manager.
      ResourceManager->purge();
      TextureManager::destroy();
      SimTest::TearDown();
   }
};
