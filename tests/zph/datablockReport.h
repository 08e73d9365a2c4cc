// What the two-program datablock tests share: a server program that sends its datablocks to a
// client and then asks it to report, and a client program that walks the datablock ids and
// prints one "CLIENT ..." line for each datablock of the classes the test names, then
// "CLIENT reported".
#pragma once

#include "../netPrograms.h"
#include <gtest/gtest.h>
#include <string>

namespace datablockReport
{
/// The end of the server's script, after its datablocks: each client gets them all and then the
/// report command; the program quits after its client leaves (or after 90 s).
inline const char* serverTail()
{
   return "function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }\n"
          "function GameConnection::onDataBlocksDone(%this, %sequence) { commandToClient(%this, 'Report'); }\n"
          "function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }\n"
          "schedule(90000, 0, quit);\n";
}

/// The client's script: `lines` runs for each datablock %b of class %c (an if/else chain of
/// echo lines), inside the walk over the ids 3 to 1099.
inline std::string client(int port, const std::string& lines)
{
   return "setNetPort(0);\n"
          "function clientCmdReport()\n{\n"
          "   for (%b = 3; %b < 1100; %b++)\n   {\n"
          "      if (!isObject(%b))\n         continue;\n"
          "      %c = %b.getClassName();\n" +
          lines +
          "   }\n"
          "   echo(\"CLIENT reported\");\n}\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); }\n"
          "$c = new GameConnection();\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) + "\");\nschedule(90000, 0, quit);\n";
}

/// Runs the server script and a reporting client; the client's log once it reported (empty,
/// with a failure recorded, when it never did).
inline std::string reportOf(const std::string& server, const std::string& lines)
{
   netPrograms::Program serving;
   serving.run(server);
   const int port = serving.reportedPort();
   EXPECT_GT(port, 0) << serving.log();
   if (port <= 0)
      return "";
   netPrograms::Program reader;
   reader.run(client(port, lines));
   const bool reported = reader.waitForLine("CLIENT reported", nullptr, 60);
   EXPECT_TRUE(reported) << reader.log() << serving.log();
   const std::string log = reported ? reader.log() : "";
   reader.stop();
   return log;
}
} // namespace datablockReport
