// The fixture of the shape-instance tests: the shape fixture with the golden shapes, frame lists
// and test textures copied into the scratch directory, which is the resource manager's mod path,
// a texture manager (headless: textures keep their bitmaps), and the float32 reference values
// of data/animation.reference (written by animationReference.py).
#pragma once

#include "shapeTestFixture.h"

#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"

#include <filesystem>
#include <deque>
#include <map>

/// The reference values by key.
inline const std::vector<F32>& reference(const std::string& key)
{
   static const std::map<std::string, std::vector<F32>> values = [] {
      std::map<std::string, std::vector<F32>> table;
      std::ifstream in(std::string(VELMAR_TEST_DATA) + "/animation.reference");
      for (std::string line; std::getline(in, line);)
      {
         if (line.empty() || line[0] == '#')
            continue;
         const size_t colon = line.find(':');
         std::istringstream words(line.substr(colon + 1));
         const std::string key = line.substr(0, colon);
         std::vector<F32> numbers;
         for (std::string word; words >> word;)
            numbers.push_back(std::strtof(word.c_str(), nullptr));
         table[key] = numbers;
      }
      return table;
   }();
   static const std::vector<F32> none;
   const auto found = values.find(key);
   EXPECT_TRUE(found != values.end()) << "no reference " << key;
   return found != values.end() ? found->second : none;
}

class InstanceTest : public ShapeTest
{
protected:
   void SetUp() override
   {
      ShapeTest::SetUp();
      TextureManager::create();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      for (const auto& entry : std::filesystem::directory_iterator(VELMAR_SHAPES_DIR))
         if (entry.path().extension() == ".dts" || entry.path().extension() == ".ifl")
            std::filesystem::copy_file(entry.path(), at(entry.path().filename().string()));
      for (const auto& entry : std::filesystem::directory_iterator(std::string(VELMAR_TEST_DATA) + "/textures"))
         if (entry.path().extension() == ".png")
            std::filesystem::copy_file(entry.path(), at(entry.path().filename().string()));
      ResourceManager->setModPathsFromText(mScratch.c_str());
   }

   void TearDown() override
   {
      mHandles.clear();
      TextureManager::destroy();
      ShapeTest::TearDown();
   }

   /// The golden shape of that file name through the resource manager (kept for the test).
   ResourceHandle<TSShape>& shape(const std::string& file)
   {
      mHandles.emplace_back(at(file).c_str());
      EXPECT_FALSE(mHandles.back().isNull()) << file << "\n" << errors();
      return mHandles.back();
   }

   /// The first sequence of that name.
   static S32 sequence(const TSShapeInstance& instance, const char* name)
   {
      const S32 found = instance.getShape()->findSequenceByName(name);
      EXPECT_GE(found, 0) << name;
      return found;
   }

   static U32 object(const TSShapeInstance& instance, const char* name)
   {
      const TSShape& s = *instance.getShape();
      for (U32 i = 0; i < s.objects.size(); i++)
         if (std::string(s.getName(s.objects[i].nameIndex)) == name)
            return i;
      ADD_FAILURE() << "no object " << name;
      return 0;
   }

   static S32 node(const TSShapeInstance& instance, const char* name)
   {
      return instance.getShape()->findNodeByName(name);
   }

   /// The translation of a node's transform (in shape space).
   static Point3F position(const TSShapeInstance& instance, const char* name)
   {
      return instance.mNodeTransforms[U32(node(instance, name))].getPosition();
   }

   std::deque<ResourceHandle<TSShape>> mHandles;
};
