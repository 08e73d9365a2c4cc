// SceneRoot: the scene object that stands for the outdoors. It claims zone 0 when it enters
// its scene graph, holds every object that no other zone manager holds, and answers the
// zone-manager operations for it: its zone is open to every camera, and the walk outward from
// the camera always ends here.
#pragma once

#include "sim/sceneObject.h"

class SceneRoot : public SceneObject
{
   typedef SceneObject Parent;

public:
   SceneRoot();

   bool onSceneAdd(SceneGraph* graph) override;
   void onSceneRemove() override;
   bool getOverlappingZones(SceneObject* object, U32* zones, U32* numZones) override;
   U32 getPointZone(const Point3F& p) override;
   bool scopeObject(const Point3F& rootPosition, F32 rootDistance, bool* zoneScopeState) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
};
