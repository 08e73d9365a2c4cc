// LightManager: the candidates, the scoring of each light against an object or a box, the
// selection of the best ones, and the occlusion cache of static lights.
#include "lightingSystem/lightManager.h"

#include "lightingSystem/qfHashMap.h"
#include "lightingSystem/qfLightingModel.h"
#include "math/mMathFn.h"
#include "sim/container.h"
#include "sim/sceneObject.h"
#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace
{
/// Below this (before weighting) a light adds nothing visible: it scores 0.
const F32 ScoreCut = 0.0039215f;
/// A box corner this far behind a cone's plane is out of its reach.
const F32 BehindPlane = -0.005f;

/// One (object, static light) pair: its visibility and the stamps it was found for.
struct OcclusionKey
{
   U32 objectId;
   std::uintptr_t light;
   bool operator<(const OcclusionKey& other) const
   {
      return objectId != other.objectId ? objectId < other.objectId : light < other.light;
   }
};
struct OcclusionEntry
{
   bool valid;
   S32 objectStamp;
   S32 lightStamp;
   F32 visibility;
};

qfHashMap<OcclusionKey, OcclusionEntry>& occlusionCache()
{
   static qfHashMap<OcclusionKey, OcclusionEntry> sCache;
   return sCache;
}

/// An F32 score as an integer: NaN 0, beyond the range its end (the strongest light is never
/// dropped by wrapping).
S32 saturatedScore(F32 value)
{
   if (std::isnan(value))
      return 0;
   if (value >= 2147483648.0f)
      return INT_MAX;
   if (value <= -2147483648.0f)
      return INT_MIN;
   return S32(value);
}

bool allCornersBehind(const PlaneF& plane, const Box3F& box)
{
   for (U32 corner = 0; corner < 8; corner++)
   {
      const Point3F p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                      (corner & 4) ? box.max.z : box.min.z);
      if (plane.distToPlane(p) > BehindPlane)
         return false;
   }
   return true;
}
} // namespace

const Vector<LightRecord*>& LightManager::uniqueRegistered()
{
   if (mUniqueValid)
      return mUniqueRegistered;
   mUniqueRegistered.clear();
   std::unordered_set<const LightRecord*> seen;
   for (LightRecord* light : mRegisteredLights)
      if (seen.insert(light).second)
         mUniqueRegistered.push_back(light);
   mUniqueValid = true;
   return mUniqueRegistered;
}

void LightManager::getAllLights(Vector<LightRecord*>& out)
{
   out = uniqueRegistered();
   for (LightRecord* local : mLocalLights)
   {
      bool repeated = false;
      for (U32 i = 0; i < out.size() && !repeated; i++)
         repeated = out[i] == local;
      if (!repeated)
         out.push_back(local);
   }
}

U32 LightManager::selectBestLights(SceneObject* object, const Box3F& box, U32 maxCount, bool boxMode)
{
   getAllLights(mBestLights);
   const Point3F centre = box.getCenter();
   const F32 radius = (box.max - centre).len();
   // The best maxCount lights above 0, best first and equal scores in candidate order: what a
   // stable sort then a cut would keep, chosen in place by inserting each candidate into the
   // kept prefix (which never grows past the candidate being read).
   U32 kept = 0;
   for (U32 i = 0; i < mBestLights.size(); i++)
   {
      LightRecord* light = mBestLights[i];
      const S32 score = scoreLight(light, object, box, centre, radius, boxMode);
      if (score <= 0)
         continue;
      U32 at = kept;
      while (at > 0 && mBestLights[at - 1]->score < score)
         at--;
      if (at >= maxCount)
         continue;
      const U32 end = kept < maxCount ? kept++ : kept - 1;
      for (U32 j = end; j > at; j--)
         mBestLights[j] = mBestLights[j - 1];
      mBestLights[at] = light;
   }
   mBestLights.setSize(kept);
   return kept;
}

S32 LightManager::scoreLight(LightRecord* light, SceneObject* object, const Box3F& box, const Point3F& sphereCentre,
                             F32 sphereRadius, bool boxMode)
{
   if (smTargetIsObject && light->diffuseRestrictZone)
   {
      const bool reaches = (smTargetZones[0] >= 0 && light->canAffectZone(smTargetZones[0])) ||
                           (smTargetZones[1] >= 0 && light->canAffectZone(smTargetZones[1]));
      if (!reaches)
         return light->score = 0;
   }
   light->visibility = 1.0f;
   F32 weight = 1.0f;
   F32 colourWeight = 1.0f;
   F32 intensity;
   qfLightingModel* model = qfLightingModelManager::getModel(light->lightingModelName);
   if (boxMode)
   {
      model->setLight(light);
      const F32 reach = sphereRadius + model->getRadius(true, false);
      model->reset();
      intensity = reach <= 0.0f ? 0.0f
                                : mClampF(1.0f - (sphereCentre - light->position).len() / reach, 0.0f, 1.0f);
   }
   else
   {
      if (light->isCone() && allCornersBehind(light->spotPlane, box))
         return light->score = 0;
      if (light->isDirectional())
      {
         const ColorF& c = light->colour;
         const ColorF& a = light->ambient;
         colourWeight = 0.346f * (c.red + a.red) + 0.588f * (c.green + a.green) + 0.07f * (c.blue + a.blue);
         intensity = 1.0f;
         weight = 6.0f;
      }
      else
      {
         colourWeight = light->colourFromEmitter
                           ? 0.5f
                           : 0.3333f * (light->colour.red + light->colour.green + light->colour.blue);
         model->setLight(light);
         intensity = model->getIntensity(light, sphereCentre);
         model->reset();
         weight = light->linkedToObject ? 6.0f : (light->isStatic() ? 4.0f : 1.0f);
      }
      if (light->isStatic() && light->castsShadows && intensity > 0.0f && smPrefs.occlusionQuality < 3 && object &&
          object->usesLightingOcclusion())
      {
         const F32 visibility = occlusionVisibility(*light, *object, box, sphereCentre);
         intensity *= visibility;
         light->visibility = visibility;
      }
   }
   F32 score = colourWeight * intensity;
   if (score < ScoreCut)
      score = 0.0f;
   return light->score = saturatedScore(weight * score * 1024.0f);
}

F32 LightManager::occlusionVisibility(const LightRecord& light, SceneObject& object, const Box3F& box,
                                      const Point3F& centre)
{
   OcclusionEntry& entry =
      occlusionCache().findOrInsert({object.getId(), reinterpret_cast<std::uintptr_t>(&light)});
   if (entry.valid && entry.objectStamp == object.getTransformChangeCount() && entry.lightStamp == light.changeStamp)
      return entry.visibility;

   entry.valid = true;
   entry.objectStamp = object.getTransformChangeCount();
   entry.lightStamp = light.changeStamp;
   const S32 quality = smPrefs.occlusionQuality;
   const U32 samples = quality <= 1 ? 7 : 1;
   U32 hits = 0;
   U32 tests = 0;
   // The rays must not stop at the object itself.
   object.disableCollision();
   for (U32 k = 0; k < samples; k++)
   {
      Point3F p = centre;
      // Samples after the centre move onto each face of the box in turn: +x, -x, +y, -y, +z, -z.
      if (k > 0)
      {
         const U32 axis = (k - 1) / 2;
         p[axis] = (k - 1) % 2 == 0 ? box.max[axis] : box.min[axis];
      }
      // Beyond the centre as seen from the light: the far side of the object.
      if (quality != 0 && mDot(p - centre, centre - light.position) > 0.0f)
         continue;
      tests++;
      RayInfo info;
      if (gClientContainer.castRay(light.position, p, OccluderMask, &info))
         hits++;
   }
   object.enableCollision();
   entry.visibility = tests ? 1.0f - F32(hits) / F32(tests) : 1.0f;
   return entry.visibility;
}

void LightManager::forgetObject(U32 objectId)
{
   occlusionCache().eraseRange({objectId, 0}, {objectId, UINTPTR_MAX});
   occlusionCache().erase({objectId, UINTPTR_MAX});
}

U32 LightManager::getOcclusionEntryCount()
{
   return U32(occlusionCache().size());
}
