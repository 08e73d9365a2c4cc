// Wave modifiers: drive one parameter of an effect (a component or the whole of its position,
// second position or scale, its orientation, its colour or one channel, its visibility) with a
// periodic waveform. A wave runs in pulses of whole waves separated by rests, may vary or
// accelerate its speed from pulse to pulse, and maps its 0 .. 1 value onto the parameter between
// two ends a and b by adding, multiplying or replacing. A wave rider has no clock of its own: it
// follows the wave modifier updated last (its pulses, phase and rests), so that several
// parameters move in step. The state a wave leaves for riders is one set of values for the
// whole program.
#pragma once

#include "zph/xm/zphXfmModifier.h"
#include "zph/zephrane.h"

// ---- Waveforms ------------------------------------------------------------------------------------

/// A map from a phase in 0 .. 1 to a value in 0 .. 1; six shared, stateless objects.
class zphXM_Waveform
{
public:
   enum Kind : S32
   {
      None = 0,
      Sine = 1,
      Square = 2,
      Triangle = 3,
      Sawtooth = 4,
      Noise = 5,
      One = 6,
   };
   virtual ~zphXM_Waveform() = default;
   virtual F32 evaluate(F32 phase) const = 0;
   /// Square to one for 2 .. 6, the sine for every other kind.
   static const zphXM_Waveform* find(S32 kind);
};

// ---- The parameters a wave drives -----------------------------------------------------------------

/// The member of zphXM_Params a parameter names.
enum class zphXM_WaveMember : U8
{
   None,
   Position,
   Orientation,
   Position2,
   Scale,
   Color,
   Visibility,
};

struct zphXM_WaveTarget
{
   U32 mask = 0;            ///< zphXM_Defs bits, 16 for the colour, 32 for the visibility; 0: none
   zphXM_WaveMember member = zphXM_WaveMember::None;
   S32 component = -1;      ///< -1: the whole member
};

// ---- Interpolators ----------------------------------------------------------------------------------

/// Maps the wave's value onto the record between the current ends.
class zphXM_WaveInterp
{
public:
   virtual ~zphXM_WaveInterp() = default;
   virtual void apply(F32 t, zphXM_Params& params) = 0;
   /// Draws new ends from the variances.
   virtual void pulse() = 0;
};

/// The ends of a scalar interpolator and their variances.
struct zphXM_WaveScalarEnds
{
   F32 a = 0.0f, b = 1.0f, aVariance = 0.0f, bVariance = 0.0f;
   bool syncVariances = false;
};

struct zphXM_WaveColorEnds
{
   ColorF a = ColorF(0, 0, 0, 0), b = ColorF(1, 1, 1, 1), aVariance = ColorF(0, 0, 0, 0),
          bVariance = ColorF(0, 0, 0, 0);
   bool syncVariances = false;
};

class zphXM_WaveCommonData;

/// The interpolator the datablock's parameter, op and axis pick; null with the reason printed.
zphXM_WaveInterp* zphXM_createScalarInterp(const zphXM_WaveCommonData& data, const zphXM_WaveScalarEnds& ends);
zphXM_WaveInterp* zphXM_createColorInterp(const zphXM_WaveCommonData& data, const zphXM_WaveColorEnds& ends);

// ---- Datablocks ---------------------------------------------------------------------------------------

/// What waves and riders share: the waveform, the parameter and how it is changed.
class zphXM_WaveCommonData : public zphXM_WeightedBaseData
{
   typedef zphXM_WeightedBaseData Parent;

public:
   enum Op : S32
   {
      OpAdd = 0,
      OpMultiply = 1,
      OpReplace = 2,
   };
   enum
   {
      WaveformBits = 3,
      ParameterBits = 5,
      OpBits = 2,
   };

   zphXM_WaveCommonData() = default;
   zphXM_WaveCommonData(const zphXM_WaveCommonData& source, bool clone);
   /// The interpolator of the value datablock; null with its error printed.
   virtual zphXM_WaveInterp* createInterp() = 0;
   /// This datablock, or its per-effect copy (zphXM_BaseData::dataForEffect).
   virtual zphXM_WaveCommonData* dataForEffect(zphEffectWrapper* wrapper) = 0;
   /// Prints "<class>::<name> -- <what>" as an error.
   void creationError(const char* what) const;

   S32 waveform = zphXM_Waveform::Sine;
   S32 parameter = 0;
   S32 op = OpAdd;
   F32 offDutyT = 0.0f;
   Point3F axis = Point3F(0, 0, 0);
   bool axisIsLocal = true;

protected:
   void packCommon(BitStream* stream);
   void unpackCommon(BitStream* stream);
   void writeAxis(BitStream* stream);
   void readAxis(BitStream* stream);
};

class zphXM_WaveBaseData : public zphXM_WaveCommonData
{
   typedef zphXM_WaveCommonData Parent;

public:
   zphXM_WaveBaseData() = default;
   zphXM_WaveBaseData(const zphXM_WaveBaseData& source, bool clone);
   static void registerFields();
   /// Orders the byte ranges.
   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   F32 speed = 1.0f;
   F32 speedVariance = 0.0f;
   F32 acceleration = 0.0f;
   F32 phaseShift = 0.0f;
   F32 dutyCycle = 1.0f;
   F32 dutyShift = 0.0f;
   ByteRange wavesPerPulse = {1, 1};
   ByteRange wavesPerRest = {0, 0};
   F32 restDuration = 0.0f;
   F32 restDurationVariance = 0.0f;
};

class zphXM_WaveRiderBaseData : public zphXM_WaveCommonData
{
   typedef zphXM_WaveCommonData Parent;

public:
   zphXM_WaveRiderBaseData() { waveform = zphXM_Waveform::None; }
   zphXM_WaveRiderBaseData(const zphXM_WaveRiderBaseData& source, bool clone) : zphXM_WaveCommonData(source, clone) {}
   static void registerFields();
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;
};

/// A scalar value between a and b, for a wave or a rider.
template <class Base, class Self> class zphXM_WaveScalarT : public Base
{
   typedef Base Parent;

public:
   zphXM_WaveScalarT() = default;
   zphXM_WaveScalarT(const zphXM_WaveScalarT& source, bool clone) : Base(source, clone), ends(source.ends) {}
   static void registerFields();
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_WaveInterp* createInterp() override;
   zphXM_WaveCommonData* dataForEffect(zphEffectWrapper* wrapper) override
   {
      return zphXM_BaseData::dataForEffect(static_cast<Self*>(this), wrapper);
   }

   zphXM_WaveScalarEnds ends;
};

/// A colour between a and b, for a wave or a rider; always the whole colour.
template <class Base, class Self> class zphXM_WaveColorT : public Base
{
   typedef Base Parent;

public:
   zphXM_WaveColorT() = default;
   zphXM_WaveColorT(const zphXM_WaveColorT& source, bool clone) : Base(source, clone), ends(source.ends) {}
   static void registerFields();
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_WaveInterp* createInterp() override;
   zphXM_WaveCommonData* dataForEffect(zphEffectWrapper* wrapper) override
   {
      return zphXM_BaseData::dataForEffect(static_cast<Self*>(this), wrapper);
   }

   zphXM_WaveColorEnds ends;
};

#define ZPH_WAVE_VALUE_DATA(Name, Value, Base)                                                          \
   class Name : public Value<Base, Name>                                                               \
   {                                                                                                   \
   public:                                                                                             \
      typedef Value<Base, Name> Parent;                                                                \
      Name() = default;                                                                                \
      Name(const Name& source, bool clone) : Parent(source, clone) {}                                  \
      DECLARE_CONOBJECT(Name);                                                                         \
   };

ZPH_WAVE_VALUE_DATA(zphXM_WaveScalarData, zphXM_WaveScalarT, zphXM_WaveBaseData)
ZPH_WAVE_VALUE_DATA(zphXM_WaveRiderScalarData, zphXM_WaveScalarT, zphXM_WaveRiderBaseData)
ZPH_WAVE_VALUE_DATA(zphXM_WaveColorData, zphXM_WaveColorT, zphXM_WaveBaseData)
ZPH_WAVE_VALUE_DATA(zphXM_WaveRiderColorData, zphXM_WaveColorT, zphXM_WaveRiderBaseData)
#undef ZPH_WAVE_VALUE_DATA

// ---- The modifiers ----------------------------------------------------------------------------------

/// What the last updated wave left for the riders after it.
struct zphXM_WaveState
{
   F32 value = 0.0f;
   F32 phase = 0.0f;
   bool newPulse = false;
   bool offDuty = true;
};

class zphXM_WaveBase : public zphXM_WeightedBase
{
public:
   /// Owns the interpolator; sets the shared state to its start.
   zphXM_WaveBase(zphXM_WaveBaseData* data, zphEffectWrapper* wrapper, zphXM_WaveInterp* interp);
   ~zphXM_WaveBase() override;
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;

   /// The member and component a parameter value names; mask 0 outside the table.
   static zphXM_WaveTarget parameterToMask(S32 parameter);
   /// The float a target names in the record, or null for none (or a whole member).
   static F32* findComponent(zphXM_Params& params, const zphXM_WaveTarget& target);
   /// The program's shared wave state.
   static zphXM_WaveState& sharedState();

   F32 getSpeed() const { return mSpeed; }
   bool isResting() const { return mResting; }

private:
   F32 pickSpeed() const;
   F32 nextSpeed() const;
   /// A whole count within the range.
   static U32 drawCount(const ByteRange& range);
   void startPulse();

   zphXM_WaveBaseData* mData;
   zphXM_WaveInterp* mInterp;
   const zphXM_Waveform* mWaveform;
   F32 mSpeed;
   F32 mDutyCycle;
   bool mFixedWeight;
   bool mResting = false;
   F32 mCycleStart;
   F32 mEnd;
};

class zphXM_WaveRiderBase : public zphXM_WeightedBase
{
public:
   zphXM_WaveRiderBase(zphXM_WaveRiderBaseData* data, zphEffectWrapper* wrapper, zphXM_WaveInterp* interp);
   ~zphXM_WaveRiderBase() override;
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;

private:
   zphXM_WaveRiderBaseData* mData;
   zphXM_WaveInterp* mInterp;
   const zphXM_Waveform* mWaveform; ///< null: the wave's own value
   bool mFixedWeight;
};
