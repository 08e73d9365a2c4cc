// The path's curves and its loop rule.
#include "zph/ce/zphPath3D.h"

#include "math/mMathFn.h"
#include <cmath>

// Builds a path from two curves and maps a time to a place on it. Both builders call addPoints for
// the positions, then give the time curve keys whose values follow the same even spacing, so that
// a point's key time leads to that point's parameter. A query runs through getLocalTime, then the
// time curve, then the point curve.
void zphPath3D::addPoints(U32 count, const Point3F* points)
{
   mCount = count;
   const F32 step = count > 1 ? 1.0f / F32(count - 1) : 0.0f;
   F32 parameter = 0.0f;
   // Adding step repeatedly can miss 1 by rounding, so the last of several points gets exactly 1.
   for (U32 i = 0; i < count; i++, parameter += step)
      mCurve.addPoint(i + 1 == count && count > 1 ? 1.0f : parameter, points[i]);
   mCurve.computeTangents();
}

void zphPath3D::buildWithTimes(U32 count, const Point3F* points, const F32* times, F32 timeOffset, F32 multiplier)
{
   addPoints(count, points);
   const F32 step = count > 1 ? 1.0f / F32(count - 1) : 0.0f;
   F32 parameter = 0.0f;
   for (U32 i = 0; i < count; i++, parameter += step)
      mTimeCurve.addKey(multiplier * (timeOffset + times[i]), i + 1 == count && count > 1 ? 1.0f : parameter);
   // With multiplier 2, offset 1 and times 0 and 3, the keys fall at 2 and 8 and the path ends at
   // 8.
   mEndTime = count ? multiplier * (timeOffset + times[count - 1]) : 0.0f;
   mCurve.prepare();
   mTimeCurve.sort();
}

void zphPath3D::buildByLength(U32 count, const Point3F* points, F32 startTime, F32 endTime)
{
   addPoints(count, points);
   F32 total = 0.0f;
   for (U32 i = 1; i < count; i++)
      total += (points[i] - points[i - 1]).len();
   mTimeCurve.addKey(0.0f, 0.0f);
   // Without a length to share out the path stays at its first point.
   if (total > 0.0f && std::isfinite(total))
   {
      const F32 span = endTime - startTime;
      const F32 step = 1.0f / F32(count - 1);
      F32 time = 0.0f, parameter = 0.0f;
      for (U32 j = 0; j + 1 < count; j++)
      {
         // Key times count from 0, since getLocalTime subtracts mStartTime. Lengths 1 and 3 over a
         // span of 8 give keys at 2 and 8.
         time += span * (points[j + 1] - points[j]).len() / total;
         parameter += step;
         mTimeCurve.addKey(time, j + 2 == count ? 1.0f : parameter);
      }
   }
   mStartTime = startTime;
   mEndTime = endTime;
   mCurve.prepare();
   mTimeCurve.sort();
}

void zphPath3D::recomputeTangents()
{
   mCurve.computeTangents();
   mCurve.prepare();
   mTimeCurve.sort();
}

F32 zphPath3D::getLocalTime(F32 t) const
{
   // The negated test also sends a NaN time to 0.
   if (!(t > mStartTime))
      return 0.0f;
   if (t <= mEndTime)
      return t - mStartTime;
   const F32 span = mEndTime - mStartTime;
   const F32 u = t - mStartTime;
   if (!(span > 0.0f) || !std::isfinite(u))
      return mEndTime;
   switch (mLoopType)
   {
   case LoopCycle:
      return std::fmod(u, span);
   case LoopOscillate:
   {
      // The run count stays a double: a float-to-integer conversion could overflow.
      const double runs = std::floor(double(u) / double(span));
      const F32 within = std::fmod(u, span);
      // Odd runs go backwards: with span 4 and u 5, runs is 1, within is 1 and the result is 3.
      return std::fmod(runs, 2.0) == 1.0 ? span - within : within;
   }
   default:
      return mEndTime;
   }
}
