// The interior light-map manager: base textures, instance slots and their GL side.
#include "interior/interiorLMManager.h"

#include "console/console.h"
#include "dgl/gBitmap.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "lightingSystem/sceneLighting.h"
#include "platform/glApi.h"
#include "platform/platform.h"

// Keeps a two-level table of light-map textures: each interior has a list of instances, and each
// instance has one slot per light map, with instance 0 holding the base textures. An empty slot of
// another instance falls back to the base slot of the same index. Handles are plain list
// positions, so removals move entries and write the new position back through the registered
// handle variables. Bitmaps can be dropped and later read back through an instance, while GL names
// are created by the upload methods and given up on a texture flush event.
InteriorLMManager gInteriorLMManager;

namespace
{
// Look-ups return references, so a failed one needs an object that outlives the call.
const TextureHandle sEmptyHandle;

/// Moves the last element of the list into position i and shrinks the list; answers whether an
/// element moved.
template <class T> bool swapRemove(Vector<T>& list, U32 i)
{
   // The last element has nothing to take its place and is just popped. With four elements, i = 1
   // moves element 3 into position 1, while i = 3 moves nothing.
   const bool moved = i + 1 < list.size();
   if (moved)
      list[i] = list.last();
   list.pop_back();
   return moved;
}
} // namespace

InteriorLMManager::InteriorLMManager() : mRelight(SceneLighting::lightScene) {}

InteriorLMManager::~InteriorLMManager()
{
   // Going from the back means no interior has to change its handle on the way. Each removal
   // writes -1 through the interior's handle variable, so those variables must still exist here.
   while (!mInteriors.empty())
      unregisterInterior(S32(mInteriors.size()) - 1);
}

void InteriorLMManager::init()
{
   mTextureCallbackKey = S32(TextureManager::registerEventCallback(onTextureEvent, this));
}

void InteriorLMManager::shutdown()
{
   if (mTextureCallbackKey == -1)
      return;
   // The key is reset afterwards, so a second shutdown returns early.
   TextureManager::unregisterEventCallback(U32(mTextureCallbackKey));
   mTextureCallbackKey = -1;
}

// ---- Look-ups ---------------------------------------------------------------------------------------

InteriorLMManager::InteriorEntry* InteriorLMManager::interiorEntry(S32 interiorHandle) const
{
   // The sign is tested before the cast, because -1 as an unsigned number would be a huge index.
   return interiorHandle >= 0 && U32(interiorHandle) < mInteriors.size() ? mInteriors[interiorHandle] : nullptr;
}

InteriorLMManager::InstanceEntry* InteriorLMManager::instanceEntry(S32 interiorHandle, S32 instanceHandle) const
{
   const InteriorEntry* entry = interiorEntry(interiorHandle);
   if (!entry || instanceHandle < 0 || U32(instanceHandle) >= entry->instances.size())
      return nullptr;
   return entry->instances[instanceHandle];
}

// Gives the address of the slot so that callers can replace the handle in it. A null result means
// there is no such slot; a slot that exists but is empty gives a valid address holding null.
TextureHandle** InteriorLMManager::slot(S32 interiorHandle, S32 instanceHandle, U32 index) const
{
   InstanceEntry* entry = instanceEntry(interiorHandle, instanceHandle);
   if (!entry || index >= entry->lightMaps.size())
      return nullptr;
   return &entry->lightMaps[index];
}

InteriorLMManager::InteriorEntry* InteriorLMManager::entryOf(const Interior* interior) const
{
   InteriorEntry* entry = interior ? interiorEntry(interior->mLightMapHandle) : nullptr;
   // Handles are reused when entries move, so the entry must also point back to this interior. A
   // stale handle that now names another interior gives null.
   return entry && entry->interior == interior ? entry : nullptr;
}

U32 InteriorLMManager::getInstanceCount(S32 interiorHandle) const
{
   const InteriorEntry* entry = interiorEntry(interiorHandle);
   return entry ? entry->instances.size() : 0;
}

const char* InteriorLMManager::lightMapTextureName(const Interior* interior, S32 instanceHandle, U32 index)
{
   // The buffer is shared by all calls, so a name holds only until the next one. Instance 0 and
   // index 2 give the interior's address followed by _0_lm_2.png.
   static char name[256];
   Platform::sprintf(name, sizeof(name), "%p_%d_lm_%d.png", static_cast<const void*>(interior), instanceHandle,
                     S32(index));
   return name;
}

// ---- Registration -----------------------------------------------------------------------------------

void InteriorLMManager::registerInterior(S32* handleVariable, U32 lightMapCount, Interior* interior)
{
   InteriorEntry* entry = new InteriorEntry;
   entry->interior = interior;
   // The address is kept, not just the value, so the variable must stay in place until the
   // interior is unregistered.
   entry->handleVariable = handleVariable;
   entry->lightMapCount = lightMapCount;
   *handleVariable = S32(mInteriors.size());
   mInteriors.push_back(entry);
   // The base becomes instance 0 and has no InteriorInstance. The interior must already be in the
   // list, because registerInstance finds it by its handle.
   registerInstance(*handleVariable, &entry->baseHandle, nullptr);

   // The bitmaps belong to the base textures from now on.
   InstanceEntry& base = *entry->instances[0];
   // Both limits count: with a lightMapCount of 4 and three bitmaps, base slot 3 stays null.
   for (U32 i = 0; i < lightMapCount && i < interior->mLightMaps.size(); i++)
   {
      TextureObject* texture = TextureManager::registerTextureOfType(lightMapTextureName(interior, 0, i),
                                                                     interior->mLightMaps[i], TexBitmapOnly, false);
      base.lightMaps[i] = new TextureHandle(texture);
   }
   interior->mLightMaps.clear();
}

void InteriorLMManager::unregisterInterior(S32 interiorHandle)
{
   InteriorEntry* entry = interiorEntry(interiorHandle);
   if (!entry)
   {
      Con::errorf("InteriorLMManager::unregisterInterior: no interior %d", interiorHandle);
      return;
   }
   // Instances still registered lose their slots with the interior; their handle variables
   // stay theirs (they hold the handle of every detail level). The base goes last.
   while (!entry->instances.empty())
      unregisterInstance(interiorHandle, S32(entry->instances.size()) - 1);
   *entry->handleVariable = -1;
   delete entry;
   // The former last interior now sits at this position and must learn its new handle. Removing 1
   // of four interiors turns handle 3 into 1, so code should read the handle variable again rather
   // than keep a copy.
   if (swapRemove(mInteriors, U32(interiorHandle)))
      *mInteriors[interiorHandle]->handleVariable = interiorHandle;
}

void InteriorLMManager::registerInstance(S32 interiorHandle, S32* handleVariable, InteriorInstance* instance)
{
   InteriorEntry* entry = interiorEntry(interiorHandle);
   if (!entry)
   {
      Con::errorf("InteriorLMManager::registerInstance: no interior %d", interiorHandle);
      *handleVariable = -1;
      return;
   }
   InstanceEntry* instanceEntry = new InstanceEntry;
   instanceEntry->instance = instance;
   instanceEntry->handleVariable = handleVariable;
   instanceEntry->lightMaps.setSize(entry->lightMapCount);
   // Other methods delete or follow whatever is not null in a slot, so each must start out null.
   for (TextureHandle*& handle : instanceEntry->lightMaps)
      handle = nullptr;
   *handleVariable = S32(entry->instances.size());
   entry->instances.push_back(instanceEntry);
}

void InteriorLMManager::releaseSlots(InstanceEntry& entry)
{
   // The list keeps its length and the slots become null, so they can be filled again and a second
   // release does no harm.
   for (U32 i = entry.lightMaps.size(); i-- > 0;)
   {
      delete entry.lightMaps[i];
      entry.lightMaps[i] = nullptr;
   }
}

void InteriorLMManager::unregisterInstance(S32 interiorHandle, S32 instanceHandle)
{
   InstanceEntry* entry = instanceEntry(interiorHandle, instanceHandle);
   if (!entry)
   {
      Con::errorf("InteriorLMManager::unregisterInstance: no instance %d of interior %d", instanceHandle,
                  interiorHandle);
      return;
   }
   InteriorEntry& interior = *mInteriors[interiorHandle];
   // The slots hold raw pointers, so the handles must be deleted before the entry that lists them.
   releaseSlots(*entry);
   // Only the base is left when the count is 1. Other instances keep the value in their variable,
   // even though the entry is gone.
   if (interior.instances.size() == 1)
      *entry->handleVariable = -1;
   delete entry;
   if (swapRemove(interior.instances, U32(instanceHandle)))
      *interior.instances[instanceHandle]->handleVariable = instanceHandle;
}

// ---- Light maps -------------------------------------------------------------------------------------

const TextureHandle& InteriorLMManager::lightMapTexture(S32 interiorHandle, S32 instanceHandle, U32 index) const
{
   TextureHandle** own = slot(interiorHandle, instanceHandle, index);
   if (!own)
      return sEmptyHandle;
   if (*own)
      return **own;
   // The instance has no texture of its own here, so the base slot of the same index answers. The
   // reference is to the handle in the slot and ends when that slot is replaced or released.
   TextureHandle** base = slot(interiorHandle, 0, index);
   return base && *base ? **base : sEmptyHandle;
}

GBitmap* InteriorLMManager::lightMapBitmap(S32 interiorHandle, S32 instanceHandle, U32 index) const
{
   return lightMapTexture(interiorHandle, instanceHandle, index).getBitmap();
}

InteriorLMManager::LightMapHandles* InteriorLMManager::instanceLightMaps(S32 interiorHandle, S32 instanceHandle)
{
   InstanceEntry* entry = instanceEntry(interiorHandle, instanceHandle);
   // These are the instance's own slots, null ones included, without the fallback to the base.
   return entry ? &entry->lightMaps : nullptr;
}

void InteriorLMManager::shareBaseLightMaps(S32 interiorHandle, S32 instanceHandle)
{
   InstanceEntry* entry = instanceEntry(interiorHandle, instanceHandle);
   if (!entry || instanceHandle == 0)
      return;
   // This comes first because it can fill empty base slots, which are then shared below. Its
   // result is not needed: if it fails, whatever base textures exist are still shared.
   reloadBaseBitmaps(interiorHandle, instanceHandle);
   const InstanceEntry& base = *mInteriors[interiorHandle]->instances[0];
   for (U32 i = 0; i < base.lightMaps.size(); i++)
   {
      delete entry->lightMaps[i];
      // The new handle refers to the same texture object as the base, so a bitmap later put into
      // that object is seen by both.
      entry->lightMaps[i] = base.lightMaps[i] ? new TextureHandle(*base.lightMaps[i]) : nullptr;
   }
}

bool InteriorLMManager::reloadBaseBitmaps(S32 interiorHandle, S32 instanceHandle)
{
   InteriorEntry* entry = interiorEntry(interiorHandle);
   InstanceEntry* instance = instanceEntry(interiorHandle, instanceHandle);
   // The base has no owner to read a file through, so the request must name another instance. A
   // valid instance also proves that entry is not null.
   if (!instance || instanceHandle == 0 || !entry->lightMapCount)
      return false;
   // Nothing to read when every base texture still has its bitmap (not only the first: light
   // maps that animated lights leave alone drop theirs after the upload).
   bool present = true;
   for (const TextureHandle* base : entry->instances[0]->lightMaps)
      present = present && base && base->getBitmap();
   if (present)
      return true;
   InteriorInstance* owner = instance->instance;
   if (!owner || !owner->getNumDetailLevels())
      return false;
   // Indexed by detail level, then by light map. One call restores the base bitmaps of all the
   // owner's detail levels, not just those of the interior asked for.
   Vector<Vector<GBitmap*>> bitmaps;
   if (!owner->loadBaseLightMaps(bitmaps))
      return false;

   // The file must give back what was registered: as many light maps of the same sizes for
   // every detail level, or nothing changes.
   auto freeAll = [&] {
      for (Vector<GBitmap*>& level : bitmaps)
         for (GBitmap* bitmap : level)
            delete bitmap;
   };
   // Everything is checked before anything is replaced. If a level was registered with 3 light
   // maps and the file gives 2, the whole set is freed and the base textures stay as they were.
   bool matches = bitmaps.size() == owner->getNumDetailLevels();
   for (U32 d = 0; d < bitmaps.size() && matches; d++)
   {
      const InteriorEntry* level = entryOf(owner->getDetailInterior(d));
      matches = level && bitmaps[d].size() == level->lightMapCount;
      for (U32 j = 0; matches && j < bitmaps[d].size(); j++)
      {
         const TextureHandle* base = level->instances[0]->lightMaps[j];
         // An empty base slot has no size to compare and accepts any bitmap; its texture is
         // created below.
         matches = base ? base->getWidth() == bitmaps[d][j]->getWidth() && base->getHeight() == bitmaps[d][j]->getHeight()
                        : true;
      }
   }
   if (!matches)
   {
      Con::errorf("InteriorLMManager::reloadBaseBitmaps: the light maps of %s differ from the registered ones",
                  owner->getInteriorFile());
      freeAll();
      return false;
   }

   for (U32 d = 0; d < bitmaps.size(); d++)
   {
      // Cannot be null here, since the checks above found an entry for each level.
      InteriorEntry* level = entryOf(owner->getDetailInterior(d));
      InstanceEntry& base = *level->instances[0];
      for (U32 j = 0; j < bitmaps[d].size(); j++)
      {
         if (TextureHandle* texture = base.lightMaps[j])
         {
            TextureObject* object = texture->getObject();
            // Some bitmaps may still be present, as one missing is enough to get here. The old one
            // is freed and the texture takes over the new one, so bitmap pointers fetched earlier
            // from these base textures are no longer valid.
            delete object->bitmap;
            object->bitmap = bitmaps[d][j];
         }
         else
            base.lightMaps[j] = new TextureHandle(TextureManager::registerTextureOfType(
               lightMapTextureName(level->interior, 0, j), bitmaps[d][j], TexBitmapOnly, false));
      }
   }
   return true;
}

const TextureHandle& InteriorLMManager::makeInstanceCopy(S32 interiorHandle, S32 instanceHandle, U32 index)
{
   TextureHandle** own = slot(interiorHandle, instanceHandle, index);
   if (!own || instanceHandle == 0)
   {
      Con::errorf("InteriorLMManager::makeInstanceCopy: no light map %d of instance %d of interior %d", S32(index),
                  instanceHandle, interiorHandle);
      return sEmptyHandle;
   }
   // A slot that shares the base texture is no copy: the instance gets one of its own.
   const TextureHandle* base = *slot(interiorHandle, 0, index);
   // An existing copy is kept only while it has its bitmap. One whose bitmap was dropped is made
   // anew from the base, losing its earlier contents.
   if (*own && (*own)->getBitmap() && (!base || (*own)->getObject() != base->getObject()))
      return **own;

   // Without a base bitmap the copy starts as a default GBitmap, so callers that need the base
   // pixels must have them loaded first.
   GBitmap* source = base ? base->getBitmap() : nullptr;
   GBitmap* copy = source ? new GBitmap(*source) : new GBitmap;
   // Copies are anonymous: a name made from a handle would meet another instance's copy once
   // handles move.
   TextureObject* texture = TextureManager::registerTextureOfType(nullptr, copy, TexBitmapOnly, false);
   delete *own;
   *own = new TextureHandle(texture);
   return **own;
}

void InteriorLMManager::clearInstanceLightMaps(S32 interiorHandle, S32 instanceHandle)
{
   // Look-ups for the instance fall back to the base from here on.
   if (InstanceEntry* entry = instanceEntry(interiorHandle, instanceHandle))
      releaseSlots(*entry);
}

// ---- GL textures and memory -------------------------------------------------------------------

void InteriorLMManager::uploadGLTextures(S32 interiorHandle)
{
   InteriorEntry* entry = interiorEntry(interiorHandle);
   if (!entry)
      return;
   // The base provides only the light maps that some instance has no texture of its own for.
   Vector<bool> baseNeeded;
   baseNeeded.setSize(entry->lightMapCount);
   for (U32 i = 0; i < baseNeeded.size(); i++)
      baseNeeded[i] = false;
   // The base is instance 0 and must come last, when the other instances have marked what they
   // lack. If only instance 1 of three lacks light map 2, base map 2 is uploaded; with no instance
   // but the base, nothing is.
   for (U32 e = entry->instances.size(); e-- > 0;)
   {
      LightMapHandles& slots = entry->instances[e]->lightMaps;
      for (U32 i = slots.size(); i-- > 0;)
      {
         if (e == 0 && !baseNeeded[i])
            continue;
         TextureObject* object = slots[i] ? slots[i]->getObject() : nullptr;
         // A texture without a bitmap has nothing to upload from and counts as missing.
         if (!object || !object->bitmap)
         {
            baseNeeded[i] = true;
            continue;
         }
         // Textures that already have a GL name are skipped, so repeated calls upload only what is
         // missing.
         if (!object->texGLName)
            TextureManager::refresh(object);
      }
   }
}

void InteriorLMManager::uploadAllGLTextures()
{
   for (U32 i = mInteriors.size(); i-- > 0;)
      uploadGLTextures(S32(i));
}

void InteriorLMManager::releaseGLTextures()
{
   Vector<GLuint> names;
   names.reserve(ReleaseListReserve);
   for (InteriorEntry* entry : mInteriors)
      for (InstanceEntry* instance : entry->instances)
         for (TextureHandle* handle : instance->lightMaps)
         {
            TextureObject* object = handle ? handle->getObject() : nullptr;
            if (!object || !object->texGLName)
               continue;
            names.push_back(object->texGLName);
            // Several slots can share one texture object. Clearing the name at once keeps it from
            // being listed twice, and lets a later upload create it again.
            object->texGLName = 0;
         }
   if (!names.empty())
      glDeleteTextures(GLsizei(names.size()), names.address());
}

void InteriorLMManager::releaseLightMapTextures()
{
   // Empties the base slots as well, but interiors and instances stay registered and their handles
   // remain valid.
   for (U32 i = mInteriors.size(); i-- > 0;)
      for (U32 e = mInteriors[i]->instances.size(); e-- > 0;)
         releaseSlots(*mInteriors[i]->instances[e]);
}

void InteriorLMManager::dropUnkeptBitmaps()
{
   for (U32 i = mInteriors.size(); i-- > 0;)
   {
      // Belongs after the upload, since uploadGLTextures passes over textures without a bitmap.
      const Interior& interior = *mInteriors[i]->interior;
      for (U32 e = mInteriors[i]->instances.size(); e-- > 0;)
      {
         LightMapHandles& slots = mInteriors[i]->instances[e]->lightMaps;
         for (U32 j = slots.size(); j-- > 0;)
         {
            TextureObject* object = slots[j] ? slots[j]->getObject() : nullptr;
            if (!object || !object->bitmap)
               continue;
            // Light maps that animated lights rewrite keep their bitmaps.
            if (j < interior.mLightMapKeep.size() && interior.mLightMapKeep[j])
               continue;
            delete object->bitmap;
            // Null marks the bitmap as gone for the upload and reload checks, and for other slots
            // that share this object.
            object->bitmap = nullptr;
         }
      }
   }
}

U32 InteriorLMManager::lightMapByteCount() const
{
   U32 bytes = 0;
   for (const InteriorEntry* entry : mInteriors)
      for (const InstanceEntry* instance : entry->instances)
         for (const TextureHandle* handle : instance->lightMaps)
            if (const GBitmap* bitmap = handle ? handle->getBitmap() : nullptr)
               bytes += bitmap->getWidth() * bitmap->getHeight() * 3;
   return bytes;
}

void InteriorLMManager::onTextureEvent(U32 event, void* data)
{
   // The pointer is the one init registered, so the manager must outlive the registration.
   InteriorLMManager& manager = *static_cast<InteriorLMManager*>(data);
   // A flush gives up the GL names but keeps slots and bitmaps. On resurrection the lighting is
   // run again with CacheOnly, unless no interior is registered.
   if (event == TextureManager::EventFlush)
      manager.releaseGLTextures();
   else if (event == TextureManager::EventResurrect && !manager.mInteriors.empty())
      manager.mRelight(nullptr, SceneLighting::CacheOnly);
}
