// Two copies of the program on loopback: the server launches a projectile and drops an item,
// and a game connection client that has loaded the datablocks gets their ghosts. The projectile
// ghost, told only the launch state, flies on the server's line by itself; the item ghost falls
// between the server's updates.
#include "../netPrograms.h"
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

using namespace netPrograms;

namespace
{
const char* const ServerScript = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock ProjectileData(Shot) { lifetime = 20000; };
datablock ItemData(Ammo) { useGravity = true; };
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDataBlocksDone(%this, %sequence)
{
   // Always in scope from the start of ghosting.
   $shot = new Projectile() { dataBlock = Shot; initialPosition = "0 0 100"; initialVelocity = "40 0 30"; };
   $shot.setScopeAlways();
   $ammo = new Item() { dataBlock = Ammo; position = "0 0 500"; };
   $ammo.setScopeAlways();
   %this.activateGhosting();
   echo("SERVER launched");
}
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
schedule(60000, 0, quit);
)";

std::string clientScript(int port)
{
   return "setNetPort(0);\n"
          "function report(%last) {\n"
          "   for (%i = 0; %i < ServerConnection.getCount(); %i++) {\n"
          "      %g = ServerConnection.getObject(%i);\n"
          "      if (%g.getClassName() $= \"Projectile\" || %g.getClassName() $= \"Item\")\n"
          "         echo(\"CLIENT\" SPC %g.getClassName() SPC %g.getPosition());\n"
          "   }\n"
          "   if (%last) { $c.delete(); schedule(300, 0, quit); }\n"
          "}\n"
          // The reports come once both ghosts are there and the shot has flown a while, however
          // long the machine takes to get there; the second half a second later.
          "function ghostOfClass(%class) {\n"
          "   for (%i = 0; %i < ServerConnection.getCount(); %i++)\n"
          "      if (ServerConnection.getObject(%i).getClassName() $= %class) return ServerConnection.getObject(%i);\n"
          "   return 0;\n"
          "}\n"
          "function waitForGhosts() {\n"
          "   %shot = ghostOfClass(\"Projectile\");\n"
          "   if (!isObject(%shot) || !isObject(ghostOfClass(\"Item\")) || getWord(%shot.getPosition(), 0) <= 10)\n"
          "   { schedule(50, 0, waitForGhosts); return; }\n"
          "   report(0); schedule(500, 0, report, 1);\n"
          "}\n"
          "function onDataBlockObjectReceived(%index, %total) { if (%index == %total - 1) waitForGhosts(); }\n"
          "$c = new GameConnection(ServerConnection);\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) +
          "\");\n"
          "schedule(60000, 0, quit);\n";
}

/// The positions the client printed for ghosts of the class, in order.
std::vector<std::vector<float>> positions(const std::string& log, const std::string& className)
{
   std::vector<std::vector<float>> found;
   std::istringstream lines(log);
   const std::string prefix = "CLIENT " + className + " ";
   for (std::string line; std::getline(lines, line);)
   {
      const size_t at = line.find(prefix);
      if (at == std::string::npos)
         continue;
      float x = 0, y = 0, z = 0;
      if (std::sscanf(line.c_str() + at + prefix.size(), "%f %f %f", &x, &y, &z) == 3)
         found.push_back({x, y, z});
   }
   return found;
}
} // namespace

TEST(WeaponGhostNetTest, TheProjectileGhostFliesTheServersLineAndTheItemGhostFalls)
{
   Program server;
   server.run(ServerScript, {});
   const int port = server.reportedPort();
   ASSERT_GT(port, 0);
   Program client;
   client.run(clientScript(port), {});
   ASSERT_EQ(client.wait(60), 0) << client.log();
   EXPECT_TRUE(server.waitForLine("SERVER launched")) << server.log();

   const auto shots = positions(client.log(), "Projectile");
   ASSERT_EQ(shots.size(), 2u) << client.log();
   for (const auto& p : shots)
   {
      // The server's line from 0 0 100 along 40 0 30, to the launch state's rounding.
      EXPECT_GT(p[0], 10.0f) << client.log();
      EXPECT_NEAR(p[1], 0.0f, 0.01f);
      EXPECT_NEAR(p[2], 100.0f + 0.75f * p[0], 0.1f) << client.log();
   }
   EXPECT_GT(shots[1][0], shots[0][0]);

   const auto items = positions(client.log(), "Item");
   ASSERT_EQ(items.size(), 2u) << client.log();
   EXPECT_LT(items[0][2], 500.0f);
   EXPECT_LT(items[1][2], items[0][2]);
   EXPECT_EQ(items[1][0], 0.0f);
}
