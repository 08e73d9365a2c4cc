#include "audio/audio.h"

#include "audio/audioBuffer.h"
#include "audio/audioDataBlock.h"
#include "audio/audioStreamSource.h"
#include "console/console.h"
#include "core/vector.h"
#include "platform/platform.h"
#include "platform/platformAL.h"

namespace
{
/// One handle's source.
struct Source
{
   AUDIOHANDLE handle = NULL_AUDIOHANDLE;
   ALuint source = 0;                    // owned unless the stream owns it
   AudioStreamSource* stream = nullptr;  // owned
   bool looping = false;
};

ALCdevice* sDevice = nullptr;
ALCcontext* sContext = nullptr;
Vector<Source> sSources;
AUDIOHANDLE sNextHandle = 1;

S32 findSource(AUDIOHANDLE handle)
{
   if (handle == NULL_AUDIOHANDLE)
      return -1;
   for (U32 i = 0; i < sSources.size(); i++)
      if (sSources[i].handle == handle)
         return S32(i);
   return -1;
}

void freeSource(U32 index)
{
   Source& s = sSources[index];
   if (s.stream)
   {
      s.stream->freeStream();
      delete s.stream;
   }
   else if (s.source)
   {
      alSourceStop(s.source);
      alSourcei(s.source, AL_BUFFER, 0);
      alDeleteSources(1, &s.source);
   }
   sSources.erase(index);
}

/// Frees sources that played to their end (not looped, not streamed), so their slots serve
/// new sounds.
void reclaimFinished()
{
   for (U32 i = sSources.size(); i-- > 0;)
   {
      const Source& s = sSources[i];
      if (s.stream || s.looping)
         continue;
      ALint state = AL_INITIAL;
      alGetSourcei(s.source, AL_SOURCE_STATE, &state);
      if (state == AL_STOPPED)
         freeSource(i);
   }
}

/// Sets the description's parameters on an OpenAL source; positioned at the transform when
/// the description is 3D and a transform is given, else relative to the listener at its place.
void applyDescription(ALuint source, const AudioSourceDescription& d, const MatrixF* transform)
{
   alSourcef(source, AL_GAIN, d.mVolume);
   alSourcei(source, AL_LOOPING, d.mIsLooping && !d.mIsStreaming ? AL_TRUE : AL_FALSE);
   if (d.mIs3D && transform)
   {
      const Point3F position = transform->getPosition();
      Point3F direction;
      transform->mulV(d.mConeVector, &direction);
      alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
      alSource3f(source, AL_POSITION, position.x, position.y, position.z);
      alSource3f(source, AL_DIRECTION, direction.x, direction.y, direction.z);
      alSourcef(source, AL_REFERENCE_DISTANCE, d.mReferenceDistance);
      alSourcef(source, AL_MAX_DISTANCE, d.mMaxDistance);
      alSourcef(source, AL_CONE_INNER_ANGLE, F32(d.mConeInsideAngle));
      alSourcef(source, AL_CONE_OUTER_ANGLE, F32(d.mConeOutsideAngle));
      alSourcef(source, AL_CONE_OUTER_GAIN, d.mConeOutsideVolume);
   }
   else
   {
      alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
   }
}

/// A free slot for a new source: finished sources are reclaimed when every slot is taken.
bool haveRoom()
{
   if (sSources.size() < Audio::MaxSources)
      return true;
   reclaimFinished();
   return sSources.size() < Audio::MaxSources;
}

AUDIOHANDLE addSource(ALuint source, AudioStreamSource* stream, bool looping)
{
   Source s;
   s.handle = sNextHandle++;
   if (sNextHandle == NULL_AUDIOHANDLE)
      sNextHandle = 1;
   s.source = source;
   s.stream = stream;
   s.looping = looping;
   sSources.push_back(s);
   return s.handle;
}
} // namespace

namespace Audio
{
const char* const OggMixedStreamName = "oggMixedStream";

bool OpenALInit()
{
   OpenALShutdown();
   if (!OpenALBinding::load())
   {
      Con::warnf("Audio::OpenALInit - no OpenAL library; sound is off");
      return true;
   }
   sDevice = alcOpenDevice(nullptr);
   if (sDevice)
      sContext = alcCreateContext(sDevice, nullptr);
   if (!sContext || !alcMakeContextCurrent(sContext))
   {
      Con::warnf("Audio::OpenALInit - no audio device; sound is off");
      OpenALShutdown();
      return true;
   }
   alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
   alGetError();
   Con::printf("   Audio: OpenAL device opened");
   return true;
}

void OpenALShutdown()
{
   alxStopAll();
   AudioBuffer::freeAll();
   if (sContext)
   {
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(sContext);
   }
   if (sDevice)
      alcCloseDevice(sDevice);
   sContext = nullptr;
   sDevice = nullptr;
   OpenALBinding::unload();
}

bool isActive()
{
   return sContext != nullptr;
}

AudioStreamSource* findStream(AUDIOHANDLE handle)
{
   const S32 index = findSource(handle);
   return index < 0 ? nullptr : sSources[U32(index)].stream;
}

U32 getSourceCount()
{
   return sSources.size();
}
} // namespace Audio

AUDIOHANDLE alxCreateSource(const AudioSourceDescription& description, const char* fileName,
                            const MatrixF* transform)
{
   if (!Audio::isActive() || !fileName || !*fileName || !haveRoom())
      return NULL_AUDIOHANDLE;

   if (Platform::strcmp(fileName, Audio::OggMixedStreamName) == 0)
   {
      OggMixedStreamSource* stream = new OggMixedStreamSource(description);
      if (!stream->initStream())
      {
         delete stream;
         return NULL_AUDIOHANDLE;
      }
      applyDescription(stream->getALSource(), description, transform);
      return addSource(stream->getALSource(), stream, false);
   }

   const U32 buffer = AudioBuffer::find(fileName);
   if (!buffer)
      return NULL_AUDIOHANDLE;
   alGetError();
   ALuint source = 0;
   alGenSources(1, &source);
   if (alGetError() != AL_NO_ERROR || !source)
      return NULL_AUDIOHANDLE;
   alSourcei(source, AL_BUFFER, ALint(buffer));
   applyDescription(source, description, transform);
   return addSource(source, nullptr, description.mIsLooping);
}

AUDIOHANDLE alxCreateSource(const AudioSourceDescription* description, const char* fileName,
                            const MatrixF* transform)
{
   return description ? alxCreateSource(*description, fileName, transform) : NULL_AUDIOHANDLE;
}

AUDIOHANDLE alxCreateSourceFromProfile(const AudioProfile* profile, const MatrixF* transform)
{
   if (!profile || !profile->getDescription())
      return NULL_AUDIOHANDLE;
   return alxCreateSource(*profile->getDescription(), profile->getFileName(), transform);
}

AUDIOHANDLE alxCreateSource(const AudioProfile* profile, const MatrixF* transform)
{
   return alxCreateSourceFromProfile(profile, transform);
}

AUDIOHANDLE alxPlay(AUDIOHANDLE handle)
{
   const S32 index = findSource(handle);
   if (index < 0)
      return NULL_AUDIOHANDLE;
   alSourcePlay(sSources[U32(index)].source);
   return handle;
}

AUDIOHANDLE alxPlay(const AudioProfile* profile, const MatrixF* transform)
{
   return alxPlay(alxCreateSourceFromProfile(profile, transform));
}

AUDIOHANDLE alxPlayProfile(const AudioProfile* profile, const MatrixF* transform)
{
   return alxPlay(profile, transform);
}

void alxStop(AUDIOHANDLE handle)
{
   const S32 index = findSource(handle);
   if (index >= 0)
      freeSource(U32(index));
}

void alxStopAll()
{
   while (!sSources.empty())
      freeSource(sSources.size() - 1);
}

bool alxIsPlaying(AUDIOHANDLE handle)
{
   const S32 index = findSource(handle);
   if (index < 0)
      return false;
   ALint state = AL_INITIAL;
   alGetSourcei(sSources[U32(index)].source, AL_SOURCE_STATE, &state);
   return state == AL_PLAYING;
}

U32 alxGetALSource(AUDIOHANDLE handle)
{
   const S32 index = findSource(handle);
   return index < 0 ? 0 : sSources[U32(index)].source;
}

void alxListenerMatrix(const MatrixF& transform)
{
   const Point3F position = transform.getPosition();
   const Point3F forward = transform.getColumn(1);
   const Point3F up = transform.getColumn(2);
   const F32 orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
   alListener3f(AL_POSITION, position.x, position.y, position.z);
   alListenerfv(AL_ORIENTATION, orientation);
}
