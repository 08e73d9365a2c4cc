// MatrixF operations that do not go through the kernel table.
#include "math/mMatrix.h"

// The comparison is exact: -0 passes as 0, but a diagonal element rounded to 0.9999999 fails.
bool MatrixF::isIdentity() const
{
   for (U32 i = 0; i < 16; i++)
      if (m[i] != ((i % 5 == 0) ? 1.0f : 0.0f))
         return false;
   return true;
}

/// The cofactor C(r, c) of a 4x4 matrix in double precision.
static F64 cofactor(const F64* a, U32 r, U32 c)
{
   F64 minor[9];
   U32 n = 0;
   for (U32 i = 0; i < 4; i++)
   {
      if (i == r)
         continue;
      for (U32 j = 0; j < 4; j++)
         if (j != c)
            minor[n++] = a[i * 4 + j];
   }
   const F64 det = minor[0] * (minor[4] * minor[8] - minor[5] * minor[7]) -
                   minor[1] * (minor[3] * minor[8] - minor[5] * minor[6]) +
                   minor[2] * (minor[3] * minor[7] - minor[4] * minor[6]);
   // An odd r + c flips the sign, so C(0, 1) is negated and C(1, 1) is not.
   return ((r + c) & 1) ? -det : det;
}

bool MatrixF::inverseDouble()
{
   F64 a[16];
   for (U32 i = 0; i < 16; i++)
      a[i] = m[i];
   F64 cof[16];
   for (U32 r = 0; r < 4; r++)
      for (U32 c = 0; c < 4; c++)
         cof[r * 4 + c] = cofactor(a, r, c);
   const F64 det = a[0] * cof[0] + a[1] * cof[1] + a[2] * cof[2] + a[3] * cof[3];
   // The limit is absolute: a uniform scale of 0.02 has determinant 0.000008 and is refused.
   if (mFabs(F32(det)) < 0.00001f)
      return false;
   const F64 invDet = 1.0 / det;
   // The adjugate is the transpose of the cofactor matrix.
   for (U32 r = 0; r < 4; r++)
      for (U32 c = 0; c < 4; c++)
         m[r * 4 + c] = F32(cof[c * 4 + r] * invDet);
   return true;
}

// out needs room for 16 floats and must not overlap m, because out[4] is written before m[4] is
// read.
void MatrixF::transposeTo(F32* out) const
{
   for (U32 r = 0; r < 4; r++)
      for (U32 c = 0; c < 4; c++)
         out[c * 4 + r] = m[r * 4 + c];
}

Point3F MatrixF::toEuler() const
{
   Point3F e;
   e.x = mAsin(m[6]);
   if (mCos(e.x) == 0.0f)
   {
      e.y = 0.0f;
      e.z = mAtan(m[1], m[0]);
   }
   else
   {
      // asin keeps x within a quarter turn of 0, so its cosine, the factor both arguments share,
      // cannot flip the quadrant.
      e.y = mAtan(-m[2], m[10]);
      e.z = mAtan(-m[4], m[5]);
   }
   return e;
}
