// Projectile drawing: one translucent image per view, sorted by the point of its box nearest
// the camera. The shape is drawn at the flight's render transform and the datablock's scale,
// fogged while fully visible, or see-through by (1 - fog) x the fade once the fade has begun;
// a projectile without a shape shows its boxes as wire frames through everything.
#include "game/projectile.h"

#include "dgl/dgl.h"
#include "dgl/dglDrawScope.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// The twelve edges of a box, in the current colour.
void drawWireBox(const Box3F& box)
{
   // Corner i lies at the box's maximum on x, y and z where bits 0, 1 and 2 of i are set.
   static const U8 edges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                   {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
   glBegin(GL_LINES);
   for (const auto& edge : edges)
      for (const U8 corner : edge)
         glVertex3f(corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                    corner & 4 ? box.max.z : box.min.z);
   glEnd();
}
} // namespace

bool Projectile::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (mHidden || !mProjData || mFadeValue <= 1.0f / 255.0f || !state->isObjectRendered(this))
      return false;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->isTranslucent = true;
   image->sortType = SceneRenderImage::SortPoint;
   image->textureSortKey = U32(mProjData->getId());
   state->setImageRefPoint(this, image);
   state->insertRenderImage(image);
   return false;
}

void Projectile::renderObject(SceneState* state, SceneRenderImage*)
{
   const DglDrawScope scope;
   state->setupObjectProjection(this);

   glPushMatrix();
   dglMultMatrix(getRenderTransform());
   if (mProjectileShape)
   {
      const Point3F& scale = mProjData->scale;
      glScalef(scale.x, scale.y, scale.z);
      mProjectileShape->selectCurrentDetail();
      mProjectileShape->animate();
      const Point3F position = getRenderPosition();
      const Point3F camera = state->getCameraPosition();
      const F32 fog = state->getHazeAndFog((position - camera).len(), position.z - camera.z);
      if (mFadeValue == 1.0f)
      {
         mProjectileShape->setAlpha(1.0f);
         TSShapeInstance::setupFog(fog, state->getFogColor());
      }
      else
      {
         // A fading projectile is blended over what lies behind it; the fog thins it instead.
         mProjectileShape->setAlpha((1.0f - fog) * mFadeValue);
         TSShapeInstance::setupFog(0.0f, state->getFogColor());
      }
      mProjectileShape->render();
      glPopMatrix();
   }
   else
   {
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_TEXTURE_2D);
      glColor3f(1.0f, 0.0f, 1.0f);
      drawWireBox(mObjectBox);
      glPopMatrix();
      glColor3f(0.0f, 1.0f, 1.0f);
      drawWireBox(getWorldBox());
      glColor3f(1.0f, 1.0f, 1.0f);
      glEnable(GL_DEPTH_TEST);
   }

   glDisable(GL_BLEND);
   glDisable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}
