// The audio layer: sounds played through OpenAL (bound at run time, platform/platformAL.h). It
// owns at most 16 OpenAL sources, the hardware slots, and hands out an AudioHandle for every
// sound it makes. A sound is one-shot (a buffer played once), looping (a buffer repeated until
// stopped) or streaming (decoded piece by piece into queued buffers, audioStreamSource.h).
//
// When more sounds want to play than there are slots, a score decides: a sound's loudness at the
// listener (its linear volume x its channel's volume x a distance factor). A new sound takes the
// slot of the quietest sound quieter than itself; a looping or streaming sound that loses its
// slot is kept as a record and comes back (no sooner than 500 ms later, and only when it scores
// above 0.1) when a slot is free or held by a quieter sound; a one-shot that loses its slot ends.
//
// Handles: bits 0-27 count (1, 2, ... 2^28 - 1, then 1 again; 0 is never a sound), bit 28 marks
// a stream not yet started, bit 29 a sound without a playing source (created and not played, or
// a record without a slot), bit 30 a stream and bit 31 a looping sound. Two handles name the
// same sound when they agree under 0x4FFFFFFF; callers get handles with bits 28 and 29 cleared.
//
// Volumes inside the layer are linear fader values 0..1; OpenAL receives the gain of a 128-step
// table for them (Audio::linearToGain). The parameter AL_GAIN_LINEAR (0xFF01) names the linear
// value and never reaches OpenAL; AL_GAIN given to a source is first turned into its linear
// value. Every sound belongs to one of 32 volume channels (its description's type).
//
// Audio is off until script starts the driver (OpenALInitDriver, Audio::initDriver); until
// then, and on a machine without an audio device, every request for a sound answers 0.
// Everything runs on the main thread; only the mixed stream's buffer calls come from another
// thread (OggMixedStreamSource, which guards itself).
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"

class AudioDescription;
class AudioProfile;
class AudioSampleEnvironment;
class AudioEnvironment;
class AudioStreamSource;

typedef U32 AUDIOHANDLE;
#define NULL_AUDIOHANDLE 0

/// The engine's source and listener parameter of the linear volume (0..1); the layer converts
/// it to and from OpenAL's AL_GAIN through the gain table.
constexpr S32 AL_GAIN_LINEAR = 0xFF01;

/// How a sound plays; the body of the AudioDescription datablock. Fields in this order.
struct AudioSourceDescription
{
   F32 mVolume = 1.0f;            // linear, 0..1
   bool mIsLooping = false;
   bool mIsStreaming = false;
   bool mIs3D = false;            // placed in the world; else relative to the listener
   F32 mReferenceDistance = 1.0f; // full volume up to here
   F32 mMaxDistance = 100.0f;     // silent at and beyond
   S32 mConeInsideAngle = 360;    // degrees
   S32 mConeOutsideAngle = 360;   // degrees
   F32 mConeOutsideVolume = 1.0f; // gain outside the cone
   Point3F mConeVector = Point3F(0.0f, 0.0f, 1.0f);
   F32 mEnvironmentLevel = 0.0f;  // carried, not used by the layer
   S32 mLoopCount = -1;           // carried
   S32 mMinLoopGap = 0;           // carried
   S32 mMaxLoopGap = 0;           // carried
   S32 mType = 0;                 // volume channel 0..31
};

/// What the layer keeps of a looping or streaming sound besides its slot: the record a sound
/// keeps while it has no hardware source and the parameters it comes back with.
struct AudioSoundRecord
{
   AUDIOHANDLE mHandle = NULL_AUDIOHANDLE;
   AudioSourceDescription mDescription;
   AudioSampleEnvironment* mEnvironment = nullptr; // kept only
   Point3F mPosition = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mDirection = Point3F(0.0f, 1.0f, 0.0f);
   F32 mPitch = 1.0f;
   F32 mScore = 0.0f;
   U32 mCullTime = 0; // ms of the monotonic clock when it lost its slot
};

namespace Audio
{
typedef AudioSourceDescription Description;

enum
{
   MaxSources = 16,
   NumVolumeChannels = 32,
   GainLinear = AL_GAIN_LINEAR,
};

/// Handle bits.
enum : U32
{
   HandleNotStarted = 1u << 28,
   HandleInactive = 1u << 29,
   HandleStreaming = 1u << 30,
   HandleLooping = 1u << 31,
   HandleMask = 0x4FFFFFFF, // counter and streaming bit: what names a sound
};

/// The source name of a sound that has none.
constexpr U32 InvalidSource = 0xFFFFFFFF;

/// The stream name of alxCreateSource that makes an OggMixedStreamSource.
extern const char* const OggMixedStreamName;

/// Starts OpenAL on the default device; false leaves audio off. A second start begins clean.
bool initDriver();
/// Stops every sound, frees the records, sources, context and device, and unloads OpenAL.
void shutdownDriver();
/// Whether OpenAL has a context: sounds can be made.
bool isActive();
/// The periodic work (every 125 ms of the game's frame): the distance gate, freeing stopped
/// sources, scores, looping sounds and streams coming back, stream refills.
void update();

/// The handle counter after previous: previous + 1 masked with HandleMask, 0 becoming 1.
U32 nextHandleCounter(U32 previous);

/// The OpenAL gain of a linear volume: 0 at or below 0, 1 at or above 1, else the table entry
/// of trunc(128 x linear).
F32 linearToGain(F32 linear);
/// The linear volume of a gain: a binary search of the table, the last probe / 128.
F32 gainToLinear(F32 gain);

/// The stream of a streaming handle, or null.
AudioStreamSource* findStream(AUDIOHANDLE handle);
/// The OpenAL source of a handle, InvalidSource when the sound has none.
U32 findSource(AUDIOHANDLE handle);
/// Slots that hold a sound now (playing, created or not yet reclaimed).
U32 getSourceCount();
/// Hardware sources obtained by the driver (0 while audio is off).
U32 getHardwareSourceCount();

/// The distance factor of a position for a 3D description: 1 up to the reference distance from
/// the listener, 0 at and beyond the maximum, linear between.
F32 approximate3DVolume(const AudioSourceDescription& description, const Point3F& position);
/// Refreshes the slot scores and, unless sourcesOnly, the scores of records without a slot.
void updateScores(bool sourcesOnly);

F32 getChannelVolume(U32 channel);
/// Stores a channel's volume (clamped to 0..1) and applies it to the playing sources on it.
bool setChannelVolume(U32 channel, F32 volume);
/// Always null: nothing in this layer sets a listener environment.
AudioEnvironment* getCurrentEnvironment();
} // namespace Audio

/// A new sound of the description and file (a ".wav" or ".ogg" known to the resource manager,
/// or "oggMixedStream" for a streaming description), placed at the transform's position when
/// the description is 3D; 0 when it is not made.
AUDIOHANDLE alxCreateSource(const AudioSourceDescription* description, const char* fileName,
                            const MatrixF* transform = nullptr, AudioSampleEnvironment* environment = nullptr);
AUDIOHANDLE alxCreateSource(const AudioSourceDescription& description, const char* fileName,
                            const MatrixF* transform = nullptr, AudioSampleEnvironment* environment = nullptr);
AUDIOHANDLE alxCreateSourceFromDescription(const AudioDescription* description, const char* fileName,
                                           const MatrixF* transform = nullptr,
                                           AudioSampleEnvironment* environment = nullptr);
AUDIOHANDLE alxCreateSourceFromProfile(const AudioProfile* profile, const MatrixF* transform = nullptr);
AUDIOHANDLE alxCreateSource(const AudioProfile* profile, const MatrixF* transform = nullptr);
/// Starts a created sound; the handle, or 0 when it names nothing that can start.
AUDIOHANDLE alxPlay(AUDIOHANDLE handle);
/// alxCreateSourceFromProfile, then alxPlay of the handle.
AUDIOHANDLE alxPlayProfile(const AudioProfile* profile, const MatrixF* transform = nullptr);
AUDIOHANDLE alxPlay(const AudioProfile* profile, const MatrixF* transform = nullptr);
/// Ends a sound of any kind and frees what it holds; an unknown handle does nothing.
void alxStop(AUDIOHANDLE handle);
void alxStopAll();
/// Whether the sound has a hardware source that OpenAL reports playing.
bool alxIsPlaying(AUDIOHANDLE handle);
/// The OpenAL source of a handle, 0 when it has none.
U32 alxGetALSource(AUDIOHANDLE handle);

/// Source parameters: on the hardware source when the sound has one, and on its looping or
/// streaming record in every case (AL_GAIN, AL_GAIN_LINEAR, AL_PITCH, AL_REFERENCE_DISTANCE,
/// AL_CONE_OUTER_GAIN, AL_POSITION, AL_DIRECTION and the cone angles are kept there).
void alxSourcef(AUDIOHANDLE handle, S32 parameter, F32 value);
void alxSource3f(AUDIOHANDLE handle, S32 parameter, F32 x, F32 y, F32 z);
void alxSourcei(AUDIOHANDLE handle, S32 parameter, S32 value);
/// The getters leave the output untouched for what neither the source nor a record provides.
void alxGetSourcef(AUDIOHANDLE handle, S32 parameter, F32* value);
void alxGetSource3f(AUDIOHANDLE handle, S32 parameter, F32* x, F32* y, F32* z);
void alxGetSourcei(AUDIOHANDLE handle, S32 parameter, S32* value);
/// Moves a sound: position the translation, direction the second axis (negated on OpenAL's
/// source).
void alxSetSourceTransform(AUDIOHANDLE handle, const MatrixF& transform);

/// Places the listener: position the translation, orientation the third axis negated, then the
/// second.
void alxSetListenerTransform(const MatrixF& transform);
void alxListenerf(S32 parameter, F32 value);
void alxGetListenerf(S32 parameter, F32* value);

/// Seconds decoded and in all of a stream; -1 when the handle names no stream.
F32 alxGetStreamPosition(AUDIOHANDLE handle);
F32 alxGetStreamDuration(AUDIOHANDLE handle);
/// The milliseconds of sound in an OpenAL buffer; 0 for InvalidSource, and 0 with
/// "alxGetWaveLen: invalid buffer" for a buffer OpenAL does not describe.
S32 alxGetWaveLen(U32 buffer);
