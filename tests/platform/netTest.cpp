// Sockets: address texts, the UDP port and its datagram events, watched TCP sockets through
// their platform events with real loopback peers, queued sends and the journal of socket values.
#include "netTestFixture.h"
#include "platform/platformWindow.h"
#include "../lateResolver.h"
#include "core/fileStream.h"
#include <algorithm>

namespace
{
// Zeroing the whole address first leaves the type at 0, the value the parse table below expects
// for IP texts, and the node number all zero, so two addresses made here differ only in what the
// test changes.
NetAddress ip(U8 a, U8 b, U8 c, U8 d, U16 port)
{
   NetAddress address = {};
   address.netNum[0] = a;
   address.netNum[1] = b;
   address.netNum[2] = c;
   address.netNum[3] = d;
   address.port = port;
   return address;
}

// addressToString is given no length, so the buffer must hold the longest form. The IPX text
// checked below takes 27 characters.
std::string text(const NetAddress& address)
{
   char out[256];
   Net::addressToString(&address, out);
   return out;
}

/// A UDP socket on loopback that sends datagrams to the engine's port.
struct UdpPeer
{
   // The socket lives exactly as long as the peer, so a peer must stay in scope until its last
   // datagram is sent.
   int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
   ~UdpPeer() { ::close(fd); }
   int bindAny() { return bindLoopback(fd); }
   // Port and address go out in network byte order. The result of the send is not looked at, so a
   // datagram that never left shows up as a pumpUntil that gives up. An empty string sends a
   // datagram of zero bytes.
   void sendTo(int port, const std::string& bytes)
   {
      sockaddr_in to = {};
      to.sin_family = AF_INET;
      to.sin_port = htons(U16(port));
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
   }
};

// The event's size counts its header as well as the data, so the header size is taken off: "ping"
// comes as BaseSize + 4 and gives 4 characters. The length is passed on because the data has no
// closing zero to rely on.
std::string payload(const ConnectedReceiveEvent& event)
{
   return std::string(reinterpret_cast<const char*>(event.data), event.size - ConnectedReceiveEvent::BaseSize);
}
} // namespace

TEST(NetAddressTest, TextFormsParse)
{
   // Each row is a text with the type, network number and port it must give. Rows without a port
   // expect 28000, and the prefix and the word "broadcast" are accepted in either case.
   struct Case
   {
      const char* text;
      S32 type;
      U8 net[4];
      U16 port;
   } cases[] = {
      {"ip:10.0.0.1:28001", 0, {10, 0, 0, 1}, 28001},
      {"10.0.0.1", 0, {10, 0, 0, 1}, 28000},
      {"broadcast:5000", 0, {255, 255, 255, 255}, 5000},
      {"IP:Broadcast", 0, {255, 255, 255, 255}, 28000},
      {"IPX:broadcast", 1, {0, 0, 0, 0}, 28000},
      {"ipx:broadcast:99", 1, {0, 0, 0, 0}, 99},
      {"ipx:0A0B0C0D:010203040506:5", 1, {10, 11, 12, 13}, 5},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.text);
      NetAddress address;
      ASSERT_TRUE(Net::stringToAddress(c.text, &address));
      EXPECT_EQ(address.type, c.type);
      EXPECT_EQ(0, std::memcmp(address.netNum, c.net, 4));
      EXPECT_EQ(address.port, c.port);
   }
   // The table compares network numbers only, so node numbers are checked here. An IPX broadcast
   // has network number zero and every node byte 0xFF.
   NetAddress ipx;
   ASSERT_TRUE(Net::stringToAddress("IPX:broadcast", &ipx));
   for (U8 byte : ipx.nodeNum)
      EXPECT_EQ(byte, 0xFF);
   // The node number is read as six pairs of hex digits, so the last pair "06" lands in
   // nodeNum[5]. With no third part the port falls back to 28000.
   ASSERT_TRUE(Net::stringToAddress("ipx:0A0B0C0D:010203040506", &ipx));
   EXPECT_EQ(ipx.nodeNum[5], 6);
   EXPECT_EQ(ipx.port, 28000);

   // Three ways to fail: an IPX text without hex numbers, a host of 256 characters, and a
   // well-formed name that cannot be found, since the "invalid" top-level domain is reserved to
   // never exist.
   NetAddress refused;
   EXPECT_FALSE(Net::stringToAddress("ipx:nonsense", &refused));
   EXPECT_FALSE(Net::stringToAddress(("ip:" + std::string(256, 'a')).c_str(), &refused));
   EXPECT_FALSE(Net::stringToAddress("no-such-host.invalid:5", &refused));
}

TEST(NetAddressTest, TextFormsPrintAndCompare)
{
   // Four bytes of 255 are printed as the word and not as digits, and the port is printed even
   // when it is the default 28000.
   EXPECT_EQ(text(ip(255, 255, 255, 255, 28000)), "IP:Broadcast:28000");
   EXPECT_EQ(text(ip(192, 168, 1, 20, 28001)), "IP:192.168.1.20:28001");
   NetAddress ipx;
   // The last node byte is 0x0A, so the expected text shows that hex digits come out in capitals
   // and padded to two places.
   ASSERT_TRUE(Net::stringToAddress("ipx:0A0B0C0D:01020304050A:5", &ipx));
   EXPECT_EQ(text(ipx), "IPX:0A0B0C0D:01020304050A:5");

   NetAddress a = ip(10, 0, 0, 1, 5), b = ip(10, 0, 0, 1, 5);
   b.nodeNum[2] = 9;
   EXPECT_TRUE(Net::compareAddresses(&a, &b)) << "IP addresses ignore the node number";
   b.port = 6;
   EXPECT_FALSE(Net::compareAddresses(&a, &b));
   // The opposite of the IP case above: for IPX the node number counts, so changing its first byte
   // from 1 to 0 makes the addresses differ.
   NetAddress ipx2 = ipx;
   ipx2.nodeNum[0] = 0;
   EXPECT_FALSE(Net::compareAddresses(&ipx, &ipx2));
}

TEST_F(NetTest, UdpPortOpensReportsAndPostsDatagrams)
{
   // listenOnSomePort offers candidate ports to the callback until one is accepted. It gives back
   // the accepted port, with 0 standing for none.
   const int port = listenOnSomePort(Net::openPort);
   ASSERT_NE(port, 0);
   EXPECT_TRUE(logHas("Binding server port to default IP"));
   EXPECT_TRUE(logHas("UDP initialized on port " + std::to_string(port)));
   EXPECT_EQ(Net::getOwnPort(), port);

   UdpPeer peer;
   const int peerPort = peer.bindAny();
   peer.sendTo(port, "hello");
   // The empty datagram must not become an event. Three are sent and two events are awaited, and
   // packets[1] holding "again" shows that the middle one was the one passed over.
   peer.sendTo(port, "");
   peer.sendTo(port, "again");
   ASSERT_TRUE(pumpUntil([&] { return game->eventsOf<PacketReceiveEvent>(PacketReceiveEventType).size() == 2; }));
   const auto packets = game->eventsOf<PacketReceiveEvent>(PacketReceiveEventType);
   // The size is a header of 20 bytes plus the 5 bytes of "hello".
   EXPECT_EQ(packets[0].size, 20 + 5);
   EXPECT_EQ(std::string(reinterpret_cast<const char*>(packets[0].data), 5), "hello");
   EXPECT_EQ(text(packets[0].sourceAddress), "IP:127.0.0.1:" + std::to_string(peerPort));
   EXPECT_EQ(std::string(reinterpret_cast<const char*>(packets[1].data), 5), "again");
}

TEST_F(NetTest, OwnDatagramsAreNotPosted)
{
   const int port = listenOnSomePort(Net::openPort);
   ASSERT_NE(port, 0);
   const U8 bytes[] = {1, 2, 3};
   // The port sends to itself here, so the datagram's source is the engine's own address.
   EXPECT_EQ(Net::sendto(ip(127, 0, 0, 1, U16(port)), bytes, 3), Net::NoError);
   UdpPeer peer;
   peer.bindAny();
   // Something that does not arrive cannot be waited for, so a later datagram from another socket
   // marks the point by which the engine's own one would have been read. The extra pass() gives a
   // straggler one more chance to appear.
   peer.sendTo(port, "other");
   ASSERT_TRUE(pumpUntil([&] { return !game->eventsOf<PacketReceiveEvent>(PacketReceiveEventType).empty(); }));
   pass();
   const auto packets = game->eventsOf<PacketReceiveEvent>(PacketReceiveEventType);
   ASSERT_EQ(packets.size(), 1u);
   EXPECT_EQ(packets[0].size, 20 + 5);
}

// A host name is looked up off the main thread: while the name service has not answered, the
// text answers "pending" at once, every time; once it has, the address (and, from then on, the
// same name with any port at once). A name not found fails, and so does a host that cannot be
// a name, without asking the name service.
TEST_F(NetTest, HostNamesAreLookedUpWithoutWaiting)
{
   // From here until release() look-ups get no answer, which makes the pending state last as long
   // as the test needs it.
   LateResolver::install();
   NetAddress address;
   const auto start = std::chrono::steady_clock::now();
   for (int i = 0; i < 100; i++)
   {
      ASSERT_EQ(Net::lookUpAddress("ip:Game.Server.test:28100", &address), Net::LookupPending);
      pass();
   }
   // A hundred look-ups within a second leave no room for any of them to wait on the name service.
   EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
   EXPECT_EQ(Net::lookUpAddress("nowhere.invalid:1", &address), Net::LookupPending);
   // stringToAddress can only say yes or no, so a look-up still pending reads as a failure. The
   // name is in lower case here and must count as the one already asked for, or the count of calls
   // at the end would be 3.
   EXPECT_FALSE(Net::stringToAddress("game.server.test:28100", &address)) << "not found yet";
   // These must fail while the name service is still held back. An answer of "pending" would mean
   // that the text had been handed on as a name.
   EXPECT_EQ(Net::lookUpAddress("[::1]:28000", &address), Net::LookupFailed);
   EXPECT_EQ(Net::lookUpAddress(":28000", &address), Net::LookupFailed);
   // Digits and dots are an address (in a shorter form too) or nothing, never a name.
   EXPECT_EQ(Net::lookUpAddress("029..10:1", &address), Net::LookupFailed);
   // In the short form the last number fills all the remaining bytes, so "10.1" is 10.0.0.1.
   ASSERT_EQ(Net::lookUpAddress("10.1:7", &address), Net::LookupDone);
   EXPECT_EQ(text(address), "IP:10.0.0.1:7");

   LateResolver::release();
   // The result is fetched by asking again with the same text. No event reports it, so a caller
   // has to keep polling until the answer is no longer pending.
   ASSERT_TRUE(pumpUntil([&] { return Net::lookUpAddress("ip:Game.Server.test:28100", &address) != Net::LookupPending; }));
   EXPECT_EQ(text(address), "IP:127.0.0.1:28100");
   EXPECT_EQ(Net::lookUpAddress("game.server.test:9", &address), Net::LookupDone) << "found once, for every port";
   EXPECT_EQ(text(address), "IP:127.0.0.1:9");
   ASSERT_TRUE(pumpUntil([&] { return Net::lookUpAddress("nowhere.invalid:1", &address) != Net::LookupPending; }));
   EXPECT_EQ(Net::lookUpAddress("nowhere.invalid:1", &address), Net::LookupFailed);
   // Two names were asked for, game.server.test and nowhere.invalid. The repeats, the other
   // spelling, the other port and the malformed hosts add nothing to the count.
   EXPECT_EQ(LateResolver::calls(), 2) << "each name asked for once";
   // The held resolver has to go before the next step, which needs a real answer for localhost.
   LateResolver::uninstall();

   // The system's name service, for a name the machine itself knows.
   ASSERT_TRUE(LateResolver::waitFor("localhost:7"));
   ASSERT_EQ(Net::lookUpAddress("localhost:7", &address), Net::LookupDone);
   EXPECT_EQ(text(address), "IP:127.0.0.1:7");
}

// Asked for port 0, the port the system picked is the one reported; a number that is no UDP
// port is refused with a clear error, and the port that was open stays open.
// The main loop's wait for input ends when a datagram comes to the port or another thread
// wakes it, long before its time-out (which is generous: the machine may be busy), and else
// at the time-out, not before.
TEST_F(NetTest, TheWaitForInputEndsOnADatagramOrAWakeUp)
{
   const int port = listenOnSomePort(Net::openPort);
   ASSERT_NE(port, 0);
   using Clock = std::chrono::steady_clock;
   const auto waited = [](const Clock::time_point start) { return Clock::now() - start; };

   Clock::time_point start = Clock::now();
   UdpPeer peer;
   peer.bindAny();
   // The delay lets the main thread enter its wait first, so that the datagram ends a wait already
   // under way.
   std::thread sender([&peer, port] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      peer.sendTo(port, "wake");
   });
   // True means that something came in, false that the time ran out. The 30 second bound below is
   // half the time-out, so it tells an early return from an expired wait even on a slow machine.
   EXPECT_TRUE(Platform::waitForInput(60000));
   EXPECT_LT(waited(start), std::chrono::seconds(30));
   sender.join();
   // The datagram has to be read before the next wait. Left in the socket, it could end that wait
   // at once and the wake-up from the other thread would go untested.
   ASSERT_TRUE(pumpUntil([&] { return !game->eventsOf<PacketReceiveEvent>(PacketReceiveEventType).empty(); }));

   start = Clock::now();
   std::thread waker([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Platform::wakeMainLoop();
   });
   EXPECT_TRUE(Platform::waitForInput(60000));
   EXPECT_LT(waited(start), std::chrono::seconds(30));
   waker.join();

   // Nothing is left to end this wait, since the datagram has been read and the wake-up used. The
   // clock is read before the call, so the measured time cannot come out shorter than the wait
   // itself.
   start = Clock::now();
   EXPECT_FALSE(Platform::waitForInput(40));
   EXPECT_GE(waited(start), std::chrono::milliseconds(40));
}

TEST_F(NetTest, UdpPortReportsThePortBoundAndRefusesNonPorts)
{
   // Port 0 asks the system to choose, so the real number is known only after the bind. Both
   // getOwnPort and the log line must give that number and not the 0 asked for.
   ASSERT_TRUE(Net::openPort(0));
   const int picked = Net::getOwnPort();
   EXPECT_NE(picked, 0);
   EXPECT_TRUE(logHas("UDP initialized on port " + std::to_string(picked)));
   EXPECT_FALSE(logHas("UDP initialized on port 0"));
   // All three would turn into valid ports if cut to 16 bits: 70000 to 4464, 65536 to 0 and -1 to
   // 65535. The range must therefore be checked on the full number, before any narrowing.
   for (const S32 notAPort : {70000, 65536, -1})
   {
      EXPECT_FALSE(Net::openPort(notAPort));
      EXPECT_TRUE(logHas("Net::openPort - port " + std::to_string(notAPort) + " is not a UDP port (0-65535)"));
   }
   EXPECT_EQ(Net::getOwnPort(), picked);
   // 70000 - 65536 = 4464, the port that would show in the log if the number had been cut down.
   EXPECT_FALSE(logHas("port 4464"));
   UdpPeer peer;
   peer.bindAny();
   // The reported number alone could be left over from before, so a datagram shows that the socket
   // itself survived the refusals.
   peer.sendTo(picked, "still open");
   EXPECT_TRUE(pumpUntil([&] { return !game->eventsOf<PacketReceiveEvent>(PacketReceiveEventType).empty(); }));
}

TEST_F(NetTest, UdpPortInUseIsAFailure)
{
   // The peer keeps the port bound for the whole test, so the engine's bind to the same number has
   // to fail.
   UdpPeer holder;
   const int port = holder.bindAny();
   EXPECT_FALSE(Net::openPort(port));
   EXPECT_TRUE(logHas("Unable to initialize UDP - error 5"));
   EXPECT_FALSE(logHas("UDP initialized"));
   const U8 byte = 0;
   EXPECT_NE(Net::sendto(ip(127, 0, 0, 1, 9), &byte, 1), Net::NoError) << "no socket is open";
}

TEST_F(NetTest, BindAddressPreference)
{
   // The preference is set before the port is opened because it is the bind that uses it.
   Con::setVariable("Pref::Net::BindAddress", "127.0.0.1");
   EXPECT_TRUE(Net::isBindAddressUsable());
   ASSERT_NE(listenOnSomePort(Net::openPort), 0);
   EXPECT_TRUE(logHas("Binding server port to 127.0.0.1"));

   // An unusable preference does not stop the port from opening. The problem is logged and told by
   // isBindAddressUsable, while openPort still succeeds.
   Con::setVariable("Pref::Net::BindAddress", "not an address");
   EXPECT_FALSE(Net::isBindAddressUsable());
   ASSERT_NE(listenOnSomePort(Net::openPort), 0);
   EXPECT_TRUE(logHas("inet_addr() failed for not an address while binding!"));
}

TEST_F(NetTest, TcpConnectSendReceiveDisconnectInOrder)
{
   int port = 0;
   const NetSocket listener = openListener(port);
   ASSERT_NE(listener, InvalidSocket);
   const NetSocket client = Net::openConnectTo(("ip:127.0.0.1:" + std::to_string(port)).c_str());
   ASSERT_NE(client, InvalidSocket);

   // Both ends belong to this process, and nothing fixes which of the two events comes first, so
   // both are awaited before either is looked at.
   ASSERT_TRUE(pumpUntil([&] {
      return !game->eventsOf<ConnectedAcceptEvent>(ConnectedAcceptEventType).empty() &&
             !game->eventsOf<ConnectedNotifyEvent>(ConnectedNotifyEventType).empty();
   }));
   const ConnectedAcceptEvent accepted = game->eventsOf<ConnectedAcceptEvent>(ConnectedAcceptEventType)[0];
   EXPECT_EQ(accepted.portTag, U32(listener));
   // Only the start of the text is compared, because the system picks the port on the client's
   // side.
   EXPECT_EQ(text(accepted.address).rfind("IP:127.0.0.1:", 0), 0u);
   // The accept event is where the new connection's socket comes from: connectionTag is the
   // engine's end for this client, while portTag names the listener it came in on.
   const NetSocket server = NetSocket(accepted.connectionTag);
   const ConnectedNotifyEvent connected = game->eventsOf<ConnectedNotifyEvent>(ConnectedNotifyEventType)[0];
   EXPECT_EQ(connected.state, U32(Connected));
   EXPECT_EQ(connected.tag, U32(client));

   // Client to server, then server to client followed at once by the server's close.
   EXPECT_EQ(Net::sendtoSocket(client, reinterpret_cast<const U8*>("ping"), 4), Net::NoError);
   ASSERT_TRUE(pumpUntil([&] { return !game->eventsOf<ConnectedReceiveEvent>(ConnectedReceiveEventType).empty(); }));
   const ConnectedReceiveEvent ping = game->eventsOf<ConnectedReceiveEvent>(ConnectedReceiveEventType)[0];
   EXPECT_EQ(ping.tag, U32(server));
   EXPECT_EQ(payload(ping), "ping");

   // Clearing the events makes the count below exact: one event for "pong" and one for the close.
   game->events.clear();
   EXPECT_EQ(Net::sendtoSocket(server, reinterpret_cast<const U8*>("pong"), 4), Net::NoError);
   // Closing straight after the send must not cut off the data. The client has to get "pong" first
   // and the disconnect after it.
   Net::closeConnectTo(server);
   ASSERT_TRUE(pumpUntil([&] { return !game->eventsOf<ConnectedNotifyEvent>(ConnectedNotifyEventType).empty(); }));
   ASSERT_EQ(game->events.size(), 2u);
   const auto received = game->eventsOf<ConnectedReceiveEvent>(ConnectedReceiveEventType);
   ASSERT_EQ(received.size(), 1u);
   // Events are kept as raw bytes that start with a PlatformEvent, so the type can be read before
   // the full type is known. The two typed lists lose the order between kinds, hence this look at
   // the first stored event.
   EXPECT_EQ(reinterpret_cast<const PlatformEvent*>(game->events[0].data())->type, ConnectedReceiveEventType);
   EXPECT_EQ(received[0].tag, U32(client));
   EXPECT_EQ(payload(received[0]), "pong");
   const ConnectedNotifyEvent closed = game->eventsOf<ConnectedNotifyEvent>(ConnectedNotifyEventType)[0];
   EXPECT_EQ(closed.state, U32(Disconnected));
   EXPECT_EQ(closed.tag, U32(client));
   Net::closeConnectTo(client);
   Net::closeConnectTo(listener);
}

TEST_F(NetTest, PeerDataBeforeCloseArrivesBeforeDisconnect)
{
   int port = 0;
   const NetSocket listener = openListener(port);
   ASSERT_NE(listener, InvalidSocket);
   TestClient peer;
   ASSERT_TRUE(peer.connectTo(port));
   // With at most 1500 bytes of data in an event, 5003 bytes need at least four events, so the
   // close is already waiting while data is still being read.
   const std::string big(5000, 'x');
   peer.send(big + "end");
   peer.close();

   // Only the disconnect is awaited. Since it must come last, all the data has to be in the list
   // by then.
   ASSERT_TRUE(pumpUntil([&] { return !game->eventsOf<ConnectedNotifyEvent>(ConnectedNotifyEventType).empty(); }));
   std::string received;
   bool disconnectSeen = false;
   for (const auto& bytes : game->events)
   {
      const auto* event = reinterpret_cast<const PlatformEvent*>(bytes.data());
      if (event->type == ConnectedReceiveEventType)
      {
         EXPECT_FALSE(disconnectSeen) << "data after the disconnect";
         const auto* receive = reinterpret_cast<const ConnectedReceiveEvent*>(bytes.data());
         EXPECT_LE(receive->size, 8 + 1500);
         received += payload(*receive);
      }
      else if (event->type == ConnectedNotifyEventType)
      {
         EXPECT_EQ(reinterpret_cast<const ConnectedNotifyEvent*>(event)->state, U32(Disconnected));
         disconnectSeen = true;
      }
   }
   // TCP keeps the order of bytes but not the borders of sends, so the pieces are joined before
   // comparing and their number is left open.
   EXPECT_EQ(received, big + "end");
   Net::closeConnectTo(listener);
}

TEST_F(NetTest, PeerResetDoesNotEndTheProgram)
{
   NetSocket listener = InvalidSocket;
   TestClient peer;
   const NetSocket server = acceptPeer(peer, listener);
   ASSERT_NE(server, InvalidSocket);
   // A reset drops the connection without the orderly close of the other tests, yet it must be
   // reported as the same Disconnected state.
   peer.reset();
   ASSERT_TRUE(pumpUntil([&] { return !game->eventsOf<ConnectedNotifyEvent>(ConnectedNotifyEventType).empty(); }));
   EXPECT_EQ(game->eventsOf<ConnectedNotifyEvent>(ConnectedNotifyEventType)[0].state, U32(Disconnected));
   // Writing to the dead connection fails with an error instead of a signal.
   const U8 bytes[64] = {};
   Net::Error error = Net::NoError;
   // The first send after a reset may still be accepted, so up to four are tried, stopping at the
   // first error.
   for (int i = 0; i < 4 && error == Net::NoError; i++)
      error = Net::sendtoSocket(server, bytes, sizeof(bytes));
   EXPECT_EQ(error, Net::UnknownError);
   Net::closeConnectTo(server);
   Net::closeConnectTo(listener);
}

TEST_F(NetTest, HostNameConnectResolvesOffTheMainThread)
{
   int port = 0;
   const NetSocket listener = openListener(port);
   ASSERT_NE(listener, InvalidSocket);
   // The socket is handed out before the name is known. Its progress comes as notices, DNSResolved
   // and then Connected, where a numeric address gives only the second.
   const NetSocket client = Net::openConnectTo(("localhost:" + std::to_string(port)).c_str());
   ASSERT_NE(client, InvalidSocket);
   ASSERT_TRUE(pumpUntil([&] { return game->eventsOf<ConnectedNotifyEvent>(ConnectedNotifyEventType).size() == 2; }));
   const auto notices = game->eventsOf<ConnectedNotifyEvent>(ConnectedNotifyEventType);
   EXPECT_EQ(notices[0].state, U32(DNSResolved));
   EXPECT_EQ(notices[1].state, U32(Connected));
   EXPECT_EQ(notices[1].tag, U32(client));

   // An unknown name also gets a valid socket at first. The failure comes later as the third
   // notice, so callers must not take a valid handle for a found host.
   const NetSocket failed = Net::openConnectTo("no-such-host.invalid:5");
   ASSERT_NE(failed, InvalidSocket);
   ASSERT_TRUE(pumpUntil([&] { return game->eventsOf<ConnectedNotifyEvent>(ConnectedNotifyEventType).size() == 3; }));
   EXPECT_EQ(game->eventsOf<ConnectedNotifyEvent>(ConnectedNotifyEventType)[2].state, U32(DNSFailed));

   // A look-up cancelled by closing its socket posts nothing.
   const NetSocket cancelled = Net::openConnectTo("localhost:9");
   Net::closeConnectTo(cancelled);
   // A missing notice cannot be awaited, so a fixed number of passes gives a late answer time to
   // turn up. The count must stay at 3.
   for (int i = 0; i < 50; i++)
      pass();
   EXPECT_EQ(game->eventsOf<ConnectedNotifyEvent>(ConnectedNotifyEventType).size(), 3u);

   // Addresses that no TCP connection can go to are refused at once, with no socket and no later
   // notice.
   EXPECT_EQ(Net::openConnectTo("ipx:broadcast"), InvalidSocket);
   EXPECT_EQ(Net::openConnectTo("ip:broadcast:5"), InvalidSocket);
   Net::closeConnectTo(failed);
   Net::closeConnectTo(client);
   Net::closeConnectTo(listener);
}

TEST_F(NetTest, RefusedConnectIsReported)
{
   // A bound socket that does not listen refuses connections.
   const int closed = ::socket(AF_INET, SOCK_STREAM, 0);
   const int port = bindLoopback(closed);
   ASSERT_NE(port, 0);
   const NetSocket client = Net::openConnectTo(("127.0.0.1:" + std::to_string(port)).c_str());
   // The refusal is not told by the return value: the caller gets a valid socket and then a
   // ConnectFailed notice, and closes the socket itself.
   ASSERT_NE(client, InvalidSocket);
   ASSERT_TRUE(pumpUntil([&] { return !game->eventsOf<ConnectedNotifyEvent>(ConnectedNotifyEventType).empty(); }));
   EXPECT_EQ(game->eventsOf<ConnectedNotifyEvent>(ConnectedNotifyEventType)[0].state, U32(ConnectFailed));
   Net::closeConnectTo(client);
   ::close(closed);
}

TEST_F(NetTest, ListenOnAPortInUseFails)
{
   int port = 0;
   const NetSocket first = openListener(port);
   ASSERT_NE(first, InvalidSocket);
   EXPECT_EQ(Net::openListenPort(U16(port)), InvalidSocket);
   Net::closeConnectTo(first);
}

TEST_F(NetTest, LargeSendIsQueuedNotLost)
{
   NetSocket listener = InvalidSocket;
   TestClient peer;
   const NetSocket server = acceptPeer(peer, listener);
   ASSERT_NE(server, InvalidSocket);

   // More than the loopback buffers hold while the peer is not reading.
   std::vector<U8> data(3 << 20);
   // Seven times the index alone would repeat every 256 bytes, and every chunk would look alike.
   // Adding i / 251 shifts the pattern from chunk to chunk, so a lost, doubled or swapped chunk
   // fails the comparison.
   for (size_t i = 0; i < data.size(); i++)
      data[i] = U8(i * 7 + i / 251);
   // 3 MiB divides into exactly 12 chunks of 256 KiB, so the last send ends at the end of the
   // data.
   const U32 chunk = 256 << 10;
   // Every send must report success although the peer has read nothing yet. What the system does
   // not take at once has to be kept and sent later, in order.
   for (size_t at = 0; at < data.size(); at += chunk)
      ASSERT_EQ(Net::send(server, data.data() + at, S32(chunk)), Net::NoError);

   std::string received;
   // The peer is read inside the condition, which makes room in the buffers again, so reading and
   // the engine's sending of the queue take turns.
   ASSERT_TRUE(pumpUntil([&] {
      received += peer.take();
      return received.size() >= data.size();
   }));
   ASSERT_EQ(received.size(), data.size());
   EXPECT_EQ(0, std::memcmp(received.data(), data.data(), data.size()));
   Net::closeConnectTo(server);
   Net::closeConnectTo(listener);
}

TEST_F(NetTest, SocketValuesReplayFromTheJournal)
{
   FileStream journal;
   ASSERT_TRUE(journal.open("net.journal", FileStream::Write));
   game->journalStream = &journal;
   game->journalMode = GameInterface::JournalRecord;
   // Every try of a port goes to the journal, the taken ones as -1.
   int tries = 0;
   NetSocket listener = InvalidSocket;
   const int port = listenOnSomePort([&](int candidate) {
      tries++;
      listener = Net::openListenPort(U16(candidate));
      return listener != InvalidSocket;
   });
   ASSERT_NE(port, 0);
   const NetSocket client = Net::openConnectTo(("127.0.0.1:" + std::to_string(port)).c_str());
   // The connection may not be ready yet, so the result can differ from run to run. It is kept as
   // it is and compared with the replayed one.
   const Net::Error sent = Net::sendtoSocket(client, reinterpret_cast<const U8*>("x"), 1);
   // Recording ends before the sockets are closed, so the journal holds only the opens, the
   // connect and the send, and nothing is written to a closed stream.
   journal.close();
   game->journalMode = GameInterface::JournalOff;
   Net::closeConnectTo(client);
   Net::closeConnectTo(listener);

   ASSERT_TRUE(journal.open("net.journal", FileStream::Read));
   game->journalMode = GameInterface::JournalPlay;
   // Replay gives values back in the order they were recorded, so the calls must follow the same
   // order. With tries = 3, two opens give InvalidSocket and the next gives the listener.
   for (int taken = 1; taken < tries; taken++)
      EXPECT_EQ(Net::openListenPort(U16(port)), InvalidSocket);
   EXPECT_EQ(Net::openListenPort(U16(port)), listener);
   // The target differs from the recorded one and still gives the recorded socket, so the value
   // comes from the journal. That socket was closed above and serves here only as a number.
   EXPECT_EQ(Net::openConnectTo("127.0.0.1:1"), client);
   EXPECT_EQ(Net::sendtoSocket(client, reinterpret_cast<const U8*>("x"), 1), sent);
   EXPECT_EQ(Net::openConnectTo("127.0.0.1:1"), InvalidSocket) << "an exhausted journal gives -1";
   // The stream is local to this test, so the game must let go of it before it is destroyed.
   game->journalStream = nullptr;
   game->journalMode = GameInterface::JournalOff;
}
