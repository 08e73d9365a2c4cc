// Projectile drawing: one translucent image per view, sorted by the point of its box nearest
// the camera. The shape is drawn at the flight's render transform and the datablock's scale,
// fogged while fully visible, or see-through by (1 - fog) x the fade once the fade has begun;
// a projectile without a shape shows its boxes as wire frames through everything.
#include "game/projectile.h"

#include "dgl/dgl.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// The twelve edges of a box, in the current colour.
void drawWireBox(const Box3F& box)
{
   const Point3F& a = box.min;
   const Point3F& b = box.max;
   glBegin(GL_LINE_LOOP);
   glVertex3f(a.x, a.y, a.z);
   glVertex3f(b.x, a.y, a.z);
   glVertex3f(b.x, b.y, a.z);
   glVertex3f(a.x, b.y, a.z);
   glEnd();
   glBegin(GL_LINE_LOOP);
   glVertex3f(a.x, a.y, b.z);
   glVertex3f(b.x, a.y, b.z);
   glVertex3f(b.x, b.y, b.z);
   glVertex3f(a.x, b.y, b.z);
   glEnd();
   glBegin(GL_LINES);
   glVertex3f(a.x, a.y, a.z);
   glVertex3f(a.x, a.y, b.z);
   glVertex3f(b.x, a.y, a.z);
   glVertex3f(b.x, a.y, b.z);
   glVertex3f(b.x, b.y, a.z);
   glVertex3f(b.x, b.y, b.z);
   glVertex3f(a.x, b.y, a.z);
   glVertex3f(a.x, b.y, b.z);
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
   RectI viewport;
   dglGetViewport(&viewport);
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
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
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   dglSetViewport(viewport);
}
