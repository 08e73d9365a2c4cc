// The client's effect decal manager.
#include "sim/fxDecalManager.h"
#include "console/console.h"
#include "console/consoleTypes.h"

IMPLEMENT_CONOBJECT(fxDecalManager);

fxDecalManager* gFxDecalManager = nullptr;

namespace
{
bool sFxDecalsOn = true;
S32 sMaxNumFxDecals = 256;
F32 sFxDecalOffset = 0.008f;
} // namespace

fxDecalManager::fxDecalManager()
{
   mTypeMask |= DecalManagerObjectType;
   mObjectBox = decalManagerBox();
   mWorldBox = mObjectBox;
}

fxDecalManager::~fxDecalManager() = default;

void fxDecalManager::registerFields()
{
   Parent::registerFields();
   Con::addVariable("$pref::fxDecalsOn", TypeBool, &sFxDecalsOn);
   Con::addVariable("$pref::fxDecal::maxNumDecals", TypeS32, &sMaxNumFxDecals);
   Con::addVariable("$pref::fxDecal::decalOffset", TypeF32, &sFxDecalOffset);
}

void fxDecalManager::addDecal(const Point3F& position, const Point3F& up, const Point3F& normal, const Point3F& scale,
                              DecalData* dataBlock)
{
   if (!canOrientDecal(up, normal))
      return;
   if (DecalRecord* decal = mDecals.add(dataBlock, sMaxNumFxDecals))
      placeOrientedDecal(*decal, position, up, normal, scale, sFxDecalOffset);
}

bool fxDecalManager::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (sFxDecalsOn)
      mDecals.age(state, traversalKey);
   return false;
}
