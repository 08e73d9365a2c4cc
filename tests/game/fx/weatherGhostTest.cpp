// The weather objects between a server and a client of one program over a local connection:
// settings that reach the ghost (and those that never do), the strike events and their wire
// form, hostile settings and events, and the precipitation's script-visible rules.
#include "../../console/simTestFixture.h"
#include "../../printedLines.h"
#include "../localGame.h"
#include "core/bitStream.h"
#include "game/fx/lightning.h"
#include "game/fx/precipitation.h"
#include "game/fx/weatherLightning.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "sim/netConnection.h"
#include "sim/netStringTable.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Server and client live in one program, so each weather object exists twice: the one declared in
// script, found by name, and its ghost, found through the connection.
class WeatherGhostTest : public SimTest, protected PrintedLines
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      start();
      // The string table has to exist before the connections do and is destroyed only after they
      // are closed.
      NetStringTable::create();
      MoveManager::init();
      // The last network error is static, so one left by an earlier test would otherwise be read
      // as this test's own.
      NetConnection::clearLastError();
      run("datablock PrecipitationData(Rain) { dropSize = 0.25; };"
          "datablock LightningData(Bolt) { strikeTextures[0] = \"x\"; };"
          "datablock WeatherLightningData(Storm) { strikeTextures[0] = \"y\"; };");
   }

   void TearDown() override
   {
      // The connections go first, while the string table and the simulation they use are still
      // there.
      closeLocalGame(mClient, mServer);
      NetConnection::clearLastError();
      NetStringTable::destroy();
      stop();
      SimTest::TearDown();
   }

   // The ASSERT lines return from this helper only. The calling test records the failure but
   // carries on with its next line.
   void connectLocally()
   {
      connectLocalGame(mClient, mServer);
      ASSERT_NE(mServer.getObject(), nullptr);
      Sim::getClientGroup()->addObject(mServer);
      // Ghosting takes an exchange of packets to get going, so isGhosting is asked only after one.
      mServer->activateGhosting();
      exchange();
      ASSERT_TRUE(mServer->isGhosting());
   }

   // Nothing reaches the other side until packets are exchanged, so tests call this after each
   // change and before they look at the ghost.
   void exchange(U32 count = 4) { exchangeGamePackets(mServer, mClient, count); }

   // Goes from the server object's name to its ghost index on the server's connection, then to the
   // object the client holds under that index. Null when the name is unknown, when the object has
   // no ghost (a negative index) or when the ghost is of another type.
   template <class T> T* ghostOf(const char* name)
   {
      NetObject* object = dynamic_cast<NetObject*>(Sim::findObject(name));
      if (!object || !mClient)
         return nullptr;
      const S32 index = mServer->getGhostIndex(object);
      return index < 0 ? nullptr : dynamic_cast<T*>(mClient->resolveGhost(index));
   }

   // SimObjectPtr turns null when its object is deleted, which is how a test can see that a
   // connection was dropped.
   SimObjectPtr<GameConnection> mClient;
   SimObjectPtr<GameConnection> mServer;
};

/// Packs an event for the server's connection and reads it back on the client's; the bits it took.
S32 packAndRead(NetEvent& out, NetEvent& in, NetConnection* server, NetConnection* client)
{
   // 64 bytes hold 512 bits, far more than the 48 of the longest event packed here.
   U8 buffer[64] = {};
   BitStream stream(buffer, sizeof(buffer));
   out.pack(server, &stream);
   const S32 bits = stream.getBitPosition();
   // A second stream over the same bytes starts at bit 0; the first one stands at the end of what
   // it wrote.
   BitStream read(buffer, sizeof(buffer));
   in.unpack(client, &read);
   return bits;
}
} // namespace

TEST_F(WeatherGhostTest, ThePrecipitationsSettingsReachItsGhostButAStormWithAnotherBitNever)
{
   connectLocally();
   run("new Precipitation(Rainfall) { dataBlock = Rain; numDrops = 300; boxWidth = 40; doCollision = false; };");
   exchange();
   Precipitation* ghost = ghostOf<Precipitation>("Rainfall");
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(ghost->numDrops, 300);
   EXPECT_EQ(ghost->boxWidth, 40.0f);
   EXPECT_FALSE(ghost->doCollision);
   EXPECT_EQ(ghost->getDropCount(), 300u);

   // This is the server's object, not the ghost. Writing its members leaves the ghost as it was
   // until the change is sent.
   Precipitation* server = dynamic_cast<Precipitation*>(Sim::findObject("Rainfall"));
   server->numDrops = 120;
   server->boxWidth = 25.0f;
   server->doCollision = true;
   // Stands in for an edit in the inspector: after the direct writes above, this is the call that
   // has the settings sent again.
   server->afterInspectorApply();
   exchange();
   EXPECT_EQ(ghost->numDrops, 120);
   EXPECT_EQ(ghost->boxWidth, 25.0f);
   EXPECT_TRUE(ghost->doCollision);
   EXPECT_EQ(ghost->getDropCount(), 120u);

   // A storm alone arrives and starts on the client; one marked with a base bit never does.
   run("Rainfall.modifyStorm(0.5, 2);");
   exchange();
   EXPECT_TRUE(ghost->isStormActive());
   EXPECT_EQ(ghost->getStormTarget(), 0.5f);
   EXPECT_EQ(ghost->getStormDuration(), 2000u);
   // Gives the ghost a target of its own, 1.0, so that the check below can tell whether the 0.25
   // storm arrived.
   ghost->modifyStorm(1.0f, 0.0f);
   ghost->processTick(nullptr); // no view object: nothing moves, the storm waits
   run("Rainfall.modifyStorm(0.25, 1);");
   // Joins a base bit to the storm's bit in the same pending update, which is the combination that
   // keeps the storm from the ghost.
   server->setMaskBits(GameBase::ExtendedInfoMask);
   exchange();
   EXPECT_EQ(ghost->getStormTarget(), 1.0f);
   // The server's own percentage never follows a storm.
   EXPECT_EQ(server->getPercentage(), 1.0f);
   run("Rainfall.setPercentage(0.5);");
   exchange();
   EXPECT_EQ(ghost->getPercentage(), 0.5f);
   // 120 drops at 0.5 make 60, so a new percentage also rebuilds the ghost's drops.
   EXPECT_EQ(ghost->getDropCount(), 60u);
}

TEST_F(WeatherGhostTest, HostileDropCountsStayWithinTheCapAndABoxWithoutWidthHoldsNoDrops)
{
   connectLocally();
   // The largest 32-bit count times 1e30 lies far beyond any integer, so the product has to be
   // limited before it is turned into a count.
   run("new Precipitation(Flood) { dataBlock = Rain; numDrops = 2147483647; boxWidth = 40; };"
       "Flood.setPercentage(1e30);");
   exchange();
   Precipitation* ghost = ghostOf<Precipitation>("Flood");
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(ghost->getDropCount(), U32(Precipitation::MaxDrops));
   // The ghost carries no name, hence "(null)" in the line.
   EXPECT_EQ(countPrinted("Precipitation((null)) numDrops limited to 100000"), 1u);

   Precipitation* server = dynamic_cast<Precipitation*>(Sim::findObject("Flood"));
   server->boxWidth = 0.0f;
   // A modest count and a percentage of 1, so that the zero width alone explains the 0 drops.
   server->numDrops = 10;
   server->setPercentage(1.0f);
   server->afterInspectorApply();
   exchange();
   EXPECT_EQ(ghost->getDropCount(), 0u);
   // A box that is not a number is sent as the default and never reaches the ghost as such.
   server->boxWidth = std::numeric_limits<F32>::quiet_NaN();
   server->afterInspectorApply();
   exchange();
   // 200 is the default width. With a usable box again, the 10 drops come back.
   EXPECT_EQ(ghost->boxWidth, 200.0f);
   EXPECT_EQ(ghost->getDropCount(), 10u);
   // The bad width was replaced before it was sent, so the client had nothing to refuse and the
   // connection stays up.
   EXPECT_STREQ(NetConnection::getLastError(), "");
}

TEST_F(WeatherGhostTest, AnUpdateWithANonFiniteSettingIsRefused)
{
   connectLocally();
   run("new Precipitation(Rainfall) { dataBlock = Rain; numDrops = 10; };");
   exchange();
   Precipitation* ghost = ghostOf<Precipitation>("Rainfall");
   ASSERT_NE(ghost, nullptr);
   Precipitation* server = dynamic_cast<Precipitation*>(Sim::findObject("Rainfall"));
   U8 buffer[512] = {};
   BitStream stream(buffer, sizeof(buffer));
   // Packs into a local buffer instead of a packet, so the bits can be altered before the ghost
   // reads them.
   server->packUpdate(mServer, Precipitation::SettingsMask, &stream);
   const S32 end = stream.getBitPosition();
   // The settings close the update: flag, count, eight floats, three flags, then the
   // percentage and storm flags. The third float is boxWidth.
   const S32 widthAt = end - (3 + 1 + 1) - 32 * 5 - 32;
   // Counting back from the end: 5 flag bits, five floats of 32 bits and boxWidth's own 32 put its
   // first bit at end - 197. A field added to the end of the update moves this position.
   U8 hostile[512] = {};
   BitStream forged(hostile, sizeof(hostile));
   BitStream copy(buffer, sizeof(buffer));
   // Copies bit by bit because the fields do not start on byte boundaries. At widthAt 32 new bits
   // go in, and the 32 old ones are left out, so everything after them keeps its place.
   for (S32 bit = 0; bit < end; bit++)
   {
      // Read on every pass, even when the bit is not written, to keep the source in step with the
      // counter.
      const bool value = copy.readFlag();
      if (bit == widthAt)
         forged.write(std::numeric_limits<F32>::quiet_NaN());
      if (bit < widthAt || bit >= widthAt + 32)
         forged.writeFlag(value);
   }
   BitStream read(hostile, sizeof(hostile));
   ghost->unpackUpdate(mClient, &read);
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet Precipitation::unpackUpdate()");
   // The width and the drop count are those the ghost had before, so the refused value was not
   // taken over.
   EXPECT_EQ(ghost->boxWidth, 200.0f);
   EXPECT_EQ(ghost->getDropCount(), 10u);
}

TEST_F(WeatherGhostTest, LightningColoursArriveWithoutTheirAlphasAndStrikeEventsCarryTheirBits)
{
   connectLocally();
   run("new Lightning(Sky1) { dataBlock = Bolt; color = \"1 1 1 0.5\"; strikeWidth = 3; position = \"10 20 30\"; };"
       "new Lightning(Sky2) { dataBlock = Bolt; };");
   exchange();
   Lightning* ghost = ghostOf<Lightning>("Sky1");
   Lightning* other = ghostOf<Lightning>("Sky2");
   ASSERT_NE(ghost, nullptr);
   ASSERT_NE(other, nullptr);
   // The alpha of 0.5 set on the server arrives as 1.
   EXPECT_EQ(ghost->color, ColorF(1, 1, 1, 1));
   EXPECT_EQ(ghost->fadeColor, ColorF(0.1f, 0.1f, 1, 1));
   EXPECT_EQ(ghost->strikeWidth, 3.0f);
   EXPECT_EQ(ghost->getPosition(), Point3F(10, 20, 30));
   EXPECT_EQ(ghost->getScale(), Point3F(512, 512, 300));

   Lightning* server = dynamic_cast<Lightning*>(Sim::findObject("Sky1"));
   Lightning* target = dynamic_cast<Lightning*>(Sim::findObject("Sky2"));
   LightningStrikeEvent untargeted(server, 0.5f, 0.5f, nullptr);
   LightningStrikeEvent read;
   // 35 bits are a flag, a 13-bit ghost index, two 10-bit coordinates and the target flag. With a
   // target its 13-bit index follows, which makes the 48 below.
   EXPECT_EQ(packAndRead(untargeted, read, mServer, mClient), 35);
   EXPECT_EQ(read.getLightning(), ghost);
   // Ten bits hold 0 to 1023. 0.5 * 1023 is 511.5 and is cut to 511, so a half does not come back
   // exactly, while 1.0 does.
   EXPECT_EQ(read.getX(), 511.0f / 1023.0f);
   EXPECT_EQ(read.getTarget(), nullptr);
   LightningStrikeEvent targeted(server, 1.0f, 0.0f, target);
   LightningStrikeEvent readTargeted;
   EXPECT_EQ(packAndRead(targeted, readTargeted, mServer, mClient), 48);
   EXPECT_EQ(readTargeted.getTarget(), other);
   EXPECT_EQ(readTargeted.getX(), 1.0f);

   // A ghost index beyond the table resolves to nothing: the event does nothing.
   U8 buffer[16] = {};
   BitStream forged(buffer, sizeof(buffer));
   forged.writeFlag(true);
   // 8191 is the largest number 13 bits can hold. The writes here must follow the order in which
   // the event unpacks.
   forged.writeInt(8191, 13);
   forged.writeFloat(0.5f, 10);
   forged.writeFloat(0.5f, 10);
   forged.writeFlag(true);
   forged.writeInt(8191, 13);
   BitStream in(buffer, sizeof(buffer));
   LightningStrikeEvent hostile;
   hostile.unpack(mClient, &in);
   EXPECT_EQ(hostile.getLightning(), nullptr);
   EXPECT_TRUE(printed("LightningStrikeEvent::unpack: could not resolve target ghost properly"));
   // Processing an event whose lightning is null has to leave the existing ghost without a strike.
   hostile.process(mClient);
   EXPECT_EQ(ghost->getStrikeCount(), 0u);
}

TEST_F(WeatherGhostTest, StrikesReachEveryClientAndAGhostShowsAtMost64)
{
   connectLocally();
   // A rate of 0 strikes per minute leaves only the strikes the test asks for, so they can be
   // counted exactly.
   run("new Lightning(Sky) { dataBlock = Bolt; strikesPerMinute = 0; };"
       "new WeatherLightning(Flashes) { dataBlock = Storm; scale = \"100 100 200\"; };");
   exchange();
   Lightning* ghost = ghostOf<Lightning>("Sky");
   WeatherLightning* flashes = ghostOf<WeatherLightning>("Flashes");
   ASSERT_NE(ghost, nullptr);
   ASSERT_NE(flashes, nullptr);
   run("Sky.warningFlashes(); Sky.strikeRandomPoint();");
   exchange();
   ASSERT_EQ(ghost->getStrikeCount(), 2u);
   // The newest first; the warning's point is the box centre, where no ground is.
   EXPECT_NEAR(ghost->getStrike(1)->x, 0.0f, 0.5f);
   // The centre travels as 511 / 1023. Over the default width of 512 that lands about 0.25 from
   // the middle, which the tolerance of 0.5 allows.
   EXPECT_NEAR(ghost->getStrike(1)->y, 0.0f, 0.5f);
   // With the 2 strikes already there this asks for 72. 64 remain, and the line about the limit is
   // printed once, not once for each strike too many.
   for (U32 i = 0; i < 70; i++)
      ghost->beginStrike(0.25f, 0.75f, nullptr);
   EXPECT_EQ(ghost->getStrikeCount(), 64u);
   EXPECT_EQ(countPrinted("Lightning((null)) strikes limited to 64"), 1u);
   // A strike's life is 1.6 s.
   ghost->advanceTime(1.5f);
   EXPECT_EQ(ghost->getStrikeCount(), 64u);
   // The two advances add up to 1.7 s, just past the life of 1.6 s.
   ghost->advanceTime(0.2f);
   EXPECT_EQ(ghost->getStrikeCount(), 0u);

   WeatherLightning* server = dynamic_cast<WeatherLightning*>(Sim::findObject("Flashes"));
   server->sendStrike();
   exchange();
   // An ASSERT, because the next line takes a reference to the first bolt and needs one to exist.
   ASSERT_EQ(flashes->getBolts().size(), 1u);
   const WeatherBolt& bolt = flashes->getBolts()[0];
   // The box is 200 high and centred on the origin, so a bolt runs from 100 down to -100.
   EXPECT_EQ(bolt.start.z, 100.0f);
   EXPECT_EQ(bolt.end.z, -100.0f);
   EXPECT_EQ(bolt.flashTexture, -1); // an empty list offers none
}

TEST_F(WeatherGhostTest, AStrikeEventAClientSendsIsRefused)
{
   connectLocally();
   // Strikes normally go from server to client; this one is posted on the client's connection and
   // travels the other way.
   LightningStrikeEvent* event = new LightningStrikeEvent(nullptr, 0.5f, 0.5f, nullptr);
   EXPECT_TRUE(mClient->postNetEvent(event));
   exchange();
   EXPECT_EQ(mServer.getObject(), nullptr); // the server dropped the client
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid Packet.");
}

TEST_F(WeatherGhostTest, ThePrecipitationsDatablockPointerAndStormTexts)
{
   run("datablock DecalData(Spot) { category = \"x\"; };"
       "new Precipitation(Wrong) { dataBlock = Spot; };");
   // A datablock of another class makes the registration fail, so no object is left under that
   // name.
   EXPECT_EQ(eval("isObject(Wrong)"), "0");
   PrecipitationData* pointer = nullptr;
   const char* spot[] = {"Spot"};
   // Sets the pointer through the console type directly. Since it starts as null, the check below
   // shows that the wrong class was not stored.
   Con::setData(TypePrecipitationDataPtr, &pointer, 0, 1, spot);
   EXPECT_TRUE(printed("Object 'Spot' is not a member of the 'PrecipitationData' data block class"));
   EXPECT_EQ(pointer, nullptr);
   const char* two[] = {"Rain", "Rain"};
   Con::setData(TypePrecipitationDataPtr, &pointer, 0, 2, two);
   EXPECT_TRUE(printed("Cannot set multiple args to a single pointer."));
   const char* one[] = {"Rain"};
   Con::setData(TypePrecipitationDataPtr, &pointer, 0, 1, one);
   EXPECT_EQ(pointer, Sim::findObject("Rain"));
   Precipitation storm;
   // The target is held to the range 0 to 1, and seconds become whole milliseconds: 1.5 gives 1.0
   // and 1 s gives 1000.
   storm.modifyStorm(1.5f, 1.0f);
   EXPECT_EQ(storm.getStormTarget(), 1.0f);
   EXPECT_EQ(storm.getStormDuration(), 1000u);
   // 0.0015 s is 1.5 ms and is cut to 1.
   storm.modifyStorm(-0.2f, 0.0015f);
   EXPECT_EQ(storm.getStormTarget(), 0.0f);
   EXPECT_EQ(storm.getStormDuration(), 1u);
   // Neither value is usable: a target that is not a number reads as 0, and a negative time
   // becomes 0 instead of wrapping to a huge unsigned duration.
   storm.modifyStorm(std::nanf(""), -3.0f);
   EXPECT_EQ(storm.getStormTarget(), 0.0f);
   EXPECT_EQ(storm.getStormDuration(), 0u);
}
