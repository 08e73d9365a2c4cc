// The waveforms, the interpolators and the wave and rider modifiers.
#include "zph/xm/zphXM_Wave.h"

#include "console/console.h"
#include "math/mMathFn.h"
#include "math/mQuat.h"
#include "math/mRandom.h"
#include <cmath>

// ---- Waveforms ------------------------------------------------------------------------------------

namespace
{
class zphXM_WaveformSine : public zphXM_Waveform
{
public:
   // The 0.75 shift starts the wave at its trough, so p = 0 gives 0, 0.25 gives 0.5 and 0.5 gives
   // 1, rising and falling like the triangle.
   F32 evaluate(F32 p) const override { return (mSin((p + 0.75f) * 6.2831855f) + 1.0f) * 0.5f; }
};

class zphXM_WaveformSquare : public zphXM_Waveform
{
public:
   // High on the half-open range 0.25 up to but not including 0.75, so the plateau is centred on
   // the same phase as the sine's and triangle's peak.
   F32 evaluate(F32 p) const override { return p < 0.25f || p >= 0.75f ? 0.0f : 1.0f; }
};

class zphXM_WaveformTriangle : public zphXM_Waveform
{
public:
   F32 evaluate(F32 p) const override { return p < 0.5f ? 2.0f * p : 2.0f * (1.0f - p); }
};

class zphXM_WaveformSawtooth : public zphXM_Waveform
{
public:
   F32 evaluate(F32 p) const override { return p; }
};

class zphXM_WaveformNoise : public zphXM_Waveform
{
public:
   // Ignores the phase and draws anew on each call, so two evaluations at one phase differ.
   F32 evaluate(F32) const override { return zphXM_random().randF(); }
};

class zphXM_WaveformOne : public zphXM_Waveform
{
public:
   F32 evaluate(F32) const override { return 1.0f; }
};
} // namespace

// The objects are function statics shared by all callers, which keep the pointer but must not
// delete it. None also yields the sine, so a caller for whom None means "no waveform" has to test
// for it first, as the rider's constructor does.
const zphXM_Waveform* zphXM_Waveform::find(S32 kind)
{
   static const zphXM_WaveformSine sine;
   static const zphXM_WaveformSquare square;
   static const zphXM_WaveformTriangle triangle;
   static const zphXM_WaveformSawtooth sawtooth;
   static const zphXM_WaveformNoise noise;
   static const zphXM_WaveformOne one;
   switch (kind)
   {
   case Square:
      return &square;
   case Triangle:
      return &triangle;
   case Sawtooth:
      return &sawtooth;
   case Noise:
      return &noise;
   case One:
      return &one;
   default:
      return &sine;
   }
}

// ---- Parameters -----------------------------------------------------------------------------------

zphXM_WaveTarget zphXM_WaveBase::parameterToMask(S32 parameter)
{
   typedef zphXM_WaveMember M;
   enum : U32
   {
      Color = 16,
      Visibility = 32,
   };
   // The index is the parameter value, so the order of rows is part of the datablock format: a new
   // row belongs at the end. A whole member comes before its components; 6 is all of position2, 7
   // its x, 19 the visibility.
   static const zphXM_WaveTarget Table[] = {
      {0, M::None, -1},
      {POS, M::Position, -1},         {POS, M::Position, 0},         {POS, M::Position, 1},
      {POS, M::Position, 2},          {ORI, M::Orientation, -1},     {POS2, M::Position2, -1},
      {POS2, M::Position2, 0},        {POS2, M::Position2, 1},       {POS2, M::Position2, 2},
      {SCALE, M::Scale, -1},          {SCALE, M::Scale, 0},          {SCALE, M::Scale, 1},
      {SCALE, M::Scale, 2},           {Color, M::Color, -1},         {Color, M::Color, 0},
      {Color, M::Color, 1},           {Color, M::Color, 2},          {Color, M::Color, 3},
      {Visibility, M::Visibility, -1},
   };
   // The cast comes after the sign test, so a negative value cannot turn into a large index; both
   // kinds of misfit get a target with mask 0.
   if (parameter < 0 || U32(parameter) >= sizeof(Table) / sizeof(Table[0]))
      return zphXM_WaveTarget();
   return Table[parameter];
}

F32* zphXM_WaveBase::findComponent(zphXM_Params& params, const zphXM_WaveTarget& target)
{
   Point3F* point = nullptr;
   switch (target.member)
   {
   case zphXM_WaveMember::Position:
      point = &params.position;
      break;
   case zphXM_WaveMember::Position2:
      point = &params.position2;
      break;
   case zphXM_WaveMember::Scale:
      point = &params.scale;
      break;
   // Colour channels return from here because they are not part of a point; the switch on x, y and
   // z below is reached only with point set.
   case zphXM_WaveMember::Color:
      switch (target.component)
      {
      case 0:
         return &params.color.red;
      case 1:
         return &params.color.green;
      case 2:
         return &params.color.blue;
      case 3:
         return &params.color.alpha;
      default:
         return nullptr;
      }
   // The visibility is a single float, so its table row has component -1 and the component is not
   // looked at.
   case zphXM_WaveMember::Visibility:
      return &params.visibility;
   default:
      return nullptr;
   }
   switch (target.component)
   {
   case 0:
      return &point->x;
   case 1:
      return &point->y;
   case 2:
      return &point->z;
   default:
      return nullptr;
   }
}

zphXM_WaveState& zphXM_WaveBase::sharedState()
{
   // One object for the program: a rider sees whatever the most recently updated or constructed
   // wave wrote, so a rider has to be updated after its wave and before another one.
   static zphXM_WaveState state;
   return state;
}

// ---- Interpolators ----------------------------------------------------------------------------------

namespace
{
// Add, Mul and Rep are compile-time policies: the op is chosen once, when the interpolator is
// created, and apply() has no branch on it.
struct Add
{
   static void apply(F32& x, F32 v) { x += v; }
};
struct Mul
{
   static void apply(F32& x, F32 v) { x *= v; }
};
struct Rep
{
   static void apply(F32& x, F32 v) { x = v; }
};

Point3F* findPoint(zphXM_Params& params, zphXM_WaveMember member)
{
   switch (member)
   {
   case zphXM_WaveMember::Position:
      return &params.position;
   case zphXM_WaveMember::Position2:
      return &params.position2;
   case zphXM_WaveMember::Scale:
      return &params.scale;
   default:
      return nullptr;
   }
}

/// The ends of a scalar interpolator: v = a' + (b' - a') t.
class zphXM_WaveInterp_Scalar : public zphXM_WaveInterp
{
public:
   // The current ends start without variance, so an interpolator is usable before its first
   // pulse(); a rider's runs like that until its wave starts a new pulse.
   explicit zphXM_WaveInterp_Scalar(const zphXM_WaveScalarEnds& ends) : mEnds(ends), mA(ends.a), mB(ends.b) {}
   void pulse() override
   {
      F32 r = zphXM_signedDraw();
      // Computed from the configured ends, not the current ones, so variance does not build up
      // over pulses. With synced variances one draw moves both ends: a = 0, b = 1, both variances
      // 0.5 and r = 0.4 give 0.2 and 1.2, the distance between them unchanged.
      mA = mEnds.a + mEnds.aVariance * r;
      if (!mEnds.syncVariances)
         r = zphXM_signedDraw();
      mB = mEnds.b + mEnds.bVariance * r;
   }

protected:
   // t is not clamped: an offDutyT outside 0 .. 1 extrapolates past the ends.
   F32 value(F32 t) const { return mA + (mB - mA) * t; }

private:
   zphXM_WaveScalarEnds mEnds;
   F32 mA, mB;
};

/// One float of the record.
template <class Op> class zphXM_WaveInterp_ScalarComponent : public zphXM_WaveInterp_Scalar
{
public:
   zphXM_WaveInterp_ScalarComponent(const zphXM_WaveScalarEnds& ends, const zphXM_WaveTarget& target)
      : zphXM_WaveInterp_Scalar(ends), mTarget(target)
   {
   }
   void apply(F32 t, zphXM_Params& params) override
   {
      if (F32* component = zphXM_WaveBase::findComponent(params, mTarget))
         Op::apply(*component, value(t));
   }

private:
   zphXM_WaveTarget mTarget;
};

/// A whole point, every component by v, or (Axis) by axis * v, the axis turned by the
/// orientation when Local.
template <class Op, bool Axis, bool Local> class zphXM_WaveInterp_ScalarPoint : public zphXM_WaveInterp_Scalar
{
public:
   zphXM_WaveInterp_ScalarPoint(const zphXM_WaveScalarEnds& ends, zphXM_WaveMember member, const Point3F& axis)
      : zphXM_WaveInterp_Scalar(ends), mMember(member), mAxis(axis)
   {
   }
   void apply(F32 t, zphXM_Params& params) override
   {
      Point3F* point = findPoint(params, mMember);
      if (!point)
         return;
      const F32 v = value(t);
      Point3F by(v, v, v);
      // Axis and Local are template constants, so each instance keeps only its own path. With Mul
      // or Rep, components the axis lacks become 0: axis (0, 0, 1) and v = 2 replace the point by
      // (0, 0, 2).
      if (Axis)
      {
         by = mAxis * v;
         // Uses the orientation as it stands in the record now, so a modifier that turned the
         // effect earlier in this update also turns the axis.
         if (Local)
            params.orientation.mulV(by);
      }
      Op::apply(point->x, by.x);
      Op::apply(point->y, by.y);
      Op::apply(point->z, by.z);
   }

private:
   zphXM_WaveMember mMember;
   Point3F mAxis;
};

/// The four channels by one value.
template <class Op> class zphXM_WaveInterp_ScalarColor : public zphXM_WaveInterp_Scalar
{
public:
   using zphXM_WaveInterp_Scalar::zphXM_WaveInterp_Scalar;
   void apply(F32 t, zphXM_Params& params) override
   {
      const F32 v = value(t);
      for (F32* channel : {&params.color.red, &params.color.green, &params.color.blue, &params.color.alpha})
         Op::apply(*channel, v);
   }
};

/// The orientation turned (Replace: set) by v degrees about the axis.
template <bool Replace> class zphXM_WaveInterp_ScalarOri : public zphXM_WaveInterp_Scalar
{
public:
   zphXM_WaveInterp_ScalarOri(const zphXM_WaveScalarEnds& ends, const Point3F& axis)
      : zphXM_WaveInterp_Scalar(ends), mAxis(axis)
   {
   }
   void apply(F32 t, zphXM_Params& params) override
   {
      MatrixF turn;
      // The value is in degrees, AngAxisF takes radians. The axis must have unit length, which
      // zphXM_createScalarInterp sees to.
      AngAxisF(mAxis, value(t) * (3.1415927f / 180.0f)).setMatrix(&turn);
      if (Replace)
         params.orientation = turn;
      else
         params.orientation.mul(turn);
   }

private:
   Point3F mAxis;
};

/// a + d * s per channel.
ColorF addScaled(const ColorF& a, const ColorF& d, F32 s)
{
   return ColorF(a.red + d.red * s, a.green + d.green * s, a.blue + d.blue * s, a.alpha + d.alpha * s);
}

ColorF lerpColor(const ColorF& a, const ColorF& b, F32 t)
{
   return ColorF(a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t,
                 a.alpha + (b.alpha - a.alpha) * t);
}

template <class Op> class zphXM_WaveInterp_Color : public zphXM_WaveInterp
{
public:
   explicit zphXM_WaveInterp_Color(const zphXM_WaveColorEnds& ends) : mEnds(ends), mA(ends.a), mB(ends.b) {}
   void pulse() override
   {
      // One draw serves all four channels, so a colour shifts along its variance as a whole
      // instead of each channel wandering by itself.
      F32 r = zphXM_signedDraw();
      mA = addScaled(mEnds.a, mEnds.aVariance, r);
      if (!mEnds.syncVariances)
         r = zphXM_signedDraw();
      mB = addScaled(mEnds.b, mEnds.bVariance, r);
   }
   void apply(F32 t, zphXM_Params& params) override
   {
      const ColorF v = lerpColor(mA, mB, t);
      Op::apply(params.color.red, v.red);
      Op::apply(params.color.green, v.green);
      Op::apply(params.color.blue, v.blue);
      Op::apply(params.color.alpha, v.alpha);
   }

private:
   zphXM_WaveColorEnds mEnds;
   ColorF mA, mB;
};

/// The class for an op: Add, Mul or Rep, or null for another op.
template <template <class> class Interp, class... Args> zphXM_WaveInterp* byOp(S32 op, const Args&... args)
{
   switch (op)
   {
   case zphXM_WaveCommonData::OpAdd:
      return new Interp<Add>(args...);
   case zphXM_WaveCommonData::OpMultiply:
      return new Interp<Mul>(args...);
   case zphXM_WaveCommonData::OpReplace:
      return new Interp<Rep>(args...);
   default:
      return nullptr;
   }
}

template <class Op> using PointAll = zphXM_WaveInterp_ScalarPoint<Op, false, false>;
template <class Op> using PointAxis = zphXM_WaveInterp_ScalarPoint<Op, true, false>;
template <class Op> using PointLocalAxis = zphXM_WaveInterp_ScalarPoint<Op, true, true>;
} // namespace

zphXM_WaveInterp* zphXM_createScalarInterp(const zphXM_WaveCommonData& data, const zphXM_WaveScalarEnds& ends)
{
   const zphXM_WaveTarget target = zphXM_WaveBase::parameterToMask(data.parameter);
   if (!target.mask)
   {
      data.creationError("unknown parameter specified.");
      return nullptr;
   }
   Point3F axis = data.axis;
   // An axis counts as missing when every component is at most 0.01 in size: (0.005, 0, 0) is
   // none, while (0.02, 0, 0) is normalized to (1, 0, 0). The test precedes normalize(), so a
   // near-zero vector is not scaled up.
   const bool noAxis = axis.x * axis.x <= 0.0001f && axis.y * axis.y <= 0.0001f && axis.z * axis.z <= 0.0001f;
   if (target.member == zphXM_WaveMember::Orientation && noAxis)
   {
      data.creationError("axis required.");
      return nullptr;
   }
   if (!noAxis)
      axis.normalize();
   zphXM_WaveInterp* interp = nullptr;
   if (target.component >= 0 || target.member == zphXM_WaveMember::Visibility)
   {
      // A throwaway record, used only to ask whether the target resolves to a float; apply() looks
      // it up again in the real one. Visibility needs its own test above because its component is
      // -1.
      zphXM_Params probe;
      if (!zphXM_WaveBase::findComponent(probe, target))
      {
         data.creationError("bad component offset.");
         return nullptr;
      }
      interp = byOp<zphXM_WaveInterp_ScalarComponent>(data.op, ends, target);
   }
   else if (target.member == zphXM_WaveMember::Orientation)
   {
      // Orientations can be multiplied or replaced but not added. An op outside the enum leaves
      // interp null and is reported at the end.
      if (data.op == zphXM_WaveCommonData::OpAdd)
      {
         data.creationError("invalid orientation op.");
         return nullptr;
      }
      if (data.op == zphXM_WaveCommonData::OpMultiply)
         interp = new zphXM_WaveInterp_ScalarOri<false>(ends, axis);
      else if (data.op == zphXM_WaveCommonData::OpReplace)
         interp = new zphXM_WaveInterp_ScalarOri<true>(ends, axis);
   }
   else if (target.member == zphXM_WaveMember::Color)
      interp = byOp<zphXM_WaveInterp_ScalarColor>(data.op, ends);
   else if (noAxis)
      interp = byOp<PointAll>(data.op, ends, target.member, axis);
   else if (data.axisIsLocal)
      interp = byOp<PointLocalAxis>(data.op, ends, target.member, axis);
   else
      interp = byOp<PointAxis>(data.op, ends, target.member, axis);
   if (!interp)
      data.creationError("failed to allocate wave interpolator.");
   return interp;
}

// Ignores the datablock's parameter and axis: only the op matters, since the target is the whole
// colour.
zphXM_WaveInterp* zphXM_createColorInterp(const zphXM_WaveCommonData& data, const zphXM_WaveColorEnds& ends)
{
   zphXM_WaveInterp* interp = byOp<zphXM_WaveInterp_Color>(data.op, ends);
   if (!interp)
      data.creationError("failed to allocate wave color interpolator.");
   return interp;
}

// ---- The wave -------------------------------------------------------------------------------------

namespace
{
const F32 MinSpeed = 0.001f;
const F32 MaxSpeed = 200.0f;

F32 clampSpeed(F32 speed)
{
   // The finite test comes first because a NaN can slip through a clamp. The lower limit keeps the
   // speed a valid divisor for pulse and rest lengths: speed 0 becomes 0.001, so one wave lasts
   // 1000 time units.
   return std::isfinite(speed) ? mClampF(speed, MinSpeed, MaxSpeed) : MinSpeed;
}
} // namespace

// The interpolator must not be null, as pulse() is called on it here; the zphXM_create functions
// can return null, so test their result first. The datablock is not owned and must outlive the
// modifier.
zphXM_WaveBase::zphXM_WaveBase(zphXM_WaveBaseData* data, zphEffectWrapper* wrapper, zphXM_WaveInterp* interp)
   : zphXM_WeightedBase(data, wrapper), mData(data), mInterp(interp), mWaveform(zphXM_Waveform::find(data->waveform)),
     mFixedWeight(data->hasDefaultTiming())
{
   // Starts riders off duty, with no pulse pending, until a wave has been updated.
   zphXM_WaveState& state = sharedState();
   state = zphXM_WaveState();
   // A duty cycle not above 0 would divide by nothing: the whole wave is on duty.
   mDutyCycle = data->dutyCycle > 0.0f && std::isfinite(data->dutyCycle) ? data->dutyCycle : 1.0f;
   mSpeed = clampSpeed(pickSpeed());
   mCycleStart = data->delay;
   // The speed must be settled first, as it turns the wave count into a length: 3 waves at speed 2
   // last 1.5.
   mEnd = mCycleStart + F32(drawCount(data->wavesPerPulse)) / mSpeed;
   mInterp->pulse();
}

zphXM_WaveBase::~zphXM_WaveBase()
{
   delete mInterp;
}

F32 zphXM_WaveBase::pickSpeed() const
{
   if (std::fabs(mData->speedVariance) >= 1e-8f)
      return mData->speed + mData->speedVariance * zphXM_signedDraw();
   return mData->speed;
}

// A speed variance takes precedence over acceleration: each pulse then draws afresh around the
// configured speed. Otherwise the change compounds, so speed 1 with acceleration 0.5 runs 1, 1.5,
// 2.25 and on to the upper limit.
F32 zphXM_WaveBase::nextSpeed() const
{
   if (std::fabs(mData->speedVariance) >= 1e-8f)
      return pickSpeed();
   return mSpeed * (1.0f + mData->acceleration);
}

U32 zphXM_WaveBase::drawCount(const ByteRange& range)
{
   // Also protects the modulus below: a range of 5 to 4 would make it 0. Both ends are included,
   // so 2 to 4 takes the remainder by 3 and yields 2, 3 or 4.
   if (range.low >= range.high)
      return range.low;
   return range.low + U32(zphXM_random().randI()) % (U32(range.high) - range.low + 1);
}

void zphXM_WaveBase::startPulse()
{
   // Expects mCycleStart to hold the new pulse's start already, and sets the speed before the end
   // that depends on it.
   mSpeed = clampSpeed(nextSpeed());
   mEnd = mCycleStart + F32(drawCount(mData->wavesPerPulse)) / mSpeed;
   mInterp->pulse();
   sharedState().newPulse = true;
}

void zphXM_WaveBase::updateParams(F32, F32 elapsed, zphXM_Params& params)
{
   // The interpolator lives apart on the heap: fetched while the wave's value is worked out.
   __builtin_prefetch(mInterp);
   zphXM_WaveState& state = sharedState();
   // The flag lasts for one update of the wave; a rider not updated before the next one misses the
   // pulse and keeps its old ends.
   state.newPulse = false;
   const F32 t = elapsed - mData->delay;
   // One transition an update: a pulse ends into a rest, a rest into a pulse; a rest too short to
   // hold starts the next pulse at once.
   if (t > mEnd)
   {
      // Continues from the planned end rather than from t, so late updates add no drift: a pulse
      // due to end at 1.0 but noticed at 1.02 is followed by one that is already 0.02 old.
      mCycleStart = mEnd;
      mResting = !mResting;
      if (mResting)
      {
         // Rest waves are timed at the speed of the pulse just ended: 2 waves at speed 4 plus a
         // duration of 0.5 rest for 1.0.
         F32 rest = F32(drawCount(mData->wavesPerRest)) / mSpeed + mData->restDuration;
         if (mData->restDurationVariance != 0.0f)
            rest += mData->restDurationVariance * zphXM_signedDraw();
         // A NaN fails the first comparison, hence the separate finite test. With the default rest
         // of 0 waves and 0 duration this branch is always taken, and pulses follow one another
         // directly.
         if (rest < 0.01f || !std::isfinite(rest))
            mResting = false;
         else
            mEnd = mCycleStart + rest;
      }
      if (!mResting)
         startPulse();
   }
   if (mResting)
   {
      // Phase and value keep their old contents during a rest, so riders have to look at offDuty
      // before using them.
      state.offDuty = true;
      mInterp->apply(mData->offDutyT, params);
      return;
   }
   const F32 cycles = (t - mCycleStart) * mSpeed + mData->phaseShift;
   // The fraction of the current wave, stretched so that the duty part covers 0 .. 1. With a duty
   // cycle of 0.5, 2.3 cycles give phase 0.6, while 2.7 give 1.4, which is off duty. Taking the
   // floor keeps the fraction positive for a negative phaseShift too.
   F32 phase = (cycles - mFloor(cycles)) / mDutyCycle;
   // Written as a negation so that a NaN phase also counts as off duty.
   if (!(phase <= 1.0f))
   {
      state.offDuty = true;
      mInterp->apply(mData->offDutyT, params);
      return;
   }
   // Done after the duty test, so it changes where the waveform is sampled, not when the wave is
   // on duty. Phase 0.8 shifted by 0.4 wraps to 0.2; the single subtraction covers shifts up to 1.
   if (mData->dutyShift > 0.0f)
   {
      phase += mData->dutyShift;
      if (phase > 1.0f)
         phase -= 1.0f;
   }
   state.phase = phase;
   state.offDuty = false;
   // Riders get the unweighted value, since each applies its own weight.
   state.value = mWaveform->evaluate(phase);
   // The weight fades towards offDutyT rather than towards 0, so a faded wave meets its rest value
   // without a jump: offDutyT 0.2, value 1 and weight 0.5 give 0.6.
   const F32 value = mFixedWeight ? state.value : mData->offDutyT + (state.value - mData->offDutyT) * calcWeight(t);
   mInterp->apply(value, params);
}

// ---- The rider ------------------------------------------------------------------------------------

zphXM_WaveRiderBase::zphXM_WaveRiderBase(zphXM_WaveRiderBaseData* data, zphEffectWrapper* wrapper,
                                         zphXM_WaveInterp* interp)
   : zphXM_WeightedBase(data, wrapper), mData(data), mInterp(interp),
     mWaveform(data->waveform != zphXM_Waveform::None ? zphXM_Waveform::find(data->waveform) : nullptr),
     mFixedWeight(data->hasDefaultTiming())
{
}

zphXM_WaveRiderBase::~zphXM_WaveRiderBase()
{
   // The interpolator belongs to this rider alone; the waveform is shared and stays.
   delete mInterp;
}

void zphXM_WaveRiderBase::updateParams(F32, F32 elapsed, zphXM_Params& params)
{
   const zphXM_WaveState& state = zphXM_WaveBase::sharedState();
   // Comes before the off-duty return, so new ends are drawn even in an update that applies
   // offDutyT.
   if (state.newPulse)
      mInterp->pulse();
   if (state.offDuty)
   {
      mInterp->apply(mData->offDutyT, params);
      return;
   }
   // Without its own waveform a rider repeats the wave's value, even a noise value; with one it
   // samples the same phase anew. At phase 0.25 a triangle rider gets 0.5 while its square wave is
   // at 1.
   const F32 value = mWaveform ? mWaveform->evaluate(state.phase) : state.value;
   mInterp->apply(mFixedWeight ? value : mData->offDutyT + (value - mData->offDutyT) * calcWeight(elapsed), params);
}
