// The one-shot event adapters: zphEA_ConsoleMessage prints its datablock's message once (on
// the server and on clients), zphEA_ScriptEvent calls its datablock's method on the
// choreographer's datablock once (on the server only). Neither requires a stop nor has a place
// in the world; both end as soon as they fired.
#pragma once

#include "zph/ce/zphEventData.h"
#include "zph/zphEffectWrapper.h"

/// The adapter's datablock: the effect's own, or a per-effect copy with its "$$" statements
/// evaluated for the choreographer and the group index (then the adapter owns it).
template <class Data> class zphEA_OwnedData
{
public:
   ~zphEA_OwnedData() { release(); }
   void set(SimDataBlock* effect)
   {
      release();
      mData = dynamic_cast<Data*>(effect);
   }
   /// Replaces a datablock with statements by its substituted copy.
   void substitute(const SimObject* object, S32 index)
   {
      if (!mData || mData->getSubstitutionCount() == 0)
         return;
      Data* copy = new Data(*mData, true);
      mData->performSubstitutions(copy, object, index);
      mData = copy;
   }
   Data* get() const { return mData; }

private:
   void release()
   {
      if (mData && mData->isTempClone())
         delete mData;
      mData = nullptr;
   }
   Data* mData = nullptr;
};

class zphEA_ConsoleMessage : public zphEffectWrapper
{
   typedef zphEffectWrapper Parent;

public:
   DECLARE_CONOBJECT(zphEA_ConsoleMessage);
   bool isDone() override { return mFired; }
   void ea_set_datablock(SimDataBlock* effect) override { mData.set(effect); }
   bool ea_start() override;
   bool ea_update(F32 step) override;

private:
   zphEA_OwnedData<zphConsoleMessageData> mData;
   bool mFired = false;
};

class zphEA_ScriptEvent : public zphEffectWrapper
{
   typedef zphEffectWrapper Parent;

public:
   DECLARE_CONOBJECT(zphEA_ScriptEvent);
   bool isDone() override { return mFired; }
   void ea_set_datablock(SimDataBlock* effect) override { mData.set(effect); }
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;

private:
   zphEA_OwnedData<zphScriptEventData> mData;
   bool mFired = false;
};

/// A descriptor whose adapter plays exactly one datablock class and never requires a stop.
template <class Data, class Adapter, bool OnServer, bool OnClient>
class zphEA_OneShotDesc : public zphEffectAdapterDesc
{
public:
   bool testEffectType(const SimDataBlock* effect) const override
   {
      return effect && effect->getClassRep() == Data::getStaticClassRep();
   }
   bool requiresStop(const zphEffectWrapperData*, const zphEffectTiming&) const override { return false; }
   bool runsOnServer(const zphEffectWrapperData*) const override { return OnServer; }
   bool runsOnClient(const zphEffectWrapperData*) const override { return OnClient; }
   bool isPositional() const override { return false; }
   zphEffectWrapper* create() const override { return new Adapter; }
};

typedef zphEA_OneShotDesc<zphConsoleMessageData, zphEA_ConsoleMessage, true, true> zphEA_ConsoleMessageDesc;
typedef zphEA_OneShotDesc<zphScriptEventData, zphEA_ScriptEvent, true, false> zphEA_ScriptEventDesc;
