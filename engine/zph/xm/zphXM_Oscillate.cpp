// The oscillation modifiers' datablocks, their network forms and the swings.
#include "zph/xm/zphXM_Oscillate.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "math/mQuat.h"
#include "math/mathTypes.h"
#include "zph/zphEffectWrapper.h"
#include <cmath>

// Swings an effect's position, second position, scale or orientation with a sine of elapsed time,
// and in a separate modifier blends a colour held by the wrapper itself. The datablocks carry the
// ranges, speeds and colours across the network, and their create methods hand the per-effect data
// to the runtime object, which keeps a pointer to it and reads it again on each update. Transform
// swings go through the params, while the colour swing ignores the params and writes through
// pointers found once at construction.
IMPLEMENT_CO_DATABLOCK(zphXM_OscillateData);
IMPLEMENT_CO_DATABLOCK(zphXM_OscillateZodiacColorData);

// ---- Transform swings -----------------------------------------------------------------------

zphXM_OscillateData::zphXM_OscillateData(const zphXM_OscillateData& source, bool clone)
   : zphXM_WeightedBaseData(source, clone), mask(source.mask), min(source.min), max(source.max), speed(source.speed),
     axis(source.axis), additiveScale(source.additiveScale), localOffset(source.localOffset)
{
}

// The mask is a plain integer in script, a combination of the POS, POS2, SCALE and ORI bits.
void zphXM_OscillateData::registerFields()
{
   Parent::registerFields();
   typedef zphXM_OscillateData D;
   addField("mask", TypeS32, Offset(mask, D));
   addField("min", TypePoint3F, Offset(min, D));
   addField("max", TypePoint3F, Offset(max, D));
   addField("speed", TypeF32, Offset(speed, D));
   addField("axis", TypePoint3F, Offset(axis, D));
   addField("additiveScale", TypeBool, Offset(additiveScale, D));
   addField("localOffset", TypeBool, Offset(localOffset, D));
}

// Field order is the wire format: unpackData reads the same order, with the two flags as single
// bits at the end.
void zphXM_OscillateData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(mask);
   stream->write(min);
   stream->write(max);
   stream->write(speed);
   stream->write(axis);
   stream->writeFlag(additiveScale);
   stream->writeFlag(localOffset);
}

void zphXM_OscillateData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&mask);
   stream->read(&min);
   stream->read(&max);
   stream->read(&speed);
   stream->read(&axis);
   additiveScale = stream->readFlag();
   localOffset = stream->readFlag();
}

zphXM_Base* zphXM_OscillateData::create(zphEffectWrapper* wrapper, bool)
{
   zphXM_OscillateData* data = dataForEffect(this, wrapper);
   // The comparison is with the whole mask, so POS gets its own class while POS together with
   // SCALE falls to the general one. A mask without any of the four bits also lands there, and its
   // updates change nothing.
   switch (data->mask)
   {
      case ORI: return new zphXM_Oscillate_rot(data, wrapper);
      case SCALE: return new zphXM_Oscillate_scale(data, wrapper);
      case POS: return new zphXM_Oscillate_position(data, wrapper);
      case POS2: return new zphXM_Oscillate_position2(data, wrapper);
      default: return new zphXM_Oscillate(data, wrapper);
   }
}

// A nonzero template mask wins over the datablock's; the instantiation with 0 takes the mask from
// the data once, here.
template <U32 Mask>
zphXM_OscillateT<Mask>::zphXM_OscillateT(zphXM_OscillateData* data, zphEffectWrapper* wrapper)
   : zphXM_Weighting<true>(data, wrapper), mData(data), mMask(Mask ? Mask : U32(data->mask))
{
}

template <U32 Mask> void zphXM_OscillateT<Mask>::updateParams(F32, F32 elapsed, zphXM_Params& params)
{
   const zphXM_OscillateData& data = *mData;
   const F32 w = weightAt(elapsed);
   const F32 s = std::sin(elapsed * data.speed);
   // Maps the sine from -1..1 to 0..1 for scale and rotation. At elapsed time 0 the sine is 0 and
   // t is 0.5, so these two start halfway between min and max.
   const F32 t = (s + 1.0f) * 0.5f;
   // The weight scales both ends of the range, not just its width, so at weight 0 both ends are
   // zero.
   const Point3F lo = data.min * w, hi = data.max * w;
   if (mMask & (POS | POS2))
   {
      // The position swings with s, not t: about its place, between -max and +max for min 0.
      const Point3F v = lo + (hi - lo) * s;
      if (mMask & POS)
      {
         // The turn uses the orientation before this update's own rocking, because the orientation
         // swing comes last; moving that block up would change the path.
         Point3F turned = v;
         if (data.localOffset)
            params.orientation.mulV(turned);
         params.position += turned;
      }
      // The second position gets the swing along the world axes, whatever localOffset says.
      if (mMask & POS2)
         params.position2 += v;
   }
   if (mMask & SCALE)
   {
      // Only the x components of min and max matter for scale; the axis spreads the result over
      // the three directions. With k 0.5, axis (1, 1, 2) and scale (2, 2, 2), adding gives (2.5,
      // 2.5, 3) and multiplying gives (1, 1, 2).
      const F32 k = lo.x + t * (hi.x - lo.x);
      const Point3F factors = data.axis * k;
      if (data.additiveScale)
         params.scale += factors;
      else
         params.scale.set(params.scale.x * factors.x, params.scale.y * factors.y, params.scale.z * factors.z);
   }
   if (mMask & ORI)
   {
      // The axis stays as declared (it is also the scale's factors); the rotation uses a unit
      // copy and no rotation at all for a zero axis.
      Point3F unit = data.axis;
      if (unit.lenSquared() > 0.0f)
      {
         unit.normalize();
         // Again only x is used, here in degrees. For min -30, max 30, weight 1 and a sine of 0.5,
         // t is 0.75 and the angle 15 degrees.
         const F32 angle = (lo.x + t * (hi.x - lo.x)) * 3.1415927f / 180.0f;
         MatrixF rotation;
         AngAxisF(unit, angle).setMatrix(&rotation);
         // Multiplying on the right applies the rotation in the effect's own frame, so the axis is
         // relative to the current orientation.
         params.orientation.mul(rotation);
      }
   }
}

// These are the five variants that create can return; the template bodies are in this file, so a
// new variant needs a line here too.
template class zphXM_OscillateT<0>;
template class zphXM_OscillateT<zphXM_Defs::POS>;
template class zphXM_OscillateT<zphXM_Defs::ORI>;
template class zphXM_OscillateT<zphXM_Defs::POS2>;
template class zphXM_OscillateT<zphXM_Defs::SCALE>;

// ---- Zodiac colour --------------------------------------------------------------------------

zphXM_OscillateZodiacColorData::zphXM_OscillateZodiacColorData(const zphXM_OscillateZodiacColorData& source,
                                                               bool clone)
   : zphXM_WeightedBaseData(source, clone), colorA(source.colorA), colorB(source.colorB), speed(source.speed)
{
}

void zphXM_OscillateZodiacColorData::registerFields()
{
   Parent::registerFields();
   typedef zphXM_OscillateZodiacColorData D;
   addField("colorA", TypeColorF, Offset(colorA, D));
   addField("colorB", TypeColorF, Offset(colorB, D));
   addField("speed", TypeF32, Offset(speed, D));
}

void zphXM_OscillateZodiacColorData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(colorA);
   stream->write(colorB);
   stream->write(speed);
}

void zphXM_OscillateZodiacColorData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&colorA);
   stream->read(&colorB);
   stream->read(&speed);
}

zphXM_Base* zphXM_OscillateZodiacColorData::create(zphEffectWrapper* wrapper, bool)
{
   return new zphXM_OscillateZodiacColor(dataForEffect(this, wrapper), wrapper);
}

namespace
{
/// Where a single-element field of that type lies in the wrapper; null when the class has no
/// such field.
void* liveField(zphEffectWrapper* wrapper, const char* name, S32 type)
{
   // The caller casts the returned address to a concrete type, so the field's type must match
   // exactly and it must not be an array. Any mismatch gives null, which switches off that output.
   if (!wrapper)
      return nullptr;
   const AbstractClassRep::Field* field = wrapper->findField(StringTable->insert(name));
   if (!field || field->type != type || field->elementCount != 1)
      return nullptr;
   return field->address(wrapper);
}
} // namespace

// The two addresses point into the wrapper, so the wrapper must outlive this modifier.
zphXM_OscillateZodiacColor::zphXM_OscillateZodiacColor(zphXM_OscillateZodiacColorData* data, zphEffectWrapper* wrapper)
   : zphXM_Weighting<true>(data, wrapper), mData(data),
     mLiveColor(static_cast<ColorF*>(liveField(wrapper, "liveColor", TypeColorF))),
     mLiveColorFactor(static_cast<F32*>(liveField(wrapper, "liveColorFactor", TypeF32)))
{
}

void zphXM_OscillateZodiacColor::updateParams(F32, F32 elapsed, zphXM_Params&)
{
   if (mLiveColor)
   {
      // The phase of three quarters of a turn starts the sine at -1, so the colour begins at
      // colorA. With speed 1 it is halfway after 0.25 seconds, at colorB after 0.5 and back after
      // 1.
      const F32 t = (std::sin(elapsed * mData->speed * 6.2831855f + 4.712389f) + 1.0f) * 0.5f;
      const ColorF& a = mData->colorA;
      const ColorF& b = mData->colorB;
      *mLiveColor = ColorF(a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
                           a.blue + (b.blue - a.blue) * t, a.alpha + (b.alpha - a.alpha) * t);
   }
   // The weight goes out as a separate factor and is not multiplied into the colour; either output
   // works without the other.
   if (mLiveColorFactor)
      *mLiveColorFactor = weightAt(elapsed);
}
