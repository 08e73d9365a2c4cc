// Source and listener parameters, channel volumes, the gain table and buffer lengths of the
// audio layer (audio.h).
#include "audio/audio.h"

#include "audio/audioState.h"
#include "audio/audioStreamSource.h"
#include "console/console.h"
#include "math/mMathFn.h"
#include "platform/platformAL.h"

using namespace AudioState;

namespace
{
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

/// The record's float parameters; false for an enum the records do not keep.
bool setRecordFloat(AudioSoundRecord& record, S32 parameter, F32 value)
{
   // Volumes are stored on the linear fader scale, so AL_GAIN is converted on the way in and
   // AL_GAIN_LINEAR is stored as it is. Enums without a case, such as AL_MAX_DISTANCE, change
   // nothing in the record.
   switch (parameter)
   {
   case AL_GAIN:
      record.mDescription.mVolume = Audio::gainToLinear(value);
      return true;
   case AL_GAIN_LINEAR:
      record.mDescription.mVolume = value;
      return true;
   case AL_PITCH:
      record.mPitch = value;
      return true;
   case AL_REFERENCE_DISTANCE:
      record.mDescription.mReferenceDistance = value;
      return true;
   case AL_CONE_OUTER_GAIN:
      record.mDescription.mConeOutsideVolume = value;
      return true;
   default:
      return false;
   }
}

// The counterpart of setRecordFloat. For an enum without a case the output is left untouched, so
// the caller's starting value is what it reads back.
void getRecordFloat(const AudioSoundRecord& record, S32 parameter, F32* value)
{
   switch (parameter)
   {
   case AL_GAIN:
      *value = Audio::linearToGain(record.mDescription.mVolume);
      break;
   case AL_GAIN_LINEAR:
      *value = record.mDescription.mVolume;
      break;
   case AL_PITCH:
      *value = record.mPitch;
      break;
   case AL_REFERENCE_DISTANCE:
      *value = record.mDescription.mReferenceDistance;
      break;
   case AL_CONE_OUTER_GAIN:
      *value = record.mDescription.mConeOutsideVolume;
      break;
   default:
      break;
   }
}

// Returns a pointer into the record, so the same lookup serves setting and getting. AL_VELOCITY is
// not kept and gives null, which callers must test.
Point3F* recordVector(AudioSoundRecord& record, S32 parameter)
{
   if (parameter == AL_POSITION)
      return &record.mPosition;
   if (parameter == AL_DIRECTION)
      return &record.mDirection;
   return nullptr;
}

// Works like recordVector for the cone angles. Looping is not a field of the record; alxGetSourcei
// derives it from the handle.
S32* recordInteger(AudioSoundRecord& record, S32 parameter)
{
   if (parameter == AL_CONE_INNER_ANGLE)
      return &record.mDescription.mConeInsideAngle;
   if (parameter == AL_CONE_OUTER_ANGLE)
      return &record.mDescription.mConeOutsideAngle;
   return nullptr;
}

/// The record a handle without a source reads: its looping record when it loops, else its
/// stream.
AudioSoundRecord* readRecord(AUDIOHANDLE handle)
{
   // The looping flag is part of the handle itself, so the choice needs no search.
   if (handle & Audio::HandleLooping)
      return findLooping(handle);
   return findStreamRecord(handle);
}
} // namespace

namespace Audio
{
F32 linearToGain(F32 linear)
{
   // Written as a negated test so that NaN also gives 0 and cannot reach the table index.
   if (!(linear > 0.0f))
      return 0.0f;
   if (linear >= 1.0f)
      return 1.0f;
   // Values here lie between 0 and 1, so the index is 0 to 127. A fader at 0.5 gives index 64 and
   // gain 0.123; anything below 1/128 falls on entry 0 and is silent.
   return sGainTable[U32(linear * 128.0f)];
}

F32 gainToLinear(F32 gain)
{
   if (!(gain > 0.0f))
      return 0.0f;
   if (gain >= 1.0f)
      return 1.0f;
   // A binary search that stops at an exact entry or when its probe repeats.
   U32 low = 0, high = 128, probe = 64;
   // The table must stay in ascending order for this search. Gain 0.5 probes 64, 96, 112, 120,
   // 116, 118 and 117, an exact entry, and gives 117/128, about 0.914. A gain between two entries
   // ends on the lower one: 0.45 stops at 116, whose gain is 0.43.
   for (;;)
   {
      if (sGainTable[probe] == gain)
         break;
      if (sGainTable[probe] < gain)
         low = probe;
      else
         high = probe;
      // Index 128 is an upper bound and is not read: low is at most 127, so the midpoint stays
      // below 128.
      const U32 next = low + (high - low) / 2;
      if (next == probe)
         break;
      probe = next;
   }
   // Dividing by 128 undoes the index step of linearToGain, so the result is a multiple of 1/128
   // and the fader value that was set comes back rounded down to its step.
   return F32(probe) / 128.0f;
}

F32 getChannelVolume(U32 channel)
{
   return channel < U32(NumVolumeChannels) ? gChannelVolume[channel] : 0.0f;
}

bool setChannelVolume(U32 channel, F32 volume)
{
   if (channel >= U32(NumVolumeChannels))
      return false;
   // Stored before the loop, which reads it back, and kept even when nothing plays on the channel.
   gChannelVolume[channel] = mClampF(volume, 0.0f, 1.0f);
   for (U32 i = 0; i < gSlotCount; i++)
   {
      const Slot& slot = gSlots[i];
      // A free slot keeps a channel number, so the handle has to be tested as well.
      if (slot.handle == NULL_AUDIOHANDLE || slot.channel != S32(channel))
         continue;
      ALint state = AL_STOPPED;
      alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
      // The two fader values are multiplied first and converted once: channel 0.5 and sound 0.5
      // give 0.25, index 32, gain 0.053. Sources that are not playing keep the gain they have.
      if (state == AL_PLAYING)
         alSourcef(slot.source, AL_GAIN, linearToGain(mClampF(gChannelVolume[channel] * slot.volume, 0.0f, 1.0f)));
   }
   return true;
}
} // namespace Audio

// A sound may have a slot, a record or both. Both are updated, so a looping sound that waits
// without a source keeps the new value.
void alxSourcef(AUDIOHANDLE handle, S32 parameter, F32 value)
{
   const S32 index = findSlot(handle);
   if (index >= 0)
   {
      Slot& slot = gSlots[index];
      // A gain is kept as the linear fader value it stands for.
      if (parameter == AL_GAIN)
      {
         // Changing the parameter as well as the value matters for the record below: it then
         // stores the converted value as linear and does not convert it a second time.
         parameter = AL_GAIN_LINEAR;
         value = Audio::gainToLinear(value);
      }
      if (parameter == AL_GAIN_LINEAR)
      {
         // The slot keeps the sound's own volume without the channel's share, so setChannelVolume
         // can later work out the gain again from both.
         slot.volume = value;
         alSourcef(slot.source, AL_GAIN,
                   Audio::linearToGain(mClampF(value * gChannelVolume[slot.channel], 0.0f, 1.0f)));
      }
      else
         alSourcef(slot.source, parameter, value);
   }
   if (AudioSoundRecord* record = findRecord(handle))
      setRecordFloat(*record, parameter, value);
}

void alxSource3f(AUDIOHANDLE handle, S32 parameter, F32 x, F32 y, F32 z)
{
   const S32 index = findSlot(handle);
   if (index >= 0)
   {
      const F32 values[3] = {x, y, z};
      alSourcefv(gSlots[index].source, parameter, values);
   }
   // This runs whether or not a slot was found. The record keeps position and direction; any other
   // vector reaches just the OpenAL source.
   if (AudioSoundRecord* record = findRecord(handle))
      if (Point3F* vector = recordVector(*record, parameter))
         vector->set(x, y, z);
}

void alxSourcei(AUDIOHANDLE handle, S32 parameter, S32 value)
{
   const S32 index = findSlot(handle);
   if (index >= 0)
      alSourcei(gSlots[index].source, parameter, value);
   if (AudioSoundRecord* record = findRecord(handle))
      if (S32* field = recordInteger(*record, parameter))
         *field = value;
}

// A sound on a source is read from its slot, and the record is the fallback. When neither exists,
// the output stays as the caller set it.
void alxGetSourcef(AUDIOHANDLE handle, S32 parameter, F32* value)
{
   const S32 index = findSlot(handle);
   if (index >= 0)
   {
      const Slot& slot = gSlots[index];
      // Gives the sound's own volume without the channel volume. With both at 0.5, AL_GAIN reads
      // 0.123 although the source was given 0.053.
      if (parameter == AL_GAIN)
         *value = Audio::linearToGain(slot.volume);
      else if (parameter == AL_GAIN_LINEAR)
         *value = slot.volume;
      else
         alGetSourcef(slot.source, parameter, value);
      return;
   }
   if (const AudioSoundRecord* record = readRecord(handle))
      getRecordFloat(*record, parameter, value);
}

void alxGetSource3f(AUDIOHANDLE handle, S32 parameter, F32* x, F32* y, F32* z)
{
   const S32 index = findSlot(handle);
   if (index >= 0)
   {
      // Filled from the caller's values, so a read that OpenAL refuses hands the same numbers
      // back.
      F32 values[3] = {*x, *y, *z};
      alGetSourcefv(gSlots[index].source, parameter, values);
      *x = values[0];
      *y = values[1];
      *z = values[2];
      return;
   }
   if (AudioSoundRecord* record = readRecord(handle))
      if (const Point3F* vector = recordVector(*record, parameter))
      {
         *x = vector->x;
         *y = vector->y;
         *z = vector->z;
      }
}

void alxGetSourcei(AUDIOHANDLE handle, S32 parameter, S32* value)
{
   const S32 index = findSlot(handle);
   if (index >= 0)
   {
      alGetSourcei(gSlots[index].source, parameter, value);
      return;
   }
   AudioSoundRecord* record = readRecord(handle);
   if (!record)
      return;
   if (parameter == AL_LOOPING)
      *value = (handle & Audio::HandleLooping) ? 1 : 0; // a stream repeats by itself, not by OpenAL
   else if (const S32* field = recordInteger(*record, parameter))
      *value = *field;
}

// Moves the source, if there is one, and the record, if there is one. The forward axis is the
// matrix's column 1, which is (0, 1, 0) for an unrotated transform.
void alxSetSourceTransform(AUDIOHANDLE handle, const MatrixF& transform)
{
   const Point3F position = transform.getPosition();
   const Point3F forward = transform.getColumn(1);
   const S32 index = findSlot(handle);
   if (index >= 0)
   {
      alSource3f(gSlots[index].source, AL_POSITION, position.x, position.y, position.z);
      alSource3f(gSlots[index].source, AL_DIRECTION, -forward.x, -forward.y, -forward.z);
   }
   if (AudioSoundRecord* record = findRecord(handle))
   {
      record->mPosition = position;
      record->mDirection = forward;
   }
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

void alxListenerf(S32 parameter, F32 value)
{
   // The linear parameter is this layer's own scale, so it is converted and sent as AL_GAIN. Other
   // parameters pass through unchanged.
   if (parameter == AL_GAIN_LINEAR)
      alListenerf(AL_GAIN, Audio::linearToGain(value));
   else
      alListenerf(parameter, value);
}

void alxGetListenerf(S32 parameter, F32* value)
{
   if (parameter != AL_GAIN_LINEAR)
   {
      alGetListenerf(parameter, value);
      return;
   }
   // The listener's linear volume is not stored here, so it is worked back from the gain and comes
   // in steps: 0.7 is set as entry 89, gain 0.21, and reads back as 89/128, about 0.695.
   F32 gain = 0.0f;
   alGetListenerf(AL_GAIN, &gain);
   *value = Audio::gainToLinear(gain);
}

S32 alxGetWaveLen(U32 buffer)
{
   if (buffer == Audio::InvalidSource)
      return 0;
   // The zeros make a failed query show up in the check below, which also keeps the divisor from
   // being 0.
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
   // Bytes times 8 bits times 1000 gives milliseconds: 88200 bytes of 16-bit mono at 44100 Hz are
   // 705600000 / 705600 = 1000. The product is formed in 64 bits because it passes 32 bits at
   // about 537 thousand bytes.
   return S32(U64(size) * 8000 / (U64(frequency) * U64(bits) * U64(channels)));
}
