// Feeds arbitrary bytes, as a hostile server could send them, to the ghost update of a mission
// area. A read that the ghost accepts leaves finite ceiling values; a refused one leaves the
// ghost as it was.
#include "core/bitStream.h"
#include "fuzzScratch.h"
#include "game/missionArea.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > BitStream::MaxPacketSize)
      return 0;
   fuzzSimSetup();
   U8 bytes[BitStream::MaxPacketSize] = {};
   std::memcpy(bytes, data, size);
   BitStream stream(bytes, S32(size));
   MissionArea ghost;
   ghost.setNetFlags(NetObject::IsGhost);
   NetConnection::clearLastError();
   ghost.unpackUpdate(nullptr, &stream);
   if (!std::isfinite(ghost.getFlightCeiling()) || !std::isfinite(ghost.getFlightCeilingRange()))
      std::abort();
   if (NetConnection::hasLastError() && !(ghost.getArea() == RectI(768, 768, 512, 512)))
      std::abort();
   return 0;
}
