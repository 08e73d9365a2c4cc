/*
 * Compares calculateCRC with a bit-by-bit reference and checks that the stream form gives the same
 * sum as the buffer form.
 */
#include "core/crc.h"
#include "core/memStream.h"
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
/// The register update one bit at a time, as the definition gives it.
U32 bitwiseCRC(const U8* p, size_t n, U32 crc)
{
   for (size_t i = 0; i < n; i++)
   {
      crc ^= p[i];
      for (int b = 0; b < 8; b++)
         crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320u : 0u);
   }
   return crc;
}

TEST(CRC, KnownValueHasNoFinalInversion)
{
   // The customary CRC-32 of "abc" is 0x352441C2, the complement of this value, so a caller that
   // needs that form inverts the result itself.
   EXPECT_EQ(calculateCRC("abc", 3, 0xFFFFFFFF), 0xCADBBE3Du);
   EXPECT_EQ(calculateCRC("", 0, 0x12345678), 0x12345678u);
}

TEST(CRC, MatchesTheDefinitionFromAnyStartValue)
{
   std::mt19937 rng(7);
   std::vector<U8> data(10000);
   for (auto& b : data)
      b = U8(rng());
   for (U32 start : {0u, 0xFFFFFFFFu, 0xDEADBEEFu})
      for (size_t n : {size_t(1), size_t(17), data.size()})
         EXPECT_EQ(calculateCRC(data.data(), U32(n), start), bitwiseCRC(data.data(), n, start));
}

TEST(CRC, StreamSumEqualsBufferSumAndRewinds)
{
   std::vector<U8> data(4096 * 2 + 100);
   for (size_t i = 0; i < data.size(); i++)
      data[i] = U8(i * 31);
   MemStream s(U32(data.size()), data.data());
   // The sum covers the stream from its first byte even though the position is 50 on entry.
   s.setPosition(50);
   EXPECT_EQ(calculateCRCStream(&s), calculateCRC(data.data(), U32(data.size())));
   EXPECT_EQ(s.getPosition(), 0u);
}
} // namespace
