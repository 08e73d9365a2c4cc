#include "game/cameraSpline.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "math/mMathFn.h"
#include "math/mathKernels.h"

inline void CameraSpline::slerpSingle(const QuatF& from, const QuatF& to, F32 t, const SingleArc& arc, QuatF& out)
{
   // In single precision: an orientation needs no more, and sines in double precision were
   // the largest part of evaluating the curve.
   F32 k0 = 1.0f - t;
   F32 k1 = t;
   if (arc.wide)
   {
      // Divided by the same sine of the whole arc, so that either end gives its own rotation.
      k0 = arcSine(k0 * arc.angle) / arc.sine;
      k1 = arcSine(k1 * arc.angle) / arc.sine;
   }
   k1 *= arc.sign;
   out.x = k0 * from.x + k1 * to.x;
   out.y = k0 * from.y + k1 * to.y;
   out.z = k0 * from.z + k1 * to.z;
   out.w = k0 * from.w + k1 * to.w;
}

CameraSpline::Knot::Knot()
    : position(0.0f, 0.0f, 0.0f), rotation(0.0f, 0.0f, 0.0f, 1.0f), speed(0.0f), type(Normal),
      smoothing(Spline), previous(nullptr), next(nullptr)
{
}

CameraSpline::Knot::Knot(const Point3F& aPosition, const QuatF& aRotation, F32 aSpeed, S32 aType,
                         S32 aSmoothing)
    : position(aPosition), rotation(aRotation), speed(aSpeed), type(aType), smoothing(aSmoothing),
      previous(nullptr), next(nullptr)
{
}

CameraSpline::Knot::Knot(const Knot& other)
    : position(other.position), rotation(other.rotation), speed(other.speed), type(other.type),
      smoothing(other.smoothing), previous(nullptr), next(nullptr)
{
}

CameraSpline::Knot& CameraSpline::Knot::operator=(const Knot& other)
{
   position = other.position;
   rotation = other.rotation;
   speed = other.speed;
   type = other.type;
   smoothing = other.smoothing;
   return *this;
}

CameraSpline::~CameraSpline() { removeAll(); }

void CameraSpline::pushBack(Knot* w)
{
   if (!mFront)
   {
      mFront = w;
      w->next = w;
      w->previous = w;
   }
   else
   {
      Knot* last = mFront->previous;
      w->next = mFront;
      w->previous = last;
      last->next = w;
      mFront->previous = w;
   }
   mSize++;
   mTableDirty = true;
   mIndexDirty = true;
   mSegmentValid = false;
   mSegmentBlend.valid = false;
}

void CameraSpline::pushFront(Knot* w)
{
   pushBack(w);
   mFront = w;
   mIndexDirty = true;
}

CameraSpline::Knot* CameraSpline::remove(Knot* w)
{
   if (w->next == w)
      mFront = nullptr;
   else
   {
      w->previous->next = w->next;
      w->next->previous = w->previous;
      if (mFront == w)
         mFront = w->next;
   }
   w->next = nullptr;
   w->previous = nullptr;
   mSize--;
   mTableDirty = true;
   mIndexDirty = true;
   mSegmentValid = false;
   mSegmentBlend.valid = false;
   return w;
}

void CameraSpline::removeAll()
{
   while (mFront)
      delete remove(mFront);
   mTable.clear();
   mKnotDistances.clear();
}

CameraSpline::Knot* CameraSpline::getKnot(S32 i) const
{
   if (!mFront)
      return nullptr;
   S32 steps = i % mSize;
   if (steps < 0)
      steps += mSize;
   if (mIndexDirty)
   {
      mKnotIndex.clear();
      Knot* k = mFront;
      for (S32 n = 0; n < mSize; n++, k = k->next)
         mKnotIndex.push_back(k);
      mIndexDirty = false;
   }
   return mKnotIndex[U32(steps)];
}

inline void CameraSpline::segmentAt(F32 t, F32* whole, Knot** p1, Knot** p2) const
{
   // The knot index is reduced in double precision, where every whole F32 is exact and no
   // parameter overflows an integer.
   *whole = mFloor(t);
   // Successive parameters mostly stay on one segment, whose knots stand while the ring does.
   if (!mSegmentValid || mSegmentWhole != *whole)
   {
      F64 index = std::fmod(F64(*whole), F64(mSize));
      if (index < 0.0)
         index += F64(mSize);
      mSegmentP1 = getKnot(S32(index));
      mSegmentP2 = mSegmentP1->next == mFront ? mSegmentP1 : mSegmentP1->next;
      mSegmentWhole = *whole;
      mSegmentValid = true;
   }
   *p1 = mSegmentP1;
   *p2 = mSegmentP2;
}

inline __attribute__((always_inline)) CameraSpline::Blend CameraSpline::blendAt(F32 t, F32 whole, Knot* p1, Knot* p2)
{
   // The knots and their distances hold for the whole segment while the ring and the table
   // stand, and while neither end of it is "Position Only" (which a caller may change in
   // place, and which would make the blend reach further).
   SegmentBlend& b = mSegmentBlend;
   const bool ownEnds = p1->type != Knot::PositionOnly && p2->type != Knot::PositionOnly;
   if (!(b.valid && ownEnds && b.whole == whole && b.p1 == p1 && b.p2 == p2))
   {
      b.valid = ownEnds;
      b.whole = whole;
      b.p1 = b.from = p1;
      b.p2 = b.to = p2;
      b.kind = Blend::At;
      b.d1 = b.d2 = 0.0f;
      b.hasLast = false;
      // Rotation and speed blend between the nearest knots on either side that carry them.
      F32 start = whole;
      F32 end = p2 == p1 ? start : start + 1.0f;
      Knot* const last = back();
      while (b.from->type == Knot::PositionOnly && b.from != mFront)
      {
         b.from = b.from->previous;
         start -= 1.0f;
      }
      while (b.to->type == Knot::PositionOnly && b.to != last)
      {
         b.to = b.to->next;
         end += 1.0f;
      }
      if (start == end)
         b.to = b.from;
      else
      {
         b.d1 = knotDistance(start);
         b.d2 = knotDistance(end);
         if (b.d1 == b.d2)
            b.from = b.to;
         else
            b.kind = Blend::Between;
      }
   }
   if (b.hasLast && b.lastT == t)
      return b.last;
   const F32 c = distanceAt(t);
   const Blend blend = b.kind == Blend::At ? Blend{b.from, b.from, 0.0f, c, Blend::At}
                                           : Blend{b.from, b.to, (c - b.d1) / (b.d2 - b.d1), c, Blend::Between};
   if (b.valid)
   {
      b.hasLast = true;
      b.lastT = t;
      b.last = blend;
   }
   return blend;
}

inline F32 CameraSpline::knotDistance(F32 k)
{
   // Knot parameters inside the ring were looked up once when the table was built.
   if (k >= 0.0f && k < F32(mKnotDistances.size()))
      return mKnotDistances[U32(k)];
   return distanceAt(k);
}

void CameraSpline::value(F32 t, Knot* out, bool skipRotation)
{
   if (!mFront || !std::isfinite(t))
      return;

   F32 whole;
   Knot *p1, *p2;
   segmentAt(t, &whole, &p1, &p2);
   const F32 f = t - whole;

   if (p1->smoothing == Knot::Spline)
   {
      const Knot* p0 = (p1->type == Knot::Kink || p1 == mFront) ? p1 : p1->previous;
      const Knot* p3 = (p2->type == Knot::Kink || p2->next == mFront) ? p2 : p2->next;
      out->position.x = mCatmullRom(f, p0->position.x, p1->position.x, p2->position.x, p3->position.x);
      out->position.y = mCatmullRom(f, p0->position.y, p1->position.y, p2->position.y, p3->position.y);
      out->position.z = mCatmullRom(f, p0->position.z, p1->position.z, p2->position.z, p3->position.z);
   }
   else
   {
      const F32 g = 1.0f - f;
      out->position.x = g * p1->position.x + f * p2->position.x;
      out->position.y = g * p1->position.y + f * p2->position.y;
      out->position.z = g * p1->position.z + f * p2->position.z;
   }
   if (skipRotation)
      return;

   rebuildIfDirty();
   const Blend blend = blendAt(t, whole, p1, p2);
   if (blend.kind == Blend::At)
   {
      out->rotation = blend.from->rotation;
      out->speed = blend.from->speed;
      return;
   }
   const QuatF& from = blend.from->rotation;
   const QuatF& to = blend.to->rotation;
   // Compared bit for bit, so a knot whose rotation was changed in place is measured again.
   if (!mArcValid || std::memcmp(&from, &mArcFrom, sizeof(QuatF)) != 0 || std::memcmp(&to, &mArcTo, sizeof(QuatF)) != 0)
   {
      const QuatF::Arc arc = QuatF::shortArc(from, to);
      mArc = {F32(arc.sign), arc.wide, F32(arc.angle), arcSine(F32(arc.angle))};
      mArcFrom = from;
      mArcTo = to;
      mArcValid = true;
   }
   slerpSingle(from, to, blend.weight, mArc, out->rotation);
   out->speed = blend.speedAt();
}

void CameraSpline::rebuildTable()
{
   mTable.clear();
   mTable.reserve(U32(3 * mSize));
   mTable.push_back({0.0f, 0.0f});

   Knot kj, ki;
   value(0.0f, &kj, true);
   Knot ka = kj;
   F32 length = 0.0f;
   F32 lt = 0.0f;
   const F32 epsilon = Con::getFloatVariable("CameraSpline::epsilon", 0.9f);
   const F32 lastParameter = F32(mSize - 1);

   // The parameter grows by 0.05 in single precision, about 20 steps a knot; the walk is capped
   // well above that so that a ring too long for such steps to add up still ends.
   const S64 maxSteps = 32 * S64(mSize) + 32;
   S64 steps = 0;
   F32 time;
   do
   {
      time = lt + 0.05f;
      if (time > lastParameter)
         time = lastParameter;
      value(time, &ki, true);
      length += (ki.position - kj.position).len();
      const F32 segment = (ki.position - ka.position).len();
      // A zero length gives a ratio that is not a number, which never counts as below epsilon.
      if (segment / length < epsilon || time == lastParameter || mFloor(lt) != mFloor(time))
      {
         mTable.push_back({time, length});
         ka = ki;
      }
      kj = ki;
      lt = time;
   } while (time < lastParameter && ++steps < maxSteps);
   mTableDirty = false;
   mLastDistanceValid = false;
   mSegmentBlend.valid = false;

   mKnotDistances.clear();
   for (S32 k = 0; k < mSize; k++)
      mKnotDistances.push_back(distanceAt(F32(k)));
}

const Vector<CameraSpline::Distance>& CameraSpline::distanceTable()
{
   if (mFront)
      rebuildIfDirty();
   return mTable;
}

template <F32 CameraSpline::Distance::*from, F32 CameraSpline::Distance::*to>
inline __attribute__((always_inline)) F32 CameraSpline::interpolate(F32 key, U32& hint)
{
   if (mSize <= 1)
      return 0.0f;
   rebuildIfDirty();
   // Both columns ascend, so the first row from the second on whose column is not below key
   // (or else the last row) is found by bisection: the same row as a walk from the front. A
   // camera moves a little at a time, so the row found last time, or the one after it, is
   // tried first: an inner row is the one when the key lies above the row before it and not
   // above the row itself. Rows at either end are left to the bisection.
   const Distance* first = mTable.address() + 1;
   const Distance* last = mTable.address() + mTable.size() - 1;
   const auto isInnerRow = [key](const Distance* e) { return e[-1].*from < key && !(e->*from < key); };
   const Distance* e = first + hint;
   if (!(e > first && e < last && isInnerRow(e)))
   {
      if (e >= first && e + 1 < last && isInnerRow(e + 1))
         e++;
      else
         e = std::lower_bound(first, last, key, [](const Distance& row, F32 k) { return row.*from < k; });
   }
   hint = U32(e - first);
   const Distance& q = e[-1];
   const Distance& k = *e;
   if (k.*from == q.*from)
      return k.*to;
   return q.*to + (key - q.*from) / (k.*from - q.*from) * (k.*to - q.*to);
}

F32 CameraSpline::distanceAt(F32 t)
{
   if (mTableDirty)
      mLastDistanceValid = false;
   // The same key on the same table gives the same answer; a NaN key is never taken as equal.
   if (mLastDistanceValid && mLastDistanceKey == t)
      return mLastDistance;
   const F32 d = interpolate<&Distance::parameter, &Distance::length>(t, mDistanceHint);
   if (!mTableDirty)
   {
      mLastDistanceValid = true;
      mLastDistanceKey = t;
      mLastDistance = d;
   }
   return d;
}

F32 CameraSpline::paramAtDistance(F32 d)
{
   return interpolate<&Distance::length, &Distance::parameter>(d, mParameterHint);
}

F32 CameraSpline::advanceDist(F32 t, F32 dist)
{
   if (!mFront || !std::isfinite(t))
      return t;
   rebuildIfDirty();
   return paramAtDistance(distanceAt(t) + dist);
}

F32 CameraSpline::advanceTime(F32 t, S32 ms)
{
   if (!mFront || !std::isfinite(t))
      return t;
   rebuildIfDirty();
   // Only the speed at t is needed: the blend that value would make, without the rotation. A
   // caller that has just evaluated t finds that blend kept.
   const SegmentBlend& b = mSegmentBlend;
   Blend blend;
   if (b.valid && b.hasLast && b.lastT == t && b.p1->type != Knot::PositionOnly && b.p2->type != Knot::PositionOnly)
      blend = b.last;
   else
   {
      F32 whole;
      Knot *p1, *p2;
      segmentAt(t, &whole, &p1, &p2);
      blend = blendAt(t, whole, p1, p2);
   }
   const F32 speed = blend.kind == Blend::At ? blend.from->speed : blend.speedAt();
   return paramAtDistance(blend.distance + F32(ms) / 1000.0f * speed);
}
