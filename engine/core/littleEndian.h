// Little-endian integers and floats in byte buffers: every file and wire record the engine
// lays out by hand stores its fields this way, whatever the byte order of the machine.
#pragma once

#include "platform/types.h"
#include <cstring>

inline U16 readU16LE(const U8* p)
{
   return U16(p[0] | (p[1] << 8));
}

inline U32 readU32LE(const U8* p)
{
   return U32(p[0]) | (U32(p[1]) << 8) | (U32(p[2]) << 16) | (U32(p[3]) << 24);
}

inline void writeU16LE(U8* p, U16 value)
{
   p[0] = U8(value);
   p[1] = U8(value >> 8);
}

inline void writeU32LE(U8* p, U32 value)
{
   p[0] = U8(value);
   p[1] = U8(value >> 8);
   p[2] = U8(value >> 16);
   p[3] = U8(value >> 24);
}

/// A float as the four bytes of its IEEE bits.
inline F32 readF32LE(const U8* p)
{
   const U32 bits = readU32LE(p);
   F32 value;
   static_assert(sizeof(bits) == sizeof(value), "F32 is 4 bytes");
   std::memcpy(&value, &bits, sizeof(value));
   return value;
}

inline void writeF32LE(U8* p, F32 value)
{
   U32 bits;
   std::memcpy(&bits, &value, sizeof(bits));
   writeU32LE(p, bits);
}
