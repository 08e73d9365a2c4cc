// zphXM_Force: the transform modifier that moves its effect by the forces of a named force set
// of the effect's choreographer. At the start it finds the set (none: an error, and the
// modifier stays inert), takes the effect's mass and lowers the set's step to its own; every
// update it integrates the set's forces over the steps due and adds the offset to the position.
// The first update's velocity is the effect's direction (normalised, (0, 0, 1) when zero) turned
// by the orientation, times its speed.
#pragma once

#include "zph/ce/zphForce.h"
#include "zph/xm/zphXfmModifier.h"

class zphXM_ForceData : public zphXM_WeightedBaseData
{
   typedef zphXM_WeightedBaseData Parent;

public:
   zphXM_ForceData() = default;
   zphXM_ForceData(const zphXM_ForceData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_ForceData);
   static void registerFields();
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   StringTableEntry forceSetName = nullptr;
   F32 updateDT = -1.0f; ///< seconds per force step; below 0: 1/30
};
DefineConsoleType(TypezphXM_ForceDataPtr)

class zphXM_Force : public zphXM_WeightedBase
{
public:
   zphXM_Force(zphXM_ForceData* data, zphEffectWrapper* wrapper);
   void start(F32 startTime) override;
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;

   const Point3F& getOffset() const { return mOffset; }
   zphForceSet* getForceSet() const { return mForceSet; }

private:
   zphForceSet* mForceSet = nullptr;
   Point3F mOffset = Point3F(0, 0, 0);
   Point3F mVelocity = Point3F(0, 0, 0);
   bool mFirst = true;
   F32 mMass = 1.0f;
   F32 mInverseMass = 1.0f;
};
