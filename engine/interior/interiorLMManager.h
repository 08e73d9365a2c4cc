// InteriorLMManager: the one program-wide owner of the interiors' light-map textures, a single
// object that lives for the whole program. Engine start-up (init) has it follow the texture
// manager's events; shutdown stops that. On a flush it releases the GL side of the light maps,
// and after a resurrect it relights the mission when an interior is registered, which makes
// the light maps and their GL textures again.
#pragma once

#include "platform/types.h"

class InteriorLMManager
{
public:
   InteriorLMManager() = default;
   InteriorLMManager(const InteriorLMManager&) = delete;
   InteriorLMManager& operator=(const InteriorLMManager&) = delete;

   /// Registers the texture manager callback and keeps its key.
   void init();
   /// Unregisters the callback when one is registered.
   void shutdown();
   bool isFollowingTextures() const { return mTextureCallbackKey != -1; }
   /// The number of interiors whose light maps the manager holds.
   U32 getInteriorCount() const { return mInteriorCount; }

private:
   /// The texture manager's event: a flush or a resurrect.
   static void onTextureEvent(U32 event, void* manager);

   S32 mTextureCallbackKey = -1;
   U32 mInteriorCount = 0;
};

extern InteriorLMManager gInteriorLMManager;
