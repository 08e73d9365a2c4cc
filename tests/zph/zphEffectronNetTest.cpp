// Effectrons between two copies of the program on loopback. A client that joins while an
// effectron runs plays it only when its datablock's execOnNewClients allows; one zoned in before
// the start plays it either way, a group's copies included; the wrapper fields that stay on the
// server read their defaults there. An effectron datablock's client script file runs once on the
// client and its init function once per ghost, and what a hostile server puts in those fields is
// refused while the client runs on.
#include "../netPrograms.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace netPrograms;

/// The server opening: a port of its own, datablocks to every client, ghosting once they
/// arrived, and the client zoned in (as its view object would) once it holds the ghosts that
/// were in scope; then the lines the test adds run, and the client is asked to report.
const char* const KitServerOpening = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDataBlocksDone(%this, %sequence) { %this.activateGhosting(); }
function GameConnection::onGhostAlwaysObjectsReceived(%this)
{
   zphNewClientNotify(%this);
   afterZoneIn();
   commandToClient(%this, 'Report');
}
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
schedule(90000, 0, quit);
)";

/// The client: connects, runs the test's lines, and on the server's word prints what the test
/// reads back, then "CLIENT reported".
std::string clientScript(int port, const std::string& report, const std::string& extra = "")
{
   return "setNetPort(0);\n" + extra + "\nfunction clientCmdReport() {\n" + report +
          "\n   echo(\"CLIENT reported\");\n}\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); }\n"
          "$c = new GameConnection();\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) + "\");\nschedule(90000, 0, quit);\n";
}

/// One console-message effect of a hundred seconds in an effectron of endless duration; the
/// wrapper also sets the fields that are not sent.
std::string joinFx(const std::string& name, const std::string& message, bool execOnNewClients)
{
   return "datablock zphConsoleMessageData(" + name + "Msg) { message = \"" + message + "\"; };\n" +
          "datablock zphEffectWrapperData(" + name + "W) { effect = " + name +
          "Msg; lifetime = 100; lifetimeBias = 0.5; inheritGroupTiming = 15; groupIndex = -1; };\n" +
          "datablock zphEffectronData(" + name + ") { duration = -1; execOnNewClients = " +
          (execOnNewClients ? "true" : "false") + "; addEffect = " + name + "W; };\n";
}

/// Waits for each line in the log, then gives the log.
std::string logAfter(const Program& program, const std::vector<std::string>& lines)
{
   for (const std::string& line : lines)
      EXPECT_TRUE(program.waitForLine(line, nullptr, 60)) << line << "\n" << program.log();
   return program.log();
}
} // namespace

// Two effectrons run before the client connects, one allowing new clients and one not; once the
// client is zoned in two more start, and an effectron of a group of three console messages
// numbered from 2.
TEST(EffectronNetTest, LateClientsPlayOnlyWithExecOnNewClientsAndZonedInClientsPlayEither)
{
   Program server;
   server.run(std::string(KitServerOpening) + joinFx("LateWith", "late with", true) +
              joinFx("LateWithout", "late without", false) + joinFx("EarlyWith", "early with", true) +
              joinFx("EarlyWithout", "early without", false) +
              "datablock zphConsoleMessageData(GrpMsg) { message = \"$$ \\\"grp\\\" @ ##\"; };\n"
              "datablock zphEffectWrapperData(GrpW) { effect = GrpMsg; lifetime = 100; };\n"
              "datablock zphEffectGroupData(Grp) { count = 3; assignIndices = true; indexOffset = 2; "
              "addEffect = GrpW; };\n"
              "datablock zphEffectronData(GrpFx) { duration = -1; addEffect = Grp; };\n"
              "startEffectron(LateWith);\nstartEffectron(LateWithout);\n"
              "function afterZoneIn() { startEffectron(EarlyWith); startEffectron(EarlyWithout); "
              "startEffectron(GrpFx); }\n");
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program client;
   client.run(clientScript(port, "for (%b = 3; %b < 1100; %b++)\n"
                                 "   if (isObject(%b) && %b.getClassName() $= \"zphEffectWrapperData\")\n"
                                 "      echo(\"CLIENT wrapper\" SPC %b.lifetimeBias SPC %b.inheritGroupTiming SPC "
                                 "%b.groupIndex);"));
   const std::string clientLog =
      logAfter(client, {"CLIENT reported", "ConsoleMessage: \"late with\"", "ConsoleMessage: \"early with\"",
                        "ConsoleMessage: \"early without\"", "ConsoleMessage: \"grp4\""});
   client.stop();
   const std::string serverLog = server.log();

   for (const char* message : {"late with", "late without", "early with", "early without"})
      EXPECT_EQ(count(serverLog, std::string("ConsoleMessage: \"") + message + "\""), 1u) << message << serverLog;
   for (const char* message : {"late with", "early with", "early without"})
      EXPECT_EQ(count(clientLog, std::string("ConsoleMessage: \"") + message + "\""), 1u) << message << clientLog;
   EXPECT_EQ(count(clientLog, "ConsoleMessage: \"late without\""), 0u) << clientLog;
   EXPECT_EQ(linesStartingWith(clientLog, "ConsoleMessage: \"grp"),
             (std::vector<std::string>{"2\"", "3\"", "4\""}))
      << clientLog;
   // Four join wrappers and the group's: the bias and the group index stay on the server.
   const std::vector<std::string> wrappers = linesStartingWith(clientLog, "CLIENT wrapper ");
   ASSERT_EQ(wrappers.size(), 5u) << clientLog;
   EXPECT_EQ(count(clientLog, "CLIENT wrapper 1 15 -1"), 4u) << clientLog;
   EXPECT_FALSE(contains(clientLog, "CLIENT error")) << clientLog;
}

// The client holds the file, a text file and a script outside its mod folder, a script with a
// syntax error, and the init function; the server names them and more in its datablocks and
// runs two effectrons of the datablock that names them and one of each hostile init function.
TEST(EffectronNetTest, TheClientRunsItsScriptOnceAndItsInitFunctionPerGhostAndRefusesTheRest)
{
   const char* const files[] = {"QMV/fx/notes.txt", "other/x.cs", "../x.cs", "QMV/../other/x.cs",
                                "QMV/fx/missing.cs"};
   const char* const functions[] = {"zqInit; quit", "echo", "notDefined", "1zqInit"};
   std::string script = std::string(KitServerOpening) +
                        "datablock zphConsoleMessageData(ClMsg) { message = \"cl\"; };\n"
                        "datablock zphEffectWrapperData(ClW) { effect = ClMsg; lifetime = 100; };\n"
                        "datablock zphEffectronData(Scripted) { duration = -1; addEffect = ClW; "
                        "clientScriptFile = \"QMV/fx/cl.cs\"; clientInitFunction = \"zqInit\"; };\n"
                        "datablock zphEffectronData(Broken) { duration = -1; addEffect = ClW; "
                        "clientScriptFile = \"QMV/fx/broken.cs\"; };\n"
                        "startEffectron(Scripted);\nstartEffectron(Scripted);\n"
                        "function afterZoneIn() {}\n";
   for (size_t i = 0; i < std::size(files); i++)
      script += "datablock zphEffectronData(File" + std::to_string(i) + ") { duration = -1; addEffect = ClW; " +
                "clientScriptFile = \"" + files[i] + "\"; };\n";
   for (size_t i = 0; i < std::size(functions); i++)
      script += "datablock zphEffectronData(Init" + std::to_string(i) + ") { duration = -1; addEffect = ClW; " +
                "clientInitFunction = \"" + functions[i] + "\"; };\nstartEffectron(Init" + std::to_string(i) +
                ");\n";
   Program server;
   server.run(script);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program client;
   client.run(clientScript(port, "", "function zqInit(%id) { echo(\"init\" SPC %id.getClassName()); }"),
              {{"QMV/fx/cl.cs", "echo(\"cl ran\");\n"},
               {"QMV/fx/notes.txt", "echo(\"injected\");\n"},
               {"QMV/fx/broken.cs", "function ( {\n"},
               {"other/x.cs", "echo(\"injected\");\n"}});
   const std::string clientLog = logAfter(client, {"CLIENT reported"});
   client.stop();

   EXPECT_EQ(count(clientLog, "cl ran"), 1u) << clientLog;
   EXPECT_EQ(count(clientLog, "init zphEffectron"), 2u) << clientLog;
   for (const char* file : files)
      EXPECT_TRUE(contains(clientLog, std::string("zphChoreographerData: refused clientScriptFile \"") + file + "\""))
         << file << "\n" << clientLog;
   for (const char* function : functions)
      EXPECT_TRUE(
         contains(clientLog, std::string("zphChoreographer::onAdd() -- refused clientInitFunction \"") + function + "\""))
         << function << "\n" << clientLog;
   EXPECT_TRUE(contains(clientLog, "zphChoreographerData: failed to exec clientScriptFile \"QMV/fx/broken.cs\""))
      << clientLog;
   EXPECT_FALSE(contains(clientLog, "injected")) << clientLog;
   EXPECT_FALSE(contains(clientLog, "CLIENT error")) << clientLog;
}
