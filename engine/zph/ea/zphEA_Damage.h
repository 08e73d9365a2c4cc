// The server's damage adapters: zphEA_Damage hits the second-position constraint's object
// through the choreographer, first with the area damage around the position, then every
// interval of whole seconds with the direct damage alone, at most directDamageRepeats times;
// zphEA_AreaDamage damages and pushes every shape within its radius once (cameras never);
// zphEA_CollisionEvent watches the position constraint's shape for collisions, calls a script
// method for each and raises a choreographer trigger bit while one is pending.
#pragma once

#include "game/shapeBase.h"
#include "zph/ce/zphEventData.h"
#include "zph/ea/zphEA_Adapter.h"

class zphEA_Damage : public zphEA_Adapter<zphDamageData>
{
public:
   DECLARE_CONOBJECT(zphEA_Damage);
   /// No datablock, or every repeat made, or the life is over.
   bool isDone() override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;

private:
   /// directDamageRepeats, below 1 counted as 1.
   U32 getRepeats() const;
   void hit(F32 areaDamage, F32 areaRadius, F32 areaImpulse);

   bool mStarted = false;
   U32 mHits = 0;
   S32 mInterval = 0; ///< whole seconds
   S32 mNextHit = 0;  ///< life elapsed of the next hit, whole seconds
   Point3F mPosition = Point3F(0, 0, 0);
   SimObjectId mTarget = 0;
};

class zphEA_AreaDamage : public zphEA_Adapter<zphAreaDamageData>
{
public:
   DECLARE_CONOBJECT(zphEA_AreaDamage);
   bool isDone() override { return mFired; }
   bool ea_start() override { return startData(); }
   bool ea_update(F32 step) override;
   void ea_finish(bool) override { mFired = false; }

private:
   void damageArea();

   bool mFired = false;
};

class zphEA_CollisionEvent : public zphEA_Adapter<zphCollisionEventData>, public ShapeBase::CollisionEventCallback
{
public:
   DECLARE_CONOBJECT(zphEA_CollisionEvent);
   ~zphEA_CollisionEvent() override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   void onDeleteNotify(SimObject* object) override;
   void collisionNotify(ShapeBase* shape, SceneObject* other, const Point3F& velocity) override;

private:
   void watch(ShapeBase* shape);

   ShapeBase* mShape = nullptr; ///< delete-notified
   U32 mTriggerMask = 0;
   bool mPending = false;
};

typedef zphEA_Desc<zphDamageData, zphEA_Damage, zphEA_Stop::Never, zphEA_Side::Always, zphEA_Side::Never, true>
   zphEA_DamageDesc;
typedef zphEA_Desc<zphAreaDamageData, zphEA_AreaDamage, zphEA_Stop::Never, zphEA_Side::Always, zphEA_Side::Never,
                   true>
   zphEA_AreaDamageDesc;
typedef zphEA_Desc<zphCollisionEventData, zphEA_CollisionEvent, zphEA_Stop::InfiniteLife, zphEA_Side::Always,
                   zphEA_Side::Never, false>
   zphEA_CollisionEventDesc;
