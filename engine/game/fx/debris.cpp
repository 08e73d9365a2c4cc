// Debris: one piece's registration, flight, bounces, end, and the script method init.
#include "game/fx/debris.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "game/fx/explosion.h"
#include "game/fx/fxValues.h"
#include "game/fx/particleEmitter.h"
#include "math/mRandom.h"
#include "math/mathUtils.h"
#include "sim/container.h"
#include "ts/tsPartInstance.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include <cstdio>

// Flies one piece of debris on the client. onAdd draws the piece's random values, makes its
// emitters and chooses its bounds. From then on advanceTime moves the render transform frame by
// frame, while processTick copies that transform to the object and deletes the piece once its
// lifetime is used up. A collision reflects the velocity and uses up a bounce, and the last bounce
// may explode the piece, set it upright or stop it. Position and velocity must be given through
// init before registration if they are to shape the launch.
IMPLEMENT_CONOBJECT(Debris);

namespace
{
const F32 Gravity = -9.81f;           // units per second squared, along z
const F32 NoTerminalVelocity = 0.0001f; // at or below it the fall is not capped
const F32 DegreesToRadians = F32(M_PI) / 180.0f;
} // namespace

Debris::Debris()
{
   mTypeMask |= DebrisObjectType;
}

Debris::~Debris()
{
   delete mShapeInstance;
   // A piece that never registered holds no share of its source instance.
   delete mPart;
   if (mOwnsData)
      delete mData;
}

void Debris::registerFields()
{
   Parent::registerFields();
   addGroup("Misc");
   addField("lifetime", TypeF32, Offset(mLifetime, Debris));
   endGroup("Misc");
}

bool Debris::onNewDataBlock(GameBaseData* dataBlock)
{
   DebrisData* data = dynamic_cast<DebrisData*>(dataBlock);
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   // An owned clone is freed only when a different datablock replaces it; being handed the same
   // one again must not destroy it.
   if (mOwnsData && mData != data)
      delete mData;
   mData = data;
   mOwnsData = data->isTempClone();
   if (!mOwnsData)
      scriptOnNewDataBlock();
   return true;
}

void Debris::init(const Point3F& position, const Point3F& velocity)
{
   setPosition(position);
   setVelocity(velocity);
}

ParticleEmitter* Debris::getEmitter(U32 slot) const
{
   return slot < U32(DebrisData::EmitterCount) ? mEmitters[slot].getObject() : nullptr;
}

// Size 2 gives slot 0 the keys 1, 2, 3, 3 and so on, and the other slots 0, 1, 2, 2 and so on.
void Debris::emitterSizes(U32 slot, F32 size, F32 sizes[SizeKeys])
{
   const F32 first = slot == 0 ? 0.5f : 0.0f;
   const F32 second = slot == 0 ? 1.0f : 0.5f;
   const F32 rest = slot == 0 ? 1.5f : 1.0f;
   sizes[0] = first * size;
   sizes[1] = second * size;
   for (U32 i = 2; i < SizeKeys; i++)
      sizes[i] = rest * size;
}

// ---- Registration -------------------------------------------------------------------------------------

bool Debris::onAdd()
{
   if (!getServerConnection() || !Parent::onAdd())
      return false;
   if (!mData && !onNewDataBlock(mDataBlock))
      return false;

   // The draws in their order: lifetime, bounces, three for the spin, then the speed.
   MRandomLCG& random = MRandom::scriptGenerator();
   // The factor runs from -1 to 1: lifetime 3, variance 1 and a draw of 0.25 give 2.5. This
   // overwrites a lifetime set through the field before registration.
   mLifetime = mData->lifetime + mData->lifetimeVariance * (2.0f * random.randF() - 1.0f);

   for (U32 i = 0; i < DebrisData::EmitterCount; i++)
   {
      ParticleEmitterData* emitterData = mData->emitterList[i];
      if (!emitterData)
         continue;
      ParticleEmitter* emitter = new ParticleEmitter;
      // A failed emitter only leaves its slot empty; the piece itself still registers.
      if (!emitter->onNewDataBlock(emitterData->cloneWithSubstitutions(mSubstitutionSource, mSubstitutionIndex)) ||
          !emitter->registerObject())
      {
         Con::warnf("Could not register emitter for particle of class: %s", mData->getName() ? mData->getName() : "");
         delete emitter;
         continue;
      }
      F32 sizes[SizeKeys];
      emitterSizes(i, mSize, sizes);
      emitter->setSizes(sizes);
      mEmitters[i] = emitter;
   }

   mBounces = mData->numBounces + FxValues::spread(random, mData->bounceVariance);
   // Each draw has its own statement because C++ does not fix the order of draws within one
   // expression. With speeds of 100 to 300 and every draw 0.5, x is 200 degrees per second and z
   // is 200 * 0.3 = 60.
   const F32 spinRange = mData->maxSpinSpeed - mData->minSpinSpeed;
   mSpin.x = mData->minSpinSpeed + spinRange * random.randF();
   mSpin.y = 0.0f;
   const F32 spinZ = mData->minSpinSpeed + spinRange * random.randF();
   mSpin.z = spinZ * (0.1f + 0.4f * random.randF());
   mElasticity = mData->elasticity;
   mFriction = mData->friction;

   const ResourceHandle<TSShape>& shape = mData->getShape();
   if (!shape.isNull())
   {
      mObjectBox = shape->bounds;
      mShapeInstance = new TSShapeInstance(shape, true);
   }
   else
      mObjectBox = Box3F(Point3F(-1.0f, -1.0f, -1.0f), Point3F(1.0f, 1.0f, 1.0f));
   // A part taken from another shape overrides the bounds chosen above.
   if (mPart)
   {
      mRadius = mPart->getRadius() * 0.5f;
      mObjectBox = mPart->getBounds();
   }
   resetWorldBox();

   // Only the direction of the initial velocity survives here: (0, 0, 5) with a drawn speed of 9
   // becomes (0, 0, 9). A datablock velocity of 0 keeps the initial velocity whole and takes no
   // draw.
   if (mData->velocity != 0.0f)
   {
      const F32 speed = mData->velocity + random.randFRange(-mData->velocityVariance, mData->velocityVariance);
      if (mVelocity.len() > 0.0001f)
         mVelocity.normalize();
      mVelocity *= speed;
   }
   if (mData->useRadiusMass)
   {
      // The radius is raised to at least baseRadius, so k never exceeds 1: base 1 and radius 2
      // halve the elasticity, friction and spin. The piece's own copies are scaled, not the shared
      // datablock.
      mRadius = getMax(mRadius, mData->baseRadius);
      // A piece without size keeps its values: there is nothing to scale them by.
      const F32 k = mRadius > 0.0f ? mData->baseRadius / mRadius : 1.0f;
      mElasticity *= k;
      mFriction *= k;
      mSpin *= k;
   }

   joinClientWorld();
   return true;
}

void Debris::onRemove()
{
   for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters)
   {
      // The emitters are not deleted with the piece, so particles already in the air can live out
      // their time.
      if (ParticleEmitter* live = emitter)
         live->setDeleteWhenEmpty();
      emitter = nullptr;
   }
   if (mPart)
   {
      // The source is fetched first because it is reached through the part, and the part goes
      // before the instance it was taken from. The piece that gives up the last share deletes the
      // source.
      TSShapeInstance* source = mPart->getSourceShapeInstance();
      delete mPart;
      mPart = nullptr;
      source->decDebrisRefCount();
      if (source->getDebrisRefCount() == 0)
         delete source;
   }
   Parent::onRemove();
}

// ---- Ticks and frames ----------------------------------------------------------------------------------

void Debris::processTick(const Move* move)
{
   Parent::processTick(move);
   // Flight happens on the render transform in advanceTime; this brings the object's own transform
   // up to it.
   setTransform(getRenderTransform());
   // The deletion waits for a tick, since advanceTime only sets the lifetime to 0. It stays the
   // last step because the piece is gone afterwards.
   if (mLifetime <= 0.0f)
      deleteObject();
}

void Debris::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   mLifetime -= seconds;
   if (mLifetime <= 0.0f)
   {
      mLifetime = 0.0f;
      return;
   }
   // Taken before the move, as the start of the path along which the emitters spread their
   // particles.
   mLastPosition = getRenderPosition();
   if (!mStatic)
   {
      // The frame's spin, move and bounce build one transform, set once: setting the render
      // transform inverts it and moves the world box, the most of a piece's frame.
      MatrixF transform = spun(seconds);
      const F32 speed = mVelocity.len();
      // A frame either brakes or falls, not both. At velocity 25 with a limit of 20 the whole
      // vector is scaled by 0.8, sideways motion included.
      if (mData->terminalVelocity > NoTerminalVelocity && speed > mData->terminalVelocity)
         mVelocity *= mData->terminalVelocity / speed;
      else
         mVelocity.z += Gravity * mData->gravModifier * seconds;
      const Point3F end = mLastPosition + mVelocity * seconds;
      const bool bounced = bounce(end, seconds, transform);
      if (!bounced)
         transform.setPosition(end);
      setRenderTransform(transform);
      // Must follow setRenderTransform: explode and snap read the render transform, and a snap
      // made earlier would be overwritten.
      if (bounced)
         useUpBounce();
   }
   emitAlongPath(seconds);
}

MatrixF Debris::spun(F32 seconds) const
{
   // The spin is in degrees per second: 200 over 0.05 s is a turn of 10 degrees, about 0.175
   // radians.
   const MatrixF turn(mSpin * (seconds * DegreesToRadians));
   MatrixF transform = getRenderTransform();
   transform.setPosition(Point3F(0.0f, 0.0f, 0.0f));
   transform.mul(turn);
   transform.setPosition(getRenderPosition());
   return transform;
}

bool Debris::bounce(const Point3F& end, F32 seconds, MatrixF& transform)
{
   const Point3F start = getRenderPosition();
   const Point3F move = end - start;
   const F32 moved = move.len();
   // Without movement there is no direction, and the division below would be by zero.
   if (moved == 0.0f)
      return false;
   const Point3F direction = move / moved;
   // The ray reaches one radius past the end point, so the surface is met by the piece's edge
   // rather than its centre.
   const Point3F rayEnd = end + direction * mRadius;
   const F32 ratio = moved / (rayEnd - start).len();
   U32 mask = TerrainObjectType | InteriorObjectType;
   if (!mData->ignoreWater)
      mask |= WaterObjectType;
   RayInfo hit;
   Container* container = getContainer();
   if (!container || !container->castRay(start, rayEnd, mask, &hit))
      return false;

   const Point3F& normal = hit.normal;
   // Reflects first, then brakes along the surface, then scales everything. On flat ground (3, 0,
   // -4) becomes (3, 0, 4); friction 0.5 makes it (1.5, 0, 4) and elasticity 0.5 (0.75, 0, 2).
   mVelocity -= normal * (2.0f * mDot(mVelocity, normal));
   const Point3F tangent = mVelocity - normal * mDot(mVelocity, normal);
   mVelocity -= tangent * mFriction;
   mVelocity *= mElasticity;
   // The way back uses the unit direction: the piece is put back at most one unit from where
   // it started before the rebound is added.
   transform.setPosition(start + direction * (hit.t * ratio) + mVelocity * seconds);
   mSpin *= mElasticity;
   return true;
}

void Debris::useUpBounce()
{
   // The count goes on down, so the actions repeat at later bounces while the piece moves.
   if (--mBounces > 0)
      return;
   // The explosion comes before the snap, so it takes the position of the bounce. The lifetime of
   // 0 then lets the next tick remove the piece.
   if (mData->explodeOnMaxBounce)
   {
      explode();
      mLifetime = 0.0f;
   }
   if (mData->snapOnMaxBounce)
      snap();
   // A static piece skips the flight in advanceTime and so has no further bounces, but its
   // emitters go on.
   if (mData->staticOnMaxBounce)
      mStatic = true;
}

void Debris::snap()
{
   // Flattened and made unit again: a shorter forward axis would squash the piece.
   Point3F forward = getRenderTransform().getColumn(1);
   forward.z = 0.0f;
   // A piece whose forward axis points straight up or down has nothing left after flattening, so
   // it faces along y.
   if (forward.len() > 0.0001f)
      forward.normalize();
   else
      forward.set(0.0f, 1.0f, 0.0f);
   MatrixF transform = MathUtils::createOrientFromDir(forward);
   transform.setPosition(getPosition() + Point3F(0.0f, 0.0f, 0.1f));
   setRenderTransform(transform);
}

void Debris::explode()
{
   if (!mData->explosion || !canStartEffects())
      return;
   const Point3F position = getRenderPosition();
   Explosion* explosion = new Explosion;
   explosion->setSubstitutionSource(mSubstitutionSource, mSubstitutionIndex);
   // The depth grows by one with each link, so a chain of debris and explosions carries its own
   // length.
   explosion->setChainDepth(mChainDepth + 1);
   if (!explosion->onNewDataBlock(mData->explosion->cloneWithSubstitutions(mSubstitutionSource, mSubstitutionIndex)))
   {
      delete explosion;
      return;
   }
   MatrixF transform(true);
   transform.setPosition(position);
   explosion->setTransform(transform);
   explosion->setInitialState(position, Point3F(0.0f, 0.0f, 1.0f), 1.0f);
   if (!explosion->registerObject())
      delete explosion;
}

void Debris::emitAlongPath(F32 seconds)
{
   Point3F axis = -mVelocity;
   // Particles leave against the flight; a piece at rest sends them upwards.
   if (axis.isZero())
      axis.set(0.0f, 0.0f, 1.0f);
   else if (axis.len() > 0.0001f)
      axis.normalize();
   const U32 ms = U32(mF32ToS32(seconds * 1000.0f));
   const Point3F position = getRenderPosition();
   for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters)
      if (ParticleEmitter* live = emitter)
         live->emitParticlesAlong(mLastPosition, position, axis, mVelocity, ms);
}

F32 Debris::getFadeAlpha() const
{
   // The remaining lifetime serves as the alpha during the last second: 0.25 s left gives 0.25.
   return mData && mData->fade && mLifetime < 1.0f ? mLifetime : 1.0f;
}

// ---- Script -------------------------------------------------------------------------------------------

namespace
{
/// Three numbers of a "%g %g %g" text; missing ones, and ones that are not finite, are 0.
Point3F readPoint(const char* text)
{
   // sscanf leaves unread entries untouched, so these zeros are what missing numbers become: "1 2"
   // gives (1, 2, 0).
   F32 v[3] = {0.0f, 0.0f, 0.0f};
   std::sscanf(text, "%g %g %g", &v[0], &v[1], &v[2]);
   for (F32& component : v)
      FxValues::finiteOr(component, 0.0f);
   return Point3F(v[0], v[1], v[2]);
}
} // namespace

ConsoleMethod(Debris, init, bool, 4, 4)
{
   object->init(readPoint(argv[2]), readPoint(argv[3]));
   return true;
}
