// SceneLighting: starting a lighting pass and ending one that finds nothing to light.
#include "lightingSystem/sceneLighting.h"
#include "console/console.h"
#include "game/gameConnection.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "lightingSystem/lightManager.h"
#include "sceneGraph/sceneGraph.h"

StringTableEntry SceneLighting::smCallback = nullptr;

bool SceneLighting::lightScene(StringTableEntry callback, U32 mode)
{
   if (!GameConnection::getServerConnection())
   {
      Con::errorf("SceneLighting:: no GameConnection");
      return false;
   }
   smCallback = callback;
   if (!light(mode))
   {
      finishPass();
      return false;
   }
   return true;
}

bool SceneLighting::light(U32)
{
   if (!gClientSceneGraph)
      return false;
   LightManager& lights = gClientSceneGraph->getLightManager();
   lights.registerLights(true);
   // No object of the world has a lighting proxy yet, so there is nothing to light.
   return false;
}

void SceneLighting::finishPass()
{
   // The interiors draw with the light maps of their files: they reach GL now (vertex
   // lighting draws without them). The bitmaps stay for the vertex colours.
   if (InteriorInstance::smVertexLighting)
      gInteriorLMManager.releaseLightMapTextures();
   else
      gInteriorLMManager.uploadAllGLTextures();
   const StringTableEntry callback = smCallback;
   smCallback = nullptr;
   if (callback && *callback)
      Con::executef(1, callback);
}
