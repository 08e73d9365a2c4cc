// The interior light-map manager: following the texture manager's flushes and resurrects.
#include "interior/interiorLMManager.h"
#include "dgl/gTexManager.h"
#include "lightingSystem/sceneLighting.h"

InteriorLMManager gInteriorLMManager;

void InteriorLMManager::init()
{
   mTextureCallbackKey = S32(TextureManager::registerEventCallback(onTextureEvent, this));
}

void InteriorLMManager::shutdown()
{
   if (mTextureCallbackKey == -1)
      return;
   TextureManager::unregisterEventCallback(U32(mTextureCallbackKey));
   mTextureCallbackKey = -1;
}

void InteriorLMManager::onTextureEvent(U32 event, void* manager)
{
   // A flush takes the GL light maps with every other texture; after a resurrect the mission is
   // lit again from its lighting cache, which makes them anew.
   if (event == TextureManager::EventResurrect && static_cast<InteriorLMManager*>(manager)->mInteriorCount > 0)
      SceneLighting::lightScene(nullptr, SceneLighting::CacheOnly);
}
