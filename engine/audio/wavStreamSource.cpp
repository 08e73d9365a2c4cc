/*
 * Feeds the buffer ring with PCM samples read straight from the file, with no decoding. The layout
 * found on opening gives the start for reads and rewinds, while the base class counts the bytes
 * left.
 */
#include "audio/fileStreamSource.h"

#include "console/console.h"
#include "core/stream.h"

WavStreamSource::WavStreamSource(const char* fileName) : FileStreamSource(fileName) {}

WavStreamSource::~WavStreamSource()
{
   closeStream();
}

bool WavStreamSource::openFile(Stream& stream)
{
   // The walk leaves the stream wherever its last chunk took it, so it is moved to the first
   // sample.
   if (!readWavLayout(stream, mLayout, nullptr) || !mLayout.isPlayable() || !stream.setPosition(mLayout.dataStart))
      return false;
   mFormat = mLayout.getALFormat();
   mFrequency = mLayout.sampleRate;
   mTotalBytes = mLayout.dataSize;
   return true;
}

// The bound by mRemainingBytes keeps chunks stored after the samples from being played as sound.
U32 WavStreamSource::readPiece(U8* out, U32 size)
{
   // The data was clamped to the file when its layout was read; a short read ends the stream.
   const U32 bytes = U32(getMin(U64(size), mRemainingBytes));
   if (!mStream || bytes == 0 || !mStream->read(bytes, out))
      return 0;
   return bytes;
}

bool WavStreamSource::rewindFile()
{
   return mStream && mStream->setPosition(mLayout.dataStart);
}

F32 WavStreamSource::GetElapsedTime()
{
   Con::warnf("GetElapsedTime not implemented in WaveStreams yet");
   return -1.0f;
}

F32 WavStreamSource::GetTotalTime()
{
   Con::warnf("GetTotalTime not implemented in WaveStreams yet");
   return -1.0f;
}
