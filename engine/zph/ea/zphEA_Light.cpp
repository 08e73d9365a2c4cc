// The light, multi-light, VHN light and volume light adapters.
#include "zph/ea/zphEA_Light.h"

#include "core/stringTable.h"
#include "zph/ea/zphEA_ParticleEmitter.h"
#include "zph/zphConstraintMgr.h"

// Each adapter creates its light, gives it its datablock, registers it and only then asks for
// delete notification; the volume light does this in ea_update(), the others in ea_start().
// Updates push transform and fade into the light, and scope changes switch it on or off. The light
// pointers are raw, so onDeleteNotify() clears them when a light is deleted from elsewhere, while
// deleteLight() handles the adapter's own deletes. After either, the pointer is null and the other
// methods skip that light.
IMPLEMENT_CONOBJECT(zphEA_Light);
IMPLEMENT_CONOBJECT(zphEA_MultiLight);
IMPLEMENT_CONOBJECT(zphEA_VHNLight);
IMPLEMENT_CONOBJECT(zphEA_VolumeLight);

namespace
{
/// A light object only this program has: never ghosted, and a client object from the start.
void makeLocal(NetObject* object)
{
   // Clears the two ghosting flags and sets IsGhost, leaving the other flags alone. The callers do
   // this before registering the object, so that it is registered as a client object.
   object->setNetFlags((object->getNetFlags() & ~U32(NetObject::ScopeAlways | NetObject::Ghostable)) |
                       NetObject::IsGhost);
}

/// Ties the light to the emitter of the particle emitter effect the name gives in the
/// performance; anything else, or nothing of that name, leaves it unattached.
void attachToEmitter(qfLightObject* light, const qfLightObjectData* data, zphChoreographer* choreographer)
{
   if (!choreographer || !data->emitterEffectName || !data->emitterEffectName[0])
      return;
   zphEffectWrapper* effect = choreographer->findNamedEffect(StringTable->insert(data->emitterEffectName));
   // This is tried once, right after the light is registered. If the named effect has no emitter
   // at that moment, the light stays unattached, as no update tries again.
   if (zphEA_ParticleEmitter* emitterEffect = dynamic_cast<zphEA_ParticleEmitter*>(effect))
      if (ParticleEmitter* emitter = emitterEffect->getEmitter())
         light->setParticleEmitter(emitter);
}

/// Deletes the object after withdrawing the adapter's notification.
template <class T> void deleteLight(zphEffectWrapper* adapter, T*& light)
{
   if (!light)
      return;
   // The caller's pointer is cleared and the notification withdrawn before the delete, so
   // onDeleteNotify() has nothing left to do for this light.
   T* object = light;
   light = nullptr;
   adapter->clearNotify(object);
   object->deleteObject();
}

/// A per-effect copy of a datablock with statements, of the class T, evaluated; the datablock
/// itself without statements.
template <class T> T* substituted(T* data, zphChoreographer* owner, S32 index)
{
   // The result is either the shared datablock or a new copy the caller must delete; the
   // multi-light destructor tells them apart with isTempClone().
   if (!data || data->getSubstitutionCount() == 0)
      return data;
   T* copy = new T(*data, true);
   data->performSubstitutions(copy, owner, index);
   return copy;
}
} // namespace

// ---- Light -------------------------------------------------------------------------------------

zphEA_Light::~zphEA_Light()
{
   release();
}

void zphEA_Light::release()
{
   deleteLight(this, mLight);
}

bool zphEA_Light::ea_start()
{
   if (!startData())
      return false;
   zphLight* light = new zphLight;
   light->setDataBlock(mData);
   if (!zphEA_RegisterOrReport(light, getClassName()))
      return false;
   // Assigned only after registration succeeded, so the other methods see either a registered
   // light or null.
   mLight = light;
   deleteNotify(light);
   return true;
}

bool zphEA_Light::ea_update(F32)
{
   if (!mLight)
      return true;
   mLight->setLiveColor(getUpdatedColor());
   if (isFadeChanging())
      mLight->setFade(getFade() * getUpdatedScale().x);
   mLight->setTransform(getUpdatedTransform());
   return true;
}

void zphEA_Light::ea_finish(bool)
{
   release();
}

void zphEA_Light::ea_set_scope_status(bool inScope)
{
   if (mLight)
      mLight->setEnabled(inScope);
}

ColorF zphEA_Light::getBaseColor()
{
   // Falls back to the parent's colour while no datablock is set.
   return mData ? mData->light.colour : Parent::getBaseColor();
}

void zphEA_Light::onDeleteNotify(SimObject* object)
{
   if (object == mLight)
      mLight = nullptr;
   Parent::onDeleteNotify(object);
}

// ---- Multi-light -------------------------------------------------------------------------------

zphEA_MultiLight::~zphEA_MultiLight()
{
   // The lights go before the datablock copies they were set up with. Shared datablocks fail the
   // isTempClone() test and are left alone.
   releaseLights();
   for (Entry& entry : mEntries)
      if (entry.data && entry.data->isTempClone())
         delete entry.data;
}

void zphEA_MultiLight::releaseLights()
{
   for (Entry& entry : mEntries)
   {
      // Only the light and the kind are reset. entry.data stays, so a substituted copy outlives
      // the finish and is deleted by the destructor.
      deleteLight(this, entry.light);
      entry.kind = Empty;
   }
}

bool zphEA_MultiLight::ea_start()
{
   if (!mData)
   {
      zphEA_ReportMissingData(getClassName());
      return false;
   }
   // First pass: settles each slot's kind and datablock without making a light. A slot that is
   // null or of another class matches neither cast and is left as it was.
   for (U32 i = 0; i < zphMultiLightData::MaxLights; i++)
   {
      Entry& entry = mEntries[i];
      GameBaseData* data = mData->lights[i];
      if (zphLightData* kit = dynamic_cast<zphLightData*>(data))
      {
         entry.kind = KitLight;
         entry.data = substituted(kit, mChoreographer, mGroupIndex);
      }
      else if (qfLightObjectData* object = dynamic_cast<qfLightObjectData*>(data))
      {
         entry.kind = ObjectLight;
         entry.data = substituted(object, mChoreographer, mGroupIndex);
      }
   }
   if (!startData())
      return false;
   for (Entry& entry : mEntries)
   {
      if (entry.kind == KitLight)
         entry.light = new zphLight;
      else if (entry.kind == ObjectLight)
      {
         entry.light = new qfLightObject;
         // Like the VHN light's: a light object registered as a server object on a client
         // would be ghosted or never lit.
         makeLocal(entry.light);
      }
      // The datablock is set before the registration pass below, so each light is complete when it
      // is registered.
      if (entry.light)
         entry.light->setDataBlock(entry.data);
   }
   for (U32 i = 0; i < zphMultiLightData::MaxLights; i++)
   {
      Entry& entry = mEntries[i];
      if (!entry.light)
         continue;
      // Each slot registers on its own: if light[2] fails, it is emptied and reported while slots
      // 0, 1 and 3 carry on, and the effect still starts.
      if (entry.light->registerObject())
      {
         deleteNotify(entry.light);
         continue;
      }
      // Deleted directly instead of through deleteLight(), since it was never registered and no
      // notification was asked for.
      delete entry.light;
      entry.light = nullptr;
      entry.kind = Empty;
      Con::errorf("zphEA_MultiLight::ea_start() -- light[%d] failed to register.", S32(i));
   }
   return true;
}

bool zphEA_MultiLight::ea_update(F32)
{
   // Only the x scale counts: a fade of 0.5 at x scale 2 gives 1.0. The value is passed on only
   // while the fade is changing.
   const F32 fade = getFade() * getUpdatedScale().x;
   for (Entry& entry : mEntries)
   {
      if (!entry.light)
         continue;
      if (isFadeChanging())
      {
         // entry.light is a plain GameBase pointer, so the kind decides which cast is valid. Kind
         // and light must therefore always change together.
         if (entry.kind == KitLight)
            static_cast<zphLight*>(entry.light)->setFade(fade);
         else
            static_cast<qfLightObject*>(entry.light)->setFadeFactor(fade);
      }
      entry.light->setTransform(getUpdatedTransform());
   }
   return true;
}

void zphEA_MultiLight::ea_finish(bool)
{
   releaseLights();
}

void zphEA_MultiLight::ea_set_scope_status(bool inScope)
{
   for (Entry& entry : mEntries)
   {
      // ea_start() sets the kind before the light exists, so the light is tested as well.
      if (entry.kind == KitLight && entry.light)
         static_cast<zphLight*>(entry.light)->setEnabled(inScope);
      else if (entry.kind == ObjectLight && entry.light)
         static_cast<qfLightObject*>(entry.light)->setEnable(inScope);
   }
}

void zphEA_MultiLight::onDeleteNotify(SimObject* object)
{
   for (Entry& entry : mEntries)
      if (entry.light && entry.light == object)
      {
         entry.light = nullptr;
         entry.kind = Empty;
      }
   Parent::onDeleteNotify(object);
}

// ---- VHN light ---------------------------------------------------------------------------------

bool zphEA_VHNLight::acceptsDataBlock(const SimDataBlock* effect)
{
   // A volume light datablock also passes the cast, being derived from qfLightObjectData, so its
   // exact class is ruled out separately. A null effect fails the cast and never reaches
   // getClassRep().
   return dynamic_cast<const qfLightObjectData*>(effect) &&
          effect->getClassRep() != zphVolumeLightData::getStaticClassRep();
}

zphEA_VHNLight::~zphEA_VHNLight()
{
   release();
}

void zphEA_VHNLight::release()
{
   deleteLight(this, mLight);
}

void zphEA_VHNLight::ea_set_datablock(SimDataBlock* effect)
{
   Parent::ea_set_datablock(nullptr);
   // The static_cast relies on acceptsDataBlock() having checked the type; a refused datablock
   // leaves mData null.
   mData = acceptsDataBlock(effect) ? static_cast<qfLightObjectData*>(effect) : nullptr;
}

bool zphEA_VHNLight::ea_start()
{
   if (!startData())
      return false;
   qfLightObject* light = new qfLightObject;
   makeLocal(light);
   light->setDataBlock(mData);
   if (!zphEA_RegisterOrReport(light, getClassName()))
      return false;
   mLight = light;
   deleteNotify(light);
   attachToEmitter(light, mData, mChoreographer);
   return true;
}

bool zphEA_VHNLight::ea_update(F32)
{
   if (!mLight)
      return true;
   // Looked up on every update, so the light follows a change of the constraint's object; with no
   // constraint the light's object is set to null.
   zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr;
   mLight->setConstraintObject(position ? position->getSceneObject() : nullptr);
   if (isFadeChanging())
      mLight->setFadeFactor(getFade());
   mLight->setTransform(getUpdatedTransform());
   mLight->setScale(getUpdatedScale());
   return true;
}

void zphEA_VHNLight::ea_finish(bool)
{
   release();
}

void zphEA_VHNLight::ea_set_scope_status(bool inScope)
{
   if (mLight)
      mLight->setEnable(inScope);
}

void zphEA_VHNLight::onDeleteNotify(SimObject* object)
{
   if (object == mLight)
      mLight = nullptr;
   Parent::onDeleteNotify(object);
}

// ---- Volume light ------------------------------------------------------------------------------

zphEA_VolumeLight::~zphEA_VolumeLight()
{
   release();
}

void zphEA_VolumeLight::release()
{
   deleteLight(this, mLight);
}

bool zphEA_VolumeLight::ea_update(F32)
{
   // Runs on the first update, and again if the light was deleted from elsewhere while the effect
   // runs, because onDeleteNotify() has cleared mLight. The other light adapters do not make a new
   // light in that case.
   if (!mLight && mData)
   {
      volumeLight* light = new volumeLight;
      makeLocal(light);
      light->setDataBlock(mData);
      light->setTexture(mData->texture);
      light->setLPDistance(mData->lpDistance);
      light->setShootDistance(mData->shootDistance);
      light->setXExtent(mData->xExtent);
      light->setYExtent(mData->yExtent);
      light->setSubdivideU(mData->subdivideU);
      light->setSubdivideV(mData->subdivideV);
      light->setFootColour(mData->footColour);
      light->setTailColour(mData->tailColour);
      // On failure mLight stays null and the update returns false, so no half-made light is kept.
      if (!zphEA_RegisterOrReport(light, getClassName()))
         return false;
      mLight = light;
      deleteNotify(light);
      attachToEmitter(light, mData, mChoreographer);
      // Gives the light its x scale once at creation, since the line below runs only while the
      // fade is changing. An effect that never fades keeps this value.
      light->setFadeFactor(getUpdatedScale().x);
   }
   if (!mLight)
      return true;
   if (isFadeChanging())
      mLight->setFadeFactor(getFade() * getUpdatedScale().x);
   mLight->setTransform(getUpdatedTransform());
   return true;
}

void zphEA_VolumeLight::ea_finish(bool)
{
   release();
}

void zphEA_VolumeLight::ea_set_scope_status(bool inScope)
{
   if (mLight)
      mLight->setEnable(inScope);
}

void zphEA_VolumeLight::onDeleteNotify(SimObject* object)
{
   // The notice may concern an object other than the light, so it is passed on to the parent in
   // either case.
   if (object == mLight)
      mLight = nullptr;
   Parent::onDeleteNotify(object);
}
