// zphPhraseEffectData: the effects of a phrase that a running phrase effect starts whenever the
// trigger bits it watches (the choreographer's word, the constrained shape's and the player's
// move triggers) match its mask as chosen: on, off or both edges of "any" or "all" of the
// bits, each match a new phrase ("triggered") or one phrase for as long as it lasts
// ("continuous"), with a script command run at each start. Script fills the list through the
// addEffect field (each assignment appends, then the field reads empty) or method.
//
// A command received from a peer (a remote server, a demo, the datablock cache) carries the
// peer mark as "$$" statements do: a client runs it only in the restricted mode.
#pragma once

#include "zph/ce/zphComponentEffectData.h"
#include "zph/ce/zphEffectList.h"
#include "zph/zphEffectWrapper.h"

class zphPhraseEffectData : public GameBaseData, public zphEffectDefs, public zphComponentEffectData
{
   typedef GameBaseData Parent;

public:
   enum MatchType : S32
   {
      MatchAny = 0,
      MatchAll = 1,
   };
   enum MatchState : S32
   {
      StateOn = 1,
      StateOff = 2,
      StateBoth = 3,
   };
   enum PhraseType : S32
   {
      Triggered = 0,
      Continuous = 1,
   };
   enum
   {
      MaxGatherDepth = 8, ///< phrase effects inside phrase effects, as groups nest
   };

   DECLARE_CONOBJECT(zphPhraseEffectData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }

   void onFieldModified(const char* slotName) override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;
   void reloadReset() override;
   void clearPeerMarks() override;
   void gatherConstraintDefs(Vector<zphConstraintDef>& definitions) override;

   /// Empties the effect list.
   void reset();
   const Vector<zphEffectBaseData*>& getEffects() const { return mList.effects; }
   void addEffect(zphEffectBaseData* effect) { mList.effects.push_back(effect); }
   /// The command came from a peer: a client runs it only in the restricted mode.
   bool isCommandFromPeer() const { return mCommandFromPeer; }

   F32 duration = 0.0f;
   S32 numLoops = 1;
   S32 triggerMask = 0;
   S32 matchType = MatchAny;
   S32 matchState = StateOn;
   S32 phraseType = Triggered;
   bool ignoreChoreographerTriggers = false;
   bool ignoreConstraintTriggers = false;
   bool ignorePlayerTriggers = false;
   StringTableEntry onTriggerCommand = StringTable->insert("");
   zphEffectBaseData* addEffectField = nullptr;

private:
   zphEffectDataList mList;
   bool mIdsToResolve = false;
   bool mBadPacket = false;
   bool mCommandFromPeer = false;
};

DefineConsoleType(TypezphPhraseEffectDataPtr)
