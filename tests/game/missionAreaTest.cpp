// The mission area: its defaults and script methods, one per server, and its ghost over two
// connections in one process joined by the test pipe, with the client's copy read-only to
// script and hostile updates refused.
#include "../sim/netTestPipe.h"
#include "core/bitStream.h"
#include "game/missionArea.h"
#include <limits>

// Checks the mission area at three levels: through script on the server, through a ghost on a
// piped client connection, and through update streams built in memory. The script tests create a
// named area and compare what script echoes with what the static accessors return. The ghost test
// connects, turns ghosting on and pumps both ends until a change shows on the client. The stream
// tests call packUpdate and unpackUpdate on unregistered areas with a null connection, so they
// need no handshake. The server object, the shared area and the last network error are static
// state that the tests read.
IMPLEMENT_CONOBJECT(PipeConnection);
IMPLEMENT_CO_NETOBJECT(TestGhost);
IMPLEMENT_CONOBJECT(TestScope);
IMPLEMENT_CO_NETEVENT(TestEvent, NetEvent::DirAny);

namespace
{
class MissionAreaTest : public NetTest
{
protected:
   static std::string script(const std::string& text) { return SimTest::run(text); }

   /// The client's copy of the server's mission area, once the ghosting handshake is done.
   MissionArea* ghostOf(MissionArea* area)
   {
      connect();
      mServer->activateGhosting();
      // An EXPECT, because gtest's ASSERT macros return void and cannot be used in a function that
      // returns a pointer.
      EXPECT_TRUE(runUntil([&] { return mServer->isGhosting(); }));
      // A negative index means the area has no ghost on this connection; the caller gets null and
      // must check it.
      const S32 index = mServer->getGhostIndex(area);
      return index < 0 ? nullptr : dynamic_cast<MissionArea*>(mClient->resolveGhost(index));
   }
};

TEST_F(MissionAreaTest, ANewAreaHasTheDefaultRectangleAndCeiling)
{
   EXPECT_EQ(script("new MissionArea(MissionArea);"
                    "echo(MissionArea.getArea());"
                    "echo(MissionArea.flightCeiling SPC MissionArea.flightCeilingRange);"),
             "768 768 512 512\n2000 50\n");
   EXPECT_EQ(MissionArea::getServerObject(), Sim::findObject("MissionArea"));
}

TEST_F(MissionAreaTest, TheAreaFieldBecomesTheSharedArea)
{
   // The four numbers are the corner and then the size, not two corners: "-10 20 30 40" spans x
   // -10 to 20 and y 20 to 60.
   script("new MissionArea(MissionArea) { area = \"-10 20 30 40\"; };");
   EXPECT_TRUE(MissionArea::getSharedArea() == RectI(-10, 20, 30, 40));
   script("MissionArea.setArea(1, 2, 3, 4);");
   EXPECT_TRUE(MissionArea::getSharedArea() == RectI(1, 2, 3, 4));
   EXPECT_EQ(script("echo(MissionArea.area);"), "1 2 3 4\n");
}

TEST_F(MissionAreaTest, ASecondAreaOnTheServerIsRefused)
{
   script("new MissionArea(First);");
   // The failed registration leaves no object behind, so isObject gives 0 and the first area stays
   // the server's.
   EXPECT_EQ(script("%second = new MissionArea(Second); echo(isObject(%second));"), "0\n");
   EXPECT_TRUE(logContains("MissionArea::onAdd - MissionArea already instantiated!"));
   EXPECT_EQ(MissionArea::getServerObject(), Sim::findObject("First"));
}

TEST_F(MissionAreaTest, AScriptChangeReachesTheGhostWhichScriptCannotChange)
{
   script("new MissionArea(MissionArea) { flightCeiling = 900; flightCeilingRange = 25; };");
   MissionArea* area = MissionArea::getServerObject();
   ASSERT_NE(area, nullptr);
   MissionArea* ghost = ghostOf(area);
   ASSERT_NE(ghost, nullptr);
   EXPECT_TRUE(ghost->getArea() == RectI(768, 768, 512, 512));
   EXPECT_EQ(ghost->getFlightCeiling(), 900.0f);
   EXPECT_EQ(ghost->getFlightCeilingRange(), 25.0f);

   script("MissionArea.setArea(-100, 20, 300, 400);");
   // The change needs a packet to cross the pipe, so the ghost is polled rather than checked at
   // once.
   ASSERT_TRUE(runUntil([&] { return ghost->getArea() == RectI(-100, 20, 300, 400); }));
   EXPECT_EQ(script("echo(" + std::to_string(ghost->getId()) + ".getArea());"), "-100 20 300 400\n");

   script(std::to_string(ghost->getId()) + ".setArea(1, 2, 3, 4);");
   EXPECT_TRUE(logContains("MissionArea::cSetArea - cannot alter client object!"));
   EXPECT_TRUE(ghost->getArea() == RectI(-100, 20, 300, 400));
   EXPECT_TRUE(MissionArea::getSharedArea() == RectI(-100, 20, 300, 400)) << "the reader keeps the shared copy";
   EXPECT_TRUE(mClient->errors.empty());
}

/// An update as the server writes it, with the given values.
void writeUpdate(BitStream& stream, const RectI& area, F32 ceiling, F32 range)
{
   // The order must match what unpackUpdate reads: a flag bit, then six 32-bit values, 193 bits in
   // all.
   stream.writeFlag(true);
   stream.write(area.point.x);
   stream.write(area.point.y);
   stream.write(area.extent.x);
   stream.write(area.extent.y);
   stream.write(ceiling);
   stream.write(range);
}

TEST_F(MissionAreaTest, AServerUpdateIsReadBackSigned)
{
   U8 buffer[64] = {};
   BitStream out(buffer, sizeof(buffer));
   MissionArea area;
   // The negative corner would come back as large positive numbers if the sign were lost on the
   // way.
   area.applyArea(RectI(-5, -6, 7, 8));
   area.packUpdate(nullptr, MissionArea::UpdateMask, &out);
   BitStream in(buffer, sizeof(buffer));
   MissionArea copy;
   copy.unpackUpdate(nullptr, &in);
   EXPECT_TRUE(copy.getArea() == RectI(-5, -6, 7, 8));
   EXPECT_EQ(copy.getFlightCeiling(), 2000.0f);
}

TEST_F(MissionAreaTest, HostileUpdatesAreInvalidPacketsAndChangeNothing)
{
   const F32 nan = std::numeric_limits<F32>::quiet_NaN();
   const F32 inf = std::numeric_limits<F32>::infinity();
   struct Case
   {
      const char* name;
      F32 ceiling, range;
      U32 bytes; // of the update the reader gets
   } cases[] = {
       {"a ceiling that is not a number", nan, 50, 64},
       {"an infinite range", 2000, inf, 64},
       {"a truncated update", 2000, 50, 12},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      U8 buffer[64] = {};
      BitStream out(buffer, sizeof(buffer));
      writeUpdate(out, RectI(1, 2, 3, 4), c.ceiling, c.range);
      // The truncated case gives the reader 12 bytes, or 96 bits. The flag and two integers take
      // 65, so the third integer would end at bit 97, one past the end.
      BitStream in(buffer, c.bytes);
      MissionArea copy;
      // The error text is static and would otherwise carry over from the case before, letting this
      // one pass without a refusal.
      NetConnection::clearLastError();
      copy.unpackUpdate(nullptr, &in);
      EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet MissionArea::unpackUpdate()");
      // The rectangle in the stream, 1 2 3 4, is valid and comes before the bad value, so this
      // shows that nothing is applied until the whole update is accepted.
      EXPECT_TRUE(copy.getArea() == RectI(768, 768, 512, 512));
      EXPECT_EQ(copy.getFlightCeiling(), 2000.0f);
   }
}
} // namespace
