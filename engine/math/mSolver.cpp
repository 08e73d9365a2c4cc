#include "math/mSolver.h"
#include <cfloat>
#include "math/mMathFn.h"

namespace
{
const F32 Epsilon = 1e-8f;
const F32 OneThird = 0.33333334f;
const F32 TwoOver27 = 0.074074075f;

bool nearZero(F32 v) { return v > -Epsilon && v < Epsilon; }

/// Exchange sort, ascending, strict comparison.
void sortRoots(F32* roots, U32 count)
{
   for (U32 i = 0; i < count; i++)
      for (U32 j = i + 1; j < count; j++)
         if (roots[j] < roots[i])
         {
            const F32 t = roots[i];
            roots[i] = roots[j];
            roots[j] = t;
         }
}

/// The lower-degree solvers that the cubic and quartic call; it always holds these three.
struct SolverTable
{
   U32 (*quadratic)(F32, F32, F32, F32*);
   U32 (*cubic)(F32, F32, F32, F32, F32*);
   U32 (*quartic)(F32, F32, F32, F32, F32, F32*);
};
const SolverTable sSolvers = {solveQuadratic, solveCubic, solveQuartic};
} // namespace

F32 cubeRoot(F32 v)
{
   return (v < 0.0f) ? -mPow(-v, OneThird) : mPow(v, OneThird);
}

U32 solveQuadratic(F32 a, F32 b, F32 c, F32* roots)
{
   if (nearZero(a))
   {
      if (nearZero(b))
         return 0;
      roots[0] = -c / b;
      return 1;
   }
   const F32 discriminant = b * b - 4.0f * a * c;
   if (nearZero(discriminant))
   {
      roots[0] = -b / (2.0f * a);
      return 1;
   }
   if (discriminant < 0.0f)
      return 0;
   const F32 r = mSqrt(discriminant);
   roots[0] = (r - b) / (2.0f * a);
   roots[1] = (-b - r) / (2.0f * a);
   if (roots[0] > roots[1])
   {
      const F32 t = roots[0];
      roots[0] = roots[1];
      roots[1] = t;
   }
   return 2;
}

U32 solveCubic(F32 a, F32 b, F32 c, F32 d, F32* roots)
{
   if (nearZero(a))
      return sSolvers.quadratic(b, c, d, roots);

   const F32 A = b / a, B = c / a, C = d / a;
   const F32 A2 = A * A;
   const F32 p = OneThird * (B - OneThird * A2);
   const F32 q = 0.5f * (TwoOver27 * A * A2 - OneThird * A * B + C);
   const F32 p3 = p * p * p;
   const F32 D = p3 + q * q;

   U32 count;
   if (nearZero(D))
   {
      if (nearZero(q))
      {
         roots[0] = 0.0f;
         count = 1;
      }
      else
      {
         const F32 u = cubeRoot(-q);
         roots[0] = 2.0f * u;
         roots[1] = -u;
         count = 2;
      }
   }
   else if (D < 0.0f)
   {
      const F32 phi = OneThird * mAcos(-q / mSqrt(-p3));
      const F32 t = 2.0f * mSqrt(-p);
      roots[0] = t * mCos(phi);
      roots[1] = -t * mCos(phi + M_PI_F / 3.0f);
      roots[2] = -t * mCos(phi - M_PI_F / 3.0f);
      count = 3;
   }
   else
   {
      const F32 sq = mSqrt(D);
      roots[0] = cubeRoot(sq - q) - cubeRoot(sq + q);
      count = 1;
   }

   const F32 shift = OneThird * A;
   for (U32 i = 0; i < count; i++)
      roots[i] -= shift;
   sortRoots(roots, count);
   return count;
}

// A resolvent term computed from operands of size scale: 0 when within (-1e-8, 1e-8) or within
// the few ulps of rounding that the F32 operands carry, its square root when positive, and
// false when negative.
bool resolventSplit(F32 term, F32 scale, F32* root)
{
   if (nearZero(term) || mFabs(term) <= 8.0f * FLT_EPSILON * scale)
      *root = 0.0f;
   else if (term > 0.0f)
      *root = mSqrt(term);
   else
      return false;
   return true;
}

U32 solveQuartic(F32 a, F32 b, F32 c, F32 d, F32 e, F32* roots)
{
   if (nearZero(a))
      return sSolvers.cubic(b, c, d, e, roots);

   const F32 A = b / a, B = c / a, C = d / a, D = e / a;
   const F32 A2 = A * A;
   // The depressed quartic y^4 + p y^2 + q y + r with x = y - A/4.
   const F32 p = -0.375f * A2 + B;
   const F32 q = 0.125f * A2 * A - 0.5f * A * B + C;
   const F32 r = -0.01171875f * A2 * A2 + 0.0625f * A2 * B - 0.25f * A * C + D;

   U32 count;
   if (nearZero(r))
   {
      count = sSolvers.cubic(1.0f, 0.0f, p, q, roots);
      roots[count++] = 0.0f;
   }
   else
   {
      // The smallest root z of the resolvent splits the quartic into two quadratics when
      // z^2 - r and 2z - p are not negative. Rounding alone must not make them negative:
      // x^4 - 5x^2 + 4 gives z = -2.50000024 and 2z - p = -4.8e-7, which is 0.
      F32 cubicRoots[3];
      sSolvers.cubic(1.0f, -0.5f * p, -r, 0.5f * r * p - 0.125f * q * q, cubicRoots);
      const F32 z = cubicRoots[0];
      F32 u, v;
      if (!resolventSplit(z * z - r, z * z + mFabs(r), &u) ||
          !resolventSplit(2.0f * z - p, mFabs(2.0f * z) + mFabs(p), &v))
         return 0;
      const F32 vSigned = (q < 0.0f) ? -v : v;
      count = sSolvers.quadratic(1.0f, vSigned, z - u, roots);
      count += sSolvers.quadratic(1.0f, -vSigned, z + u, roots + count);
   }

   const F32 shift = 0.25f * A;
   for (U32 i = 0; i < count; i++)
      roots[i] -= shift;
   sortRoots(roots, count);
   return count;
}
