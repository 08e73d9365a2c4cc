// AudioBuffer: the resource that owns the OpenAL buffer of one sound file, shared by every sound
// and profile that names the file and kept alive through the resource manager for as long as a
// handle locks it. The buffer itself is made on first use (loadALBuffer), not when the resource
// is found. A ".wav" file (RIFF PCM, 8 or 16 bits, mono or stereo) is read; anything else, or a
// damaged file, gives no buffer and the sound stays silent.
//
// When the audio device closes, every buffer's OpenAL name is released (releaseALBuffers); the
// resources stay and make their buffers again in the next device.
#pragma once

#include "core/resManager.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/types.h"

class AudioBuffer : public ResourceInstance
{
public:
   explicit AudioBuffer(StringTableEntry fileName);
   ~AudioBuffer() override;
   AudioBuffer(const AudioBuffer&) = delete;
   AudioBuffer& operator=(const AudioBuffer&) = delete;

   /// The locked resource of the file, made when the resource manager knows the file; an empty
   /// handle when it does not.
   static ResourceHandle<AudioBuffer> findOrCreate(const char* fileName);
   /// The OpenAL buffer, made and filled on the first call; 0 without an audio device or when
   /// the file cannot be read (a later call tries again).
   U32 loadALBuffer();

   /// The PCM contents of a WAV image: OpenAL format, sample rate and the data bytes. False for
   /// anything that is not a PCM WAV of 8 or 16 bits, mono or stereo, with at least one sample.
   struct WavData
   {
      S32 format = 0;
      U32 rate = 0;
      const U8* data = nullptr;
      U32 size = 0;
   };
   static bool parseWav(const U8* bytes, U32 size, WavData& out);

   /// Deletes the OpenAL buffer of every resource (before the device closes).
   static void releaseALBuffers();

private:
   /// Reads the file into the new buffer; false with a console line when it cannot.
   bool fillALBuffer(U32 buffer) const;
   void deleteALBuffer();

   StringTableEntry mFileName;
   U32 mALBuffer = 0;

   static Vector<AudioBuffer*> smBuffers; // every live resource
};
