// The audio layer: sound sources on OpenAL (through the binding of platform/platformAL.h), made
// from an AudioProfile datablock or from a source description, and kept under a handle. The
// layer is opened once at start-up (Audio::OpenALInit) and closed at shutdown; a machine
// without an OpenAL library or without an audio device runs silent: every source request
// answers handle 0 and the callers go on.
//
// A handle names one source until it is stopped (alxStop) or, for a sound that is not looped
// or streamed, until it has finished playing and its source is taken for a new sound. Handles
// are never reused within a run.
//
// Volumes inside the layer are linear fader values 0..1; OpenAL receives the gain of a 128-step
// table for them (Audio::linearToGain). The parameter Audio::GainLinear (0xFF01) of alxSourcef
// names the linear value and never reaches OpenAL itself; AL_GAIN given there is first turned
// back into its linear value. Every sound belongs to one of 32 volume channels (its
// description's type); a type outside them is refused.
//
// The stream name "oggMixedStream" makes a source that plays buffers its owner fills and queues
// (OggMixedStreamSource, the video texture's sound); Audio::findStream finds it by handle.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"

class AudioProfile;
class AudioStreamSource;

typedef U32 AUDIOHANDLE;
#define NULL_AUDIOHANDLE 0

/// What a source is like: loudness, looping, streaming, positioning and the sound cone.
struct AudioSourceDescription
{
   F32 mVolume = 1.0f;           // 0..1
   bool mIsLooping = false;
   bool mIsStreaming = false;
   bool mIs3D = false;
   F32 mReferenceDistance = 1.0f; // full loudness up to here
   F32 mMaxDistance = 100.0f;     // no further attenuation beyond
   S32 mConeInsideAngle = 360;    // degrees
   S32 mConeOutsideAngle = 360;   // degrees
   F32 mConeOutsideVolume = 1.0f; // 0..1
   Point3F mConeVector = Point3F(0.0f, 0.0f, 1.0f);
   F32 mEnvironmentLevel = 0.0f;
   S32 mLoopCount = -1;           // -1 forever
   S32 mMinLoopGap = 0;           // ms
   S32 mMaxLoopGap = 0;           // ms
   S32 mType = 0;                 // volume channel 0..31
};

namespace Audio
{
typedef AudioSourceDescription Description;

enum
{
   MaxSources = 16,     // sources playing at once
   NumVolumeChannels = 32,
   GainLinear = 0xFF01, // the source parameter of the linear volume
};

/// The source name of a sound that has none.
constexpr U32 InvalidSource = 0xFFFFFFFF;

/// The stream name of alxCreateSource that makes an OggMixedStreamSource.
extern const char* const OggMixedStreamName;

/// Loads the OpenAL library and opens the default device. True also when there is no library
/// or no device (the layer then runs silent; a console line says so).
bool OpenALInit();
/// Stops and frees every source and buffer and closes the device.
void OpenALShutdown();
/// Whether a device is open: sounds are heard (or, on a null back end, mixed).
bool isActive();

/// The stream source of a handle made with a stream name, or null.
AudioStreamSource* findStream(AUDIOHANDLE handle);
/// The number of handles that name a source now (playing, paused or not yet reclaimed).
U32 getSourceCount();
/// The OpenAL source of a handle, InvalidSource when the sound has none.
U32 findSource(AUDIOHANDLE handle);
/// The periodic work of the layer (the client tick calls it every 125 ms): sources that
/// played to their end are freed.
void update();
/// The OpenAL gain of a linear volume: 0 at or below 0, 1 at or above 1, else the table entry
/// of trunc(128 x linear).
F32 linearToGain(F32 linear);
/// The linear volume of a gain: a binary search of the table, the last probe / 128.
F32 gainToLinear(F32 gain);
} // namespace Audio

/// A source for the sound the profile describes, positioned at the transform when given (and
/// the profile's description is 3D); 0 when the profile is none or no source can be had.
AUDIOHANDLE alxCreateSourceFromProfile(const AudioProfile* profile, const MatrixF* transform = nullptr);
AUDIOHANDLE alxCreateSource(const AudioProfile* profile, const MatrixF* transform = nullptr);
/// A source of the description for a sound file (a ".wav" found through the resource manager),
/// or, for the name "oggMixedStream", an OggMixedStreamSource; 0 on failure.
AUDIOHANDLE alxCreateSource(const AudioSourceDescription& description, const char* fileName,
                            const MatrixF* transform = nullptr);
AUDIOHANDLE alxCreateSource(const AudioSourceDescription* description, const char* fileName,
                            const MatrixF* transform = nullptr);
/// Starts the source; returns the handle, 0 when it names no source.
AUDIOHANDLE alxPlay(AUDIOHANDLE handle);
/// Creates a source for the profile and plays it; without a transform it is not positioned.
AUDIOHANDLE alxPlay(const AudioProfile* profile, const MatrixF* transform = nullptr);
AUDIOHANDLE alxPlayProfile(const AudioProfile* profile, const MatrixF* transform = nullptr);
/// Stops the source and frees it; the handle names nothing afterwards.
void alxStop(AUDIOHANDLE handle);
/// Stops and frees every source.
void alxStopAll();
bool alxIsPlaying(AUDIOHANDLE handle);
/// The OpenAL source id of a handle, 0 when it names none.
U32 alxGetALSource(AUDIOHANDLE handle);
/// Places the listener for positioned sounds: the position is the translation, the
/// orientation the third axis negated with the second.
void alxSetListenerTransform(const MatrixF& transform);
/// Moves a sound: its position the translation, its direction the second axis negated.
void alxSetSourceTransform(AUDIOHANDLE handle, const MatrixF& transform);
/// Set a source parameter of a sound (nothing for a handle without a source); for alxSourcef,
/// Audio::GainLinear keeps the linear volume and sends its gain, and AL_GAIN is taken as the
/// linear volume of that gain.
void alxSourcef(AUDIOHANDLE handle, S32 parameter, F32 value);
void alxSource3f(AUDIOHANDLE handle, S32 parameter, F32 x, F32 y, F32 z);
void alxSourcei(AUDIOHANDLE handle, S32 parameter, S32 value);
/// Reads a source parameter; the output stays as it was for a handle without a source.
void alxGetSourcei(AUDIOHANDLE handle, S32 parameter, S32* value);
/// Audio::GainLinear reads the linear volume kept for the source.
void alxGetSourcef(AUDIOHANDLE handle, S32 parameter, F32* value);
/// The milliseconds of sound in an OpenAL buffer; 0 for InvalidSource, and 0 with
/// "alxGetWaveLen: invalid buffer" for a buffer OpenAL does not describe.
S32 alxGetWaveLen(U32 buffer);
