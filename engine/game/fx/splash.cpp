// Splashes: the datablock and the client-side object.
#include "game/fx/splash.h"

IMPLEMENT_CO_DATABLOCK(SplashData);
IMPLEMENT_CONOBJECT(Splash);
ConsoleDatablockType(SplashData)

bool Splash::onNewDataBlock(GameBaseData* dataBlock)
{
   return dynamic_cast<SplashData*>(dataBlock) && Parent::onNewDataBlock(dataBlock);
}

void Splash::setInitialState(const Point3F& position, const Point3F& normal, F32 fade)
{
   mInitialPosition = position;
   mInitialNormal = normal;
   mFade = fade;
}
