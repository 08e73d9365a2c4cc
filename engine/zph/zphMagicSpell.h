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
   bool mBadPacket = false;
};

DefineConsoleType(TypezphMagicSpellDataPtr)
