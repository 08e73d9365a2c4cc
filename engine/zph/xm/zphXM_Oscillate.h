// Oscillation modifiers: an effect sways, bobs, pulses or rocks with a sine of its elapsed time
// between a minimum and a maximum scaled by the modifier's weight; the zodiac-colour form swings
// a zodiac adapter's live colour between two colours. The datablock's mask picks what swings:
// one bit gives the single-purpose class, any other mask the general one, which does every set
// swing in the order position, second position, scale, orientation.
#pragma once

#include "zph/xm/zphXfmModifier.h"

class zphXM_OscillateData : public zphXM_WeightedBaseData
{
   typedef zphXM_WeightedBaseData Parent;

public:
   zphXM_OscillateData() = default;
   zphXM_OscillateData(const zphXM_OscillateData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_OscillateData);
   static void registerFields();
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   S32 mask = POS;
   Point3F min = Point3F(0, 0, 0);
   Point3F max = Point3F(1, 1, 1);
   F32 speed = 1.0f;                  ///< radians of the sine per second
   Point3F axis = Point3F(0, 0, 1);   ///< the rotation's axis and the scale's per-axis factors; kept as given
   bool additiveScale = false;
   bool localOffset = true;
};

/// The swings of the mask (0: the datablock's own mask).
template <U32 Mask> class zphXM_OscillateT : public zphXM_Weighting<true>
{
public:
   zphXM_OscillateT(zphXM_OscillateData* data, zphEffectWrapper* wrapper);
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;

private:
   zphXM_OscillateData* mData;
   U32 mMask;
};

typedef zphXM_OscillateT<0> zphXM_Oscillate;
typedef zphXM_OscillateT<zphXM_Defs::POS> zphXM_Oscillate_position;
typedef zphXM_OscillateT<zphXM_Defs::ORI> zphXM_Oscillate_rot;
typedef zphXM_OscillateT<zphXM_Defs::POS2> zphXM_Oscillate_position2;
typedef zphXM_OscillateT<zphXM_Defs::SCALE> zphXM_Oscillate_scale;

class zphXM_OscillateZodiacColorData : public zphXM_WeightedBaseData
{
   typedef zphXM_WeightedBaseData Parent;

public:
   zphXM_OscillateZodiacColorData() = default;
   zphXM_OscillateZodiacColorData(const zphXM_OscillateZodiacColorData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_OscillateZodiacColorData);
   static void registerFields();
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   ColorF colorA = ColorF(0, 0, 0, 0);
   ColorF colorB = ColorF(1, 1, 1, 1);
   F32 speed = 1.0f; ///< cycles per second
};

/// Writes the colour between colorA and colorB into the wrapper's "liveColor" and the weight
/// into its "liveColorFactor"; either field missing, or of another type, is left alone.
class zphXM_OscillateZodiacColor : public zphXM_Weighting<true>
{
public:
   zphXM_OscillateZodiacColor(zphXM_OscillateZodiacColorData* data, zphEffectWrapper* wrapper);
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;

private:
   zphXM_OscillateZodiacColorData* mData;
   ColorF* mLiveColor = nullptr;
   F32* mLiveColorFactor = nullptr;
};
