// The adapters that fire the engine's projectiles for an effect:
// zphEA_Projectile launches one zphProjectile at the effect's first update in scope (aimed at
// the second position, along the orientation or straight up, by the kit datablock's
// launchDirMethod, bent by its bias, from the launch-position constraint when it has one) and
// then moves the effect with it, so that other effects can follow the projectile.
// zphEA_MachineGun fires the projectiles of its datablock's projectile datablock at
// roundsPerMinute from the effect's position toward its second position, on the server.
//
// Every projectile fired carries the dynamic field "zphOwner", the choreographer's id. A
// projectile owns its per-effect datablock copy (a shot's copy is its own); the adapters only
// forget projectiles once they fly. A projectile effect that never launched (out of scope at
// its first update) deletes its projectile with the copy.
#pragma once

#include "zph/ce/zphWorldParamData.h"
#include "zph/ea/zphEA_Adapter.h"
#include "zph/zphProjectile.h"

class zphEA_Projectile : public zphEA_Adapter<ProjectileData>
{
public:
   DECLARE_CONOBJECT(zphEA_Projectile);
   ~zphEA_Projectile() override;
   /// Takes a ProjectileData or a zphProjectileData (exactly these classes).
   void ea_set_datablock(SimDataBlock* effect) override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   /// A constraint source is done once its projectile is gone; any effect once its life is over.
   bool isDone() override;
   void onDeleteNotify(SimObject* object) override;

   zphProjectile* getProjectile() const { return mProjectile; }

private:
   /// Deletes a projectile that never flew (its datablock copy with it).
   void releaseUnregistered();
   bool launch();

   zphProjectile* mProjectile = nullptr;
   bool mRegistered = false;
   bool mLaunched = false;
   bool mDeleted = false;
   // What the update reads of the kit datablock, kept at the start: the projectile owns the
   // datablock from then on.
   bool mKit = false;
   S32 mLaunchDirMethod = zphProjectileData::TowardPos2Constraint;
   F32 mSpeed = 0.0f;
   zphConstraintId mLaunchPosId;
   Point3F mLaunchDirBias = Point3F(0.0f, 0.0f, 0.0f);
};

class zphEA_MachineGun : public zphEA_Adapter<zphMachineGunData>
{
public:
   enum
   {
      MaxShotsPerUpdate = 64,
   };
   DECLARE_CONOBJECT(zphEA_MachineGun);
   void ea_set_datablock(SimDataBlock* effect) override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   /// One shot from the effect's position toward its second position.
   void launch_projectile();

   F32 getShotInterval() const { return mInterval; }
   U64 getShotCount() const { return mShots; }

private:
   ProjectileData* mProjectileData = nullptr;
   bool mStarted = false;
   bool mWarned = false;
   F32 mStartTime = 0.0f;
   U64 mShots = 0;
   F32 mInterval = 0.2f;
};

/// Projectiles: a plain ProjectileData on the server; the kit's on clients exactly when its
/// networking is CLIENT_ONLY, on the server otherwise.
class zphEA_ProjectileDesc : public zphEffectAdapterDesc
{
public:
   bool testEffectType(const SimDataBlock* effect) const override;
   bool requiresStop(const zphEffectWrapperData* data, const zphEffectTiming& timing) const override;
   bool runsOnServer(const zphEffectWrapperData* data) const override;
   bool runsOnClient(const zphEffectWrapperData* data) const override;
   zphEffectWrapper* create() const override { return new zphEA_Projectile; }
};

typedef zphEA_Desc<zphMachineGunData, zphEA_MachineGun, zphEA_Stop::InfiniteLife, zphEA_Side::Always,
                   zphEA_Side::Never, true>
   zphEA_MachineGunDesc;
