// Feeds arbitrary bytes, as a hostile server could send them, to a lightning ghost's update and,
// from the first byte's choice, to a strike event. An accepted update leaves a finite place,
// scale and bolt settings; an event read without a connection resolves no ghost and strikes
// nothing, and its fractions lie in [0, 1]. A strike drawn on the ghost keeps finite bolts.
#include "fuzzGhostUpdate.h"
#include "game/fx/lightning.h"
#include <cmath>
#include <cstdlib>

namespace
{
void checkPoint(const Point3F& p)
{
   if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startFuzzWorld("datablock LightningData(FuzzBolt) { category = \"fuzz\"; };");
   if (size < 1)
      return 0;
   if (data[0] % 2 == 1)
   {
      if (size - 1 > BitStream::MaxPacketSize)
         return 0;
      U8 bytes[BitStream::MaxPacketSize] = {};
      std::memcpy(bytes, data + 1, size - 1);
      BitStream stream(bytes, S32(size - 1));
      LightningStrikeEvent event;
      event.unpack(nullptr, &stream);
      if (event.getLightning() || event.getTarget() || !(event.getX() >= 0.0f && event.getX() <= 1.0f) ||
          !(event.getY() >= 0.0f && event.getY() <= 1.0f))
         std::abort();
      event.process(nullptr);
      return 0;
   }
   Lightning* ghost = readFuzzedGhost<Lightning>(data + 1, size - 1);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      checkPoint(ghost->getPosition());
      checkPoint(ghost->getScale());
      if (!std::isfinite(ghost->strikeWidth) || !std::isfinite(ghost->boltStartRadius))
         std::abort();
      ghost->beginStrike(0.5f, 0.5f, nullptr);
      for (U32 i = 0; i < ghost->getStrikeCount(); i++)
         for (const StrikeBolt& bolt : ghost->getStrike(i)->bolts)
         {
            if (bolt.majorNodes.numNodes < 2 || bolt.majorNodes.numNodes > BoltNodeList::MaxNodes)
               std::abort();
            checkPoint(bolt.startPoint);
         }
      ghost->advanceTime(2.0f);
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
