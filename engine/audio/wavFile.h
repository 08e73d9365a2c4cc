// The one RIFF WAVE chunk walker, shared by sound buffers and WAV streams. It walks the chunks
// from the start of a stream to the stream's end (not the RIFF size, which writers of pipes set
// to a guess) in 64-bit arithmetic: "fmt " is read as its first 16 bytes at most and the rest
// skipped; "data" after a "fmt " is clamped to the bytes there and cut to whole frames, and a
// second "data" replaces the first; every other chunk ("smpl", "LIST", ...) is skipped within
// its own size; chunks are padded to an even length. Only format tag 1 (PCM) with 8 or 16 bits
// and 1 or 2 channels plays (isPlayable); the walker itself also reads the data of other formats
// of whole bytes per sample (an extensible recording of 16-bit samples, say).
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class Stream;

struct WavLayout
{
   U16 formatTag = 0;
   U16 channels = 0;
   U32 sampleRate = 0;
   U16 bitsPerSample = 0;
   bool haveFormat = false;
   U32 dataStart = 0; // stream position of the first sample
   U32 dataSize = 0;  // bytes, whole frames
   bool haveData = false;

   /// PCM of 8 or 16 bits, mono or stereo, at a rate above 0.
   bool isPlayable() const;
   /// The OpenAL format of the samples (valid when playable).
   S32 getALFormat() const;
   U32 getFrameSize() const { return U32(channels) * (bitsPerSample / 8u); }
};

/// Walks the file from the stream's start. With samples, the bytes of the last "data" chunk are
/// read into it. False when the file has no format with data after it, or a read of the samples
/// fails.
bool readWavLayout(Stream& stream, WavLayout& layout, Vector<U8>* samples);
