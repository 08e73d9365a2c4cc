// ShapeBase: the script threads, the sound slots, cloaking, hiding and fading, the
// invincibility shimmer and the shape and skin names.
#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "game/processList.h"
#include "game/shapeBase.h"
#include "math/mMathFn.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"
#include <cstdio>
#include <cstdlib>

namespace
{
/// A one-shot sound counts as playing on the server this long after it started.
const SimTime OneShotSoundMs = 500;
} // namespace

// ---- Threads ------------------------------------------------------------------------------------------

bool ShapeBase::setThreadSequence(U32 slot, S32 sequence, bool reset)
{
   // A negative sequence is refused here because -1 marks an empty slot in the play, stop, pause
   // and direction calls.
   if (slot >= U32(MaxScriptThreads) || sequence < 0)
      return false;
   Thread& thread = mScriptThread[slot];
   // Asking again for the sequence that already plays succeeds without a restart and without
   // marking the slot for an update. This also holds for a sequence that has run to its end, since
   // its state stays Play.
   if (thread.thread && thread.sequence == sequence && thread.state == Thread::Play)
      return true;
   // Tested before the slot is touched, so a refused request leaves the old sequence in place.
   if (sequence > MaxSequenceIndex)
      return false;
   // Each slot has its own bit: slot 2 marks ThreadMaskN shifted left by 2, so a change to one
   // thread does not mark the others.
   setMaskBits(ThreadMaskN << slot);
   thread.sequence = sequence;
   // Without a reset the new sequence takes over the slot's old state, direction and end mark.
   if (reset)
   {
      thread.state = Thread::Play;
      thread.atEnd = false;
      thread.forward = true;
   }
   // With no shape instance yet the request is only stored in the slot, and the call still returns
   // true.
   if (mShapeInstance)
   {
      // A slot makes its shape thread on first use and keeps it for later sequences.
      if (!thread.thread)
         thread.thread = mShapeInstance->addThread();
      mShapeInstance->setSequence(thread.thread, sequence, 0.0f);
      updateThread(thread);
   }
   return true;
}

void ShapeBase::updateThread(Thread& thread)
{
   applyThreadState(mShapeInstance, thread);
}

// Turns a slot's state into a time scale and a position on its shape thread: 1 runs forward, -1
// runs backward and 0 holds still. The shape thread must belong to the instance passed in. With no
// thread or no instance nothing happens.
void ShapeBase::applyThreadState(TSShapeInstance* instance, const Thread& thread)
{
   TSThread* shapeThread = thread.thread;
   if (!shapeThread || !instance)
      return;
   switch (thread.state)
   {
   case Thread::Play:
      // A finished sequence is pinned at its exact end, 1 when it ran forward and 0 when it ran
      // backward, and the final scale of 0 stops advanceThreadTime from moving it on.
      if (thread.atEnd)
      {
         shapeThread->setScale(1.0f);
         instance->setThreadPos(shapeThread, thread.forward ? 1.0f : 0.0f);
         shapeThread->setScale(0.0f);
      }
      else
         shapeThread->setScale(thread.forward ? 1.0f : -1.0f);
      break;
   // Stop goes back to the start of the sequence, whereas the default case below freezes the
   // thread at the position it has reached.
   case Thread::Stop:
      shapeThread->setScale(1.0f);
      instance->setThreadPos(shapeThread, 0.0f);
      shapeThread->setScale(0.0f);
      break;
   default:
      shapeThread->setScale(0.0f);
      break;
   }
}

bool ShapeBase::playThread(U32 slot)
{
   if (slot >= U32(MaxScriptThreads))
      return false;
   Thread& thread = mScriptThread[slot];
   // False means that nothing changed: the slot is empty or already in the wanted state.
   // stopThread and pauseThread answer in the same way.
   if (thread.sequence == -1 || thread.state == Thread::Play)
      return false;
   thread.state = Thread::Play;
   setMaskBits(ThreadMaskN << slot);
   updateThread(thread);
   return true;
}

bool ShapeBase::stopThread(U32 slot)
{
   if (slot >= U32(MaxScriptThreads))
      return false;
   Thread& thread = mScriptThread[slot];
   if (thread.sequence == -1 || thread.state == Thread::Stop)
      return false;
   thread.state = Thread::Stop;
   setMaskBits(ThreadMaskN << slot);
   updateThread(thread);
   return true;
}

bool ShapeBase::pauseThread(U32 slot)
{
   if (slot >= U32(MaxScriptThreads))
      return false;
   Thread& thread = mScriptThread[slot];
   if (thread.sequence == -1 || thread.state == Thread::Pause)
      return false;
   thread.state = Thread::Pause;
   setMaskBits(ThreadMaskN << slot);
   updateThread(thread);
   return true;
}

bool ShapeBase::setThreadDir(U32 slot, bool forward)
{
   if (slot >= U32(MaxScriptThreads))
      return false;
   Thread& thread = mScriptThread[slot];
   if (thread.sequence == -1)
      return false;
   // The current direction asked for again is a success that marks nothing.
   if (thread.forward != forward)
   {
      setMaskBits(ThreadMaskN << slot);
      thread.forward = forward;
      // The end mark belongs to the old direction. If a thread resting at 1 were turned backward
      // with the mark still set, applyThreadState would pin it at 0 at once instead of playing it
      // back.
      thread.atEnd = false;
      updateThread(thread);
   }
   return true;
}

// Works in two passes: the first finds threads that earlier steps brought to their end, the second
// moves every thread on by dt. An end reached in this call is therefore noticed in the next one.
void ShapeBase::advanceThreads(F32 dt)
{
   for (U32 i = 0; i < U32(MaxScriptThreads); i++)
   {
      Thread& thread = mScriptThread[i];
      TSThread* shapeThread = thread.thread;
      // Cyclic sequences have no end to report. Skipping threads already marked keeps
      // onEndSequence to one call for each end reached.
      if (!shapeThread || thread.atEnd || shapeThread->getSequence().testFlags(TSShape::Sequence::Cyclic))
         continue;
      const F32 position = shapeThread->getPos();
      if ((thread.forward && position >= 1.0f) || (!thread.forward && position <= 0.0f))
      {
         // The mark and the thread are settled before the script runs, so a callback that starts
         // another sequence in this slot is not overwritten afterwards.
         thread.atEnd = true;
         updateThread(thread);
         if (isServerObject())
         {
            char slot[8];
            std::snprintf(slot, sizeof(slot), "%u", i);
            // The callback may delete this object.
            if (!scriptCallback("onEndSequence", 1, slot))
               return;
         }
      }
   }
   // A callback may have changed the datablock, and with it the instance and its threads.
   for (Thread& thread : mScriptThread)
      if (thread.thread)
         mShapeInstance->advanceThreadTime(thread.thread, dt);
}

// ---- Sounds ---------------------------------------------------------------------------------------------

void ShapeBase::playAudio(U32 slot, AudioProfile* profile)
{
   if (slot >= U32(MaxSoundThreads))
      return;
   Sound& sound = mSoundThread[slot];
   // The same profile is not restarted while it counts as playing. On the server updateServerAudio
   // clears the play flag of a one-shot in time, after which the same sound can be started again.
   if (sound.play && sound.profile == profile)
      return;
   setMaskBits(SoundMaskN << slot);
   sound.play = true;
   sound.profile = profile;
   // An id of 0 stands for no profile, and updateAudioState tests for it before it looks the id
   // up.
   sound.profileId = profile ? S32(profile->getId()) : 0;
   updateAudioState(sound);
}

void ShapeBase::stopAudio(U32 slot)
{
   if (slot >= U32(MaxSoundThreads))
      return;
   Sound& sound = mSoundThread[slot];
   if (!sound.play)
      return;
   sound.play = false;
   setMaskBits(SoundMaskN << slot);
   updateAudioState(sound);
}

// Brings a slot in line with its play flag. The server only keeps the time at which the sound
// counts as over, while a client looks up the profile and plays it.
void ShapeBase::updateAudioState(Sound& sound)
{
   // The old source is stopped first in every case, so a slot that changes its profile does not
   // leave the earlier sound running without a handle.
   if (sound.handle)
   {
      alxStop(sound.handle);
      sound.handle = 0;
   }
   if (!sound.play)
      return;
   if (isServerObject())
   {
      const AudioSourceDescription* description = sound.profile ? sound.profile->getDescription() : nullptr;
      // A timeout of 0 means no time limit, as for a looping sound, which then lasts until
      // stopAudio. A one-shot started at 1000 gets 1500.
      if (!sound.profile)
         sound.play = false;
      else
         sound.timeout = description && description->mIsLooping ? 0 : Sim::getCurrentTime() + OneShotSoundMs;
      return;
   }
   // Before the object is added no source is started, but the play flag stays set, so a later call
   // can still start the sound.
   if (!isProperlyAdded())
      return;
   AudioProfile* profile = nullptr;
   if (sound.profileId != 0 && Sim::findObject(SimObjectId(sound.profileId), profile))
   {
      sound.profile = profile;
      sound.handle = alxPlayProfile(profile, &getTransform());
   }
   else
      sound.play = false;
}

void ShapeBase::updateServerAudio()
{
   const SimTime now = Sim::getCurrentTime();
   for (U32 i = 0; i < U32(MaxSoundThreads); i++)
   {
      Sound& sound = mSoundThread[i];
      // The comparison is strict: a timeout of 1500 still counts as playing at 1500 and ends at
      // the first update after it.
      if (sound.play && sound.timeout != 0 && sound.timeout < now)
      {
         // Clients are not told: their one-shot ends by itself, and late joiners stay silent.
         sound.play = false;
         clearMaskBits(SoundMaskN << i);
      }
   }
}

void ShapeBase::updateAudioPos()
{
   for (Sound& sound : mSoundThread)
      if (sound.handle)
         alxSetSourceTransform(sound.handle, getTransform());
}

// ---- Cloak, hide, fade ------------------------------------------------------------------------------------

void ShapeBase::setCloakedState(bool cloaked)
{
   if (cloaked == mCloaked)
      return;
   if (isServerObject())
      setMaskBits(CloakMask);
   mCloaked = cloaked;
   // Before the object is added the level jumps straight to its final value. Afterwards only the
   // flag changes here and the level is left alone.
   if (!isProperlyAdded())
      mCloakLevel = cloaked ? 1.0f : 0.0f;
}

void ShapeBase::setHidden(bool hidden)
{
   // Keeps removal from and return to the scene in pairs: hiding twice does not remove the object
   // twice.
   if (hidden == mHidden)
      return;
   setMaskBits(CloakMask);
   if (hidden)
      removeFromScene();
   else
      addToScene();
   mHidden = hidden;
}

void ShapeBase::startFade(F32 time, F32 delay, bool fadeOut)
{
   // Cloaking, hiding and fading share this one mask bit, so a change to any of them marks the
   // same update.
   setMaskBits(CloakMask);
   // A new fade replaces a running one and starts again from its first value, 1 when fading out
   // and 0 when fading in. Negative times count as 0.
   mFadeElapsedTime = 0.0f;
   mFading = true;
   mFadeTime = getMax(time, 0.0f);
   mFadeOut = fadeOut;
   mFadeDelay = getMax(delay, 0.0f);
   mFadeVal = fadeOut ? 1.0f : 0.0f;
}

void ShapeBase::updateFade(F32 dt)
{
   if (!mFading)
      return;
   // The old time is kept to catch the single step that crosses the delay. With a delay of 0.1, a
   // step from 0.096 to 0.128 marks the update, and later steps no longer qualify.
   const F32 before = mFadeElapsedTime;
   mFadeElapsedTime += dt;
   if (isServerObject())
   {
      // The fade travels to clients only in the tick in which its delay passes.
      if (before <= mFadeDelay && mFadeElapsedTime > mFadeDelay)
         setMaskBits(CloakMask);
      // The server computes no values in between: mFadeVal keeps its starting value until time and
      // delay are both over, then takes the final one.
      if (mFadeElapsedTime > mFadeTime + mFadeDelay)
      {
         mFading = false;
         mFadeVal = mFadeOut ? 0.0f : 1.0f;
      }
      return;
   }
   // A fade time of 0 or less ends the fade at once.
   if (mFadeElapsedTime > mFadeTime || mFadeTime <= 0.0f)
   {
      mFading = false;
      mFadeVal = mFadeOut ? 0.0f : 1.0f;
      return;
   }
   // The fade time is above 0 here, so the division is defined. At 0.5 of 2 seconds t is 0.25,
   // giving 0.75 when fading out and 0.25 when fading in.
   const F32 t = mFadeElapsedTime / mFadeTime;
   mFadeVal = mFadeOut ? 1.0f - t : t;
}

// ---- Invincibility -----------------------------------------------------------------------------------------

void ShapeBase::setInvincibleMode(F32 time, F32 speed)
{
   // The server only stores the two values and marks them for sending. The shimmer state below is
   // set up on the client side.
   if (isServerObject())
   {
      mInvincible.sentTime = time;
      mInvincible.sentSpeed = speed;
      setMaskBits(InvincibleMask);
      return;
   }
   mInvincible.total = mInvincible.remaining = time;
   mInvincible.step = mInvincible.speed = speed;
   mInvincible.effect = 0.0f;
   mInvincible.level = 1.0f;
   mInvincible.active = true;
}

void ShapeBase::updateInvincibleEffect(F32 dt)
{
   Invincible& v = mInvincible;
   if (v.remaining <= 0.0f)
   {
      v.effect = 0.0f;
      v.active = false;
      return;
   }
   // The effect swings between about 0.05 and a ceiling of 0.3 times the level plus 0.05. The
   // level is taken anew only at the bottom of a swing, so the ceiling holds during a rise. With
   // half the time left the level is 0.5 and the ceiling 0.2.
   if (v.effect >= 0.3f * v.level + 0.05f && v.step > 0.0f)
      v.step = -v.speed;
   else if (v.effect <= 0.05f && v.step < 0.0f)
   {
      v.step = v.speed;
      v.level = v.total > 0.0f ? v.remaining / v.total : 0.0f;
   }
   v.effect += v.step;
   v.remaining -= dt;
}

// ---- Names ------------------------------------------------------------------------------------------------

namespace
{
/// The handle a script text names: none for "", the live tagged string a tag text names, else
/// the text itself added to the table.
NetStringHandle handleForText(const char* text)
{
   if (!text || !text[0])
      return NetStringHandle();
   if (text[0] == StringTagPrefixByte)
   {
      // Reads the decimal id behind the prefix byte; text without digits gives 0. If no live
      // string has the id, the whole text, prefix included, becomes an ordinary string below.
      const U32 id = U32(std::strtoul(text + 1, nullptr, 10));
      NetStringHandle tagged = NetStringHandle::fromId(id);
      if (!tagged.isNull())
         return tagged;
   }
   return NetStringHandle(text);
}
} // namespace

void ShapeBase::setShapeName(const char* name)
{
   // A ghost ignores the call, so the name is set on the server's object and only marked for
   // sending there.
   if (isGhost())
      return;
   mShapeNameHandle = handleForText(name);
   setMaskBits(NameMask);
}

void ShapeBase::setSkinName(const char* name)
{
   if (isGhost())
      return;
   mSkinNameHandle = handleForText(name);
   // The hash is kept in step with the handle, with 0 for no skin, so both must change together.
   mSkinHash = mSkinNameHandle.isNull() ? 0 : StringTableImpl::hashString(mSkinNameHandle.getString());
   setMaskBits(SkinMask);
}
