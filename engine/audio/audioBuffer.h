// AudioBuffer: the resource that owns the OpenAL buffer of one sound file, shared by every sound
// and profile that names the file and kept alive through the resource manager while a handle
// locks it. The resource manager knows ".wav" and ".ogg" files without loading them (their
// create function makes nothing): findOrCreate attaches the instance, and the OpenAL buffer is
// made on first use (loadALBuffer), not when the resource is found.
//
// Sound files are outside input (servers send them). A WAV is read by the chunk walker of
// wavFile.h; an Ogg Vorbis file is decoded whole, when it declares more than 0 and at most 64 MiB
// of PCM in 1 or 2 channels. Anything else gives no buffer, and no message.
//
// When the driver shuts down every buffer's OpenAL name is deleted (releaseALBuffers), since a
// later context hands out the same names for other buffers; the resources stay and make their
// buffers again in the next context.
#pragma once

#include "core/resManager.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/types.h"

class AudioBuffer : public ResourceInstance
{
public:
   /// Most bytes of PCM one Ogg Vorbis file may decode to.
   static constexpr U64 MaxDecodedBytes = 64ull << 20;

   explicit AudioBuffer(StringTableEntry fileName);
   ~AudioBuffer() override;
   AudioBuffer(const AudioBuffer&) = delete;
   AudioBuffer& operator=(const AudioBuffer&) = delete;

   /// The locked resource of the file; a missing ".wav" is looked for as ".ogg". The handle is
   /// empty, or holds no instance, when neither is known.
   static ResourceHandle<AudioBuffer> findOrCreate(const char* fileName);
   /// The OpenAL buffer, made and filled on the first call; 0 without an OpenAL context or when
   /// the file cannot be read (a later call tries again).
   U32 loadALBuffer();
   StringTableEntry getFileName() const { return mFileName; }

   /// Registers ".wav" and ".ogg" with the resource manager (with a create function that makes
   /// no instance).
   static void registerExtensions();
   /// Deletes the OpenAL buffer of every resource (before the context goes).
   static void releaseALBuffers();
   /// Unlocks a buffer resource and frees it at once when no lock is left.
   static void release(ResourceHandle<AudioBuffer>& buffer);

private:
   /// Fills the new OpenAL buffer from the file; false when it cannot.
   bool readWAV(ResourceObject* entry, U32 buffer) const;
   bool readOgg(ResourceObject* entry, U32 buffer) const;
   void deleteALBuffer();

   StringTableEntry mFileName;
   U32 mALBuffer = 0;

   static Vector<AudioBuffer*> smBuffers; // every live resource
};
