// The audio datablocks between two copies of the program on loopback: what a client holds of
// the descriptions a server declares (the network's 6-bit volume, the channel modulo 8, values
// sent only when they apply, the repairs, a non-finite distance script sets after registration,
// which the server refuses and so never sends), the server's refusals, and a sound file the
// client lacks, which it downloads before the profile loads. A file name that leaves the working
// directory is neither asked for nor sent.
#include "../audioConfig.h"
#include "../netPrograms.h"
#include "platform/types.h"
#include <gtest/gtest.h>
#include <fstream>
#include <map>

using namespace netPrograms;

namespace
{
const char* const ServerScript = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock AudioDescription(Sent) { volume = 0.5; type = 9; referenceDistance = 7; };
datablock AudioDescription(Distances) { is3D = true; referenceDistance = 10; maxDistance = 5; };
datablock AudioDescription(Below) { is3D = true; referenceDistance = -2; };
datablock AudioDescription(WideCone) { is3D = true; coneInsideAngle = 90; coneOutsideAngle = 400; };
datablock AudioDescription(NarrowCone) { is3D = true; coneInsideAngle = 90; coneOutsideAngle = 30; };
datablock AudioDescription(Gaps) { isLooping = true; minLoopGap = 5; maxLoopGap = 2; };
datablock AudioDescription(LowGaps) { isLooping = true; minLoopGap = -3; maxLoopGap = -5; };
datablock AudioDescription(TypeRepair) { type = 40; };
datablock AudioDescription(Hostile) { is3D = true; referenceDistance = 2; maxDistance = 50; };
// Set after registration, past the repairs: refused, so the server keeps and sends 2.
Hostile.referenceDistance = "1e40";
datablock AudioProfile(Lost) { description = NoDesc; };
new AudioDescription(LocalDescription) { volume = 1; };
datablock AudioProfile(Wrong) { description = LocalDescription; };
datablock AudioProfile(Ping) { filename = "QMV/sounds/ping.wav"; description = Sent; };
function describe(%d) { return %d.volume SPC %d.type SPC %d.referenceDistance SPC %d.maxDistance SPC
   %d.coneOutsideAngle SPC %d.minLoopGap SPC %d.maxLoopGap; }
for (%i = 0; %i < DataBlockGroup.getCount(); %i++)
{
   %b = DataBlockGroup.getObject(%i);
   echo("SERVER BLOCK" SPC %b.getName() SPC %b.getId());
   if (%b.getClassName() $= "AudioDescription")
      echo("SERVER" SPC %b.getName() SPC describe(%b));
}
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDataBlocksDone(%this, %sequence)
{
   echo("SERVER datablocks done");
   commandToClient(%this, 'AllLoaded');
}
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
schedule(60000, 0, quit);
)";

std::string clientScript(int port)
{
   return "setNetPort(0);\n"
          "echo(\"CLIENT audio\" SPC OpenALInitDriver());\n"
          "function describe(%d) { return %d.volume SPC %d.type SPC %d.referenceDistance SPC %d.maxDistance SPC\n"
          "   %d.coneOutsideAngle SPC %d.minLoopGap SPC %d.maxLoopGap; }\n"
          "function clientCmdAllLoaded() { schedule(200, 0, finish); }\n"
          "function finish() {\n"
          "   for (%b = 3; %b < 40; %b++) {\n"
          "      if (!isObject(%b)) continue;\n"
          "      if (%b.getClassName() $= \"AudioDescription\") echo(\"CLIENT\" SPC %b SPC describe(%b));\n"
          "      if (%b.getClassName() $= \"AudioProfile\") echo(\"CLIENT PROFILE\" SPC %b SPC\n"
          "         alxGetWaveLen(%b.filename));\n"
          "   }\n"
          "   $c.delete();\n"
          "   schedule(200, 0, quit);\n"
          "}\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); quit(); }\n"
          "$c = new GameConnection();\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) +
          "\");\n"
          "schedule(60000, 0, quit);\n";
}

/// The server's datablock ids by name.
std::map<std::string, std::string> idsOf(const std::string& serverLog)
{
   std::map<std::string, std::string> ids;
   for (const std::string& line : linesStartingWith(serverLog, "SERVER BLOCK "))
      ids[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
   return ids;
}

/// The line the client printed for a datablock id, after "CLIENT <id> ".
std::string clientLine(const std::string& clientLog, const std::string& prefix, const std::string& id)
{
   const std::vector<std::string> lines = linesStartingWith(clientLog, prefix + id + " ");
   return lines.empty() ? "(none)" : lines[0];
}
} // namespace

TEST(AudioDataBlocksNetTest, ClientsHoldWhatTheServerDeclaredRepairedAndDownloadMissingSounds)
{
   useAudioConfig("alsoft-null.conf");
   std::ifstream file(std::string(VELMAR_TEST_DATA) + "/tone1s.wav", std::ios::binary);
   const std::string tone((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
   Program server;
   server.run(ServerScript, {{"QMV/sounds/ping.wav", tone}});
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program client;
   client.run(clientScript(port));
   ASSERT_EQ(client.wait(90), 0) << client.log();
   server.stop();
   const std::string serverLog = server.log();
   const std::string clientLog = client.log();

   EXPECT_TRUE(contains(serverLog, "Object 'NoDesc' is not a member of the 'AudioDescription' data block class"))
      << serverLog;
   EXPECT_TRUE(contains(serverLog, "AudioProfile: data dataBlock not networkable (use datablock to create)."));
   EXPECT_TRUE(contains(serverLog, "SERVER datablocks done")) << serverLog;
   EXPECT_TRUE(contains(clientLog, "CLIENT audio 1")) << clientLog;

   // volume, type, referenceDistance, maxDistance, coneOutsideAngle, minLoopGap, maxLoopGap: as
   // the server repaired them, and as the client holds them (the network's volume and type, the
   // defaults of what is not sent, the repairs made again: gaps of 0 and -3 become 0 and 0).
   const std::map<std::string, std::string> ids = idsOf(serverLog);
   const struct
   {
      const char* name;
      const char* server;
      const char* client;
   } cases[] = {
      {"Sent", "0.5 9 7 100 360 0 0", "0.492063 1 1 100 360 0 0"},
      {"Distances", "1 0 10 10.01 360 0 0", "1 0 10 10.01 360 0 0"},
      {"Below", "1 0 0 100 360 0 0", "1 0 0 100 360 0 0"},
      {"WideCone", "1 0 1 100 360 0 0", "1 0 1 100 360 0 0"},
      {"NarrowCone", "1 0 1 100 90 0 0", "1 0 1 100 90 0 0"},
      {"Gaps", "1 0 1 100 360 5 5", "1 0 1 100 360 5 5"},
      {"LowGaps", "1 0 1 100 360 0 -3", "1 0 1 100 360 0 0"},
      {"TypeRepair", "1 0 1 100 360 0 0", "1 0 1 100 360 0 0"},
      {"Hostile", "1 0 2 50 360 0 0", "1 0 2 50 360 0 0"},
   };
   for (const auto& c : cases)
   {
      ASSERT_EQ(ids.count(c.name), 1u) << c.name << "\n" << serverLog;
      EXPECT_EQ(linesStartingWith(serverLog, std::string("SERVER ") + c.name + " "), std::vector<std::string>{c.server})
         << c.name;
      EXPECT_EQ(clientLine(clientLog, "CLIENT ", ids.at(c.name)), c.client) << c.name << "\n" << clientLog;
   }
   // The field's name is printed as the string table first held it, which another class may set.
   EXPECT_TRUE(contains(serverLog, "Hostile(" + ids.at("Hostile") + ") - invalid value for "))
      << serverLog;
   EXPECT_TRUE(contains(serverLog, "eferenceDistance: \"1e40\" is not finite; the field keeps its value")) << serverLog;
   // The client had no ping.wav: it asked for it, got it and loaded the profile with it.
   EXPECT_TRUE(contains(clientLog, "Saving file QMV/sounds/ping.wav.")) << clientLog;
   EXPECT_EQ(clientLine(clientLog, "CLIENT PROFILE ", ids.at("Ping")), "1000") << clientLog;
   EXPECT_FALSE(contains(clientLog, "CLIENT error")) << clientLog;
}

TEST(AudioDataBlocksNetTest, ASoundOutsideTheWorkingDirectoryIsNeitherAskedForNorSent)
{
   useAudioConfig("alsoft-null.conf");
   Program server;
   server.run("setNetPort(0);\necho(\"PORT\" SPC getNetPort());\n"
              "datablock AudioDescription(Plain) { volume = 1; };\n"
              "datablock AudioProfile(Outside) { filename = \"../x.wav\"; description = Plain; };\n"
              "function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }\n"
              "function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }\n"
              "schedule(30000, 0, quit);\n");
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program client;
   client.run(clientScript(port));
   ASSERT_EQ(client.wait(60), 0) << client.log();
   server.stop();
   const std::string clientLog = client.log();
   EXPECT_TRUE(contains(clientLog, "not asking for '../x.wav'")) << clientLog;
   EXPECT_TRUE(contains(clientLog, "CLIENT error [AudioProfile(): missing sound file \"../x.wav\"]")) << clientLog;
   EXPECT_FALSE(contains(server.log(), "Sending file")) << server.log();
}
