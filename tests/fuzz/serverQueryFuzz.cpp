// Feeds arbitrary bytes to the game's net interface as server-query datagrams. The first byte
// picks the packet type (an even number up to 22) and whether the datagram comes from the
// configured master server or from a stranger; the rest is the datagram after its type byte
// (flags, key, body). The sim runs the query's events between inputs, so list packets that
// were taken go on to the ping and packet steps.
#include "../consoleStart.h"
#include "core/bitStream.h"
#include "game/net/serverQuery.h"
#include "platform/platform.h"
#include <vector>

namespace
{
void startWorld()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   startSim();
   Con::setVariable("Pref::Master0", "1:IP:127.0.0.1:28002");
   DemoNetInterface::get()->setAllowsConnections(true);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 1 || size > BitStream::MaxPacketSize)
      return 0;
   startWorld();
   const U8 type = U8(((data[0] & 0x7F) % 12) * 2);
   NetAddress from = {};
   from.netNum[0] = 127;
   from.netNum[3] = (data[0] & 0x80) ? 2 : 1; // 127.0.0.2 is no master
   from.port = 28002;

   std::vector<U8> packet(data + 1, data + size);
   packet.resize(packet.size() + 1); // a BitStream over no bytes needs a buffer
   BitStream stream(packet.data(), S32(size - 1));
   DemoNetInterface::get()->handleInfoPacket(&from, type, &stream);
   // Time moves on, so the query's retries fall due and the answer limit's window turns over.
   Platform::advanceTime(120);
   Sim::advanceTime(120);
   return 0;
}
