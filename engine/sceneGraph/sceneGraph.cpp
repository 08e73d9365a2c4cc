/*
 * Keeps track of which zones each object stands in, and uses that to render a view and to find
 * what is in scope for a camera. Zone managers own ranges of zone numbers; a number indexes a list
 * whose head names the manager and whose further references name the objects inside. Each
 * reference also hangs on its object's own list, so both lists must change together. Rendering
 * works out the camera position, fills the fog texture, traverses from the camera's zone and then
 * draws; scoping marks zones and offers their objects to a sink. The roots and graphs for client
 * and server are made and torn down at the end.
 */
#include "sceneGraph/sceneGraph.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/fileStream.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "Lumenforge/drlPass.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "Lumenforge/shaderManager.h"
#include "math/mMathFn.h"
#include "platform/glCapabilities.h"
#include "platform/platform.h"
#include "sceneGraph/detailManager.h"
#include "sceneGraph/sceneRoot.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "terrain/sky.h"
#include "terrain/terrData.h"
#include "ts/tsShapeInstance.h"

SceneGraph* gClientSceneGraph = nullptr;
SceneGraph* gServerSceneGraph = nullptr;
SceneRoot* gClientSceneRoot = nullptr;
SceneRoot* gServerSceneRoot = nullptr;
F32 gVisibleDistanceMod = 1.0f;
F32 gAutoDetail = 1.0f;
// Bound to the console variable specialFog; when set, renderSceneFrom builds the fog texture with
// buildFogTextureSpecial.
bool gSpecialFog = false;

U32 SceneGraph::smTraversalKey = 0;

namespace
{
const char* const FogTextureDumpName = "fogTextureTest.png";

/// Whether the object is of the named class or derives from it; false while no class of that
/// name exists. A type bit is no proof of class: any object may carry it.
bool isOfClass(const SceneObject* object, const char* className)
{
   const AbstractClassRep* rep = AbstractClassRep::findClassRep(className);
   const AbstractClassRep* own = object->getClassRep();
   return rep && own && own->isClass(rep);
}

/// The haze of each fog texture column and the ratio of each column's distance to the one
/// before; shared by both graphs and both builders, rebuilt when a graph's distances change.
F32 sHazeTable[SceneGraph::FogTextureSize];
// Fog amounts grow in proportion to distance, so a row needs its fog only for the farthest column
// and multiplies by these ratios for the rest. Distances 100, 75 and 50 give ratios 0.75 and
// 0.667, which take a fog of 0.8 to 0.6 and then 0.4.
F32 sRatioTable[SceneGraph::FogTextureSize];
U8 sHazeByteTable[SceneGraph::FogTextureSize];
bool sFogTextureDumped = false;

/// A colour channel as a texel byte: x 255 + 0.5, keeping the low 8 bits.
U8 channelByte(F32 c)
{
   const F32 scaled = c * 255.0f + 0.5f;
   return scaled > 0.0f ? U8(U32(scaled) & 0xFF) : 0;
}

// Unlike channelByte this clamps to 0..255 and drops the fraction: 0.5 gives 127.5, stored as 127,
// and 1.2 gives 255. Sums of haze and fog can pass 1, so the clamp is needed.
U8 amountByte(F32 amount)
{
   const F32 scaled = 255.0f * amount;
   return scaled >= 255.0f ? 255 : (scaled > 0.0f ? U8(scaled) : 0);
}

// The key must be the address of a Vector<SceneObject*>; the container query hands it through
// untyped.
void collectIntoVector(SceneObject* object, void* key)
{
   static_cast<Vector<SceneObject*>*>(key)->push_back(object);
}

void linkAfterHead(SceneZoneRef* head, SceneZoneRef* ref)
{
   ref->prevInZone = head;
   ref->nextInZone = head->nextInZone;
   if (head->nextInZone)
      head->nextInZone->prevInZone = ref;
   head->nextInZone = ref;
}

// A list head is never passed here, so prevInZone is always set: linkAfterHead puts each reference
// behind a head or another reference.
void unlinkFromZone(SceneZoneRef* ref)
{
   ref->prevInZone->nextInZone = ref->nextInZone;
   if (ref->nextInZone)
      ref->nextInZone->prevInZone = ref->prevInZone;
}
} // namespace

SceneGraph::SceneGraph(bool isClient) : mIsClient(isClient)
{
   // The first block of references is made up front.
   freeZoneRef(allocZoneRef());
}

SceneGraph::~SceneGraph()
{
   // Heads are allocated one by one and references in blocks, so they are freed differently; the
   // heads of unregistered zones are already null. Objects are not touched, so they must have left
   // the graph before this, or their mZoneRefs would point into freed blocks.
   for (SceneZoneRef* head : mZoneLists)
      delete head;
   for (SceneZoneRef* block : mZoneRefBlocks)
      delete[] block;
}

// ---- Zone references ----------------------------------------------------------------------------

SceneZoneRef* SceneGraph::allocZoneRef()
{
   // Free references are chained through nextOfObject, the same link that chains an object's
   // references once in use. Blocks are kept until the destructor, because objects hold pointers
   // into them.
   if (!mFreeZoneRefs)
   {
      SceneZoneRef* block = new SceneZoneRef[ZoneRefBlockSize];
      mZoneRefBlocks.push_back(block);
      for (U32 i = 0; i < ZoneRefBlockSize; i++)
      {
         block[i].nextOfObject = mFreeZoneRefs;
         mFreeZoneRefs = &block[i];
      }
   }
   SceneZoneRef* ref = mFreeZoneRefs;
   mFreeZoneRefs = ref->nextOfObject;
   *ref = SceneZoneRef();
   return ref;
}

// The reference must already be out of its zone list and its object's list, since both links are
// wiped here.
void SceneGraph::freeZoneRef(SceneZoneRef* ref)
{
   *ref = SceneZoneRef();
   ref->nextOfObject = mFreeZoneRefs;
   mFreeZoneRefs = ref;
}

// ---- Objects ------------------------------------------------------------------------------------

bool SceneGraph::addObjectToScene(SceneObject* object)
{
   // The type bits only narrow the search; the cast or class check decides. Of several terrains or
   // skies, the last one added is the current one.
   const U32 type = object->getType();
   if (type & TerrainObjectType)
      if (TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(object))
         mCurrentTerrain = terrain;
   if (type & EnvironmentObjectType)
      if (Sky* sky = dynamic_cast<Sky*>(object))
         mCurrentSky = sky;
   if (type & DecalManagerObjectType)
   {
      if (isOfClass(object, "DecalManager"))
         mDecalManager = object;
      else if (isOfClass(object, "fxDecalManager"))
         mFxDecalManager = object;
   }
   if (type & WaterObjectType)
      mWaterObjects.push_back(object);
   return object->onSceneAdd(this);
}

void SceneGraph::objectUnregistered(SceneObject* object)
{
   LightManager::forgetObject(object->getId());
}

void SceneGraph::removeObjectFromScene(SceneObject* object)
{
   if (!object->mSceneGraph)
      return;
   // The next render reads the current terrain and sky, so these pointers must not outlive the
   // object's stay in the scene. No earlier terrain or sky takes the place of a removed one.
   if (object == mCurrentTerrain)
      mCurrentTerrain = nullptr;
   if (object == mCurrentSky)
      mCurrentSky = nullptr;
   if (object == mDecalManager)
      mDecalManager = nullptr;
   if (object == mFxDecalManager)
      mFxDecalManager = nullptr;
   for (U32 i = 0; i < mWaterObjects.size(); i++)
      if (mWaterObjects[i] == object)
      {
         mWaterObjects.erase(i);
         break;
      }
   object->onSceneRemove();
}

void SceneGraph::zoneRemove(SceneObject* object)
{
   SceneZoneRef* ref = object->mZoneRefs;
   while (ref)
   {
      // Read before freeZoneRef, which reuses nextOfObject for the free chain.
      SceneZoneRef* next = ref->nextOfObject;
      unlinkFromZone(ref);
      freeZoneRef(ref);
      ref = next;
   }
   object->mZoneRefs = nullptr;
   object->mZoneCount = 0;
}

// Finds the object's zones afresh. The managers are asked from the last entry to the first, and
// each says whether the object also reaches beyond it; the first that says no ends the search.
// Only then are references linked, one for each zone found, so mZoneCount counts links made and
// not zones reported.
void SceneGraph::rezoneObject(SceneObject* object)
{
   zoneRemove(object);

   U32 zones[SceneObject::MaxObjectZones];
   U32 count = 0;
   const Box3F& box = object->getWorldBox();
   for (S32 i = S32(mZoneManagers.size()) - 1; i >= 0; i--)
   {
      SceneObject* manager = mZoneManagers[i].obj;
      if (manager == object)
         continue;
      // A scene root is asked without a box test, so an object that no other manager holds can
      // still be placed by it.
      if (!dynamic_cast<SceneRoot*>(manager))
      {
         const Box3F& managerBox = manager->getWorldBox();
         if (!managerBox.isOverlapped(box))
            continue;
         // A manager wholly inside the object's box cannot hold the object.
         if (managerBox.min.x >= box.min.x && managerBox.min.y >= box.min.y && managerBox.min.z >= box.min.z &&
             managerBox.max.x <= box.max.x && managerBox.max.y <= box.max.y && managerBox.max.z <= box.max.z)
            continue;
      }

      U32 found[SceneObject::MaxObjectZones];
      U32 numFound = 0;
      // With 2 places left and 5 zones reported, the count is cut to 2 and the first 2 are copied.
      // The cut also keeps the copy inside both arrays.
      const bool further = manager->getOverlappingZones(object, found, &numFound);
      // A manager may report more zones than it stored; more than there is room for overflow.
      if (count + numFound > SceneObject::MaxObjectZones)
      {
         Con::errorf("Zone Overflow!  Object will NOT render correctly.  Copying out as many as possible");
         numFound = SceneObject::MaxObjectZones - count;
      }
      for (U32 z = 0; z < numFound; z++)
         zones[count++] = found[z];
      if (!further)
         break;
   }

   S32 linked = 0;
   for (U32 z = 0; z < count; z++)
   {
      // A manager that names a zone it does not hold is ignored rather than trusted.
      if (zones[z] >= mZoneLists.size() || !mZoneLists[zones[z]])
         continue;
      SceneZoneRef* ref = allocZoneRef();
      ref->object = object;
      ref->zone = S32(zones[z]);
      linkAfterHead(mZoneLists[zones[z]], ref);
      // Each reference goes to the front, so mZoneRefs ends up as the last zone linked: zones 3
      // and then 5 leave 5 in front. findZone and scopeScene read only that front reference of a
      // manager.
      ref->nextOfObject = object->mZoneRefs;
      object->mZoneRefs = ref;
      linked++;
   }
   object->mZoneCount = linked;
}

void SceneGraph::zoneInsert(SceneObject* object)
{
   rezoneObject(object);
   // A manager that moved takes its zones along, so the objects around its new place must be
   // sorted again.
   if (object->mFirstZone != -1)
      rezoneOverlapping(object->getWorldBox(), object);
}

void SceneGraph::rezoneOverlapping(const Box3F& box, SceneObject* except)
{
   // Collected first: re-zoning runs the managers' code, which must not run inside a query.
   Vector<SceneObject*> found;
   // Client and server objects live in separate containers, and the mSceneGraph test below drops
   // those that belong to no graph or to another one.
   Container& container = mIsClient ? gClientContainer : gServerContainer;
   container.findObjectsInBox(box, 0xFFFFFFFF, collectIntoVector, &found);
   for (SceneObject* object : found)
      if (object != except && object->mSceneGraph == this)
         rezoneObject(object);
}

// Gives the manager a run of consecutive new zone numbers. With 5 numbers handed out before, a
// manager of 3 zones gets 5, 6 and 7 and the next starts at 8. The first manager registered gets
// zone 0, which findZone takes as the outermost, so the root has to come first.
void SceneGraph::registerZones(SceneObject* manager, U32 numZones)
{
   const U32 first = mZoneNumberCount;
   mZoneNumberCount += numZones;
   mZonesInUse += numZones;
   for (U32 i = 0; i < numZones; i++)
   {
      SceneZoneRef* head = new SceneZoneRef;
      head->object = manager;
      head->zone = S32(first + i);
      // One head is added for each number handed out, which keeps a zone's number equal to its
      // index in mZoneLists.
      mZoneLists.push_back(head);
   }
   mZoneManagers.push_back({manager, first, numZones});
   manager->mFirstZone = S32(first);
   // Objects that already stand where the new manager is may now belong in its zones.
   rezoneOverlapping(manager->getWorldBox(), manager);
}

void SceneGraph::unregisterZones(SceneObject* manager)
{
   U32 index = 0;
   while (index < mZoneManagers.size() && mZoneManagers[index].obj != manager)
      index++;
   if (index == mZoneManagers.size())
      return;

   // A copy, because the entry is erased below while its numbers are still needed.
   const ZoneManager entry = mZoneManagers[index];
   for (U32 zone = entry.zoneRangeStart; zone < entry.zoneRangeStart + entry.numZones; zone++)
   {
      SceneZoneRef* head = mZoneLists[zone];
      SceneZoneRef* ref = head->nextInZone;
      while (ref)
      {
         SceneZoneRef* next = ref->nextInZone;
         SceneObject* object = ref->object;
         // An object's list is linked one way only, so the link that leads to this reference has
         // to be searched for before the reference can be freed.
         SceneZoneRef** link = &object->mZoneRefs;
         while (*link && *link != ref)
            link = &(*link)->nextOfObject;
         if (*link)
            *link = ref->nextOfObject;
         object->mZoneCount--;
         freeZoneRef(ref);
         ref = next;
      }
      delete head;
      // The slot stays, empty, and mZoneNumberCount is not lowered, so numbers are not handed out
      // again and later zones keep theirs. Code that indexes mZoneLists must therefore check for
      // null.
      mZoneLists[zone] = nullptr;
   }
   mZoneManagers.erase(index);
   mZonesInUse -= entry.numZones;
   manager->mFirstZone = -1;
   // Objects that stood in the removed zones have lost those references and are placed anew among
   // the remaining managers. This is not done when a scene root goes.
   if (!dynamic_cast<SceneRoot*>(manager))
      rezoneOverlapping(manager->getWorldBox(), manager);
}

// Starts in zone 0 with the first manager and steps into any manager that stands in the current
// zone and reports a zone for the point. A result of 0 from getPointZone counts as not inside. The
// manager comes back null when none is registered, and callers test for that.
void SceneGraph::findZone(const Point3F& point, SceneObject*& manager, U32& zone)
{
   zone = 0;
   manager = mZoneManagers.empty() ? nullptr : mZoneManagers[0].obj;
   // Each step goes one manager further in; more steps than managers means managers that hold
   // one another, and the walk stops there.
   for (U32 steps = 0; steps <= mZoneManagers.size(); steps++)
   {
      bool found = false;
      for (U32 i = 1; i < mZoneManagers.size() && !found; i++)
      {
         SceneObject* candidate = mZoneManagers[i].obj;
         if (!candidate->mZoneRefs || U32(candidate->mZoneRefs->zone) != zone)
            continue;
         const U32 inner = candidate->getPointZone(point);
         if (inner != 0 && inner < mZoneLists.size() && mZoneLists[inner])
         {
            zone = inner;
            manager = candidate;
            found = true;
         }
      }
      if (!found)
         return;
   }
}

// ---- Fog ----------------------------------------------------------------------------------------

void SceneGraph::setFogDistance(F32 distance)
{
   // The haze columns are computed from the fog and visible distances, so a change of either makes
   // the tables stale. Fog volumes do not enter the tables; their fog is asked for afresh in each
   // row.
   mFogDistance = distance;
   mFogTablesDirty = true;
}

void SceneGraph::setVisibleDistance(F32 distance)
{
   mVisibleDistance = distance;
   mFogTablesDirty = true;
}

void SceneGraph::setFogVolumes(U32 count, const FogVolume* volumes)
{
   mFogVolumeCount = getMin(count, U32(MaxFogVolumes));
   for (U32 i = 0; i < mFogVolumeCount; i++)
      mFogVolumes[i] = volumes[i];
}

// Prepares what both fog builders share: the texture, the height range, the column distances and
// the tables. It returns false without a texture manager or a terrain. The distances array must
// hold FogTextureSize + 1 entries, since the ratio of the last column reads one past it.
bool SceneGraph::fogTextureSetup(SceneState* state, bool special, F32& heightRange, F32* distances)
{
   if (!mFogTexture)
   {
      if (!TextureManager::isCreated())
         return false;
      GBitmap* bitmap = new GBitmap(FogTextureSize, FogTextureSize, false, GBitmap::RGBA);
      U8* bits = bitmap->getAddress(0, 0);
      for (U32 i = 0; i < FogTextureSize * FogTextureSize * 4; i++)
         bits[i] = 0;
      mFogTexture = TextureHandle(TextureManager::registerTexture(nullptr, bitmap, true));
      mFogTextureHold = mFogTexture;
   }
   if (!mCurrentTerrain)
      return false;

   heightRange = (mCurrentTerrain->getMaxHeight() - mCurrentTerrain->getMinHeight()) / 32.0f;
   // On flat terrain the plain texture still spans 5 units, giving an inverse range of 0.2. The
   // banded one keeps a range of 0, and the inverse is then set to 0 to avoid dividing by it.
   if (!special)
      heightRange = getMax(heightRange, 5.0f);
   mFogBaseHeight = mCurrentTerrain->getMinHeight() / 32.0f;
   mFogInvHeightRange = heightRange > 0.0f ? 1.0f / heightRange : 0.0f;
   const F32 range = mVisibleDistance * gVisibleDistanceMod;
   mFogInvVisibleDistance = range > 0.0f ? 1.0f / range : 0.0f;

   // Column 0 is the farthest; the plain texture starts at the scaled distance, the banded one
   // at the unscaled one.
   const F32 farthest = (special ? mVisibleDistance : range) - range / 128.0f;
   for (U32 j = 0; j <= FogTextureSize; j++)
      distances[j] = farthest - j * range / FogTextureSize;
   if (mFogTablesDirty)
   {
      for (U32 j = 0; j < FogTextureSize; j++)
      {
         sHazeTable[j] = state->getHaze(distances[j]);
         sRatioTable[j] = distances[j] != 0.0f ? distances[j + 1] / distances[j] : 0.0f;
         sHazeByteTable[j] = amountByte(sHazeTable[j]);
      }
      mFogTablesDirty = false;
   }
   return true;
}

// Each row stands for one height relative to the camera and each column for one distance. The
// colour is the same throughout; only alpha varies, as haze plus fog.
void SceneGraph::buildFogTexture(SceneState* state)
{
   F32 heightRange = 0;
   F32 distances[FogTextureSize + 1];
   if (!fogTextureSetup(state, false, heightRange, distances))
      return;

   GBitmap* bitmap = mFogTexture.getBitmap();
   const U8 red = channelByte(mFogColor.red), green = channelByte(mFogColor.green),
            blue = channelByte(mFogColor.blue);
   for (U32 r = 0; r < FogTextureSize; r++)
   {
      // The row's middle is sampled, hence r + 0.5; taking off the camera's height makes it
      // relative to the eye.
      const F32 height = mFogBaseHeight + (r + 0.5f) * heightRange / FogTextureSize - mCameraPosition.z;
      F32 fog = state->getFog(distances[0], height);
      U8* texel = bitmap->getAddress(0, S32(r));
      for (U32 j = 0; j < FogTextureSize; j++, texel += 4)
      {
         texel[0] = red;
         texel[1] = green;
         texel[2] = blue;
         texel[3] = amountByte(sHazeTable[j] + fog);
         fog *= sRatioTable[j];
      }
   }
   mFogTexture.refresh();
}

// Like buildFogTexture, but the colour of each texel is mixed from the haze and up to two coloured
// fog bands.
void SceneGraph::buildFogTextureSpecial(SceneState* state)
{
   F32 heightRange = 0;
   F32 distances[FogTextureSize + 1];
   if (fogTextureSetup(state, true, heightRange, distances))
   {
      GBitmap* bitmap = mFogTexture.getBitmap();
      for (U32 r = 0; r < FogTextureSize; r++)
      {
         const F32 height = mFogBaseHeight + (r + 0.5f) * heightRange / FogTextureSize - mCameraPosition.z;
         FogColorAmount bands[MaxFogVolumes * 2];
         U32 numBands = 0;
         state->getFogColors(distances[0], height, bands, numBands);
         // A ray through three bands blends the nearest two, like a ray through two.
         F32 f1 = numBands > 0 ? bands[0].amount : 0.0f;
         F32 f2 = numBands > 1 ? bands[1].amount : 0.0f;
         U8* texel = bitmap->getAddress(0, S32(r));
         for (U32 j = 0; j < FogTextureSize; j++, texel += 4)
         {
            F32 haze = sHazeTable[j];
            if (numBands == 0)
            {
               texel[0] = channelByte(mFogColor.red);
               texel[1] = channelByte(mFogColor.green);
               texel[2] = channelByte(mFogColor.blue);
               texel[3] = sHazeByteTable[j];
               continue;
            }
            // The nearest band is served first, then the second, then haze, so that the three
            // never add up to more than 1. With f1 0.7, f2 0.5 and haze 0.2, a1 stays 0.7, a2 is
            // cut to 0.3 and haze to 0.
            F32 a1 = getMin(f1, 1.0f);
            F32 a2 = 0.0f;
            if (numBands > 1)
            {
               a2 = f2;
               if (a1 + a2 > 1.0f)
                  a2 = 1.0f - a1;
            }
            if (haze + a1 + a2 > 1.0f)
               haze = 1.0f - a1 - a2;
            const FogColorAmount& b1 = bands[0];
            const FogColorAmount& b2 = numBands > 1 ? bands[1] : bands[0];
            texel[0] = amountByte(haze * mFogColor.red + a1 * b1.red + a2 * b2.red);
            texel[1] = amountByte(haze * mFogColor.green + a1 * b1.green + a2 * b2.green);
            texel[2] = amountByte(haze * mFogColor.blue + a1 * b1.blue + a2 * b2.blue);
            texel[3] = amountByte(haze + a1 + a2);
            // The unclamped amounts are scaled, not a1 and a2, so a band that is over 1 far away
            // falls below 1 at the right column.
            f1 *= sRatioTable[j];
            f2 *= sRatioTable[j];
         }
      }
      mFogTexture.refresh();
   }

   if (!sFogTextureDumped && mFogTexture.getBitmap())
   {
      // Set before the write, so the dump is tried once per process even if it fails.
      sFogTextureDumped = true;
      FileStream stream;
      if (!stream.open(FogTextureDumpName, FileStream::Write) || !mFogTexture.getBitmap()->writePNG(stream))
         Con::errorf("SceneGraph::buildFogTextureSpecial - could not write %s", FogTextureDumpName);
   }
}

// ---- Rendering and scoping ----------------------------------------------------------------------

void SceneGraph::updateFrameTimes()
{
   // A reflection is drawn within a frame, so it leaves the times as the main view set them.
   if (ShaderKitRenderState::isReflectionActive())
      return;
   const U32 now = Platform::getVirtualMilliseconds();
   if (mLastRenderTime == mCurrentRenderTime)
      mLastRenderTime = now;
   else
   {
      mCurrentRenderTime = now;
      mFrameDeltaSeconds = F32(now - mLastRenderTime) / 1000.0f;
      mLastRenderTime = mCurrentRenderTime;
   }
   // The shader kit's programs read the frame's times; set every frame, so never exported.
   if (gShaderManager)
   {
      gShaderManager->setGlobal1f("krx_FrameTime", F32(now) / 1000.0f, false);
      gShaderManager->setGlobal1f("krx_DeltaFrameTime", mFrameDeltaSeconds, false);
   }
}

void SceneGraph::renderScene(U32 objectMask)
{
   MatrixF modelview;
   dglGetModelview(&modelview);
   F64 frustum[6];
   dglGetFrustum(&frustum[0], &frustum[1], &frustum[2], &frustum[3], &frustum[4], &frustum[5]);
   RectI viewport;
   dglGetViewport(&viewport);
   renderSceneFrom(modelview, frustum, viewport, objectMask);
}

// The order matters: the camera position and clamped distance factor feed the fog and the base
// state, the zone search needs the camera, and the traversal must finish before the detail pass,
// the lights and the drawing. If no zone manager is found nothing is traversed, but the later
// steps still run.
void SceneGraph::renderSceneFrom(const MatrixF& modelview, const F64 frustum[6], const RectI& viewport,
                                 U32 objectMask)
{
   updateFrameTimes();
   // The overbright doubling of the texture combine is the bloom pass's while it is on.
   LightManager::setBloomPassActive(gDRLPass && gDRLPass->isEnabled());
   gVisibleDistanceMod = mClampF(gVisibleDistanceMod, 0.1f, 1.0f);

   // Shapes may skip fog in the very first frame.
   mRenderCalls++;
   if (mRenderCalls == 1 && Con::getBoolVariable("$pref::TS::skipFirstFog", false))
      TSShapeInstance::smSkipFog = true;
   else if (mRenderCalls == 2)
      TSShapeInstance::smSkipFog = false;

   for (U32 i = 0; i < 4; i++)
   {
      gGLCaps.triCount[i] = 0;
      gGLCaps.primCount[i] = 0;
   }
   gGLCaps.countCategory = 0;

   MatrixF cameraToWorld = modelview;
   cameraToWorld.inverse();
   mCameraPosition = cameraToWorld.getPosition();

   TextureHandle environmentMap;
   if (mCurrentSky)
      environmentMap = mCurrentSky->getEnvironmentMap();

   // With a visible distance of 1000 and a factor of 0.5, the view ends at 500 and the fog
   // distance is halved as well. The sixth frustum value is not used; the scaled visible distance
   // takes its place.
   const F32 mod = gVisibleDistanceMod;
   SceneState* base = new SceneState(nullptr, mZoneNumberCount, frustum[0], frustum[1], frustum[2], frustum[3],
                                     frustum[4], mVisibleDistance * mod, viewport, mCameraPosition, modelview,
                                     mFogDistance * mod, mVisibleDistance * mod, mFogColor, mFogVolumeCount,
                                     mFogVolumes, environmentMap, mod);
   base->setFlipCull(ShaderKitRenderState::isReflectionActive());

   if (gSpecialFog)
      buildFogTextureSpecial(base);
   else
      buildFogTexture(base);

   SceneObject* startManager = nullptr;
   U32 startZone = 0;
   findZone(mCameraPosition, startManager, startZone);

   if (gDetailManager)
      gDetailManager->beginPreRender();
   if (startManager)
      traverseScene(base, startManager, startZone, 1, objectMask);
   if (gDetailManager)
      gDetailManager->computePotentialDetails();

   mLightManager.registerLights(false);
   renderState(base);
   delete base;
   // The bloom and exposure pass over the frame, once the scene is drawn (never over a
   // reflection).
   if (gDRLPass && !ShaderKitRenderState::isReflectionActive())
      gDRLPass->render();
}

// Works in three steps: walk outward from the camera's zone, let managers that stand in marked
// zones add their marks, then go through the marked zones' lists. The traversal key written on
// each object keeps one that stands in several zones from being handled twice.
void SceneGraph::scopeScene(const Point3F& camera, F32 visibleDistance, SceneScopeSink& sink)
{
   SceneObject* manager = nullptr;
   U32 zone = 0;
   findZone(camera, manager, zone);
   if (!manager)
      return;

   Vector<bool>& marks = mScopeMarks;
   // Zone numbers are used directly as indices, so there is one mark for each number ever handed
   // out, including those of removed zones.
   marks.setSize(mZoneNumberCount);
   for (bool& mark : marks)
      mark = false;
   const U32 key = nextTraversalKey();

   auto offer = [&](SceneObject* object) {
      if (object->isGhostable() && !object->isScopeAlways())
         sink.objectInScope(object);
   };

   // Outward from the camera's zone until a manager says the walk ends with it.
   while (manager && manager->mLastTraversalKey != key)
   {
      offer(manager);
      // Marked before moving on, so managers that stand in one another's zones end the loop
      // instead of circling.
      manager->mLastTraversalKey = key;
      if (!manager->scopeObject(camera, visibleDistance, marks.address()))
         break;
      if (manager->mZoneCount != 1)
         Con::errorf("Error, must have one and only one zone to be a traversal root.  %s has %d",
                     manager->getName() ? manager->getName() : manager->getClassName(), manager->mZoneCount);
      if (!manager->mZoneRefs)
         break;
      // The head of the zone in which this manager stands names the manager that owns the zone,
      // which is the next one outward.
      const SceneZoneRef* head = getZoneList(U32(manager->mZoneRefs->zone));
      manager = head ? head->object : nullptr;
   }

   for (U32 i = 1; i < mZoneManagers.size(); i++)
   {
      SceneObject* other = mZoneManagers[i].obj;
      if (other->mLastTraversalKey == key || !other->mZoneRefs)
         continue;
      const U32 otherZone = U32(other->mZoneRefs->zone);
      if (otherZone < marks.size() && marks[otherZone])
      {
         other->mLastTraversalKey = key;
         other->scopeObject(camera, visibleDistance, marks.address());
      }
   }

   for (U32 z = 0; z < marks.size(); z++)
   {
      if (!marks[z] || !mZoneLists[z])
         continue;
      for (SceneZoneRef* ref = mZoneLists[z]->nextInZone; ref; ref = ref->nextInZone)
      {
         SceneObject* object = ref->object;
         if (object->mLastTraversalKey == key)
            continue;
         object->mLastTraversalKey = key;
         if (!object->isGhostable() || object->isScopeAlways())
            continue;
         const SphereF& sphere = object->getWorldSphere();
         // The first test settles most near objects without a square root. The second lets in
         // objects whose sphere reaches into range: with a visible distance of 100, a centre 110
         // away and a radius of 20, the near side is at 90 and the object is in scope.
         const F32 dist2 = (sphere.center - camera).lenSquared();
         if (dist2 < visibleDistance * visibleDistance || visibleDistance > mSqrt(dist2) - sphere.radius)
            sink.objectInScope(object);
      }
   }
}

// ---- World set-up ---------------------------------------------------------------------------------

namespace SceneGraphWorld
{
bool create()
{
   Con::addVariable("specialFog", TypeBool, &gSpecialFog);

   gClientSceneGraph = new SceneGraph(true);
   gServerSceneGraph = new SceneGraph(false);
   gClientSceneRoot = new SceneRoot;
   gServerSceneRoot = new SceneRoot;
   // The roots go in before any other object, as the zone search relies on the first manager being
   // the outermost.
   gClientSceneGraph->addObjectToScene(gClientSceneRoot);
   gServerSceneGraph->addObjectToScene(gServerSceneRoot);
   return true;
}

void removeRoots()
{
   // The null checks let this run before create or after destroy.
   if (gClientSceneGraph && gClientSceneRoot)
      gClientSceneGraph->removeObjectFromScene(gClientSceneRoot);
   if (gServerSceneGraph && gServerSceneRoot)
      gServerSceneGraph->removeObjectFromScene(gServerSceneRoot);
}

void destroy()
{
   // The roots leave their graphs while both still exist; the graphs are deleted last because
   // their destructors free the zone references.
   removeRoots();
   delete gClientSceneRoot;
   delete gServerSceneRoot;
   delete gClientSceneGraph;
   delete gServerSceneGraph;
   gClientSceneRoot = gServerSceneRoot = nullptr;
   gClientSceneGraph = gServerSceneGraph = nullptr;
}
} // namespace SceneGraphWorld
