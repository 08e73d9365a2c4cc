// WheeledVehicle on clients: each frame the wheels spin, the squeal, engine and jet loops
// follow the wheels, the spring, steering and brake-light threads are posed, tire dust rises
// where the wheels roll over terrain, and the tires are drawn at their hubs.
#include "game/vehicles/wheeledVehicle.h"

#include "audio/audio.h"
#include "dgl/dgl.h"
#include "game/fx/particleEmitter.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "sceneGraph/detailManager.h"
#include "sceneGraph/sceneState.h"
#include "sim/objectTypes.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"

namespace
{
// The gain at a drive factor of 1. It is also the zero point of the pitch slope, so changing it
// shifts both volume and pitch.
const F32 IdleEngineVolume = 0.2f;
const F32 SquealThreshold = 0.05f;
const F32 MinEnginePitch = 0.4f;
const F32 PitchSlope = 1.3f;
/// The source parameter of a sound's pitch.
const S32 SourcePitch = 0x1003;
} // namespace

WheeledVehicle::EngineLevel WheeledVehicle::engineLevel(F32 averageDriveFactor)
{
   // Gain rises as the drive factor falls: 1 gives gain 0.2 and the least pitch 0.4, 0.5 gives 0.6
   // and 0.52, and 0 gives 1 and 1.04.
   const F32 gain = IdleEngineVolume + (1.0f - averageDriveFactor) * (1.0f - IdleEngineVolume);
   return EngineLevel{gain, getMax(MinEnginePitch, (gain - IdleEngineVolume) * PitchSlope)};
}

F32 WheeledVehicle::advanceSpin(F32 position, F32 avel, F32 t)
{
   // Taking the floor keeps backward spin in range as well: from 0.1, a fifth of a turn backwards
   // gives -0.1, whose floor is -1, so the result is 0.9.
   const F32 turned = position + avel * t / M_2PI_F;
   const F32 fraction = turned - mFloor(turned);
   // Rounding can make the fraction of a value just below an integer 1.
   return fraction >= 1.0f ? 0.0f : fraction;
}

F32 WheeledVehicle::springThreadPos(F32 springLength, F32 extension, F32 hubSpringLength)
{
   // A spring of length 0.5 at extension 0.6 uses 0.3 of travel; a hub whose sequence covers 0.4
   // is posed at 0.75, and one that covers only 0.2 stops at 1.
   const F32 travel = springLength * extension;
   return hubSpringLength < travel ? 1.0f : travel / hubSpringLength;
}

F32 WheeledVehicle::steeringThreadPos(F32 steering, F32 maxSteeringAngle)
{
   // A zero maximum would divide by nothing: the wheels then stay straight.
   if (maxSteeringAngle == 0.0f)
      return 0.5f;
   // Multiplying by the absolute value squares the angle but keeps its sign, so left and right
   // move the thread to opposite sides of 0.5. With a maximum of 0.8, an angle of 0.4 gives 0.5 -
   // 0.5 * 0.16 / 0.8 = 0.4.
   return 0.5f - 0.5f * (steering * mFabs(steering)) / maxSteeringAngle;
}

void WheeledVehicle::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   if (!mWheeledData)
      return;
   castWheelRays(false);

   const S32 hubs = mWheeledData->hubCount;
   F32 slipSum = 0.0f;
   F32 factorSum = 0.0f;
   for (S32 i = 0; i < hubs; i++)
   {
      WheeledVehicleWheel& wheel = mWheel[i];
      // A hub without a tire or spring adds nothing to the sums but still counts in the divisor:
      // two wheels slipping fully on a vehicle with four hubs average 0.5.
      if (!wheel.tire || !wheel.spring)
         continue;
      wheel.apos = advanceSpin(wheel.apos, wheel.avel, seconds);
      slipSum += wheel.slip;
      factorSum += wheel.driveFactor;
   }
   // Without hubs there is nothing to average: the engine runs as with no wheel turning it.
   refreshSkidSound(hubs > 0 ? slipSum / F32(hubs) : 0.0f);
   // Only the gain is handed on; refreshEngineSound works the pitch out from it again.
   refreshEngineSound(engineLevel(hubs > 0 ? factorSum / F32(hubs) : 0.0f).gain);
   refreshJetSound();
   poseSpringThreads();
   emitTireDust(seconds);

   if (mShapeInstance && mSteeringThread)
      mShapeInstance->setThreadPos(mSteeringThread,
                                   steeringThreadPos(mSteering.x, mWheeledData->maxSteeringAngle));
   if (mShapeInstance && mBrakeLightThread)
   {
      // The thread is moved by hand and clamped, so it holds at an end and does not loop. At scale
      // 1 and a duration of 0.5 seconds, a frame of 0.1 seconds moves it by 0.2; a negative scale
      // would run it back towards 0. A duration of 0 is skipped because it would divide by zero.
      const F32 duration = mBrakeLightThread->getDuration();
      if (duration > 0.0f)
         mShapeInstance->setThreadPos(mBrakeLightThread,
                                      mClampF(mBrakeLightThread->getPos() +
                                                 seconds * mBrakeLightThread->getScale() / duration,
                                              0.0f, 1.0f));
   }
}

void WheeledVehicle::refreshSkidSound(F32 averageSlip)
{
   AudioProfile* squeal = mWheeledData->sound[WheeledVehicleData::SquealSound];
   if (!squeal)
      return;
   // The loop is wanted from an average slip of 0.05 upwards. The handle is tested afterwards
   // because it can be 0, with no source to set a gain on. The slip itself is the gain, so the
   // squeal comes in quietly.
   updateLoopSound(mSquealSound, squeal, averageSlip >= SquealThreshold);
   if (mSquealSound)
      alxSourcef(mSquealSound, Audio::GainLinear, averageSlip);
}

void WheeledVehicle::refreshEngineSound(F32 level)
{
   // The engine loop is not started here; this only moves and tunes one that already has a handle.
   if (!mEngineSound)
      return;
   alxSetSourceTransform(mEngineSound, getTransform());
   alxSourcef(mEngineSound, Audio::GainLinear, level);
   // The same formula as in engineLevel; the two must be changed together.
   alxSourcef(mEngineSound, SourcePitch, getMax(MinEnginePitch, (level - IdleEngineVolume) * PitchSlope));
}

void WheeledVehicle::refreshJetSound()
{
   updateLoopSound(mJetSound, mWheeledData->sound[WheeledVehicleData::JetSound], mJetting);
}

void WheeledVehicle::poseSpringThreads()
{
   if (!mShapeInstance)
      return;
   for (S32 i = 0; i < mWheeledData->hubCount; i++)
   {
      const WheeledVehicleWheel& wheel = mWheel[i];
      if (!wheel.tire || !wheel.spring || !wheel.springThread)
         continue;
      mShapeInstance->setThreadPos(wheel.springThread,
                                   springThreadPos(wheel.spring->length, wheel.extension, wheel.hub->springLength));
   }
}

void WheeledVehicle::emitTireDust(F32 t)
{
   castWheelRays(true);
   const Point3F velocity = getVelocity();
   // The test below is written so that a NaN speed is rejected too, and it keeps the division for
   // the axis away from zero.
   const F32 speed = velocity.len();
   // Without a wheel speed there is no share of it to raise dust by.
   if (!(speed > 1.0f) || !(mWheeledData->maxWheelSpeed > 0.0f))
      return;
   const Point3F axis = velocity / speed;
   for (S32 i = 0; i < mWheeledData->hubCount; i++)
   {
      WheeledVehicleWheel& wheel = mWheel[i];
      ParticleEmitter* emitter = wheel.emitter;
      if (!wheel.tire || !wheel.spring || !emitter || !wheel.contact || !wheel.surfaceObject ||
          !(wheel.surfaceObject->getType() & TerrainObjectType))
         continue;
      RayInfo hit;
      hit.object = wheel.surfaceObject;
      setDustColors(emitter, hit);
      // Emission time grows with speed and slip: at speed 20 with a maxWheelSpeed of 40, a 0.032
      // second frame and slip 0.5 give 8 ms. A wheel with no slip passes 0.
      emitter->emitParticles(wheel.surfacePoint, true, axis, velocity,
                             emissionMs(speed / mWheeledData->maxWheelSpeed * t * 1000.0f * wheel.slip));
   }
}

// ---- Drawing ----------------------------------------------------------------------------------------------

void WheeledVehicle::selectAttachedDetails(F32 distance, F32 inverseScale)
{
   if (!mWheeledData || !gDetailManager)
      return;
   for (S32 i = 0; i < mWheeledData->hubCount; i++)
      if (mWheel[i].shapeInstance)
         gDetailManager->selectShapeDetailLevel(mWheel[i].shapeInstance, distance, inverseScale);
}

MatrixF WheeledVehicle::getTireTransform(S32 index) const
{
   const WheeledVehicleWheel& wheel = mWheel[index];
   // The caller must make sure that the wheel has a hub and a spring, as both are read unchecked.
   // The products apply from right to left: the tire is first turned outward, then spun about its
   // axle, then steered and moved to the hub. In another order the spin would tumble the tire.
   MatrixF hub(Point3F(0.0f, 0.0f, mSteering.x * wheel.steering));
   Point3F at = wheel.hub->pos;
   at.z -= wheel.spring->length * wheel.extension;
   hub.setColumn(3, at);
   MatrixF transform;
   transform.mul(hub, MatrixF(Point3F(wheel.apos * M_2PI_F, 0.0f, 0.0f)));
   // The tire is modelled with its axle along y: a quarter turn points it outward.
   MatrixF outward;
   outward.mul(transform, MatrixF(Point3F(0.0f, 0.0f, wheel.hub->pos.x > 0.0f ? M_PI_F / 2.0f : -M_PI_F / 2.0f)));
   return outward;
}

void WheeledVehicle::renderImage(SceneState* state, SceneRenderImage* image)
{
   Parent::renderImage(state, image);
   if (!mWheeledData)
      return;
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglMultMatrix(getRenderTransform());
   for (S32 i = 0; i < mWheeledData->hubCount; i++)
   {
      const WheeledVehicleWheel& wheel = mWheel[i];
      // Besides having nothing to draw without a shape, getTireTransform reads the spring's
      // length, so a wheel without a spring must be passed over.
      if (!wheel.shapeInstance || !wheel.spring)
         continue;
      // Each tire's matrix is relative to the vehicle's drawn pose. Without this push and its pop,
      // the tires would pile their transforms onto each other.
      glPushMatrix();
      dglMultMatrix(getTireTransform(i));
      wheel.shapeInstance->animate();
      wheel.shapeInstance->render();
      glPopMatrix();
   }
   glPopMatrix();
}
