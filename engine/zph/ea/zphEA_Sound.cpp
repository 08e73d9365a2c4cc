// The sound and audio-bank adapters and their descriptors.
#include "zph/ea/zphEA_Sound.h"

#include "audio/audioBuffer.h"
#include "audio/audioDataBlock.h"
#include "core/resManager.h"

// Plays an effect's sound on a client: ea_start swaps the datablock for its substituted copy,
// ea_update makes the sound while there is no handle, then places it and sets its volume, and
// ea_finish stops it. Both adapters go through the same helpers, in which a null handle means that
// no sound exists. The descriptors decide which datablocks fit and which effects need a stop, and
// prepEffect can turn an infinite lifetime into the length of the sound file.
IMPLEMENT_CONOBJECT(zphEA_Sound);
IMPLEMENT_CONOBJECT(zphEA_AudioBank);

namespace
{
/// Whether the resource manager has a create function for ".ogg": asked once a run.
enum class OggAnswer : U8
{
   NotAsked,
   Yes,
   No,
};
OggAnswer sOggAnswer = OggAnswer::NotAsked;

bool resourceManagerReadsOgg()
{
   // A missing resource manager counts as No, and that answer is kept like any other until
   // forgetOggAnswer clears it.
   if (sOggAnswer == OggAnswer::NotAsked)
      sOggAnswer = ResourceManager && ResourceManager->getCreateFunction(".ogg") ? OggAnswer::Yes : OggAnswer::No;
   return sOggAnswer == OggAnswer::Yes;
}

bool isLooping(const AudioDescription* description)
{
   return description && description->getDescription()->mIsLooping;
}

/// Places the sound at the effect's transform with its linear volume.
void placeSound(AUDIOHANDLE handle, const MatrixF& transform, F32 volume)
{
   alxSetSourceTransform(handle, transform);
   alxSourcef(handle, AL_GAIN_LINEAR, volume);
}

// Takes the handle by reference and clears it, so that the destructor's call after ea_finish finds
// nothing left to stop.
void stopSound(AUDIOHANDLE& handle)
{
   if (handle != NULL_AUDIOHANDLE)
      alxStop(handle);
   handle = NULL_AUDIOHANDLE;
}

/// A sound of the description and file, started when it was made.
AUDIOHANDLE startSound(const AudioDescription* description, const char* fileName, const MatrixF& transform)
{
   // A null handle is passed back unplayed; the updates store it and therefore try again the next
   // time.
   const AUDIOHANDLE handle = alxCreateSourceFromDescription(description, fileName, &transform);
   if (handle != NULL_AUDIOHANDLE)
      alxPlay(handle);
   return handle;
}
} // namespace

// ---- zphEA_Sound ----------------------------------------------------------------------------

zphEA_Sound::~zphEA_Sound()
{
   // The sound was made from the profile's file name and description, so it stops before a copied
   // profile is deleted.
   stopSound(mHandle);
   releaseProfile();
}

void zphEA_Sound::releaseProfile()
{
   // Only a temporary copy is deleted here; a shared profile is just forgotten. The description
   // was obtained from the profile and must not outlast it.
   if (mProfile && mProfile->isTemporaryCopy())
      delete mProfile;
   mProfile = nullptr;
   mDescription = nullptr;
}

void zphEA_Sound::ea_set_datablock(SimDataBlock* effect)
{
   releaseProfile();
   mProfile = dynamic_cast<AudioProfile*>(effect);
   mDescription = mProfile ? mProfile->getDescriptionObject() : nullptr;
}

bool zphEA_Sound::ea_start()
{
   if (!mProfile)
   {
      Con::errorf("zphEA_Sound::ea_start() -- missing or incompatible AudioProfile.");
      return false;
   }
   if (!mDescription)
   {
      Con::errorf("zphEA_Sound::ea_start() -- missing or incompatible AudioDescriptor.");
      return false;
   }
   mProfile = mProfile->makeSubstitutedCopy(mChoreographer, mGroupIndex);
   // mProfile may be another object now, so the description is taken from it again rather than
   // kept from the original.
   mDescription = mProfile->getDescriptionObject();
   return true;
}

bool zphEA_Sound::ea_update(F32)
{
   if (mHandle == NULL_AUDIOHANDLE)
      mHandle = startSound(mDescription, mProfile->getFileName(), mUpdatedTransform);
   // Volume 0 silences the sound without stopping it, so an effect that comes back into scope is
   // heard further along, not from the beginning. In scope, a fade of 0.5 and a scale.x of 0.8
   // give 0.4.
   if (mHandle != NULL_AUDIOHANDLE)
      placeSound(mHandle, mUpdatedTransform, mInScope ? mFade * mUpdatedScale.x : 0.0f);
   return true;
}

void zphEA_Sound::ea_finish(bool)
{
   stopSound(mHandle);
}

// ---- zphEA_AudioBank ------------------------------------------------------------------------

zphEA_AudioBank::~zphEA_AudioBank()
{
   stopSound(mHandle);
   releaseBank();
}

void zphEA_AudioBank::releaseBank()
{
   if (mBank && mBank->isTempClone())
      delete mBank;
   mBank = nullptr;
}

void zphEA_AudioBank::ea_set_datablock(SimDataBlock* effect)
{
   releaseBank();
   // The class must match exactly: a subclass of zphAudioBank gives null here, and ea_start then
   // refuses to run.
   mBank = effect && effect->getClassRep() == zphAudioBank::getStaticClassRep() ? static_cast<zphAudioBank*>(effect)
                                                                                : nullptr;
}

bool zphEA_AudioBank::ea_start()
{
   if (!mBank)
   {
      Con::errorf("zphEA_AudioBank::ea_start() -- missing or incompatible zphAudioBank.");
      return false;
   }
   mBank = mBank->makeSubstitutedCopy(mChoreographer, mGroupIndex);
   // A bank without a path ends the start with no message. Its copy stays in mBank until
   // releaseBank deletes it.
   if (!mBank->mPath || !*mBank->mPath)
      return false;
   // Read after the substitutions, so that a substituted playIndex counts. The updates use this
   // stored index and do not pick again.
   mFileIndex = mBank->mPlayIndex;
   return true;
}

bool zphEA_AudioBank::ea_update(F32)
{
   if (mHandle == NULL_AUDIOHANDLE)
   {
      const std::string fileName = mBank->fullName(mFileIndex);
      // An empty name leaves the handle null: the effect runs on silently and asks for the name
      // again at the next update.
      if (!fileName.empty())
         mHandle = startSound(mBank->getDescription(), fileName.c_str(), mUpdatedTransform);
   }
   if (mHandle != NULL_AUDIOHANDLE)
      placeSound(mHandle, mUpdatedTransform, mFade * mUpdatedScale.x);
   return true;
}

void zphEA_AudioBank::ea_finish(bool)
{
   stopSound(mHandle);
}

// ---- Descriptors ----------------------------------------------------------------------------

bool zphEA_SoundDesc::testEffectType(const SimDataBlock* effect) const
{
   return dynamic_cast<const AudioProfile*>(effect) != nullptr;
}

bool zphEA_SoundDesc::requiresStop(const zphEffectWrapperData* data, const zphEffectTiming& timing) const
{
   const AudioProfile* profile = data ? dynamic_cast<const AudioProfile*>(data->effect) : nullptr;
   // A negative lifetime means infinite. A sound that does not loop ends by itself and needs no
   // stop, and a missing description counts as not looping.
   return timing.lifetime < 0.0f && profile && isLooping(profile->getDescriptionObject());
}

void zphEA_SoundDesc::prepEffect(zphEffectWrapperData* data) const
{
   const AudioProfile* profile = dynamic_cast<const AudioProfile*>(data->effect);
   // A lifetime of zero or more is kept as it was set, and a looping sound stays infinite because
   // its file length would not say when it ends.
   if (!(data->lifetime < 0.0f) || !profile || !profile->getDescriptionObject() ||
       isLooping(profile->getDescriptionObject()))
      return;
   // Without audio the length cannot be read; the clients give it when the datablock arrives.
   if (!Audio::isActive())
      return;
   const char* fileName = profile->getFileName() ? profile->getFileName() : "";
   if (!resourceManagerReadsOgg())
   {
      // Zero replaces the infinite lifetime, so an effect whose sound cannot be measured does not
      // become endless.
      data->lifetime = 0.0f;
      Con::printf("zphEA_SoundDesc::prepEffect() -- cannot get audio length from file, (%s).", fileName);
      return;
   }
   const ResourceHandle<AudioBuffer> buffer = AudioBuffer::findOrCreate(fileName);
   // A file that cannot be loaded leaves the lifetime infinite, and so does a buffer number of
   // zero below.
   if (buffer.isNull())
      return;
   // The wave length comes in milliseconds: 2500 becomes a lifetime of 2.5 seconds.
   if (const U32 alBuffer = buffer->loadALBuffer())
      data->lifetime = F32(alxGetWaveLen(alBuffer)) * 0.001f;
}

void zphEA_SoundDesc::forgetOggAnswer()
{
   sOggAnswer = OggAnswer::NotAsked;
}

bool zphEA_SoundBankDesc::testEffectType(const SimDataBlock* effect) const
{
   return effect && effect->getClassRep() == zphAudioBank::getStaticClassRep();
}

bool zphEA_SoundBankDesc::requiresStop(const zphEffectWrapperData* data, const zphEffectTiming& timing) const
{
   const zphAudioBank* bank = data ? dynamic_cast<const zphAudioBank*>(data->effect) : nullptr;
   return timing.lifetime < 0.0f && bank && isLooping(bank->getDescription());
}
