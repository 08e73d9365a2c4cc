// FxObject: a client-side effect that deletes itself once it has nothing more to show.
#include "game/fx/fxObject.h"

FxObject::FxObject()
{
   mNetFlags = IsGhost;
}

bool FxObject::onAdd()
{
   if (!Parent::onAdd())
      return false;
   addToScene();
   return true;
}

void FxObject::onRemove()
{
   removeFromScene();
   Parent::onRemove();
}

void FxObject::processTick(const Move* move)
{
   Parent::processTick(move);
   if (!isAlive())
      deleteObject();
}
