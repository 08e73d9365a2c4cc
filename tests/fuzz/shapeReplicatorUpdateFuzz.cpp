// Feeds arbitrary bytes, as a hostile server could send them, to the two update blocks of a
// shape replicator whose replication has started: every accepted main block replicates at once
// (the seeds name a shape the resource manager finds). Whatever the counts, grid, radii and
// retries say, the replication ends within its limits and its light ghost list within its own.
#include "fuzzGhostUpdate.h"
#include "game/fx/fxShapeReplicator.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > BitStream::MaxPacketSize)
      return 0;
   startFuzzWorld("");
   fuzzWeaponShape();
   U8 bytes[BitStream::MaxPacketSize] = {};
   std::memcpy(bytes, data, size);
   fxShapeReplicator* ghost = new fxShapeReplicator;
   ghost->setNetFlags(NetObject::IsGhost);
   if (!ghost->registerObject())
   {
      delete ghost;
      return 0;
   }
   ghost->startReplication();
   for (int update = 0; update < 2; update++)
   {
      NetConnection::clearLastError();
      BitStream stream(bytes, S32(size));
      ghost->unpackUpdate(nullptr, &stream);
      if (NetConnection::hasLastError())
         break;
      if (!isFiniteMatrix(ghost->getTransform()) || ghost->getCopyCount() > fxShapeReplicator::MaxCopies ||
          ghost->getLightGhostIndices().size() > SceneObject::MaxSentLightGhosts)
         std::abort();
      for (U32 i = 0; i < ghost->getCopyCount(); i++)
         if (!ghost->getCopy(i) || !isFiniteMatrix(ghost->getCopy(i)->getTransform()))
            std::abort();
   }
   ghost->deleteObject();
   NetConnection::clearLastError();
   return 0;
}
