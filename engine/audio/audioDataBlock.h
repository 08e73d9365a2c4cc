// The sound datablocks, declared by the server's script and sent once to every client:
// AudioDescription says how a sound plays (its body is one AudioSourceDescription), AudioProfile
// names one sound file with its description, optional sample environment and whether its buffer
// is loaded when the profile is registered. SFXDescription and SFXProfile are the same classes
// under other names.
//
// Values from the server are outside input: non-finite floats take the field's default before
// the repairs that onAdd makes on both sides; a client keeps the ids it received (as S32) until
// the datablocks they name are known. A profile's sound file is found only through the resource
// manager; on a client that may download missing files, a profile whose file is missing fails
// its preload so that the connection asks for the file.
#pragma once

#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "console/consoleTypes.h"
#include "console/simDatablock.h"

class AudioSampleEnvironment;

class AudioDescription : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   AudioDescription();
   /// A copy of the datablock part and the whole description.
   AudioDescription(const AudioDescription& source, bool temporary);
   DECLARE_CONOBJECT(AudioDescription);
   static void registerFields();

   bool onAdd() override;
   bool allowSubstitutions() const override { return true; }
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   const AudioSourceDescription* getDescription() const { return &mDescription; }
   /// The repairs of onAdd: volume 0..1, loop count and gaps, the 3D values, the channel.
   void validate();

   AudioSourceDescription mDescription;

private:
   /// Non-finite floats take their defaults, with a warning naming the field.
   void replaceNonFinite();
};

class AudioProfile : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   AudioProfile();
   /// A copy of the datablock part, the buffer (locked once more), file name, description,
   /// description id, sample environment and preload flag.
   AudioProfile(const AudioProfile& source, bool temporary);
   ~AudioProfile() override;
   DECLARE_CONOBJECT(AudioProfile);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   bool allowSubstitutions() const override { return true; }
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;
   void onPerformSubstitutions() override;

   /// The profile itself, or a temporary copy with its "$$" substitutions (and its
   /// description's) performed for the owner and index; the caller deletes a copy when done.
   AudioProfile* makeSubstitutedCopy(SimObject* owner, S32 index);
   bool isTemporaryCopy() const { return mClone; }

   AudioDescription* getDescriptionObject() const { return mDescriptionObject; }
   const AudioSourceDescription* getDescription() const
   {
      return mDescriptionObject ? mDescriptionObject->getDescription() : nullptr;
   }
   AudioSampleEnvironment* getEnvironment() const { return mSampleEnvironment; }
   StringTableEntry getFileName() const { return mFileName; }
   /// The buffer found by preload (empty until then).
   const ResourceHandle<AudioBuffer>& getBuffer() const { return mBuffer; }

   StringTableEntry mFileName = nullptr;
   AudioDescription* mDescriptionObject = nullptr;
   AudioSampleEnvironment* mSampleEnvironment = nullptr;
   bool mPreload = false;

private:
   /// Finds the file's buffer and, when it is there, makes its OpenAL buffer.
   void loadBuffer(const char* fileName);

   S32 mDescriptionId = 0;        // as received; 0 when none
   bool mOwnsDescription = false; // a temporary copy deletes its temporary description
   ResourceHandle<AudioBuffer> mBuffer;
};

class SFXDescription : public AudioDescription
{
   typedef AudioDescription Parent;

public:
   DECLARE_CONOBJECT(SFXDescription);
};

class SFXProfile : public AudioProfile
{
   typedef AudioProfile Parent;

public:
   DECLARE_CONOBJECT(SFXProfile);
};

namespace Sim
{
/// The AudioDescription of a datablock id; false (and null) when there is none of that class.
bool findAudioDescription(S32 id, AudioDescription*& description);
} // namespace Sim

DefineConsoleType(TypeAudioDescriptionPtr)
DefineConsoleType(TypeAudioProfilePtr)
