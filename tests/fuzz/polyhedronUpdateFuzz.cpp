// Feeds arbitrary bytes, as a hostile server could send them, to the ghost updates of a
// trigger and of a physical zone, which both carry a polyhedron. The first byte chooses the
// object. A read that either accepts leaves edges that name existing planes and points, and a
// zone's fade within 0..1 and finite settings.
#include "core/bitStream.h"
#include "fuzzScratch.h"
#include "game/physicalZone.h"
#include "game/trigger.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
void checkEdges(const Polyhedron& polyhedron)
{
   for (const Polyhedron::Edge& edge : polyhedron.edgeList)
      for (S32 i = 0; i < 2; i++)
         if (edge.face[i] < 0 || edge.face[i] >= S32(polyhedron.planeList.size()) || edge.vertex[i] < 0 ||
             edge.vertex[i] >= S32(polyhedron.pointList.size()))
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 1 || size > BitStream::MaxPacketSize)
      return 0;
   fuzzSimSetup();
   U8 bytes[BitStream::MaxPacketSize] = {};
   std::memcpy(bytes, data + 1, size - 1);
   BitStream stream(bytes, S32(size - 1));
   NetConnection::clearLastError();
   if (data[0] & 1)
   {
      PhysicalZone zone;
      zone.setNetFlags(NetObject::IsGhost);
      zone.unpackUpdate(nullptr, &stream);
      if (!NetConnection::hasLastError())
      {
         if (!(zone.getFadeAmount() >= 0.0f && zone.getFadeAmount() <= 1.0f))
            std::abort();
         if (!std::isfinite(zone.getGravityMod()) || !std::isfinite(zone.getVelocityMod()))
            std::abort();
      }
   }
   else
   {
      Trigger trigger;
      trigger.setNetFlags(NetObject::IsGhost);
      trigger.unpackUpdate(nullptr, &stream);
      if (!NetConnection::hasLastError())
         checkEdges(trigger.getTriggerPolyhedron());
   }
   NetConnection::clearLastError();
   return 0;
}
