// The audio layer's own state, shared by its files (audio.cpp: the driver, sounds, scores and
// the update; audioParameters.cpp: source and listener parameters, channels and the gain table)
// and by nothing outside engine/audio.
#pragma once

#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "core/resManager.h"
#include "core/vector.h"

class AudioStreamSource;

/// A looping sound's record: kept while it plays and while it waits without a source.
struct LoopingSound : AudioSoundRecord
{
   ResourceHandle<AudioBuffer> mBuffer;

   /// Everything 0 but the direction (0, 1, 0) and the pitch 1.
   void reset();
};

namespace AudioState
{
/// One hardware source and the sound on it.
struct Slot
{
   U32 source = 0;
   AUDIOHANDLE handle = NULL_AUDIOHANDLE; // 0: free
   S32 channel = 0;
   F32 volume = 0.0f; // the description's volume, linear
   F32 score = 0.0f;
   ResourceHandle<AudioBuffer> buffer; // empty for streams
};

extern Slot gSlots[Audio::MaxSources];
extern U32 gSlotCount;
extern F32 gChannelVolume[Audio::NumVolumeChannels];

/// Whether two handles name the same sound.
inline bool sameSound(AUDIOHANDLE a, AUDIOHANDLE b)
{
   return ((a ^ b) & Audio::HandleMask) == 0;
}

/// The slot of a sound, or -1.
S32 findSlot(AUDIOHANDLE handle);
/// The looping record of a looping handle, or null.
LoopingSound* findLooping(AUDIOHANDLE handle);
/// The stream of a streaming handle, or null.
AudioStreamSource* findStreamRecord(AUDIOHANDLE handle);
/// The looping record or stream of a handle, or null.
AudioSoundRecord* findRecord(AUDIOHANDLE handle);
} // namespace AudioState
