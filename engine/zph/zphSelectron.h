// Selectrons: the client-only performances that mark what a player selects, typically the object
// under the targeting cursor (or, for none, the free-target point on the ground).
//
// zphSelectronData holds three effect lists (main, select, deselect), their durations and loop
// counts, and the keys a selection is matched by: a style number and the object kinds
// (TypeMasks bits; 0 stands for no object). A client lists the datablock once, at its first
// preload (a listen server's own client through the local transfer), and only listed
// datablocks are chosen; a listed datablock that is no per-instance copy leaves the list when it
// is destroyed.
//
// zphSelectron is made only by startSelectron, never by "new", and only while this program has
// a connection to a server: it is a member of that connection's group and goes with it. It is
// neither ghostable nor scoped (nothing ever sends one), and its step runs every frame:
// inactive until its activate event, active (main and select phrases) until it is stopped or
// the main phrase runs out, deselecting (the select phrase interrupted, the deselect phrase
// played) until every effect has ended, then done, when it deletes itself 500 ms after the
// longest remaining effect. Its "camera", "listener" and "freeTarget" constraints follow the
// view object, the audio listener and the kit's free-target point. Callbacks on the matched
// datablock: "onPreactivate", "onActivate", "onDeactivate".
#pragma once

#include "zph/ce/zphEffectList.h"
#include "zph/zphChoreographer.h"
#include "zph/zphConstraint.h"

class zphPhrase;

class zphSelectronData : public zphChoreographerData
{
   typedef zphChoreographerData Parent;

public:
   enum Phrase
   {
      MainPhrase = 0,
      SelectPhrase = 1,
      DeselectPhrase = 2,
      PhraseCount = 3,
   };

   zphSelectronData() = default;
   /// The per-selectron substitution copy: every member, each list with its own storage; never
   /// listed with the kit.
   zphSelectronData(const zphSelectronData& source, bool clone);
   ~zphSelectronData() override;
   DECLARE_CONOBJECT(zphSelectronData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }

   void reloadReset() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// A client resolves the list ids and lists the datablock with the kit, once.
   bool preload(bool server, char errorBuffer[256]) override;

   /// Appends the effect (null allowed: skipped where the lists are used).
   void addEffect(U32 phrase, zphEffectBaseData* effect) { mLists[phrase].effects.push_back(effect); }
   const Vector<zphEffectBaseData*>& getEffects(U32 phrase) const { return mLists[phrase].effects; }
   /// The constraint specifications of every effect of the three lists.
   void gatherConstraintDefs(Vector<zphConstraintDef>& definitions);

   F32 mainDur = 0.0f;     ///< seconds of one main loop; below 0 it never runs out
   F32 selectDur = 0.0f;   ///< sent, unused: the select phrase never runs out
   F32 deselectDur = 0.0f; ///< sent, unused: the deselect phrase plays once
   S32 mainRepeats = 1;
   S32 selectRepeats = 1;   ///< sent, unused
   S32 deselectRepeats = 1; ///< sent, unused
   bool registered = false;     ///< in the kit's selectron datablock list
   U8 selectionTypeStyle = 0;   ///< the style number a selection asks for
   S32 selectionTypeMask = 0;   ///< type mask bits of the objects it applies to; 0 for no object
   zphEffectBaseData* addEffectSlot = nullptr; ///< the scratch slot of the three add-effect fields

private:
   zphEffectDataList mLists[PhraseCount];
   bool mIdsPending = false;
   bool mBadPacket = false;
};

DefineConsoleType(TypezphSelectronDataPtr)

class zphSelectron : public zphChoreographer
{
   typedef zphChoreographer Parent;

public:
   enum Phase : U8
   {
      Inactive = 0,
      Active = 1,
      Deselecting = 2,
      Done = 3,
      Late = 4, ///< kept for the phase numbering; no selectron arrives late, none is ever sent
   };
   enum Events : U8
   {
      ActivateEvent = 0x01,
      DeselectEvent = 0x02,
      DeactivateEvent = 0x04,
      StopEvent = 0x08,
   };
   /// The constructor script "new" uses: its selectron is refused at onAdd.
   zphSelectron();
   /// createdByNew false: the one startSelectron uses, a client object.
   explicit zphSelectron(bool createdByNew);
   /// The three phrases interrupted and deleted, a datablock copy deleted.
   ~zphSelectron() override;
   DECLARE_CONOBJECT(zphSelectron);

   /// Refuses a selectron made with "new" (before anything of its datablock is used) and any
   /// selectron while there is no connection to a server; else joins that connection.
   bool onAdd() override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void advanceTime(F32 seconds) override;

   /// startSelectron's steps; the id or 0.
   static SimObjectId startSelectron(S32 argc, const char** argv);
   /// The finish event's work: the constraints, then the activate event.
   void finishStartup();
   /// Not finite or not above 0 gives 1.
   void setTimeFactor(F32 factor);
   void raise(U8 event);

   U8 getPhase() const { return mPhase; }
   U8 getEvents() const { return mEvents; }
   F32 getElapsed() const { return mElapsed; }
   F32 getTimeFactor() const { return mTimeFactor; }
   zphSelectronData* getSelectronData() const { return mData; }

private:
   void initConstraints();
   U8 nextPhase();
   void changePhase(U8 phase);
   /// A phrase of the list made and started at the selectron's elapsed time.
   void startPhrase(U32 list, F32 duration, S32 loops, bool willStop);
   /// The time the last of the phrases' effects ends, at least the elapsed time.
   F32 effectsEnd() const;
   /// The listener and a hitting free-target cast given to their constraints.
   void updateReferences();

   zphSelectronData* mData = nullptr;
   bool mConstraintsReady = false;
   U8 mPhase = Inactive;
   U8 mEvents = 0;
   F32 mElapsed = 0.0f;
   F32 mTimeFactor = 1.0f;
   zphConstraintId mListenerId;
   zphConstraintId mFreeTargetId;
   zphConstraintId mCameraId;
   SimObjectPtr<SceneObject> mCameraObject;
   zphPhrase* mPhrases[zphSelectronData::PhraseCount] = {nullptr, nullptr, nullptr};
};
