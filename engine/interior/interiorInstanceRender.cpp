// The scene side of InteriorInstance: a zone manager that registers the interior's inside zones
// with the scene graph, answers zone queries for other objects and for scoping, chooses a detail
// level per render pass, submits its render images and draws itself through the interior
// renderer: light maps or GL lights, dynamic point lights through a per-light surface cache,
// static meshes, and the effects kit's zodiacs on top. The render leaves the GL state as it
// found it.
#include "interior/interiorInstance.h"

#include "console/console.h"
#include "core/crc.h"
#include "core/frameAllocator.h"
#include "dgl/dgl.h"
#include "dgl/materialList.h"
#include "interior/interior.h"
#include "interior/interiorResource.h"
#include "interior/interiorSubObject.h"
#include "lightingSystem/lightManager.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/missionEditor.h"
#include "zph/ce/zphZodiacMgr.h"

// Shared by all instances and raised in renderDynamicLights each time a light's surface list is
// made again.
U32 InteriorInstance::smLightCacheRebuilds = 0;

namespace
{
/// Projected texel size below which the low-resolution textures are drawn.
const F32 LowResTexelPixels = 0.0625f;
/// The draw-statistics category of interiors.
const U32 InteriorDrawCategory = 2;
} // namespace

// Undoes the draw transform in reverse order: renderObject scales first and then applies the
// object-to-world matrix, so here the inverse matrix comes first and the division second. It needs
// every scale component to be non-zero. It uses the render transform, while getPointZone works
// from mWorldToObject.
Point3F InteriorInstance::objectSpacePoint(const Point3F& world) const
{
   Point3F p;
   mRenderWorldToObject.mulP(world, &p);
   return Point3F(p.x / mObjectScale.x, p.y / mObjectScale.y, p.z / mObjectScale.z);
}

// ---- Zones ------------------------------------------------------------------------------------------

bool InteriorInstance::onSceneAdd(SceneGraph* graph)
{
   if (!Parent::onSceneAdd(graph))
      return false;
   // Local zone 0 is the space around the interior and gets no scene zone of its own, so an
   // interior with 6 zones registers 5. With one zone or none nothing is registered, and the other
   // methods take mFirstZone == -1 to mean that there is no range.
   if (getNumDetailLevels() && getDetailInterior(0)->getNumZones() > 1)
      graph->registerZones(this, getDetailInterior(0)->getNumZones() - 1);
   return true;
}

void InteriorInstance::onSceneRemove()
{
   // The range goes back to the graph before the parent's removal runs, while mSceneGraph is still
   // set.
   if (mFirstZone != -1 && mSceneGraph)
      mSceneGraph->unregisterZones(this);
   Parent::onSceneRemove();
}

// Walks the instance's chain of zone references from its head. An empty chain, or an n at or past
// its length, gives -1, so callers have to test the result before using it as an index.
S32 InteriorInstance::getZoneOfRef(U32 n) const
{
   const SceneZoneRef* ref = mZoneRefs;
   for (U32 i = 0; ref && i < n; i++)
      ref = ref->nextOfObject;
   return ref ? ref->zone : -1;
}

// Finds the zone in detail level 0 and shifts it into the scene range: with mFirstZone 5, local
// zone 3 becomes scene zone 7. Local zone 0, a negative result and an interior without a range all
// give 0, which callers read as not being in an inside zone.
U32 InteriorInstance::getPointZone(const Point3F& p)
{
   if (!getNumDetailLevels() || !getDetailInterior(0)->getNumZones() || mFirstZone == -1)
      return 0;
   Point3F local;
   mWorldToObject.mulP(p, &local);
   local.set(local.x / mObjectScale.x, local.y / mObjectScale.y, local.z / mObjectScale.z);
   const S32 zone = getDetailInterior(0)->getZoneForPoint(local);
   return zone <= 0 ? 0 : U32(mFirstZone + zone - 1);
}

bool InteriorInstance::getOverlappingZones(SceneObject* object, U32* zones, U32* numZones)
{
   if (!getNumDetailLevels())
      return false;
   // The other object's box, carried into this interior's unscaled object space.
   MatrixF toInterior(true);
   // The factors act on a point from the last to the first: the other object's scale, its
   // transform, this instance's inverse transform, then the division by this instance's scale.
   // With the other object at x = 10 with scale 2 and this one at x = 3 with scale 3, corner 1
   // goes to 2, 12, 9 and ends at 3. Another order would mix the two scales with the wrong axes.
   toInterior.scale(Point3F(1.0f / mObjectScale.x, 1.0f / mObjectScale.y, 1.0f / mObjectScale.z));
   toInterior.mul(mWorldToObject);
   toInterior.mul(object->getTransform());
   toInterior.scale(object->getScale());

   const Interior& interior = *getDetailInterior(0);
   FrameAllocatorMarker scratch;
   // Room for every zone of the level, and at least one element so that the request is never for
   // zero bytes. The marker gives the memory back when the method returns.
   U16* found = static_cast<U16*>(scratch.alloc(U32(sizeof(U16)) * getMax(interior.getNumZones(), 1u)));
   if (!found)
      return true;
   U32 count = 0;
   const bool outside = interior.findBoxZones(object->getObjBox(), toInterior, found, &count);
   if (count > MaxQueryZones)
      Con::warnf("Too many zones returned for query on %s.  Returning first %d", mInteriorFile, S32(MaxQueryZones));
   for (U32 i = 0; i < count && i < MaxQueryZones; i++)
      zones[i] = U32(mFirstZone + found[i] - 1);
   *numZones = mFirstZone == -1 ? 0 : count;
   return outside;
}

bool InteriorInstance::scopeObject(const Point3F& rootPosition, F32, bool* zoneScopeState)
{
   if (!getNumDetailLevels())
      return false;
   const Interior& interior = *getDetailInterior(0);
   const U32 zones = interior.getNumZones();
   FrameAllocatorMarker scratch;
   U8* visible = static_cast<U8*>(scratch.alloc(getMax(zones, 1u)));
   // Without scratch memory no zone is marked, and the outside is reported as visible.
   if (!visible)
      return true;
   for (U32 z = 0; z < zones; z++)
      visible[z] = 0;
   const U32 sceneZone = getPointZone(rootPosition);
   // Turns the scene zone back into a local one: with mFirstZone 5, scene zone 7 gives 3.
   // getPointZone's 0 lies below the range and gives local zone 0, the outside.
   const S32 start = mFirstZone != -1 && sceneZone >= U32(mFirstZone) ? S32(sceneZone) - mFirstZone + 1 : 0;
   const bool outside = interior.setupZoneVisibility(start, objectSpacePoint(rootPosition), visible);
   // Flags are only ever set here, never cleared, so what other objects have already scoped in the
   // same array stays. Local zone 0 has no flag in this range; the return value speaks for it.
   if (mFirstZone != -1)
      for (U32 z = 1; z < zones; z++)
         if (visible[z])
            zoneScopeState[mFirstZone + z - 1] = true;
   return outside;
}

// ---- Detail selection -------------------------------------------------------------------------------

U32 InteriorInstance::selectDetailLevel(SceneState* state, const Point3F& camera)
{
   // The clamped value is written back to the shared preference, so it holds for every instance
   // from then on.
   smDetailAdjust = mClampF(smDetailAdjust, 0.3f, 1.0f);
   const U32 count = getNumDetailLevels();
   if (count <= 1)
      return 0;
   // A forced level beyond the last one is ignored and the choice falls through to the distance
   // rule, as it does for -1.
   if (mForcedDetailLevel >= 0 && U32(mForcedDetailLevel) < count)
      return U32(mForcedDetailLevel);

   // A camera inside the object box gets the finest level whatever the size estimate would say.
   // The upper faces of the box do not count as inside.
   const Point3F local = objectSpacePoint(camera);
   const Box3F& box = mObjectBox;
   if (local.x >= box.min.x && local.x < box.max.x && local.y >= box.min.y && local.y < box.max.y &&
       local.z >= box.min.z && local.z < box.max.z)
      return 0;

   // The extent of the frusta and viewports of the zones the instance stands in.
   F64 left = 1e10, right = -1e10;
   RectI view;
   bool any = false;
   for (const SceneZoneRef* ref = mZoneRefs; ref; ref = ref->nextOfObject)
   {
      if (ref->zone < 0 || U32(ref->zone) >= state->getNumZoneStates())
         continue;
      const ZoneState& zone = state->getZoneState(U32(ref->zone));
      if (!zone.render)
         continue;
      left = getMin(left, zone.frustum[0]);
      right = getMax(right, zone.frustum[1]);
      if (!any)
         view = zone.viewport;
      else
      {
         // Only the horizontal extent is joined, because only the width is read afterwards.
         // Viewports covering x 0 to 400 and 300 to 800 give point 0 and extent 800.
         const S32 x0 = getMin(view.point.x, zone.viewport.point.x);
         const S32 x1 = getMax(view.point.x + view.extent.x, zone.viewport.point.x + zone.viewport.extent.x);
         view.point.x = x0;
         view.extent.x = x1 - x0;
      }
      any = true;
   }
   const F32 width = any ? F32(view.extent.x) : 0.0f;

   const SphereF& sphere = getDetailInterior(count - 1)->mBoundingSphere;
   const F32 distance = (sphere.center - local).len();
   const F32 largestScale = getMax(mFabs(mObjectScale.x), getMax(mFabs(mObjectScale.y), mFabs(mObjectScale.z)));
   // The estimate is the radius of the coarsest level's sphere in pixels. Radius 10 at distance
   // 100, in a view 800 pixels wide with near plane 0.1 and frustum width 0.2, gives 0.1 * 400 =
   // 40 at scale and adjustment 1. It stays 0 when no zone of the instance is rendered, and the
   // test also keeps both divisions away from zero.
   F32 size = 0.0f;
   if (any && distance > 0.0f && right > left)
      size = (sphere.radius / distance) * F32(width * state->getNearPlane() / (right - left)) * largestScale *
             smDetailAdjust;
   // The first level whose threshold lies strictly below the size wins. With thresholds 50, 30 and
   // 0, a size of 40 picks level 1. The last level's own threshold is never read, since that level
   // is the fallback.
   for (U32 i = 0; i + 1 < count; i++)
      if (F32(getDetailInterior(i)->mMinPixels) < size)
         return i;
   return count - 1;
}

// ---- Render images ----------------------------------------------------------------------------------

bool InteriorInstance::submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState)
{
   // An instance can be reached more than once in one traversal, for example through several
   // zones. The pair of state and key lets only the first call through.
   if ((state == mLastRenderState && traversalKey == mLastTraversalKey) || !getNumDetailLevels())
      return false;
   // Recorded before the visibility test below, so an instance turned away there is not examined
   // again in the same traversal.
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;

   Interior& interior = *getDetailInterior(0);
   const U32 insideZones = interior.getNumZones() > 0 ? interior.getNumZones() - 1 : 0;
   // Maps a scene zone to a local one, and everything outside this instance's own range to 0. With
   // mFirstZone 5 and 5 inside zones, scene zones 5 to 9 become 1 to 5.
   auto localZone = [&](U32 sceneZone) {
      return mFirstZone != -1 && sceneZone >= U32(mFirstZone) && sceneZone < U32(mFirstZone) + insideZones
                ? sceneZone - U32(mFirstZone) + 1
                : 0;
   };
   const U32 cameraZone = localZone(startZone != U32(-1) ? startZone : getPointZone(state->getCameraPosition()));

   // Only a pass that leaves the base zone alone drops an instance that is not rendered. A pass
   // that may modify the base zone goes on regardless, and it alone can turn on the terrain
   // override.
   if (!modifyBaseZoneState)
   {
      if (!state->isObjectRendered(this))
         return false;
   }
   else if (mShowTerrainInside)
      state->enableTerrainOverride();

   // Distance decides only when the caller gives no start zone; a pass that starts in a given zone
   // always draws level 0.
   const U32 detail = startZone == U32(-1) ? selectDetailLevel(state, state->getCameraPosition()) : 0;

   // The animated lights advance at most once per light update period while the instance draws.
   if (!smVertexLighting)
   {
      const U32 now = Platform::getVirtualMilliseconds();
      // The unsigned difference read as signed stays right when the millisecond counter wraps
      // around. The whole elapsed time is handed on, so lights keep their speed however seldom the
      // instance is drawn.
      if (S32(now - mLastLightUpdate) > smLightUpdatePeriod)
      {
         advanceAllLights(now - mLastLightUpdate);
         mLastLightUpdate = now;
      }
   }

   // The zone the outside of the interior is seen through.
   S32 baseZone = -1;
   bool severalZones = false;
   // A lone zone is taken without asking whether it is rendered. Among several, the first rendered
   // one becomes the base and any further one only sets severalZones; baseZone stays -1 if none is
   // rendered.
   if (mZoneCount == 1)
      baseZone = mZoneRefs->zone;
   else
      for (const SceneZoneRef* ref = mZoneRefs; ref; ref = ref->nextOfObject)
      {
         if (ref->zone < 0 || U32(ref->zone) >= state->getNumZoneStates() || !state->getZoneState(ref->zone).render)
            continue;
         if (baseZone == -1)
            baseZone = ref->zone;
         else
            severalZones = true;
      }

   // Runs before the sub-objects are looked at, because the loop below asks the scene state
   // whether their zones are rendered.
   const bool outsideSeen =
      interior.setupRenderState(state, baseZone, S32(cameraZone), mFirstZone, mRenderObjectToWorld, mObjectScale,
                                modifyBaseZoneState, severalZones, state->isFlipCull());

   InteriorRenderImage* image = new InteriorRenderImage;
   image->obj = this;
   image->sortType = SceneRenderImage::SortNormal;
   image->textureSortKey = mInteriorFileHash;
   image->detailLevel = detail;
   image->baseZone = cameraZone;
   state->insertRenderImage(image);

   // Sub-objects: those of every detail level first, then those of the level drawn.
   const Point3F camera = objectSpacePoint(state->getCameraPosition());
   // The first round takes the detail-independent sub-objects, always from level 0; the second
   // takes the dependent ones from the level drawn. The test on isDetailDependent keeps level 0
   // from submitting an object twice when detail is 0.
   for (U32 group = 0; group < 2; group++)
   {
      const U32 level = group == 0 ? 0 : detail;
      for (InteriorSubObject* object : mSubObjects[level])
      {
         if (object->isDetailDependent() != (group == 1))
            continue;
         const U32 zone = object->getZone();
         // A sub-object in local zone 0 is judged by the first zone the instance stands in, the
         // others by their place in the range.
         const S32 sceneZone = zone == 0 ? getZoneOfRef(0) : mFirstZone + S32(zone) - 1;
         const bool rendered = sceneZone >= 0 && U32(sceneZone) < state->getNumZoneStates() &&
                               state->getZoneState(U32(sceneZone)).render;
         // In a pass that may modify the base zone, sub-objects in local zone 0 are submitted even
         // if that zone is not marked as rendered.
         if (!rendered && !(modifyBaseZoneState && zone == 0))
            continue;
         if (SubObjectRenderImage* subImage = object->getRenderImage(state, camera))
         {
            subImage->detailLevel = level;
            state->insertRenderImage(subImage);
         }
      }
   }
   return outsideSeen;
}

// ---- Drawing ------------------------------------------------------------------------------------------

void InteriorInstance::buildVertexColorSets()
{
   // The instance owns these lists, so the old ones are deleted first. References obtained earlier
   // from getVertexColors or getAlarmVertexColors dangle after this call. Both vectors end with
   // one list per detail level, which keeps the level a valid index into either.
   for (Vector<Vector<ColorI>*>* colors : {&mNormalVertexColors, &mAlarmVertexColors})
   {
      for (Vector<ColorI>* list : *colors)
         delete list;
      colors->clear();
   }
   for (U32 d = 0; d < getNumDetailLevels(); d++)
   {
      mNormalVertexColors.push_back(new Vector<ColorI>);
      mAlarmVertexColors.push_back(new Vector<ColorI>);
      getDetailInterior(d)->buildVertexColors(mLightMapHandle, *mNormalVertexColors[d], *mAlarmVertexColors[d]);
   }
}

void InteriorInstance::renderObject(SceneState* state, SceneRenderImage* baseImage)
{
   if (gMissionEditorActive && isHidden())
      return;
   InteriorRenderImage* image = dynamic_cast<InteriorRenderImage*>(baseImage);
   // The level was chosen when the image was submitted, so it is checked again before it is used
   // as an index.
   if (!image || image->detailLevel >= getNumDetailLevels())
      return;
   // Frame memory taken from here on is released in one go at the end, so nothing allocated during
   // the draw may be kept beyond this method. Both early returns come before the mark is taken.
   const U32 watermark = FrameAllocator::getWaterMark();
   gGLCaps.countCategory = InteriorDrawCategory;

   // The camera, the view direction and up in object space.
   const Point3F camera = objectSpacePoint(state->getCameraPosition());
   MatrixF cameraToWorld = state->getWorldToCamera();
   cameraToWorld.inverse();
   Point3F viewDir, up;
   mRenderWorldToObject.mulV(cameraToWorld.getColumn(1), &viewDir);
   viewDir.convolve(mObjectScale);
   viewDir.normalize();
   mRenderWorldToObject.mulV(Point3F(0, 0, 1), &up);
   up.convolve(mObjectScale);
   const F32 originHeight = mRenderObjectToWorld.getPosition().z;

   const U32 detail = image->detailLevel;
   Interior& interior = *getDetailInterior(detail);
   // The same choice as at submission: the only zone, else the first rendered one, else simply the
   // first in the chain.
   S32 outsideZone = mZoneCount == 1 ? mZoneRefs->zone : -1;
   for (const SceneZoneRef* ref = mZoneRefs; ref && outsideZone == -1; ref = ref->nextOfObject)
      if (ref->zone >= 0 && U32(ref->zone) < state->getNumZoneStates() && state->getZoneState(ref->zone).render)
         outsideZone = ref->zone;
   if (outsideZone == -1)
      outsideZone = getZoneOfRef(0);
   const U32 rangeStart = mFirstZone == -1 ? 0 : U32(mFirstZone);

   // submitRenderImage prepared the zone states from level 0. Another level has its own zones, so
   // its state is set up here from the zone the instance stands in.
   if (detail != 0)
      interior.setupRenderStateForZone(state, getZoneOfRef(0), 0, mRenderObjectToWorld, mObjectScale,
                                       state->isFlipCull());
   Interior::RenderInfo info;
   info.kind = detail == 0 ? Interior::RenderInfo::ScenePass : Interior::RenderInfo::PortalPass;
   info.state = state;
   info.baseZone = rangeStart;
   info.zoneStateIndex = outsideZone < 0 ? 0 : U32(outsideZone);
   interior.setupRenderLists(info, state, camera, viewDir, up, originHeight, mObjectScale);
   // Comes after setupRenderLists because it works on the surfaces of the render list just built.
   if (!smVertexLighting && detail < mLightSets.size())
      refreshAnimatedLightMaps(interior, *mLightSets[detail]);

   LightManager* lights = gClientSceneGraph ? &gClientSceneGraph->getLightManager() : nullptr;
   if (mDoesGLLighting && lights)
      lights->setupObjectLights(this);

   // Everything below is put back as it was found.
   glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT |
                GL_LIGHTING_BIT | GL_CURRENT_BIT);
   // The attribute mask covers neither the matrix stacks nor the viewport, so these are saved
   // separately and restored by hand at the end.
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglMultMatrix(mRenderObjectToWorld);
   glScalef(mObjectScale.x, mObjectScale.y, mObjectScale.z);
   glEnable(GL_BLEND);
   glDisable(GL_CULL_FACE);
   glEnable(GL_TEXTURE_2D);
   RectI viewport;
   dglGetViewport(&viewport);

   // Far or small on screen: the low-resolution textures.
   Point3F nearest = state->getCameraPosition();
   // Clamping the camera to the world box gives the box point nearest to it. A camera at x = 50
   // beside a box from 0 to 20 gives 20, a distance of 30; inside the box the distance is 0 and
   // the full textures stay.
   nearest.setMax(mRenderWorldBox.min);
   nearest.setMin(mRenderWorldBox.max);
   const F32 distance = (nearest - state->getCameraPosition()).len();
   if (distance != 0.0f && interior.mAverageTexelSize > 0.0f &&
       dglProjectRadius(distance, 1.0f / interior.mAverageTexelSize) < LowResTexelPixels)
      TextureManager::setLowResRendering(true);

   Interior::beginFogState(state);
   Interior::setCameraPosition(camera);
   // A camera in an inside zone uses that zone's projection, baseZone 1 being scene zone
   // mFirstZone; otherwise the projection of the instance itself is set up.
   if (image->baseZone != 0 && mFirstZone != -1)
      state->setupZoneProjection(U32(mFirstZone) + image->baseZone - 1);
   else
      state->setupObjectProjection(this);
   Interior::setFogColor(state->getFogColor());

   // Vertex colours are built on first use. One missing or empty list for the level drawn rebuilds
   // the lists of all levels, so the indexing below is valid.
   if (mNormalVertexColors.size() <= detail || mNormalVertexColors[detail]->empty())
      buildVertexColorSets();
   if (mDoesGLLighting)
      interior.drawGLLit();
   else
      interior.drawLightMapped(mAlarmState, mMaterialMaps[detail], mLightMapHandle, *mNormalVertexColors[detail],
                               *mAlarmVertexColors[detail]);
   Interior::endFogState();
   if (mDoesGLLighting && lights)
      lights->resetGLLights();

   // An additional pass over surfaces already drawn, so it has to follow the base pass above.
   if (smDynamicLights && lights)
   {
      renderDynamicLights(&interior);
      lights->resetGLLights();
   }
   if (!mDoesGLLighting)
      interior.drawStaticMeshesLit(this);
   if (!mIgnoreZodiacs)
      zphZodiacMgr::renderInteriorInstance(state, interior, *this, mRenderWorldToObject, mObjectScale, mObjectBox);

   glDisable(GL_BLEND);
   if (gGLCaps.multitexture && !gGLCaps.disableARBMultitexture)
   {
      glActiveTextureARB(GL_TEXTURE1_ARB);
      glDisable(GL_TEXTURE_2D);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
      glActiveTextureARB(GL_TEXTURE0_ARB);
   }
   glDisable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   // Each pop acts on the stack of the current matrix mode, so the mode is switched before each
   // one. Modelview is left as the current mode.
   glMatrixMode(GL_MODELVIEW);
   dglSetViewport(viewport);
   glPopMatrix();
   glPopAttrib();
   FrameAllocator::setWaterMark(watermark);
   gGLCaps.countCategory = 0;
   TextureManager::setLowResRendering(false);
}

// ---- Dynamic lights ---------------------------------------------------------------------------------

InteriorInstance::LightCacheNode& InteriorInstance::findLightCacheNode(const Interior* interior,
                                                                        const LightRecord& light)
{
   // The light's fields one by one (a record's padding is no content).
   U32 crc = InitialCRC;
   // Each call continues from the previous checksum, so the order of the fields is part of the
   // result.
   auto add = [&](const void* bytes, U32 size) { crc = calculateCRC(bytes, size, crc); };
   add(&light.type, sizeof(light.type));
   add(&light.position, sizeof(light.position));
   add(&light.direction, sizeof(light.direction));
   add(&light.colour, sizeof(light.colour));
   add(&light.ambient, sizeof(light.ambient));
   add(&light.radius, sizeof(light.radius));
   // Both booleans are folded into one byte with fixed bits, 3 when both are set, so the checksum
   // does not depend on how a bool is stored.
   const U8 flags = U8((light.doubleSidedAmbient ? 1 : 0) | (light.diffuseRestrictZone ? 2 : 0));
   add(&flags, sizeof(flags));
   add(light.zones, sizeof(light.zones));

   LightCacheNode* node = nullptr;
   // The address of the light is the key and is only compared here. If another light later
   // occupies the same address, the checksum below tells the two apart when their fields differ.
   for (LightCacheNode& candidate : mLightCache)
      if (candidate.light == &light)
         node = &candidate;
   if (!node)
   {
      // A full cache is emptied as a whole, and lights still in use get new nodes on their next
      // lookup. This and the push_back can move or destroy nodes, so a returned reference holds
      // only until the next call.
      if (mLightCache.size() >= MaxCachedLights)
         mLightCache.clear();
      mLightCache.push_back(LightCacheNode());
      node = &mLightCache.last();
      node->light = &light;
   }
   // A list holds only for the interior, light and placement it was made for.
   bool samePlacement = node->scale == mObjectScale;
   for (U32 i = 0; i < 16 && samePlacement; i++)
      samePlacement = node->placement[i] == mRenderWorldToObject[i];
   // A new node has a null interior and therefore always comes through here. There is one node per
   // light, not per detail level, so drawing two levels in turn with the same light remakes its
   // list each time.
   if (node->interior != interior || node->lightCRC != crc || !samePlacement)
   {
      node->valid = false;
      node->interior = interior;
      node->lightCRC = crc;
      node->placement = mRenderWorldToObject;
      node->scale = mObjectScale;
      node->surfaces.clear();
   }
   return *node;
}

void InteriorInstance::renderDynamicLights(Interior* interior)
{
   LightManager& lights = gClientSceneGraph->getLightManager();
   lights.setupBoxLights(this, mRenderWorldBox, MaxDynamicLights);
   // The vector is static and shared by all instances, so this method must not be entered again
   // while the loop runs.
   static Vector<LightRecord*> best;
   best = lights.getBestLights();
   for (LightRecord* light : best)
   {
      if (light->type != LightRecord::Point)
         continue;
      const Point3F p = objectSpacePoint(light->position);
      const Point3F reach(light->radius, light->radius, light->radius);
      const Box3F box(p - reach, p + reach);
      if (!box.isOverlapped(mObjectBox))
         continue;
      LightCacheNode& node = findLightCacheNode(interior, *light);
      // The stamp is checked beside the checksum, so a light that reports a change gets a new list
      // even if its hashed fields are equal.
      if (!node.valid || node.stamp != light->changeStamp)
      {
         smLightCacheRebuilds++;
         // Set before the search, so a light that reaches no surface keeps an empty list and is
         // not searched for again each frame.
         node.valid = true;
         node.stamp = light->changeStamp;
         node.surfaces.clear();
         FrameAllocatorMarker scratch;
         U32* found = static_cast<U32*>(scratch.alloc(U32(sizeof(U32)) * getMax(interior->getNumSurfaces(), 1u)));
         U32 count = 0;
         if (!found || !interior->findSurfacesInBox(found, &count, box))
            continue;
         // The indices are copied into the node because the scratch memory ends with this block.
         // Surfaces in zones the light cannot affect are left out here, so later frames skip that
         // test.
         for (U32 i = 0; i < count; i++)
            if (light->canAffectZone(getSurfaceZone(found[i], interior)))
               node.surfaces.push_back(found[i]);
      }
      if (!node.surfaces.empty())
         interior->drawDynamicLight(*light, mRenderWorldToObject, mObjectScale, node.surfaces);
   }
}
