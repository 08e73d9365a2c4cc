/*
 * Answers the zone questions for zone 0 with constants and no geometry test: any point or object
 * maps to it, and a render pass gives it the state's whole base frustum and viewport.
 */
#include "sceneGraph/sceneRoot.h"

#include "sceneGraph/sceneGraph.h"

SceneRoot::SceneRoot()
{
   mObjectBox.set(Point3F(-1e10f, -1e10f, -1e10f), Point3F(1e10f, 1e10f, 1e10f));
   mWorldBox = mObjectBox;
   mWorldSphere.center.set(0, 0, 0);
   mWorldSphere.radius = 1e10f;
   mRenderWorldBox = mObjectBox;
}

bool SceneRoot::onSceneAdd(SceneGraph* graph)
{
   mSceneGraph = graph;
   // The other methods hard-code zone 0, so the root has to register before any other zone
   // manager.
   graph->registerZones(this, 1);
   return true;
}

void SceneRoot::onSceneRemove()
{
   // The zone is released while the graph pointer is still set; a repeated call skips this.
   if (mSceneGraph)
      mSceneGraph->unregisterZones(this);
   mFirstZone = -1;
   mSceneGraph = nullptr;
}

bool SceneRoot::getOverlappingZones(SceneObject*, U32* zones, U32* numZones)
{
   zones[0] = 0;
   *numZones = 1;
   return false;
}

U32 SceneRoot::getPointZone(const Point3F&)
{
   return 0;
}

bool SceneRoot::scopeObject(const Point3F&, F32, bool* zoneScopeState)
{
   zoneScopeState[0] = true;
   return false;
}

bool SceneRoot::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   ZoneState& zone = state->getZoneState(0);
   const ZoneState& base = state->getBaseZoneState();
   for (U32 i = 0; i < 4; i++)
      zone.frustum[i] = base.frustum[i];
   zone.viewport = base.viewport;
   zone.render = true;
   return false;
}
