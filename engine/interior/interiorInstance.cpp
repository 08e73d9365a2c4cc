/*
 * Places an interior resource in the world as a network object: it loads the file, answers
 * collision queries from detail level 0, and keeps the state that differs between instances
 * (lights, skin, alarm, light-map handle). onAdd must succeed before the lights, clones and
 * material maps exist, since they are built per detail level from the resource. Script commands
 * and fields change the server object and set mask bits; packUpdate writes what the bits name, and
 * unpackUpdate reads it in the same order on the ghost. Lights are addressed by a key of detail
 * level and light index, grouped so that a group shares one mask bit.
 */
#include "interior/interiorInstance.h"

#include "audio/audioDataBlock.h"
#include "audio/audioEnvironment.h"
#include "collision/abstractPolyList.h"
#include "collision/convex.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/frameAllocator.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "interior/interior.h"
#include "interior/interiorConvex.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorResource.h"
#include "interior/interiorSubObject.h"
#include "interior/lightKeyGrouper.h"
#include "math/mMathFn.h"
#include "math/mathKernels.h"
#include "math/mathTypes.h"
#include "math/mathUtils.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/missionEditor.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

#include <cmath>

IMPLEMENT_CO_NETOBJECT(InteriorInstance);

// These settings are shared by all instances; registerFields binds them to $pref::Interior
// variables, so a script can change them at run time.
S32 InteriorInstance::smLightUpdatePeriod = 66;
bool InteriorInstance::smShowEnvironmentMaps = true;
bool InteriorInstance::smDynamicLights = true;
bool InteriorInstance::smVertexLighting = false;
bool InteriorInstance::smTexturedFog = false;
bool InteriorInstance::smLockArrays = true;
F32 InteriorInstance::smDetailAdjust = 1.0f;

namespace
{
const U32 StaticOccluderType = 1 << 28; ///< static occluders of the lighting kit; not published

/// Datablock references travel as their id minus the first datablock id, in 13 bits.
const S32 DataBlockIdBits = 13;

/// The audio references an inspector apply started with (one pair for the program).
AudioProfile* sInspectedProfile = nullptr;
AudioEnvironment* sInspectedEnvironment = nullptr;

// A null block costs one false flag. Otherwise the offset from the first datablock id follows, so
// the first id is sent as 0; an offset above 8191, the largest 13-bit value, is sent as 8191
// instead of losing its high bits.
void writeDataBlock(BitStream* stream, const SimObject* block)
{
   if (stream->writeFlag(block != nullptr))
      stream->writeInt(U32(getMin(S32(block->getId()) - S32(DataBlockObjectIdFirst), (1 << DataBlockIdBits) - 1)),
                       DataBlockIdBits);
}

/// The datablock of that class that a reference names; null when absent or of another class.
template <class T> T* readDataBlock(BitStream* stream)
{
   if (!stream->readFlag())
      return nullptr;
   // Undoes the offset of writeDataBlock: a sent 5 names the first datablock id plus 5.
   const SimObjectId id = SimObjectId(stream->readInt(DataBlockIdBits) + DataBlockObjectIdFirst);
   return dynamic_cast<T*>(Sim::findObject(id));
}

/// The three vertex indices of strip triangle i, keeping the strip's winding.
void stripTriangle(U32 i, U32 index[3])
{
   // Odd triangles swap their first two corners, because a strip alternates its winding: i = 0
   // gives 0, 1, 2 and i = 1 gives 2, 1, 3. The inside test of sampleSurface relies on the
   // constant winding.
   index[0] = i + (i & 1);
   index[1] = i + 1 - (i & 1);
   index[2] = i + 2;
}
} // namespace

InteriorInstance::InteriorInstance() : mConvexList(new Convex)
{
   mTypeMask |= StaticObjectType | InteriorObjectType | StaticRenderedObjectType | StaticOccluderType;
   mNetFlags |= Ghostable | ScopeAlways;
   mInteriorFile = StringTable->insert("");
   mSkinBase = StringTable->insert("base");
   // The cosines are derived from the range, so they are computed here once to agree with its
   // default before any field is set.
   recomputeGradientCosines();
}

InteriorInstance::~InteriorInstance()
{
   freeInstanceState();
   delete mConvexList;
}

// Deletes what onAdd built per detail level; the instance owns all of these objects. Lists are
// cleared and the grouper nulled after deletion, so a second call finds nothing to delete.
void InteriorInstance::freeInstanceState()
{
   for (InstanceLightSet* set : mLightSets)
      delete set;
   mLightSets.clear();
   for (Vector<InteriorSubObject*>& clones : mSubObjects)
      for (InteriorSubObject* clone : clones)
         delete clone;
   mSubObjects.clear();
   delete mLightKeyGrouper;
   mLightKeyGrouper = nullptr;
   for (Vector<Vector<ColorI>*>* colors : {&mNormalVertexColors, &mAlarmVertexColors})
   {
      for (Vector<ColorI>* list : *colors)
         delete list;
      colors->clear();
   }
   for (MaterialList* map : mMaterialMaps)
      delete map;
   mMaterialMaps.clear();
   mLightCache.clear();
}

void InteriorInstance::registerFields()
{
   Parent::registerFields();
   addGroup("Media");
   // The file name goes through a setter because onAdd loads it once and derives the light sets,
   // sub-object clones and vertex colour lists from it; a name changed afterwards would no longer
   // match them.
   addProtectedField("interiorFile", TypeFilename, Offset(mInteriorFile, InteriorInstance),
                     [](ConsoleObject* object, const char* data) { return setOnlyBeforeAdd(object, "interiorFile", data); });
   endGroup("Media");
   addGroup("Audio");
   addField("audioProfile", TypeAudioProfilePtr, Offset(mAudioProfile, InteriorInstance));
   addField("audioEnvironment", TypeAudioEnvironmentPtr, Offset(mAudioEnvironment, InteriorInstance));
   endGroup("Audio");
   addGroup("Misc");
   addField("useGLLighting", TypeBool, Offset(mUseGLLighting, InteriorInstance));
   addField("showTerrainInside", TypeBool, Offset(mShowTerrainInside, InteriorInstance));
   endGroup("Misc");
   addGroup("ZPH");
   addField("ignoreZodiacs", TypeBool, Offset(mIgnoreZodiacs, InteriorInstance));
   addField("useGradientRange", TypeBool, Offset(mUseGradientRange, InteriorInstance));
   addField("gradientRange", TypePoint2F, Offset(mGradientRange, InteriorInstance));
   addField("invertGradientRange", TypeBool, Offset(mInvertGradientRange, InteriorInstance));
   endGroup("ZPH");

   Con::addVariable("$pref::Interior::LightUpdatePeriod", TypeS32, &smLightUpdatePeriod);
   Con::addVariable("$pref::Interior::ShowEnvironmentMaps", TypeBool, &smShowEnvironmentMaps);
   Con::addVariable("$pref::Interior::DynamicLights", TypeBool, &smDynamicLights);
   Con::addVariable("$pref::Interior::VertexLighting", TypeBool, &smVertexLighting);
   Con::addVariable("$pref::Interior::TexturedFog", TypeBool, &smTexturedFog);
   Con::addVariable("$pref::Interior::lockArrays", TypeBool, &smLockArrays);
   Con::addVariable("$pref::Interior::detailAdjust", TypeF32, &smDetailAdjust);
}

// Guards each way a placement enters: onAdd, setTransform and network updates. A zero scale
// component is refused because such a placement cannot be inverted for world-to-object work;
// negative components pass. So (1, 0, 1) is refused and (-1, 1, 1) accepted.
bool InteriorInstance::isValidPlacement(const MatrixF& mat, const Point3F& scale, const char* caller)
{
   bool finite = std::isfinite(scale.x) && std::isfinite(scale.y) && std::isfinite(scale.z);
   for (U32 i = 0; i < 16; i++)
      finite = finite && std::isfinite(mat[i]);
   if (finite && scale.x != 0.0f && scale.y != 0.0f && scale.z != 0.0f)
      return true;
   Con::errorf("%s: the transform is not finite or the scale has a zero component", caller);
   return false;
}

// ---- The resource -------------------------------------------------------------------------------

InteriorResource* InteriorInstance::getResource() const
{
   return mInteriorRes.getObject();
}

// Answers 0 while no resource is loaded, so callers can test this one number before they touch
// level 0.
U32 InteriorInstance::getNumDetailLevels() const
{
   return getResource() ? getResource()->getNumDetailLevels() : 0;
}

Interior* InteriorInstance::getDetailInterior(U32 level) const
{
   // Unchecked: the resource must be loaded and the level below getNumDetailLevels().
   return getResource()->getDetailLevel(level);
}

S32 InteriorInstance::getSurfaceZone(U32 surface, const Interior* interior) const
{
   // Zones in the file are numbered from the interior's own start. With mFirstZone 12, local zone
   // 3 becomes scene zone 15; a negative local zone takes the zone the instance itself stands in,
   // or 0 if it is in none.
   const S32 local = interior->mSurfaceZones[surface];
   if (local < 0)
      return mZoneRefs ? S32(mZoneRefs->zone) : 0;
   return mFirstZone + local;
}

// ---- Life -----------------------------------------------------------------------------------------

bool InteriorInstance::onAdd()
{
   // The checks that can refuse the object come before Parent::onAdd, so a bad placement, file or
   // CRC leaves nothing registered that would have to be undone.
   if (!isValidPlacement(mObjectToWorld, mObjectScale, "InteriorInstance::onAdd"))
      return false;

   // The resource must be an interior: a ".ter" or a picture named here is refused as well.
   mInteriorRes.purge();
   // Loaded into a local handle first; mInteriorRes is assigned after the file has passed its
   // checks, so a refused file leaves the member purged.
   ResourceHandle<InteriorResource> handle(ResourceManager ? ResourceManager->load(mInteriorFile, true) : nullptr);
   if (!handle.getEntry() || !dynamic_cast<InteriorResource*>(handle.getEntry()->instance))
   {
      Con::errorf("Unable to load interior: %s", mInteriorFile);
      NetConnection::setLastError("Unable to load interior: %s", mInteriorFile);
      return false;
   }
   if (isClientObject())
   {
      // On a client mCRC came with the server's initial update, so a differing local file is
      // refused here. The server instead records the CRC of the file it loaded, for packUpdate to
      // send.
      if (handle.getCrc() != mCRC)
      {
         NetConnection::setLastError("Local interior file '%s' does not match version on server.", mInteriorFile);
         return false;
      }
      InteriorResource* resource = static_cast<InteriorResource*>(handle.getEntry()->instance);
      for (U32 d = 0; d < resource->getNumDetailLevels(); d++)
         if (!resource->getDetailLevel(d)->prepForRender(handle.getEntry()->path))
            return false;
   }
   else
      mCRC = handle.getCrc();
   // From here on getNumDetailLevels and getDetailInterior work; the rest of onAdd depends on
   // them.
   mInteriorRes = handle;

   if (!Parent::onAdd())
      return false;

   // Both colour lists get one empty entry per detail level, so they can be indexed by level right
   // away. sampleSurface takes vertices beyond a list's end as white.
   const U32 details = getNumDetailLevels();
   for (Vector<Vector<ColorI>*>* colors : {&mNormalVertexColors, &mAlarmVertexColors})
      for (U32 d = 0; d < details; d++)
         colors->push_back(new Vector<ColorI>);
   mInteriorFileHash = StringTableImpl::hashString(mInteriorFile);

   // Level 0 gives the bounds, as it gives the collision geometry; a resource without levels gets
   // an empty box at the origin.
   if (details)
      mObjectBox = getDetailInterior(0)->getBoundingBox();
   else
      mObjectBox = Box3F(0, 0, 0, 0, 0, 0);
   resetWorldBox();
   setRenderTransform(mObjectToWorld);

   // Must come before the ambient lights are switched on below, because activation writes into the
   // light sets.
   initLightSets();
   mSubObjects.setSize(details);
   for (U32 d = 0; d < details; d++)
   {
      // Each instance works on its own clones, kept in the order of the level's sub-objects, while
      // the originals stay in the shared resource.
      for (const InteriorSubObject* object : getDetailInterior(d)->mSubObjects)
         mSubObjects[d].push_back(object->clone(this));
   }
   // On clients: the light-map handle (one for every detail level, which all list the
   // instances in the same order), the material maps, and the ambient lights, which run by
   // themselves; triggerable ones follow the server.
   if (isClientObject())
   {
      mLastLightUpdate = Platform::getVirtualMilliseconds();
      for (U32 d = 0; d < details; d++)
      {
         Interior& itr = *getDetailInterior(d);
         gInteriorLMManager.registerInstance(itr.mLightMapHandle, &mLightMapHandle, this);
         if (gMissionEditorActive)
         {
            gInteriorLMManager.shareBaseLightMaps(itr.mLightMapHandle, mLightMapHandle);
            gInteriorLMManager.uploadGLTextures(itr.mLightMapHandle);
         }
         // The material list is copied because applySkin replaces textures in it, which must not
         // show on other instances of the same file. A level without materials gets an empty list,
         // so the index still equals the detail level.
         mMaterialMaps.push_back(itr.mMaterialList ? new MaterialList(*itr.mMaterialList) : new MaterialList);
         for (U32 light = itr.mNumTriggerableLights; light < itr.mAnimatedLights.size(); light++)
            activateLightByIndex(d, light);
      }
      // Runs after the loop, when the material maps of all levels exist.
      applySkin();
   }

   // Joins the scene last, with its box, lights and maps already in place.
   addToScene();
   return true;
}

void InteriorInstance::onRemove()
{
   // The convexes refer back to this object, so they go before it leaves the scene.
   mConvexList->nukeList();
   // Light maps are registered on clients alone, and a handle of -1 means none is held. This needs
   // the resource, whose detail levels hold the other half of the registration.
   if (isClientObject() && getResource() && mLightMapHandle != -1)
   {
      // Each removal writes the handle variable, so the loop keeps its own copy.
      const S32 handle = mLightMapHandle;
      for (U32 d = 0; d < getNumDetailLevels(); d++)
         if (getDetailInterior(d)->mLightMapHandle != -1)
            gInteriorLMManager.unregisterInstance(getDetailInterior(d)->mLightMapHandle, handle);
      mLightMapHandle = -1;
   }
   mLightCache.clear();
   removeFromScene();
   Parent::onRemove();
}

// Reads the file anew instead of using the loaded resource, and hands its light maps to the
// caller, who then owns the bitmaps. If the file cannot be opened or parsed, out is left
// untouched; otherwise it has one entry per loaded detail level, empty where the fresh copy has
// fewer levels.
bool InteriorInstance::loadBaseLightMaps(Vector<Vector<GBitmap*>>& out) const
{
   Stream* stream = ResourceManager ? ResourceManager->openStream(mInteriorFile) : nullptr;
   if (!stream)
   {
      Con::errorf("Unable to load interior: %s", mInteriorFile);
      return false;
   }
   InteriorResource* fresh = static_cast<InteriorResource*>(InteriorResource::create(*stream));
   ResourceManager->closeStream(stream);
   if (!fresh)
      return false;
   out.setSize(getNumDetailLevels());
   for (U32 d = 0; d < out.size(); d++)
   {
      out[d].clear();
      if (d >= fresh->getNumDetailLevels())
         continue;
      // The bitmaps move out: the fresh resource frees none of them.
      Vector<GBitmap*>& maps = fresh->getDetailLevel(d)->mLightMaps;
      out[d] = maps;
      maps.clear();
   }
   delete fresh;
   return true;
}

// Reacts to single fields, compared without regard to case. Placement fields lead to a relight
// notice unless GL lighting is in use. A change of useGLLighting sets the initial mask, because
// packUpdate writes that flag in its initial block alone. A new gradient range needs its cosines
// recomputed.
void InteriorInstance::onFieldModified(const char* fieldName)
{
   if (!Platform::stricmp(fieldName, "position") || !Platform::stricmp(fieldName, "rotation") ||
       !Platform::stricmp(fieldName, "scale"))
   {
      // A notice for scripts that relight: one that does not define it wants none.
      if (!mUseGLLighting && Con::isFunction("onNeedRelight"))
         Con::executef(1, "onNeedRelight");
   }
   else if (!Platform::stricmp(fieldName, "useGLLighting"))
      setMaskBits(InitialMask);
   else if (!Platform::stricmp(fieldName, "gradientRange"))
      recomputeGradientCosines();
}

void InteriorInstance::recomputeGradientCosines()
{
   // Clients are sent these cosines and not the range, so they must be refreshed whenever the
   // range changes on the server.
   MathUtils::gradientRangeToCos(mGradientCosines, mGradientRange);
}

void InteriorInstance::beforeInspectorApply()
{
   // Remembers the audio references so that afterInspectorApply can tell whether they changed; the
   // two calls must come as a pair, with no other object's apply in between.
   sInspectedProfile = mAudioProfile;
   sInspectedEnvironment = mAudioEnvironment;
}

void InteriorInstance::afterInspectorApply()
{
   Parent::afterInspectorApply();
   if (mAudioProfile != sInspectedProfile || mAudioEnvironment != sInspectedEnvironment)
      setMaskBits(AudioMask);
   // The placement is sent again after an apply without comparing it, unlike the audio references.
   setMaskBits(PlacementMask);
}

void InteriorInstance::setTransform(const MatrixF& mat)
{
   // A refused matrix leaves the old placement in force, for this object and its clones.
   if (!isValidPlacement(mat, mObjectScale, "InteriorInstance::setTransform"))
      return;
   Parent::setTransform(mat);
   // The clones are told after the parent has stored the matrix, so they see the new placement
   // when they react.
   for (Vector<InteriorSubObject*>& clones : mSubObjects)
      for (InteriorSubObject* clone : clones)
         clone->transformChanged();
   if (isServerObject())
      setMaskBits(PlacementMask);
}

// ---- State ------------------------------------------------------------------------------------------

void InteriorInstance::setSkinBase(const char* name)
{
   // An equal name, ignoring case, ends here, which spares the server an update and the client a
   // reload of textures.
   if (!Platform::stricmp(name, mSkinBase))
      return;
   mSkinBase = StringTable->insert(name);
   // The server passes the name on with the skin bit; the ghost then calls applySkin itself in
   // unpackUpdate.
   if (isServerObject())
      setMaskBits(SkinMask);
   else
      applySkin();
}

void InteriorInstance::applySkin()
{
   // Materials named "x.blnd" take the texture "x.<skin>" where one loads ("x.blnd" for the
   // skin "base"), else their own.
   static const char Blend[] = ".blnd";
   const U32 blendLength = sizeof(Blend) - 1;
   const char* replacement = !Platform::stricmp(mSkinBase, "base") ? "blnd" : mSkinBase;
   const char* path = mInteriorRes.getEntry() ? mInteriorRes.getEntry()->path : nullptr;
   for (MaterialList* map : mMaterialMaps)
      for (U32 i = 0; i < map->size(); i++)
      {
         const char* name = map->getMaterialName(i);
         const U32 length = name ? U32(Platform::strlen(name)) : 0;
         // The name must be longer than the suffix, so a material called just ".blnd" is left
         // alone.
         if (length <= blendLength || Platform::stricmp(name + length - blendLength, Blend))
            continue;
         char texture[MaterialList::MaxTexturePathLength + 1];
         // The precision cuts the suffix off before the new one is added: path "data/rooms",
         // material "wall.blnd" and skin "red" give "data/rooms/wall.red".
         const S32 written = Platform::sprintf(texture, sizeof(texture), "%s%s%.*s.%s", path ? path : "",
                                               path ? "/" : "", S32(length - blendLength), name, replacement);
         // A path that does not fit the buffer is skipped, and the material keeps the texture it
         // has.
         if (written < 0 || U32(written) >= sizeof(texture))
            continue;
         TextureHandle skin(TextureManager::loadOptionalTexture(texture, TexMesh, false));
         // A texture without a GL name normally counts as not loaded. Where uploads are not
         // allowed it cannot have one, so the handle alone is enough.
         const bool usable = skin && (skin.getObject()->texGLName || !TextureManager::uploadsAllowed());
         if (usable)
            map->getMaterial(i) = skin;
         else
         {
            // The slot may still hold the texture of an earlier skin, so it is emptied before the
            // material's own texture is loaded.
            map->getMaterial(i) = TextureHandle();
            map->loadMaterial(i, path);
         }
      }
}

void InteriorInstance::setAlarmMode(bool on)
{
   // Ghosts get here with each later update, since packUpdate sends the alarm flag every time; an
   // unchanged value must therefore do nothing. Interiors whose level 0 has no alarm state ignore
   // the call.
   if (!getNumDetailLevels() || !getDetailInterior(0)->mHasAlarmState || mAlarmState == on)
      return;
   mAlarmState = on;
   if (isServerObject())
      setMaskBits(AlarmStateMask);
}

void InteriorInstance::setDetailLevel(S32 level)
{
   if (isClientObject())
   {
      mForcedDetailLevel = level;
      return;
   }
   // A server object forces the level of its ghost in this process.
   NetConnection* local = NetConnection::getLocalClientConnection();
   // Reaches the ghost through the local connection pair: the server's end maps this object to a
   // ghost index, and the client's end maps the index to the ghost. Without a local client, or
   // when the object is not ghosted to it, nothing happens.
   NetConnection* client = local ? local->getRemoteConnection() : nullptr;
   if (!client)
      return;
   const S32 index = local->getGhostIndex(this);
   if (index < 0)
      return;
   if (InteriorInstance* ghost = dynamic_cast<InteriorInstance*>(client->resolveGhost(index)))
      ghost->mForcedDetailLevel = level;
}

// ---- Collision --------------------------------------------------------------------------------------

bool InteriorInstance::castRay(const Point3F& start, const Point3F& end, RayInfo* info)
{
   if (!getNumDetailLevels())
      return false;
   // Set before the cast, so it is filled in on a miss too; callers must go by the return value.
   info->object = this;
   // The ambient probe below a client object passes what light-map rays pass.
   const bool lightingRay = Interior::smLightingRaySwitch;
   // The switch is a static shared by all interiors, so it is turned on for this one cast and then
   // put back. Or-ing with the old value keeps a lighting ray already under way as one.
   Interior::smLightingRaySwitch = lightingRay || isAmbientProbe();
   const bool hit = getDetailInterior(0)->castRay(start, end, info);
   Interior::smLightingRaySwitch = lightingRay;
   return hit;
}

bool InteriorInstance::buildPolyList(AbstractPolyList* polyList, const Box3F& box, const SphereF&)
{
   if (!getNumDetailLevels())
      return false;
   // The list needs the transform and the current object before the interior adds polygons, so
   // that they are placed and credited to this instance.
   polyList->setTransform(&mObjectToWorld, mObjectScale);
   polyList->setCurrentObject(this);
   return getDetailInterior(0)->buildPolyList(polyList, box, mWorldToObject, mObjectScale);
}

void InteriorInstance::buildConvex(const Box3F& box, Convex* convex)
{
   // mConvexList owns the hull convexes made here, while convex merely gets them in its working
   // list; onRemove empties the owning list.
   if (getNumDetailLevels())
      addInteriorHullConvexes(this, getDetailInterior(0), mWorldToObject, mObjectScale, mObjectBox, *mConvexList, box,
                              convex);
}

bool InteriorInstance::getLightingAmbientColor(ColorF* color)
{
   color->set(1, 1, 1, 1);
   return true;
}

// Finds the strip triangle of the surface that holds the point and blends its three normal-state
// vertex colours. The point is in object space, like the interior's points. Returns false, with
// color untouched, for a bad index, fewer than three corners, a triangle with no area or a point
// outside the surface.
bool InteriorInstance::sampleSurface(S32 surfaceIndex, const Point3F& point, ColorF* color) const
{
   if (!getNumDetailLevels() || surfaceIndex < 0 || U32(surfaceIndex) >= getDetailInterior(0)->getNumSurfaces())
      return false;
   const Interior& itr = *getDetailInterior(0);
   const Interior::Surface& surface = itr.mSurfaces[surfaceIndex];
   if (surface.windingCount < 3)
      return false;
   const Vector<ColorI>& colors = *mNormalVertexColors[0];
   auto vertex = [&](U32 i) -> const Point3F& { return itr.mPoints[itr.mWindings[surface.windingStart + i]].point; };
   auto vertexColor = [&](U32 i) {
      const U32 at = surface.windingStart + i;
      // The colour list runs parallel to mWindings and may be shorter or still empty; a missing
      // colour reads as white.
      if (at >= colors.size())
         return ColorF(1, 1, 1, 1);
      return ColorF(colors[at].red / 255.0f, colors[at].green / 255.0f, colors[at].blue / 255.0f, 1.0f);
   };
   const Point3F normal = itr.getFlippedPlane(surface.planeIndex);
   // A strip of n corners holds n - 2 triangles, so 5 corners are tried as i = 0, 1 and 2.
   for (U32 i = 0; i + 2 < surface.windingCount; i++)
   {
      U32 idx[3];
      stripTriangle(i, idx);
      bool inside = true;
      // The point is inside when it lies on the same side of all three edges, with the sign taken
      // against the plane normal. Zero counts as inside, so a point on an edge shared by two
      // triangles is not lost between them.
      for (U32 e = 0; e < 3 && inside; e++)
         inside = mDot(mCross(point - vertex(idx[e]), vertex(idx[(e + 1) % 3]) - vertex(idx[e])), normal) >= 0.0f;
      if (!inside)
         continue;

      // Drop the axis the plane faces most, and solve each channel's plane over the other two.
      U32 u = 1, v = 2;
      // Ties go to the later axis. A normal of (0, 0, 1) ends with u = 0 and v = 1, dropping z;
      // dropping the largest component keeps the projected triangle from collapsing to a line.
      F32 largest = mFabs(normal.x);
      if (mFabs(normal.y) >= largest)
      {
         largest = mFabs(normal.y);
         u = 0;
         v = 2;
      }
      if (mFabs(normal.z) >= largest)
      {
         u = 0;
         v = 1;
      }
      const Point3F& p0 = vertex(idx[0]);
      const Point3F& p1 = vertex(idx[1]);
      const Point3F& p2 = vertex(idx[2]);
      const F32 x1 = p1[u] - p0[u], y1 = p1[v] - p0[v];
      const F32 x2 = p2[u] - p0[u], y2 = p2[v] - p0[v];
      // Twice the signed area of the projected triangle, and the divisor below, so zero has to end
      // the search.
      const F32 det = x1 * y2 - x2 * y1;
      if (det == 0.0f)
         return false;
      const F32 px = point[u] - p0[u], py = point[v] - p0[v];
      // b1 and b2 are the weights of p1 and p2, and p0 has the rest. With p0 (0, 0), p1 (4, 0), p2
      // (0, 4) and the point (1, 2), det is 16, b1 is 4/16 = 0.25 and b2 is 8/16 = 0.5; channel
      // values 0, 0.4 and 1 then blend to 0.6.
      const F32 b1 = (px * y2 - x2 * py) / det;
      const F32 b2 = (x1 * py - px * y1) / det;
      const ColorF c0 = vertexColor(idx[0]), c1 = vertexColor(idx[1]), c2 = vertexColor(idx[2]);
      auto channel = [&](F32 a, F32 b, F32 c) { return mClampF(a + (b - a) * b1 + (c - a) * b2, 0.0f, 1.0f); };
      color->set(channel(c0.red, c1.red, c2.red), channel(c0.green, c1.green, c2.green),
                 channel(c0.blue, c1.blue, c2.blue), 1.0f);
      return true;
   }
   return false;
}

// ---- Animated lights --------------------------------------------------------------------------------

void InteriorInstance::initLightSets()
{
   const U32 details = getNumDetailLevels();
   // The two bounds are the mask bits the grouper may use, so a group's number doubles as its
   // network mask bit.
   mLightKeyGrouper = new LightKeyGrouper(FirstLightGroupBit, LastLightGroupBit);
   for (U32 d = 0; d < details; d++)
   {
      const Interior& itr = *getDetailInterior(d);
      InstanceLightSet* set = new InstanceLightSet;
      // The set joins mLightSets before its lights are filled in, because applyLightState looks it
      // up there by detail level.
      mLightSets.push_back(set);
      set->lights.setSize(itr.mAnimatedLights.size());
      // One bit per surface, rounded up to whole words: 33 surfaces take 2 words.
      set->dirtySurfaces.setSize((itr.getNumSurfaces() + 31) / 32);
      for (U32& word : set->dirtySurfaces)
         word = 0;
      set->slots.setSize(itr.mNumLightStateEntries);
      for (InstanceLightSet::SurfaceLightSlot& slot : set->slots)
         slot = InstanceLightSet::SurfaceLightSlot();
      for (U32 light = 0; light < itr.mAnimatedLights.size(); light++)
      {
         const Interior::AnimatedLight& animated = itr.mAnimatedLights[light];
         const Interior::LightState& first = itr.mLightStates[animated.stateIndex];
         // Lights start inactive at state 0 with that state's colour. applyLightState then writes
         // it to the slots, so surfaces have valid light data even if the light is never switched
         // on.
         set->lights[light] = {0, 0, ColorI(first.red, first.green, first.blue, 255), false,
                               (animated.flags & Interior::LightAlarmFlag) != 0};
         applyLightState(d, light);
      }
   }
   // Only triggerable lights get keys; ambient ones run on clients without network traffic. The
   // order of the keys decides the groups, so it must be the same on server and client.
   for (U32 d = 0; d < details; d++)
      for (U32 light = 0; light < getDetailInterior(d)->mNumTriggerableLights; light++)
         mLightKeyGrouper->addKey(LightKeyGrouper::makeKey(d, light));
}

void InteriorInstance::applyLightState(U32 detail, U32 light)
{
   const Interior& itr = *getDetailInterior(detail);
   InstanceLightSet& set = *mLightSets[detail];
   const InstanceLightSet::LightInstanceState& state = set.lights[light];
   // The states of a light lie in a row: with stateIndex 10 and currentState 2, entry 12 is used.
   const Interior::LightState& current =
      itr.mLightStates[itr.mAnimatedLights[light].stateIndex + state.currentState];
   for (U32 i = 0; i < current.dataCount; i++)
   {
      const Interior::StateData& data = itr.mStateData[current.dataIndex + i];
      InstanceLightSet::SurfaceLightSlot& slot = set.slots[data.lightStateIndex];
      // The colour comes from the instance's running state and not from the file's table, so a
      // colour held by the instance reaches the surface as it is.
      slot.color = state.currentColor;
      slot.intensityMap = data.mapIndex;
      slot.alarm = state.alarm;
      // A changed slot has no record of its surface, so the surface is marked here for its light
      // map to be rebuilt.
      set.markDirty(data.surfaceIndex);
   }
}

bool InteriorInstance::setLightActive(U32 detail, U32 light, bool active)
{
   InstanceLightSet::LightInstanceState& state = mLightSets[detail]->lights[light];
   // A light already in the wanted state is left running. readLightGroups sets all lights of a
   // group, so without this test a change to one light would restart its neighbours.
   if (state.active == active)
      return false;
   const Interior& itr = *getDetailInterior(detail);
   const Interior::LightState& first = itr.mLightStates[itr.mAnimatedLights[light].stateIndex];
   state.active = active;
   // Switching in either direction rewinds to the first state, so a light turned off shows that
   // state and one turned on starts from it.
   state.currentState = 0;
   state.currentTime = 0;
   state.currentColor = ColorI(first.red, first.green, first.blue, 255);
   applyLightState(detail, light);
   // Ambient lights have no key in the grouper, so they must not be looked up; clients have nobody
   // to send to.
   if (isServerObject() && light < itr.mNumTriggerableLights)
      setMaskBits(mLightKeyGrouper->getKeyMask(LightKeyGrouper::makeKey(detail, light)));
   return true;
}

void InteriorInstance::activateLightByIndex(U32 detail, U32 light)
{
   setLightActive(detail, light, true);
}

void InteriorInstance::deactivateLightByIndex(U32 detail, U32 light)
{
   setLightActive(detail, light, false);
}

// Switches the first triggerable light of that name, ignoring case, in each detail level. The
// break leaves the inner loop alone, so the remaining levels are searched too; an unknown name
// does nothing.
void InteriorInstance::activateLight(const char* name)
{
   for (U32 d = 0; d < getNumDetailLevels(); d++)
   {
      const Interior& itr = *getDetailInterior(d);
      for (U32 light = 0; light < itr.mNumTriggerableLights; light++)
         if (!Platform::stricmp(itr.getLightName(light), name))
         {
            activateLightByIndex(d, light);
            break;
         }
   }
}

void InteriorInstance::deactivateLight(const char* name)
{
   for (U32 d = 0; d < getNumDetailLevels(); d++)
   {
      const Interior& itr = *getDetailInterior(d);
      for (U32 light = 0; light < itr.mNumTriggerableLights; light++)
         if (!Platform::stricmp(itr.getLightName(light), name))
         {
            deactivateLightByIndex(d, light);
            break;
         }
   }
}

void InteriorInstance::echoTriggerableLights() const
{
   // Indexed by the low three bits of the light's flags, so the eight entries cover each possible
   // value.
   static const char* const kindNames[8] = {"TriggerableRamp", "<UNKNOWN>",          "TriggerableLoop",
                                            "AmbientLooping",  "TriggerableFlicker", "AmbientFlicker",
                                            "<UNKNOWN>",       "<UNKNOWN>"};
   Con::printf("Interior: %s", mInteriorFile);
   if (!getNumDetailLevels())
      return;
   const Interior& itr = *getDetailInterior(0);
   Con::printf("  %d Triggerable lights:", S32(itr.mNumTriggerableLights));
   for (U32 light = 0; light < itr.mNumTriggerableLights; light++)
   {
      const Interior::AnimatedLight& animated = itr.mAnimatedLights[light];
      Con::printf("  - %s [%s, Duration: %g, NumStates: %d]", itr.getLightName(light), kindNames[animated.flags & 7],
                  F64(animated.duration), S32(animated.stateCount));
   }
}

U32 InteriorInstance::activeLightGroups() const
{
   U32 groups = 0;
   // Groups occupy consecutive bits from the first one, so the loop stops at the first bit without
   // a group. Before onAdd there is no grouper and the answer is 0.
   for (U32 bit = FirstLightGroupBit; mLightKeyGrouper && mLightKeyGrouper->hasGroup(bit); bit++)
      for (U32 i = 0; i < mLightKeyGrouper->getGroupSize(bit); i++)
      {
         const U32 key = mLightKeyGrouper->getGroupKey(bit, i);
         // A key holds the detail level in its upper 16 bits and the light in its lower 16:
         // 0x00010003 is light 3 of level 1.
         if (mLightSets[key >> 16]->lights[key & 0xFFFF].active)
            groups |= 1u << bit;
      }
   return groups;
}

void InteriorInstance::writeLightGroups(U32 mask, BitStream* stream) const
{
   for (U32 bit = FirstLightGroupBit; mLightKeyGrouper && mLightKeyGrouper->hasGroup(bit); bit++)
   {
      // Each group costs one flag, and a group whose bit is set adds one flag per light. All
      // lights of the group are sent, as the bit does not tell which one changed.
      if (!stream->writeFlag((mask & (1u << bit)) != 0))
         continue;
      for (U32 i = 0; i < mLightKeyGrouper->getGroupSize(bit); i++)
      {
         const U32 key = mLightKeyGrouper->getGroupKey(bit, i);
         stream->writeFlag(mLightSets[key >> 16]->lights[key & 0xFFFF].active);
      }
   }
}

void InteriorInstance::readLightGroups(BitStream* stream)
{
   // Both sides build their keys from the same file, so the groups agree.
   for (U32 bit = FirstLightGroupBit; mLightKeyGrouper && mLightKeyGrouper->hasGroup(bit); bit++)
   {
      // A false flag means the group was not sent; its lights keep their state.
      if (!stream->readFlag())
         continue;
      for (U32 i = 0; i < mLightKeyGrouper->getGroupSize(bit); i++)
      {
         const U32 key = mLightKeyGrouper->getGroupKey(bit, i);
         if (stream->readFlag())
            activateLightByIndex(key >> 16, key & 0xFFFF);
         else
            deactivateLightByIndex(key >> 16, key & 0xFFFF);
      }
   }
}

// ---- Network ------------------------------------------------------------------------------------------

void InteriorInstance::writeAudio(BitStream* stream) const
{
   writeDataBlock(stream, mAudioProfile);
   writeDataBlock(stream, mAudioEnvironment);
}

void InteriorInstance::readAudio(BitStream* stream)
{
   mAudioProfile = readDataBlock<AudioProfile>(stream);
   mAudioEnvironment = readDataBlock<AudioEnvironment>(stream);
}

// Writes either the full initial state or the changed parts, chosen by the first flag. Each write
// has its read at the same place in unpackUpdate, so both must be changed together. The returned
// bits stay pending for a later update.
U32 InteriorInstance::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   U32 retained = Parent::packUpdate(connection, mask, stream);
   const auto writePlacement = [&] {
      for (U32 i = 0; i < 16; i++)
         stream->write(mObjectToWorld[i]);
      stream->write(mObjectScale.x);
      stream->write(mObjectScale.y);
      stream->write(mObjectScale.z);
   };
   if (stream->writeFlag((mask & InitialMask) != 0))
   {
      stream->write(mCRC);
      stream->writeString(mInteriorFile);
      stream->writeFlag(mShowTerrainInside);
      writePlacement();
      stream->writeFlag(mAlarmState);
      stream->writeString(mSkinBase);
      writeAudio(stream);
      stream->writeFlag(mUseGLLighting);
      stream->writeFlag(mIgnoreZodiacs);
      // The inversion flag and cosines follow only when the gradient range is in use; the reader
      // takes the same branch from this flag.
      if (stream->writeFlag(mUseGradientRange))
      {
         stream->writeFlag(mInvertGradientRange);
         stream->write(mGradientCosines.x);
         stream->write(mGradientCosines.y);
      }
      // The initial update carries no light states: groups with a light on follow at once.
      return retained | activeLightGroups();
   }
   if (stream->writeFlag((mask & PlacementMask) != 0))
      writePlacement();
   // Sent in each later update whatever the mask says, as one bit is cheaper than a test flag plus
   // a value; the alarm mask bit serves to bring such an update about.
   stream->writeFlag(mAlarmState);
   writeLightGroups(mask, stream);
   if (stream->writeFlag((mask & SkinMask) != 0))
      stream->writeString(mSkinBase);
   if (stream->writeFlag((mask & AudioMask) != 0))
      writeAudio(stream);
   return retained;
}

// All 19 floats are read before any is judged, so a refused placement still leaves the stream at
// the next field. The object then keeps its old placement and the connection's last error is set.
void InteriorInstance::readPlacement(BitStream* stream)
{
   MatrixF mat;
   Point3F scale;
   for (U32 i = 0; i < 16; i++)
      stream->read(&mat[i]);
   stream->read(&scale.x);
   stream->read(&scale.y);
   stream->read(&scale.z);
   if (!stream->isValid() || !isValidPlacement(mat, scale, "InteriorInstance::unpackUpdate"))
   {
      NetConnection::setLastError("Invalid packet InteriorInstance::unpackUpdate()");
      return;
   }
   // The scale goes first because setTransform checks the matrix together with the stored scale
   // and then notifies the clones, which should find both values new.
   setScale(scale);
   setTransform(mat);
}

void InteriorInstance::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (stream->readFlag())
   {
      // A ghost already added keeps the file it loaded and its CRC.
      U32 crc = 0;
      stream->read(&crc);
      char file[BitStream::StringBufferSize];
      stream->readString(file);
      if (!isProperlyAdded())
      {
         mCRC = crc;
         mInteriorFile = StringTable->insert(file);
      }
      mShowTerrainInside = stream->readFlag();
      readPlacement(stream);
      // Assigned directly: on a new ghost no resource is loaded yet, and setAlarmMode would drop
      // the value.
      mAlarmState = stream->readFlag();
      // A new ghost has no material maps at this point; onAdd applies the skin once they exist.
      mSkinBase = stream->readSTString();
      readAudio(stream);
      mUseGLLighting = mDoesGLLighting = stream->readFlag();
      mIgnoreZodiacs = stream->readFlag();
      mUseGradientRange = stream->readFlag();
      if (mUseGradientRange)
      {
         mInvertGradientRange = stream->readFlag();
         stream->read(&mGradientCosines.x);
         stream->read(&mGradientCosines.y);
         // The cosines bypass isValidPlacement, so they get their own check for finite numbers.
         if (!std::isfinite(mGradientCosines.x) || !std::isfinite(mGradientCosines.y))
            NetConnection::setLastError("Invalid packet InteriorInstance::unpackUpdate()");
      }
      // The initial block stands alone: the writer returns at the same point, so none of the
      // fields below are in the stream.
      return;
   }
   if (stream->readFlag())
      readPlacement(stream);
   setAlarmMode(stream->readFlag());
   readLightGroups(stream);
   if (stream->readFlag())
   {
      mSkinBase = stream->readSTString();
      applySkin();
   }
   if (stream->readFlag())
      readAudio(stream);
}

// ---- Script interface ---------------------------------------------------------------------------------

namespace
{
/// Whether a server-side method may run on the object; prints the refusal on a client.
bool acceptsCommands(const InteriorInstance* object, const char* refusal)
{
   if (object->isServerObject())
      return true;
   Con::errorf("%s", refusal);
   return false;
}

const char* const Refused = "InteriorInstance: client objects may not receive console commands.  Ignored";
} // namespace

ConsoleMethod(InteriorInstance, setAlarmMode, void, 3, 3)
{
   // "On" in any case switches the alarm on; any other word switches it off.
   if (acceptsCommands(object, Refused))
      object->setAlarmMode(!Platform::stricmp(argv[2], "On"));
}

ConsoleMethod(InteriorInstance, activateLight, void, 3, 3)
{
   if (acceptsCommands(object, Refused))
      object->activateLight(argv[2]);
}

ConsoleMethod(InteriorInstance, deactivateLight, void, 3, 3)
{
   if (acceptsCommands(object, Refused))
      object->deactivateLight(argv[2]);
}

ConsoleMethod(InteriorInstance, echoTriggerableLights, void, 2, 2)
{
   if (acceptsCommands(object, Refused))
      object->echoTriggerableLights();
}

ConsoleMethod(InteriorInstance, magicButton, void, 2, 2)
{
   if (acceptsCommands(object, "InteriorInstance: client objects may not receive console commands. Ignored"))
      object->magicButton();
}

ConsoleMethod(InteriorInstance, setSkinBase, void, 3, 3)
{
   if (acceptsCommands(object, Refused))
      object->setSkinBase(argv[2]);
}

ConsoleMethod(InteriorInstance, getNumDetailLevels, S32, 2, 2)
{
   return S32(object->getNumDetailLevels());
}

ConsoleMethod(InteriorInstance, setDetailLevel, void, 3, 3)
{
   // Open to client objects too, because setDetailLevel has a path for each side.
   object->setDetailLevel(Platform::atoi(argv[2]));
}

ConsoleFunction(isPointInside, bool, 2, 4)
{
   // Failures answer the last result found.
   static bool lastResult = false;
   Point3F point;
   bool parsed = false;
   // argc counts the function name, so 2 means one string "x y z" and 4 means three separate
   // numbers; three arguments in total match neither form and are reported.
   if (argc == 2)
      parsed = Platform::sscanf(argv[1], "%g %g %g", &point.x, &point.y, &point.z) == 3;
   else if (argc == 4)
   {
      point.set(Platform::atof(argv[1]), Platform::atof(argv[2]), Platform::atof(argv[3]));
      parsed = true;
   }
   if (!parsed)
   {
      Con::errorf("cIsPointInside: invalid parameters");
      return lastResult;
   }
   RayInfo hit;
   // Looks straight down, up to 2000 units, for the nearest interior in the client's container.
   if (!gClientContainer.castRay(point, point - Point3F(0, 0, 2000), InteriorObjectType, &hit))
      return lastResult;
   if (hit.face == -1)
   {
      Con::errorf("cIsPointInside: failed to find hit face on interior");
      return lastResult;
   }
   InteriorInstance* interior = dynamic_cast<InteriorInstance*>(hit.object);
   if (!interior || !interior->getNumDetailLevels())
   {
      Con::errorf("cIsPointInside: invalid interior on collision");
      return lastResult;
   }
   const Interior& itr = *interior->getDetailInterior(0);
   // The surface below decides: a point above a floor that lacks the outside-visible flag is
   // inside. The face number is valid for level 0 because castRay tests that level. The result is
   // also stored for later calls that fail.
   lastResult = !(itr.mSurfaces[hit.face].surfaceFlags & Interior::SurfaceOutsideVisible);
   return lastResult;
}
