// TSStatic's drawing: the distance fade (alpha LOD), what it queues for a view (an opaque image
// for the solid parts, a translucent one for translucent parts or a fade), and how an image is
// drawn: with the object's lights, reduced textures when it is far, the scene's environment
// map and the fog of its distance and height.
#include "game/tsStatic.h"

#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "platform/glApi.h"
#include "sceneGraph/detailManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// The fade goes to the shape instance as an always-on alpha below this.
const F32 OpaqueAlpha = 0.99f;

F32 largestScale(const Point3F& scale)
{
   return getMax(scale.x, getMax(scale.y, scale.z));
}

/// Whether the world box's nearest point lies farther than the distance from the camera.
bool isFartherThan(const Box3F& box, const Point3F& camera, F32 distance)
{
   const Point3F nearest(mClampF(camera.x, box.min.x, box.max.x), mClampF(camera.y, box.min.y, box.max.y),
                         mClampF(camera.z, box.min.z, box.max.z));
   return (nearest - camera).len() > distance;
}
} // namespace

F32 TSStatic::computeAlpha(F32 distance) const
{
   if (!(mAlphaLODEnd >= mAlphaLODStart && mAlphaLODStart > 0.1f))
      return 1.0f;
   // Strictly inside the band only, so that the division never meets an empty band.
   const bool inside = distance > mAlphaLODStart && distance < mAlphaLODEnd;
   const F32 t = inside ? (distance - mAlphaLODStart) / (mAlphaLODEnd - mAlphaLODStart) : 0.0f;
   if (!mAlphaLODInverse)
   {
      if (distance >= mAlphaLODEnd)
         return -1.0f;
      return inside ? 1.0f - t : 1.0f;
   }
   if (distance <= mAlphaLODStart)
      return -1.0f;
   return inside ? t : 1.0f;
}

bool TSStatic::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!mShapeInstance || !state->isObjectRendered(this))
      return false;

   const Point3F position = getRenderPosition();
   const F32 distance = getMax((position - state->getCameraPosition()).len(), 0.01f);
   const F32 dz = position.z - state->getCameraPosition().z;
   const F32 alpha = computeAlpha(distance);
   if (alpha < 0.0f)
      return false;
   mAlpha = alpha;
   if (state->getHazeAndFog(distance, dz) > 0.99f)
      return false;
   if (selectShapeDetailLevel(mShapeInstance, distance, 1.0f / largestScale(mObjectScale)) < 0)
      return false;

   // A fading shape draws once, from its translucent image: drawn from both, its solid parts
   // would blend over themselves and show more than the fade.
   if (mShapeInstance->hasSolid() && mAlpha == 1.0f)
   {
      SceneRenderImage* image = new SceneRenderImage;
      image->obj = this;
      image->textureSortKey = mShapeHash;
      state->insertRenderImage(image);
   }
   if (mShapeInstance->hasTranslucency() || mAlpha < 1.0f)
   {
      SceneRenderImage* image = new SceneRenderImage;
      image->obj = this;
      image->isTranslucent = true;
      image->sortType = SceneRenderImage::SortPoint;
      image->textureSortKey = mShapeHash;
      state->setImageRefPoint(this, image);
      state->insertRenderImage(image);
   }
   return false;
}

void TSStatic::renderObject(SceneState* state, SceneRenderImage* image)
{
   if (!mShapeInstance || !gDetailManager || !gDetailManager->selectCurrentDetail(mShapeInstance))
      return;
   RectI viewport;
   dglGetViewport(&viewport);
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   LightManager* lights = gClientSceneGraph ? &gClientSceneGraph->getLightManager() : nullptr;
   if (lights)
      lights->setupObjectLights(this);
   state->setupObjectProjection(this);
   if (isFartherThan(getRenderWorldBox(), state->getCameraPosition(), LowResDistance))
      TextureManager::setLowResRendering(true);

   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglMultMatrix(getTransform());
   glScalef(mObjectScale.x, mObjectScale.y, mObjectScale.z);

   mShapeInstance->setEnvironmentMap(state->getEnvironmentMap());
   mShapeInstance->setEnvironmentMapOn(true, 1.0f);
   mShapeInstance->setAlpha(mAlpha < OpaqueAlpha ? mAlpha : 1.0f);
   // A fading shape draws whole from its one image; an opaque one splits the passes.
   TSShapeInstance::smDrawTranslucentOnly = mAlpha == 1.0f && image->isTranslucent;
   TSShapeInstance::smDrawSolidOnly = mAlpha == 1.0f && !image->isTranslucent;

   const Point3F position = getPosition();
   const F32 distance = (position - state->getCameraPosition()).len();
   TSShapeInstance::setupFog(state->getHazeAndFog(distance, position.z - state->getCameraPosition().z),
                             state->getFogColor());
   mShapeInstance->animate();
   mShapeInstance->render();

   TSShapeInstance::smDrawSolidOnly = false;
   TSShapeInstance::smDrawTranslucentOnly = false;
   TextureManager::setLowResRendering(false);
   mShapeInstance->setEnvironmentMapOn(false, 1.0f);
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   if (lights)
      lights->resetGLLights();
   glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
   dglSetCanonicalState();
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   dglSetViewport(viewport);
}
