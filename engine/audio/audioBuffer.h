// Sound files loaded into OpenAL buffers, once per file name for the whole run. A ".wav" file
// (RIFF PCM, 8 or 16 bits, mono or stereo) is read through the resource manager; anything
// else, or a damaged file, gives no buffer and the sound stays silent.
#pragma once

#include "core/stringTable.h"
#include "platform/types.h"

class Stream;

namespace AudioBuffer
{
/// The OpenAL buffer of the file, loaded on first use; 0 when it cannot be loaded or there is
/// no device. A file that failed is not tried again.
U32 find(const char* fileName);

/// The PCM contents of a WAV image: OpenAL format, sample rate and the data bytes. False for
/// anything that is not a PCM WAV of 8 or 16 bits, mono or stereo, with at least one sample.
struct WavData
{
   S32 format = 0;
   U32 rate = 0;
   const U8* data = nullptr;
   U32 size = 0;
};
bool parseWav(const U8* bytes, U32 size, WavData& out);

/// Deletes every buffer (at shutdown, after every source is stopped).
void freeAll();
} // namespace AudioBuffer
