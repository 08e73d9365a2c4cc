// zphEffectron: the simplest choreographer. It plays one phrase of effects, optionally looping,
// on the server and on every client that should see it, and deletes itself 500 ms after its
// effects have ended. Its state machine (idle, active, cleanup, done; late on a client that saw
// it before it could decide) runs on the server in the 32 ms ticks and on clients every frame;
// the server sends its requests (activate, deactivate, done, interrupt) and state, and a client
// that arrives late joins in progress when the datablock's execOnNewClients allows.
//
// The effectron's GameBase datablock is always the shared one (the one clients receive by id);
// a datablock with "$$" statements is evaluated into a per-instance copy the effectron owns and
// plays from.
//
// Dirty bits beside the choreographer's: 128 requests and state, 256 constraints for clients
// that zoned in late.
#pragma once

#include "zph/ce/zphEffectList.h"
#include "zph/zphChoreographer.h"
#include "zph/zphConstraint.h"

class zphPhrase;

class zphEffectronData : public zphChoreographerData
{
   typedef zphChoreographerData Parent;

public:
   zphEffectronData() = default;
   zphEffectronData(const zphEffectronData& source, bool clone);
   DECLARE_CONOBJECT(zphEffectronData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }

   void onFieldModified(const char* slotName) override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;
   void gatherConstraintDefs(Vector<zphConstraintDef>& definitions);
   void reset();

   const Vector<zphEffectBaseData*>& getEffects() const { return mList.effects; }
   void addEffect(zphEffectBaseData* effect) { mList.effects.push_back(effect); }

   F32 duration = 0.0f;
   S32 numLoops = 1;
   zphEffectBaseData* addEffectField = nullptr;

private:
   zphEffectDataList mList;
   bool mIdsToResolve = false;
   bool mBadPacket = false;
};

class zphEffectron : public zphChoreographer
{
   typedef zphChoreographer Parent;

public:
   enum EffectronMasks
   {
      StateMask = 1 << 7,
      ConstraintsMask = 1 << 8,
   };
   enum State : U8
   {
      Idle = 0,
      Active = 1,
      Cleanup = 2,
      Done = 3,
      Late = 4,
   };
   enum Requests : U8
   {
      ActivateRequest = 1,
      DeactivateRequest = 2,
      DoneRequest = 4,
      InterruptRequest = 8,
   };

   /// The constructor script "new" uses.
   zphEffectron();
   /// createdByNew false: the one startEffectron uses.
   explicit zphEffectron(bool createdByNew);
   ~zphEffectron() override;
   DECLARE_CONOBJECT(zphEffectron);

   bool onAdd() override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void processTick(const Move* move) override;
   void advanceTime(F32 seconds) override;
   void notifyNewClient() override { setMaskBits(ConstraintsMask); }
   void inflictDamage(const char* label, const char* flavor, SimObjectId target, F32 damage, U8 repeats,
                      F32 areaDamage, F32 areaRadius, const Point3F& position, F32 areaImpulse) override;

   /// startEffectron's steps; the id or 0.
   static SimObjectId startEffectron(S32 argc, const char** argv);
   /// Posts the finish of the start and calls "onActivate".
   void scheduleStartup();
   /// The finish event's work: constraints, scoping, the activate request.
   void finishStartup();
   /// The activate method's check and schedule.
   void activate();
   void setTimeFactor(F32 factor);
   void request(U8 bits);
   void setExecDataBlock(zphEffectronData* data) { mPendingExec = data; }

   U8 getState() const { return mState; }
   F32 getTimeFactor() const { return mTimeFactor; }
   F32 getElapsed() const { return mElapsed; }
   zphPhrase* getPhrase() const { return mPhrase; }
   zphEffectronData* getEffectronData() const { return mData; }

private:
   void buildConstraints();
   void startScoping();
   U8 desiredState();
   void enterState(U8 state);
   /// Makes and starts the phrase (start time and now in phrase seconds).
   void startPhrase(F32 startTime, F32 now);

   zphEffectronData* mData = nullptr;
   zphEffectronData* mPendingExec = nullptr;
   bool mConstraintsBuilt = false;
   bool mScopingStarted = false;
   bool mStartupScheduled = false;
   U8 mState = Idle;
   F32 mElapsed = 0.0f;
   U8 mRequests = 0;
   zphConstraintId mListenerId;
   zphConstraintId mCameraId;
   SimObjectPtr<SceneObject> mCameraObject;
   zphPhrase* mPhrase = nullptr;
   F32 mTimeFactor = 1.0f;
};

/// Adds the object to "MissionCleanup" when that group exists.
void addToMissionCleanup(SimObject* object);
