// What the movers that carry a RigidBody (rigid shapes, vehicles) share: the impulse passes
// over the contacts that approach faster than the contact tolerance, the spring-damper forces
// of the resting contacts inside the collision tolerance, the server's walk over the triggers,
// items and corpses a mover touches and its liquid callbacks, the client's impact and splash
// sounds, and the body state as it travels in ghost updates and control packets.
#pragma once

#include "collision/collision.h"
#include "game/rigid.h"
#include "math/mBox.h"
#include <functional>

class BitStream;
class ShapeBase;
class ShapeBaseConvex;
class TSShapeInstance;

namespace RigidContacts
{
/// Called before each impulse with the contact and the body's velocity at its point.
using ImpulseNotice = std::function<void(const Collision& contact, const Point3F& velocity)>;

/// Whole passes over the contacts closer than collisionTol whose normal velocity is below
/// -contactTol, each such contact getting RigidBody::resolveCollision, while the last pass
/// applied an impulse; at most 8 x the contact count passes, so that opposing contacts that
/// keep feeding each other end the same way on every side. True when any impulse was applied.
bool applyImpulses(RigidBody& body, const CollisionList& list, F32 collisionTol, F32 contactTol,
                   const ImpulseNotice& notice);

/// The contacts closer than collisionTol and slower than contactTol along their normal push as
/// springs on their depth into the band, damped by the approach speed, with friction against
/// the sliding; the sum changes the momenta over dt.
void applyRestingForces(RigidBody& body, const CollisionList& list, F32 collisionTol, F32 contactTol, F32 dt);

/// One sub-step's collision of the mover's hull placed at the body's pose (pose receives it):
/// the contacts within collisionTol into the list, then the impulse passes (each queueing a
/// collision with the shape it hit on the mover, when a server's mover is given) and the
/// resting forces over dt. True when an impulse was applied.
bool collideHull(RigidBody& body, ShapeBaseConvex& hull, MatrixF& pose, const Point3F& scale, CollisionList& list,
                 F32 collisionTol, F32 contactTol, F32 dt, ShapeBase* serverMover);

/// Server: every trigger whose box meets the box is told that the mover may have entered it,
/// and a collision is queued with every corpse and with every item but one the mover just
/// threw, at the mover's velocity relative to it. False when script deleted the mover.
bool touchServerObjects(ShapeBase* mover, const Box3F& box);

/// A server's liquid callback: "onEnterLiquid" (coverage, liquid type) when the mover enters
/// a liquid, "onLeaveLiquid" (liquid type) when its coverage is exactly 0 again; no name, and
/// the texts left empty, when nothing changes.
struct LiquidNotice
{
   const char* callback = nullptr;
   S32 argc = 0;
   char coverage[32] = "";
   char liquidType[16] = "";
};
LiquidNotice liquidNotice(bool& inLiquid, F32 coverage, S32 liquidType);

/// Client: the impact sound of a collision that changed the velocity by impactSpeed, and the
/// splash sound of entering (coverage 0.8 or more) or leaving the water at speed; inLiquid
/// follows. Data is a datablock with the impact and water sound fields (RigidShapeData,
/// VehicleData).
template <class Data>
void playContactSounds(const Data& data, bool collided, F32 impactSpeed, F32 speed, F32 coverage, bool& inLiquid,
                       const MatrixF& at);

/// The matrix of an orientation at a position.
MatrixF poseMatrix(const Point3F& position, const QuatF& orientation);

/// The chase camera's orientation: the eye's with roll, else a frame about the eye's forward
/// axis whose right axis stays level; then the camera parameters' rotation.
MatrixF chaseFrame(const MatrixF& eye, bool roll, const MatrixF& rotation);

/// Where the chase camera's ray starts: the camera node of the shape instance, scaled and taken
/// through the render transform, or the eye point when there is none.
Point3F chaseStart(const TSShapeInstance* instance, S32 cameraNode, const Point3F& scale,
                   const MatrixF& renderTransform, const Point3F& eye);

/// True when the position, orientation, momenta and velocities are all finite.
bool isFinite(const RigidBody& body);

/// After a mover's tick: a state the numbers cannot hold (script impulses of any size reach it)
/// is not published; the body goes back to rest at the tick's start pose. The console error
/// "<where>: <name> left finite numbers; held at rest where the tick began" goes out once, and
/// again only after a tick that ended finite (*reported keeps track). False when it held.
bool keepFinite(RigidBody& body, const Point3F& start, const QuatF& startRotation, const char* where,
                const char* name, bool* reported);

/// The position (compressed against the stream's point in a ghost update, else three floats),
/// the orientation, both momenta and the rest flag.
void writeBodyState(BitStream* stream, const RigidBody& body, bool compressed);
/// Reads what writeBodyState wrote into the body, normalising the orientation (zero becomes
/// the identity) and deriving the velocities; false for an over-read or a value that is not
/// finite, or momenta whose velocities overflow.
bool readBodyState(BitStream* stream, RigidBody& body, bool compressed);
} // namespace RigidContacts
