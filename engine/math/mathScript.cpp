/*
 * Turns script text into numbers, does the arithmetic, and prints the result back as text. Most
 * functions follow one path: readVector or readTransform parses the arguments, an operator or
 * matrix call computes, and printVector, printTransform or printRoots writes into the caller's
 * buffer, which must hold TextSize bytes. Nothing is kept between calls except in the random
 * functions, which share the script generator in MRandom. Results that pass from one call to the
 * next go through "%g", so they carry six significant digits.
 */
#include "math/mathScript.h"
#include "platform/gameInterface.h"
#include "math/mQuat.h"
#include "math/mRandom.h"
#include "math/mSolver.h"
#include "platform/platform.h"
#include <cstdio>

namespace
{
using MathScript::TextSize;

// sscanf stops at the first value it can't read, and the components not reached keep their zeros:
// "1 2" gives (1, 2, 0) and an empty text gives (0, 0, 0).
Point3F readVector(const char* text)
{
   Point3F v(0.0f, 0.0f, 0.0f);
   std::sscanf(text, "%g %g %g", &v.x, &v.y, &v.z);
   return v;
}

void printVector(const Point3F& v, char* out)
{
   Platform::sprintf(out, TextSize, "%g %g %g", v.x, v.y, v.z);
}

/// A transform text to its matrix: identity, the angle-axis rotation, then the position. The
/// axis is taken as a direction: a longer one would make the quaternion non-unit and the
/// matrix no rotation. A zero axis stays zero (no rotation).
MatrixF readTransform(const char* text)
{
   // All seven values start at zero, so a text with just a position, such as "10 0 0", is a pure
   // translation.
   Point3F position(0.0f, 0.0f, 0.0f);
   AngAxisF aa(Point3F(0.0f, 0.0f, 0.0f), 0.0f);
   std::sscanf(text, "%g %g %g %g %g %g %g", &position.x, &position.y, &position.z, &aa.axis.x,
               &aa.axis.y, &aa.axis.z, &aa.angle);
   if (!aa.axis.isZero())
      aa.axis.normalize();
   MatrixF m(true);
   aa.setMatrix(&m);
   m.setPosition(position);
   return m;
}

/// A matrix to its transform text, the rotation through the quaternion, its axis normalised.
void printTransform(const MatrixF& m, char* out)
{
   AngAxisF aa(m);
   aa.axis.normalize();
   const Point3F p = m.getPosition();
   Platform::sprintf(out, TextSize, "%g %g %g %g %g %g %g", p.x, p.y, p.z, aa.axis.x, aa.axis.y, aa.axis.z,
                     aa.angle);
}

// Prints the count and then exactly `places` columns. Only the first `count` entries of roots are
// read, since the solvers' arrays are not initialised beyond them; the rest show as 0. One root
// 2.5 with three places prints "1 2.5 0 0". The count is what tells a real root of 0 from padding,
// and it must not exceed 4, the size of the local array.
void printRoots(U32 count, const F32* roots, U32 places, char* out)
{
   F32 shown[4] = {0.0f, 0.0f, 0.0f, 0.0f};
   for (U32 i = 0; i < count; i++)
      shown[i] = roots[i];
   if (places == 2)
      Platform::sprintf(out, TextSize, "%d %g %g", S32(count), shown[0], shown[1]);
   else if (places == 3)
      Platform::sprintf(out, TextSize, "%d %g %g %g", S32(count), shown[0], shown[1], shown[2]);
   else
      Platform::sprintf(out, TextSize, "%d %g %g %g %g", S32(count), shown[0], shown[1], shown[2], shown[3]);
}
} // namespace

namespace MathScript
{
void vectorAdd(const char* a, const char* b, char* out) { printVector(readVector(a) + readVector(b), out); }

void vectorSub(const char* a, const char* b, char* out) { printVector(readVector(a) - readVector(b), out); }

void vectorScale(const char* v, const char* s, char* out)
{
   printVector(readVector(v) * Platform::atof(s), out);
}

// The length test keeps a zero vector away from normalize, which has no direction to work with. "3
// 0 4" has length 5 and prints "0.6 0 0.8".
void vectorNormalize(const char* text, char* out)
{
   Point3F v = readVector(text);
   if (v.len() != 0.0f)
      v.normalize();
   printVector(v, out);
}

F32 vectorDot(const char* a, const char* b) { return mDot(readVector(a), readVector(b)); }

void vectorCross(const char* a, const char* b, char* out) { printVector(mCross(readVector(a), readVector(b)), out); }

F32 vectorDist(const char* a, const char* b) { return (readVector(a) - readVector(b)).len(); }

F32 vectorLen(const char* v) { return readVector(v).len(); }

// Takes four values with no position in front. The axis is used as given, unlike in readTransform,
// so the caller must pass a unit axis to get a pure rotation.
void vectorOrthoBasis(const char* text, char* out)
{
   AngAxisF aa(Point3F(0.0f, 0.0f, 0.0f), 0.0f);
   std::sscanf(text, "%g %g %g %g", &aa.axis.x, &aa.axis.y, &aa.axis.z, &aa.angle);
   MatrixF m;
   aa.setMatrix(&m);
   const Point3F c0 = m.getColumn(0), c1 = m.getColumn(1), c2 = m.getColumn(2);
   Platform::sprintf(out, TextSize, "%g %g %g %g %g %g %g %g %g", c0.x, c0.y, c0.z, c1.x, c1.y, c1.z, c2.x,
                     c2.y, c2.z);
}

// Works on the values alone and builds no matrix: position and axis pass through unchanged and
// only the angle is converted. "1 2 3" with "0 0 1 90" gives "1 2 3 0 0 1 1.5708". An axis of
// another length is normalised later, when readTransform reads the result.
void matrixCreate(const char* position, const char* angAxisDegrees, char* out)
{
   const Point3F p = readVector(position);
   AngAxisF aa(Point3F(0.0f, 0.0f, 0.0f), 0.0f);
   std::sscanf(angAxisDegrees, "%g %g %g %g", &aa.axis.x, &aa.axis.y, &aa.axis.z, &aa.angle);
   Platform::sprintf(out, TextSize, "%g %g %g %g %g %g %g", p.x, p.y, p.z, aa.axis.x, aa.axis.y, aa.axis.z,
                     mDegToRad(aa.angle));
}

void matrixCreateFromEuler(const char* angles, char* out)
{
   const AngAxisF aa(QuatF(readVector(angles)));
   Platform::sprintf(out, TextSize, "0 0 0 %g %g %g %g", aa.axis.x, aa.axis.y, aa.axis.z, aa.angle);
}

// The order matters: with points as column vectors, b is applied first and a second.
void matrixMultiply(const char* a, const char* b, char* out)
{
   printTransform(readTransform(a) * readTransform(b), out);
}

// mulV changes its argument in place, hence the local copy that is then printed. The transform "10
// 0 0" leaves the vector "1 0 0" as it is, whereas matrixMulPoint moves it to "11 0 0".
void matrixMulVector(const char* transform, const char* vector, char* out)
{
   Point3F v = readVector(vector);
   readTransform(transform).mulV(v);
   printVector(v, out);
}

void matrixMulPoint(const char* transform, const char* point, char* out)
{
   Point3F p = readVector(point);
   readTransform(transform).mulP(p);
   printVector(p, out);
}

// Averages the two corners per axis, so "0 0 0 2 4 6" gives "1 2 3". Swapping the corners gives
// the same centre.
void getBoxCenter(const char* box, char* out)
{
   F32 v[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
   std::sscanf(box, "%g %g %g %g %g %g", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
   printVector(Point3F((v[0] + v[3]) * 0.5f, (v[1] + v[4]) * 0.5f, (v[2] + v[5]) * 0.5f), out);
}

void setRandomSeed(const char* seed)
{
   // The seed is outside input: a replayed journal hands back the recorded one.
   const S32 live = seed ? Platform::atoi(seed) : S32(Platform::getRealMilliseconds());
   // The value returned by the journal is the one used, not `live`, and an explicit seed goes
   // through it as well as the clock. The casts to U32 and back keep a negative seed such as -1
   // intact. With no Game object the live value is used directly.
   MRandom::setScriptSeed(Game ? S32(Game->journalU32(U32(live))) : live);
}

// Reads the generator's present state; no separate copy of the seed is consulted here.
S32 getRandomSeed() { return MRandom::scriptGenerator().getState(); }

void getRandom(S32 argc, const char* const* argv, char* out)
{
   if (argc <= 0)
   {
      Platform::sprintf(out, TextSize, "%g", MRandom::scriptGenerator().randF());
      return;
   }
   S32 min = 0;
   // A single argument is the upper limit with 0 below it; with two or more, the second is the
   // upper limit and the first the lower. Arguments past the second are ignored.
   S32 max = mF32ToS32(Platform::atof(argv[argc == 1 ? 0 : 1]));
   if (argc >= 2)
   {
      min = mF32ToS32(Platform::atof(argv[0]));
      // Puts the limits in order before the draw: "5" and "2" become the range 2 to 5.
      if (max < min)
      {
         const S32 t = min;
         min = max;
         max = t;
      }
   }
   Platform::sprintf(out, TextSize, "%d", mRandI(min, max));
}

void solveQuadratic(const char* a, const char* b, const char* c, char* out)
{
   F32 roots[2];
   // The leading :: is needed: without it the name would find this namespace's own text version
   // instead of the numeric solver. The same holds for the cubic and quartic.
   const U32 n = ::solveQuadratic(Platform::atof(a), Platform::atof(b), Platform::atof(c), roots);
   printRoots(n, roots, 2, out);
}

void solveCubic(const char* a, const char* b, const char* c, const char* d, char* out)
{
   F32 roots[3];
   const U32 n = ::solveCubic(Platform::atof(a), Platform::atof(b), Platform::atof(c), Platform::atof(d), roots);
   printRoots(n, roots, 3, out);
}

void solveQuartic(const char* a, const char* b, const char* c, const char* d, const char* e, char* out)
{
   F32 roots[4];
   const U32 n = ::solveQuartic(Platform::atof(a), Platform::atof(b), Platform::atof(c), Platform::atof(d),
                                Platform::atof(e), roots);
   printRoots(n, roots, 4, out);
}

void floatLength(const char* v, const char* n, char* out)
{
   const S32 digits = mF32ToS32(Platform::atof(n));
   // Index 2 is the precision digit. Replacing one character by one character keeps the format
   // well formed, which is why only 0 to 9 are accepted: n = 2 turns it into "%.2f", while 12 or
   // -1 leaves the 9.
   char format[8] = "%.9f";
   if (digits >= 0 && digits <= 9)
      format[2] = char('0' + digits);
   Platform::sprintf(out, TextSize, format, Platform::atof(v));
}
} // namespace MathScript
