// The phrase effect adapter: trigger gathering and matching, the phrases it starts, the
// trigger command.
#include "zph/ea/zphEA_PhraseEffect.h"

#include "console/compiler.h"
#include "console/restrictedEval.h"
#include "game/player.h"
#include "zph/zphConstraintMgr.h"

#include <cstdio>

// Turns changes in a word of trigger bits into phrases that it owns and updates itself. Each
// ea_update gathers the bits, lets decide compare them with the last word, starts or stops phrases
// accordingly, then updates all phrases and drops those with no active effects. Stopping a phrase
// does not delete it; it leaves the list through a later update or the destructor. A file-wide
// depth counter tells a phrase effect started inside one of these phrases how deeply it is nested.
IMPLEMENT_CONOBJECT(zphEA_PhraseEffect);

namespace
{
/// The level of the phrases being made, started or updated now.
U32 sPhraseDepth = 0;

/// Sets the level for the calls of its lifetime.
class DepthScope
{
public:
   // The old level is kept and put back on every way out, so nested scopes unwind in order.
   explicit DepthScope(U32 depth) : mSaved(sPhraseDepth) { sPhraseDepth = depth; }
   ~DepthScope() { sPhraseDepth = mSaved; }
   // A copy would restore the saved level a second time, at the wrong moment.
   DepthScope(const DepthScope&) = delete;
   DepthScope& operator=(const DepthScope&) = delete;

private:
   U32 mSaved;
};

// With mask 6 and t = 4, MatchAll fails as bit 2 is missing, while the other match type succeeds.
// A zero mask satisfies MatchAll at all times and the other type at no time.
bool matches(const zphPhraseEffectData& data, U32 t)
{
   const U32 mask = U32(data.triggerMask);
   return data.matchType == zphPhraseEffectData::MatchAll ? (t & mask) == mask : (t & mask) != 0;
}

// Under MatchAll the masked bits must all change in the same update; bits that rise one after the
// other make no edge.
bool edges(const zphPhraseEffectData& data, U32 changed)
{
   const U32 mask = U32(data.triggerMask);
   return data.matchType == zphPhraseEffectData::MatchAll ? (changed & mask) == mask : (changed & mask) != 0;
}
} // namespace

zphEA_PhraseEffect::~zphEA_PhraseEffect()
{
   // Phrases are held by raw pointer in either list, so both are emptied.
   for (Vector<zphPhrase*>& list : mPhrases)
   {
      for (zphPhrase* phrase : list)
         delete phrase;
      list.clear();
   }
}

bool zphEA_PhraseEffect::ea_start()
{
   if (!mData)
   {
      zphEA_ReportMissingData(getClassName());
      return false;
   }
   // As U32 this is a word with all bits set. Bits already held when the effect starts therefore
   // count as no rising edge.
   mLastTriggers = -1;
   mDepth = sPhraseDepth;
   return true;
}

// A continuous phrase acts only when the match itself flips, and the low bit of matchState says
// which way starts it. With mask 1 and matchState 1, going from 0 to 1 starts and going from 1 to
// 0 sets stop; with matchState 2 it is the other way round.
bool zphEA_PhraseEffect::decide(const zphPhraseEffectData& data, U32 t, U32 l, bool& stop)
{
   stop = false;
   if (data.phraseType == zphPhraseEffectData::Continuous)
   {
      const bool now = matches(data, t);
      if (now == matches(data, l))
         return false;
      if (now == ((data.matchState & 1) != 0))
         return true;
      stop = true;
      return false;
   }
   // Bits that rose are tested for state bit 1, bits that fell for state bit 2. From l = 5 to t =
   // 6, the risen bits are 2 and the fallen bits 1.
   if ((data.matchState & 1) && edges(data, t & ~l))
      return true;
   return (data.matchState & 2) && edges(data, l & ~t);
}

U32 zphEA_PhraseEffect::gatherTriggers()
{
   U32 t = mData->ignoreChoreographerTriggers || !mChoreographer ? 0 : mChoreographer->getTriggerBits();
   zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr;
   if (!mData->ignoreConstraintTriggers && position)
      t |= position->getTriggerBits();
   // Move triggers come from the object at the position constraint, and only when that object is a
   // Player.
   if (!mData->ignorePlayerTriggers && position)
      if (Player* player = dynamic_cast<Player*>(position->getSceneObject()))
         t |= player->getMoveTriggerBits();
   return t;
}

bool zphEA_PhraseEffect::ea_update(F32 step)
{
   // Triggers are not looked at while the effect is faded. The last word is kept meanwhile, so a
   // change that persists is noticed once the fade is full again.
   if (mFade >= 1.0f)
   {
      const U32 t = gatherTriggers();
      if (S32(t) != mLastTriggers)
      {
         bool stop = false;
         if (decide(*mData, t, U32(mLastTriggers), stop))
            startPhrase();
         else if (stop)
            stopPhrases();
         // Stored whether or not a phrase started, so each change is judged once.
         mLastTriggers = S32(t);
      }
   }

   // The phrases run one level deeper; a list emptied here is refilled from the other.
   DepthScope depth(mDepth + 1);
   // The lists swap roles each update instead of erasing from the middle: with mCurrent 0,
   // survivors go from list 0 to list 1 and mCurrent becomes 1. A phrase started above is already
   // in the running list and gets its first update now.
   Vector<zphPhrase*>& running = mPhrases[mCurrent];
   Vector<zphPhrase*>& next = mPhrases[mCurrent ^ 1];
   next.clear();
   for (zphPhrase* phrase : running)
   {
      // An expired phrase is recycled before its update, so that the update already works on the
      // new round.
      if (phrase->expired(mLifeElapsed))
         phrase->recycle(mLifeElapsed);
      phrase->update(step, mLifeElapsed);
   }
   for (zphPhrase* phrase : running)
   {
      const zphEffectVector* previous = phrase->getPreviousEffects();
      // After a recycle, effects of the previous round may still be running; the phrase must stay
      // until both sets are done.
      if (phrase->getCurrentEffects()->isActive() || (previous && previous->isActive()))
         next.push_back(phrase);
      else
         delete phrase;
   }
   // Only the pointers are dropped: each phrase has been moved to the other list or deleted.
   running.clear();
   mCurrent ^= 1;
   return true;
}

void zphEA_PhraseEffect::startPhrase()
{
   // An adapter at level 7 may still start phrases at level 8; one at level 8 may not.
   if (mDepth + 1 > MaxDepth)
   {
      Con::errorf("zphEA_PhraseEffect: phrase nesting too deep");
      return;
   }
   // Phrase effects inside the new phrase read this level in their own ea_start.
   DepthScope depth(mDepth + 1);
   const bool onServer = mChoreographer ? !mChoreographer->isGhost() : true;
   const bool continuous = mData->phraseType == zphPhraseEffectData::Continuous;
   zphPhrase* phrase = new zphPhrase(onServer, continuous);
   phrase->init(&mData->getEffects(), mDataBlock ? mDataBlock->lifetime : 0.0f, mChoreographer, mTimeFactor,
                mData->numLoops, mGroupIndex, 0.0f);
   phrase->start(mLifeElapsed, mLifeElapsed);
   // A phrase with nothing to run on this side is discarded, and the trigger command is not run
   // for it.
   if (phrase->getCurrentEffects()->count() == 0)
   {
      delete phrase;
      return;
   }
   runCommand();
   mPhrases[mCurrent].push_back(phrase);
}

// One pass from left to right, and inserted text is not scanned again: "f(%%, ##);" with id 1234
// and index 2 gives "f(1234, 2);". A single "%" or "#" is copied unchanged.
void zphEA_PhraseEffect::expandCommand(const char* command, const char* idText, const char* indexText,
                                       Vector<char>& out)
{
   out.clear();
   for (const char* p = command; *p;)
   {
      const char* with = nullptr;
      if (p[0] == '%' && p[1] == '%')
         with = idText;
      else if (p[0] == '#' && p[1] == '#')
         with = indexText;
      if (with)
      {
         for (const char* w = with; *w; w++)
            out.push_back(*w);
         p += 2;
      }
      else
         out.push_back(*p++);
   }
}

void zphEA_PhraseEffect::runCommand()
{
   const char* command = mData->onTriggerCommand;
   if (!command || !*command)
      return;
   // Room for the longest 32-bit number, eleven characters with its sign, and the terminator.
   char idText[16];
   std::snprintf(idText, sizeof(idText), "%d", mChoreographer ? S32(mChoreographer->getId()) : 0);
   char indexText[16];
   std::snprintf(indexText, sizeof(indexText), "%d", mGroupIndex);
   Vector<char> expanded;
   expandCommand(command, idText, indexText, expanded);
   expanded.push_back(0);
   const bool onClient = mChoreographer && mChoreographer->isGhost();
   if (onClient && mData->isCommandFromPeer())
   {
      // A peer's command runs on a client only as one expression that only reads.
      const char* result = nullptr;
      if (RestrictedEval::evaluate(expanded.address(), nullptr, result) == RestrictedEval::Refused)
         Con::errorf("onTriggerCommand \"%s\" -- refused: only reads, arithmetic and listed functions run on a client",
                     command);
      return;
   }
   // The text with one more ";" at its end, as long as it is.
   expanded.back() = ';';
   // The semicolon took the place of the old terminator, so a new one is needed.
   expanded.push_back(0);
   Con::evaluate(expanded.address());
   // Read straight after the evaluation, before another compile can change the flag.
   if (Compiler::hasSyntaxError())
      Con::errorf("onTriggerCommand \"%s\" -- syntax error", command);
}

void zphEA_PhraseEffect::stopPhrases()
{
   // Only asks the phrases to stop; they stay listed so that their effects can end in later
   // updates.
   for (zphPhrase* phrase : mPhrases[mCurrent])
      phrase->stop(mLifeElapsed);
}

void zphEA_PhraseEffect::ea_finish(bool)
{
   stopPhrases();
}
