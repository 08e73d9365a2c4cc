// The object shadows: the lights that cast, each shadow's centre, direction and strength, the
// casters rendered into its bitmap, and the ageing of shadows and owners left unused.
#include "lightingSystem/qfObjectShadows.h"

#include "game/shadow.h"
#include "game/shapeBase.h"
#include "game/vehicles/wheeledVehicle.h"
#include "lightingSystem/qfLightingModel.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/sceneObject.h"
#include "ts/tsShapeInstance.h"

// Works out where an object's shadows fall and how dark they are, then drives one Shadow object
// per casting light. render gathers the lights, finds the world centre, and for each light settles
// direction and strength before it prepares, fills and draws the Shadow. Each owner's map owns its
// Shadows: shadowFor creates them on demand and freeShadows deletes them. Owners enter a static
// list of plain pointers when they render, and purgeStaleShadows walks that list, comparing the
// tick stamps left by render with the current tick.
Vector<qfObjectShadows*> qfObjectShadows::smOwners;
U32 qfObjectShadows::smLastPurge = 0;
qfObjectShadows::TickClock qfObjectShadows::smTickClock = Platform::getRealMilliseconds;

namespace
{
/// Shadows and owners unused this long are freed (ms), checked at most this often.
const S32 StaleAfter = 6000;
const S32 PurgeInterval = 2000;
/// A shadow's direction moves at most this often (ms), a fifth of the way each time.
const S32 DirectionInterval = 20;
const F32 DirectionStep = 0.2f;
/// Below this strength a shadow is not drawn.
const F32 StrengthCut = 0.1f;
const Point3F StraightDown(0.0f, 0.0f, -1.0f);

bool isOutdoors(const SceneObject& object)
{
   const SceneZoneRef* first = object.getZoneRefs();
   return first && first->zone == 0;
}

/// The direction from a positioned light to the object; false when the object is at the light.
bool awayFromLight(const LightRecord& light, const Point3F& position, Point3F& direction)
{
   direction = position - light.position;
   // A zero vector has no direction to normalise, so the caller must choose a fallback or skip the
   // light.
   if (direction.isZero())
      return false;
   direction.normalize();
   return true;
}
} // namespace

qfObjectShadows::qfObjectShadows()
{
   mDefaultLight.colour.set(0.5f, 0.5f, 0.5f, 1.0f);
}

qfObjectShadows::~qfObjectShadows()
{
   // With onlyStale false the tick is irrelevant and every Shadow goes. Leaving the list is
   // essential, since the purge would otherwise follow a pointer to a destroyed owner.
   freeShadows(false, 0);
   leaveOwnerList();
}

void qfObjectShadows::setTickClock(TickClock clock)
{
   smTickClock = clock ? clock : Platform::getRealMilliseconds;
}

Shadow* qfObjectShadows::createShadow()
{
   return new Shadow;
}

Shadow* qfObjectShadows::getShadow(const LightRecord* light) const
{
   Shadow* const* found = mShadows.find(reinterpret_cast<std::uintptr_t>(light));
   return found ? *found : nullptr;
}

Shadow& qfObjectShadows::shadowFor(const LightRecord* light)
{
   // The reference is to the map's slot, so assigning the new Shadow stores it there. Callers get
   // the heap object itself, not the slot.
   Shadow*& shadow = mShadows.findOrInsert(reinterpret_cast<std::uintptr_t>(light));
   if (!shadow)
      shadow = createShadow();
   return *shadow;
}

void qfObjectShadows::smoothDirection(Shadow& shadow, const Point3F& target, U32 now) const
{
   if (S32(now - shadow.mLightCacheTime) < DirectionInterval)
      return;
   shadow.mLightCacheTime = now;
   // Moving from (1, 0, 0) towards (0, 0, -1) gives (0.8, 0, -0.2) before normalising. Each step
   // covers a fifth of what remains, so the direction eases in rather than jumping when the target
   // changes.
   Point3F moved = shadow.mCachedLightDirection + (target - shadow.mCachedLightDirection) * DirectionStep;
   moved.normalize();
   shadow.mCachedLightDirection = moved;
}

Point3F qfObjectShadows::blendedDirection(const Vector<LightRecord*>& lights, const Point3F& position, bool outdoors)
{
   // The two lights of the highest weighted scores: vector lights count a sixth, static ones a
   // quarter.
   const LightRecord* best[2] = {nullptr, nullptr};
   F32 weights[2] = {0.0f, 0.0f};
   for (const LightRecord* light : lights)
   {
      // A vector light scoring 60 and a static light scoring 40 both weigh 10, so another light
      // scoring 12 beats them.
      const F32 weight = light->isDirectional() ? F32(light->score) / 6.0f
                                                : (light->isStatic() ? F32(light->score) * 0.25f : F32(light->score));
      // The old leader moves down to second place before it is replaced. The comparisons are
      // strict, so on equal weights the earlier light keeps its place.
      if (!best[0] || weight > weights[0])
      {
         best[1] = best[0];
         weights[1] = weights[0];
         best[0] = light;
         weights[0] = weight;
      }
      else if (!best[1] || weight > weights[1])
      {
         best[1] = light;
         weights[1] = weight;
      }
   }
   Point3F directions[2] = {StraightDown, StraightDown};
   for (U32 i = 0; i < 2; i++)
   {
      if (!best[i])
         continue;
      // Indoors a vector light counts as shining straight down, whatever its own direction; the
      // same fallback serves an object that sits exactly at a light.
      if (best[i]->isDirectional())
         directions[i] = outdoors ? best[i]->direction : StraightDown;
      else if (!awayFromLight(*best[i], position, directions[i]))
         directions[i] = StraightDown;
   }
   if (!best[0])
      return StraightDown;
   if (!best[1])
      return directions[0];
   const F32 sum = weights[0] + weights[1];
   // Two lights of no weight blend evenly.
   const F32 u = sum > 0.0f ? weights[0] / sum : 0.5f;
   // Weights 12 and 10 give u = 12 / 22, about 0.55. The sum isn't of unit length; smoothDirection
   // normalises after its step.
   return directions[0] * u + directions[1] * (1.0f - u);
}

void qfObjectShadows::render(SceneObject* object, TSShapeInstance* instance, F32 distance, F32 fog, F32 genericLevel,
                             F32 noShadowLevel, S32 node, bool canMove, bool canAnimate)
{
   const F32 detailLevel = Shadow::getGlobalShadowDetailLevel();
   // Both level comparisons are strict: at detail level 0.5 a no-shadow level of 0.5 still draws,
   // while 0.6 does not.
   if (!LightManager::useDynamicShadows() || !object || !instance || !instance->getShape() ||
       noShadowLevel > detailLevel || instance->getShape()->smallestVisibleDL < 0)
      return;
   // An owner dropped by the purge joins again here the next time it gets this far.
   if (!mInOwnerList)
   {
      smOwners.push_back(this);
      mInOwnerList = true;
   }
   const U32 now = getTickCount();
   mLastRenderTick = now;
   const TSShape& shape = *instance->getShape();
   const bool generic = genericLevel > detailLevel;
   const bool multiple = LightManager::useMultipleDynamicShadows();

   Vector<LightRecord*> lights;
   if (gClientSceneGraph)
      gClientSceneGraph->getLightManager().getBestLights(lights);
   // The vector light's strength depends on how many shadows were drawn before it, so it has to
   // come last. The loop stops short of the final entry, which is already in place.
   for (U32 i = 0; i + 1 < lights.size(); i++)
      if (lights[i]->isDirectional())
      {
         std::swap(lights[i], lights.last());
         break;
      }

   Point3F centre = (shape.bounds.min + shape.bounds.max) * 0.5f;
   if (generic)
      centre *= 0.5f;
   if (node >= 0 && U32(node) < shape.nodes.size() && U32(node) < instance->mNodeTransforms.size())
   {
      // This is the node's shift from its default pose in shape space, so it must be added before
      // the scale and the world transform. Height is left out, so the centre follows the node only
      // sideways.
      const Point3F moved = instance->mNodeTransforms[U32(node)].getPosition() - shape.defaultTranslations[U32(node)];
      centre.x += moved.x;
      centre.y += moved.y;
   }
   const Point3F& scale = object->getScale();
   centre.convolve(scale);
   // From here on the centre is a world position.
   object->getRenderTransform().mulP(centre);
   const F32 radiusParameter = shape.radius * 10.0f;
   const Point3F position = object->getRenderPosition();
   const bool outdoors = isOutdoors(*object);
   const bool staticObject = (object->getType() & LightManager::OccluderMask) != 0;
   const bool wheeled = dynamic_cast<WheeledVehicle*>(object) != nullptr;

   U32 drawn = 0;
   for (LightRecord* light : lights)
   {
      // With multiple shadows off, only a vector light can own the single shadow; the other lights
      // still influence it through blendedDirection.
      if (!light->castsShadows || !(multiple || light->isDirectional()))
         continue;
      // Static objects have the sun and the static lights in their light maps.
      if (staticObject && (light->type == LightRecord::Vector || light->isStatic()))
         continue;
      Shadow& shadow = shadowFor(light);
      shadow.mSimple = generic;
      shadow.mCannotMove = !canMove;
      shadow.mCannotAnimate = !canAnimate;

      Point3F direction;
      F32 strength = 3.0f;
      if (multiple && !light->isDirectional())
      {
         if (!awayFromLight(*light, position, direction))
            continue;
         // The model is shared between lights that name it, so it is bound, asked and released
         // within this block, before the next light can bind it.
         qfLightingModel* model = qfLightingModelManager::getModel(light->lightingModelName);
         model->setLight(light);
         strength = model->getIntensity(light, position);
         model->reset();
      }
      else
      {
         // gClientSceneGraph needs no test here: the list is filled only when it exists, and with
         // an empty list this loop body never runs.
         const Point3F target =
            multiple ? (outdoors ? gClientSceneGraph->getLightManager().getSpecialLight(0)->direction : StraightDown)
                     : blendedDirection(lights, position, outdoors);
         smoothDirection(shadow, target, now);
         direction = shadow.mCachedLightDirection;
         // The more shadows already drawn, the fainter this one. After eight, strength is 3 / 9; a
         // white light then ends at 0.33 * 1.5 = 0.5.
         if (multiple && drawn > 0)
            strength = 3.0f / F32(drawn + 1);
      }
      // The brightest channel stands for the light's brightness, so a pure red light casts as
      // strongly as a white one with the same red.
      strength *= light->colourFromEmitter
                     ? 0.5f
                     : getMax(light->colour.red, getMax(light->colour.green, light->colour.blue));
      strength = mClampF(strength * 1.5f, 0.0f, 1.0f);
      // An attenuation of 0.1 at brightness 0.8 gives 0.12 and is drawn; 0.05 gives 0.06 and is
      // skipped. A skipped light doesn't count in drawn, nor does it end the loop in single-shadow
      // mode.
      if (!(strength > StrengthCut))
         continue;

      // The strength is one value shared by all Shadows, so it has to be set afresh for each light
      // before its shadow is drawn.
      Shadow::setShadowStrength(strength);
      drawn++;
      // A wheeled vehicle's shadow sits back along each light; each light moves its own copy.
      const Point3F lightCentre = wheeled ? centre - direction : centre;
      shadow.computeRadius(instance, scale);
      if (shadow.prepare(lightCentre, direction, radiusParameter, scale, distance, fog, instance))
      {
         // While the bitmap is not stale the casters aren't rendered again and the earlier picture
         // is projected as it is.
         if (shadow.mBitmapStale)
            renderCasters(shadow, *object, instance, lightCentre, distance);
         shadow.render();
         // Stamped only for a shadow that prepare accepted, so one that is refused again and again
         // ages until the purge frees it.
         shadow.mLastUsed = mLastRenderTick;
      }
      // Reached only by a light that passed the strength test, so a weak vector light gives way to
      // the next one.
      if (!multiple)
         break;
   }
}

void qfObjectShadows::renderCasters(Shadow& shadow, SceneObject& object, TSShapeInstance* instance,
                                    const Point3F& centre, F32 distance) const
{
   const Point3F& scale = object.getScale();
   const F32 largest = getMax(scale.x, getMax(scale.y, scale.z));
   shadow.clearBitBuffer();
   // Detail is chosen separately for each caster, but all share the object's centre and scale so
   // that they line up in one bitmap.
   const auto cast = [&](TSShapeInstance* caster, const MatrixF& transform) {
      shadow.selectShapeDetail(caster, distance, largest);
      shadow.renderToBitmap(caster, transform, centre, scale);
   };
   cast(instance, object.getRenderTransform());
   if (ShapeBase* shape = dynamic_cast<ShapeBase*>(&object))
   {
      for (U32 slot = 0; slot < U32(ShapeBase::MaxMountedImages); slot++)
         if (TSShapeInstance* image = shape->getImageSlot(slot).shapeInstance)
         {
            MatrixF transform;
            shape->getRenderImageTransform(slot, &transform);
            cast(image, transform);
         }
      if (shape->getMountedObjectCount() > 0)
         if (ShapeBase* mounted = shape->getMountedObject(0))
            if (mounted->getShapeInstance())
               cast(mounted->getShapeInstance(), mounted->getRenderTransform());
      if (WheeledVehicle* vehicle = dynamic_cast<WheeledVehicle*>(shape))
         for (S32 i = 0; i < vehicle->getWheelCount(); i++)
         {
            const WheeledVehicleWheel& wheel = vehicle->getWheel(i);
            // A wheel without a shape, spring or hub is left out of the shadow.
            if (!wheel.shapeInstance || !wheel.spring || !wheel.hub)
               continue;
            MatrixF transform;
            // The tire transform is relative to the vehicle, so the vehicle's render transform
            // goes on the left to bring it into the world.
            transform.mul(vehicle->getRenderTransform(), vehicle->getTireTransform(i));
            cast(wheel.shapeInstance, transform);
         }
   }
   // Comes after the last caster, so that the uploaded picture holds the shape and all it carries.
   shadow.uploadBitmap();
}

void qfObjectShadows::freeShadows(bool onlyStale, U32 now)
{
   for (auto it = mShadows.begin(); it != mShadows.end();)
   {
      Shadow* shadow = it->second;
      // A stamp from the future (the clock went back) counts as never used.
      if (shadow && S32(now - shadow->mLastUsed) < 0)
         shadow->mLastUsed = 0;
      // A shadow last used at tick 10000 is kept at 15999 and freed at 16000. A null entry fails
      // this test and is simply erased.
      if (shadow && onlyStale && S32(now - shadow->mLastUsed) < StaleAfter)
      {
         ++it;
         continue;
      }
      delete shadow;
      it = mShadows.erase(it);
   }
}

void qfObjectShadows::leaveOwnerList()
{
   if (!mInOwnerList)
      return;
   for (U32 i = 0; i < smOwners.size(); i++)
      if (smOwners[i] == this)
      {
         // Filling the gap with the last owner avoids shifting the list, at the cost of its order,
         // which nothing here relies on.
         smOwners[i] = smOwners.last();
         smOwners.pop_back();
         break;
      }
   mInOwnerList = false;
}

void qfObjectShadows::purgeStaleShadows()
{
   const U32 now = getTickCount();
   const S32 sinceLast = S32(now - smLastPurge);
   // When the clock has gone back, timing restarts from the present tick and nothing is freed in
   // this call.
   if (sinceLast < 0)
   {
      smLastPurge = now;
      return;
   }
   if (sinceLast < PurgeInterval)
      return;
   smLastPurge = now;
   // An owner that leaves takes the last one's place, which is looked at in its turn.
   for (U32 i = 0; i < smOwners.size();)
   {
      qfObjectShadows* owner = smOwners[i];
      if (S32(now - owner->mLastRenderTick) < 0)
         owner->mLastRenderTick = 0;
      if (S32(now - owner->mLastRenderTick) < StaleAfter)
      {
         // Advances only in this branch; leaveOwnerList puts another owner at the same index,
         // which must not be skipped.
         owner->freeShadows(true, now);
         i++;
      }
      else
      {
         owner->freeShadows(false, now);
         owner->leaveOwnerList();
      }
   }
}
