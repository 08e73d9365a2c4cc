#include "game/cameraSpline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "console/console.h"
#include "math/mMathFn.h"
#include "math/mathKernels.h"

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

void CameraSpline::segmentAt(F32 t, F32* whole, Knot** p1, Knot** p2) const
{
   // The knot index is reduced in double precision, where every whole F32 is exact and no
   // parameter overflows an integer.
   *whole = mFloor(t);
   F64 index = std::fmod(F64(*whole), F64(mSize));
   if (index < 0.0)
      index += F64(mSize);
   *p1 = getKnot(S32(index));
   *p2 = (*p1)->next == mFront ? *p1 : (*p1)->next;
}

CameraSpline::Blend CameraSpline::blendAt(F32 t, F32 whole, Knot* p1, Knot* p2)
{
   // Rotation and speed blend between the nearest knots on either side that carry them.
   F32 start = whole;
   F32 end = p2 == p1 ? start : start + 1.0f;
   Knot* const last = back();
   while (p1->type == Knot::PositionOnly && p1 != mFront)
   {
      p1 = p1->previous;
      start -= 1.0f;
   }
   while (p2->type == Knot::PositionOnly && p2 != last)
   {
      p2 = p2->next;
      end += 1.0f;
   }

   if (start == end)
      return {p1, p1, 0.0f, distanceAt(t), Blend::At};
   const F32 c = distanceAt(t);
   const F32 d1 = knotDistance(start);
   const F32 d2 = knotDistance(end);
   if (d1 == d2)
      return {p2, p2, 0.0f, c, Blend::At};
   return {p1, p2, (c - d1) / (d2 - d1), c, Blend::Between};
}

F32 CameraSpline::knotDistance(F32 k)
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
      mArc = QuatF::shortArc(from, to);
      mArcFrom = from;
      mArcTo = to;
      mArcValid = true;
   }
   out->rotation.slerp(from, to, blend.weight, mArc);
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

F32 CameraSpline::interpolate(F32 key, F32 Distance::*from, F32 Distance::*to)
{
   if (mSize <= 1)
      return 0.0f;
   rebuildIfDirty();
   // Both columns ascend, so the first row from the second on whose column is not below key
   // (or else the last row) is found by bisection: the same row as a walk from the front.
   const Distance* first = mTable.address() + 1;
   const Distance* last = mTable.address() + mTable.size() - 1;
   const Distance* e = std::lower_bound(first, last, key,
                                        [from](const Distance& row, F32 k) { return row.*from < k; });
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
   const F32 d = interpolate(t, &Distance::parameter, &Distance::length);
   if (!mTableDirty)
   {
      mLastDistanceValid = true;
      mLastDistanceKey = t;
      mLastDistance = d;
   }
   return d;
}

F32 CameraSpline::paramAtDistance(F32 d) { return interpolate(d, &Distance::length, &Distance::parameter); }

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
   // Only the speed at t is needed: the blend that value would make, without the rotation.
   F32 whole;
   Knot *p1, *p2;
   segmentAt(t, &whole, &p1, &p2);
   const Blend blend = blendAt(t, whole, p1, p2);
   const F32 speed = blend.kind == Blend::At ? blend.from->speed : blend.speedAt();
   return paramAtDistance(blend.distance + F32(ms) / 1000.0f * speed);
}
