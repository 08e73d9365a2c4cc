// ShapeBase's drawing: what an object queues for a view (an opaque image for the shape's solid
// parts, a translucent one sorted by its nearest point for its translucent parts, its fade and
// cloak, and its shadow) and how each image is drawn: with the object's lights, the
// low-resolution textures when the object is far, the cloak texture scrolling over a
// see-through shape, the scene's environment map, the fog of its distance and height, and the
// projected shadow after the translucent pass.
#include "game/shapeBase.h"

#include "dgl/dgl.h"
#include "game/gameConnection.h"
#include "game/main.h"
#include "platform/glApi.h"
#include "sceneGraph/detailManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include "ts/tsMeshRender.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// The cloak texture's scroll: two counters stepped once per cloaked draw, process-wide.
U32 sCloakScrollA = 0;
U32 sCloakScrollB = 0;

/// The error tolerance the object the player controls is drawn with: its finest detail.
const F32 ControlObjectScreenError = 0.001f;

/// The object's render position and the distance to it from the camera (at least 0.01).
F32 cameraDistance(const SceneState* state, const SceneObject* object, Point3F* position)
{
   *position = object->getRenderPosition();
   return getMax((*position - state->getCameraPosition()).len(), 0.01f);
}

F32 largestScale(const Point3F& scale)
{
   return getMax(scale.x, getMax(scale.y, scale.z));
}

/// Whether the world box's nearest point lies beyond the low-resolution distance.
bool isBeyondLowResDistance(const Box3F& box, const Point3F& camera)
{
   const Point3F nearest(mClampF(camera.x, box.min.x, box.max.x), mClampF(camera.y, box.min.y, box.max.y),
                         mClampF(camera.z, box.min.z, box.max.z));
   return (nearest - camera).len() > TextureManager::getLowResDistance();
}

/// Restores the scale's error tolerance when the submission returns.
struct ScreenErrorScope
{
   explicit ScreenErrorScope(bool finest) : saved(TSShapeInstance::smScreenError), active(finest)
   {
      if (active)
         TSShapeInstance::smScreenError = ControlObjectScreenError;
   }
   ~ScreenErrorScope()
   {
      if (active)
         TSShapeInstance::smScreenError = saved;
   }
   ScreenErrorScope(const ScreenErrorScope&) = delete;
   ScreenErrorScope& operator=(const ScreenErrorScope&) = delete;
   F32 saved;
   bool active;
};
} // namespace

bool ShapeBase::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (mDamageState == Destroyed && mShapeData && !mShapeData->renderWhenDestroyed)
      return false;

   // The object the player controls, or the one it rides, is drawn at its finest detail and
   // even through thick fog.
   bool controlled = false;
   if (GameConnection* connection = GameConnection::getServerConnection())
      if (ShapeBase* control = connection->getControlObject())
         controlled = control == this || control->getObjectMount() == this;
   const ScreenErrorScope finest(controlled);

   if (!state->isObjectRendered(this))
      return false;
   mLastRenderFrame = getRenderFrameCounter();
   if (!mShapeInstance)
      return false;

   Point3F position;
   const F32 dist = cameraDistance(state, this, &position);
   const F32 fog = state->getHazeAndFog(dist, position.z - state->getCameraPosition().z);
   selectShapeDetailLevel(mShapeInstance, dist, 1.0f / largestScale(getScale()));
   mShapeInstance->animate();
   if ((fog > 0.99f && !controlled) || mShapeInstance->getCurrentDetail() < 0)
      return false;

   const bool plain = mCloakLevel == 0.0f && mFadeVal == 1.0f;
   if (plain && mShapeInstance->hasSolid())
   {
      SceneRenderImage* image = new SceneRenderImage;
      image->obj = this;
      // Grouped by skin and datablock, so that like objects draw one after another.
      image->textureSortKey = mSkinHash ^ U32(mShapeData ? mShapeData->getId() : 0);
      state->insertRenderImage(image);
   }
   // The translucent pass also draws the shadow; only a plain mounted shape without
   // translucent parts has no use for it.
   if (!(plain && !mShapeInstance->hasTranslucency() && isMounted()))
      state->insertTranslucentImage(this);
   return false;
}

void ShapeBase::renderObject(SceneState* state, SceneRenderImage* image)
{
   RectI viewport;
   dglGetViewport(&viewport);
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   LightManager* lights = gClientSceneGraph ? &gClientSceneGraph->getLightManager() : nullptr;
   if (lights)
      lights->setupObjectLights(this);
   state->setupObjectProjection(this);

   if (isBeyondLowResDistance(getRenderWorldBox(), state->getCameraPosition()))
      TextureManager::setLowResRendering(true);
   const bool plain = mCloakLevel == 0.0f && mFadeVal == 1.0f;
   TSShapeInstance::smDrawSolidOnly = plain && !image->isTranslucent;
   TSShapeInstance::smDrawTranslucentOnly = plain && image->isTranslucent;
   TSMeshRender::setFade(mFadeVal);

   renderImage(state, image);

   TSMeshRender::setFade(1.0f);
   TSShapeInstance::smDrawSolidOnly = false;
   TSShapeInstance::smDrawTranslucentOnly = false;
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   dglSetViewport(viewport);
   if (lights)
      lights->resetGLLights();
   glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
   TextureManager::setLowResRendering(false);
}

void ShapeBase::renderImage(SceneState* state, SceneRenderImage* image)
{
   if (!mShapeInstance || !gDetailManager || !gDetailManager->selectCurrentDetail(mShapeInstance))
      return;
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglMultMatrix(getRenderTransform());
   glScalef(mObjectScale.x, mObjectScale.y, mObjectScale.z);

   const bool cloaked = mCloakLevel != 0.0f;
   if (!cloaked)
      mShapeInstance->setAlpha(1.0f);
   else
   {
      sCloakScrollA = (sCloakScrollA + 1) % 128;
      sCloakScrollB = (sCloakScrollB + 1) % 127;
      glMatrixMode(GL_TEXTURE);
      glPushMatrix();
      glTranslatef(F32(sCloakScrollA) / 127.0f, F32(sCloakScrollB) / 126.0f, 0.0f);
      glMatrixMode(GL_MODELVIEW);
      mShapeInstance->setAlpha((1.0f - mCloakLevel) * 0.875f + 0.125f);
      mShapeInstance->setOverrideTexture(mCloakTexture);
   }
   const TextureHandle environmentMap = state->getEnvironmentMap();
   if (!cloaked && mShapeData && mShapeData->emap && sUseEnvironmentMaps && environmentMap)
   {
      mShapeInstance->setEnvironmentMap(environmentMap);
      mShapeInstance->setEnvironmentMapOn(true, 1.0f);
   }

   Point3F position;
   const F32 dist = cameraDistance(state, this, &position);
   const F32 fog = state->getHazeAndFog(dist, position.z - state->getCameraPosition().z);
   TSShapeInstance::setupFog(fog, state->getFogColor());
   mShapeInstance->animate();
   mShapeInstance->render();

   mShapeInstance->setEnvironmentMapOn(false, 1.0f);
   if (cloaked)
   {
      glMatrixMode(GL_TEXTURE);
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
      mShapeInstance->clearOverrideTexture();
   }
   glPopMatrix();

   if (!cloaked && !isMounted() && image->isTranslucent)
      renderShadow(dist, fog);
}

void ShapeBase::renderShadow(F32 distance, F32 fog)
{
   if (!mShapeData || !mShapeData->shadowEnable)
      return;
   mObjectShadows.render(this, mShapeInstance, distance, fog, mShapeData->shadowFactor1, mShapeData->shadowFactor2,
                         mShapeData->shadowNode, mShapeData->shadowCanMove, mShapeData->shadowCanAnimate);
}
