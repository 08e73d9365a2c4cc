// ShapeBase's drawing: what an object queues for a view (an opaque image for the shape's solid
// parts, a translucent one sorted by its nearest point for its translucent parts, its fade and
// cloak, and its shadow; the same pair for each mounted image) and how each image is drawn:
// with the object's lights, the low-resolution textures when the object is far, the cloak
// texture scrolling over a see-through shape, the scene's environment map, the fog of its
// distance and height, and the projected shadow after the translucent pass. The mounted
// images' lights are registered here too.
#include "game/shapeBase.h"

#include "console/simManager.h"
#include "dgl/dgl.h"
#include "dgl/dglDrawScope.h"
#include "game/gameConnection.h"
#include "game/main.h"
#include "game/shapeImageRenderImage.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "sceneGraph/detailManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include "ts/tsMeshRender.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include <cmath>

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

/// The fog over the object for this view, with the distance to it.
F32 cameraFog(SceneState* state, const SceneObject* object, F32* distance)
{
   Point3F position;
   *distance = cameraDistance(state, object, &position);
   return state->getHazeAndFog(*distance, position.z - state->getCameraPosition().z);
}

/// Gives the instance the scene's environment map when the datablock asks for one and the
/// preference allows it; reports whether it did.
bool applyEnvironmentMap(SceneState* state, TSShapeInstance* instance, bool wanted)
{
   const TextureHandle environmentMap = state->getEnvironmentMap();
   if (!wanted || !ShapeBase::sUseEnvironmentMaps || !environmentMap)
      return false;
   instance->setEnvironmentMap(environmentMap);
   instance->setEnvironmentMapOn(true, 1.0f);
   return true;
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

   F32 dist;
   const F32 fog = cameraFog(state, this, &dist);
   const F32 inverseScale = 1.0f / largestScale(getScale());
   if (gDetailManager)
   {
      gDetailManager->selectShapeDetailLevel(mShapeInstance, dist, inverseScale);
      selectAttachedDetails(dist, inverseScale);
   }
   mShapeInstance->animate();
   if (!gDetailManager || (fog > 0.99f && !controlled) || mShapeInstance->getCurrentDetail() < 0)
      return false;

   const bool plain = mCloakLevel == 0.0f && mFadeVal == 1.0f;
   // The translucent pass also draws the shadow; only a plain mounted shape without
   // translucent parts has no use for it, for itself or its images.
   const bool translucentPass = !(plain && !mShapeInstance->hasTranslucency() && isMounted());
   for (U32 slot = 0; slot < U32(MaxMountedImages); slot++)
   {
      MountedImage& mounted = mMountedImageList[slot];
      if (!mounted.dataBlock || !mounted.shapeInstance)
         continue;
      gDetailManager->selectShapeDetailLevel(mounted.shapeInstance, dist, inverseScale);
      for (const bool translucent : {false, true})
      {
         if (translucent ? !translucentPass : !(plain && mounted.shapeInstance->hasSolid()))
            continue;
         ShapeImageRenderImage* image = new ShapeImageRenderImage;
         image->obj = this;
         image->shape = this;
         image->index = slot;
         image->isTranslucent = translucent;
         if (translucent)
         {
            image->sortType = SceneRenderImage::SortPoint;
            state->setImageRefPoint(this, image);
         }
         else
            image->textureSortKey = U32(mounted.dataBlock->getId());
         state->insertRenderImage(image);
      }
   }

   if (plain && mShapeInstance->hasSolid())
   {
      SceneRenderImage* image = new SceneRenderImage;
      image->obj = this;
      // Grouped by skin and datablock, so that like objects draw one after another.
      image->textureSortKey = mSkinHash ^ U32(mShapeData ? mShapeData->getId() : 0);
      state->insertRenderImage(image);
   }
   if (translucentPass)
      state->insertTranslucentImage(this);
   return false;
}

void ShapeBase::renderObject(SceneState* state, SceneRenderImage* image)
{
   const DglDrawScope scope;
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

   if (dynamic_cast<ShapeImageRenderImage*>(image))
      renderMountedImage(state, image);
   else
      renderImage(state, image);

   TSMeshRender::setFade(1.0f);
   TSShapeInstance::smDrawSolidOnly = false;
   TSShapeInstance::smDrawTranslucentOnly = false;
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
   applyEnvironmentMap(state, mShapeInstance, !cloaked && mShapeData && mShapeData->emap);

   F32 dist;
   const F32 fog = cameraFog(state, this, &dist);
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

void ShapeBase::renderMountedImage(SceneState* state, SceneRenderImage* renderImage)
{
   const ShapeImageRenderImage* image = dynamic_cast<ShapeImageRenderImage*>(renderImage);
   if (!image || image->index >= U32(MaxMountedImages))
      return;
   MountedImage& mounted = mMountedImageList[image->index];
   TSShapeInstance* instance = mounted.shapeInstance;
   if (!mounted.dataBlock || !instance || !gDetailManager || !gDetailManager->selectCurrentDetail(instance))
      return;
   F32 dist;
   const F32 fog = cameraFog(state, this, &dist);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   MatrixF transform;
   getRenderImageTransform(image->index, &transform);
   dglMultMatrix(transform);

   const bool cloaked = mCloakLevel != 0.0f;
   instance->setAlpha(cloaked && mounted.dataBlock->cloakable ? (1.0f - mCloakLevel) * 0.85f + 0.15f : 1.0f);
   applyEnvironmentMap(state, instance, !cloaked && mounted.dataBlock->emap);
   TSShapeInstance::setupFog(fog, state->getFogColor());
   instance->animate();
   instance->render();
   instance->setEnvironmentMapOn(false, 1.0f);
   glPopMatrix();
}

void ShapeBase::registerLights(LightManager* manager, bool lightingScene)
{
   if (lightingScene)
      return;
   const SimTime now = Sim::getCurrentTime();
   for (U32 slot = 0; slot < U32(MaxMountedImages); slot++)
   {
      MountedImage& mounted = mMountedImageList[slot];
      const ShapeBaseImageData* data = mounted.dataBlock;
      if (!data || data->lightType == ShapeBaseImageData::NoLight)
         continue;
      // A light of no length shines constantly.
      F32 intensity = 1.0f;
      const F32 elapsed = F32(S32(now - mounted.lightStartTime));
      if (data->lightTime > 0 && data->lightType == ShapeBaseImageData::PulsingLight)
         intensity = (std::sin(M_PI_F * elapsed / F32(data->lightTime)) * 0.5f + 0.5f) * 0.85f + 0.15f;
      else if (data->lightTime > 0 && data->lightType == ShapeBaseImageData::WeaponFireLight)
      {
         if (elapsed > F32(data->lightTime))
            continue;
         intensity = 1.0f - elapsed / F32(data->lightTime);
      }
      MatrixF mount;
      getRenderMountTransform(U32(data->mountPoint), &mount);
      LightRecord& light = mounted.light;
      light.type = LightRecord::Point;
      light.position = mount.getPosition() + data->mountTransform.getPosition();
      light.radius = data->lightRadius;
      light.colour = ColorF(data->lightColor.red * intensity, data->lightColor.green * intensity,
                           data->lightColor.blue * intensity, data->lightColor.alpha * intensity);
      light.colour.clamp();
      manager->addLight(&light);
   }
}
