// Feeds arbitrary bytes, as a hostile server could send them, to the ghost update of an audio
// emitter. A read the ghost accepts leaves finite sound values, gaps not below 0 and a volume
// channel 0..31; a refused one leaves the ghost's fields as they were.
#include "fuzzGhostUpdate.h"
#include "game/audioEmitter.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startFuzzWorld("datablock AudioDescription(FuzzDescription) { volume = 0.5; };");
   AudioEmitter* ghost = readFuzzedGhost<AudioEmitter>(data, size);
   if (!ghost)
      return 0;
   const AudioSourceDescription& d = ghost->getDescription();
   if (NetConnection::hasLastError())
   {
      if (ghost->getDirty() != 0 || d.mVolume != AudioEmitter::getDefaultDescription().mVolume)
         std::abort();
   }
   else
   {
      if (!std::isfinite(d.mVolume) || !std::isfinite(d.mReferenceDistance) || !std::isfinite(d.mMaxDistance) ||
          !std::isfinite(d.mConeOutsideVolume) || !std::isfinite(d.mConeVector.x) ||
          !std::isfinite(d.mConeVector.y) || !std::isfinite(d.mConeVector.z))
         std::abort();
      if (d.mMinLoopGap < 0 || d.mMaxLoopGap < 0 || d.mType < 0 || d.mType > 31)
         std::abort();
      const Point3F position = ghost->getPosition();
      if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
         std::abort();
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
