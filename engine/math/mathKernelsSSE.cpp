// The SSE version of the 4x4 multiply: each row of the result is one four-wide chain of
// multiplies and adds over the rows of b, summed in the same order as the plain version, so
// both give the same bits (the build never contracts to fused multiply-add).
#include "math/mathKernels.h"
#include "math/mMatrix.h"
#include <xmmintrin.h>

namespace MathKernelsSSE
{
void mMatrixMultiply(const MatrixF& ma, const MatrixF& mb, MatrixF& out)
{
   const F32* a = ma.m;
   const F32* b = mb.m;
   const __m128 b0 = _mm_loadu_ps(b);
   const __m128 b1 = _mm_loadu_ps(b + 4);
   const __m128 b2 = _mm_loadu_ps(b + 8);
   const __m128 b3 = _mm_loadu_ps(b + 12);
   for (U32 r = 0; r < 4; r++)
   {
      const F32* row = a + r * 4;
      __m128 sum = _mm_mul_ps(_mm_set1_ps(row[0]), b0);
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row[1]), b1));
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row[2]), b2));
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row[3]), b3));
      _mm_storeu_ps(out.m + r * 4, sum);
   }
}
} // namespace MathKernelsSSE

namespace MathKernels
{
void installSSE() { ::mMatrixMultiply = MathKernelsSSE::mMatrixMultiply; }
} // namespace MathKernels
