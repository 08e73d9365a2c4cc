// UDP datagrams through the engine: a batch sent from a loopback peer, read by Net::process
// into packet events and dispatched by the game object's event queue.
#include "../tests/consoleStart.h"
#include "../tests/platform/loopbackPort.h"
#include "platform/gameInterface.h"
#include "platform/platformNet.h"
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
class CountingGame : public GameInterface
{
public:
   U64 packets = 0;
   U64 bytes = 0;
   void processPacketReceiveEvent(const PacketReceiveEvent* event) override
   {
      packets++;
      bytes += event->size - PacketReceiveEvent::BaseSize;
   }
};

/// Opens the engine's port on some free port; 0 when none could be opened.
U16 openEnginePort()
{
   return U16(listenOnSomePort(Net::openPort));
}
} // namespace

static void BM_UdpDatagramsThroughEvents(benchmark::State& state)
{
   startConsole();
   Net::init();
   CountingGame game;
   const U16 port = openEnginePort();
   if (!port)
   {
      state.SkipWithError("no UDP port");
      return;
   }
   const int peer = ::socket(AF_INET, SOCK_DGRAM, 0);
   sockaddr_in to = {};
   to.sin_family = AF_INET;
   to.sin_port = htons(port);
   to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
   char datagram[200] = {};
   const S64 batch = state.range(0);

   for (auto _ : state)
   {
      // The batch stays below what the engine's 32768-byte receive buffer holds.
      for (S64 i = 0; i < batch; i++)
         ::sendto(peer, datagram, sizeof(datagram), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
      Net::process();
      game.processEvents();
   }
   state.SetItemsProcessed(S64(game.packets));
   state.SetBytesProcessed(S64(game.bytes));
   ::close(peer);
   Net::shutdown();
}
BENCHMARK(BM_UdpDatagramsThroughEvents)->Arg(1)->Arg(16)->Arg(64);

BENCHMARK_MAIN();
