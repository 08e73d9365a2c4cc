// InteriorInstance: the world object that places one interior resource (a ".dif" file) in a
// mission. It holds the resource, per detail level the running state of the animated lights
// and the clones of the sub-objects, joins the container and scene graph of its side, and is
// ghosted to every client, which loads the same file and refuses one whose CRC differs from the
// server's. Collision goes to detail level 0 in object space: ray casts, poly lists through the
// hulls, and one convex per hull a moving object reaches (vehicles use the vehicle hulls when
// the file has them).
//
// What clients see travels in dirty bits: the whole state with InitialMask, the placement, the
// alarm state, the skin base, the audio references, and the active state of the triggerable
// lights, given out to the eight bits 3 to 10 by the light-key grouper. The initial update
// carries no light states; the groups that hold lights which are on stay dirty after it, so a
// client that joins late sees them in their current state.
//
// Transforms from script and peers must be finite with no zero scale component; others are
// refused. The ambient light of an interior is white; an object below it samples the vertex
// colours of the surface it stands on (sampleSurface).
//
// On clients the instance prepares every detail level for rendering, draws with the light-map
// manager's textures under its own handle and with its own copies of the material lists (its
// material maps, which skins change). It is a zone manager: the interior's zones 1 and up are
// scene zones from its zone range start on, and local zone 0 is the zone it stands in
// (interiorInstanceRender.cpp).
#pragma once

#include "core/resManager.h"
#include "interior/instanceLightSet.h"
#include "math/mPoint.h"
#include "sceneGraph/sceneState.h"
#include "sim/sceneObject.h"

class AudioEnvironment;
class AudioProfile;
class Convex;
class GBitmap;
class Interior;
class InteriorResource;
class InteriorSubObject;
class LightKeyGrouper;
class MaterialList;
struct InteriorResTrigger;
struct LightRecord;

/// The render request of a placed interior.
class InteriorRenderImage : public SceneRenderImage
{
public:
   U32 detailLevel = 0;
   U32 baseZone = 0; ///< the camera's local zone, 0 outside
};

class InteriorInstance : public SceneObject
{
   typedef SceneObject Parent;

public:
   enum MaskBits : U32
   {
      InitialMask = 1 << 0,
      PlacementMask = 1 << 1,
      AlarmStateMask = 1 << 2,
      FirstLightGroupBit = 3,
      LastLightGroupBit = 10,
      SkinMask = 1 << 11,
      AudioMask = 1 << 12,
   };

   InteriorInstance();
   ~InteriorInstance() override;
   DECLARE_CONOBJECT(InteriorInstance);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void onFieldModified(const char* fieldName) override;
   void beforeInspectorApply() override;
   void afterInspectorApply() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void setTransform(const MatrixF& mat) override;
   void buildConvex(const Box3F& box, Convex* convex) override;
   bool buildPolyList(AbstractPolyList* polyList, const Box3F& box, const SphereF& sphere) override;
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info) override;
   bool getLightingAmbientColor(ColorF* color) override;

   // ---- Zones and rendering (interiorInstanceRender.cpp) ---------------------------------------

   enum : U32
   {
      MaxQueryZones = 128,   ///< zones getOverlappingZones stores
      MaxScopeZones = 256,   ///< zones of detail level 0 that scoping handles
      MaxDynamicLights = 32, ///< point lights one instance is drawn with
      MaxCachedLights = 64,  ///< light cache nodes an instance keeps
   };

   bool onSceneAdd(SceneGraph* graph) override;
   void onSceneRemove() override;
   U32 getPointZone(const Point3F& p) override;
   bool getOverlappingZones(SceneObject* object, U32* zones, U32* numZones) override;
   bool scopeObject(const Point3F& rootPosition, F32 rootDistance, bool* zoneScopeState) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   /// The detail level a pass draws from the camera (world space).
   U32 selectDetailLevel(SceneState* state, const Point3F& camera);
   /// The scene zone of the n-th zone the instance stands in (-1 past the last).
   S32 getZoneOfRef(U32 n) const;
   /// Every detail level's vertex colours again, from the light maps the instance draws with.
   void buildVertexColorSets();

   /// What a point light last reached of one detail level: the surfaces whose planes its box
   /// cuts, kept while the light, the interior and the instance's placement stay the same.
   struct LightCacheNode
   {
      const LightRecord* light = nullptr;
      const Interior* interior = nullptr;
      U32 lightCRC = 0;      ///< of the light's fields, one by one
      S32 stamp = 0;         ///< the light's cache stamp when the list was made
      bool valid = false;
      MatrixF placement;     ///< the render world-to-object matrix the list was made for
      Point3F scale;
      Vector<U32> surfaces;
   };
   /// The node of a light, made (not valid) when new; it is invalidated when the interior,
   /// the light's fields or the placement differ from those it was made for.
   LightCacheNode& findLightCacheNode(const Interior* interior, const LightRecord& light);
   /// The number of times the surfaces of a cached light were looked up again (benchmarks).
   static U32 getLightCacheRebuilds() { return smLightCacheRebuilds; }

   // ---- The resource --------------------------------------------------------------------------

   InteriorResource* getResource() const;
   U32 getNumDetailLevels() const;
   /// The interior of a detail level (0 .. getNumDetailLevels() - 1).
   Interior* getDetailInterior(U32 level) const;
   U32 getCRC() const { return mCRC; }
   StringTableEntry getInteriorFile() const { return mInteriorFile; }
   /// The scene zone of a surface of a detail level.
   S32 getSurfaceZone(U32 surface, const Interior* interior) const;

   // ---- State --------------------------------------------------------------------------------------

   /// Skin bases that differ (ignoring case) from the current one are stored; the server sends
   /// them to its ghosts.
   void setSkinBase(const char* name);
   StringTableEntry getSkinBase() const { return mSkinBase; }
   /// Stores an alarm state that detail level 0 can show and that differs from the current one.
   void setAlarmMode(bool on);
   bool inAlarmState() const { return mAlarmState; }
   /// On a client the forced detail level; on a server the one of its ghost on the local
   /// client connection (-1: chosen by distance).
   void setDetailLevel(S32 level);
   S32 getForcedDetailLevel() const { return mForcedDetailLevel; }
   bool isUsingGLLighting() const { return mUseGLLighting; }
   /// A client copy moved by an editor: its light maps no longer fit, so it draws with GL
   /// lighting until it is relit.
   void setNeedsRelight() { mDoesGLLighting = true; }
   bool isShowingTerrainInside() const { return mShowTerrainInside; }
   AudioProfile* getAudioProfile() const { return mAudioProfile; }
   AudioEnvironment* getAudioEnvironment() const { return mAudioEnvironment; }
   /// The gradient range's cosines, sorted; what ghosts receive of the range.
   const Point2F& getGradientCosines() const { return mGradientCosines; }
   bool usesGradientRange() const { return mUseGradientRange; }
   bool invertsGradientRange() const { return mInvertGradientRange; }

   // ---- Animated lights ----------------------------------------------------------------------------

   /// Switches the first triggerable light of that name (ignoring case) in every detail level.
   void activateLight(const char* name);
   void deactivateLight(const char* name);
   void activateLightByIndex(U32 detail, U32 light);
   void deactivateLightByIndex(U32 detail, U32 light);
   /// Prints the triggerable lights of detail level 0.
   void echoTriggerableLights() const;
   /// Advances the running lights by the elapsed time: in alarm mode every alarm light, else
   /// every active light that is not an alarm light.
   void advanceAllLights(U32 ms);
   /// Rewrites the light maps of the render list's surfaces whose lights changed.
   void refreshAnimatedLightMaps(Interior& interior, InstanceLightSet& set);
   /// Adds the colour, weighted by each texel's intensity byte, to width x height RGB texels
   /// (each channel capped at 255).
   static void mergeIntensityMap(U8* pixels, U32 width, U32 height, const U8* intensities, const ColorI& color);
   /// Reads the light maps of every detail level from the file again into one list per
   /// detail level (the caller owns the bitmaps); false when the file cannot be read.
   bool loadBaseLightMaps(Vector<Vector<GBitmap*>>& out) const;
   /// The instance's handle in the light-map manager (-1 on servers).
   S32 getLightMapHandle() const { return mLightMapHandle; }
   /// A detail level's material map (the client's copy of its materials, with the skin).
   MaterialList* getMaterialMap(U32 detail) const { return detail < mMaterialMaps.size() ? mMaterialMaps[detail] : nullptr; }
   const InstanceLightSet* getLightSet(U32 detail) const { return mLightSets[detail]; }
   const LightKeyGrouper* getLightKeyGrouper() const { return mLightKeyGrouper; }

   // ---- Sub-objects and lighting colours ---------------------------------------------------------

   const Vector<InteriorSubObject*>& getSubObjects(U32 detail) const { return mSubObjects[detail]; }
   /// The vertex lighting colours of a detail level, one per winding entry (empty: white).
   Vector<ColorI>& getVertexColors(U32 detail) { return *mNormalVertexColors[detail]; }
   /// The alarm colours of a detail level, alike (empty without an alarm state).
   Vector<ColorI>& getAlarmVertexColors(U32 detail) { return *mAlarmVertexColors[detail]; }
   /// The detail levels that hold vertex colours (all of them once they were built).
   U32 getVertexColorSetCount() const { return mNormalVertexColors.size(); }
   /// The colour at an object-space point of a surface of detail level 0, interpolated from its
   /// vertex colours over the first strip triangle that holds it; false when none does.
   bool sampleSurface(S32 surface, const Point3F& point, ColorF* color) const;

   /// The interior preferences ($pref::Interior::...).
   static S32 smLightUpdatePeriod;
   static bool smShowEnvironmentMaps;
   static bool smDynamicLights;
   static bool smVertexLighting;
   static bool smTexturedFog;
   static bool smLockArrays;
   static F32 smDetailAdjust;

   /// Whether a placement and scale may enter a building object; prints why not.
   static bool isValidPlacement(const MatrixF& mat, const Point3F& scale, const char* caller);

   // ---- The resource's world objects (interiorEntities.cpp) ------------------------------------

   /// Creates the resource's game entities, and per moving part its group, path with markers,
   /// triggers and the PathedInterior, in the instance's own group (server objects).
   void magicButton();
   /// The instance transform moved by the instance rotation of the trigger's offset scaled by
   /// the instance scale.
   MatrixF computeTriggerTransform(const InteriorResTrigger& trigger) const;

private:
   void initLightSets();
   void applyLightState(U32 detail, U32 light);
   void advanceLight(U32 detail, U32 light, U32 ms);
   void updateLoopingLight(U32 detail, U32 light, U32 ms);
   void updateRampLight(U32 detail, U32 light, U32 ms);
   void updateFlickerLight(U32 detail, U32 light, U32 ms);
   /// The surface's light-map rectangle with its lit slots merged in, uploaded (interiorLightAnim.cpp).
   void refreshSurfaceLightMap(Interior& interior, InstanceLightSet& set, U32 surface);
   /// Sets a light's activity; false when it already had it.
   bool setLightActive(U32 detail, U32 light, bool active);
   void writeLightGroups(U32 mask, BitStream* stream) const;
   void readLightGroups(BitStream* stream);
   /// The light groups with a light that is on.
   U32 activeLightGroups() const;
   void writeAudio(BitStream* stream) const;
   void readAudio(BitStream* stream);
   void readPlacement(BitStream* stream);
   void freeInstanceState();
   void recomputeGradientCosines();
   /// Gives the material maps the textures of the skin base.
   void applySkin();
   /// Draws the frame's point lights that reach the instance (renderObject's last passes).
   void renderDynamicLights(Interior* interior);
   /// The camera in object space, divided by the scale.
   Point3F objectSpacePoint(const Point3F& world) const;

   Convex* mConvexList;
   bool mUseGLLighting = false;
   bool mDoesGLLighting = false; ///< the lighting mode a client draws with
   StringTableEntry mInteriorFile;
   U32 mInteriorFileHash = 0;
   ResourceHandle<InteriorResource> mInteriorRes;
   StringTableEntry mSkinBase;
   Vector<Vector<InteriorSubObject*>> mSubObjects;
   bool mShowTerrainInside = false;
   AudioProfile* mAudioProfile = nullptr;
   AudioEnvironment* mAudioEnvironment = nullptr;
   S32 mForcedDetailLevel = -1;
   U32 mCRC = 0;
   Vector<Vector<ColorI>*> mNormalVertexColors;
   Vector<Vector<ColorI>*> mAlarmVertexColors;
   bool mAlarmState = false;
   Vector<InstanceLightSet*> mLightSets;
   LightKeyGrouper* mLightKeyGrouper = nullptr;
   bool mIgnoreZodiacs = false;
   bool mUseGradientRange = false;
   bool mInvertGradientRange = false;
   Point2F mGradientRange = Point2F(0, 180);
   Point2F mGradientCosines;
   S32 mLightMapHandle = -1;
   Vector<MaterialList*> mMaterialMaps;
   U32 mLastLightUpdate = 0; ///< virtual milliseconds
   Vector<LightCacheNode> mLightCache;

   static U32 smLightCacheRebuilds;
};
