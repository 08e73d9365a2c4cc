// The adapters that put one engine object into the world for an effect:
// zphEA_StaticShape (a zphStaticShape with the kit's or a plain static shape datablock, made at
// the first update on the server, in "MissionCleanup", faded in and out, moved while in scope;
// at the end deleted, or left in the world with the datablock's "onSpawn" when it spawns),
// zphEA_Debris (a debris piece made at the start and thrown once along the effect's +Y at the
// first update in scope; it ends by itself), zphEA_Explosion (an explosion made at the start
// and set off once along the effect's +Z at the first update in scope; it ends by itself) and
// zphEA_PhysicalZone (a server PhysicalZone made at the first update, faded, moved, active while
// in scope, optionally sparing the object the effect is placed on; deleted at the end).
//
// Ownership: the debris and the explosion own their per-effect datablock from the start and
// the adapter only forgets them once registered; one never registered (out of scope at the
// first update, or stopped during the delay) is deleted by the adapter with its datablock. A
// static shape owns its per-effect datablock once it is given it.
#pragma once

#include "game/fx/debris.h"
#include "game/fx/explosion.h"
#include "game/physicalZone.h"
#include "zph/ce/zphWorldParamData.h"
#include "zph/ea/zphEA_Adapter.h"
#include "zph/zphStaticShape.h"

class zphEA_StaticShape : public zphEA_Adapter<StaticShapeData>
{
public:
   DECLARE_CONOBJECT(zphEA_StaticShape);
   ~zphEA_StaticShape() override;
   /// Takes a StaticShapeData or a zphStaticShapeData (exactly these classes).
   void ea_set_datablock(SimDataBlock* effect) override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   void ea_set_scope_status(bool inScope) override;
   Point3F getUpdatedPosition() override;
   TSShape* getTSShape() override;
   TSShapeInstance* getTSShapeInstance() override;
   void onDeleteNotify(SimObject* object) override;

   zphStaticShape* getShape() const { return mShape; }

private:
   void release();
   zphStaticShape* mShape = nullptr;
   bool mMade = false; ///< a shape deleted by something else is not made again
   bool mSpawns = false;
   bool mFadeOutStarted = false;
};

class zphEA_Debris : public zphEA_Adapter<DebrisData>
{
public:
   DECLARE_CONOBJECT(zphEA_Debris);
   ~zphEA_Debris() override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   /// A constraint source is done once its debris is gone, any other once it was thrown.
   bool isDone() override;
   void onDeleteNotify(SimObject* object) override;

   Debris* getDebris() const { return mDebris; }

private:
   Debris* mDebris = nullptr;
   bool mRegistered = false;
   bool mLaunched = false;
   bool mDebrisDeleted = false;
};

class zphEA_Explosion : public zphEA_Adapter<ExplosionData>
{
public:
   DECLARE_CONOBJECT(zphEA_Explosion);
   ~zphEA_Explosion() override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   bool isDone() override { return mExploded; }

private:
   /// Deletes an explosion that never registered (its datablock copy with it).
   void releaseUnregistered();
   Explosion* mExplosion = nullptr;
   bool mExploded = false;
};

class zphEA_PhysicalZone : public zphEA_Adapter<zphPhysicalZoneData>
{
public:
   DECLARE_CONOBJECT(zphEA_PhysicalZone);
   ~zphEA_PhysicalZone() override;
   bool ea_start() override { return startData(); }
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   void ea_set_scope_status(bool inScope) override;
   void onDeleteNotify(SimObject* object) override;

   PhysicalZone* getZone() const { return mZone; }

private:
   void release();
   PhysicalZone* mZone = nullptr;
   bool mMade = false; ///< a zone deleted by something else is not made again
   SimObjectPtr<SceneObject> mExcluded; ///< the object the zone spares, while it exists
};

/// Static shapes: a StaticShapeData or a zphStaticShapeData, on the server only.
class zphEA_StaticShapeDesc : public zphEA_Desc<StaticShapeData, zphEA_StaticShape, zphEA_Stop::InfiniteLife,
                                                zphEA_Side::Always, zphEA_Side::Never, true>
{
public:
   bool testEffectType(const SimDataBlock* effect) const override;
};

/// Debris must be stopped when it is a constraint source that lives until stopped.
class zphEA_DebrisDesc : public zphEA_Desc<DebrisData, zphEA_Debris, zphEA_Stop::Never, zphEA_Side::Never,
                                           zphEA_Side::Always, true>
{
public:
   bool requiresStop(const zphEffectWrapperData* data, const zphEffectTiming& timing) const override;
};

typedef zphEA_Desc<ExplosionData, zphEA_Explosion, zphEA_Stop::Never, zphEA_Side::Never, zphEA_Side::Always, true>
   zphEA_ExplosionDesc;
typedef zphEA_Desc<zphPhysicalZoneData, zphEA_PhysicalZone, zphEA_Stop::InfiniteLife, zphEA_Side::Always,
                   zphEA_Side::Never, true>
   zphEA_PhysicalZoneDesc;
