/*
 * Drives pairs of connections inside one process and checks what each end does with rates,
 * silence, lost or delayed packets, local connects and script fields. In most tests connect()
 * joins a client and a server through the pipe, then either run() advances both ends by 32 ms
 * ticks, or a forced checkPacketSend(true) followed by mPipe.deliver() moves a packet by hand.
 * Both ends share one clock and one set of console variables, so a pref changed for one end is
 * visible to the other. The connectLocal tests leave the pipe out and deliver within the send
 * itself.
 */
#include "netTestPipe.h"
#include "console/consoleTypes.h"

IMPLEMENT_CONOBJECT(PipeConnection);
IMPLEMENT_CO_NETOBJECT(TestGhost);
IMPLEMENT_CONOBJECT(TestScope);
IMPLEMENT_CO_NETEVENT(TestEvent, NetEvent::DirAny);

namespace
{
/// A connection whose peer refuses every connect request.
class RefusingConnection : public NetConnection
{
   typedef NetConnection Parent;

public:
   DECLARE_CONOBJECT(RefusingConnection);
   // Without this, connectLocal would stop at the class check with "Unknown Error", as it does for
   // a plain NetConnection, and readConnectRequest would not be reached.
   bool canRemoteCreate() override { return true; }
   // The text set here is what connectLocal hands back to the connecting script.
   bool readConnectRequest(BitStream*, const char** errorString) override
   {
      *errorString = "CHR_REFUSED";
      return false;
   }
};

/// A connection class with fields of its own. A connection's console base comes after its
/// protocol base, so these fields lie at another distance from the object's start than from
/// the console base.
class FieldedConnection : public PipeConnection
{
   typedef PipeConnection Parent;

public:
   // The server end of a local connection is a separate object of this class, so it keeps this 0
   // while script changes the client's value.
   S32 mWindow = 0;
   StringTableEntry mRoute = nullptr;

   DECLARE_CONOBJECT(FieldedConnection);
   static void registerFields()
   {
      // The inherited fields are registered first; the script test sets internalName through them.
      Parent::registerFields();
      addField("window", TypeS32, Offset(mWindow, FieldedConnection));
      addField("route", TypeString, Offset(mRoute, FieldedConnection));
   }
};
} // namespace

IMPLEMENT_CONOBJECT(RefusingConnection);
IMPLEMENT_CONOBJECT(FieldedConnection);

// The prefs are global console variables, and constructing a connection writes clamped values back
// into them. Restoring 32, 10 and 200 after each test keeps one test's rates out of the next,
// notably the one that expects the defaults.
class NetConnectionTest : public NetTest
{
protected:
   void TearDown() override
   {
      Con::setVariable("$pref::Net::PacketRateToServer", "32");
      Con::setVariable("$pref::Net::PacketRateToClient", "10");
      Con::setVariable("$pref::Net::PacketSize", "200");
      NetTest::TearDown();
   }
};

// One row sets variable to value, constructs a connection, and expects the variable to read back
// as stored.
struct RatePrefCase
{
   const char* name;
   const char* variable;
   const char* value;
   const char* stored;
};

void PrintTo(const RatePrefCase& row, std::ostream* out)
{
   *out << row.name;
}

class RatePrefTest : public NetConnectionTest, public ::testing::WithParamInterface<RatePrefCase>
{
};

TEST_P(RatePrefTest, IsClampedAndWrittenBack)
{
   const RatePrefCase& row = GetParam();
   Con::setVariable(row.variable, row.value);
   // Construction alone does the clamping, so the connection is neither registered nor connected.
   // With "40" in the rate to the client, the variable reads "32" after this line.
   NetConnection* connection = new NetConnection;
   EXPECT_EQ(Con::getVariable(row.variable), std::string(row.stored));
   delete connection;
}

// The rows pin these ranges: 1 to 32 packets per second to the client, 8 to 32 to the server, and
// 100 to 450 bytes a packet. A value inside its range, such as 300 bytes, is left as it is.
INSTANTIATE_TEST_SUITE_P(
   Prefs, RatePrefTest,
   ::testing::Values(RatePrefCase{"RateToClientAbove", "$pref::Net::PacketRateToClient", "40", "32"},
                     RatePrefCase{"RateToClientBelow", "$pref::Net::PacketRateToClient", "0", "1"},
                     RatePrefCase{"RateToServerBelow", "$pref::Net::PacketRateToServer", "2", "8"},
                     RatePrefCase{"RateToServerAbove", "$pref::Net::PacketRateToServer", "99", "32"},
                     RatePrefCase{"PacketSizeAbove", "$pref::Net::PacketSize", "1400", "450"},
                     RatePrefCase{"PacketSizeBelow", "$pref::Net::PacketSize", "-5", "100"},
                     RatePrefCase{"PacketSizeInside", "$pref::Net::PacketSize", "300", "300"}),
   [](const ::testing::TestParamInfo<RatePrefCase>& info) { return std::string(info.param.name); });

TEST_F(NetConnectionTest, DefaultPrefsAnnounceNoMaxRate)
{
   NetConnection connection;
   // Delays fit 1024 divided by the packet rate, rounded down: 1024 / 10 = 102 here, 1024 / 32 =
   // 32 for the rate to the server, and 1024 / 5 = 204 in the tests below.
   EXPECT_EQ(connection.getMaxRate().updateDelay, 102u);
   EXPECT_EQ(connection.getMaxRate().packetSize, 200u);
   EXPECT_FALSE(connection.getMaxRate().changed);
   EXPECT_EQ(NetConnection::getServerUpdateDelay(), 32u);
}

TEST_F(NetConnectionTest, BothEndsSettleOnTheSlowerMaxRate)
{
   connect();
   // The server accepts at most 5 packets per second of 100 bytes.
   Con::setVariable("$pref::Net::PacketRateToClient", "5");
   Con::setVariable("$pref::Net::PacketSize", "100");
   mServer->checkMaxRate();
   // The prefs go back before any packet is sent. The client reads the same variables, so leaving
   // them slow could let it reach these rates without hearing from the server.
   Con::setVariable("$pref::Net::PacketRateToClient", "10");
   Con::setVariable("$pref::Net::PacketSize", "200");
   EXPECT_TRUE(mServer->getMaxRate().changed);

   run(40);
   for (PipeConnection* end : {mClient.getObject(), mServer.getObject()})
   {
      // The longer delay (204 over 102) and the smaller packet (100 over 200) win on both ends,
      // including the client, whose own prefs allowed more.
      EXPECT_EQ(end->getCurrentRate().updateDelay, 204u);
      EXPECT_EQ(end->getCurrentRate().packetSize, 100u);
   }
}

TEST_F(NetConnectionTest, ALostRateBlockIsSentAgain)
{
   connect();
   Con::setVariable("$pref::Net::PacketRateToClient", "5");
   mServer->checkMaxRate();
   Con::setVariable("$pref::Net::PacketRateToClient", "10");

   // Every packet that carried the block is lost; the client never sees it...
   mPipe.blockToClient = true;
   // Ten ticks are 320 ms, so at one packet per 102 ms about three server packets fall into the
   // block.
   run(10);
   EXPECT_EQ(mClient->getCurrentRate().updateDelay, 102u);
   // ...until the server learns of the loss and sends it again.
   mPipe.blockToClient = false;
   run(40);
   EXPECT_EQ(mClient->getCurrentRate().updateDelay, 204u);
   EXPECT_EQ(mServer->getCurrentRate().updateDelay, 204u);
}

TEST_F(NetConnectionTest, PeerRatesAreClampedToTheirRanges)
{
   connect();
   sendRawBody(mServer, [](BitStream* stream) {
      // Undo the empty rate blocks the helper wrote: a current rate of 0 ms and 4000 bytes.
      stream->setBitPosition(stream->getBitPosition() - 2);
      // The set flag announces a current rate block, followed by two 12-bit fields. They hold 0 to
      // 4095, so both out-of-range values cross the wire intact and the clamping has to happen in
      // the reader.
      stream->writeFlag(true);
      stream->writeInt(0, 12);
      stream->writeInt(4000, 12);
      stream->writeFlag(false);
      stream->writeFlag(false); // no events
      stream->writeFlag(false);
   });
   // An out-of-range rate is pulled to the nearest limit and does not count as a protocol error.
   EXPECT_TRUE(mClient->errors.empty());
   EXPECT_EQ(mClient->getCurrentRate().updateDelay, U32(NetConnection::MinUpdateDelay));
   EXPECT_EQ(mClient->getCurrentRate().packetSize, U32(NetConnection::MaxPacketSize));
}

TEST_F(NetConnectionTest, SendsAtTheUpdateDelayAcrossTheClockWrap)
{
   connect();
   // The server sends at its current rate (102 ms), the client at the rate to the server.
   run(64); // 2048 ms, crossing the wrap
   const U32 serverPackets = mServer->packetsSent;
   const U32 clientPackets = mClient->packetsSent;
   // 2048 / 102 gives about 20 packets for the server and 2048 / 32 gives 64 for the client; the
   // margins allow for where the ticks fall. A delay miscounted at the wrap would stall or flood
   // the sender and miss both ranges.
   EXPECT_GE(serverPackets, 19u);
   EXPECT_LE(serverPackets, 21u);
   EXPECT_GE(clientPackets, 62u);
   EXPECT_LE(clientPackets, 66u);
}

TEST_F(NetConnectionTest, ASilentPeerTimesOutAfterFifteenPings)
{
   connect();
   // checkTimeout acts only on connections marked this way; the pipe's ends are not marked by
   // connect().
   mClient->setNetworkConnection(true);
   mPipe.blockToClient = true;
   mPipe.blockToServer = true;
   // Unsigned subtraction from this start yields the right elapsed time even if the clock wraps in
   // between.
   const U32 start = Platform::getVirtualMilliseconds();
   U32 timedOutAfter = 0;
   // The limit of 100 checks (150 s) only ends the loop if no timeout comes. The expected one
   // falls on check 64: 64 * 1500 = 96000 ms, one 6 s interval after the fifteenth ping at 90 s.
   for (U32 check = 1; check <= 100 && !timedOutAfter; check++)
   {
      Platform::advanceTime(1500);
      if (mClient->checkTimeout(Platform::getVirtualMilliseconds()))
         timedOutAfter = Platform::getVirtualMilliseconds() - start;
   }
   // A ping every 6 s (the first 1.5 s check past 4.5 s of silence), 15 of them, then the end.
   EXPECT_EQ(mClient->packetsSent, 15u);
   EXPECT_EQ(timedOutAfter, 96000u);
}

TEST_F(NetConnectionTest, APacketFromThePeerResetsThePings)
{
   connect();
   mClient->setNetworkConnection(true);
   mPipe.blockToServer = true;
   // 37.5 s: six pings were due had the server been silent (and its window stays open).
   for (U32 i = 0; i < 25; i++)
   {
      Platform::advanceTime(1500);
      EXPECT_FALSE(mClient->checkTimeout(Platform::getVirtualMilliseconds()));
      // Each check sees just 1.5 s of silence, under the 4.5 s that calls for a ping. No
      // acknowledgement returns to the server, but 25 packets stay below the 30 that fill its
      // window.
      mServer->checkPacketSend(true); // the server keeps talking
      mPipe.deliver();
   }
   EXPECT_EQ(mClient->packetsSent, 0u);
}

TEST_F(NetConnectionTest, OnlyNetworkConnectionsTimeOut)
{
   connect();
   // The client was not marked as a network connection, so even 1000 s of silence does not end it.
   EXPECT_FALSE(mClient->checkTimeout(Platform::getVirtualMilliseconds() + 1000000));
}

TEST_F(NetConnectionTest, SimulatedLossUsesSequencesButSendsNothing)
{
   connect();
   // A loss of 1.0 drops every packet and the latency is 0. With nothing reaching the server, no
   // acknowledgement can reopen the window.
   mClient->setSimulatedNetParams(1.0f, 0);
   for (U32 i = 0; i < 40; i++)
      mClient->checkPacketSend(true);
   // Every packet counts as sent until the window fills; none leaves.
   EXPECT_EQ(mClient->getLastSendSequence(), 30u);
   EXPECT_EQ(mClient->packetsSent, 0u);
   EXPECT_TRUE(mClient->windowFull());
}

TEST_F(NetConnectionTest, SimulatedLatencyHoldsThePacket)
{
   connect();
   mClient->setSimulatedNetParams(0, 100);
   mClient->checkPacketSend(true);
   EXPECT_EQ(mClient->packetsSent, 0u);
   // The held packet is released by simulation time. Stepping 99 ms and then 1 ms pins the release
   // to exactly the 100 ms asked for.
   Sim::advanceTime(99);
   EXPECT_EQ(mClient->packetsSent, 0u);
   Sim::advanceTime(1);
   EXPECT_EQ(mClient->packetsSent, 1u);
   mPipe.deliver();
   EXPECT_EQ(mServer->getLastReceivedSequence(), 1u);
   EXPECT_TRUE(mServer->errors.empty());
}

TEST_F(NetConnectionTest, RoundTripTimeFollowsAcknowledgements)
{
   connect();
   mClient->checkPacketSend(true);
   mPipe.deliver();
   Platform::advanceTime(40);
   // The server's packet carries the acknowledgement, so the client measures the 40 ms that passed
   // between the two sends.
   mServer->checkPacketSend(true);
   mPipe.deliver();
   // (0 + 40) / 2
   EXPECT_FLOAT_EQ(mClient->getRoundTripTime(), 20.0f);
}

TEST_F(NetConnectionTest, ScriptDeletingTheConnectionInItsOwnPacket)
{
   connect();
   // Starts true so that the final check also proves the handler ran and the post was turned down.
   bool postedAfterRemoval = true;
   TestEvent::sOnProcess = [&](NetConnection* connection, U32 value) {
      if (value != 1)
         return;
      connection->deleteObject();
      // Still in memory until the packet returns, but it sends nothing more.
      postedAfterRemoval = connection->postNetEvent(new TestEvent(99));
   };
   // The three events leave in a single packet. The server deletes itself while handling event 1,
   // so event 2 is already in its hands and must still be skipped.
   for (U32 i = 0; i < 3; i++)
      mClient->postNetEvent(new TestEvent(i));
   mClient->checkPacketSend(true);
   mPipe.deliver();
   // The kick took effect at once: the rest of the packet was not processed.
   EXPECT_EQ(TestEvent::sReceived, (std::vector<U32>{0, 1}));
   // mServer becomes null by itself when the object goes, so the test can ask this without
   // touching freed memory.
   EXPECT_TRUE(mServer.isNull());
   EXPECT_FALSE(postedAfterRemoval);
}

TEST_F(NetConnectionTest, ConnectLocalNeedsARemotelyCreatableClass)
{
   // connectLocal returns the error text; an empty string means success.
   EXPECT_EQ(eval("(%c = new NetConnection()).connectLocal()"), "Unknown Error");
   EXPECT_EQ(eval("isObject(%c)"), "0");
}

TEST_F(NetConnectionTest, ConnectLocalReportsARefusal)
{
   EXPECT_EQ(eval("(%c = new RefusingConnection()).connectLocal()"), "CHR_REFUSED");
   EXPECT_EQ(eval("isObject(%c)"), "0");
   // The refused server end must not stay registered under the name that a successful local
   // connect gives it.
   EXPECT_EQ(Sim::findObject("LocalClientConnection"), nullptr);
}

TEST_F(NetConnectionTest, ALocalConnectionDeliversInsideTheSend)
{
   PipeConnection* client = new PipeConnection;
   ASSERT_TRUE(client->registerObject());
   mClient = client;
   EXPECT_STREQ(client->connectLocal(), "");
   NetConnection* server = dynamic_cast<NetConnection*>(Sim::findObject("LocalClientConnection"));
   ASSERT_NE(server, nullptr);
   // connectLocal creates the server end from the client's own class, which is what makes this
   // cast valid.
   mServer = static_cast<PipeConnection*>(server);
   EXPECT_EQ(NetConnection::getLocalClientConnection(), server);
   EXPECT_TRUE(client->isEstablished());
   EXPECT_TRUE(server->isEstablished());
   EXPECT_EQ(eval(std::string(client->getIdString()) + ".getAddress()"), "local");

   client->postNetEvent(new TestEvent(7));
   client->checkPacketSend(true);
   // No mPipe.deliver() is needed: the server has processed the event by the time checkPacketSend
   // returns.
   EXPECT_EQ(TestEvent::sReceived, (std::vector<U32>{7}));
   server->checkPacketSend(true); // the acknowledgement, also delivered at once
   EXPECT_FALSE(client->hasUnackedSentEvents());
   EXPECT_TRUE(client->errors.empty());
}

TEST_F(NetConnectionTest, FieldsSetFromScriptLeaveTheConnectionWhole)
{
   // Covers three kinds of field: window and route from the class itself, internalName from a
   // base, and note, which no class declares and which is kept on the object as a dynamic field.
   EXPECT_EQ(eval("(%c = new FieldedConnection(Fielded) { window = 12; route = \"east gate\";"
                  " internalName = \"wire\"; note = \"loose\"; }).connectLocal()"),
             "");
   // findObject returns the console base, which does not lie at the object's start, so the cast
   // has to adjust the pointer.
   FieldedConnection* client = dynamic_cast<FieldedConnection*>(Sim::findObject("Fielded"));
   ASSERT_NE(client, nullptr);
   mClient = client;
   FieldedConnection* server = dynamic_cast<FieldedConnection*>(Sim::findObject("LocalClientConnection"));
   ASSERT_NE(server, nullptr);
   mServer = server;

   EXPECT_EQ(client->mWindow, 12);
   EXPECT_STREQ(client->mRoute, "east gate");
   EXPECT_STREQ(client->getInternalName(), "wire");
   Con::evaluate("Fielded.window = Fielded.window + 1; Fielded.route = \"west\"; Fielded.note = \"tied\";", false,
                 nullptr);
   // Script reads back what script wrote: 12 + 1 = 13, the new route and note, and the
   // internalName left from creation.
   EXPECT_EQ(SimTest::run("echo(Fielded.window SPC Fielded.route SPC Fielded.internalName SPC Fielded.note);"),
             "13 west wire tied\n");
   EXPECT_EQ(server->mWindow, 0);

   // The connection still works: an event crosses and is acknowledged.
   EXPECT_TRUE(client->isEstablished());
   // A field written at the wrong distance could have landed in the protocol state, which this
   // exchange and its acknowledgement exercise.
   client->postNetEvent(new TestEvent(5));
   client->checkPacketSend(true);
   EXPECT_EQ(TestEvent::sReceived, (std::vector<U32>{5}));
   server->checkPacketSend(true);
   EXPECT_FALSE(client->hasUnackedSentEvents());
   EXPECT_TRUE(client->errors.empty());
}

TEST_F(NetConnectionTest, ResolvingGhostsOutsideTheTable)
{
   connect();
   const std::string client = mClient->getIdString();
   // An index past the end or below zero resolves to 0, the id of no object. An unknown object
   // passed to getGhostID gives -1 and a console line instead.
   EXPECT_EQ(eval(client + ".resolveGhostID(4096)"), "0");
   EXPECT_EQ(eval(client + ".resolveGhostID(-1)"), "0");
   EXPECT_EQ(eval(std::string(mServer->getIdString()) + ".resolveObjectFromGhostIndex(4096)"), "0");
   EXPECT_EQ(eval(client + ".getGhostID(noSuchObject)"), "-1");
   EXPECT_TRUE(logContains("NetConnection::serverToGhostID - could not find specified object"));
}

TEST_F(NetConnectionTest, SimulationParamsFromScript)
{
   connect();
   run(4);
   const std::string client = mClient->getIdString();
   Con::evaluate((client + ".setSimulatedNetParams(1, 0);").c_str(), false, nullptr);
   // Counted only after the loss is switched on, since the four ticks before it let the client
   // send normally. The ten ticks that follow must add nothing.
   const U32 before = mClient->packetsSent;
   run(10);
   EXPECT_EQ(mClient->packetsSent, before);
   EXPECT_EQ(eval(client + ".getPacketLoss()"), "0");
}
