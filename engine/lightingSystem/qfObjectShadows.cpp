// The object shadows: choosing the light, the shadow's centre, direction and strength, the
// shadow's steps in their order, and the ageing of unused shadows.
#include "lightingSystem/qfObjectShadows.h"

#include "game/shadow.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/sceneObject.h"
#include "ts/tsShapeInstance.h"

Vector<qfObjectShadows*> qfObjectShadows::smOwners;
U32 qfObjectShadows::smLastPurge = 0;

namespace
{
/// Shadows and owners unused this long are freed (ms of real time), checked this often.
const U32 StaleAfter = 6000;
const U32 PurgeInterval = 2000;
/// The light direction moves at most this often (ms), a fifth of the way each time.
const U32 DirectionInterval = 20;
const F32 DirectionStep = 0.2f;
/// Static objects take their sun and static light from the light maps.
const U32 StaticObjectMask = 0x10000000;
} // namespace

qfObjectShadows::qfObjectShadows()
{
   mDefaultLight.color.set(0.5f, 0.5f, 0.5f, 1.0f);
   mDefaultLight.direction.set(0.0f, 0.0f, -1.0f);
}

qfObjectShadows::~qfObjectShadows()
{
   freeShadows(false, 0);
   leaveOwnerList();
}

U32 qfObjectShadows::getShadowCount() const
{
   U32 count = 0;
   for (const Entry& entry : mShadows)
      count += entry.shadow != nullptr;
   return count;
}

Shadow* qfObjectShadows::shadowFor(const LightRecord* light)
{
   for (Entry& entry : mShadows)
      if (entry.light == light)
      {
         if (!entry.shadow)
            entry.shadow = new Shadow;
         return entry.shadow;
      }
   mShadows.push_back({light, new Shadow});
   return mShadows.last().shadow;
}

Point3F qfObjectShadows::smoothedDirection(Shadow& shadow, const Point3F& target, U32 now) const
{
   if (now - shadow.mLightCacheTime >= DirectionInterval)
   {
      shadow.mLightCacheTime = now;
      Point3F moved = shadow.mCachedLightDirection + (target - shadow.mCachedLightDirection) * DirectionStep;
      moved.normalize();
      shadow.mCachedLightDirection = moved;
   }
   return shadow.mCachedLightDirection;
}

void qfObjectShadows::render(SceneObject* object, TSShapeInstance* instance, F32 distance, F32 fog,
                             F32 genericLevel, F32 noShadowLevel, S32 node, bool canMove, bool canAnimate)
{
   const F32 detailLevel = Shadow::getGlobalShadowDetailLevel();
   if (!object || !instance || !instance->getShape() || noShadowLevel > detailLevel ||
       instance->getShape()->smallestVisibleDL < 0)
      return;
   if (!mInOwnerList)
   {
      smOwners.push_back(this);
      mInOwnerList = true;
   }
   const U32 now = Platform::getRealMilliseconds();
   mLastRenderTick = now;
   const TSShape& shape = *instance->getShape();
   const bool simple = genericLevel > detailLevel;

   // The centre: the shape's bounds centre (pulled toward the origin for simple shadows),
   // following the shadow node, in the object's scale and render transform.
   Point3F centre = (shape.bounds.min + shape.bounds.max) * 0.5f;
   if (simple)
      centre *= 0.5f;
   if (node >= 0 && U32(node) < shape.nodes.size() && U32(node) < instance->mNodeTransforms.size())
   {
      const Point3F moved = instance->mNodeTransforms[U32(node)].getPosition() - shape.defaultTranslations[U32(node)];
      centre.x += moved.x;
      centre.y += moved.y;
   }
   const Point3F& scale = object->getScale();
   centre.convolve(scale);
   object->getRenderTransform().mulP(centre);

   // The frame's lights chosen for this object, or the object's own record.
   Vector<const LightRecord*> lights;
   if (gClientSceneGraph)
      for (const LightRecord* light : gClientSceneGraph->getLightManager().getBestLights())
         lights.push_back(light);
   if (lights.empty())
      lights.push_back(&mDefaultLight);
   for (const LightRecord* light : lights)
   {
      const bool sunLike = light->type == LightRecord::VectorLight || light->type == LightRecord::StaticPointLight ||
                           light->type == LightRecord::StaticSpotLight;
      if ((object->getType() & StaticObjectMask) && sunLike)
         continue;
      Point3F target = light->direction;
      if (!light->isDirectional())
      {
         target = object->getRenderTransform().getPosition() - light->position;
         if (target.isZero())
            continue;
      }
      target.normalize();
      const F32 strength =
         mClampF(3.0f * getMax(light->color.red, getMax(light->color.green, light->color.blue)) * 1.5f, 0.0f, 1.0f);
      if (!(strength > 0.1f))
         continue;
      Shadow* shadow = shadowFor(light);
      shadow->mSimple = simple;
      shadow->mCannotMove = !canMove;
      shadow->mCannotAnimate = !canAnimate;
      Shadow::setShadowStrength(strength);
      const Point3F direction = smoothedDirection(*shadow, target, now);
      shadow->computeRadius(instance, scale);
      if (!shadow->prepare(centre, direction, shape.radius * 10.0f, scale, distance, fog, instance))
         continue;
      if (shadow->mBitmapStale)
      {
         shadow->clearBitBuffer();
         shadow->selectShapeDetail(instance, distance, getMax(scale.x, getMax(scale.y, scale.z)));
         shadow->renderToBitmap(instance, object->getRenderTransform(), centre, scale);
         shadow->uploadBitmap();
      }
      shadow->render();
      shadow->mLastUsed = mLastRenderTick;
      break;
   }
}

void qfObjectShadows::freeShadows(bool onlyStale, U32 now)
{
   for (Entry& entry : mShadows)
   {
      if (!entry.shadow)
         continue;
      // A stamp from the future (the tick count went back) counts as never used.
      if (entry.shadow->mLastUsed > now)
         entry.shadow->mLastUsed = 0;
      if (onlyStale && now - entry.shadow->mLastUsed < StaleAfter)
         continue;
      delete entry.shadow;
      entry.shadow = nullptr;
   }
}

void qfObjectShadows::leaveOwnerList()
{
   if (!mInOwnerList)
      return;
   for (U32 i = 0; i < smOwners.size(); i++)
      if (smOwners[i] == this)
      {
         smOwners[i] = smOwners.last();
         smOwners.pop_back();
         break;
      }
   mInOwnerList = false;
}

void qfObjectShadows::purgeStaleShadows() { purgeStaleShadows(Platform::getRealMilliseconds()); }

void qfObjectShadows::purgeStaleShadows(U32 now)
{
   if (now < smLastPurge)
   {
      smLastPurge = now;
      return;
   }
   if (now - smLastPurge < PurgeInterval)
      return;
   smLastPurge = now;
   for (U32 i = smOwners.size(); i-- > 0;)
   {
      qfObjectShadows* owner = smOwners[i];
      if (owner->mLastRenderTick > now)
         owner->mLastRenderTick = 0;
      if (now - owner->mLastRenderTick < StaleAfter)
         owner->freeShadows(true, now);
      else
      {
         owner->freeShadows(false, now);
         owner->leaveOwnerList();
      }
   }
}
