// The server query over the real UDP port: the program as a game server answers a Python UDP
// client byte for byte, stays silent to offline and stranger requests, and limits its answers
// per source address; two programs find each other by a LAN query.
#include "../commandOutput.h"
#include <cstdlib>
#include "programRun.h"
#include "core/bitStream.h"
#include "platform/platform.h"
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

std::string readLog(const std::string& dir)
{
   std::stringstream text;
   text << std::ifstream(dir + "/console.log").rdbuf();
   std::string out = text.str();
   out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
   return out;
}

/// Waits for a console.log line starting with prefix; the rest of the line, or "" after 20 s.
std::string waitForLine(const std::string& dir, const std::string& prefix)
{
   const auto end = Clock::now() + std::chrono::seconds(20);
   while (Clock::now() < end)
   {
      std::istringstream lines(readLog(dir));
      for (std::string line; std::getline(lines, line);)
         if (line.compare(0, prefix.size(), prefix) == 0)
            return line.substr(prefix.size());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
   }
   return "";
}

/// The program running script in its own directory, on a thread of the test.
class BackgroundProgram
{
public:
   explicit BackgroundProgram(const std::string& script)
   {
      char pattern[] = "/tmp/velmarQueryXXXXXX";
      mDir = mkdtemp(pattern);
      mThread = std::thread([this, script] { mRun = runProgram({{"QMV/main.cs", script}}, {}, "", mDir, "timeout 60"); });
   }
   ~BackgroundProgram()
   {
      finish();
      std::error_code ignored;
      std::filesystem::remove_all(mDir, ignored);
   }

   const ProgramRun& finish()
   {
      if (mThread.joinable())
         mThread.join();
      return mRun;
   }
   const std::string& dir() const { return mDir; }

private:
   std::string mDir;
   std::thread mThread;
   ProgramRun mRun;
};

std::map<std::string, std::string> answersOf(const std::string& output)
{
   std::map<std::string, std::string> answers;
   std::istringstream lines(output);
   for (std::string line; std::getline(lines, line);)
   {
      const size_t space = line.find(' ');
      if (space != std::string::npos)
         answers[line.substr(0, space)] = line.substr(space + 1);
   }
   return answers;
}

/// Builds expected packets: little-endian fields and the two text forms.
struct Bytes
{
   std::vector<U8> data;
   Bytes& u8(U32 v)
   {
      data.push_back(U8(v));
      return *this;
   }
   Bytes& u16(U32 v) { return u8(v).u8(v >> 8); }
   Bytes& u32(U32 v) { return u16(v).u16(v >> 16); }
   Bytes& cstr(const std::string& text)
   {
      u8(U32(text.size()));
      data.insert(data.end(), text.begin(), text.end());
      return *this;
   }
   Bytes& longCstr(const std::string& text)
   {
      u16(U32(text.size()));
      data.insert(data.end(), text.begin(), text.end());
      return *this;
   }
   std::string hex() const
   {
      static const char digits[] = "0123456789abcdef";
      std::string out;
      for (U8 b : data)
      {
         out += digits[b >> 4];
         out += digits[b & 15];
      }
      return out;
   }
};

const char* const ServerScript = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
allowConnections(true);
$Server::GameType = "Velmar Arena";
$Server::MissionType = "Capture";
$Server::MissionName = "Frozen Lake.mis";
$Pref::Server::MaxPlayers = 16;
$Server::PlayerCount = 3;
$Server::BotCount = 1;
$Server::Dedicated = 1;
$Pref::Server::Password = "";
$Pref::Server::Info = "Friendly games";
$Pref::Server::Name = "A server name longer than twenty-four";
function onServerInfoQuery() { return "Playing round" SPC 2; }
)";
} // namespace

TEST(ServerQueryNetTest, AnswersAPythonClientByteForByteAndLimitsAFlood)
{
   BackgroundProgram server(std::string(ServerScript) + "schedule(8000, 0, quit);\n");
   const std::string port = waitForLine(server.dir(), "PORT ");
   ASSERT_FALSE(port.empty()) << readLog(server.dir());

   const std::string output = runCommand("python3 " VELMAR_TEST_SOURCE "/serverQueryClient.py " + port);
   std::map<std::string, std::string> answers = answersOf(output);

   const std::string name24 = "A server name longer tha";
   EXPECT_EQ(answers["ping-plain"],
             Bytes().u8(16).u8(2).u32(0x00010002).cstr("VER1").u32(12).u32(12).u32(1520).cstr(name24).hex());

   // The coded form: the texts in the bit stream's string coding after the raw fields.
   U8 coded[64] = {};
   BitStream stream(coded, sizeof(coded));
   stream.write(U8(16));
   stream.write(U8(0));
   stream.write(U32(0x00010003));
   stream.writeString("VER1");
   stream.write(U32(12));
   stream.write(U32(12));
   stream.write(U32(1520));
   stream.writeString(name24.c_str());
   EXPECT_EQ(answers["ping-coded"], Bytes{std::vector<U8>(coded, coded + stream.getPosition())}.hex());

   // The CPU speed is the server machine's own: taken from the answer (bytes 50-51 of 66).
   Bytes info;
   info.u8(20).u8(2).u32(0x00010005).cstr("Velmar Arena").cstr("Capture").cstr("Frozen Lake.mis");
   info.u8(1).u8(3).u8(16).u8(1);
   const size_t cpuAt = info.data.size() * 2;
   const std::string got = answers["info-plain"];
   ASSERT_GE(got.size(), cpuAt + 4) << got;
   const std::string cpu = got.substr(cpuAt, 4);
   info.u16(0).cstr("Friendly games").longCstr("Playing round 2");
   std::string expected = info.hex();
   expected.replace(cpuAt, 4, cpu);
   EXPECT_EQ(got, expected);

   for (const char* silent : {"ping-offline", "info-offline", "master-info-from-a-stranger", "odd-type"})
      EXPECT_EQ(answers[silent], "none") << silent;
   EXPECT_EQ(answers["flood"], "40 10") << output;
   EXPECT_EQ(server.finish().status, 0);
}

// One program queries the local network: its broadcast ping reaches the other, which is then
// pinged and queried on its own address, and the server list holds it; refreshing that one
// server pings and queries it again and keeps the list.
TEST(ServerQueryNetTest, ALanQueryBetweenTwoProgramsFillsTheServerList)
{
   // A LAN query broadcasts on every interface of the machine, so it runs only where the
   // broadcast cannot leave it: a network namespace of the test's own, named by the caller.
   if (!std::getenv("VELMAR_LAN_TESTS"))
      GTEST_SKIP() << "set VELMAR_LAN_TESTS=1 inside a private network namespace to run the LAN query";
   BackgroundProgram server(std::string(ServerScript) + "schedule(10000, 0, quit);\n");
   const std::string port = waitForLine(server.dir(), "PORT ");
   ASSERT_FALSE(port.empty()) << readLog(server.dir());

   BackgroundProgram client(
      "setNetPort(0);\n"
      "function onServerQueryStatus(%status, %message, %progress) {\n"
      "   echo(\"STATUS\" SPC %status SPC %message);\n"
      "   if (%status !$= \"done\") return;\n"
      "   echo(\"COUNT\" SPC getServerCount());\n"
      "   if (setServerInfo(0))\n"
      "      echo(\"SERVER [\" @ $ServerInfo::Name @ \"] [\" @ $ServerInfo::GameType @ \"] [\" @ $ServerInfo::MissionName @ "
      "\"] [\" @ $ServerInfo::MissionType @ \"] \" @ $ServerInfo::PlayerCount @ \"/\" @ $ServerInfo::MaxPlayers SPC "
      "$ServerInfo::BotCount SPC $ServerInfo::Dedicated SPC $ServerInfo::Password SPC $ServerInfo::Version @ \" [\" @ "
      "$ServerInfo::Info @ \"] [\" @ $ServerInfo::State @ \"] \" @ $ServerInfo::Address);\n"
      "   if ($refreshed) { quit(); return; }\n"
      "   $refreshed = true;\n"
      "   querySingleServer($ServerInfo::Address);\n"
      "}\n"
      "queryLanServers(" +
      port + ", 0, \"\", \"\", 0, 255, 255, 0, 0, 0, 0);\n"
             "schedule(9000, 0, quit);\n");
   const ProgramRun& run = client.finish();
   EXPECT_EQ(run.status, 0);
   EXPECT_TRUE(containsInOrder(run.log, {"STATUS start Querying LAN servers", "LAN server ping: IP:Broadcast:" + port,
                                         "Pinging Server ", "Querying Server ", "STATUS done One server found."}))
      << run.log;
   EXPECT_TRUE(containsInOrder(run.log, {"COUNT 1\n", "SERVER [A server name longer tha] [Velmar Arena] [Frozen Lake] "
                                                      "[Capture] 3/16 1 1 0 1520 [Friendly games] [Playing round 2] IP:",
                                         "STATUS start Refreshing server...", "Pinging Server ", "Querying Server ",
                                         "STATUS done One server found.", "COUNT 1\n", "SERVER [A server name"}))
      << run.log;
   server.finish();
}

// A master server's info request (the client's address is configured as a master) gets the
// player GUIDs, 0 past the last given; a single-player server answers info but no pings; the
// master list skips bad entries; each startHeartbeat beats once at once.
TEST(ServerQueryNetTest, MasterInfoSinglePlayerAndHeartbeat)
{
   BackgroundProgram server(std::string(ServerScript) +
                            "$Server::ServerType = \"singlePLAYER\";\n"
                            "$Server::GuidList = \"11\\t22\";\n"
                            "$Pref::Server::RegionMask = 5;\n"
                            "$Pref::Master0 = \"2:IP:127.0.0.1:28002\";\n"
                            "$Pref::Master1 = \"0:IP:127.0.0.1:28003\";\n"
                            "$Pref::Master2 = \"nocolon\";\n"
                            "startHeartbeat();\nstartHeartbeat();\n"
                            "schedule(4000, 0, quit);\n");
   const std::string port = waitForLine(server.dir(), "PORT ");
   ASSERT_FALSE(port.empty()) << readLog(server.dir());
   const std::map<std::string, std::string> answers = answersOf(
      runCommand("python3 " VELMAR_TEST_SOURCE "/serverQueryClient.py " + port +
                 " master-info:10:2:0x00030001 ping:14:2:0x00030002 info:18:2:0x00030003"));

   // Bytes 32-35 (of 48) are the CPU speed of the server machine.
   Bytes info;
   info.u8(12).u8(2).u32(0x00030001).cstr("Velmar Arena").cstr("Capture").u8(16).u32(5).u32(1520).u8(1).u8(1);
   const size_t cpuAt = info.data.size() * 2;
   info.u32(0).u8(3).u32(11).u32(22).u32(0);
   std::string expected = info.hex();
   const std::string got = answers.count("master-info") ? answers.at("master-info") : "";
   ASSERT_EQ(got.size(), expected.size()) << got;
   expected.replace(cpuAt, 8, got.substr(cpuAt, 8));
   EXPECT_EQ(got, expected);
   EXPECT_EQ(answers.at("ping"), "none");
   EXPECT_NE(answers.at("info"), "none");

   const ProgramRun& run = server.finish();
   EXPECT_TRUE(containsInOrder(run.log, {"Bad master server address: 0:IP:127.0.0.1:28003",
                                         "Bad master server address: nocolon",
                                         "Sending heartbeat to master server [IP:127.0.0.1:28002]"}))
      << run.log;
   size_t beats = 0;
   for (size_t at = run.log.find("Sending heartbeat"); at != std::string::npos; at = run.log.find("Sending heartbeat", at + 1))
      beats++;
   EXPECT_EQ(beats, 2u);
   EXPECT_TRUE(containsInOrder(run.log, {"Received info request from a master server [IP:127.0.0.1:"})) << run.log;
}

namespace
{
size_t count(const std::string& text, const std::string& part)
{
   size_t n = 0;
   for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      n++;
   return n;
}

/// The fake master in front of the game server; its port, 0 when it did not start.
int startFakeMaster(const std::string& dir, const std::string& serverPort)
{
   std::system(("python3 " VELMAR_TEST_SOURCE "/fakeMasterServer.py --port-file " + dir + "/master.port --log " + dir +
                "/master.log --server-port " + serverPort + " --lifetime 20 --packets 3 &")
                  .c_str());
   const auto end = Clock::now() + std::chrono::seconds(10);
   while (Clock::now() < end)
   {
      std::ifstream file(dir + "/master.port");
      int port = 0;
      if (file >> port)
         return port;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
   }
   return 0;
}
} // namespace

// A master query: the first list request goes unanswered and is sent again 2 s later; the
// master's list claims 3 packets but only the first comes, so the other two are asked for
// again 4 times each and then given up; the server listed is pinged and queried, the forged
// list and game types of a stranger are ignored, the master's game types reach script, and the
// filters apply (game type matched without case, mission type "any", dedicated servers only).
TEST(ServerQueryNetTest, AMasterQueryRetriesTakesTheMastersListAndIgnoresAStrangers)
{
   BackgroundProgram server(std::string(ServerScript) + "schedule(15000, 0, quit);\n");
   const std::string port = waitForLine(server.dir(), "PORT ");
   ASSERT_FALSE(port.empty()) << readLog(server.dir());
   char pattern[] = "/tmp/velmarMasterXXXXXX";
   const std::string masterDir = mkdtemp(pattern);
   const std::shared_ptr<void> removeMasterDir = removedAtEnd(masterDir);
   const int masterPort = startFakeMaster(masterDir, port);
   ASSERT_GT(masterPort, 0);

   BackgroundProgram client(
      "setNetPort(0);\n"
      "$Pref::Master0 = \"1:IP:127.0.0.1:" +
      std::to_string(masterPort) +
      "\";\n"
      "function onServerQueryStatus(%status, %message, %progress) {\n"
      "   echo(\"STATUS\" SPC %status SPC %message);\n"
      "   if (%status !$= \"done\") return;\n"
      "   echo(\"COUNT\" SPC getServerCount());\n"
      "   for (%i = 0; setServerInfo(%i); %i++) echo(\"SERVER\" SPC $ServerInfo::Address SPC $ServerInfo::Name);\n"
      "   quit();\n"
      "}\n"
      "function onAddGameType(%type) { echo(\"GAMETYPE\" SPC %type); }\n"
      "function onAddMissionType(%type) { echo(\"MISSIONTYPE\" SPC %type); }\n"
      "queryMasterServer(0, \"velmar arena\", \"any\", 0, 100, 10, 0xFFFFFFFF, 0, 0, 1);\n"
      "schedule(13000, 0, quit);\n");
   const ProgramRun& run = client.finish();
   EXPECT_EQ(run.status, 0);
   EXPECT_EQ(count(run.log, "Rerequesting server list packet #3..."), 4u);
   EXPECT_TRUE(containsInOrder(
      run.log, {"STATUS start Querying master server", "Requesting the server list from master server IP:127.0.0.1:" +
                                                          std::to_string(masterPort) + " (2 tries left)...",
                "(1 tries left)...", "STATUS update Retrying the master server...",
                "Received server list packet 1 of 3 from the master server (1 servers).",
                "Rerequesting server list packet #2...", "Rerequesting server list packet #2...",
                "Rerequesting server list packet #2...", "Rerequesting server list packet #2...",
                "Server list packet #2 timed out.", "Pinging Server IP:127.0.0.1:" + port, "Querying Server IP:127.0.0.1:" + port,
                "STATUS done One server found.", "COUNT 1\n",
                "SERVER IP:127.0.0.1:" + port + " A server name longer tha"}))
      << run.log;
   EXPECT_TRUE(containsInOrder(run.log, {"Received game type list from the master server.", "GAMETYPE CTF\n",
                                         "GAMETYPE DM\n", "MISSIONTYPE Arena\n"}))
      << run.log;
   EXPECT_EQ(count(run.log, "Received game type list"), 1u);
   EXPECT_EQ(run.log.find("GAMETYPE Evil"), std::string::npos) << run.log;
   EXPECT_EQ(run.log.find("IP:127.0.0.1:1 "), std::string::npos) << run.log;
   EXPECT_EQ(run.log.find("IP:127.0.0.1:1."), std::string::npos) << run.log;

   // The request carried the filters: index 0xFF, game and mission type, players 0-100,
   // region mask, version 0, filter flags 1, bots 10, CPU 0, no buddies.
   std::stringstream masterLog;
   masterLog << std::ifstream(masterDir + "/master.log").rdbuf();
   const std::string request = masterLog.str().substr(0, masterLog.str().find('\n'));
   const std::string filters = Bytes()
                                  .u8(0xFF)
                                  .cstr("velmar arena")
                                  .cstr("any")
                                  .u8(0)
                                  .u8(100)
                                  .u32(0xFFFFFFFF)
                                  .u32(0)
                                  .u8(1)
                                  .u8(10)
                                  .u16(0)
                                  .u8(0)
                                  .hex();
   ASSERT_GE(request.size(), 8u + 12u) << request;
   EXPECT_EQ(request.substr(8, 4), "0600") << request; // type 6, flags 0
   EXPECT_EQ(request.substr(8 + 12), filters) << request;
   server.finish();
}
