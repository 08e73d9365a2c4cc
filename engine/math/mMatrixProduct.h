// In-line 4x4 products, for loops that multiply one or more matrices per item (a node of a
// skeleton, a rigid body's inertia every substep) and would otherwise pay a call through the
// kernel table for each. Each row is one four-wide chain of multiplies and adds over the rows
// of b in the kernel's order, so the results carry the kernel's bits.
#pragma once

#include "math/mMatrix.h"

#include <emmintrin.h>

namespace MatrixProduct
{
/// Row r of a times b, the rows of b loaded.
inline __attribute__((always_inline)) __m128 row(const F32* a, __m128 b0, __m128 b1, __m128 b2, __m128 b3)
{
   __m128 sum = _mm_mul_ps(_mm_set1_ps(a[0]), b0);
   sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(a[1]), b1));
   sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(a[2]), b2));
   return _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(a[3]), b3));
}

/// A matrix held as four rows in registers, for chains of products that never go through
/// memory between them (a row stored as floats and loaded again four wide stalls).
struct Rows
{
   __m128 r[4];
};

inline __attribute__((always_inline)) Rows load(const MatrixF& m)
{
   return {{_mm_loadu_ps(m.m), _mm_loadu_ps(m.m + 4), _mm_loadu_ps(m.m + 8), _mm_loadu_ps(m.m + 12)}};
}

inline __attribute__((always_inline)) void store(const Rows& rows, MatrixF& m)
{
   _mm_storeu_ps(m.m, rows.r[0]);
   _mm_storeu_ps(m.m + 4, rows.r[1]);
   _mm_storeu_ps(m.m + 8, rows.r[2]);
   _mm_storeu_ps(m.m + 12, rows.r[3]);
}

/// The row x times b, summed in the multiply kernel's order.
inline __attribute__((always_inline)) __m128 rowTimes(__m128 x, const Rows& b)
{
   __m128 sum = _mm_mul_ps(_mm_shuffle_ps(x, x, 0x00), b.r[0]);
   sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(x, x, 0x55), b.r[1]));
   sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(x, x, 0xaa), b.r[2]));
   return _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(x, x, 0xff), b.r[3]));
}

/// a * b, written out row by row so that the rows stay in registers.
inline __attribute__((always_inline)) Rows product(const Rows& a, const Rows& b)
{
   return {{rowTimes(a.r[0], b), rowTimes(a.r[1], b), rowTimes(a.r[2], b), rowTimes(a.r[3], b)}};
}

inline __attribute__((always_inline)) Rows transpose(Rows m)
{
   _MM_TRANSPOSE4_PS(m.r[0], m.r[1], m.r[2], m.r[3]);
   return m;
}
} // namespace MatrixProduct

/// out = a * b over all four rows; out may not be a or b.
inline __attribute__((always_inline)) void mMatrixProduct(const MatrixF& a, const MatrixF& b, MatrixF& out)
{
   const __m128 b0 = _mm_loadu_ps(b.m);
   const __m128 b1 = _mm_loadu_ps(b.m + 4);
   const __m128 b2 = _mm_loadu_ps(b.m + 8);
   const __m128 b3 = _mm_loadu_ps(b.m + 12);
   for (U32 r = 0; r < 4; r++)
      _mm_storeu_ps(out.m + r * 4, MatrixProduct::row(a.m + r * 4, b0, b1, b2, b3));
}

/// The bottom row every rotation-and-translation matrix carries, as its four bit patterns.
inline bool mHasAffineRow(const MatrixF& m)
{
   const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.m + 12));
   const __m128i affine = _mm_set_epi32(0x3f800000, 0, 0, 0);
   return _mm_movemask_epi8(_mm_cmpeq_epi32(row, affine)) == 0xffff;
}

/// out = a * b, where out may be a or b. When both bottom rows are exactly (0, 0, 0, 1) the
/// product's bottom row is that row again, and only the other three rows are summed (for
/// finite matrices the same bits at three quarters of the work). Any other matrix (a negative
/// scale leaves -0 in the bottom row, a node callback may write anything) takes all four.
inline __attribute__((always_inline)) void mAffineProduct(const MatrixF& a, const MatrixF& b, MatrixF& out)
{
   if (!mHasAffineRow(a) || !mHasAffineRow(b))
   {
      const MatrixF left = a, right = b;
      mMatrixProduct(left, right, out);
      return;
   }
   const __m128 b0 = _mm_loadu_ps(b.m);
   const __m128 b1 = _mm_loadu_ps(b.m + 4);
   const __m128 b2 = _mm_loadu_ps(b.m + 8);
   const __m128 b3 = _mm_loadu_ps(b.m + 12);
   // Row r of a is read before row r of out is written, and no later row reads it.
   for (U32 r = 0; r < 3; r++)
      _mm_storeu_ps(out.m + r * 4, MatrixProduct::row(a.m + r * 4, b0, b1, b2, b3));
   _mm_storeu_ps(out.m + 12, b3);
}
