// Modifiers that turn, grow, hold or push an effect: aim it from its position towards its
// second position, spin it about its own axis, give it one random orientation, add to its
// scale, freeze parts of its transform once a delay has passed, or send it outward from where it
// started, towards its second position and past it, like a shockwave. Angles in the datablocks
// are degrees; rates degrees per second.
#pragma once

#include "zph/xm/zphXfmModifier.h"

class zphXM_AimData : public zphXM_WeightedBaseData
{
   typedef zphXM_WeightedBaseData Parent;

public:
   zphXM_AimData() = default;
   zphXM_AimData(const zphXM_AimData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_AimData);
   static void registerFields();
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   bool aimZOnly = false;
};

class zphXM_SpinData : public zphXM_WeightedBaseData
{
   typedef zphXM_WeightedBaseData Parent;

public:
   zphXM_SpinData() = default;
   zphXM_SpinData(const zphXM_SpinData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_SpinData);
   static void registerFields();
   /// Makes the axis unit length unless it is 0.0001 long or less.
   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   Point3F spinAxis = Point3F(0, 0, 1);
   F32 spinAngle = 0.0f;
   F32 spinAngleVariance = 0.0f;
   F32 spinRate = 0.0f;
   F32 spinRateVariance = 0.0f;
};

class zphXM_RandomRotData : public zphXM_BaseData
{
   typedef zphXM_BaseData Parent;

public:
   zphXM_RandomRotData() = default;
   zphXM_RandomRotData(const zphXM_RandomRotData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_RandomRotData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }
   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   Point3F axis = Point3F(0, 0, 1);
   F32 thetaMin = 0.0f;
   F32 thetaMax = 360.0f;
   F32 phiMin = 0.0f;
   F32 phiMax = 360.0f;
};

class zphXM_ScaleData : public zphXM_WeightedBaseData
{
   typedef zphXM_WeightedBaseData Parent;

public:
   zphXM_ScaleData() = default;
   zphXM_ScaleData(const zphXM_ScaleData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_ScaleData);
   static void registerFields();
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   Point3F scale = Point3F(0, 0, 0);
};

class zphXM_FreezeData : public zphXM_BaseData
{
   typedef zphXM_BaseData Parent;

public:
   zphXM_FreezeData() = default;
   zphXM_FreezeData(const zphXM_FreezeData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_FreezeData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   S32 mask = ALL_BUT_SCALE;
   F32 delay = 0.0f;
};

class zphXM_ShockwaveData : public zphXM_BaseData
{
   typedef zphXM_BaseData Parent;

public:
   zphXM_ShockwaveData() = default;
   zphXM_ShockwaveData(const zphXM_ShockwaveData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_ShockwaveData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   F32 rate = 1.0f;
   bool aimZOnly = false;
};

// ---- The modifiers ----------------------------------------------------------------------------------

/// Turns the effect's second axis towards its second position (horizontally in the ZOnly forms);
/// the weighted forms turn it part of the way by the weight.
template <bool Weighted, bool ZOnly> class zphXM_AimT : public zphXM_Weighting<Weighted>
{
public:
   using zphXM_Weighting<Weighted>::zphXM_Weighting;
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;
};

typedef zphXM_AimT<false, false> zphXM_Aim_fixed;
typedef zphXM_AimT<true, false> zphXM_Aim_weighted;
typedef zphXM_AimT<false, true> zphXM_Aim_fixed_z;
typedef zphXM_AimT<true, true> zphXM_Aim_weighted_z;

/// Turns the effect about its own spin axis by an angle that grows at the rate (times the
/// weight); rate and start angle take their variances once, at creation.
template <bool Weighted> class zphXM_SpinT : public zphXM_Weighting<Weighted>
{
public:
   zphXM_SpinT(zphXM_SpinData* data, zphEffectWrapper* wrapper);
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;
   F32 getAngle() const { return mAngle; }
   F32 getRate() const { return mRate; }

private:
   Point3F mAxis;
   bool mTurns;
   F32 mRate;  ///< degrees per second, divided by the time factor
   F32 mAngle; ///< radians
};

typedef zphXM_SpinT<false> zphXM_Spin_fixed;
typedef zphXM_SpinT<true> zphXM_Spin_weighted;

/// One orientation drawn at creation and kept for the effect's life.
class zphXM_RandomRot : public zphXM_Base
{
public:
   zphXM_RandomRot(zphXM_RandomRotData* data, zphEffectWrapper* wrapper);
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;

private:
   MatrixF mOrientation;
};

/// Adds the weighted scale; no component falls below 0.00001.
class zphXM_Scale_weighted : public zphXM_WeightedBase
{
public:
   zphXM_Scale_weighted(zphXM_ScaleData* data, zphEffectWrapper* wrapper);
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;

private:
   Point3F mScale;
};

/// Holds the parts of the transform its mask names (Parts; 0: the datablock's mask) from the
/// first update at or after the delay. The scale is never held.
template <U32 Parts> class zphXM_FreezeT : public zphXM_Base
{
public:
   zphXM_FreezeT(zphXM_FreezeData* data, zphEffectWrapper* wrapper);
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;

private:
   U32 mParts;
   F32 mDelay;
   bool mHeld = false;
   Point3F mPosition;
   MatrixF mOrientation;
   Point3F mPosition2;
};

typedef zphXM_FreezeT<zphXM_Defs::POS> zphXM_Freeze_pos;
typedef zphXM_FreezeT<zphXM_Defs::ORI> zphXM_Freeze_ori;
typedef zphXM_FreezeT<zphXM_Defs::POS2> zphXM_Freeze_pos2;
typedef zphXM_FreezeT<zphXM_Defs::ALL_BUT_SCALE> zphXM_Freeze_all_but_scale;
typedef zphXM_FreezeT<0> zphXM_Freeze;

/// From the position of its first update, outward towards the second position at the rate
/// (units a second of the effect's life), past it and on.
class zphXM_Shockwave : public zphXM_Base
{
public:
   zphXM_Shockwave(zphXM_ShockwaveData* data, zphEffectWrapper* wrapper);
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;

private:
   F32 mRate;
   bool mZOnly;
   bool mStarted = false;
   Point3F mOrigin = Point3F(0, 0, 0);
};
