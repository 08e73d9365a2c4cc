/*
 * Pins down the wire layout of the bit stream and checks that what one side writes the other side
 * reads back. A typical test writes fields through a Packet, compares the bit position and often
 * the exact bytes with golden values, then opens a second stream over the same buffer and reads
 * the fields in the order they were written. That order matters, because the stream holds no field
 * names or widths. Other tests drive a stream past its limit and look at the error flag, the
 * position and the untouched bytes. The random tests use fixed seeds, so a failure repeats.
 */
#include "core/bitStream.h"
#include "core/huffmanProcessor.h"
#include "math/mMatrix.h"
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
/// A zeroed buffer with a bit stream over it.
struct Packet
{
   // The stream keeps a pointer into the vector, so the vector must not be resized while the
   // stream is in use, and a copied Packet would still write into the buffer of the first one.
   explicit Packet(S32 size = 64) : bytes(size, 0), stream(bytes.data(), size) {}
   // The position counts a partly filled byte as a whole one, so 92 written bits give 12 bytes,
   // the last with its four upper bits unused.
   std::vector<U8> written() const { return {bytes.begin(), bytes.begin() + stream.getPosition()}; }
   // Covers the whole buffer and not just the written part, starting at bit 0 with its own
   // position and error flag. Reading beyond the written bits therefore gives the zero fill and no
   // error.
   BitStream reader() { return BitStream(bytes.data(), S32(bytes.size())); }

   // Must be declared before the stream: members are initialised in declaration order, and the
   // stream takes its pointer from this vector.
   std::vector<U8> bytes;
   BitStream stream;
};
} // namespace

TEST(BitStreamTest, BitsGoLeastSignificantFirst)
{
   Packet p;
   // 5 is binary 101 and fills bits 0 to 2; the flag then sets bit 3, which adds 8, so the byte is
   // 13 or 0x0D. Four bits used already count as one byte of position.
   p.stream.writeInt(5, 3);
   EXPECT_TRUE(p.stream.writeFlag(true));
   EXPECT_EQ(p.bytes[0], 0x0D);
   EXPECT_EQ(p.stream.getBitPosition(), 4);
   EXPECT_EQ(p.stream.getPosition(), 1u);
}

TEST(BitStreamTest, MultiBitWriteClearsAboveItsLastBitOnly)
{
   Packet p(4);
   // Filling with ones makes cleared bits visible. In a zeroed buffer a write that cleared too
   // much or too little would look the same.
   std::memset(p.bytes.data(), 0xFF, 4);
   p.stream.setBitPosition(3);
   p.stream.writeInt(0, 7); // bits 3..9
   EXPECT_EQ(p.bytes[0], 0x07);
   EXPECT_EQ(p.bytes[1], 0x00); // bits above bit 9 in its byte are cleared
   EXPECT_EQ(p.bytes[2], 0xFF); // the next byte is untouched
}

TEST(BitStreamTest, ReadBitsLeavesFollowingBitsInTheLastByte)
{
   U8 bytes[2] = {0xAB, 0xCD};
   BitStream s(bytes, 2);
   U8 out = 0;
   // 0xAB is binary 10101011. The whole byte arrives in the output although three bits were asked
   // for, so a caller of readBits has to mask the result itself; readInt does mask, and gets 101
   // from bits 3 to 5.
   s.readBits(3, &out);
   EXPECT_EQ(out, 0xAB); // the bits above the third are the stream's next bits
   EXPECT_EQ(s.readInt(3), 0x5u);
   // Starts at bit 6 and crosses into the second byte: 0xAB >> 6 gives 2, 0xCD << 2 cut to a byte
   // gives 0x34, together 0x36.
   s.readBits(4, &out);
   EXPECT_EQ(out, U8((0xAB >> 6) | (0xCD << 2)));
}

TEST(BitStreamTest, ReadsPastTheLimitTransferNothingAndSetTheError)
{
   U8 bytes[1] = {0xFF};
   BitStream s(bytes, 1);
   s.setBitPosition(6);
   // Only bits 6 and 7 are left, so a read of four bits is refused as a whole: the result is 0 and
   // not the two bits that exist, and the position stays at 6.
   EXPECT_EQ(s.readInt(4), 0u);
   EXPECT_FALSE(s.isValid());
   EXPECT_EQ(s.getBitPosition(), 6);

   // A refused readBits leaves the caller's memory as it was, so the variable needs a value
   // beforehand if it is used without looking at isValid.
   U8 out = 0x11;
   s.readBits(3, &out);
   EXPECT_EQ(out, 0x11);

   s.setBitPosition(8);
   EXPECT_FALSE(s.readFlag());

   // Attaching a buffer clears the error, even when it is the same buffer again.
   s.setBuffer(bytes, 1);
   EXPECT_TRUE(s.isValid());
}

TEST(BitStreamTest, WritesPastTheWriteLimitTransferNothing)
{
   U8 bytes[4] = {};
   // The third argument is the write limit in bytes, here 1 of the 4 bytes of the buffer. After 7
   // bits a 2-bit write would end at bit 9, past the limit of 8, and is dropped whole, yet a later
   // write that fits still goes through with the error already set.
   BitStream s(bytes, 4, 1);
   s.writeInt(0x7F, 7);
   s.writeInt(3, 2);
   EXPECT_FALSE(s.isValid());
   EXPECT_EQ(s.getBitPosition(), 7);
   EXPECT_TRUE(s.writeFlag(true)); // the last bit of the limit still fits
   EXPECT_FALSE(s.writeFlag(true));
   EXPECT_EQ(bytes[0], 0xFF);
   EXPECT_EQ(bytes[1], 0x00);
}

TEST(BitStreamTest, ByteTransfersAlwaysAnswerTrue)
{
   U8 bytes[3] = {};
   BitStream s(bytes, 3);
   s.writeFlag(true);
   const U8 data[2] = {0x81, 0x42};
   EXPECT_TRUE(s.write(2, data));
   EXPECT_EQ(s.getPosition(), 3u);
   // The first write ended at bit 17, so two more bytes would need 33 of the 24 bits. The return
   // value is still true; a caller learns of the failure from isValid alone.
   EXPECT_TRUE(s.write(2, data));
   EXPECT_FALSE(s.isValid());

   EXPECT_TRUE(s.setPosition(0));
   EXPECT_EQ(s.getBitPosition(), 0);
   s.readFlag();
   U8 back[2] = {};
   EXPECT_TRUE(s.read(2, back));
   EXPECT_EQ(back[0], 0x81);
   EXPECT_EQ(back[1], 0x42);
   // After 17 bits the position rounds up to 3, so no whole byte remains to be read even though
   // seven bits do.
   EXPECT_EQ(s.getReadByteSize(), 0);
   EXPECT_EQ(s.getStreamSize(), 3u);
}

TEST(BitStreamTest, MixedFieldsRoundTripAtEveryAlignment)
{
   // The fixed seed gives the same fields on each run. Widths go from 0 to 32, so the fields start
   // at shifting bit offsets and a zero-width field must read as 0 without moving the position.
   std::mt19937 rng(1234);
   struct Field
   {
      S32 bits;
      U32 value;
   };
   std::vector<Field> fields;
   S32 total = 0;
   while (total < 8000)
   {
      const S32 bits = S32(rng() % 33);
      // Width 32 is handled apart because shifting a 32-bit value by 32 is undefined. The mask
      // keeps the expected value within its width, as the read returns only the bits that were
      // sent.
      const U32 value = bits == 32 ? U32(rng()) : U32(rng()) & ((1u << bits) - 1);
      fields.push_back({bits, value});
      total += bits;
   }
   // The loop stops at 8031 bits at most (7999 plus a 32-bit field), which fits in the 8800 bits
   // of this packet.
   Packet p(1100);
   for (const Field& f : fields)
      p.stream.writeInt(f.value, f.bits);
   EXPECT_TRUE(p.stream.isValid());
   EXPECT_EQ(p.stream.getBitPosition(), total);

   BitStream r = p.reader();
   for (const Field& f : fields)
      ASSERT_EQ(r.readInt(f.bits), f.value) << f.bits << " bits at " << r.getBitPosition();
   EXPECT_TRUE(r.isValid());
}

TEST(BitStreamTest, WidthHelpers)
{
   // The logarithm rounds down (5 gives 2) and is -1 for 0. A power of two is its own next power,
   // and above 2^31 the result stays at 2^31, since 2^32 does not fit in 32 bits.
   struct
   {
      U32 v;
      U32 nextPow2;
      S32 binLog2;
   } cases[] = {
      {0, 0x80000000u, -1}, {1, 1, 0}, {5, 8, 2}, {8, 8, 3}, {4097, 8192, 12},
      {0x80000000u, 0x80000000u, 31}, {0x80000001u, 0x80000000u, 31}, {U32_MAX, 0x80000000u, 31},
   };
   for (const auto& c : cases)
   {
      EXPECT_EQ(getNextPow2(c.v), c.nextPow2) << c.v;
      EXPECT_EQ(getBinLog2(c.v), c.binLog2) << c.v;
   }
}

TEST(BitStreamTest, RangedAndSignedIntegers)
{
   Packet p;
   // The range 5 to 12 has eight values and so takes 3 bits; what is sent is the distance from the
   // start, 7 - 5 = 2. Both sides must pass the same range, as it is not in the stream.
   p.stream.writeRangedU32(7, 5, 12);
   EXPECT_EQ(p.stream.getBitPosition(), 3);
   EXPECT_EQ(p.bytes[0], 2);
   p.stream.writeRangedU32(9, 9, 9); // one value: no bits
   EXPECT_EQ(p.stream.getBitPosition(), 3);
   p.stream.writeRangedU32(123456, 0, U32_MAX); // a full range takes 31 bits
   EXPECT_EQ(p.stream.getBitPosition(), 34);
   p.stream.writeSignedInt(-5, 6);
   // One bit holds the sign and 31 the magnitude, so S32_MIN + 1, with magnitude 2^31 - 1, is the
   // lowest value that fits in 32 bits.
   p.stream.writeSignedInt(S32_MIN + 1, 32);
   p.stream.writeSignedInt(0, 1);

   BitStream r = p.reader();
   EXPECT_EQ(r.readRangedU32(5, 12), 7u);
   EXPECT_EQ(r.readRangedU32(9, 9), 9u);
   EXPECT_EQ(r.readRangedU32(0, U32_MAX), 123456u);
   EXPECT_EQ(r.readSignedInt(6), -5);
   EXPECT_EQ(r.readSignedInt(32), S32_MIN + 1);
   EXPECT_EQ(r.readSignedInt(1), 0);
}

TEST(BitStreamTest, CompactIntegers)
{
   // The bit counts sit at the edges of the size classes. A prefix of one to five bits picks a
   // payload of 0, 4, 8, 16, 24 or 31 bits: 15 takes 2 + 4 = 6 bits, 16 takes 3 + 8 = 11, and
   // 0x1000000 takes 5 + 31 = 36.
   struct
   {
      U32 value;
      S32 bits;
   } cases[] = {{0, 1}, {15, 6}, {16, 11}, {255, 11}, {256, 20}, {0x10000, 29}, {0x1000000, 36},
                {0x7FFFFFFF, 36}};
   Packet p;
   S32 before = 0;
   for (const auto& c : cases)
   {
      p.stream.writeCompactU32(c.value);
      EXPECT_EQ(p.stream.getBitPosition() - before, c.bits) << c.value;
      before = p.stream.getBitPosition();
   }
   const std::vector<U8> golden = {0x7D, 0x42, 0xF0, 0x1F, 0x01, 0x02, 0x20, 0x00, 0x40, 0x00,
                                   0x00, 0x00, 0x00, 0x08, 0x80, 0xFF, 0xFF, 0xFF, 0x3F};
   EXPECT_EQ(p.written(), golden);
   EXPECT_TRUE(p.stream.isValid());

   BitStream r = p.reader();
   for (const auto& c : cases)
      EXPECT_EQ(r.readCompactU32(), c.value);
}

TEST(BitStreamTest, CompactIntegerAbove31BitsIsAnError)
{
   Packet p;
   // The largest payload has 31 bits and this value needs 32, so the writer reports an error
   // instead of sending a shortened number.
   p.stream.writeCompactU32(0x80000000u);
   EXPECT_FALSE(p.stream.isValid());
}

TEST(BitStreamTest, UnitAndSignedFloats)
{
   Packet p;
   // The value is scaled by 2^bits - 1 and cut, not rounded: 0.5 * 255 = 127.5 is sent as 127, and
   // 0.1 * 127 = 12.7 as 12.
   p.stream.writeFloat(0.5f, 8);
   p.stream.writeFloat(1.0f, 4);
   p.stream.writeFloat(0.25f, 10);
   p.stream.writeFloat(0.1f, 7);
   p.stream.writeSignedFloat(-1.0f, 8);
   p.stream.writeSignedFloat(1.0f, 8);
   p.stream.writeSignedFloat(0.0f, 8);
   // A signed float is first moved to the range 0 to 1: -0.5 becomes 0.25, and 0.25 * 63 = 15.75
   // is sent as 15.
   p.stream.writeSignedFloat(-0.5f, 6);
   p.stream.writeSignedFloat(0.3f, 12);
   p.stream.writeSignedInt(-5, 6);
   p.stream.writeSignedInt(1000, 12);
   p.stream.writeRangedU32(7, 5, 12);
   const std::vector<U8> golden = {0x7F, 0xFF, 0x0F, 0x03, 0xE0, 0xFF,
                                   0xEF, 0x29, 0xD3, 0x05, 0xFA, 0x04};
   EXPECT_EQ(p.stream.getBitPosition(), 92);
   EXPECT_EQ(p.written(), golden);

   BitStream r = p.reader();
   EXPECT_EQ(r.readFloat(8), 127.0f / 255.0f);
   EXPECT_EQ(r.readFloat(4), 1.0f);
   EXPECT_EQ(r.readFloat(10), 255.0f / 1023.0f);
   EXPECT_EQ(r.readFloat(7), 12.0f / 127.0f);
   EXPECT_EQ(r.readSignedFloat(8), -1.0f);
   EXPECT_EQ(r.readSignedFloat(8), 1.0f);
   // Zero does not survive the trip: it is sent as 127 of 255 and reads back as -1/255. The ends
   // -1 and 1 come back exactly.
   EXPECT_EQ(r.readSignedFloat(8), 127.0f * 2.0f / 255.0f - 1.0f);
   EXPECT_EQ(r.readSignedFloat(6), 15.0f * 2.0f / 63.0f - 1.0f);
   EXPECT_EQ(r.readSignedFloat(12), 2661.0f * 2.0f / 4095.0f - 1.0f);
   EXPECT_EQ(r.readSignedInt(6), -5);
   EXPECT_EQ(r.readSignedInt(12), 1000);
   EXPECT_EQ(r.readRangedU32(5, 12), 7u);
}

TEST(BitStreamTest, FloatsOutOfRangeHaveDefinedBits)
{
   Packet p;
   // Values outside the range are clamped before they become integers, and NaN goes out as 0.
   // Converting such a float to an integer directly would be undefined in C++.
   p.stream.writeFloat(std::numeric_limits<F32>::quiet_NaN(), 8);
   p.stream.writeFloat(1.0f, 32);
   p.stream.writeSignedFloat(1e30f, 16);
   p.stream.writeFloat(-0.5f, 8);
   p.stream.writeFloat(2.0f, 8);
   BitStream r = p.reader();
   EXPECT_EQ(r.readInt(8), 0u);
   EXPECT_EQ(r.readInt(32), U32_MAX); // 1.0 stays 1.0 although the F32 product rounds to 2^32
   // Written as a signed float and read as an unsigned one on purpose: 1e30 is clamped to 1, which
   // sets all 16 bits, and that pattern reads as 1.0.
   EXPECT_EQ(r.readFloat(16), 1.0f);
   EXPECT_EQ(r.readInt(8), 0u);
   EXPECT_EQ(r.readInt(8), 255u);
}

TEST(BitStreamTest, ClassIdsTakeTheWidthOfTheirCount)
{
   // The width has room for the count itself and not just for the highest id, so 3 classes take 2
   // bits but 4 classes take 3.
   struct
   {
      U32 count;
      S32 bits;
   } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {7, 3}, {8, 4}};
   for (const auto& c : cases)
      EXPECT_EQ(BitStream::getClassIdBitSize(c.count), c.bits) << c.count;

   Packet p;
   p.stream.writeClassId(4, 5);
   p.stream.writeClassId(7, 5); // 3 bits hold 7, which is no class of five
   EXPECT_EQ(p.stream.getBitPosition(), 6);
   BitStream r = p.reader();
   EXPECT_EQ(r.readClassId(5), 4);
   EXPECT_EQ(r.readClassId(5), -1);
}

//------------------------------------------------------------------------------------------------
// Huffman-coded strings

TEST(BitStreamTest, HuffmanCodeLengths)
{
   const HuffmanProcessor& huffman = HuffmanProcessor::instance();
   U32 histogram[16] = {};
   for (U32 v = 0; v < 256; v++)
   {
      const U8 length = huffman.getLeaf(U8(v)).codeLength;
      // The loop covers each byte value, so the limits 4 and 15 hold for the whole table. Code
      // lengths are part of the wire format: a change here would make strings unreadable to a peer
      // with the old table.
      ASSERT_GE(length, 4);
      ASSERT_LE(length, 15);
      histogram[length]++;
   }
   EXPECT_EQ(histogram[4], 8u);
   EXPECT_EQ(histogram[15], 172u);
   // These are eight characters and the histogram has eight codes of length 4, so together the two
   // checks say that no other byte has so short a code.
   for (char c : std::string(" etaoinr"))
      EXPECT_EQ(huffman.getLeaf(U8(c)).codeLength, 4) << c;
}

TEST(BitStreamTest, HuffmanGoldenTexts)
{
   // A string is a flag (1 for Huffman-coded, 0 for raw), an 8-bit length and the text. Twenty
   // times 'a' takes 1 + 8 + 20 * 4 = 89 bits; the twelve high bytes go raw in 1 + 8 + 96 = 105.
   // The text with the mixed rare bytes is also 12 long and is coded because 104 bits beat 105.
   struct
   {
      std::string text;
      S32 bits;
      std::vector<U8> golden;
   } cases[] = {
      {std::string(20, 'a'), 89,
       {0x29, 0x32, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x01}},
      {"Hello, world!", 84, {0x1B, 0x9C, 0xFE, 0x18, 0x1A, 0xED, 0x2B, 0xD4, 0x46, 0xA8, 0x02}},
      // Rare bytes share their population, so their codes depend on the tie-break.
      {"the \x01\x7f\x80\xff end", 104,
       {0x19, 0x60, 0xFE, 0x73, 0x90, 0xBA, 0x8B, 0xDD, 0x85, 0x0E, 0xB2, 0x7B, 0x0A}},
      // Bytes with long codes go raw.
      {"\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b", 105,
       {0x18, 0x00, 0x03, 0x05, 0x07, 0x09, 0x0B, 0x0D, 0x0F, 0x11, 0x13, 0x15, 0x17, 0x01}},
      {"", 9, {0x00, 0x00}},
   };
   for (const auto& c : cases)
   {
      Packet p(300);
      p.stream.writeString(c.text.c_str());
      EXPECT_EQ(p.stream.getBitPosition(), c.bits) << c.text;
      EXPECT_EQ(p.written(), c.golden) << c.text;

      BitStream r = p.reader();
      char buf[256];
      r.readString(buf);
      EXPECT_EQ(std::string(buf), c.text);
      EXPECT_EQ(r.getBitPosition(), c.bits);
   }
}

TEST(BitStreamTest, StringsAreCutToTheirMaximum)
{
   // Without an explicit maximum the cut is at 255 characters, which is what the 8-bit length can
   // hold and what fits with its terminator into a 256-byte buffer. A null pointer is sent as an
   // empty string.
   const std::string longText(300, 'x');
   Packet p(400);
   p.stream.writeString(longText.c_str());
   p.stream.writeString("abcdef", 3);
   p.stream.writeString(nullptr);
   BitStream r = p.reader();
   char buf[256];
   r.readString(buf);
   EXPECT_EQ(std::string(buf), std::string(255, 'x'));
   r.readString(buf);
   EXPECT_EQ(std::string(buf), "abc");
   r.readString(buf);
   EXPECT_EQ(std::string(buf), "");
   EXPECT_TRUE(r.isValid());
}

TEST(BitStreamTest, PrefixCompressedStrings)
{
   // Writer and reader each keep the previous string in a buffer of their own. They stay in step
   // only if the reader takes the strings in the order they were written, since a prefix is sent
   // as a length and not as text.
   char writeBuffer[256] = {};
   char readBuffer[256] = {};
   Packet p;
   p.stream.setStringBuffer(writeBuffer);
   p.stream.writeString("playerOne");
   const S32 second = p.stream.getBitPosition();
   p.stream.writeString("playeTwo"); // shares "playe"
   p.stream.writeString("pl");       // a prefix of 2 is not worth it

   // This stream has no string buffer, so it can take the second record apart by hand: a flag for
   // a shared prefix, its length in 8 bits (5 for "playe"), then the rest as a Huffman text.
   BitStream check = p.reader();
   check.setBitPosition(second);
   EXPECT_TRUE(check.readFlag());
   EXPECT_EQ(check.readInt(8), 5u);
   char rest[256];
   HuffmanProcessor::instance().readText(check, rest, 255);
   EXPECT_EQ(std::string(rest), "Two");

   BitStream r = p.reader();
   r.setStringBuffer(readBuffer);
   char buf[256];
   for (const char* expected : {"playerOne", "playeTwo", "pl"})
   {
      r.readString(buf);
      EXPECT_EQ(std::string(buf), expected);
   }
   EXPECT_TRUE(r.isValid());
   EXPECT_EQ(r.getBitPosition(), p.stream.getBitPosition());
}

TEST(BitStreamTest, HostilePrefixOffsetIsCutToTheBuffer)
{
   // offset 250 + a 40-byte text would run past the 256-byte string buffer.
   Packet p;
   // Builds by hand a prefix record that refers to 250 characters of the previous string, which
   // the reader has to check against its own buffer.
   p.stream.writeFlag(true);
   p.stream.writeInt(250, 8);
   HuffmanProcessor::instance().writeText(p.stream, std::string(40, 'e').c_str(), 255);
   const S32 end = p.stream.getBitPosition();
   p.stream.writeInt(0x2A, 8);

   char stringBuffer[256];
   std::memset(stringBuffer, 'q', sizeof(stringBuffer));
   BitStream r = p.reader();
   r.setStringBuffer(stringBuffer);
   char buf[256];
   r.readString(buf);
   EXPECT_FALSE(r.isValid());
   // The text ends at 255 characters, so after the 250 taken from the string buffer there is room
   // for 255 - 250 = 5 of the 40 sent.
   EXPECT_EQ(std::string(buf), std::string(250, 'q') + "eeeee");
   EXPECT_EQ(r.getBitPosition(), end); // the whole text was consumed
   // The error flag is set but does not stop later reads, and the position is right after the
   // text, so the next field still decodes.
   EXPECT_EQ(r.readInt(8), 0x2Au);
}

TEST(BitStreamTest, StreamInterfaceUsesTheBitForms)
{
   Packet p;
   // The calls go through the base class, as in code that knows only a Stream. They must reach the
   // bit versions; a byte-wise string or integer here would not match what a BitStream reader
   // expects.
   Stream& stream = p.stream;
   stream.writeString(std::string(20, 'a').c_str()); // Huffman-coded, not a length byte
   EXPECT_EQ(p.stream.getBitPosition(), 89);
   stream.write(U32(0xDEADBEEF));
   EXPECT_EQ(p.stream.getBitPosition(), 89 + 32);
   EXPECT_EQ(stream.getStatus(), StreamOk);

   BitStream r = p.reader();
   Stream& in = r;
   char buf[256];
   in.readString(buf);
   U32 value = 0;
   in.read(&value);
   EXPECT_EQ(std::string(buf), std::string(20, 'a'));
   EXPECT_EQ(value, 0xDEADBEEFu);
}

TEST(BitStreamTest, RandomPacketsNeverOverrunTheirBuffers)
{
   // Hostile input: every reader of a received packet stays inside its buffers (checked by the
   // sanitizer build) and ends with the error flag when it ran out of bits.
   std::mt19937 rng(99);
   char stringBuffer[256] = {};
   for (U32 round = 0; round < 2000; round++)
   {
      std::vector<U8> bytes(1 + rng() % 64);
      for (U8& b : bytes)
         b = U8(rng());
      BitStream r(bytes.data(), S32(bytes.size()));
      // Odd rounds read strings with a prefix buffer, which keeps its content from one round to
      // the next; even rounds read without one.
      r.setStringBuffer(round & 1 ? stringBuffer : nullptr);
      r.setCompressionPoint(Point3F(1.0f, 2.0f, 3.0f));
      char buf[256];
      // The loop ends because each pass takes at least the 3 selector bits until the buffer runs
      // out. The last selector may itself fail and read as 0, so readString must also leave a
      // terminated string on an exhausted stream.
      while (r.isValid())
      {
         switch (r.readInt(3))
         {
         case 0: r.readString(buf); ASSERT_LT(std::strlen(buf), 256u); break;
         case 1: r.readCompactU32(); break;
         case 2: r.readCompressedPoint(); break;
         case 3: r.readNormalVector(9); break;
         case 4: { MatrixF m(true); r.readAffineTransform(&m); break; }
         case 5: r.readSignedFloat(7); break;
         case 6: r.readClassId(5); break;
         default: r.readRangedU32(3, 8194); break;
         }
      }
      ASSERT_LE(r.getBitPosition(), S32(bytes.size() * 8));
   }
}

//------------------------------------------------------------------------------------------------
// Streams that grow

TEST(BitStreamTest, ResizeBitStreamGrowsOnValidate)
{
   // The first argument is the spare room in bytes that validate keeps free, the second the
   // starting size. Growth happens in validate and not in the writes, so a caller must not write
   // more than the spare room between two calls.
   ResizeBitStream s(10, 16);
   EXPECT_EQ(s.getStreamSize(), 16u);
   s.writeInt(0xABCD, 16);
   s.writeInt(0x12, 8);
   s.validate(); // 3 + 10 bytes still fit in 16
   EXPECT_EQ(s.getStreamSize(), 16u);
   s.writeInt(0x89ABCDEF, 32);
   s.validate(); // 7 + 10 do not: the position + 20
   // Position 7 plus twice the spare room of 10 gives 27. The reads below check that the bytes
   // written before the growth were carried over.
   EXPECT_EQ(s.getStreamSize(), 27u);
   s.setPosition(0);
   EXPECT_EQ(s.readInt(16), 0xABCDu);
   EXPECT_EQ(s.readInt(8), 0x12u);
   EXPECT_EQ(s.readInt(32), 0x89ABCDEFu);
}

TEST(BitStreamTest, InfiniteBitStreamNeverRunsOut)
{
   InfiniteBitStream s;
   EXPECT_EQ(s.getStreamSize(), 3000u);
   std::vector<U8> block(5000);
   for (size_t i = 0; i < block.size(); i++)
      block[i] = U8(i * 7);
   // One flag first, so that the block and the integers after it all lie across byte borders.
   s.writeFlag(true);
   // The block of 5000 bytes is larger than the 3000-byte buffer, so this single write has to make
   // the stream grow by itself.
   s.write(U32(block.size()), block.data());
   for (U32 i = 0; i < 20000; i++)
      s.writeInt(i, 13);
   EXPECT_TRUE(s.isValid());
   const U32 written = s.getPosition();
   EXPECT_GE(s.getStreamSize(), written + 1500);

   s.shrinkBuffer();
   EXPECT_EQ(s.getStreamSize(), written + 3000);
   s.rewind();
   EXPECT_TRUE(s.readFlag());
   std::vector<U8> back(block.size());
   s.read(U32(back.size()), back.data());
   EXPECT_EQ(back, block);
   // Counters from 8192 on do not fit in 13 bits; only their low bits were sent, hence the mask.
   for (U32 i = 0; i < 20000; i++)
      ASSERT_EQ(s.readInt(13), i & 0x1FFF);
   EXPECT_TRUE(s.isValid());
}

TEST(BitStreamTest, PacketStreamLimits)
{
   BitStream* s = BitStream::getPacketStream();
   EXPECT_EQ(s->getStreamSize(), 1500u);
   // The argument limits what can be read, not what can be written: the stream reports 100 bytes
   // yet takes 1500. One more bit then fails, and the next call hands out a stream without the
   // error.
   s = BitStream::getPacketStream(100);
   EXPECT_EQ(s->getStreamSize(), 100u);
   std::vector<U8> data(1500, 0x5A);
   s->write(1500, data.data()); // writes may fill the whole datagram
   EXPECT_TRUE(s->isValid());
   s->writeFlag(true);
   EXPECT_FALSE(s->isValid());
   s = BitStream::getPacketStream(100000); // never beyond the packet buffer
   EXPECT_EQ(s->getStreamSize(), 1500u);
   EXPECT_TRUE(s->isValid());
}

//------------------------------------------------------------------------------------------------
// Geometry

TEST(BitStreamTest, NormalVectors)
{
   // A normal takes 2 * bits + 1 bits, so 17 + 17 + 21 = 55 here.
   const Point3F normals[] = {{0.0f, 1.0f, 0.0f}, {0.6f, 0.0f, 0.8f}, {-0.48f, -0.6f, -0.64f}};
   const S32 bits[] = {8, 8, 10};
   Packet p;
   for (U32 i = 0; i < 3; i++)
      p.stream.writeNormalVector(normals[i], bits[i]);
   const std::vector<U8> golden = {0xFF, 0xFE, 0xFE, 0x2A, 0x6F, 0xA3, 0x23};
   EXPECT_EQ(p.stream.getBitPosition(), 55);
   EXPECT_EQ(p.written(), golden);

   BitStream r = p.reader();
   for (U32 i = 0; i < 3; i++)
   {
      const Point3F n = r.readNormalVector(bits[i]);
      // Two more bits make the angle steps four times finer, which allows the tighter tolerance.
      // The length has to be 1 far more closely than the components match, whatever the bit count.
      const F32 tolerance = bits[i] == 8 ? 0.02f : 0.005f;
      EXPECT_NEAR(n.x, normals[i].x, tolerance) << i;
      EXPECT_NEAR(n.y, normals[i].y, tolerance) << i;
      EXPECT_NEAR(n.z, normals[i].z, tolerance) << i;
      EXPECT_NEAR(n.len(), 1.0f, 1e-5f);
   }
}

TEST(BitStreamTest, CompressedPoints)
{
   const Point3F origin(10.0f, 20.0f, 30.0f);
   Packet p;
   p.stream.setCompressionPoint(origin);
   // The offset is (1, 0.5, -1) with length 1.5, or 150 steps of 0.01. A 2-bit tag picks the form,
   // and each axis is sent as a sign bit and a magnitude.
   p.stream.writeCompressedPoint(Point3F(11.0f, 20.5f, 29.0f)); // 150 steps away: 16 bits
   const S32 near = p.stream.getBitPosition();
   p.stream.writeCompressedPoint(Point3F(2010.0f, 20.0f, 30.0f)); // 200000 steps: 20 bits
   const S32 middle = p.stream.getBitPosition() - near;
   p.stream.clearCompressionPoint();
   p.stream.writeCompressedPoint(Point3F(1.5f, -2.25f, 1e6f)); // absolute floats
   EXPECT_EQ(near, 2 + 3 * 16);
   EXPECT_EQ(middle, 2 + 3 * 20);
   EXPECT_EQ(p.stream.getBitPosition(), 210);
   const std::vector<U8> golden = {0x20, 0x03, 0x90, 0x01, 0x24, 0x03, 0x08, 0xA8, 0x61,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0xFF,
                                   0x00, 0x00, 0x40, 0x00, 0x03, 0x90, 0xD0, 0x25, 0x01};
   EXPECT_EQ(p.written(), golden);

   BitStream r = p.reader();
   // The reader needs the writer's compression point for the first two points. The third comes
   // back right although the point is still set, because its tag marks it as absolute.
   r.setCompressionPoint(origin);
   EXPECT_EQ(r.readCompressedPoint(), Point3F(11.0f, 20.5f, 29.0f));
   const Point3F far = r.readCompressedPoint();
   EXPECT_NEAR(far.x, 2010.0f, 0.01f);
   EXPECT_EQ(far.y, 20.0f);
   EXPECT_EQ(r.readCompressedPoint(), Point3F(1.5f, -2.25f, 1e6f));
   EXPECT_TRUE(r.isValid());
}

TEST(BitStreamTest, AffineTransformsKeepRotationAndPosition)
{
   const Point3F angles[] = {{0.0f, 0.0f, 0.0f}, {0.3f, -1.2f, 2.5f}, {3.1f, 0.0f, 0.0f},
                             {-3.1f, 0.0f, 0.0f}, {0.0f, 3.14159f, 0.0f}, {-2.0f, 1.0f, -3.0f}};
   U32 negativeW = 0;
   for (const Point3F& euler : angles)
   {
      const MatrixF m(euler, Point3F(1.0f, -2.0f, 300.5f));
      Packet p;
      p.stream.writeAffineTransform(m);
      // Three floats for the position, three for the quaternion and one bit for the sign of w,
      // whose size follows from the unit length. Without that bit a rotation with negative w would
      // come back as its inverse.
      EXPECT_EQ(p.stream.getBitPosition(), 6 * 32 + 1);
      // The sign flag is bit 192, which is the lowest bit of byte 24.
      negativeW += p.bytes[24] & 1;

      BitStream r = p.reader();
      MatrixF back(true);
      r.readAffineTransform(&back);
      for (U32 i = 0; i < 16; i++)
         EXPECT_NEAR(back[i], m[i], 1e-5f) << "element " << i;
   }
   EXPECT_GT(negativeW, 0u); // the sign flag of w was exercised
}

TEST(BitStreamTest, InfiniteBitStreamCopiesWhatWasWritten)
{
   InfiniteBitStream s;
   s.writeInt(0xBEEF, 16);
   s.writeFlag(true);
   U8 bytes[8] = {};
   BitStream target(bytes, 8);
   // Copies whole bytes: 17 written bits become 3 bytes, and the last holds just the flag.
   s.copyToStream(target);
   EXPECT_EQ(target.getPosition(), 3u);
   EXPECT_EQ(bytes[0], 0xEF);
   EXPECT_EQ(bytes[1], 0xBE);
   EXPECT_EQ(bytes[2], 0x01);
}

// Writes at random positions into a buffer that holds other bytes already, checked against a
// model of the bit layout: a multi-bit write sets its bits, keeps the bits below it in its
// first byte, clears the rest of its last byte and leaves the bytes after it alone; a flag
// changes its one bit. The same sequence runs where the buffer is large (the word-wise path)
// and where every write is near its end (the byte-wise path).
TEST(BitStreamTest, WritesAnywhereKeepTheLayoutOnEveryPath)
{
   for (const S32 size : {4096, 24})
   {
      std::mt19937 rng(S32(size) * 77);
      std::vector<U8> bytes(size), model(size);
      for (S32 i = 0; i < size; i++)
         bytes[i] = model[i] = U8(rng());
      BitStream s(bytes.data(), size);
      const auto setModelBit = [&](S32 bit, bool on) {
         model[bit >> 3] = on ? U8(model[bit >> 3] | (1 << (bit & 7))) : U8(model[bit >> 3] & ~(1 << (bit & 7)));
      };
      for (int step = 0; step < 4000; step++)
      {
         const S32 bits = S32(rng() % 40); // 33 and more: a byte-array write
         // The start is at most size * 8 - 41 and a write has at most 39 bits, so each one ends
         // inside the buffer and the stream must stay valid.
         const S32 at = S32(rng() % U32(size * 8 - 40));
         s.setBitPosition(at);
         if (bits == 0)
         {
            const bool on = rng() & 1;
            s.writeFlag(on);
            setModelBit(at, on);
         }
         else
         {
            U8 src[5];
            for (U8& b : src)
               b = U8(rng());
            if (bits <= 32)
            {
               U32 value;
               // Gives the integer the same bytes as the source array, so on a little-endian
               // machine bit i of the value is bit i of the array and one model loop serves both
               // kinds of write.
               std::memcpy(&value, src, 4);
               s.writeInt(value, bits);
            }
            else
               s.writeBits(bits, src);
            for (S32 i = 0; i < bits; i++)
               setModelBit(at + i, (src[i >> 3] >> (i & 7)) & 1);
            // Runs only up to the next byte border; a write that ends on one clears nothing.
            for (S32 bit = at + bits; bit & 7; bit++)
               setModelBit(bit, false);
         }
         ASSERT_TRUE(s.isValid());
         // Compares the whole buffer after each step, so a stray change far from the write is
         // caught at the step that made it.
         ASSERT_EQ(bytes, model) << "step " << step << ": " << bits << " bits at " << at << " of " << size;
      }
   }
}

// No peer takes a non-finite float: inside a writer scope (what goes to a peer) whatever writes
// one (a packer, a point) sends 0 in its place and finite values travel as they are; outside
// one (files, a test's own packets) every float is written as it is.
TEST(BitStreamTest, NonFiniteFloatsBoundForAPeerGoOutAsZero)
{
   const F32 nan = std::numeric_limits<F32>::quiet_NaN();
   const F32 inf = std::numeric_limits<F32>::infinity();
   Packet packet;
   {
      // The scope ends with its block, so the write of infinity after the block is no longer
      // filtered.
      const BitStream::WriterScope writer(&packet.stream, "TestObject", "packUpdate");
      packet.stream.write(nan);
      packet.stream.write(-inf);
      packet.stream.write(2.5f);
      // Components are replaced one by one: only y becomes 0, while x and z keep their values.
      packet.stream.write(Point3F(1.0f, inf, 3.0f));
   }
   packet.stream.write(inf);
   BitStream reader = packet.reader();
   // Starts at a value that is not expected anywhere, so a first read that stored nothing could
   // not pass for the 0.
   F32 value = -1.0f;
   for (const F32 expected : {0.0f, 0.0f, 2.5f, 1.0f, 0.0f, 3.0f})
   {
      reader.read(&value);
      EXPECT_EQ(value, expected);
   }
   reader.read(&value);
   EXPECT_EQ(value, inf);
   EXPECT_TRUE(reader.isValid());
}
