#include "game/rigid.h"

#include "math/mMathFn.h"
#include "math/mMatrixProduct.h"
#include "math/mQuat.h"

#include <xmmintrin.h>

namespace
{
/// The upper 3x3 of m times v.
inline Point3F mul3(const MatrixF& m, const Point3F& v)
{
   Point3F out;
   m.mulV(v, &out);
   return out;
}

/// True when q.mulP(p) is a zero in every coordinate, so that base + that turn, or that turn +
/// base, is base whenever no coordinate of base is a zero (whose sign the turn's zeros could
/// change; a NaN coordinate comes out the same NaN either way). The turn is zeros when p is a
/// zero vector (a body whose centre of mass is its origin) and every product of the turn is
/// finite times zero: q is finite, and so is its inverse, which divides by the squared length n
/// (at least the smallest normal float, or 0 and left undivided, or beyond the largest and
/// divided to zeros; only a length between 0 and the smallest normal can make it infinite).
inline bool turnLeaves(const Point3F& base, const QuatF& q, const Point3F& p)
{
   if (!(p.x == 0.0f && p.y == 0.0f && p.z == 0.0f && base.x != 0.0f && base.y != 0.0f && base.z != 0.0f))
      return false;
   // The four finiteness tests in one vector compare: on the resting step this runs in, it is
   // measurably cheaper than four scalar tests and their branches.
   const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_loadu_ps(&q.x));
   if (_mm_movemask_ps(_mm_cmple_ps(magnitude, _mm_set1_ps(3.40282347e38f))) != 0xf)
      return false;
   const F32 n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
   return !(n > 0.0f && n < 1.17549435e-38f);
}
} // namespace

RigidBody::RigidBody()
   : force(0.0f, 0.0f, 0.0f), angularForce(0.0f, 0.0f, 0.0f), linearVelocity(0.0f, 0.0f, 0.0f),
     position(0.0f, 0.0f, 0.0f), linearMomentum(0.0f, 0.0f, 0.0f), angularVelocity(0.0f, 0.0f, 0.0f),
     orientation(0.0f, 0.0f, 0.0f, 1.0f), angularMomentum(0.0f, 0.0f, 0.0f), objectInertia(true),
     invObjectInertia(true), invWorldInertia(true), centerOfMass(0.0f, 0.0f, 0.0f),
     worldCenterOfMass(0.0f, 0.0f, 0.0f), mass(1.0f), invMass(1.0f), restitution(0.3f), friction(0.5f),
     atRest(false)
{
}

void RigidBody::clearForces()
{
   force.set(0.0f, 0.0f, 0.0f);
   angularForce.set(0.0f, 0.0f, 0.0f);
}

void RigidBody::setTransform(const MatrixF& transform)
{
   orientation.set(transform);
   position.set(transform[3], transform[7], transform[11]);
   updateCenterOfMass();
}

void RigidBody::getTransform(MatrixF* transform) const
{
   orientation.setMatrix(transform);
   transform->setPosition(position);
}

void RigidBody::setCenterOfMass(const Point3F& center)
{
   centerOfMass = center;
   updateCenterOfMass();
}

void RigidBody::updateCenterOfMass()
{
   // Adding a zero keeps a NaN's quieting as the full sum does.
   if (turnLeaves(position, orientation, centerOfMass))
   {
      worldCenterOfMass = position + Point3F(0.0f, 0.0f, 0.0f);
      return;
   }
   Point3F turned;
   orientation.mulP(centerOfMass, &turned);
   worldCenterOfMass = turned + position;
}

Point3F RigidBody::pointVelocity(const Point3F& r) const
{
   return mCross(angularVelocity, r) + linearVelocity;
}

void RigidBody::updateVelocity()
{
   linearVelocity = linearMomentum * invMass;
   angularVelocity = mul3(invWorldInertia, angularMomentum);
}

void RigidBody::updateWorldInertia()
{
   // R I^-1 R^T, every substep: the rotation built and both products taken in registers, with
   // the arithmetic of the quaternion's matrix and of the multiply kernel.
   using namespace MatrixProduct;
   Rows rotation;
   if (orientation.x * orientation.x + orientation.y * orientation.y + orientation.z * orientation.z < 1e-19f)
      rotation = {{_mm_set_ps(0.0f, 0.0f, 0.0f, 1.0f), _mm_set_ps(0.0f, 0.0f, 1.0f, 0.0f),
                   _mm_set_ps(0.0f, 1.0f, 0.0f, 0.0f), _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f)}};
   else
   {
      F32 e[9];
      mQuatRotationEntries(orientation.x, orientation.y, orientation.z, orientation.w, e);
      rotation = {{_mm_set_ps(0.0f, e[2], e[1], e[0]), _mm_set_ps(0.0f, e[5], e[4], e[3]),
                   _mm_set_ps(0.0f, e[8], e[7], e[6]), _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f)}};
   }
   store(product(product(rotation, load(invObjectInertia)), transpose(rotation)), invWorldInertia);
}

void RigidBody::invertObjectInertia()
{
   invObjectInertia = objectInertia;
   invObjectInertia.inverseDouble();
}

void RigidBody::setBoxInertia(const Point3F& size)
{
   const F32 k = mass / 12.0f;
   objectInertia.identity();
   objectInertia(0, 0) = k * (size.y * size.y + size.z * size.z);
   objectInertia(1, 1) = k * (size.x * size.x + size.z * size.z);
   objectInertia(2, 2) = k * (size.x * size.x + size.y * size.y);
   objectInertia(3, 3) = 1.0f;
   invertObjectInertia();
   updateWorldInertia();
}

void RigidBody::setSphereInertia()
{
   objectInertia.identity();
   objectInertia(0, 0) = objectInertia(1, 1) = objectInertia(2, 2) = 0.4f * mass;
   invertObjectInertia();
   updateWorldInertia();
}

void RigidBody::applyImpulse(const Point3F& r, const Point3F& impulse)
{
   atRest = false;
   linearMomentum += impulse;
   linearVelocity = linearMomentum * invMass;
   angularMomentum += mCross(r, impulse);
   angularVelocity = mul3(invWorldInertia, angularMomentum);
}

F32 RigidBody::effectiveMass(const Point3F& r, const Point3F& n) const
{
   const Point3F w = mul3(invWorldInertia, mCross(r, n));
   return 1.0f / (mDot(n, mCross(w, r)) + invMass);
}

[[gnu::flatten]] bool RigidBody::resolveCollision(const Point3F& p, const Point3F& n)
{
   atRest = false;
   const Point3F r = leverArm(p);
   const Point3F v = pointVelocity(r);
   const F32 b = -mDot(n, v);
   if (b < 0.0f)
      return true;

   const F32 jn = effectiveMass(r, n) * b * (restitution + 1.0f);
   Point3F impulse = n * jn;

   // Friction opposes the sliding, and at most stops it at this point.
   const Point3F vt = v + n * b;
   const F32 sliding = vt.len();
   if (sliding != 0.0f)
   {
      const Point3F t = -vt / sliding;
      const F32 byFriction = jn * friction;
      const F32 toStop = sliding * effectiveMass(r, t);
      impulse += t * (byFriction < toStop ? byFriction : toStop);
   }
   applyImpulse(r, impulse);
   return true;
}

F32 RigidBody::kineticEnergy() const
{
   QuatF inverse = orientation;
   inverse.inverse();
   Point3F wb;
   inverse.mulP(angularVelocity, &wb);
   return 0.5f * (mass * linearVelocity.lenSquared() + wb.x * wb.x / invObjectInertia(0, 0) +
                  wb.y * wb.y / invObjectInertia(1, 1) + wb.z * wb.z / invObjectInertia(2, 2));
}

void RigidBody::setLinearVelocity(const Point3F& velocity)
{
   atRest = false;
   linearMomentum = velocity * mass;
   linearVelocity = linearMomentum * invMass;
}

void RigidBody::setAtRest()
{
   atRest = true;
   linearVelocity.set(0.0f, 0.0f, 0.0f);
   linearMomentum.set(0.0f, 0.0f, 0.0f);
   angularVelocity.set(0.0f, 0.0f, 0.0f);
   angularMomentum.set(0.0f, 0.0f, 0.0f);
}

[[gnu::flatten]] void RigidBody::integrate(F32 dt)
{
   // Rotation about the world centre of mass by |w| dt, from the angular velocity of before.
   const F32 w = angularVelocity.len();
   if (w != 0.0f)
   {
      const F32 a = -0.5f * w * dt;
      const F32 sinA = mSin(a) / w;
      const QuatF delta(angularVelocity.x * sinA, angularVelocity.y * sinA, angularVelocity.z * sinA, mCos(a));
      QuatF turned;
      turned.mul(orientation, delta);
      orientation = turned.normalize();
      const Point3F offset = position - worldCenterOfMass;
      if (turnLeaves(worldCenterOfMass, delta, offset))
         position = worldCenterOfMass + Point3F(0.0f, 0.0f, 0.0f);
      else
      {
         Point3F arm;
         delta.mulP(offset, &arm);
         position = worldCenterOfMass + arm;
      }
   }
   angularMomentum += angularForce * dt;
   position += linearVelocity * dt;
   linearMomentum += force * dt;
   linearVelocity = linearMomentum * invMass;
   updateWorldInertia();
   updateVelocity();
   updateCenterOfMass();
}
