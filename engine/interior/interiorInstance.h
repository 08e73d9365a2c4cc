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
#pragma once

#include "core/resManager.h"
#include "interior/instanceLightSet.h"
#include "math/mPoint.h"
#include "sim/sceneObject.h"

class AudioEnvironment;
class AudioProfile;
class Convex;
class Interior;
class InteriorResource;
class InteriorSubObject;
class LightKeyGrouper;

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
   bool isShowingTerrainInside() const { return mShowTerrainInside; }
   AudioProfile* getAudioProfile() const { return mAudioProfile; }
   AudioEnvironment* getAudioEnvironment() const { return mAudioEnvironment; }
   /// The gradient range's cosines, sorted; what ghosts receive of the range.
   const Point2F& getGradientCosines() const { return mGradientCosines; }

   // ---- Animated lights ----------------------------------------------------------------------------

   /// Switches the first triggerable light of that name (ignoring case) in every detail level.
   void activateLight(const char* name);
   void deactivateLight(const char* name);
   void activateLightByIndex(U32 detail, U32 light);
   void deactivateLightByIndex(U32 detail, U32 light);
   /// Prints the triggerable lights of detail level 0.
   void echoTriggerableLights() const;
   const InstanceLightSet* getLightSet(U32 detail) const { return mLightSets[detail]; }
   const LightKeyGrouper* getLightKeyGrouper() const { return mLightKeyGrouper; }

   // ---- Sub-objects and lighting colours ---------------------------------------------------------

   const Vector<InteriorSubObject*>& getSubObjects(U32 detail) const { return mSubObjects[detail]; }
   /// The vertex lighting colours of a detail level, one per winding entry (empty: white).
   Vector<ColorI>& getVertexColors(U32 detail) { return *mNormalVertexColors[detail]; }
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

private:
   /// Whether a placement and scale may enter the object; prints why not.
   static bool isValidPlacement(const MatrixF& mat, const Point3F& scale, const char* caller);
   void initLightSets();
   void applyLightState(U32 detail, U32 light);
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
};
