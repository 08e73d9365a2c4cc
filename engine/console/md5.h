// File digests for script: the MD5 message digest (RFC 1321) over a file's bytes, so a script
// can compare a downloaded or user-supplied file with a known version.
//
// MD5Context is the streaming form: md5Init, any number of md5Update calls, md5Final. The
// algorithm works on 32-bit little-endian words whatever the host; the bit count is kept as two
// U32 words (low first) and wraps at 2^64 bits as the algorithm specifies.
#pragma once

#include "platform/types.h"

struct MD5Context
{
   U32 state[4];  ///< the chaining words A, B, C, D
   U32 count[2];  ///< bits processed so far, low word first
   U8 buffer[64]; ///< the bytes of the block being filled
};

void md5Init(MD5Context& context);
void md5Update(MD5Context& context, const U8* data, U32 length);
/// Pads, writes the 16 digest bytes and wipes the context.
void md5Final(U8 digest[16], MD5Context& context);

/// The digest of a plain file named relative to the working directory, as 32 lower-case hex
/// digits in a console return buffer; "" when the file cannot be opened. The name is used as
/// given (no script expansion, no resource manager), so zip members cannot be digested.
const char* getFileMD5Digest(const char* path);
