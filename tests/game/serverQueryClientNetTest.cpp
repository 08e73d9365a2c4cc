// The client side of the server query in process, over the real UDP port, against masters and
// game servers played by loopback sockets of the test: malformed answers are refused whole, the
// filters and version checks take servers out, pings and queries time out, the query moves
// from master to master, and the progress it reports. Sim time and the virtual clock move
// together one millisecond at a time, so every time-out is exact and no test waits on the wall.
#include "../console/simTestFixture.h"
#include "../platform/loopbackPort.h"
#include "../printedLines.h"
#include "../lateResolver.h"
#include "core/bitStream.h"
#include "game/net/serverQuery.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformNet.h"
#include <functional>
#include <poll.h>
#include <string>
#include <vector>

namespace
{
typedef std::vector<U8> Datagram;

/// Routes the datagrams the port posts to the net interface, as the game does.
class QueryGame : public GameInterface
{
public:
   void processPacketReceiveEvent(const PacketReceiveEvent* event) override { GNet->processPacketReceiveEvent(event); }
};

/// An info packet written field by field: the header, then raw fields and texts.
class Packet
{
public:
   Packet(U8 type, U8 flags, U32 key) : mStream(mBuffer, sizeof(mBuffer))
   {
      mStream.write(type);
      mStream.write(flags);
      mStream.write(key);
   }
   Packet& u8(U32 v)
   {
      mStream.write(U8(v));
      return *this;
   }
   Packet& u16(U32 v)
   {
      mStream.write(U16(v));
      return *this;
   }
   Packet& u32(U32 v)
   {
      mStream.write(v);
      return *this;
   }
   /// A text in the coded form, as answers to requests with flags 0 carry them.
   Packet& text(const char* value)
   {
      mStream.writeString(value);
      return *this;
   }
   Packet& longText(const std::string& value)
   {
      u16(U32(value.size()));
      mStream.write(U32(value.size()), value.data());
      return *this;
   }
   Datagram bytes() const { return Datagram(mBuffer, mBuffer + mStream.getPosition()); }

private:
   U8 mBuffer[1500] = {};
   BitStream mStream;
};

/// What a request carried: type, flags and key, and its bytes.
struct Request
{
   U8 type = 0;
   U8 flags = 0;
   U32 key = 0;
   Datagram bytes;
};

/// A game server's answers to a ping: its version texts and numbers.
struct PingAnswer
{
   const char* version = "VER1";
   U32 protocol = 12;
   U32 minimum = 12;
   U32 build = 1520;
   const char* name = "Test server";
};

/// A game server's answer to an info request.
struct InfoAnswer
{
   const char* gameType = "Velmar Arena";
   const char* missionType = "Capture";
   const char* missionName = "Frozen Lake.mis";
   U8 status = 1; // dedicated
   U8 players = 3;
   U8 maxPlayers = 16;
   U8 bots = 1;
   U16 cpu = 2000;
   const char* info = "Friendly games";
   const char* state = "Round 2";
};

Datagram pingAnswer(const Request& request, const PingAnswer& a)
{
   return Packet(DemoNetInterface::GamePingResponse, request.flags, request.key)
      .text(a.version)
      .u32(a.protocol)
      .u32(a.minimum)
      .u32(a.build)
      .text(a.name)
      .bytes();
}

Datagram infoAnswer(const Request& request, const InfoAnswer& a)
{
   return Packet(DemoNetInterface::GameInfoResponse, request.flags, request.key)
      .text(a.gameType)
      .text(a.missionType)
      .text(a.missionName)
      .u8(a.status)
      .u8(a.players)
      .u8(a.maxPlayers)
      .u8(a.bots)
      .u16(a.cpu)
      .text(a.info)
      .longText(a.state)
      .bytes();
}

/// A UDP socket on loopback playing a master or a game server: each request it receives goes
/// to its handler, whose answers (none for an empty list) go back to the sender.
class Peer
{
public:
   Peer()
   {
      mSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
      mPort = U16(bindLoopback(mSocket));
   }
   ~Peer() { ::close(mSocket); }
   Peer(const Peer&) = delete;
   Peer& operator=(const Peer&) = delete;

   U16 port() const { return mPort; }
   std::string address() const { return "IP:127.0.0.1:" + std::to_string(mPort); }

   std::function<std::vector<Datagram>(const Request&)> handler;
   std::vector<Request> requests;

   /// Takes and answers what has arrived.
   void serve()
   {
      U8 buffer[1500];
      sockaddr_in from = {};
      socklen_t size = sizeof(from);
      ssize_t n;
      while ((n = ::recvfrom(mSocket, buffer, sizeof(buffer), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &size)) >
             0)
      {
         Request request;
         request.bytes.assign(buffer, buffer + n);
         if (n >= 6)
         {
            request.type = buffer[0];
            request.flags = buffer[1];
            request.key = U32(buffer[2]) | U32(buffer[3]) << 8 | U32(buffer[4]) << 16 | U32(buffer[5]) << 24;
         }
         requests.push_back(request);
         if (handler)
            for (const Datagram& answer : handler(request))
               ::sendto(mSocket, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
         size = sizeof(from);
      }
   }

   size_t count(U8 type) const
   {
      size_t n = 0;
      for (const Request& r : requests)
         n += r.type == type;
      return n;
   }

private:
   int mSocket = -1;
   U16 mPort = 0;
};

/// The handler of a game server that answers pings and info requests as given; a null answer
/// is no answer.
std::function<std::vector<Datagram>(const Request&)> gameServer(const PingAnswer* ping, const InfoAnswer* info)
{
   return [ping, info](const Request& r) -> std::vector<Datagram> {
      if (r.type == DemoNetInterface::GamePingRequest && ping)
         return {pingAnswer(r, *ping)};
      if (r.type == DemoNetInterface::GameInfoRequest && info)
         return {infoAnswer(r, *info)};
      return {};
   };
}

/// The handler of a master that answers every list request with one packet naming the ports;
/// the claimed count, when given, replaces the true one.
std::function<std::vector<Datagram>(const Request&)> master(std::vector<U16> ports, S32 claimedCount = -1)
{
   return [ports, claimedCount](const Request& r) -> std::vector<Datagram> {
      if (r.type != DemoNetInterface::MasterServerListRequest)
         return {};
      Packet list(DemoNetInterface::MasterServerListResponse, r.flags, r.key);
      list.u8(0).u8(1).u16(claimedCount >= 0 ? U32(claimedCount) : U32(ports.size()));
      for (U16 port : ports)
         list.u8(127).u8(0).u8(0).u8(1).u16(port);
      return {list.bytes()};
   };
}
} // namespace

class ServerQueryClientNetTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      PrintedLines::start();
      Con::setVariable("Pref::Net::BindAddress", "");
      mSavedInterface = GNet;
      installDemoNetInterface();
      GNet->setAllowsConnections(true);
      game = new QueryGame;
      ASSERT_TRUE(Net::openPort(0));
      // Every status report, as "status|message|progress".
      Con::evaluate("function onServerQueryStatus(%s, %m, %p) { $statusLog = $statusLog @ %s @ \"|\" @ %m @ \"|\" @ %p "
                    "@ \"\\n\"; }",
                    false, nullptr);
      Con::setVariable("statusLog", "");
   }

   void TearDown() override
   {
      Con::evaluate("cancelServerQuery();", false, nullptr);
      for (U32 i = 0; i < 10; i++)
         Con::setVariable(("Pref::Master" + std::to_string(i)).c_str(), "");
      Net::closePort();
      delete game;
      GNet = mSavedInterface;
      PrintedLines::stop();
      SimTest::TearDown();
   }

   /// Moves both clocks on one millisecond at a time for ms, the peers answering as they go.
   void step(U32 ms)
   {
      for (U32 i = 0; i < ms; i++)
      {
         Platform::advanceTime(1);
         Sim::advanceTime(1);
         for (Peer* peer : peers)
            peer->serve();
         Net::process();
         game->processEvents();
      }
   }

   /// Steps until the query reports "done" or ms have passed; whether it did.
   bool runToDone(U32 ms)
   {
      for (U32 i = 0; i < ms; i++)
      {
         step(1);
         if (statusLog().find("\ndone|") != std::string::npos || statusLog().rfind("done|", 0) == 0)
            return true;
      }
      return false;
   }

   static std::string statusLog() { return Con::getVariable("statusLog"); }

   /// Starts a master query with the filters given as script arguments after the query flags.
   static void queryMaster(const std::string& filters = "\"any\", \"any\", 0, 255, 255, 0xFFFFFFFF, 0, 0, 0")
   {
      Con::evaluate(("queryMasterServer(0, " + filters + ");").c_str(), false, nullptr);
   }

   /// The server list as "address name status" lines.
   static std::vector<std::string> serverList()
   {
      std::vector<std::string> list;
      for (S32 i = 0; Con::evaluate(("return setServerInfo(" + std::to_string(i) + ");").c_str(), false, nullptr)[0] == '1';
           i++)
         list.push_back(std::string(Con::getVariable("ServerInfo::Address")) + " " + Con::getVariable("ServerInfo::Name") +
                        " " + Con::getVariable("ServerInfo::Status"));
      return list;
   }

   QueryGame* game = nullptr;
   NetInterface* mSavedInterface = nullptr;
   std::vector<Peer*> peers;
};

// A list packet whose count passes the bytes it carries is refused whole: nothing of it is
// pinged, and the master, still unanswered as far as the query knows, is asked again.
TEST_F(ServerQueryClientNetTest, AListThatClaimsMoreServersThanItCarriesIsRefused)
{
   Peer masterPeer, server;
   peers = {&masterPeer, &server};
   const PingAnswer ping;
   const InfoAnswer info;
   server.handler = gameServer(&ping, &info);
   const auto honest = master({server.port()});
   const auto lying = master({server.port()}, 65535);
   masterPeer.handler = [&](const Request& r) { return masterPeer.requests.size() == 1 ? lying(r) : honest(r); };
   Con::setVariable("Pref::Master0", ("1:" + masterPeer.address()).c_str());

   queryMaster();
   step(100);
   EXPECT_TRUE(PrintedLines::errorMentions("claims 65535 servers but carries 6 bytes for them; refused"));
   EXPECT_FALSE(PrintedLines::printedPrefix("Received server list packet"));
   EXPECT_EQ(server.requests.size(), 0u) << "nothing of the refused list is pinged";

   ASSERT_TRUE(runToDone(10000)) << statusLog();
   EXPECT_EQ(masterPeer.count(DemoNetInterface::MasterServerListRequest), 2u);
   EXPECT_EQ(serverList(), std::vector<std::string>{server.address() + " Test server 1073741825"});
}

// An info answer cut short is refused: the query is sent again rather than left waiting, so
// the server ends failed (its query timed out), not "querying" for ever.
TEST_F(ServerQueryClientNetTest, ACutInfoAnswerLeavesNoServerQuerying)
{
   Peer masterPeer, server;
   peers = {&masterPeer, &server};
   masterPeer.handler = master({server.port()});
   const PingAnswer ping;
   const InfoAnswer info;
   server.handler = [&](const Request& r) -> std::vector<Datagram> {
      if (r.type == DemoNetInterface::GamePingRequest)
         return {pingAnswer(r, ping)};
      Datagram cut = infoAnswer(r, info);
      cut.resize(cut.size() - 4);
      return {cut};
   };
   Con::setVariable("Pref::Master0", ("1:" + masterPeer.address()).c_str());

   queryMaster();
   ASSERT_TRUE(runToDone(10000)) << statusLog();
   EXPECT_TRUE(PrintedLines::errorMentions("the info answer of " + server.address() + " is cut short; refused"));
   EXPECT_EQ(server.count(DemoNetInterface::GameInfoRequest), 4u);
   EXPECT_TRUE(PrintedLines::printed("Query to server " + server.address() + " timed out."));
   // 0x80000000: failed, and nothing else.
   EXPECT_EQ(serverList(), std::vector<std::string>{server.address() + " Test server -2147483648"});
}

namespace
{
/// One filter of a master query and an answer that it takes the server out for.
struct FilterCase
{
   const char* name;
   const char* filters; ///< the script arguments after the query flags
   PingAnswer ping;
   InfoAnswer info;
   const char* message; ///< printed with the server's address in place of %s
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
   *os << c.name;
}

InfoAnswer withInfo(std::function<void(InfoAnswer&)> change)
{
   InfoAnswer info;
   change(info);
   return info;
}

PingAnswer withPing(std::function<void(PingAnswer&)> change)
{
   PingAnswer ping;
   change(ping);
   return ping;
}
} // namespace

class ServerQueryFilterNetTest : public ServerQueryClientNetTest, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(ServerQueryFilterNetTest, TakesTheServerOut)
{
   const FilterCase& c = GetParam();
   Peer masterPeer, server;
   peers = {&masterPeer, &server};
   masterPeer.handler = master({server.port()});
   server.handler = gameServer(&c.ping, &c.info);
   Con::setVariable("Pref::Master0", ("1:" + masterPeer.address()).c_str());

   queryMaster(c.filters);
   ASSERT_TRUE(runToDone(10000)) << statusLog();
   std::string message = c.message;
   message.replace(message.find("%s"), 2, server.address());
   EXPECT_TRUE(PrintedLines::printed(message)) << message;
   EXPECT_TRUE(serverList().empty());
   EXPECT_NE(statusLog().find("done|No servers found.|1"), std::string::npos) << statusLog();
}

INSTANTIATE_TEST_SUITE_P(
   Filters, ServerQueryFilterNetTest,
   ::testing::Values(
      FilterCase{"GameType", "\"Other Game\", \"any\", 0, 255, 255, 0xFFFFFFFF, 0, 0, 0", {}, {},
                 "Server %s filtered out by rules set. (Other Game:Velmar Arena)"},
      FilterCase{"MissionType", "\"velmar ARENA\", \"Hunt\", 0, 255, 255, 0xFFFFFFFF, 0, 0, 0", {}, {},
                 "Server %s filtered out by mission type. (Hunt:Capture)"},
      FilterCase{"DedicatedOnly", "\"any\", \"any\", 0, 255, 255, 0xFFFFFFFF, 0, 0, 1", {},
                 withInfo([](InfoAnswer& i) { i.status = 0; }), "Server %s filtered out by dedicated flag."},
      FilterCase{"NoPasswordOnly", "\"any\", \"any\", 0, 255, 255, 0xFFFFFFFF, 0, 0, 2", {},
                 withInfo([](InfoAnswer& i) { i.status = 3; }), "Server %s filtered out by no-password flag."},
      FilterCase{"TooFewPlayers", "\"any\", \"any\", 4, 255, 255, 0xFFFFFFFF, 0, 0, 0", {}, {},
                 "Server %s filtered out by player count."},
      FilterCase{"TooManyPlayers", "\"any\", \"any\", 0, 2, 255, 0xFFFFFFFF, 0, 0, 0", {}, {},
                 "Server %s filtered out by player count."},
      FilterCase{"TooManyBots", "\"any\", \"any\", 0, 255, 0, 0xFFFFFFFF, 0, 0, 0", {}, {},
                 "Server %s filtered out by maximum bot count."},
      FilterCase{"SlowCpu", "\"any\", \"any\", 0, 255, 255, 0xFFFFFFFF, 0, 2400, 0", {}, {},
                 "Server %s filtered out by minimum CPU speed."},
      FilterCase{"OtherBuild", "\"any\", \"any\", 0, 255, 255, 0xFFFFFFFF, 0, 0, 128",
                 withPing([](PingAnswer& p) { p.build = 1519; }), {}, "Server %s filtered out by version number."},
      // Incompatible answers are no filters: they fail a server whatever the query asked.
      FilterCase{"OtherVersionText", "\"any\", \"any\", 0, 255, 255, 0xFFFFFFFF, 0, 0, 0",
                 withPing([](PingAnswer& p) { p.version = "VER2"; }), {}, "Server %s is a different version."},
      FilterCase{"OldProtocol", "\"any\", \"any\", 0, 255, 255, 0xFFFFFFFF, 0, 0, 0",
                 withPing([](PingAnswer& p) { p.protocol = 11; }), {},
                 "Protocol for server %s does not meet minimum protocol."},
      FilterCase{"NewerMinimumProtocol", "\"any\", \"any\", 0, 255, 255, 0xFFFFFFFF, 0, 0, 0",
                 withPing([](PingAnswer& p) { p.minimum = 13; }), {},
                 "You do not meet the minimum protocol for server %s."}),
   [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// With no filter in the way, the same server is listed with what it answered.
TEST_F(ServerQueryClientNetTest, AServerThatPassesEveryFilterIsListed)
{
   Peer masterPeer, server;
   peers = {&masterPeer, &server};
   masterPeer.handler = master({server.port()});
   const PingAnswer ping;
   const InfoAnswer info;
   server.handler = gameServer(&ping, &info);
   Con::setVariable("Pref::Master0", ("1:" + masterPeer.address()).c_str());
   queryMaster("\"velmar arena\", \"capture\", 3, 3, 1, 0xFFFFFFFF, 0, 2000, 129");
   ASSERT_TRUE(runToDone(10000)) << statusLog();
   EXPECT_EQ(serverList(), std::vector<std::string>{server.address() + " Test server 1073741825"});
   EXPECT_STREQ(Con::getVariable("ServerInfo::MissionName"), "Frozen Lake");
   EXPECT_STREQ(Con::getVariable("ServerInfo::State"), "Round 2");
}

// A server that never answers its pings is pinged four times 800 ms apart and given up; one
// that answers its pings but not its queries is queried four times and ends failed.
TEST_F(ServerQueryClientNetTest, PingsAndQueriesTimeOut)
{
   Peer masterPeer, silent, mute;
   peers = {&masterPeer, &silent, &mute};
   masterPeer.handler = master({silent.port(), mute.port()});
   const PingAnswer ping;
   mute.handler = gameServer(&ping, nullptr);
   Con::setVariable("Pref::Master0", ("1:" + masterPeer.address()).c_str());

   queryMaster();
   ASSERT_TRUE(runToDone(10000)) << statusLog();
   EXPECT_EQ(silent.count(DemoNetInterface::GamePingRequest), 4u);
   for (int left = 3; left >= 0; left--)
      EXPECT_TRUE(PrintedLines::printed("Pinging Server " + silent.address() + " (" + std::to_string(left) + ")..."));
   EXPECT_TRUE(PrintedLines::printed("Ping to server " + silent.address() + " timed out."));
   EXPECT_EQ(mute.count(DemoNetInterface::GameInfoRequest), 4u);
   EXPECT_TRUE(PrintedLines::printed("Querying Server " + mute.address() + " (0)..."));
   EXPECT_TRUE(PrintedLines::printed("Query to server " + mute.address() + " timed out."));
   EXPECT_EQ(serverList(), std::vector<std::string>{mute.address() + " Test server -2147483648"});
   EXPECT_NE(statusLog().find("done|One server found.|1"), std::string::npos) << statusLog();
}

// Two masters that never answer: three requests to the first, 2 s apart, then the other one,
// then the query ends.
TEST_F(ServerQueryClientNetTest, SilentMastersAreSwitchedUntilNoneIsLeft)
{
   Peer first, second;
   peers = {&first, &second};
   Con::setVariable("Pref::Master0", ("1:" + first.address()).c_str());
   Con::setVariable("Pref::Master1", ("1:" + second.address()).c_str());
   Con::setIntVariable("$pref::Net::RegionMask", 1);

   queryMaster();
   ASSERT_TRUE(runToDone(14000)) << statusLog();
   EXPECT_EQ(first.count(DemoNetInterface::MasterServerListRequest), 3u);
   EXPECT_EQ(second.count(DemoNetInterface::MasterServerListRequest), 3u);
   const std::vector<std::string> lines = PrintedLines::texts();
   const auto at = [&](const std::string& text) {
      return size_t(std::find(lines.begin(), lines.end(), text) - lines.begin());
   };
   // Whichever master the query began with, the other follows it.
   const bool firstFirst = at("Found master server " + first.address() + " in same region.") < lines.size();
   const Peer& a = firstFirst ? first : second;
   const Peer& b = firstFirst ? second : first;
   EXPECT_LT(at("Requesting the server list from master server " + a.address() + " (0 tries left)..."),
             at("Server list request to " + a.address() + " timed out."));
   EXPECT_LT(at("Server list request to " + a.address() + " timed out."),
             at("Found master server " + b.address() + " in same region."));
   EXPECT_LT(at("Found master server " + b.address() + " in same region."),
             at("Server list request to " + b.address() + " timed out."));
   EXPECT_TRUE(PrintedLines::errorMentions("There are no more master servers to try!"));
   EXPECT_NE(statusLog().find("update|Switching master servers...|0"), std::string::npos) << statusLog();
   EXPECT_NE(statusLog().find("done|No master servers found.|0"), std::string::npos) << statusLog();
}

// The progress reports of two servers that answer in turn: the pings, then the queries, each
// with its count left and its share of the way.
TEST_F(ServerQueryClientNetTest, PingAndQueryProgressIsReported)
{
   Peer masterPeer, one, two;
   peers = {&masterPeer, &one, &two};
   masterPeer.handler = master({one.port(), two.port()});
   const PingAnswer ping;
   const InfoAnswer info;
   one.handler = gameServer(&ping, &info);
   two.handler = gameServer(&ping, &info);
   Con::setVariable("Pref::Master0", ("1:" + masterPeer.address()).c_str());

   queryMaster();
   ASSERT_TRUE(runToDone(10000)) << statusLog();
   EXPECT_EQ(statusLog(), "start|Querying master server|0\n"
                          "ping|Pinging servers: 1 left...|0.25\n"
                          "query|Querying servers: 2 left...|0.5\n"
                          "query|Querying servers: 1 left...|0.75\n"
                          "query|Querying servers: 0 left...|1\n"
                          "done|2 servers found.|1\n");
}

// The favorites a LAN query adds: each valid entry is pinged on its own address and listed
// under its own name (cut to 24 characters) as a favorite, answered or not; entries without a
// tab or without a name are skipped. The query's broadcast leaves the machine's interfaces,
// so this runs only inside a private network namespace (tools/privateNet.sh).
TEST_F(ServerQueryClientNetTest, FavoritesArePingedAndListedUnderTheirNames)
{
   if (!std::getenv("VELMAR_LAN_TESTS"))
      GTEST_SKIP() << "set VELMAR_LAN_TESTS=1 inside a private network namespace to run the LAN query";
   Peer home, skipped, silent;
   peers = {&home, &skipped, &silent};
   const PingAnswer ping;
   const InfoAnswer info;
   home.handler = gameServer(&ping, &info);
   skipped.handler = gameServer(&ping, &info);
   Con::setIntVariable("$pref::Client::ServerFavoriteCount", 4);
   Con::setVariable("Pref::Client::ServerFavorite0", ("Home base with a longer name than fits\t" + home.address()).c_str());
   Con::setVariable("Pref::Client::ServerFavorite1", ("no tab " + skipped.address()).c_str());
   Con::setVariable("Pref::Client::ServerFavorite2", ("\t" + skipped.address()).c_str());
   Con::setVariable("Pref::Client::ServerFavorite3", ("Work\t" + silent.address()).c_str());

   Con::evaluate("queryLanServers(28999, 0, \"\", \"\", 0, 255, 255, 0, 0, 0, 0);", false, nullptr);
   ASSERT_TRUE(runToDone(10000)) << statusLog();
   EXPECT_EQ(skipped.requests.size(), 0u);
   EXPECT_EQ(silent.count(DemoNetInterface::GamePingRequest), 4u);
   EXPECT_EQ(serverList(), (std::vector<std::string>{home.address() + " Home base with a longer  1073741825",
                                                     silent.address() + " Work -2147483648"}));
   Con::evaluate("setServerInfo(0);", false, nullptr);
   EXPECT_TRUE(Con::getBoolVariable("ServerInfo::Favorite"));
   Con::setIntVariable("$pref::Client::ServerFavoriteCount", 0);
}

// Masters and servers given by host name: the query, the refresh and the heartbeat return at
// once and frames go on while the name service is slow; each request goes out once the names
// are found.
TEST_F(ServerQueryClientNetTest, HostNamesNeverHoldUpAFrame)
{
   LateResolver::install();
   Peer first, second, server;
   peers = {&first, &second, &server};
   const PingAnswer ping;
   server.handler = gameServer(&ping, nullptr);
   Con::setVariable("Pref::Master0", ("1:master.test:" + std::to_string(first.port())).c_str());
   Con::setVariable("Pref::Master1", ("1:other.test:" + std::to_string(second.port())).c_str());

   Con::evaluate("startHeartbeat();", false, nullptr);
   queryMaster();
   Con::evaluate(("querySingleServer(\"server.test:" + std::to_string(server.port()) + "\");").c_str(), false, nullptr);
   step(3000);
   EXPECT_TRUE(first.requests.empty() && second.requests.empty() && server.requests.empty());
   EXPECT_FALSE(PrintedLines::printedPrefix("Sending heartbeat"));
   EXPECT_FALSE(PrintedLines::errorMentions("Bad master server address")) << "nothing is reported while names are out";

   LateResolver::release();
   for (const char* name : {"master.test", "other.test", "server.test"})
      ASSERT_TRUE(LateResolver::waitFor(name)) << name;
   step(50);
   EXPECT_EQ(first.count(DemoNetInterface::GameHeartbeat), 1u);
   EXPECT_EQ(second.count(DemoNetInterface::GameHeartbeat), 1u);
   EXPECT_TRUE(PrintedLines::printed("Sending heartbeat to master server [" + first.address() + "]"));
   EXPECT_TRUE(PrintedLines::printed("Sending heartbeat to master server [" + second.address() + "]"));
   EXPECT_EQ(first.count(DemoNetInterface::MasterServerListRequest) + second.count(DemoNetInterface::MasterServerListRequest),
             1u);
   EXPECT_EQ(server.count(DemoNetInterface::GamePingRequest), 1u);
   Con::evaluate("stopHeartbeat();", false, nullptr);
   LateResolver::uninstall();
}
