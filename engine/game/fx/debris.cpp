// Debris: the datablock and the client-side object of one piece.
#include "game/fx/debris.h"
#include "ts/tsPartInstance.h"

IMPLEMENT_CO_DATABLOCK(DebrisData);
IMPLEMENT_CONOBJECT(Debris);
ConsoleDatablockType(DebrisData)

Debris::Debris()
{
   mTypeMask |= DebrisObjectType;
}

Debris::~Debris()
{
   // A piece that never registered holds no share of its source instance.
   delete mPart;
}

void Debris::onRemove()
{
   if (mPart)
   {
      TSShapeInstance* source = mPart->getSourceShapeInstance();
      delete mPart;
      mPart = nullptr;
      source->decDebrisRefCount();
      if (source->getDebrisRefCount() == 0)
         delete source;
   }
   Parent::onRemove();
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
