// The datablock transfer between two copies of the program on loopback, through a relay that
// loses and reorders datagrams: a server with forty datablocks of four classes sends them to a
// game connection client, which registers and preloads them in order and records its cache
// file; the server then plays sounds on the client and the client quits cleanly. A third copy
// loads the recorded cache file without any server, and refuses cut and damaged copies of it.
// Sound runs on OpenAL's null back end.
#include "../audioConfig.h"
#include "../netPrograms.h"
#include "programPictures.h"
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <cstdint>

using namespace netPrograms;

namespace
{
std::string wavFile()
{
   auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
   auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
   return "RIFF" + u32(36 + 2000) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(22050) + u32(44100) + u16(2) +
          u16(16) + "data" + u32(2000) + std::string(2000, '\x08');
}

/// Forty datablocks: two sound descriptions, two profiles naming them, a shape datablock and
/// thirty-five plain ones. The client is sent them all when it connects; once it has loaded
/// them the server plays a 2D and a 3D sound and sends the mission CRC.
const char* const ServerScript = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock AudioDescription(AudioNear) { volume = 0.8; is3D = true; maxDistance = 50; coneInsideAngle = 90; coneOutsideAngle = 180; };
datablock AudioDescription(AudioFlat) { volume = 0.5; };
datablock AudioProfile(BeepSound) { filename = "QMV/beep.wav"; description = AudioFlat; preload = true; };
datablock AudioProfile(BoomSound) { filename = "QMV/beep.wav"; description = AudioNear; };
datablock ShapeBaseData(CrateData) { cameraMaxDist = 4; };
for ($i = 0; $i < 35; $i++)
   eval("datablock SimDataBlock(Block" @ $i @ ") { internalName = \"b" @ $i @ "\"; };");
for ($i = 0; $i < DataBlockGroup.getCount(); $i++)
   echo("SERVER BLOCK" SPC DataBlockGroup.getObject($i).getId() SPC DataBlockGroup.getObject($i).getClassName());
function GameConnection::onConnect(%this) { echo("SERVER connect"); %this.transmitDataBlocks(7); }
function GameConnection::onDataBlocksDone(%this, %sequence)
{
   echo("SERVER datablocks done" SPC %sequence);
   echo("SERVER play2D" SPC %this.play2D(BeepSound));
   echo("SERVER play3D" SPC %this.play3D(BoomSound, "1 2 3 0 0 1 1.5"));
   echo("SERVER play2D of no profile" SPC %this.play2D(Block3));
   %this.setMissionCRC(12345);
   schedule(1500, 0, stillUp, %this);
}
// A while after the transfer the server is still there, and lets the client go.
function stillUp(%client) { echo("SERVER still up"); commandToClient(%client, 'Finish'); }
function GameConnection::onDrop(%this, %reason) { echo("SERVER drop"); schedule(300, 0, quit); }
schedule(60000, 0, quit);
)";

std::string clientScript(int port)
{
   return "setNetPort(0);\n"
          "echo(\"CLIENT audio\" SPC OpenALInitDriver());\n"
          "$pref::Client::EnableDatablockCache = true;\n"
          "$pref::Client::DatablockCacheFilename = \"cache/client.dbc\";\n"
          "function onDataBlockObjectReceived(%index, %total) { echo(\"RECEIVED\" SPC %index SPC %total); }\n"
          "function clientCmdFinish() {\n"
          "   for (%id = 3; %id < 43; %id++) echo(\"CLIENT BLOCK\" SPC %id SPC %id.getClassName());\n"
          "   echo(\"CLIENT profile description\" SPC (6).description.getId() SPC (5).description.getId());\n"
          "   echo(\"CLIENT volume\" SPC (4).volume);\n"
          "   $c.delete();\n"
          "   schedule(200, 0, quit);\n"
          "}\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); }\n"
          "$c = new GameConnection();\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) +
          "\");\n"
          "schedule(60000, 0, quit);\n";
}

uint32_t wordAt(const std::string& bytes, size_t at)
{
   return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
          uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

/// A program that loads the cache file given, with no server, and lists the datablocks that
/// came of it.
std::string loaderScript()
{
   return "$pref::Client::EnableDatablockCache = true;\n"
          "$pref::Client::DatablockCacheFilename = \"cache/client.dbc\";\n"
          "$loader = new GameConnection();\n"
          "$loader.loadDatablockCache();\n"
          "for (%id = 3; %id < 43; %id++) if (isObject(%id)) echo(\"LOADED BLOCK\" SPC %id SPC %id.getClassName());\n"
          "echo(\"LOADED description\" SPC (6).description.getId());\n"
          "quit();\n";
}
} // namespace

TEST(DataBlockTransferNetTest, DatablocksArriveInOrderAreCachedAndSoundsPlay)
{
   useAudioConfig("alsoft-null.conf");
   const std::map<std::string, std::string> sound = {{"QMV/beep.wav", wavFile()}};
   Program server;
   server.run(ServerScript, sound);
   const int serverPort = server.reportedPort();
   ASSERT_GT(serverPort, 0);
   Relay relay;
   const int relayPort = relay.run(serverPort, {"--seed", "7", "--loss", "0.1", "--delay", "10", "--jitter", "10"});
   ASSERT_GT(relayPort, 0);

   Program client;
   client.run(clientScript(relayPort), sound);
   ASSERT_EQ(client.wait(90), 0) << client.log();
   ASSERT_EQ(server.wait(30), 0) << server.log();
   const std::string serverLog = server.log();
   const std::string clientLog = client.log();

   // Every datablock arrived once, in group order, under the server's id and class.
   const std::vector<std::string> received = linesStartingWith(clientLog, "RECEIVED ");
   ASSERT_EQ(received.size(), 40u) << clientLog;
   for (size_t i = 0; i < received.size(); i++)
      EXPECT_EQ(received[i], std::to_string(i) + " 40");
   const std::vector<std::string> serverBlocks = linesStartingWith(serverLog, "SERVER BLOCK ");
   EXPECT_EQ(linesStartingWith(clientLog, "CLIENT BLOCK "), serverBlocks);
   ASSERT_EQ(serverBlocks.size(), 40u);
   EXPECT_EQ(serverBlocks[1], "4 AudioDescription");
   EXPECT_EQ(serverBlocks[3], "6 AudioProfile");
   EXPECT_EQ(serverBlocks[4], "7 ShapeBaseData");

   // Preloaded on the client: each profile found the description that arrived before it.
   EXPECT_TRUE(contains(clientLog, "CLIENT profile description 3 4")) << clientLog;
   EXPECT_TRUE(contains(clientLog, "CLIENT volume 0.49")) << clientLog;
   EXPECT_FALSE(contains(clientLog, "CLIENT error")) << clientLog;

   // The client loaded everything, the server heard so, and its sounds went out.
   EXPECT_TRUE(contains(serverLog, "SERVER datablocks done 7")) << serverLog;
   EXPECT_TRUE(contains(serverLog, "SERVER play2D 1"));
   EXPECT_TRUE(contains(serverLog, "SERVER play3D 1"));
   EXPECT_TRUE(contains(serverLog, "SERVER play2D of no profile 0"));
   EXPECT_TRUE(contains(serverLog, "SERVER still up"));
   EXPECT_TRUE(contains(clientLog, "CLIENT audio 1")) << clientLog;
   EXPECT_TRUE(contains(relay.log(), " lost")) << "the relay lost nothing: the window was not exercised";

   // The cache file the client wrote once its transfer was loaded.
   // Read whole: the cache is binary, and the log reader would drop its carriage-return bytes.
   std::stringstream cacheBytes;
   cacheBytes << std::ifstream(client.dir() + "/cache/client.dbc", std::ios::binary).rdbuf();
   const std::string cache = cacheBytes.str();
   ASSERT_GT(cache.size(), 16u);
   EXPECT_EQ(wordAt(cache, 0), 0x48158Eu);
   EXPECT_EQ(wordAt(cache, 12), 0x48158Eu);
   EXPECT_EQ(wordAt(cache, 8), 0xFFFFFFFFu);
   const uint32_t dataSize = wordAt(cache, 4);
   EXPECT_EQ(cache.size(), 16 + (dataSize + 3) / 4 * 4);

   // Another program loads the same datablocks from the file alone.
   Program loader;
   loader.run(loaderScript(), {{"cache/client.dbc", cache}, {"QMV/beep.wav", wavFile()}});
   ASSERT_EQ(loader.wait(30), 0);
   std::vector<std::string> expected;
   for (const std::string& block : serverBlocks)
      expected.push_back(block);
   EXPECT_EQ(linesStartingWith(loader.log(), "LOADED BLOCK "), expected) << loader.log();
   EXPECT_TRUE(contains(loader.log(), "LOADED description 3")) << loader.log();

   // A copy cut to its header and one cut inside an entry are refused with a console error.
   Program cut;
   cut.run(loaderScript(), {{"cache/client.dbc", cache.substr(0, 16)}});
   ASSERT_EQ(cut.wait(30), 0);
   EXPECT_TRUE(contains(cut.log(), "File 'cache/client.dbc' is too small to be a valid datablock cache.")) << cut.log();
   EXPECT_TRUE(linesStartingWith(cut.log(), "LOADED BLOCK ").empty());

   // Cut inside the first entry: the header passes, the entry reads past the end.
   Program broken;
   broken.run(loaderScript(), {{"cache/client.dbc", cache.substr(0, 16 + 4)}});
   ASSERT_EQ(broken.wait(30), 0);
   EXPECT_TRUE(contains(broken.log(), "GameConnection::loadDatablockCache_Continue - Invalid packet in "
                                      "SimDataBlockEvent::unpack() in file 'cache/client.dbc'."))
      << broken.log();
}

namespace
{
/// A server of the test build whose datablocks need files: 5 and 8 need files only the server
/// has, 9 one that nobody has when badFile is given. Each client is sent them all.
std::string fileServerScript(bool badFile)
{
   std::string script = "setNetPort(0);\n"
                        "echo(\"PORT\" SPC getNetPort());\n"
                        "datablock AudioDescription(AudioFlat) { volume = 0.5; };\n"
                        "datablock TestFileDataBlock(First) { fileName = \"\"; };\n"
                        "datablock TestFileDataBlock(Crate) { fileName = \"QMV/art/crate.png QMV/art/crate.dts\"; };\n"
                        "datablock SimDataBlock(Plain0) { internalName = a; };\n"
                        "datablock SimDataBlock(Plain1) { internalName = b; };\n"
                        "datablock TestFileDataBlock(Barrel) { fileName = \"QMV/art/barrel.png\"; };\n";
   if (badFile)
      script += "datablock TestFileDataBlock(Ghost) { fileName = \"QMV/art/nowhere.png\"; };\n";
   script += "function GameConnection::onConnect(%this) { %this.transmitDataBlocks(3); }\n"
             "function GameConnection::onDataBlocksDone(%this, %s) { echo(\"SERVER datablocks done\" SPC %s);"
             " commandToClient(%this, 'Finish'); }\n"
             "function GameConnection::onDrop(%this, %r) { echo(\"SERVER drop [\" @ %r @ \"]\"); schedule(300, 0, quit); }\n"
             "schedule(60000, 0, quit);\n";
   return script;
}

std::string fileClientScript(int port)
{
   return "setNetPort(0);\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\");"
          " schedule(300, 0, quit); }\n"
          "function clientCmdFinish() { $c.delete(); schedule(300, 0, quit); }\n"
          "$c = new GameConnection();\n"
          "$c.connect(\"127.0.0.1:" + std::to_string(port) + "\");\n"
          "schedule(60000, 0, quit);\n";
}

const std::map<std::string, std::string> ServerArt = {
   {"QMV/art/crate.png", std::string("\x89PNG crate bytes", 16)},
   {"QMV/art/crate.dts", std::string(300, 'd')},
   {"QMV/art/barrel.png", std::string(1000, 'b')},
};
} // namespace

// Datablocks whose files the client lacks: the client fetches them from the server between
// preloads and goes on, preloading every datablock in the order it arrived.
TEST(DataBlockTransferNetTest, MissingFilesAreFetchedBetweenPreloads)
{
   Program server;
   server.run(fileServerScript(false), ServerArt, VELMAR_FILE_DATABLOCK_PROGRAM);
   const int serverPort = server.reportedPort();
   ASSERT_GT(serverPort, 0);
   Relay relay;
   const int relayPort = relay.run(serverPort, {"--seed", "3", "--loss", "0.1", "--delay", "10"});
   ASSERT_GT(relayPort, 0);
   Program client;
   client.run(fileClientScript(relayPort), {}, VELMAR_FILE_DATABLOCK_PROGRAM);
   ASSERT_EQ(client.wait(90), 0) << client.log();
   ASSERT_EQ(server.wait(30), 0) << server.log();
   const std::string clientLog = client.log();

   EXPECT_EQ(linesStartingWith(clientLog, "TestFileDataBlock preloaded "),
             (std::vector<std::string>{"4", "5", "8"}))
      << clientLog;
   EXPECT_TRUE(contains(clientLog, "Sending request for file QMV/art/crate.png")) << clientLog;
   EXPECT_TRUE(contains(clientLog, "Sending request for file QMV/art/barrel.png")) << clientLog;
   EXPECT_EQ(readFile(client.dir() + "/QMV/art/crate.dts"), std::string(300, 'd'));
   EXPECT_EQ(readFile(client.dir() + "/QMV/art/barrel.png"), std::string(1000, 'b'));
   EXPECT_FALSE(contains(clientLog, "CLIENT error")) << clientLog;
   EXPECT_TRUE(contains(server.log(), "SERVER datablocks done 3")) << server.log();
}

// A file the server cannot send either: the client drops the connection with the datablock's
// own error once the download brought nothing.
TEST(DataBlockTransferNetTest, AFileNobodyHasFailsTheConnectionWithTheDatablocksError)
{
   Program server;
   server.run(fileServerScript(true), ServerArt, VELMAR_FILE_DATABLOCK_PROGRAM);
   const int serverPort = server.reportedPort();
   ASSERT_GT(serverPort, 0);
   Program client;
   client.run(fileClientScript(serverPort), {}, VELMAR_FILE_DATABLOCK_PROGRAM);
   ASSERT_EQ(client.wait(90), 0) << client.log();
   ASSERT_EQ(server.wait(30), 0) << server.log();
   const std::string clientLog = client.log();
   EXPECT_TRUE(contains(clientLog, "CLIENT error [TestFileDataBlock 9 is missing QMV/art/nowhere.png.]")) << clientLog;
   EXPECT_EQ(linesStartingWith(clientLog, "TestFileDataBlock preloaded "),
             (std::vector<std::string>{"4", "5", "8"}))
      << clientLog;
   EXPECT_FALSE(contains(server.log(), "SERVER datablocks done")) << server.log();
}

// A hostile server's datablocks name more new files than the client lets one peer add to its
// string table (a low limit here, so that the test sends few): the client drops the server
// with the limit's error, and both programs go on.
TEST(DataBlockTransferNetTest, AServerWhoseDatablocksNameTooManyNewStringsIsDropped)
{
   Program server;
   server.run(R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock AudioDescription(AudioFlat) { volume = 0.5; };
for ($i = 0; $i < 600; $i++)
   eval("datablock AudioProfile(Name" @ $i @ ") { filename = \"QMV/names/sound" @ $i @ ".wav\"; description = AudioFlat; };");
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDrop(%this, %reason) { echo("SERVER drop [" @ %reason @ "]"); schedule(1000, 0, stillUp); }
function stillUp() { echo("SERVER still up"); quit(); }
schedule(60000, 0, quit);
)");
   const int port = server.reportedPort();
   ASSERT_GT(port, 0);
   Program client;
   client.run("setNetPort(0);\n"
              "$Pref::Net::MaxPeerStrings = 400;\n"
              "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); "
              "schedule(1000, 0, stillUp); }\n"
              "function stillUp() { echo(\"CLIENT still up\"); quit(); }\n"
              "$c = new GameConnection();\n"
              "$c.connect(\"127.0.0.1:" +
              std::to_string(port) +
              "\");\n"
              "schedule(60000, 0, quit);\n");
   ASSERT_EQ(client.wait(90), 0) << client.log();
   ASSERT_EQ(server.wait(30), 0) << server.log();
   EXPECT_TRUE(contains(client.log(), "CLIENT error [The peer sent too many new names.]")) << client.log();
   EXPECT_TRUE(contains(client.log(), "past the limit of 400 strings or 4194304 bytes")) << client.log();
   EXPECT_TRUE(contains(client.log(), "CLIENT still up")) << client.log();
   EXPECT_TRUE(contains(server.log(), "SERVER still up")) << server.log();
}

namespace
{
/// A server whose one shape datablock draws in a texture beside its shape.
const char* const TexturedServerScript = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock ShapeBaseData(Parts) { shapeFile = "QMV/art/parts.dts"; };
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(3); }
function GameConnection::onDataBlocksDone(%this, %s) { echo("SERVER datablocks done" SPC %s); commandToClient(%this, 'Finish'); }
function GameConnection::onDrop(%this, %r) { schedule(300, 0, quit); }
schedule(60000, 0, quit);
)";
} // namespace

// A client that has a shape but not its texture: the first, strict preload fails on the
// texture, the client fetches it from the server and loads; when the server lacks it too, the
// preload after the empty download takes the shape without it, and the client joins all the same.
TEST(DataBlockTransferNetTest, AMissingTextureIsFetchedAndOneNobodyHasIsDoneWithout)
{
   const std::string shape = readBytes(VELMAR_SHAPES_DIR "/parts.dts");
   const std::string texture = readBytes(VELMAR_SHAPE_TEXTURES "/red.png");
   for (const bool serverHasIt : {true, false})
   {
      SCOPED_TRACE(serverHasIt ? "the server has the texture" : "nobody has the texture");
      std::map<std::string, std::string> serverFiles = {{"QMV/art/parts.dts", shape}};
      if (serverHasIt)
         serverFiles["QMV/art/parts.png"] = texture;
      Program server;
      server.run(TexturedServerScript, serverFiles);
      const int port = server.reportedPort();
      ASSERT_GT(port, 0);
      Program client;
      client.run(fileClientScript(port), {{"QMV/art/parts.dts", shape}});
      ASSERT_EQ(client.wait(90), 0) << client.log();
      ASSERT_EQ(server.wait(30), 0) << server.log();
      EXPECT_TRUE(contains(server.log(), "SERVER datablocks done 3")) << server.log() << client.log();
      EXPECT_FALSE(contains(client.log(), "CLIENT error")) << client.log();
      EXPECT_TRUE(contains(client.log(), "Sending request for file QMV/art/parts.png")) << client.log();
      EXPECT_EQ(readBytes(client.dir() + "/QMV/art/parts.png"), serverHasIt ? texture : "");
   }
}
