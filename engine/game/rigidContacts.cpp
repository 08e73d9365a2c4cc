/*
 * Turns the contacts of a moving rigid body into momentum changes and gives the movers that carry
 * one their shared helpers. A sub-step enters through collideHull, which finds the contacts at the
 * integrated pose, runs the impulse passes and then applies the resting forces from the same list,
 * so the springs see velocities the impulses have already corrected. The other functions serve the
 * rest of a tick: touching objects, liquid and sound changes, the chase camera, the finite check
 * and the network state. Nothing is stored here between calls; flags such as inLiquid and reported
 * belong to the caller and must persist from tick to tick.
 */
#include "game/rigidContacts.h"
#include "console/console.h"

#include "audio/audio.h"
#include "core/bitStream.h"
#include "game/item.h"
#include "game/rigidShape.h"
#include "game/shapeBaseConvex.h"
#include "game/trigger.h"
#include "game/vehicles/vehicle.h"
#include "math/mMathFn.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "ts/tsShapeInstance.h"
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
bool finite(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
const U32 ServerContactMask = ItemObjectType | CorpseObjectType | TriggerObjectType;
/// Coverage at which a client counts the mover as in the water.
const F32 ClientLiquidCoverage = 0.8f;

// Container callback: key is the vector touchServerObjects passes in. It holds SimObjectPtr
// entries rather than raw pointers, so an object deleted later in the walk reads as null.
void collectObject(SceneObject* object, void* key)
{
   static_cast<std::vector<SimObjectPtr<SceneObject>>*>(key)->emplace_back(object);
}
} // namespace

bool RigidContacts::collideHull(RigidBody& body, ShapeBaseConvex& hull, MatrixF& pose, const Point3F& scale,
                                CollisionList& list, F32 collisionTol, F32 contactTol, F32 dt, ShapeBase* serverMover)
{
   // The query sees the integrated pose rather than the scene transform.
   body.getTransform(&pose);
   // The hull has the sub-step's pose only for the queries; it is reset below before the impulses
   // run.
   hull.setTransform(&pose);
   // Emptied even when nothing is near, because getCollisionInfo is then skipped and the contacts
   // of an earlier sub-step would be applied again.
   list.count = 0;
   CollisionState* state = hull.findClosestState(pose, scale, collisionTol);
   if (state && state->dist <= collisionTol)
      hull.getCollisionInfo(pose, scale, &list, collisionTol);
   hull.setTransform(nullptr);

   const bool collided =
      applyImpulses(body, list, collisionTol, contactTol, [serverMover](const Collision& c, const Point3F& v) {
         // Runs before each impulse, so one shape can be queued again in a later pass. The
         // velocity is that of the contact point, spin included, as it was before the impulse.
         // Objects that are not a ShapeBase are hit but not queued.
         if (serverMover)
            if (ShapeBase* other = dynamic_cast<ShapeBase*>(c.object))
               serverMover->queueCollision(other, v - other->getVelocity());
      });
   applyRestingForces(body, list, collisionTol, contactTol, dt);
   return collided;
}

Point3F RigidContacts::chaseStart(const TSShapeInstance* instance, S32 cameraNode, const Point3F& scale,
                                  const MatrixF& renderTransform, const Point3F& eye)
{
   if (!instance || cameraNode < 0 || U32(cameraNode) >= instance->mNodeTransforms.size())
      return eye;
   Point3F local = instance->mNodeTransforms[U32(cameraNode)].getPosition();
   // The node position is in unscaled shape space, so the scale goes on before the transform: (0,
   // -2, 1) at scale 2 becomes (0, -4, 2) and is then rotated and moved.
   local.convolve(scale);
   Point3F start;
   renderTransform.mulP(local, &start);
   return start;
}

bool RigidContacts::touchServerObjects(ShapeBase* mover, const Box3F& box)
{
   // Watches the mover itself, since a callback may delete it and leave the raw pointer dangling.
   SimObjectPtr<ShapeBase> self(mover);
   // Gathered first: the callbacks may delete any of them, or the mover.
   std::vector<SimObjectPtr<SceneObject>> found;
   if (Container* container = mover->getContainer())
      container->findObjectsInBox(box, ServerContactMask, collectObject, &found);
   for (const SimObjectPtr<SceneObject>& object : found)
   {
      if (!object.getObject())
         continue;
      // Item is tested before the general ShapeBase case so that the exemption for a thrown item
      // is not bypassed; corpses reach the last branch.
      if (Trigger* trigger = dynamic_cast<Trigger*>(object.getObject()))
         trigger->potentialEnterObject(mover);
      else if (Item* item = dynamic_cast<Item*>(object.getObject()))
      {
         // An item thrown by the mover ignores it for a while.
         if (item->getCollisionObject() != mover)
            mover->queueCollision(item, mover->getVelocity() - item->getVelocity());
      }
      else if (ShapeBase* shape = dynamic_cast<ShapeBase*>(object.getObject()))
         mover->queueCollision(shape, mover->getVelocity() - shape->getVelocity());
      // self is tested first, so the raw pointer is followed only while the mover exists. After
      // false the caller must not touch the mover.
      if (!self.getObject() || !mover->isProperlyAdded() || mover->isDeleted() || mover->isRemoved())
         return false;
   }
   return true;
}

// Reports crossings, not states: coverages of 0, 0.3, 0.6 and 0 on successive calls give an enter
// at 0.3, nothing at 0.6 and a leave at the last 0.
RigidContacts::LiquidNotice RigidContacts::liquidNotice(bool& inLiquid, F32 coverage, S32 liquidType)
{
   LiquidNotice notice;
   if (!inLiquid && coverage != 0.0f)
   {
      inLiquid = true;
      notice.callback = "onEnterLiquid";
      notice.argc = 2;
   }
   else if (inLiquid && coverage == 0.0f)
   {
      inLiquid = false;
      notice.callback = "onLeaveLiquid";
      notice.argc = 1;
   }
   else
      return notice; // nothing changed: the mover pays no formatting, every substep of every tick
   // Both texts are filled for either callback; argc tells how many arguments it takes, so leaving
   // uses only the liquid type.
   std::snprintf(notice.coverage, sizeof(notice.coverage), "%g", coverage);
   std::snprintf(notice.liquidType, sizeof(notice.liquidType), "%d", liquidType);
   return notice;
}

template <class Data>
void RigidContacts::playContactSounds(const Data& data, bool collided, F32 impactSpeed, F32 speed, F32 coverage,
                                      bool& inLiquid, const MatrixF& at)
{
   if (collided)
   {
      // Tested from the hardest down: with limits of 10 and 3, a speed of 5 plays the soft sound.
      // A level whose sound is unset stays silent and does not fall back to the softer one.
      AudioProfile* sound = impactSpeed >= data.hardImpactSpeed   ? data.hardImpactSound
                            : impactSpeed >= data.softImpactSpeed ? data.softImpactSound
                                                                  : nullptr;
      if (sound)
         alxPlayProfile(sound, &at);
   }
   AudioProfile* const* water = data.waterSound;
   if (!inLiquid && coverage >= ClientLiquidCoverage)
   {
      AudioProfile* sound = speed >= data.hardSplashSoundVel  ? water[Data::ImpactWaterHard]
                            : speed >= data.medSplashSoundVel  ? water[Data::ImpactWaterMedium]
                            : speed >= data.softSplashSoundVel ? water[Data::ImpactWaterEasy]
                                                               : nullptr;
      if (sound)
         alxPlayProfile(sound, &at);
      // Set even when the entry was too slow for a sound, so speeding up under water later does
      // not splash.
      inLiquid = true;
   }
   else if (inLiquid && coverage < ClientLiquidCoverage)
   {
      if (speed >= data.exitSplashSoundVel && water[Data::ExitWater])
         alxPlayProfile(water[Data::ExitWater], &at);
      inLiquid = false;
   }
}

// The template's body is in this source file, so another datablock type needs its own
// instantiation here to link.
template void RigidContacts::playContactSounds(const RigidShapeData&, bool, F32, F32, F32, bool&, const MatrixF&);
template void RigidContacts::playContactSounds(const VehicleData&, bool, F32, F32, F32, bool&, const MatrixF&);

bool RigidContacts::applyImpulses(RigidBody& body, const CollisionList& list, F32 collisionTol, F32 contactTol,
                                  const ImpulseNotice& notice)
{
   // Three contacts allow 24 passes; an empty list allows none and returns false.
   const S32 maxPasses = 8 * list.count;
   bool collided = false;
   for (S32 pass = 0; pass < maxPasses; pass++)
   {
      bool changed = false;
      for (S32 i = 0; i < list.count; i++)
      {
         const Collision& c = list.collision[i];
         // Strictly closer: a contact at exactly collisionTol can be collected by collideHull but
         // gets neither an impulse nor a resting force.
         if (c.distance >= collisionTol)
            continue;
         // Read afresh for each contact, because an impulse earlier in the same pass has already
         // changed the velocities.
         const Point3F v = body.pointVelocity(body.leverArm(c.point));
         // With a contactTol of 0.1, a normal velocity of -0.5 gets an impulse, while -0.05 is
         // left to applyRestingForces.
         if (mDot(c.normal, v) >= -contactTol)
            continue;
         if (notice)
            notice(c, v);
         body.resolveCollision(c.point, c.normal);
         changed = true;
      }
      // A pass without an impulse changed no velocity, so another would find the same.
      if (!changed)
         break;
      collided = true;
   }
   return collided;
}

void RigidContacts::applyRestingForces(RigidBody& body, const CollisionList& list, F32 collisionTol, F32 contactTol,
                                       F32 dt)
{
   Point3F totalForce(0.0f, 0.0f, 0.0f);
   Point3F totalMoment(0.0f, 0.0f, 0.0f);
   bool any = false;
   for (S32 i = 0; i < list.count; i++)
   {
      const Collision& c = list.collision[i];
      if (c.distance >= collisionTol)
         continue;
      const Point3F r = body.leverArm(c.point);
      const Point3F v = body.pointVelocity(r);
      const F32 vn = mDot(c.normal, v);
      if (mFabs(vn) >= contactTol)
         continue;

      // A spring on the depth into the tolerance band, damped by the approach speed.
      const F32 k = 2.0f * mFabs(body.effectiveMass(r, c.normal));
      // For an effective mass of 5, k is 10. With collisionTol 0.1, distance 0.04, vn -0.05 and
      // contactTol 0.1, f is 10 x (0.06 + 0.5) = 5.6. A contact that separates fast enough makes f
      // negative, and friction is then left out.
      const F32 f = k * ((collisionTol - c.distance) - vn / contactTol);
      Point3F force = c.normal * f;
      if (f > 0.0f)
      {
         const Point3F vt = v - c.normal * vn;
         const F32 sliding = vt.len();
         if (sliding != 0.0f)
         {
            const Point3F t = -vt / sliding;
            // Friction is capped by the normal force and by the sliding left: f 5.6 at friction
            // 0.5 allows 2.8, but sliding at 0.2 with an effective mass of 4 gives 0.8, which is
            // used.
            force += t * getMin(f * body.friction, sliding * body.effectiveMass(r, t));
         }
      }
      // Summed and applied once after the loop, so every contact is judged by the same velocities,
      // unlike in the impulse passes.
      totalForce += force;
      totalMoment += mCross(r, force);
      any = true;
   }
   if (!any)
      return;
   body.linearMomentum += totalForce * dt;
   body.angularMomentum += totalMoment * dt;
   // The momenta were written directly, so the velocities must be derived again. The orientation
   // is unchanged, so the world inertia still holds.
   body.updateVelocity();
}

MatrixF RigidContacts::poseMatrix(const Point3F& position, const QuatF& orientation)
{
   MatrixF transform;
   orientation.setMatrix(&transform);
   transform.setPosition(position);
   return transform;
}

MatrixF RigidContacts::chaseFrame(const MatrixF& eye, bool roll, const MatrixF& rotation)
{
   MatrixF frame;
   if (roll)
   {
      frame.mul(eye, rotation);
      return frame;
   }
   const Point3F forward = eye.getColumn(1);
   // Crossing with world up keeps the right axis horizontal: forward (0, 1, 0) gives right (1, 0,
   // 0) and then up (0, 0, 1).
   Point3F right = mCross(forward, Point3F(0.0f, 0.0f, 1.0f));
   right.normalize();
   Point3F up = mCross(right, forward);
   up.normalize();
   MatrixF level(true);
   level.setColumn(0, right);
   level.setColumn(1, forward);
   level.setColumn(2, up);
   level.setPosition(eye.getPosition());
   frame.mul(level, rotation);
   return frame;
}

bool RigidContacts::isFinite(const RigidBody& body)
{
   const QuatF& q = body.orientation;
   // One infinite or NaN component spoils the sum, so a single test covers all four.
   return finite(body.position) && finite(body.linearMomentum) && finite(body.angularMomentum) &&
          finite(body.linearVelocity) && finite(body.angularVelocity) && std::isfinite(q.x + q.y + q.z + q.w);
}

bool RigidContacts::keepFinite(RigidBody& body, const Point3F& start, const QuatF& startRotation, const char* where,
                               const char* name, bool* reported)
{
   if (isFinite(body))
   {
      *reported = false;
      return true;
   }
   if (!*reported)
      Con::errorf("%s: %s left finite numbers; held at rest where the tick began", where, name ? name : "");
   *reported = true;
   // The start pose must itself be finite. It is restored before the world inertia and centre of
   // mass, which are derived from it; setAtRest has already zeroed momenta and velocities
   // together.
   body.position = start;
   body.orientation = startRotation;
   body.setAtRest();
   body.updateWorldInertia();
   body.updateCenterOfMass();
   return false;
}

// Field order and the compressed choice must match readBodyState exactly. Velocities are not sent,
// as the reader derives them; mass and inertia are not sent either.
void RigidContacts::writeBodyState(BitStream* stream, const RigidBody& body, bool compressed)
{
   if (compressed)
      stream->writeCompressedPoint(body.position);
   else
   {
      stream->write(body.position.x);
      stream->write(body.position.y);
      stream->write(body.position.z);
   }
   stream->write(body.orientation.x);
   stream->write(body.orientation.y);
   stream->write(body.orientation.z);
   stream->write(body.orientation.w);
   for (const Point3F* p : {&body.linearMomentum, &body.angularMomentum})
   {
      stream->write(p->x);
      stream->write(p->y);
      stream->write(p->z);
   }
   stream->writeFlag(body.atRest);
}

// Reads straight into the body, so after false it already holds the refused values. Mass and
// inertia must be set beforehand, because the velocities are derived from them.
bool RigidContacts::readBodyState(BitStream* stream, RigidBody& body, bool compressed)
{
   if (compressed)
      body.position = stream->readCompressedPoint();
   else
   {
      stream->read(&body.position.x);
      stream->read(&body.position.y);
      stream->read(&body.position.z);
   }
   QuatF& q = body.orientation;
   stream->read(&q.x);
   stream->read(&q.y);
   stream->read(&q.z);
   stream->read(&q.w);
   for (Point3F* p : {&body.linearMomentum, &body.angularMomentum})
   {
      stream->read(&p->x);
      stream->read(&p->y);
      stream->read(&p->z);
   }
   body.atRest = stream->readFlag();
   if (!stream->isValid() || !finite(body.position) || !finite(body.linearMomentum) ||
       !finite(body.angularMomentum) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
       !std::isfinite(q.w))
      return false;
   // Normalised in double, so that huge components do not overflow; zero is the identity.
   const F64 length = std::sqrt(F64(q.x) * q.x + F64(q.y) * q.y + F64(q.z) * q.z + F64(q.w) * q.w);
   // For example, (0, 0, 3, 4) has length 5 and becomes (0, 0, 0.6, 0.8).
   if (length > 0.0)
      q.set(F32(q.x / length), F32(q.y / length), F32(q.z / length), F32(q.w / length));
   else
      q.identity();
   q.normalize();
   // Momenta so large that the velocities overflow are refused with the rest.
   body.updateWorldInertia();
   // Needs the world inertia just rebuilt from the new orientation; in the other order the spin
   // would come from the old one.
   body.updateVelocity();
   body.updateCenterOfMass();
   return finite(body.linearVelocity) && finite(body.angularVelocity) && finite(body.worldCenterOfMass);
}
