// The kit's numbers for timed motion: the cubic Hermite basis in 2D and 3D with its derivative
// (zphHermiteEval), a key-framed scalar curve through it (zphAnimCurve: an effect's visibility
// over time, a path's time-to-parameter map) and two ease curves that shape fades, growth and
// weights (evalEaseCurve, evalEaseCurve2).
//
// Every evaluation is total: a curve gives its first key's value below the first key and for a
// non-finite argument, its last key's beyond the last; the ease curves clamp t to 0..1. Tangents
// are Catmull-Rom: half the difference of the neighbouring keys, an end key standing in for its
// missing neighbour. The 3D curve (zphCurve3D) is in zphCurve3D.h.
#pragma once

#include "core/vector.h"
#include "math/mPoint.h"
#include <algorithm>

/// The segment of a sorted key list holding x: the last key whose position (key.*field) is at
/// most x, kept in 0 .. count - 2 so that the segment's two keys exist. count >= 2.
template <class Key, class Field> U32 zphFindSegment(const Vector<Key>& keys, Field field, F32 x)
{
   const auto after = std::upper_bound(keys.begin(), keys.end(), x,
                                       [field](F32 value, const Key& key) { return value < key.*field; });
   const U32 index = after == keys.begin() ? 0 : U32(after - keys.begin()) - 1;
   return std::min(index, U32(keys.size()) - 2);
}

class zphHermiteEval
{
public:
   virtual ~zphHermiteEval() = default;
   /// out = P0 h00(t) + P1 h01(t) + M0 h10(t) + M1 h11(t).
   virtual void evaluate(Point3F& out, const Point3F& p0, const Point3F& p1, const Point3F& m0, const Point3F& m1,
                         F32 t) const;
   /// The same with both tangents (1, 0, 0).
   virtual void evaluate(Point3F& out, const Point3F& p0, const Point3F& p1, F32 t) const;
   virtual void evaluate(Point2F& out, const Point2F& p0, const Point2F& p1, const Point2F& m0, const Point2F& m1,
                         F32 t) const;
   /// The same with both tangents (1, 0).
   virtual void evaluate(Point2F& out, const Point2F& p0, const Point2F& p1, F32 t) const;
   /// The derivative with respect to t.
   virtual void derivative(Point3F& out, const Point3F& p0, const Point3F& p1, const Point3F& m0, const Point3F& m1,
                           F32 t) const;
   virtual void derivative(Point3F& out, const Point3F& p0, const Point3F& p1, F32 t) const;
   virtual void derivative(Point2F& out, const Point2F& p0, const Point2F& p1, const Point2F& m0, const Point2F& m1,
                           F32 t) const;
   virtual void derivative(Point2F& out, const Point2F& p0, const Point2F& p1, F32 t) const;
};

class zphAnimCurve
{
public:
   zphAnimCurve() = default;
   zphAnimCurve(const zphAnimCurve&) = delete;
   zphAnimCurve& operator=(const zphAnimCurve&) = delete;

   /// Appends a key; the curve reads 0 until it is sorted again.
   void addKey(F32 x, F32 y);
   /// Orders the keys by x (keys of equal x keep the order they were added in) and prepares
   /// the curve.
   void sort();
   U32 getKeyCount() const { return mKeys.size(); }
   /// 0 outside 0 .. count - 1.
   F32 getKeyTime(S32 index) const;
   F32 getKeyValue(S32 index) const;
   /// The curve's value at x; 0 before it is prepared.
   F32 evaluate(F32 x) const;
   /// Asks for the keys' cache line ahead of an evaluation.
   void prefetch() const { __builtin_prefetch(mKeys.address()); }

private:
   zphHermiteEval mHermite;
   Vector<Point2F> mKeys;
   F32 mStartX = 0.0f;
   F32 mStartValue = 0.0f;
   F32 mEndX = 0.0f;
   F32 mEndValue = 0.0f;
   bool mPrepared = false;
};

/// The ease curve: 0 at t = 0 and 1 at t = 1, zero slope at both ends, a straight line between
/// a (the end of the ease-in) and b (the start of the ease-out). t is clamped to 0..1; with
/// b - a + 1 not above 0 the result is t.
F32 evalEaseCurve(F32 t, F32 a, F32 b);
/// from at t = 0, to at t = 1, and between them the ease curve's value scaled to the range.
F32 evalEaseCurve2(F32 t, F32 from, F32 to, F32 a, F32 b);
