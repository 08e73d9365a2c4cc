// The 3D Hermite curve of a path.
#include "zph/ce/zphCurve3D.h"

#include "math/mMathFn.h"
#include <algorithm>
#include <cmath>

// Keys are gathered by addPoint, given tangents by computeTangents, then sorted by prepare, which
// also caches both end points and end tangents. The order matters: prepare reads the tangents, so
// computeTangents has to run before it. Evaluation answers from the cached ends outside the key
// range and otherwise uses locate to pick a segment for the Hermite evaluator.
void zphCurve3D::addPoint(F32 parameter, const Point3F& point)
{
   if (!(parameter >= 0.0f && parameter <= 1.0f))
      return;
   mKeys.push_back({parameter, point, Point3F(0, 0, 0)});
   mPrepared = false;
}

void zphCurve3D::setPoint(S32 index, const Point3F& point)
{
   if (index < 0 || U32(index) >= mKeys.size())
      return;
   mKeys[index].point = point;
   // The cached ends are refreshed here because evaluate returns them without looking at the keys;
   // tangents stay as last computed.
   if (index == 0)
      mStartPoint = point;
   if (U32(index) == mKeys.size() - 1)
      mEndPoint = point;
}

void zphCurve3D::computeTangents()
{
   const U32 count = mKeys.size();
   for (U32 i = 0; i < count; i++)
   {
      // Clamping the neighbour index makes end tangents half a one-sided difference: x values 0,
      // 2, 6 give 1, 3, 2.
      const Point3F& before = mKeys[i > 0 ? i - 1 : i].point;
      const Point3F& after = mKeys[i + 1 < count ? i + 1 : i].point;
      mKeys[i].tangent = (after - before) * 0.5f;
   }
}

void zphCurve3D::prepare()
{
   if (mKeys.empty())
      return;
   std::stable_sort(mKeys.begin(), mKeys.end(), [](const Key& a, const Key& b) { return a.parameter < b.parameter; });
   mStartPoint = mKeys[0].point;
   mEndPoint = mKeys.last().point;
   mPrepared = true;
   if (mKeys.size() == 1)
   {
      mStartTangent.set(0, 0, 0);
      mEndTangent.set(0, 0, 0);
      return;
   }
   mStartTangent = segmentTangent(0.0f);
   mEndTangent = segmentTangent(1.0f);
}

U32 zphCurve3D::locate(F32 parameter, F32& local) const
{
   const U32 i = zphFindSegment(mKeys, &Key::parameter, parameter);
   const F32 span = mKeys[i + 1].parameter - mKeys[i].parameter;
   // Keys at 0.2 and 0.6 put parameter 0.3 at 0.25. Two keys sharing a parameter would divide by
   // zero, so the later one is taken.
   local = span > 0.0f ? mClampF((parameter - mKeys[i].parameter) / span, 0.0f, 1.0f) : 1.0f;
   return i;
}

Point3F zphCurve3D::segmentTangent(F32 parameter) const
{
   F32 t;
   const U32 i = locate(parameter, t);
   Point3F out;
   mHermite.derivative(out, mKeys[i].point, mKeys[i + 1].point, mKeys[i].tangent, mKeys[i + 1].tangent, t);
   return out;
}

Point3F zphCurve3D::evaluate(F32 parameter) const
{
   if (!mPrepared)
      return Point3F(0, 0, 0);
   if (!std::isfinite(parameter) || parameter <= 0.0f || mKeys.size() == 1 || parameter <= mKeys[0].parameter)
      return mStartPoint;
   if (parameter >= 1.0f || parameter >= mKeys.last().parameter)
      return mEndPoint;
   F32 t;
   const U32 i = locate(parameter, t);
   Point3F out;
   mHermite.evaluate(out, mKeys[i].point, mKeys[i + 1].point, mKeys[i].tangent, mKeys[i + 1].tangent, t);
   return out;
}

Point3F zphCurve3D::evaluateTangent(F32 parameter) const
{
   if (!mPrepared)
      return Point3F(0, 0, 0);
   // The comparisons are strict, unlike evaluate's, so a parameter exactly on an end key still
   // goes through segmentTangent.
   if (!std::isfinite(parameter) || parameter < 0.0f || mKeys.size() == 1 || parameter < mKeys[0].parameter)
      return mStartTangent;
   if (parameter > 1.0f || parameter > mKeys.last().parameter)
      return mEndTangent;
   return segmentTangent(parameter);
}
