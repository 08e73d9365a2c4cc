// The fixture of the projected-shadow tests: a started console and Sim manager, a texture
// manager, the recording GL with a 640-pixel view (pixel scale 1, a projection of 320 pixels
// per unit at distance 1), the golden parts shape (boxes spanning x -3..3, y -2..2, z -2..5),
// and flat ground: a client terrain-typed box whose top lies at z = 0 over x and y -50..50.
#pragma once

#include "../sim/sceneTestObjects.h"
#include "../ts/tsGLRecorder.h"

#include "core/resManager.h"
#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "game/shadow.h"
#include "lightingSystem/lightManager.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <filesystem>

class ShadowTest : public SceneTest
{
protected:
   void SetUp() override
   {
      SceneTest::SetUp();
      TextureManager::create();
      LightManager::initPrefs();
      gl.install();
      dglSetViewport(RectI(0, 0, 640, 480));
      dglSetFrustum(-1.0, 1.0, -0.75, 0.75, 1.0, 1000.0);
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      std::filesystem::copy_file(std::string(VELMAR_SHAPES_DIR) + "/parts.dts", at("parts.dts"));
      ResourceManager->setModPathsFromText(mScratch.c_str());
      mShape = ResourceHandle<TSShape>(at("parts.dts").c_str());
      ASSERT_FALSE(mShape.isNull());
      instance = new TSShapeInstance(mShape, false);
      ground = new TestBox(Box3F(-50, -50, -1, 50, 50, 0), 1 << 2);
      ground->makeGhost();
      EXPECT_TRUE(ground->registerObject());
      mBoxes.push_back(ground);
      Shadow::setGlobalShadowDetailLevel(1.0f);
      Shadow::setShadowStrength(1.0f);
   }

   void TearDown() override
   {
      delete instance;
      mShape.purge();
      TSGLRecorder::uninstall();
      TextureManager::destroy();
      Shadow::setGlobalShadowDetailLevel(1.0f);
      Con::setIntVariable("$pref::LightManager::qfDynamicShadowQuality", 0);
      SceneTest::TearDown();
   }

   TSGLRecorder gl;
   ResourceHandle<TSShape> mShape;
   TSShapeInstance* instance = nullptr;
   TestBox* ground = nullptr;
};
