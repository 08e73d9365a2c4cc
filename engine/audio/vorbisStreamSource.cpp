/*
 * Supplies the buffer ring with samples decoded from Ogg Vorbis. mDecoderOpen guards each use of
 * mFile, so a closed stream answers zero or false without touching the decoder.
 */
#include "audio/fileStreamSource.h"

#include "audio/vorbisFile.h"
#include "platform/platformAL.h"

VorbisStreamSource::VorbisStreamSource(const char* fileName) : FileStreamSource(fileName) {}

VorbisStreamSource::~VorbisStreamSource()
{
   closeStream();
}

bool VorbisStreamSource::openFile(Stream& stream)
{
   if (!VorbisFile::open(stream, mFile))
      return false;
   // Set before the checks, so that a file refused below still has its decoder cleared by
   // closeFile.
   mDecoderOpen = true;
   const vorbis_info* info = ov_info(&mFile, -1);
   const ogg_int64_t frames = ov_pcm_total(&mFile, -1);
   if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || frames <= 0)
      return false;
   mFormat = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
   mFrequency = U32(info->rate);
   // Two bytes per sample and channel: 44100 stereo frames make 176400 bytes.
   mTotalBytes = U64(frames) * 2 * U32(info->channels);
   return true;
}

U32 VorbisStreamSource::readPiece(U8* out, U32 size)
{
   return mDecoderOpen ? VorbisFile::decode(mFile, out, size, true) : 0;
}

bool VorbisStreamSource::rewindFile()
{
   return mDecoderOpen && ov_pcm_seek(&mFile, 0) == 0;
}

void VorbisStreamSource::closeFile()
{
   if (mDecoderOpen)
      ov_clear(&mFile);
   mDecoderOpen = false;
}

F32 VorbisStreamSource::GetElapsedTime()
{
   // The decoder runs ahead of the sound by whatever is still queued, and a rewind takes this back
   // to the start.
   return mDecoderOpen ? F32(ov_time_tell(&mFile)) : 0.0f;
}

F32 VorbisStreamSource::GetTotalTime()
{
   return mDecoderOpen ? F32(ov_time_total(&mFile, -1)) : 0.0f;
}
