// The script faces of the math library: the nine math console types, in the order of
// MATH_CONSOLE_TYPE_LIST, and the script's vector, transform, random, solver and scalar
// functions, plus the processor queries and mathInit. The conversions themselves live in
// MathTypes and MathScript; this file only registers them.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "math/mMathFn.h"
#include "math/mathInit.h"
#include "math/mathScript.h"
#include "math/mathTypes.h"
#include "platform/platform.h"
#include "platform/platformProcessor.h"

// ---- Console types ----

namespace
{
/// Whether a math record is nothing but F32s; the integer point and rectangle are not.
template <class Record> constexpr bool floatsOnly() { return true; }
// The primary template answers true, so a new record with any component that is not an F32 needs
// its own specialisation here, or its console type will claim to hold floats only.
template <> constexpr bool floatsOnly<Point2I>() { return false; }
template <> constexpr bool floatsOnly<RectI>() { return false; }
} // namespace

// One list entry becomes a console type, its setter and its getter. The setter hands argc and argv
// on untouched, and the getter writes into a return buffer of MathTypes::TextSize bytes, so no
// getter may produce a longer text. dptr is cast without a check: the record named in the list
// must be the type of the data that the pointer refers to.
#define MATH_CONSOLE_TYPE(type, className, record, typeName, getter, setter)                       \
   ConsoleType(type, record, typeName, bool holdsFloatsOnly() override { return floatsOnly<record>(); }) \
   ConsoleSetType(type) { setter(*static_cast<record*>(dptr), argc, argv); }                        \
   ConsoleGetType(type)                                                                            \
   {                                                                                               \
      char* text = Con::getReturnBuffer(MathTypes::TextSize);                                      \
      getter(*static_cast<const record*>(dptr), text);                                             \
      return text;                                                                                 \
   }

// A further type is added as a list entry, not here; its record, getter and setter must be visible
// through the headers above.
MATH_CONSOLE_TYPE_LIST(MATH_CONSOLE_TYPE)

#undef MATH_CONSOLE_TYPE

// ---- Vectors and transforms ----

namespace
{
/// A room for a result text of MathScript::TextSize bytes.
char* resultText()
{
   // The MathScript functions receive only the pointer, not a length, so the size has to come from
   // their own constant.
   return Con::getReturnBuffer(MathScript::TextSize);
}
} // namespace

// Text results: the body writes into out, a return buffer.
#define MATH_TEXT_FUNCTION(name, argCount, call)                                                   \
   ConsoleFunction(name, const char*, argCount + 1, argCount + 1)                                  \
   {                                                                                               \
      char* out = resultText();                                                                    \
      call;                                                                                        \
      return out;                                                                                  \
   }

// The bounds are argCount + 1 because argv[0] holds the function name: VectorAdd takes 2
// arguments, registers 3 and 3, and reads argv[1] and argv[2]. The call never looks at argc, so
// argCount must equal the highest argv index it uses.
MATH_TEXT_FUNCTION(VectorAdd, 2, MathScript::vectorAdd(argv[1], argv[2], out))
MATH_TEXT_FUNCTION(VectorSub, 2, MathScript::vectorSub(argv[1], argv[2], out))
MATH_TEXT_FUNCTION(VectorScale, 2, MathScript::vectorScale(argv[1], argv[2], out))
MATH_TEXT_FUNCTION(VectorNormalize, 1, MathScript::vectorNormalize(argv[1], out))
MATH_TEXT_FUNCTION(VectorCross, 2, MathScript::vectorCross(argv[1], argv[2], out))
MATH_TEXT_FUNCTION(VectorOrthoBasis, 1, MathScript::vectorOrthoBasis(argv[1], out))
MATH_TEXT_FUNCTION(MatrixCreate, 2, MathScript::matrixCreate(argv[1], argv[2], out))
MATH_TEXT_FUNCTION(MatrixCreateFromEuler, 1, MathScript::matrixCreateFromEuler(argv[1], out))
MATH_TEXT_FUNCTION(MatrixMultiply, 2, MathScript::matrixMultiply(argv[1], argv[2], out))
MATH_TEXT_FUNCTION(MatrixMulVector, 2, MathScript::matrixMulVector(argv[1], argv[2], out))
MATH_TEXT_FUNCTION(MatrixMulPoint, 2, MathScript::matrixMulPoint(argv[1], argv[2], out))
MATH_TEXT_FUNCTION(getBoxCenter, 1, MathScript::getBoxCenter(argv[1], out))

ConsoleFunction(VectorDot, F32, 3, 3)
{
   return MathScript::vectorDot(argv[1], argv[2]);
}

// Scalar results are returned as F32 directly, so these functions need no text buffer and stay
// outside the macro.
ConsoleFunction(VectorDist, F32, 3, 3)
{
   return MathScript::vectorDist(argv[1], argv[2]);
}

ConsoleFunction(VectorLen, F32, 2, 2)
{
   return MathScript::vectorLen(argv[1]);
}

// ---- Random numbers ----

ConsoleFunction(setRandomSeed, void, 1, 2)
{
   // An argc of 1 means the script gave no seed; the null pointer passes that on, which keeps it
   // distinct from an explicit seed of 0.
   MathScript::setRandomSeed(argc > 1 ? argv[1] : nullptr);
}

ConsoleFunction(getRandomSeed, S32, 1, 1)
{
   return MathScript::getRandomSeed();
}

ConsoleFunction(getRandom, const char*, 1, 3)
{
   char* out = resultText();
   // The name is dropped from both count and array, so getRandom(5, 10) arrives as count 2 with
   // "5" at index 0, and a bare getRandom() as count 0.
   MathScript::getRandom(argc - 1, argv + 1, out);
   return out;
}

// ---- Solvers and scalars ----

MATH_TEXT_FUNCTION(mSolveQuadratic, 3, MathScript::solveQuadratic(argv[1], argv[2], argv[3], out))
MATH_TEXT_FUNCTION(mSolveCubic, 4, MathScript::solveCubic(argv[1], argv[2], argv[3], argv[4], out))
MATH_TEXT_FUNCTION(mSolveQuartic, 5,
                   MathScript::solveQuartic(argv[1], argv[2], argv[3], argv[4], argv[5], out))
MATH_TEXT_FUNCTION(mFloatLength, 2, MathScript::floatLength(argv[1], argv[2], out))

#undef MATH_TEXT_FUNCTION

// Integer results of NaN or out-of-range values saturate (mF32ToS32).
ConsoleFunction(mFloor, S32, 2, 2)
{
   // The floor is taken before the conversion, so -1.5 gives -2, where a plain integer cast would
   // give -1.
   return mF32ToS32(mFloor(Platform::atof(argv[1])));
}

ConsoleFunction(mCeil, S32, 2, 2)
{
   return mF32ToS32(mCeil(Platform::atof(argv[1])));
}

ConsoleFunction(mRoundToNearest, S32, 2, 2)
{
   // Adding a half and flooring sends ties upward: 2.5 gives 3, but -2.5 gives -2 rather than -3.
   return mF32ToS32(mFloor(Platform::atof(argv[1]) + 0.5f));
}

// The argument is parsed once into v, and the expression is pasted in after it, so each use below
// must be written in terms of that name.
#define MATH_UNARY_FUNCTION(name, expression)                                                      \
   ConsoleFunction(name, F32, 2, 2)                                                                \
   {                                                                                               \
      const F32 v = Platform::atof(argv[1]);                                                       \
      return expression;                                                                           \
   }

MATH_UNARY_FUNCTION(mAbs, mFabs(v))
MATH_UNARY_FUNCTION(mSqrt, mSqrt(v))
MATH_UNARY_FUNCTION(mLog, mLog(v))
MATH_UNARY_FUNCTION(mSin, mSin(v))
MATH_UNARY_FUNCTION(mCos, mCos(v))
MATH_UNARY_FUNCTION(mTan, mTan(v))
MATH_UNARY_FUNCTION(mAsin, mAsin(v))
MATH_UNARY_FUNCTION(mAcos, mAcos(v))
MATH_UNARY_FUNCTION(mRadToDeg, mRadToDeg(v))
MATH_UNARY_FUNCTION(mDegToRad, mDegToRad(v))

#undef MATH_UNARY_FUNCTION

ConsoleFunction(mPow, F32, 3, 3)
{
   return mPow(Platform::atof(argv[1]), Platform::atof(argv[2]));
}

// Takes two operands, passed on in script order, so it cannot use the one-argument macro; mPow is
// written out for the same reason.
ConsoleFunction(mAtan, F32, 3, 3)
{
   return mAtan(Platform::atof(argv[1]), Platform::atof(argv[2]));
}

// ---- Processor and kernels ----

ConsoleFunction(getProcessorName, const char*, 1, 1)
{
   // A null name becomes an empty string, so the script receives valid text either way.
   return Platform::gProcessorInfo.name ? Platform::gProcessorInfo.name : "";
}

ConsoleFunction(getProcessorSpeed, S32, 1, 1)
{
   return S32(Platform::gProcessorInfo.mhz);
}

// The upper bound of 10 leaves room for nine extension names after the function name. With none,
// the count passed on is 0.
ConsoleFunction(mathInit, void, 1, 10)
{
   Math::initFromNames(argc - 1, argv + 1);
}
