// Fixed-width types used for everything that reaches a file, a packet or the script, and the
// few helpers every file needs. Every module of the engine includes this first (via platform.h).
#pragma once

#include <cstddef>
#include <cstdint>

typedef int8_t S8;
typedef uint8_t U8;
typedef int16_t S16;
typedef uint16_t U16;
typedef int32_t S32;
typedef uint32_t U32;
typedef int64_t S64;
typedef uint64_t U64;
typedef float F32;
typedef double F64;

typedef char UTF8;      // text is UTF-8 throughout the engine
typedef char16_t UTF16; // one UTF-16 unit; only the Basic Multilingual Plane is supported

static_assert(sizeof(F32) == 4 && sizeof(F64) == 8, "IEEE float sizes expected");

const S32 S32_MAX = 0x7FFFFFFF;
const S32 S32_MIN = -S32_MAX - 1;
const U32 U32_MAX = 0xFFFFFFFFu;
const U16 U16_MAX = 0xFFFF;
const S16 S16_MAX = 0x7FFF;
const S16 S16_MIN = -S16_MAX - 1;
const U8 U8_MAX = 0xFF;
const F32 F32_MAX = 3.402823466e+38f;
const F32 F32_MIN = 1.175494351e-38f;

#define BIT(x) (1u << (x))

template <class T> inline T getMin(T a, T b) { return a < b ? a : b; }
template <class T> inline T getMax(T a, T b) { return a > b ? a : b; }

/// Number of elements of a fixed array.
template <class T, size_t N> constexpr size_t arrayCount(const T (&)[N]) { return N; }

/// Four character code as stored in little-endian files ("TCHK" and the rest).
constexpr U32 makeFourCC(char a, char b, char c, char d)
{
   return U32(U8(a)) | (U32(U8(b)) << 8) | (U32(U8(c)) << 16) | (U32(U8(d)) << 24);
}
