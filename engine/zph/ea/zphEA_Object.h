// The client adapters that put one kit object into the world and move it with the effect:
// zphEA_Model (a zphModel: made at the first update whether in scope or not, faded, handed to
// the residue manager at the end when the effect is in scope and leaves a residue, else
// deleted; clips on it by tag), zphEA_Billboard (a zphBillboard, coloured and faded each
// update, deleted at the end) and zphEA_Mooring (a zphMooring on the side its networking says,
// moved also out of scope, deleted only with the adapter). Each forgets its object when the
// object is deleted under it.
#pragma once

#include "zph/ce/zphModelData.h"
#include "zph/ea/zphEA_Adapter.h"
#include "zph/ea/zphEA_Camera.h"
#include "zph/zphBillboard.h"
#include "zph/zphModel.h"
#include "zph/zphMooring.h"

class zphEA_Model : public zphEA_Adapter<zphModelData>
{
public:
   DECLARE_CONOBJECT(zphEA_Model);
   ~zphEA_Model() override;
   bool ea_start() override { return startData(); }
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   void ea_set_scope_status(bool inScope) override;
   SceneObject* getSceneObject() override { return mModel; }
   Point3F getUpdatedPosition() override;
   TSShape* getTSShape() override;
   TSShapeInstance* getTSShapeInstance() override;
   U32 setAnimClip(const char* clip, F32 position, F32 rate, F32 transition, bool isDeathClip) override;
   void resetAnimation(U32 clipTag, bool isDeathClip) override;
   F32 getAnimClipDuration(const char* clip) override;
   /// The trigger state bits of the model's shape instance; 0 without one.
   U32 getTriggers();
   void onDeleteNotify(SimObject* object) override;

   zphModel* getModel() const { return mModel; }

private:
   void release();
   zphModel* mModel = nullptr;
};

class zphEA_Billboard : public zphEA_Adapter<zphBillboardData>
{
public:
   DECLARE_CONOBJECT(zphEA_Billboard);
   ~zphEA_Billboard() override;
   bool ea_start() override { return startData(); }
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   void ea_set_scope_status(bool inScope) override;
   Point3F getUpdatedPosition() override;
   ColorF getBaseColor() override;
   void onDeleteNotify(SimObject* object) override;

   zphBillboard* getBillboard() const { return mBillboard; }

private:
   void release();
   zphBillboard* mBillboard = nullptr;
};

class zphEA_Mooring : public zphEA_Adapter<zphMooringData>
{
public:
   DECLARE_CONOBJECT(zphEA_Mooring);
   ~zphEA_Mooring() override;
   bool ea_start() override { return startData(); }
   bool ea_update(F32 step) override;
   void onDeleteNotify(SimObject* object) override;

   zphMooring* getMooring() const { return mMooring; }

private:
   zphMooring* mMooring = nullptr;
};

typedef zphEA_Desc<zphModelData, zphEA_Model, zphEA_Stop::InfiniteLife, zphEA_Side::Never, zphEA_Side::Always, true>
   zphEA_ModelDesc;
typedef zphEA_Desc<zphBillboardData, zphEA_Billboard, zphEA_Stop::InfiniteLife, zphEA_Side::Never,
                   zphEA_Side::Always, true>
   zphEA_BillboardDesc;
typedef zphEA_PuppetDesc<zphMooringData, zphEA_Mooring> zphEA_MooringDesc;
