/*
 * Shares a fixed set of OpenAL sources, held as slots, among more sounds than there are sources.
 * alxCreateSource gives a sound a slot or leaves a looping one waiting as a record, alxPlay starts
 * it, and alxStop frees both slot and record. Audio::update silences distant sources, reclaims
 * stopped ones, refreshes the scores and then brings culled sounds back, in an order the later
 * steps rely on. Slots, record lists and channel volumes are shared state; a sound's handle, kept
 * in its slot and in its record, ties them together, so its state bits must change in both.
 * Nothing can be made before initDriver succeeds.
 */
#include "audio/audio.h"

#include "audio/audioDataBlock.h"
#include "audio/audioState.h"
#include "audio/audioStreamSource.h"
#include "console/console.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "platform/platformAL.h"
#include <algorithm>

using namespace AudioState;

namespace AudioState
{
// Entries below gSlotCount have a real source; a handle of 0 marks such a slot as free.
Slot gSlots[Audio::MaxSources];
U32 gSlotCount = 0;
F32 gChannelVolume[Audio::NumVolumeChannels];
} // namespace AudioState

void LoopingSound::reset()
{
   // This assigns the base part alone, so the buffer, which belongs to LoopingSound itself, has to
   // be purged separately below.
   static_cast<AudioSoundRecord&>(*this) = AudioSoundRecord();
   mDescription = AudioSourceDescription();
   mBuffer.purge();
}

namespace
{
/// A record culled this long ago (ms) may come back.
constexpr U32 ReturnDelay = 500;
/// Sounds at or below this volume get no slot; records come back only above ReturnScore.
constexpr F32 MinVolume = 0.05f;
// Being higher than MinVolume, this makes returning harder than starting: a new sound at 0.07 may
// get a slot, while a culled record scoring 0.07 keeps waiting.
constexpr F32 ReturnScore = 0.1f;

ALCdevice* sDevice = nullptr;
ALCcontext* sContext = nullptr;
// Survives a driver restart, so handles given out before a shutdown do not match new sounds until
// the counter wraps.
AUDIOHANDLE sLastCounter = 0;
bool sExtensionsRegistered = false;

Vector<LoopingSound*> sLooping;        // every looping record
Vector<LoopingSound*> sLoopingFree;    // reset, for reuse
Vector<LoopingSound*> sLoopingCulled;  // lost their source while playing
Vector<LoopingSound*> sLoopingPending; // never had a source, or lost it before their first play
// Owns the streams: one stays here, even when finished, until alxStop deletes it. The two lists
// below point at streams that are also in this one.
Vector<AudioStreamSource*> sStreams;
Vector<AudioStreamSource*> sStreamsCulled;
Vector<AudioStreamSource*> sStreamsPending;
// The candidates of the looping and stream returns, kept between updates.
Vector<LoopingSound*> sLoopingCandidates;
Vector<AudioStreamSource*> sStreamCandidates;

/// Removes one entry by moving the last one into its place; false when it is not there.
template <class T>
bool removeFrom(Vector<T*>& list, T* item)
{
   for (U32 i = 0; i < list.size(); i++)
      if (list[i] == item)
      {
         // Constant-time removal that changes the order of the list, so a loop over the same list
         // must not call this and carry on as if nothing had moved.
         list[i] = list.last();
         list.pop_back();
         return true;
      }
   return false;
}

U32 now()
{
   return Platform::getRealMilliseconds();
}

AUDIOHANDLE nextHandle()
{
   sLastCounter = Audio::nextHandleCounter(sLastCounter);
   return sLastCounter;
}

AUDIOHANDLE callerHandle(AUDIOHANDLE handle)
{
   // The two cleared bits change during a sound's life, so a handle kept by a caller would go
   // stale if it carried them. The streaming and looping bits stay, as the record lookups test
   // them.
   return handle & ~(Audio::HandleNotStarted | Audio::HandleInactive);
}

Point3F listenerPosition()
{
   // Starts at the origin, which is the answer if OpenAL writes nothing.
   Point3F position(0.0f, 0.0f, 0.0f);
   alGetListener3f(AL_POSITION, &position.x, &position.y, &position.z);
   return position;
}

/// The distance rule of a score: 0 at or beyond the maximum distance, falling linearly beyond
/// the reference distance.
F32 distanceFactor(F32 distance, F32 reference, F32 maximum)
{
   // Testing the maximum first also guards the division: if maximum is not above reference, a
   // distance that passes here is not above reference either. With reference 1 and maximum 100, a
   // distance of 25.75 gives 74.25 / 99 = 0.75.
   if (distance >= maximum)
      return 0.0f;
   if (distance > reference)
      return (maximum - distance) / (maximum - reference);
   return 1.0f;
}

S32 firstFreeSlot()
{
   for (U32 i = 0; i < gSlotCount; i++)
      if (gSlots[i].handle == NULL_AUDIOHANDLE)
         return S32(i);
   return -1;
}

/// Frees a slot; its buffer is unlocked (the resource manager keeps it until a purge).
void freeSlot(Slot& slot)
{
   // OpenAL refuses a buffer change on a playing source, so a source that has been started must be
   // stopped before it comes here.
   alSourcei(slot.source, AL_BUFFER, 0);
   slot.handle = NULL_AUDIOHANDLE;
   slot.buffer.purge();
}

F32 sourceGain(S32 channel, F32 volume)
{
   // Channel and sound volume are multiplied as linear values and only then turned into a gain:
   // 0.5 x 0.5 = 0.25 picks table entry 32. The channel is used as an index unchecked, so it must
   // already be in 0..31.
   return Audio::linearToGain(mClampF(gChannelVolume[channel] * volume, 0.0f, 1.0f));
}

/// A buffered sound's hardware source, in this order: buffer, gain, looping, pitch, cone, place
/// (at the transform, else relative to the listener at (0, 0, 1)), distances.
void setupSource(U32 source, const AudioSourceDescription& d, const MatrixF* transform, U32 buffer)
{
   alSourcei(source, AL_BUFFER, ALint(buffer));
   alSourcef(source, AL_GAIN, sourceGain(d.mType, d.mVolume));
   alSourcei(source, AL_LOOPING, d.mIsLooping ? AL_TRUE : AL_FALSE);
   alSourcef(source, AL_PITCH, 1.0f);
   alSourcei(source, AL_CONE_INNER_ANGLE, d.mConeInsideAngle);
   alSourcei(source, AL_CONE_OUTER_ANGLE, d.mConeOutsideAngle);
   alSourcef(source, AL_CONE_OUTER_GAIN, d.mConeOutsideVolume);
   // Slots are reused, so both branches set AL_SOURCE_RELATIVE; otherwise a source would keep the
   // mode of its previous sound. The distance gate and the scores read this flag back to tell
   // placed sounds from the others.
   if (transform)
   {
      const Point3F position = transform->getPosition();
      alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
      alSource3f(source, AL_POSITION, position.x, position.y, position.z);
      alSource3f(source, AL_DIRECTION, d.mConeVector.x, d.mConeVector.y, d.mConeVector.z);
   }
   else
   {
      alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(source, AL_POSITION, 0.0f, 0.0f, 1.0f);
   }
   alSourcef(source, AL_REFERENCE_DISTANCE, d.mReferenceDistance);
   alSourcef(source, AL_MAX_DISTANCE, d.mMaxDistance);
}

/// Opens a stream on its source and sets the source as for a buffered sound, without buffer
/// and looping (the stream queues its buffers and repeats by itself). False when the stream
/// cannot be opened.
bool startStream(AudioStreamSource& stream)
{
   // The caller must have given the stream its source with setALSource, since the settings below
   // go to whatever getALSource returns.
   if (!stream.openStream())
      return false;
   const U32 source = stream.getALSource();
   const AudioSourceDescription& d = stream.mDescription;
   alSourcef(source, AL_GAIN, sourceGain(d.mType, d.mVolume));
   alSourcef(source, AL_PITCH, 1.0f);
   alSourcei(source, AL_CONE_INNER_ANGLE, d.mConeInsideAngle);
   alSourcei(source, AL_CONE_OUTER_ANGLE, d.mConeOutsideAngle);
   alSourcef(source, AL_CONE_OUTER_GAIN, d.mConeOutsideVolume);
   if (d.mIs3D)
   {
      alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
      alSource3f(source, AL_POSITION, stream.mPosition.x, stream.mPosition.y, stream.mPosition.z);
      alSource3f(source, AL_DIRECTION, d.mConeVector.x, d.mConeVector.y, d.mConeVector.z);
   }
   else
   {
      // The record's position is overwritten too, so it agrees with what the source is given.
      stream.mPosition.set(0.0f, 0.0f, 1.0f);
      alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(source, AL_POSITION, 0.0f, 0.0f, 1.0f);
   }
   alSourcef(source, AL_REFERENCE_DISTANCE, d.mReferenceDistance);
   alSourcef(source, AL_MAX_DISTANCE, d.mMaxDistance);
   return true;
}

/// A stream with nothing left gives up its slot and its decoder and waits, inactive, for alxStop.
void finishStream(AudioStreamSource& stream)
{
   // The slot is looked up by handle and may be missing, in which case just the decoder and the
   // record are dealt with.
   const S32 slot = findSlot(stream.mHandle);
   stream.closeStream();
   if (slot >= 0)
   {
      alSourceStop(gSlots[slot].source);
      freeSlot(gSlots[slot]);
   }
   stream.setALSource(0);
   // With this bit set updateStreams no longer refills the stream. It joins neither the culled nor
   // the pending list, so it is not brought back.
   stream.mHandle |= Audio::HandleInactive;
}

void placeRecord(AudioSoundRecord& record, const MatrixF* transform)
{
   // Without a transform the record keeps its defaults: the origin, facing along the second axis.
   if (!transform)
      return;
   record.mPosition = transform->getPosition();
   record.mDirection = transform->getColumn(1);
}

LoopingSound* newLoopingRecord()
{
   if (sLoopingFree.empty())
      return new LoopingSound;
   // A reused record is already blank, because freeLoopingRecord resets it before putting it on
   // the free list.
   LoopingSound* record = sLoopingFree.last();
   sLoopingFree.pop_back();
   return record;
}

void freeLoopingRecord(LoopingSound* record)
{
   // The record must leave these lists before it is reset, or they would hold a blank entry that
   // is still in use. The slot is not touched here: a caller whose sound has one frees it first.
   removeFrom(sLoopingPending, record);
   removeFrom(sLoopingCulled, record);
   removeFrom(sLooping, record);
   record->reset();
   sLoopingFree.push_back(record);
}

/// Takes a slot from its sound for a sound of the given volume: the lowest score strictly below
/// it (the lower slot on ties). A looping or streaming victim keeps its record without a source;
/// a one-shot victim ends. -1 when every sound is at least as loud.
S32 cullSource(F32 volume)
{
   alGetError();
   S32 victim = -1;
   // Starting from the newcomer's own volume means only a strictly lower score can win. For a
   // newcomer at 0.4 and slots scoring 0.5, 0.3 and 0.3, the first 0.3 is taken; if the lowest
   // score were 0.4, nothing would be. Scores are as fresh as the last updateScores call.
   F32 lowest = volume;
   for (U32 i = 0; i < gSlotCount; i++)
      if (gSlots[i].handle != NULL_AUDIOHANDLE && gSlots[i].score < lowest)
      {
         lowest = gSlots[i].score;
         victim = S32(i);
      }
   if (victim < 0)
      return -1;
   Slot& slot = gSlots[victim];
   // Read before the handle is cleared, because it decides the list: a sound that was never played
   // waits as pending for alxPlay, while one that was playing is culled and returns by itself.
   const bool neverStarted = (slot.handle & Audio::HandleInactive) != 0;
   if (slot.handle & Audio::HandleLooping)
      if (LoopingSound* record = findLooping(slot.handle))
      {
         record->mHandle |= Audio::HandleInactive;
         if (neverStarted)
            sLoopingPending.push_back(record);
         else
         {
            record->mCullTime = now();
            sLoopingCulled.push_back(record);
         }
      }
   if (slot.handle & Audio::HandleStreaming)
      if (AudioStreamSource* stream = findStreamRecord(slot.handle))
      {
         stream->mHandle |= Audio::HandleInactive;
         if (neverStarted)
            sStreamsPending.push_back(stream);
         else
         {
            // The stream is closed while it still knows its source; setALSource(0) follows below.
            stream->closeStream();
            stream->mCullTime = now();
            sStreamsCulled.push_back(stream);
         }
         stream->setALSource(0);
      }
   // Comes after the record work, since freeSlot wipes the handle by which the record was found.
   alSourceStop(slot.source);
   freeSlot(slot);
   return victim;
}

/// A free slot, or one taken from a quieter sound; -1 when neither.
S32 takeSlot(F32 volume)
{
   // Free slots come first, so no sound is culled while one is left.
   const S32 slot = firstFreeSlot();
   return slot >= 0 ? slot : cullSource(volume);
}

template <class T>
void collectCandidates(const Vector<T*>& culled, Vector<T*>& candidates)
{
   candidates.clear();
   const U32 time = now();
   // The unsigned difference stays right when the millisecond clock wraps: culled at 0xFFFFFF00
   // and seen at 0x200, the record has waited 0x300 = 768 ms. The candidates are a separate list
   // because the callers change the culled list while walking them.
   for (T* record : culled)
      if (record->mScore > ReturnScore && time - record->mCullTime >= ReturnDelay)
         candidates.push_back(record);
   // Loudest first, so the callers can stop at the first candidate that finds no slot. Equal
   // scores keep their order in the culled list.
   std::stable_sort(candidates.begin(), candidates.end(), [](const T* a, const T* b) { return a->mScore > b->mScore; });
}

void updateLoopingSounds()
{
   if (sLoopingCulled.empty())
      return;
   collectCandidates(sLoopingCulled, sLoopingCandidates);
   for (LoopingSound* record : sLoopingCandidates)
   {
      // A buffer that can no longer be made ends the sound.
      const U32 buffer = record->mBuffer.isNull() ? 0 : record->mBuffer->loadALBuffer();
      // The buffer is checked before a slot is taken, so a sound that cannot play does not cull
      // another one.
      if (!buffer)
      {
         freeLoopingRecord(record);
         continue;
      }
      // If this record finds no quieter sound to replace, the later ones, which score no higher,
      // will not either, so the loop ends.
      const S32 index = takeSlot(record->mScore);
      if (index < 0)
         break;
      removeFrom(sLoopingCulled, record);
      Slot& slot = gSlots[index];
      // The record's handle still carries the inactive bit, and alxPlay below relies on it:
      // without the bit it would take the sound as already started and not play the source.
      slot.handle = record->mHandle;
      slot.buffer = record->mBuffer;
      slot.score = record->mScore;
      slot.volume = record->mDescription.mVolume;
      slot.channel = record->mDescription.mType;
      alGetError();
      // The record keeps a position rather than a matrix. An identity matrix with that translation
      // is enough, as setupSource reads nothing else from it.
      MatrixF at(true);
      at.setPosition(record->mPosition);
      setupSource(slot.source, record->mDescription, record->mDescription.mIs3D ? &at : nullptr, buffer);
      alxPlay(record->mHandle);
   }
}

void updateStreams()
{
   for (U32 i = 0; i < sStreams.size(); i++)
   {
      AudioStreamSource* stream = sStreams[i];
      // The order of the tests matters: inactive streams are not refilled, and a stream is
      // finished only when the refill fails and no data is left. finishStream leaves sStreams
      // unchanged, so the index stays valid.
      if (!(stream->mHandle & Audio::HandleInactive) && !stream->refillBuffers() && !stream->hasDataLeft())
         finishStream(*stream);
   }
   if (sStreamsCulled.empty())
      return;
   collectCandidates(sStreamsCulled, sStreamCandidates);
   for (AudioStreamSource* stream : sStreamCandidates)
   {
      const S32 index = takeSlot(stream->mScore);
      if (index < 0)
         break;
      // Removed before the stream is opened, so a failed open is not tried again at each update.
      // Such a stream stays in sStreams until alxStop, and the slot stays free because its handle
      // has not been set yet.
      removeFrom(sStreamsCulled, stream);
      Slot& slot = gSlots[index];
      stream->setALSource(slot.source);
      if (!startStream(*stream))
      {
         stream->closeStream();
         stream->setALSource(0);
         continue;
      }
      slot.handle = stream->mHandle;
      slot.score = stream->mScore;
      slot.volume = stream->mDescription.mVolume;
      slot.channel = stream->mDescription.mType;
      alGetError();
      alxPlay(stream->mHandle);
   }
}

/// Update step 1: a placed source farther from the listener than its maximum distance is
/// silenced; the others get their gain.
void gateByDistance(const Point3F& listener)
{
   for (U32 i = 0; i < gSlotCount; i++)
   {
      const Slot& slot = gSlots[i];
      if (slot.handle == NULL_AUDIOHANDLE)
         continue;
      ALint relative = AL_TRUE;
      alGetSourcei(slot.source, AL_SOURCE_RELATIVE, &relative);
      // Sounds placed relative to the listener have no meaningful world distance and keep the gain
      // they were given.
      if (relative != AL_FALSE)
         continue;
      Point3F position(0.0f, 0.0f, 0.0f);
      F32 maximum = 0.0f;
      alGetSourcefv(slot.source, AL_POSITION, &position.x);
      alGetSourcef(slot.source, AL_MAX_DISTANCE, &maximum);
      const F32 distance = (position - listener).len();
      // Rewrites the gain at each update from the slot's channel and volume, so a lasting volume
      // change has to reach slot.volume; a gain set on the source alone is lost here.
      alSourcef(slot.source, AL_GAIN, distance > maximum ? 0.0f : sourceGain(slot.channel, slot.volume));
   }
}

/// Update step 2: slots whose sound OpenAL has stopped are freed. A looping sound keeps its
/// record (culled when it had played, pending when it never had); a stream with data left keeps
/// its slot for the refill, which starts it again.
void freeStoppedSources()
{
   for (U32 i = 0; i < gSlotCount; i++)
   {
      Slot& slot = gSlots[i];
      // A stream that has not been started is left alone. A buffered sound that was created but
      // not played has no such bit, so it loses its slot at the next update.
      if (slot.handle == NULL_AUDIOHANDLE || (slot.handle & Audio::HandleNotStarted))
         continue;
      ALint state = AL_STOPPED;
      alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
      // Anything but playing counts as stopped, including a paused source and one never started.
      if (state == AL_PLAYING)
         continue;
      if (slot.handle & Audio::HandleStreaming)
      {
         AudioStreamSource* stream = findStreamRecord(slot.handle);
         if (stream && stream->hasDataLeft())
            continue;
         if (stream)
         {
            // finishStream has already freed the slot, so the code below must be skipped.
            finishStream(*stream);
            continue;
         }
      }
      if (slot.handle & Audio::HandleLooping)
         if (LoopingSound* record = findLooping(slot.handle))
         {
            if (slot.handle & Audio::HandleInactive)
               sLoopingPending.push_back(record); // made and never played
            else if (!(record->mHandle & Audio::HandleInactive))
            {
               // The slot goes away but the record lives on; the bit lets updateScores rate it
               // again.
               record->mHandle |= Audio::HandleInactive;
               sLoopingCulled.push_back(record);
            }
         }
      freeSlot(slot);
   }
}

void deleteRecords(Vector<LoopingSound*>& records)
{
   for (LoopingSound* record : records)
   {
      AudioBuffer::release(record->mBuffer);
      delete record;
   }
   records.clear();
}
} // namespace

namespace AudioState
{
S32 findSlot(AUDIOHANDLE handle)
{
   if (handle == NULL_AUDIOHANDLE)
      return -1;
   for (U32 i = 0; i < gSlotCount; i++)
      if (gSlots[i].handle != NULL_AUDIOHANDLE && sameSound(gSlots[i].handle, handle))
         return S32(i);
   return -1;
}

LoopingSound* findLooping(AUDIOHANDLE handle)
{
   // The looping bit is not part of HandleMask, so it is tested separately; a handle stripped of
   // it finds no record even if its counter matches.
   if (!(handle & Audio::HandleLooping))
      return nullptr;
   for (LoopingSound* record : sLooping)
      if (sameSound(record->mHandle, handle))
         return record;
   return nullptr;
}

AudioStreamSource* findStreamRecord(AUDIOHANDLE handle)
{
   if (!(handle & Audio::HandleStreaming))
      return nullptr;
   for (AudioStreamSource* stream : sStreams)
      if (sameSound(stream->mHandle, handle))
         return stream;
   return nullptr;
}

AudioSoundRecord* findRecord(AUDIOHANDLE handle)
{
   if (LoopingSound* record = findLooping(handle))
      return record;
   // A one-shot has neither the looping nor the streaming bit, so it gives null here.
   return findStreamRecord(handle);
}
} // namespace AudioState

namespace Audio
{
bool initDriver()
{
   // Also makes a second start begin from nothing. The failure paths below use the same call,
   // which copes with a driver that is only partly up.
   shutdownDriver();
   if (!OpenALBinding::load())
      return false;
   sDevice = alcOpenDevice(nullptr);
   if (!sDevice)
   {
      shutdownDriver();
      return false;
   }
   sContext = alcCreateContext(sDevice, nullptr);
   if (!sContext)
   {
      shutdownDriver();
      return false;
   }
   alcMakeContextCurrent(sContext);
   // Clears any earlier error, so the first check in the loop below concerns alGenSources alone.
   alGetError();

   // As many sources as OpenAL grants, up to MaxSources.
   U32 sources[MaxSources];
   U32 count = MaxSources;
   for (;;)
   {
      // A failed alGenSources creates no sources, so nothing has to be given back before trying
      // one fewer. If 12 are available, the attempts with 16 to 13 fail and the fifth succeeds.
      alGenSources(ALsizei(count), sources);
      if (alGetError() == AL_NO_ERROR)
         break;
      if (--count == 0)
      {
         shutdownDriver();
         return false;
      }
   }
   gSlotCount = count;
   for (U32 i = 0; i < count; i++)
   {
      gSlots[i].source = sources[i];
      gSlots[i].handle = NULL_AUDIOHANDLE;
   }
   for (F32& volume : gChannelVolume)
      volume = 1.0f;

   alGetError();
   // The distance model switch of early OpenAL; today's reports an invalid enum, cleared here.
   alEnable(0xD000);
   alGetError();
   alDistanceModel(AL_INVERSE_DISTANCE);
   alListenerf(AL_GAIN, 1.0f);
   // The flag outlives a shutdown, so a driver restart does not register the extensions twice.
   if (!sExtensionsRegistered)
   {
      AudioBuffer::registerExtensions();
      sExtensionsRegistered = true;
   }
   return true;
}

void shutdownDriver()
{
   // The order runs from users to what they use: sounds, records, sources, buffers, context,
   // device, library. Sources go before buffers because OpenAL will not delete a buffer that is
   // still attached to a source.
   alxStopAll();
   deleteRecords(sLooping);
   deleteRecords(sLoopingFree);
   sLoopingCulled.clear();
   sLoopingPending.clear();
   sLoopingCandidates.clear();
   sStreamCandidates.clear();
   for (U32 i = 0; i < gSlotCount; i++)
      AudioBuffer::release(gSlots[i].buffer);
   if (gSlotCount)
   {
      U32 sources[MaxSources];
      for (U32 i = 0; i < gSlotCount; i++)
         sources[i] = gSlots[i].source;
      alDeleteSources(ALsizei(gSlotCount), sources);
   }
   gSlotCount = 0;
   AudioBuffer::releaseALBuffers();
   if (sContext)
   {
      // A context must not be current when it is destroyed.
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(sContext);
   }
   if (sDevice)
      alcCloseDevice(sDevice);
   sContext = nullptr;
   sDevice = nullptr;
   OpenALBinding::unload();
}

U32 nextHandleCounter(U32 previous)
{
   // After 0x0FFFFFFF the sum is 0x10000000; the mask removes that bit and leaves 0, the null
   // handle, so 1 is used instead.
   const U32 next = (previous + 1) & HandleMask;
   return next ? next : 1;
}

bool isActive()
{
   return sContext != nullptr;
}

void update()
{
   if (!sContext)
      return;
   gateByDistance(listenerPosition());
   // Stopped slots are freed before sounds return, so those find free slots before culling others,
   // and the scores come in between because culling compares them. Looping sounds choose before
   // streams do.
   freeStoppedSources();
   updateScores(false);
   updateLoopingSounds();
   updateStreams();
}

F32 approximate3DVolume(const AudioSourceDescription& description, const Point3F& position)
{
   const F32 distance = (position - listenerPosition()).len();
   return distanceFactor(distance, description.mReferenceDistance, description.mMaxDistance);
}

void updateScores(bool sourcesOnly)
{
   const Point3F listener = listenerPosition();
   for (U32 i = 0; i < gSlotCount; i++)
   {
      Slot& slot = gSlots[i];
      if (slot.handle == NULL_AUDIOHANDLE)
      {
         slot.score = 0.0f;
         continue;
      }
      // With channel 0.5 and volume 0.8 the score is 0.4; a placed sound with a distance factor of
      // 0.75 ends at 0.3.
      slot.score = gChannelVolume[slot.channel] * slot.volume;
      ALint relative = AL_TRUE;
      alGetSourcei(slot.source, AL_SOURCE_RELATIVE, &relative);
      if (relative == AL_FALSE)
      {
         Point3F position(0.0f, 0.0f, 0.0f);
         F32 reference = 0.0f, maximum = 1.0f;
         alGetSourcefv(slot.source, AL_POSITION, &position.x);
         alGetSourcef(slot.source, AL_REFERENCE_DISTANCE, &reference);
         alGetSourcef(slot.source, AL_MAX_DISTANCE, &maximum);
         slot.score *= distanceFactor((position - listener).len(), reference, maximum);
      }
   }
   if (sourcesOnly)
      return;
   const U32 time = now();
   const auto scoreRecord = [&](AudioSoundRecord& record) {
      // A sound with a source is rated through its slot instead. Until the delay has passed, a
      // record keeps its earlier score.
      if (!(record.mHandle & HandleInactive) || time - record.mCullTime < ReturnDelay)
         return;
      const AudioSourceDescription& d = record.mDescription;
      F32 score = d.mVolume;
      if (d.mIs3D)
         score *= distanceFactor((record.mPosition - listener).len(), d.mReferenceDistance, d.mMaxDistance);
      record.mScore = score * gChannelVolume[d.mType];
   };
   for (LoopingSound* record : sLooping)
      scoreRecord(*record);
   for (AudioStreamSource* stream : sStreams)
      scoreRecord(*stream);
}

AudioStreamSource* findStream(AUDIOHANDLE handle)
{
   return findStreamRecord(handle);
}

U32 findSource(AUDIOHANDLE handle)
{
   const S32 slot = findSlot(handle);
   return slot < 0 ? InvalidSource : gSlots[slot].source;
}

U32 getSourceCount()
{
   U32 count = 0;
   for (U32 i = 0; i < gSlotCount; i++)
      count += gSlots[i].handle != NULL_AUDIOHANDLE ? 1 : 0;
   return count;
}

U32 getHardwareSourceCount()
{
   return gSlotCount;
}

AudioEnvironment* getCurrentEnvironment()
{
   return nullptr;
}
} // namespace Audio

AUDIOHANDLE alxCreateSource(const AudioSourceDescription* description, const char* fileName,
                            const MatrixF* transform, AudioSampleEnvironment* environment)
{
   if (!sContext || !description || !fileName || !*fileName)
      return NULL_AUDIOHANDLE;
   const AudioSourceDescription& d = *description;
   F32 volume = d.mVolume;
   if (transform && d.mIs3D)
      volume *= Audio::approximate3DVolume(d, transform->getPosition());
   // The channel must be checked before it is used as an index into gChannelVolume below.
   if (d.mType < 0 || d.mType >= S32(Audio::NumVolumeChannels))
      return NULL_AUDIOHANDLE;
   const bool oneShot = !d.mIsLooping && !d.mIsStreaming;
   if (oneShot && gChannelVolume[d.mType] == 0.0f)
      return NULL_AUDIOHANDLE;
   volume *= gChannelVolume[d.mType];
   // A one-shot has no later moment to become audible, so it is refused here. At volume 0.8,
   // distance factor 0.1 and channel 0.5 the result is 0.04: a one-shot or a stream gets 0, while
   // a looping sound becomes a waiting record.
   if (oneShot && volume <= MinVolume)
      return NULL_AUDIOHANDLE;

   // A buffered sound's file is read first: a sound that cannot be heard takes no slot.
   ResourceHandle<AudioBuffer> buffer;
   U32 bufferName = 0;
   if (!d.mIsStreaming)
   {
      buffer = AudioBuffer::findOrCreate(fileName);
      bufferName = buffer.isNull() ? 0 : buffer->loadALBuffer();
      if (!bufferName)
         return NULL_AUDIOHANDLE;
   }

   S32 index = -1;
   if (volume > MinVolume)
   {
      index = firstFreeSlot();
      if (index < 0)
      {
         // Brings the slot scores up to date with where sources and listener are now, as
         // cullSource compares them with the new volume. Records are left out because they hold no
         // slot to take.
         Audio::updateScores(true);
         index = cullSource(volume);
      }
   }
   if (index < 0)
   {
      // Without a slot only a looping buffered sound lives on, as a record waiting for one.
      if (!d.mIsLooping || d.mIsStreaming)
         return NULL_AUDIOHANDLE;
      LoopingSound* record = newLoopingRecord();
      // The inactive bit marks a record without a source. It starts as pending, so it does not
      // compete for a slot until alxPlay moves it to the culled list.
      record->mHandle = nextHandle() | Audio::HandleLooping | Audio::HandleInactive;
      record->mBuffer = buffer;
      record->mDescription = d;
      record->mScore = volume;
      record->mEnvironment = environment;
      placeRecord(*record, transform);
      sLooping.push_back(record);
      sLoopingPending.push_back(record);
      return callerHandle(record->mHandle);
   }

   alGetError();
   Slot& slot = gSlots[index];
   slot.handle = nextHandle() | Audio::HandleInactive;
   slot.channel = d.mType;
   slot.buffer = buffer;
   slot.score = volume;
   slot.volume = d.mVolume;
   if (!d.mIsStreaming)
      setupSource(slot.source, d, d.mIs3D ? transform : nullptr, bufferName);
   if (d.mIsLooping && !d.mIsStreaming)
   {
      slot.handle |= Audio::HandleLooping;
      LoopingSound* record = newLoopingRecord();
      // Copied after the looping bit is added, so slot and record hold the same handle.
      record->mHandle = slot.handle;
      record->mBuffer = buffer;
      record->mDescription = d;
      record->mScore = volume;
      record->mEnvironment = environment;
      placeRecord(*record, transform);
      sLooping.push_back(record);
   }
   if (d.mIsStreaming)
   {
      // The extra not-started bit keeps freeStoppedSources from reclaiming the slot between
      // creation and alxPlay.
      slot.handle |= Audio::HandleStreaming | Audio::HandleNotStarted;
      AudioStreamSource* stream = AudioStreamSourceFactory::create(fileName);
      if (stream)
      {
         stream->mHandle = slot.handle;
         stream->setALSource(slot.source);
         stream->mDescription = d;
         stream->mScore = volume;
         stream->mEnvironment = environment;
         placeRecord(*stream, transform);
         if (!startStream(*stream))
         {
            delete stream;
            stream = nullptr;
         }
      }
      if (!stream)
      {
         // The slot was claimed when its handle was set above, so it has to be released on
         // failure.
         freeSlot(slot);
         return NULL_AUDIOHANDLE;
      }
      sStreams.push_back(stream);
   }
   return callerHandle(slot.handle);
}

AUDIOHANDLE alxCreateSource(const AudioSourceDescription& description, const char* fileName,
                            const MatrixF* transform, AudioSampleEnvironment* environment)
{
   return alxCreateSource(&description, fileName, transform, environment);
}

AUDIOHANDLE alxCreateSourceFromDescription(const AudioDescription* description, const char* fileName,
                                           const MatrixF* transform, AudioSampleEnvironment* environment)
{
   if (!description)
      return NULL_AUDIOHANDLE;
   return alxCreateSource(description->getDescription(), fileName, transform, environment);
}

AUDIOHANDLE alxCreateSourceFromProfile(const AudioProfile* profile, const MatrixF* transform)
{
   if (!profile)
      return NULL_AUDIOHANDLE;
   return alxCreateSourceFromDescription(profile->getDescriptionObject(), profile->getFileName(), transform,
                                         profile->getEnvironment());
}

AUDIOHANDLE alxCreateSource(const AudioProfile* profile, const MatrixF* transform)
{
   return alxCreateSourceFromProfile(profile, transform);
}

AUDIOHANDLE alxPlay(AUDIOHANDLE handle)
{
   const S32 index = findSlot(handle);
   if (index >= 0)
   {
      Slot& slot = gSlots[index];
      // Playing a sound that is already started changes nothing and still returns its handle; it
      // does not restart.
      if (slot.handle & Audio::HandleInactive)
      {
         const U32 started = ~(Audio::HandleInactive | Audio::HandleNotStarted);
         slot.handle &= started;
         // Slot and record must lose the bits together: updateStreams and updateScores read the
         // record, freeStoppedSources reads the slot.
         if (AudioSoundRecord* record = findRecord(slot.handle))
            record->mHandle &= started;
         alSourcePlay(slot.source);
      }
      return handle;
   }
   if (LoopingSound* record = findLooping(handle))
   {
      // A pending record joins the culled ones, and a return is tried at once. The handle is
      // returned whether or not a slot was found; if not, later updates try again.
      if (removeFrom(sLoopingPending, record))
         sLoopingCulled.push_back(record);
      if (sLoopingCulled.contains(record))
      {
         updateLoopingSounds();
         return handle;
      }
      return NULL_AUDIOHANDLE;
   }
   if (AudioStreamSource* stream = findStreamRecord(handle))
      if (removeFrom(sStreamsPending, stream))
      {
         // Unlike a looping sound, the stream waits for the next update to look for a slot. One
         // that is already culled or finished is not in the pending list and gets 0.
         sStreamsCulled.push_back(stream);
         return handle;
      }
   return NULL_AUDIOHANDLE;
}

AUDIOHANDLE alxPlayProfile(const AudioProfile* profile, const MatrixF* transform)
{
   const AUDIOHANDLE handle = alxCreateSourceFromProfile(profile, transform);
   return handle ? alxPlay(handle) : NULL_AUDIOHANDLE;
}

AUDIOHANDLE alxPlay(const AudioProfile* profile, const MatrixF* transform)
{
   return alxPlayProfile(profile, transform);
}

void alxStop(AUDIOHANDLE handle)
{
   const S32 index = findSlot(handle);
   if (index >= 0)
   {
      Slot& slot = gSlots[index];
      // A source that was never started needs no stop.
      if (!(slot.handle & Audio::HandleInactive))
         alSourceStop(slot.source);
      freeSlot(slot);
   }
   // Runs whether or not a slot was found, since looping and streaming sounds can exist without
   // one. This is also where a finished stream is at last deleted.
   if (LoopingSound* record = findLooping(handle))
      freeLoopingRecord(record);
   if (AudioStreamSource* stream = findStreamRecord(handle))
   {
      removeFrom(sStreamsPending, stream);
      removeFrom(sStreamsCulled, stream);
      removeFrom(sStreams, stream);
      stream->closeStream();
      delete stream;
   }
}

void alxStopAll()
{
   for (U32 i = gSlotCount; i-- > 0;)
      if (gSlots[i].handle != NULL_AUDIOHANDLE)
         alxStop(gSlots[i].handle);
   // What remains are records without a slot. Each alxStop takes its record off the list, which is
   // what ends these loops.
   while (!sLooping.empty())
      alxStop(sLooping.last()->mHandle);
   while (!sStreams.empty())
      alxStop(sStreams.last()->mHandle);
}

bool alxIsPlaying(AUDIOHANDLE handle)
{
   const S32 index = findSlot(handle);
   // A culled looping sound answers false here although it may come back later.
   if (index < 0)
      return false;
   ALint state = AL_STOPPED;
   alGetSourcei(gSlots[index].source, AL_SOURCE_STATE, &state);
   return state == AL_PLAYING;
}

U32 alxGetALSource(AUDIOHANDLE handle)
{
   const S32 index = findSlot(handle);
   // The answer for no source is 0 here but InvalidSource in Audio::findSource, so the two results
   // need different tests.
   return index < 0 ? 0 : gSlots[index].source;
}

F32 alxGetStreamPosition(AUDIOHANDLE handle)
{
   AudioStreamSource* stream = findStreamRecord(handle);
   // A stream without a slot still has its record and is asked as well; -1 means that the handle
   // names no stream.
   return stream ? stream->GetElapsedTime() : -1.0f;
}

F32 alxGetStreamDuration(AUDIOHANDLE handle)
{
   AudioStreamSource* stream = findStreamRecord(handle);
   return stream ? stream->GetTotalTime() : -1.0f;
}
