// A float32 reference of particle motion for the emitter tests, written from the motion rule
// alone: the global generator's sequence (16807 x state mod 2^31 - 1, a fraction of 2^31),
// particles ejected straight along +z at a speed spread by one fraction, and each frame's
// integration: acceleration from the constant part, drag, wind and gravity, then velocity and
// position, all in F32 in this order (the build contracts nothing, so the results are exact).
#pragma once

#include "platform/types.h"
#include <vector>

namespace particleReference
{
struct Generator
{
   S32 state;
   S32 randI()
   {
      state = S32((S64(state) * 16807) % 2147483647);
      return state;
   }
   F32 randF() { return F32(F64(U32(randI())) * (1.0 / 2147483648.0)); }
};

struct Vec
{
   F32 x, y, z;
};

struct Motion
{
   F32 ejectionVelocity, velocityVariance;
   F32 drag, wind, gravity, constantAcceleration, inheritedFactor;
   Vec windVelocity, inherited;
};

struct Body
{
   Vec position, velocity, acceleration;
};

/// A particle born at the point: the six draws of a birth (kind, theta, phi, speed, angle,
/// spin), of which only the speed moves it.
inline Body birth(Generator& random, const Motion& m, const Vec& point)
{
   random.randF(); // kind
   random.randF(); // theta
   random.randF(); // phi
   const F32 speed = m.ejectionVelocity + m.velocityVariance * (2.0f * random.randF() - 1.0f);
   random.randF(); // angle
   random.randF(); // spin
   Body body;
   body.position = point;
   body.velocity = {0.0f + m.inherited.x * m.inheritedFactor, 0.0f + m.inherited.y * m.inheritedFactor,
                    speed + m.inherited.z * m.inheritedFactor};
   body.acceleration = {body.velocity.x * m.constantAcceleration, body.velocity.y * m.constantAcceleration,
                        body.velocity.z * m.constantAcceleration};
   return body;
}

inline void step(Body& b, const Motion& m, F32 t)
{
   const F32 ax = b.acceleration.x - b.velocity.x * m.drag - m.windVelocity.x * m.wind;
   const F32 ay = b.acceleration.y - b.velocity.y * m.drag - m.windVelocity.y * m.wind;
   F32 az = b.acceleration.z - b.velocity.z * m.drag - m.windVelocity.z * m.wind;
   az -= 9.81f * m.gravity;
   b.velocity = {b.velocity.x + ax * t, b.velocity.y + ay * t, b.velocity.z + az * t};
   b.position = {b.position.x + b.velocity.x * t, b.position.y + b.velocity.y * t, b.position.z + b.velocity.z * t};
}
} // namespace particleReference
