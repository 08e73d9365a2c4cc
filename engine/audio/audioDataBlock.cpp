/*
 * Registers, checks and transmits the datablocks that tell how a sound plays and which file it
 * uses. On the sending side packData writes the fields; on the receiving side unpackData reads
 * them in the same order and onAdd then repairs the values and resolves what could not be found
 * yet. A profile points to a description and may hold a locked AudioBuffer, which is loaded only
 * where an OpenAL context exists. For sounds with substitutions, makeSubstitutedCopy builds a
 * temporary profile that may own a temporary description.
 */
#include "audio/audioDataBlock.h"

#include "audio/audioBuffer.h"
#include "audio/audioEnvironment.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "math/mMathFn.h"
#include "math/mathTypes.h"
#include "platform/platform.h"
#include "platform/platformAL.h"
#include <cmath>

IMPLEMENT_CO_DATABLOCK(AudioDescription);
IMPLEMENT_CO_DATABLOCK(AudioProfile);
IMPLEMENT_CO_DATABLOCK(SFXDescription);
IMPLEMENT_CO_DATABLOCK(SFXProfile);

ConsoleDatablockType(AudioDescription)
ConsoleDatablockType(AudioProfile)

namespace
{
/// Bits of the description's network form.
constexpr S32 VolumeBits = 6;
// Nine bits hold 0 to 511, enough for a full 360 degrees.
constexpr S32 AngleBits = 9;
constexpr S32 ConeVectorBits = 8;
// Three bits carry channels 0 to 7. Changing any of these widths changes the stream for both ends.
constexpr S32 TypeBits = 3;

// NaN passes through unchanged because both comparisons are false, so replaceNonFinite has to run
// before the clamps in validate.
template <typename T>
T clampTo(T value, T low, T high)
{
   return value < low ? low : (value > high ? high : value);
}

// Reads what writeDataBlockRef wrote: a flag, then the id if the flag is set. The id is returned
// even when no such object exists yet, so the caller can look it up again later; 0 means that none
// was sent.
SimDataBlock* readDataBlockRef(BitStream* stream, S32& id)
{
   id = 0;
   if (!stream->readFlag())
      return nullptr;
   id = S32(stream->readRangedU32(DataBlockObjectIdFirst, DataBlockObjectIdLast));
   return dynamic_cast<SimDataBlock*>(Sim::findObject(SimObjectId(id)));
}

/// Only datablocks travel: anything else is sent as none.
void writeDataBlockRef(BitStream* stream, const SimObject* object)
{
   // The range test also protects the encoding, since writeRangedU32 is given just the datablock
   // id range.
   const bool sent = object && object->getId() >= DataBlockObjectIdFirst && object->getId() <= DataBlockObjectIdLast;
   if (stream->writeFlag(sent))
      stream->writeRangedU32(object->getId(), DataBlockObjectIdFirst, DataBlockObjectIdLast);
}
} // namespace

bool Sim::findAudioDescription(S32 id, AudioDescription*& description)
{
   // The output is overwritten on failure too, so a pointer held there before does not survive a
   // failed lookup.
   description = dynamic_cast<AudioDescription*>(Sim::findObject(SimObjectId(id)));
   return description != nullptr;
}

// ---------------------------------------------------------------------------------------------
// AudioDescription

AudioDescription::AudioDescription() = default;

// The values are copied as they stand, without the repairs of onAdd.
AudioDescription::AudioDescription(const AudioDescription& source, bool temporary)
   : SimDataBlock(source, temporary), mDescription(source.mDescription)
{
}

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
   // A second script name for the same member as "type"; whichever is set last counts.
   addField("channel", TypeS32, Offset(mDescription.mType, AudioDescription));
   // onAdd gives a non-finite value its default with a warning naming the field.
   for (const char* name : {"volume", "referenceDistance", "maxDistance", "coneOutsideVolume", "coneVector",
                            "environmentLevel"})
      repairNonFiniteInValidation(name);
}

bool AudioDescription::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The order matters: validate compares and clamps, and NaN would slip through its clamps.
   replaceNonFinite();
   validate();
   return true;
}

void AudioDescription::replaceNonFinite()
{
   // A freshly built description supplies the fallbacks, so the defaults are kept in one place.
   const AudioSourceDescription defaults;
   AudioSourceDescription& d = mDescription;
   struct FloatField
   {
      const char* name;
      F32* value;
      F32 fallback;
   };
   // The cone vector is listed by component: with one bad component the other two keep their
   // values, and each bad one gives its own warning.
   const FloatField fields[] = {
      {"volume", &d.mVolume, defaults.mVolume},
      {"referenceDistance", &d.mReferenceDistance, defaults.mReferenceDistance},
      {"maxDistance", &d.mMaxDistance, defaults.mMaxDistance},
      {"coneOutsideVolume", &d.mConeOutsideVolume, defaults.mConeOutsideVolume},
      {"environmentLevel", &d.mEnvironmentLevel, defaults.mEnvironmentLevel},
      {"coneVector", &d.mConeVector.x, defaults.mConeVector.x},
      {"coneVector", &d.mConeVector.y, defaults.mConeVector.y},
      {"coneVector", &d.mConeVector.z, defaults.mConeVector.z},
   };
   for (const FloatField& field : fields)
      if (!std::isfinite(*field.value))
      {
         Con::warnf("AudioDescription(%s): %s is not finite; it takes its default", getName() ? getName() : "",
                    field.name);
         *field.value = field.fallback;
      }
}

// Brings each value into a range the others agree with, so the order within a pair matters: the
// reference distance is settled before the maximum distance, and the inside angle before the
// outside angle.
void AudioDescription::validate()
{
   AudioSourceDescription& d = mDescription;
   d.mVolume = clampTo(d.mVolume, 0.0f, 1.0f);
   // Any count below -1 is folded into -1, for example -5.
   if (d.mLoopCount < -1)
      d.mLoopCount = -1;
   // A maximum below the minimum is raised to it: gaps of 500 and 200 become 500 and 500.
   d.mMaxLoopGap = getMax(d.mMaxLoopGap, d.mMinLoopGap);
   if (d.mMinLoopGap < 1)
      d.mMinLoopGap = 0;
   // The 3D values of a sound that is not 3D are left as they were set; packData does not send
   // them either.
   if (d.mIs3D)
   {
      d.mReferenceDistance = getMax(d.mReferenceDistance, 0.0f);
      // Catches a maximum equal to the reference distance as well as a smaller one: reference 20
      // with maximum 10 gives 20.01.
      if (!(d.mMaxDistance > d.mReferenceDistance))
         d.mMaxDistance = d.mReferenceDistance + 0.01f;
      d.mConeInsideAngle = clampTo(d.mConeInsideAngle, 0, 360);
      // The outside cone is never narrower than the inside one: inside 90 with outside 45 gives 90
      // for both.
      d.mConeOutsideAngle = getMax(getMin(d.mConeOutsideAngle, 360), d.mConeInsideAngle);
      d.mConeOutsideVolume = clampTo(d.mConeOutsideVolume, 0.0f, 1.0f);
      const F32 length = d.mConeVector.len();
      // A zero vector has no direction, and very large components can overflow the length to
      // infinity. Both cases take the +z axis instead of being scaled.
      if (length > 0.0f && std::isfinite(length))
         d.mConeVector *= 1.0f / length;
      else
         d.mConeVector.set(0.0f, 0.0f, 1.0f);
      d.mEnvironmentLevel = clampTo(d.mEnvironmentLevel, 0.0f, 1.0f);
   }
   // A type past the channels becomes 0; a negative one is kept, and its sounds are refused.
   if (d.mType >= S32(Audio::NumVolumeChannels))
      d.mType = 0;
}

// The order and widths here are the network format, and unpackData has to mirror each step. Loop
// values and 3D values follow their flags and cost nothing when the flag is off.
void AudioDescription::packData(BitStream* stream)
{
   Parent::packData(stream);
   const AudioSourceDescription& d = mDescription;
   // Clamped again although onAdd has done it, because the fields are open to script and may have
   // changed since.
   stream->writeFloat(clampTo(d.mVolume, 0.0f, 1.0f), VolumeBits);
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
      // The clamp comes before the cast: a negative angle would turn into a huge unsigned number
      // that does not fit in nine bits.
      stream->writeInt(U32(clampTo(d.mConeInsideAngle, 0, 360)), AngleBits);
      stream->writeInt(U32(clampTo(d.mConeOutsideAngle, 0, 360)), AngleBits);
      stream->writeFloat(clampTo(d.mConeOutsideVolume, 0.0f, 1.0f), VolumeBits);
      stream->writeNormalVector(d.mConeVector, ConeVectorBits);
      stream->write(d.mEnvironmentLevel);
   }
   // Clients receive the channel modulo 8.
   stream->writeInt(U32(d.mType) & 7, TypeBits);
}

void AudioDescription::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   AudioSourceDescription& d = mDescription;
   d.mVolume = stream->readFloat(VolumeBits);
   d.mIsLooping = stream->readFlag();
   // Without the flag no loop values are in the stream, and the members keep what they held. The
   // 3D block below works the same way.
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
      d.mConeInsideAngle = S32(stream->readInt(AngleBits));
      d.mConeOutsideAngle = S32(stream->readInt(AngleBits));
      d.mConeOutsideVolume = stream->readFloat(VolumeBits);
      d.mConeVector = stream->readNormalVector(ConeVectorBits);
      stream->read(&d.mEnvironmentLevel);
   }
   d.mType = S32(stream->readInt(TypeBits));
   // The distances and the environment level arrive as raw floats and may be NaN or infinite. They
   // are repaired here, before anything reads them; the range repairs wait for onAdd.
   replaceNonFinite();
}

// ---------------------------------------------------------------------------------------------
// AudioProfile

AudioProfile::AudioProfile() = default;

// mOwnsDescription is not copied and stays false: the copy shares the source's description, and
// two owners would delete it twice. makeSubstitutedCopy sets the flag when it gives the copy its
// own description.
AudioProfile::AudioProfile(const AudioProfile& source, bool temporary)
   : SimDataBlock(source, temporary), mFileName(source.mFileName), mDescriptionObject(source.mDescriptionObject),
     mSampleEnvironment(source.mSampleEnvironment), mPreload(source.mPreload),
     mDescriptionId(source.mDescriptionId), mBuffer(source.mBuffer)
{
}

AudioProfile::~AudioProfile()
{
   if (mOwnsDescription)
      delete mDescriptionObject;
   mBuffer.purge();
}

void AudioProfile::registerFields()
{
   Parent::registerFields();
   addField("filename", TypeFilename, Offset(mFileName, AudioProfile));
   addField("description", TypeAudioDescriptionPtr, Offset(mDescriptionObject, AudioProfile));
   // Substitutions inside the description are handled by makeSubstitutedCopy, which copies that
   // object, not through this pointer field.
   disableFieldSubstitutions("description");
   addField("environment", TypeAudioSampleEnvironmentPtr, Offset(mSampleEnvironment, AudioProfile));
   disableFieldSubstitutions("environment");
   addField("preload", TypeBool, Offset(mPreload, AudioProfile));
}

void AudioProfile::loadBuffer(const char* fileName)
{
   // Assigning replaces the handle held before, even when the new file is not found. The OpenAL
   // result is not checked: the handle is kept, and a later loadALBuffer call tries again.
   mBuffer = AudioBuffer::findOrCreate(fileName);
   if (!mBuffer.isNull())
      mBuffer->loadALBuffer();
}

bool AudioProfile::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // When the profile was unpacked its description may not have been there yet, so the received id
   // is tried once more. If it is still unknown the pointer stays null and the profile registers
   // all the same.
   if (!mDescriptionObject && mDescriptionId)
      Sim::findAudioDescription(mDescriptionId, mDescriptionObject);
   const auto isDataBlockId = [](SimObjectId id) { return id >= DataBlockObjectIdFirst && id <= DataBlockObjectIdLast; };
   // A profile with a datablock id is sent to clients, but writeDataBlockRef would send a
   // description outside that id range as none. Such a pair is refused here instead of reaching
   // clients without its description.
   if (mDescriptionObject && isDataBlockId(getId()) && !isDataBlockId(mDescriptionObject->getId()))
   {
      Con::errorf("AudioProfile: data dataBlock not networkable (use datablock to create).");
      return false;
   }
   // Without an OpenAL context, registration does not look for the sound file at all.
   if (mPreload && mFileName && *mFileName && alcGetCurrentContext())
      loadBuffer(mFileName);
   return true;
}

void AudioProfile::onRemove()
{
   // Unlocks the buffer and frees the resource at once if this was its last lock, instead of
   // waiting for the destructor's purge.
   AudioBuffer::release(mBuffer);
   Parent::onRemove();
}

bool AudioProfile::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // The file is checked only on a client whose resource manager logs missing files; otherwise the
   // profile passes whether or not its file exists.
   if (server || !mFileName || !*mFileName || !ResourceManager || !ResourceManager->isLoggingMissingFiles())
      return true;
   // The connection may download missing files: a sound whose file is missing fails, so that
   // the connection asks for it.
   ResourceHandle<AudioBuffer> buffer = AudioBuffer::findOrCreate(mFileName);
   // This is just a test of presence: the handle is local, mBuffer is left alone and no OpenAL
   // buffer is made.
   if (!buffer.isNull())
      return true;
   Platform::sprintf(errorBuffer, 256, "AudioProfile(%s): missing sound file \"%s\"", getName() ? getName() : "",
                     mFileName ? mFileName : "");
   return false;
}

// A copy starts with the buffer of its source, so the handle has to be looked up again once the
// file name may differ. The preload flag plays no part here.
void AudioProfile::onPerformSubstitutions()
{
   if (mFileName && *mFileName && alcGetCurrentContext())
      loadBuffer(mFileName);
}

// Returns this profile when there is no owner or when neither it nor its description has
// substitutions. Callers therefore have to test isTemporaryCopy before deleting the result.
AudioProfile* AudioProfile::makeSubstitutedCopy(SimObject* owner, S32 index)
{
   if (!owner)
      return this;
   AudioDescription* descriptionCopy = nullptr;
   if (mDescriptionObject && mDescriptionObject->getSubstitutionCount() > 0)
   {
      descriptionCopy = new AudioDescription(*mDescriptionObject, true);
      mDescriptionObject->performSubstitutions(descriptionCopy, owner, index);
   }
   // A profile without substitutions of its own is still copied when its description was, because
   // the new description needs a profile to point to it and own it.
   if (getSubstitutionCount() == 0 && !descriptionCopy)
      return this;
   AudioProfile* copy = new AudioProfile(*this, true);
   performSubstitutions(copy, owner, index);
   if (descriptionCopy)
   {
      // Set after the substitutions, replacing the shared pointer taken over by the copy
      // constructor. With the flag set, deleting the copy deletes this description too; the
      // registered one is untouched.
      copy->mDescriptionObject = descriptionCopy;
      copy->mOwnsDescription = true;
   }
   return copy;
}

// The preload flag is not sent; unpackData sets it itself.
void AudioProfile::packData(BitStream* stream)
{
   Parent::packData(stream);
   writeDataBlockRef(stream, mDescriptionObject);
   writeDataBlockRef(stream, mSampleEnvironment);
   stream->writeString(mFileName ? mFileName : "");
}

void AudioProfile::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // The id is kept beside the pointer so that onAdd can resolve a description that is not known
   // at this moment. An object of another class gives null here.
   mDescriptionObject = dynamic_cast<AudioDescription*>(readDataBlockRef(stream, mDescriptionId));
   S32 environmentId = 0;
   mSampleEnvironment = dynamic_cast<AudioSampleEnvironment*>(readDataBlockRef(stream, environmentId));
   char name[BitStream::StringBufferSize];
   stream->readString(name);
   // The name is read into a local array, so the member takes the string table's pointer, which
   // outlives this call.
   mFileName = StringTable->insert(name);
   // Makes every received profile look for its buffer in onAdd, whatever the flag was on the
   // sender.
   mPreload = true;
}
