// The server's cost per client and tick with 100 clients connected, each driving a TestShape
// with one move per tick: reading each client's packet (its moves, resent until acknowledged),
// the server tick that runs the moves, and the server's packets to its clients at their rate
// (acknowledgements, control state, ghost updates of every moving shape). The clients live in
// the same process and hand their packets over in memory; their work is not counted.
// The benchmark's time is one server tick for all clients; the figure printed is per client.
// Target: under 30 microseconds per client-tick, and no allocation in the steady state.
#include "../tests/consoleStart.h"
#include "../tests/game/testShapeData.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "game/processList.h"
#include "../tests/game/testShape.h"
#include "platform/memoryManager.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netStringTable.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace
{
const U32 ClientCount = 100;
/// Ticks a server packet takes to reach its client: with some latency, as on a real network,
/// packets are always in flight.
const U32 ServerToClientLatency = 2;

/// A game connection whose packets wait in an outbox until the bench hands them over, after a
/// given number of ticks (the latency of that direction).
class BenchConnection : public GameConnection
{
   typedef GameConnection Parent;

public:
   DECLARE_CONOBJECT(BenchConnection);

   void sendPacket(BitStream* stream) override
   {
      Outgoing& slot = mOutbox[mOutboxCount++ % OutboxSlots];
      slot.tick = sTick;
      slot.size = stream->getPosition();
      Platform::memcpy(slot.bytes, stream->getBuffer(), slot.size);
   }

   /// Hands the peer every packet sent at least latency ticks ago, oldest first.
   void deliverTo(BenchConnection* peer, U32 latency)
   {
      while (mDelivered != mOutboxCount)
      {
         Outgoing& slot = mOutbox[mDelivered % OutboxSlots];
         if (sTick - slot.tick < latency)
            return;
         mDelivered++;
         BitStream stream(slot.bytes, S32(slot.size));
         peer->processRawPacket(&stream);
      }
   }

   static inline U32 sTick = 0;

private:
   enum
   {
      OutboxSlots = 4,
   };
   struct Outgoing
   {
      U32 tick;
      U32 size;
      U8 bytes[BitStream::MaxPacketSize];
   };
   Outgoing mOutbox[OutboxSlots];
   U32 mOutboxCount = 0;
   U32 mDelivered = 0;
};

struct Pair
{
   BenchConnection* client;
   BenchConnection* server;
};

std::vector<Pair> gPairs;

void makePairs()
{
   if (!gPairs.empty())
      return;
   startSim();
   NetStringTable::create();
   MoveManager::init();
   SceneGraphWorld::create();
   for (U32 i = 0; i < ClientCount; i++)
   {
      // Clients join a millisecond apart, so the server's sends to them spread over its ticks.
      Platform::advanceTime(1);
      Pair pair{new BenchConnection, new BenchConnection};
      pair.client->registerObject();
      pair.server->registerObject();
      pair.client->onConnectionEstablished(true);
      pair.server->onConnectionEstablished(false);
      pair.client->setEstablished();
      pair.server->setEstablished();
      // The shapes stand in a row, each within sight of the others.
      TestShape* shape = newTestShape();
      shape->setPosition(Point3F(F32(i) * 2.0f, 0.0f, 0.0f));
      shape->registerObject();
      pair.server->setControlObject(shape);
      pair.server->activateGhosting();
      gPairs.push_back(pair);
   }
}

/// The move every client makes: forward and turning, so every shape moves every tick.
Move benchMove()
{
   Move move;
   move.y = 1.0f;
   move.yaw = 0.01f;
   move.clamp();
   return move;
}

/// The clients' side of one tick: each queues its move and sends its packet.
void clientsSend(const Move& move)
{
   for (Pair& pair : gPairs)
   {
      pair.client->pushMove(move);
      pair.client->checkPacketSend(true);
   }
}

/// The server's side of one tick: read every client's packet, run the tick, send to each
/// client whose rate allows.
void serverTick()
{
   for (Pair& pair : gPairs)
      pair.client->deliverTo(pair.server, 0);
   gServerProcessList.advanceTime(ProcessList::TickMs);
   NetObject::collectDirtyMasks();
   for (Pair& pair : gPairs)
      pair.server->checkPacketSend(false);
}

/// The clients read what the server sent, and run their own ticks.
void clientsReceive()
{
   for (Pair& pair : gPairs)
   {
      pair.server->deliverTo(pair.client, ServerToClientLatency);
      Move* moves = nullptr;
      U32 count = 0;
      pair.client->getMoveList(&moves, &count);
      pair.client->clearMoves(count);
   }
   gClientProcessList.advanceTime(ProcessList::TickMs);
}

/// One tick of everyone; the server's part is timed, and the blocks it allocated counted.
void oneTick(const Move& move, double* serverSeconds, U64* serverBlocks)
{
   Platform::advanceTime(ProcessList::TickMs);
   BenchConnection::sTick++;
   clientsSend(move);
   const U64 blocksBefore = MemoryManager::engine().getBlocksAllocated();
   const auto start = std::chrono::steady_clock::now();
   serverTick();
   const auto end = std::chrono::steady_clock::now();
   if (serverBlocks)
      *serverBlocks += MemoryManager::engine().getBlocksAllocated() - blocksBefore;
   clientsReceive();
   if (serverSeconds)
      *serverSeconds = std::chrono::duration<double>(end - start).count();
}

void BM_ServerTickPerClient(benchmark::State& state)
{
   makePairs();
   const Move move = benchMove();
   // Warm up: ghosts created and acknowledged, every free list and buffer at its working size.
   for (U32 i = 0; i < 200; i++)
      oneTick(move, nullptr, nullptr);

   U64 ticks = 0;
   U64 allocated = 0;
   double total = 0;
   for (auto _ : state)
   {
      double seconds = 0;
      oneTick(move, &seconds, &allocated);
      state.SetIterationTime(seconds);
      total += seconds;
      ticks++;
   }
   state.counters["us_per_client_tick"] = total * 1.0e6 / double(ticks * ClientCount);
   state.counters["allocations"] = double(allocated);
   U64 movesRun = 0;
   for (const Pair& pair : gPairs)
      movesRun += static_cast<TestShape*>(pair.server->getControlObject())->getMovesRun();
   std::printf("server: %.2f us per client-tick with %u clients (target under 30); %llu allocations in %llu "
               "steady-state ticks; %.2f moves run per client-tick since the start\n",
               total * 1.0e6 / double(ticks * ClientCount), ClientCount, static_cast<unsigned long long>(allocated),
               static_cast<unsigned long long>(ticks),
               double(movesRun) / double(gServerProcessList.getTotalTicks() * ClientCount));
}
} // namespace

IMPLEMENT_CONOBJECT(BenchConnection);

BENCHMARK(BM_ServerTickPerClient)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
