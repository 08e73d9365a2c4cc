// ParticleEmitter: registration, the particle blocks and lists, timed emission, bursts, and the
// motion and keys of the live particles.
#include "game/fx/particleEmitter.h"

#include "console/console.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "game/processList.h"
#include "math/mMathFn.h"
#include "math/mMatrix.h"
#include "math/mQuat.h"
#include "math/mRandom.h"
#include "zph/zphParticlePool.h"

// Turns elapsed time into particle births and moves the live particles. Emission calls walk a
// segment, work out the birth times that fall inside the frame, and take a record from the free
// list for each; the newest particle goes to the head of the live list, which the catch-up step
// relies on. A separate time call ages, frees and moves particles on that list. Particle records
// sit in blocks the emitter owns, so the two lists and the counts must stay in step with the
// blocks. Motion and look both come from the particle's own datablock, with optional colour, size
// and fade overrides from the emitter.
IMPLEMENT_CONOBJECT(ParticleEmitter);

Point3F ParticleEmitter::windVelocity(0.0f, 0.0f, 0.0f);

namespace
{
const F32 Gravity = 9.81f;         // units per second squared, down along z
const F32 MaxAdvanceSeconds = 0.5f; // the longest frame particles move by at once
const F32 EmptyBoxExtent = 1.0e10f; // the box of an emitter without particles

/// (randI mod (2v + 1)) - v in unsigned arithmetic: a spread of v either way.
U32 spread(U32 variance)
{
   // With v = 3 the remainder is 0 to 6 and the result -3 to 3. A negative result wraps as
   // unsigned, and adding it to an unsigned base wraps it back: a remainder of 1 gives -2, and a
   // base of 10 becomes 8.
   return U32(MRandom::scriptGenerator().randI()) % (2u * variance + 1u) - variance;
}

ColorF blend(const ColorF& a, const ColorF& b, F32 f)
{
   const F32 g = 1.0f - f;
   return ColorF(a.red * g + b.red * f, a.green * g + b.green * f, a.blue * g + b.blue * f,
                 a.alpha * g + b.alpha * f);
}
} // namespace

// ---- Construction and registration ----------------------------------------------------------------

ParticleEmitter::ParticleEmitter()
{
   // A client-side object only, never sent anywhere.
   mNetFlags = IsGhost;
   for (U32 i = 0; i < KeyCount; i++)
   {
      mSizes[i] = 1.0f;
      mColors[i].set(1.0f, 1.0f, 1.0f, 1.0f);
   }
}

ParticleEmitter::~ParticleEmitter()
{
   freeBlocks();
   // Only a temporary copy belongs to the emitter; a shared datablock is left alone.
   if (mOwnsDataBlock && mEmitterData && mEmitterData->isTempClone())
      delete mEmitterData;
}

bool ParticleEmitter::onNewDataBlock(GameBaseData* dataBlock)
{
   // A datablock of another type is refused before anything changes, so the current one stays in
   // use.
   ParticleEmitterData* data = dynamic_cast<ParticleEmitterData*>(dataBlock);
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   // The old copy is deleted only after the parent has accepted the new datablock, and not when
   // the same copy is set again, which would leave mEmitterData dangling.
   if (mOwnsDataBlock && mEmitterData != data && mEmitterData->isTempClone())
      delete mEmitterData;
   mEmitterData = data;
   mOwnsDataBlock = data->isTempClone();
   if (!mOwnsDataBlock)
      scriptOnNewDataBlock();
   return true;
}

void ParticleEmitter::visitDataBlocks(DataBlockVisit visit, void* context)
{
   Parent::visitDataBlocks(visit, context);
   // Only an owned copy is visited here; a shared datablock is not passed on.
   if (mOwnsDataBlock && mEmitterData)
      mEmitterData->visitDataBlocks(visit, context);
}

bool ParticleEmitter::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The datablock may already have been set through onNewDataBlock before registration; it is
   // then not applied a second time.
   if (!mEmitterData && !onNewDataBlock(mDataBlock))
      return false;
   SimGroup* cleanup = dynamic_cast<SimGroup*>(Sim::findObject("ClientMissionCleanup"));
   // Registration fails without the client's cleanup group, so an emitter cannot be added before
   // that group exists.
   if (!cleanup)
      return false;
   cleanup->addObject(this);
   // Ticked only once it has a live particle.
   unlinkFromProcessList();

   mLifetimeMS = mEmitterData->lifetimeMS;
   if (mEmitterData->lifetimeVarianceMS != 0)
      mLifetimeMS = S32(U32(mLifetimeMS) + spread(U32(mEmitterData->lifetimeVarianceMS)));
   if (mEmitterData->initialParticleCount > 0)
   {
      // Resets lists and counts first, so that the preallocated block is the only one and
      // mAllocatedCount matches it.
      freeBlocks();
      addBlock(U32(mEmitterData->initialParticleCount));
   }
   // A provisional box of 10 units a side, in place until emission or an external box replaces it.
   mObjectBox = Box3F(Point3F(-5.0f, -5.0f, -5.0f), Point3F(5.0f, 5.0f, 5.0f));
   resetWorldBox();
   if (mParticlePool)
      mParticlePool->addEmitter(this);
   return true;
}

void ParticleEmitter::onRemove()
{
   if (mParticlePool)
   {
      // Leaves the pool before the parent's removal runs, and clears the pointer so that later box
      // or priority changes no longer reach the pool.
      mParticlePool->removeEmitter(this);
      mParticlePool = nullptr;
   }
   removeFromScene();
   Parent::onRemove();
}

void ParticleEmitter::addBlock(U32 count)
{
   Particle* block = new Particle[count];
   mBlocks.push_back(block);
   // Pushes from the last element to the first, so the free list hands the block out in ascending
   // order. The test comes before the decrement takes effect, so the unsigned index ends cleanly
   // and a count of 0 pushes nothing.
   for (U32 i = count; i-- > 0;)
   {
      block[i].next = mFreeList;
      mFreeList = &block[i];
   }
   mAllocatedCount += S32(count);
}

void ParticleEmitter::freeBlocks()
{
   // Both lists run through these blocks, so lists and counts have to be cleared together with
   // them. Pointers to particles held elsewhere are invalid afterwards.
   for (Particle* block : mBlocks)
      delete[] block;
   mBlocks.clear();
   mFreeList = nullptr;
   mLiveList = nullptr;
   mAllocatedCount = 0;
   mLiveCount = 0;
}

// Moves a particle from the live list to the head of the free list. prev must be its direct
// predecessor, or null when it is the head. The particle's next pointer is overwritten, so a
// caller walking the live list has to read it beforehand.
void ParticleEmitter::freeLiveParticle(Particle* prev, Particle* particle)
{
   (prev ? prev->next : mLiveList) = particle->next;
   particle->next = mFreeList;
   mFreeList = particle;
   mLiveCount--;
}

// The keys are copied, and they show only while the datablock has useEmitterColors set.
void ParticleEmitter::setColors(const ColorF colors[KeyCount])
{
   for (U32 i = 0; i < KeyCount; i++)
      mColors[i] = colors[i];
}

void ParticleEmitter::setSizes(const F32 sizes[KeyCount])
{
   for (U32 i = 0; i < KeyCount; i++)
      mSizes[i] = sizes[i];
}

// ---- Emission ---------------------------------------------------------------------------------------

bool ParticleEmitter::emissionOver() const
{
   // A lifetime of zero or less sets no time limit. The comparison is strict, so an emitter with a
   // lifetime of 1000 still emits at exactly 1000 ms.
   return mDead || !mEmitterData || (mLifetimeMS > 0 && mElapsedTimeMS > mLifetimeMS);
}

U32 ParticleEmitter::nextPeriod() const
{
   U32 period = U32(mEmitterData->ejectionPeriodMS);
   if (mEmitterData->periodVarianceMS != 0)
      period += spread(U32(mEmitterData->periodVarianceMS));
   // A period of 0 would never end the emission loop.
   return period ? period : 1u;
}

void ParticleEmitter::joinSceneWhenLive()
{
   // Filed in the container at once; the scene graph takes it too where the client has one.
   if (mLiveCount <= 0 || getContainer())
      return;
   addToScene();
   linkBeforeInProcessList(&gClientProcessList);
}

void ParticleEmitter::emitParticles(const Point3F& point, bool useLastPosition, const Point3F& axis,
                                    const Point3F& velocity, U32 ms)
{
   if (emissionOver())
      return;
   mReferencePoint = point;
   // Starting at the previous call's end spreads births along the path of a moving emitter instead
   // of clumping them at its new position.
   const Point3F start = useLastPosition && mHasLastPosition ? mLastPosition : point;
   emitParticlesAlong(start, point, axis, velocity, ms);
}

// Births are spaced by period across calls, with the remainder carried in mNextParticleTime. With
// a steady period of 10 and ms = 32, particles are born at 10, 20 and 30 with ages 22, 12 and 2,
// and 8 ms stay pending. The next call's first birth falls at 8, a quarter of the way along its
// segment.
void ParticleEmitter::emitParticlesAlong(const Point3F& start, const Point3F& end, const Point3F& axis,
                                         const Point3F& velocity, U32 ms)
{
   if (emissionOver())
      return;
   // A cross product with z vanishes as the axis nears z, so y takes over from 0.9 on; normalizing
   // needs a vector of some length.
   Point3F thetaAxis = mFabs(axis.z) < 0.9f ? mCross(axis, Point3F(0.0f, 0.0f, 1.0f))
                                           : mCross(axis, Point3F(0.0f, 1.0f, 0.0f));
   thetaAxis.normalize();
   const Point3F segment = end - start;

   bool added = false;
   U32 d = mNextParticleTime;
   if (d != 0)
   {
      // No birth falls in this call: only the clock, the wait and the last position move on. This
      // also catches ms = 0 with a particle pending, so the division by ms below is never by zero.
      if (ms < d)
      {
         mInternalClock += ms;
         mNextParticleTime = d - ms;
         mLastPosition = end;
         mHasLastPosition = true;
         return;
      }
      // The pending particle is born where its time falls on the segment; it is not moved on.
      mInternalClock += d;
      ejectParticles(start + segment * (F32(d) / F32(ms)), axis, velocity, thetaAxis, ms - d);
      added = true;
      mNextParticleTime = 0;
   }
   while (d < ms)
   {
      const U32 period = nextPeriod();
      const U32 g = d + period;
      if (g > ms)
      {
         // The clock takes only the part of the call not yet counted, so over the whole call it
         // advances by exactly ms.
         mInternalClock += ms - d;
         mNextParticleTime = g - ms;
         break;
      }
      mInternalClock += period;
      const U32 age = ms - g;
      const U32 born = ejectParticles(start + segment * (F32(g) / F32(ms)), axis, velocity, thetaAxis, age);
      added = true;
      // Born before the end of the call: brought up to date at once, or gone if already dead.
      if (!mEmitterData->overrideAdvance && age != 0)
         advanceNewest(born, age);
      // A birth exactly at the end leaves nothing pending; the next call starts a full period.
      if (g == ms)
         break;
      d = g;
   }
   if (added)
      updateParticleBox();
   joinSceneWhenLive();
   mLastPosition = end;
   mHasLastPosition = true;
}

void ParticleEmitter::emitParticleBurst(const Point3F& point, const Point3F& normal, F32 radius,
                                        const Point3F& velocity, S32 count)
{
   if (emissionOver())
      return;
   Point3F axis = normal;
   // A normal whose components are all within 0.01 of zero has no usable direction, so z stands in
   // for it.
   if (axis.x * axis.x <= 0.0001f && axis.y * axis.y <= 0.0001f && axis.z * axis.z <= 0.0001f)
      axis.set(0.0f, 0.0f, 1.0f);
   Point3F side = mFabs(axis.z) < 0.98f ? mCross(axis, Point3F(0.0f, 0.0f, 1.0f))
                                       : mCross(axis, Point3F(0.0f, 1.0f, 0.0f));
   side.normalize();
   Point3F up = mCross(axis, side);
   up.normalize();

   // The cap bounds the work of one call; the warning appears once per emitter.
   if (count > MaxBurst)
   {
      if (!mBurstCapWarned)
         Con::warnf("ParticleEmitter(%s) burst limited to %d",
                    mEmitterData->getName() ? mEmitterData->getName() : "", S32(MaxBurst));
      mBurstCapWarned = true;
      count = MaxBurst;
   }
   MRandomLCG& random = MRandom::scriptGenerator();
   for (S32 i = 0; i < count; i++)
   {
      // Three draws, in this order: across, across, along.
      const F32 u = 1.0f - 2.0f * random.randF();
      const F32 s = 1.0f - 2.0f * random.randF();
      const F32 a = random.randF();
      // The draws across span both sides, the draw along only the forward one. With radius 2 and
      // draws 0.25, 0.75 and 0.5, the offset is +1 along up, -1 along side and +1 along the axis.
      const Point3F offset = up * (radius * u) + side * (radius * s) + axis * (radius * a);
      Point3F direction = offset;
      direction.normalize();
      // Each particle is ejected away from the burst point, with the burst axis as the axis its
      // theta tilt turns about.
      addParticle(point + offset, direction, velocity, axis, 0);
   }
   const Point3F reach(radius, radius, radius);
   mObjectBox = Box3F(point - reach, point + reach);
   resetWorldBox();
   joinSceneWhenLive();
   // A burst breaks the path: the next timed emission starts at its own point, not on a line from
   // an earlier one.
   mHasLastPosition = false;
}

void ParticleEmitter::emitParticlesWithTransform(const MatrixF& transform, const Point3F& point,
                                                 const Point3F& velocity, U32 ms)
{
   Point3F at = point;
   if (mEmitterData && mEmitterData->useEmitterTransform)
   {
      // Emission happens around the origin in the emitter's own space, and the object's transform
      // carries the placement.
      at.set(0.0f, 0.0f, 0.0f);
      mReferencePoint = at;
      setTransform(transform);
   }
   else
      mReferencePoint = point;
   Point3F axis;
   // The ejection axis is the transform's z axis; mulV rotates without translating.
   transform.mulV(Point3F(0.0f, 0.0f, 1.0f), &axis);
   emitParticles(at, true, axis, velocity, ms);
}

U32 ParticleEmitter::ejectParticles(const Point3F& position, const Point3F& axis, const Point3F& velocity,
                                    const Point3F& thetaAxis, U32 age)
{
   // The count tells advanceNewest how many particles at the head of the live list are new; it is
   // 0 when allocation was refused.
   return addParticle(position, axis, velocity, thetaAxis, age) ? 1 : 0;
}

// Brings the first count particles of the live list up to date. It must run straight after they
// are added, while they are still at the head. Age was already set at birth, so only motion is
// applied here, and a particle whose lifetime is shorter than ms goes straight back to the free
// list.
void ParticleEmitter::advanceNewest(U32 count, U32 ms)
{
   const F32 t = F32(ms) / 1000.0f;
   Particle* prev = nullptr;
   Particle* particle = mLiveList;
   for (U32 i = 0; i < count && particle; i++)
   {
      Particle* next = particle->next;
      if (particle->lifetime < ms)
         freeLiveParticle(prev, particle);
      else
      {
         stepParticle(*particle, t);
         prev = particle;
      }
      particle = next;
   }
}

Particle* ParticleEmitter::allocateParticle(ParticleData*& kind)
{
   const ParticleEmitterData* data = mEmitterData;
   const U32 kinds = data ? data->particleDataBlocks.size() : 0;
   if (kinds == 0)
      return nullptr;
   if (mLiveCount >= MaxLiveParticles)
   {
      if (!mLiveCapWarned)
         Con::warnf("ParticleEmitter(%s) live particles limited to %d", data->getName() ? data->getName() : "",
                    S32(MaxLiveParticles));
      mLiveCapWarned = true;
      return nullptr;
   }
   // Counted before the particle is taken: a live count above the allocated count means the free
   // list is empty, so a block is added before mFreeList is read.
   mLiveCount++;
   if (mLiveCount > mAllocatedCount)
   {
      addBlock(BlockSize);
      mEmitterData->computeInitialListSize(mAllocatedCount);
   }
   Particle* particle = mFreeList;
   mFreeList = particle->next;
   particle->next = mLiveList;
   mLiveList = particle;

   MRandomLCG& random = MRandom::scriptGenerator();
   // Picks a kind evenly. With 3 kinds a draw of 0.5 gives ceil(1.5) - 1 = 1; a draw of 0 would
   // give -1, which the clamp turns into 0.
   const S32 index = mClamp(S32(mCeil(random.randF() * F32(kinds))) - 1, 0, S32(kinds) - 1);
   kind = data->particleDataBlocks[U32(index)];
   return particle;
}

Particle* ParticleEmitter::addParticle(const Point3F& position, const Point3F& axis, const Point3F& velocity,
                                       const Point3F& thetaAxis, U32 age)
{
   ParticleData* particleData = nullptr;
   Particle* particle = allocateParticle(particleData);
   if (!particle)
      return nullptr;
   const ParticleEmitterData* data = mEmitterData;
   MRandomLCG& random = MRandom::scriptGenerator();
   // A constrained particle keeps its base relative to the reference point, so it starts from zero
   // and stepParticle adds the reference point.
   const Point3F base = particleData->constrainPos ? Point3F(0.0f, 0.0f, 0.0f) : position;

   const F32 theta = data->thetaMin + (data->thetaMax - data->thetaMin) * random.randF();
   // The reference angle turns with the emitter's clock: at 90 degrees per second and a clock of
   // 2000 ms it is 180 degrees, plus a random part of phiVariance.
   const F32 phi = data->phiReferenceVel * (F32(mInternalClock) / 1000.0f) + data->phiVariance * random.randF();
   MatrixF rotation;
   Point3F direction;
   // First tilts the axis by theta, then swings the tilted direction round the axis by phi. The
   // order matters: turning the axis about itself first would do nothing.
   AngAxisF(thetaAxis, mDegToRad(theta)).setMatrix(&rotation);
   rotation.mulP(axis, &direction);
   AngAxisF(axis, mDegToRad(phi)).setMatrix(&rotation);
   rotation.mulP(direction);

   // The variance goes either way: 10 with a variance of 2 gives speeds from 8 to 12.
   F32 speed = data->ejectionVelocity + data->velocityVariance * (2.0f * random.randF() - 1.0f);
   if (data->ejectionInvert)
      speed = -speed;
   particle->basePosition = base + direction * data->ejectionOffset;
   particle->position = particle->basePosition;
   particle->velocity = direction * speed;
   if (data->orientParticles)
      particle->orientation = direction;
   else
   {
      const F32 angle = particleData->spinAngle + particleData->angleVariance * (2.0f * random.randF() - 1.0f);
      particle->orientation.set(mDegToRad(angle), 0.0f, 0.0f);
   }
   particle->acceleration.set(0.0f, 0.0f, 0.0f);
   particle->spareFloat = 0.0f;
   particle->age = age;
   // initParticle needs the fields set above, and updateParticleKeys needs the datablock and
   // lifetime that initParticle sets, so this order must hold.
   particleData->initParticle(*particle, velocity);
   updateParticleKeys(*particle);
   return particle;
}

// ---- Time ---------------------------------------------------------------------------------------------

void ParticleEmitter::advanceTime(F32 seconds)
{
   if (seconds < 0.00001f)
      return;
   Parent::advanceTime(seconds);
   // Caps the step after a long frame. The parent has already received the full time, while the
   // emitter's elapsed time and its particles advance by the capped one.
   if (seconds > MaxAdvanceSeconds)
      seconds = MaxAdvanceSeconds;
   if (mDead)
      return;
   // Truncates to whole milliseconds: 0.0166 s counts as 16 ms, and the motion below uses the same
   // 16 ms.
   const U32 ms = U32(seconds * 1000.0f);
   mElapsedTimeMS += S32(ms);
   if (ms == 0)
      return;
   // Aging and motion in one walk over the live list: each particle ages, goes back to the free
   // list when its life is over, or takes its step. Nothing of a step depends on another
   // particle, so this is the aging pass followed by updateParticles, without a second walk.
   const F32 t = F32(ms) / 1000.0f;
   Particle* prev = nullptr;
   for (Particle* particle = mLiveList; particle;)
   {
      // Read before the particle can be freed, since freeing redirects its next pointer into the
      // free list.
      Particle* next = particle->next;
      particle->age += ms;
      if (particle->age > particle->lifetime)
         freeLiveParticle(prev, particle);
      else
      {
         stepParticle(*particle, t);
         prev = particle;
      }
      particle = next;
   }
   // Only flags the deletion; processTick carries it out on a later tick.
   if (mLiveCount == 0 && mDeleteWhenEmpty)
      mDeleteOnTick = true;
}

void ParticleEmitter::processTick(const Move* move)
{
   Parent::processTick(move);
   if (!mDeleteOnTick)
      return;
   mDead = true;
   deleteObject();
}

void ParticleEmitter::stepParticle(Particle& particle, F32 t)
{
   const ParticleData& data = *particle.dataBlock;
   Point3F a = particle.acceleration - particle.velocity * data.dragCoefficient - windVelocity * data.windCoefficient;
   a.z -= Gravity * data.gravityCoefficient;
   // Velocity is updated first and the new velocity moves the base. With gravityCoefficient 1 and
   // a step of 0.1 s, z velocity drops by 0.981 and that drop already counts in this step's
   // movement.
   particle.velocity += a * t;
   particle.basePosition += particle.velocity * t;
   // Runs between integration and the final position, so a change it makes to basePosition shows
   // in the same step.
   updateParticleExtra(particle);
   particle.position = data.constrainPos ? particle.basePosition + mReferencePoint : particle.basePosition;
   updateParticleKeys(particle);
}

// Moves every live particle without aging or freeing it; ages must be brought up to date
// separately.
void ParticleEmitter::updateParticles(U32 ms)
{
   const F32 t = F32(ms) / 1000.0f;
   for (Particle* particle = mLiveList; particle; particle = particle->next)
      stepParticle(*particle, t);
}

void ParticleEmitter::updateParticleKeys(Particle& particle) const
{
   const ParticleData& data = *particle.dataBlock;
   const U32 age = getMin(particle.age, particle.lifetime);
   // A zero lifetime counts as the end of life, which avoids dividing by zero.
   const F32 t = particle.lifetime ? F32(age) / F32(particle.lifetime) : 1.0f;
   U32 i = 1;
   // Finds the first key at or after t, starting at 1 so that key i - 1 exists. With times 0, 0.5
   // and 1, an age of 250 in a lifetime of 1000 gives t = 0.25, i = 1 and f = 0.5.
   while (i < KeyCount && data.times[i] < t)
      i++;
   // Past the last key time the particle keeps the colour and size it already has.
   if (i == KeyCount)
      return;
   // Two equal key times give the later key.
   const F32 span = data.times[i] - data.times[i - 1];
   const F32 f = span > 0.0f ? (t - data.times[i - 1]) / span : 1.0f;

   // The emitter's own keys replace only the values; the key times still come from the particle's
   // datablock. Emitter sizes also skip sizeBias.
   const ColorF* colors = mEmitterData->useEmitterColors ? mColors : data.colors;
   particle.color = blend(colors[i - 1], colors[i], f);
   if (mEmitterData->useEmitterSizes)
      particle.size = mSizes[i - 1] * (1.0f - f) + mSizes[i] * f;
   else
      particle.size = (data.sizes[i - 1] * (1.0f - f) + data.sizes[i] * f) * data.sizeBias;

   if (mEmitterData->fadeColor)
   {
      particle.color.red *= mFadeFactor;
      particle.color.green *= mFadeFactor;
      particle.color.blue *= mFadeFactor;
   }
   if (mEmitterData->fadeAlpha)
      particle.color.alpha *= mFadeFactor;
   if (mEmitterData->fadeSize)
      particle.size *= mFadeFactor;
}

// ---- Bounds and queries ---------------------------------------------------------------------------------

void ParticleEmitter::updateParticleBox()
{
   // A box set from outside takes precedence over the particles' extent.
   if (mHasExternalBox)
      return;
   if (!mLiveList)
      mObjectBox = Box3F(Point3F(-EmptyBoxExtent, -EmptyBoxExtent, -EmptyBoxExtent),
                         Point3F(EmptyBoxExtent, EmptyBoxExtent, EmptyBoxExtent));
   else
   {
      // Starts from the first particle, not from zero, so the origin is not drawn into the box.
      mObjectBox = Box3F(mLiveList->position, mLiveList->position);
      for (const Particle* particle = mLiveList->next; particle; particle = particle->next)
      {
         mObjectBox.min.setMin(particle->position);
         mObjectBox.max.setMax(particle->position);
      }
   }
   setTransform(getTransform());
   if (mParticlePool)
      mParticlePool->updateBox(this);
}

void ParticleEmitter::setExternalBox(const Box3F& box)
{
   mObjectBox = box;
   mHasExternalBox = true;
   resetWorldBox();
   if (mParticlePool)
      mParticlePool->updateBox(this);
}

void ParticleEmitter::setSortPriority(U8 priority)
{
   mSortPriority = priority;
   if (mParticlePool)
      mParticlePool->lowerSortPriority(priority);
}

ColorF ParticleEmitter::getAverageParticleColor() const
{
   // Opaque black stands for no particles and keeps the division below from being by zero.
   if (!mLiveList)
      return ColorF(0.0f, 0.0f, 0.0f, 1.0f);
   ColorF sum(0.0f, 0.0f, 0.0f, 0.0f);
   for (const Particle* particle = mLiveList; particle; particle = particle->next)
   {
      sum.red += particle->color.red;
      sum.green += particle->color.green;
      sum.blue += particle->color.blue;
      sum.alpha += particle->color.alpha;
   }
   // Relies on mLiveCount matching the length of the live list, which allocateParticle and
   // freeLiveParticle maintain.
   const F32 count = F32(mLiveCount);
   return ColorF(sum.red / count, sum.green / count, sum.blue / count, sum.alpha / count);
}
