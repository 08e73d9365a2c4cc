// The aim, spin, random rotation, scale, freeze and shockwave modifiers and their datablocks.
#include "zph/xm/zphXM_Motion.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "math/mMathFn.h"
#include "math/mQuat.h"
#include "math/mathTypes.h"
#include "math/mathUtils.h"
#include <cmath>

// Turns, scales, holds or pushes an effect by rewriting the zphXM_Params passed to each update.
// The datablocks hold the settings, send them over the network, and in create build a modifier
// from the data dataForEffect returns, picking a template form where several exist. Random choices
// are made in the modifiers' constructors, so they stay fixed for the modifier's life. Spin,
// freeze and shockwave also keep state between updates, so their results depend on earlier calls;
// aim, scale and random rotation work from the current params and their settings alone. Each
// unpackData has to read in the order and widths its packData wrote, the parent's part first.
IMPLEMENT_CO_DATABLOCK(zphXM_AimData);
IMPLEMENT_CO_DATABLOCK(zphXM_SpinData);
IMPLEMENT_CO_DATABLOCK(zphXM_RandomRotData);
IMPLEMENT_CO_DATABLOCK(zphXM_ScaleData);
IMPLEMENT_CO_DATABLOCK(zphXM_FreezeData);
IMPLEMENT_CO_DATABLOCK(zphXM_ShockwaveData);

namespace
{
const F32 RadiansPerDegree = 3.1415927f / 180.0f;
const F32 TwoPi = 2.0f * 3.1415927f;

void writePoint(BitStream* stream, const Point3F& point)
{
   stream->write(point.x);
   stream->write(point.y);
   stream->write(point.z);
}

void readPoint(BitStream* stream, Point3F& point)
{
   stream->read(&point.x);
   stream->read(&point.y);
   stream->read(&point.z);
}

/// Unit length unless it is 0.0001 long or less (then it stays as it is).
void normalizeAxis(Point3F& axis)
{
   if (axis.len() > 0.0001f)
      axis.normalize();
}

/// The direction from a towards b, unit length; straight up when they coincide.
Point3F directionTo(const Point3F& from, const Point3F& to)
{
   Point3F direction = to - from;
   const F32 length = direction.len();
   // The negated test also catches a NaN length, and isfinite catches one that overflowed, so the
   // division below gets a usable length. From (0, 0, 0) to (3, 4, 0) the length is 5 and the
   // result (0.6, 0.8, 0).
   if (!(length > 0.0f) || !std::isfinite(length))
      return Point3F(0, 0, 1);
   return direction / length;
}
} // namespace

// ---- Aim ------------------------------------------------------------------------------------------

zphXM_AimData::zphXM_AimData(const zphXM_AimData& source, bool clone)
   : zphXM_WeightedBaseData(source, clone), aimZOnly(source.aimZOnly)
{
}

void zphXM_AimData::registerFields()
{
   Parent::registerFields();
   addField("aimZOnly", TypeBool, Offset(aimZOnly, zphXM_AimData));
}

void zphXM_AimData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeFlag(aimZOnly);
}

void zphXM_AimData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   aimZOnly = stream->readFlag();
}

zphXM_Base* zphXM_AimData::create(zphEffectWrapper* wrapper, bool)
{
   zphXM_AimData* data = dataForEffect(this, wrapper);
   // With default timing the fixed forms are used, which set the full aim without working out a
   // weight.
   const bool fixed = data->hasDefaultTiming();
   // The cast gives both arms of the conditional a common pointer type; the two template forms are
   // unrelated classes, so it wouldn't compile without it.
   if (data->aimZOnly)
      return fixed ? (zphXM_Base*)new zphXM_Aim_fixed_z(data, wrapper) : new zphXM_Aim_weighted_z(data, wrapper);
   return fixed ? (zphXM_Base*)new zphXM_Aim_fixed(data, wrapper) : new zphXM_Aim_weighted(data, wrapper);
}

template <bool Weighted, bool ZOnly>
void zphXM_AimT<Weighted, ZOnly>::updateParams(F32, F32 elapsed, zphXM_Params& params)
{
   // Works on a copy, so position2 itself stays unchanged for whatever reads the params next. In
   // the ZOnly forms the copy takes the effect's own height, which makes the direction horizontal.
   // With position (0, 0, 5) and position2 (0, 0, 9) the two then coincide, and directionTo falls
   // back to straight up.
   Point3F target = params.position2;
   if (ZOnly)
      target.z = params.position.z;
   const MatrixF aim = MathUtils::createOrientFromDir(directionTo(params.position, target));
   if (!Weighted)
   {
      params.orientation = aim;
      return;
   }
   QuatF turned;
   // Weight 0 keeps the incoming orientation and 1 gives the full aim; 0.25 of a 90 degree
   // difference turns it 22.5 degrees. The this-> is needed because weightAt comes from a base
   // that depends on the template argument.
   turned.slerp(QuatF(params.orientation), QuatF(aim), this->weightAt(elapsed));
   turned.setMatrix(&params.orientation);
}

// The header only declares updateParams, so the forms are instantiated here for code that includes
// the header. A new combination used elsewhere needs its own line.
template class zphXM_AimT<false, false>;
template class zphXM_AimT<true, false>;
template class zphXM_AimT<false, true>;
template class zphXM_AimT<true, true>;

// ---- Spin -----------------------------------------------------------------------------------------

zphXM_SpinData::zphXM_SpinData(const zphXM_SpinData& source, bool clone)
   : zphXM_WeightedBaseData(source, clone), spinAxis(source.spinAxis), spinAngle(source.spinAngle),
     spinAngleVariance(source.spinAngleVariance), spinRate(source.spinRate), spinRateVariance(source.spinRateVariance)
{
}

void zphXM_SpinData::registerFields()
{
   Parent::registerFields();
   typedef zphXM_SpinData D;
   addField("spinAxis", TypePoint3F, Offset(spinAxis, D));
   addField("spinAngle", TypeF32, Offset(spinAngle, D));
   addField("spinAngleVariance", TypeF32, Offset(spinAngleVariance, D));
   addField("spinRate", TypeF32, Offset(spinRate, D));
   addField("spinRateVariance", TypeF32, Offset(spinRateVariance, D));
}

bool zphXM_SpinData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Runs only once the parent has accepted the datablock. An axis too short to normalise is left
   // alone, and the spin constructor then sees its length and turns nothing.
   normalizeAxis(spinAxis);
   return true;
}

void zphXM_SpinData::packData(BitStream* stream)
{
   Parent::packData(stream);
   writePoint(stream, spinAxis);
   stream->write(spinAngle);
   stream->write(spinAngleVariance);
   stream->write(spinRate);
   stream->write(spinRateVariance);
}

void zphXM_SpinData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   readPoint(stream, spinAxis);
   stream->read(&spinAngle);
   stream->read(&spinAngleVariance);
   stream->read(&spinRate);
   stream->read(&spinRateVariance);
}

zphXM_Base* zphXM_SpinData::create(zphEffectWrapper* wrapper, bool)
{
   zphXM_SpinData* data = dataForEffect(this, wrapper);
   if (data->hasDefaultTiming())
      return new zphXM_Spin_fixed(data, wrapper);
   return new zphXM_Spin_weighted(data, wrapper);
}

template <bool Weighted>
zphXM_SpinT<Weighted>::zphXM_SpinT(zphXM_SpinData* data, zphEffectWrapper* wrapper)
   : zphXM_Weighting<Weighted>(data, wrapper), mAxis(data->spinAxis), mTurns(data->spinAxis.len() > 0.0001f)
{
   // The variance is added before the division, so both parts are scaled by the time factor: a
   // rate of 90 with no variance and a time factor of 2 is stored as 45. A zero variance makes no
   // random draw.
   mRate = data->spinRate;
   if (data->spinRateVariance != 0.0f)
      mRate += data->spinRateVariance * zphXM_signedDraw();
   // A performance stopped dead (time factor 0) is not divided by.
   if (std::fabs(this->mTimeFactor) >= 1e-6f)
      mRate /= this->mTimeFactor;
   F32 degrees = data->spinAngle;
   if (data->spinAngleVariance != 0.0f)
      degrees += data->spinAngleVariance * zphXM_signedDraw();
   mAngle = degrees * RadiansPerDegree;
}

template <bool Weighted> void zphXM_SpinT<Weighted>::updateParams(F32 step, F32 elapsed, zphXM_Params& params)
{
   // The angle is accumulated step by step, so a changing weight alters the speed and never makes
   // the angle jump back. At 90 degrees a second, weight 1 and a step of 0.1, it grows by 9
   // degrees, about 0.157 radians.
   mAngle += mRate * this->weightAt(elapsed) * step * RadiansPerDegree;
   // Whole turns are taken off so the angle keeps its precision over a long life.
   if (std::fabs(mAngle) >= 4.0f * TwoPi)
      mAngle = std::fmod(mAngle, TwoPi);
   // An angle that has become infinite or NaN can't recover through the sum above, so from then on
   // the orientation is passed through unchanged.
   if (!mTurns || !std::isfinite(mAngle))
      return;
   MatrixF turn;
   AngAxisF(mAxis, mAngle).setMatrix(&turn);
   // The turn is multiplied on the right, so it happens in the effect's own space before the
   // incoming orientation is applied. Swapping the order would spin it about the outer axes
   // instead.
   params.orientation.mul(turn);
}

template class zphXM_SpinT<false>;
template class zphXM_SpinT<true>;

// ---- Random rotation ------------------------------------------------------------------------------

zphXM_RandomRotData::zphXM_RandomRotData(const zphXM_RandomRotData& source, bool clone)
   : zphXM_BaseData(source, clone), axis(source.axis), thetaMin(source.thetaMin), thetaMax(source.thetaMax),
     phiMin(source.phiMin), phiMax(source.phiMax)
{
}

void zphXM_RandomRotData::registerFields()
{
   Parent::registerFields();
   typedef zphXM_RandomRotData D;
   addField("axis", TypePoint3F, Offset(axis, D));
   addField("thetaMin", TypeF32, Offset(thetaMin, D));
   addField("thetaMax", TypeF32, Offset(thetaMax, D));
   addField("phiMin", TypeF32, Offset(phiMin, D));
   addField("phiMax", TypeF32, Offset(phiMax, D));
}

bool zphXM_RandomRotData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Normalised here because the modifier's constructor passes this axis straight to randomDir.
   normalizeAxis(axis);
   return true;
}

void zphXM_RandomRotData::packData(BitStream* stream)
{
   Parent::packData(stream);
   writePoint(stream, axis);
   stream->write(thetaMin);
   stream->write(thetaMax);
   stream->write(phiMin);
   stream->write(phiMax);
}

void zphXM_RandomRotData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   readPoint(stream, axis);
   stream->read(&thetaMin);
   stream->read(&thetaMax);
   stream->read(&phiMin);
   stream->read(&phiMax);
}

zphXM_Base* zphXM_RandomRotData::create(zphEffectWrapper* wrapper, bool)
{
   return new zphXM_RandomRot(dataForEffect(this, wrapper), wrapper);
}

zphXM_RandomRot::zphXM_RandomRot(zphXM_RandomRotData* data, zphEffectWrapper* wrapper)
   : zphXM_Base(data, wrapper),
     mOrientation(MathUtils::createOrientFromDir(
        MathUtils::randomDir(data->axis, data->thetaMin, data->thetaMax, data->phiMin, data->phiMax)))
{
   // Only the rotation is wanted, so the translation part of the matrix is cleared before it is
   // handed out in each update.
   mOrientation.setPosition(Point3F(0, 0, 0));
}

void zphXM_RandomRot::updateParams(F32, F32, zphXM_Params& params)
{
   // Replaces the incoming orientation completely; a turn made earlier on the same params is lost,
   // while one made afterwards builds on this.
   params.orientation = mOrientation;
}

// ---- Scale ----------------------------------------------------------------------------------------

zphXM_ScaleData::zphXM_ScaleData(const zphXM_ScaleData& source, bool clone)
   : zphXM_WeightedBaseData(source, clone), scale(source.scale)
{
}

void zphXM_ScaleData::registerFields()
{
   Parent::registerFields();
   addField("scale", TypePoint3F, Offset(scale, zphXM_ScaleData));
}

void zphXM_ScaleData::packData(BitStream* stream)
{
   Parent::packData(stream);
   writePoint(stream, scale);
}

void zphXM_ScaleData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   readPoint(stream, scale);
}

zphXM_Base* zphXM_ScaleData::create(zphEffectWrapper* wrapper, bool)
{
   // There is no fixed form here, so the weight is worked out even with default timing.
   return new zphXM_Scale_weighted(dataForEffect(this, wrapper), wrapper);
}

zphXM_Scale_weighted::zphXM_Scale_weighted(zphXM_ScaleData* data, zphEffectWrapper* wrapper)
   : zphXM_WeightedBase(data, wrapper), mScale(data->scale)
{
}

void zphXM_Scale_weighted::updateParams(F32, F32 elapsed, zphXM_Params& params)
{
   // The scale is added, not multiplied. From (1, 1, 1) with mScale (2, 0, -3) and weight 0.5 the
   // sum is (2, 1, -0.5), and the limit below raises z to 0.00001. This keeps a shrinking effect
   // from reaching zero size or turning inside out.
   params.scale += mScale * calcWeight(elapsed);
   params.scale.set(getMax(params.scale.x, 0.00001f), getMax(params.scale.y, 0.00001f),
                    getMax(params.scale.z, 0.00001f));
}

// ---- Freeze ---------------------------------------------------------------------------------------

zphXM_FreezeData::zphXM_FreezeData(const zphXM_FreezeData& source, bool clone)
   : zphXM_BaseData(source, clone), mask(source.mask), delay(source.delay)
{
}

void zphXM_FreezeData::registerFields()
{
   Parent::registerFields();
   addField("mask", TypeS32, Offset(mask, zphXM_FreezeData));
   addField("delay", TypeF32, Offset(delay, zphXM_FreezeData));
}

void zphXM_FreezeData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(mask);
   stream->write(delay);
}

void zphXM_FreezeData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&mask);
   stream->read(&delay);
}

zphXM_Base* zphXM_FreezeData::create(zphEffectWrapper* wrapper, bool)
{
   zphXM_FreezeData* data = dataForEffect(this, wrapper);
   // A mask that equals one of these values exactly gets a form with its parts fixed at compile
   // time. Any other value, such as a mix of two parts, goes to the general form, which reads the
   // mask from the datablock.
   switch (data->mask)
   {
   case POS:
      return new zphXM_Freeze_pos(data, wrapper);
   case ORI:
      return new zphXM_Freeze_ori(data, wrapper);
   case POS2:
      return new zphXM_Freeze_pos2(data, wrapper);
   case ALL_BUT_SCALE:
      return new zphXM_Freeze_all_but_scale(data, wrapper);
   default:
      return new zphXM_Freeze(data, wrapper);
   }
}

// For the general form, bits outside ALL_BUT_SCALE are dropped from the mask, and a mask with none
// left holds nothing.
template <U32 Parts>
zphXM_FreezeT<Parts>::zphXM_FreezeT(zphXM_FreezeData* data, zphEffectWrapper* wrapper)
   : zphXM_Base(data, wrapper), mParts(Parts ? Parts : U32(data->mask) & ALL_BUT_SCALE), mDelay(data->delay)
{
}

template <U32 Parts> void zphXM_FreezeT<Parts>::updateParams(F32, F32 elapsed, zphXM_Params& params)
{
   if (elapsed < mDelay)
      return;
   // The first update to get past the delay only records, since params already hold the values to
   // keep. With a delay of 2 and updates at 1.9 and 2.05, the transform of 2.05 is the one held.
   // All three parts are stored whatever the mask, which matters only when they are written back.
   if (!mHeld)
   {
      mHeld = true;
      mPosition = params.position;
      mOrientation = params.orientation;
      mPosition2 = params.position2;
      return;
   }
   if (mParts & POS)
      params.position = mPosition;
   if (mParts & ORI)
      params.orientation = mOrientation;
   if (mParts & POS2)
      params.position2 = mPosition2;
}

template class zphXM_FreezeT<zphXM_Defs::POS>;
template class zphXM_FreezeT<zphXM_Defs::ORI>;
template class zphXM_FreezeT<zphXM_Defs::POS2>;
template class zphXM_FreezeT<zphXM_Defs::ALL_BUT_SCALE>;
// Parts of 0 is the general form that takes its mask at run time.
template class zphXM_FreezeT<0>;

// ---- Shockwave ------------------------------------------------------------------------------------

zphXM_ShockwaveData::zphXM_ShockwaveData(const zphXM_ShockwaveData& source, bool clone)
   : zphXM_BaseData(source, clone), rate(source.rate), aimZOnly(source.aimZOnly)
{
}

void zphXM_ShockwaveData::registerFields()
{
   Parent::registerFields();
   addField("rate", TypeF32, Offset(rate, zphXM_ShockwaveData));
   addField("aimZOnly", TypeBool, Offset(aimZOnly, zphXM_ShockwaveData));
}

void zphXM_ShockwaveData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(rate);
   // The flag travels as a whole byte, unlike aim's single writeFlag bit, so unpackData has to
   // read a U8 to stay aligned with the stream.
   stream->write(U8(aimZOnly ? 1 : 0));
}

void zphXM_ShockwaveData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&rate);
   U8 flag = 0;
   stream->read(&flag);
   aimZOnly = flag != 0;
}

zphXM_Base* zphXM_ShockwaveData::create(zphEffectWrapper* wrapper, bool)
{
   return new zphXM_Shockwave(dataForEffect(this, wrapper), wrapper);
}

zphXM_Shockwave::zphXM_Shockwave(zphXM_ShockwaveData* data, zphEffectWrapper* wrapper)
   : zphXM_Base(data, wrapper), mRate(data->rate), mZOnly(data->aimZOnly)
{
}

void zphXM_Shockwave::updateParams(F32, F32 elapsed, zphXM_Params& params)
{
   // The origin is taken once, from the first update; later incoming positions are ignored and
   // overwritten below.
   if (!mStarted)
   {
      mStarted = true;
      mOrigin = params.position;
   }
   // The direction is worked out afresh each time, so a moving second position swings the path
   // around the fixed origin. With mZOnly the target takes the origin's height and the travel
   // stays level, unless the two then coincide and directionTo returns straight up.
   Point3F target = params.position2;
   if (mZOnly)
      target.z = mOrigin.z;
   // The distance comes from the total elapsed time and not from a sum of steps, so uneven steps
   // don't build up error. From origin (0, 0, 0) towards (10, 0, 0) at rate 5, the effect is at x
   // = 15 after 3 seconds, already past the target.
   params.position = mOrigin + directionTo(mOrigin, target) * (mRate * elapsed);
}
