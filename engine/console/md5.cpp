// MD5 (RFC 1321) on 32-bit words, and the script's getFileMD5.
#include "console/md5.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

namespace
{
/// floor(|sin(i + 1)| * 2^32) for step i.
const U32 sSineTable[64] = {
   0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
   0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
   0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
   0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
   0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
   0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
   0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
   0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

/// Left rotations per round, four per round.
const U32 sShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must be 1 to 31, since a shift by 32 is undefined; the table's shifts run from 4 to 23.
inline U32 rotateLeft(U32 x, U32 n)
{
   return (x << n) | (x >> (32 - n));
}

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: 01 02 03 04
// gives 0x04030201.
inline U32 readWordLE(const U8* p)
{
   return U32(p[0]) | (U32(p[1]) << 8) | (U32(p[2]) << 16) | (U32(p[3]) << 24);
}

inline void writeWordLE(U8* p, U32 v)
{
   p[0] = U8(v);
   p[1] = U8(v >> 8);
   p[2] = U8(v >> 16);
   p[3] = U8(v >> 24);
}

/// The four rounds of 16 steps over one 64-byte block.
void transform(U32 state[4], const U8 block[64])
{
   U32 x[16];
   for (U32 i = 0; i < 16; i++)
      x[i] = readWordLE(block + i * 4);

   U32 a = state[0], b = state[1], c = state[2], d = state[3];
   for (U32 i = 0; i < 64; i++)
   {
      // The round picks the mixing function and the order in which the block's words are read.
      // Step 17 is in round 1 and reads word (5 * 17 + 1) & 15 = 6, rotating by sShifts[1][1] = 9.
      const U32 round = i / 16;
      U32 f, k;
      switch (round)
      {
      case 0:
         f = (b & c) | (~b & d);
         k = i;
         break;
      case 1:
         f = (b & d) | (c & ~d);
         k = (5 * i + 1) & 15;
         break;
      case 2:
         f = b ^ c ^ d;
         k = (3 * i + 5) & 15;
         break;
      default:
         f = c ^ (b | ~d);
         k = (7 * i) & 15;
         break;
      }
      const U32 rotated = rotateLeft(a + f + x[k] + sSineTable[i], sShifts[round][i & 3]);
      a = d;
      d = c;
      c = b;
      b += rotated;
   }
   // Added to the old state rather than replacing it, which chains each block to those before it.
   state[0] += a;
   state[1] += b;
   state[2] += c;
   state[3] += d;
   Platform::memset(x, 0, sizeof(x));
}

/// Bytes read from the file per update.
const U32 ReadPieceSize = 1024;
} // namespace

void md5Init(MD5Context& context)
{
   context.state[0] = 0x67452301;
   context.state[1] = 0xefcdab89;
   context.state[2] = 0x98badcfe;
   context.state[3] = 0x10325476;
   context.count[0] = context.count[1] = 0;
}

void md5Update(MD5Context& context, const U8* data, U32 length)
{
   // The fill of the buffer is not stored but derived from the bit count, so it must be read
   // before the count moves on.
   U32 used = (context.count[0] >> 3) & 63;
   const U32 bits = length << 3;
   context.count[0] += bits;
   // An unsigned sum smaller than what was added has wrapped, so carry. The three bits that length
   // << 3 lost are added to the high word below.
   if (context.count[0] < bits)
      context.count[1]++;
   context.count[1] += length >> 29;

   U32 i = 0;
   // With 40 bytes buffered and 100 new ones, 24 complete the buffer, one whole block is taken
   // straight from data, and the last 12 are left for the next call.
   if (used + length >= 64)
   {
      i = 64 - used;
      Platform::memcpy(context.buffer + used, data, i);
      transform(context.state, context.buffer);
      for (; i + 63 < length; i += 64)
         transform(context.state, data + i);
      used = 0;
   }
   Platform::memcpy(context.buffer + used, data + i, length - i);
}

void md5Final(U8 digest[16], MD5Context& context)
{
   // Saved before padding, because the padding goes through md5Update and would be counted too.
   U8 bitCount[8];
   writeWordLE(bitCount, context.count[0]);
   writeWordLE(bitCount + 4, context.count[1]);

   // Pad with a 1 bit and zeros to 56 bytes modulo 64, then the original length in bits.
   static const U8 padding[64] = {0x80};
   // At least one byte is added, and 8 are left for the length: 50 used bytes get 6 more, while 60
   // get 60 and spill into a second block, ending at 120.
   const U32 used = (context.count[0] >> 3) & 63;
   md5Update(context, padding, used < 56 ? 56 - used : 120 - used);
   md5Update(context, bitCount, 8);

   for (U32 i = 0; i < 4; i++)
      writeWordLE(digest + i * 4, context.state[i]);
   Platform::memset(&context, 0, sizeof(context));
}

// An empty file still gives 32 digits, the digest of no bytes, so "" tells a failed open apart
// from it.
const char* getFileMD5Digest(const char* path)
{
   File file;
   if (file.open(path, File::Read) != File::Ok)
      return "";

   MD5Context context;
   md5Init(context);
   U8 piece[ReadPieceSize];
   for (;;)
   {
      U32 got = 0;
      const File::Status status = file.read(ReadPieceSize, reinterpret_cast<char*>(piece), &got);
      if (got == 0)
         break;
      // Hashed before the status is looked at, so a short last piece counts.
      md5Update(context, piece, got);
      if (status != File::Ok)
         break;
   }
   file.close();

   U8 digest[16];
   md5Final(digest, context);
   // 32 digits and the terminator. Each sprintf writes two digits and a terminator, which the next
   // one overwrites.
   char* text = Con::getReturnBuffer(33);
   for (U32 i = 0; i < 16; i++)
      Platform::sprintf(text + i * 2, 3, "%02x", digest[i]);
   return text;
}

ConsoleFunction(getFileMD5, const char*, 2, 2)
{
   // Reading only, but scripts may name anything: keep them inside the working directory.
   if (const char* reason = Platform::unsafePathReason(argv[1]))
   {
      Con::errorf(ConsoleLogEntry::Script, "getFileMD5: refused the path '%s': %s.", argv[1], reason);
      return "";
   }
   return getFileMD5Digest(argv[1]);
}
