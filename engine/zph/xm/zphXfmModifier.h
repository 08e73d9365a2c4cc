// Transform modifiers: what bends an effect while it runs. An effect wrapper fills one
// zphXM_Params record every update from its constraints and datablock (position, orientation,
// scale, second position, colour, visibility), passes it through its modifiers in order and
// takes the result back. Each kind is a datablock derived from zphXM_BaseData, whose create
// makes the modifier (a zphXM_Base) for one running effect; the modifier keeps its own state
// between updates and is deleted by the wrapper. The base datablock creates nothing.
//
// Weighted kinds (zphXM_WeightedBaseData, zphXM_WeightedBase) act with a weight that runs from 0
// to 1 over a fade-in after a delay, holds for a lifetime and falls back over a fade-out; a kind
// with a fixed and a weighted variant creates the fixed one when the timing fields are all at
// their defaults. A datablock holding "$$" statements is copied for each effect with the
// statements evaluated for the effect's choreographer and group index; the copy goes with the
// modifier.
#pragma once

#include "core/color.h"
#include "game/gameBase.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"

class zphConstraint;
class zphEffectWrapper;
class SimObject;
struct zphConstraintId;

class MRandomGenerator;

/// The generator the modifiers draw their variances, counts and noise from: the engine's global
/// (script) generator, unless a test puts its own in place (null restores the global one).
MRandomGenerator& zphXM_random();
void zphXM_setRandomGenerator(MRandomGenerator* generator);
/// 2r - 1 from zphXM_random: uniform in -1 .. 1.
F32 zphXM_signedDraw();

/// The object and index a per-effect copy's statements are evaluated for.
SimObject* zphXM_choreographerOf(zphEffectWrapper* wrapper);
S32 zphXM_groupIndexOf(zphEffectWrapper* wrapper);

/// The mask bits of the members a modifier acts on, published as "$zphXfmMod::" constants.
class zphXM_Defs
{
public:
   enum ModifierMask : U32
   {
      POS = 1,
      ORI = 2,
      POS2 = 4,
      SCALE = 8,
      ALL_BUT_SCALE = 7,
      ALL = 15,
   };
};

/// The record a modifier changes in place.
struct zphXM_Params
{
   Point3F position = Point3F(0, 0, 0); ///< world space
   MatrixF orientation = MatrixF(true);
   Point3F scale = Point3F(1, 1, 1);
   Point3F position2 = Point3F(0, 0, 0);
   ColorF color = ColorF(0, 0, 0, 0);
   F32 visibility = 0.0f;
};

class zphXM_Base;

class zphXM_BaseData : public GameBaseData, public zphXM_Defs
{
   typedef GameBaseData Parent;

public:
   zphXM_BaseData() = default;
   /// A per-effect copy: every field.
   zphXM_BaseData(const zphXM_BaseData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_BaseData);
   /// Declares the field and sets the "$zphXfmMod::" constants.
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   /// The modifier for one running effect; none in the base.
   virtual zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer);

   bool ignoreTimeFactor = false; ///< the modifier runs at time factor 1, not the wrapper's

   /// The datablock a new modifier uses: this one, or a per-effect copy with its statements
   /// evaluated for the wrapper's choreographer and group index (the modifier deletes it).
   template <class Data> static Data* dataForEffect(Data* data, zphEffectWrapper* wrapper);
};

/// The timing fields of the weighted kinds (seconds; the bias scales all but the delay).
class zphXM_WeightedBaseData : public zphXM_BaseData
{
   typedef zphXM_BaseData Parent;

public:
   zphXM_WeightedBaseData() = default;
   zphXM_WeightedBaseData(const zphXM_WeightedBaseData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_WeightedBaseData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }

   /// Clamps the eases to 0 .. 1.
   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   /// No delay, a lifetime of 86400 and no fades: the weight is 1 throughout.
   bool hasDefaultTiming() const;

   static constexpr F32 DefaultLifetime = 86400.0f;
   F32 delay = 0.0f;
   F32 lifetime = DefaultLifetime;
   F32 fadeInTime = 0.0f;
   F32 fadeOutTime = 0.0f;
   Point2F fadeInEase = Point2F(0, 1);
   Point2F fadeOutEase = Point2F(0, 1);
   F32 lifetimeBias = 1.0f;
};

DefineConsoleType(TypezphXM_BaseDataPtr)
DefineConsoleType(TypezphXM_WeightedBaseDataPtr)

class zphXM_Base : public zphXM_Defs
{
public:
   /// The time factor is 1 when the datablock ignores it, else the wrapper's now.
   zphXM_Base(zphXM_BaseData* dataBlock, zphEffectWrapper* wrapper);
   /// A per-effect copy of the datablock goes with the modifier.
   virtual ~zphXM_Base();
   zphXM_Base(const zphXM_Base&) = delete;
   zphXM_Base& operator=(const zphXM_Base&) = delete;

   /// Once, when the effect starts.
   virtual void start(F32 startTime);
   /// Every update: changes the record; the base hands its position, orientation, second
   /// position and scale to update.
   virtual void updateParams(F32 step, F32 elapsed, zphXM_Params& params);
   virtual void update(F32 step, F32 elapsed, Point3F& position, MatrixF& orientation, Point3F& position2,
                       Point3F& scale);

   F32 getTimeFactor() const { return mTimeFactor; }

protected:
   /// The wrapper's constraint of that id now, or null.
   zphConstraint* findConstraint(zphConstraintId id) const;

   zphEffectWrapper* mWrapper;
   zphXM_BaseData* mDataBlock;
   F32 mTimeFactor;
};

class zphXM_WeightedBase : public zphXM_Base
{
public:
   /// Takes the spans from the datablock once; a bias not above 0 or not finite counts as 1.
   zphXM_WeightedBase(zphXM_WeightedBaseData* dataBlock, zphEffectWrapper* wrapper);
   /// 0 before the delay, the fade-in's ease, 1, the fade-out's ease, then 0.
   F32 calcWeight(F32 elapsed) const;

private:
   F32 mFadeInSpan, mFadeOutSpan;
   Point2F mFadeInEase, mFadeOutEase;
   F32 mBegin, mFull, mOut, mEnd;
};

/// Modifier classes of the weighted kinds come in pairs: Weighted = true reads the weight at the
/// elapsed time, false is 1 throughout (the fixed variant).
template <bool Weighted> class zphXM_Weighting : public zphXM_WeightedBase
{
public:
   using zphXM_WeightedBase::zphXM_WeightedBase;
   F32 weightAt(F32 elapsed) const { return Weighted ? calcWeight(elapsed) : 1.0f; }
};

template <class Data> Data* zphXM_BaseData::dataForEffect(Data* data, zphEffectWrapper* wrapper)
{
   if (!data->getSubstitutionCount())
      return data;
   Data* copy = new Data(*data, true);
   data->performSubstitutions(copy, zphXM_choreographerOf(wrapper), zphXM_groupIndexOf(wrapper));
   return copy;
}
