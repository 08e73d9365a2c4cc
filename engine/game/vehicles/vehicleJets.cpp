// Vehicle: the jet animations, jet emitters and looping sounds that the flying and hover
// kinds run on clients.
#include "game/vehicles/vehicle.h"

#include "audio/audio.h"
#include "game/fx/particleEmitter.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"

// Drives the jet effects from the jetting state: animation, particles and loop sounds. setup finds
// the two sequences and parks the activate thread; advance then plays it forward to its end, hands
// over to a maintain thread, and plays activate backwards once the jets stop. updateJetPairs picks
// the pair of emitters that matches the thrust direction, and updateJetEmitter creates, feeds or
// releases each one. setup overwrites its thread pointers without destroying the threads, so it
// suits a fresh shape instance.
void Vehicle::JetThreads::setup(TSShapeInstance* instance, const char* activateName, const char* maintainName)
{
   activate = maintain = nullptr;
   maintaining = false;
   activateSequence = maintainSequence = -1;
   if (!instance)
      return;
   activateSequence = instance->getShape()->findSequenceByName(activateName);
   maintainSequence = instance->getShape()->findSequenceByName(maintainName);
   if (activateSequence < 0)
      return;
   activate = instance->addThread();
   if (!activate)
      return;
   instance->setSequence(activate, activateSequence, 0.0f);
   activate->setScale(0.0f);
}

void Vehicle::JetThreads::advance(TSShapeInstance* instance, bool active, F32 dt)
{
   if (!instance || !activate)
      return;
   // Jumping activate to its end lets the shutdown run backwards from the pose in which maintain
   // took over.
   if (maintaining && !active)
   {
      instance->setThreadPos(activate, 1.0f);
      instance->destroyThread(maintain);
      maintain = nullptr;
      maintaining = false;
   }
   if (!maintaining)
   {
      activate->setScale(active ? 1.0f : -1.0f);
      instance->advanceThreadTime(activate, dt);
   }
   if (maintainSequence >= 0 && !maintaining && activate->getPos() >= 1.0f)
   {
      instance->setThreadPos(activate, 0.0f);
      activate->setScale(0.0f);
      maintain = instance->addThread();
      if (maintain)
      {
         instance->setSequence(maintain, maintainSequence, 0.0f);
         maintain->setScale(1.0f);
         maintaining = true;
      }
   }
   if (maintaining)
      instance->advanceThreadTime(maintain, dt);
}

void Vehicle::updateJetEmitter(SimObjectPtr<ParticleEmitter>& emitter, ParticleEmitterData* data, bool active,
                               S32 node, F32 t)
{
   if (!data)
      return;
   // Release comes before the node checks, so an emitter is let go even when the shape or its node
   // is missing.
   if (!active)
   {
      releaseEmitter(emitter);
      return;
   }
   if (!mShapeInstance || node < 0 || U32(node) >= mShapeInstance->mNodeTransforms.size())
      return;
   if (!emitter.getObject())
      emitter = createEmitter(data, "jet");
   if (!emitter.getObject())
      return;
   MatrixF at;
   at.mul(getRenderTransform(), mShapeInstance->mNodeTransforms[U32(node)]);
   const Point3F point = at.getPosition();
   emitter->emitParticlesAlong(point, point, at.getColumn(1), getVelocity(), emissionMs(t * 1000.0f));
}

void Vehicle::updateJetPairs(SimObjectPtr<ParticleEmitter>* emitters, ParticleEmitterData* const* data,
                             const S32* nodes, S32 thrustDirection, F32 dt)
{
   // Pair p owns slots 2p and 2p + 1: thrust direction 1 runs slots 2 and 3 with data[1], and the
   // other four slots are passed as inactive.
   for (S32 pair = 0; pair < 3; pair++)
      for (S32 slot = pair * 2; slot < pair * 2 + 2; slot++)
         updateJetEmitter(emitters[slot], data[pair], mJetting && thrustDirection == pair, nodes[slot], dt);
}

void Vehicle::updateLoopSound(U32& handle, AudioProfile* profile, bool on)
{
   if (!profile)
      return;
   if (!on)
   {
      stopSound(handle);
      return;
   }
   // Handle 0 means nothing is playing, so the loop starts once and later calls just move the
   // source with the vehicle.
   if (!handle)
      handle = alxPlayProfile(profile, &getTransform());
   if (handle)
      alxSetSourceTransform(handle, getTransform());
}
