// Debris: the datablock and the client-side object of one piece.
#include "game/fx/debris.h"

IMPLEMENT_CO_DATABLOCK(DebrisData);
IMPLEMENT_CONOBJECT(Debris);
ConsoleDatablockType(DebrisData)

Debris::Debris()
{
   mTypeMask |= DebrisObjectType;
}

bool Debris::onNewDataBlock(GameBaseData* dataBlock)
{
   return dynamic_cast<DebrisData*>(dataBlock) && Parent::onNewDataBlock(dataBlock);
}

void Debris::init(const Point3F& position, const Point3F& velocity)
{
   setPosition(position);
   mVelocity = velocity;
}
