#include "audio/audio.h"

#include "audio/audioBuffer.h"
#include "audio/audioDataBlock.h"
#include "audio/audioStreamSource.h"
#include "console/console.h"
#include "core/resManager.h"
#include "core/vector.h"
#include "math/mMathFn.h"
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
   ResourceHandle<AudioBuffer> buffer;   // a buffered sound's sample, locked while it plays
   F32 volume = 1.0f;                    // linear, 0..1
   bool looping = false;
};

/// OpenAL gains of the 128 steps of the linear fader.
const F32 sGainTable[128] = {
   0.0f,   0.001f, 0.002f, 0.003f, 0.004f, 0.005f, 0.01f,  0.011f, 0.012f, 0.013f, 0.014f, 0.015f, 0.016f,
   0.02f,  0.021f, 0.022f, 0.023f, 0.024f, 0.025f, 0.03f,  0.031f, 0.032f, 0.033f, 0.034f, 0.04f,  0.041f,
   0.042f, 0.043f, 0.044f, 0.05f,  0.051f, 0.052f, 0.053f, 0.054f, 0.06f,  0.061f, 0.062f, 0.063f, 0.064f,
   0.07f,  0.071f, 0.072f, 0.073f, 0.08f,  0.081f, 0.082f, 0.083f, 0.084f, 0.09f,  0.091f, 0.092f, 0.093f,
   0.094f, 0.1f,   0.101f, 0.102f, 0.103f, 0.11f,  0.111f, 0.112f, 0.113f, 0.12f,  0.121f, 0.122f, 0.123f,
   0.124f, 0.13f,  0.131f, 0.132f, 0.14f,  0.141f, 0.142f, 0.143f, 0.15f,  0.151f, 0.152f, 0.16f,  0.161f,
   0.162f, 0.17f,  0.171f, 0.172f, 0.18f,  0.181f, 0.19f,  0.191f, 0.192f, 0.2f,   0.201f, 0.21f,  0.211f,
   0.22f,  0.221f, 0.23f,  0.231f, 0.24f,  0.25f,  0.251f, 0.26f,  0.27f,  0.271f, 0.28f,  0.29f,  0.3f,
   0.301f, 0.31f,  0.32f,  0.33f,  0.34f,  0.35f,  0.36f,  0.37f,  0.38f,  0.39f,  0.4f,   0.41f,  0.43f,
   0.5f,   0.6f,   0.65f,  0.7f,   0.75f,  0.8f,   0.85f,  0.9f,   0.95f,  0.97f,  0.99f,
};

ALCdevice* sDevice = nullptr;
ALCcontext* sContext = nullptr;
Vector<Source> sSources;
AUDIOHANDLE sNextHandle = 1;

S32 findSlot(AUDIOHANDLE handle)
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
   alSourcef(source, AL_GAIN, Audio::linearToGain(d.mVolume));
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

AUDIOHANDLE addSource(ALuint source, AudioStreamSource* stream, const ResourceHandle<AudioBuffer>& buffer,
                      const AudioSourceDescription& description)
{
   Source s;
   s.handle = sNextHandle++;
   if (sNextHandle == NULL_AUDIOHANDLE)
      sNextHandle = 1;
   s.source = source;
   s.stream = stream;
   s.buffer = buffer;
   s.volume = description.mVolume;
   s.looping = !stream && description.mIsLooping;
   sSources.push_back(s);
   return s.handle;
}

/// The hardware source of a handle, 0 when it names none.
ALuint sourceOf(AUDIOHANDLE handle)
{
   const S32 index = findSlot(handle);
   return index < 0 ? 0 : sSources[U32(index)].source;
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
   // The resource manager knows sound files without loading them: AudioBuffer::findOrCreate
   // attaches their instances.
   if (ResourceManager)
      for (const char* extension : {".wav", ".ogg"})
         ResourceManager->registerExtension(extension, [](Stream&) -> ResourceInstance* { return nullptr; });
   Con::printf("   Audio: OpenAL device opened");
   return true;
}

void OpenALShutdown()
{
   alxStopAll();
   AudioBuffer::releaseALBuffers();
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
   const S32 index = findSlot(handle);
   return index < 0 ? nullptr : sSources[U32(index)].stream;
}

U32 getSourceCount()
{
   return sSources.size();
}

U32 findSource(AUDIOHANDLE handle)
{
   const S32 index = findSlot(handle);
   return index < 0 ? InvalidSource : sSources[U32(index)].source;
}

void update()
{
   if (isActive())
      reclaimFinished();
}

F32 linearToGain(F32 linear)
{
   if (!(linear > 0.0f))
      return 0.0f;
   if (linear >= 1.0f)
      return 1.0f;
   return sGainTable[U32(linear * 128.0f)];
}

F32 gainToLinear(F32 gain)
{
   if (!(gain > 0.0f))
      return 0.0f;
   if (gain >= 1.0f)
      return 1.0f;
   // A binary search of the table that stops at an exact entry or when its probe repeats.
   U32 low = 0, high = 128, probe = 64, last = 128;
   while (probe != last && sGainTable[probe] != gain)
   {
      if (sGainTable[probe] < gain)
         low = probe;
      else
         high = probe;
      last = probe;
      probe = low + (high - low) / 2;
   }
   return F32(probe) / 128.0f;
}
} // namespace Audio

AUDIOHANDLE alxCreateSource(const AudioSourceDescription& description, const char* fileName,
                            const MatrixF* transform)
{
   if (!Audio::isActive() || !fileName || !*fileName || description.mType < 0 ||
       description.mType >= Audio::NumVolumeChannels || !haveRoom())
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
      return addSource(stream->getALSource(), stream, ResourceHandle<AudioBuffer>(), description);
   }

   ResourceHandle<AudioBuffer> sample = AudioBuffer::findOrCreate(fileName);
   if (sample.isNull())
   {
      Con::errorf("alxCreateSource - could not find '%s'", fileName);
      return NULL_AUDIOHANDLE;
   }
   const U32 buffer = sample->loadALBuffer();
   if (!buffer)
      return NULL_AUDIOHANDLE;
   alGetError();
   ALuint source = 0;
   alGenSources(1, &source);
   if (alGetError() != AL_NO_ERROR || !source)
      return NULL_AUDIOHANDLE;
   alSourcei(source, AL_BUFFER, ALint(buffer));
   applyDescription(source, description, transform);
   return addSource(source, nullptr, sample, description);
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
   const S32 index = findSlot(handle);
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
   const S32 index = findSlot(handle);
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
   const S32 index = findSlot(handle);
   if (index < 0)
      return false;
   ALint state = AL_INITIAL;
   alGetSourcei(sSources[U32(index)].source, AL_SOURCE_STATE, &state);
   return state == AL_PLAYING;
}

U32 alxGetALSource(AUDIOHANDLE handle)
{
   const S32 index = findSlot(handle);
   return index < 0 ? 0 : sSources[U32(index)].source;
}

void alxSetListenerTransform(const MatrixF& transform)
{
   const Point3F position = transform.getPosition();
   const Point3F forward = transform.getColumn(1);
   const Point3F up = transform.getColumn(2);
   const F32 orientation[6] = {-up.x, -up.y, -up.z, forward.x, forward.y, forward.z};
   alListener3f(AL_POSITION, position.x, position.y, position.z);
   alListenerfv(AL_ORIENTATION, orientation);
}

void alxSetSourceTransform(AUDIOHANDLE handle, const MatrixF& transform)
{
   const ALuint source = sourceOf(handle);
   if (!source)
      return;
   const Point3F position = transform.getPosition();
   const Point3F forward = transform.getColumn(1);
   alSource3f(source, AL_POSITION, position.x, position.y, position.z);
   alSource3f(source, AL_DIRECTION, -forward.x, -forward.y, -forward.z);
}

void alxSourcef(AUDIOHANDLE handle, S32 parameter, F32 value)
{
   const S32 index = findSlot(handle);
   if (index < 0)
      return;
   Source& s = sSources[U32(index)];
   // A gain is kept as the linear fader value it stands for, and sent back through the table.
   if (parameter == AL_GAIN)
   {
      parameter = Audio::GainLinear;
      value = Audio::gainToLinear(value);
   }
   if (parameter == Audio::GainLinear)
   {
      s.volume = value;
      alSourcef(s.source, AL_GAIN, Audio::linearToGain(mClampF(value, 0.0f, 1.0f)));
      return;
   }
   alSourcef(s.source, parameter, value);
}

void alxSource3f(AUDIOHANDLE handle, S32 parameter, F32 x, F32 y, F32 z)
{
   if (const ALuint source = sourceOf(handle))
   {
      const F32 values[3] = {x, y, z};
      alSourcefv(source, parameter, values);
   }
}

void alxSourcei(AUDIOHANDLE handle, S32 parameter, S32 value)
{
   if (const ALuint source = sourceOf(handle))
      alSourcei(source, parameter, value);
}

void alxGetSourcei(AUDIOHANDLE handle, S32 parameter, S32* value)
{
   if (const ALuint source = sourceOf(handle))
      alGetSourcei(source, parameter, value);
}

void alxGetSourcef(AUDIOHANDLE handle, S32 parameter, F32* value)
{
   const S32 index = findSlot(handle);
   if (index < 0)
      return;
   const Source& s = sSources[U32(index)];
   if (parameter == Audio::GainLinear)
      *value = s.volume;
   else
      alGetSourcef(s.source, parameter, value);
}

S32 alxGetWaveLen(U32 buffer)
{
   if (buffer == Audio::InvalidSource)
      return 0;
   ALint frequency = 0, bits = 0, channels = 0, size = 0;
   alGetBufferi(buffer, AL_FREQUENCY, &frequency);
   alGetBufferi(buffer, AL_BITS, &bits);
   alGetBufferi(buffer, AL_CHANNELS, &channels);
   alGetBufferi(buffer, AL_SIZE, &size);
   if (frequency <= 0 || bits <= 0 || channels <= 0 || size < 0)
   {
      Con::errorf("alxGetWaveLen: invalid buffer");
      return 0;
   }
   return S32(U64(size) * 8000 / (U64(frequency) * U64(bits) * U64(channels)));
}
