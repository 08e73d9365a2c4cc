// Feeds arbitrary bytes, as a hostile server could send them, as the network form of one of the
// six audio datablock classes (the first byte chooses), then registers it (onAdd) and preloads
// it as a client. A description that registers holds finite values in their ranges; references
// to datablocks that do not exist arrive as none.
#include "audio/audioDataBlock.h"
#include "audio/audioEnvironment.h"
#include "fuzzAudio.h"
#include "fuzzDataBlock.h"
#include <cmath>

namespace
{
bool finite(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

void checkDescription(const AudioSourceDescription& d)
{
   if (!std::isfinite(d.mVolume) || d.mVolume < 0.0f || d.mVolume > 1.0f || !std::isfinite(d.mReferenceDistance) ||
       !std::isfinite(d.mMaxDistance) || !std::isfinite(d.mConeOutsideVolume) || !finite(d.mConeVector) ||
       !std::isfinite(d.mEnvironmentLevel) || d.mType >= 32 || d.mMinLoopGap < 0 || d.mLoopCount < -1)
      __builtin_trap();
   // At float precision "+ 0.01" vanishes beyond some 1e5: the maximum is then the reference.
   if (d.mIs3D && (d.mReferenceDistance < 0.0f || d.mMaxDistance < d.mReferenceDistance ||
                   d.mConeInsideAngle < 0 || d.mConeInsideAngle > 360 || d.mConeOutsideAngle > 360 ||
                   d.mConeOutsideAngle < d.mConeInsideAngle))
      __builtin_trap();
}

SimDataBlock* makeDataBlock(uint8_t kind)
{
   switch (kind % 6)
   {
   case 0: return new AudioDescription;
   case 1: return new SFXDescription;
   case 2: return new AudioProfile;
   case 3: return new SFXProfile;
   case 4: return new AudioEnvironment;
   default: return new AudioSampleEnvironment;
   }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzAudioSetup();
   if (size == 0)
      return 0;
   SimDataBlock* dataBlock = makeDataBlock(data[0]);
   unpackFuzzedDataBlock(*dataBlock, data + 1, size - 1);
   if (AudioProfile* profile = dynamic_cast<AudioProfile*>(dataBlock))
      if (profile->getFileName() == nullptr)
         __builtin_trap();
   if (!dataBlock->registerObject())
   {
      delete dataBlock;
      return 0;
   }
   char error[256] = "";
   dataBlock->preload(false, error);
   if (AudioDescription* description = dynamic_cast<AudioDescription*>(dataBlock))
      checkDescription(description->mDescription);
   if (AudioProfile* profile = dynamic_cast<AudioProfile*>(dataBlock))
      if (alxPlayProfile(profile))
         alxStopAll();
   dataBlock->deleteObject();
   return 0;
}
