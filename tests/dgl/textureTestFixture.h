// Shared by the texture tests that run without a window: a started console, a resource manager
// over a mod directory of the test's own (below the process's working directory, as the file
// layer requires), the texture manager, and the recording GL of fakeGL.h.
//
// Image files here are tiny text files read by a stand-in reader registered for every image
// extension: "width height format fill" makes a bitmap of that size and GBitmap format with
// every byte set to fill, so a test knows which file a search found by its fill byte.
#pragma once

#include "../printedLines.h"
#include "console/console.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "fakeGL.h"
#include "platform/platformFile.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

class TextureTest : public ::testing::Test, protected PrintedLines
{
protected:
   static void SetUpTestSuite() { Platform::getWorkingDirectory(); }

   void SetUp() override
   {
      if (!StringTable)
         StringTableImpl::create();
      Con::init();
      start();
      std::filesystem::current_path(Platform::getWorkingDirectory());
      mMod = "texTest_" + std::to_string(::getpid()) + "_" + std::to_string(sCounter++);
      std::filesystem::create_directories(mMod);
      ResourceManagerImpl::create();
      for (const char* extension : {".jpg", ".png", ".gif", ".bmp", ".bm8"})
         ResourceManager->registerExtension(extension, readTestImage);
      mCaps = gGLCaps;
      gGLCaps.edgeClamp = true;
      gl.install();
      TextureManager::create();
   }

   void TearDown() override
   {
      TextureManager::destroy();
      FakeGL::uninstall();
      gGLCaps = mCaps;
      for (const char* pref : {"$pref::OpenGL::force16BitTexture", "$pref::OpenGL::forcePalettedTexture",
                               "$pref::OpenGL::allowCompression", "$pref::OpenGL::disableSubImage",
                               "$pref::OpenGL::textureTrilinear"})
         Con::setBoolVariable(pref, false);
      for (const char* reduction : {"setOpenGLMipReduction(0);", "setOpenGLSkyMipReduction(0);",
                                    "setOpenGLInteriorMipReduction(0);"})
         Con::evaluate(reduction);
      ResourceManagerImpl::destroy();
      std::filesystem::remove_all(mMod);
      stop();
   }

   /// The stand-in image reader (see the file comment).
   static ResourceInstance* readTestImage(Stream& stream)
   {
      char text[64] = {};
      const U32 size = stream.getStreamSize() < sizeof(text) - 1 ? stream.getStreamSize() : sizeof(text) - 1;
      stream.read(size, text);
      unsigned width = 0, height = 0, format = 0, fill = 0;
      if (std::sscanf(text, "%u %u %u %u", &width, &height, &format, &fill) != 4)
         return nullptr;
      GBitmap* bitmap = new GBitmap(width, height, false, GBitmap::BitmapFormat(format));
      std::memset(bitmap->getWritableBits(0), int(fill), size_t(width) * height * bitmap->getBytesPerPixel());
      return bitmap;
   }

   /// The name of a path inside the test's mod directory.
   std::string at(const std::string& path) const { return mMod + "/" + path; }

   /// Writes a stand-in image file; scan() makes the resource manager see it.
   void writeImage(const std::string& path, U32 width, U32 height, GBitmap::BitmapFormat format, U8 fill) const
   {
      const std::filesystem::path file(at(path));
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << width << ' ' << height << ' ' << U32(format) << ' ' << U32(fill);
   }

   void scan() const { ResourceManager->setModPathsFromText(mMod.c_str()); }

   /// What the video layer does once a window and its GL context exist.
   static void contextAppears() { TextureManager::resurrect(); }

   /// A bitmap whose level-0 bytes count up from start.
   static GBitmap* countingBitmap(U32 width, U32 height, GBitmap::BitmapFormat format, U8 start = 0)
   {
      GBitmap* bitmap = new GBitmap(width, height, false, format);
      U8* bits = bitmap->getWritableBits(0);
      const U32 count = width * height * bitmap->getBytesPerPixel();
      for (U32 i = 0; i < count; i++)
         bits[i] = U8(start + i);
      return bitmap;
   }

   FakeGL gl;
   std::string mMod;
   GLCapabilities mCaps;
   static inline U32 sCounter = 0;
};
