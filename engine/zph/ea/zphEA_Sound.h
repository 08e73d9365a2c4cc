// The client adapters that play sounds: zphEA_Sound plays an audio profile's file (any profile
// class), zphEA_AudioBank the file a zphAudioBank's playIndex picks. The sound is made at the
// first update (and tried again at each later one while it cannot be made), follows the
// effect's transform and takes the effect's fade x scale.x as its linear volume; out of scope a
// profile's sound keeps playing at volume 0, a bank's keeps its volume. The finish stops it.
//
// The sound descriptor prepares a non-looping sound effect of infinite lifetime when its wrapper
// datablock is identified: the effect's lifetime becomes the sound file's length, so that the
// effect ends with its sound. A program without audio (a dedicated server) leaves the lifetime
// alone; its clients, which identify the wrapper again when it arrives, give it the length.
#pragma once

#include "audio/audio.h"
#include "zph/ce/zphAudioBank.h"
#include "zph/ea/zphEA_Adapter.h"

class AudioDescription;
class AudioProfile;

class zphEA_Sound : public zphEffectWrapper
{
   typedef zphEffectWrapper Parent;

public:
   DECLARE_CONOBJECT(zphEA_Sound);
   ~zphEA_Sound() override;
   void ea_set_datablock(SimDataBlock* effect) override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;

   AUDIOHANDLE getHandle() const { return mHandle; }
   AudioProfile* getProfile() const { return mProfile; }

private:
   void releaseProfile();
   AudioProfile* mProfile = nullptr; ///< the effect's profile or its per-effect copy
   AudioDescription* mDescription = nullptr;
   AUDIOHANDLE mHandle = NULL_AUDIOHANDLE;
};

class zphEA_AudioBank : public zphEffectWrapper
{
   typedef zphEffectWrapper Parent;

public:
   DECLARE_CONOBJECT(zphEA_AudioBank);
   ~zphEA_AudioBank() override;
   void ea_set_datablock(SimDataBlock* effect) override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;

   AUDIOHANDLE getHandle() const { return mHandle; }
   zphAudioBank* getBank() const { return mBank; }

private:
   void releaseBank();
   zphAudioBank* mBank = nullptr; ///< the effect's bank or its per-effect copy
   AUDIOHANDLE mHandle = NULL_AUDIOHANDLE;
   S32 mFileIndex = -1;
};

class zphEA_SoundDesc : public zphEffectAdapterDesc
{
public:
   /// Any audio profile, of its class or a subclass.
   bool testEffectType(const SimDataBlock* effect) const override;
   /// A looping description with an infinite lifetime.
   bool requiresStop(const zphEffectWrapperData* data, const zphEffectTiming& timing) const override;
   bool runsOnServer(const zphEffectWrapperData*) const override { return false; }
   bool runsOnClient(const zphEffectWrapperData*) const override { return true; }
   /// A non-looping sound of infinite lifetime gets its file's length (seconds) as lifetime.
   void prepEffect(zphEffectWrapperData* data) const override;
   zphEffectWrapper* create() const override { return new zphEA_Sound; }

   /// Forgets whether the resource manager reads ".ogg" files, which is asked once a run: the
   /// next preparation asks again (for a test that changes the resource manager).
   static void forgetOggAnswer();
};

class zphEA_SoundBankDesc : public zphEffectAdapterDesc
{
public:
   bool testEffectType(const SimDataBlock* effect) const override;
   /// A looping description with an infinite lifetime.
   bool requiresStop(const zphEffectWrapperData* data, const zphEffectTiming& timing) const override;
   bool runsOnServer(const zphEffectWrapperData*) const override { return false; }
   bool runsOnClient(const zphEffectWrapperData*) const override { return true; }
   zphEffectWrapper* create() const override { return new zphEA_AudioBank; }
};
