// The demo mod's network game (game/QMV run by the program itself): a dedicated server on the
// first mission and a client that runs its player through the gate and over the coin print
// what happens, line for line, and so do a server on the terrain mission and a client that
// drives its car; the terrain mission's lightning strikes the flyer on its pad once a minute; a
// client that hears its own shot and its spell's tone; and as a user and a hostile peer meet
// it: a password is never echoed, a client answers no connect requests, a peer's escape
// sequences reach the terminal shown escaped, and a client whose connection cannot be made,
// fails or goes silent says why and quits.
#include "../audioConfig.h"
#include "../netPrograms.h"
#include "demoModFiles.h"
#include "programRun.h"
#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>

namespace
{
using namespace netPrograms;

/// Runs the demo mod in the program, with lines of a test after its main.cs and more files
/// beside the mod's, its sound on OpenAL's null back end unless a config is given.
void runDemo(Program& program, const std::vector<std::string>& arguments, const std::string& extra = "",
             const std::string& audioConfig = "", const std::map<std::string, std::string>& more = {})
{
   if (audioConfig.empty())
      useAudioConfig("alsoft-null.conf");
   else
      setenv("ALSOFT_CONF", audioConfig.c_str(), 1);
   std::map<std::string, std::string> mod = demoMod::files(extra);
   mod.insert(more.begin(), more.end());
   const std::string main = mod["QMV/main.cs"];
   mod.erase("QMV/main.cs");
   program.run(main, mod, VELMAR_BINARY_DIR "/velmar", arguments);
}

/// A dedicated demo server on a port the system picks; its port, or "" when it did not start.
std::string startServer(Program& server, const std::vector<std::string>& extraArguments = {},
                        const std::string& extra = "")
{
   std::vector<std::string> arguments = {"-dedicated", "-port", "0"};
   arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
   runDemo(server, arguments, extra);
   std::string port;
   return server.waitForLine("Dedicated server listening on UDP port ", &port) ? port.substr(0, port.find(' ')) : "";
}

/// A server's watch on the objects a cast makes: every 100 ms it looks at every object by id and
/// prints, when they change, how many spells there are and how many objects of the kinds only
/// a client makes (the kit's emitters, pools and lights).
const char* const CastObjectCount = R"X(
function demoCountCastObjects()
{
   %top = new ScriptObject();
   %last = %top.getId();
   %top.delete();
   %spells = 0;
   %clientSide = 0;
   for (%id = 1; %id < %last; %id++)
      if (isObject(%id))
      {
         %class = %id.getClassName();
         if (%class $= "zphMagicSpell")
            %spells++;
         else if (%class $= "ParticleEmitter" || %class $= "zphParticlePool" || %class $= "zphLight")
            %clientSide++;
      }
   %counts = "spells" SPC %spells SPC "client-side" SPC %clientSide;
   if (%counts !$= $demoCastCounts)
      echo("Cast objects:" SPC %counts);
   $demoCastCounts = %counts;
   schedule(100, 0, demoCountCastObjects);
}
demoCountCastObjects();
)X";

/// Whether a connect challenge request to the port on loopback gets any answer within the time.
bool answersAChallenge(int port, int milliseconds)
{
   const int peer = ::socket(AF_INET, SOCK_DGRAM, 0);
   sockaddr_in to = {};
   to.sin_family = AF_INET;
   to.sin_port = htons(uint16_t(port));
   to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
   const uint8_t request[5] = {26, 1, 2, 3, 4}; // type, then the handshake sequence
   ::sendto(peer, request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
   pollfd p = {peer, POLLIN, 0};
   const bool answered = ::poll(&p, 1, milliseconds) > 0;
   ::close(peer);
   return answered;
}

/// The three coordinates of an "x y z" text; false unless there are exactly three numbers.
bool readPoint(const std::string& text, double point[3])
{
   std::istringstream in(text);
   std::string rest;
   return bool(in >> point[0] >> point[1] >> point[2]) && !(in >> rest);
}

/// Whether the text is three numbers, one blank apart, each with an optional minus sign and
/// exactly two decimals.
bool hasTwoDecimalsEach(const std::string& text)
{
   std::istringstream in(text);
   std::string word;
   int words = 0;
   for (; in >> word; words++)
   {
      const std::size_t digits = word[0] == '-' ? 1 : 0;
      const std::size_t point = word.find('.');
      if (point == std::string::npos || point == digits || point + 3 != word.size() ||
          word.find_first_not_of("0123456789", digits) != point ||
          word.find_first_not_of("0123456789", point + 1) != std::string::npos)
         return false;
   }
   return words == 3 && text.find("  ") == std::string::npos && text.front() != ' ' && text.back() != ' ';
}

/// The points of the "Car at x y z" lines of a part of a log, each checked to have two decimals.
std::vector<std::vector<double>> carLines(const std::string& log)
{
   std::vector<std::vector<double>> points;
   for (const std::string& line : linesStartingWith(log, "Car at "))
   {
      double point[3] = {};
      EXPECT_TRUE(hasTwoDecimalsEach(line)) << line;
      EXPECT_TRUE(readPoint(line, point)) << line;
      points.push_back({point[0], point[1], point[2]});
   }
   return points;
}

/// The part of a log after the first occurrence of the text ("" without one).
std::string after(const std::string& log, const std::string& text)
{
   const size_t at = log.find(text);
   return at == std::string::npos ? "" : log.substr(at + text.size());
}

/// Waits up to a minute for the program's log to satisfy the condition, reading it every tenth
/// of a second: a step waits for what it needs, not for a time a fast machine takes.
template <class Condition> bool waitForLog(const Program& program, Condition condition)
{
   for (int i = 0; i < 600; i++)
   {
      if (condition(program.log()))
         return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
   }
   return false;
}

/// Whether the car has come to rest: the last two "Car at" lines are the same.
bool carAtRest(const std::string& log)
{
   const std::vector<std::string> lines = linesStartingWith(log, "Car at ");
   return lines.size() >= 2 && lines[lines.size() - 1] == lines[lines.size() - 2];
}
} // namespace

// The dedicated server loads the mission and says so; a client joins, runs straight ahead from
// the spawn point through the gate and over the coin, and leaves. Every line either program
// prints of the game is checked as it stands; the bot meanwhile walks its markers in turn. On
// the flat floor the player runs 0.32 a tick, so where it stopped lies a whole number of ticks
// from where it started.
TEST(DemoModNetTest, TheServerAndAClientPrintTheMissionsLinesExactly)
{
   Program server;
   const std::string port = startServer(server, {}, CastObjectCount);
   ASSERT_FALSE(port.empty()) << server.log();
   Program client;
   runDemo(client, {"-connect", "127.0.0.1:" + port, "-name", "Ada"});
   ASSERT_EQ(client.wait(60), 0) << client.log();
   ASSERT_TRUE(server.waitForLine("Ada left (Demo over)")) << server.log();
   server.stop();
   const std::string serverLog = server.log();
   const std::string clientLog = client.log();

   EXPECT_EQ(count(serverLog, "Demo mission loaded: floor, gate, jump pad, coin, crate, bot.\n"), 1u) << serverLog;
   EXPECT_EQ(count(serverLog, "Demo effects: smoke at the gate\n"), 1u) << serverLog;
   const std::vector<std::string> joined = linesStartingWith(serverLog, "Ada joined as player ");
   ASSERT_EQ(joined.size(), 1u) << serverLog;
   const std::string id = joined[0].substr(0, joined[0].find(' '));
   EXPECT_GT(std::atoi(id.c_str()), 0) << joined[0];
   EXPECT_EQ(joined[0], id + " at 0 -30 0");
   // Each needle after the first ends its line, so the next starts where a line starts: the
   // coin's line may follow the gate's directly.
   EXPECT_TRUE(containsInOrder(serverLog, {"Demo mission loaded", "Ada joined as player " + id + " at 0 -30 0\n",
                                           "\nAda entered the gate\n", "Ada picked up the coin\n",
                                           "Ada left (Demo over); their player stopped at "}))
      << serverLog;
   EXPECT_EQ(count(serverLog, "Ada entered the gate"), 1u) << serverLog;
   EXPECT_EQ(count(serverLog, "Ada picked up the coin"), 1u) << serverLog;
   // The client casts one bolt at the bot on its way: the cast, then the hit where it struck.
   EXPECT_TRUE(containsInOrder(serverLog, {"\nDemo spell: Ada cast a bolt at the bot\n", "\nDemo spell hit the bot at "}))
      << serverLog;
   const std::vector<std::string> hits = linesStartingWith(serverLog, "Demo spell hit the bot at ");
   ASSERT_EQ(hits.size(), 1u) << serverLog;
   EXPECT_TRUE(hasTwoDecimalsEach(hits[0])) << hits[0];
   // The cast's sparks, dust ring and light are the client's alone: the dedicated server makes
   // none while its spell stands (and its kit light could not register there and would say
   // so), and the client's start.
   // The scripted client has no play screen, so the cast bar's controller finds no control and
   // says so (its one expected line); no other adapter complains.
   EXPECT_FALSE(contains(serverLog, "zphEA_")) << serverLog;
   EXPECT_TRUE(contains(serverLog, "Cast objects: spells 1 client-side 0\n")) << serverLog;
   for (const std::string& counts : linesStartingWith(serverLog, "Cast objects: "))
      EXPECT_EQ(counts.substr(counts.find("client-side")), "client-side 0") << serverLog;
   const std::string noBar = "zphEA_GuiController::ea_start() -- failed to find control \"DemoCastBar\".\n";
   std::string otherLines = clientLog;
   for (size_t at = otherLines.find(noBar); at != std::string::npos; at = otherLines.find(noBar))
      otherLines.erase(at, noBar.size());
   EXPECT_FALSE(contains(otherLines, "zphEA_")) << clientLog;
   // The client's ghost of the player's spell book, and its own cast seen through the kit's
   // global casting callbacks.
   EXPECT_EQ(count(clientLog, "Demo spell book: 1 page, bolt in slot 0\n"), 1u) << clientLog;
   EXPECT_TRUE(containsInOrder(clientLog, {"\nCasting started\n", "\nCasting done\n"})) << clientLog;
   EXPECT_EQ(count(clientLog, "Casting started\n"), 1u) << clientLog;
   // The coin's effect: its console line on both sides (the client's through the restricted
   // evaluation of the name), then the server's script event.
   EXPECT_TRUE(containsInOrder(serverLog, {"\nAda picked up the coin\n", "ConsoleMessage: \"Coin taken by Ada\"\n",
                                           "Coin effect for Ada\n"}))
      << serverLog;
   EXPECT_EQ(count(serverLog, "ConsoleMessage: \"Coin taken by Ada\""), 1u) << serverLog;
   EXPECT_EQ(count(serverLog, "Coin effect for Ada"), 1u) << serverLog;
   EXPECT_EQ(count(clientLog, "ConsoleMessage: \"Coin taken by Ada\"\n"), 1u) << clientLog;
   const std::vector<std::string> markers = linesStartingWith(serverLog, "Bot reached marker ");
   ASSERT_GE(markers.size(), 2u) << serverLog;
   for (size_t i = 0; i < markers.size(); i++)
      EXPECT_EQ(markers[i], std::to_string(int(i + 1) % 4 + 1)) << "the bot's " << i + 1 << ". marker";
   // The bot's spark at each marker (the last one may still be on its way).
   EXPECT_GE(count(serverLog, "ConsoleMessage: \"DemoSpark cast\""), markers.size() - 1) << serverLog;
   EXPECT_LE(count(serverLog, "ConsoleMessage: \"DemoSpark cast\""), markers.size()) << serverLog;
   EXPECT_GE(count(serverLog, "DemoSpark touched Bot"), markers.size() - 1) << serverLog;
   // Its burst: 600 rounds a minute for half a second, every shot still flying at the end.
   const std::vector<std::string> bursts = linesStartingWith(serverLog, "DemoSpark: ");
   EXPECT_GE(bursts.size(), markers.size() - 1) << serverLog;
   for (const std::string& burst : bursts)
      EXPECT_TRUE(burst == "4 shots" || burst == "5 shots") << burst;
   // Its shots and sparks take the shot's trail and explosion: no datablock names one not made yet.
   EXPECT_FALSE(contains(serverLog, "is not a member of the")) << serverLog;
   // Its mote circles the bot at shoulder height, bobbing by at most 1, and says where it is
   // once a spark; the bot stands at another marker each time, so no two places are the same.
   const std::vector<std::string> motes = linesStartingWith(serverLog, "DemoSpark at ");
   EXPECT_GE(motes.size(), markers.size() - 1) << serverLog;
   EXPECT_LE(motes.size(), markers.size()) << serverLog;
   for (size_t i = 0; i < motes.size(); i++)
   {
      double mote[3] = {};
      EXPECT_TRUE(hasTwoDecimalsEach(motes[i])) << motes[i];
      EXPECT_TRUE(readPoint(motes[i], mote)) << motes[i];
      EXPECT_GE(mote[2], 0.5) << motes[i];
      EXPECT_LE(mote[2], 2.5 + 0.01) << motes[i];
      EXPECT_TRUE(i == 0 || motes[i] != motes[i - 1]) << serverLog;
   }

   EXPECT_TRUE(containsInOrder(clientLog, {"Connected.", "The server gave us player ",
                                           "[chat] Gate: Ada walked through the gate.\n", "Done running"}))
      << clientLog;
   EXPECT_EQ(count(clientLog, "[chat] Ada: Hello from Ada!\n"), 1u) << clientLog;
   double start[3] = {0, -30, 0};
   double last[3] = {0, -30, 0};
   for (int second = 1; second <= 3; second++)
   {
      const std::vector<std::string> at = linesStartingWith(clientLog, "  " + std::to_string(second) + " s: our player is at ");
      ASSERT_EQ(at.size(), 1u) << clientLog;
      double point[3];
      ASSERT_TRUE(readPoint(at[0], point)) << at[0];
      EXPECT_EQ(point[0], 0.0) << at[0];
      EXPECT_GT(point[1], last[1] + 5.0) << at[0];
      std::copy(point, point + 3, last);
   }
   const std::vector<std::string> stopped = linesStartingWith(clientLog, "Done running: our player stopped at ");
   ASSERT_EQ(stopped.size(), 1u) << clientLog;
   const std::string position = stopped[0].substr(0, stopped[0].find(';'));
   EXPECT_EQ(stopped[0], position + "; leaving the server.");
   EXPECT_EQ(linesStartingWith(serverLog, "Ada left (Demo over); their player stopped at "), std::vector<std::string>{position});
   double end[3];
   ASSERT_TRUE(readPoint(position, end)) << position;
   const double ticks = (end[1] - start[1]) / 0.32;
   EXPECT_NEAR(ticks, std::round(ticks), 1e-3 / 0.32) << position;
   // Three seconds of running are some 94 ticks.
   EXPECT_GT(ticks, 80) << position;
   EXPECT_LT(ticks, 110) << position;
}

// A dedicated server on the terrain mission prints the car's place once a second; a client
// joins (the server tells it the mission), grows the mission's grass and boulders, lights the
// scene, takes the car, switches the room's lamp on, drives the car straight at the room's door into the trigger
// before it, where the door opens, brakes and leaves. The server's lines are exact: the car
// rests where it settled until it is driven, and where it stopped after the client left, which
// is where the client saw it stop. The client's own lines, a second apart, follow the car along
// its straight run.
TEST(DemoModNetTest, TheServerAndAClientPrintTheTerrainMissionsLinesExactly)
{
   Program server;
   const std::string port = startServer(server, {"-mission", "terrain"});
   ASSERT_FALSE(port.empty()) << server.log();
   // The car settles on its springs before anyone drives it.
   ASSERT_TRUE(waitForLog(server, carAtRest)) << server.log();
   Program client;
   runDemo(client, {"-connect", "127.0.0.1:" + port, "-name", "Ada"});
   ASSERT_EQ(client.wait(60), 0) << client.log();
   ASSERT_TRUE(server.waitForLine("Ada left (Demo over)")) << server.log();
   // Two of the server's lines after the client left: where the car stands parked.
   ASSERT_TRUE(waitForLog(server, [](const std::string& log) {
      return linesStartingWith(after(log, "Ada left (Demo over)"), "Car at ").size() >= 2;
   })) << server.log();
   server.stop();
   const std::string serverLog = server.log();
   const std::string clientLog = client.log();

   const char* const once[] = {"Demo mission loaded: terrain, sky, water, room, house, car, flyer.\n"
                               "Demo weather: rain, lightning, screen\n",
                               "\nAda drives the car\n", "\nThe room's lamp is on.\nAda switched the room's lamp on\n",
                               "\nThe room's door opens.\n",
                               "Demo lights: 2 light objects, 1 volume light, 1 lighting filter.\n",
                               "\nAda brought dusk\n", "Ada brought the day back\n"};
   for (const char* line : once)
      EXPECT_EQ(count(serverLog, line), 1u) << line << "\n" << serverLog;
   EXPECT_TRUE(containsInOrder(serverLog, {once[0], once[4], "\nAda joined as player ", once[1], once[2], once[5],
                                           once[3], once[6], "\nAda left (Demo over); the car stopped at "}))
      << serverLog;
   // The pad's lightning strikes first a minute after the mission loaded: not in this drive.
   EXPECT_FALSE(contains(serverLog, "Lightning struck")) << serverLog;

   // Before it is driven the car stands still: its last lines then are all the same.
   const std::vector<std::vector<double>> waiting = carLines(serverLog.substr(0, serverLog.find(once[1])));
   ASSERT_GE(waiting.size(), 2u) << serverLog;
   const std::vector<double> rest = waiting.back();
   EXPECT_EQ(waiting[waiting.size() - 2], rest) << serverLog;
   const std::vector<std::string> joined = linesStartingWith(serverLog, "Ada joined as player ");
   ASSERT_EQ(joined.size(), 1u) << serverLog;
   double spawn[3];
   ASSERT_TRUE(readPoint(after(joined[0], " at "), spawn)) << joined[0];
   EXPECT_NEAR(std::hypot(spawn[0] - rest[0], spawn[1] - rest[1]), 4, 0.02) << joined[0];

   // Where the car stopped: the client's last line, the server's line as the client left, and
   // every "Car at" line of the server after it.
   const std::vector<std::string> stopped = linesStartingWith(clientLog, "Done driving: the car stopped at ");
   ASSERT_EQ(stopped.size(), 1u) << clientLog;
   const std::string position = stopped[0].substr(0, stopped[0].find(';'));
   EXPECT_EQ(stopped[0], position + "; leaving the server.");
   EXPECT_EQ(linesStartingWith(serverLog, "Ada left (Demo over); the car stopped at "), std::vector<std::string>{position});
   // Then a last look at the car through the kit's camera in its third-person mode.
   EXPECT_TRUE(containsInOrder(clientLog, {"Done driving: ", "\nWatching the car through the kit's camera: ThirdPerson\n"}))
      << clientLog;
   double stop[3];
   ASSERT_TRUE(readPoint(position, stop)) << position;
   const std::vector<double> end(stop, stop + 3);
   const std::vector<std::vector<double>> parked = carLines(after(serverLog, "Ada left (Demo over)"));
   ASSERT_GE(parked.size(), 1u) << serverLog;
   for (const std::vector<double>& point : parked)
      EXPECT_EQ(point, end) << serverLog;

   EXPECT_TRUE(containsInOrder(clientLog, {"The server runs the terrain mission.\n", "The server gave us player ",
                                           "\nThe terrain mission's scene is lit.", "\nWe drive the car ",
                                           "\nDusk filter on.\n", "\nCar at ", "\nThe room's door opened.\n",
                                           "Dusk filter off.\n", "Done driving"}))
      << clientLog;
   // The client grew the mission's grass and boulders once their ghosts were there.
   EXPECT_TRUE(containsInOrder(clientLog, {"\nfxFoliageReplicator - Lev: 2  PotNodes: 21  Used: ",
                                           "\nfxFoliageReplicator - Client Foliage Replication Startup is complete.",
                                           "\nClient Replication Startup has Happened!\n"}))
      << clientLog;
   // Each second further along the line from where the car rested to where it stopped, within
   // the car's lane. The line is a chord of the car's slightly curving run, and where the car
   // stops depends on how soon the client heard that the door opened: on a busy machine later,
   // further along, and the chord lies further from the run's middle.
   const std::vector<std::vector<double>> driving = carLines(clientLog);
   ASSERT_GE(driving.size(), 3u) << clientLog;
   double last = 0;
   for (const std::vector<double>& point : driving)
   {
      EXPECT_LT(demoMod::offLine(point, rest, end), 1.0) << clientLog;
      const double along = std::hypot(point[0] - rest[0], point[1] - rest[1]);
      EXPECT_GT(along, last + 1.0) << clientLog;
      last = along;
   }
   EXPECT_GT(std::hypot(end[0] - rest[0], end[1] - rest[1]), last) << "the car rolled on as it braked";
}

// Clients that join a server on the terrain mission light its scene a second after they join,
// under the name of the mission file the server told them: three in fresh directories, with 1,
// 2 and one lighting worker per core, write the same cache file beside it, and a fourth given
// that file loads it instead, leaving it as it was. Each says that the scene is lit (and here
// then quits).
TEST(DemoModNetTest, ClientsLightTheTerrainMissionAlikeAndLoadTheCacheLater)
{
   Program server;
   const std::string port = startServer(server, {"-mission", "terrain"});
   ASSERT_FALSE(port.empty()) << server.log();
   const std::string quitWhenLit = "function terrainSceneLit()\n{\n   echo(\"The terrain mission's scene is lit.\");\n"
                                   "   quit();\n}\n";
   // The log of a client run to its end and the cache files it leaves, by name.
   struct Lit
   {
      std::string log;
      std::map<std::string, std::string> caches;
   };
   const auto lightOnce = [&](const std::map<std::string, std::string>& more, const char* workers) {
      Program client;
      runDemo(client, {"-connect", "127.0.0.1:" + port, "-name", "Ada"},
              quitWhenLit + "$pref::sceneLighting::workerThreads = " + workers + ";\n", "", more);
      Lit lit;
      EXPECT_EQ(client.wait(60), 0) << client.log();
      lit.log = client.log();
      for (const auto& entry : std::filesystem::directory_iterator(client.dir() + "/QMV/missions"))
         if (entry.path().extension() == ".ml")
            lit.caches["QMV/missions/" + entry.path().filename().string()] = readBytes(entry.path().string());
      return lit;
   };
   const Lit first = lightOnce({}, "1");
   const Lit second = lightOnce({}, "2");
   const Lit third = lightOnce({}, "0");
   ASSERT_EQ(first.caches.size(), 1u) << first.log;
   const std::string name = first.caches.begin()->first;
   EXPECT_EQ(name.rfind("QMV/missions/terrain.mis_", 0), 0u) << name;
   for (const Lit* lit : {&first, &second, &third})
      EXPECT_TRUE(containsInOrder(lit->log, {"The server runs the terrain mission.\n", "Starting scene lighting...\n",
                                             "Successfully saved mission lighting file: '" + name + "'\n",
                                             "The terrain mission's scene is lit.\n"}))
         << lit->log;
   EXPECT_TRUE(second.caches == first.caches) << "two workers light otherwise than one";
   EXPECT_TRUE(third.caches == first.caches) << "one worker per core lights otherwise than one";

   const Lit later = lightOnce(first.caches, "0");
   EXPECT_TRUE(containsInOrder(later.log, {" Successfully loaded mission lighting file: '" + name + "'\n",
                                           "The terrain mission's scene is lit.\n"}))
      << later.log;
   EXPECT_FALSE(contains(later.log, "Starting scene lighting...")) << later.log;
   EXPECT_TRUE(later.caches == first.caches) << "the loaded cache file changed";
   server.stop();
}

// The terrain mission's lightning over the flyer's pad strikes once a minute, on the flyer that
// stands there: its first strike, a minute into the mission, names the flyer. The server's "Car
// at" lines, one a second from the mission's first second on, count the minute off on the
// server's own clock.
TEST(DemoModSlowTest, TheTerrainMissionsLightningStrikesTheFlyerOnItsPadOnceAMinute)
{
   Program server;
   ASSERT_FALSE(startServer(server, {"-mission", "terrain"}).empty()) << server.log();
   ASSERT_TRUE(server.waitForLine("Lightning struck ", nullptr, 140)) << server.log();
   server.stop();
   const std::string log = server.log();
   EXPECT_TRUE(containsInOrder(log, {"Demo weather: rain, lightning, screen\n", "\nLightning struck Flyer\n"})) << log;
   EXPECT_EQ(count(log, "Lightning struck"), 1u) << log;
   const size_t seconds = carLines(log.substr(0, log.find("Lightning struck"))).size();
   EXPECT_GE(seconds, 58u) << log;
   EXPECT_LE(seconds, 61u) << log;
}

// A mission the demo does not have is named as such, and the server hosts the first one.
TEST(DemoModNetTest, AnUnknownMissionIsNamedAndTheFirstIsHosted)
{
   Program server;
   ASSERT_FALSE(startServer(server, {"-mission", "moon"}).empty()) << server.log();
   ASSERT_TRUE(server.waitForLine("Demo mission loaded: floor, gate, jump pad, coin, crate, bot.")) << server.log();
   server.stop();
   EXPECT_TRUE(containsInOrder(server.log(), {"There is no mission \"moon\"; hosting the first mission (the missions: first, terrain).\n",
                                              "Demo mission loaded: floor,"}))
      << server.log();
   EXPECT_FALSE(contains(server.log(), "Car at")) << server.log();
}

// Both sides started with a password: neither prints it, the client answers no connect
// requests while it plays, and the client's name, which carries an escape sequence that would
// clear a terminal, shows escaped on the server's terminal and as it came in its console.log.
TEST(DemoModNetTest, PasswordsStayHiddenClientsServeNoOneAndPeerTextIsShownEscaped)
{
   Program server;
   const std::string port = startServer(server, {"-password", "swordfish"});
   ASSERT_FALSE(port.empty()) << server.log();
   const std::string name = "Eve\x1b[2J";
   Program client;
   runDemo(client, {"-connect", "127.0.0.1:" + port, "-name", name, "-password", "swordfish"});
   std::string clientPort;
   ASSERT_TRUE(client.waitForLine("UDP initialized on port ", &clientPort)) << client.log();
   ASSERT_TRUE(client.waitForLine("Connected.")) << client.log();
   // The server's answer may take a busy machine a while; a second of silence from the client
   // suffices, since the server answered in the time.
   EXPECT_TRUE(answersAChallenge(std::atoi(port.c_str()), 10000)) << "the server does answer";
   EXPECT_FALSE(answersAChallenge(std::atoi(clientPort.c_str()), 1000));
   ASSERT_EQ(client.wait(60), 0) << client.log();
   ASSERT_TRUE(server.waitForLine("[chat] " + name + ": Hello from " + name + "!")) << server.log();
   server.stop();

   for (const Program* program : {&server, &client})
   {
      EXPECT_FALSE(contains(program->log(), "swordfish")) << program->log();
      EXPECT_FALSE(contains(readFile(program->dir() + "/output.txt"), "swordfish"));
      EXPECT_TRUE(contains(program->log(), ": (hidden)")) << program->log();
   }
   const std::string terminal = readFile(server.dir() + "/output.txt");
   EXPECT_TRUE(contains(terminal, "[chat] Eve\\x1B[2J: Hello from Eve\\x1B[2J!")) << terminal;
   EXPECT_FALSE(contains(terminal, "\x1b")) << terminal;
}

// A -connect address that cannot be used, a wrong join password (which the server refuses,
// logging the reason), and a connection that breaks on a malformed packet (from the relay, in
// the server's name): the client says why and quits.
TEST(DemoModNetTest, AClientSaysWhyAndQuitsWhenItCannotPlay)
{
   Program unusable;
   runDemo(unusable, {"-connect", "[::1]:28000"});
   ASSERT_EQ(unusable.wait(30), 0) << unusable.log();
   EXPECT_TRUE(contains(unusable.log(), "NetConnection::connect: invalid address - [::1]:28000")) << unusable.log();
   EXPECT_TRUE(contains(unusable.log(), "Could not join [::1]:28000: Invalid address")) << unusable.log();

   Program server;
   const std::string port = startServer(server, {"-password", "swordfish"});
   ASSERT_FALSE(port.empty()) << server.log();
   Program guessing;
   runDemo(guessing, {"-connect", "127.0.0.1:" + port, "-password", "guess"});
   std::string guessingPort;
   ASSERT_TRUE(guessing.waitForLine("UDP initialized on port ", &guessingPort)) << guessing.log();
   ASSERT_EQ(guessing.wait(30), 0) << guessing.log();
   EXPECT_TRUE(contains(guessing.log(), "Could not join 127.0.0.1:" + port + ": CHR_PASSWORD")) << guessing.log();
   EXPECT_TRUE(server.waitForLine("Refused the connection of IP:127.0.0.1:" + guessingPort.substr(0, guessingPort.find(' ')) +
                                  ": CHR_PASSWORD"))
      << server.log();
   EXPECT_FALSE(contains(server.log(), "guess")) << server.log();

   Relay relay;
   const int relayPort = relay.run(std::atoi(port.c_str()), {"--inject", "outofrange@10/0:s2c"});
   ASSERT_GT(relayPort, 0);
   Program broken;
   runDemo(broken, {"-connect", "127.0.0.1:" + std::to_string(relayPort), "-password", "swordfish"});
   ASSERT_EQ(broken.wait(30), 0) << broken.log();
   EXPECT_TRUE(contains(broken.log(), "The connection to the server failed: Invalid packet.")) << broken.log();
   EXPECT_FALSE(contains(broken.log(), "Done running")) << broken.log();
}

// The server vanishes while the client plays (a longer drive than the demo's, so the client is
// still there when its connection times out): the client says why and quits. The time-out
// takes some 70 s of pings the program's clock spaces out, hence a slow test.
TEST(DemoModSlowTest, AClientSaysWhyAndQuitsWhenItsServerGoesSilent)
{
   Program server;
   const std::string port = startServer(server);
   ASSERT_FALSE(port.empty()) << server.log();
   Program client;
   runDemo(client, {"-connect", "127.0.0.1:" + port}, "$Demo::DriveSeconds = 120;\n");
   ASSERT_TRUE(client.waitForLine("The server gave us player ")) << client.log();
   server.kill();
   ASSERT_EQ(client.wait(120), 0) << client.log();
   EXPECT_TRUE(containsInOrder(client.log(), {"Connection to server timed out", "The server stopped answering; giving up."}))
      << client.log();
}

// The demo's sounds: a server with audio on says how long they are, and a client recording what
// it mixes (the wave back end) fires once while it runs ahead: the shot's steady 880 Hz tone is
// found in the recording by its zero crossings, some 17.6 every 10 ms. The shot falls to the
// floor ahead, armed by then, and the server says once where it exploded.
namespace
{
/// The longest run of 10 ms windows (220 samples of a 22050 Hz recording) that hold a loud tone
/// with that many zero crossings.
U32 longestToneRun(const std::vector<S16>& samples, U32 minCrossings, U32 maxCrossings)
{
   U32 run = 0, longest = 0;
   for (size_t w = 0; (w + 1) * 220 <= samples.size(); w++)
   {
      U32 crossings = 0;
      double energy = 0;
      for (size_t i = w * 220; i < (w + 1) * 220; i++)
      {
         energy += double(samples[i]) * samples[i];
         if (i > w * 220 && (samples[i - 1] < 0) != (samples[i] < 0))
            crossings++;
      }
      const bool tone = std::sqrt(energy / 220) > 300 && crossings >= minCrossings && crossings <= maxCrossings;
      run = tone ? run + 1 : 0;
      longest = std::max(longest, run);
   }
   return longest;
}

/// What a demo client heard (its wave back end's recording, 22050 Hz mono) while the script
/// extra ran in it, with both logs and the client's exit code.
struct Heard
{
   std::vector<S16> samples;
   std::string clientLog;
   std::string serverLog;
   int exitCode = -1;
};

Heard hearDemoClient(const std::string& extra)
{
   Heard heard;
   Program server;
   const std::string port = startServer(server);
   char pattern[] = "/tmp/velmarHeardXXXXXX";
   const std::string folder = mkdtemp(pattern);
   const std::string recording = folder + "/heard.wav";
   useWaveConfig(folder + "/wave.conf", recording, false);
   Program client;
   if (!port.empty())
   {
      runDemo(client, {"-connect", "127.0.0.1:" + port, "-name", "Ada"}, extra, folder + "/wave.conf");
      heard.exitCode = client.wait(60);
   }
   server.stop();
   heard.clientLog = client.log();
   heard.serverLog = server.log();
   heard.samples = readRecording(recording);
   std::filesystem::remove_all(folder);
   return heard;
}
} // namespace

TEST(DemoModNetTest, AClientHearsTheShotItFires)
{
   const Heard heard =
      hearDemoClient("package HearTheShot {\n"
                     "   function GameConnection::initialControlSet(%this) { Parent::initialControlSet(%this);"
                     " schedule(1500, 0, fire); }\n"
                     "};\n"
                     "activatePackage(HearTheShot);\n"
                     "function fire() { echo(\"Firing\"); $mvTriggerCount0++; schedule(150, 0, release); }\n"
                     "function release() { $mvTriggerCount0++; }\n");
   const std::string& clientLog = heard.clientLog;
   const std::string& serverLog = heard.serverLog;
   ASSERT_EQ(heard.exitCode, 0) << clientLog;
   EXPECT_TRUE(contains(serverLog, "Audio: OpenAL Soft\n")) << serverLog;
   EXPECT_TRUE(contains(serverLog, "Demo sounds: shot 300 ms, chime 600 ms, music 8000 ms\n")) << serverLog;
   EXPECT_TRUE(contains(clientLog, "Audio: OpenAL Soft\n")) << clientLog;
   ASSERT_TRUE(contains(clientLog, "Firing\n")) << clientLog;
   const std::vector<std::string> exploded = linesStartingWith(serverLog, "Demo: shot exploded at ");
   ASSERT_EQ(exploded.size(), 1u) << serverLog;
   EXPECT_TRUE(hasTwoDecimalsEach(exploded[0])) << exploded[0];
   double at[3] = {};
   ASSERT_TRUE(readPoint(exploded[0], at)) << exploded[0];
   EXPECT_NEAR(at[2], 0.01, 0.005) << "on the floor, lifted 0.01 along its normal";

   ASSERT_GT(heard.samples.size(), 22050u) << "the client recorded for more than a second";
   // The shot is 880 Hz for 300 ms: 16 to 19 zero crossings in 10 ms.
   EXPECT_GE(longestToneRun(heard.samples, 16, 19), 15u) << "150 ms of the shot's tone";
}

TEST(DemoModNetTest, AClientHearsItsSpellsToneWhileItCasts)
{
   const Heard heard =
      hearDemoClient("package CastAndListen {\n"
                     "   function GameConnection::initialControlSet(%this) { Parent::initialControlSet(%this);"
                     " schedule(1500, 0, cast); }\n"
                     "};\n"
                     "activatePackage(CastAndListen);\n"
                     "function cast() { echo(\"Casting\"); commandToServer('CastBolt'); schedule(2500, 0, quit); }\n");
   ASSERT_EQ(heard.exitCode, 0) << heard.clientLog;
   ASSERT_TRUE(contains(heard.clientLog, "Casting\n")) << heard.clientLog;
   EXPECT_TRUE(contains(heard.serverLog, "Demo spell: Ada cast a bolt at the bot\n")) << heard.serverLog;
   EXPECT_FALSE(contains(heard.clientLog, "zphAudioBank")) << heard.clientLog;
   // The bank's 392 Hz or 587 Hz tone, 0.6 s fading out: 7 to 9 or 11 to 13 zero crossings in 10 ms.
   // On a busy machine the mixer's recording can break a run (as for the shot): 150 ms of it.
   const U32 run = std::max(longestToneRun(heard.samples, 7, 9), longestToneRun(heard.samples, 11, 13));
   EXPECT_GE(run, 15u) << "150 ms of one of the spell's tones";
}
