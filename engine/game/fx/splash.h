// Splashes: SplashData, the datablock of what a body does when it enters or leaves water, and
// Splash, the client-side object that plays it. The owner makes a splash with its datablock
// and a transform, sets the initial state (position, the water's normal and a fade), then
// registers it.
#pragma once

#include "game/fx/fxObject.h"

class SplashData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   DECLARE_CONOBJECT(SplashData);
};

DefineConsoleType(TypeSplashDataPtr)

class Splash : public FxObject
{
   typedef FxObject Parent;

public:
   DECLARE_CONOBJECT(Splash);

   /// Takes only a SplashData.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void setInitialState(const Point3F& position, const Point3F& normal, F32 fade = 1.0f);

   const Point3F& getInitialPosition() const { return mInitialPosition; }
   const Point3F& getInitialNormal() const { return mInitialNormal; }

private:
   Point3F mInitialPosition = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mInitialNormal = Point3F(0.0f, 0.0f, 1.0f);
   F32 mFade = 1.0f;
};
