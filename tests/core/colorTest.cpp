/*
 * Checks the conversion of float colours to bytes and the stream form of both colour types, which
 * is four bytes per colour in either case.
 */
#include "core/color.h"
#include "core/memStream.h"
#include <gtest/gtest.h>
#include <cmath>

TEST(ColorTest, FloatToByteRoundsTruncatesAndKeepsLowBits)
{
   struct Case
   {
      F32 in;
      U8 out;
   } cases[] = {
      {0.0f, 0}, {1.0f, 255}, {0.5f, 128}, {0.498f, 127}, {2.0f, 254} /* 510.5 -> 510 & 0xFF */,
      {-0.001f, 0} /* 0.245 truncates toward zero */, {NAN, 0},
   };
   for (const Case& c : cases)
      EXPECT_EQ(ColorF(c.in, 0, 0, 0).toColorI().red, c.out) << c.in;
}

TEST(ColorTest, StreamRoundTrip)
{
   U8 buffer[8] = {};
   MemStream stream(sizeof(buffer), buffer, true, true);
   EXPECT_TRUE(stream.write(ColorI(1, 2, 3, 4)));
   EXPECT_TRUE(stream.write(ColorF(1.0f, 0.0f, 0.5f, 1.0f)));
   EXPECT_EQ(buffer[0], 1);
   EXPECT_EQ(buffer[3], 4);
   // Byte 6 is the blue of the second colour, which starts at byte 4: 0.5 * 255 + 0.5 = 128 once
   // truncated.
   EXPECT_EQ(buffer[6], 128);
   stream.setPosition(0);
   ColorI i;
   ColorF f;
   EXPECT_TRUE(stream.read(&i));
   EXPECT_TRUE(stream.read(&f));
   EXPECT_EQ(i, ColorI(1, 2, 3, 4));
   EXPECT_FLOAT_EQ(f.blue, 128.0f / 255.0f);
   EXPECT_FALSE(stream.read(&i)); // nothing left: not one of the four bytes arrives
}
