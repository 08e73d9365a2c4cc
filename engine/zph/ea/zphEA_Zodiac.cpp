// The zodiac and zodiac-plane adapters.
#include "zph/ea/zphEA_Zodiac.h"

#include "console/consoleTypes.h"
#include "math/mQuat.h"
#include "math/mathUtils.h"
#include "zph/ce/zphAnimCurve.h"
#include "zph/ce/zphZodiacMgr.h"
#include "zph/zphConstraint.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphResidueMgr.h"
#include <cmath>

// Drives two ground-marker effects from per-frame effect state. Both adapters take a starting
// heading in ea_start, then on each update work out a faded colour, a radius eased at both ends of
// the life, and an angle from base heading plus rotation. The zodiac owns no scene object: it
// lists a fresh record with the zodiac manager every frame and keeps the last drawn state in
// members, from which ea_finish builds residues. The plane adapter instead keeps one registered
// object alive between updates and rewrites its transform, size and colour.
IMPLEMENT_CONOBJECT(zphEA_Zodiac);
IMPLEMENT_CONOBJECT(zphEA_ZodiacPlane);

namespace
{
const F32 Pi = 3.1415927f;

/// The heading of a transform in degrees: its forward axis (second column) flattened to the
/// ground, as a yaw. A forward axis straight up or down gives 0.
F32 headingOf(const MatrixF& transform)
{
   Point3F forward = transform.getColumn(1);
   forward.z = 0;
   if (forward.lenSquared() < 1e-12f)
      return 0.0f;
   forward.normalize();
   F32 yaw, pitch;
   MathUtils::getAnglesFromVector(forward, yaw, pitch);
   return yaw * 180.0f / Pi;
}

/// The radius at this point of the life: the grow-in at the start, the shrink-out at the end.
F32 easedRadius(F32 radius, F32 lifeElapsed, F32 fullLifetime, F32 growInTime, F32 shrinkOutTime)
{
   // Grow-in is tested first, so it wins where the two phases overlap. A zero growInTime never
   // passes this test, which also keeps the division from running. With growInTime 2 and 0.5
   // elapsed the curve is read at 0.25.
   if (lifeElapsed < growInTime)
      return evalEaseCurve2(lifeElapsed / growInTime, 0.001f, radius, 0.2f, 0.8f);
   const F32 left = fullLifetime - lifeElapsed;
   if (left < shrinkOutTime)
      return evalEaseCurve2(left / shrinkOutTime, 0.001f, radius, 0.0f, 0.9f);
   return radius;
}

/// The fade applied to a colour: all four channels for a subtractive blend, else the alpha.
void applyFade(ColorF& color, F32 fade, bool subtractive)
{
   if (subtractive)
   {
      color.red *= fade;
      color.green *= fade;
      color.blue *= fade;
   }
   color.alpha *= fade;
}

/// The wrapper datablock's rate factor over the propagated time factor (the rate of rotation).
F32 rotationRateFactor(const zphEffectWrapperData* data, F32 propagatedTimeFactor)
{
   // A missing wrapper datablock counts as a rate of 1, and a zero time factor skips the division.
   // A rate of 2 with a propagated factor of 0.5 gives 4.
   const F32 rate = data ? data->rateFactor : 1.0f;
   return propagatedTimeFactor != 0.0f ? rate / propagatedTimeFactor : rate;
}
} // namespace

// ---- Zodiac --------------------------------------------------------------------------------

void zphEA_Zodiac::registerFields()
{
   Parent::registerFields();
   addField("liveColor", TypeColorF, Offset(liveColor, zphEA_Zodiac));
   addField("liveColorFactor", TypeF32, Offset(liveColorFactor, zphEA_Zodiac));
}

zphEA_Zodiac::~zphEA_Zodiac()
{
   // A residue that accepted mData now owns it, so the pointer is dropped here, before the base
   // destructor runs.
   if (mHandedOver)
      mData = nullptr;
}

void zphEA_Zodiac::ea_set_datablock(SimDataBlock* effect)
{
   // The base call has to come first because it sets mData, from which the two cached altitude
   // values are derived.
   zphEA_Adapter<zphZodiacData>::ea_set_datablock(effect);
   mAltitudeFade = mData && mData->altitudeMax > 0.0f && (mData->altitudeShrinks || mData->altitudeFades);
   mAltitudeSpan = mData ? mData->altitudeMax - mData->altitudeFalloff : 0.0f;
}

bool zphEA_Zodiac::ea_start()
{
   if (!startData())
      return false;
   MatrixF orientation(true);
   if (zphConstraint* constraint = mConstraintMgr ? mConstraintMgr->getConstraint(mOrientId) : nullptr)
      constraint->getTransform(orientation);
   mBaseAngle = headingOf(orientation);
   return true;
}

// Scales radius and colour in place, so callers pass copies. At or below altitudeFalloff nothing
// changes.
bool zphEA_Zodiac::fadeByAltitude(F32 altitude, F32& radius, ColorF& color) const
{
   if (!mAltitudeFade || !(altitude > mData->altitudeFalloff))
      return true;
   // With altitudeFalloff 4 and altitudeMax 10, an altitude of 7 gives 1 - 3/6 = 0.5. Testing
   // against altitudeMax first also covers a falloff at or above the maximum: the result is then 0
   // and the zero or negative span is never used as a divisor.
   const F32 k = altitude >= mData->altitudeMax ? 0.0f : 1.0f - (altitude - mData->altitudeFalloff) / mAltitudeSpan;
   if (k <= 0.0f)
      return false;
   if (mData->altitudeShrinks)
      radius *= k;
   if (mData->altitudeFades)
      color.alpha *= k;
   return true;
}

bool zphEA_Zodiac::ea_update(F32)
{
   // The early returns in this method all come before mRadius and mColor are stored, so those
   // members keep the values of the last frame that was listed.
   if (!mInScope || !mData)
      return true;
   ColorF color = mUpdatedColor;
   // A linear mix on all four channels: a red of 1 with a liveColor red of 0 and a factor of 0.25
   // becomes 0.75.
   if (liveColorFactor > 0.0f)
   {
      const F32 f = liveColorFactor;
      color.red = color.red * (1 - f) + liveColor.red * f;
      color.green = color.green * (1 - f) + liveColor.green * f;
      color.blue = color.blue * (1 - f) + liveColor.blue * f;
      color.alpha = color.alpha * (1 - f) + liveColor.alpha * f;
   }
   if (mFadeChanging)
   {
      if (mFade < 0.01f)
         return true;
      applyFade(color, mFade * mLiveFadeFactor, mData->blend == zphZodiacData::BlendSubtractive);
   }
   if (color.alpha < 0.01f)
      return true;

   // Growth is added before easing, so the ease curves run towards the grown radius: radius 4,
   // scale 0.5, growth rate 1 and 3 elapsed give 5. The live scale is applied last and shrinks the
   // eased result as a whole.
   F32 radius = mData->radius * mUpdatedScale.x + mData->growthRate * mLifeElapsed;
   radius = easedRadius(radius, mLifeElapsed, mFullLifetime, mData->growInTime, mData->shrinkOutTime);
   radius *= mLiveScaleFactor;
   if (radius < 0.001f)
      return true;
   mRadius = radius;
   mColor = color;

   // A zero radius leaves the range as declared rather than dividing by it.
   mVerticalRange = mData->verticalRange;
   // At half the declared radius the range is halved too. It restarts from the datablock on every
   // update, so the scaling does not build up.
   if (mData->scaleVerticalRange && mData->radius != 0.0f)
      mVerticalRange *= radius / mData->radius;
   mPosition = getUpdatedPosition();
   // Without tracking, the heading taken in ea_start stays the base angle for the whole life.
   if (mData->trackOrientConstraint && mConstraintMgr && mConstraintMgr->getConstraint(mOrientId))
      mBaseAngle = headingOf(mUpdatedTransform);
   mAngle = std::fmod(mBaseAngle + mData->calcRotationAngle(mLifeElapsed, rotationRateFactor(mDataBlock, mPropagatedTimeFactor)),
                      360.0f);

   if (mData->showOnTerrain)
   {
      // Each surface kind fades its own copies, so the terrain altitude cannot affect the interior
      // record.
      F32 r = radius;
      ColorF c = color;
      if (fadeByAltitude(mTerrainAltitude, r, c))
         zphZodiacMgr::addTerrainZodiac(mPosition, r, c, mAngle, mData);
   }
   if (mData->showOnInteriors)
   {
      F32 r = radius;
      ColorF c = color;
      if (fadeByAltitude(mInteriorAltitude, r, c))
         zphZodiacMgr::addInteriorZodiac(mPosition, r, mVerticalRange, c, mAngle, mData);
   }
   return true;
}

void zphEA_Zodiac::ea_finish(bool)
{
   // Residues are left only by an effect that ends in scope and has a positive residue lifetime.
   if (!mInScope || !mData || !(mTiming.residueLifetime > 0.0f))
      return;
   ColorF color = mColor;
   if (mFadeChanging)
   {
      if (mFade < 0.01f)
         return;
      color.alpha *= mFade;
   }
   const F32 lifetime = mTiming.residueLifetime, fadeTime = mTiming.residueFadeTime;
   if (mData->showOnTerrain)
   {
      F32 r = mRadius;
      ColorF c = color;
      if (fadeByAltitude(mTerrainAltitude, r, c) &&
          zphResidueMgr::addZodiac(lifetime, fadeTime, mData, mPosition, r, c, mAngle))
         mHandedOver = true;
   }
   if (mData->showOnInteriors)
   {
      F32 r = mRadius;
      ColorF c = color;
      if (fadeByAltitude(mInteriorAltitude, r, c))
      {
         // Each residue owns its datablock reference: the second gets its own copy.
         zphZodiacData* data = mHandedOver ? new zphZodiacData(*mData, true) : mData;
         // A refused copy has no other owner and is deleted below, while a refused mData simply
         // stays with the adapter.
         if (zphResidueMgr::addZodiac(lifetime, fadeTime, data, mPosition, r, mVerticalRange, c, mAngle))
            mHandedOver = true;
         else if (data != mData)
            delete data;
      }
   }
}

// ---- Zodiac plane --------------------------------------------------------------------------

zphEA_ZodiacPlane::~zphEA_ZodiacPlane()
{
   // The notification is cleared before deletion so that the plane does not call back into an
   // adapter being destroyed.
   if (mPlane)
   {
      clearNotify(mPlane);
      mPlane->deleteObject();
   }
}

bool zphEA_ZodiacPlane::ea_start()
{
   if (!startData())
      return false;
   // With the full transform the base angle stays 0, because the heading already comes in through
   // mUpdatedTransform.
   if (!mData->useFullTransform)
   {
      MatrixF orientation(true);
      if (zphConstraint* constraint = mConstraintMgr ? mConstraintMgr->getConstraint(mOrientId) : nullptr)
         constraint->getTransform(orientation);
      mBaseAngle = headingOf(orientation);
   }
   static const Point3F Axes[6] = {Point3F(0, 0, 1),  Point3F(0, 0, -1), Point3F(0, 1, 0),
                                   Point3F(0, -1, 0), Point3F(1, 0, 0),  Point3F(-1, 0, 0)};
   // A faceDir outside the table leaves mAxis at its default of +Z.
   if (mData->faceDir >= 0 && mData->faceDir < 6)
      mAxis = Axes[mData->faceDir];
   return true;
}

bool zphEA_ZodiacPlane::ea_update(F32)
{
   if (!mData)
      return true;
   // This also runs again after something else deleted the plane: onDeleteNotify clears mPlane and
   // the next update makes a new one.
   if (!mPlane)
   {
      zphZodiacPlane* plane = new zphZodiacPlane;
      plane->setDataBlock(mData);
      if (!zphEA_RegisterOrReport(plane, "zphEA_ZodiacPlane"))
         return false;
      mPlane = plane;
      deleteNotify(mPlane);
   }
   ColorF color = mUpdatedColor;
   if (mFadeChanging)
      applyFade(color, mFade * mLiveFadeFactor, mData->blend == zphZodiacData::BlendSubtractive);

   // Unlike the ground zodiac, the effect's scale is not multiplied in here; it reaches the plane
   // through setScale below.
   F32 radius = mData->radius + mData->growthRate * mLifeElapsed;
   radius = easedRadius(radius, mLifeElapsed, mFullLifetime, mData->growInTime, mData->shrinkOutTime);
   radius *= mLiveScaleFactor;

   if (mData->trackOrientConstraint && !mData->useFullTransform)
   {
      Point3F forward = mUpdatedTransform.getColumn(1);
      forward.normalize();
      const S32 face = mData->faceDir;
      // a and b are the two parts of the forward axis that lie in the face's plane: x and y up to
      // FaceDown, y and z from FaceRight on, x and z in between. A forward axis of (1, 0, 0) gives
      // 90 degrees on the first group, turned to -90 for FaceDown.
      const F32 a = face >= zphZodiacPlaneData::FaceRight ? forward.y : forward.x;
      const F32 b = face <= zphZodiacPlaneData::FaceDown ? forward.y : forward.z;
      F32 t = std::atan2(a, b);
      if (t < 0)
         t += 6.2831855f;
      if (face == zphZodiacPlaneData::FaceDown || face == zphZodiacPlaneData::FaceBackward ||
          face == zphZodiacPlaneData::FaceLeft)
         t = -t;
      mBaseAngle = t * 180.0f / Pi;
   }
   const F32 degrees = std::fmod(
      mBaseAngle + mData->calcRotationAngle(mLifeElapsed, rotationRateFactor(mDataBlock, mPropagatedTimeFactor)), 360.0f);
   MatrixF rotation;
   AngAxisF(mAxis, degrees * Pi / 180.0f).setMatrix(&rotation);

   mPlane->color = color;
   mPlane->currentRadius = radius;
   if (mData->useFullTransform)
   {
      // Multiplying on the right turns the plane about mAxis in the effect's own frame rather than
      // the world's.
      mUpdatedTransform.mul(rotation);
      mPlane->setTransform(mUpdatedTransform);
   }
   else
      mPlane->setTransform(rotation);
   // The position is written last, over the transform read back, since both branches above replace
   // the whole matrix.
   MatrixF placed = mPlane->getTransform();
   placed.setPosition(mUpdatedPosition);
   mPlane->setTransform(placed);
   mPlane->setScale(mUpdatedScale);
   return true;
}

void zphEA_ZodiacPlane::ea_finish(bool)
{
   if (!mPlane)
      return;
   clearNotify(mPlane);
   mPlane->deleteObject();
   mPlane = nullptr;
}

void zphEA_ZodiacPlane::ea_set_scope_status(bool inScope)
{
   if (mPlane)
      mPlane->visible = inScope;
}

Point3F zphEA_ZodiacPlane::getUpdatedPosition()
{
   // Once the plane exists, its world box centre is reported instead of the effect's own position.
   return mPlane ? mPlane->getWorldBox().getCenter() : mUpdatedPosition;
}

void zphEA_ZodiacPlane::onDeleteNotify(SimObject* object)
{
   if (object == mPlane)
      mPlane = nullptr;
   Parent::onDeleteNotify(object);
}
