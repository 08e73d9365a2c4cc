// The transform modifier bases.
#include "zph/xm/zphXfmModifier.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "math/mathTypes.h"
#include "math/mMathFn.h"
#include "math/mRandom.h"
#include "zph/ce/zphAnimCurve.h"
#include "zph/zphChoreographer.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectWrapper.h"
#include <cmath>

// Provides the common ground of the transform modifiers: their random source, the base datablocks
// with their network form, and the weight curve. A datablock's create makes a modifier, which
// reads its time factor and, for weighted kinds, its fade times once in the constructor. Later
// updates enter through updateParams, which passes the spatial members on to update, and weighted
// kinds ask calcWeight how strongly to act. Changing a datablock's timing therefore does not
// affect modifiers already running.
IMPLEMENT_CO_DATABLOCK(zphXM_BaseData);
ConsoleDatablockType(zphXM_BaseData)
IMPLEMENT_CO_DATABLOCK(zphXM_WeightedBaseData);
ConsoleDatablockType(zphXM_WeightedBaseData)

namespace
{
// Borrowed, never deleted here: whoever sets a generator must keep it alive until another one or
// null replaces it.
MRandomGenerator* sRandom = nullptr;
} // namespace

MRandomGenerator& zphXM_random()
{
   return sRandom ? *sRandom : MRandom::scriptGenerator();
}

void zphXM_setRandomGenerator(MRandomGenerator* generator)
{
   sRandom = generator;
}

F32 zphXM_signedDraw()
{
   // A draw of 0.25 gives -0.5, and 0.5 gives 0.
   return 2.0f * zphXM_random().randF() - 1.0f;
}

SimObject* zphXM_choreographerOf(zphEffectWrapper* wrapper)
{
   return wrapper ? wrapper->getChoreographer() : nullptr;
}

S32 zphXM_groupIndexOf(zphEffectWrapper* wrapper)
{
   return wrapper ? wrapper->getGroupIndex() : 0;
}

zphXM_BaseData::zphXM_BaseData(const zphXM_BaseData& source, bool clone)
   : GameBaseData(source, clone), ignoreTimeFactor(source.ignoreTimeFactor)
{
}

void zphXM_BaseData::registerFields()
{
   Parent::registerFields();
   addField("ignoreTimeFactor", TypeBool, Offset(ignoreTimeFactor, zphXM_BaseData));
   // Derived classes call this through Parent::registerFields, so the constants may be set several
   // times, each time to the same values.
   Con::setIntVariable("$zphXfmMod::POS", POS);
   Con::setIntVariable("$zphXfmMod::ORI", ORI);
   Con::setIntVariable("$zphXfmMod::POS2", POS2);
   Con::setIntVariable("$zphXfmMod::SCALE", SCALE);
   Con::setIntVariable("$zphXfmMod::ALL_BUT_SCALE", ALL_BUT_SCALE);
   Con::setIntVariable("$zphXfmMod::ALL", ALL);
}

void zphXM_BaseData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // The flag takes a whole byte, and the reader counts any nonzero value as true.
   stream->write(U8(ignoreTimeFactor ? 1 : 0));
}

void zphXM_BaseData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   U8 flag = 0;
   stream->read(&flag);
   ignoreTimeFactor = flag != 0;
}

zphXM_Base* zphXM_BaseData::create(zphEffectWrapper*, bool)
{
   return nullptr;
}

zphXM_Base::zphXM_Base(zphXM_BaseData* dataBlock, zphEffectWrapper* wrapper)
   : mWrapper(wrapper), mDataBlock(dataBlock),
     mTimeFactor(dataBlock->ignoreTimeFactor || !wrapper ? 1.0f : wrapper->getTimeFactor())
{
}

zphXM_Base::~zphXM_Base()
{
   // A shared datablock is left alone, but it is still asked here, so it must outlive its
   // modifiers.
   if (mDataBlock && mDataBlock->isTempClone())
      delete mDataBlock;
}

void zphXM_Base::start(F32) {}

zphConstraint* zphXM_Base::findConstraint(zphConstraintId id) const
{
   // The lookup is made anew on each call and nothing is cached; a missing wrapper or manager
   // gives null.
   zphConstraintMgr* manager = mWrapper ? mWrapper->getConstraintMgr() : nullptr;
   return manager ? manager->getConstraint(id) : nullptr;
}

void zphXM_Base::updateParams(F32 step, F32 elapsed, zphXM_Params& params)
{
   // Colour and visibility are not passed on, so a kind that changes them has to override
   // updateParams itself.
   update(step, elapsed, params.position, params.orientation, params.position2, params.scale);
}

void zphXM_Base::update(F32, F32, Point3F&, MatrixF&, Point3F&, Point3F&) {}

// ---- Weighted kinds -----------------------------------------------------------------------------

namespace
{
F32 usableBias(F32 bias)
{
   // A NaN fails the first comparison and infinity the second test, so both give 1, as do 0 and
   // -2; 0.5 stays 0.5.
   return bias > 0.0f && std::isfinite(bias) ? bias : 1.0f;
}

// Must equal the ease defaults in the class: packData leaves out an ease with this value and
// unpackData puts it back.
const Point2F DefaultEase(0, 1);
} // namespace

zphXM_WeightedBaseData::zphXM_WeightedBaseData(const zphXM_WeightedBaseData& source, bool clone)
   : zphXM_BaseData(source, clone), delay(source.delay), lifetime(source.lifetime), fadeInTime(source.fadeInTime),
     fadeOutTime(source.fadeOutTime), fadeInEase(source.fadeInEase), fadeOutEase(source.fadeOutEase),
     lifetimeBias(source.lifetimeBias)
{
}

void zphXM_WeightedBaseData::registerFields()
{
   Parent::registerFields();
   typedef zphXM_WeightedBaseData D;
   addField("delay", TypeF32, Offset(delay, D));
   addField("lifetime", TypeF32, Offset(lifetime, D));
   addField("fadeInTime", TypeF32, Offset(fadeInTime, D));
   addField("fadeOutTime", TypeF32, Offset(fadeOutTime, D));
   addField("fadeInEase", TypePoint2F, Offset(fadeInEase, D));
   addField("fadeOutEase", TypePoint2F, Offset(fadeOutEase, D));
   addField("lifetimeBias", TypeF32, Offset(lifetimeBias, D));
}

bool zphXM_WeightedBaseData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   for (Point2F* ease : {&fadeInEase, &fadeOutEase})
      ease->set(mClampF(ease->x, 0.0f, 1.0f), mClampF(ease->y, 0.0f, 1.0f));
   return true;
}

bool zphXM_WeightedBaseData::hasDefaultTiming() const
{
   // The comparisons are exact, so a lifetime of 86399 already counts as changed timing.
   return delay == 0.0f && lifetime == DefaultLifetime && fadeInTime == 0.0f && fadeOutTime == 0.0f;
}

void zphXM_WeightedBaseData::packData(BitStream* stream)
{
   Parent::packData(stream);
   if (!stream->writeFlag(!hasDefaultTiming()))
      return;
   stream->write(delay);
   stream->write(lifetime);
   stream->write(fadeInTime);
   stream->write(fadeOutTime);
   for (const Point2F* ease : {&fadeInEase, &fadeOutEase})
      if (stream->writeFlag(*ease != DefaultEase))
      {
         // writeFloat takes a value from 0 to 1, and an ease may have been changed since onAdd
         // clamped it.
         stream->writeFloat(mClampF(ease->x, 0.0f, 1.0f), 16);
         stream->writeFloat(mClampF(ease->y, 0.0f, 1.0f), 16);
      }
   stream->write(lifetimeBias);
}

void zphXM_WeightedBaseData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // The defaults go in before the flag is read, because a clear flag ends the unpacking and must
   // not leave older values behind.
   delay = 0.0f;
   lifetime = DefaultLifetime;
   fadeInTime = fadeOutTime = 0.0f;
   fadeInEase = fadeOutEase = DefaultEase;
   lifetimeBias = 1.0f;
   if (!stream->readFlag())
      return;
   stream->read(&delay);
   stream->read(&lifetime);
   stream->read(&fadeInTime);
   stream->read(&fadeOutTime);
   for (Point2F* ease : {&fadeInEase, &fadeOutEase})
      if (stream->readFlag())
      {
         ease->x = stream->readFloat(16);
         ease->y = stream->readFloat(16);
      }
   stream->read(&lifetimeBias);
}

zphXM_WeightedBase::zphXM_WeightedBase(zphXM_WeightedBaseData* data, zphEffectWrapper* wrapper)
   : zphXM_Base(data, wrapper)
{
   const F32 bias = usableBias(data->lifetimeBias);
   mFadeInSpan = data->fadeInTime * bias;
   mFadeOutSpan = data->fadeOutTime * bias;
   mFadeInEase = data->fadeInEase;
   mFadeOutEase = data->fadeOutEase;
   // With delay 1, lifetime 4, fade-in 1, fade-out 2 and bias 2, the spans are 2 and 4, and the
   // marks fall at begin 1, full 3, out 9 and end 13. The fade-in lies inside the lifetime; the
   // fade-out is added after it.
   mBegin = data->delay;
   mFull = mBegin + mFadeInSpan;
   mOut = mBegin + data->lifetime * bias;
   mEnd = mOut + mFadeOutSpan;
}

F32 zphXM_WeightedBase::calcWeight(F32 elapsed) const
{
   // Written as a negation so that a NaN time also gives 0.
   if (!(elapsed >= mBegin))
      return 0.0f;
   // A zero fade-in makes mFull equal mBegin, so this branch is not entered and the division never
   // sees a zero span. With the marks 1 and 3, time 2 puts 0.5 into the ease.
   if (elapsed < mFull)
      return evalEaseCurve((elapsed - mBegin) / mFadeInSpan, mFadeInEase.x, mFadeInEase.y);
   if (elapsed < mOut)
      return 1.0f;
   // The fraction counts down to the end: with out 9 and end 13, time 11 gives 2 / 4 = 0.5.
   if (elapsed < mEnd)
      return evalEaseCurve((mEnd - elapsed) / mFadeOutSpan, mFadeOutEase.x, mFadeOutEase.y);
   return 0.0f;
}
