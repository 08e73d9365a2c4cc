// Scalar math used by every math record: the engine's pi, angle conversion, clamping and thin
// wrappers over the C library's float functions. All angles are radians unless a name says
// degrees; pi is the F32 value 3.1415927.
#pragma once

#include "platform/types.h"
#include <cmath>

const F32 M_PI_F = 3.1415927f;
const F32 M_2PI_F = 6.2831855f;
const F32 M_HALFPI_F = 1.5707964f;
const F64 M_PI_D = 3.14159265358979323846;

inline F32 mSqrt(F32 v) { return std::sqrt(v); }
inline F64 mSqrtD(F64 v) { return std::sqrt(v); }
inline F32 mFabs(F32 v) { return std::fabs(v); }
inline F32 mSin(F32 v) { return std::sin(v); }
inline F32 mCos(F32 v) { return std::cos(v); }
inline F32 mTan(F32 v) { return std::tan(v); }
inline F32 mAsin(F32 v) { return std::asin(v); }
inline F32 mAcos(F32 v) { return std::acos(v); }
inline F32 mAtan(F32 y, F32 x) { return std::atan2(y, x); }
inline F32 mPow(F32 a, F32 b) { return std::pow(a, b); }
inline F32 mLog(F32 v) { return std::log(v); }
inline F32 mFloor(F32 v) { return std::floor(v); }
inline F32 mCeil(F32 v) { return std::ceil(v); }
inline void mSinCos(F32 angle, F32& s, F32& c)
{
   s = std::sin(angle);
   c = std::cos(angle);
}

inline F32 mDegToRad(F32 d) { return d * M_PI_F / 180.0f; }
inline F32 mRadToDeg(F32 r) { return r * 180.0f / M_PI_F; }

template <class T> inline T mClamp(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline F32 mClampF(F32 v, F32 lo, F32 hi) { return mClamp(v, lo, hi); }

/// Float to S32 with defined results: NaN gives 0, out-of-range values saturate.
inline S32 mF32ToS32(F32 v)
{
   if (v != v)
      return 0;
   if (v >= 2147483648.0f)
      return S32_MAX;
   if (v < -2147483648.0f)
      return S32_MIN;
   return S32(v);
}
