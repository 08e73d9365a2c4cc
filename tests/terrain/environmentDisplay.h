// Shared by the window tests of the sky and the water: a 64 x 64 window under Xvfb with the
// simulation, the resource and texture managers and both scene graphs started in a scratch
// directory; client copies of server objects made the way ghosting makes them (the server's
// first update read into a ghost, which then registers); and the client scene drawn from a
// camera placed by hand, a 90 degree view over the whole window, read back before any swap.
#pragma once

#include "../platform/glWindowTest.h"
#include "terrainTestFixture.h"

#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/frameAllocator.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "game/main.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
#include <filesystem>
#include <string>
#include <unistd.h>

class EnvironmentDisplayTest : public GLWindowTest
{
protected:
   void SetUp() override
   {
      GLWindowTest::SetUp();
      std::filesystem::current_path(Platform::getWorkingDirectory());
      mScratch = "environmentDisplay_" + std::to_string(::getpid());
      std::filesystem::create_directories(mScratch);
      FrameAllocator::init();
      ResourceManagerImpl::create();
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      ResourceManager->registerExtension(".dml", MaterialList::createFromDml);
      ResourceManager->registerExtension(".ter", constructTerrainFile);
      TextureManager::create();
      GameRenderingActive = true;
      TextureManager::resurrect(); // the context is here: textures may upload
      Sim::init();
      SceneGraphWorld::create();
      Platform::setWindowSize(Size, Size);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
   }

   void TearDown() override
   {
      Sim::shutdown();
      SceneGraphWorld::destroy();
      TextureManager::destroy();
      ResourceManagerImpl::destroy();
      FrameAllocator::destroy();
      std::filesystem::remove_all(mScratch);
      GLWindowTest::TearDown();
   }

   /// A file of the scratch directory with the bytes, known to the resource manager; its path.
   std::string addFile(const std::string& name, const Bytes& bytes)
   {
      const std::string path = mScratch + "/" + name;
      writeBytes(path, bytes);
      ResourceManager->addCreatedPath(path.c_str());
      return path;
   }

   std::string addTestFile(const std::string& name)
   {
      return addFile(name, readBytes(std::string(VELMAR_TEST_DATA "/") + name));
   }

   /// A material list of the names, one a line.
   std::string addMaterialList(const std::string& name, const std::vector<std::string>& entries)
   {
      std::string text;
      for (const std::string& entry : entries)
         text += entry + "\n";
      return addFile(name, Bytes(text.begin(), text.end()));
   }

   static SimObject* makeServerObject(const std::string& declaration)
   {
      return Sim::findObject(Con::evaluate(("return " + declaration + ";").c_str(), false, nullptr));
   }

   /// The client copy of a server object: its first update read into a new ghost, registered as
   /// the ghost of this process's server object; null when it refused.
   template <class T> static T* ghostOf(T* server)
   {
      U8 buffer[4096];
      BitStream out(buffer, sizeof(buffer));
      server->packUpdate(nullptr, 0xFFFFFFFF, &out);
      T* ghost = new T;
      ghost->setNetFlags(NetObject::IsGhost);
      ghost->setServerObject(server);
      BitStream in(buffer, S32(out.getPosition()));
      ghost->unpackUpdate(nullptr, &in);
      if (!ghost->registerObject())
      {
         delete ghost;
         return nullptr;
      }
      // In the root group, so that the simulation's shutdown deletes it with the rest.
      Sim::getRootGroup()->addObject(ghost);
      return ghost;
   }

   /// The camera at the position looking along forward with up above it; the client scene
   /// drawn into the whole window.
   static void render(const Point3F& position, const Point3F& forward, const Point3F& up)
   {
      MatrixF cameraToWorld(true);
      cameraToWorld.setColumn(0, mCross(forward, up));
      cameraToWorld.setColumn(1, forward);
      cameraToWorld.setColumn(2, up);
      cameraToWorld.setPosition(position);
      MatrixF worldToCamera = cameraToWorld;
      worldToCamera.inverse();
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      dglSetViewport(RectI(0, 0, Size, Size));
      dglSetFrustum(-0.1, 0.1, -0.1, 0.1, 0.1, 10000.0);
      glMatrixMode(GL_MODELVIEW);
      dglLoadMatrix(worldToCamera);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glDisable(GL_CULL_FACE);
      dglSetCanonicalState();
      gClientSceneGraph->renderScene();
      glDisable(GL_DEPTH_TEST);
   }

   /// The pixel at screen x, y (y downwards), from the back buffer.
   static ColorI pixel(S32 x, S32 y)
   {
      U8 p[4];
      glReadBuffer(GL_BACK);
      glReadPixels(x, Size - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
      return ColorI(p[0], p[1], p[2], 255);
   }

   /// The whole frame, rows from the bottom.
   static std::vector<U8> frame()
   {
      std::vector<U8> bytes(Size * Size * 4);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, Size, Size, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
      return bytes;
   }

   std::string mScratch;
};

inline void PrintTo(const ColorI& c, std::ostream* out)
{
   *out << "(" << S32(c.red) << ", " << S32(c.green) << ", " << S32(c.blue) << ")";
}
