// Two copies of the program on loopback: a server with a terrain block and clients that connect
// to it with the same terrain file, another file of the same name, none (with and without file
// downloads) and, at last, a corrupt file that the server hands out.
#include "../netPrograms.h"
#include "terrainTestFixture.h"

namespace
{
using namespace netPrograms;

const char* const TerrainFileName = "QMV/data/terrains/flat.ter";
const char* const TextureFileName = "QMV/data/terrains/grass.png";

/// The server: one terrain block on flat.ter, ghosted to every client that connects.
const char* const ServerScript = R"(
$pref::Net::PacketRateToClient = 32;
$pref::Net::PacketSize = 450;
setNetPort(0);
echo("PORT" SPC getNetPort());
new TerrainBlock(Terrain) {
   terrainFile = "QMV/data/terrains/flat.ter";
   squareSize = 4;
   emptySquares = "81984";
   bumpScale = 0;
};
echo("READY" SPC isObject(Terrain));
function GameConnection::onConnectRequest(%this, %address) { return ""; }
function GameConnection::onConnect(%this) { %this.activateGhosting(); }
schedule(100000, 0, quit);
)";

/// A client that reports the terrain ghost's fields, or why its connection was dropped.
std::string clientScript(int port, bool neverDownload)
{
   return std::string("$NetConnection::neverDownloadFiles = ") + (neverDownload ? "1" : "0") + ";\n" +
          "$pref::Net::PacketRateToClient = 32;\n"
          "$pref::Net::PacketSize = 450;\n"
          "setNetPort(0);\n"
          "$c = new TestGameConnection();\n"
          "$c.connect(\"127.0.0.1:" + std::to_string(port) + "\");\n" + R"(
function findTerrain() {
   for (%i = 0; %i < $c.getCount(); %i++) {
      %o = $c.getObject(%i);
      if (%o.getClassName() $= "TerrainBlock") return %o;
   }
   return 0;
}
function poll(%n) {
   %t = findTerrain();
   if (%t) {
      echo("CLIENT terrain" SPC %t.getSquareSize() SPC %t.emptySquares SPC %t.bumpScale SPC %t.terrainFile);
      $c.delete("done");
      schedule(200, 0, quit);
      return;
   }
   if (%n < 1800) schedule(50, 0, poll, %n + 1);
   else { echo("CLIENT no terrain"); quit(); }
}
function GameConnection::onConnectionAccepted(%this) { poll(0); }
function GameConnection::onConnectionDropped(%this, %reason) {
   echo("CLIENT dropped [" @ %reason @ "]");
   schedule(200, 0, quit);
}
function GameConnection::onConnectionError(%this, %error) {
   echo("CLIENT error [" @ %error @ "]");
   schedule(200, 0, quit);
}
function GameConnection::onConnectRequestRejected(%this, %reason) {
   echo("CLIENT rejected [" @ %reason @ "]");
   schedule(200, 0, quit);
}
)";
}

std::string bytesOf(const std::string& path)
{
   const Bytes bytes = readBytes(path);
   return std::string(bytes.begin(), bytes.end());
}

/// Runs one client with the given files to completion; its log.
std::string runClient(int port, bool neverDownload, const std::map<std::string, std::string>& files,
                      std::string* dir = nullptr, Program* keep = nullptr)
{
   Program local;
   Program& client = keep ? *keep : local;
   client.run(clientScript(port, neverDownload), files);
   EXPECT_EQ(client.wait(120), 0) << client.log();
   if (dir)
      *dir = client.dir();
   return client.log();
}

std::string withinLine(const std::string& log, const std::string& prefix)
{
   std::istringstream lines(log);
   for (std::string line; std::getline(lines, line);)
      if (line.compare(0, prefix.size(), prefix) == 0)
         return line.substr(prefix.size());
   return "";
}
} // namespace

// The same file: the ghost loads with the server's CRC, fields and runs (a bump scale of 0 sent
// as 0.0001). Another file under the name, or none while downloads are off: the client's
// connection ends with the terrain's own error.
TEST(TerrainProgramNetTest, ClientsWithTheSameFileAnotherOrNone)
{
   const std::string flat = bytesOf(fixturePath("flat"));
   const std::string grass = bytesOf(VELMAR_TEST_DATA "/grass.png");
   Program server;
   server.run(ServerScript, {{TerrainFileName, flat}, {TextureFileName, grass}});
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   ASSERT_TRUE(server.waitForLine("READY 1")) << server.log();

   const std::string same = runClient(port, true, {{TerrainFileName, flat}, {TextureFileName, grass}});
   EXPECT_EQ(withinLine(same, "CLIENT terrain "), std::string("4 81984 0.0001 ") + TerrainFileName) << same;
   EXPECT_TRUE(contains(server.log(), "Bump scale cannot be less than or equal to 0.  Setting to 0.0001.")) << server.log();

   std::string other = bytesOf(fixturePath("ramp"));
   const std::string different = runClient(port, true, {{TerrainFileName, other}, {TextureFileName, grass}});
   EXPECT_TRUE(contains(different, "CLIENT error [Your terrain file doesn't match the version that is running on the server.]"))
      << different;

   const std::string missing = runClient(port, true, {{TextureFileName, grass}});
   EXPECT_TRUE(contains(missing, std::string("CLIENT error [You are missing a file needed to play this mission: ") +
                                    TerrainFileName + "]"))
      << missing;
}

// Without the file and with downloads on, the client fetches it from the server and loads it. A
// corrupt file fetched the same way is refused with its console error, and the client's connection
// ends with an error. A terrain file is 200 KB or more, which takes the download its seconds.
TEST(TerrainDownloadSlowTest, ClientsThatDownloadTheFile)
{
   const std::string flat = bytesOf(fixturePath("flat"));
   const std::string grass = bytesOf(VELMAR_TEST_DATA "/grass.png");
   Program server;
   server.run(ServerScript, {{TerrainFileName, flat}, {TextureFileName, grass}});
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   ASSERT_TRUE(server.waitForLine("READY 1")) << server.log();

   std::string dir;
   Program downloading;
   const std::string fetched = runClient(port, false, {{TextureFileName, grass}}, &dir, &downloading);
   EXPECT_EQ(withinLine(fetched, "CLIENT terrain "), std::string("4 81984 0.0001 ") + TerrainFileName) << fetched;
   EXPECT_TRUE(bytesOf(dir + "/" + TerrainFileName) == flat) << "the downloaded file holds the server's bytes";

   // The server's block keeps the file it loaded; what it sends from now on is cut short.
   writeBytes(server.dir() + "/" + TerrainFileName, readBytes(fixturePath("corrupt_heights_cut")));
   const std::string corrupt = runClient(port, false, {{TextureFileName, grass}});
   EXPECT_TRUE(contains(corrupt, std::string("TerrainFile: ") + TerrainFileName + " is truncated or corrupt.")) << corrupt;
   EXPECT_TRUE(contains(corrupt, "CLIENT error [")) << corrupt;
   EXPECT_FALSE(contains(corrupt, "CLIENT terrain")) << corrupt;
}
