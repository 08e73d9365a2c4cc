// A path an effect follows over time: a 3D curve through the points (parameter 0 at the first,
// 1 at the last, evenly spaced by index) and a time curve that maps time to the curve's
// parameter, either from per-point times or by the straight lengths between the points (the
// effect then moves at an even pace along the polyline). Past the end a loop rule picks the
// time: hold the end ("constant"), start again ("cycle") or run back and forth ("oscillate").
//
// Every evaluation is total: a path of one point, or whose points all coincide, is its first
// point at every time; a loop over a span not above 0 holds the end.
#pragma once

#include "zph/ce/zphCurve3D.h"

class zphPath3D
{
public:
   enum LoopType : S32
   {
      LoopConstant = 0,
      LoopCycle = 1,
      LoopOscillate = 2,
   };

   zphPath3D() = default;
   zphPath3D(const zphPath3D&) = delete;
   zphPath3D& operator=(const zphPath3D&) = delete;

   /// Point i at multiplier * (timeOffset + times[i]) seconds.
   void buildWithTimes(U32 count, const Point3F* points, const F32* times, F32 timeOffset, F32 multiplier);
   /// From startTime to endTime at an even pace along the straight lines between the points.
   void buildByLength(U32 count, const Point3F* points, F32 startTime, F32 endTime);
   void setLoopType(S32 type) { mLoopType = type; }
   U32 getCount() const { return mCount; }
   /// The time curve's key time (0 outside the keys).
   F32 getPointTime(S32 index) const { return mTimeCurve.getKeyTime(index); }
   F32 getStartTime() const { return mStartTime; }
   F32 getEndTime() const { return mEndTime; }
   void setPoint(S32 index, const Point3F& point) { mCurve.setPoint(index, point); }
   /// After setPoint: the tangents again and both curves prepared.
   void recomputeTangents();

   /// The time within the path's span that time t stands for, by the loop rule.
   F32 getLocalTime(F32 t) const;
   /// The curve's parameter at time t.
   F32 getParameter(F32 t) const { return mTimeCurve.evaluate(getLocalTime(t)); }
   Point3F evaluate(F32 t) const { return mCurve.evaluate(getParameter(t)); }
   Point3F evaluateTangent(F32 t) const { return mCurve.evaluateTangent(getParameter(t)); }
   /// evaluate(b) - evaluate(a).
   Point3F displacement(F32 a, F32 b) const { return evaluate(b) - evaluate(a); }
   /// Asks for both curves' keys at once, so an evaluation waits for one fetch, not two in turn.
   void prefetch() const
   {
      mTimeCurve.prefetch();
      mCurve.prefetch();
   }

private:
   /// Adds the points at parameters 0 .. 1 evenly by index.
   void addPoints(U32 count, const Point3F* points);

   zphCurve3D mCurve;
   zphAnimCurve mTimeCurve;
   U32 mCount = 0;
   F32 mStartTime = 0.0f;
   F32 mEndTime = 0.0f;
   S32 mLoopType = LoopConstant;
};
