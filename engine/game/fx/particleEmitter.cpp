// Particle emitters: the datablock and the client-side object.
#include "game/fx/particleEmitter.h"
#include "math/mMathFn.h"
#include "math/mRandom.h"

IMPLEMENT_CO_DATABLOCK(ParticleEmitterData);
IMPLEMENT_CONOBJECT(ParticleEmitter);
ConsoleDatablockType(ParticleEmitterData)

namespace
{
/// The life of a particle of the default kind, ms.
const U32 DefaultParticleLifetimeMS = 1000;
/// The most particles one burst ejects: a datablock's count (which a server sends) never
/// makes a client allocate without bound.
const S32 MaxBurstParticles = 4096;
/// The longest frame the particles advance by at once, seconds.
const F32 MaxParticleStep = 0.5f;
} // namespace

bool ParticleEmitter::onNewDataBlock(GameBaseData* dataBlock)
{
   return dynamic_cast<ParticleEmitterData*>(dataBlock) && Parent::onNewDataBlock(dataBlock);
}

void ParticleEmitter::setColors(const Vector<ColorF>& colors)
{
   mColors = colors;
}

void ParticleEmitter::emitParticles(const Point3F& point, bool, const Point3F&, const Point3F&, U32)
{
   // No particle kind ejects yet: the emitter only follows where it is told to emit.
   mLastPoint = point;
}

void ParticleEmitter::emitParticlesAlong(const Point3F&, const Point3F& end, const Point3F&, const Point3F&, U32)
{
   mLastPoint = end;
}

void ParticleEmitter::emitParticleBurst(const Point3F& point, const Point3F& normal, F32 radius,
                                        const Point3F& velocity, S32 count)
{
   Point3F axis = normal;
   if (axis.x * axis.x <= 0.0001f && axis.y * axis.y <= 0.0001f && axis.z * axis.z <= 0.0001f)
      axis.set(0.0f, 0.0f, 1.0f);
   Point3F side = mFabs(axis.z) < 0.98f ? mCross(axis, Point3F(0.0f, 0.0f, 1.0f)) : mCross(axis, Point3F(0.0f, 1.0f, 0.0f));
   side.normalize();
   Point3F up = mCross(axis, side);
   up.normalize();
   const S32 burst = count < MaxBurstParticles ? count : MaxBurstParticles;
   for (S32 i = 0; i < burst; i++)
   {
      // Three draws, in this order: across, across, along.
      const F32 u = 1.0f - 2.0f * mRandF(0.0f, 1.0f);
      const F32 s = 1.0f - 2.0f * mRandF(0.0f, 1.0f);
      const F32 a = mRandF(0.0f, 1.0f);
      const Point3F offset = up * (radius * u) + side * (radius * s) + axis * (radius * a);
      Particle particle;
      particle.position = point + offset;
      particle.orientation = offset;
      particle.orientation.normalize();
      particle.velocity = velocity;
      particle.lifetime = DefaultParticleLifetimeMS;
      mParticles.push_back(particle);
   }
   const Point3F reach(radius, radius, radius);
   mObjectBox = Box3F(point - reach, point + reach);
   setTransform(getTransform());
}

void ParticleEmitter::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   const F32 step = seconds < MaxParticleStep ? seconds : MaxParticleStep;
   const U32 ms = U32(step * 1000.0f);
   if (ms == 0)
      return;
   for (S32 i = S32(mParticles.size()) - 1; i >= 0; i--)
   {
      Particle& particle = mParticles[i];
      particle.age += ms;
      if (particle.age > particle.lifetime)
         mParticles.erase(U32(i));
      else
         particle.position += particle.velocity * (F32(ms) / 1000.0f);
   }
}
