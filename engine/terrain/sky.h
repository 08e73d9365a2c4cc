// Sky: the world's sky as the scene sees it. Entering a scene graph it hands over the fog:
// colour, fog and visible distance and the height-band fog volumes (lowest first); it holds
// the environment-map texture that the scene render passes to its states.
#pragma once

#include "dgl/gTexManager.h"
#include "sceneGraph/sceneState.h"
#include "sim/sceneObject.h"

class Sky : public SceneObject
{
   typedef SceneObject Parent;

public:
   enum
   {
      MaxFogVolumes = 3,
   };

   Sky();

   ColorF fogColor = ColorF(0.5f, 0.5f, 0.5f, 1.0f);
   F32 fogDistance = 250.0f;
   F32 visibleDistance = 500.0f;
   U32 numFogVolumes = 0;
   FogVolume fogVolumes[MaxFogVolumes];
   TextureHandle environmentMap;

   const TextureHandle& getEnvironmentMap() const { return environmentMap; }
   /// Hands the fog to the scene graph.
   void applyFog(SceneGraph* graph) const;
   bool onSceneAdd(SceneGraph* graph) override;
};
