// RigidShape: adding and removing, the tick with its substeps, forces, contacts and rest, the
// server's contact callbacks, the client's sounds and splashes, interpolation, the ghost update
// with its warp, the control packet, the chase camera and the script methods.
#include "game/rigidShape.h"

#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/consoleFunctions.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "core/bitStream.h"
#include "game/fx/particleEmitter.h"
#include "game/gameConnection.h"
#include "game/item.h"
#include "game/processList.h"
#include "game/rigidContacts.h"
#include "game/trigger.h"
#include "math/mMathFn.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include <cmath>
#include <cstdio>
#include <vector>

// Steps one rigid body through fixed ticks while keeping three poses in step: the body in mRigid,
// the scene transform, and the drawn pose in mRenderPos, mPosBack, mRotOld and mRotNew.
// processTick divides a tick among updatePos calls, which gather forces, resolve contacts, test
// for rest and integrate, and then copies the result to the scene and the drawn pose. On a ghost,
// unpackUpdate replaces mRigid at once and startWarp leaves the drawn pose to catch up in later
// ticks. Script callbacks can delete the object in the middle of a tick, so the tick code rechecks
// itself after them. onNewDataBlock has to supply mRigidData before onAdd, which fails without it.
IMPLEMENT_CO_NETOBJECT(RigidShape);

namespace
{
const char* const InvalidUpdate = "Invalid packet RigidShape::unpackUpdate()";
// The rest test in updatePos writes the same magnitude out as 20.0f * dt, so a change here needs
// one there too.
const F32 Gravity = -20.0f;
const F32 TickSec = F32(ProcessList::TickMs) / 1000.0f;
const U32 CollisionMask = TerrainObjectType | InteriorObjectType | StaticShapeObjectType | PlayerObjectType |
                          VehicleObjectType | VehicleBlockerObjectType | StaticTSObjectType;
/// The rest count stops here: above 10 the shape is held at rest, and it never wraps.
const S32 RestCountCap = 1 << 20;
/// What wakes a sleeping shape when it comes near: whatever moves and collides with it (players,
/// vehicles and other rigid shapes), whatever its server contacts report (items, corpses and
/// triggers), and whatever changes its forces (water, physical zones).
const U32 WakeMask = PlayerObjectType | VehicleObjectType | ItemObjectType | CorpseObjectType | TriggerObjectType |
                     WaterObjectType | PhysicalZoneObjectType;

// Passed through the container search as its void* key: noteStir reads self and raises stirred,
// which stays raised for the rest of the search.
struct NearbyStir
{
   const RigidShape* self;
   bool stirred = false;
};

void noteStir(SceneObject* object, void* key)
{
   NearbyStir* stir = static_cast<NearbyStir*>(key);
   // The shape carries VehicleObjectType itself, so the search for WakeMask can return it.
   if (object == stir->self)
      return;
   // A sleeping rigid shape does not count as a disturbance; otherwise two crates resting against
   // each other would keep one another awake. Anything that is not a rigid shape counts at once.
   const RigidShape* shape = dynamic_cast<const RigidShape*>(object);
   if (!shape || !shape->isAsleep())
      stir->stirred = true;
}
} // namespace

RigidShape::RigidShape() : mConvex(this, 0, Box3F(0, 0, 0, 0, 0, 0))
{
   // This bit puts the shape in the CollisionMask and WakeMask of other rigid shapes, so they
   // collide with it and wake for it.
   mTypeMask |= VehicleObjectType;
   mNetFlags |= Ghostable;
}

RigidShape::~RigidShape() = default;

bool RigidShape::onNewDataBlock(GameBaseData* dataBlock)
{
   // A datablock of another type is refused before the parent sees it, leaving mRigidData and the
   // body as they were.
   RigidShapeData* data = dynamic_cast<RigidShapeData*>(dataBlock);
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   mRigidData = data;
   mRigid.mass = data->mass;
   // Relies on preload keeping the mass above 0. A mass of 200 gives 0.005.
   mRigid.invMass = 1.0f / data->mass;
   mRigid.friction = data->bodyFriction;
   mRigid.restitution = data->bodyRestitution;
   mRigid.setCenterOfMass(data->massCenter);
   mRigid.setSphereInertia();
   scriptOnNewDataBlock();
   return true;
}

bool RigidShape::onAdd()
{
   if (!Parent::onAdd() || !mRigidData)
      return false;
   // The body takes its pose from the scene transform, so that transform must be right before the
   // object is added. The drawn pose is then set equal to it with no step back, and the first
   // frames do not sweep in from elsewhere.
   mRigid.setTransform(getTransform());
   mRotOld = mRotNew = mRigid.orientation;
   mRenderPos = mRigid.position;
   mPosBack.set(0.0f, 0.0f, 0.0f);

   if (isClientObject())
      for (U32 i = 0; i < RigidShapeData::MaxSplashEmitters; i++)
         if (ParticleEmitterData* emitterData = mRigidData->splashEmitterList[i])
         {
            ParticleEmitter* emitter = new ParticleEmitter;
            emitter->onNewDataBlock(emitterData);
            if (!emitter->registerObject())
            {
               Con::warnf("Could not register splash emitter for class: %s", mRigidData->getName());
               // An emitter that failed to register is freed here and its slot stays null, which
               // is why the loops over mSplashEmitters test each entry.
               delete emitter;
               continue;
            }
            mSplashEmitters[i] = emitter;
         }

   // The constructor gave the convex an empty box; the object's real box is set before the shape
   // enters the scene.
   mConvex.setBox(mObjectBox);
   addToScene();
   if (isServerObject())
      scriptOnAdd();
   return true;
}

void RigidShape::onRemove()
{
   scriptOnRemove();
   removeFromScene();
   for (ParticleEmitter*& emitter : mSplashEmitters)
      if (emitter)
      {
         // The emitter is left to delete itself once its last particles are gone, so the pointer
         // is dropped here without a delete.
         emitter->setDeleteWhenEmpty();
         emitter = nullptr;
      }
   if (mWakeSound)
   {
      alxStop(mWakeSound);
      mWakeSound = 0;
   }
   Parent::onRemove();
}

void RigidShape::setTransform(const MatrixF& transform)
{
   mRigid.setTransform(transform);
   SceneObject::setTransform(transform);
   mRigid.atRest = false;
}

void RigidShape::setPosition(const Point3F& position, const QuatF& orientation)
{
   // Naming SceneObject's setter bypasses RigidShape::setTransform, which would write the pose
   // back into mRigid and clear atRest. During a warp that would overwrite the server's pose with
   // the drawn one.
   SceneObject::setTransform(RigidContacts::poseMatrix(position, orientation));
}

void RigidShape::setRenderPosition(const Point3F& position, const QuatF& orientation)
{
   SceneObject::setRenderTransform(RigidContacts::poseMatrix(position, orientation));
}

void RigidShape::applyImpulse(const Point3F& position, const Point3F& impulse)
{
   // Sets no mask bit itself. A sleeping body wakes because its momentum no longer matches
   // mSleepState, and the tick that follows marks the position for sending.
   mRigid.applyImpulse(mRigid.leverArm(position), impulse);
}

void RigidShape::setVelocity(const Point3F& velocity)
{
   mRigid.setLinearVelocity(velocity);
   setMaskBits(PositionMask);
}

void RigidShape::reset()
{
   // This is no lasting hold: updateForces clears atRest in the next awake tick, so an unfrozen
   // shape in mid-air starts to fall again.
   mRigid.clearForces();
   mRigid.setAtRest();
}

void RigidShape::freezeSim(bool frozen)
{
   // While frozen, updatePos skips collision, the rest test and integration but leaves the
   // momentum alone, so the shape moves on with it when released. A frozen tick also reports no
   // held substep, so it cannot put the body to sleep.
   mFrozen = frozen;
   setMaskBits(FreezeMask);
}

// ---- The tick -----------------------------------------------------------------------------------------

void RigidShape::processTick(const Move* move)
{
   // The parent's tick may delete this object. The pointer then reads null, and it is tested
   // before isAlive() touches a member.
   SimObjectPtr<RigidShape> self(this);
   Parent::processTick(move);
   if (!self.getObject() || !isAlive() || !mRigidData)
      return;

   // A warp walks the drawn shape towards a correction and simulates nothing meanwhile.
   if (mWarpCount < mWarpTicks)
   {
      // mRigid already holds the server's pose, and these ticks only bring the scene and drawn
      // poses to it. They return before mMoveTicks is counted down, so a warp uses up none of the
      // ghost's simulated ticks.
      mWarpCount++;
      mRenderPos = getPosition() + mWarpStep;
      mRotOld = mRotNew;
      mRotNew.slerp(mWarpFrom, mWarpTo, F32(mWarpCount) / F32(mWarpTicks));
      setPosition(mRenderPos, mRotNew);
      mPosBack = -mWarpStep;
      return;
   }

   // A null move means no client is driving this tick: the server substitutes NullMove, a ghost
   // repeats its last one. At 32 ms a tick, 30 ticks let a ghost run on for 0.96 s.
   if (!move)
   {
      if (isGhost())
      {
         // A ghost goes on with its last move for a while after each update, then waits.
         if (mMoveTicks <= 0)
            return;
         mMoveTicks--;
         move = &mLastMove;
      }
      else
         move = &NullMove;
   }
   mLastMove = *move;

   // Asleep, the tick would hold the body where it is once more: only the container is followed,
   // so that a force coming or going wakes it next tick.
   if (isAsleep() && !stirredNearby())
   {
      // Water and zone values may change here. isAsleep() compares them with the snapshot, so a
      // change shows up at the next tick without an explicit wake call.
      updateContainer();
      return;
   }
   mAsleep = false;

   const Point3F start = mRigid.position;
   // Sampled before the substeps, since setAtRest can clear motion during them. A tick that had to
   // stop the body therefore does not count as still, and sleep waits for a later one.
   const bool startedStill = mRigid.linearMomentum.isZero() && mRigid.angularMomentum.isZero();
   mPosBack = start;
   mRotOld = mRigid.orientation;

   // Everything the shape may reach this tick, found once for all substeps.
   disableCollision();
   // The shape's own collision is off for the search so that it does not gather itself. Keep the
   // disable and enable calls paired, with no return between them.
   mConvex.updateWorkingList(reachThisTick(), CollisionMask);
   enableCollision();

   // With integration 4 each substep lasts 0.008 s. With 0 the loop does not run and nothing is
   // divided by zero; the steps > 0 test below then stops 0 == 0 from passing as a fully held
   // tick.
   const S32 steps = mRigidData->integration;
   S32 held = 0;
   for (S32 i = 0; i < steps; i++)
   {
      if (updatePos(TickSec / F32(steps)))
         held++;
      // Callbacks run inside updatePos and may have deleted the object, so no member may be read
      // before this test.
      if (!self.getObject() || !isAlive())
         return;
   }

   // Has to come before the pose is copied out, or a non-finite value would reach the drawn pose,
   // the scene and the ghosts.
   RigidContacts::keepFinite(mRigid, start, mRotOld, "RigidShape::processTick", mRigidData->getName(),
                             &mReportedNonFinite);

   mRenderPos = mRigid.position;
   // Points from the end of the tick back to its start, scaled by the remaining fraction when
   // drawn. From x 2 to x 5 it is -3, and a delta of 0.25 draws 5 - 0.75 = 4.25.
   mPosBack = start - mRigid.position;
   mRotNew = mRigid.orientation;
   setPosition(mRigid.position, mRigid.orientation);
   setMaskBits(PositionMask);
   updateContainer();

   // A tick that began still and whose every substep the rest test held gives the same tick again
   // while nothing about the body changes: on the server the body falls asleep.
   if (isServerObject() && startedStill && steps > 0 && held == steps)
   {
      mAsleep = true;
      // Taken after setPosition and updateContainer, so it holds the very values the next tick
      // will compare. An earlier snapshot could differ at once and wake the body.
      mSleepState = sleepState();
   }
}

// Compares the state afresh on each call, so code that changes the body need not clear mAsleep.
bool RigidShape::isAsleep() const { return mAsleep && sleepState() == mSleepState; }

// Whatever updateForces reads must be covered here and in operator==, or a change to it would
// leave the body asleep. Velocity is covered through momentum and mass, the drag factors through
// the datablock pointer.
RigidShape::SleepState RigidShape::sleepState() const
{
   SleepState state;
   state.position = mRigid.position;
   state.orientation = mRigid.orientation;
   state.linearMomentum = mRigid.linearMomentum;
   state.angularMomentum = mRigid.angularMomentum;
   state.scenePosition = getPosition();
   state.scale = getScale();
   state.appliedForce = mAppliedForce;
   state.gravityMod = mGravityMod;
   state.buoyancy = mBuoyancy;
   state.drag = mDrag;
   state.waterCoverage = mWaterCoverage;
   state.mass = mRigid.mass;
   state.data = mRigidData;
   state.frozen = mFrozen;
   return state;
}

bool RigidShape::SleepState::operator==(const SleepState& other) const
{
   // Exact comparison on purpose: the snapshot copies the same fields, so an untouched body
   // matches bit for bit and the smallest change wakes it.
   return position == other.position && orientation == other.orientation && linearMomentum == other.linearMomentum &&
          angularMomentum == other.angularMomentum && scenePosition == other.scenePosition && scale == other.scale &&
          appliedForce == other.appliedForce && gravityMod == other.gravityMod && buoyancy == other.buoyancy &&
          drag == other.drag && waterCoverage == other.waterCoverage && mass == other.mass && data == other.data &&
          frozen == other.frozen;
}

Box3F RigidShape::reachThisTick() const
{
   Box3F box = mConvex.getBoundingBoxTransformed(getTransform(), getScale());
   // The 50 allows for the speed of whatever comes towards the shape. At a speed of 10 the margin
   // is (10 + 50) * 0.032 * 1.1 + 0.1, about 2.21 on each side.
   const F32 grow = ((mRigid.linearVelocity.len() + 50.0f) * TickSec) * 1.1f + 0.1f;
   box.min -= Point3F(grow, grow, grow);
   box.max += Point3F(grow, grow, grow);
   return box;
}

bool RigidShape::stirredNearby()
{
   Container* container = getContainer();
   if (!container)
      return false;
   NearbyStir stir{this};
   container->findObjectsInBox(reachThisTick(), WakeMask, noteStir, &stir);
   return stir.stirred;
}

bool RigidShape::updatePos(F32 dt)
{
   // Kept from before forces and contacts, so that the change measured at the end covers the whole
   // substep.
   const Point3F vPrev = mRigid.linearVelocity;
   mRigid.clearForces();
   updateForces();

   bool collided = false;
   bool held = false;
   if (!mFrozen)
   {
      collided = updateCollision(dt);
      if (mCollisionList.count)
      {
         // The limit is a quarter of mass * g * g. For a 0.032 s substep g is 0.64, so a sliding
         // body passes below about 0.45 units per second; shorter substeps demand a slower one.
         const F32 g = 20.0f * dt;
         if (mRigid.kineticEnergy() < 0.5f * mRigid.mass * (g * g) * 0.5f)
         {
            // Rest takes hold at the 11th slow substep in contact. A faster substep in contact
            // leaves the count as it is, while one without contacts resets it to 0.
            mRestCount = getMin(mRestCount + 1, RestCountCap);
            held = mRestCount > 10;
            if (held)
               mRigid.setAtRest();
         }
      }
      else
         mRestCount = 0;
   }
   // updateForces cleared atRest at the start of the substep, so it is set here only if something
   // since then put the body at rest. Skipping integration keeps gravity from moving a held body.
   if (!mRigid.atRest && !mFrozen)
      mRigid.integrate(dt);

   // Includes the gravity and drag just integrated as well as contact impulses, so the receivers
   // also look at collided before treating it as an impact.
   const Point3F change = mRigid.linearVelocity - vPrev;
   // The server branch may delete this object. Nothing after it may touch a member; held is a
   // local and can still be returned.
   if (isServerObject())
      updateServerContacts(collided, change);
   else
      updateClientSounds(collided, change);
   return held;
}

void RigidShape::updateForces()
{
   mRigid.atRest = false;
   const F32 m = mRigid.mass;
   const Point3F& v = mRigid.linearVelocity;
   Point3F force(0.0f, 0.0f, m * Gravity * mGravityMod);
   // Drag is not scaled by mass, so a heavy shape is slowed less than a light one. vertFactor
   // weakens the vertical part: at 0.25 falling meets a quarter of the sideways drag.
   force -= Point3F(v.x, v.y, mRigidData->vertFactor * v.z) * mRigidData->dragForce;
   force += mAppliedForce;
   // Buoyancy is a share of the weight. With mass 10, gravityMod 1 and buoyancy 0.5, gravity gives
   // -200 and this gives +100; a buoyancy of 1 cancels the weight.
   force += Point3F(0.0f, 0.0f, -Gravity * m * mBuoyancy * mGravityMod);
   force -= v * mDrag;
   mRigid.force = force;
   mRigid.angularForce = -mRigid.angularMomentum * mDrag;
}

bool RigidShape::updateCollision(F32 dt)
{
   MatrixF placement;
   return RigidContacts::collideHull(mRigid, mConvex, placement, getScale(), mCollisionList, mRigidData->collisionTol,
                                     mRigidData->contactTol, dt, isServerObject() ? this : nullptr);
}

bool RigidShape::updateServerContacts(bool collided, const Point3F& velocityChange)
{
   // Each stage below can run script that deletes the object, so each is followed by a check and
   // later stages are skipped once it is gone.
   SimObjectPtr<RigidShape> self(this);
   if (!RigidContacts::touchServerObjects(this, mConvex.getBoundingBox()))
      return false;
   notifyCollision();
   if (!self.getObject() || !isAlive())
      return false;
   if (collided && velocityChange.len() > mRigidData->minImpactSpeed)
   {
      onImpact(velocityChange);
      if (!self.getObject() || !isAlive())
         return false;
   }
   const RigidContacts::LiquidNotice notice = RigidContacts::liquidNotice(mInWater, mWaterCoverage, mLiquidType);
   // A notice without a callback counts as success. A two-argument callback receives the coverage
   // first, any other the liquid type.
   return !notice.callback || scriptCallback(notice.callback, notice.argc, notice.argc == 2 ? notice.coverage : notice.liquidType,
                                             notice.liquidType);
}

void RigidShape::updateClientSounds(bool collided, const Point3F& velocityChange)
{
   RigidContacts::playContactSounds(*mRigidData, collided, velocityChange.len(), mRigid.linearVelocity.len(),
                                    mWaterCoverage, mInWater, getTransform());
}

// ---- Between ticks --------------------------------------------------------------------------------------

void RigidShape::interpolateBetweenTicks(F32 delta)
{
   Parent::interpolateBetweenTicks(delta);
   if (delta != 0.0f)
   {
      QuatF rotation;
      rotation.slerp(mRotNew, mRotOld, delta);
      setRenderPosition(mRenderPos + mPosBack * delta, rotation);
   }
   else
      setRenderPosition(mRenderPos, mRotNew);
   // startWarp needs this fraction to work out where the shape was last drawn when an update
   // arrives between ticks.
   mRemainder = delta;
}

void RigidShape::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   if (!mRigidData)
      return;
   updateWaterSplashes(seconds);
   // Lag pushes the offset against the velocity while decay pulls it to zero, so it settles at
   // velocity * lag / decay behind. Lag 0.1 and decay 2 at speed 10 settle 0.5 behind; with both
   // at 0 it does not move.
   mCameraLagOffset -= (mCameraLagOffset * mRigidData->cameraDecay + mRigid.linearVelocity * mRigidData->cameraLag) *
                       seconds;
}

bool RigidShape::collidingWithWater(Point3F* waterPoint)
{
   Container* container = getContainer();
   if (!container)
      return false;
   const Box3F& box = getWorldBox();
   const Point3F center = box.getCenter();
   // Starts a full box height above the centre: for a box from z 0 to 2 the ray runs from 3 down
   // to 1. A surface below the centre is not met, so shallow water gives no splash.
   const Point3F top = center + Point3F(0.0f, 0.0f, box.max.z - box.min.z);
   RayInfo hit;
   if (!container->castRay(top, center, WaterObjectType, &hit))
      return false;
   *waterPoint = hit.point;
   return true;
}

void RigidShape::updateWaterSplashes(F32 dt)
{
   Point3F waterPoint;
   if (!collidingWithWater(&waterPoint))
   {
      if (mWakeSound)
      {
         alxStop(mWakeSound);
         mWakeSound = 0;
      }
      return;
   }
   F32 speed = mRigid.linearVelocity.len();
   // Slow drifting counts as standing still, which gives the emitters 0 ms.
   if (speed < mRigidData->splashVelEpsilon)
      speed = 0.0f;
   const F32 amount = mRigidData->splashFreqMod * speed * dt;
   // Converting a float beyond U32's range is undefined, so large values become 0, and so does
   // NaN, which fails both comparisons. 300 * 2 * 0.016 is 9.6 and gives 9 ms.
   const U32 ms = amount > 0.0f && amount < 1e9f ? U32(amount) : 0;

   if (AudioProfile* wake = mRigidData->waterSound[RigidShapeData::WaterWake])
   {
      // Starts the sound anew if it has ended; while it plays, only its place is updated.
      if (!mWakeSound || !alxIsPlaying(mWakeSound))
         mWakeSound = alxPlay(wake, &getTransform());
      else
         alxSetSourceTransform(mWakeSound, getTransform());
   }
   for (ParticleEmitter* emitter : mSplashEmitters)
      if (emitter)
         emitter->emitParticlesAlong(waterPoint, getPosition(), Point3F(0.0f, 0.0f, 1.0f), mRigid.linearVelocity, ms);
}

// ---- Camera ----------------------------------------------------------------------------------------------

void RigidShape::getCameraParameters(F32* min, F32* max, Point3F* offset, MatrixF* rotation)
{
   *min = mRigidData ? mRigidData->cameraMinDist : 0.0f;
   *max = mRigidData ? mRigidData->cameraMaxDist : 0.0f;
   offset->set(0.0f, 0.0f, mRigidData ? mRigidData->cameraOffset : 0.0f);
   rotation->identity();
}

void RigidShape::getCameraTransform(F32* position, MatrixF* transform)
{
   ChaseView chase;
   // Past this point mRigidData is not null, because its presence is passed in as a condition for
   // a chase view.
   if (!beginChaseView(*position, mRigidData != nullptr, &chase))
   {
      getEyeTransform(transform);
      return;
   }
   const MatrixF& eye = chase.eye;
   const Point3F forward = eye.getColumn(1);
   const MatrixF view = RigidContacts::chaseFrame(eye, mRigidData->cameraRoll, chase.rotation);
   // position is the fraction of the zoom range: with min 2, max 10 and 0.5 the camera sits 4
   // units behind the start point.
   const Point3F back = forward * -((chase.max - chase.min) * *position);

   const Point3F start = RigidContacts::chaseStart(mShapeInstance, mRigidData->cameraNode, getScale(),
                                                   getRenderTransform(), eye.getPosition());
   *transform = view;
   transform->setPosition(
      placeChaseCamera(start, back, chase.offset + mCameraLagOffset, eye.getPosition(), back.len()));
}

// ---- Networking -------------------------------------------------------------------------------------------

U32 RigidShape::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   // The controlling client has the whole state in its control packet.
   if (stream->writeFlag(connection && getControllingClient() == connection && !(mask & InitialUpdateMask)))
      return retMask;
   mLastMove.pack(stream);
   if (stream->writeFlag((mask & PositionMask) != 0))
      RigidContacts::writeBodyState(stream, mRigid, true);
   if (stream->writeFlag((mask & FreezeMask) != 0))
      stream->writeFlag(mFrozen);
   return retMask;
}

void RigidShape::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (NetConnection::hasLastError())
      return;
   if (stream->readFlag())
      return;
   mLastMove.unpack(stream);
   if (stream->readFlag())
   {
      // Read into a copy, so an invalid state leaves the running body untouched.
      RigidBody body = mRigid;
      if (!RigidContacts::readBodyState(stream, body, true))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      mMoveTicks = MoveTicks;
      const Point3F oldVelocity = mRigid.linearVelocity;
      mRigid = body;
      if (!isProperlyAdded())
      {
         mRemainder = 0.0f;
         mRenderPos = mRigid.position;
         mPosBack.set(0.0f, 0.0f, 0.0f);
         mRotOld = mRotNew = mRigid.orientation;
         mWarpTicks = mWarpCount = 0;
         // onAdd will read the body's pose back from the scene transform, so the received pose has
         // to be there before the object is added.
         setPosition(mRigid.position, mRigid.orientation);
      }
      else
         startWarp(oldVelocity);
   }
   if (stream->readFlag())
      mFrozen = stream->readFlag();
   if (!stream->isValid())
      NetConnection::setLastError(InvalidUpdate);
}

void RigidShape::startWarp(const Point3F& oldVelocity)
{
   // Where the shape is drawn now, and how far that is from the server's position.
   const Point3F drawn = mRenderPos + mPosBack * mRemainder;
   const Point3F off = mRigid.position - drawn;
   // The distance covered in one tick at the mean of the old and new speeds, used to judge the
   // error in ticks of travel.
   const F32 dist = 0.5f * (oldVelocity.len() + mRigid.linearVelocity.len()) * TickSec;
   F32 ticks;
   // Testing for zero first avoids the division. A still shape, or one more than three ticks of
   // travel off, gets the longest warp instead of one that grows with the error.
   if (dist == 0.0f || off.len() / dist > 3.0f)
      ticks = mRemainder + 3.0f;
   else
   {
      const F32 n = off.len() / dist;
      // Speeds of 10 give a dist of 0.32, so an error of 0.64 is n = 2. With a remainder of 0.5,
      // ticks is 0.5 + ceil(1.5) = 2.5: the rest of this tick and two whole ones.
      ticks = n > mRemainder ? mRemainder + mCeil(n - mRemainder) : mRemainder;
   }
   if (mRemainder != 0.0f)
   {
      // The current tick takes its share first: 0.5 / 2.5 of 0.64 is 0.128. The step back is then
      // rebuilt so that the present remainder still yields drawn, and the shape does not jump this
      // frame.
      mRenderPos = drawn + off * (mRemainder / ticks);
      mPosBack = (drawn - mRenderPos) / mRemainder;
      QuatF now;
      now.slerp(mRotNew, mRotOld, mRemainder);
      mRotNew.slerp(now, mRigid.orientation, mRemainder / ticks);
      // Does for rotation what mPosBack does for position: mRotOld is placed so that blending at
      // the present remainder gives the rotation already on screen.
      mRotOld.extrapolate(mRotNew, now, mRemainder);
   }
   mWarpCount = 0;
   mWarpTicks = S32(mFloor(ticks));
   if (mWarpTicks)
   {
      // Whole ticks share what is left: (0.64 - 0.128) / 2 = 0.256 each. With 0 whole ticks this
      // is skipped, and processTick goes straight on simulating.
      mWarpStep = (mRigid.position - mRenderPos) / F32(mWarpTicks);
      mWarpFrom = mRotNew;
      mWarpTo = mRigid.orientation;
   }
}

void RigidShape::writePacketData(GameConnection* connection, BitStream* stream)
{
   Parent::writePacketData(connection, stream);
   RigidContacts::writeBodyState(stream, mRigid, false);
   stream->writeFlag(true);
   stream->writeFlag(mFrozen);
   // Both ends must set the same point, since later positions in the stream may be coded relative
   // to it; readPacketData sets it from the position it received.
   stream->setCompressionPoint(mRigid.position);
}

void RigidShape::readPacketData(GameConnection* connection, BitStream* stream)
{
   Parent::readPacketData(connection, stream);
   RigidBody body = mRigid;
   const bool valid = RigidContacts::readBodyState(stream, body, false);
   // Takes the constant flag that writePacketData puts before the frozen flag. Both are read
   // before the validity test, so even a rejected state leaves the stream at the right bit.
   stream->readFlag();
   const bool frozen = stream->readFlag();
   if (!valid)
   {
      Con::errorf("RigidShape::readPacketData: the body state is not finite; ignored");
      return;
   }
   mRigid = body;
   mFrozen = frozen;
   stream->setCompressionPoint(mRigid.position);
}

// ---- Script ----------------------------------------------------------------------------------------------

ConsoleMethod(RigidShape, reset, void, 2, 2)
{
   object->reset();
}

// The argument counts include the method name and the object, so the one script argument is
// argv[2].
ConsoleMethod(RigidShape, freezeSim, void, 3, 3)
{
   object->freezeSim(Platform::atob(argv[2]));
}
