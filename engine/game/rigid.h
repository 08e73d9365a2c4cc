// RigidBody: the state of one simulated rigid body (momenta, orientation, inertia) and the
// operations that integrate it, apply impulses and resolve a single contact. It is a plain
// record owned by value by a mover (rigid shapes, vehicles), which sets its mass, inertia,
// restitution and friction, fills the force accumulators each step, runs collision handling
// through resolveCollision and integrates. It never touches the scene, the network or script.
//
// Velocities are derived: linearVelocity follows linearMomentum x invMass and angularVelocity
// invWorldInertia x angularMomentum after every operation that changes them. Owners that write
// the momenta or the orientation directly call updateWorldInertia and updateVelocity after.
#pragma once

#include "math/mMatrix.h"
#include "math/mQuat.h"

class RigidBody
{
public:
   Point3F force;
   Point3F angularForce;
   Point3F linearVelocity;
   Point3F position;
   Point3F linearMomentum;
   Point3F angularVelocity;
   QuatF orientation;
   Point3F angularMomentum;
   MatrixF objectInertia;    ///< body space; only the diagonal of the upper 3x3 is set
   MatrixF invObjectInertia;
   MatrixF invWorldInertia;
   Point3F centerOfMass;     ///< body space
   Point3F worldCenterOfMass;
   F32 mass;
   F32 invMass;              ///< the owner sets it with mass
   F32 restitution;
   F32 friction;
   bool atRest;

   RigidBody();

   void clearForces();
   /// Orientation and position from the matrix.
   void setTransform(const MatrixF& transform);
   void getTransform(MatrixF* transform) const;
   void setCenterOfMass(const Point3F& center);
   void updateCenterOfMass();
   /// The world point relative to the world centre of mass.
   Point3F leverArm(const Point3F& point) const { return point - worldCenterOfMass; }
   /// The velocity of the body at lever arm r.
   Point3F pointVelocity(const Point3F& r) const;
   void updateVelocity();
   void updateWorldInertia();
   void invertObjectInertia();
   /// Inertia of a solid box of the full size under the current mass.
   void setBoxInertia(const Point3F& size);
   /// Inertia of a solid sphere of radius 1 under the current mass.
   void setSphereInertia();
   /// Impulse J at lever arm r.
   void applyImpulse(const Point3F& r, const Point3F& impulse);
   /// The impulse along n needed per unit change of the velocity along n at lever arm r.
   F32 effectiveMass(const Point3F& r, const Point3F& n) const;
   /// A contact at world point p with normal n (away from the surface): an impulse with
   /// restitution and friction unless the point separates. Always true.
   bool resolveCollision(const Point3F& p, const Point3F& n);
   F32 kineticEnergy() const;
   void setAtRest();
   /// The body moves at that velocity from now on (its spin stays); it is no longer at rest.
   void setLinearVelocity(const Point3F& velocity);
   /// One semi-explicit step: position and rotation from the velocities of before the step,
   /// then the forces change the momenta.
   void integrate(F32 dt);
};
