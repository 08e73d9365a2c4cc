// zphEffectGroupData: a datablock that repeats a list of effect wrappers inside any effect list,
// count times, each pass with its own group index (indexOffset + pass) when assignIndices is set,
// and offers its delay, lifetime and fade times (seconds) to the effects that inherit them.
// Script fills its list through the addEffect field (each assignment appends, then the field is
// empty again) or the addEffect method, which takes only effect wrappers.
#pragma once

#include "zph/ce/zphEffectList.h"
#include "zph/zphEffectWrapper.h"

/// The times a group's effects may take in place of their own.
struct zphGroupTiming
{
   F32 delay = 0.0f;
   F32 lifetime = 0.0f;
   F32 fadeInTime = 0.0f;
   F32 fadeOutTime = 0.0f;
};

class zphEffectGroupData : public zphEffectBaseData
{
   typedef zphEffectBaseData Parent;

public:
   zphEffectGroupData();
   /// A per-instance substitution copy: the fields and the effect list.
   zphEffectGroupData(const zphEffectGroupData& source, bool clone);
   DECLARE_CONOBJECT(zphEffectGroupData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }

   /// An assignment to addEffect appends the datablock to the list and empties the field.
   void onFieldModified(const char* slotName) override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;
   void gatherConstraintDefs(Vector<zphConstraintDef>& definitions) override;
   /// Empties the effect list.
   void reset();

   zphGroupTiming getGroupTiming() const { return {delay, lifetime, fadeInTime, fadeOutTime}; }
   const Vector<zphEffectBaseData*>& getEffects() const { return mList.effects; }
   void addEffect(zphEffectBaseData* effect) { mList.effects.push_back(effect); }

   bool groupEnabled = true;
   S32 count = 1;
   S8 indexOffset = 0;
   bool assignIndices = false;
   F32 delay = 0.0f;
   F32 lifetime = 0.0f;
   F32 fadeInTime = 0.0f;
   F32 fadeOutTime = 0.0f;
   zphEffectBaseData* addEffectField = nullptr;

   /// Set while the vector expands the group: a group met again inside itself is a cycle.
   bool expanding = false;

private:
   zphEffectDataList mList;
   bool mIdsToResolve = false;
   bool mBadPacket = false;
};

/// Resolves a received list's ids to effect datablocks; an id that finds none prints the
/// message (with the id) and leaves null.
void resolveEffectDataList(zphEffectDataList& list, const char* message);
