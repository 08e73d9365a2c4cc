// Magic missile drawing and light: one translucent image per view while it flies, the shape at
// the flight's render transform and the datablock's scale, fogged for its distance; a point
// light at the render position, in its water colour under water.
#include "zph/zphMagicMissile.h"

#include "dgl/dgl.h"
#include "dgl/dglDrawScope.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "ts/tsShapeInstance.h"

// Remembers the state and traversal key before any other test, so a second visit in the same
// traversal leaves at once, even if the first queued nothing. The result is false on each path and
// does not tell whether an image was queued.
bool zphMagicMissile::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!mLaunched || mDone || !mMissileData || !state->isObjectRendered(this))
      return false;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->isTranslucent = true;
   image->sortType = SceneRenderImage::SortPoint;
   image->textureSortKey = U32(mMissileData->getId());
   state->setImageRefPoint(this, image);
   state->insertRenderImage(image);
   return false;
}

void zphMagicMissile::renderObject(SceneState* state, SceneRenderImage*)
{
   // Only the shape is tested; mMissileData is read below because submitRenderImage queued the
   // image with it set.
   if (!mShapeInstance)
      return;
   const DglDrawScope scope;
   state->setupObjectProjection(this);
   glPushMatrix();
   dglMultMatrix(getRenderTransform());
   const Point3F& scale = mMissileData->scale;
   // Scaling comes after the transform, so vertices are scaled in the shape's own axes before
   // being placed.
   glScalef(scale.x, scale.y, scale.z);
   mShapeInstance->selectCurrentDetail();
   mShapeInstance->animate();
   const Point3F position = getRenderPosition();
   const Point3F camera = state->getCameraPosition();
   // Haze takes distance and height difference: a missile at (3, 4, 10) seen from (0, 0, 10) gives
   // 5 and 0.
   TSShapeInstance::setupFog(state->getHazeAndFog((position - camera).len(), position.z - camera.z),
                             state->getFogColor());
   mShapeInstance->render();
   glPopMatrix();
   // glPopMatrix restores just the matrix; these states would otherwise carry over into later
   // drawing.
   glDisable(GL_BLEND);
   glDisable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

void zphMagicMissile::registerLights(LightManager* manager, bool lightingScene)
{
   if (lightingScene || !mLaunched || mDone || !mMissileData || !mMissileData->hasLight)
      return;
   mLight.type = LightRecord::Point;
   mLight.position = getRenderPosition();
   mLight.radius = mMissileData->lightRadius;
   // Chosen anew on each call, so the colour changes when the missile crosses the surface.
   mLight.colour = mMissileData->hasWaterLight && isInWater(mLight.position) ? mMissileData->waterLightColor
                                                                           : mMissileData->lightColor;
   manager->addLight(&mLight);
}
