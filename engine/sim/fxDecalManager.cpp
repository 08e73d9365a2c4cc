// The client's effect decal manager.
#include "sim/fxDecalManager.h"
#include "sim/decalManager.h"

IMPLEMENT_CONOBJECT(fxDecalManager);

fxDecalManager* gFxDecalManager = nullptr;

fxDecalManager::fxDecalManager()
{
   mTypeMask |= DecalManagerObjectType;
   mObjectBox = decalManagerBox();
   mWorldBox = mObjectBox;
}

fxDecalManager::~fxDecalManager() = default;
