// FlyingVehicle and FlyingVehicleData: the datablock's fields and wire form, the moves, the
// force model with its hover probe and flight ceiling, the client's jets and sounds, and the
// network data the kind adds.
#include "game/vehicles/flyingVehicle.h"

#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/consoleFunctions.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "sim/netConnection.h"
#include "game/fx/particleEmitter.h"
#include "game/missionArea.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include <cmath>
#include <cstdio>
#include <limits>

// Flies an aircraft from state that its force, effect and network code share. updateMove turns a
// move into manoeuvring thrust, a thrust direction and a ceiling factor; updateForces reads those,
// probes the ground and leaves one force and one moment on the rigid body. On clients, advanceTime
// drives nozzle animations, emitters and sounds from the same direction and jet state. The
// datablock needs preload first, because that finds the jet nodes and derives the maximum speed
// the contrails are scaled by. Each pack method and its unpack counterpart must keep the same
// field order.
IMPLEMENT_CO_DATABLOCK(FlyingVehicleData);
IMPLEMENT_CO_NETOBJECT(FlyingVehicle);

namespace
{
const F32 Gravity = -20.0f;
const U32 CollisionMask = TerrainObjectType | InteriorObjectType | WaterObjectType | StaticShapeObjectType |
                          PlayerObjectType | VehicleObjectType | VehicleBlockerObjectType | StaticTSObjectType;
// Pins the mask's value, so a change to any object type bit it uses stops the build here instead
// of quietly changing what the craft collides with and hovers over.
static_assert(CollisionMask == 0x103601C, "the flying vehicle's collision mask");

// Indexed by the JetNodes enum, so the order must match it. Both backward slots name the same
// node.
const char* const JetNodeName[FlyingVehicleData::MaxJetNodes] = {
   "JetNozzle0", "JetNozzle1", "JetNozzleX", "JetNozzleX", "JetNozzle2",
   "JetNozzle3", "contrail0",  "contrail1",  "contrail2",  "contrail3",
};
} // namespace

// ---- The datablock ----------------------------------------------------------------------------------------

FlyingVehicleData::FlyingVehicleData()
{
   // Steering is divided by this angle in updateForces, so by default a steering of pi counts as
   // full deflection.
   maxSteeringAngle = 3.1415927f;
   for (S32& node : jetNode)
      node = -1;
}

void FlyingVehicleData::registerFields()
{
   // maxSpeed and jetNode are left out of the fields because preload overwrites them.
   Parent::registerFields();
   addField("jetSound", TypeAudioProfilePtr, Offset(sound[JetSound], FlyingVehicleData));
   addField("engineSound", TypeAudioProfilePtr, Offset(sound[EngineSound], FlyingVehicleData));
   addField("maneuveringForce", TypeF32, Offset(maneuveringForce, FlyingVehicleData));
   addField("horizontalSurfaceForce", TypeF32, Offset(horizontalSurfaceForce, FlyingVehicleData));
   addField("verticalSurfaceForce", TypeF32, Offset(verticalSurfaceForce, FlyingVehicleData));
   addField("autoInputDamping", TypeF32, Offset(autoInputDamping, FlyingVehicleData));
   addField("steeringForce", TypeF32, Offset(steeringForce, FlyingVehicleData));
   addField("steeringRollForce", TypeF32, Offset(steeringRollForce, FlyingVehicleData));
   addField("rollForce", TypeF32, Offset(rollForce, FlyingVehicleData));
   addField("autoAngularForce", TypeF32, Offset(autoAngularForce, FlyingVehicleData));
   addField("rotationalDrag", TypeF32, Offset(rotationalDrag, FlyingVehicleData));
   addField("autoLinearForce", TypeF32, Offset(autoLinearForce, FlyingVehicleData));
   addField("maxAutoSpeed", TypeF32, Offset(maxAutoSpeed, FlyingVehicleData));
   addField("hoverHeight", TypeF32, Offset(hoverHeight, FlyingVehicleData));
   addField("createHoverHeight", TypeF32, Offset(createHoverHeight, FlyingVehicleData));
   addField("forwardJetEmitter", TypeParticleEmitterDataPtr, Offset(jetEmitter[ForwardJetEmitter], FlyingVehicleData));
   addField("backwardJetEmitter", TypeParticleEmitterDataPtr,
            Offset(jetEmitter[BackwardJetEmitter], FlyingVehicleData));
   addField("downJetEmitter", TypeParticleEmitterDataPtr, Offset(jetEmitter[DownwardJetEmitter], FlyingVehicleData));
   // One emitter datablock serves all four contrail nodes.
   addField("trailEmitter", TypeParticleEmitterDataPtr, Offset(jetEmitter[TrailEmitter], FlyingVehicleData));
   addField("minTrailSpeed", TypeF32, Offset(minTrailSpeed, FlyingVehicleData));
   addField("vertThrustMultiple", TypeF32, Offset(vertThrustMultiple, FlyingVehicleData));
}

F32 FlyingVehicleData::deriveMaxSpeed(F32 force, F32 drag)
{
   if (drag != 0.0f)
      return force / drag;
   if (force > 0.0f)
      return std::numeric_limits<F32>::infinity();
   if (force < 0.0f)
      return -std::numeric_limits<F32>::infinity();
   return std::numeric_limits<F32>::quiet_NaN();
}

F32 FlyingVehicleData::liftAt(F32 weight, F32 h, F32 force)
{
   // At or below the hover height the jet force acts as a spring on top of the weight: weight
   // 2000, force 3000 and h -0.1 give 2300. Above it the lift drops by a tenth of the weight per
   // unit of h, so h 1 gives 1800. Both branches give the plain weight at h 0, so the lift has no
   // jump there.
   if (h <= 0.0f)
      return weight - force * h;
   return weight - h * weight * 0.1f;
}

// Strength grows from 0 at minTrailSpeed and becomes the whole dt at maxSpeed. With minTrailSpeed
// 1, maxSpeed 100 and dt 0.032, a speed of 51 gives 0.032 * 50 / 100 = 0.016. An infinite maxSpeed
// divides the strength down to 0, so no contrail shows.
F32 FlyingVehicleData::trailStrength(F32 f, F32 dt) const
{
   if (!(f > minTrailSpeed))
      return 0.0f;
   // A maximum speed of no value (both forces 0) never has the speed below it.
   if (std::isnan(maxSpeed) || !(f < maxSpeed))
      return dt;
   return dt * (f - minTrailSpeed) / maxSpeed;
}

bool FlyingVehicleData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (!server)
      for (U32 i = 0; i < MaxSounds; i++)
         if (!sound[i] && soundId[i] != 0)
            Sim::findObject(SimObjectId(soundId[i]), sound[i]);
   // Slots that already hold a pointer are skipped, so this lookup affects just those filled from
   // received ids.
   for (U32 i = 0; i < MaxJetEmitters; i++)
      if (!jetEmitter[i] && jetEmitterId[i] != 0)
         Sim::findObject(SimObjectId(jetEmitterId[i]), jetEmitter[i]);

   const TSShape* shape = getShape();
   for (U32 i = 0; i < MaxJetNodes; i++)
      jetNode[i] = shape ? shape->findNodeByName(JetNodeName[i]) : -1;
   // Worked out on both server and client, as packData does not send it.
   maxSpeed = deriveMaxSpeed(maneuveringForce, minDrag);
   return true;
}

void FlyingVehicleData::packData(BitStream* stream)
{
   Parent::packData(stream);
   for (U32 i = 0; i < MaxSounds; i++)
      writeDataBlockRef(stream, sound[i]);
   for (U32 i = 0; i < MaxJetEmitters; i++)
      writeDataBlockRef(stream, jetEmitter[i]);
   // Raw values with no tags: the list in unpackData must name the same fields in the same order,
   // or every later value lands in the wrong field.
   for (const F32 value : {maneuveringForce, horizontalSurfaceForce, verticalSurfaceForce, autoInputDamping,
                           steeringForce, steeringRollForce, rollForce, autoAngularForce, rotationalDrag,
                           autoLinearForce, maxAutoSpeed, hoverHeight, createHoverHeight, minTrailSpeed,
                           vertThrustMultiple})
      stream->write(value);
}

void FlyingVehicleData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   for (U32 i = 0; i < MaxSounds; i++)
   {
      // The pointer is cleared because preload looks up the id only for an empty slot; a leftover
      // pointer would hide the newly received id.
      sound[i] = nullptr;
      soundId[i] = readDataBlockRef(stream);
   }
   for (U32 i = 0; i < MaxJetEmitters; i++)
   {
      jetEmitter[i] = nullptr;
      jetEmitterId[i] = readDataBlockRef(stream);
   }
   for (F32* value : {&maneuveringForce, &horizontalSurfaceForce, &verticalSurfaceForce, &autoInputDamping,
                      &steeringForce, &steeringRollForce, &rollForce, &autoAngularForce, &rotationalDrag,
                      &autoLinearForce, &maxAutoSpeed, &hoverHeight, &createHoverHeight, &minTrailSpeed,
                      &vertThrustMultiple})
      stream->read(value);
}

// ---- The object -------------------------------------------------------------------------------------------

FlyingVehicle::FlyingVehicle()
{
   mNetFlags |= Ghostable;
   mSteering.set(0.0f, 0.0f);
   mThrottle = 0.0f;
   mJetting = false;
}

FlyingVehicle::~FlyingVehicle()
{
   stopSounds();
}

void FlyingVehicle::stopSounds()
{
   for (U32* handle : {&mJetSound, &mEngineSound})
      stopSound(*handle);
}

bool FlyingVehicle::onAdd()
{
   if (!Parent::onAdd())
      return false;
   addToScene();
   if (isServerObject())
      scriptOnAdd();
   return true;
}

void FlyingVehicle::onRemove()
{
   // The script callback runs first, while the vehicle is still in the scene and its emitters and
   // sounds still exist.
   scriptOnRemove();
   removeFromScene();
   for (SimObjectPtr<ParticleEmitter>& emitter : mJetEmitter)
      releaseEmitter(emitter);
   stopSounds();
   Parent::onRemove();
}

bool FlyingVehicle::onNewDataBlock(GameBaseData* dataBlock)
{
   FlyingVehicleData* data = dynamic_cast<FlyingVehicleData*>(dataBlock);
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   // Set after the parent has accepted the datablock, so a refusal leaves the previous pointer in
   // place.
   mFlyingData = data;
   // The old loops must stop before a new engine sound starts, because its handle overwrites
   // mEngineSound and the old one could no longer be stopped.
   stopSounds();
   if (isGhost() && data->sound[FlyingVehicleData::EngineSound])
      mEngineSound = alxPlayProfile(data->sound[FlyingVehicleData::EngineSound], &getTransform());
   // The jet threads are tied to the shape instance, so they are set up again for each new
   // datablock, after the parent's part.
   mBackJet.setup(mShapeInstance, "activateBack", "maintainBack");
   mBottomJet.setup(mShapeInstance, "activateBot", "maintainBot");
   scriptOnNewDataBlock();
   return true;
}

U32 FlyingVehicle::getCollisionMask()
{
   return CollisionMask;
}

void FlyingVehicle::useCreateHeight(bool on)
{
   mCreateHeight = on;
   // Without this bit packUpdate would leave the new value out for the controlling client.
   setMaskBits(CreateHeightMask);
}

// ---- Moves and forces ---------------------------------------------------------------------------------------

void FlyingVehicle::updateMove(const Move* move)
{
   Parent::updateMove(move);
   if (mRigid.linearVelocity.len() < mFlyingData->maxAutoSpeed)
      mSteering *= mFlyingData->autoInputDamping;

   // Reset on each move, so full thrust returns as soon as the craft is back below the ceiling or
   // the mission area is gone.
   mCeilingFactor = 1.0f;
   if (MissionArea* area = MissionArea::findNamed())
   {
      const F32 ceiling = area->getFlightCeiling();
      const F32 range = area->getFlightCeilingRange();
      const F32 z = mRigid.position.z;
      if (z > ceiling)
      {
         // The divisor is the sum of the ceiling and its range; a sum of 0 leaves no thrust.
         const F32 sum = ceiling + range;
         // With ceiling 200 and range 50, a height of 250 gives 1 - 50 / 250 = 0.8. A range of 0
         // cuts the thrust completely just above the ceiling.
         mCeilingFactor = range == 0.0f || sum == 0.0f ? 0.0f : getMax(0.0f, 1.0f - (z - ceiling) / sum);
      }
   }

   mManeuver.set(move->x, move->y);
   // A move without forward or backward input counts as downward thrust, even while strafing, so
   // holding the jets then lifts the craft.
   mThrustDirection = move->y == 0.0f ? ThrustDown : move->y > 0.0f ? ThrustForward : ThrustBackward;
   // Comes after the parent's update and the ceiling test, so even a slight fade overrides the jet
   // trigger.
   if (mCeilingFactor != 1.0f)
      mJetting = false;
}

F32 FlyingVehicle::probeHeight()
{
   const F32 height = mCreateHeight ? mFlyingData->createHoverHeight : mFlyingData->hoverHeight;
   // The ray spans the hover height plus ProbeReach. With height 2 it is 12 long; a hit halfway is
   // 6 below, giving (6 - 2) / 10 = 0.4, and a hit at the start gives -0.2. No hit leaves t at 1,
   // which gives 1.
   const F32 reach = height + FlyingVehicleData::ProbeReach;
   Container* container = getContainer();
   F32 t = 1.0f;
   if (container)
   {
      const Point3F start = getPosition();
      RayInfo hit;
      // The mask includes vehicles, so the craft's own collision is switched off around the cast
      // to keep the ray from hitting it. The two calls must stay paired on every path.
      disableCollision();
      if (container->castRay(start, start - Point3F(0.0f, 0.0f, reach), CollisionMask, &hit))
         t = hit.t;
      enableCollision();
   }
   return getMin(1.0f, (t * reach - height) / FlyingVehicleData::ProbeReach);
}

void FlyingVehicle::updateForces(F32)
{
   const FlyingVehicleData& d = *mFlyingData;
   MatrixF pose;
   mRigid.getTransform(&pose);
   const Point3F xv = pose.getColumn(0);
   const Point3F yv = pose.getColumn(1);
   const Point3F zv = pose.getColumn(2);
   const Point3F& v = mRigid.linearVelocity;
   const F32 s = v.len();
   const F32 m = mRigid.mass;
   const F32 g = mGravityMod;
   mRigid.atRest = false;

   // Gravity is negative, so this term pulls down; the lift below uses the negated product and
   // cancels it for an upright craft at the hover height.
   Point3F force = -v * d.minDrag + Point3F(0.0f, 0.0f, Gravity * m * g);
   Point3F moment = -mRigid.angularMomentum * d.rotationalDrag;

   // Low speed: level the nose and damp the forward and sideways motion.
   if (s < d.maxAutoSpeed)
   {
      // Fades from 1 at standstill to 0 at maxAutoSpeed, so the help ends without a jolt: speed 4
      // of 10 gives 0.6. A maxAutoSpeed of 0 never gets here, which keeps the division valid.
      const F32 k = 1.0f - s / d.maxAutoSpeed;
      moment -= xv * (d.autoAngularForce * k) * yv.z;
      force -= yv * (d.autoLinearForce * k) * mDot(yv, v) + xv * (d.autoLinearForce * k) * mDot(xv, v);
   }

   const F32 lift = FlyingVehicleData::liftAt(-Gravity * m * g, probeHeight(), d.jetForce);
   // Lift follows the craft's own up axis, so tilting also pushes it sideways. The surface forces
   // oppose sideways and vertical slip and grow with the square of the speed.
   force += zv * lift - xv * d.horizontalSurfaceForce * mDot(xv, v) * s -
            zv * d.verticalSurfaceForce * mDot(zv, v) * s;

   if (mJetting)
   {
      const F32 jet = d.jetForce * mCeilingFactor;
      if (mThrustDirection == ThrustForward)
         force += yv * jet;
      else if (mThrustDirection == ThrustBackward)
         force -= yv * jet;
      else
         force += zv * (jet * d.vertThrustMultiple);
   }

   // Manoeuvring thrust works without the jets. Buoyancy is a fraction of gravity, so 1 cancels
   // the weight, and mDrag adds to the datablock's minDrag.
   force += yv * (mManeuver.y * d.maneuveringForce * mCeilingFactor) +
            xv * (mManeuver.x * d.maneuveringForce * mCeilingFactor) + mAppliedForce -
            Point3F(0.0f, 0.0f, mBuoyancy * Gravity * m * g) - v * mDrag;

   // Steering: the signed squares of the steering fractions; a zero maximum steers nothing.
   F32 sx = d.maxSteeringAngle != 0.0f ? mSteering.x / d.maxSteeringAngle : 0.0f;
   F32 sy = d.maxSteeringAngle != 0.0f ? mSteering.y / d.maxSteeringAngle : 0.0f;
   // Multiplying by the magnitude keeps the sign: 0.5 becomes 0.25 and -0.5 becomes -0.25, which
   // softens small inputs.
   sx *= mFabs(sx);
   sy *= mFabs(sy);
   // Horizontal steering feeds both yaw and roll, so the craft banks as it turns. The last term
   // rolls it according to the tilt of its side axis and its sideways slip.
   moment += -xv * sy * d.steeringForce - zv * sx * d.steeringForce + yv * sx * d.steeringRollForce +
             yv * (d.autoAngularForce * xv.z - d.rollForce * mDot(xv, v));

   // Assigned, not added: whatever stood in these two fields before is replaced, so an outside
   // push has to come in through mAppliedForce.
   mRigid.force = force;
   mRigid.angularForce = moment;
}

// ---- Client ------------------------------------------------------------------------------------------------

void FlyingVehicle::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   // updateJets reads the datablock without a check of its own, so this return has to stay ahead
   // of it.
   if (!mFlyingData)
      return;
   if (mEngineSound)
   {
      alxSetSourceTransform(mEngineSound, getTransform());
      alxSourcef(mEngineSound, Audio::GainLinear, 1.0f);
   }
   updateJets(seconds);
}

void FlyingVehicle::updateJets(F32 dt)
{
   // The back nozzles animate on forward thrust alone, while the bottom ones also need the jets
   // on, because ThrustDown is also the direction of an idle move.
   mBackJet.advance(mShapeInstance, mThrustDirection == ThrustForward, dt);
   mBottomJet.advance(mShapeInstance, mJetting && mThrustDirection == ThrustDown, dt);

   const FlyingVehicleData& d = *mFlyingData;
   updateJetPairs(mJetEmitter, d.jetEmitter, d.jetNode, mThrustDirection, dt);
   // The absolute value lets backward flight leave contrails too.
   const F32 forward = mFabs(mDot(mRigid.linearVelocity, getTransform().getColumn(1)));
   const F32 strength = d.trailStrength(forward, dt);
   for (S32 slot = FlyingVehicleData::TrailNode0; slot <= FlyingVehicleData::TrailNode3; slot++)
      updateJetEmitter(mJetEmitter[slot], d.jetEmitter[FlyingVehicleData::TrailEmitter], strength != 0.0f,
                       d.jetNode[slot], strength);

   updateLoopSound(mJetSound, d.sound[FlyingVehicleData::JetSound], mJetting);
}

// ---- Network ---------------------------------------------------------------------------------------------------

U32 FlyingVehicle::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   // A set flag tells the reader that nothing follows. The controlling client gets it unless this
   // is an initial update or the create-height switch changed.
   if (stream->writeFlag(connection && getControllingClient() == connection &&
                         !(mask & (InitialUpdateMask | CreateHeightMask))))
      return retMask;
   stream->writeFlag(mCreateHeight);
   stream->writeInt(U32(mThrustDirection), ThrustDirectionBits);
   return retMask;
}

void FlyingVehicle::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (NetConnection::hasLastError())
      return;
   if (stream->readFlag())
      return;
   mCreateHeight = stream->readFlag();
   const U32 direction = stream->readInt(ThrustDirectionBits);
   // Three bits can carry 0 to 7 but the enum has three directions, so a received 3 or more is
   // reported as a bad packet and the old direction stays.
   if (direction >= NumThrustDirections)
   {
      NetConnection::setLastError("Invalid packet FlyingVehicle::unpackUpdate()");
      return;
   }
   mThrustDirection = S32(direction);
}

void FlyingVehicle::readPacketData(GameConnection* connection, BitStream* stream)
{
   // The parent must read first, since the lines below copy the rigid body's state that it takes
   // from the stream.
   Parent::readPacketData(connection, stream);
   // The controlled vehicle is drawn at the received state at once.
   setPosition(mRigid.position, mRigid.orientation);
   mDelta.pos = mRigid.position;
   mDelta.rot[1] = mRigid.orientation;
}

ConsoleMethod(FlyingVehicle, useCreateHeight, void, 3, 3)
{
   // argv[0] and argv[1] hold the method name and the object, so the switch is argv[2].
   object->useCreateHeight(Platform::atob(argv[2]));
}
