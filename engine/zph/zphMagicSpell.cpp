// The magic spell: how it is cast or made, activated and started, what it holds and forgets,
// and its script interface.
#include "zph/zphMagicSpell.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "game/shapeBase.h"
#include "math/mQuat.h"
#include "platform/platform.h"
#include "platform/platformAL.h"
#include "sim/netConnection.h"
#include "zph/zephrane.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectVector.h"
#include "zph/zphEffectron.h"
#include "zph/zphMagicMissile.h"
#include <cmath>
#include <cstdio>

IMPLEMENT_CO_NETOBJECT(zphMagicSpell);

namespace
{
// Carries finishStartup to the event queue, so that startup and the onActivate callback are over
// before constraints are built and clients can see the spell.
class SpellFinishStartupEvent : public SimEvent
{
public:
   void process(SimObject* object) override
   {
      if (zphMagicSpell* spell = dynamic_cast<zphMagicSpell*>(object))
         spell->finishStartup();
   }
};

// Puts a deletion off until the event queue runs, so the object stays usable for the rest of the
// call that posts it.
class ObjectDeleteEvent : public SimEvent
{
public:
   void process(SimObject* object) override { object->deleteObject(); }
};

// Writes into the caller's buffer and returns it, so each id in one script call needs a buffer of
// its own. A null object gives an empty string. The largest 32-bit id, 4294967295, takes ten
// digits and a terminator, which fits in 16.
const char* idOrEmpty(const SimObject* object, char (&buffer)[16])
{
   buffer[0] = '\0';
   if (object)
      std::snprintf(buffer, sizeof(buffer), "%u", object->getId());
   return buffer;
}

/// The predefined constraint names, interned once.
struct SpellNames
{
   StringTableEntry caster = StringTable->insert("caster");
   StringTableEntry target = StringTable->insert("target");
   StringTableEntry missile = StringTable->insert("missile");
   StringTableEntry camera = StringTable->insert("camera");
   StringTableEntry listener = StringTable->insert("listener");
   StringTableEntry impactPoint = StringTable->insert("impactPoint");
   StringTableEntry impactedObject = StringTable->insert("impactedObject");
};

// Built on the first call rather than at program load, because StringTable must exist before names
// can be interned in it.
const SpellNames& names()
{
   static const SpellNames sNames;
   return sNames;
}
} // namespace

zphMagicSpell::zphMagicSpell()
{
   // Keeps the spell away from clients until startScoping sets Ghostable again.
   mNetFlags &= ~U32(Ghostable | ScopeAlways);
   // The default suits a spell made with "new"; castSpell clears it before setting the datablock.
   mCreatedByNew = true;
   const SpellNames& n = names();
   mConstraintMgr->addPredefinedName(2, n.caster);
   mConstraintMgr->addPredefinedName(2, n.target);
   mConstraintMgr->addPredefinedName(2, n.missile);
   mConstraintMgr->addPredefinedName(3, n.camera);
   mConstraintMgr->addPredefinedName(0, n.listener);
   mConstraintMgr->addPredefinedName(0, n.impactPoint);
   mConstraintMgr->addPredefinedName(2, n.impactedObject);
}

// Phrases are interrupted at the current elapsed time before they are deleted, and the missile is
// dropped before its datablock can go. Of the datablocks, just the temporary clones are owned here
// and deleted; others are left alone.
zphMagicSpell::~zphMagicSpell()
{
   for (zphPhrase*& phrase : mPhrases)
   {
      if (phrase)
         phrase->interrupt(mElapsed);
      delete phrase;
      phrase = nullptr;
   }
   dropMissile(true);
   if (mMissileData && mMissileData->isTempClone())
      delete mMissileData;
   if (mSpellData && mSpellData->isTempClone())
      delete mSpellData;
}

void zphMagicSpell::registerFields()
{
   Parent::registerFields();
   addField("caster", TypeSimObjectPtr, Offset(mCasterField, zphMagicSpell));
   addField("target", TypeSimObjectPtr, Offset(mTargetField, zphMagicSpell));
}

// Keeps two views of the datablock: mSpellExecData, on which script callbacks run, and mSpellData,
// which may be a private clone with substituted values. Without substitutions both can be the same
// object.
bool zphMagicSpell::onNewDataBlock(GameBaseData* dataBlock)
{
   zphMagicSpellData* data = dynamic_cast<zphMagicSpellData*>(dataBlock);
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   // A clone from an earlier call would leak once the pointer is overwritten; the last test avoids
   // deleting the very block being assigned.
   if (mSpellData && mSpellData->isTempClone() && mSpellData != data)
      delete mSpellData;
   mSpellData = data;
   // Set once and then kept, so a later call or a clone does not replace the block the callbacks
   // run on.
   if (!mSpellExecData)
      mSpellExecData = data;
   mExecDataBlock = mSpellExecData;
   mMissileData = data->missile;
   if (data->getSubstitutionCount() == 0)
      return true;
   if (isGhost())
   {
      // Filled in onAdd, once the parameter fields have arrived.
      mSpellData = new zphMagicSpellData(*data, true);
      return true;
   }
   // A castSpell spell skips this and keeps the plain datablock for now, since castSpell fills a
   // clone from its own parameter object and installs it after registration.
   if (mCreatedByNew)
   {
      assignDynamicFieldsFrom(data, Zephrane::getParameterFieldPrefix(), true);
      mSpellData = new zphMagicSpellData(*data, true);
      data->performSubstitutions(mSpellData, this, mRanking);
      // Read again from the clone, as a substitution may have changed the missile.
      mMissileData = mSpellData->missile;
   }
   return true;
}

bool zphMagicSpell::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (isGhost())
   {
      // The clone made in onNewDataBlock is still an unfilled copy; substitutions read from the
      // original and write into it.
      if (mSpellData && mSpellData->isTempClone() && mSpellExecData)
      {
         mSpellExecData->performSubstitutions(mSpellData, this, mRanking);
         mMissileData = mSpellData->missile;
      }
      // With no casting time there is nothing to notify about, so a castingDur of 0 turns the flag
      // off.
      mCastingNotifications = mCastingNotifications && mSpellData && mSpellData->castingDur > 0.0f;
      return true;
   }
   // Spells from castSpell are not started here, because their substituted data is installed after
   // registration. A failed activate makes onAdd fail too, so a spell without a valid caster is
   // not registered.
   if (mCreatedByNew && !mPostponeActivation)
   {
      if (!activate())
         return false;
      startup();
   }
   return true;
}

// Sets the working pointer and the script field together. The delete notification lets forget
// clear both, and processAfter orders the spell's processing behind the caster's; forget undoes
// that order as well.
void zphMagicSpell::takeCaster(ShapeBase* caster)
{
   mCaster = caster;
   mCasterField = caster;
   if (caster)
   {
      deleteNotify(caster);
      processAfter(caster);
   }
}

void zphMagicSpell::takeTarget(SceneObject* target)
{
   mTarget = target;
   mTargetField = target;
   if (target)
      deleteNotify(target);
}

// Turns the script fields into typed pointers. The caster is required, while a target of the wrong
// type merely warns and counts as none. Nothing is taken until both are checked, so a failure
// leaves the earlier pointers as they were.
bool zphMagicSpell::activate()
{
   SimObject* casterObject = mCasterField;
   if (!casterObject)
   {
      Con::errorf("zphMagicSpell::activate() -- no spellcaster specified.");
      return false;
   }
   ShapeBase* caster = dynamic_cast<ShapeBase*>(casterObject);
   if (!caster)
   {
      Con::errorf("zphMagicSpell::activate() -- spellcaster is not a ShapeBase derived object.");
      return false;
   }
   SceneObject* target = nullptr;
   if (SimObject* targetObject = mTargetField)
   {
      target = dynamic_cast<SceneObject*>(targetObject);
      if (!target)
         Con::warnf("zphMagicSpell::activate() -- target is not a SceneObject derived object.");
   }
   takeCaster(caster);
   takeTarget(target);
   return true;
}

// Accepts one call for a postponed spell made with "new". mStartupScheduled turns away a second
// call, which would otherwise post the startup event again.
bool zphMagicSpell::activateFromScript()
{
   if (!mCreatedByNew || !mPostponeActivation || mStartupScheduled)
   {
      Con::errorf("zphMagicSpell::activate() -- activate() is only required when creating a spell with the \"new\" "
                  "operator and the postponeActivation field is set to \"true\".");
      return false;
   }
   if (!activate())
      return false;
   startup();
   return true;
}

// Queues the second half of the start, then tells the script. Since finishStartup runs later, time
// factors set inside onActivate still count. The result is false if the script deleted the spell.
bool zphMagicSpell::startup()
{
   mStartupScheduled = true;
   Sim::postEvent(this, new SpellFinishStartupEvent, Sim::getCurrentTime());
   mCasterField = mCaster;
   mTargetField = mTarget;
   char caster[16], target[16];
   return callback(4, "onActivate", idOrEmpty(mCaster, caster), idOrEmpty(mTarget, target));
}

void zphMagicSpell::finishStartup()
{
   if (mCaster && mCaster->isInWater(mCaster->getPosition()))
      mExecConditions |= CASTER_IN_WATER;
   // The overall factor is folded into each phrase once: a casting factor of 2 with an overall
   // factor of 0.5 becomes 1.
   for (F32& factor : mPhraseTimeFactors)
      factor *= mOverallTimeFactor;
   initConstraints();
   startScoping();
   // Raised last, when the constraints exist and scoping has begun.
   raise(ActivateEvent);
}

// Runs once per spell. It gathers the definitions, builds them for this side, then binds the
// predefined names to actual objects; the ids returned are kept so the references can be addressed
// later.
void zphMagicSpell::initConstraints()
{
   if (mConstraintsReady)
      return;
   mConstraintsReady = true;
   Vector<zphConstraintDef> definitions;
   if (mSpellData)
      mSpellData->gatherConstraintDefs(definitions);
   // Both the server's and the client's launch constraints are added on either side;
   // buildConstraints is told which side it is on.
   if (mMissileData)
      for (bool server : {true, false})
         if (mMissileData->getLaunchConstraint(server).isDefined())
            definitions.push_back(mMissileData->getLaunchConstraint(server));
   mConstraintMgr->buildConstraints(definitions, !isGhost(), -1.0f);
   const SpellNames& n = names();
   if (!isGhost())
   {
      // Objects that are scoped always, or cannot be ghosted, need no scope tracking.
      for (SceneObject* object : {static_cast<SceneObject*>(mCaster), mTarget})
         if (object && (object->getNetFlags() & Ghostable) && !(object->getNetFlags() & ScopeAlways))
            mConstraintMgr->addScopeableObject(object);
      mCasterId = mConstraintMgr->setReferenceObject(n.caster, mCaster);
      mTargetId = mConstraintMgr->setReferenceObject(n.target, mTarget);
      if (SceneObject* camera = getCamera(nullptr))
      {
         mCameraObject = camera;
         mCameraId = mConstraintMgr->setReferenceObject(n.camera, camera);
      }
   }
   else
   {
      // Three cases: a known caster is bound directly; with neither caster nor scope id, null is
      // bound; with an id alone, the ghost has not been resolved yet and is bound by that id. The
      // target below works alike.
      mCasterId = mCaster || !mCasterScopeId
                     ? mConstraintMgr->setReferenceObject(n.caster, mCaster)
                     : mConstraintMgr->setReferenceObjectByScopeId(n.caster, mCasterScopeId, true);
      mTargetId = mTarget || !mTargetScopeId
                     ? mConstraintMgr->setReferenceObject(n.target, mTarget)
                     : mConstraintMgr->setReferenceObjectByScopeId(n.target, mTargetScopeId, mTargetIsShape);
      mCameraObject = getCamera(nullptr);
      mCameraId = mConstraintMgr->setReferenceObject(n.camera, mCameraObject);
      // Zeroed first, so the listener sits at the origin if OpenAL writes nothing.
      F32 listener[3] = {0.0f, 0.0f, 0.0f};
      alGetListener3f(AL_POSITION, &listener[0], &listener[1], &listener[2]);
      mListenerId = mConstraintMgr->setReferencePoint(n.listener, Point3F(listener[0], listener[1], listener[2]),
                                                      Point3F(0, 0, 1));
   }
   mConstraintMgr->processAfterSources(this);
}

// Opens the spell to clients once. Ghostable comes first, as connections do not ghost an object
// without it. An empty client list means everyone; otherwise just the listed connections get it.
void zphMagicSpell::startScoping()
{
   if (mScopingStarted)
      return;
   mScopingStarted = true;
   mNetFlags |= Ghostable;
   if (mExplicitClients.empty())
   {
      setScopeAlways();
      return;
   }
   for (NetConnection* connection : mExplicitClients)
      connection->objectLocalScopeAlways(this);
}

// The tests are separate, not chained, because one object can fill several roles: a spell cast on
// oneself has the same caster and target. Scope ids are cleared with the pointers, so a vanished
// object is not looked up again by id.
void zphMagicSpell::forget(SimObject* object)
{
   if (object == mCaster)
   {
      clearProcessAfter();
      mCaster = nullptr;
      mCasterField = nullptr;
      mCasterScopeId = 0;
   }
   if (object == mTarget)
   {
      mTarget = nullptr;
      mTargetField = nullptr;
      mTargetScopeId = 0;
      mTargetIsShape = false;
   }
   if (object == mImpactedObject)
   {
      mImpactedObject = nullptr;
      mImpactedScopeId = 0;
      mImpactedIsShape = false;
   }
   if (object == mMissile)
      mMissile = nullptr;
}

void zphMagicSpell::onDeleteNotify(SimObject* object)
{
   forget(object);
   Parent::onDeleteNotify(object);
}

// Runs a method on mSpellExecData with this spell's id as first argument. argc counts the method
// name and that id, so onActivate with caster and target passes 4. Without a datablock no script
// runs, and the answer is true.
bool zphMagicSpell::callback(S32 argc, const char* method, const char* a, const char* b, const char* c, const char* d)
{
   if (!mSpellExecData)
      return true;
   // The script may delete the spell. This pointer then reads null, and the short-circuit below
   // keeps isDeleted from being called on freed memory.
   SimObjectPtr<zphMagicSpell> self(this);
   char id[16];
   idOrEmpty(this, id);
   Con::executef(mSpellExecData, argc, method, id, a, b, c, d);
   return self.getObject() && !isDeleted();
}

const char* zphMagicSpell::executeScriptEvent(const char* method, zphConstraint* constraint, const MatrixF& transform,
                                              const char* data)
{
   if (!mSpellExecData)
      return "";
   SceneObject* object = constraint ? constraint->getSceneObject() : nullptr;
   char self[16], caster[16], objectId[16];
   const Point3F position = transform.getPosition();
   const AngAxisF rotation(transform);
   char transformText[256];
   // Seven numbers in the console's transform form: position, rotation axis, then angle.
   std::snprintf(transformText, sizeof(transformText), "%g %g %g %g %g %g %g", position.x, position.y, position.z,
                 rotation.axis.x, rotation.axis.y, rotation.axis.z, rotation.angle);
   return Con::executef(mSpellExecData, 6, method, idOrEmpty(this, self), idOrEmpty(mCaster, caster),
                        idOrEmpty(object, objectId), transformText, data ? data : "");
}

// Hands the damage to the script's onDamage as text and applies none itself. The target is printed
// as a number, so an id of 0 arrives as "0", not as the empty string idOrEmpty gives for a missing
// object.
void zphMagicSpell::inflictDamage(const char* label, const char* flavor, SimObjectId target, F32 damage, U8 repeats,
                                  F32 areaDamage, F32 areaRadius, const Point3F& position, F32 areaImpulse)
{
   if (!mSpellExecData)
      return;
   char self[16], targetText[16], damageText[32], repeatText[8], positionText[96], areaText[32], radiusText[32],
      impulseText[32];
   std::snprintf(targetText, sizeof(targetText), "%u", target);
   std::snprintf(damageText, sizeof(damageText), "%g", damage);
   std::snprintf(repeatText, sizeof(repeatText), "%u", U32(repeats));
   std::snprintf(positionText, sizeof(positionText), "%f %f %f", position.x, position.y, position.z);
   std::snprintf(areaText, sizeof(areaText), "%g", areaDamage);
   std::snprintf(radiusText, sizeof(radiusText), "%g", areaRadius);
   std::snprintf(impulseText, sizeof(impulseText), "%g", areaImpulse);
   Con::executef(mSpellExecData, 11, "onDamage", idOrEmpty(this, self), label, flavor, targetText, damageText,
                 repeatText, positionText, areaText, radiusText, impulseText);
}

// Stores the factor rather than multiplying, so the last call for a phrase wins. Zero, negative,
// infinite and NaN values become 1. A null phrase means "overall", and names match without regard
// to case.
bool zphMagicSpell::setTimeFactor(const char* phrase, F32 factor)
{
   // The order must match the indices of mPhraseTimeFactors.
   static const char* const Names[PhraseCount] = {"casting", "launch", "delivery", "impact", "linger"};
   const F32 value = std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
   if (!phrase || !Platform::stricmp(phrase, "overall"))
   {
      mOverallTimeFactor = value;
      return true;
   }
   for (U32 i = 0; i < PhraseCount; i++)
      if (!Platform::stricmp(phrase, Names[i]))
      {
         mPhraseTimeFactors[i] = value;
         return true;
      }
   Con::errorf("zphMagicSpell::setTimeFactor() -- unknown spell phrase [%s].", phrase);
   return false;
}

// Picks the event by the current phase: in phase 2 this raises InterruptDeliveryStage, where
// interruptSpell raises InterruptDelivery. Phase 0 and phases from 4 up add no event bit, though
// the state is still marked for sending.
void zphMagicSpell::interruptStage()
{
   static const U16 Bits[] = {0, InterruptCastingStage, InterruptDeliveryStage, InterruptLingerStage};
   raise(mPhase < 4 ? Bits[mPhase] : 0);
}

void zphMagicSpell::interruptSpell()
{
   // One entry longer than the stage table, so phase 4 can be interrupted too.
   static const U16 Bits[] = {0, InterruptCasting, InterruptDelivery, InterruptLinger, InterruptCleanup};
   raise(mPhase < 5 ? Bits[mPhase] : 0);
}

// Bits are added with OR, so different events raised before they are handled all survive, while a
// repeated one counts once.
void zphMagicSpell::raise(U16 bits, U32 extraMask)
{
   setMaskBits(StateMask | extraMask);
   mEvents |= bits;
}

// ---- castSpell -----------------------------------------------------------------------------------------

SimObjectId zphMagicSpell::castSpell(S32 argc, const char** argv)
{
   zphMagicSpellData* data = nullptr;
   if (!Sim::findObject(argv[1], data))
   {
      Con::errorf("castSpell() -- failed to find spell datablock [%s].", argv[1]);
      return 0;
   }
   ShapeBase* caster = nullptr;
   if (!Sim::findObject(argv[2], caster))
   {
      Con::errorf("castSpell() -- failed to find spellcaster [%s].", argv[2]);
      return 0;
   }
   SceneObject* target = nullptr;
   // A missing target is accepted silently, since a spell may have none.
   if (!Sim::findObject(argv[3], target))
      target = nullptr;
   SimObject* extra = nullptr;
   if (argc == 5 && argv[4][0])
   {
      extra = Sim::findObject(argv[4]);
      if (!extra)
         Con::errorf("castSpell() -- failed to find extra object [%s].", argv[4]);
   }
   // A temporary object that gathers the parameter fields, so the script can change them in
   // onPreactivate before they are used.
   SimObject* parameters = new SimObject;
   if (!parameters->registerObject())
   {
      delete parameters;
      Con::errorf("zphMagicSpell: failed to register parameter object.");
      return 0;
   }
   const StringTableEntry prefix = Zephrane::getParameterFieldPrefix();
   parameters->assignDynamicFieldsFrom(data, prefix, false);
   if (extra)
      parameters->assignDynamicFieldsFrom(extra, prefix, false);
   // The script may delete any of them in its answer.
   const SimObjectPtr<ShapeBase> casterHeld = caster;
   const SimObjectPtr<SceneObject> targetHeld = target;
   const SimObjectPtr<SimObject> extraHeld = extra;
   const SimObjectPtr<SimObject> parametersHeld = parameters;
   char casterId[16], targetId[16], extraId[16];
   const char* result = Con::executef(data, 5, "onPreactivate", parameters->getIdString(),
                                      idOrEmpty(caster, casterId), idOrEmpty(target, targetId),
                                      idOrEmpty(extra, extraId));
   // An empty answer counts as consent, so a script that returns nothing does not block the cast;
   // "0" or "false" refuses it.
   if (result && *result && !Platform::atob(result))
   {
      if (SimObject* held = parametersHeld)
         Sim::postEvent(held, new ObjectDeleteEvent, Sim::getCurrentTime());
      return 0;
   }
   // The caster and the parameters are still needed. A target or extra object deleted by the
   // script just becomes null.
   if (!casterHeld.getObject() || !parametersHeld.getObject())
      return 0;
   zphMagicSpellData* copy = nullptr;
   if (data->getSubstitutionCount() > 0)
   {
      copy = new zphMagicSpellData(*data, true);
      data->performSubstitutions(copy, parameters, 0);
   }
   zphMagicSpell* spell = new zphMagicSpell;
   // Cleared before setDataBlock so that onNewDataBlock makes no clone and onAdd does not start
   // the spell.
   spell->mCreatedByNew = false;
   spell->mSpellExecData = data;
   spell->setDataBlock(data);
   spell->takeCaster(casterHeld);
   spell->takeTarget(targetHeld);
   spell->setExtraObject(extraHeld);
   spell->assignDynamicFieldsFrom(parameters, prefix, false);
   // Its fields are copied by now, so it can go when the queue runs.
   Sim::postEvent(parameters, new ObjectDeleteEvent, Sim::getCurrentTime());
   if (!spell->registerObject())
   {
      Con::errorf("zphMagicSpell: failed to register spell instance.");
      // The spell does not own the copy yet, so its destructor would not free it.
      delete copy;
      // Deleted directly: a delete event would run its removal a second time.
      delete spell;
      return 0;
   }
   // Installed after registration because onNewDataBlock sets mSpellData back to the plain
   // datablock. From here the spell's destructor deletes the copy.
   if (copy)
   {
      spell->mSpellData = copy;
      spell->mMissileData = copy->missile;
   }
   addToMissionCleanup(spell);
   // Taken before startup, whose callback may delete the spell; the id returned can then belong to
   // an object already gone.
   const SimObjectId id = spell->getId();
   spell->startup();
   return id;
}

ConsoleFunction(castSpell, S32, 4, 5)
{
   return S32(zphMagicSpell::castSpell(argc, argv));
}

namespace
{
// Gives scripts -1 for a missing object, unlike idOrEmpty and castSpell.
S32 idOrNone(const SimObject* object)
{
   return object ? S32(object->getId()) : -1;
}
} // namespace

ConsoleMethod(zphMagicSpell, getCaster, S32, 2, 2)
{
   return idOrNone(object->getCaster());
}

ConsoleMethod(zphMagicSpell, getTarget, S32, 2, 2)
{
   return idOrNone(object->getTarget());
}

ConsoleMethod(zphMagicSpell, getMissile, S32, 2, 2)
{
   return idOrNone(object->getMissile());
}

ConsoleMethod(zphMagicSpell, getImpactedObject, S32, 2, 2)
{
   return idOrNone(object->getImpactedObject());
}

ConsoleMethod(zphMagicSpell, setTimeFactor, void, 3, 4)
{
   // argc includes the method name and the object, so a lone number sets the overall factor, while
   // two arguments name a phrase and its factor.
   if (argc == 3)
      object->setTimeFactor(nullptr, F32(Platform::atof(argv[2])));
   else
      object->setTimeFactor(argv[2], F32(Platform::atof(argv[3])));
}

ConsoleMethod(zphMagicSpell, interruptStage, void, 2, 2)
{
   object->interruptStage();
}

// Same action as interruptStage under a second name.
ConsoleMethod(zphMagicSpell, interruptSpellStage, void, 2, 2)
{
   object->interruptStage();
}

ConsoleMethod(zphMagicSpell, interrupt, void, 2, 2)
{
   object->interruptSpell();
}

ConsoleMethod(zphMagicSpell, interruptSpell, void, 2, 2)
{
   object->interruptSpell();
}

// The result is dropped, so a script learns of a refusal from the console log alone.
ConsoleMethod(zphMagicSpell, activate, void, 2, 2)
{
   object->activateFromScript();
}
