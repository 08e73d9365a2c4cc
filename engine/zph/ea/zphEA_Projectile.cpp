// The projectile and machine-gun adapters.
#include "zph/ea/zphEA_Projectile.h"

#include "console/simManager.h"
#include "game/shapeBase.h"
#include "zph/zphConstraintMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Fires projectiles for an effect in two ways. zphEA_Projectile prepares a single projectile in
// ea_start, launches it at the first update and then reports its flight as the effect's own
// position. zphEA_MachineGun works out how many shots have fallen due since its start and launches
// each as a separate projectile that it does not keep track of. In both, the datablock and launch
// state must be set before the projectile is registered. A registered projectile flies on when its
// adapter ends; one not yet registered belongs to the adapter and is deleted by it.
IMPLEMENT_CONOBJECT(zphEA_Projectile);
IMPLEMENT_CONOBJECT(zphEA_MachineGun);

namespace
{
bool isKitData(const SimDataBlock* data)
{
   return data && data->getClassRep() == zphProjectileData::getStaticClassRep();
}

bool isProjectileData(const SimDataBlock* data)
{
   return data && (data->getClassRep() == ProjectileData::getStaticClassRep() || isKitData(data));
}

/// The datablock itself without statements; otherwise a temporary copy of its exact class (the
/// kit's, else the engine's) with them evaluated for the object and index.
ProjectileData* substitutedCopy(ProjectileData* data, const SimObject* source, S32 index)
{
   if (data->getSubstitutionCount() == 0)
      return data;
   // The class has to match, since isKitData is asked again about the copy and decides whether it
   // is cast to zphProjectileData.
   ProjectileData* copy = isKitData(data) ? new zphProjectileData(*static_cast<zphProjectileData*>(data), true)
                                          : new ProjectileData(*data, true);
   data->performSubstitutions(copy, source, index);
   return copy;
}

/// The scene object of the constraint when it is a shape.
ShapeBase* sourceShape(zphConstraint* constraint)
{
   // The cast gives null for any other kind of object, and the projectile is then launched without
   // a source.
   return constraint ? dynamic_cast<ShapeBase*>(constraint->getSceneObject()) : nullptr;
}

/// "zphOwner": the choreographer's id, for the scripts that handle the projectile's hits.
void setOwner(zphProjectile* projectile, const zphChoreographer* choreographer)
{
   char id[16];
   std::snprintf(id, sizeof(id), "%d", choreographer ? S32(choreographer->getId()) : 0);
   projectile->setDataField(StringTable->insert("zphOwner"), nullptr, id);
}

/// The unit vector along v; a zero or non-finite one is straight up.
Point3F normalisedOrUp(const Point3F& v)
{
   const F32 length = v.len();
   // Written as a negated comparison so that a NaN length is caught as well.
   if (!(length > 0.0f) || !std::isfinite(length))
      return Point3F(0.0f, 0.0f, 1.0f);
   return v / length;
}
} // namespace

// ---- Descriptor --------------------------------------------------------------------------------

bool zphEA_ProjectileDesc::testEffectType(const SimDataBlock* effect) const
{
   return isProjectileData(effect);
}

bool zphEA_ProjectileDesc::requiresStop(const zphEffectWrapperData* data, const zphEffectTiming& timing) const
{
   // A negative lifetime means no end of its own. It calls for a stop only when other effects may
   // be constrained to the projectile.
   return data && (data->isConstraintSrc || data->ghostIsConstraintSrc) && timing.lifetime < 0.0f;
}

// The exact opposite of runsOnClient, so the projectile is launched on one side only. Engine
// datablocks and missing ones count as the server's; change both tests together.
bool zphEA_ProjectileDesc::runsOnServer(const zphEffectWrapperData* data) const
{
   if (!data || !isKitData(data->effect))
      return true;
   return U32(U8(static_cast<const zphProjectileData*>(data->effect)->networking)) != zphEffectDefs::CLIENT_ONLY;
}

bool zphEA_ProjectileDesc::runsOnClient(const zphEffectWrapperData* data) const
{
   return data && isKitData(data->effect) &&
          U32(U8(static_cast<const zphProjectileData*>(data->effect)->networking)) == zphEffectDefs::CLIENT_ONLY;
}

// ---- Projectile --------------------------------------------------------------------------------

zphEA_Projectile::~zphEA_Projectile()
{
   // A launched projectile is left flying; only its notification is cancelled, as the adapter it
   // would call is going away.
   if (mProjectile && mRegistered)
      clearNotify(mProjectile);
   releaseUnregistered();
}

void zphEA_Projectile::releaseUnregistered()
{
   // A projectile that was never registered is freed with a plain delete. A registered one is
   // merely forgotten.
   if (mProjectile && !mRegistered)
      delete mProjectile;
   mProjectile = nullptr;
}

void zphEA_Projectile::ea_set_datablock(SimDataBlock* effect)
{
   keepData(isProjectileData(effect) ? static_cast<ProjectileData*>(effect) : nullptr);
}

bool zphEA_Projectile::ea_start()
{
   if (!mData)
   {
      zphEA_ReportMissingData(getClassName());
      return false;
   }
   ProjectileData* data = substitutedCopy(mData, mChoreographer, mGroupIndex);
   mKit = isKitData(data);
   // Taken from the substituted data, so a statement on the muzzle velocity takes effect.
   mSpeed = data->muzzleVelocity;
   if (mKit)
   {
      const zphProjectileData* kit = static_cast<const zphProjectileData*>(data);
      const bool named = mDataBlock && mDataBlock->ghostIsConstraintSrc && mDataBlock->effectName &&
                         mDataBlock->effectName[0];
      // Id and name are passed only if other effects may refer to the projectile by name;
      // otherwise they are 0 and null.
      mProjectile = new zphProjectile(U32(U8(kit->networking)),
                                      named && mChoreographer ? mChoreographer->getChoreographerId() : 0,
                                      named ? mDataBlock->effectName : nullptr);
      mProjectile->setIgnoreSourceTimeout(kit->ignoreSourceTimeout);
      if (kit->overrideCollisionMasks)
         mProjectile->setCollisionMasks(U32(kit->dynamicCollisionMask), U32(kit->staticCollisionMask));
      // The launch position is optional: without one the id stays none and launch() uses the
      // effect's own position.
      if (kit->getLaunchPosDef().isDefined() && mConstraintMgr)
         mLaunchPosId = mConstraintMgr->getConstraintId(kit->getLaunchPosDef());
      mLaunchDirBias = kit->launchDirBias;
      mLaunchDirMethod = kit->launchDirMethod;
   }
   else
      mProjectile = new zphProjectile;
   // The projectile deletes a per-effect copy with itself, registered or not.
   mProjectile->setDataBlock(data);
   return true;
}

bool zphEA_Projectile::launch()
{
   ShapeBase* source = sourceShape(mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr);
   Point3F direction;
   // Kit data may fire along the up axis of the effect's orientation or straight up in the world.
   // Any other method, and engine data, fires from the effect's position towards its aim position.
   if (mKit && mLaunchDirMethod == zphProjectileData::OrientConstraint)
   {
      direction.set(0.0f, 0.0f, 1.0f);
      getUpdatedTransform().mulV(direction);
   }
   else if (mKit && mLaunchDirMethod == zphProjectileData::LaunchDirField)
      direction.set(0.0f, 0.0f, 1.0f);
   else
      direction = getUpdatedAimPosition() - getStoredUpdatedPosition();
   // If aim and position coincide the direction becomes straight up, so the velocity is always
   // well defined.
   direction = normalisedOrUp(direction);
   // The bias bends the direction without changing the speed: (1,0,0) with bias (0,0,1) becomes
   // about (0.71,0,0.71). A bias that cancels the direction gives straight up.
   if (!mLaunchDirBias.isZero())
      direction = normalisedOrUp(direction + mLaunchDirBias);
   const Point3F velocity = direction * mSpeed;

   Point3F start = getStoredUpdatedPosition();
   zphConstraint* launchPos = mConstraintMgr && !mLaunchPosId.isNone() ? mConstraintMgr->getConstraint(mLaunchPosId)
                                                                        : nullptr;
   Point3F placed;
   // When the launch constraint yields a position, it supplies the source as well, even if that is
   // null. Otherwise the start and source found above stand.
   if (launchPos && launchPos->getPosition(placed, 0.0f))
   {
      start = placed;
      source = sourceShape(launchPos);
   }
   zphProjectile* projectile = mProjectile;
   // Cleared first, so that a failed registration leaves the adapter holding nothing; it is set
   // again after success.
   mProjectile = nullptr;
   projectile->setLaunchState(start, velocity, source);
   if (!zphEA_RegisterOrReport(projectile, getClassName()))
      return false;
   mProjectile = projectile;
   // From now on the adapter no longer deletes the projectile, it only watches for its deletion.
   mRegistered = true;
   deleteNotify(projectile);
   setOwner(projectile, mChoreographer);
   return true;
}

bool zphEA_Projectile::ea_update(F32)
{
   if (!mLaunched)
   {
      // Launched at the first update or never: a projectile out of scope then never flies.
      mLaunched = true;
      // A false result means the launch failed. Being out of scope is not a failure: the effect
      // runs on without a flight.
      if (mProjectile && isInScope())
         return launch();
      return true;
   }
   if (mProjectile && mRegistered && isInScope())
   {
      // Overwrites the stored transform and position with those of the projectile, so whatever
      // reads them from this effect follows the flight. Column 3 of the matrix is the position.
      mUpdatedTransform = mProjectile->getTransform();
      mUpdatedTransform.getColumn(3, &mUpdatedPosition);
   }
   return true;
}

void zphEA_Projectile::ea_finish(bool)
{
   if (mProjectile && mRegistered)
   {
      // Cancelled before the pointer is dropped, so a later impact does not reach an effect that
      // has finished.
      clearNotify(mProjectile);
      mProjectile = nullptr;
   }
   releaseUnregistered();
   mLaunched = false;
}

bool zphEA_Projectile::isDone()
{
   // Such an effect may have an endless lifetime, so the end of its projectile has to end it.
   if (mDataBlock && (mDataBlock->isConstraintSrc || mDataBlock->ghostIsConstraintSrc) && mDeleted)
      return true;
   return Parent::isDone();
}

void zphEA_Projectile::onDeleteNotify(SimObject* object)
{
   if (object == mProjectile)
   {
      mProjectile = nullptr;
      // Set only when the projectile is deleted from outside; the adapter's own clean-up cancels
      // the notification first.
      mDeleted = true;
   }
   Parent::onDeleteNotify(object);
}

// ---- Machine gun -------------------------------------------------------------------------------

void zphEA_MachineGun::ea_set_datablock(SimDataBlock* effect)
{
   // The base keeps or refuses the datablock; a refused one leaves mData null and so no projectile
   // data either.
   zphEA_Adapter<zphMachineGunData>::ea_set_datablock(effect);
   mProjectileData = mData ? mData->projectile : nullptr;
}

bool zphEA_MachineGun::ea_start()
{
   if (!mData)
   {
      zphEA_ReportMissingData(getClassName());
      return false;
   }
   if (!mProjectileData)
   {
      Con::errorf("zphEA_MachineGun::ea_start() -- missing or incompatible ProjectileData.");
      return false;
   }
   if (!startData())
      return false;
   // 600 rounds a minute give an interval of 0.1 s. Zero or less leaves mInterval as it was, which
   // avoids a division by zero.
   if (mData->roundsPerMinute > 0)
      mInterval = 60.0f / F32(mData->roundsPerMinute);
   return true;
}

bool zphEA_MachineGun::ea_update(F32)
{
   const F32 elapsed = getElapsed();
   // The first update only sets the time base and fires nothing; the first shot comes one interval
   // later.
   if (!mStarted)
   {
      mStarted = true;
      mStartTime = elapsed;
      return true;
   }
   // Shot n falls due once the elapsed time passes start + n x interval: the last one due is
   // counted from the quotient and checked against that very test, so that no loop runs
   // over the shots a long update or a tiny interval makes due.
   const F64 quotient = (F64(elapsed) - F64(mStartTime)) / F64(mInterval);
   // A zero interval gives infinity or NaN and fires nothing.
   if (!std::isfinite(quotient) || quotient <= F64(mShots))
      return true;
   // The cap keeps the conversion to U64 in range and leaves room for the last + 1 below.
   U64 last = U64(std::min(std::floor(quotient), 9.0e18));
   auto due = [&](U64 n) { return elapsed > mStartTime + F32(F64(n) * F64(mInterval)); };
   // Rounding can put the quotient just off the float comparison, so the count is moved by one
   // either way. The comparison is strict: a shot whose time exactly equals the elapsed time waits
   // for a later update.
   if (last > mShots && !due(last))
      last--;
   if (due(last + 1))
      last++;
   if (last <= mShots)
      return true;
   const U64 count = last - mShots;
   // Counted before the scope test and the limit below, so shots due out of scope or beyond the
   // limit are dropped, not saved up.
   mShots = last;
   if (!isInScope())
      return true;
   const U64 fired = std::min<U64>(count, MaxShotsPerUpdate);
   // Warned once per adapter, not at every update that goes over the limit.
   if (count > fired && !mWarned)
   {
      mWarned = true;
      // The count is clamped to the largest S32 to fit the "%d".
      Con::warnf("zphEA_MachineGun::ea_update() -- %d shots due at once, %d fired.",
                 S32(std::min<U64>(count, U64(0x7FFFFFFF))), S32(fired));
   }
   for (U64 shot = 0; shot < fired; shot++)
      launch_projectile();
   return true;
}

void zphEA_MachineGun::launch_projectile()
{
   if (!mProjectileData)
      return;
   zphProjectile* projectile = new zphProjectile;
   // The shot owns its copy of the datablock, registered or not.
   ProjectileData* data = substitutedCopy(mProjectileData, mChoreographer, mGroupIndex);
   projectile->setDataBlock(data);
   ShapeBase* source = sourceShape(mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr);
   Point3F direction = getUpdatedAimPosition() - getStoredUpdatedPosition();
   const F32 length = direction.len();
   // A shorter vector is not divided, which keeps a zero length out of the division.
   if (length > 0.0001f)
      direction /= length;
   projectile->setLaunchState(getStoredUpdatedPosition(), direction * data->muzzleVelocity, source);
   if (!projectile->registerObject())
   {
      // Deletes the shot's datablock copy along with it.
      delete projectile;
      Con::errorf("zphEA_MachineGun::launch_projectile() -- projectile failed to register.");
      return;
   }
   // No notification is asked for and no pointer kept: the shot is on its own from here.
   setOwner(projectile, mChoreographer);
}
