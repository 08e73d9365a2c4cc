// The camera spline as a path camera drives it: every iteration evaluates the curve at a
// parameter (position, rotation and speed) and advances the parameter by one tick at the
// curve's speed, on a ring of 20 knots, travelled round and round and (FirstPass) on a new
// spline every lap. Beside it, two plain loops over arrays of the same knots: the Catmull-Rom
// evaluation of the positions alone, and the same walk written out plainly (positions, the
// rotation and speed blended by arc length, the step by time through the arc-length table),
// which first checks that it gives the spline's figures bit for bit.
// The second is the floor the spline's bookkeeping adds to; the first leaves out most of the
// walk's arithmetic.
#include "../tests/consoleStart.h"
#include "game/cameraSpline.h"
#include "math/mathKernels.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
const S32 KnotCount = 20;

Point3F knotPosition(S32 i)
{
   return Point3F(F32(i) * 10.0f, std::sin(F32(i)) * 25.0f, F32(i % 3) * 4.0f);
}

void fill(CameraSpline& spline)
{
   for (S32 i = 0; i < KnotCount; i++)
   {
      const QuatF rotation(Point3F(0.0f, 0.0f, F32(i) * 0.3f));
      spline.pushBack(new CameraSpline::Knot(knotPosition(i), rotation, 10.0f + F32(i),
                                             CameraSpline::Knot::Normal, CameraSpline::Knot::Spline));
   }
}

void valueAndAdvance(benchmark::State& state)
{
   startConsole();
   CameraSpline spline;
   fill(spline);
   CameraSpline::Knot out;
   F32 t = 0.0f;
   for (auto _ : state)
   {
      spline.value(t, &out);
      benchmark::DoNotOptimize(out);
      t = spline.advanceTime(t, 32);
      if (t >= F32(KnotCount - 1))
         t = 0.0f;
   }
   state.SetItemsProcessed(state.iterations());
}

/// The same on a path travelled once: at every lap the spline is a new one with its arc-length
/// table built (outside the timing), so each segment is reached for the first time.
void valueAndAdvanceFirstPass(benchmark::State& state)
{
   startConsole();
   std::unique_ptr<CameraSpline> spline;
   const auto fresh = [&spline]() {
      spline = std::make_unique<CameraSpline>();
      fill(*spline);
      spline->distanceTable();
   };
   fresh();
   CameraSpline::Knot out;
   F32 t = 0.0f;
   for (auto _ : state)
   {
      spline->value(t, &out);
      benchmark::DoNotOptimize(out);
      t = spline->advanceTime(t, 32);
      if (t >= F32(KnotCount - 1))
      {
         t = 0.0f;
         state.PauseTiming();
         fresh();
         state.ResumeTiming();
      }
   }
   state.SetItemsProcessed(state.iterations());
}

void plainCatmullRom(benchmark::State& state)
{
   Point3F points[KnotCount];
   for (S32 i = 0; i < KnotCount; i++)
      points[i] = knotPosition(i);
   F32 t = 0.0f;
   for (auto _ : state)
   {
      const S32 i = S32(t);
      const Point3F& p0 = points[i > 0 ? i - 1 : 0];
      const Point3F& p1 = points[i];
      const Point3F& p2 = points[i + 1 < KnotCount ? i + 1 : i];
      const Point3F& p3 = points[i + 2 < KnotCount ? i + 2 : KnotCount - 1];
      const F32 f = t - F32(i);
      Point3F p(mCatmullRom(f, p0.x, p1.x, p2.x, p3.x), mCatmullRom(f, p0.y, p1.y, p2.y, p3.y),
                mCatmullRom(f, p0.z, p1.z, p2.z, p3.z));
      benchmark::DoNotOptimize(p);
      t += 0.032f;
      if (t >= F32(KnotCount - 1))
         t = 0.0f;
   }
   state.SetItemsProcessed(state.iterations());
}
/// The walk of valueAndAdvance over plain arrays: the knots by index, the arc-length table's
/// rows with their slopes and the knots' distances copied once, and one arc a segment and the
/// reciprocals of its sine and length worked out once.
class PlainWalk
{
public:
   explicit PlainWalk(CameraSpline& spline)
   {
      for (const CameraSpline::Distance& row : spline.distanceTable())
      {
         const CameraSpline::Distance previous = mRows.empty() ? row : mRows.back();
         mRows.push_back(row);
         const F32 dl = row.length - previous.length;
         const F32 dp = row.parameter - previous.parameter;
         mSlopes.push_back({dl / dp, dp / dl});
      }
      for (S32 i = 0; i < KnotCount; i++)
      {
         const CameraSpline::Knot* knot = spline.getKnot(i);
         mPositions[i] = knot->position;
         mRotations[i] = knot->rotation;
         mSpeeds[i] = knot->speed;
         mKnotDistances[i] = distanceAt(F32(i));
      }
      for (S32 i = 0; i + 1 < KnotCount; i++)
      {
         const QuatF::Arc arc = QuatF::shortArc(mRotations[i], mRotations[i + 1]);
         mArcs[i] = {F32(arc.sign), arc.wide, F32(arc.angle), 1.0f / CameraSpline::arcSine(F32(arc.angle))};
      }
      for (S32 i = 0; i < KnotCount; i++)
      {
         const S32 j = i + 1 < KnotCount ? i + 1 : i;
         mSpans[i] = 1.0f / (mKnotDistances[j] - mKnotDistances[i]);
      }
      mDistanceRow = 0;
   }

   /// Position, rotation and speed at t into out; returns t advanced by one tick.
   F32 step(F32 t, CameraSpline::Knot& out)
   {
      const F32 whole = std::floor(t);
      const S32 i = S32(whole);
      const S32 j = i + 1 < KnotCount ? i + 1 : i;
      const Point3F& p0 = mPositions[i > 0 ? i - 1 : 0];
      const Point3F& p1 = mPositions[i];
      const Point3F& p2 = mPositions[j];
      const Point3F& p3 = mPositions[j + 1 < KnotCount ? j + 1 : j];
      const F32 f = t - whole;
      out.position.set(mCatmullRom(f, p0.x, p1.x, p2.x, p3.x), mCatmullRom(f, p0.y, p1.y, p2.y, p3.y),
                       mCatmullRom(f, p0.z, p1.z, p2.z, p3.z));
      const F32 c = distanceAt(t);
      const F32 w = (c - mKnotDistances[i]) * mSpans[i];
      const Arc& arc = mArcs[i];
      F32 k0 = 1.0f - w;
      F32 k1 = w;
      if (arc.wide)
      {
         k0 = CameraSpline::arcSine(k0 * arc.angle) * arc.inverseSine;
         k1 = CameraSpline::arcSine(k1 * arc.angle) * arc.inverseSine;
      }
      k1 *= arc.sign;
      const QuatF& a = mRotations[i];
      const QuatF& b = mRotations[j];
      out.rotation.set(k0 * a.x + k1 * b.x, k0 * a.y + k1 * b.y, k0 * a.z + k1 * b.z, k0 * a.w + k1 * b.w);
      out.speed = (1.0f - w) * mSpeeds[i] + w * mSpeeds[j];
      return lookUp<&CameraSpline::Distance::length, &CameraSpline::Distance::parameter, &Slope::parameterPerLength>(
         c + F32(32) / 1000.0f * out.speed, mParameterRow);
   }

private:
   struct Slope
   {
      F32 lengthPerParameter;
      F32 parameterPerLength;
   };
   struct Arc
   {
      F32 sign;
      bool wide;
      F32 angle;
      F32 inverseSine;
   };

   F32 distanceAt(F32 t)
   {
      return lookUp<&CameraSpline::Distance::parameter, &CameraSpline::Distance::length, &Slope::lengthPerParameter>(
         t, mDistanceRow);
   }

   /// The row pair around key on one column, tried at the row found last time and the next
   /// one before a bisection, and the other column interpolated there.
   template <F32 CameraSpline::Distance::*from, F32 CameraSpline::Distance::*to, F32 Slope::*slope>
   F32 lookUp(F32 key, U32& row)
   {
      const CameraSpline::Distance* first = mRows.data() + 1;
      const CameraSpline::Distance* last = mRows.data() + mRows.size() - 1;
      const auto around = [key](const CameraSpline::Distance* e) { return e[-1].*from < key && !(e->*from < key); };
      const CameraSpline::Distance* e = first + row;
      if (!(e > first && e < last && around(e)))
      {
         if (e >= first && e + 1 < last && around(e + 1))
            e++;
         else
            e = std::lower_bound(first, last, key,
                                 [](const CameraSpline::Distance& r, F32 k) { return r.*from < k; });
      }
      row = U32(e - first);
      const CameraSpline::Distance& q = e[-1];
      if (e->*from == q.*from)
         return e->*to;
      return q.*to + (key - q.*from) * mSlopes[size_t(e - mRows.data())].*slope;
   }

   std::vector<CameraSpline::Distance> mRows;
   std::vector<Slope> mSlopes; ///< each row's against the row before it
   Point3F mPositions[KnotCount];
   QuatF mRotations[KnotCount];
   F32 mSpeeds[KnotCount];
   F32 mKnotDistances[KnotCount];
   F32 mSpans[KnotCount]; ///< 1 / the length of the segment from each knot
   Arc mArcs[KnotCount];
   U32 mDistanceRow = 0;
   U32 mParameterRow = 0;
};

bool sameBits(const CameraSpline::Knot& a, const CameraSpline::Knot& b)
{
   return std::memcmp(&a.position, &b.position, sizeof(Point3F)) == 0 &&
          std::memcmp(&a.rotation, &b.rotation, sizeof(QuatF)) == 0 && std::memcmp(&a.speed, &b.speed, sizeof(F32)) == 0;
}

void plainWalk(benchmark::State& state)
{
   startConsole();
   CameraSpline spline;
   fill(spline);
   PlainWalk walk(spline);
   CameraSpline::Knot out;
   {
      // Step by step against the spline, round the ring and back to its front many times.
      CameraSpline::Knot expected;
      F32 t = 0.0f;
      S32 rounds = 0;
      for (S32 i = 0; i < 20000; i++)
      {
         spline.value(t, &expected);
         const F32 next = spline.advanceTime(t, 32);
         const F32 plainNext = walk.step(t, out);
         if (!sameBits(expected, out) || std::memcmp(&next, &plainNext, sizeof(F32)) != 0)
         {
            state.SkipWithError("the plain walk does not give the spline's figures");
            return;
         }
         rounds += next >= F32(KnotCount - 1) ? 1 : 0;
         t = next >= F32(KnotCount - 1) ? 0.0f : next;
      }
      state.counters["checkedRounds"] = double(rounds);
   }
   F32 t = 0.0f;
   for (auto _ : state)
   {
      t = walk.step(t, out);
      benchmark::DoNotOptimize(out);
      if (t >= F32(KnotCount - 1))
         t = 0.0f;
   }
   state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(valueAndAdvance)->Name("CameraSpline/valueAndAdvanceTime")->Iterations(1000000);
BENCHMARK(valueAndAdvanceFirstPass)->Name("CameraSpline/valueAndAdvanceTimeFirstPass")->Iterations(1000000);
BENCHMARK(plainCatmullRom)->Name("CameraSpline/plainCatmullRom")->Iterations(1000000);
BENCHMARK(plainWalk)->Name("CameraSpline/plainWalk")->Iterations(1000000);

BENCHMARK_MAIN();
