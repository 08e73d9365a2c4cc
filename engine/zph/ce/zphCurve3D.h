// A smooth curve through 3D points indexed by a parameter from 0 to 1: the geometry of a path.
// Each key holds its parameter, its point and its tangent; between two keys the point is the
// cubic Hermite value of the two points and their tangents. Tangents are computed once all
// points are in (Catmull-Rom: half the difference of the neighbouring points, an end point
// standing in for its missing neighbour) and the curve is prepared (sorted) before use.
//
// Evaluation is total: unprepared the curve is at 0 0 0; a non-finite parameter or one below
// the first key gives the start point (or tangent), beyond the last key the end point (or
// tangent). A curve of one key is that point everywhere, with tangent 0.
#pragma once

#include "zph/ce/zphAnimCurve.h"

class zphCurve3D
{
public:
   zphCurve3D() = default;
   zphCurve3D(const zphCurve3D&) = delete;
   zphCurve3D& operator=(const zphCurve3D&) = delete;

   /// Appends a key (ignored unless 0 <= parameter <= 1); the curve is unprepared until
   /// prepare.
   void addPoint(F32 parameter, const Point3F& point);
   /// Replaces key index's point (and the start or end point with it); ignored outside the keys.
   void setPoint(S32 index, const Point3F& point);
   /// Every key's tangent, from its neighbours in the order the keys are held.
   void computeTangents();
   /// Sorts the keys by parameter and takes the end points and end tangents.
   void prepare();
   U32 getPointCount() const { return mKeys.size(); }

   Point3F evaluate(F32 parameter) const;
   /// The derivative with respect to the segment's own parameter; at exactly the last key it is
   /// the last segment's.
   Point3F evaluateTangent(F32 parameter) const;
   /// Asks for the first and last keys' cache lines ahead of an evaluation.
   void prefetch() const
   {
      __builtin_prefetch(mKeys.address());
      __builtin_prefetch(mKeys.address() + (mKeys.size() ? mKeys.size() - 1 : 0));
   }

private:
   struct Key
   {
      F32 parameter;
      Point3F point;
      Point3F tangent;
   };

   /// The segment holding the parameter and the parameter within it (0 .. 1).
   U32 locate(F32 parameter, F32& local) const;
   Point3F segmentTangent(F32 parameter) const;

   zphHermiteEval mHermite;
   Vector<Key> mKeys;
   Point3F mStartPoint = Point3F(0, 0, 0);
   Point3F mEndPoint = Point3F(0, 0, 0);
   Point3F mStartTangent = Point3F(0, 0, 0);
   Point3F mEndTangent = Point3F(0, 0, 0);
   bool mPrepared = false;
};
