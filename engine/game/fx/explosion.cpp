// Explosions: the datablock and the client-side object.
#include "game/fx/explosion.h"

IMPLEMENT_CO_DATABLOCK(ExplosionData);
IMPLEMENT_CONOBJECT(Explosion);
ConsoleDatablockType(ExplosionData)

Explosion::Explosion()
{
   mTypeMask |= ExplosionObjectType;
}

bool Explosion::onNewDataBlock(GameBaseData* dataBlock)
{
   return dynamic_cast<ExplosionData*>(dataBlock) && Parent::onNewDataBlock(dataBlock);
}

void Explosion::setInitialState(const Point3F& position, const Point3F& normal, F32 fade)
{
   mInitialPosition = position;
   mInitialNormal = normal;
   mFade = fade;
}
