// The magic missile: how it is made, launched from a constraint or its launcher, flown tick by
// tick, trailed, heard, interpolated, and (made by script) ghosted.
#include "zph/zphMagicMissile.h"

#include "audio/audio.h"
#include "collision/rayInfo.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "game/fx/particleEmitter.h"
#include "game/fx/splash.h"
#include "game/projectile.h"
#include "game/ghostPoint.h"
#include "game/processList.h"
#include "game/shapeBase.h"
#include "math/mMathFn.h"
#include "math/mQuat.h"
#include "math/mathTypes.h"
#include "math/mathUtils.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "zph/ce/zphAnimCurve.h"
#include "zph/zphChoreographer.h"
#include "zph/zphConstraintMgr.h"
#include <cmath>
#include <cstdio>

IMPLEMENT_CO_NETOBJECT(zphMagicMissile);

namespace
{
const char* const InvalidUpdate = "Invalid packet zphMagicMissile::unpackUpdate()";
// Seconds in one tick: a velocity of 50 moves the missile 1.6 units per tick.
constexpr F32 TickSec = 0.032f;
constexpr F32 Gravity = 9.81f;
// The terrain ray runs from this far above the missile to this far below it, so it finds the
// ground even when the missile has sunk under it.
constexpr F32 TerrainRayReach = 10000.0f;
constexpr F32 LeastTerrainHeight = 0.05f;
constexpr U32 RampTicks = 16; ///< homing grows to its full precision over these ticks

/// The vector at unit length, or zero where it has none (a zero velocity, an aim point reached).
Point3F safeNormalized(const Point3F& v)
{
   // The comparison is false for a length that is not a number, and the second test catches an
   // infinite one, so neither spreads into the velocity.
   const F32 length = v.len();
   return length > 0.000001f && std::isfinite(length) ? v / length : Point3F(0.0f, 0.0f, 0.0f);
}

// Deletes the object it is posted to, so the missile need not be destroyed in the middle of its
// own tick.
class MissileDeleteEvent : public SimEvent
{
public:
   void process(SimObject* object) override { object->deleteObject(); }
};
} // namespace

// The missile made by script: it lives on the server and reaches clients as a ghost through
// packUpdate.
zphMagicMissile::zphMagicMissile()
{
   mNetFlags |= Ghostable | ScopeAlways;
   mTypeMask |= ProjectileObjectType;
}

// The missile made for one side alone. It does not set Ghostable, and the mClientOnly mark lets a
// client's missile end its own flight in processTick.
zphMagicMissile::zphMagicMissile(bool onServer, bool onClient) : mClientOnly(onClient), mServerOnly(onServer)
{
   mTypeMask |= ProjectileObjectType;
   // A client's missile behaves as a client object without a connection.
   if (onClient)
      mNetFlags |= IsGhost;
}

// A per-spell copy of the datablock belongs to the spell that made it.
zphMagicMissile::~zphMagicMissile()
{
   // Made in onAdd on clients; elsewhere the pointer is null and the delete does nothing.
   delete mShapeInstance;
}

void zphMagicMissile::registerFields()
{
   Parent::registerFields();
   addGroup("Physics");
   // Script writes straight into the flight state through these two fields, which is why onAdd
   // checks both for finite values.
   addField("initialPosition", TypePoint3F, Offset(mCurrPosition, zphMagicMissile));
   addField("initialVelocity", TypePoint3F, Offset(mCurrVelocity, zphMagicMissile));
   endGroup("Physics");
}

bool zphMagicMissile::onNewDataBlock(GameBaseData* dataBlock)
{
   zphMagicMissileData* data = dynamic_cast<zphMagicMissileData*>(dataBlock);
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   mMissileData = data;
   // Speed and vector are copied into the object so that the script methods can change them for
   // this missile without touching the datablock. Setting a datablock later overwrites such
   // changes.
   mStartingSpeed = data->muzzleVelocity;
   mStartingVector = data->startingVelocityVector;
   mCollisionMask = U32(data->collisionMask);
   return true;
}

void zphMagicMissile::setChoreographer(zphChoreographer* choreographer)
{
   mChoreographer = choreographer;
}

// onAdd uses both values to clone the emitter datablocks, so this has to be called before the
// missile is registered.
void zphMagicMissile::setSubstitutionOwner(SimObject* owner, U8 index)
{
   mSubstitutionOwner = owner;
   mSubstitutionIndex = index;
}

ParticleEmitter* zphMagicMissile::getEmitter(bool water) const
{
   return water ? mWaterEmitter.getObject() : mEmitter.getObject();
}

bool zphMagicMissile::onAdd()
{
   if (!Parent::onAdd() || !mMissileData)
      return false;
   if (!isFinitePoint(mCurrPosition))
      mCurrPosition.set(0.0f, 0.0f, 0.0f);
   if (!isFinitePoint(mCurrVelocity))
      mCurrVelocity.set(0.0f, 0.0f, 0.0f);
   // Shape, emitters and light serve display alone, so a server object does without them.
   if (isClientObject())
   {
      if (mMissileData->getShape())
         mShapeInstance = new TSShapeInstance(mMissileData->missileShape, true);
      for (bool water : {false, true})
      {
         ParticleEmitterData* data = water ? mMissileData->particleWaterEmitter : mMissileData->particleEmitter;
         if (!data)
            continue;
         ParticleEmitter* emitter = new ParticleEmitter;
         // The clone resolves the substitutions of this particular spell, so two casts can trail
         // differently from one datablock.
         emitter->setDataBlock(data->cloneWithSubstitutions(mSubstitutionOwner, mSubstitutionIndex));
         // A trail that cannot be registered is dropped with a warning, and the missile flies on
         // without it.
         if (!emitter->registerObject())
         {
            Con::warnf("Could not register particle emitter for particle of class: %s", data->getClassName());
            delete emitter;
            continue;
         }
         (water ? mWaterEmitter : mEmitter) = emitter;
      }
      if (mMissileData->hasLight)
         Sim::getLightSet()->addObject(this);
   }
   // Worked out once, so steer can skip the acceleration when either its size or its duration is
   // zero.
   mAccelerating = mMissileData->acceleration != 0.0f && mMissileData->accelLifetime != 0;
   // Without a shape the box is a single point at the missile's position.
   mObjectBox = mMissileData->getShape() ? mMissileData->getShape()->bounds : Box3F(0, 0, 0, 0, 0, 0);
   resetWorldBox();
   addToScene();
   return true;
}

void zphMagicMissile::onRemove()
{
   releaseProjectileTrail(mEmitter, mWaterEmitter, mSoundHandle);
   removeFromScene();
   Parent::onRemove();
}

void zphMagicMissile::placeAt(const Point3F& position)
{
   setTranslation(position);
}

// ---- The launch ---------------------------------------------------------------------------------------

void zphMagicMissile::launch(SceneObject* target, SceneObject* launcher)
{
   // With reverse targeting the missile starts at the target and flies to the caster. After the
   // swap mLauncher is where it starts and mTarget where it goes, so the rest of the code needs no
   // special case.
   if (mMissileData && mMissileData->reverseTargeting)
      std::swap(target, launcher);
   mTarget = target;
   mLauncher = launcher;
   // The swap has moved the caster into target, hence the choice. Ticking after the caster lets
   // the missile see the caster's position of the same tick.
   if (GameBase* caster = dynamic_cast<GameBase*>(mMissileData && mMissileData->reverseTargeting ? target : launcher))
      processAfter(caster);
   // Sets the position and velocity that the following lines build on; when it fails, both keep
   // their earlier values.
   computeLaunch();
   mTickPosition = mCurrPosition;
   // With no step behind it yet, a frame drawn before the first tick shows the missile exactly at
   // its launch point.
   mBackDelta.set(0.0f, 0.0f, 0.0f);
   mLaunched = true;
   placeAt(mCurrPosition);
}

bool zphMagicMissile::computeLaunch()
{
   if (!mMissileData)
      return false;
   // Server and client may name different constraints. A defined one takes precedence over
   // launching from the launcher object.
   const zphConstraintDef& definition = mMissileData->getLaunchConstraint(isServerObject());
   if (definition.isDefined())
      return computeConstraintLaunch(definition);
   if (!mChoreographer)
   {
      Con::errorf("zphMagicMissile::get_launch_data(): missing choreographer.");
      return false;
   }
   SceneObject* launchObject = mLauncher;
   if (!launchObject)
   {
      Con::errorf(mMissileData->reverseTargeting
                     ? "zphMagicMissile::get_launch_data(): missing target constraint object for reverse targeted missile."
                     : "zphMagicMissile::get_launch_data(): missing launch constraint object missile.");
      return false;
   }
   computeObjectLaunch(launchObject);
   return true;
}

bool zphMagicMissile::computeConstraintLaunch(const zphConstraintDef& definition)
{
   if (!mChoreographer)
   {
      Con::errorf("zphMagicMissile::get_launch_constraint_data(): missing choreographer.");
      return false;
   }
   zphConstraintMgr* manager = mChoreographer->getConstraintMgr();
   if (!manager)
   {
      Con::errorf("zphMagicMissile::get_launch_constraint_data(): missing constriant manager.");
      return false;
   }
   zphConstraint* constraint = manager->getConstraint(manager->getConstraintId(definition));
   Point3F position;
   MatrixF transform;
   // Position and transform are both fetched before anything is written, so a failure leaves the
   // missile's state untouched.
   if (!constraint || !constraint->getPosition(position) || !constraint->getTransform(transform))
   {
      Con::errorf("zphMagicMissile::get_launch_constraint_data(): constraint undefined.");
      return false;
   }
   mCurrPosition = position;
   // Column 1 is the forward axis. The speed comes from the datablock; the starting vector and
   // speed set by script play no part in a constraint launch.
   mCurrVelocity = transform.getColumn(1) * mMissileData->muzzleVelocity;
   if (mMissileData->echoLaunchOffset)
      echoOffset(position, constraint->getSceneObject());
   return true;
}

void zphMagicMissile::computeObjectLaunch(SceneObject* launchObject)
{
   const zphMagicMissileData& data = *mMissileData;
   const MatrixF& frame = launchObject->getRenderTransform();
   const Point3F origin = launchObject->getRenderPosition();
   const Point3F& sideOffset = isServerObject() ? data.launchOffsetServer : data.launchOffsetClient;
   Point3F position;
   // A nonzero offset for this side replaces the general offset and the launch node altogether.
   if (!sideOffset.isZero())
   {
      Point3F turned;
      frame.mulV(sideOffset, &turned);
      position = origin + turned;
   }
   else
   {
      Point3F turned;
      frame.mulV(data.launchOffset, &turned);
      ShapeBase* shape = dynamic_cast<ShapeBase*>(launchObject);
      // Without a node name, or from an object that has no shape, the offset is taken from the
      // object's origin.
      if (!data.launchNode[0] || !shape)
         position = origin + turned;
      else
      {
         // Node transforms are in the shape's unscaled space, so the object's scale has to be
         // applied before the node is multiplied in.
         MatrixF node = frame;
         node.scale(launchObject->getScale());
         TSShapeInstance* instance = shape->getShapeInstance();
         const S32 index = instance ? instance->getShape()->findNodeByName(data.launchNode) : -1;
         // When the node is not found, the matrix stays the object's own frame, and the launch
         // falls back to the origin plus both offsets.
         if (index >= 0 && index < S32(instance->mNodeTransforms.size()))
            node.mul(instance->mNodeTransforms[index]);
         Point3F nodeOffset;
         node.mulV(data.launchNodeOffset, &nodeOffset);
         position = node.getPosition() + turned + nodeOffset;
      }
   }
   mCurrPosition = position;
   if (data.echoLaunchOffset)
      echoOffset(position, launchObject);

   // A starting vector is used in world space as it stands, neither turned with the launcher nor
   // normalised: (0, 0, 2) at speed 20 gives 40 straight up.
   if (!mStartingVector.isZero())
   {
      mCurrVelocity = mStartingVector * mStartingSpeed;
      return;
   }
   // An angle in degrees when there is no target. With a target the same field serves as a height
   // added to the aim point.
   F32 pitch = mDegToRad(data.launchAimPitch);
   if (SceneObject* target = mTarget)
   {
      // The aim height over the Manhattan distance on the ground, both taken as magnitudes.
      const Point3F aim = target->getRenderPosition();
      pitch = std::atan2(std::fabs(aim.z + data.launchAimPitch - position.z),
                         std::fabs(aim.x - position.x) + std::fabs(aim.y - position.y));
   }
   MatrixF pitchTurn(Point3F(pitch, 0.0f, 0.0f));
   MatrixF panTurn(Point3F(0.0f, 0.0f, mDegToRad(data.launchAimPan)));
   MatrixF aimed = frame;
   // Multiplied on the right, so the pitch turns about the launcher's own side axis, and the pan
   // then about the axis already pitched.
   aimed.mul(pitchTurn);
   aimed.mul(panTurn);
   mCurrVelocity = safeNormalized(aimed.getColumn(1)) * data.muzzleVelocity;
}

// Prints the launch position as a script assignment. With a launch object the offset is turned
// back into that object's frame, so using it as the side's launch offset gives the same position
// again: origin plus turned offset.
void zphMagicMissile::echoOffset(const Point3F& position, SceneObject* launchObject) const
{
   Point3F offset = position;
   if (launchObject)
   {
      MatrixF inverse = launchObject->getRenderTransform();
      inverse.affineInverse();
      offset = position - launchObject->getRenderPosition();
      inverse.mulV(offset);
   }
   Con::printf("%s = \"%g %g %g\";", isServerObject() ? "launchOffsetServer" : "launchOffsetClient", offset.x,
               offset.y, offset.z);
}

// ---- The flight ---------------------------------------------------------------------------------------

void zphMagicMissile::processTick(const Move* move)
{
   Parent::processTick(move);
   // A finished missile still exists until its delete event runs; this keeps it from moving or
   // finishing again meanwhile.
   if (!mLaunched || mDone || !mMissileData)
      return;
   // Counted before its use, so the first tick of flight is 1. With a lifetime of 100 the missile
   // moves 99 times and ends on the 100th tick.
   mTickCount++;
   // A ghost of a script-made missile leaves its end to the server. "At least" the lifetime:
   // a lifetime under one tick ends at the first.
   if ((isServerObject() || mClientOnly) && mTickCount >= U32(mMissileData->lifetime))
   {
      finish(mCurrPosition, safeNormalized(mCurrVelocity), nullptr);
      return;
   }
   // Steering comes before the step, so a change of velocity already counts in this tick.
   steer();
   Point3F next = mCurrPosition + mCurrVelocity * TickSec;
   if (isServerObject())
   {
      // The terrain correction must precede the ray, or the ray would test a path the missile does
      // not take.
      followTerrain(next);
      // On a hit the missile has already been placed and finished, so the step below must not move
      // it on.
      if (castCollisionRay(next))
         return;
   }
   else
   {
      // Emitted while mCurrPosition is still the start of the step, so the trail covers the whole
      // way.
      emitTrail(mCurrPosition, next);
      updateSound();
   }
   mTickPosition = next;
   // Points from the new position back to the old one, and so has to be taken before mCurrPosition
   // is overwritten.
   mBackDelta = mCurrPosition - next;
   mCurrPosition = next;
   placeAt(next);
}

// Each stage works on the velocity the one before it left: drag and gravity, acceleration, homing,
// wiggle. Changing the order changes the flight path.
void zphMagicMissile::steer()
{
   const zphMagicMissileData& data = *mMissileData;
   if (data.isBallistic)
   {
      // Drag slows the horizontal part alone: a coefficient of 0.5 takes off 1.6 percent per tick,
      // a coefficient of 1 nothing.
      const F32 drag = TickSec * (1.0f - data.ballisticCoefficient);
      mCurrVelocity.x -= mCurrVelocity.x * drag;
      mCurrVelocity.y -= mCurrVelocity.y * drag;
      mCurrVelocity.z -= data.gravityMod * Gravity * TickSec;
   }
   // With a delay of 10 and a lifetime of 20 this acts on ticks 11 to 30. The push follows the
   // heading, so a missile at rest gets none.
   if (mAccelerating && U32(data.accelDelay) < mTickCount && mTickCount <= U32(data.accelDelay + data.accelLifetime))
      mCurrVelocity += safeNormalized(mCurrVelocity) * (data.acceleration * TickSec);
   // Strictly past the delay, so the unsigned subtraction in home gives at least 1 and cannot
   // wrap.
   if (data.isGuided && mTarget && mTickCount > U32(data.trackDelay))
      home();
   const Vector<Point3F>& axes = data.getWiggleAxes();
   // Ends with the shortest of the three lists, so an axis lacking a magnitude or a speed is
   // ignored.
   for (U32 i = 0; i < axes.size() && i < data.wiggleMagnitudes.size() && i < data.wiggleSpeeds.size(); i++)
   {
      if (axes[i].isZero())
         continue;
      // The angle is in radians and swings between plus and minus the magnitude: magnitude 0.1 and
      // speed 10 at tick 5 give 0.1 * sin(1.6), about 0.1. The turn changes the direction and
      // keeps the speed.
      const F32 angle = data.wiggleMagnitudes[i] * std::sin(data.wiggleSpeeds[i] * F32(mTickCount) * TickSec);
      MatrixF turn;
      AngAxisF(axes[i], angle).setMatrix(&turn);
      turn.mulV(mCurrVelocity);
   }
}

void zphMagicMissile::home()
{
   const zphMagicMissileData& data = *mMissileData;
   SceneObject* target = mTarget;
   Point3F aim = target->getRenderPosition();
   // Aims half the box height above the target's origin rather than at the origin itself.
   aim.z += target->getObjBox().lenZ() * 0.5f;
   Point3F toAim = aim - mCurrPosition;
   // Within 2 units of the aim point the homing sharpens by one with each tick, and the gain stays
   // for the rest of the flight, which helps against circling the target.
   if (toAim.lenSquared() < 4.0f)
      mPrecisionBoost += 1.0f;
   if (data.hoverAltitude > 0.0f)
   {
      const F32 ground = std::sqrt(toAim.x * toAim.x + toAim.y * toAim.y);
      F32 height = aim.z;
      if (ground > data.hoverAttackDistance)
      {
         // Leaving the attack distance ends the hover, so coming back starts its count anew.
         mHovering = false;
         // With an attack distance of 10 and a gradient of 5, a missile 16 units away aims the
         // full altitude above the target. A gradient of 0 always takes this branch, so the
         // division below cannot be by zero.
         if (ground > data.hoverAttackDistance + data.hoverAttackGradient)
            height = aim.z + data.hoverAltitude;
         else
            height = aim.z + evalEaseCurve2((ground - data.hoverAttackDistance) / data.hoverAttackGradient, 0.0f,
                                            data.hoverAltitude, 0.25f, 0.75f);
      }
      else
      {
         if (!mHovering)
         {
            mHovering = true;
            mHoverTicks = 0;
         }
         mHoverTicks++;
         // With a hover time of 30 the missile holds its altitude for 29 ticks, then dives at the
         // target itself.
         if (mHoverTicks < U32(data.hoverTime))
            height = aim.z + data.hoverAltitude;
      }
      toAim = Point3F(aim.x, aim.y, height) - mCurrPosition;
   }
   F32 p = data.precision;
   const U32 sinceDelay = mTickCount - U32(data.trackDelay);
   // With precision 40 and a delay of 10, tick 14 uses 40 * 4 / 16 = 10, so the missile bends into
   // its homing instead of jerking.
   if (sinceDelay < RampTicks)
      p *= F32(sinceDelay) / F32(RampTicks);
   // Capped because the heading is weighted with 100 - p, which must not turn negative.
   p = getMin(p + mPrecisionBoost, 100.0f);
   // Kept aside because homing is to change the direction and not the speed.
   const F32 speed = mCurrVelocity.len();
   const Point3F heading = safeNormalized(mCurrVelocity);
   // At p = 25 the new direction is 75 parts heading and 25 parts aim. Both are unit vectors, or a
   // distant target would pull harder than a near one.
   const Point3F blend = safeNormalized(heading * (100.0f - p) + safeNormalized(toAim) * p);
   // A blend that cancels out keeps the heading.
   mCurrVelocity = (blend.isZero() ? heading : blend) * speed;
}

void zphMagicMissile::followTerrain(Point3F& position) const
{
   const zphMagicMissileData& data = *mMissileData;
   Container* container = getContainer();
   if (!data.followTerrain || mTickCount < U32(data.followTerrainAdjustDelay) || !container)
      return;
   RayInfo info;
   // Where the ray meets no terrain, the height is left as it is.
   if (!container->castRay(position + Point3F(0.0f, 0.0f, TerrainRayReach),
                           position - Point3F(0.0f, 0.0f, TerrainRayReach), TerrainObjectType, &info))
      return;
   const F32 ground = info.point.z;
   const F32 wanted = ground + getMax(data.followTerrainHeight, LeastTerrainHeight);
   // The most the height may change in one tick: a rate of 20 gives 0.64 units. The limits below
   // stop it from overshooting the wanted height.
   const F32 step = data.followTerrainAdjustRate * TickSec;
   if (position.z < wanted)
      position.z = getMin(position.z + step, wanted);
   else if (position.z > wanted)
      position.z = getMax(position.z - step, wanted);
   // Applied last and without regard to the rate, so ground that rises faster than the step lifts
   // the missile at once rather than swallowing it.
   position.z = getMax(position.z, ground + LeastTerrainHeight);
}

bool zphMagicMissile::castCollisionRay(const Point3F& to)
{
   Container* container = getContainer();
   if (!container)
      return false;
   // Compared unsigned: the default -1 keeps the launcher out of the ray for the whole flight.
   SceneObject* launcher = mTickCount <= U32(mMissileData->casterSafetyTime) ? mLauncher.getObject() : nullptr;
   if (launcher)
      launcher->disableCollision();
   RayInfo info;
   const bool hit = container->castRay(mCurrPosition, to, mCollisionMask, &info);
   // Enabled again before the result is looked at, so both ways out restore the launcher.
   if (launcher)
      launcher->enableCollision();
   if (!hit)
      return false;
   placeAt(info.point);
   mCurrPosition = info.point;
   mCurrVelocity.set(0.0f, 0.0f, 0.0f);
   // Has to be the last step, since the choreographer may delete the missile during the call; the
   // callers return without touching a member.
   finish(info.point, info.normal, info.object);
   return true;
}

void zphMagicMissile::finish(const Point3F& position, const Point3F& normal, SceneObject* object)
{
   mDone = true;
   setMaskBits(DoneMask);
   // Posted first: the spell may delete the missile while it hears of the impact.
   Sim::postEvent(this, new MissileDeleteEvent, Sim::getCurrentTime() + DeleteWaitMs);
   // The local pointer is taken from the member once, so the test and the call concern the same
   // object.
   if (zphChoreographer* choreographer = mChoreographer)
      choreographer->impactNotify(position, normal, object);
}

void zphMagicMissile::emitTrail(const Point3F& from, const Point3F& to)
{
   Point3F axis = -mCurrVelocity;
   // With each component at 0.01 or less there is no usable direction, so the particles go
   // straight up.
   if (axis.x * axis.x <= 0.0001f && axis.y * axis.y <= 0.0001f && axis.z * axis.z <= 0.0001f)
      axis.set(0.0f, 0.0f, 1.0f);
   else
      axis.normalize();
   const U32 ms = ProcessList::TickMs;
   const bool wetFrom = isInWater(from);
   const bool wetTo = isInWater(to);
   ParticleEmitter* air = mEmitter.getObject();
   ParticleEmitter* water = mWaterEmitter.getObject();
   // Both ends in the same medium: one emitter covers the step, and a missing one leaves it
   // without particles.
   if (wetFrom == wetTo)
   {
      if (ParticleEmitter* emitter = wetFrom ? water : air)
         emitter->emitParticlesAlong(from, to, axis, mCurrVelocity, ms);
      return;
   }
   // A step that crosses the surface is split between the two emitters, so it needs both.
   if (!air || !water)
      return;
   RayInfo info;
   Container* container = getContainer();
   if (!container || !container->castRay(from, to, WaterObjectType, &info))
      return;
   if (mMissileData->splash)
   {
      Splash* splash = new Splash;
      splash->setDataBlock(mMissileData->splash);
      // The splash keeps the missile's rotation but sits where the path meets the water.
      MatrixF transform = getTransform();
      transform.setPosition(info.point);
      splash->setTransform(transform);
      splash->setInitialState(info.point, Point3F(0.0f, 0.0f, 1.0f), 1.0f);
      if (!splash->registerObject())
         delete splash;
   }
   (wetFrom ? water : air)->emitParticlesAlong(from, info.point, axis, mCurrVelocity, ms);
   (wetFrom ? air : water)->emitParticlesAlong(info.point, to, axis, mCurrVelocity, ms);
}

void zphMagicMissile::updateSound()
{
   if (!mMissileData->sound)
      return;
   if (mDone)
   {
      if (mSoundHandle)
         alxStop(mSoundHandle);
      mSoundHandle = 0;
      return;
   }
   // While the handle is 0 each call tries again to start the sound; once it plays, later calls
   // just move it with the missile.
   if (!mSoundHandle)
      mSoundHandle = alxPlayProfile(mMissileData->sound, &getRenderTransform());
   if (mSoundHandle)
      alxSetSourceTransform(mSoundHandle, getRenderTransform());
}

void zphMagicMissile::interpolateBetweenTicks(F32 delta)
{
   Parent::interpolateBetweenTicks(delta);
   if (!mLaunched || mDone)
      return;
   // At delta 1 this is the previous tick's position, at 0 the current one. After a step from x =
   // 0 to 1.6, delta 0.25 gives 1.6 - 0.4 = 1.2.
   const Point3F position = mTickPosition + mBackDelta * delta;
   const Point3F& v = mCurrVelocity;
   Point3F direction(0.0f, 0.0f, 1.0f);
   // A missile almost at rest has no direction to face, so it keeps pointing up.
   if (v.x * v.x > 0.0001f || v.y * v.y > 0.0001f || v.z * v.z > 0.0001f)
      direction = safeNormalized(v);
   MatrixF transform = MathUtils::createOrientFromDir(direction);
   transform.setPosition(position);
   setRenderTransform(transform);
   updateSound();
}

// ---- The ghost of a script-made missile ---------------------------------------------------------------

U32 zphMagicMissile::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   U32 retMask = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & InitialUpdateMask) != 0))
   {
      stream->writeCompressedPoint(mCurrPosition);
      const F32 speed = mCurrVelocity.len();
      // The direction is the velocity divided by its speed, so a speed near zero is sent as a
      // cleared flag and read as no velocity.
      if (stream->writeFlag(speed > 0.02f && std::isfinite(speed)))
      {
         stream->writeNormalVector(mCurrVelocity / speed, DirectionBits);
         // Sent in steps of 1/32: a speed of 12.51 becomes 400 and is read as 12.5. Speeds too
         // large for the field are sent as its maximum.
         const F32 packed = speed * 32.0f;
         stream->writeInt(packed >= F32(MaxPackedSpeed) ? U32(MaxPackedSpeed) : U32(packed), SpeedBits);
      }
      // Held at the largest value that fits, so a long flight does not wrap to a small count.
      stream->writeInt(getMin(mTickCount, U32((1 << TickBits) - 1)), TickBits);
      zphChoreographer* choreographer = mChoreographer;
      // The choreographer can be named to the client just by its ghost index on this connection,
      // and it may not have one yet.
      const S32 ghostIndex = choreographer && connection ? connection->getGhostIndex(choreographer) : -1;
      if (stream->writeFlag(ghostIndex != -1))
         stream->writeInt(U32(ghostIndex), GhostIndexBits);
      else if (choreographer)
         retMask |= InitialUpdateMask; // again, once the choreographer has its ghost
   }
   // Raw floats go out only finite.
   const bool finite = isFinitePoint(mCurrPosition) && isFinitePoint(mCurrVelocity);
   if (stream->writeFlag((mask & DoneMask) != 0 && finite))
   {
      writePoint(stream, mCurrPosition);
      writePoint(stream, mCurrVelocity);
      stream->writeFlag(mDone);
   }
   if (stream->writeFlag((mask & UpdateMask) != 0 && finite))
   {
      writePoint(stream, mCurrPosition);
      writePoint(stream, mCurrVelocity);
   }
   return retMask;
}

// Each section is read whole into locals and checked before it is stored, so a refused section
// does not leave half a state behind. The order of reads mirrors packUpdate.
void zphMagicMissile::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (stream->readFlag())
   {
      const Point3F position = stream->readCompressedPoint();
      Point3F velocity(0.0f, 0.0f, 0.0f);
      if (stream->readFlag())
      {
         const Point3F direction = stream->readNormalVector(DirectionBits);
         velocity = direction * (F32(stream->readInt(SpeedBits)) / 32.0f);
      }
      const U32 tick = stream->readInt(TickBits);
      zphChoreographer* choreographer = nullptr;
      if (stream->readFlag())
      {
         const S32 index = S32(stream->readInt(GhostIndexBits));
         // The range is checked before the lookup. An index that resolves to nothing is accepted
         // and leaves the missile without a choreographer; a ghost of another class refuses the
         // packet.
         NetObject* ghost = connection && index < S32(NetConnection::MaxGhostCount) ? connection->resolveGhost(index)
                                                                                      : nullptr;
         choreographer = dynamic_cast<zphChoreographer*>(ghost);
         if (ghost && !choreographer)
         {
            NetConnection::setLastError(InvalidUpdate);
            return;
         }
      }
      if (!stream->isValid() || !isFinitePoint(position) || !isFinitePoint(velocity))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      mCurrVelocity = velocity;
      // Taken before the position is replaced, so the interpolation leads from the old place to
      // the new one instead of jumping.
      mBackDelta = mCurrPosition - position;
      mTickPosition = position;
      mCurrPosition = position;
      placeAt(position);
      // Delays, the homing ramp and the wiggle all depend on the tick count, so the ghost needs
      // the server's count to steer the same way.
      mTickCount = tick;
      mChoreographer = choreographer;
   }
   if (stream->readFlag())
   {
      const Point3F position = readPoint(stream);
      const Point3F velocity = readPoint(stream);
      const bool done = stream->readFlag();
      if (!stream->isValid() || !isFinitePoint(position) || !isFinitePoint(velocity))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      mCurrPosition = position;
      mCurrVelocity = velocity;
      mDone = done;
      // Ticks and frames no longer reach updateSound once mDone is set, so the sound has to be
      // stopped here.
      if (mDone && mSoundHandle)
      {
         alxStop(mSoundHandle);
         mSoundHandle = 0;
      }
   }
   if (stream->readFlag())
   {
      const Point3F position = readPoint(stream);
      const Point3F velocity = readPoint(stream);
      if (!stream->isValid() || !isFinitePoint(position) || !isFinitePoint(velocity))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      // The interpolation values are left alone; the next tick carries on from the corrected
      // position and velocity.
      mCurrPosition = position;
      mCurrVelocity = velocity;
   }
}

// ---- Script -------------------------------------------------------------------------------------------

ConsoleMethod(zphMagicMissile, setStartingVelocityVector, void, 3, 3)
{
   // Values the text leaves out are 0.
   Point3F vector(0.0f, 0.0f, 0.0f);
   std::sscanf(argv[2], "%g %g %g", &vector.x, &vector.y, &vector.z);
   // A vector that is not finite is ignored and the earlier one stays. The value is read at
   // launch, so setting it later has no effect on the flight.
   if (isFinitePoint(vector))
      object->setStartingVector(vector);
}

ConsoleMethod(zphMagicMissile, setStartingVelocity, void, 3, 3)
{
   // Text that is no number reads as 0. The speed counts just together with a nonzero starting
   // vector.
   const F32 speed = F32(std::atof(argv[2]));
   if (std::isfinite(speed))
      object->setStartingSpeed(speed);
}
