// fxDecalManager: the second client-side decal keeper, for effect decals (footprints, marks
// laid by the lighting kit's projectors). Like the decal manager it is a scene object that is
// never registered, made by the game's start-up right after the decal manager and put into
// the client container and scene graph, and deleted at shutdown; it never leaves the view.
#pragma once

#include "sim/sceneObject.h"

class fxDecalManager : public SceneObject
{
   typedef SceneObject Parent;

public:
   fxDecalManager();
   ~fxDecalManager() override;
   DECLARE_CONOBJECT(fxDecalManager);
};

/// The client's effect decal manager while the game world exists.
extern fxDecalManager* gFxDecalManager;
