#include "game/cameraSpline.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "math/mMathFn.h"

inline void CameraSpline::slerpSingle(const QuatF& from, const QuatF& to, F32 t, const SingleArc& arc, QuatF& out)
{
   // In single precision: an orientation needs no more, and sines in double precision were
   // the largest part of evaluating the curve.
   F32 k0 = 1.0f - t;
   F32 k1 = t;
   if (arc.wide)
   {
      // Scaled by the reciprocal of the whole arc's sine, measured once for the arc: either end
      // gives its own rotation to within a unit in the last place.
      k0 = arcSine(k0 * arc.angle) * arc.inverseSine;
      k1 = arcSine(k1 * arc.angle) * arc.inverseSine;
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
   forgetSegments();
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
   forgetSegments();
   return w;
}

void CameraSpline::removeAll()
{
   while (mFront)
      delete remove(mFront);
   mTable.clear();
   mSlopes.clear();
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

namespace
{
/// One axis of a Catmull-Rom segment from its kept sums: mCatmullRom's expression in its order.
inline F32 curve(F32 f, F32 a, F32 b, F32 c, F32 d) { return 0.5f * (a * f * f * f + b * f * f + c * f + d); }

template <class T> inline bool sameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
} // namespace

inline bool CameraSpline::Segment::holds() const
{
   return p1->type == type1 && p2->type == type2 && p1->smoothing == smoothing && sameBits(p1->position, at1) &&
          sameBits(p2->position, at2) && sameBits(p0->position, at0) && sameBits(p3->position, at3);
}

inline __attribute__((always_inline)) CameraSpline::Segment& CameraSpline::segmentAt(F32 whole)
{
   // Successive parameters mostly stay on one segment.
   Segment* s = mCurrent;
   if (s && s->whole == whole && s->holds())
      return *s;
   return findSegment(whole);
}

CameraSpline::Segment& CameraSpline::findSegment(F32 whole)
{
   if (mSegmentsStale)
   {
      mSegments.setSize(U32(mSize));
      for (Segment& s : mSegments)
         s.valid = s.blendValid = s.hasLast = s.arcValid = false;
      mSegmentsStale = false;
   }
   // A parameter past either end has its knot index reduced in double precision, where every
   // whole F32 is exact and no parameter overflows an integer.
   S32 index;
   if (whole >= 0.0f && whole < F32(mSize))
      index = S32(whole);
   else
   {
      F64 reduced = std::fmod(F64(whole), F64(mSize));
      if (reduced < 0.0)
         reduced += F64(mSize);
      index = S32(reduced);
   }
   Segment& s = mSegments[U32(index)];
   if (!(s.valid && s.whole == whole && s.holds()))
      buildSegment(s, index, whole);
   mCurrent = &s;
   return s;
}

void CameraSpline::buildSegment(Segment& s, S32 index, F32 whole)
{
   s.p1 = getKnot(index);
   s.p2 = s.p1->next == mFront ? s.p1 : s.p1->next;
   s.p0 = (s.p1->type == Knot::Kink || s.p1 == mFront) ? s.p1 : s.p1->previous;
   s.p3 = (s.p2->type == Knot::Kink || s.p2->next == mFront) ? s.p2 : s.p2->next;
   s.type1 = s.p1->type;
   s.type2 = s.p2->type;
   s.smoothing = s.p1->smoothing;
   s.at0 = s.p0->position;
   s.at1 = s.p1->position;
   s.at2 = s.p2->position;
   s.at3 = s.p3->position;
   const Point3F &p0 = s.at0, &p1 = s.at1, &p2 = s.at2, &p3 = s.at3;
   s.a = p1 * 3.0f - p2 * 3.0f + p3 - p0;
   s.b = p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3;
   s.c = p2 - p0;
   s.d = p1 * 2.0f;
   s.whole = whole;
   s.valid = true;
   s.blendValid = false;
   s.hasLast = false;
}

void CameraSpline::buildBlend(Segment& s)
{
   // The knots and their distances hold for the whole segment while the table stands and
   // neither end of it is "Position Only"; a blend that reaches past the segment's knots is
   // found again every time, since any knot it passes may change in place.
   Knot* const p1 = s.p1;
   Knot* const p2 = s.p2;
   s.blendValid = p1->type != Knot::PositionOnly && p2->type != Knot::PositionOnly;
   s.hasLast = false;
   s.from = p1;
   s.to = p2;
   s.kind = Blend::At;
   s.d1 = s.d2 = 0.0f;
   s.span = 0.0f;
   // Rotation and speed blend between the nearest knots on either side that carry them.
   F32 start = s.whole;
   F32 end = p2 == p1 ? start : start + 1.0f;
   Knot* const last = back();
   while (s.from->type == Knot::PositionOnly && s.from != mFront)
   {
      s.from = s.from->previous;
      start -= 1.0f;
   }
   while (s.to->type == Knot::PositionOnly && s.to != last)
   {
      s.to = s.to->next;
      end += 1.0f;
   }
   if (start == end)
      s.to = s.from;
   else
   {
      s.d1 = knotDistance(start);
      s.d2 = knotDistance(end);
      if (s.d1 == s.d2)
         s.from = s.to;
      else
      {
         s.kind = Blend::Between;
         s.span = 1.0f / (s.d2 - s.d1);
      }
   }
}

template <F32 CameraSpline::Distance::*from, F32 CameraSpline::Distance::*to, F32 CameraSpline::Slope::*slope>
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
   return q.*to + (key - q.*from) * (mSlopes.address() + (e - mTable.address()))->*slope;
}

inline __attribute__((always_inline)) CameraSpline::Blend CameraSpline::blendAt(F32 t, Segment& s)
{
   if (!s.blendValid)
      buildBlend(s);
   if (s.hasLast && s.lastT == t)
      return s.last;
   const F32 c = interpolate<&Distance::parameter, &Distance::length, &Slope::lengthPerParameter>(t, mDistanceHint);
   const Blend blend = s.kind == Blend::At ? Blend{s.from, s.from, 0.0f, c, Blend::At}
                                           : Blend{s.from, s.to, (c - s.d1) * s.span, c, Blend::Between};
   if (s.blendValid)
   {
      s.hasLast = true;
      s.lastT = t;
      s.last = blend;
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

void CameraSpline::measureArc(Segment& s, const QuatF& from, const QuatF& to)
{
   const QuatF::Arc arc = QuatF::shortArc(from, to);
   s.arc = {F32(arc.sign), arc.wide, F32(arc.angle), 1.0f / arcSine(F32(arc.angle))};
   s.arcFrom = from;
   s.arcTo = to;
   s.arcValid = true;
}

void CameraSpline::value(F32 t, Knot* out, bool skipRotation)
{
   if (!mFront || !std::isfinite(t))
      return;
   // The table is built first: building it evaluates positions, which moves the segment kept.
   if (!skipRotation)
      rebuildIfDirty();

   const F32 whole = mFloor(t);
   Segment& s = segmentAt(whole);
   const F32 f = t - whole;
   if (s.smoothing == Knot::Spline)
      out->position.set(curve(f, s.a.x, s.b.x, s.c.x, s.d.x), curve(f, s.a.y, s.b.y, s.c.y, s.d.y),
                        curve(f, s.a.z, s.b.z, s.c.z, s.d.z));
   else
   {
      const F32 g = 1.0f - f;
      out->position.set(g * s.at1.x + f * s.at2.x, g * s.at1.y + f * s.at2.y, g * s.at1.z + f * s.at2.z);
   }
   if (skipRotation)
      return;

   const Blend blend = blendAt(t, s);
   if (blend.kind == Blend::At)
   {
      out->rotation = blend.from->rotation;
      out->speed = blend.from->speed;
      return;
   }
   const QuatF& from = blend.from->rotation;
   const QuatF& to = blend.to->rotation;
   // Compared bit for bit, so a knot whose rotation was changed in place is measured again.
   if (!(s.arcValid && sameBits(from, s.arcFrom) && sameBits(to, s.arcTo)))
      measureArc(s, from, to);
   slerpSingle(from, to, blend.weight, s.arc, out->rotation);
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
   mSlopes.clear();
   mSlopes.push_back({0.0f, 0.0f});
   for (U32 i = 1; i < mTable.size(); i++)
   {
      const Distance& q = mTable[i - 1];
      const Distance& k = mTable[i];
      const F32 dl = k.length - q.length;
      const F32 dp = k.parameter - q.parameter;
      mSlopes.push_back({dl / dp, dp / dl});
   }
   mTableDirty = false;
   mLastDistanceValid = false;

   mKnotDistances.clear();
   for (S32 k = 0; k < mSize; k++)
      mKnotDistances.push_back(distanceAt(F32(k)));

   // Every segment's blend and arc along with the table, so that a path travelled once finds
   // them made as one travelled again does.
   for (S32 k = 0; k < mSize; k++)
   {
      Segment& s = findSegment(F32(k));
      buildBlend(s);
      if (s.kind == Blend::Between)
         measureArc(s, s.from->rotation, s.to->rotation);
   }
}

const Vector<CameraSpline::Distance>& CameraSpline::distanceTable()
{
   if (mFront)
      rebuildIfDirty();
   return mTable;
}

F32 CameraSpline::distanceAt(F32 t)
{
   if (mTableDirty)
      mLastDistanceValid = false;
   // The same key on the same table gives the same answer; a NaN key is never taken as equal.
   if (mLastDistanceValid && mLastDistanceKey == t)
      return mLastDistance;
   const F32 d = interpolate<&Distance::parameter, &Distance::length, &Slope::lengthPerParameter>(t, mDistanceHint);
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
   return interpolate<&Distance::length, &Distance::parameter, &Slope::parameterPerLength>(d, mParameterHint);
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
   const Segment* s = mCurrent;
   Blend blend;
   if (s && s->hasLast && s->lastT == t && s->p1->type == s->type1 && s->p2->type == s->type2)
      blend = s->last;
   else
      blend = blendAt(t, segmentAt(mFloor(t)));
   const F32 speed = blend.kind == Blend::At ? blend.from->speed : blend.speedAt();
   return interpolate<&Distance::length, &Distance::parameter, &Slope::parameterPerLength>(
      blend.distance + F32(ms) / 1000.0f * speed, mParameterHint);
}
