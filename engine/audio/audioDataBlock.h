// The audio datablocks. An AudioDescription says how a sound plays (the fields of
// AudioSourceDescription); an AudioProfile names a sound file and its description. Both travel
// to clients with the other datablocks. A profile's preload on the client looks its
// description up by the id it arrived with and, when "preload" is set, loads the sound file.
#pragma once

#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "console/consoleTypes.h"
#include "console/simDatablock.h"

class AudioDescription : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   AudioDescription();
   DECLARE_CONOBJECT(AudioDescription);
   static void registerFields();

   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   const AudioSourceDescription* getDescription() const { return &mDescription; }
   /// Brings every field into its range (volume 0..1, angles 0..360, type 0..7, ...).
   void validate();

   AudioSourceDescription mDescription;
};

class AudioProfile : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   AudioProfile();
   DECLARE_CONOBJECT(AudioProfile);
   static void registerFields();

   bool onAdd() override;
   bool preload(bool server, char errorBuffer[256]) override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   /// The description, or null.
   AudioDescription* getDescriptionObject() const { return mDescriptionObject; }
   const AudioSourceDescription* getDescription() const
   {
      return mDescriptionObject ? mDescriptionObject->getDescription() : nullptr;
   }
   StringTableEntry getFileName() const { return mFileName; }

   StringTableEntry mFileName = nullptr;
   AudioDescription* mDescriptionObject = nullptr;
   bool mPreload = false;

private:
   S32 mDescriptionId = 0; // client: the id it arrived with, resolved by preload
   ResourceHandle<AudioBuffer> mBuffer; // a preloaded sound, kept for the profile's life
};

DefineConsoleType(TypeAudioDescriptionPtr)
DefineConsoleType(TypeAudioProfilePtr)
