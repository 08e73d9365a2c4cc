// LightManager: the preferences, the frame's registration, an object's base light and linked
// lights, the binding to GL and its reset, and the texture units' combining.
#include "lightingSystem/lightManager.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "game/gameConnection.h"
#include "interior/interiorInstance.h"
#include "lightingSystem/qfLightObject.h"
#include "lightingSystem/qfLightingModel.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netConnection.h"
#include "sim/sceneObject.h"
#include "ts/tsMeshRender.h"

// Turns the frame's registered light records into GL light state for one object at a time. A
// set-up first undoes the previous one, then aims the target, has the candidates scored against a
// box and keeps the winners; for shapes it also composes a base light, adds linked lights and
// binds the result through the lighting models. registerLights has to run earlier in the frame,
// since the sun's slot and the registered candidates come from it. The lists belong to one
// manager, but the target, base light and adaptive colour are statics, so a set-up through one
// manager replaces what another left there.
LightManager::Prefs LightManager::smPrefs;
LightManager::RelightFilter LightManager::smRelightFilter;
// The local and best lists hold this record's address, so its contents are good only until the
// next object's base light is composed.
LightRecord LightManager::smBaseLight;
bool LightManager::smTargetIsObject = false;
// -2 marks an empty entry. It differs from the -1 that a record's own zones start with, so an
// empty target entry never matches a light with no zones set.
S32 LightManager::smTargetZones[2] = {-2, -2};
bool LightManager::smObjectReceiveSunLight = false;
bool LightManager::smObjectAdaptiveSelfIllumination = false;
bool LightManager::smObjectCustomAmbient = false;
bool LightManager::smObjectCustomAmbientSelfIllumination = false;
bool LightManager::smAdaptiveActive = false;
ColorF LightManager::smAdaptiveColour = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
ColorF LightManager::smColourScale = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
bool LightManager::smBloomPassActive = false;

namespace
{
bool multitextureUsable()
{
   return gGLCaps.multitexture && !gGLCaps.disableARBMultitexture;
}

bool combineUsable()
{
   return multitextureUsable() && gGLCaps.textureEnvCombine && !gGLCaps.disableEXTTexEnvCombine;
}

ColorF scaled(const ColorF& colour, F32 k)
{
   return ColorF(colour.red * k, colour.green * k, colour.blue * k, colour.alpha * k);
}

ColorF clampedSum(const ColorF& a, const ColorF& b)
{
   ColorF sum(a.red + b.red, a.green + b.green, a.blue + b.blue, a.alpha + b.alpha);
   sum.clamp();
   return sum;
}

/// Whether one of the object's zones is the outdoors (zone 0).
bool isOutdoors(const SceneObject& object)
{
   // One reference to zone 0 is enough, so an object standing in a doorway counts as outdoors. An
   // object with no zone references does not.
   for (const SceneZoneRef* ref = object.getZoneRefs(); ref; ref = ref->nextOfObject)
      if (ref->zone == 0)
         return true;
   return false;
}
} // namespace

LightManager::LightManager()
{
   initPrefs();
}

void LightManager::initPrefs()
{
   // Binding again keeps the values: they live in the statics, set once for the program.
   Con::addVariable("$pref::LightManager::qfDynamicParticleSystemLighting", TypeBool,
                    &smPrefs.dynamicParticleLighting);
   Con::addVariable("$pref::LightManager::qfBlendedTerrainDynamicLighting", TypeBool,
                    &smPrefs.blendedTerrainLighting);
   Con::addVariable("$pref::LightManager::qfMaxBestLights", TypeS32, &smPrefs.maxBestLights);
   Con::addVariable("$pref::LightManager::qfLightingProfileQuality", TypeS32, &smPrefs.lightingProfileQuality);
   Con::addVariable("$pref::LightManager::qfLightingProfileAllowShadows", TypeBool,
                    &smPrefs.lightingProfileAllowShadows);
   Con::addVariable("$pref::LightManager::qfUseDynamicShadows", TypeBool, &smPrefs.useDynamicShadows);
   Con::addVariable("$pref::LightManager::qfDynamicLightingOcclusionQuality", TypeS32, &smPrefs.occlusionQuality);
   Con::addVariable("$pref::LightManager::qfDynamicShadowQuality", TypeS32, &smPrefs.dynamicShadowQuality);
   Con::addVariable("$pref::LightManager::qfMultipleDynamicShadows", TypeBool, &smPrefs.multipleDynamicShadows);
   Con::addVariable("$LightManager::qfInGUIEditor", TypeBool, &smPrefs.inGUIEditor);
   Con::addVariable("$pref::Interior::qfDetailMaps", TypeBool, &smPrefs.detailMaps);
   // The relight filter of the scene lighting pass.
   Con::addVariable("SceneLighting::qfFilterRelight", TypeBool, &smRelightFilter.filterRelight);
   Con::addVariable("SceneLighting::qfFilterRelightVisible", TypeBool, &smRelightFilter.visible);
   Con::addVariable("SceneLighting::qfFilterRelightByDistance", TypeBool, &smRelightFilter.byDistance);
   Con::addVariable("SceneLighting::qfFilterRelightByDistanceRadius", TypeF32, &smRelightFilter.radius);
   // The copies of the lit object's options start cleared.
   smObjectReceiveSunLight = smObjectAdaptiveSelfIllumination = false;
   smObjectCustomAmbient = smObjectCustomAmbientSelfIllumination = false;
}

// ---- Registration ----------------------------------------------------------------------------------

void LightManager::registerLights(bool lightingScene)
{
   // Emptied before the set is looked up, so that without a set no pointers from the previous
   // frame remain.
   mRegisteredLights.clear();
   mUniqueValid = false;
   mLocalLights.clear();
   mSpecialLight = nullptr;
   SimSet* lightSet = Sim::getLightSet();
   if (!lightSet)
      return;
   // By index: a member's lights never change the set, but a shrinking set must not be overrun.
   for (U32 i = 0; i < lightSet->size(); i++)
      lightSet->at(i)->registerLights(this, lightingScene);
}

void LightManager::addLight(LightRecord* light)
{
   if (!light)
      return;
   mRegisteredLights.push_back(light);
   // The list without repeats is now stale and has to be rebuilt before its next use.
   mUniqueValid = false;
}

void LightManager::setSpecialLight(U32 index, LightRecord* light)
{
   if (index == 0)
      mSpecialLight = light;
}

LightRecord* LightManager::getSpecialLight(U32 index)
{
   // One default record for the whole program: a black vector light.
   static LightRecord sDefault;
   // Never null, so callers may dereference it unchecked. The fallback record is shared by every
   // manager, so writing through this pointer would change it for all of them.
   return index == 0 && mSpecialLight ? mSpecialLight : &sDefault;
}

// ---- One object's lights -----------------------------------------------------------------------------

void LightManager::setupObjectLights(SceneObject* object, bool forceOutdoor)
{
   // Done before the null test: a null object still leaves the lists empty and GL lighting off.
   resetGLLights();
   if (!object)
      return;
   const bool outdoors = forceOutdoor || isOutdoors(*object);
   // Copied into statics because noteInstalledDirectionalLight, called while lights are being
   // bound, is given colours but no object to ask.
   smObjectReceiveSunLight = object->receivesSunLight();
   smObjectAdaptiveSelfIllumination = object->usesAdaptiveSelfIllumination();
   smObjectCustomAmbient = object->usesCustomAmbientLighting();
   smObjectCustomAmbientSelfIllumination = object->hasCustomAmbientSelfIllumination();

   // The starting value, kept when the object uses custom ambient or gets no base light. A custom
   // ambient of (0.6, 0.4, 0.2) gives (0.3, 0.2, 0.1).
   ColorF selfIllumination = scaled(object->getCustomAmbientLighting(), 0.5f);
   if (composeBaseLight(*object, outdoors, selfIllumination))
      mLocalLights.push_back(&smBaseLight);
   addLinkedLights(*object);

   // Set before installGLLights, because binding a vector or ambient light may replace this
   // colour; setting it afterwards would undo that.
   smAdaptiveActive = smObjectAdaptiveSelfIllumination;
   if (smAdaptiveActive)
      smAdaptiveColour = selfIllumination;
   setLightingTarget(true, object);
   // A negative preference becomes 0 here. Cast directly, -1 would turn into 4294967295 and lift
   // the limit altogether.
   selectBestLights(object, object->getWorldBox(), U32(getMax(smPrefs.maxBestLights, 0)), false);
   installGLLights();
   TSMeshRender::setSelfIlluminationColour(smAdaptiveActive ? &smAdaptiveColour : nullptr);
}

bool LightManager::composeBaseLight(SceneObject& object, bool outdoors, ColorF& selfIllumination)
{
   const LightRecord& sun = *getSpecialLight(0);
   ColorF ground;
   // On false the record still holds the previous object's values, so the caller must not add it
   // to the local list.
   if (!object.getLightingAmbientColor(&ground))
      return false;

   LightRecord& base = smBaseLight;
   // Starts from a fresh record so that no score, flag or zone from the previous object carries
   // over.
   base = LightRecord();
   base.type = LightRecord::Ambient;
   // Straight down. This direction stays in use for a sunlit object indoors, where the sun's own
   // direction is not taken.
   base.direction.set(0.0f, 0.0f, -1.0f);
   base.colour.set(0.0f, 0.0f, 0.0f, 0.0f);
   base.ambient.set(0.0f, 0.0f, 0.0f, 0.0f);
   base.radius = 0.0f;
   base.spotAngle = 0.0f;
   base.zones[0] = base.zones[1] = 0;
   base.useNormals = false;
   base.visibility = 0.0f;
   base.castsShadows = sun.castsShadows;

   const ColorF halfCustom = scaled(object.getCustomAmbientLighting(), 0.5f);
   // The first matching case wins: ground light, then custom ambient that is not
   // self-illumination, then sunlight, then plain light-map light. An object matching none keeps a
   // black ambient base light.
   if (object.lightsFromGround())
   {
      if (outdoors)
      {
         base.type = LightRecord::Vector;
         base.direction = sun.direction;
      }
      // Half as diffuse and half as ambient, so the two add up to the ground colour again: 0.8
      // becomes 0.4 and 0.4.
      base.colour = base.ambient = scaled(ground, 0.5f);
   }
   else if (object.usesCustomAmbientLighting() && !object.hasCustomAmbientSelfIllumination())
      base.colour = base.ambient = halfCustom;
   else if (object.receivesSunLight())
   {
      base.type = LightRecord::Vector;
      if (outdoors)
         base.direction = sun.direction;
      // With light-map lighting the diffuse part follows the ground under the object, so a ground
      // value of 0.5 gives 0.4, while the ambient part stays the sun's.
      base.colour = object.receivesLMLighting() ? scaled(ground, 0.8f) : sun.colour;
      base.ambient = sun.ambient;
   }
   else if (object.receivesLMLighting())
      base.colour = base.ambient = scaled(ground, 0.5f);

   // Taken before the highlight below is added, so this colour does not include it.
   if (!object.usesCustomAmbientLighting())
      selfIllumination = clampedSum(base.colour, base.ambient);

   // Brightens a selected or pointed-at object through its ambient part: 0.3 becomes 0.55.
   if (object.isSelected() || object.isUnderCursor())
      base.ambient = clampedSum(base.ambient, ColorF(0.25f, 0.25f, 0.25f, 1.0f));
   // Far back along the light's path: a direction of (0, 0, -1) puts it at (0, 0, 10000).
   base.position = base.direction * -10000.0f;
   return true;
}

void LightManager::addLinkedLights(SceneObject& object)
{
   const Vector<S32>& indices = object.getLightGhostIndices();
   NetConnection* connection = GameConnection::getServerConnection();
   if (indices.empty() || !connection)
      return;
   for (S32 index : indices)
   {
      // The cast gives null both for an index that resolves to nothing and for a ghost of another
      // class; such entries are skipped.
      qfLightObject* light = dynamic_cast<qfLightObject*>(connection->resolveGhost(index));
      if (!light || !light->isEnabled())
         continue;
      const qfLightObjectData* data = light->getLightObjectData();
      if (!data || !data->staticLight || !data->lightOn)
         continue;
      // This is the light object's own record, not a copy, so the flag set here outlives this call
      // until resetGLLights clears it.
      LightRecord& record = light->getLightRecord();
      record.linkedToObject = true;
      mLocalLights.push_back(&record);
   }
}

void LightManager::setLightingTarget(bool enable, SceneObject* object)
{
   // Cleared first, so a disabled call, a null object or an interior all end with no target.
   smTargetIsObject = false;
   smTargetZones[0] = smTargetZones[1] = -2;
   if (!enable || !object || dynamic_cast<InteriorInstance*>(object))
      return;
   smTargetIsObject = true;
   // Only the first two references count: zones 3, 5 and 7 give {3, 5}, and a single zone 4 gives
   // {4, -2}.
   U32 found = 0;
   for (const SceneZoneRef* ref = object->getZoneRefs(); ref && found < 2; ref = ref->nextOfObject)
      smTargetZones[found++] = ref->zone;
}

void LightManager::setupTerrainLights(SceneObject* terrain, const Point3F& centre, F32 radius, U32 maxCount)
{
   resetGLLights();
   setLightingTarget(true, terrain);
   // A centre of (10, 20, 30) and a radius of 5 give the box from (5, 15, 25) to (15, 25, 35).
   const Point3F reach(radius, radius, radius);
   selectBestLights(terrain, Box3F(centre - reach, centre + reach), maxCount, true);
}

U32 LightManager::setupBoxLights(SceneObject* object, const Box3F& box, U32 maxCount)
{
   resetGLLights();
   setLightingTarget(true, object);
   return selectBestLights(object, box, maxCount, true);
}

void LightManager::removeLightsByKind(bool keepStatic, bool keepDynamic)
{
   // The index moves on only past a kept light, because a removal brings an untested one into the
   // same place. Removing B from A, B, C, D leaves A, D, C, so the list may no longer be in score
   // order afterwards.
   for (U32 i = 0; i < mBestLights.size();)
   {
      const bool keep = mBestLights[i]->isStatic() ? keepStatic : keepDynamic;
      if (keep)
      {
         i++;
         continue;
      }
      mBestLights[i] = mBestLights.last();
      mBestLights.pop_back();
   }
}

// ---- GL ------------------------------------------------------------------------------------------------

void LightManager::installGLLights()
{
   // The best list may be longer than GL allows: of ten lights, the first eight are bound and the
   // last two are left out.
   const U32 count = getMin(mBestLights.size(), U32(MaxGLLights));
   glEnable(GL_LIGHTING);
   // GL's default scene ambient is not black. Zeroing it leaves the bound lights as the only
   // source of ambient light.
   const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
   glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
   for (U32 i = 0; i < count; i++)
   {
      LightRecord* light = mBestLights[i];
      // Several lights may share one model, so each light is set, installed and reset before the
      // next one asks for its model.
      qfLightingModel* model = qfLightingModelManager::getModel(light->lightingModelName);
      model->setLight(light);
      glEnable(GL_LIGHT0 + i);
      model->installGLLight(GL_LIGHT0 + i);
      model->reset();
   }
}

void LightManager::noteInstalledDirectionalLight(S32 type, const F32* glDiffuse, const F32* glAmbient)
{
   // With custom ambient the colour chosen in setupObjectLights has to stand.
   if (smObjectCustomAmbient)
      return;
   const F32* colour = type == LightRecord::Vector ? glDiffuse : glAmbient;
   // Each call overwrites the last, so with several directional lights the one bound last decides
   // the colour.
   smAdaptiveColour.set(colour[0], colour[1], colour[2], 1.0f);
}

void LightManager::resetGLLights()
{
   setLightingTarget(false, nullptr);
   // A light is linked only to the object it was set up with.
   for (LightRecord* light : mLocalLights)
      light->linkedToObject = false;
   // Must follow the loop above: once the list is empty, the linked records can no longer be found
   // to clear their flags.
   mLocalLights.clear();
   mBestLights.clear();
   const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
   const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
   glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
   glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
   // All eight are switched off, whatever the last count was; otherwise an object with three
   // lights could inherit five from the one before. The index is signed so that the loop can end
   // below 0.
   for (S32 i = MaxGLLights - 1; i >= 0; i--)
      glDisable(GL_LIGHT0 + U32(i));
   glDisable(GL_LIGHTING);
   TSMeshRender::setSelfIlluminationColour(nullptr);
}

void LightManager::resetLightingState()
{
   resetGLLights();
   smColourScale.set(1.0f, 1.0f, 1.0f, 1.0f);
}

// ---- Texture units -------------------------------------------------------------------------------------

bool LightManager::useBlendedTerrainLighting()
{
   return smPrefs.blendedTerrainLighting && multitextureUsable() && gGLCaps.textureUnits > 2;
}

bool LightManager::useDetailMaps()
{
   // Detail maps need at least four texture units, while blended terrain lighting needs three.
   return smPrefs.detailMaps && multitextureUsable() && gGLCaps.textureUnits >= 4;
}

void LightManager::setupTextureCombine()
{
   if (!combineUsable())
      return;
   // Affects only the active texture unit. A texture value of 0.5 over a previous 0.8 gives 0.4,
   // which the scale of 2 raises to 0.8; during the bloom pass it stays 0.4.
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
   // Alpha is multiplied in the same way, but the colour scale set below does not apply to it.
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PREVIOUS);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
   // The bloom pass takes over the overbright doubling while it runs.
   glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, smBloomPassActive ? 1 : 2);
}

void LightManager::resetTextureCombine()
{
   if (!combineUsable())
      return;
   // The scale is kept in the unit's state even when the mode changes, so it is put back to 1 for
   // whoever next uses combining there.
   glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 1);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}
