// Paths as the game sends them. A path camera in "Direction" mode with a full window of 20
// knots, ticked on the server: its whole update (every marking sends every section and the
// window) written and read back by a client copy, with the bits of one packet reported. And a
// new client of a mission of 100 paths of 20 markers each: from the server's transmitPaths to
// the moment the client's table holds every path, packets exchanged over a local connection.
// Reported: about 730 bytes per path camera packet (the format stays; peers rely on it); the
// time until a new client holds all 100 paths, with the packets it took.
#include "../tests/consoleStart.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "game/pathCamera.h"
#include "game/processList.h"
#include "sim/pathManager.h"
#include "sim/simPath.h"
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
void startWorld()
{
   if (!startNetSim())
      return;
   MoveManager::init();
   PathManager::create(true);
   PathManager::create(false);
   Con::evaluate("datablock PathCameraData(BenchPathCamera) { category = \"bench\"; };");
}

void BM_PathCameraDirectionUpdate(benchmark::State& state)
{
   startWorld();
   Con::evaluate("new PathCamera(BenchCamera) { dataBlock = BenchPathCamera; };");
   PathCamera* camera = dynamic_cast<PathCamera*>(Sim::findObject("BenchCamera"));
   for (S32 i = 0; i < PathCamera::NodeWindow; i++)
   {
      const std::string knot = std::to_string(10 * i) + " " + std::to_string(i % 3) + " 5 0 0 1 " + std::to_string(0.1f * F32(i));
      Con::evaluate(("BenchCamera.pushBack(\"" + knot + "\", 10, \"Normal\", \"Spline\");").c_str());
   }
   Con::evaluate("BenchCamera.setHeadingRot(30);");
   PathCamera copy;
   U8 buffer[BitStream::MaxPacketSize];
   S32 bits = 0;
   for (auto _ : state)
   {
      // A tick evaluates the heading, which marks the look points and with them every section.
      camera->processTick(nullptr);
      BitStream out(buffer, sizeof(buffer));
      camera->packUpdate(nullptr, camera->getDirtyMask(), &out);
      bits = out.getBitPosition();
      BitStream in(buffer, S32(out.getPosition()));
      copy.unpackUpdate(nullptr, &in);
      benchmark::DoNotOptimize(copy.getPathPosition());
      if (camera->getState() == PathCamera::Stop || camera->getPathPosition() >= F32(camera->getNodeBase() + 18))
         camera->setPosition(F32(camera->getNodeBase()));
   }
   state.counters["bitsPerPacket"] = bits;
   state.counters["bytesPerPacket"] = F64(bits) / 8.0;
   camera->deleteObject();
   NetObject::collectDirtyMasks();
}

void BM_NewClientReceivesAHundredPaths(benchmark::State& state)
{
   startWorld();
   std::string mission = "new SimGroup(MissionGroup) {";
   for (S32 p = 0; p < 100; p++)
   {
      mission += "new Path() {";
      for (S32 m = 0; m < 20; m++)
         mission += "new Marker() { position = \"" + std::to_string(m * 7) + " " + std::to_string(p) +
                    " 0\"; rotation = \"0 0 1 " + std::to_string(m) + "\"; msToNext = 1000; };";
      mission += "};";
   }
   Con::evaluate((mission + "}; pathOnMissionLoadDone();").c_str());

   S64 packets = 0;
   for (auto _ : state)
   {
      state.PauseTiming();
      gClientPathManager->clearAll();
      GameConnection* client = new GameConnection;
      client->registerObject();
      client->connectLocal();
      GameConnection* server = static_cast<GameConnection*>(client->getRemoteConnection());
      state.ResumeTiming();

      Con::evaluate((std::string(server->getIdString()) + ".transmitPaths();").c_str());
      while (gClientPathManager->getPathCount() < 100)
      {
         server->checkPacketSend(true);
         client->checkPacketSend(true);
         packets++;
      }

      state.PauseTiming();
      client->deleteObject();
      server->deleteObject();
      NetObject::collectDirtyMasks();
      state.ResumeTiming();
   }
   state.counters["packetsPerClient"] = F64(packets) / F64(state.iterations());
}
} // namespace

BENCHMARK(BM_PathCameraDirectionUpdate);
BENCHMARK(BM_NewClientReceivesAHundredPaths)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
