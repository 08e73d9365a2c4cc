// MathKernels: the table of 29 function pointers through which the engine's vector and matrix
// inner loops are called, so that processor-specific versions can replace the plain ones at
// start-up without any caller changing. Every pointer holds its plain version from program
// start; Math::init (mathInit.h) re-installs them and puts the SIMD multiply on top. Callers
// call through the pointer every time and never cache it.
//
// Matrices are 16 F32, row-major, points as column vectors (p' = M p, translation in elements
// 3, 7 and 11). The multiply writes out = a * b (b applied first); out must be neither a nor b.
#pragma once

#include "platform/types.h"

class Point2F;
class Point2D;
class Point3F;
class Point3D;
class Point4F;
class MatrixF;
class PlaneF;

// The table in slot order: MATH_KERNEL(result, name, parameters).
#define MATH_KERNEL_LIST(MATH_KERNEL)                                                               \
   MATH_KERNEL(S32, mMulDivS, (S32 a, S32 b, S32 c))                                                \
   MATH_KERNEL(U32, mMulDivU, (U32 a, U32 b, U32 c))                                                \
   MATH_KERNEL(F32, mCatmullRom, (F32 t, F32 p0, F32 p1, F32 p2, F32 p3))                           \
   MATH_KERNEL(void, mPoint2FNormalize, (Point2F & p))                                              \
   MATH_KERNEL(void, mPoint2FNormalizeTo, (Point2F & p, F32 length))                                \
   MATH_KERNEL(void, mPoint2DNormalize, (Point2D & p))                                              \
   MATH_KERNEL(void, mPoint2DNormalizeTo, (Point2D & p, F64 length))                                \
   MATH_KERNEL(void, mPoint3DNormalizeTo, (Point3D & p, F64 length))                                \
   MATH_KERNEL(void, mPoint3FNormalize, (Point3F & p))                                              \
   MATH_KERNEL(void, mPoint3FNormalizeTo, (Point3F & p, F32 length))                                \
   MATH_KERNEL(void, mPoint3FLerp, (const Point3F& from, const Point3F& to, F32 t, Point3F& out))   \
   MATH_KERNEL(void, mPoint3DNormalize, (Point3D & p))                                              \
   MATH_KERNEL(void, mPoint3DLerp, (const Point3D& from, const Point3D& to, F64 t, Point3D& out))   \
   MATH_KERNEL(void, mPoint3FBulkDot,                                                               \
               (const Point3F& ref, const void* first, U32 count, S32 stride, F32* out))            \
   MATH_KERNEL(void, mPoint3FBulkDotIndexed,                                                        \
               (const Point3F& ref, const void* base, U32 count, S32 stride, const S32* index,     \
                F32* out))                                                                          \
   MATH_KERNEL(void, mMatrixFromQuat, (F32 x, F32 y, F32 z, F32 w, MatrixF& out))                   \
   MATH_KERNEL(void, mMatrixFromEuler, (const Point3F& angles, MatrixF& out))                       \
   MATH_KERNEL(void, mMatrixFromEulerPosition,                                                      \
               (const Point3F& angles, const Point3F& position, MatrixF& out))                      \
   MATH_KERNEL(void, mMatrixIdentity, (MatrixF & out))                                              \
   MATH_KERNEL(void, mMatrixInverse, (MatrixF & m))                                                 \
   MATH_KERNEL(void, mMatrixAffineInverse, (MatrixF & m))                                           \
   MATH_KERNEL(void, mMatrixTranspose, (MatrixF & m))                                               \
   MATH_KERNEL(void, mMatrixScale, (MatrixF & m, const Point3F& s))                                 \
   MATH_KERNEL(void, mMatrixNormalize, (MatrixF & m))                                               \
   MATH_KERNEL(F32, mMatrixDeterminant, (const MatrixF& m))                                         \
   MATH_KERNEL(void, mMatrixMultiply, (const MatrixF& a, const MatrixF& b, MatrixF& out))           \
   MATH_KERNEL(void, mMatrixMulPoint4F, (const MatrixF& m, const Point4F& p, Point4F& out))         \
   MATH_KERNEL(void, mMatrixMulScalePlane,                                                          \
               (const MatrixF& m, const Point3F& scale, const PlaneF& in, PlaneF& out))             \
   MATH_KERNEL(void, mMatrixMulBox, (const MatrixF& m, Point3F& min, Point3F& max))

#define MATH_KERNEL_DECLARE(result, name, params) extern result(*name) params;
MATH_KERNEL_LIST(MATH_KERNEL_DECLARE)
#undef MATH_KERNEL_DECLARE

namespace MathKernels
{
/// Number of slots in the table.
const U32 SlotCount = 29;

/// Writes the plain version into every slot except mPoint3DNormalizeTo (which keeps its own).
void installC();
/// The 64-bit multiply-divide pair.
void installAsm();
/// The SSE 4x4 multiply into mMatrixMultiply.
void installSSE();
} // namespace MathKernels

// The plain versions, one per slot under the slot's name, and the SSE multiply; reached
// directly only by the benchmarks and the tests that compare variants.
namespace MathKernelsC
{
#define MATH_KERNEL_DECLARE(result, name, params) result name params;
MATH_KERNEL_LIST(MATH_KERNEL_DECLARE)
#undef MATH_KERNEL_DECLARE
} // namespace MathKernelsC

namespace MathKernelsSSE
{
void mMatrixMultiply(const MatrixF& a, const MatrixF& b, MatrixF& out);
} // namespace MathKernelsSSE

/// Carries a plane by a rigid matrix and a scale (the kernel mMatrixMulScalePlane).
void mTransformPlane(const MatrixF& m, const Point3F& scale, const PlaneF& in, PlaneF& out);
