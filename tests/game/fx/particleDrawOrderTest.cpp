// The order in which particles draw from the global generator, seen from script in the real
// program on virtual time ($timeAdvance, one 32 ms tick a frame): a local game whose client has
// the ghost of an emitter node of period 100 (one kind, no variances). Seeded once the ghost is
// there and read back 30 frames later, the generator has given six values to each of the
// particles born meanwhile (kind, theta, phi, speed, angle, spin) and nothing to anything else:
// getRandom() then returns the next value of the sequence from the seed.
#include "../programRun.h"
#include "platform/types.h"
#include <cstdio>
#include <gtest/gtest.h>

namespace
{
const char* const Script = R"(
$timeAdvance = 32;
new SimGroup(ClientMissionCleanup);
datablock ParticleData(Mote) { lifetimeMS = 5000; };
datablock ParticleEmitterData(Puffs) { particles = "Mote"; ejectionPeriodMS = 100; };
datablock ParticleEmitterNodeData(NodeData) { timeMultiple = 1; };
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDataBlocksDone(%this, %sequence)
{
   new ParticleEmitterNode(Node) { dataBlock = NodeData; emitter = Puffs; };
   Node.setScopeAlways();
   %this.activateGhosting();
}
function clientHasNode()
{
   for (%i = 0; %i < ServerConnection.getCount(); %i++)
      if (ServerConnection.getObject(%i).getClassName() $= "ParticleEmitterNode")
         return true;
   return false;
}
// One poll a frame (32 ms of simulation time apart): the seed once the ghost is there, the
// reading 30 frames later.
function poll()
{
   if ($frames $= "" && clientHasNode())
   {
      setRandomSeed(4242);
      $frames = 0;
   }
   else if ($frames !$= "" && $frames++ == 30)
   {
      echo("RANDOM" SPC getRandom());
      quit();
      return;
   }
   schedule(32, 0, poll);
}
function onStart()
{
   $c = new GameConnection(ServerConnection);
   echo("connect [" @ $c.connectLocal() @ "]");
   schedule(1, 0, poll);
   schedule(20000, 0, quit);
}
)";

/// The value getRandom() prints after skip values of the sequence from the seed.
std::string randomAfter(S32 seed, U32 skip)
{
   S64 state = seed;
   for (U32 i = 0; i <= skip; i++)
      state = (state * 16807) % 2147483647;
   char text[32];
   std::snprintf(text, sizeof(text), "%g", F32(F64(U32(state)) * (1.0 / 2147483648.0)));
   return text;
}
} // namespace

TEST(ParticleDrawOrderTest, EachParticleTakesSixValuesOfTheGlobalGenerator)
{
   const ProgramRun run = runProgram({{"QMV/main.cs", Script}});
   ASSERT_EQ(run.status, 0) << run.log;
   // 30 frames of 32 ms from a fresh emitter, give or take the frame it started in: births at
   // 100 ... 900 ms of emission time, 9 particles.
   EXPECT_NE(run.log.find("RANDOM " + randomAfter(4242, 6 * 9)), std::string::npos) << run.log;
}
