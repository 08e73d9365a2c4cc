// ShapeBase's mounted images: the four slots, mounting with pending changes, the state machine
// (setImageState, updateImageState), the condition flags, the image, muzzle and eye-corrected
// transforms, and on clients the image's threads, sounds, emitters and shell casings.
//
// The server runs every image's machine in 32 ms ticks and counts entries into the fire state;
// clients run the same machine for everything but firing, which they enter only when the fire
// count they receive changes. State scripts may unmount the image or delete the object: after
// each script the machine goes on only while the slot still holds the same datablock and state.
#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "collision/rayInfo.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "game/fx/debris.h"
#include "game/fx/particleEmitter.h"
#include "game/gameConnection.h"
#include "game/processList.h"
#include "game/shapeBase.h"
#include "math/mMathFn.h"
#include "math/mathUtils.h"
#include "platform/platformWindow.h"
#include "sim/container.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"
#include <cstdio>
#include <string>

// Runs the images mounted on a ShapeBase, from mounting to aiming. Mount and unmount requests go
// through setImage, which empties the slot, fills it and forces the new image into state 0. From
// then on updateImageState counts the state's delay down and picks transitions, setImageState
// carries them out, and updateImageAnimation moves threads, sounds and emitters along. These
// methods share the slot's MountedImage record, and changes that must reach clients set the slot's
// mask bit. A script call can change or destroy that record, so code after one must check again
// before using it. The transform queries build on imageTransform, and the muzzle vector can be
// bent towards what the eye looks at.
typedef ShapeBaseImageData::StateData StateData;

namespace
{
/// What the eye's aim ray may hit when the muzzle direction is corrected.
const U32 AimCorrectionMask =
   TerrainObjectType | InteriorObjectType | ShapeBaseObjectType | StaticShapeObjectType | StaticTSObjectType;
// Also decides the aim when the ray hits nothing: the point 500 units straight ahead of the eye.
const F32 AimRayLength = 500.0f;
/// Aim points nearer the eye than this are pushed out to it.
const F32 MinAimDistance = 6.0f;
/// Squared lengths below which a direction is taken as none.
const F32 MinAimLengthSquared = 0.04f;

/// The first flag transition the image's flags select in the state, or -1.
S32 flagTransition(const MountedImage& image, const StateData& state)
{
   // The flags are used as indexes, false as 0 and true as 1: with no ammo, transition.ammo[0] is
   // the candidate.
   const S32 candidates[] = {state.transition.loaded[image.loaded], state.transition.ammo[image.ammo],
                             state.transition.target[image.target], state.transition.wet[image.wet],
                             state.transition.trigger[image.triggerDown]};
   // The order of the list is the priority. If ammo[0] leads to state 4 and trigger[1] to state 2,
   // an empty image with its trigger held goes to 4.
   for (const S32 next : candidates)
      if (next != -1)
         return next;
   return -1;
}

bool isCyclic(const TSThread* thread)
{
   // A null thread counts as not cyclic, so callers can pass a thread the image does not have.
   return thread && (thread->getSequence().flags & TSShape::Sequence::Cyclic) != 0;
}

/// The node's transform in the image instance's current pose; false without it.
bool imageNodeTransform(TSShapeInstance* instance, S32 node, MatrixF* out)
{
   if (!instance || node < 0 || node >= S32(instance->mNodeTransforms.size()))
      return false;
   // Poses the instance before the array is read; otherwise the result could come from an earlier
   // pose.
   instance->animateSubtrees(false);
   *out = instance->mNodeTransforms[node];
   return true;
}
} // namespace

MountedImage::MountedImage() = default;

MountedImage::~MountedImage()
{
   // The slot owns its shape instance. The thread pointers beside it were created by that instance
   // and must not be used after this.
   delete shapeInstance;
}

// ---- Mounting ----------------------------------------------------------------------------------------

bool ShapeBase::mountImage(ShapeBaseImageData* imageData, U32 slot, bool loaded, const NetStringHandle& skin)
{
   if (slot >= U32(MaxMountedImages))
      return false;
   MountedImage& image = mMountedImageList[slot];
   // Mounting what is already there does not restart its state machine, and the loaded argument is
   // ignored. It does cancel a waiting change: with A mounted and B pending, mounting A again
   // keeps A.
   if (image.dataBlock && image.dataBlock == imageData && image.skinNameHandle == skin)
   {
      image.changePending = false;
      image.nextImage = nullptr;
      return true;
   }
   // Its state scripts may delete this object.
   SimObjectPtr<ShapeBase> self(this);
   setImage(slot, imageData, skin, loaded, false, false, false);
   if (self.getObject())
      updateImageLightSet();
   // Also true when the change was only stored as pending, so callers can't take it as proof that
   // the image is in the slot.
   return true;
}

bool ShapeBase::unmountImage(U32 slot)
{
   if (slot >= U32(MaxMountedImages) || !mMountedImageList[slot].dataBlock)
      return false;
   SimObjectPtr<ShapeBase> self(this);
   // A null datablock skips the test for states that bar changes, so unmounting does not wait the
   // way a replacement does.
   setImage(slot, nullptr, NetStringHandle(), true, false, false, false);
   if (self.getObject())
      updateImageLightSet();
   return true;
}

void ShapeBase::updateImageLightSet()
{
   SimSet* lightSet = Sim::getLightSet();
   if (!lightSet)
      return;
   // The frame's lights are the client's: a server object in the process-wide set would light
   // a local game's scene a second time.
   bool lit = false;
   // Membership is per object, not per slot, so every slot has to be looked at: one lit image is
   // enough to keep the object in the set.
   for (const MountedImage& image : mMountedImageList)
      lit = lit || (isGhost() && image.dataBlock && image.dataBlock->lightType != ShapeBaseImageData::NoLight);
   if (lit)
      lightSet->addObject(this);
   else
      lightSet->removeObject(this);
}

void ShapeBase::resetImageSlot(MountedImage& image)
{
   delete image.shapeInstance;
   image.shapeInstance = nullptr;
   // These threads came from the instance just deleted and would otherwise dangle.
   image.ambientThread = image.animThread = image.flashThread = image.spinThread = nullptr;
   if (image.animSound)
   {
      alxStop(image.animSound);
      image.animSound = 0;
   }
   image.animLoopingSound = false;
   for (MountedImage::ImageEmitter& entry : image.emitter)
   {
      // The emitter is released, not deleted: it removes itself once its last particles are gone,
      // so smoke doesn't vanish with the image.
      if (ParticleEmitter* emitter = entry.emitter)
         emitter->setDeleteWhenEmpty();
      entry.emitter = nullptr;
      entry.time = 0.0f;
   }
   // The fire count and the wet flag are not cleared here. The count has to run on across images,
   // because clients react to its change and not to its value.
   image.dataBlock = nullptr;
   image.changePending = false;
   image.nextImage = nullptr;
   image.skinNameHandle = NetStringHandle();
   image.nextSkinNameHandle = NetStringHandle();
   image.delayTime = 0.0f;
   image.state = nullptr;
   image.ammo = false;
   image.triggerDown = false;
   image.loaded = false;
}

bool ShapeBase::imageCallback(ShapeBaseImageData* imageData, const char* name, U32 slot)
{
   // Ghosts run no scripts, but they return the same kind of answer, so callers can use one test
   // on both sides.
   if (isGhost())
      return isAlive();
   // The id buffer is shared: both arguments are copied first.
   const std::string self = getIdString();
   char slotText[16];
   std::snprintf(slotText, sizeof(slotText), "%d", S32(slot));
   SimObjectPtr<ShapeBase> alive(this);
   Con::executef(imageData, 3, name, self.c_str(), slotText);
   // The pointer is tested first, since isAlive would otherwise run on a deleted object. False
   // tells the caller to stop and leave the slot alone.
   return alive.getObject() && isAlive();
}

void ShapeBase::setImage(U32 slot, ShapeBaseImageData* imageData, const NetStringHandle& skin, bool loaded, bool ammo,
                         bool triggerDown, bool target)
{
   if (slot >= U32(MaxMountedImages))
      return;
   MountedImage& image = mMountedImageList[slot];
   // For the image already in the slot, a waiting change is dropped and at most the skin is
   // replaced; the state machine is not disturbed.
   if (image.dataBlock == imageData)
   {
      image.changePending = false;
      image.nextImage = nullptr;
      if (image.skinNameHandle != skin)
      {
         image.skinNameHandle = skin;
         // A ghost with a shape applies the skin straight away; the server marks the slot so that
         // the skin is sent.
         if (isGhost() && image.shapeInstance)
            image.shapeInstance->reSkin(skin);
         else
            setMaskBits(ImageMaskN << slot);
      }
      return;
   }
   // On the server a mounted image changes only in a state that allows it.
   if (!isGhost() && imageData && image.dataBlock && image.state && !image.state->allowImageChange)
   {
      // The request is kept in the slot until setImageState enters a state that allows the change.
      // A second request before then overwrites the first.
      image.changePending = true;
      image.nextImage = imageData;
      image.nextSkinNameHandle = skin;
      image.nextLoaded = loaded;
      return;
   }
   // A script of the old image that mounts into this slot again while it is being changed
   // would change it without end: the slot refuses changes meanwhile.
   if (image.changing)
      return;

   // Each slot has its own bit: slot 2 sets ImageMaskN shifted left by 2.
   setMaskBits(ImageMaskN << slot);
   if (ShapeBaseImageData* old = image.dataBlock)
   {
      image.changing = true;
      if (!imageCallback(old, "onUnmount", slot))
         return;
      image.changing = false;
   }
   resetImageSlot(image);
   // The mass is brought up to date with the slot empty, and again below once a new image has
   // settled.
   updateMass();
   if (!imageData)
      return;

   image.dataBlock = imageData;
   image.state = &imageData->state[0];
   image.skinNameHandle = skin;
   image.shapeInstance = new TSShapeInstance(imageData->shape, isGhost());
   if (isGhost())
   {
      // The instance gets its own material list, so that a new skin doesn't recolour other
      // instances of the same shape.
      image.shapeInstance->cloneMaterialList();
      if (!skin.isNull())
         image.shapeInstance->reSkin(skin);
   }
   // The flags must be in place before state 0 is entered, because setImageState reads them for
   // its immediate transitions.
   image.loaded = loaded;
   image.ammo = ammo;
   image.triggerDown = triggerDown;
   image.target = target;
   // Threads exist on clients only. On the server these pointers stay null, which is what makes
   // the state machine skip its animation steps there.
   if (isGhost())
   {
      TSShapeInstance* instance = image.shapeInstance;
      // Added with a time scale of 0, so the thread stands still until a state gives it a
      // sequence.
      if (imageData->isAnimated && (image.animThread = instance->addThread()))
         image.animThread->setScale(0.0f);
      if (imageData->hasFlash && (image.flashThread = instance->addThread()))
         image.flashThread->setScale(0.0f);
      if (imageData->ambientSequence != -1 && (image.ambientThread = instance->addThread()))
      {
         instance->setSequence(image.ambientThread, imageData->ambientSequence, 0.0f);
         image.ambientThread->setScale(1.0f);
      }
      if (imageData->spinSequence != -1 && (image.spinThread = instance->addThread()))
      {
         instance->setSequence(image.spinThread, imageData->spinSequence, 0.0f);
         image.spinThread->setScale(1.0f);
      }
   }
   SimObjectPtr<ShapeBase> self(this);
   // The force is needed because image.state already points at state 0: without it the call would
   // be taken for a re-entry and skip the normal entry actions.
   setImageState(slot, 0, true);
   // The entry scripts may have put another image into the slot, which then has had its own
   // onMount; this one must not get a late one.
   if (!self.getObject() || !isAlive() || image.dataBlock != imageData)
      return;
   updateMass();
   imageCallback(imageData, "onMount", slot);
}

// ---- The state machine ------------------------------------------------------------------------------------

void ShapeBase::setImageState(U32 slot, U32 newState, bool force)
{
   if (slot >= U32(MaxMountedImages))
      return;
   MountedImage& image = mMountedImageList[slot];
   // Signed, because transition tables use -1 for none.
   S32 n = S32(newState);
   S32 entries = 0;
   // Follows a chain of transitions in a loop, one state per pass. The datablock is read again
   // each time, and an empty slot ends the loop.
   while (ShapeBaseImageData* imageData = image.dataBlock)
   {
      if (n < 0 || n >= ShapeBaseImageData::MaxStates)
         return;
      StateData& stateData = imageData->state[n];
      const bool isFireState = n == imageData->fireState;

      // Clients enter the fire state only from the fire count.
      if (isGhost() && !force && isFireState && image.state != &stateData)
         return;
      // Comes before the re-entry test, so a state that leads back to itself ejects a casing each
      // time round.
      if (isGhost() && stateData.ejectShell)
         ejectShellCasing(slot);
      // The scripts of the fire state see the owner's muzzle and eye nodes where they are now.
      if (!isGhost() && isFireState && mShapeInstance)
         mShapeInstance->animate();

      // A state that leads to itself restarts its delay and runs its script again, but does not
      // repeat its recoil, sound or emitter, or count another shot.
      if (!force && image.state == &stateData)
      {
         image.delayTime = stateData.timeoutValue;
         if (!isGhost() && stateData.script && !imageCallback(imageData, stateData.script, slot))
            return;
         // The script may have replaced the image, and its threads with it, so the datablock is
         // compared before they are used.
         if (image.dataBlock == imageData && image.animThread && stateData.sequence != -1 && stateData.flashSequence)
         {
            // The main thread is held at a random position, so repeated flashes differ, while the
            // flash thread starts over.
            image.shapeInstance->setThreadPos(image.animThread, Platform::getRandom());
            image.animThread->setScale(0.0f);
            if (image.flashThread)
               image.shapeInstance->setThreadPos(image.flashThread, 0.0f);
         }
         return;
      }

      // Tables whose transitions lead round in a circle would chain without end.
      if (++entries > ShapeBaseImageData::MaxStateChain)
      {
         // The image stays in the last state it entered. States A and B that both have no delay
         // and time out to each other would end up here.
         imageData->reportUnsettledChain(*image.state);
         return;
      }

      // State and remaining delay are saved before they are overwritten; the spin reversal below
      // needs both.
      StateData* const lastState = image.state;
      const F32 lastDelay = image.delayTime;
      image.state = &stateData;
      // Only looping sounds end with their state. A single shot plays out, even after the machine
      // has moved on.
      if (image.animLoopingSound && image.animSound)
      {
         alxStop(image.animSound);
         image.animSound = 0;
         image.animLoopingSound = false;
      }

      // Comes before the entry actions, so the outgoing image does not start a sound or script in
      // a state it is about to leave.
      if (image.changePending && stateData.allowImageChange)
      {
         // image.state was switched above, so setImage now finds a state that allows the change
         // and does not store it as pending again. It runs the new image's machine itself, hence
         // the return.
         setImage(slot, image.nextImage, image.nextSkinNameHandle, image.nextLoaded, false, false, false);
         return;
      }

      // Loops are rewound and stopped because they would run on into the new state. Sequences that
      // play once are left in their current pose.
      if (isCyclic(image.animThread))
      {
         image.shapeInstance->setThreadPos(image.animThread, 0.0f);
         image.animThread->setScale(0.0f);
      }
      if (isCyclic(image.flashThread))
      {
         image.shapeInstance->setThreadPos(image.flashThread, 0.0f);
         image.flashThread->setScale(0.0f);
      }

      // Flag transitions leave at once, before the state's entry actions.
      const S32 immediate = flagTransition(image, stateData);
      if (immediate != -1)
      {
         n = immediate;
         // Force covers the first state only; the rest of the chain follows the usual rules for
         // firing and re-entry.
         force = false;
         continue;
      }

      image.delayTime = stateData.timeoutValue;
      // Applied after the flag transitions were tested, so the new value takes part from the next
      // test on and not in this entry.
      if (stateData.loaded != StateData::IgnoreLoaded)
         image.loaded = stateData.loaded == StateData::Loaded;
      if (!isGhost() && isFireState)
      {
         setMaskBits(ImageMaskN << slot);
         // The mask makes the count wrap within its bits: with a mask of 7 it would go from 7 to
         // 0, which is still a change to a client.
         image.fireCount = (image.fireCount + 1) & FireCountMask;
      }
      if (stateData.recoil != StateData::NoRecoil)
         onImageRecoil(slot, stateData.recoil);
      if (isGhost() && stateData.sound)
      {
         MatrixF transform;
         getRenderImageTransform(slot, &transform);
         image.animSound = alxPlayProfile(stateData.sound, &transform);
         const AudioSourceDescription* description = stateData.sound->getDescription();
         // Remembered so that the next state knows whether to stop the sound.
         image.animLoopingSound = description && description->mIsLooping;
      }
      if (image.animThread && stateData.sequence != -1)
         startStateSequence(image, stateData);
      if (isGhost() && stateData.emitter)
         startImageEmitter(image, stateData);
      if (image.spinThread)
      {
         switch (stateData.spin)
         {
         case StateData::NoSpin: image.spinThread->setScale(0.0f); break;
         case StateData::FullSpin: image.spinThread->setScale(1.0f); break;
         // Example: a 2 s spin-up left with 0.5 s to go has reached 1 - 0.5 / 2 = 0.75 of full
         // speed. A 1 s spin-down then starts with a delay of 1 * (1 - 0.25) = 0.75 s, and
         // updateImageState turns that into the same 0.75.
         case StateData::SpinUp:
         case StateData::SpinDown:
            // A spin reversed half-way continues from the speed it reached.
            if (lastState && lastState->timeoutValue != 0.0f &&
                ((stateData.spin == StateData::SpinUp && lastState->spin == StateData::SpinDown) ||
                 (stateData.spin == StateData::SpinDown && lastState->spin == StateData::SpinUp)))
               image.delayTime *= 1.0f - lastDelay / lastState->timeoutValue;
            break;
         // Other spin values leave the thread at the speed it has.
         default: break;
         }
      }
      if (!isGhost() && stateData.script)
      {
         if (!imageCallback(imageData, stateData.script, slot))
            return;
         // The script may have driven the machine on itself, for example by changing the trigger.
         // That inner call has then finished the work, and going on here would act for a state
         // already left.
         if (image.dataBlock != imageData || image.state != &stateData)
            return;
      }
      // A state without a delay passes straight on to its timeout state in the same call, without
      // waiting for the next update.
      if (image.delayTime == 0.0f && stateData.transition.timeout != -1)
      {
         n = stateData.transition.timeout;
         force = false;
         continue;
      }
      return;
   }
}

void ShapeBase::startStateSequence(MountedImage& image, const StateData& stateData)
{
   TSShapeInstance* instance = image.shapeInstance;
   TSThread* anim = image.animThread;
   // A sequence played backwards starts at its end, position 1, and gets a negative time scale
   // below.
   instance->setSequence(anim, stateData.sequence, stateData.direction ? 0.0f : 1.0f);
   const bool scaled = stateData.scaleAnimation && stateData.timeoutValue != 0.0f;
   if (!stateData.flashSequence)
   {
      // Stretches the sequence to fill the state: 0.5 s of animation in a 2 s state runs at 0.25
      // of its speed.
      F32 scale = scaled ? anim->getDuration() / stateData.timeoutValue : 1.0f;
      anim->setScale(stateData.direction ? scale : -scale);
      return;
   }
   // In a flash state the main thread only supplies a random still pose; what plays is the
   // visibility sequence on the flash thread.
   instance->setThreadPos(anim, Platform::getRandom());
   anim->setScale(0.0f);
   if (TSThread* flash = image.flashThread)
   {
      instance->setSequence(flash, stateData.sequenceVis, 0.0f);
      flash->setScale(scaled ? anim->getDuration() / stateData.timeoutValue : 1.0f);
   }
}

void ShapeBase::updateImageState(U32 slot, F32 dt)
{
   if (slot >= U32(MaxMountedImages))
      return;
   MountedImage& image = mMountedImageList[slot];
   ShapeBaseImageData* imageData = image.dataBlock;
   if (!imageData || !image.state)
      return;
   const StateData& stateData = *image.state;
   // Counted down before the transitions are tested. A call with dt 0 tests the flags again
   // without letting time pass.
   image.delayTime -= dt;

   if (imageData->usesEnergy)
   {
      // The drain stops at 0: with 1 unit left, a drain of 40 per second over 0.05 s would take 2
      // and leaves 0.
      const F32 energy = getMax(0.0f, getEnergyLevel() - stateData.energyDrain * dt);
      setEnergyLevel(energy);
      if (!isGhost())
      {
         // For these images ammo is worked out from the energy, and having exactly minEnergy
         // counts as empty. The mask bit is set only when the answer changes.
         const bool ammo = energy > imageData->minEnergy;
         if (ammo != image.ammo)
         {
            setMaskBits(ImageMaskN << slot);
            image.ammo = ammo;
         }
      }
   }

   // A flag transition wins over the timeout when both are due; the states' scripts may
   // delete this object.
   SimObjectPtr<ShapeBase> self(this);
   // A state that waits for its timeout ignores the flags until the delay is used up; other states
   // react to them on each update.
   if (image.delayTime <= 0.0f || !stateData.waitForTimeout)
   {
      const S32 next = flagTransition(image, stateData);
      if (next != -1)
         setImageState(slot, U32(next));
      else if (image.delayTime <= 0.0f && stateData.transition.timeout != -1)
         setImageState(slot, U32(stateData.transition.timeout));
   }
   else if (image.delayTime <= 0.0f && stateData.transition.timeout != -1)
      setImageState(slot, U32(stateData.transition.timeout));

   // The transition may have emptied or refilled the slot, so everything the spin needs is tested
   // again.
   if (!self.getObject() || !isAlive() || !image.dataBlock || !image.spinThread || !image.state)
      return;
   // Read afresh, since stateData may still refer to the state that was just left.
   const StateData& now = *image.state;
   if (now.timeoutValue == 0.0f)
      return;
   // The speed follows the remaining delay: with 0.5 s left of 2 s, spinning up gives 0.75 and
   // spinning down 0.25.
   if (now.spin == StateData::SpinUp)
      image.spinThread->setScale(1.0f - image.delayTime / now.timeoutValue);
   else if (now.spin == StateData::SpinDown)
      image.spinThread->setScale(image.delayTime / now.timeoutValue);
}

void ShapeBase::updateImageAnimation(U32 slot, F32 dt)
{
   MountedImage& image = mMountedImageList[slot];
   if (!image.dataBlock || !image.shapeInstance)
      return;
   TSShapeInstance* instance = image.shapeInstance;
   // A thread the image doesn't use is null and is skipped.
   for (TSThread* thread : {image.ambientThread, image.animThread, image.spinThread, image.flashThread})
      if (thread)
         instance->advanceThreadTime(thread, dt);
   if (image.animSound)
   {
      MatrixF transform;
      getRenderImageTransform(slot, &transform);
      // The source was started at the image's position and has to be moved along with it.
      alxSetSourceTransform(image.animSound, transform);
   }
   for (MountedImage::ImageEmitter& entry : image.emitter)
   {
      ParticleEmitter* emitter = entry.emitter;
      if (!emitter)
         continue;
      entry.time -= dt;
      if (entry.time <= 0.0f)
      {
         // When its time is up the emitter gets no more particles and the entry is free again,
         // while those already in the air live on.
         emitter->setDeleteWhenEmpty();
         entry.emitter = nullptr;
         continue;
      }
      MatrixF transform;
      getRenderImageTransformByNode(slot, entry.node, &transform);
      Point3F axis;
      transform.getColumn(1, &axis);
      // The emitter takes whole milliseconds: a dt of 0.032 becomes 32. Particles leave along the
      // node's y axis and are given the owner's velocity.
      emitter->emitParticles(transform.getPosition(), true, axis, getVelocity(), U32(dt * 1000.0f));
   }
}

void ShapeBase::startImageEmitter(MountedImage& image, const StateData& stateData)
{
   MountedImage::ImageEmitter* chosen = nullptr;
   for (MountedImage::ImageEmitter& entry : image.emitter)
   {
      ParticleEmitter* running = entry.emitter;
      // The same emitter on the same node is prolonged, not started twice. The longer of the two
      // times wins, so a short state can't cut a running one.
      if (running && running->getDataBlock() == stateData.emitter && entry.node == stateData.emitterNode)
      {
         entry.time = getMax(entry.time, stateData.emitterTime);
         return;
      }
   }
   for (MountedImage::ImageEmitter& entry : image.emitter)
      if (!entry.emitter)
         chosen = &entry;
   // With no free entry, the one with the least time left gives way: of 0.3, 0.1 and 0.5 s, the
   // second is replaced.
   if (!chosen)
   {
      chosen = &image.emitter[0];
      for (MountedImage::ImageEmitter& entry : image.emitter)
         if (entry.time < chosen->time)
            chosen = &entry;
   }
   if (ParticleEmitter* old = chosen->emitter)
      old->setDeleteWhenEmpty();
   chosen->node = stateData.emitterNode;
   chosen->time = stateData.emitterTime;
   ParticleEmitter* emitter = new ParticleEmitter;
   emitter->setDataBlock(stateData.emitter);
   // An emitter that can't be registered is still owned here, so it is deleted and its entry left
   // empty.
   if (!emitter->registerObject())
   {
      delete emitter;
      chosen->emitter = nullptr;
      return;
   }
   chosen->emitter = emitter;
}

void ShapeBase::ejectShellCasing(U32 slot)
{
   MountedImage& image = mMountedImageList[slot];
   ShapeBaseImageData* imageData = image.dataBlock;
   if (!imageData || !imageData->casing)
      return;
   MatrixF eject;
   // Uses the simulation's transform and not the render one, as do the turns of the velocity
   // below.
   getImageTransformByNode(slot, imageData->ejectNode, &eject);
   Point3F direction = imageData->shellExitDir;
   // A zero vector can't be normalised; the casing then leaves straight ahead along y.
   if (direction.isZero())
      direction.set(0.0f, 1.0f, 0.0f);
   direction.normalize();
   const MatrixF orient = MathUtils::createOrientFromDir(direction);
   const F32 spread = mDegToRad(imageData->shellExitVariance);
   // Maps a random number from 0 to 1 onto the spread on both sides: with a variance of 10
   // degrees, 0.75 gives +5 degrees.
   const F32 a = (Platform::getRandom() * 2.0f - 1.0f) * spread;
   const F32 b = (Platform::getRandom() * 2.0f - 1.0f) * spread;
   Point3F velocity(mSin(a), 1.0f, mSin(b));
   // The sideways parts make the vector longer than 1, so it is normalised before shellVelocity is
   // applied and the speed doesn't depend on the spread.
   velocity.normalize();
   // The order matters: the spread is built around y, turned to the exit direction in the object's
   // space, and then turned into the world.
   orient.mulV(velocity);
   getTransform().mulV(velocity);
   velocity *= imageData->shellVelocity;

   Debris* debris = new Debris;
   debris->setDataBlock(imageData->casing);
   debris->setTransform(getTransform());
   if (!debris->registerObject())
   {
      // Without registration the debris still belongs to this method.
      delete debris;
      return;
   }
   debris->init(eject.getPosition(), velocity);
}

// ---- Queries and flags ------------------------------------------------------------------------------------------

ShapeBaseImageData* ShapeBase::getMountedImage(U32 slot) const
{
   // Null for a bad slot as well as an empty one, so the flag methods below use it as their test
   // for both.
   return slot < U32(MaxMountedImages) ? mMountedImageList[slot].dataBlock : nullptr;
}

ShapeBaseImageData* ShapeBase::getPendingImage(U32 slot) const
{
   // The pending flag decides, not nextImage.
   if (slot >= U32(MaxMountedImages) || !mMountedImageList[slot].changePending)
      return nullptr;
   return mMountedImageList[slot].nextImage;
}

bool ShapeBase::isImageFiring(U32 slot) const
{
   const MountedImage* image = slot < U32(MaxMountedImages) ? &mMountedImageList[slot] : nullptr;
   // Goes by the current state's own fire flag, which is separate from the datablock's fireState
   // index.
   return image && image->dataBlock && image->state && image->state->fire;
}

bool ShapeBase::isImageMounted(const ShapeBaseImageData* imageData) const
{
   return getMountSlot(imageData) != -1;
}

S32 ShapeBase::getMountSlot(const ShapeBaseImageData* imageData) const
{
   // Null is refused, or it would match the first empty slot. An image mounted twice gives its
   // lowest slot.
   for (S32 i = 0; i < MaxMountedImages; i++)
      if (imageData && mMountedImageList[i].dataBlock == imageData)
         return i;
   return -1;
}

NetStringHandle ShapeBase::getImageSkinTag(U32 slot) const
{
   return slot < U32(MaxMountedImages) ? mMountedImageList[slot].skinNameHandle : NetStringHandle();
}

const char* ShapeBase::getImageState(U32 slot) const
{
   const MountedImage* image = slot < U32(MaxMountedImages) ? &mMountedImageList[slot] : nullptr;
   if (!image || !image->dataBlock || !image->state)
      return nullptr;
   // An unnamed state gives empty text, which keeps it apart from the null of an empty slot.
   return image->state->name ? image->state->name : "";
}

S32 ShapeBase::getImageFireState(U32 slot) const
{
   const ShapeBaseImageData* imageData = getMountedImage(slot);
   // 0 is returned both for a fire state of 0 and when there is none.
   return imageData && imageData->fireState >= 0 ? imageData->fireState : 0;
}

bool ShapeBase::getImageTriggerState(U32 slot) const
{
   // Clients get false here whatever their copy of the flag holds.
   return !isGhost() && getMountedImage(slot) && mMountedImageList[slot].triggerDown;
}

void ShapeBase::setImageTriggerState(U32 slot, bool trigger)
{
   if (isGhost() || !getMountedImage(slot))
      return;
   MountedImage& image = mMountedImageList[slot];
   // Repeating the current value neither marks the slot for sending nor steps the machine.
   if (image.triggerDown == trigger)
      return;
   image.triggerDown = trigger;
   setMaskBits(ImageMaskN << slot);
   // Steps the machine with no time passing, so a trigger change acts now and not on the next
   // update. The scripts this runs may delete the object, so it has to stay the last statement.
   updateImageState(slot, 0.0f);
}

bool ShapeBase::getImageAmmoState(U32 slot) const
{
   return getMountedImage(slot) && mMountedImageList[slot].ammo;
}

void ShapeBase::setImageAmmoState(U32 slot, bool ammo)
{
   ShapeBaseImageData* imageData = getMountedImage(slot);
   MountedImage* image = imageData ? &mMountedImageList[slot] : nullptr;
   // Images that use energy are refused, because updateImageState would replace the flag with its
   // own answer.
   if (!image || imageData->usesEnergy || image->ammo == ammo)
      return;
   // Unlike the trigger, this does not step the machine; the flag is noticed at its next
   // transition test.
   image->ammo = ammo;
   setMaskBits(ImageMaskN << slot);
}

bool ShapeBase::getImageLoadedState(U32 slot) const
{
   return getMountedImage(slot) && mMountedImageList[slot].loaded;
}

void ShapeBase::setImageLoadedState(U32 slot, bool loaded)
{
   // An unchanged value returns early, so the slot isn't marked for sending without need.
   if (!getMountedImage(slot) || mMountedImageList[slot].loaded == loaded)
      return;
   mMountedImageList[slot].loaded = loaded;
   setMaskBits(ImageMaskN << slot);
}

bool ShapeBase::getImageWetState(U32 slot) const
{
   return getMountedImage(slot) && mMountedImageList[slot].wet;
}

void ShapeBase::setImageWetState(U32 slot, bool wet)
{
   if (!getMountedImage(slot) || mMountedImageList[slot].wet == wet)
      return;
   // This flag outlives the image: setImage neither clears it nor takes it as an argument.
   mMountedImageList[slot].wet = wet;
   setMaskBits(ImageMaskN << slot);
}

// ---- Transforms ----------------------------------------------------------------------------------------------------

void ShapeBase::imageTransform(U32 slot, bool render, MatrixF* transform)
{
   const ShapeBaseImageData* imageData = getMountedImage(slot);
   if (!imageData)
   {
      *transform = render ? getRenderTransform() : getTransform();
      // Without an image the caller still gets a usable matrix, the object's own transform.
      return;
   }
   MatrixF base;
   if (imageData->useEyeOffset && isFirstPerson())
   {
      render ? getRenderEyeTransform(&base) : getEyeTransform(&base);
      // The base is on the left, so the offset is applied in the eye's space and turns with the
      // view.
      transform->mul(base, imageData->eyeOffset);
   }
   else
   {
      const U32 node = U32(imageData->mountPoint);
      render ? getRenderMountTransform(node, &base) : getMountTransform(node, &base);
      transform->mul(base, imageData->mountTransform);
   }
}

void ShapeBase::imageTransformByNode(U32 slot, S32 node, bool render, MatrixF* transform)
{
   MatrixF image;
   imageTransform(slot, render, &image);
   MatrixF local;
   // Falls back to the whole image's transform when the node is -1 or the shape doesn't have it,
   // so callers need no error path.
   if (node != -1 && slot < U32(MaxMountedImages) &&
       imageNodeTransform(mMountedImageList[slot].shapeInstance, node, &local))
      transform->mul(image, local);
   else
      *transform = image;
}

void ShapeBase::getImageTransform(U32 slot, MatrixF* transform)
{
   imageTransform(slot, false, transform);
}

void ShapeBase::getRenderImageTransform(U32 slot, MatrixF* transform)
{
   imageTransform(slot, true, transform);
}

void ShapeBase::getImageTransformByNode(U32 slot, S32 node, MatrixF* transform)
{
   imageTransformByNode(slot, node, false, transform);
}

void ShapeBase::getRenderImageTransformByNode(U32 slot, S32 node, MatrixF* transform)
{
   imageTransformByNode(slot, node, true, transform);
}

void ShapeBase::getImageTransformByName(U32 slot, const char* nodeName, MatrixF* transform)
{
   const ShapeBaseImageData* imageData = getMountedImage(slot);
   const TSShape* shape = imageData ? imageData->getShape() : nullptr;
   // An unknown name becomes -1 and so gives the image's own transform.
   imageTransformByNode(slot, shape ? shape->findNodeByName(nodeName) : -1, false, transform);
}

void ShapeBase::getRenderImageTransformByName(U32 slot, const char* nodeName, MatrixF* transform)
{
   const ShapeBaseImageData* imageData = getMountedImage(slot);
   const TSShape* shape = imageData ? imageData->getShape() : nullptr;
   imageTransformByNode(slot, shape ? shape->findNodeByName(nodeName) : -1, true, transform);
}

void ShapeBase::getMuzzleTransform(U32 slot, MatrixF* transform)
{
   const ShapeBaseImageData* imageData = getMountedImage(slot);
   imageTransformByNode(slot, imageData ? imageData->muzzleNode : -1, false, transform);
}

void ShapeBase::getRenderMuzzleTransform(U32 slot, MatrixF* transform)
{
   const ShapeBaseImageData* imageData = getMountedImage(slot);
   imageTransformByNode(slot, imageData ? imageData->muzzleNode : -1, true, transform);
}

void ShapeBase::getRetractionTransform(U32 slot, MatrixF* transform)
{
   const ShapeBaseImageData* imageData = getMountedImage(slot);
   // Tries the retraction node first, then the muzzle node; if both are -1 the image's own
   // transform is used.
   const S32 node = !imageData ? -1 : imageData->retractNode != -1 ? imageData->retractNode : imageData->muzzleNode;
   imageTransformByNode(slot, node, false, transform);
}

void ShapeBase::getRenderRetractionTransform(U32 slot, MatrixF* transform)
{
   const ShapeBaseImageData* imageData = getMountedImage(slot);
   const S32 node = !imageData ? -1 : imageData->retractNode != -1 ? imageData->retractNode : imageData->muzzleNode;
   imageTransformByNode(slot, node, true, transform);
}

void ShapeBase::getMuzzlePoint(U32 slot, Point3F* point)
{
   MatrixF muzzle;
   getMuzzleTransform(slot, &muzzle);
   *point = muzzle.getPosition();
}

void ShapeBase::getRenderMuzzlePoint(U32 slot, Point3F* point)
{
   MatrixF muzzle;
   getRenderMuzzleTransform(slot, &muzzle);
   *point = muzzle.getPosition();
}

void ShapeBase::getMuzzleVector(U32 slot, Point3F* vector)
{
   MatrixF muzzle;
   getMuzzleTransform(slot, &muzzle);
   // The muzzle's own y axis is used when correction doesn't apply and also when it finds no clear
   // direction.
   if (!usesCorrectedAim(slot) || !getCorrectedAim(muzzle, vector))
      muzzle.getColumn(1, vector);
}

void ShapeBase::getRenderMuzzleVector(U32 slot, Point3F* vector)
{
   MatrixF muzzle;
   getRenderMuzzleTransform(slot, &muzzle);
   if (!usesCorrectedAim(slot) || !getCorrectedAim(muzzle, vector))
      muzzle.getColumn(1, vector);
}

bool ShapeBase::usesCorrectedAim(U32 slot) const
{
   const ShapeBaseImageData* imageData = getMountedImage(slot);
   if (!imageData || !imageData->correctMuzzleVector)
      return false;
   const GameConnection* connection = getControllingClient();
   // Correction is for a client looking through the object's eye; in third person or under AI
   // control the muzzle's own direction stands.
   return connection && connection->isFirstPerson() && !connection->isAIControlled();
}

bool ShapeBase::getCorrectedAim(const MatrixF& muzzle, Point3F* vector)
{
   MatrixF eye;
   getEyeTransform(&eye);
   const Point3F start = eye.getPosition();
   Point3F reach;
   // mulV turns the vector without moving it, so the eye's position is added separately.
   eye.mulV(Point3F(0.0f, AimRayLength, 0.0f), &reach);
   const Point3F end = start + reach;

   Point3F aim = end;
   // Keeps the ray, which starts inside this object, from hitting the object itself. No path may
   // return before enableCollision.
   disableCollision();
   Container& container = isGhost() ? gClientContainer : gServerContainer;
   RayInfo hit;
   if (container.castRay(start, end, AimCorrectionMask, &hit))
      aim = hit.point;
   enableCollision();

   // An aim point right in front of the eye would swing the shot sideways: it moves out along
   // the same line.
   const Point3F toAim = aim - start;
   const F32 aimSquared = toAim.lenSquared();
   // A hit 2 units from the eye is scaled by 6 / 2 = 3 and ends up 6 units away. Below 0.2 units,
   // whose square is 0.04, the direction is too uncertain to extend.
   if (aimSquared > MinAimLengthSquared && aimSquared < MinAimDistance * MinAimDistance)
      aim = start + toAim * (MinAimDistance / mSqrt(aimSquared));

   const Point3F fromMuzzle = aim - muzzle.getPosition();
   const F32 lengthSquared = fromMuzzle.lenSquared();
   // With the aim point within 0.2 units of the muzzle there is no usable direction. The output is
   // left unset, and the caller must fill it in.
   if (lengthSquared <= MinAimLengthSquared)
      return false;
   *vector = fromMuzzle / mSqrt(lengthSquared);
   return true;
}
