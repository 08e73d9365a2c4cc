// SceneGraph: the visible world of one side. There are two, made at start-up: the client's,
// which renders, and the server's, which puts what a camera sees into scope on a connection.
// Each hands out zones (numbered regions: the scene root owns zone 0, the outdoors; zone
// managers such as interiors own one per room), keeps per zone the list of objects in it, holds
// the fog model (fog and visible distance, colour, up to three height bands and a 64 x 64 fog
// texture derived from them), remembers the world's special objects (sky, terrain, decal
// managers, water) and the frame's lights, and renders a view: renderScene reads the camera
// from the current GL matrices, walks the zones outward from the camera, collects the objects
// in view and draws what they queued.
//
// Zone numbers are never reused. Zone references come from pooled blocks of 4,096 and go back
// to a free list. The traversal key is process-wide: an object whose last traversal key equals
// it was handled by the current pass.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mRect.h"
#include "lightingSystem/lightManager.h"
#include "sceneGraph/sceneState.h"

class NetObject;
class SceneObject;
class SceneRoot;
class Sky;
class TerrainBlock;

/// One object's place in one zone, linked both in the zone's list and in the object's chain.
struct SceneZoneRef
{
   SceneObject* object = nullptr;
   SceneZoneRef* nextInZone = nullptr;
   SceneZoneRef* prevInZone = nullptr;  ///< the previous reference, or the zone's head record
   SceneZoneRef* nextOfObject = nullptr; ///< also the free-list link
   S32 zone = -1;                        ///< -1 while free
};

/// What scopeScene puts in scope: the connection being served.
class SceneScopeSink
{
public:
   virtual ~SceneScopeSink() = default;
   virtual void objectInScope(NetObject* object) = 0;
};

class SceneGraph
{
public:
   enum
   {
      ZoneRefBlockSize = 4096,
      MaxFogVolumes = 3,
      FogTextureSize = 64,
      MaxTraversalDepth = 4, ///< portals are followed from states shallower than this
   };

   /// A registered zone manager and its range of zone numbers.
   struct ZoneManager
   {
      SceneObject* obj;
      U32 zoneRangeStart;
      U32 numZones;
   };

   explicit SceneGraph(bool isClient);
   ~SceneGraph();
   SceneGraph(const SceneGraph&) = delete;
   SceneGraph& operator=(const SceneGraph&) = delete;

   // Objects.
   bool addObjectToScene(SceneObject* object);
   void removeObjectFromScene(SceneObject* object);
   void zoneInsert(SceneObject* object);
   void zoneRemove(SceneObject* object);
   void rezoneObject(SceneObject* object);
   void registerZones(SceneObject* manager, U32 numZones);
   void unregisterZones(SceneObject* manager);
   /// The innermost zone holding the point and its manager.
   void findZone(const Point3F& point, SceneObject*& manager, U32& zone);
   void getWaterObjectList(Vector<SceneObject*>& out) const { out = mWaterObjects; }

   // Zones.
   U32 getZoneNumberCount() const { return mZoneNumberCount; }
   U32 getZonesInUse() const { return mZonesInUse; }
   const Vector<ZoneManager>& getZoneManagers() const { return mZoneManagers; }
   /// The zone's head record (its object is the manager), or null for a released zone.
   const SceneZoneRef* getZoneList(U32 zone) const { return zone < mZoneLists.size() ? mZoneLists[zone] : nullptr; }

   // Fog, set by the sky.
   void setFogDistance(F32 distance);
   void setVisibleDistance(F32 distance);
   void setFogColor(const ColorF& color) { mFogColor = color; }
   void setFogVolumes(U32 count, const FogVolume* volumes);
   F32 getFogDistance() const { return mFogDistance; }
   F32 getVisibleDistance() const { return mVisibleDistance; }
   const ColorF& getFogColor() const { return mFogColor; }
   U32 getFogVolumeCount() const { return mFogVolumeCount; }
   const FogVolume* getFogVolumes() const { return mFogVolumes; }
   /// The fog texture and the three values that give its texture coordinates.
   const TextureHandle& getFogTexture() const { return mFogTexture; }
   /// The renderers' counted copy of the fog texture: out holds it (and a reference, when
   /// there is one) until the caller releases it.
   TextureHandle& getFogTexture(TextureHandle& out) const
   {
      out = mFogTexture;
      return out;
   }
   F32 getFogInvVisibleDistance() const { return mFogInvVisibleDistance; }
   F32 getFogBaseHeight() const { return mFogBaseHeight; }
   F32 getFogInvHeightRange() const { return mFogInvHeightRange; }
   void buildFogTexture(SceneState* state);
   void buildFogTextureSpecial(SceneState* state);

   // Special objects.
   TerrainBlock* getCurrentTerrain() const { return mCurrentTerrain; }
   Sky* getCurrentSky() const { return mCurrentSky; }
   SceneObject* getDecalManager() const { return mDecalManager; }
   LightManager& getLightManager() { return mLightManager; }
   bool isClient() const { return mIsClient; }
   const Point3F& getCameraPosition() const { return mCameraPosition; }
   F32 getFrameDeltaSeconds() const { return mFrameDeltaSeconds; }

   /// Renders the world as the current GL view sees it; every 3D view passes all bits.
   void renderScene(U32 objectMask = 0xFFFFFFFF);
   /// Renders the world from a camera given outright: the pass renderScene makes after reading
   /// the GL view.
   void renderSceneFrom(const MatrixF& modelview, const F64 frustum[6], const RectI& viewport, U32 objectMask);
   /// Puts what the camera can see into scope.
   void scopeScene(const Point3F& camera, F32 visibleDistance, SceneScopeSink& sink);

   /// Fills a state: opens the zones around the start, collects and submits the objects in
   /// view and follows the portals queued, up to MaxTraversalDepth.
   void traverseScene(SceneState* state, SceneObject* startManager, U32 startZone, U32 depth, U32 objectMask);
   /// Draws a filled state after its child states, each through its portal.
   void renderState(SceneState* state);

   /// A scene object leaves the simulation: what the scene's lighting kept for it is dropped.
   static void objectUnregistered(SceneObject* object);
   static U32 getTraversalKey() { return smTraversalKey; }
   static U32 nextTraversalKey() { return ++smTraversalKey; }

private:
   SceneZoneRef* allocZoneRef();
   void freeZoneRef(SceneZoneRef* ref);
   /// Re-zones every object of this side's container whose world box overlaps the box.
   void rezoneOverlapping(const Box3F& box, SceneObject* except);
   /// Creates the fog texture on first use; with a terrain, sets the coordinate values and the
   /// column distances (FogTextureSize + 1 of them) and rebuilds dirty tables. False without a
   /// terrain.
   bool fogTextureSetup(SceneState* state, bool special, F32& heightRange, F32* distances);
   void updateFrameTimes();

   // Traversal helpers (sceneTraversal.cpp).
   struct TraversalQuery;
   static void collectCandidate(SceneObject* object, void* key);
   void submitCandidate(SceneState* state, SceneObject* object, U32 key);
   bool isTerrainOccluded(const SceneObject* object, const Point3F& camera) const;
   SceneObject* walkOutward(SceneState* state, SceneObject* manager, U32 zone, U32 key, bool scoping,
                            const Point3F& camera, F32 visibleDistance, bool* marks, SceneScopeSink* sink);

   U32 mLastRenderTime = 0;
   U32 mCurrentRenderTime = 0;
   F32 mFrameDeltaSeconds = 0;
   TextureHandle mFogTexture;
   TextureHandle mFogTextureHold;
   bool mIsClient;
   bool mFogTablesDirty = true;
   F32 mFogInvVisibleDistance = 0;
   F32 mFogBaseHeight = 0;
   F32 mFogInvHeightRange = 0;
   U32 mZoneNumberCount = 0;
   U32 mZonesInUse = 0;
   Point3F mCameraPosition;
   U32 mFogVolumeCount = 0;
   FogVolume mFogVolumes[MaxFogVolumes];
   F32 mFogDistance = 250.0f;
   F32 mVisibleDistance = 500.0f;
   ColorF mFogColor = ColorF(128.0f, 128.0f, 128.0f, 1.0f);
   LightManager mLightManager;
   Sky* mCurrentSky = nullptr;
   TerrainBlock* mCurrentTerrain = nullptr;
   SceneObject* mDecalManager = nullptr;
   SceneObject* mFxDecalManager = nullptr;
   Vector<SceneObject*> mWaterObjects;
   SceneZoneRef* mFreeZoneRefs = nullptr;
   Vector<SceneZoneRef*> mZoneRefBlocks;
   Vector<ZoneManager> mZoneManagers;
   Vector<SceneZoneRef*> mZoneLists;
   Vector<bool> mScopeMarks; // scopeScene's zones in scope, kept so that scoping allocates once
   U32 mRenderCalls = 0; ///< renderScene calls so far, for the first-frame fog switch

   static U32 smTraversalKey;
};

extern SceneGraph* gClientSceneGraph;
extern SceneGraph* gServerSceneGraph;
extern SceneRoot* gClientSceneRoot;
extern SceneRoot* gServerSceneRoot;

/// Process-wide values the scene reads.
extern F32 gVisibleDistanceMod; ///< $pref::visibleDistanceMod, clamped to [0.1, 1] at each render
extern F32 gAutoDetail;         ///< $pref::TS::autoDetail, read by the shape instances
extern bool gSpecialFog;        ///< specialFog: build the fog texture from the fog volumes

namespace SceneGraphWorld
{
/// Start-up: both scene graphs with their roots, and the preferences they read.
bool create();
/// Shutdown: the roots leave their scenes.
void removeRoots();
/// Shutdown: roots and graphs are deleted (the roots leave their scenes first if still in).
void destroy();
} // namespace SceneGraphWorld
