// Shared fixture of the editor tests: the simulation (see the simulation tests' fixture) with
// the texture manager, a resource manager that reads terrain files and every picture format, a
// default GUI profile and a windowless canvas to put controls under.
#pragma once

#include "../console/simTestFixture.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "gui/core/guiCanvas.h"
#include "terrain/terrFile.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class EditorTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      TextureManager::create();
      registerResourceKinds();
      run("new GuiControlProfile(GuiDefaultProfile) { modal = true; };");
   }

   void TearDown() override
   {
      SimTest::TearDown();
      TextureManager::destroy();
   }

   static void registerResourceKinds()
   {
      ResourceManager->registerExtension(".ter", constructTerrainFile);
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      ResourceManager->registerExtension(".jpg", constructBitmapJPEG);
      ResourceManager->registerExtension(".gif", constructBitmapGIF);
      ResourceManager->registerExtension(".bmp", constructBitmapBMP);
   }

   template <class T = SimObject> static T* find(const char* name)
   {
      T* object = nullptr;
      Sim::findObject(name, object);
      return object;
   }

   /// A windowless canvas whose content is a plain control of 640 x 480; the content's name is
   /// "Screen".
   static GuiCanvas* makeCanvas()
   {
      run("new GuiCanvas(TestCanvas); new GuiControl(Screen) { extent = \"640 480\"; };"
          "TestCanvas.setContent(Screen);");
      return find<GuiCanvas>("TestCanvas");
   }

   /// A copy of a file into the scratch directory under the relative name, known to the
   /// resource manager; its path relative to the working directory.
   std::string addFile(const std::string& relative, const std::string& source)
   {
      const std::string path = at(relative);
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
      ResourceManager->addCreatedPath(path.c_str());
      return path;
   }

   static std::vector<U8> readBytes(const std::string& path)
   {
      std::ifstream in(path, std::ios::binary);
      return std::vector<U8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
   }
};
