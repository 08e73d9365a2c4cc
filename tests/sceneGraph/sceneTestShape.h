// The scene tests' own drawable object and fixture. A SceneTestShape is a box with a label, a
// colour, a translucency flag, a sort type and a texture sort key; it queues one render image
// when it is visible and, when drawn, appends its label to the draw log (and, with drawing on,
// fills its box in its colour for the window tests). Its shape instance (of detailTestShape)
// takes a detail level by its size on screen through the detail manager, and the detail applied
// at drawing is logged.
//
// The fixture starts the console and Sim manager, both scene graphs with their roots and the
// detail manager, and installs the recording GL.
#pragma once

#include "../printedLines.h"
#include "../sim/sceneTestObjects.h"
#include "detailTestShape.h"
#include "sceneGLRecorder.h"
#include "dgl/dgl.h"
#include "platform/glApi.h"
#include "sceneGraph/detailManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "sceneGraph/sceneState.h"
#include "ts/tsShapeInstance.h"
#include <string>
#include <vector>

/// What the scene drew, in order.
inline std::vector<std::string>& drawLog()
{
   static std::vector<std::string> log;
   return log;
}

class SceneTestShape : public TestBox
{
public:
   explicit SceneTestShape(const std::string& label, const Box3F& box = Box3F(-1, -1, -1, 1, 1, 1))
      : TestBox(box, 1), mLabel(label), mShape(&detailTestShape(), false)
   {
   }

   std::string mLabel;
   ColorI mColor = ColorI(255, 255, 255, 255);
   bool mTranslucent = false;
   S32 mSortType = SceneRenderImage::SortNormal;
   U32 mSortKey = 0;
   U8 mTieBreak = 0;
   bool mTrackDetail = false; ///< choose and log a detail level
   bool mFogged = false;      ///< drawn blended towards the fog colour by its haze and fog
   static inline bool smDrawGL = false;

   bool submitRenderImage(SceneState* state, U32 key, U32, bool) override
   {
      if (!firstRenderedVisit(state, key))
         return false;
      if (mTrackDetail)
      {
         const F32 distance = (getRenderWorldSphere().center - state->getCameraPosition()).len();
         if (gDetailManager->selectPotentialDetails(&mShape, dglProjectRadius(distance, getRenderWorldSphere().radius),
                                                    1.0f) < 0)
            return false;
      }
      SceneRenderImage* image = new SceneRenderImage;
      image->obj = this;
      image->isTranslucent = mTranslucent;
      image->sortType = mSortType;
      image->textureSortKey = mSortKey;
      image->tieBreak = mTieBreak;
      state->setImageRefPoint(this, image);
      state->insertRenderImage(image);
      return false;
   }

   void renderObject(SceneState* state, SceneRenderImage*) override
   {
      std::string entry = mLabel;
      if (mTrackDetail)
         entry += gDetailManager->selectCurrentDetail(&mShape) ? " detail " + std::to_string(mShape.getCurrentDetail())
                                                                : " no detail";
      drawLog().push_back(entry);
      if (smDrawGL)
         drawBox(state);
   }

   TSShapeInstance mShape;

private:
   void drawBox(SceneState* state)
   {
      state->setupBaseProjection();
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      dglMultMatrix(getRenderTransform());
      if (mTranslucent)
      {
         glEnable(GL_BLEND);
         glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      }
      ColorF color(mColor.red / 255.0f, mColor.green / 255.0f, mColor.blue / 255.0f, mColor.alpha / 255.0f);
      if (mFogged)
      {
         const Point3F centre = getRenderWorldSphere().center;
         const F32 amount = state->getHazeAndFog((centre - state->getCameraPosition()).len(),
                                                 centre.z - state->getCameraPosition().z);
         const ColorF& fog = state->getFogColor();
         color.red += (fog.red - color.red) * amount;
         color.green += (fog.green - color.green) * amount;
         color.blue += (fog.blue - color.blue) * amount;
      }
      glColor4f(color.red, color.green, color.blue, color.alpha);
      const Box3F& b = mObjectBox;
      const Point3F c[8] = {{b.min.x, b.min.y, b.min.z}, {b.max.x, b.min.y, b.min.z}, {b.max.x, b.max.y, b.min.z},
                            {b.min.x, b.max.y, b.min.z}, {b.min.x, b.min.y, b.max.z}, {b.max.x, b.min.y, b.max.z},
                            {b.max.x, b.max.y, b.max.z}, {b.min.x, b.max.y, b.max.z}};
      static const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 3, 7, 4}};
      glBegin(GL_QUADS);
      for (const auto& face : faces)
         for (int i : face)
            glVertex3f(c[i].x, c[i].y, c[i].z);
      glEnd();
      glDisable(GL_BLEND);
      glPopMatrix();
   }
};

class SceneGraphTest : public SceneTest, protected PrintedLines
{
protected:
   void SetUp() override
   {
      SceneTest::SetUp();
      SceneGraphWorld::create();
      DetailManager::create();
      drawLog().clear();
      gl.install();
      start();
   }

   void TearDown() override
   {
      stop();
      SceneGLRecorder::uninstall();
      SceneTest::TearDown();
      for (SceneObject* object : mLoose)
         delete object;
      mLoose.clear();
      DetailManager::destroy();
      SceneGraphWorld::destroy();
      gVisibleDistanceMod = 1.0f;
      gSpecialFog = false;
   }

   /// A registered client shape with its box centred at position.
   SceneTestShape* addShape(const std::string& label, const Point3F& position,
                            const Box3F& box = Box3F(-1, -1, -1, 1, 1, 1))
   {
      SceneTestShape* shape = new SceneTestShape(label, box);
      shape->makeGhost();
      return placeShape(shape, position);
   }

   /// Registers the shape with its box centred at position; the fixture deletes it.
   SceneTestShape* placeShape(SceneTestShape* shape, const Point3F& position)
   {
      MatrixF placement(true);
      placement.setPosition(position);
      shape->setTransform(placement);
      EXPECT_TRUE(shape->registerObject());
      mBoxes.push_back(shape);
      return shape;
   }

   /// Renders the client scene from a camera at position looking along +y (z up), with a 90
   /// degree horizontal view into a 640 x 480 viewport.
   void render(const Point3F& camera = Point3F(0, 0, 0), const MatrixF& rotation = MatrixF(true))
   {
      MatrixF cameraToWorld = rotation;
      cameraToWorld.setPosition(camera);
      MatrixF worldToCamera = cameraToWorld;
      worldToCamera.inverse();
      const F64 frustum[6] = {-0.1, 0.1, -0.075, 0.075, 0.1, 1000.0};
      dglSetFrustum(frustum[0], frustum[1], frustum[2], frustum[3], frustum[4], frustum[5]);
      dglSetViewport(RectI(0, 0, 640, 480));
      gl.log.clear();
      gClientSceneGraph->renderSceneFrom(worldToCamera, frustum, RectI(0, 0, 640, 480), 0xFFFFFFFF);
   }

   SceneGLRecorder gl;
   std::vector<SceneObject*> mLoose; ///< objects the test made outside the Sim manager
};
