// FxObject: the client-side effect's place in the client world.
#include "game/fx/fxObject.h"

#include "game/gameConnection.h"
#include "game/processList.h"

FxObject::FxObject()
{
   // Assigned rather than or-ed in, so whatever flags the base constructors set are dropped and
   // IsGhost is the only one left.
   mNetFlags = IsGhost;
}

void FxObject::setSubstitutionSource(SimObject* source, S32 index)
{
   mSubstitutionSource = source;
   mSubstitutionIndex = index;
}

GameConnection* FxObject::getServerConnection()
{
   return GameConnection::getServerConnection();
}

void FxObject::joinClientWorld()
{
   addToScene();
   // It must leave its present process list before it is linked into the client's.
   unlinkFromProcessList();
   linkBeforeInProcessList(&gClientProcessList);
   if (GameConnection* connection = getServerConnection())
      connection->addObject(this);
}

void FxObject::onRemove()
{
   removeFromScene();
   Parent::onRemove();
}
