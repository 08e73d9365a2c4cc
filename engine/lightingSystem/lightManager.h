// LightManager: the dynamic lights of one scene graph's frame. Once per rendered frame the
// scene render calls registerLights, which asks every member of the named set "LightSet" for its
// lights (SimObject::registerLights); each member adds its records with addLight, and the sun
// puts its record into special-light slot 0. Before a renderer draws a shape, a terrain block,
// an interior or a particle system it asks the manager to score every light against it, keep the
// best ones and (for shapes) bind at most eight to the fixed-function GL lights through their
// lighting models; resetGLLights undoes that.
//
// The manager keeps pointers, never copies: a record lives in its owner, which refills it before
// adding it, and stays valid until the frame's rendering ends. Light lists are ordered, never by
// address: the candidates are the registered lights then the object's local ones (its base light
// and the lights linked to it), repeats removed at their first place, and the score sort is
// stable, so equal scores bind the same lights every run. A score is W x (C x I) x 1024 in F32
// (weight, colour weight, intensity), converted to an integer with saturation.
//
// What lives once per program (shared by the client and server scene graphs): the base light of
// the object being set up, the lighting target, the adaptive self-illumination colour, the
// dynamic-lighting colour scale, the occlusion cache of static lights and the preferences.
#pragma once

#include "core/color.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "platform/types.h"

class SceneObject;

/// One light as its owner hands it to the manager, field by field in its defined order.
struct LightRecord
{
   enum Type
   {
      Point = 0,
      Spot = 1,        ///< a cone opening towards -direction
      Vector = 2,      ///< directional
      Ambient = 3,
      StaticPoint = 4, ///< the kit's static lights: lit into light maps, optionally also dynamic
      StaticSpot = 5,
   };

   S32 type = Vector;
   Point3F position = Point3F(0.0f, 0.0f, 0.0f);
   /// Vector lights: the way the light travels; cones: the reverse of the cone's axis.
   Point3F direction = Point3F(0.0f, 0.0f, 1.0f);
   ColorF colour = ColorF(0.0f, 0.0f, 0.0f, 1.0f); ///< diffuse
   ColorF ambient = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
   F32 radius = 1.0f; ///< reach in world units
   S32 score = 0;     ///< of the last scoring
   F32 spotAngle = 90.0f; ///< full cone angle, degrees
   bool linkedToObject = false; ///< linked to the object being set up (weight 6)
   bool castsShadows = true;
   bool diffuseRestrictZone = false; ///< reaches only objects in one of its zones
   bool ambientRestrictZone = false;
   S32 zones[2] = {-1, -1}; ///< the (at most two) zones the light lies in
   F32 localAmbientAmount = 0.0f; ///< share of the contribution given as ambient
   bool smoothSpotLight = false;
   bool doubleSidedAmbient = false; ///< the ambient part also reaches faces turned away
   bool colourFromEmitter = false;  ///< the colour follows a particle emitter (colour weight 0.5)
   StringTableEntry lightingModelName = nullptr; ///< null or unknown: the stock model
   bool useNormals = true;
   MatrixF lightTransform = MatrixF(true); ///< the owner's orientation, translation cleared
   PlaneF spotPlane = PlaneF(0.0f, 0.0f, 0.0f, 0.0f); ///< cones ignore boxes wholly behind it
   F32 visibility = 1.0f; ///< occlusion found by the last scoring (1: unoccluded)
   S32 changeStamp = 0;   ///< bumped by the owner whenever the light moves or changes

   bool affectsZone(S32 zone) const { return zone == zones[0] || zone == zones[1]; }
   bool canAffectZone(S32 zone) const { return !diffuseRestrictZone || affectsZone(zone); }
   /// Vector and ambient lights.
   bool isDirectional() const { return type == Vector || type == Ambient; }
   /// Types 4 and 5.
   bool isStatic() const { return type == StaticPoint || type == StaticSpot; }
   bool isCone() const { return type == Spot || type == StaticSpot; }
};

class LightManager
{
public:
   enum
   {
      MaxGLLights = 8,    ///< fixed-function GL lights
      OccluderMask = 0x10000000, ///< type bit of the objects that occlusion rays test
   };

   LightManager();
   LightManager(const LightManager&) = delete;
   LightManager& operator=(const LightManager&) = delete;

   /// Binds the kit's preferences and the relight filter's globals. Their defaults are set once
   /// for the program, so a later call never resets what script set.
   static void initPrefs();

   // ---- Registration (once per frame) ----
   /// Empties the registered and local lists and the special slot, then asks every member of
   /// "LightSet", in set order, for its lights; lightingScene while the scene lighting runs.
   void registerLights(bool lightingScene);
   /// Appends a record; null is ignored.
   void addLight(LightRecord* light);
   /// Special light 0 is the sun, stored by its owner each frame the scene is not being lit.
   void setSpecialLight(U32 index, LightRecord* light);
   /// The record in the slot, or the program's default record (a black vector light).
   LightRecord* getSpecialLight(U32 index);
   /// Whether the slot holds an owner's record this frame.
   bool hasSpecialLight(U32 index) const { return index == 0 && mSpecialLight; }
   const Vector<LightRecord*>& getLights() const { return mRegisteredLights; }

   // ---- Per drawn thing; each set-up begins with resetGLLights ----
   /// A shape or another scene object: composes its base light, adds the lights linked to it,
   /// keeps at most "$pref::LightManager::qfMaxBestLights" in object mode and binds them to GL.
   /// forceOutdoor treats the object as outdoors whatever its zones.
   void setupObjectLights(SceneObject* object, bool forceOutdoor = false);
   /// A terrain block: the box centre +- radius on every axis, in box mode; nothing installed.
   void setupTerrainLights(SceneObject* terrain, const Point3F& centre, F32 radius, U32 maxCount);
   /// A world box (interiors), in box mode; nothing installed. The number kept.
   U32 setupBoxLights(SceneObject* object, const Box3F& box, U32 maxCount);
   /// Scores every candidate against the box, sorts by score (stable, best first) and keeps
   /// those above 0, at most maxCount. The number kept.
   U32 selectBestLights(SceneObject* object, const Box3F& box, U32 maxCount, bool boxMode);
   /// Enables GL lighting and binds the first (at most eight) best lights through their models.
   void installGLLights();
   const Vector<LightRecord*>& getBestLights() const { return mBestLights; }
   void getBestLights(Vector<LightRecord*>& out) const { out = mBestLights; }
   /// Clears the target, empties the local and best lists, sets the material colours GL draws
   /// unlit geometry with and disables GL_LIGHT7 down to GL_LIGHT0, then GL_LIGHTING.
   void resetGLLights();
   /// resetGLLights and the colour scale back to (1, 1, 1, 1).
   void resetLightingState();
   /// Removes from the best list every light of a kind not kept (static: types 4 and 5); a
   /// removed entry takes the last one's place.
   void removeLightsByKind(bool keepStatic, bool keepDynamic);
   /// The candidates: registered, then local lights, each record once at its first place.
   void getAllLights(Vector<LightRecord*>& out);
   /// The score of one light for an object and box (its bounding sphere given), stored in the
   /// light and returned.
   S32 scoreLight(LightRecord* light, SceneObject* object, const Box3F& box, const Point3F& sphereCentre,
                  F32 sphereRadius, bool boxMode);

   // ---- The lighting target (process-wide) ----
   /// Clears the target; with enable and a scene object that is not an interior, targets its
   /// first two zones (zone filtering of zone-restricted lights).
   static void setLightingTarget(bool enable, SceneObject* object);
   static bool hasLightingTarget() { return smTargetIsObject; }
   static S32 getTargetZone(U32 index) { return smTargetZones[index & 1]; }
   /// The base light of the last object set up.
   static const LightRecord& getBaseLight() { return smBaseLight; }

   // ---- Texture units and combining ----
   static bool useBlendedTerrainLighting();
   static bool useDetailMaps();
   /// The active unit multiplies its texture by the previous unit, colour scaled by 2 (by 1 while
   /// the bloom pass is on); nothing without usable multitexturing.
   static void setupTextureCombine();
   static void resetTextureCombine();
   /// Told by the bloom pass while it runs, which takes over the overbright scale.
   static void setBloomPassActive(bool active) { smBloomPassActive = active; }

   // ---- Colours ----
   /// Every lighting model multiplies the colours it hands GL by this (renderers set it).
   static const ColorF& getColourScale() { return smColourScale; }
   static void setColourScale(const ColorF& scale) { smColourScale = scale; }
   /// The adaptive self-illumination colour shapes draw self-illuminated materials with while
   /// the flag is set.
   static bool isAdaptiveSelfIllumination() { return smAdaptiveActive; }
   static const ColorF& getAdaptiveSelfIlluminationColour() { return smAdaptiveColour; }
   /// A model bound a vector or ambient light: while the lit object takes no custom ambient,
   /// the adaptive colour follows that light's GL diffuse (vector) or ambient (ambient).
   static void noteInstalledDirectionalLight(S32 type, const F32* glDiffuse, const F32* glAmbient);

   // ---- The occlusion cache of static lights ----
   /// Drops every entry of an object (called when it leaves its scene graph).
   static void forgetObject(U32 objectId);
   static U32 getOcclusionEntryCount();

   // ---- Preferences ----
   static bool useDynamicParticleLighting() { return smPrefs.dynamicParticleLighting; }
   static S32 getMaxBestLights() { return smPrefs.maxBestLights; }
   static S32 getDynamicShadowQuality() { return smPrefs.dynamicShadowQuality; }
   static S32 getOcclusionQuality() { return smPrefs.occlusionQuality; }
   static S32 getLightingProfileQuality() { return smPrefs.lightingProfileQuality; }
   static bool allowProfileShadows() { return smPrefs.lightingProfileAllowShadows; }
   static bool useDynamicShadows() { return smPrefs.useDynamicShadows; }
   static bool useMultipleDynamicShadows() { return smPrefs.multipleDynamicShadows; }
   static bool inGUIEditor() { return smPrefs.inGUIEditor; }

   /// The relight filter's globals ("SceneLighting::qfFilterRelight..."), read by the scene
   /// lighting pass.
   struct RelightFilter
   {
      bool filterRelight = false;
      bool visible = true;
      bool byDistance = true;
      F32 radius = 60.0f;
   };
   static const RelightFilter& getRelightFilter() { return smRelightFilter; }

   // ---- The scene lighting pass's statistics (qfRelightFilter.h) ----
   /// Zeroes every counter; when a pass starts.
   static void resetStats();
   /// Prints every counter, averages over a count of at least 1; when a pass ends.
   static void printStats();

private:
   struct Prefs
   {
      bool dynamicParticleLighting = true;
      bool blendedTerrainLighting = true;
      S32 maxBestLights = 10;
      S32 lightingProfileQuality = 0;
      bool lightingProfileAllowShadows = true;
      bool useDynamicShadows = true;
      S32 occlusionQuality = 3;
      S32 dynamicShadowQuality = 0;
      bool multipleDynamicShadows = true;
      bool inGUIEditor = false;
      bool detailMaps = true;
   };

   /// The base light from the light map under the object and its lighting options, and the
   /// self-illumination colour it gives; false when the object answers no light-map colour
   /// (no base light).
   bool composeBaseLight(SceneObject& object, bool outdoors, ColorF& selfIllumination);
   /// Adds the lights of the light objects linked to the object to the local list.
   void addLinkedLights(SceneObject& object);
   /// The occlusion visibility (0..1) of a static light for the object, from the cache.
   static F32 occlusionVisibility(const LightRecord& light, SceneObject& object, const Box3F& box,
                                  const Point3F& centre);
   /// The registered list with repeats removed, rebuilt when a light was added since.
   const Vector<LightRecord*>& uniqueRegistered();

   Vector<LightRecord*> mRegisteredLights;
   Vector<LightRecord*> mUniqueRegistered;
   bool mUniqueValid = false;
   Vector<LightRecord*> mLocalLights;
   Vector<LightRecord*> mBestLights;
   LightRecord* mSpecialLight = nullptr; ///< slot 0

   static Prefs smPrefs;
   static RelightFilter smRelightFilter;
   static LightRecord smBaseLight;
   static bool smTargetIsObject;
   static S32 smTargetZones[2];
   static bool smObjectReceiveSunLight;
   static bool smObjectAdaptiveSelfIllumination;
   static bool smObjectCustomAmbient;
   static bool smObjectCustomAmbientSelfIllumination;
   static bool smAdaptiveActive;
   static ColorF smAdaptiveColour;
   static ColorF smColourScale;
   static bool smBloomPassActive;
};
