// The bodies of the script's vector, transform, random and solver functions, as text in and
// text out, so that registering each console function is one call. Vectors are read with
// "%g %g %g" (missing values 0); a transform is seven values: position, rotation axis and
// angle in radians. Results are printed with "%g" into a buffer of MathScript::TextSize bytes.
#pragma once

#include "platform/types.h"

namespace MathScript
{
/// Size of the result buffers (a console return buffer).
const U32 TextSize = 256;

void vectorAdd(const char* a, const char* b, char* out);
void vectorSub(const char* a, const char* b, char* out);
void vectorScale(const char* v, const char* s, char* out);
/// A vector of length exactly 0 comes back as "0 0 0".
void vectorNormalize(const char* v, char* out);
F32 vectorDot(const char* a, const char* b);
void vectorCross(const char* a, const char* b, char* out);
F32 vectorDist(const char* a, const char* b);
F32 vectorLen(const char* v);
/// Axis and angle (radians) to the three columns of the rotation, nine values.
void vectorOrthoBasis(const char* angAxis, char* out);
/// Position and axis with an angle in degrees to a transform (angle in radians).
void matrixCreate(const char* position, const char* angAxisDegrees, char* out);
/// The angle-axis of the quaternion of Euler angles, at position 0 0 0.
void matrixCreateFromEuler(const char* angles, char* out);
void matrixMultiply(const char* a, const char* b, char* out);
/// The rotation part of the transform times the vector.
void matrixMulVector(const char* transform, const char* vector, char* out);
/// The transform times the point, translation included.
void matrixMulPoint(const char* transform, const char* point, char* out);
/// Centre of six values, min then max.
void getBoxCenter(const char* box, char* out);

/// The seed given (its integer value), or the millisecond clock when seed is null; sets the
/// script seed and the script generator.
void setRandomSeed(const char* seed);
S32 getRandomSeed();
/// No arguments: randF ("%g"); max: 0..max; min, max (swapped when max < min): min..max, both
/// "%d". A range of 2^32 values takes the draw as it is, so no range divides by zero.
void getRandom(S32 argc, const char* const* argv, char* out);

/// "%d %g %g": the root count, then the roots with 0 where there is none.
void solveQuadratic(const char* a, const char* b, const char* c, char* out);
void solveCubic(const char* a, const char* b, const char* c, const char* d, char* out);
void solveQuartic(const char* a, const char* b, const char* c, const char* d, const char* e, char* out);
/// v printed with "%.nf", n the digit when 0..9, else 9.
void floatLength(const char* v, const char* n, char* out);
} // namespace MathScript
