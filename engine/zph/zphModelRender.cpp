// zphModel's drawing: what it queues for a view (nothing hidden, fogged out or without a
// detail; an opaque image at full fade, a translucent one for a fade or translucent parts) and
// how an image is drawn: the object's lights, reduced textures when small on screen, the
// environment map, the fade as the instance's alpha or the mesh fade, fog, and its shadows.
#include "zph/zphModel.h"

#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "platform/glApi.h"
#include "sceneGraph/detailManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include "ts/tsMeshRender.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "zph/ce/zphModelData.h"

namespace
{
/// Below this projected size (of the box's mean edge, over 350) the draw takes the texture
/// manager's low-resolution textures.
const F32 LowResProjectedSize = 0.0625f;
const F32 LowResProjectionDivisor = 350.0f;

/// The nearest point of the box to the point.
Point3F nearestPoint(const Box3F& box, const Point3F& point)
{
   return Point3F(mClampF(point.x, box.min.x, box.max.x), mClampF(point.y, box.min.y, box.max.y),
                  mClampF(point.z, box.min.z, box.max.z));
}

/// The generic and no-shadow levels of the shadow renderer, as shape datablocks default them.
const F32 ShadowLevel = 2.0f;

bool scaleDrawable(const Point3F& scale)
{
   return scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f;
}
} // namespace

bool zphModel::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (!mVisible || (mLastRenderState == state && mLastTraversalKey == traversalKey))
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   // A scale component not above 0 (or not finite) draws nothing: the detail choice divides by it.
   if (!mShapeInstance || !mModelData || !scaleDrawable(mObjectScale) || !state->isObjectRendered(this))
      return false;

   const Point3F position = getRenderPosition();
   const Point3F camera = state->getCameraPosition();
   const F32 distance = getMax((position - camera).len(), 0.01f);
   const F32 fog = state->getHazeAndFog(distance, position.z - camera.z) * mModelData->fogMult;
   if (fog > 0.99f)
      return false;
   const F32 largest = getMax(mObjectScale.x, getMax(mObjectScale.y, mObjectScale.z));
   if (!gDetailManager || gDetailManager->selectShapeDetailLevel(mShapeInstance, distance, 1.0f / largest) < 0)
      return false;

   const F32 alpha = mModelData->alphaMult * mFade;
   const U32 sortKey = U32(mModelData->getId());
   if (alpha >= 1.0f)
   {
      if (mShapeInstance->hasSolid())
      {
         SceneRenderImage* image = new SceneRenderImage;
         image->obj = this;
         image->textureSortKey = sortKey;
         state->insertRenderImage(image);
      }
      if (!mShapeInstance->hasTranslucency())
         return false;
   }
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->isTranslucent = true;
   image->sortType = SceneRenderImage::SortPoint;
   image->tieBreak = mSortPriority;
   image->textureSortKey = sortKey;
   state->setImageRefPoint(this, image);
   state->insertRenderImage(image);
   return false;
}

void zphModel::renderObject(SceneState* state, SceneRenderImage* image)
{
   if (!mShapeInstance || !mModelData || !gDetailManager || !gDetailManager->selectCurrentDetail(mShapeInstance))
      return;
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   RectI viewport;
   dglGetViewport(&viewport);
   LightManager* lights = gClientSceneGraph ? &gClientSceneGraph->getLightManager() : nullptr;
   if (lights)
      lights->setupObjectLights(this);
   state->setupObjectProjection(this);

   const Point3F camera = state->getCameraPosition();
   if (mModelData->textureFiltering)
   {
      const Point3F extent = mObjectBox.max - mObjectBox.min;
      const F32 axis = (extent.x + extent.y + extent.z) / 3.0f;
      const F32 dist = (nearestPoint(getRenderWorldBox(), camera) - camera).len();
      if (dist != 0.0f && dglProjectRadius(dist, axis) / LowResProjectionDivisor < LowResProjectedSize)
         TextureManager::setLowResRendering(true);
   }

   const F32 fade = mModelData->alphaMult * mFade;
   mShapeInstance->animate();

   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglMultMatrix(getTransform());
   glScalef(mObjectScale.x, mObjectScale.y, mObjectScale.z);
   mShapeInstance->setEnvironmentMap(state->getEnvironmentMap());
   mShapeInstance->setEnvironmentMapOn(true, 1.0f);

   const Point3F position = getPosition();
   const F32 distance = (position - camera).len();
   const F32 fog = state->getHazeAndFog(distance, position.z - camera.z) * mModelData->fogMult;

   // A faded model draws whole from its one translucent image; an opaque one splits the passes.
   TSShapeInstance::smDrawTranslucentOnly = fade >= 1.0f && image->isTranslucent;
   TSShapeInstance::smDrawSolidOnly = fade >= 1.0f && !image->isTranslucent;
   const bool asAlpha = mMainAnimatesVisibility || mModelData->useVertexAlpha;
   if (asAlpha)
      mShapeInstance->setAlpha(fade);
   else
      TSMeshRender::setFade(fade);

   TSShapeInstance::setupFog(fog, state->getFogColor());
   mShapeInstance->render();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();

   if (mModelData->shadowEnable)
   {
      mShadows.render(this, mShapeInstance, distance, fog, ShadowLevel, ShadowLevel, -1, true,
                      mMainThread != nullptr || !mClips.empty());
   }

   if (asAlpha)
      mShapeInstance->setAlpha(1.0f);
   else
      TSMeshRender::setFade(1.0f);
   TSShapeInstance::smDrawSolidOnly = false;
   TSShapeInstance::smDrawTranslucentOnly = false;
   TextureManager::setLowResRendering(false);
   mShapeInstance->setEnvironmentMapOn(false, 1.0f);
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   dglSetViewport(viewport);
   if (lights)
      lights->resetGLLights();
   dglSetCanonicalState();
}
