// CameraSpline: the curve a path camera travels and the editor draws as a path preview. It is
// a ring of knots, each with a position, an orientation, a speed, a knot type and a smoothing
// kind, evaluated at a real parameter whose integer part names a knot and whose fraction lies
// between that knot and the next. Positions follow a Catmull-Rom segment or a straight line,
// by the smoothing of the segment's first knot; orientations and speeds are blended by arc
// length between the knots that carry them ("Position Only" knots give only their position).
//
// An arc-length table, rebuilt lazily after every change of the ring at parameter steps of
// 0.05, turns a distance to travel, or a time to travel at the curve's speed, into a
// parameter. Knot indices are taken modulo the knot count, so any parameter names a knot in
// one step; a parameter that is not finite leaves the result untouched.
//
// What depends only on a segment's knots is worked out once a segment and kept while the ring
// stands: the Catmull-Rom sums of its positions, the knots and distances its blend lies
// between, the arc of their rotations and its reciprocal sine; the table keeps each row's
// slopes. Knots are plain values a caller may change in place, and every evaluation sees such
// a change (the table itself follows only changes of the ring).
#pragma once

#include "core/vector.h"
#include "math/mPoint.h"
#include "math/mQuat.h"
#include "platform/types.h"

#include <cmath>

class CameraSpline
{
public:
   struct Knot
   {
      enum Type
      {
         Normal = 0,
         PositionOnly = 1, ///< contributes only its position
         Kink = 2,         ///< the curve does not bend through it
         TypeCount
      };
      enum Smoothing
      {
         Linear = 0, ///< a straight segment to the next knot
         Spline = 1, ///< a Catmull-Rom segment to the next knot
         SmoothingCount
      };

      Point3F position;
      QuatF rotation;
      F32 speed;
      S32 type;
      S32 smoothing;
      Knot* previous;
      Knot* next;

      /// A knot at the origin, identity rotation, speed 0, "Normal" and "Spline", unlinked.
      Knot();
      Knot(const Point3F& aPosition, const QuatF& aRotation, F32 aSpeed, S32 aType, S32 aSmoothing);
      /// Copies the five values; the copy is unlinked.
      Knot(const Knot& other);
      Knot& operator=(const Knot& other);
   };

   /// One row of the arc-length table: a parameter and the length of the curve up to it.
   struct Distance
   {
      F32 parameter;
      F32 length;
   };

   CameraSpline() {}
   ~CameraSpline();
   CameraSpline(const CameraSpline&) = delete;
   CameraSpline& operator=(const CameraSpline&) = delete;

   bool isEmpty() const { return mFront == nullptr; }
   S32 size() const { return mSize; }
   Knot* front() const { return mFront; }
   Knot* back() const { return mFront ? mFront->previous : nullptr; }

   /// Links the knot (owned from now on) in as the back of the ring.
   void pushBack(Knot* w);
   /// Links the knot (owned from now on) in as the front of the ring.
   void pushFront(Knot* w);
   /// Unlinks the knot and hands it back to the caller, who frees it.
   Knot* remove(Knot* w);
   /// Frees every knot.
   void removeAll();

   /// The knot i steps from the front along the ring (i taken modulo the count, so i = count
   /// is the front again and a negative i counts back); null on an empty spline.
   Knot* getKnot(S32 i) const;

   /// Fills out's position for parameter t and, unless skipRotation, its rotation and speed.
   /// An empty spline or a parameter that is not finite leaves out as it was.
   void value(F32 t, Knot* out, bool skipRotation = false);
   /// Arc length from the first knot to parameter t; 0 for fewer than two knots.
   F32 distanceAt(F32 t);
   /// The parameter at arc length d; 0 for fewer than two knots.
   F32 paramAtDistance(F32 d);
   /// The parameter reached by moving dist along the curve from t.
   F32 advanceDist(F32 t, F32 dist);
   /// The parameter reached after ms milliseconds (negative to go back) at the curve's speed at t.
   F32 advanceTime(F32 t, S32 ms);

   /// The arc-length table, rebuilt first when the ring changed since it was built.
   const Vector<Distance>& distanceTable();

   /// The sine the rotation blend weighs by: for an angle of the short arc (0 to a quarter turn,
   /// a little beyond by rounding) its series to the eleventh power, within 3e-7 there; any
   /// other angle through the library.
   static F32 arcSine(F32 x)
   {
      if (!(x >= -1.6f && x <= 1.6f))
         return std::sin(x);
      const F32 x2 = x * x;
      return x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f +
                                                      x2 * (1.0f / 362880.0f + x2 * (-1.0f / 39916800.0f))))));
   }

private:
   /// Where rotation and speed come from at a parameter: one knot's, or a blend of two.
   struct Blend
   {
      Knot* from;
      Knot* to;
      F32 weight;
      F32 distance; ///< distanceAt(t), when the blend needed it
      enum Kind
      {
         At,
         Between,
      } kind;
      F32 speedAt() const { return (1.0f - weight) * from->speed + weight * to->speed; }
   };

   /// The short arc between two rotations, as the single-precision slerp uses it.
   struct SingleArc
   {
      F32 sign;
      bool wide;
      F32 angle;
      F32 inverseSine; ///< 1 / sin(angle), for a wide arc
   };
   /// Spherical interpolation from one rotation toward another along their measured arc.
   static void slerpSingle(const QuatF& from, const QuatF& to, F32 t, const SingleArc& arc, QuatF& out);

   /// What every evaluation on one segment shares, built when a parameter first falls on it
   /// and kept while the ring stands (the table changes only with the ring, so the blend
   /// built on it stands too): its knots, the Catmull-Rom coefficients of its positions, (while
   /// neither end is "Position Only") the knots and distances its rotation and speed blend
   /// between, and the arc of the rotations it blended last. A caller
   /// may change a knot in place, so every evaluation compares the values the segment was built
   /// from with the knots' own and builds it again where one differs; speeds are read from the
   /// knots each time.
   struct Segment
   {
      bool valid;
      F32 whole;
      Knot* p1; ///< the segment's knots
      Knot* p2;
      const Knot* p0; ///< the outer knots its Catmull-Rom reaches
      const Knot* p3;
      S32 type1; ///< what it was built from
      S32 type2;
      S32 smoothing;
      Point3F at0, at1, at2, at3;
      // A position is 0.5 ((((a f) f) f + (b f) f) + c f + d) axis by axis: the sums of the
      // Catmull-Rom's expression that depend only on the knots, kept, and the rest in its order,
      // so a value is what mCatmullRom gives, bit for bit.
      Point3F a, b, c, d;
      bool blendValid;
      Knot* from; ///< the knots blended, or from alone
      Knot* to;
      Blend::Kind kind;
      F32 d1; ///< the distances of from and to, for Between
      F32 d2;
      F32 span; ///< 1 / (d2 - d1), the weight's scale
      bool hasLast; ///< the blend at the last parameter asked for on the segment
      F32 lastT;
      Blend last;
      bool arcValid; ///< the arc measured between the two rotations kept, bit for bit
      QuatF arcFrom, arcTo;
      SingleArc arc;

      /// Whether the knots still hold what the segment was built from.
      bool holds() const;
   };

   /// The segment of the whole parameter, built first when none is kept for it or its knots
   /// changed.
   Segment& segmentAt(F32 whole);
   Segment& findSegment(F32 whole);
   void buildSegment(Segment& s, S32 index, F32 whole);
   /// The knots that carry rotation and speed around t, and how far t lies between them by arc
   /// length; the table must be current.
   Blend blendAt(F32 t, Segment& s);
   void buildBlend(Segment& s);
   /// The arc between the two rotations, kept in the segment with the rotations it is of.
   static void measureArc(Segment& s, const QuatF& from, const QuatF& to);
   void forgetSegments()
   {
      mSegmentsStale = true;
      mCurrent = nullptr;
   }
   /// distanceAt of a whole parameter, from the values kept for the ring's knots.
   F32 knotDistance(F32 k);
   void rebuildTable();
   /// How fast each column of the table grows against the other between a row and the one
   /// before it, kept beside the table so a lookup multiplies instead of dividing.
   struct Slope
   {
      F32 lengthPerParameter;
      F32 parameterPerLength;
   };
   /// Finds the row pair around key on one column and interpolates the other column there; past
   /// either end the first or last row pair extrapolates. hint holds the row found last time.
   template <F32 Distance::*from, F32 Distance::*to, F32 Slope::*slope> F32 interpolate(F32 key, U32& hint);
   void rebuildIfDirty()
   {
      if (mTableDirty)
         rebuildTable();
   }

   Knot* mFront = nullptr;
   S32 mSize = 0;
   bool mTableDirty = true;
   Vector<Distance> mTable;
   Vector<Slope> mSlopes; ///< row by row beside the table (the first row has none)
   Vector<F32> mKnotDistances; ///< distanceAt(k) of knot k, built with the table
   // The last parameter distanceAt was asked for and its answer, while the table stands: a
   // caller that evaluates a parameter and then advances from it asks twice.
   bool mLastDistanceValid = false;
   F32 mLastDistanceKey = 0.0f;
   F32 mLastDistance = 0.0f;
   mutable bool mIndexDirty = true;
   mutable Vector<Knot*> mKnotIndex; ///< the knots in ring order from the front
   bool mSegmentsStale = true;
   Vector<Segment> mSegments; ///< one a knot, in ring order, once built
   Segment* mCurrent = nullptr; ///< the one evaluated last
   // The rows the two table lookups found last, tried first the next time.
   U32 mDistanceHint = 0;
   U32 mParameterHint = 0;
};
