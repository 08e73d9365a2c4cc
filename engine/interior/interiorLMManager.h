// InteriorLMManager: the one program-wide owner of the interiors' light-map textures, a single
// object that lives for the whole program. Every interior (one detail level) registers its
// light maps once, at render preparation: the bitmaps move into base textures of the kind that
// keeps its bitmap and is never uploaded by the texture manager; this manager makes and deletes
// their GL textures. Every placed instance registers with each detail level of its resource on
// the client and normally draws with the base light maps; the lighting kit may give it private
// copies of single light maps, which its animated lights then rewrite.
//
// Handles are positions in the manager's lists. Removing an entry moves the last one into its
// place and rewrites the moved owner's handle variable, so owners always read their handle from
// their own variable and never move. Instances register with every detail level in the same
// order, so one instance handle is valid for all of them. Every (interior, instance, light map)
// a caller names is range-checked: a bad one answers an empty texture, null or false.
//
// Engine start-up (init) has the manager follow the texture manager's events: on a flush it
// deletes every light-map GL texture in one call (the bitmaps stay); after a resurrect it asks
// the scene lighting to light the mission again (mode 4) when an interior is registered, which
// makes the GL textures anew.
#pragma once

#include "core/stringTable.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"

class GBitmap;
class Interior;
class InteriorInstance;

class InteriorLMManager
{
public:
   /// One slot per light map: an owned handle holding one reference, or null.
   typedef Vector<TextureHandle*> LightMapHandles;
   /// How the manager asks for a relight: the scene lighting's start (callback, mode).
   typedef bool (*RelightFunction)(StringTableEntry callback, U32 mode);

   enum : U32
   {
      ReleaseListReserve = 4096, ///< GL names the release list starts with room for
   };

   struct InstanceEntry
   {
      InteriorInstance* instance = nullptr; ///< null for the base entry
      S32* handleVariable = nullptr;        ///< where the owner keeps its handle
      LightMapHandles lightMaps;
   };

   struct InteriorEntry
   {
      Interior* interior = nullptr;
      S32* handleVariable = nullptr; ///< the interior's light-map handle
      U32 lightMapCount = 0;
      S32 baseHandle = -1;           ///< the handle variable of the base instance entry
      Vector<InstanceEntry*> instances;
   };

   InteriorLMManager();
   ~InteriorLMManager();
   InteriorLMManager(const InteriorLMManager&) = delete;
   InteriorLMManager& operator=(const InteriorLMManager&) = delete;

   /// Registers the texture manager callback and keeps its key.
   void init();
   /// Unregisters the callback when one is registered.
   void shutdown();
   bool isFollowingTextures() const { return mTextureCallbackKey != -1; }

   // ---- Registration -------------------------------------------------------------------------------

   /// Takes the interior's light-map bitmaps into base textures (the interior's list becomes
   /// empty) and writes the interior's handle into the variable.
   void registerInterior(S32* handleVariable, U32 lightMapCount, Interior* interior);
   /// Releases the interior's textures and writes -1 into its handle variable.
   void unregisterInterior(S32 interiorHandle);
   /// A new instance entry with every slot empty; its handle goes into the variable.
   void registerInstance(S32 interiorHandle, S32* handleVariable, InteriorInstance* instance);
   void unregisterInstance(S32 interiorHandle, S32 instanceHandle);

   // ---- Light maps -----------------------------------------------------------------------------------

   /// The texture to draw a light map with: the instance's own, else the base's; an empty
   /// handle when neither exists.
   const TextureHandle& lightMapTexture(S32 interiorHandle, S32 instanceHandle, U32 index) const;
   /// The bitmap of that texture, or null.
   GBitmap* lightMapBitmap(S32 interiorHandle, S32 instanceHandle, U32 index) const;
   /// The instance entry's slots, or null.
   LightMapHandles* instanceLightMaps(S32 interiorHandle, S32 instanceHandle);
   /// Gives the instance references to every base texture.
   void shareBaseLightMaps(S32 interiorHandle, S32 instanceHandle);
   /// Makes sure the base textures have bitmaps, reading the instance's file again when they
   /// do not; false, changing nothing, when the file cannot be read or its light maps differ
   /// in count or size from the registered ones.
   bool reloadBaseBitmaps(S32 interiorHandle, S32 instanceHandle);
   /// The instance's private copy of a light map (made from the base's bitmap when the
   /// instance holds none of its own); an empty handle for a bad reference.
   const TextureHandle& makeInstanceCopy(S32 interiorHandle, S32 instanceHandle, U32 index);
   /// Releases the instance's slots.
   void clearInstanceLightMaps(S32 interiorHandle, S32 instanceHandle);

   // ---- GL textures and memory -------------------------------------------------------------------

   /// Makes the missing GL textures of every slot that holds a bitmap; the base provides only
   /// the light maps some instance lacks.
   void uploadGLTextures(S32 interiorHandle);
   void uploadAllGLTextures();
   /// Deletes every light-map GL texture in one call; the bitmaps stay.
   void releaseGLTextures();
   /// Empties every slot of every entry.
   void releaseLightMapTextures();
   /// Frees the bitmaps of the light maps that no animated light changes.
   void dropUnkeptBitmaps();
   /// Width x height x 3 of every slot's bitmap (a texture shared by several slots counts in
   /// each).
   U32 lightMapByteCount() const;

   /// The name of a base light-map texture, in one static buffer.
   static const char* lightMapTextureName(const Interior* interior, S32 instanceHandle, U32 index);

   U32 getInteriorCount() const { return mInteriors.size(); }
   /// The number of instance entries of an interior (the base included), 0 for a bad handle.
   U32 getInstanceCount(S32 interiorHandle) const;
   /// Replaces the scene lighting's start (tests record the relight requests).
   void setRelightFunction(RelightFunction relight) { mRelight = relight; }

   /// The texture manager's event: 0 a flush, 1 a resurrect.
   static void onTextureEvent(U32 event, void* manager);

private:
   InteriorEntry* interiorEntry(S32 interiorHandle) const;
   InstanceEntry* instanceEntry(S32 interiorHandle, S32 instanceHandle) const;
   /// The slot of an instance entry, or null for a bad reference.
   TextureHandle** slot(S32 interiorHandle, S32 instanceHandle, U32 index) const;
   static void releaseSlots(InstanceEntry& entry);
   /// The interior entry of an interior, or null.
   InteriorEntry* entryOf(const Interior* interior) const;

   Vector<InteriorEntry*> mInteriors;
   S32 mTextureCallbackKey = -1;
   RelightFunction mRelight;
};

extern InteriorLMManager gInteriorLMManager;
