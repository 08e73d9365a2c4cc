// zphEA_PhraseEffect: while it runs, watches trigger bits (the choreographer's word, the
// position constraint's shape triggers, a player's move triggers) and starts phrases of its
// datablock's effects when they match: one per matching edge ("triggered"), or one when the
// match begins and stopped when it ends ("continuous"). Phrases it started keep updating until
// their effects are gone. A phrase started by a phrase effect sits one level deeper than the
// phrase the adapter runs in; nothing starts beyond eight levels, so a phrase effect that lists
// itself runs on without starting phrases for ever.
#pragma once

#include "zph/ce/zphPhraseEffectData.h"
#include "zph/ea/zphEA_Adapter.h"
#include "zph/zphEffectVector.h"

class zphEA_PhraseEffect : public zphEA_Adapter<zphPhraseEffectData>
{
public:
   enum
   {
      MaxDepth = 8, ///< phrase levels below the choreographer's own
   };
   DECLARE_CONOBJECT(zphEA_PhraseEffect);
   ~zphEA_PhraseEffect() override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;

   /// Whether trigger value t against the last value l (and the mask) starts a phrase, for the
   /// datablock's match type, state and phrase type; stop is set when running phrases end.
   static bool decide(const zphPhraseEffectData& data, U32 t, U32 l, bool& stop);
   /// "%%" as the choreographer's id, "##" as the group index, other characters copied (no
   /// terminator).
   static void expandCommand(const char* command, const char* idText, const char* indexText, Vector<char>& out);

private:
   U32 gatherTriggers();
   void startPhrase();
   void runCommand();
   void stopPhrases();

   Vector<zphPhrase*> mPhrases[2];
   U32 mCurrent = 0;
   S32 mLastTriggers = -1;
   U32 mDepth = 0; ///< the level of the phrase this adapter runs in
};

typedef zphEA_Desc<zphPhraseEffectData, zphEA_PhraseEffect, zphEA_Stop::InfiniteLife, zphEA_Side::Always,
                   zphEA_Side::Always, true>
   zphEA_PhraseEffectDesc;
