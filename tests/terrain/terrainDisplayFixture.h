// Shared by the terrain renderer's window tests: an 800 x 600 window made by the video layer
// under Xvfb, the simulation, both scene graphs and the renderer started as the game starts
// them, terrain blocks made by script on the server and ghosted to the client in the process,
// and frames rendered from a camera the test places (a 90 degree view) and read back from the
// back buffer before any swap.
#pragma once

#include "../printedLines.h"
#include "terrainFrame.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "game/main.h"
#include "lightingSystem/lightManager.h"
#include "platform/glApi.h"
#include "platform/glCapabilities.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
#include "terrain/sky.h"
#include "terrain/terrData.h"
#include "terrain/terrRender.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

class TerrainDisplayTest : public ::testing::Test, protected PrintedLines
{
protected:
   static constexpr S32 Width = 800;
   static constexpr S32 Height = 600;

   static void SetUpTestSuite()
   {
      StringTableImpl::create();
      Con::init();
      start();
      sGame = new DemoGame;
      sHome = std::filesystem::current_path();
      sScratch = sHome / ("terrainDisplay_" + std::to_string(::getpid()));
      std::filesystem::create_directories(sScratch / "QMV/data/lighting");
      std::filesystem::copy_file(std::string(VELMAR_TEST_DATA) + "/lightFalloffMono.png",
                                 sScratch / "QMV/data/lighting/lightFalloffMono.png");
      std::filesystem::current_path(sScratch);
      ResourceManagerImpl::create();
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      ResourceManager->registerExtension(".ter", constructTerrainFile);
      ResourceManager->setModPathsFromText("QMV");
      TextureManager::create();
      Sim::init();
      FrameAllocator::init();
      SceneGraphWorld::create();
      LightManager::initPrefs();
      GLCapabilities::bindPreferences();
      TerrainRender::init();
      Con::setVariable("$pref::Video::resolution", "800 600 32");
      Con::setBoolVariable("$pref::Video::fullScreen", false);
      Con::setBoolVariable("$pref::Video::allowOpenGL", true);
      Con::setBoolVariable("$DisableSystemProfiling", true);
      sStarted = Platform::initVideo(Point2I(Width, Height), "terrain test");
   }

   static void TearDownTestSuite()
   {
      Sim::shutdown();
      TerrainRender::deleteBlendBitmap();
      TerrainRender::flushCache();
      SceneGraphWorld::destroy();
      TextureManager::preDestroy();
      Video::destroy();
      Platform::shutdown();
      TextureManager::destroy();
      ResourceManagerImpl::destroy();
      FrameAllocator::destroy();
      delete sGame;
      Game = nullptr;
      std::filesystem::current_path(sHome);
      std::filesystem::remove_all(sScratch);
      stop();
   }

   void SetUp() override
   {
      ASSERT_TRUE(sStarted);
      mDirectory = "QMV/t" + std::to_string(sDirectoryCounter++);
      std::filesystem::create_directories(mDirectory);
      gClientSceneGraph->setVisibleDistance(500);
      gClientSceneGraph->setFogDistance(250);
      TerrainRender::gSettings = TerrainRender::Settings();
      Con::setBoolVariable("$pref::LightManager::qfBlendedTerrainDynamicLighting", true);
      Con::setVariable("$pref::Video::displayDevice", "OpenGL");
   }

   void TearDown() override
   {
      // Ghosts first, then their servers; an object already gone is skipped.
      for (auto id = mObjects.rbegin(); id != mObjects.rend(); ++id)
         if (SimObject* object = Sim::findObject(*id))
            object->deleteObject();
      mObjects.clear();
      if (mSky)
      {
         mSky->removeFromScene();
         delete mSky;
         mSky = nullptr;
      }
      TerrainRender::flushCache();
   }

   /// A file of the test's directory with the bytes of a file on disk, known to the resources.
   void addFile(const std::string& name, const std::string& source)
   {
      const std::string path = mDirectory + "/" + name;
      std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
      ResourceManager->addCreatedPath(path.c_str());
   }

   /// A server block (named by script) on a terrain fixture with material textures from the
   /// test data by material name, and its client ghost.
   TerrainBlock* addBlock(const std::string& fixture, const std::map<std::string, std::string>& textures,
                          const std::string& fields = "")
   {
      addFile(fixture + ".ter", std::string(VELMAR_TERRAIN_FIXTURES) + "/" + fixture + ".ter");
      for (const auto& [material, data] : textures)
         addFile(material + ".png", std::string(VELMAR_TEST_DATA) + "/" + data);
      for (const std::string& data : {std::string("detail128.png"), std::string("bumpFlat.png")})
         if (fields.find(data.substr(0, data.size() - 4)) != std::string::npos)
            addFile(data, std::string(VELMAR_TEST_DATA) + "/" + data);
      const std::string id = Con::evaluate(("return new TerrainBlock() { terrainFile = \"" + mDirectory + "/" + fixture +
                                            ".ter\"; " + fields + " };")
                                              .c_str(),
                                           false, nullptr);
      TerrainBlock* server = nullptr;
      Sim::findObject(id.c_str(), server);
      EXPECT_NE(server, nullptr) << fixture;
      if (!server)
         return nullptr;
      mObjects.push_back(server->getId());
      TerrainBlock* ghost = ghostOf(server);
      EXPECT_NE(ghost, nullptr);
      return ghost;
   }

   /// The client's copy of a server block, as a local connection makes it.
   TerrainBlock* ghostOf(TerrainBlock* server)
   {
      std::vector<U8> buffer(1 << 16);
      BitStream out(buffer.data(), S32(buffer.size()));
      server->packUpdate(nullptr, TerrainBlock::InitMask, &out);
      BitStream in(buffer.data(), S32(buffer.size()));
      TerrainBlock* ghost = new TerrainBlock;
      ghost->setNetFlags(NetObject::IsGhost);
      ghost->unpackUpdate(nullptr, &in);
      ghost->setServerObject(server);
      if (!ghost->registerObject())
      {
         delete ghost;
         return nullptr;
      }
      mObjects.push_back(ghost->getId());
      return ghost;
   }

   /// A client sky that hands the scene its visible distance.
   void addSky(F32 visibleDistance)
   {
      mSky = new Sky;
      mSky->setDataField(StringTable->insert("visibleDistance"), nullptr, std::to_string(visibleDistance).c_str());
      mSky->setDataField(StringTable->insert("fogDistance"), nullptr, std::to_string(visibleDistance / 2).c_str());
      mSky->setNetFlags(NetObject::IsGhost);
      mSky->setTransform(MatrixF(true));
      mSky->addToScene();
      mSky->applyFog();
   }

   /// A camera at the world position looking straight down (screen up is world +y).
   static MatrixF lookingDown(const Point3F& position)
   {
      MatrixF camera(true);
      camera[0] = 1, camera[1] = 0, camera[2] = 0;
      camera[4] = 0, camera[5] = 0, camera[6] = 1;
      camera[8] = 0, camera[9] = -1, camera[10] = 0;
      camera.setPosition(position);
      return camera;
   }

   /// A camera at the world position looking along +y, pitched down by the angle (radians).
   static MatrixF lookingNorth(const Point3F& position, F32 pitchDown)
   {
      const F32 c = mCos(pitchDown), s = mSin(pitchDown);
      MatrixF camera(true);
      // Columns: right (1, 0, 0), forward (0, c, -s), up (0, s, c).
      camera[0] = 1, camera[1] = 0, camera[2] = 0;
      camera[4] = 0, camera[5] = c, camera[6] = s;
      camera[8] = 0, camera[9] = -s, camera[10] = c;
      camera.setPosition(position);
      return camera;
   }

   /// One frame of the client scene from the camera over a cleared screen of the colour.
   static void renderFrom(const MatrixF& cameraToWorld, const ColorI& clear = ColorI(0, 0, 0))
   {
      glClearColor(clear.red / 255.0f, clear.green / 255.0f, clear.blue / 255.0f, 1);
      const F32 farDistance = gClientSceneGraph->getVisibleDistance() * gVisibleDistanceMod;
      renderClientScene(cameraToWorld, Width, Height, F64(farDistance));
      glDisable(GL_DEPTH_TEST);
   }

   /// Two frames from the camera (the first fills the caches), the second left in the buffer.
   static void settleFrom(const MatrixF& cameraToWorld, const ColorI& clear = ColorI(0, 0, 0))
   {
      renderFrom(cameraToWorld, clear);
      renderFrom(cameraToWorld, clear);
   }

   /// The back buffer's RGB pixels, rows top first.
   static std::vector<U8> frame()
   {
      std::vector<U8> rows(size_t(Width) * Height * 3);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
      std::vector<U8> flipped(rows.size());
      const size_t rowBytes = size_t(Width) * 3;
      for (S32 r = 0; r < Height; r++)
         std::copy_n(&rows[size_t(Height - 1 - r) * rowBytes], rowBytes, &flipped[size_t(r) * rowBytes]);
      return flipped;
   }

   static ColorI pixelOf(const std::vector<U8>& image, S32 x, S32 y)
   {
      const U8* p = &image[(size_t(y) * Width + size_t(x)) * 3];
      return ColorI(p[0], p[1], p[2]);
   }

   static ColorI pixel(S32 x, S32 y) { return pixelOf(frame(), x, y); }

   /// Whether two colours differ by at most tolerance in each channel.
   static ::testing::AssertionResult near(const ColorI& actual, const ColorI& expected, S32 tolerance)
   {
      const S32 d[3] = {actual.red - expected.red, actual.green - expected.green, actual.blue - expected.blue};
      for (S32 v : d)
         if (v > tolerance || v < -tolerance)
            return ::testing::AssertionFailure()
                   << "(" << S32(actual.red) << ", " << S32(actual.green) << ", " << S32(actual.blue) << ") is not ("
                   << S32(expected.red) << ", " << S32(expected.green) << ", " << S32(expected.blue) << ") +- "
                   << tolerance;
      return ::testing::AssertionSuccess();
   }

   static inline DemoGame* sGame = nullptr;
   static inline bool sStarted = false;
   static inline std::filesystem::path sHome;
   static inline std::filesystem::path sScratch;
   static inline U32 sDirectoryCounter = 0;

   std::string mDirectory;
   std::vector<SimObjectId> mObjects;
   Sky* mSky = nullptr;
};
