// Net events end to end: one iteration posts a batch of guaranteed-ordered events on a
// connection, writes them into a packet, and the peer reads and processes them; the peer's
// answer acknowledges them. Both ends live in one process and hand packets over in memory. In
// the steady state nothing is allocated: notes, packet records and ghost records come from
// free lists, and the event class here keeps its own free list as a game event class would.
#include "../tests/consoleStart.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "sim/netEvent.h"
#include <benchmark/benchmark.h>
#include <new>

namespace
{
class BenchEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   DECLARE_CONOBJECT(BenchEvent);
   explicit BenchEvent(U32 value = 0) : mValue(value) {}

   void pack(NetConnection*, BitStream* stream) override { stream->write(mValue); }
   void unpack(NetConnection*, BitStream* stream) override { stream->read(&mValue); }
   void process(NetConnection*) override { sProcessed += mValue; }

   static void* operator new(size_t size)
   {
      if (FreeEvent* record = sFree)
      {
         sFree = record->next;
         return record;
      }
      return ::operator new(size);
   }
   static void operator delete(void* record)
   {
      FreeEvent* freed = static_cast<FreeEvent*>(record);
      freed->next = sFree;
      sFree = freed;
   }

   static inline U64 sProcessed = 0;

private:
   struct FreeEvent
   {
      FreeEvent* next;
   };
   static inline FreeEvent* sFree = nullptr;
   U32 mValue;
};
} // namespace

IMPLEMENT_CO_NETEVENT(BenchEvent, NetEvent::DirAny);

static void BM_EventCycle(benchmark::State& state)
{
   startSim();
   NetConnection* client = new NetConnection;
   NetConnection* server = new NetConnection;
   client->registerObject();
   server->registerObject();
   client->setIsConnectionToServer();
   client->setRemoteConnectionObject(server);
   server->setRemoteConnectionObject(client);

   BenchEvent::sProcessed = 0;
   const U32 batch = U32(state.range(0));
   for (auto _ : state)
   {
      for (U32 i = 0; i < batch; i++)
         client->postNetEvent(new BenchEvent(1));
      client->checkPacketSend(true); // written, read and processed by the server
      server->checkPacketSend(true); // the acknowledgement releases the client's notes
   }
   if (BenchEvent::sProcessed != U64(state.iterations()) * batch)
      state.SkipWithError("events were lost");
   state.SetItemsProcessed(state.iterations() * batch);

   client->deleteObject();
   server->deleteObject();
}
BENCHMARK(BM_EventCycle)->Arg(1)->Arg(16);

BENCHMARK_MAIN();
