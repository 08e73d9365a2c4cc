// Explosions: ExplosionData, the datablock script declares for an explosion's look, and
// Explosion, the one-shot client-side object that plays it at a point. Projectiles, shapes
// being destroyed, debris and splashes make an explosion on the client with its datablock, a
// transform and the initial state (position, the surface normal and a fade), then register it.
#pragma once

#include "game/fx/fxObject.h"
#include "sim/objectTypes.h"

class ExplosionData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   DECLARE_CONOBJECT(ExplosionData);
};

DefineConsoleType(TypeExplosionDataPtr)

class Explosion : public FxObject
{
   typedef FxObject Parent;

public:

   Explosion();
   DECLARE_CONOBJECT(Explosion);

   /// Takes only an ExplosionData.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   /// Where it explodes, against which surface (its normal) and how faded; set before
   /// registration.
   void setInitialState(const Point3F& position, const Point3F& normal, F32 fade = 1.0f);

   const Point3F& getInitialPosition() const { return mInitialPosition; }
   const Point3F& getInitialNormal() const { return mInitialNormal; }
   F32 getFade() const { return mFade; }

private:
   Point3F mInitialPosition = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mInitialNormal = Point3F(0.0f, 0.0f, 1.0f);
   F32 mFade = 1.0f;
};
