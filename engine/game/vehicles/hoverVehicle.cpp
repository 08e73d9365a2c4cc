// HoverVehicle and HoverVehicleData: the datablock's fields, wire form and clamps, the moves,
// the stabilisers and the force model, and the client's sounds, back jet, emitters and dust.
#include "game/vehicles/hoverVehicle.h"

#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/consoleFunctions.h"
#include "core/bitStream.h"
#include "game/ghostPoint.h"
#include "game/gameConnection.h"
#include "sim/netConnection.h"
#include "game/fx/particleEmitter.h"
#include "math/mMathFn.h"
#include "math/mathTypes.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "ts/tsShape.h"
#include <cmath>
#include <cstdio>

// Builds the hovercraft's forces on top of the base vehicle's tick and turns its state into client
// sounds, jets and dust. On a tick the base class calls updateMove, which splits the input into
// thrust shares, then calls updateForces for each sub-step; that casts the stabiliser rays and
// leaves one total force and moment on the rigid body for the base to integrate. The datablock
// must have passed preload first, since the stabiliser length depends on the speed derived there.
// Results such as mFloating, mThrustLevel and mThrustDirection are left in members, and
// advanceTime reads them to drive the effects. Of these only the thrust direction is added to the
// network update here.
IMPLEMENT_CO_DATABLOCK(HoverVehicleData);
IMPLEMENT_CO_NETOBJECT(HoverVehicle);

namespace
{
const F32 Gravity = -20.0f;
const U32 CollisionMask = TerrainObjectType | InteriorObjectType | StaticShapeObjectType | PlayerObjectType |
                          VehicleObjectType | VehicleBlockerObjectType | StaticTSObjectType;
static_assert(CollisionMask == 0x103600C, "the hover vehicle's collision mask");
// Players and vehicles are in CollisionMask but not here, so the hull collides with them while the
// stabiliser rays pass through them and give no lift.
const U32 StabilizerMask = TerrainObjectType | InteriorObjectType | WaterObjectType;
const F32 MinDragForce = 0.01f;
/// The damping velocity along a stabiliser is capped at this in the direction of extension.
const F32 MaxDampingSpeed = 0.7f;
/// Ground normals closer than this count as one.
const F32 SameNormal = 0.999f;
/// An alignment this close to its target is skipped.
const F32 AlignedDistanceSq = 0.00001f;
const F32 DustTrailSpeed = 2.0f;

// Indexed by JetNodes, so the order must match that enum. The two backward slots share one name
// and therefore resolve to the same node.
const char* const JetNodeName[HoverVehicleData::MaxJetNodes] = {
   "JetNozzle0", "JetNozzle1", "JetNozzleX", "JetNozzleX", "JetNozzle2", "JetNozzle3",
};

/// The value kept within [0, 1] with the warning when it was outside (NaN counts as outside,
/// and becomes 0).
void clampUnit(F32& value, const char* warning)
{
   // Written as a positive range test so that NaN, which fails both comparisons, falls through to
   // the warning. A value of 1.5 becomes 1, while -0.2 and NaN become 0.
   if (value >= 0.0f && value <= 1.0f)
      return;
   Con::warnf("%s", warning);
   value = value > 1.0f ? 1.0f : 0.0f;
}

} // namespace

// ---- The datablock ----------------------------------------------------------------------------------------

HoverVehicleData::HoverVehicleData()
{
   // -1 means no node, the same value preload stores when there is no shape.
   for (S32& node : jetNode)
      node = -1;
}

void HoverVehicleData::registerFields()
{
   Parent::registerFields();
   addField("dragForce", TypeF32, Offset(dragForce, HoverVehicleData));
   addField("vertFactor", TypeF32, Offset(vertFactor, HoverVehicleData));
   addField("floatingThrustFactor", TypeF32, Offset(floatingThrustFactor, HoverVehicleData));
   addField("mainThrustForce", TypeF32, Offset(mainThrustForce, HoverVehicleData));
   addField("reverseThrustForce", TypeF32, Offset(reverseThrustForce, HoverVehicleData));
   addField("strafeThrustForce", TypeF32, Offset(strafeThrustForce, HoverVehicleData));
   addField("turboFactor", TypeF32, Offset(turboFactor, HoverVehicleData));
   addField("stabLenMin", TypeF32, Offset(stabLenMin, HoverVehicleData));
   addField("stabLenMax", TypeF32, Offset(stabLenMax, HoverVehicleData));
   addField("stabSpringConstant", TypeF32, Offset(stabSpringConstant, HoverVehicleData));
   addField("stabDampingConstant", TypeF32, Offset(stabDampingConstant, HoverVehicleData));
   addField("gyroDrag", TypeF32, Offset(gyroDrag, HoverVehicleData));
   addField("normalForce", TypeF32, Offset(normalForce, HoverVehicleData));
   addField("restorativeForce", TypeF32, Offset(restorativeForce, HoverVehicleData));
   addField("steeringForce", TypeF32, Offset(steeringForce, HoverVehicleData));
   addField("rollForce", TypeF32, Offset(rollForce, HoverVehicleData));
   addField("pitchForce", TypeF32, Offset(pitchForce, HoverVehicleData));
   addField("jetSound", TypeAudioProfilePtr, Offset(sound[JetSound], HoverVehicleData));
   addField("engineSound", TypeAudioProfilePtr, Offset(sound[EngineSound], HoverVehicleData));
   addField("floatSound", TypeAudioProfilePtr, Offset(sound[FloatSound], HoverVehicleData));
   addField("dustTrailEmitter", TypeParticleEmitterDataPtr, Offset(dustTrailEmitter, HoverVehicleData));
   addField("dustTrailOffset", TypePoint3F, Offset(dustTrailOffset, HoverVehicleData));
   addField("triggerTrailHeight", TypeF32, Offset(triggerTrailHeight, HoverVehicleData));
   addField("dustTrailFreqMod", TypeF32, Offset(dustTrailFreqMod, HoverVehicleData));
   addField("floatingGravMag", TypeF32, Offset(floatingGravMag, HoverVehicleData));
   addField("brakingForce", TypeF32, Offset(brakingForce, HoverVehicleData));
   addField("brakingActivationSpeed", TypeF32, Offset(brakingActivationSpeed, HoverVehicleData));
   addField("forwardJetEmitter", TypeParticleEmitterDataPtr, Offset(jetEmitter[ForwardJetEmitter], HoverVehicleData));
}

bool HoverVehicleData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;

   // The negated comparison also catches NaN. It has to come before maxThrustSpeed is derived,
   // because dragForce is the divisor there.
   if (!(dragForce > MinDragForce))
   {
      Con::warnf("HoverVehicleData::preload: dragForce must be at least 0.01");
      dragForce = MinDragForce;
   }
   clampUnit(vertFactor, "HoverVehicleData::preload: vert factor must be [0, 1]");
   clampUnit(floatingThrustFactor, "HoverVehicleData::preload: floatingThrustFactor must be [0, 1]");

   // The speed at which plain drag balances full forward and strafe thrust: forces of 20 and 10
   // with a drag of 5 give 6. Reverse thrust and the turbo factor are left out. stabilizerLength
   // uses it as the speed of full stretch.
   maxThrustSpeed = (mainThrustForce + strafeThrustForce) / dragForce;
   // Overrides whatever the parent set; Vehicle::onNewDataBlock hands this value to the rigid
   // body.
   massCenter.set(0.0f, 0.0f, 0.0f);
   if (!server)
   {
      // Only a client holds ids from unpackData. An id of 0 stands for no reference, and a pointer
      // that is already set is kept.
      for (U32 i = 0; i < MaxSounds; i++)
         if (!sound[i] && soundId[i] != 0)
            Sim::findObject(SimObjectId(soundId[i]), sound[i]);
      for (U32 i = 0; i < MaxJetEmitters; i++)
         if (!jetEmitter[i] && jetEmitterId[i] != 0)
            Sim::findObject(SimObjectId(jetEmitterId[i]), jetEmitter[i]);
   }
   resolveEmitter(dustTrailEmitter, dustTrailEmitterId, "HoverVehicleData", "dustTrailEmitter");
   const TSShape* shape = getShape();
   // Looked up on server and client alike; without a shape the slots go back to -1.
   for (U32 i = 0; i < MaxJetNodes; i++)
      jetNode[i] = shape ? shape->findNodeByName(JetNodeName[i]) : -1;
   return true;
}

void HoverVehicleData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // The order of this list is the wire format. unpackData reads the same members in the same
   // order, so a field added or moved here must be added or moved there too, or everything after
   // it is misread.
   for (const F32 value : {dragForce, vertFactor, floatingThrustFactor, mainThrustForce, reverseThrustForce,
                           strafeThrustForce, turboFactor, stabLenMin, stabLenMax, stabSpringConstant,
                           stabDampingConstant, gyroDrag, normalForce, restorativeForce, steeringForce, rollForce,
                           pitchForce})
      stream->write(value);
   writePoint(stream, dustTrailOffset);
   stream->write(triggerTrailHeight);
   stream->write(dustTrailFreqMod);
   for (const AudioProfile* profile : sound)
      writeDataBlockRef(stream, profile);
   for (const ParticleEmitterData* emitter : jetEmitter)
      writeDataBlockRef(stream, emitter);
   writeDataBlockRef(stream, dustTrailEmitter);
   stream->write(floatingGravMag);
   stream->write(brakingForce);
   stream->write(brakingActivationSpeed);
}

void HoverVehicleData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   for (F32* value : {&dragForce, &vertFactor, &floatingThrustFactor, &mainThrustForce, &reverseThrustForce,
                      &strafeThrustForce, &turboFactor, &stabLenMin, &stabLenMax, &stabSpringConstant,
                      &stabDampingConstant, &gyroDrag, &normalForce, &restorativeForce, &steeringForce, &rollForce,
                      &pitchForce})
      stream->read(value);
   dustTrailOffset = readPoint(stream);
   stream->read(&triggerTrailHeight);
   stream->read(&dustTrailFreqMod);
   // References arrive as ids only. The pointers are cleared so that preload, which skips pointers
   // already set, looks up the new ids instead of keeping old objects.
   for (U32 i = 0; i < MaxSounds; i++)
   {
      sound[i] = nullptr;
      soundId[i] = readDataBlockRef(stream);
   }
   for (U32 i = 0; i < MaxJetEmitters; i++)
   {
      jetEmitter[i] = nullptr;
      jetEmitterId[i] = readDataBlockRef(stream);
   }
   dustTrailEmitter = nullptr;
   dustTrailEmitterId = readDataBlockRef(stream);
   stream->read(&floatingGravMag);
   stream->read(&brakingForce);
   stream->read(&brakingActivationSpeed);
}

// ---- The object -------------------------------------------------------------------------------------------

HoverVehicle::HoverVehicle()
{
   mNetFlags |= Ghostable;
}

HoverVehicle::~HoverVehicle()
{
   // onRemove has normally done this already. stopSound zeroes each handle, so a second call does
   // nothing.
   stopSounds();
}

void HoverVehicle::stopSounds()
{
   for (U32* handle : {&mJetSound, &mEngineSound, &mFloatSound})
      stopSound(*handle);
}

bool HoverVehicle::onAdd()
{
   if (!Parent::onAdd())
      return false;
   addToScene();
   // The dust trail and jet animation are made on ghosts only. mDustTrailEmitter stays null when
   // the datablock names no emitter, and updateDustTrail checks for that.
   if (isGhost())
   {
      mDustTrailEmitter = createEmitter(mHoverData->dustTrailEmitter, "dust");
      mBackJet.setup(mShapeInstance, "activateBack", "maintainBack");
   }
   if (isServerObject())
      scriptOnAdd();
   return true;
}

void HoverVehicle::onRemove()
{
   // Scripts are told first, while the vehicle is still in the scene and its sounds and emitters
   // still exist.
   scriptOnRemove();
   removeFromScene();
   stopSounds();
   // The dust trail is let go with the vehicle, to die out on its own.
   releaseEmitter(mDustTrailEmitter);
   for (SimObjectPtr<ParticleEmitter>& emitter : mJetEmitter)
      releaseEmitter(emitter);
   Parent::onRemove();
}

bool HoverVehicle::onNewDataBlock(GameBaseData* dataBlock)
{
   HoverVehicleData* data = dynamic_cast<HoverVehicleData*>(dataBlock);
   // A datablock of another type is refused before the parent changes anything, so mHoverData and
   // the parent's pointer keep referring to the same object.
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   mHoverData = data;
   // A new datablock brings a new shape instance: the old threads went with the old one.
   mBackJet = JetThreads();
   // Before the object has been added this is left to onAdd, so the threads are set up once on
   // either path.
   if (isGhost() && isProperlyAdded())
      mBackJet.setup(mShapeInstance, "activateBack", "maintainBack");
   scriptOnNewDataBlock();
   return true;
}

U32 HoverVehicle::getCollisionMask()
{
   return CollisionMask;
}

// ---- Moves and forces ---------------------------------------------------------------------------------------

void HoverVehicle::updateMove(const Move* move)
{
   Parent::updateMove(move);
   // Must follow the parent's updateMove, which sets mThrottle. One signed axis becomes two shares
   // of which at most one is above zero: a throttle of -0.5 gives 0 forward and 0.5 backward.
   mForwardThrust = getMax(0.0f, mThrottle);
   mBackwardThrust = getMax(0.0f, -mThrottle);
   mLeftThrust = getMax(0.0f, -move->x);
   mRightThrust = getMax(0.0f, move->x);
   // A y of exactly zero counts as downward thrust, so ThrustDown is also the idle direction.
   mThrustDirection = move->y == 0.0f ? ThrustDown : move->y > 0.0f ? ThrustForward : ThrustBackward;
}

HoverVehicle::Stabilizer HoverVehicle::stabilizerAt(F32 t, const Point3F& normal, F32 length)
{
   Stabilizer s;
   s.contact = true;
   s.normal = normal;
   // The ray is twice the stabiliser's length, so t = 0.5 is the point where the spring just
   // touches. With length 1, t = 0.25 gives compression 0.5 and weight 1; t = 0.75 gives
   // compression 0 and weight 0.5. In that second half the ground still turns the vehicle but does
   // not push it up.
   s.compression = t <= 0.5f ? (1.0f - 2.0f * t) * length : 0.0f;
   s.weight = t < 0.5f ? 1.0f : 2.0f - 2.0f * t;
   return s;
}

F32 HoverVehicle::stabilizerLength() const
{
   const HoverVehicleData& d = *mHoverData;
   // Without thrust there is no thrust speed to stretch towards: the length stays at rest.
   if (!(d.maxThrustSpeed > 0.0f))
      return d.stabLenMin;
   const F32 s = mRigid.linearVelocity.len();
   // Grows linearly with speed and stops at stabLenMax. With lengths 0.5 and 2, half of
   // maxThrustSpeed gives 0.5 + 1.5 * 0.5 = 1.25.
   return d.stabLenMin + (d.stabLenMax - d.stabLenMin) * getMin(s, d.maxThrustSpeed) / d.maxThrustSpeed;
}

Point3F HoverVehicle::brakingForce(const Point3F& v) const
{
   const F32 s = v.len();
   // The zero test guards the division below. The comparison is strict, so an activation speed of
   // 0 turns self-braking off.
   if (mThrottle != 0.0f || mLeftThrust != 0.0f || mRightThrust != 0.0f || s == 0.0f ||
       !(s < mHoverData->brakingActivationSpeed))
      return Point3F(0.0f, 0.0f, 0.0f);
   // The result points along v with a fixed size whatever the speed; updateForces subtracts it.
   return v / s * mHoverData->brakingForce;
}

void HoverVehicle::updateForces(F32)
{
   const HoverVehicleData& d = *mHoverData;
   MatrixF pose;
   // Taken from the rigid body, not the scene transform, because processTick moves the scene
   // object only after all sub-steps are done.
   mRigid.getTransform(&pose);
   const Point3F xv = pose.getColumn(0);
   const Point3F yv = pose.getColumn(1);
   const Point3F zv = pose.getColumn(2);
   const Point3F& v = mRigid.linearVelocity;
   const F32 m = mRigid.mass;
   // Gravity is negative, so weight is a downward force when added and lifts when subtracted, as
   // the buoyancy term below does.
   const F32 weight = Gravity * m * mGravityMod;
   // Wakes the body on every sub-step. stepPhysics tests this flag right after this call, so a
   // hover vehicle goes on looking for contacts and its rest count can only hold it for the
   // remainder of one sub-step.
   mRigid.atRest = false;

   // A sum of magnitudes before the turbo factor, kept for the engine gain in advanceTime.
   // Opposite directions add up here, while in the thrust vector they cancel.
   mThrustLevel = d.reverseThrustForce * mBackwardThrust + d.mainThrustForce * mForwardThrust +
                  d.strafeThrustForce * (mLeftThrust + mRightThrust);
   Point3F thrust;
   // Body space has x to the right and y forward. mulV turns the vector without the pose's
   // translation, so thrust follows the vehicle's tilt.
   pose.mulV(Point3F(d.strafeThrustForce * (mRightThrust - mLeftThrust),
                     d.mainThrustForce * mForwardThrust - d.reverseThrustForce * mBackwardThrust, 0.0f),
             &thrust);
   if (mJetting)
      thrust *= d.turboFactor;

   const F32 length = stabilizerLength();
   Point3F stab;
   pose.mulV(Point3F(0.0f, 0.0f, -length), &stab);

   // The stabilisers stand at the front and the back of the box, centred in x and z.
   const Point3F centre = mObjectBox.getCenter();
   const Point3F local[NumStabilizers] = {Point3F(centre.x, mObjectBox.max.y, centre.z),
                                          Point3F(centre.x, mObjectBox.min.y, centre.z)};
   // Assumed until a stabiliser turns out to be compressed in the force loop below.
   mFloating = true;
   bool anyHit = false;
   Container* container = getContainer();
   for (U32 i = 0; i < NumStabilizers; i++)
   {
      Point3F point;
      pose.mulP(local[i], &point);
      // Starts from no contact, so a miss does not leave the previous sub-step's normal and weight
      // in place.
      mStabilizer[i] = Stabilizer();
      RayInfo hit;
      if (container && container->castRay(point, point + stab * 2.0f, StabilizerMask, &hit))
      {
         mStabilizer[i] = stabilizerAt(hit.t, hit.normal, length);
         anyHit = true;
      }
      // Overrides the ray's compression but leaves contact and weight as the ray set them. A
      // submerged stabiliser with no hit therefore pushes up without taking part in the alignment.
      if (isInWater(point))
         mStabilizer[i].compression = length;
   }

   Point3F force(0.0f, 0.0f, 0.0f);
   Point3F up = -stab;
   up.normalize();
   for (const Stabilizer& s : mStabilizer)
      if (s.compression != 0.0f)
      {
         mFloating = false;
         // Spring push less damping. With constants 30 and 10 and a compression of 0.5, rising at
         // 2 gives 15 - 0.7 * 10 = 8, while sinking at 2 gives 15 + 20 = 35: only the upward speed
         // is capped, so falls are damped in full.
         force += up * (d.stabSpringConstant * s.compression) -
                  up * (getMin(mDot(up, v), MaxDampingSpeed) * d.stabDampingConstant);
      }
   // Depends on a ray hit, not on mFloating. Two hits at t = 0.75 leave the vehicle floating, with
   // reduced thrust and drag, yet under full gravity.
   force += Point3F(0.0f, 0.0f, anyHit ? weight : d.floatingGravMag * weight);
   force -= brakingForce(v);

   // Align the up axis with the ground below, or with world up when nothing is below.
   Point3F moment = -mRigid.angularMomentum * d.gyroDrag;
   const auto align = [&](const Point3F& target, F32 strength) {
      // The cross product is the axis that turns zv towards the target and shrinks with the angle,
      // so the moment fades as the two line up.
      if ((zv - target).lenSquared() > AlignedDistanceSq)
         moment += mCross(zv, target) * strength;
   };
   const Stabilizer& s0 = mStabilizer[0];
   const Stabilizer& s1 = mStabilizer[1];
   if (!s0.contact && !s1.contact)
      align(Point3F(0.0f, 0.0f, 1.0f), d.restorativeForce);
   else if (s0.contact != s1.contact)
   {
      // With a single contact its weight scales the moment, which fades to zero as the hit nears
      // the end of the ray.
      const Stabilizer& s = s0.contact ? s0 : s1;
      align(s.normal, s.weight * d.normalForce);
   }
   else if (mDot(s0.normal, s1.normal) > SameNormal)
      align(s0.normal, s0.weight * d.normalForce);
   else if (s0.weight + s1.weight != 0.0f)
   {
      // Between the two normals by their weights; two zero weights are no contact at all.
      Point3F axis = mCross(s0.normal, s1.normal);
      axis.normalize();
      // The clamp keeps rounding from pushing the dot product outside the domain of the arc
      // cosine. The angle is shared by weight: normals 30 degrees apart with weights 1 and 0.5
      // give 30 * 1 / 1.5 = 20 degrees.
      const F32 angle = mAcos(mClampF(mDot(s0.normal, s1.normal), -1.0f, 1.0f)) * s0.weight / (s0.weight + s1.weight);
      MatrixF turn;
      QuatF(AngAxisF(axis, angle)).setMatrix(&turn);
      Point3F n;
      turn.mulV(s1.normal, &n);
      align(n, (s0.weight + s1.weight) * 0.5f * d.normalForce);
   }

   // Steering, roll and pitch.
   const auto unit = [](Point3F p) {
      p.normalize();
      return p;
   };
   // For a pose with perpendicular axes these three products lie along the up, forward and right
   // axes. Normalising them leaves the strength to the datablock alone. mSteering.x drives both
   // the turn and the roll that goes with it.
   moment -= unit(mCross(xv, yv)) * (d.steeringForce * mSteering.x);
   moment -= unit(mCross(xv, zv)) * (d.rollForce * mSteering.x);
   moment -= unit(mCross(yv, zv)) * (d.pitchForce * mSteering.y);

   // Floating cuts horizontal drag to a quarter: at a drag of 5 and a speed of 8 the force falls
   // from 40 to 10. Vertical drag is scaled by vertFactor in both states.
   const F32 k = mFloating ? 0.25f : 1.0f;
   force -= Point3F(k * v.x, k * v.y, d.vertFactor * v.z) * d.dragForce;
   force += mFloating ? thrust * d.floatingThrustFactor : thrust;
   force += mAppliedForce + Point3F(0.0f, 0.0f, -mBuoyancy * weight) - v * mDrag;
   moment -= mRigid.angularMomentum * mDrag;

   // Assigned, not added, so these totals replace anything gathered on the body since stepPhysics
   // cleared it.
   mRigid.force = force;
   mRigid.angularForce = moment;
}

// ---- Client ------------------------------------------------------------------------------------------------

void HoverVehicle::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   if (!mHoverData)
      return;
   const HoverVehicleData& d = *mHoverData;
   updateLoopSound(mJetSound, d.sound[HoverVehicleData::JetSound], mJetting);
   updateLoopSound(mEngineSound, d.sound[HoverVehicleData::EngineSound], true);
   if (mEngineSound)
   {
      // Without thrust forces there is no ratio: the engine idles at its lowest gain.
      const F32 m = d.mainThrustForce + d.strafeThrustForce;
      // Reverse thrust counts in mThrustLevel but not in m, hence the cap. With forces 20 and 10
      // and a level of 15 the share is 0.5 and the gain 0.625; the gain stays within 0.25 to 1 for
      // levels from zero up.
      const F32 share = m > 0.0f ? getMin(mThrustLevel, m) / m : 0.0f;
      alxSourcef(mEngineSound, Audio::GainLinear, 0.25f + 0.75f * share);
   }
   updateLoopSound(mFloatSound, d.sound[HoverVehicleData::FloatSound], mFloating);

   mBackJet.advance(mShapeInstance, mThrustDirection == ThrustForward, seconds);
   updateJetPairs(mJetEmitter, d.jetEmitter, d.jetNode, mThrustDirection, seconds);
   updateDustTrail(seconds);
}

void HoverVehicle::updateDustTrail(F32 dt)
{
   RayInfo hit;
   if (!mDustTrailEmitter || !castToTerrain(mHoverData->triggerTrailHeight, &hit))
      return;
   const Point3F v = getVelocity();
   const F32 speed = v.len();
   // Being above DustTrailSpeed also makes the division by speed below valid. Without a material
   // colour there is no trail at all, unlike the ground dust of the base class, which is emitted
   // anyway.
   if (!(speed > DustTrailSpeed) || !setDustColors(mDustTrailEmitter, hit))
      return;
   const Point3F at = hit.point + mHoverData->dustTrailOffset;
   // Faster travel gives more emission time per frame: a speed of 30, a modifier of 15 and 0.032 s
   // give 64 ms.
   mDustTrailEmitter->emitParticlesAlong(at, at, v / speed, v,
                                         emissionMs(speed / mHoverData->dustTrailFreqMod * dt * 1000.0f));
}

// ---- Network ---------------------------------------------------------------------------------------------------

U32 HoverVehicle::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   // Sent with every update whatever the mask, so unpackUpdate must read it every time.
   stream->writeInt(U32(mThrustDirection), ThrustDirectionBits);
   return retMask;
}

void HoverVehicle::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (NetConnection::hasLastError())
      return;
   const U32 direction = stream->readInt(ThrustDirectionBits);
   // Three bits can carry 0 to 7 but only 0 to 2 are directions. Anything else fails the packet
   // before it can reach mThrustDirection, which the jet code uses to pick emitters.
   if (direction >= NumThrustDirections)
   {
      NetConnection::setLastError("Invalid packet HoverVehicle::unpackUpdate()");
      return;
   }
   mThrustDirection = S32(direction);
}
