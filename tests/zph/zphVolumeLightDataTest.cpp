// The volume-light effect's datablock: its fields after the light-object datablock's, the
// subdivisions held to 1..256 at add and after a packet, and its network form.
#include "kitTest.h"

#include "zph/ce/zphVolumeLightData.h"

#include <string>

namespace
{
class VolumeLightDataTest : public KitTest
{
};

// One datablock declaration and the script's answer for it: the field text goes between the
// braces, and reads is "U V" as eval returns it.
struct SubdivisionCase
{
   const char* fields;
   const char* reads;
};

TEST_F(VolumeLightDataTest, SubdivisionsAreHeldToTheVolumeLightsRange)
{
   // 0 and -7 rise to 1, 300 falls to 256 and 40 stays. The last row sets neither count, so it
   // reads the defaults, 32 and 32.
   const SubdivisionCase rows[] = {
      {"SubdivideU = 0; SubdivideV = 300;", "1 256"},
      {"SubdivideU = -7; SubdivideV = 40;", "1 40"},
      {"lpDistance = 9;", "32 32"},
   };
   for (const SubdivisionCase& row : rows)
   {
      run(std::string("datablock zphVolumeLightData(Beam) { ") + row.fields + " };");
      EXPECT_EQ(eval("Beam.SubdivideU SPC Beam.SubdivideV"), row.reads) << row.fields;
      // The next row declares Beam again and needs an object without this row's counts.
      run("Beam.delete();");
   }
}

TEST_F(VolumeLightDataTest, TheFieldsTravelAfterTheLightObjectsAndCraftedCountsAreHeld)
{
   // Paired fields get unequal values, such as extents 2 and 4, so a swap in the packet shows.
   // Colour channels are 0 or 1, which one byte a channel carries exactly.
   run("datablock zphVolumeLightData(Beam) { Texture = \"beamTexture\"; lpDistance = 3; ShootDistance = 20;"
       " Xextent = 2; Yextent = 4; SubdivideU = 16; SubdivideV = 8; FootColour = \"1 0 0 1\";"
       " TailColour = \"0 1 0 0\"; SpotAngle = 45; };");
   zphVolumeLightData* beam = dynamic_cast<zphVolumeLightData*>(Sim::findObject("Beam"));
   ASSERT_NE(beam, nullptr);
   std::vector<U8> bytes(1024);
   BitStream out(bytes.data(), S32(bytes.size()));
   beam->packData(&out);
   const S32 end = out.getBitPosition();

   zphVolumeLightData arrived;
   BitStream in(bytes.data(), S32(bytes.size()));
   arrived.unpackData(&in);
   EXPECT_STREQ(arrived.texture, beam->texture);
   EXPECT_EQ(arrived.lpDistance, 3.0f);
   EXPECT_EQ(arrived.shootDistance, 20.0f);
   EXPECT_EQ(arrived.xExtent, 2.0f);
   EXPECT_EQ(arrived.yExtent, 4.0f);
   EXPECT_EQ(arrived.subdivideU, 16);
   EXPECT_EQ(arrived.subdivideV, 8);
   EXPECT_EQ(arrived.footColour, ColorF(1, 0, 0, 1));
   EXPECT_EQ(arrived.tailColour, ColorF(0, 1, 0, 0));
   EXPECT_EQ(arrived.spotAngle, 45.0f);

   // The two counts sit before the two four-byte colours.
   const U32 crafted[][2] = {{0u, 300u}, {0x80000000u, 0xFFFFFFFFu}};
   for (const auto& counts : crafted)
   {
      // Patching a copy keeps the good packet intact for the next pair.
      std::vector<U8> patched = bytes;
      BitStream patch(patched.data(), S32(patched.size()));
      // Two colours of 32 bits and two counts of 32 bits end the packet, so 128 bits back from its
      // end is SubdivideU. A field packed after the colours would shift this.
      patch.setBitPosition(end - 64 - 64);
      patch.write(counts[0]);
      patch.write(counts[1]);
      zphVolumeLightData held;
      BitStream read(patched.data(), S32(patched.size()));
      held.unpackData(&read);
      EXPECT_GE(held.subdivideU, 1) << counts[0];
      EXPECT_LE(held.subdivideU, 256) << counts[0];
      // 0xFFFFFFFF must read as a huge count: taken as signed it would be -1 and be held to 1.
      EXPECT_EQ(held.subdivideV, 256) << counts[1];
   }
   zphVolumeLightData copy(*beam, true);
   EXPECT_EQ(copy.subdivideV, 8);
   EXPECT_EQ(copy.footColour, beam->footColour);
}
} // namespace
