// The Hermite basis, the key-framed curve and the ease curves.
#include "zph/ce/zphAnimCurve.h"

#include "math/mMathFn.h"
#include <cmath>

namespace
{
/// Single-precision pi in the products, and 1 / pi as its own constant.
const F32 Pi = 3.1415927f;
const F32 InversePi = F32(0.31830987732601135);

struct Basis
{
   F32 h00, h01, h10, h11;
};

// At t = 0 only h00 is 1 and at t = 1 only h01, the others being 0, so a curve passes through p0
// and p1 whatever the tangents. At t = 0.5 the weights are 0.5, 0.5, 0.125 and -0.125.
Basis basis(F32 t)
{
   const F32 t2 = t * t, t3 = t2 * t;
   return {2 * t3 - 3 * t2 + 1, -2 * t3 + 3 * t2, t3 - 2 * t2 + t, t3 - t2};
}

// The derivative is in t, so it equals m0 at t = 0 and m1 at t = 1; a slope per unit of x needs a
// further division by the segment's width.
Basis derivativeBasis(F32 t)
{
   const F32 t2 = t * t;
   return {6 * t2 - 6 * t, -6 * t2 + 6 * t, 3 * t2 - 4 * t + 1, 3 * t2 - 2 * t};
}

template <class P> P combine(const Basis& h, const P& p0, const P& p1, const P& m0, const P& m1)
{
   return p0 * h.h00 + p1 * h.h01 + m0 * h.h10 + m1 * h.h11;
}
} // namespace

// ---- zphHermiteEval ---------------------------------------------------------------------------------

void zphHermiteEval::evaluate(Point3F& out, const Point3F& p0, const Point3F& p1, const Point3F& m0,
                              const Point3F& m1, F32 t) const
{
   out = combine(basis(t), p0, p1, m0, m1);
}

void zphHermiteEval::evaluate(Point3F& out, const Point3F& p0, const Point3F& p1, F32 t) const
{
   evaluate(out, p0, p1, Point3F(1, 0, 0), Point3F(1, 0, 0), t);
}

void zphHermiteEval::evaluate(Point2F& out, const Point2F& p0, const Point2F& p1, const Point2F& m0,
                              const Point2F& m1, F32 t) const
{
   out = combine(basis(t), p0, p1, m0, m1);
}

void zphHermiteEval::evaluate(Point2F& out, const Point2F& p0, const Point2F& p1, F32 t) const
{
   evaluate(out, p0, p1, Point2F(1, 0), Point2F(1, 0), t);
}

void zphHermiteEval::derivative(Point3F& out, const Point3F& p0, const Point3F& p1, const Point3F& m0,
                                const Point3F& m1, F32 t) const
{
   out = combine(derivativeBasis(t), p0, p1, m0, m1);
}

void zphHermiteEval::derivative(Point3F& out, const Point3F& p0, const Point3F& p1, F32 t) const
{
   derivative(out, p0, p1, Point3F(1, 0, 0), Point3F(1, 0, 0), t);
}

void zphHermiteEval::derivative(Point2F& out, const Point2F& p0, const Point2F& p1, const Point2F& m0,
                                const Point2F& m1, F32 t) const
{
   out = combine(derivativeBasis(t), p0, p1, m0, m1);
}

void zphHermiteEval::derivative(Point2F& out, const Point2F& p0, const Point2F& p1, F32 t) const
{
   derivative(out, p0, p1, Point2F(1, 0), Point2F(1, 0), t);
}

// ---- zphAnimCurve -----------------------------------------------------------------------------------

void zphAnimCurve::addKey(F32 x, F32 y)
{
   mKeys.push_back(Point2F(x, y));
   mPrepared = false;
}

void zphAnimCurve::sort()
{
   // An empty list stays unprepared, so evaluate returns 0 and never reads a missing key.
   if (mKeys.empty())
      return;
   std::stable_sort(mKeys.begin(), mKeys.end(), [](const Point2F& a, const Point2F& b) { return a.x < b.x; });
   mStartX = mKeys[0].x;
   mStartValue = mKeys[0].y;
   mEndX = mKeys.last().x;
   mEndValue = mKeys.last().y;
   mPrepared = true;
}

F32 zphAnimCurve::getKeyTime(S32 index) const
{
   return index >= 0 && U32(index) < mKeys.size() ? mKeys[index].x : 0.0f;
}

F32 zphAnimCurve::getKeyValue(S32 index) const
{
   return index >= 0 && U32(index) < mKeys.size() ? mKeys[index].y : 0.0f;
}

F32 zphAnimCurve::evaluate(F32 x) const
{
   if (!mPrepared)
      return 0.0f;
   // Besides clamping, this keeps a single key away from zphFindSegment, where count - 2 would
   // wrap around in U32.
   if (!std::isfinite(x) || x <= mStartX || mKeys.size() == 1)
      return mStartValue;
   if (x >= mEndX)
      return mEndValue;
   // x is now strictly between the end keys. Where several keys share an x, the last of them
   // starts the segment, so the curve can step there.
   const U32 i = zphFindSegment(mKeys, &Point2F::x, x);
   const Point2F& k0 = mKeys[i];
   const Point2F& k1 = mKeys[i + 1];
   const F32 span = k1.x - k0.x;
   if (!(span > 0.0f))
      return k1.y;
   // With keys (0, 0), (1, 10), (2, 30) and x = 0.5, the first key stands in for before, the y
   // tangents are 5 and 15, and the result is 5 + 0.625 - 1.875 = 3.75.
   const Point2F& before = i > 0 ? mKeys[i - 1] : k0;
   const Point2F& after = i + 2 < mKeys.size() ? mKeys[i + 2] : k1;
   const Point2F m0 = (k1 - before) * 0.5f;
   const Point2F m1 = (after - k0) * 0.5f;
   Point2F out;
   mHermite.evaluate(out, k0, k1, m0, m1, (x - k0.x) / span);
   return out.y;
}

// ---- Ease curves ------------------------------------------------------------------------------------

F32 evalEaseCurve(F32 t, F32 a, F32 b)
{
   // The negated test also catches a NaN t.
   if (!(t > 0.0f))
      return 0.0f;
   if (t >= 1.0f)
      return 1.0f;
   // Dividing by n brings the end value to 1 and gives the straight part a slope of 2 / n, which
   // both eases match where they join it. With a = 0.25 and b = 0.75, n is 1.5, and t = 0.25, 0.5
   // and 0.75 give 1/6, 1/2 and 5/6.
   const F32 n = b - a + 1.0f;
   if (!(n > 0.0f))
      return t;
   if (t <= a)
   {
      // t is above 0 and at most a, so a cannot be 0 here.
      const F32 s = t / a;
      return a * (s * Pi + mSin((s - 1.0f) * Pi)) * InversePi / n;
   }
   if (t <= b)
      return (2.0f * t - a) / n;
   // t is above b and below 1, so f is above 0.
   const F32 f = 1.0f - b;
   const F32 s = (t - b) * Pi / f;
   return (f * (s + mSin(s)) * InversePi + 2.0f * b - a) / n;
}

F32 evalEaseCurve2(F32 t, F32 from, F32 to, F32 a, F32 b)
{
   if (!(t > 0.0f))
      return from;
   // Returning the ends directly keeps them exact, free of rounding in the blend.
   if (t >= 1.0f)
      return to;
   return from + (to - from) * evalEaseCurve(t, a, b);
}
