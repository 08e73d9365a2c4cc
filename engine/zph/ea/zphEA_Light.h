// The light adapters, all on clients only. Each puts dynamic light into the world for an
// effect, moves it with the effect and turns the effect's fade into the light's:
//
// zphEA_Light: one kit light (zphLight) for a zphLightData; its live colour is the effect's
// colour and its fade the effect's fade times the x scale.
// zphEA_MultiLight: up to four lights for a zphMultiLightData, each a kit light or a lighting-
// kit light object by its datablock's class; a light that fails to register leaves its entry
// empty and the others run.
// zphEA_VHNLight: one lighting-kit light object for any light-object datablock but the volume
// light's; faded without the scale, which it takes as its own scale instead.
// zphEA_VolumeLight: one volume light for a zphVolumeLightData, made at the first update with
// the datablock's volume parameters.
//
// The light objects of the last three are made purely local (never ghosted, a client object
// from the start). The VHN and volume lights take their colour from the particle emitter
// effect their datablock's emitterEffectName names in the same performance. Every light is
// deleted before the datablock copies it uses.
#pragma once

#include "lightingSystem/qfLightObject.h"
#include "lightingSystem/volumeLight.h"
#include "zph/ce/zphMultiLightData.h"
#include "zph/ce/zphVolumeLightData.h"
#include "zph/ea/zphEA_Adapter.h"
#include "zph/zphLight.h"

class zphEA_Light : public zphEA_Adapter<zphLightData>
{
public:
   DECLARE_CONOBJECT(zphEA_Light);
   ~zphEA_Light() override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   void ea_set_scope_status(bool inScope) override;
   ColorF getBaseColor() override;
   void onDeleteNotify(SimObject* object) override;

   zphLight* getLight() const { return mLight; }

private:
   void release();
   zphLight* mLight = nullptr;
};

class zphEA_MultiLight : public zphEA_Adapter<zphMultiLightData>
{
public:
   enum Kind : U8
   {
      Empty = 0,
      KitLight = 1,    ///< zphLight
      ObjectLight = 2, ///< qfLightObject
   };

   DECLARE_CONOBJECT(zphEA_MultiLight);
   ~zphEA_MultiLight() override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   void ea_set_scope_status(bool inScope) override;
   void onDeleteNotify(SimObject* object) override;

   Kind getKind(U32 entry) const { return mEntries[entry].kind; }
   GameBase* getLight(U32 entry) const { return mEntries[entry].light; }

private:
   struct Entry
   {
      GameBaseData* data = nullptr; ///< the slot's datablock or its per-effect copy
      GameBase* light = nullptr;
      Kind kind = Empty;
   };
   void releaseLights();

   Entry mEntries[zphMultiLightData::MaxLights];
};

class zphEA_VHNLight : public zphEA_Adapter<qfLightObjectData>
{
public:
   DECLARE_CONOBJECT(zphEA_VHNLight);
   ~zphEA_VHNLight() override;
   /// Keeps any light-object datablock but the volume light's.
   void ea_set_datablock(SimDataBlock* effect) override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   void ea_set_scope_status(bool inScope) override;
   void onDeleteNotify(SimObject* object) override;

   qfLightObject* getLight() const { return mLight; }
   static bool acceptsDataBlock(const SimDataBlock* effect);

private:
   void release();
   qfLightObject* mLight = nullptr;
};

class zphEA_VolumeLight : public zphEA_Adapter<zphVolumeLightData>
{
public:
   DECLARE_CONOBJECT(zphEA_VolumeLight);
   ~zphEA_VolumeLight() override;
   bool ea_start() override { return startData(); }
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   void ea_set_scope_status(bool inScope) override;
   void onDeleteNotify(SimObject* object) override;

   volumeLight* getLight() const { return mLight; }

private:
   void release();
   volumeLight* mLight = nullptr;
};

typedef zphEA_Desc<zphLightData, zphEA_Light, zphEA_Stop::InfiniteLife, zphEA_Side::Never, zphEA_Side::Always, true>
   zphEA_LightDesc;
typedef zphEA_Desc<zphMultiLightData, zphEA_MultiLight, zphEA_Stop::InfiniteLife, zphEA_Side::Never,
                   zphEA_Side::Always, true>
   zphEA_MultiLightDesc;
typedef zphEA_Desc<zphVolumeLightData, zphEA_VolumeLight, zphEA_Stop::InfiniteLife, zphEA_Side::Never,
                   zphEA_Side::Always, true>
   zphEA_VolumeLightDesc;

class zphEA_VHNLightDesc : public zphEA_Desc<qfLightObjectData, zphEA_VHNLight, zphEA_Stop::InfiniteLife,
                                             zphEA_Side::Never, zphEA_Side::Always, true>
{
public:
   bool testEffectType(const SimDataBlock* effect) const override { return zphEA_VHNLight::acceptsDataBlock(effect); }
};
