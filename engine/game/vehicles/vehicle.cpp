// Vehicle: adding and removing, the tick with its moves and sub-steps, contacts and rest, the
// server's contact and liquid callbacks, and the client's sounds, dust, smoke and splashes.
#include "game/vehicles/vehicle.h"

#include "audio/audio.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "dgl/materialPropertyMap.h"
#include "game/fx/particleEmitter.h"
#include "game/processList.h"
#include "game/rigidContacts.h"
#include "math/mMathFn.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "terrain/terrData.h"
#include "terrain/waterBlock.h"
#include <cstdio>
#include <utility>
#include <vector>

// Runs a vehicle as a rigid body and shows its effects on the client. processTick picks a move,
// hands it to updateMove, gathers nearby collision hulls once, and then runs stepPhysics several
// times; each of those asks updateForces for forces, resolves contacts and integrates. Scripts
// called on the way can delete the vehicle, so the server's steps report whether it survived and
// the tick stops when it did not. The rigid body holds the simulated pose and the scene object
// receives it at the end of the tick, while mDelta keeps the move and the offsets between the last
// two poses. advanceTime runs apart from the tick and emits dust, smoke and splashes from the
// current state.
IMPLEMENT_CONOBJECT(Vehicle);

namespace
{
const F32 Gravity = -20.0f;
const F32 TickSec = F32(ProcessList::TickMs) / 1000.0f;
/// The rest count stops here: above 10 the body is held at rest, and it never wraps.
const S32 RestCountCap = 1 << 20;
} // namespace

// The hull starts as an empty box, because the object's box and scale are applied only in onAdd.
Vehicle::Vehicle() : mConvex(this, 0, Box3F(0, 0, 0, 0, 0, 0)), mConvexPose(true)
{
   mTypeMask |= VehicleObjectType;
   mDelta.move = NullMove;
}

Vehicle::~Vehicle() = default;

void Vehicle::registerFields()
{
   Parent::registerFields();
   addField("disableMove", TypeBool, Offset(mDisableMove, Vehicle));
}

bool Vehicle::onNewDataBlock(GameBaseData* dataBlock)
{
   VehicleData* data = dynamic_cast<VehicleData*>(dataBlock);
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   mVehicleData = data;
   // The body takes its own copies of mass, friction and restitution, so a later change to the
   // datablock's numbers reaches it only through another call here. Values such as integration and
   // jetEnergyDrain are read from the datablock when used.
   mRigid.mass = data->mass;
   mRigid.invMass = 1.0f / data->mass;
   mRigid.friction = data->bodyFriction;
   mRigid.restitution = data->bodyRestitution;
   mRigid.setCenterOfMass(data->massCenter);
   mRigid.setSphereInertia();
   return true;
}

// Returns null when there is no datablock or registration fails, so callers must test the pointer.
// An emitter that is returned stays with the vehicle until releaseEmitter.
ParticleEmitter* Vehicle::createEmitter(ParticleEmitterData* data, const char* what)
{
   if (!data)
      return nullptr;
   ParticleEmitter* emitter = new ParticleEmitter;
   emitter->onNewDataBlock(data);
   if (!emitter->registerObject())
   {
      Con::warnf("Could not register %s emitter for class: %s", what, mVehicleData->getName());
      delete emitter;
      return nullptr;
   }
   return emitter;
}

bool Vehicle::onAdd()
{
   if (!Parent::onAdd() || !mVehicleData)
      return false;
   mRigid.setTransform(getTransform());
   // Both rotations are equal and the offset is zero, so there is no earlier pose to blend from
   // before the first tick.
   mDelta.rot[0] = mDelta.rot[1] = mRigid.orientation;
   mDelta.pos = mRigid.position;
   mDelta.posVec.set(0.0f, 0.0f, 0.0f);

   if (isClientObject())
   {
      mDustEmitter = createEmitter(mVehicleData->dustEmitter, "dust");
      for (U32 i = 0; i < VehicleData::MaxDamageEmitters; i++)
         mDamageEmitterList[i] = createEmitter(mVehicleData->damageEmitterList[i], "damage");
      for (U32 i = 0; i < VehicleData::MaxSplashEmitters; i++)
         mSplashEmitterList[i] = createEmitter(mVehicleData->splashEmitterList[i], "splash");
   }

   // The hull is kept in scaled size: a corner at (-1, -2, 0) with scale (2, 1, 1) becomes (-2,
   // -2, 0).
   Box3F box = mObjectBox;
   box.min.convolve(getScale());
   box.max.convolve(getScale());
   mConvex.setBox(box);
   return true;
}

void Vehicle::releaseEmitter(ParticleEmitter*& emitter)
{
   // The emitter is not deleted here: it removes itself once its particles are gone. Clearing the
   // pointer makes a second release harmless.
   if (emitter)
      emitter->setDeleteWhenEmpty();
   emitter = nullptr;
}

void Vehicle::releaseEmitter(SimObjectPtr<ParticleEmitter>& emitter)
{
   // The smart pointer reads null when the emitter has already been deleted, so only a live one is
   // told to finish.
   if (emitter.getObject())
      emitter->setDeleteWhenEmpty();
   emitter = nullptr;
}

void Vehicle::stopSound(U32& handle)
{
   if (handle)
      alxStop(handle);
   handle = 0;
}

void Vehicle::onRemove()
{
   // On the server these pointers were never filled, so the releases do nothing there.
   releaseEmitter(mDustEmitter);
   for (ParticleEmitter*& emitter : mDamageEmitterList)
      releaseEmitter(emitter);
   for (ParticleEmitter*& emitter : mSplashEmitterList)
      releaseEmitter(emitter);
   stopSound(mWakeSound);
   Parent::onRemove();
}

// ---- Placement and collision switches ---------------------------------------------------------------------

void Vehicle::setTransform(const MatrixF& transform)
{
   mRigid.setTransform(transform);
   SceneObject::setTransform(transform);
   // A body moved from outside may hang in the air, so it is woken, and the contacts found at the
   // old place are dropped.
   mRigid.atRest = false;
   mContactList.count = 0;
}

void Vehicle::setPosition(const Point3F& position, const QuatF& orientation)
{
   // Calls the SceneObject version directly. Vehicle::setTransform would write back to the rigid
   // body, wake it and clear its contacts on every tick.
   SceneObject::setTransform(RigidContacts::poseMatrix(position, orientation));
}

void Vehicle::setRenderPosition(const Point3F& position, const QuatF& orientation)
{
   SceneObject::setRenderTransform(RigidContacts::poseMatrix(position, orientation));
}

void Vehicle::applyImpulse(const Point3F& position, const Point3F& impulse)
{
   mRigid.applyImpulse(mRigid.leverArm(position), impulse);
}

void Vehicle::setVelocity(const Point3F& velocity)
{
   mRigid.setLinearVelocity(velocity);
   // Marks the pose as changed so that the new velocity is sent to clients.
   setMaskBits(PoseMask);
}

void Vehicle::setEnergyLevel(F32 energy)
{
   Parent::setEnergyLevel(energy);
   setMaskBits(EnergyLevelMask);
}

void Vehicle::disableCollision()
{
   Parent::disableCollision();
   // Mounted objects are switched along with the vehicle, so its own queries do not find its
   // riders. Each disable needs a matching enable before the caller returns.
   for (S32 i = 0; i < getMountedObjectCount(); i++)
      getMountedObject(i)->disableCollision();
}

void Vehicle::enableCollision()
{
   Parent::enableCollision();
   for (S32 i = 0; i < getMountedObjectCount(); i++)
      getMountedObject(i)->enableCollision();
}

void Vehicle::mountObject(ShapeBase* object, U32 node)
{
   Parent::mountObject(object, node);
   CollisionWorkingList& head = mConvex.getWorkingList();
   // Drops the hulls of the newly mounted object at once, as the sub-steps would otherwise go on
   // colliding with it until the next refresh. The list is circular and ends back at its head;
   // next is saved first because free takes the entry out of the list.
   CollisionWorkingList* entry = head.workingLink.next;
   while (entry != &head)
   {
      CollisionWorkingList* next = entry->workingLink.next;
      if (entry->convex->getObject() == object)
         entry->free();
      entry = next;
   }
}

// ---- The tick ----------------------------------------------------------------------------------------------

bool Vehicle::getAIMove(Move*)
{
   // No AI move by default, so processTick keeps the move it was given; an override fills the move
   // and returns true.
   return false;
}

void Vehicle::processTick(const Move* move)
{
   // Goes null if the object is deleted, which the parent's tick or a script may do. Test it
   // before touching any member after such a call.
   SimObjectPtr<Vehicle> self(this);
   Parent::processTick(move);
   if (!self.getObject() || !isAlive() || !mVehicleData)
      return;

   Move aiMove = NullMove;
   if (isServerObject() && getAIMove(&aiMove))
      move = &aiMove;

   // A warp walks the drawn vehicle towards a correction and simulates nothing meanwhile.
   if (mDelta.warpCount < mDelta.warpTicks)
   {
      // Each warp tick adds the same offset and turns a further equal part of the way: on tick 3
      // of 4 the rotation is 0.75 between the two ends. The offset is negated in posVec because
      // that vector points back to the previous position.
      mDelta.warpCount++;
      mDelta.pos = getPosition() + mDelta.warpOffset;
      mDelta.rot[0] = mDelta.rot[1];
      mDelta.rot[1].slerp(mDelta.warpRot[0], mDelta.warpRot[1], F32(mDelta.warpCount) / F32(mDelta.warpTicks));
      setPosition(mDelta.pos, mDelta.rot[1]);
      mDelta.posVec = -mDelta.warpOffset;
      return;
   }

   if (!move)
   {
      if (isGhost())
      {
         // A ghost goes on with its last move for a while after each update, then waits.
         const bool predicting = mPredictionCount > 0;
         mPredictionCount--;
         if (!predicting)
            return;
         // updateMove stored this move on an earlier tick, so the ghost repeats the last input it
         // was given.
         move = &mDelta.move;
      }
      else
         move = &NullMove;
   }
   updateMove(move);
   if (!self.getObject() || !isAlive())
      return;

   // Kept for two uses after the sub-steps: the offset back to the old position, and the pose
   // handed to keepFinite.
   const Point3F start = mRigid.position;
   const QuatF startRot = mRigid.orientation;
   mDelta.posVec = start;
   mDelta.rot[0] = startRot;

   // Done once for the whole tick, so the list has to reach far enough for all sub-steps together;
   // workingListReach allows for that.
   refreshCollisionWorkingList(getCollisionMask());
   const S32 steps = mVehicleData->integration;
   // An integration of 4 runs four steps of a quarter tick each. A false result means the vehicle
   // may be gone, so nothing below may run.
   for (S32 i = 0; i < steps; i++)
      if (!stepPhysics(TickSec / F32(steps)))
         return;

   // Has to run before the pose is copied to mDelta and the scene, so that those receive the
   // checked values.
   RigidContacts::keepFinite(mRigid, start, startRot, "Vehicle::processTick", mVehicleData->getName(),
                             &mReportedNonFinite);

   mDelta.pos = mRigid.position;
   // Points from the new position back to the old: moving from 10 to 10.5 gives -0.5, and pos +
   // posVec is where the tick began.
   mDelta.posVec = start - mRigid.position;
   mDelta.rot[1] = mRigid.orientation;
   setPosition(mRigid.position, mRigid.orientation);
   setMaskBits(PoseMask);
   updateContainer();
}

void Vehicle::updateMove(const Move* move)
{
   mDelta.move = *move;

   if (getDamageState() == Enabled)
   {
      setImageTriggerState(0, move->trigger[0]);
      setImageTriggerState(1, move->trigger[1]);
   }
   // With disableMove set the throttle keeps its last value, while steering and jetting below
   // still follow the move.
   if (!mDisableMove)
      mThrottle = move->y;

   // The null move is known by its address: it centres the steering.
   if (move == &NullMove)
      mSteering.set(0.0f, 0.0f);
   else
   {
      const F32 max = mVehicleData->maxSteeringAngle;
      // Steering builds up over ticks and is held at the limit: 0.7 plus a yaw of 0.3 with a
      // maximum of 0.8 gives 0.8.
      mSteering.x = mClampF(mSteering.x + move->yaw, -max, max);
      mSteering.y = mClampF(mSteering.y + move->pitch, -max, max);
   }

   // Jets: energy is drained per tick from the tick that starts them.
   if (!move->trigger[3])
      mJetting = false;
   else if (!mJetting && getEnergyLevel() >= mVehicleData->minJetEnergy)
      mJetting = true;
   if (mJetting)
   {
      F32 energy = getEnergyLevel() - mVehicleData->jetEnergyDrain;
      // An energy of 1 with a drain of 3 ends at 0 with the jets off, and they stay off until the
      // energy is back at minJetEnergy.
      if (energy < 0.0f)
      {
         energy = 0.0f;
         mJetting = false;
      }
      setEnergyLevel(energy);
   }
}

void Vehicle::updateForces(F32)
{
}

F32 Vehicle::workingListReach(F32 speed)
{
   // The distance covered in one tick, with 50 added for speed gained on the way, a tenth as
   // margin and 0.1 as a floor. At 32 ms a tick, a speed of 50 gives 100 * 0.032 * 1.1 + 0.1 =
   // 3.62.
   return ((speed + 50.0f) * TickSec) * 1.1f + 0.1f;
}

void Vehicle::refreshCollisionWorkingList(U32 mask)
{
   Box3F box = mConvex.getBoundingBoxTransformed(getTransform(), getScale());
   // A runaway speed (a body knocked far beyond anything it drives at) would make the list take
   // in more of the world, terrain squares above all, than a tick can ever gather: the reach
   // stops growing at a speed no vehicle reaches.
   const F32 reach = workingListReach(getMin(mRigid.linearVelocity.len(), MaxWorkingListSpeed));
   box.min -= Point3F(reach, reach, reach);
   box.max += Point3F(reach, reach, reach);
   // Collision is off while the list is gathered, so the vehicle does not collect its own hull or
   // those of its riders.
   disableCollision();
   mConvex.updateWorkingList(box, mask);
   enableCollision();
}

bool Vehicle::stepPhysics(F32 dt)
{
   // Saved before forces and contacts act, so that the change measured at the end covers both.
   const Point3F vs = mRigid.linearVelocity;
   mRigid.clearForces();
   updateForces(dt);

   bool collided = false;
   if (!mRigid.atRest)
   {
      collided = findCollisions(dt);
      if (mCollisionList.count)
      {
         const F32 g = dt * Gravity;
         // The limit is half the kinetic energy that gravity alone gives the body in one sub-step.
         // With 100 mass and 0.032 s, g is -0.64 and the limit is 10.24. A body below it while
         // touching something is taken to be settling.
         if (mRigid.kineticEnergy() < 0.5f * (0.5f * mRigid.mass * g * g))
         {
            mRestCount = getMin(mRestCount + 1, RestCountCap);
            // The eleventh slow sub-step puts the body to rest. A faster sub-step with contacts
            // leaves the count as it is; one without contacts clears it.
            if (mRestCount > 10)
               mRigid.setAtRest();
         }
      }
      else
         mRestCount = 0;
   }
   // Tested again because the block above may just have put the body to rest, and it must not be
   // moved after that.
   if (!mRigid.atRest)
      mRigid.integrate(dt);

   const Point3F change = mRigid.linearVelocity - vs;
   if (isServerObject())
      return updateServerContacts(collided, change);
   updateClientSounds(collided, change);
   return true;
}

bool Vehicle::findCollisions(F32 dt)
{
   return RigidContacts::collideHull(mRigid, mConvex, mConvexPose, getScale(), mCollisionList,
                                     mVehicleData->collisionTol, mVehicleData->contactTol, dt,
                                     isServerObject() ? this : nullptr);
}

bool Vehicle::updateServerContacts(bool collided, const Point3F& velocityChange)
{
   SimObjectPtr<Vehicle> self(this);
   // This and the notifications below can delete or disable the vehicle, so after each one the
   // code returns false at once and processTick stops.
   if (!RigidContacts::touchServerObjects(this, mConvex.getBoundingBoxTransformed(getTransform(), getScale())))
      return false;
   notifyCollision();
   if (!self.getObject() || !isAlive())
      return false;
   // Measured by the change in velocity, not by speed, so sliding fast along a surface is no
   // impact while a sudden stop is.
   if (collided && velocityChange.len() > mVehicleData->minImpactSpeed)
   {
      onImpact(velocityChange);
      if (!self.getObject() || !isAlive())
         return false;
   }
   const RigidContacts::LiquidNotice notice = RigidContacts::liquidNotice(mInLiquid, mWaterCoverage, mLiquidType);
   // Without a callback to send, the step counts as survived. A two-argument notice passes the
   // coverage before the liquid type.
   return !notice.callback || scriptCallback(notice.callback, notice.argc, notice.argc == 2 ? notice.coverage : notice.liquidType,
                                             notice.liquidType);
}

void Vehicle::updateClientSounds(bool collided, const Point3F& velocityChange)
{
   RigidContacts::playContactSounds(*mVehicleData, collided, velocityChange.len(), getVelocity().len(), mWaterCoverage,
                                    mInLiquid, getTransform());
}

// ---- Client effects ----------------------------------------------------------------------------------------

void Vehicle::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   if (!mVehicleData)
      return;
   emitGroundDust(seconds);
   emitDamageSmoke(seconds);
   emitWaterSplash(seconds);
   // The offset trails behind the motion and decays towards zero. At steady speed it settles where
   // both terms cancel, at -velocity * lag / decay: a speed of 10, a lag of 0.1 and a decay of 2
   // give -0.5.
   mCameraOffset -= (mCameraOffset * mVehicleData->cameraDecay + mRigid.linearVelocity * mVehicleData->cameraLag) *
                    seconds;
}

bool Vehicle::castToTerrain(F32 reach, RayInfo* hit)
{
   Container* container = getContainer();
   if (!container)
      return false;
   const Point3F start = getPosition();
   // Keeps the ray, which starts inside the vehicle, from meeting the vehicle or its riders. It is
   // enabled again before the result is looked at, so both outcomes leave collision on.
   disableCollision();
   const bool found = container->castRay(start, start - Point3F(0.0f, 0.0f, reach), TerrainObjectType, hit);
   enableCollision();
   // Any object may carry the terrain bit: only a terrain block has materials to colour by.
   return found && dynamic_cast<TerrainBlock*>(hit->object);
}

bool Vehicle::setDustColors(ParticleEmitter* emitter, const RayInfo& hit)
{
   const TerrainBlock* terrain = dynamic_cast<const TerrainBlock*>(hit.object);
   const MaterialPropertyMap* map = dynamic_cast<MaterialPropertyMap*>(Sim::findObject("MaterialPropertyMap"));
   const MaterialPropertyMap::MapEntry* entry =
      map && terrain ? map->getMapEntryFromIndex(terrain->getMaterialPropertyIndex(0)) : nullptr;
   // Without a property map, a terrain or an entry, the emitter keeps the colours it has and the
   // caller decides whether to emit.
   if (!entry)
      return false;
   ColorF colors[ParticleEmitter::KeyCount];
   colors[0] = entry->color[0];
   colors[1] = entry->color[1];
   // The remaining keys are white with zero alpha, so the dust fades out after the two material
   // colours.
   for (U32 i = 2; i < ParticleEmitter::KeyCount; i++)
      colors[i].set(1.0f, 1.0f, 1.0f, 0.0f);
   emitter->setColors(colors);
   return true;
}

U32 Vehicle::emissionMs(F32 ms)
{
   // Negative values and NaN fail the test and give 0. The cap keeps the conversion to U32 in
   // range, since a float too large for the type has no defined result.
   return ms > 0.0f ? U32(getMin(ms, 1.0e6f)) : 0;
}

void Vehicle::emitGroundDust(F32 dt)
{
   RayInfo hit;
   if (!mDustEmitter || !castToTerrain(mVehicleData->triggerDustHeight, &hit))
      return;
   // The result is ignored on purpose of flow: dust without a material entry is still emitted, in
   // the emitter's present colours.
   setDustColors(mDustEmitter, hit);
   const Point3F at = hit.point + Point3F(0.0f, 0.0f, mVehicleData->dustHeight);
   mDustEmitter->emitParticlesAlong(at, at, hit.normal, getVelocity(), emissionMs(dt * 1000.0f));
}

void Vehicle::emitDamageSmoke(F32 dt)
{
   const F32 maxDamage = mVehicleData->maxDamage;
   const F32 fraction = maxDamage > 0.0f ? mDamage / maxDamage : 0.0f;
   // Smoke starts at the lower of the two tolerances: with 0.3 and 0.7, a damage of 50 out of 100
   // already smokes.
   if (fraction < mVehicleData->damageLevelTolerance[1] && fraction < mVehicleData->damageLevelTolerance[0])
      return;
   const U32 ms = emissionMs(dt * 1000.0f);
   // numDmgEmitterAreas is compared as a float, so 1.5 covers areas 0 and 1; the fixed bound keeps
   // the offset index in range.
   for (U32 i = 0; i < VehicleData::MaxDamageAreas && F32(i) < mVehicleData->numDmgEmitterAreas; i++)
   {
      Point3F at;
      getTransform().mulP(mVehicleData->damageEmitterOffset[i], &at);
      // Chosen for each area by itself, so a half-sunk vehicle can smoke at one point and use the
      // underwater emitter at another.
      ParticleEmitter* emitter =
         isInWater(at) ? mDamageEmitterList[VehicleData::UnderwaterDamageEmitter] : mDamageEmitterList[i];
      if (emitter)
         emitter->emitParticlesAlong(at, at, Point3F(0.0f, 0.0f, 1.0f), getVelocity(), ms);
   }
}

bool Vehicle::findWaterSurface(Point3F* point)
{
   Container* container = getContainer();
   if (!container)
      return false;
   const Point3F position = getPosition();
   // The ray runs from one box height above the position down to it, so a surface is found only
   // between those two points. Deeper under water or wholly above it the result is false, and the
   // wake sound stops.
   const Point3F top = position + Point3F(0.0f, 0.0f, mObjectBox.lenZ());
   RayInfo hit;
   if (!container->castRay(top, position, WaterObjectType, &hit))
      return false;
   *point = hit.point;
   return true;
}

void Vehicle::emitWaterSplash(F32 dt)
{
   Point3F surface;
   if (!findWaterSurface(&surface))
   {
      stopSound(mWakeSound);
      return;
   }
   F32 speed = getVelocity().len();
   // Below the threshold the emission time becomes 0, but the wake sound still plays, because the
   // vehicle is still at the surface.
   if (speed < mVehicleData->splashVelEpsilon)
      speed = 0.0f;
   const U32 ms = emissionMs(mVehicleData->splashFreqMod * speed * dt);
   if (AudioProfile* wake = mVehicleData->waterSound[VehicleData::WaterWake])
   {
      // Started once and then only moved along. A handle of 0 after a failed start is tried again
      // on the next call.
      if (!mWakeSound)
         mWakeSound = alxPlayProfile(wake, &getTransform());
      if (mWakeSound)
         alxSetSourceTransform(mWakeSound, getTransform());
   }
   for (ParticleEmitter* emitter : mSplashEmitterList)
      if (emitter)
         emitter->emitParticlesAlong(surface, surface, Point3F(0.0f, 0.0f, 1.0f), getVelocity(), ms);
}

namespace
{
void findWaterAt(SceneObject* object, void* key)
{
   auto* query = static_cast<std::pair<Point3F, bool>*>(key);
   // Called for each object found, so an earlier hit must be kept when a later water block does
   // not cover the point.
   if (const WaterBlock* water = dynamic_cast<WaterBlock*>(object))
      query->second = query->second || water->isPointSubmerged(query->first);
}
} // namespace

bool Vehicle::isInWater(const Point3F& point) const
{
   Container* container = getContainer();
   if (!container)
      return false;
   std::pair<Point3F, bool> query(point, false);
   // The box has no size and only narrows the search; the exact test against the water is made in
   // findWaterAt.
   container->findObjectsInBox(Box3F(point, point), WaterObjectType, findWaterAt, &query);
   return query.second;
}
