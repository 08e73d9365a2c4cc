// zphEA_Force: the client adapter that puts a force (drag or gravity) into the force set its
// datablock names, in the effect's choreographer, for the effect's life; force modifiers of
// that set integrate it. Its descriptor accepts any force datablock the force registry knows.
#pragma once

#include "zph/ce/zphForce.h"
#include "zph/ea/zphEA_Adapter.h"

class zphEA_Force : public zphEffectWrapper
{
   typedef zphEffectWrapper Parent;

public:
   DECLARE_CONOBJECT(zphEA_Force);
   ~zphEA_Force() override;
   void ea_set_datablock(SimDataBlock* effect) override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;

   zphForce* getForce() const { return mForce; }

private:
   void releaseForce();
   void releaseData();
   zphForceData* mData = nullptr;
   zphForce* mForce = nullptr;
   StringTableEntry mSetName = nullptr;
};

class zphEA_ForceDesc : public zphEffectAdapterDesc
{
public:
   /// A force datablock of a registered kind (the registry's texts for one of no kind).
   bool testEffectType(const SimDataBlock* effect) const override;
   bool runsOnServer(const zphEffectWrapperData*) const override { return false; }
   bool runsOnClient(const zphEffectWrapperData*) const override { return true; }
   zphEffectWrapper* create() const override { return new zphEA_Force; }
};
