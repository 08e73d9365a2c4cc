// The platform event records as bytes: the header, the little-endian fields at their offsets
// and the variable sizes, as the journal writes them.
#include "platform/event.h"
#include <cstring>
#include <gtest/gtest.h>

TEST(PlatformEventLayout, FixedRecordsCarryTheirTypeAndSize)
{
   // One table can hold nine record types because each initializer is sliced to the PlatformEvent
   // base. Only the base fields survive the copy, so type and size must already be right when the
   // constructor of the derived record ends.
   const struct
   {
      PlatformEvent header;
      U16 type;
      U16 size;
   } cases[] = {
      {InputEvent(), 0, 24},           {MouseMoveEvent(), 1, 16},         {PacketReceiveEvent(), 2, 20},
      {TimeEvent(), 3, 8},             {QuitEvent(), 4, 4},               {ConsoleEvent(), 5, 5},
      {ConnectedReceiveEvent(), 6, 8}, {ConnectedAcceptEvent(), 7, 28},   {ConnectedNotifyEvent(), 8, 12},
   };
   for (const auto& c : cases)
   {
      EXPECT_EQ(c.header.type, c.type);
      EXPECT_EQ(c.header.size, c.size) << "type " << c.type;
   }
}

TEST(PlatformEventLayout, MouseMoveAndAcceptFieldsSitAtTheirOffsets)
{
   MouseMoveEvent move;
   move.x = -2;
   move.y = 0x0102;
   move.modifiers = LShiftModifier | RAltModifier;
   // Type 1 and size 16 take two bytes each, low byte first. Then x = -2 is fe ff ff ff in two's
   // complement, y = 0x0102 is 2 1 0 0, and the two modifier bits combine to 0x21 at offset 12.
   const U8 expectedMove[16] = {1, 0, 16, 0, 0xfe, 0xff, 0xff, 0xff, 2, 1, 0, 0, 0x21, 0, 0, 0};
   EXPECT_EQ(std::memcmp(&move, expectedMove, 16), 0);

   ConnectedAcceptEvent accept;
   accept.portTag = 3;
   accept.connectionTag = 4;
   accept.address.type = 0;
   const U8 ip[4] = {127, 0, 0, 1};
   std::memcpy(accept.address.netNum, ip, 4);
   accept.address.port = 28000; // 0x6d60
   // Bytes 20 to 25, between the four address bytes and the port, are not compared. The port fills
   // the last two bytes of the 28-byte record.
   const U8* bytes = reinterpret_cast<const U8*>(&accept);
   EXPECT_EQ(bytes[4], 3);
   EXPECT_EQ(bytes[8], 4);
   EXPECT_EQ(std::memcmp(bytes + 16, ip, 4), 0);
   EXPECT_EQ(bytes[26], 0x60);
   EXPECT_EQ(bytes[27], 0x6d);

   ConnectedNotifyEvent notify;
   notify.state = Disconnected;
   notify.tag = 9;
   const U8 expectedNotify[12] = {8, 0, 12, 0, 4, 0, 0, 0, 9, 0, 0, 0};
   EXPECT_EQ(std::memcmp(&notify, expectedNotify, 12), 0);
}
