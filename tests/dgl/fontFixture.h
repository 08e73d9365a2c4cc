// Shared by the font and text tests: the console, frame allocator, resource manager (with the
// font cache's create function) and texture manager, started per test, without a GL context.
// Each test keeps its cache files in a directory of its own below the working directory (which
// the file layer fixes for the process), removed when the test ends.
// Faces resolve through the project's own fontconfig file, which lists only DejaVu.
#pragma once

#include "../printedLines.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "platform/platformFile.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>

class FontFixture : public ::testing::Test, protected PrintedLines
{
protected:
   static void SetUpTestSuite()
   {
      setenv("FONTCONFIG_FILE", VELMAR_TEST_DATA "/fonts.conf", 1);
      Platform::getWorkingDirectory();
   }

   void SetUp() override
   {
      StringTableImpl::create();
      Con::init();
      std::filesystem::current_path(Platform::getWorkingDirectory());
      FrameAllocator::init();
      startManagers();
      start();
      static U32 sTestNumber = 0;
      mCacheDirectory = "fontTest_" + std::to_string(::getpid()) + "_" + std::to_string(++sTestNumber);
   }

   void TearDown() override
   {
      stop();
      stopManagers();
      std::error_code ignored;
      std::filesystem::remove_all(mCacheDirectory, ignored);
   }

   void startManagers()
   {
      ResourceManagerImpl::create();
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      ResourceManager->registerExtension(".uft", GFont::createFromStream);
      TextureManager::create();
   }

   /// Ends the managers as the program does at exit: fonts first (dirty ones write their
   /// cache files), then the textures.
   void stopManagers()
   {
      ResourceManagerImpl::destroy();
      TextureManager::destroy();
   }

   ResourceHandle<GFont> makeFont(const char* face, U32 size)
   {
      return GFont::create(face, size, mCacheDirectory.c_str());
   }

   /// The cache file name of a DejaVu Sans font of that size in this test's directory.
   std::string cacheFile(U32 size, const char* face = "DejaVu Sans") const
   {
      return mCacheDirectory + "/" + face + " " + std::to_string(size) + " (ansi).uft";
   }

   std::string mCacheDirectory;
};
