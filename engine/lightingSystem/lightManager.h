// LightManager: the dynamic lights of one scene graph's frame. Once per rendered frame the
// scene render calls registerLights, which empties the frame's list and asks every member of
// the named set "LightSet" for its lights (SimObject::registerLights); each member adds its
// records with addLight. Before a renderer draws an object it calls setupObjectLights, which
// binds the frame's lights that reach the object to the fixed-function GL lights (at most
// eight), and resetGLLights when it is done.
//
// The manager keeps pointers, not copies: a record lives in its owner, which refills it before
// adding it, and stays valid until the frame's rendering ends. Objects join "LightSet" while
// they carry a light (items and projectiles with lights, on clients) and leave it with their
// light or their removal.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "math/mBox.h"
#include "math/mPoint.h"
#include "platform/types.h"

class SceneObject;

/// One light of the frame, as its owner hands it to the manager.
struct LightRecord
{
   enum Type
   {
      PointLight = 0,
      SpotLight = 1,
      VectorLight = 2, ///< directional; the only type that casts shadow volumes
      AmbientLight = 3,
      StaticPointLight = 4,
      StaticSpotLight = 5,
   };
   S32 type = VectorLight;
   Point3F position = Point3F(0.0f, 0.0f, 0.0f);
   Point3F direction = Point3F(0.0f, 0.0f, 1.0f); ///< vector and spot lights: the way the light travels
   ColorF color = ColorF(0.0f, 0.0f, 0.0f, 1.0f); ///< diffuse
   ColorF ambient = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
   F32 radius = 1.0f; ///< reach in world units
   bool castsShadows = false;
   bool doubleSided = false;  ///< ambient on both sides of a surface; lights surfaces from behind too
   bool useNormals = true;    ///< lighting follows the surface normals
   S32 zones[2] = {-1, -1};   ///< the zones a zone-restricted light may reach (-1: none)
   bool zoneRestricted = false;
   U32 cacheStamp = 0;        ///< changes whenever the owner moves or changes the light
   bool cacheable = false;    ///< renderers may keep what they derived from the light until the stamp changes

   /// Vector and ambient lights reach everything.
   bool isDirectional() const { return type == VectorLight || type == AmbientLight; }
   /// Whether the light may light something in the zone.
   bool canAffectZone(S32 zone) const { return !zoneRestricted || zone == zones[0] || zone == zones[1]; }
   /// The kit's own lights, lit into light maps: dynamic passes leave them out.
   bool isStatic() const { return type == StaticPointLight || type == StaticSpotLight; }
};

class LightManager
{
public:
   enum
   {
      MaxGLLights = 8, ///< fixed-function GL lights one object is drawn with
   };

   LightManager() = default;
   LightManager(const LightManager&) = delete;
   LightManager& operator=(const LightManager&) = delete;

   /// Binds the kit's preferences ("$pref::LightManager::qfDynamicShadowQuality", an index
   /// into the shadow quality table, 0 at start).
   static void initPrefs();
   static S32 getDynamicShadowQuality() { return smDynamicShadowQuality; }
   /// "$pref::LightManager::qfDynamicParticleSystemLighting" (on at start): particles whose
   /// datablock allows it may be lit by the frame's lights.
   static bool useDynamicParticleLighting() { return smDynamicParticleLighting; }

   /// Whether the terrain takes its light map on a second texture unit: the preference
   /// "$pref::LightManager::qfBlendedTerrainDynamicLighting" (on at start) is on, multitexturing
   /// is usable and more than two texture units exist.
   static bool useBlendedTerrainLighting();
   /// The active texture unit multiplies its texture by the previous unit's colour and alpha,
   /// colour scaled by 2; nothing without usable multitexturing and texture combining.
   static void setupTextureCombine();
   /// The active unit back to GL_REPLACE with colour scale 1; nothing without usable
   /// multitexturing and texture combining.
   static void resetTextureCombine();

   /// Empties the frame's lights and asks every member of "LightSet", in set order, for its
   /// lights; lightingScene is true while the scene's static lighting is being built.
   void registerLights(bool lightingScene);
   /// Adds a light for the current frame; a null record is ignored.
   void addLight(LightRecord* light);
   const Vector<LightRecord*>& getLights() const { return mLights; }

   /// Binds the frame's lights that reach the object to GL_LIGHT0 and up: directional lights
   /// first, then the others in the order they were added, at most MaxGLLights.
   void setupObjectLights(SceneObject* object);
   /// Resets the GL lights, then keeps, best first, at most count of the frame's lights that
   /// reach the box centre +- radius on every axis (for a terrain block: the camera and the
   /// visible distance). Each scores by how near the box's centre it lies within its reach
   /// plus the box's own; directional lights reach it fully. Nothing is installed: the terrain
   /// renderer draws the lights itself.
   void setupTerrainLights(SceneObject* terrain, const Point3F& centre, F32 radius, U32 count);
   /// Resets the GL lights, then keeps, best first, at most count of the frame's lights that
   /// reach the world box (scored as for a terrain block, over the box's bounding sphere).
   void setupBoxLights(SceneObject* object, const Box3F& box, U32 count);
   /// Keeps in the chosen lights only the kit's static lights (true) or only the others.
   void removeLightsByKind(bool keepStatic);
   /// Enables GL lighting and installs the chosen lights, at most MaxGLLights.
   void installGLLights();
   /// Turns off every GL light and GL lighting, and clears the lights set up for the last object.
   void resetGLLights();
   /// resetGLLights, then the colour multiplier back to (1, 1, 1, 1).
   void resetLightingState();
   /// Scales the sun's colour and ambient when the sun is installed as a GL light.
   void setColorMultiplier(const ColorF& multiplier) { mColorMultiplier = multiplier; }
   const ColorF& getColorMultiplier() const { return mColorMultiplier; }
   /// $pref::LightManager::qfMaxBestLights: lights a static mesh of an interior is lit by.
   static S32 getMaxBestLights() { return smMaxBestLights; }
   /// The lights the last set-up call chose, in GL light order.
   const Vector<LightRecord*>& getBestLights() const { return mBestLights; }

   /// The sun's owner makes its record special light 0 in every frame the scene is not being
   /// lit; each registerLights empties the slot again.
   void setSpecialLight(U32 index, LightRecord* light);
   /// The record in the slot (0 is the sun), or the program's default record, a vector light
   /// with black colour, when the slot is empty.
   const LightRecord& getSpecialLight(U32 index) const;
   /// Whether the slot holds a record this frame (false: getSpecialLight gives the default).
   bool hasSpecialLight(U32 index) const { return index == 0 && mSun; }

private:
   /// Whether the light reaches a sphere (directional lights reach everything).
   static bool reaches(const LightRecord& light, const Point3F& center, F32 radius);
   /// One GL light from a record: a directional light with its diffuse colour dimmed by its
   /// ambient, or a positioned one at full strength at its radius, falling with the square of
   /// the distance.
   static void installGLLight(const LightRecord& light, U32 glLight, const ColorF& multiplier);

   /// The score of a light for a box's bounding sphere in box mode, 0 when it does not reach.
   static S32 boxScore(const LightRecord& light, const Point3F& center, F32 radius);
   /// Keeps, best first, at most count of the frame's lights that reach the sphere.
   void selectBestLights(const Point3F& centre, F32 sphereRadius, U32 count);

   Vector<LightRecord*> mLights;     // registered this frame
   LightRecord* mSun = nullptr;      // special light 0
   Vector<LightRecord*> mBestLights; // set up for the object being drawn
   ColorF mColorMultiplier = ColorF(1.0f, 1.0f, 1.0f, 1.0f); // of the sun's colour and ambient

   static S32 smDynamicShadowQuality;
   static S32 smMaxBestLights;
   static bool smBlendedTerrainLighting;
   static bool smDynamicParticleLighting;
};
