// CRC-32 of resources and chunks: the reflected IEEE 802.3 CRC-32. The routine applies no
// initial or final inversion itself: callers pass the start value (0xFFFFFFFF throughout the
// engine) and keep the final register as it is, so the CRC of "abc" from 0xFFFFFFFF is
// 0xCADBBE3D, the bitwise NOT of the usual 0x352441C2.
#pragma once

#include "platform/types.h"

class Stream;

const U32 InitialCRC = 0xFFFFFFFF;

U32 calculateCRC(const void* bytes, U32 length, U32 crc = InitialCRC);
/// The CRC of the whole stream, read from position 0 in blocks; the stream is left at 0.
U32 calculateCRCStream(Stream* stream, U32 crc = InitialCRC);
