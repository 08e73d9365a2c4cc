// zphMagicSpellData: the datablock of a magic spell. It names the effects of the spell's five
// phrases (casting, launch, delivery, impact, linger), how long the casting, delivery and linger
// phrases last and how often they loop, how far the caster may move before the casting breaks
// off, the missile that carries the spell (none: the spell strikes its target directly) and the
// object kinds that count as primary targets.
//
// Script fills the lists by assigning the five add-effect fields, each assignment appending one
// entry (the fields always read back ""). A client receives the missile and the list entries
// as datablock ids; they are kept apart from the pointers until preload resolves them, and a
// datablock re-packed before that (a demo being recorded) writes them out as received.
#pragma once

#include "zph/ce/zphEffectList.h"
#include "zph/zphChoreographer.h"
#include "zph/zphConstraint.h"

class ShapeBase;
class zphMagicMissileData;
struct zphConstraintDef;

/// The empty definition base of the spell classes, beside zphEffectDefs.
class zphMagicSpellDefs
{
public:
   /// The spell's phrases, in the order of the lists.
   enum Phrase : U32
   {
      CastingPhrase = 0,
      LaunchPhrase = 1,
      DeliveryPhrase = 2,
      ImpactPhrase = 3,
      LingerPhrase = 4,
      PhraseCount = 5,
   };
};

class zphMagicSpellData : public zphChoreographerData, public zphMagicSpellDefs
{
   typedef zphChoreographerData Parent;

public:
   zphMagicSpellData();
   /// The per-spell substitution copy: every member, each list with its own storage.
   zphMagicSpellData(const zphMagicSpellData& source, bool clone);
   DECLARE_CONOBJECT(zphMagicSpellData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }

   /// A missile with a delivery of exactly 0 makes the delivery last until the impact.
   bool onAdd() override;
   void reloadReset() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// A client resolves the missile and list ids; true even when some fail.
   bool preload(bool server, char errorBuffer[256]) override;

   /// The list's name as the errors give it ("casting" .. "linger").
   static const char* getPhraseName(U32 phrase);
   /// Appends the effect (null allowed: skipped where the lists are used).
   void addEffect(U32 phrase, zphEffectBaseData* effect) { mLists[phrase].effects.push_back(effect); }
   const Vector<zphEffectBaseData*>& getEffects(U32 phrase) const { return mLists[phrase].effects; }
   /// The constraint specifications of every effect of the five lists.
   void gatherConstraintDefs(Vector<zphConstraintDef>& definitions);
   /// The delivery has no end but the missile's impact only because onAdd made it so.
   bool deliveryWaitsForMissile() const { return mDeliveryWaitsForMissile; }
   /// The received missile id (wire value + 3), 0 for none or once resolved.
   SimObjectId getMissileId() const { return mMissileId; }
   bool hasIdsPending() const { return mIdsPending; }

   F32 castingDur = 0.0f;
   F32 deliveryDur = 0.0f;
   F32 lingerDur = 0.0f;
   S32 numCastingLoops = 1;
   S32 numDeliveryLoops = 1;
   S32 numLingerLoops = 1;
   F32 extraCastingTime = 0.0f;
   F32 extraDeliveryTime = 0.0f;
   F32 extraLingerTime = 0.0f;
   bool allowMovementInterrupts = true;
   F32 movementInterruptSpeed = 2.0f;
   zphMagicMissileData* missile = nullptr;
   bool launchOnServerSignal = false;
   S32 primaryTargetTypes = 0x4000; ///< $TypeMasks::PlayerObjectType
   zphEffectBaseData* addEffectSlot = nullptr; ///< the scratch slot of the five add-effect fields

private:
   zphEffectDataList mLists[PhraseCount];
   SimObjectId mMissileId = 0;
   bool mIdsPending = false;
   bool mDeliveryWaitsForMissile = false;
   bool mBadPacket = false;
};

DefineConsoleType(TypezphMagicSpellDataPtr)

class zphMagicMissile;
class zphPhrase;

/// zphMagicSpell: one cast of a spell. A caster (a ShapeBase) casts at an optional target; the
/// spell runs through casting, delivery, linger and cleanup, playing the five phrases and flying
/// the missile (none: it strikes its target directly), then deletes itself. The server object
/// decides in 32 ms ticks and raises events (a word of bits that only grows there) and script
/// callbacks on the exec datablock; each client's ghost plays the effects with its own phase
/// machine every frame, driven by those events. Script callbacks may delete the spell: every
/// site checks that it is still there before going on.
class zphMagicSpell : public zphChoreographer, public zphMagicSpellDefs
{
   typedef zphChoreographer Parent;

public:
   enum SpellMasks
   {
      StateMask = 1 << 8,
      LaunchMask = 1 << 9,
      ImpactMask = 1 << 10,
      LateClientMask = 1 << 11,
   };
   enum SpellPhase : U8
   {
      Inactive = 0,
      Casting = 1,
      Delivery = 2,
      Linger = 3,
      Cleanup = 4,
      Done = 5,
      Late = 6, ///< a client's ghost that has not caught up yet
   };
   enum Events : U16
   {
      ActivateEvent = 0x0001,
      LaunchEvent = 0x0002,
      ImpactEvent = 0x0004,
      DeactivateEvent = 0x0010,
      InterruptCastingStage = 0x0020,
      InterruptDeliveryStage = 0x0040,
      InterruptLingerStage = 0x0080,
      InterruptCasting = 0x0100,
      InterruptDelivery = 0x0200,
      InterruptLinger = 0x0400,
      InterruptCleanup = 0x0800,
      InterruptSpellBits = 0x0F00,
   };
   enum
   {
      DeleteWaitMs = 500,
   };

   /// The constructor script "new" uses.
   zphMagicSpell();
   ~zphMagicSpell() override;
   DECLARE_CONOBJECT(zphMagicSpell);
   static void registerFields();

   bool onAdd() override;
   void onDeleteNotify(SimObject* object) override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void processTick(const Move* move) override;
   void advanceTime(F32 seconds) override;
   const char* executeScriptEvent(const char* method, zphConstraint* constraint, const MatrixF& transform,
                                  const char* data) override;
   void inflictDamage(const char* label, const char* flavor, SimObjectId target, F32 damage, U8 repeats,
                      F32 areaDamage, F32 areaRadius, const Point3F& position, F32 areaImpulse) override;
   void impactNotify(const Point3F& position, const Point3F& normal, SceneObject* object) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   /// The caster and target before the choreographer's part.
   void packConstraints(NetConnection* connection, BitStream* stream) override;
   bool unpackConstraints(NetConnection* connection, BitStream* stream) override;
   void notifyNewClient() override { setMaskBits(LateClientMask); }
   void restoreObject(SceneObject* object) override;

   /// The phase a late client enters for the server's event word (Late: it keeps waiting).
   static U8 catchUpPhase(bool execOnNewClients, U16 events);

   /// castSpell's steps; the spell's id or 0.
   static SimObjectId castSpell(S32 argc, const char** argv);
   /// The finish of the start: water, time factors, constraints, scoping, the activate event.
   void finishStartup();
   /// The script's activate: only for a spell made by "new" with postponeActivation set.
   bool activateFromScript();
   /// The overall factor (phrase null), else the named phrase's; false for an unknown name.
   bool setTimeFactor(const char* phrase, F32 factor);
   void interruptStage();
   void interruptSpell();

   U8 getPhase() const { return mPhase; }
   F32 getElapsed() const { return mElapsed; }
   U16 getEvents() const { return mEvents; }
   ShapeBase* getCaster() const { return mCaster; }
   SceneObject* getTarget() const { return mTarget; }
   zphMagicMissile* getMissile() const { return mMissile; }
   SceneObject* getImpactedObject() const { return mImpactedObject; }
   zphMagicSpellData* getSpellData() const { return mSpellData; }
   F32 getPhraseTimeFactor(U32 phrase) const { return mPhraseTimeFactors[phrase]; }

private:
   /// Checks caster and target, takes them and starts.
   bool activate();
   /// Posts the finish of the start and calls "onActivate"; false when a callback deleted it.
   bool startup();
   void takeCaster(ShapeBase* caster);
   void takeTarget(SceneObject* target);
   void forget(SimObject* object);
   void initConstraints();
   void startScoping();
   /// Sets the event bit (marking the state dirty first).
   void raise(U16 bits, U32 extraMask = 0);
   bool phaseFinished(U8 phase);
   /// The next phase from the current one and the events.
   U8 nextServerPhase();
   /// Leaves the current phase and enters the next; false when a callback deleted the spell.
   bool changePhase(U8 phase);
   bool leavePhase();
   /// Enters the phase with its phrases starting at startTime (elapsed but when a late client
   /// catches up).
   bool enterPhase(U8 phase, F32 startTime);
   void startPhrase(U32 phrase, F32 duration, S32 loops, F32 extraTime, bool willStop, F32 startTime);
   /// A late client's entry with the server's state: events, phrase elapsed, spell elapsed.
   void catchUp(U16 events, F32 phraseElapsed, F32 spellElapsed);
   /// The time since the current phase's phrase started, 0 without one.
   F32 currentPhraseElapsed() const;
   void writeReference(NetConnection* connection, BitStream* stream, SceneObject* object, bool withShapeFlag) const;
   /// A reference read: the ghost (null when it resolves to nothing) or the scope id.
   SceneObject* readReference(NetConnection* connection, BitStream* stream, U16& scopeId, bool* isShape) const;
   /// Interrupted with the bit, else stopped.
   void endPhrase(U32 phrase, bool interrupted);
   void makeMissile();
   void dropMissile(bool deleteIt);
   void launchArmedMissile();
   Point3F strikePoint(SceneObject* target) const;
   void scheduleDeletion();
   /// The callback on the exec datablock; false when the spell was deleted during it.
   bool callback(S32 argc, const char* method, const char* a = "", const char* b = "", const char* c = "",
                 const char* d = "");

   zphMagicSpellData* mSpellData = nullptr;
   zphMagicSpellData* mSpellExecData = nullptr;
   zphMagicMissileData* mMissileData = nullptr;
   ShapeBase* mCaster = nullptr;
   SceneObject* mTarget = nullptr;
   SimObjectPtr<SimObject> mCasterField;
   SimObjectPtr<SimObject> mTargetField;
   U16 mCasterScopeId = 0;
   U16 mTargetScopeId = 0;
   bool mTargetIsShape = false;
   bool mConstraintsReady = false;
   bool mScopingStarted = false;
   U8 mPhase = Inactive;
   F32 mElapsed = 0.0f;
   zphConstraintId mListenerId;
   zphConstraintId mCasterId;
   zphConstraintId mTargetId;
   zphConstraintId mImpactedObjectId;
   zphConstraintId mCameraId;
   SimObjectPtr<SceneObject> mCameraObject;
   zphPhrase* mPhrases[PhraseCount] = {};
   F32 mPhraseTimeFactors[PhraseCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
   bool mCastingNotifications = false;
   F32 mOverallTimeFactor = 1.0f;
   U16 mEvents = 0;
   zphMagicMissile* mMissile = nullptr;
   bool mMissileArmed = false;
   SceneObject* mImpactedObject = nullptr;
   Point3F mImpactPosition = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mImpactNormal = Point3F(0.0f, 0.0f, 1.0f);
   U16 mImpactedScopeId = 0;
   bool mImpactedIsShape = false;
   bool mStartupScheduled = false;
};
