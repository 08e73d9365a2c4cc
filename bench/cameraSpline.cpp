// The camera spline as a path camera drives it: every iteration evaluates the curve at a
// parameter (position, rotation and speed) and advances the parameter by one tick at the
// curve's speed, on a ring of 20 knots. Beside it, the plain Catmull-Rom evaluation of the
// same points, the floor that the spline's bookkeeping adds to.
#include "../tests/consoleStart.h"
#include "game/cameraSpline.h"
#include "math/mathKernels.h"
#include <benchmark/benchmark.h>
#include <cmath>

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
} // namespace

BENCHMARK(valueAndAdvance)->Name("CameraSpline/valueAndAdvanceTime")->Iterations(1000000);
BENCHMARK(plainCatmullRom)->Name("CameraSpline/plainCatmullRom")->Iterations(1000000);

BENCHMARK_MAIN();
