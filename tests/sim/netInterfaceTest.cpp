// The connect handshake over the real UDP port: the engine's port (opened on port 0) on one
// side, a plain POSIX socket speaking the handshake by hand on the other. The virtual clock is
// moved to just below its wrap before each test, so every time-out crosses it.
#include "../console/simTestFixture.h"
#include "../platform/loopbackPort.h"
#include "../printedLines.h"
#include "../lateResolver.h"
#include "core/bitStream.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformNet.h"
#include "sim/netInterface.h"
#include "sim/testNetConnection.h"
#include <poll.h>
#include <string>
#include <vector>

namespace
{
typedef std::vector<U8> Datagram;
typedef std::vector<U32> Words;

/// Routes the datagrams the sockets post to the net interface, as the game does.
class NetGame : public GameInterface
{
public:
   void processPacketReceiveEvent(const PacketReceiveEvent* event) override { GNet->processPacketReceiveEvent(event); }
};

/// A handshake packet written field by field.
class PacketWriter
{
public:
   explicit PacketWriter(U8 type) : mStream(mBuffer, sizeof(mBuffer)) { mStream.write(type); }
   PacketWriter& u32(U32 value)
   {
      mStream.write(value);
      return *this;
   }
   PacketWriter& text(const char* value)
   {
      mStream.writeString(value);
      return *this;
   }
   BitStream& stream() { return mStream; }
   Datagram bytes() const { return Datagram(mBuffer, mBuffer + mStream.getPosition()); }

private:
   U8 mBuffer[1500] = {};
   BitStream mStream;
};

struct Reply
{
   U8 type = 0;
   U32 sequence = 0;
   U32 digest[4] = {};
   char text[256] = {};
};

Reply parse(Datagram datagram)
{
   Reply reply;
   BitStream stream(datagram.data(), S32(datagram.size()));
   stream.read(&reply.type);
   stream.read(&reply.sequence);
   if (reply.type == NetInterface::ConnectChallengeResponse || reply.type == NetInterface::ConnectRequest)
      for (U32& word : reply.digest)
         stream.read(&word);
   if (reply.type == NetInterface::ConnectRequest || reply.type == NetInterface::ConnectReject ||
       reply.type == NetInterface::Disconnect)
      stream.readString(reply.text);
   return reply;
}

/// A connection that peers may create and that waits, as a game's does until its script takes
/// the client into the game.
class WaitingConnection : public NetConnection
{
   typedef NetConnection Parent;

public:
   DECLARE_CONOBJECT(WaitingConnection);
   bool canRemoteCreate() override { return true; }
};

int countEstablished()
{
   int count = 0;
   for (NetConnection* walk = NetConnection::getConnectionList(); walk; walk = walk->getNext())
      count++;
   return count;
}
} // namespace

IMPLEMENT_CONOBJECT(WaitingConnection);

class NetInterfaceTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      PrintedLines::start();
      Con::setVariable("Pref::Net::BindAddress", "");
      game = new NetGame;
      ASSERT_TRUE(Net::openPort(0));
      enginePort = Net::getOwnPort();
      peer = ::socket(AF_INET, SOCK_DGRAM, 0);
      peerPort = bindLoopback(peer);
      peerAddress = loopback(U16(peerPort));
      Platform::advanceTime(U32(0xFFFFF000u - Platform::getVirtualMilliseconds()));
      GNet->setAllowsConnections(true);
      // The handshake's peer speaks for a test connection, which this server takes.
      TestNetConnection::setAcceptedFromPeers(true);
   }

   void TearDown() override
   {
      for (NetConnection* walk = NetConnection::getConnectionList(); walk; walk = NetConnection::getConnectionList())
         walk->deleteObject();
      GNet->setAllowsConnections(true);
      TestNetConnection::setAcceptedFromPeers(false);
      Con::setVariable("Pref::Server::Password", "");
      ::close(peer);
      Net::closePort();
      delete game;
      PrintedLines::stop();
      SimTest::TearDown();
   }

   static NetAddress loopback(U16 port)
   {
      NetAddress address = {};
      address.netNum[0] = 127;
      address.netNum[3] = 1;
      address.port = port;
      return address;
   }

   void send(const Datagram& datagram)
   {
      sockaddr_in to = {};
      to.sin_family = AF_INET;
      to.sin_port = htons(enginePort);
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::sendto(peer, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
   }

   /// Lets the engine take what arrived, then collects what it answered.
   std::vector<Datagram> exchange()
   {
      std::vector<Datagram> got;
      for (int round = 0; round < 20; round++)
      {
         Net::process();
         game->processEvents();
         pollfd p = {peer, POLLIN, 0};
         while (::poll(&p, 1, round == 0 ? 20 : 2) > 0)
         {
            U8 buffer[1500];
            const ssize_t n = ::recv(peer, buffer, sizeof(buffer), 0);
            if (n <= 0)
               break;
            got.emplace_back(buffer, buffer + n);
         }
      }
      return got;
   }

   /// The connect request a client with a TestNetConnection would send.
   Datagram connectRequest(U32 sequence, const U32 digest[4], const char* className = "TestNetConnection")
   {
      PacketWriter packet(NetInterface::ConnectRequest);
      packet.u32(sequence);
      for (U32 i = 0; i < 4; i++)
         packet.u32(digest[i]);
      packet.text(className);
      TestNetConnection model;
      model.writeConnectRequest(&packet.stream());
      return packet.bytes();
   }

   /// Runs the server side of the handshake for the peer; the accept's sequence.
   NetConnection* connectPeer(U32 sequence)
   {
      U32 digest[4];
      GNet->computeNetMD5(&peerAddress, sequence, digest);
      send(connectRequest(sequence, digest));
      exchange();
      return NetConnection::lookup(&peerAddress);
   }

   NetGame* game = nullptr;
   int peer = -1;
   int peerPort = 0;
   U16 enginePort = 0;
   NetAddress peerAddress = {};
};

TEST_F(NetInterfaceTest, ServerAnswersChallengeAndAcceptsOnce)
{
   send(PacketWriter(NetInterface::ConnectChallengeRequest).u32(77).bytes());
   std::vector<Datagram> replies = exchange();
   ASSERT_EQ(replies.size(), 1u);
   const Reply challenge = parse(replies[0]);
   EXPECT_EQ(challenge.type, NetInterface::ConnectChallengeResponse);
   EXPECT_EQ(challenge.sequence, 77u);
   U32 expected[4];
   GNet->computeNetMD5(&peerAddress, 77, expected);
   EXPECT_EQ(Words(challenge.digest, challenge.digest + 4), Words(expected, expected + 4));
   EXPECT_TRUE(PrintedLines::printed("Got Connect challenge Request from IP:127.0.0.1:" + std::to_string(peerPort)));

   send(connectRequest(77, challenge.digest));
   replies = exchange();
   ASSERT_EQ(replies.size(), 1u);
   EXPECT_EQ(parse(replies[0]).type, NetInterface::ConnectAccept);
   EXPECT_EQ(parse(replies[0]).sequence, 77u);
   EXPECT_TRUE(PrintedLines::printed("Got Connect Request"));
   NetConnection* connection = NetConnection::lookup(&peerAddress);
   ASSERT_NE(connection, nullptr);
   EXPECT_STREQ(connection->getClassName(), "TestNetConnection");
   EXPECT_TRUE(connection->isEstablished());
   EXPECT_TRUE(connection->isNetworkConnection());
   EXPECT_FALSE(connection->isConnectionToServer());
   EXPECT_EQ(connection->getConnectSequence(), 77u);

   // The accept was lost: the same request gets it again and makes no second connection.
   send(connectRequest(77, challenge.digest));
   replies = exchange();
   ASSERT_EQ(replies.size(), 1u);
   EXPECT_EQ(parse(replies[0]).type, NetInterface::ConnectAccept);
   EXPECT_EQ(NetConnection::lookup(&peerAddress), connection);
   EXPECT_EQ(countEstablished(), 1);

   // A newer attempt from the same address replaces the connection; an older one is ignored.
   const SimObjectId firstId = connection->getId();
   EXPECT_EQ(connectPeer(76), connection);
   NetConnection* newer = connectPeer(78);
   ASSERT_NE(newer, nullptr);
   EXPECT_EQ(Sim::findObject(firstId), nullptr);
   EXPECT_EQ(newer->getHandshakeSequence(), 78u);
   EXPECT_EQ(countEstablished(), 1);
}

// Connect requests that must make no connection and get no accept.
struct RefusedCase
{
   const char* name;
   const char* className;
   bool digestForAnotherPort;
   bool flipDigest;
   size_t cutTo; ///< 0 keeps the whole request
   const char* error; ///< the console error expected, or null
};

class NetInterfaceRefusedTest : public NetInterfaceTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(NetInterfaceRefusedTest, NoConnectionAndNoAccept)
{
   const RefusedCase& c = GetParam();
   NetAddress digestAddress = peerAddress;
   if (c.digestForAnotherPort)
      digestAddress.port = U16(peerAddress.port + 1);
   U32 digest[4];
   GNet->computeNetMD5(&digestAddress, 5, digest);
   if (c.flipDigest)
      digest[2] ^= 0x100;
   Datagram request = connectRequest(5, digest, c.className);
   if (c.cutTo)
      request.resize(c.cutTo);
   send(request);
   for (const Datagram& reply : exchange())
      EXPECT_NE(parse(reply).type, NetInterface::ConnectAccept);
   EXPECT_EQ(NetConnection::lookup(&peerAddress), nullptr);
   EXPECT_EQ(countEstablished(), 0);
   if (c.error)
   {
      EXPECT_TRUE(PrintedLines::errorMentions(c.error));
   }
}

INSTANTIATE_TEST_SUITE_P(
   Handshake, NetInterfaceRefusedTest,
   ::testing::Values(
      RefusedCase{"DigestOfAnotherPort", "TestNetConnection", true, false, 0, nullptr},
      RefusedCase{"WrongDigest", "TestNetConnection", false, true, 0, nullptr},
      RefusedCase{"BaseConnectionNotRemotelyCreatable", "NetConnection", false, false, 0, "'NetConnection'"},
      RefusedCase{"NotAConnectionClass", "SimObject", false, false, 0, "'SimObject'"},
      RefusedCase{"UnknownClass", "NoSuchClass", false, false, 0, "'NoSuchClass'"},
      RefusedCase{"CutInTheDigest", "TestNetConnection", false, false, 12, nullptr},
      RefusedCase{"CutInTheRequestData", "TestNetConnection", false, false, 30, nullptr}),
   [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The test connection checks nothing of its peer (no game string, version, password or script),
// so a server that has not opted in refuses a request naming it, password or not.
class NetInterfaceTestClassTest : public NetInterfaceTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(NetInterfaceTestClassTest, RefusedUnlessTheServerOptedIn)
{
   TestNetConnection::setAcceptedFromPeers(false);
   Con::setVariable("Pref::Server::Password", GetParam());
   U32 digest[4];
   GNet->computeNetMD5(&peerAddress, 21, digest);
   send(connectRequest(21, digest));
   for (const Datagram& reply : exchange())
      EXPECT_NE(parse(reply).type, NetInterface::ConnectAccept);
   EXPECT_EQ(NetConnection::lookup(&peerAddress), nullptr);
   EXPECT_EQ(countEstablished(), 0);
   EXPECT_TRUE(PrintedLines::errorMentions("refused connection class 'TestNetConnection'"));
   EXPECT_EQ(Con::getBoolVariable("Pref::Net::AcceptTestConnections"), false) << "off unless set";

   // Opting in lets the same request through.
   Con::setBoolVariable("Pref::Net::AcceptTestConnections", true);
   send(connectRequest(21, digest));
   exchange();
   EXPECT_NE(NetConnection::lookup(&peerAddress), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Handshake, NetInterfaceTestClassTest, ::testing::Values("", "swordfish"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                            return std::string(info.param[0] ? "WithAJoinPassword" : "WithoutAJoinPassword");
                         });

TEST_F(NetInterfaceTest, RefusedConnectRequestDataIsRejectedWithTheReason)
{
   U32 digest[4];
   GNet->computeNetMD5(&peerAddress, 9, digest);
   PacketWriter packet(NetInterface::ConnectRequest);
   packet.u32(9);
   for (U32 word : digest)
      packet.u32(word);
   packet.text("TestNetConnection").u32(0xBAD).u32(0xBAD);
   send(packet.bytes());
   // The reject, then the disconnect that the refused connection's removal sends.
   const std::vector<Datagram> replies = exchange();
   ASSERT_GE(replies.size(), 1u);
   EXPECT_EQ(parse(replies[0]).type, NetInterface::ConnectReject);
   EXPECT_STREQ(parse(replies[0]).text, "CHR_INVALID");
   for (size_t i = 1; i < replies.size(); i++)
      EXPECT_EQ(parse(replies[i]).type, NetInterface::Disconnect);
   EXPECT_EQ(countEstablished(), 0);
}

// Connect requests from several ports of one machine, each from a socket of its own, for a
// class that waits for the server's script: past a limit they are refused, with the reason.
TEST_F(NetInterfaceTest, ConnectionsWaitingForTheScriptAreLimited)
{
   struct Peer
   {
      int socket = -1;
      NetAddress address = {};
   };
   std::vector<Peer> peers(5);
   for (Peer& p : peers)
   {
      p.socket = ::socket(AF_INET, SOCK_DGRAM, 0);
      p.address = loopback(U16(bindLoopback(p.socket)));
   }
   // Sends the request of peer i and returns the type of its answer (0 for none).
   const auto request = [&](size_t i) {
      U32 digest[4];
      GNet->computeNetMD5(&peers[i].address, 7, digest);
      const Datagram packet = connectRequest(7, digest, "WaitingConnection");
      sockaddr_in to = {};
      to.sin_family = AF_INET;
      to.sin_port = htons(enginePort);
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::sendto(peers[i].socket, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
      Reply reply;
      for (int round = 0; round < 20 && !reply.type; round++)
      {
         Net::process();
         game->processEvents();
         pollfd p = {peers[i].socket, POLLIN, 0};
         U8 buffer[1500];
         if (::poll(&p, 1, round == 0 ? 20 : 2) > 0)
         {
            const ssize_t n = ::recv(peers[i].socket, buffer, sizeof(buffer), 0);
            if (n > 0)
               reply = parse(Datagram(buffer, buffer + n));
         }
      }
      return reply;
   };

   // Two from one address.
   Con::setIntVariable("$Pref::Net::MaxPendingConnectionsPerAddress", 2);
   EXPECT_EQ(request(0).type, NetInterface::ConnectAccept);
   EXPECT_EQ(request(1).type, NetInterface::ConnectAccept);
   const Reply refused = request(2);
   EXPECT_EQ(refused.type, NetInterface::ConnectReject);
   EXPECT_STREQ(refused.text, "CR_SERVER_BUSY");
   EXPECT_EQ(NetConnection::lookup(&peers[2].address), nullptr);
   EXPECT_TRUE(PrintedLines::printed("Refused the connection of IP:127.0.0.1:" + std::to_string(peers[2].address.port) +
                                     ": CR_SERVER_BUSY"));

   // One the script took into the game no longer counts.
   NetConnection::lookup(&peers[0].address)->markAccepted();
   EXPECT_EQ(request(2).type, NetInterface::ConnectAccept);

   // The limit on all of them: two wait now, and one more is one too many.
   Con::setIntVariable("$Pref::Net::MaxPendingConnectionsPerAddress", 100);
   Con::setIntVariable("$Pref::Net::MaxPendingConnections", 2);
   EXPECT_EQ(request(3).type, NetInterface::ConnectReject);
   Con::setIntVariable("$Pref::Net::MaxPendingConnections", 3);
   EXPECT_EQ(request(3).type, NetInterface::ConnectAccept);
   EXPECT_EQ(countEstablished(), 4);

   Con::setIntVariable("$Pref::Net::MaxPendingConnections", NetInterface::DefaultMaxPendingConnections);
   Con::setIntVariable("$Pref::Net::MaxPendingConnectionsPerAddress",
                       NetInterface::DefaultMaxPendingConnectionsPerAddress);
   for (const Peer& p : peers)
      ::close(p.socket);
}

TEST_F(NetInterfaceTest, NoAnswersWhileConnectionsAreNotAllowed)
{
   Con::evaluate("allowConnections(false);", false, nullptr);
   send(PacketWriter(NetInterface::ConnectChallengeRequest).u32(3).bytes());
   U32 digest[4];
   GNet->computeNetMD5(&peerAddress, 3, digest);
   send(connectRequest(3, digest));
   EXPECT_TRUE(exchange().empty());
   EXPECT_EQ(countEstablished(), 0);
}

TEST_F(NetInterfaceTest, ChallengeAnswersToOneAddressAreLimited)
{
   for (U32 i = 0; i < 30; i++)
      send(PacketWriter(NetInterface::ConnectChallengeRequest).u32(i).bytes());
   const size_t answered = exchange().size();
   EXPECT_GE(answered, 1u);
   EXPECT_LE(answered, 10u);
   // A second later the address is answered again.
   Platform::advanceTime(1000);
   send(PacketWriter(NetInterface::ConnectChallengeRequest).u32(99).bytes());
   EXPECT_EQ(exchange().size(), 1u);
}

TEST_F(NetInterfaceTest, StrayDatagramsAreIgnored)
{
   // A connection packet from an address without a connection, types without a handler and
   // cut handshake packets.
   for (const Datagram& d : {Datagram{0x03, 0x00, 0x00, 0x00}, Datagram{24}, Datagram{200, 1, 2},
                             Datagram{NetInterface::ConnectChallengeRequest, 1},
                             Datagram{NetInterface::ConnectAccept}, Datagram{NetInterface::Disconnect, 0, 0}})
      send(d);
   EXPECT_TRUE(exchange().empty());
   EXPECT_EQ(countEstablished(), 0);
}

TEST_F(NetInterfaceTest, DisconnectWithTheHandshakeSequenceEndsTheConnection)
{
   NetConnection* connection = connectPeer(40);
   ASSERT_NE(connection, nullptr);
   const S32 id = S32(connection->getId());

   send(PacketWriter(NetInterface::Disconnect).u32(39).text("stale").bytes());
   exchange();
   EXPECT_NE(Sim::findObject(id), nullptr);

   send(PacketWriter(NetInterface::Disconnect).u32(40).text("bye").bytes());
   const std::vector<Datagram> answer = exchange();
   EXPECT_EQ(Sim::findObject(id), nullptr);
   EXPECT_TRUE(PrintedLines::printed("Client " + std::to_string(id) + " disconnected."));
   // Its removal tells the peer, with the reason it was given.
   EXPECT_TRUE(PrintedLines::printed("Issuing Disconnect packet."));
   ASSERT_EQ(answer.size(), 1u);
   EXPECT_EQ(parse(answer[0]).type, NetInterface::Disconnect);
   EXPECT_STREQ(parse(answer[0]).text, "bye");
}

TEST_F(NetInterfaceTest, ClientHandshakeEstablishesTheConnection)
{
   Con::evaluate("function TestNetConnection::onConnectionAccepted(%this) { echo(\"accepted\" SPC %this); }", false,
                 nullptr);
   TestNetConnection* connection = new TestNetConnection;
   ASSERT_TRUE(connection->registerObject());
   Con::evaluate(("$c = " + std::to_string(connection->getId()) + "; $c.connect(\"127.0.0.1:" +
                  std::to_string(peerPort) + "\");")
                    .c_str(),
                 false, nullptr);
   EXPECT_TRUE(connection->isConnectionToServer());

   std::vector<Datagram> sent = exchange();
   ASSERT_EQ(sent.size(), 1u);
   const Reply request = parse(sent[0]);
   EXPECT_EQ(request.type, NetInterface::ConnectChallengeRequest);
   EXPECT_EQ(request.sequence, connection->getHandshakeSequence());
   const size_t adding = PrintedLines::indexOf("Adding a pending connection");
   EXPECT_NE(adding, std::string::npos);
   EXPECT_NE(PrintedLines::indexOf("Sending Connect challenge Request", adding), std::string::npos);

   // An answer for another attempt is ignored; the right one moves the handshake on.
   send(PacketWriter(NetInterface::ConnectChallengeResponse).u32(request.sequence + 1).u32(1).u32(2).u32(3).u32(4).bytes());
   EXPECT_TRUE(exchange().empty());
   send(PacketWriter(NetInterface::ConnectChallengeResponse).u32(request.sequence).u32(11).u32(12).u32(13).u32(14).bytes());
   sent = exchange();
   ASSERT_EQ(sent.size(), 1u);
   const Reply connect = parse(sent[0]);
   EXPECT_EQ(connect.type, NetInterface::ConnectRequest);
   const size_t response = PrintedLines::indexOf("Got Connect challenge Response");
   EXPECT_NE(response, std::string::npos);
   EXPECT_NE(PrintedLines::indexOf("Sending Connect Request", response), std::string::npos);
   EXPECT_EQ(connect.sequence, request.sequence);
   EXPECT_EQ(Words(connect.digest, connect.digest + 4), (Words{11, 12, 13, 14}));
   EXPECT_STREQ(connect.text, "TestNetConnection");

   send(PacketWriter(NetInterface::ConnectAccept).u32(request.sequence).bytes());
   exchange();
   EXPECT_TRUE(connection->isEstablished());
   EXPECT_EQ(NetConnection::lookup(&peerAddress), connection);
   EXPECT_EQ(connection->getConnectSequence(), request.sequence);
   EXPECT_TRUE(PrintedLines::printed("Connection established " + std::to_string(connection->getId())));
   EXPECT_NE(sOut.find("accepted " + std::to_string(connection->getId())), std::string::npos);

   // A second connect on an established connection is refused.
   Con::evaluate("$c.connect(\"127.0.0.1:1\");", false, nullptr);
   EXPECT_TRUE(PrintedLines::errorMentions("already connected"));
   EXPECT_TRUE(exchange().empty());
}

// A connect to a host name returns at once and frames go on while the name service is slow;
// the handshake starts once the name is found. A name not found, or a text that is no address,
// ends the attempt through the connection's rejected callback, with the reason.
TEST_F(NetInterfaceTest, ConnectingToAHostNameNeverHoldsUpAFrame)
{
   LateResolver::install();
   Con::evaluate("function TestNetConnection::onConnectRequestRejected(%this, %r) { echo(\"rejected\" SPC %r); }",
                 false, nullptr);
   TestNetConnection* connection = new TestNetConnection;
   ASSERT_TRUE(connection->registerObject());
   TestNetConnection* lost = new TestNetConnection;
   ASSERT_TRUE(lost->registerObject());
   TestNetConnection* malformed = new TestNetConnection;
   ASSERT_TRUE(malformed->registerObject());
   Con::evaluate(("$c = " + std::to_string(connection->getId()) + "; $c.connect(\"peer.test:" + std::to_string(peerPort) +
                  "\"); " + std::to_string(lost->getId()) + ".connect(\"peer.invalid:1\"); " +
                  std::to_string(malformed->getId()) + ".connect(\"[::1]:28000\");")
                    .c_str(),
                 false, nullptr);
   EXPECT_TRUE(PrintedLines::errorMentions("NetConnection::connect: invalid address - [::1]:28000"));
   EXPECT_NE(sOut.find("rejected Invalid address"), std::string::npos) << sOut;
   for (int frame = 0; frame < 8; frame++)
   {
      Platform::advanceTime(400);
      GNet->checkTimeouts();
      EXPECT_TRUE(exchange().empty()) << "nothing goes out before the name is found";
   }
   EXPECT_FALSE(connection->isConnectionToServer());
   Con::evaluate("$c.connect(\"peer.test:1\");", false, nullptr);
   EXPECT_TRUE(PrintedLines::errorMentions("already connected or connecting"));

   LateResolver::release();
   ASSERT_TRUE(LateResolver::waitFor("peer.test"));
   ASSERT_TRUE(LateResolver::waitFor("peer.invalid"));
   GNet->checkTimeouts();
   const std::vector<Datagram> sent = exchange();
   ASSERT_EQ(sent.size(), 1u);
   EXPECT_EQ(parse(sent[0]).type, NetInterface::ConnectChallengeRequest);
   EXPECT_TRUE(connection->isConnectionToServer());
   EXPECT_EQ(NetConnection::lookup(&peerAddress), nullptr) << "not established yet";
   EXPECT_TRUE(Net::compareAddresses(connection->getNetAddress(), &peerAddress));
   EXPECT_TRUE(PrintedLines::errorMentions("invalid address - peer.invalid:1"));
   LateResolver::uninstall();
}

TEST_F(NetInterfaceTest, RejectEndsThePendingConnection)
{
   Con::evaluate("function TestNetConnection::onConnectRequestRejected(%this, %r) { echo(\"rejected\" SPC %r); }",
                 false, nullptr);
   TestNetConnection* connection = new TestNetConnection;
   ASSERT_TRUE(connection->registerObject());
   const SimObjectId id = connection->getId();
   NetAddress address = peerAddress;
   connection->setNetAddress(&address);
   GNet->startConnection(connection);
   const Reply request = parse(exchange().at(0));
   send(PacketWriter(NetInterface::ConnectReject).u32(request.sequence).text("CHR_GAME").bytes());
   exchange();
   EXPECT_EQ(Sim::findObject(id), nullptr);
   EXPECT_NE(sOut.find("rejected CHR_GAME"), std::string::npos);
}

TEST_F(NetInterfaceTest, UnansweredAttemptTimesOutAfterFiveChallenges)
{
   Con::evaluate("function TestNetConnection::onConnectRequestTimedOut(%this) { echo(\"gave up\"); }", false,
                 nullptr);
   TestNetConnection* connection = new TestNetConnection;
   ASSERT_TRUE(connection->registerObject());
   const SimObjectId id = connection->getId();
   connection->setNetAddress(&peerAddress);
   GNet->startConnection(connection);

   size_t challenges = exchange().size();
   // checkTimeouts acts every 1.5 s; over 13 passes the clock crosses its wrap.
   for (int pass = 0; pass < 13 && Sim::findObject(id); pass++)
   {
      Platform::advanceTime(1501);
      GNet->checkTimeouts();
      challenges += exchange().size();
   }
   EXPECT_EQ(challenges, 5u);
   EXPECT_EQ(Sim::findObject(id), nullptr);
   EXPECT_NE(sOut.find("gave up"), std::string::npos);
   EXPECT_LT(Platform::getVirtualMilliseconds(), 0x10000000u);
}

TEST_F(NetInterfaceTest, SilentPeerTimesOut)
{
   NetConnection* connection = connectPeer(50);
   ASSERT_NE(connection, nullptr);
   const S32 id = S32(connection->getId());
   size_t pings = 0;
   for (int pass = 0; pass < 60 && Sim::findObject(id); pass++)
   {
      Platform::advanceTime(1501);
      GNet->checkTimeouts();
      pings += exchange().size();
   }
   EXPECT_EQ(Sim::findObject(id), nullptr);
   EXPECT_TRUE(PrintedLines::printed("Client " + std::to_string(id) + " timed out."));
   // Fifteen pings, then the disconnect packet that its removal sends.
   EXPECT_EQ(pings, 16u);
}

namespace
{
/// A net interface whose secret words the test chooses.
class KnownSecret : public NetInterface
{
public:
   explicit KnownSecret(U32 seed)
   {
      for (U32 i = 0; i < RandomWordCount; i++)
         mRandomData[i] = seed * 2654435761u + i * 40503u;
      mRandomDataInitialized = true;
   }
   U32 word(U32 i) const { return mRandomData[i]; }
};

/// What md5Block.py prints for the sixteen words.
std::string pythonDigest(const std::vector<U32>& words)
{
   std::string command = "python3 " VELMAR_MD5_BLOCK;
   for (U32 word : words)
      command += " " + std::to_string(word);
   std::string out;
   if (FILE* pipe = popen(command.c_str(), "r"))
   {
      char buffer[256];
      while (fgets(buffer, sizeof(buffer), pipe))
         out += buffer;
      pclose(pipe);
   }
   return out;
}
} // namespace

// The challenge digest is one MD5 compression of the block: address type, the IPv4 address as a
// big-endian number, the port, the sequence, the 12 secret words; checked against a compression
// written apart from the engine's.
TEST_F(NetInterfaceTest, TheChallengeDigestIsTheCompressionOfItsBlock)
{
   KnownSecret secret(77);
   NetAddress address = loopback(28123);
   address.netNum[0] = 192;
   address.netNum[1] = 168;
   address.netNum[2] = 7;
   address.netNum[3] = 250;
   for (const U32 sequence : {0u, 0x89ABCDEFu})
   {
      U32 digest[4];
      secret.computeNetMD5(&address, sequence, digest);
      std::vector<U32> block = {0, (192u << 24) | (168u << 16) | (7u << 8) | 250u, 28123, sequence};
      for (U32 i = 0; i < NetInterface::RandomWordCount; i++)
         block.push_back(secret.word(i));
      EXPECT_EQ(pythonDigest(block), std::to_string(digest[0]) + " " + std::to_string(digest[1]) + " " +
                                        std::to_string(digest[2]) + " " + std::to_string(digest[3]) + "\n");
   }
}

// The challenge secret is fresh in every run, except that a recorded run's playback answers
// with the recorded secret, so replays stay exact.
TEST_F(NetInterfaceTest, SecretWordsAreFreshUnlessAJournalRuns)
{
   U32 first[4], second[4], recorded[4], replayed[4];
   NetInterface one, two;
   one.computeNetMD5(&peerAddress, 1, first);
   two.computeNetMD5(&peerAddress, 1, second);
   EXPECT_NE(Words(first, first + 4), Words(second, second + 4));

   const std::string journal = at("secret.journal");
   ASSERT_TRUE(game->startJournalRecording(journal.c_str()));
   NetInterface recording;
   recording.computeNetMD5(&peerAddress, 1, recorded);
   ASSERT_TRUE(game->startJournalPlayback(journal.c_str(), false));
   NetInterface playing;
   playing.computeNetMD5(&peerAddress, 1, replayed);
   game->journalMode = GameInterface::JournalOff;
   EXPECT_EQ(Words(recorded, recorded + 4), Words(replayed, replayed + 4));
}
