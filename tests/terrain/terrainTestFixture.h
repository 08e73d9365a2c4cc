// Shared fixture of the terrain tests: the simulation with a resource manager that knows ".ter"
// files, the terrain files that tools/terGen.py wrote for the build (copied into the test's
// scratch directory on request), and blocks made the way a mission makes them, by script.
#pragma once

#include "../console/simTestFixture.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "terrain/terrData.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using Bytes = std::vector<U8>;

inline Bytes readBytes(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const Bytes& bytes)
{
   std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

/// The path of a file terGen wrote for the build ("flat" for flat.ter).
inline std::string fixturePath(const std::string& name)
{
   return std::string(VELMAR_TERRAIN_FIXTURES) + "/" + name + ".ter";
}

/// Base is SimTest, or a fixture built on it (the connection tests' NetTest).
template <class Base> class TerrainFixture : public Base
{
protected:
   using Base::at;
   using Base::eval;
   using Base::logBufferTexts;

   void SetUp() override
   {
      Base::SetUp();
      ResourceManager->registerExtension(".ter", constructTerrainFile);
      Con::clearLogBuffer();
   }

   /// Copies a fixture into the scratch directory under the same name and makes it known to
   /// the resource manager; answers its path relative to the working directory.
   std::string useFixture(const std::string& name)
   {
      return addFile(name + ".ter", readBytes(fixturePath(name)));
   }

   /// A file of the scratch directory with these bytes, known to the resource manager.
   std::string addFile(const std::string& relative, const Bytes& bytes)
   {
      const std::string path = at(relative);
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      writeBytes(path, bytes);
      ResourceManager->addCreatedPath(path.c_str());
      return path;
   }

   /// Makes a server block named Terrain on the file by script, with more field settings;
   /// null when it was refused.
   static TerrainBlock* makeBlock(const std::string& file, const std::string& fields = "")
   {
      const std::string id =
         eval("new TerrainBlock(Terrain) { terrainFile = \"" + file + "\"; " + fields + " }");
      TerrainBlock* block = nullptr;
      Sim::findObject(id.c_str(), block);
      return block;
   }

   static std::string lastLogLines(size_t count)
   {
      const std::vector<std::string> lines = logBufferTexts();
      std::string text;
      for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); i++)
         text += lines[i] + "\n";
      return text;
   }
};

using TerrainTest = TerrainFixture<SimTest>;
