// Game demos: a client records its game connection while it drives its control object and the
// server sends ghost updates and messages; the recording then plays back headless in a third
// program with no server, which prints the same ghost updates and messages in the same order
// and ends with the script's "demoPlaybackComplete"; the recorded moves drive the playback, which
// records them into a copy of its own.
#include "../netPrograms.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace
{
using namespace netPrograms;

/// The program built with the tests' TestShape, which the game itself lacks.
const char* const TestShapeProgram = VELMAR_TEST_SHAPE_PROGRAM;

/// The server: the client's control object, a ghosted message object whose message changes
/// ten times, and ten messages to the client, all while the client records.
const char* const ServerScript = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
$obj = new SimpleNetObject();
datablock TestShapeData(ClientShape) { category = "Tests"; };
function GameConnection::onConnect(%this) {
   %shape = new TestShape() { dataBlock = ClientShape; };
   %this.shape = %shape;
   %this.setControlObject(%shape);
   // Ghosts follow once the client holds the datablocks.
   %this.transmitDataBlocks(0);
}
function GameConnection::onDataBlocksDone(%this, %sequence) { %this.activateGhosting(); }
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
function serverTalks(%client, %n) {
   if (!isObject(%client)) return;
   if (%n > 10) { commandToClient(%client, 'Talked'); return; }
   $obj.setMessage("state " @ %n);
   msg(%client, "note " @ %n);
   schedule(150, 0, serverTalks, %client, %n + 1);
}
function startTalking(%client) { serverTalks(%client, 1); }
schedule(90000, 0, quit);
)";

/// The recording client: records from when its control object arrives, drives it, asks the
/// server to talk, and once the server has said all (however long that took) stops recording
/// and leaves.
std::string recordingClient(int port)
{
   return "setNetPort(0);\n"
          "$c = new TestGameConnection();\n"
          "$c.connect(\"127.0.0.1:" + std::to_string(port) + "\");\n" + R"(
function GameConnection::initialControlSet(%this) {
   %this.demoScore = 42;
   %this.startRecording("QMV/demos/game.rec");
   echo("CLIENT recording" SPC %this.isDemoRecording());
   $mvForwardAction = 1;
   $mvYawLeftSpeed = 0.05;
   commandToServer('talk');
}
function clientCmdTalked() { schedule(500, 0, finish); }
function finish() {
   $mvForwardAction = 0;
   $mvYawLeftSpeed = 0;
   echo("CLIENT moves built" SPC $c.getFirstMoveIndex() + $c.getMoveQueueSize());
   $c.stopRecording();
   echo("CLIENT stopped" SPC $c.isDemoRecording());
   $c.delete("done");
   schedule(300, 0, quit);
}
)";
}

/// Plays the recording, and records the playback into a copy.
const char* const PlaybackScript = R"(
$d = new TestGameConnection();
echo("PLAY started" SPC $d.playDemo("QMV/demos/game.rec") SPC $d.isDemoPlaying());
$d.startRecording("QMV/demos/copy.rec");
function demoPlaybackComplete() { echo("PLAY complete"); schedule(100, 0, quit); }
schedule(20000, 0, quit);
)";

/// The 64-byte move records of a demo file, in order.
std::vector<std::string> moveBlocks(const std::string& demo)
{
   std::vector<std::string> moves;
   if (demo.size() < 8)
      return moves;
   const auto byte = [&](size_t at) { return uint32_t(static_cast<unsigned char>(demo[at])); };
   size_t at = 8 + (byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24);
   while (at + 2 <= demo.size())
   {
      const uint32_t header = byte(at) | byte(at + 1) << 8;
      const size_t size = header & 4095;
      if (header >> 12 == 2)
         moves.push_back(demo.substr(at + 2, size));
      at += 2 + size;
   }
   return moves;
}

/// The ghost updates and messages of the log, in order, from the first line that starts with
/// from (or from the start).
std::vector<std::string> traffic(const std::string& log, const std::string& from = "")
{
   std::vector<std::string> lines;
   std::istringstream in(log);
   bool started = from.empty();
   for (std::string line; std::getline(in, line);)
   {
      started = started || line.rfind(from, 0) == 0;
      if (started && (line.rfind("Got message: ", 0) == 0 || line.rfind("RMSG ", 0) == 0))
         lines.push_back(line.substr(0, 4) == "RMSG" ? line.substr(line.find("  ")) : line);
   }
   return lines;
}
} // namespace

TEST(GameDemoNetTest, RecordedClientPlaysBackHeadlessWithTheSameOutput)
{
   Program server;
   server.run(std::string(ServerScript) + "function serverCmdTalk(%client) { startTalking(%client); }\n", {},
              TestShapeProgram);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0);
   Program client;
   client.run(recordingClient(port), {}, TestShapeProgram);
   ASSERT_EQ(client.wait(60), 0);
   ASSERT_EQ(server.wait(30), 0);
   const std::string clientLog = client.log();
   ASSERT_TRUE(contains(clientLog, "CLIENT recording 1")) << clientLog;
   ASSERT_TRUE(contains(clientLog, "CLIENT stopped 0")) << clientLog;

   std::ifstream recording(client.dir() + "/QMV/demos/game.rec", std::ios::binary);
   const std::string demo((std::istreambuf_iterator<char>(recording)), std::istreambuf_iterator<char>());
   ASSERT_GT(demo.size(), 1000u);

   Program player;
   player.run(PlaybackScript, {{"QMV/demos/game.rec", demo}}, TestShapeProgram);
   ASSERT_EQ(player.wait(60), 0);
   const std::string playLog = player.log();
   EXPECT_TRUE(contains(playLog, "PLAY started 1 1")) << playLog;
   EXPECT_TRUE(contains(playLog, "PLAY complete")) << playLog;
   EXPECT_FALSE(contains(playLog, "Connection error")) << playLog;

   // Every recorded move drove the playback, which recorded it again into its copy.
   std::ifstream copyFile(player.dir() + "/QMV/demos/copy.rec", std::ios::binary);
   const std::string copy((std::istreambuf_iterator<char>(copyFile)), std::istreambuf_iterator<char>());
   const std::vector<std::string> moves = moveBlocks(demo);
   EXPECT_GE(moves.size(), 30u);
   EXPECT_EQ(moveBlocks(copy), moves);

   // The start block brings the message object as it was when recording began; every update
   // and message after that arrives again in the same order.
   std::vector<std::string> expected = traffic(clientLog, "CLIENT recording");
   const std::vector<std::string> before = traffic(clientLog.substr(0, clientLog.find("CLIENT recording")));
   ASSERT_FALSE(before.empty());
   expected.insert(expected.begin(), before.back());
   ASSERT_GE(expected.size(), 10u) << clientLog;
   EXPECT_EQ(traffic(playLog), expected) << playLog;
}
