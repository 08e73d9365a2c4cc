// Particles between two copies of the program on loopback. The datablocks a client reads back
// carry the wire's resolution and saturation, and a pool the client cannot resolve is cleared
// with its line. An emitter node's ghost owns an emitter that emits; switching the ghost's
// emitter datablock lets the old emitter finish its particles; the server's node does nothing
// when asked; the node goes, on both sides, with the object it follows. A node whose emitter
// datablock the client cannot find is not added; a server's node keeps its emitter through texts
// that name none, so a client that joins after them holds its ghost.
#include "../../netPrograms.h"
#include <gtest/gtest.h>

using namespace netPrograms;

namespace
{
/// The client's half of every test: the mission cleanup group its emitters join, a poll that
/// runs the test's steps (test() returns true when it is done), and the connection.
std::string clientScript(int port, const std::string& steps)
{
   return "setNetPort(0);\n"
          "new SimGroup(ClientMissionCleanup);\n"
          "function nodeGhost() {\n"
          "   for (%i = 0; isObject(ServerConnection) && %i < ServerConnection.getCount(); %i++)\n"
          "      if (ServerConnection.getObject(%i).getClassName() $= \"ParticleEmitterNode\")\n"
          "         return ServerConnection.getObject(%i);\n"
          "   return 0;\n"
          "}\n"
          "function poll() { if (test()) { schedule(300, 0, quit); return; } schedule(50, 0, poll); }\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); quit(); }\n" +
          steps +
          "$c = new GameConnection(ServerConnection);\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) +
          "\");\n"
          "schedule(100, 0, poll);\n"
          "schedule(60000, 0, quit);\n";
}

const char* const ServerStart = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
schedule(60000, 0, quit);
)";

// Ids in declaration order: Pool 3, Mote 4, Spout 5.
const char* const WireServer = R"(
datablock zphParticlePoolData(Pool) { poolType = "two-pass"; };
datablock ParticleData(Mote) { sizes[0] = 1; colors[0] = "0.5 0.5 0.5 0.5"; };
datablock ParticleEmitterData(Spout) { particles = "Mote"; ejectionVelocity = 2.5; velocityVariance = 0.5;
   ejectionPeriodMS = 2000; poolData = Pool; };
function GameConnection::onDataBlocksDone(%this, %sequence) { echo("SERVER period" SPC Spout.ejectionPeriodMS); }
)";

// The client drops the pool as soon as it has the next datablock, before anything is preloaded.
const char* const WireClient = R"(
function onDataBlockObjectReceived(%index, %total) {
   if (%index == 1 && isObject(3)) (3).delete();
   if (%index == %total - 1) $received = true;
}
function test() {
   if (!$received || !isObject(5)) return false;
   echo("CLIENT size" SPC (4).sizes[0]);
   echo("CLIENT color" SPC (4).colors[0]);
   echo("CLIENT velocity" SPC (5).ejectionVelocity);
   echo("CLIENT period" SPC (5).ejectionPeriodMS);
   echo("CLIENT pool [" @ (5).poolData @ "]");
   return true;
}
)";

// Ids: Mote 3, Puffs 4, Sparks 5, NodeData 6, AnchorData 7.
const char* const NodeServer = R"(
datablock ParticleData(Mote) { lifetimeMS = 300; };
datablock ParticleEmitterData(Puffs) { particles = "Mote"; ejectionPeriodMS = 50; };
datablock ParticleEmitterData(Sparks) { particles = "Mote"; ejectionPeriodMS = 70; };
datablock ParticleEmitterNodeData(NodeData) { timeMultiple = 1; };
datablock StaticShapeData(AnchorData) { category = "tests"; };
function GameConnection::onDataBlocksDone(%this, %sequence)
{
   new StaticShape(Anchor) { dataBlock = AnchorData; position = "0 0 5"; };
   new ParticleEmitterNode(Node) { dataBlock = NodeData; emitter = Puffs; mountObject = Anchor.getId();
      mountOffset = "0 0 2"; };
   Anchor.setScopeAlways();
   Node.setScopeAlways();
   Node.setEmitterDataBlock(Sparks);
   echo("SERVER emitter" SPC Node.emitter);
   %this.activateGhosting();
}
function serverCmdDropAnchor(%client)
{
   Anchor.delete();
   echo("SERVER node" SPC isObject(Node));
}
)";

const char* const NodeClient = R"(
function test() {
   %node = nodeGhost();
   switch ($step) {
   case 0:
      // A few frames of emission first, so that the emitter has particles to finish.
      if (!%node || ClientMissionCleanup.getCount() != 1 || $seen++ < 5) return false;
      %emitter = ClientMissionCleanup.getObject(0);
      if (%emitter.getClassName() !$= "ParticleEmitter") return false;
      echo("CLIENT node with an emitter");
      %node.setEmitterDataBlock(5);
      echo("CLIENT emitters after the switch" SPC ClientMissionCleanup.getCount());
      $step = 1;
   case 1:
      if (ClientMissionCleanup.getCount() != 1) return false;
      echo("CLIENT the old emitter finished");
      commandToServer('DropAnchor');
      $step = 2;
   case 2:
      if (%node) return false;
      echo("CLIENT node gone");
      return true;
   }
   return false;
}
)";

// Ids: Mote 3, Puffs 4, NodeData 5. The client drops Puffs once it has them all, before the
// node's ghost arrives.
const char* const BadIdServer = R"(
datablock ParticleData(Mote) { lifetimeMS = 300; };
datablock ParticleEmitterData(Puffs) { particles = "Mote"; };
datablock ParticleEmitterNodeData(NodeData) { timeMultiple = 1; };
function GameConnection::onDataBlocksDone(%this, %sequence)
{
   new ParticleEmitterNode(Node) { dataBlock = NodeData; emitter = Puffs; };
   Node.setScopeAlways();
   %this.activateGhosting();
}
)";

const char* const BadIdClient = R"(
function onDataBlockObjectReceived(%index, %total) { if (%index == %total - 1) (4).delete(); }
function test() { return false; }
)";

// Ids: Mote 3, Puffs 4, NodeData 5. Texts that name no emitter datablock reach the node's field
// after it is added and before its ghost is sent.
const char* const HostileEmitterServer = R"(
datablock ParticleData(Mote) { lifetimeMS = 300; };
datablock ParticleEmitterData(Puffs) { particles = "Mote"; ejectionPeriodMS = 50; };
datablock ParticleEmitterNodeData(NodeData) { timeMultiple = 1; };
function GameConnection::onDataBlocksDone(%this, %sequence)
{
   new ParticleEmitterNode(Node) { dataBlock = NodeData; emitter = Puffs; };
   Node.setFieldValue("emitter", "-1e39");
   Node.emitter = "";
   Node.emitter = NodeData;
   echo("SERVER emitter" SPC Node.emitter);
   Node.setScopeAlways();
   %this.activateGhosting();
}
)";

const char* const HostileEmitterClient = R"(
function test() {
   %node = nodeGhost();
   if (!%node || ClientMissionCleanup.getCount() != 1) return false;
   %emitter = ClientMissionCleanup.getObject(0);
   echo("CLIENT node with emitter" SPC %emitter.getDataBlock());
   return true;
}
)";

/// The server with its script, then a client with its steps; both logs once the client ends.
struct Pair
{
   Program server;
   Program client;
   bool run(const char* serverScript, const char* clientSteps)
   {
      server.run(std::string(ServerStart) + serverScript, {});
      const int port = server.reportedPort();
      if (port <= 0)
         return false;
      client.run(clientScript(port, clientSteps), {});
      return client.wait(90) == 0;
   }
};
} // namespace

TEST(ParticleNetTest, AClientReadsTheDatablocksAtTheWiresResolution)
{
   Pair pair;
   ASSERT_TRUE(pair.run(WireServer, WireClient)) << pair.client.log();
   const std::string log = pair.client.log();
   EXPECT_TRUE(contains(log, "CLIENT size 0.99794")) << log;
   EXPECT_TRUE(contains(log, "CLIENT color 0.496063 0.496063 0.496063 0.496063")) << log;
   EXPECT_TRUE(contains(log, "CLIENT velocity 2.5")) << log;
   EXPECT_TRUE(contains(log, "CLIENT period 1023")) << log;
   EXPECT_TRUE(contains(log, "ParticleEmitterData::reload() -- bad datablockId: 0x3 (poolData)")) << log;
   EXPECT_TRUE(contains(log, "CLIENT pool []")) << log;
   EXPECT_TRUE(pair.server.waitForLine("SERVER period 2000")) << pair.server.log();
}

TEST(ParticleNetTest, ANodesGhostEmitsSwitchesEmittersAndGoesWithWhatItFollows)
{
   Pair pair;
   ASSERT_TRUE(pair.run(NodeServer, NodeClient)) << pair.client.log();
   const std::string log = pair.client.log();
   EXPECT_TRUE(contains(log, "CLIENT node with an emitter")) << log;
   EXPECT_TRUE(contains(log, "CLIENT emitters after the switch 2")) << log;
   EXPECT_TRUE(contains(log, "CLIENT the old emitter finished")) << log;
   EXPECT_TRUE(contains(log, "CLIENT node gone")) << log;
   EXPECT_TRUE(pair.server.waitForLine("SERVER emitter Puffs")) << pair.server.log();
   EXPECT_TRUE(pair.server.waitForLine("SERVER node 0")) << pair.server.log();
}

TEST(ParticleNetTest, ANodeWhoseEmitterTheClientCannotFindIsNotAdded)
{
   Pair pair;
   pair.run(BadIdServer, BadIdClient);
   const std::string log = pair.client.log();
   EXPECT_TRUE(contains(log, "ParticleEmitterNode::onAdd: Invalid packet, bad datablockId(mEmitterDatablock): 4")) << log;
   EXPECT_TRUE(contains(log, "CLIENT error [")) << log;
}

TEST(ParticleNetTest, TextsThatNameNoEmitterLeaveTheNodesEmitterAndAJoiningClientHoldsItsGhost)
{
   Pair pair;
   ASSERT_TRUE(pair.run(HostileEmitterServer, HostileEmitterClient)) << pair.client.log();
   const std::string log = pair.client.log();
   EXPECT_TRUE(contains(log, "CLIENT node with emitter 4")) << log << pair.server.log();
   EXPECT_FALSE(contains(log, "CLIENT error")) << log;
   EXPECT_TRUE(pair.server.waitForLine("SERVER emitter Puffs")) << pair.server.log();
   const std::string serverLog = pair.server.log();
   for (const char* text : {"-1e39", "", "NodeData"})
      EXPECT_TRUE(contains(serverLog, std::string("invalid value for emitter: \"") + text +
                                          "\" is no emitter datablock; it keeps its own"))
         << text << "\n" << serverLog;
}
