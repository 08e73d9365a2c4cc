// Two copies of the program on loopback joined by game connections: the connect request's game
// string, password and versions (accepted, refused, with the callbacks' texts on both sides),
// moves built by the client, run by the server once each and in order and acknowledged back,
// the control object arriving on the client, and disconnects carrying their reasons.
#include "../netPrograms.h"
#include "demoModFiles.h"
#include "programRun.h"
#include <gtest/gtest.h>
#include <sstream>

namespace
{
using namespace netPrograms;

/// The program built with the tests' TestShape, which the game itself lacks.
const char* const TestShapeProgram = VELMAR_TEST_SHAPE_PROGRAM;

/// The server: a password, one TestShape per client as its control object, every connect
/// request and drop echoed.
const char* const ServerScript = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
$Pref::Server::Password = "swordfish";
function GameConnection::onConnectRequest(%this, %address, %a, %b) {
   echo("SERVER request" SPC %this.getClassName() SPC %a SPC %b);
   if (%a $= "full") return "Server is full";
   if (%a $= "accept13") %this.setOfferedVersions(13, 12);
   return "";
}
datablock TestShapeData(ClientShape) { category = "Tests"; };
function GameConnection::onConnect(%this, %a, %b) {
   echo("SERVER connect" SPC %this SPC "[" @ %a @ "] [" @ %b @ "]");
   %this.joined = true;
   %shape = new TestShape() { dataBlock = ClientShape; logMoves = true; };
   %this.shape = %shape;
   %this.setControlObject(%shape);
   // Ghosts follow once the client holds the datablocks.
   %this.transmitDataBlocks(0);
}
function GameConnection::onDataBlocksDone(%this, %sequence) { %this.activateGhosting(); }
function GameConnection::onDrop(%this, %reason) {
   // Refused requests are dropped too; only a client that joined ends the run.
   if (!%this.joined) return;
   echo("SERVER drop" SPC %this SPC "[" @ %reason @ "] at" SPC %this.shape.getPosition() SPC "after" SPC %this.shape.getMovesRun());
   schedule(300, 0, quit);
}
function kick(%client, %reason) { %client.delete(%reason); }
)";

/// The client part shared by the tests that connect: a test game connection to PORT with the
/// password, its callbacks echoed.
std::string connectingClient(int port, const std::string& password, const std::string& extra)
{
   return "setNetPort(0);\n"
          "$c = new TestGameConnection();\n"
          "$c.setJoinPassword(\"" + password + "\");\n"
          "$c.setConnectArgs(\"alice\", \"blue team\");\n"
          "$c.connect(\"127.0.0.1:" + std::to_string(port) + "\");\n"
          "function GameConnection::initialControlSet(%this) { echo(\"CLIENT control\" SPC "
          "%this.getControlObject().getClassName()); }\n"
          "function GameConnection::onConnectionDropped(%this, %r) { echo(\"CLIENT dropped [\" @ %r @ \"]\"); "
          "schedule(300, 0, quit); }\n"
          "function GameConnection::onConnectRequestRejected(%this, %r) { echo(\"CLIENT rejected [\" @ %r @ \"]\"); "
          "schedule(300, 0, quit); }\n" +
          extra;
}

/// Client moves: forward and turning for 48 moves (a second and a half of ticks, however long
/// the machine takes for them), then still until every move is acknowledged, then the report
/// and a disconnect with a reason.
const char* const MovingClient = R"(
function GameConnection::onConnectionAccepted(%this) {
   echo("CLIENT accepted");
   $mvForwardAction = 1;
   $mvYawLeftSpeed = 0.05;
   moveUntil(48);
}
function moveUntil(%moves) {
   if ($c.getFirstMoveIndex() + $c.getMoveQueueSize() < %moves) { schedule(50, 0, moveUntil, %moves); return; }
   stopMoving();
}
function stopMoving() {
   $mvForwardAction = 0;
   $mvYawLeftSpeed = 0;
   schedule(100, 0, waitForAcks, 0);
}
function waitForAcks(%tries) {
   if ($c.getMoveQueueSize() > 1 && %tries < 600) { schedule(100, 0, waitForAcks, %tries + 1); return; }
   %control = $c.getControlObject();
   echo("CLIENT moves built" SPC $c.getFirstMoveIndex() + $c.getMoveQueueSize() SPC "acknowledged" SPC $c.getLastMoveAck());
   echo("CLIENT at" SPC %control.getPosition());
   $c.delete("see you later");
   schedule(300, 0, quit);
}
)";

/// The ids of the moves the server ran, in the order it ran them.
std::vector<long> movesRun(const std::string& serverLog)
{
   std::vector<long> ids;
   for (const std::string& line : linesStartingWith(serverLog, "TestShape "))
   {
      const size_t at = line.find(" move ");
      if (at != std::string::npos)
         ids.push_back(std::atol(line.c_str() + at + 6));
   }
   return ids;
}

/// Checks that the server ran the moves 0, 1, 2 ... built - 1, each once, in order.
void expectEveryMoveOnceInOrder(const std::string& serverLog, const std::string& clientLog)
{
   const std::vector<std::string> report = linesStartingWith(clientLog, "CLIENT moves built ");
   ASSERT_EQ(report.size(), 1u) << clientLog;
   const long built = std::atol(report[0].c_str());
   const std::vector<long> ids = movesRun(serverLog);
   ASSERT_GE(built, 40) << clientLog;
   // The last move may still be in flight when the client leaves; every other one ran.
   ASSERT_GE(long(ids.size()), built - 1) << serverLog;
   ASSERT_LE(long(ids.size()), built);
   for (size_t i = 0; i < ids.size(); i++)
      ASSERT_EQ(ids[i], long(i)) << "move " << i << " of " << ids.size();
}
} // namespace

// The password matches: the request and its arguments reach the server's script, the client
// gets its control object and drives it, the server runs every move once and acknowledges it,
// both sides agree where the object ended up, and the client's disconnect reason reaches the
// server's onDrop.
TEST(GameConnectionNetTest, RightPasswordConnectsAndMovesAreRunAndAcknowledged)
{
   Program server;
   server.run(std::string(ServerScript) + "schedule(90000, 0, quit);\n", {}, TestShapeProgram);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0);
   Program client;
   client.run(connectingClient(port, "swordfish", MovingClient), {}, TestShapeProgram);
   ASSERT_EQ(client.wait(60), 0);
   ASSERT_EQ(server.wait(30), 0);

   const std::string serverLog = server.log();
   const std::string clientLog = client.log();
   EXPECT_TRUE(contains(serverLog, "SERVER request TestGameConnection alice blue team\n")) << serverLog;
   EXPECT_TRUE(contains(serverLog, "[alice] [blue team]")) << serverLog;
   EXPECT_TRUE(containsInOrder(clientLog, {"Connection established ", "CLIENT accepted"})) << clientLog;
   EXPECT_TRUE(contains(clientLog, "CLIENT control TestShape\n")) << clientLog;
   expectEveryMoveOnceInOrder(serverLog, clientLog);

   // Everything built was acknowledged: the client's queue emptied down to at most the newest.
   const std::vector<std::string> report = linesStartingWith(clientLog, "CLIENT moves built ");
   ASSERT_EQ(report.size(), 1u);
   std::istringstream words(report[0]);
   long built = 0, acknowledged = 0;
   std::string word;
   words >> built >> word >> acknowledged;
   EXPECT_GE(acknowledged, built - 1) << report[0];

   // The client predicted exactly where the server put the object.
   const std::vector<std::string> clientAt = linesStartingWith(clientLog, "CLIENT at ");
   ASSERT_EQ(clientAt.size(), 1u);
   EXPECT_TRUE(contains(serverLog, "] at " + clientAt[0] + " after ")) << clientAt[0] << "\n" << serverLog;
   EXPECT_NE(clientAt[0], "0 0 0");

   const std::string connected = linesStartingWith(serverLog, "SERVER connect ").at(0);
   const std::string id = connected.substr(0, connected.find(' '));
   EXPECT_TRUE(contains(serverLog, "Client " + id + " disconnected.\n")) << serverLog;
   EXPECT_TRUE(contains(serverLog, "SERVER drop " + id + " [see you later]")) << serverLog;
}

// Refusals, each with its text in the client's onConnectRequestRejected: a wrong password, a
// client too old, a client that needs a newer server, the server script's own refusal, and a
// server whose accept names a version the client does not speak.
TEST(GameConnectionNetTest, WrongPasswordAndWrongVersionsAreRejectedWithTheirTexts)
{
   Program server;
   server.run(std::string(ServerScript) + "schedule(20000, 0, quit);\n", {}, TestShapeProgram);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0);
   Program client;
   client.run("setNetPort(0);\n"
              "$attempt = 0;\n"
              "function next() {\n"
              "   $attempt++;\n"
              "   %c = new TestGameConnection();\n"
              "   %c.setJoinPassword($attempt == 1 ? \"Swordfish\" : \"swordfish\");\n"
              "   if ($attempt == 2) %c.setOfferedVersions(11, 11);\n"
              "   if ($attempt == 3) %c.setOfferedVersions(13, 13);\n"
              "   if ($attempt == 4) %c.setConnectArgs(\"full\");\n"
              "   if ($attempt == 5) %c.setConnectArgs(\"accept13\");\n"
              "   if ($attempt == 6) { schedule(500, 0, quit); return; }\n"
              "   %c.connect(\"127.0.0.1:" + std::to_string(port) + "\");\n"
              "}\n"
              "function GameConnection::onConnectRequestRejected(%this, %r) { echo(\"CLIENT \" @ $attempt @ \" "
              "rejected [\" @ %r @ \"]\"); schedule(100, 0, next); }\n"
              "function GameConnection::onConnectionAccepted(%this) { echo(\"CLIENT \" @ $attempt @ \" accepted\"); }\n"
              "next();\n", {}, TestShapeProgram);
   ASSERT_EQ(client.wait(60), 0);
   const std::string clientLog = client.log();
   EXPECT_TRUE(contains(clientLog, "CLIENT 1 rejected [CHR_PASSWORD]\n")) << clientLog;
   EXPECT_TRUE(contains(clientLog, "CLIENT 2 rejected [CHR_PROTOCOL_LESS]\n")) << clientLog;
   EXPECT_TRUE(contains(clientLog, "CLIENT 3 rejected [CHR_PROTOCOL_GREATER]\n")) << clientLog;
   EXPECT_TRUE(contains(clientLog, "CLIENT 4 rejected [Server is full]\n")) << clientLog;
   EXPECT_TRUE(contains(clientLog, "CLIENT 5 rejected [CHR_PROTOCOL]\n")) << clientLog;
   EXPECT_FALSE(contains(clientLog, "accepted")) << clientLog;
   EXPECT_FALSE(contains(clientLog, "Connection established")) << clientLog;

   // The server's script saw only the requests that passed the built-in checks.
   server.stop();
   const std::string serverLog = server.log();
   EXPECT_EQ(count(serverLog, "SERVER request "), 2u) << serverLog;
   EXPECT_TRUE(contains(serverLog, "SERVER request TestGameConnection full ")) << serverLog;
   EXPECT_TRUE(contains(serverLog, "SERVER request TestGameConnection accept13 ")) << serverLog;
   // The password never reaches a log on either side.
   EXPECT_FALSE(contains(serverLog, "Swordfish")) << serverLog;
   EXPECT_FALSE(contains(clientLog, "Swordfish")) << clientLog;
}

// The server removes the client with a reason: the client hears it as a dropped connection
// with that reason, and the server's onDrop has it too.
TEST(GameConnectionNetTest, ServerKickReachesTheClientWithItsReason)
{
   Program server;
   server.run(std::string(ServerScript) +
              "function GameConnection::onConnect(%this) { %this.joined = true; schedule(800, 0, kick, %this, "
              "\"Kicked for testing\"); }\n"
              "schedule(20000, 0, quit);\n", {}, TestShapeProgram);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0);
   Program client;
   client.run(connectingClient(port, "swordfish", "schedule(15000, 0, quit);\n"), {}, TestShapeProgram);
   ASSERT_EQ(client.wait(60), 0);
   ASSERT_EQ(server.wait(30), 0);
   const std::string clientLog = client.log();
   EXPECT_TRUE(containsInOrder(clientLog, {"Connection with server lost.\n", "CLIENT dropped [Kicked for testing]\n"}))
      << clientLog;
   EXPECT_TRUE(contains(server.log(), " [Kicked for testing] at ")) << server.log();
}

// A control object that is scope-always has its ghost index before the client holds its
// ghost (it comes as a ghost-always object, framed by the ghosting handshake): the server sends
// its state only once the client has them all, so the client takes it and stays connected.
TEST(GameConnectionNetTest, AScopeAlwaysControlObjectReachesTheClientAfterItsGhost)
{
   Program server;
   server.run(std::string(ServerScript) +
              "datablock ScopeAlwaysShapeData(AlwaysData) { category = \"Tests\"; };\n"
              "function GameConnection::onConnect(%this) {\n"
              "   %this.joined = true;\n"
              "   %this.shape = new ScopeAlwaysShape() { dataBlock = AlwaysData; position = \"1 2 3\"; };\n"
              "   %this.setControlObject(%this.shape);\n"
              "   %this.transmitDataBlocks(0);\n"
              "}\n"
              "schedule(90000, 0, quit);\n", {}, TestShapeProgram);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0);
   Program client;
   client.run(connectingClient(port, "swordfish",
                               "function leave(%tries) { if (!isObject($c.getControlObject()) && %tries < 600) "
                               "{ schedule(100, 0, leave, %tries + 1); return; }\n"
                               "echo(\"CLIENT at\" SPC $c.getControlObject().getPosition()); "
                               "$c.delete(\"done\"); schedule(300, 0, quit); }\n"
                               "schedule(100, 0, leave, 0);\n"), {}, TestShapeProgram);
   ASSERT_EQ(client.wait(60), 0);
   ASSERT_EQ(server.wait(30), 0);
   const std::string clientLog = client.log();
   EXPECT_TRUE(containsInOrder(clientLog, {"CLIENT control ScopeAlwaysShape\n", "CLIENT at 1 2 3\n"})) << clientLog;
   EXPECT_FALSE(contains(clientLog, "Invalid packet.")) << clientLog;
   EXPECT_FALSE(contains(clientLog, "CLIENT dropped")) << clientLog;
   EXPECT_TRUE(contains(server.log(), " [done] at 1 2 3 after ")) << server.log();
}

// Through a relay that loses one connection packet in five (never more than three in a row in
// one direction: each move rides in four packets before the client gives up on it), delays,
// reorders and duplicates: the server still runs every move exactly once, in order.
TEST(GameConnectionNetTest, EveryMoveReachesTheServerOnceAndInOrderThroughLoss)
{
   Program server;
   server.run(std::string(ServerScript) + "schedule(120000, 0, quit);\n", {}, TestShapeProgram);
   const int serverPort = server.reportedPort();
   ASSERT_GT(serverPort, 0);
   Relay relay;
   const int relayPort = relay.run(serverPort, {"--seed", "7", "--loss", "0.2", "--max-loss-run", "3", "--delay", "15",
                                                "--jitter", "10", "--duplicate", "0.1"});
   ASSERT_GT(relayPort, 0);
   Program client;
   client.run(connectingClient(relayPort, "swordfish", std::string(MovingClient) +
                                                           "function GameConnection::onConnectionAccepted(%this) { "
                                                           "$mvForwardAction = 0.5; $mvRightAction = 0.25; "
                                                           "moveUntil(125); }\n"), {}, TestShapeProgram);
   ASSERT_EQ(client.wait(90), 0);
   ASSERT_EQ(server.wait(30), 0);
   expectEveryMoveOnceInOrder(server.log(), client.log());
   const std::string relayLog = relay.log();
   EXPECT_GE(count(relayLog, " lost"), 20u) << relayLog;
   EXPECT_TRUE(contains(relayLog, " dup")) << relayLog;
}

// The demo mod's network game, as a newcomer runs it: a dedicated server and a client that
// chats and runs its player, then leaves.
TEST(GameConnectionNetTest, TheDemoModHostsAndJoinsANetworkGame)
{
   std::map<std::string, std::string> mod = demoMod::files();
   const std::string demo = mod["QMV/main.cs"];
   mod.erase("QMV/main.cs");
   Program server;
   server.run(demo, mod, VELMAR_BINARY_DIR "/velmar", {"-dedicated", "-port", "0"});
   std::string port;
   ASSERT_TRUE(server.waitForLine("Dedicated server listening on UDP port ", &port)) << server.log();
   Program client;
   client.run(demo, mod, VELMAR_BINARY_DIR "/velmar", {"-connect", "127.0.0.1:" + port, "-name", "Ada"});
   ASSERT_EQ(client.wait(60), 0);
   EXPECT_TRUE(server.waitForLine("Ada left (Demo over)")) << server.log();
   server.stop();

   const std::string serverLog = server.log();
   const std::string clientLog = client.log();
   EXPECT_TRUE(containsInOrder(serverLog, {"Ada joined", "[chat] Ada: Hello from Ada!", "Ada left (Demo over)"}))
      << serverLog;
   EXPECT_TRUE(contains(clientLog, "[chat] Ada: Hello from Ada!")) << clientLog;
   EXPECT_TRUE(contains(clientLog, "The server gave us player ")) << clientLog;
   // The player moved on the client, and stopped where the server has it.
   EXPECT_EQ(linesStartingWith(clientLog, "  1 s: our player is at ").size(), 1u) << clientLog;
   EXPECT_EQ(linesStartingWith(clientLog, "  3 s: our player is at ").size(), 1u) << clientLog;
   const std::vector<std::string> stopped = linesStartingWith(clientLog, "Done running: our player stopped at ");
   ASSERT_EQ(stopped.size(), 1u) << clientLog;
   const std::string position = stopped[0].substr(0, stopped[0].find(';'));
   EXPECT_NE(position, "0 -30 0");
   EXPECT_TRUE(contains(serverLog, "their player stopped at " + position + "\n")) << position << "\n" << serverLog;
}
