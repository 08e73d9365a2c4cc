#include "audio/audioDataBlock.h"

#include "audio/audioBuffer.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "math/mathTypes.h"
#include "platform/platform.h"

IMPLEMENT_CO_DATABLOCK(AudioDescription);
IMPLEMENT_CO_DATABLOCK(AudioProfile);

ConsoleDatablockType(AudioDescription)
ConsoleDatablockType(AudioProfile)

namespace
{
template <typename T>
T clampTo(T value, T low, T high)
{
   return value < low ? low : (value > high ? high : value);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// AudioDescription

AudioDescription::AudioDescription() = default;

void AudioDescription::registerFields()
{
   Parent::registerFields();
   addField("volume", TypeF32, Offset(mDescription.mVolume, AudioDescription));
   addField("isLooping", TypeBool, Offset(mDescription.mIsLooping, AudioDescription));
   addField("isStreaming", TypeBool, Offset(mDescription.mIsStreaming, AudioDescription));
   addField("is3D", TypeBool, Offset(mDescription.mIs3D, AudioDescription));
   addField("referenceDistance", TypeF32, Offset(mDescription.mReferenceDistance, AudioDescription));
   addField("maxDistance", TypeF32, Offset(mDescription.mMaxDistance, AudioDescription));
   addField("coneInsideAngle", TypeS32, Offset(mDescription.mConeInsideAngle, AudioDescription));
   addField("coneOutsideAngle", TypeS32, Offset(mDescription.mConeOutsideAngle, AudioDescription));
   addField("coneOutsideVolume", TypeF32, Offset(mDescription.mConeOutsideVolume, AudioDescription));
   addField("coneVector", TypePoint3F, Offset(mDescription.mConeVector, AudioDescription));
   addField("environmentLevel", TypeF32, Offset(mDescription.mEnvironmentLevel, AudioDescription));
   addField("loopCount", TypeS32, Offset(mDescription.mLoopCount, AudioDescription));
   addField("minLoopGap", TypeS32, Offset(mDescription.mMinLoopGap, AudioDescription));
   addField("maxLoopGap", TypeS32, Offset(mDescription.mMaxLoopGap, AudioDescription));
   addField("type", TypeS32, Offset(mDescription.mType, AudioDescription));
}

bool AudioDescription::onAdd()
{
   if (!Parent::onAdd())
      return false;
   validate();
   return true;
}

void AudioDescription::validate()
{
   AudioSourceDescription& d = mDescription;
   d.mVolume = clampTo(d.mVolume, 0.0f, 1.0f);
   if (d.mLoopCount <= 0)
      d.mLoopCount = -1;
   if (d.mMaxLoopGap < d.mMinLoopGap)
      d.mMaxLoopGap = d.mMinLoopGap;
   else if (d.mMinLoopGap > d.mMaxLoopGap)
      d.mMinLoopGap = d.mMaxLoopGap;
   d.mMinLoopGap = clampTo(d.mMinLoopGap, 0, 0x7FFFFFFF);
   d.mMaxLoopGap = clampTo(d.mMaxLoopGap, 0, 0x7FFFFFFF);
   d.mReferenceDistance = clampTo(d.mReferenceDistance, 0.0f, 1.0e6f);
   d.mMaxDistance = clampTo(d.mMaxDistance, d.mReferenceDistance, 1.0e6f);
   d.mConeInsideAngle = clampTo(d.mConeInsideAngle, 0, 360);
   d.mConeOutsideAngle = clampTo(d.mConeOutsideAngle, d.mConeInsideAngle, 360);
   d.mConeOutsideVolume = clampTo(d.mConeOutsideVolume, 0.0f, 1.0f);
   const F32 length = d.mConeVector.len();
   if (length > 0.0f)
      d.mConeVector *= 1.0f / length;
   else
      d.mConeVector.set(0.0f, 0.0f, 1.0f);
   d.mEnvironmentLevel = clampTo(d.mEnvironmentLevel, 0.0f, 1.0f);
   // A type past the channels becomes 0; a negative one is kept, and its sounds are refused.
   if (d.mType >= S32(Audio::NumVolumeChannels))
      d.mType = 0;
}

void AudioDescription::packData(BitStream* stream)
{
   Parent::packData(stream);
   const AudioSourceDescription& d = mDescription;
   stream->writeFloat(d.mVolume, 6);
   if (stream->writeFlag(d.mIsLooping))
   {
      stream->write(d.mLoopCount);
      stream->write(d.mMinLoopGap);
      stream->write(d.mMaxLoopGap);
   }
   stream->writeFlag(d.mIsStreaming);
   if (stream->writeFlag(d.mIs3D))
   {
      stream->write(d.mReferenceDistance);
      stream->write(d.mMaxDistance);
      stream->writeInt(U32(d.mConeInsideAngle), 9);
      stream->writeInt(U32(d.mConeOutsideAngle), 9);
      stream->writeFloat(d.mConeOutsideVolume, 6);
      stream->write(d.mConeVector.x);
      stream->write(d.mConeVector.y);
      stream->write(d.mConeVector.z);
      stream->writeFloat(d.mEnvironmentLevel, 6);
   }
   // Clients receive the channel modulo 8.
   stream->writeInt(U32(d.mType) & 7, 3);
}

void AudioDescription::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   AudioSourceDescription& d = mDescription;
   d.mVolume = stream->readFloat(6);
   d.mIsLooping = stream->readFlag();
   if (d.mIsLooping)
   {
      stream->read(&d.mLoopCount);
      stream->read(&d.mMinLoopGap);
      stream->read(&d.mMaxLoopGap);
   }
   d.mIsStreaming = stream->readFlag();
   d.mIs3D = stream->readFlag();
   if (d.mIs3D)
   {
      stream->read(&d.mReferenceDistance);
      stream->read(&d.mMaxDistance);
      d.mConeInsideAngle = S32(stream->readInt(9));
      d.mConeOutsideAngle = S32(stream->readInt(9));
      d.mConeOutsideVolume = stream->readFloat(6);
      stream->read(&d.mConeVector.x);
      stream->read(&d.mConeVector.y);
      stream->read(&d.mConeVector.z);
      d.mEnvironmentLevel = stream->readFloat(6);
   }
   d.mType = S32(stream->readInt(3));
   // Values from a peer: NaN and out-of-range numbers are brought into range here.
   if (!(d.mReferenceDistance >= 0.0f))
      d.mReferenceDistance = 1.0f;
   if (!(d.mMaxDistance >= 0.0f))
      d.mMaxDistance = d.mReferenceDistance;
   if (!(d.mConeVector.x == d.mConeVector.x && d.mConeVector.y == d.mConeVector.y &&
         d.mConeVector.z == d.mConeVector.z))
      d.mConeVector.set(0.0f, 0.0f, 1.0f);
   validate();
}

// ---------------------------------------------------------------------------------------------
// AudioProfile

AudioProfile::AudioProfile() = default;

void AudioProfile::registerFields()
{
   Parent::registerFields();
   addField("filename", TypeFilename, Offset(mFileName, AudioProfile));
   addField("description", TypeAudioDescriptionPtr, Offset(mDescriptionObject, AudioProfile));
   addField("preload", TypeBool, Offset(mPreload, AudioProfile));
}

bool AudioProfile::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // A description given by id or name on a client that has not received it yet is looked
   // up again by preload.
   if (!mDescriptionObject && mDescriptionId)
      Sim::findObject(SimObjectId(mDescriptionId), mDescriptionObject);
   return true;
}

bool AudioProfile::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (!server)
   {
      if (mDescriptionId && !Sim::findObject(SimObjectId(mDescriptionId), mDescriptionObject))
      {
         Platform::sprintf(errorBuffer, 256, "AudioProfile: invalid description id %d", mDescriptionId);
         return false;
      }
      // A file that cannot be loaded leaves the profile silent; it does not fail the datablock.
      if (mPreload && mFileName && *mFileName && Audio::isActive())
      {
         mBuffer = AudioBuffer::findOrCreate(mFileName);
         if (!mBuffer.isNull())
            mBuffer->loadALBuffer();
      }
   }
   return true;
}

void AudioProfile::packData(BitStream* stream)
{
   Parent::packData(stream);
   if (stream->writeFlag(mDescriptionObject != nullptr))
      stream->writeRangedU32(mDescriptionObject->getId(), DataBlockObjectIdFirst, DataBlockObjectIdLast);
   stream->writeString(mFileName ? mFileName : "");
   stream->writeFlag(mPreload);
}

void AudioProfile::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   mDescriptionObject = nullptr;
   mDescriptionId = 0;
   if (stream->readFlag())
      mDescriptionId = S32(stream->readRangedU32(DataBlockObjectIdFirst, DataBlockObjectIdLast));
   char name[BitStream::StringBufferSize];
   stream->readString(name);
   mFileName = StringTable->insert(name);
   mPreload = stream->readFlag();
}
