// Ghosting on a busy server: 64 client connections, each with 4096 objects in scope, a quarter
// of them changing every tick. One iteration is one server tick: the acknowledgements of the
// clients are read, the dirty bits collected and every connection writes one packet (ghost
// priorities, the sort, the updates that fit). The clients' side (reading the packets and
// acknowledging them) runs outside the timing. Reports the bytes of packet per ghost update.
#include "../tests/consoleStart.h"
#include "core/bitStream.h"
#include "platform/platform.h"
#include "sim/netConnection.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace
{
constexpr U32 ConnectionCount = 64;
constexpr U32 ObjectCount = 4096;

/// A moving object: a position and a heading, each behind its own state bit.
class BenchGhost : public NetObject
{
   typedef NetObject Parent;

public:
   DECLARE_CONOBJECT(BenchGhost);
   BenchGhost() { mNetFlags = Ghostable; }

   U32 packUpdate(NetConnection*, U32 mask, BitStream* stream) override
   {
      sUpdatesWritten++;
      if (stream->writeFlag(mask & 1))
         stream->writeCompressedPoint(position);
      if (stream->writeFlag(mask & 2))
         stream->writeFloat(heading, 9);
      return 0;
   }

   Point3F position = Point3F(0, 0, 0);
   F32 heading = 0;
   static inline U64 sUpdatesWritten = 0;
};

/// Scopes every object of the list for its connection.
class BenchScope : public NetObject
{
   typedef NetObject Parent;

public:
   DECLARE_CONOBJECT(BenchScope);
   void scopeForCamera(NetConnection* connection, CameraScopeQuery*) override
   {
      for (NetObject* object : *objects)
         connection->objectInScope(object);
   }
   std::vector<NetObject*>* objects = nullptr;
};

/// A connection whose packets wait in a queue for its peer.
class BenchConnection : public NetConnection
{
   typedef NetConnection Parent;

public:
   DECLARE_CONOBJECT(BenchConnection);
   void sendPacket(BitStream* stream) override
   {
      const U8* bytes = stream->getBuffer();
      outbox.emplace_back(bytes, bytes + stream->getPosition());
      sBytesSent += stream->getPosition();
   }

   /// Hands every queued packet to the peer.
   void deliverTo(NetConnection* peer)
   {
      for (std::vector<U8>& packet : outbox)
      {
         BitStream stream(packet.data(), S32(packet.size()));
         peer->processRawPacket(&stream);
      }
      outbox.clear();
   }

   std::vector<std::vector<U8>> outbox;
   static inline U64 sBytesSent = 0;
};
} // namespace

IMPLEMENT_CO_NETOBJECT(BenchGhost);
IMPLEMENT_CONOBJECT(BenchScope);
IMPLEMENT_CONOBJECT(BenchConnection);

static void BM_GhostServerTick(benchmark::State& state)
{
   startSim();
   std::vector<NetObject*> objects;
   std::vector<BenchGhost*> ghosts;
   for (U32 i = 0; i < ObjectCount; i++)
   {
      BenchGhost* ghost = new BenchGhost;
      ghost->registerObject();
      ghost->position = Point3F(F32(i % 64), F32(i / 64), 0);
      ghosts.push_back(ghost);
      objects.push_back(ghost);
   }
   BenchScope* scope = new BenchScope;
   scope->objects = &objects;
   scope->registerObject();

   // Each server connection acknowledges through a client that reads nothing but the headers.
   std::vector<BenchConnection*> servers;
   std::vector<BenchConnection*> clients;
   for (U32 i = 0; i < ConnectionCount; i++)
   {
      BenchConnection* server = new BenchConnection;
      BenchConnection* client = new BenchConnection;
      server->registerObject();
      client->registerObject();
      client->setIsConnectionToServer();
      server->setGhostFrom(true);
      server->setSendingEvents(false); // the handshake's messages are skipped below
      server->setScopeObject(scope);
      server->activateGhosting();
      server->handleConnectionMessage(NetConnection::ReadyForNormalGhosts, server->getGhostingSequence(), 0);
      servers.push_back(server);
      clients.push_back(client);
   }

   U32 tick = 0;
   U64 updatesBefore = 0;
   U64 bytesBefore = 0;
   for (auto _ : state)
   {
      for (U32 i = 0; i < ConnectionCount; i++)
         clients[i]->deliverTo(servers[i]);
      // A quarter of the objects move.
      for (U32 i = tick % 4; i < ObjectCount; i += 4)
      {
         ghosts[i]->position.z += 0.5f;
         ghosts[i]->setMaskBits(1);
      }
      NetObject::collectDirtyMasks();
      for (BenchConnection* server : servers)
         server->checkPacketSend(true);

      state.PauseTiming();
      Platform::advanceTime(32);
      for (U32 i = 0; i < ConnectionCount; i++)
      {
         servers[i]->deliverTo(clients[i]);
         clients[i]->checkPacketSend(true);
      }
      if (tick++ == 200)
      {
         // The first ticks create the ghosts; count the steady state after them.
         updatesBefore = BenchGhost::sUpdatesWritten;
         bytesBefore = BenchConnection::sBytesSent;
      }
      state.ResumeTiming();
   }

   // Per tick of the steady state: the counts' growth since tick 201 of this run (they are
   // static, so a repetition starts from what the runs before it wrote).
   const U64 updates = BenchGhost::sUpdatesWritten - updatesBefore;
   if (updates && tick > 201)
   {
      state.counters["bytes/update"] = F64(BenchConnection::sBytesSent - bytesBefore) / F64(updates);
      state.counters["updates/tick"] = F64(updates) / F64(tick - 201);
   }

   for (U32 i = 0; i < ConnectionCount; i++)
   {
      servers[i]->deleteObject();
      clients[i]->deleteObject();
   }
   scope->deleteObject();
   for (BenchGhost* ghost : ghosts)
      ghost->deleteObject();
}
BENCHMARK(BM_GhostServerTick)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
