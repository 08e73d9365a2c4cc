// A small scene rendered from a camera on the software rasteriser and read back: an opaque
// backdrop drawn first by its sort type, a red box over it, a half-transparent blue box blended
// over the backdrop, and a white box far away shaded towards the fog colour by its haze.
#include "../platform/glWindowTest.h"
#include "sceneTestShape.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"

namespace
{
class SceneRenderTest : public GLWindowTest
{
protected:
   void SetUp() override
   {
      GLWindowTest::SetUp();
      Platform::setWindowSize(Size, Size);
      SceneGraphWorld::create();
      SceneTestShape::smDrawGL = true;
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_CULL_FACE);
   }

   void TearDown() override
   {
      for (SceneTestShape* shape : mShapes)
      {
         shape->removeFromScene();
         delete shape;
      }
      mShapes.clear();
      SceneTestShape::smDrawGL = false;
      SceneGraphWorld::destroy();
      GLWindowTest::TearDown();
   }

   /// A client box with those world corners, in the colour given.
   SceneTestShape* addBox(const char* label, const Box3F& box, const ColorI& color,
                          S32 sortType = SceneRenderImage::SortNormal, bool translucent = false)
   {
      SceneTestShape* shape = new SceneTestShape(label, box);
      shape->makeGhost();
      shape->mColor = color;
      shape->mSortType = sortType;
      shape->mTranslucent = translucent;
      shape->setTransform(MatrixF(true));
      shape->addToScene();
      mShapes.push_back(shape);
      return shape;
   }

   /// The camera at the origin looking along +y with a 90 degree view over the whole window.
   static void renderScene()
   {
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      dglSetViewport(RectI(0, 0, Size, Size));
      dglSetFrustum(-0.1, 0.1, -0.1, 0.1, 0.1, 1000.0);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      gClientSceneGraph->renderScene();
   }

   /// The pixel at screen x, y (y downwards), read from the back buffer.
   static ColorI pixel(S32 x, S32 y)
   {
      U8 p[4];
      glReadBuffer(GL_BACK);
      glReadPixels(x, Size - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
      return ColorI(p[0], p[1], p[2], 255);
   }

   std::vector<SceneTestShape*> mShapes;
};

void expectNear(const ColorI& actual, const ColorI& expected, const char* where)
{
   EXPECT_NEAR(actual.red, expected.red, 1) << where;
   EXPECT_NEAR(actual.green, expected.green, 1) << where;
   EXPECT_NEAR(actual.blue, expected.blue, 1) << where;
}
} // namespace

TEST_F(SceneRenderTest, BoxesDrawInSortOrderWithTranslucencyAndFog)
{
   // Queued nearest first; the backdrop's sort type puts it first all the same.
   addBox("blue glass", Box3F(2, 9, -2, 6, 11, 2), ColorI(0, 0, 255, 128), SceneRenderImage::SortNormal, true);
   addBox("red", Box3F(-10, 19, -5, -2, 21, 5), ColorI(255, 0, 0, 255));
   addBox("green backdrop", Box3F(-60, 39, -60, 60, 41, 4), ColorI(0, 255, 0, 255), SceneRenderImage::SortSky);
   SceneTestShape* far = addBox("far white", Box3F(-200, 399, 60, 200, 401, 300), ColorI(255, 255, 255, 255));
   far->mFogged = true;
   gClientSceneGraph->setFogColor(ColorF(0.5f, 0.5f, 0.5f, 1.0f));

   renderScene();

   EXPECT_EQ(pixel(20, 32), ColorI(255, 0, 0, 255));  // the red box over the backdrop
   EXPECT_EQ(pixel(30, 32), ColorI(0, 255, 0, 255));  // the backdrop beside it
   EXPECT_EQ(pixel(5, 60), ColorI(0, 255, 0, 255));
   // Two faces of the half-transparent box lie over the backdrop: a quarter of the green shows.
   expectNear(pixel(44, 32), ColorI(0, 63, 192, 255), "blue glass over the backdrop");
   // 438.6 units away, with haze from 250 to 500: 94 % of the way to the grey fog.
   expectNear(pixel(32, 16), ColorI(135, 135, 135, 255), "the far box in the fog");
   EXPECT_EQ(pixel(5, 5), ColorI(0, 0, 0, 255)); // nothing up there
}

TEST_F(SceneRenderTest, WhatLiesBeyondTheVisibleDistanceIsNotDrawn)
{
   addBox("beyond", Box3F(-300, 600, -300, 300, 602, 300), ColorI(255, 0, 255, 255));
   gClientSceneGraph->setVisibleDistance(550.0f);
   renderScene();
   EXPECT_EQ(pixel(32, 32), ColorI(0, 0, 0, 255));
   gClientSceneGraph->setVisibleDistance(700.0f);
   renderScene();
   EXPECT_EQ(pixel(32, 32), ColorI(255, 0, 255, 255));
}
