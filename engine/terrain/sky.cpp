#include "terrain/sky.h"

#include "sceneGraph/sceneGraph.h"

namespace
{
const U32 EnvironmentObjectType = 2;
}

Sky::Sky()
{
   mTypeMask |= EnvironmentObjectType;
   mGlobalExtent = true;
}

void Sky::applyFog(SceneGraph* graph) const
{
   graph->setFogColor(fogColor);
   graph->setFogDistance(fogDistance);
   graph->setVisibleDistance(visibleDistance);
   graph->setFogVolumes(numFogVolumes, fogVolumes);
}

bool Sky::onSceneAdd(SceneGraph* graph)
{
   if (!Parent::onSceneAdd(graph))
      return false;
   applyFog(graph);
   return true;
}
