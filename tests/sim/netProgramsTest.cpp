// Two or more copies of the program on loopback, each on a port the system picked, talking
// through the relay (netRelay.py): connect, trade messages and ghosts, disconnect, time out,
// and survive hostile packets. Each program runs in its own directory with its own QMV/main.cs;
// the checks read their console.log files and the relay's log.
#include "../netPrograms.h"
#include <gtest/gtest.h>
#include <fstream>
#include <map>

namespace
{
using namespace netPrograms;

/// The server: port 0, reported as "PORT n"; it takes test connections from its peers; one
/// ghosted SimpleNetObject; every client gets a message on connect; every message received is
/// answered with an echo.
const char* const ServerScript = R"(
$Pref::Net::AcceptTestConnections = true;
setNetPort(0);
echo("PORT" SPC getNetPort());
$obj = new SimpleNetObject();
function TestNetConnection::onConnect(%this) { echo("SERVER connect" SPC %this); msg(%this, "welcome " @ %this); }
function TestNetConnection::onDrop(%this, %reason) { echo("SERVER drop" SPC %this SPC "[" @ %reason @ "]"); }
function setObjectMessage(%text) { $obj.setMessage(%text); }
)";

/// A client named NAME connecting to PORT: says hello, then ticks a message every 500 ms;
/// leaveAfter(n) disconnects a second after the nth tick and quits, however long joining took.
std::string clientScript(const std::string& name, int port, const std::string& extra = "")
{
   return "setNetPort(0);\n"
          "$c = new TestNetConnection();\n"
          "$c.connect(\"127.0.0.1:" + std::to_string(port) + "\");\n"
          "function TestNetConnection::onConnectionAccepted(%this) { msg(%this, \"hello from " + name +
          "\"); schedule(500, 0, tick, 1); }\n"
          "function tick(%n) { if (isObject($c)) { msg($c, \"tick " + name +
          " \" @ %n); $ticked = %n; schedule(500, 0, tick, %n + 1); } }\n"
          "function leaveAfter(%n) { if ($ticked < %n) { schedule(100, 0, leaveAfter, %n); return; }\n"
          "   schedule(1000, 0, eval, \"$c.delete();\"); schedule(1500, 0, quit); }\n"
          "function TestNetConnection::onConnectionDropped(%this, %r) { echo(\"CLIENT dropped [\" @ %r @ \"]\"); }\n"
          "function TestNetConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); }\n" +
          extra;
}

/// The id the server gave the connection of the client that said hello as name.
std::string serverIdOf(const std::string& serverLog, const std::string& name)
{
   const std::string tail = "  hello from " + name;
   std::istringstream lines(serverLog);
   for (std::string line; std::getline(lines, line);)
      if (line.rfind("RMSG ", 0) == 0 && line.size() > tail.size() &&
          line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
         return line.substr(5, line.size() - 5 - tail.size());
   return "?";
}
} // namespace

// Through a relay that loses, delays, reorders and duplicates: the handshake completes, the
// messages of both sides arrive exactly once and in order, the ghost follows its object's
// changes, and a disconnect ends both sides.
TEST(NetPrograms, ConnectTradeMessagesAndGhostsThenDisconnect)
{
   Program server;
   server.run(std::string(ServerScript) + "schedule(90000, 0, quit);\n"
                                          "function TestNetConnection::onDrop(%this, %r) { echo(\"SERVER drop\" SPC %this"
                                          " SPC \"[\" @ %r @ \"]\"); schedule(300, 0, quit); }\n");
   const int serverPort = server.reportedPort();
   ASSERT_GT(serverPort, 0);
   Relay relay;
   const int relayPort =
      relay.run(serverPort, {"--seed", "11", "--loss", "0.1", "--delay", "20", "--jitter", "15", "--duplicate", "0.1"});
   ASSERT_GT(relayPort, 0);

   Program client;
   client.run(clientScript("A", relayPort, "leaveAfter(5);\nschedule(60000, 0, quit);\n"));
   ASSERT_EQ(client.wait(60), 0);
   ASSERT_EQ(server.wait(30), 0);
   // The message change is made once the client is in; it reaches the client as a ghost update.
   const std::string serverLog = server.log();
   const std::string clientLog = client.log();
   const std::string id = serverIdOf(serverLog, "A");

   EXPECT_TRUE(contains(clientLog, "Connection established ")) << clientLog;
   EXPECT_TRUE(contains(clientLog, "Got message: Hello World!")) << clientLog;
   EXPECT_EQ(count(clientLog, "  welcome " + id), 1u) << clientLog;
   EXPECT_EQ(count(serverLog, "  hello from A"), 1u) << serverLog;
   // Ordered events arrive once each and in order, whatever the relay did.
   size_t at = 0;
   for (int n = 1; n <= 4; n++)
   {
      const std::string line = "RMSG " + id + "  tick A " + std::to_string(n) + "\n";
      EXPECT_EQ(count(serverLog, line), 1u) << line;
      const size_t next = serverLog.find(line);
      EXPECT_GT(next, at) << line;
      at = next;
   }
   EXPECT_TRUE(contains(serverLog, "Client " + id + " disconnected.")) << serverLog;
   EXPECT_TRUE(contains(serverLog, "SERVER drop " + id + " []")) << serverLog;

   // The relay really did lose and duplicate connection packets, and decoded every header.
   const std::string relayLog = relay.log();
   EXPECT_TRUE(contains(relayLog, " lost")) << relayLog;
   EXPECT_TRUE(contains(relayLog, " dup")) << relayLog;
   EXPECT_TRUE(contains(relayLog, "ConnectChallengeRequest(26)"));
   EXPECT_TRUE(contains(relayLog, "ConnectAccept(36)"));
   EXPECT_TRUE(contains(relayLog, "DataPacket"));
}

TEST(NetPrograms, GhostUpdatesReachTheClient)
{
   Program server;
   server.run(std::string(ServerScript) + "function TestNetConnection::onConnect(%this) { schedule(1000, 0, "
                                          "setObjectMessage, \"second message\"); }\n"
                                          "function TestNetConnection::onDrop(%this, %r) { schedule(300, 0, quit); }\n"
                                          "schedule(60000, 0, quit);\n");
   const int serverPort = server.reportedPort();
   ASSERT_GT(serverPort, 0);
   Program client;
   // Four seconds from the moment it is in, however long joining took.
   client.run(clientScript("A", serverPort, "function TestNetConnection::onConnectionAccepted(%this) "
                                            "{ schedule(4000, 0, eval, \"$c.delete();\"); schedule(4500, 0, quit); }\n"
                                            "schedule(60000, 0, quit);\n"));
   ASSERT_EQ(client.wait(60), 0);
   const std::string clientLog = client.log();
   const size_t first = clientLog.find("Got message: Hello World!");
   const size_t second = clientLog.find("Got message: second message");
   EXPECT_NE(first, std::string::npos) << clientLog;
   EXPECT_NE(second, std::string::npos) << clientLog;
   EXPECT_LT(first, second);
   EXPECT_EQ(server.wait(30), 0);
}

// Hostile packets in three clients' names: a body of out-of-range values drops its sender with
// the packet error, a header far ahead is ignored, cut and bit-flipped copies are survived;
// the server keeps serving the honest client throughout.
TEST(NetPrograms, HostilePacketsDropOnlyTheirSender)
{
   Program server;
   server.run(std::string(ServerScript) + "schedule(14000, 0, quit);\n");
   const int serverPort = server.reportedPort();
   ASSERT_GT(serverPort, 0);
   Relay relay;
   const int relayPort = relay.run(serverPort, {"--seed", "5", "--inject", "outofrange@20/0", "--inject", "header@20/1",
                                                "--inject", "truncated@20/2", "--inject", "bitflip@40/2"});
   ASSERT_GT(relayPort, 0);

   // The clients connect one after the other, so the relay numbers them A, B, C.
   Program a, b, c;
   a.run(clientScript("A", relayPort, "schedule(8000, 0, quit);\n"));
   ASSERT_TRUE(a.waitForLine("Connection established "));
   b.run(clientScript("B", relayPort, "leaveAfter(9);\nschedule(13000, 0, quit);\n"));
   ASSERT_TRUE(b.waitForLine("Connection established "));
   c.run(clientScript("C", relayPort, "schedule(6000, 0, quit);\n"));
   EXPECT_EQ(a.wait(60), 0);
   EXPECT_EQ(b.wait(60), 0);
   EXPECT_EQ(c.wait(60), 0);
   EXPECT_EQ(server.wait(30), 0);

   const std::string serverLog = server.log();
   const std::string idA = serverIdOf(serverLog, "A");
   const std::string idB = serverIdOf(serverLog, "B");
   const std::string errorLine = "Client " + idA + " packet error: Invalid packet..";
   EXPECT_TRUE(contains(serverLog, errorLine)) << serverLog;
   EXPECT_TRUE(contains(serverLog, "SERVER drop " + idA + " [Packet Error.]")) << serverLog;
   EXPECT_TRUE(contains(a.log(), "Connection with server lost.")) << a.log();
   EXPECT_TRUE(contains(a.log(), "CLIENT dropped [Packet Error.]")) << a.log();

   // B's messages keep arriving, in order and once each, after A was dropped.
   const size_t dropped = serverLog.find(errorLine);
   const std::string after = serverLog.substr(dropped == std::string::npos ? 0 : dropped);
   EXPECT_TRUE(contains(after, "RMSG " + idB + "  tick B ")) << serverLog;
   EXPECT_FALSE(contains(serverLog, "Client " + idB + " packet error")) << serverLog;
   for (int n = 1; n <= 8; n++)
      EXPECT_EQ(count(serverLog, "RMSG " + idB + "  tick B " + std::to_string(n) + "\n"), 1u) << n;
   EXPECT_EQ(count(relay.log(), "injected-"), 4u);
}

// A packet error on the client runs its script handler, which deletes the connection from
// inside that packet's processing; the program goes on and ends normally.
TEST(NetPrograms, ConnectionDeletedByItsOwnPacketsScriptIsSafe)
{
   Program server;
   server.run(std::string(ServerScript) + "schedule(10000, 0, quit);\n");
   const int serverPort = server.reportedPort();
   ASSERT_GT(serverPort, 0);
   Relay relay;
   const int relayPort = relay.run(serverPort, {"--inject", "outofrange@5/0:s2c"});
   ASSERT_GT(relayPort, 0);

   Program client;
   client.run(clientScript("A", relayPort,
                           "function TestNetConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ "
                           "\"]\"); %this.delete(); echo(\"deleted in handler\" SPC isObject(%this)); }\n"
                           "schedule(5000, 0, eval, \"echo(\\\"still running\\\");\");\n"
                           "schedule(5200, 0, quit);\n"));
   EXPECT_EQ(client.wait(60), 0);
   const std::string clientLog = client.log();
   EXPECT_TRUE(contains(clientLog, "Connection error: Invalid packet..")) << clientLog;
   EXPECT_TRUE(contains(clientLog, "CLIENT error [Invalid packet.]")) << clientLog;
   EXPECT_TRUE(contains(clientLog, "deleted in handler 0")) << clientLog;
   EXPECT_TRUE(contains(clientLog, "still running")) << clientLog;
   // The deletion told the server, which let the connection go.
   const std::string id = serverIdOf(server.log(), "A");
   EXPECT_TRUE(server.waitForLine("Client " + id + " disconnected.")) << server.log();
   EXPECT_EQ(server.wait(30), 0);
}

// A client that dies without a word: the server pings it 15 times, 4.5 s apart, then drops it
// as timed out.
TEST(NetPrograms, SilentPeerTimesOut)
{
   Program server;
   server.run(std::string(ServerScript) + "function TestNetConnection::onDrop(%this, %r) { echo(\"SERVER drop\" SPC "
                                          "%this SPC \"[\" @ %r @ \"]\"); schedule(300, 0, quit); }\n");
   const int serverPort = server.reportedPort();
   ASSERT_GT(serverPort, 0);
   Program client;
   client.run(clientScript("A", serverPort));
   ASSERT_TRUE(client.waitForLine("Connection established "));
   ASSERT_TRUE(server.waitForLine("RMSG "));
   client.kill();

   EXPECT_EQ(server.wait(120), 0);
   const std::string serverLog = server.log();
   const std::string id = serverIdOf(serverLog, "A");
   EXPECT_TRUE(contains(serverLog, "Client " + id + " timed out.")) << serverLog;
   EXPECT_TRUE(contains(serverLog, "SERVER drop " + id + " [TimedOut]")) << serverLog;
}

namespace
{
/// A tagged format text long enough that a packet carrying it stands out in the relay log by
/// its size.
const std::string LongFormat =
   "a long format text that travels once as the announcement of its slot, and then only as "
   "five bits in every command that names it: value %1 and nothing else here, "
   "padded with more words so that its coded form is far larger than a packet of commands";

/// Prints the text of a tagged string's expansion (after the tag and its id).
const char* const DetagScript = "function detag(%s) { return getSubStr(%s, strpos(%s, \" \") + 1, 1000); }\n";
} // namespace

// Remote commands both ways through a lossy relay: tagged arguments arrive expanded, each
// tagged text is announced once, and 200 commands in a row arrive once each and in order.
TEST(RemoteCommandProgramsNetTest, CommandsBothWaysWithTaggedStringsUnderLoss)
{
   Program server;
   server.run(std::string(ServerScript) + DetagScript +
              "function TestNetConnection::onConnect(%this) { echo(\"SERVER connect\" SPC %this); }\n"
              "function serverCmdHello(%client, %greeting, %who, %n) { echo(\"SERVER hello [\" @ detag(%greeting) @ \"] \" @ "
              "%n); commandToClient(%client, 'Reply', 'server says %1', %n); }\n"
              "function serverCmdCount(%client, %text, %n) { echo(\"SERVER count \" @ %n @ \" \" @ "
              "strlen(detag(%text))); if (%n == 199) schedule(1000, 0, quit); }\n"
              "schedule(60000, 0, quit);\n");
   const int serverPort = server.reportedPort();
   ASSERT_GT(serverPort, 0);
   Relay relay;
   const int relayPort =
      relay.run(serverPort, {"--seed", "3", "--loss", "0.1", "--delay", "10", "--jitter", "5", "--duplicate", "0.05"});
   ASSERT_GT(relayPort, 0);

   Program client;
   client.run(std::string(DetagScript) +
              "setNetPort(0);\n"
              "$c = new TestNetConnection();\n"
              "$c.connect(\"127.0.0.1:" + std::to_string(relayPort) + "\");\n"
              "function TestNetConnection::onConnectionAccepted(%this) { schedule(100, 0, hello); schedule(300, 0, burst, 0); "
              "}\n"
              "function hello() { commandToServer('Hello', 'greetings from %1', \"A\", 7); }\n"
              "function clientCmdReply(%text) { echo(\"CLIENT reply [\" @ detag(%text) @ \"]\"); }\n"
              "function burst(%i) { for (%k = 0; %k < 5; %k++) commandToServer('Count', '" + LongFormat +
              "', %i + %k); if (%i + 5 < 200) schedule(40, 0, burst, %i + 5); else schedule(4000, 0, quit); }\n");
   ASSERT_EQ(client.wait(90), 0);
   ASSERT_EQ(server.wait(60), 0);

   const std::string serverLog = server.log();
   const std::string clientLog = client.log();
   EXPECT_EQ(count(serverLog, "SERVER hello [greetings from A] 7\n"), 1u) << serverLog;
   EXPECT_EQ(count(clientLog, "CLIENT reply [server says 7]\n"), 1u) << clientLog;

   // Each count once, in order, with its format expanded to the full text.
   size_t at = 0;
   for (int n = 0; n < 200; n++)
   {
      const std::string line = "SERVER count " + std::to_string(n) + " ";
      EXPECT_EQ(count(serverLog, line), 1u) << line;
      const size_t next = serverLog.find(line);
      EXPECT_TRUE(next != std::string::npos && next >= at) << line;
      at = next == std::string::npos ? at : next;
   }
   EXPECT_EQ(count(serverLog, "SERVER count 199 " + std::to_string(LongFormat.size() - 2 + 3) + "\n"), 1u);

   // Every tagged text was announced to the peer once.
   for (const char* text : {"Mapping string: Hello to index:", "Mapping string: Count to index:",
                            "Mapping string: greetings from %1 to index:"})
      EXPECT_EQ(count(serverLog, text), 1u) << text;
   EXPECT_EQ(count(serverLog, "Mapping string: a long format text"), 1u);
   EXPECT_EQ(count(clientLog, "Mapping string: Reply to index:"), 1u);
   EXPECT_EQ(count(clientLog, "Mapping string: server says %1 to index:"), 1u);

   // In the relay log: the long text rides in a handful of client packets (the announcement
   // and its resends until delivered) among the many that carry the commands.
   std::istringstream relayLines(relay.log());
   int bigPackets = 0, dataPackets = 0;
   for (std::string line; std::getline(relayLines, line);)
   {
      if (!contains(line, " c2s ") || !contains(line, "DataPacket"))
         continue;
      dataPackets++;
      const size_t size = line.find("size=");
      if (size != std::string::npos && std::atoi(line.c_str() + size + 5) >= 120)
         bigPackets++;
   }
   EXPECT_GE(bigPackets, 1);
   EXPECT_LE(bigPackets, 6) << relay.log();
   EXPECT_GE(dataPackets, 30);
   EXPECT_TRUE(contains(relay.log(), " lost"));
}

namespace
{
/// The server of the download tests: takes test connections, ghosts one TestFileGhost that
/// needs the files named, and a SimpleNetObject after it.
std::string fileGhostServerScript(const std::string& files)
{
   return "$Pref::Net::AcceptTestConnections = true;\n"
          "setNetPort(0);\n"
          "echo(\"PORT\" SPC getNetPort());\n"
          "$ghost = new TestFileGhost() { fileName = \"" + files + "\"; };\n"
          "$obj = new SimpleNetObject();\n"
          "function TestNetConnection::onDrop(%this, %r) { schedule(300, 0, quit); }\n"
          "schedule(30000, 0, quit);\n";
}

std::vector<char> fileBytes(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

// The client lacks three files its ghost-always object needs; it asks the server for them
// through a lossy relay, writes each into its own tree, loads the object and goes on ghosting.
TEST(FileDownloadProgramsNetTest, ClientDownloadsMissingFilesAndResumes)
{
   std::vector<char> rock(5000);
   for (size_t i = 0; i < rock.size(); i++)
      rock[i] = char(i * 31 + 7);
   Program server;
   server.run(fileGhostServerScript("QMV/art/rock.png QMV/art/sub/grass.dts QMV/art/empty.wav"),
              {{"QMV/art/rock.png", std::string(rock.begin(), rock.end())},
               {"QMV/art/sub/grass.dts", std::string(126, 'g')},
               {"QMV/art/empty.wav", ""}},
              VELMAR_FILE_GHOST_PROGRAM);
   const int serverPort = server.reportedPort();
   ASSERT_GT(serverPort, 0);
   Relay relay;
   const int relayPort = relay.run(serverPort, {"--seed", "3", "--loss", "0.1", "--delay", "10", "--jitter", "10"});
   ASSERT_GT(relayPort, 0);

   Program client;
   client.run(clientScript("A", relayPort, "schedule(8000, 0, quit);\n"), {}, VELMAR_FILE_GHOST_PROGRAM);
   ASSERT_EQ(client.wait(60), 0);
   ASSERT_EQ(server.wait(30), 0);

   const std::string clientLog = client.log();
   const std::string serverLog = server.log();
   for (const char* name : {"QMV/art/rock.png", "QMV/art/sub/grass.dts", "QMV/art/empty.wav"})
   {
      EXPECT_TRUE(contains(clientLog, std::string("Sending request for file ") + name)) << name;
      EXPECT_TRUE(contains(serverLog, std::string("Sending file '") + name + "'.")) << name;
      EXPECT_EQ(count(clientLog, std::string("Saving file ") + name + "."), 1u) << name;
      EXPECT_EQ(fileBytes(client.dir() + "/" + name), fileBytes(server.dir() + "/" + name)) << name;
   }
   EXPECT_EQ(fileBytes(client.dir() + "/QMV/art/rock.png"), rock);
   EXPECT_TRUE(contains(clientLog, "TestFileGhost loaded QMV/art/rock.png (5000 bytes)")) << clientLog;
   EXPECT_TRUE(contains(serverLog, "Ghost Always objects received.")) << serverLog;
   EXPECT_TRUE(contains(clientLog, "Got message: Hello World!")) << clientLog;
   EXPECT_FALSE(contains(clientLog, "Connection error")) << clientLog;
}

// Files that must not travel: one outside the tree and a script, which the client does not ask
// for; one the server lacks and one over the size limit, which the server refuses. The client
// moves on, writes nothing, and its load fails with the object's own error.
TEST(FileDownloadProgramsNetTest, RefusedFilesLeaveTheLoadFailing)
{
   Program server;
   server.run(fileGhostServerScript("QMV/../escape.png QMV/art/tool.cs QMV/art/absent.png QMV/art/huge.png"),
              {{"escape.png", "outside"},
               {"QMV/art/tool.cs", "echo(\"ran\");"},
               {"QMV/art/huge.png", std::string((64 << 20) + 1, '\0')}},
              VELMAR_FILE_GHOST_PROGRAM);
   const int serverPort = server.reportedPort();
   ASSERT_GT(serverPort, 0);
   Program client;
   client.run(clientScript("A", serverPort, "schedule(5000, 0, quit);\n"), {}, VELMAR_FILE_GHOST_PROGRAM);
   ASSERT_EQ(client.wait(60), 0);
   ASSERT_EQ(server.wait(30), 0);

   const std::string clientLog = client.log();
   const std::string serverLog = server.log();
   EXPECT_TRUE(contains(clientLog, "NetConnection::sendNextFileDownloadRequest - not asking for 'QMV/../escape.png'"))
      << clientLog;
   EXPECT_TRUE(contains(clientLog, "NetConnection::sendNextFileDownloadRequest - not asking for 'QMV/art/tool.cs'"))
      << clientLog;
   EXPECT_TRUE(contains(serverLog, "No such file 'QMV/art/absent.png'.")) << serverLog;
   EXPECT_TRUE(contains(serverLog, "NetConnection::startSendingFile - refusing to send 'QMV/art/huge.png'")) << serverLog;
   EXPECT_FALSE(contains(serverLog, "Sending file '")) << serverLog;
   EXPECT_FALSE(contains(clientLog, "Saving file")) << clientLog;
   EXPECT_TRUE(contains(clientLog, "CLIENT error [TestFileGhost is missing QMV/../escape.png.]")) << clientLog;
   EXPECT_FALSE(std::filesystem::exists(client.dir() + "/QMV/art/absent.png"));
   EXPECT_FALSE(std::filesystem::exists(client.dir() + "/QMV/art/huge.png"));
   EXPECT_FALSE(std::filesystem::exists(client.dir() + "/escape.png"));
}
