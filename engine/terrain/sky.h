// Sky: the mission's one sky object (named "Sky" on the server). It owns what lies beyond the
// world: a textured box around the camera sized from the visible distance, up to three cloud
// layers, and fog-coloured bands that hide the horizon where fog volumes thicken the air; and
// it hands the scene graph of its side the atmosphere: the fog colour and distance, the visible
// distance, up to three fog volumes (height bands of extra fog) and the environment map the
// scene render passes to its states (material list entry 6). It holds the wind that clouds,
// particles and effects follow (the global wind, getGlobalWind).
//
// Two kinds of scripted weather run on the clients, started by updates from the server: storm
// clouds (layers moving in or out one after another, Cloud) and storm fog (fog volumes
// thickening or thinning toward a percentage, one after another, the overshoot of one volume
// carried into the next), with an oscillating "real fog" beside it. A client that joins during
// a storm fog receives its start, target, direction and elapsed time and takes it up where the
// server is. Time counts in ticks of 1/32 second of the virtual clock.
//
// The update is split into parts behind mask bits (initial state, visibility, storm clouds,
// storm fog, real fog, wind, storm-clouds shown, storm fog shown); fog volumes always travel as
// three records. Main thread only.
#pragma once

#include "core/color.h"
#include "dgl/gTexManager.h"
#include "dgl/materialList.h"
#include "math/mPoint.h"
#include "sceneGraph/sceneState.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"
#include "terrain/cloud.h"

class Sky : public SceneObject
{
   typedef SceneObject Parent;

public:
   enum
   {
      MaxFogVolumes = 3,
      MaxCloudLayers = 3,
      FaceCount = 6,           ///< box faces: four sides, top, bottom
      EnvironmentMapEntry = 6, ///< the material list entry the scene takes as its environment map
      FirstCloudEntry = 7,
   };
   enum UpdateMask
   {
      InitMask = 1 << 0,
      VisibilityMask = 1 << 1,
      StormCloudsMask = 1 << 2,
      StormFogMask = 1 << 3,
      RealFogMask = 1 << 4,
      WindMask = 1 << 5,
      StormCloudsShowMask = 1 << 6,
      StormFogShowMask = 1 << 7,
   };
   enum FogState
   {
      FogStill = 0,
      FogRising = 1,
      FogFalling = 2,
   };
   /// The visible distance a server sends at most.
   static constexpr F32 MaxVisibleDistance = 2000.0f;

   /// A fog volume's part in storm fog and real fog.
   struct StormFogVolume
   {
      bool active = false; ///< fogStorm1-3: the volume takes part in storm fog
      S32 state = FogStill;
      F32 speed = 0.0f; ///< percentage per tick
      F32 endPercentage = 0.0f;
      F32 endPercentage2 = 0.0f; ///< real fog's other limit
   };

   Sky();
   ~Sky() override;
   DECLARE_CONOBJECT(Sky);
   static void registerFields();
   /// Binds the sky's preferences: $pref::CloudsOn, $pref::NumCloudLayers, $pref::SkyOn.
   static void consoleInit();

   bool onAdd() override;
   void onRemove() override;
   void afterInspectorApply() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;

   // ---- Script methods -------------------------------------------------------------------------------

   void stormClouds(bool show, F32 duration);
   void stormFog(F32 percentage, F32 duration);
   void realFog(bool enable, F32 firstLimit, F32 secondLimit, F32 speed);
   void stormCloudsShow(bool show);
   void stormFogShow(bool show);
   /// On the server: the wind and the global wind, sent to clients; a ghost changes nothing.
   void setWindVelocityFromScript(const Point3F& wind);
   const Point3F& getWindVelocity() const { return mWindVelocity; }
   /// Whether precipitation drifts with this sky's wind.
   bool getWindEffectPrecipitation() const { return mWindEffectPrecipitation; }

   // ---- The atmosphere -------------------------------------------------------------------------------

   /// Hands the fog colour, distances and volumes to the scene graph of the sky's side.
   void applyFog();
   /// The geometry, the cloud layers' heights, speeds and points, and the fog.
   void updateVisibility();
   /// What the sky's render does with the atmosphere every frame once it has drawn: the fog
   /// volumes to the scene graph when they changed, then the storm fog and the real fog.
   void updateAtmosphere();
   /// One step of a storm fog by the ticks since the last ("OFFSET: %g").
   void updateStormFog();
   void updateRealFog();

   const TextureHandle& getEnvironmentMap() const { return mEnvironmentMap; }
   F32 getVisibleDistance() const { return mVisibleDistance; }
   F32 getFogDistance() const { return mFogDistance; }
   const ColorF& getFogColor() const { return mFogColor; }
   U32 getFogVolumeCount() const { return mNumFogVolumes; }
   const FogVolume& getFogVolume(U32 i) const { return mFogVolumes[i]; }
   const StormFogVolume& getStormFogVolume(U32 i) const { return mStormFogVolumes[i]; }
   bool isStormFogOn() const { return mStormFogOn; }
   bool areStormCloudsShown() const { return mStormCloudsOn; }
   U32 getCloudLayerCount() const { return mNumCloudLayers; }
   const Cloud& getCloudLayer(U32 i) const { return mClouds[i]; }
   /// The fog colour as the screen is cleared with it.
   const ColorI& getFogColorBytes() const { return mFogColorBytes; }

   /// The wind every sky sets and the particle emitters and effects read.
   static const Point3F& getGlobalWind() { return smGlobalWind; }

   // ---- Geometry (skyRender.cpp) -------------------------------------------------------------------------

   /// The sky radius (0.95 x the visible distance) and the box and band constants from it.
   void calcPoints();
   F32 getSkyRadius() const { return mRadius; }
   F32 getBoxHalfSize() const { return mBoxHalf; }
   F32 getHorizonHeight() const { return mHorizon; }
   /// The band heights h0 (lower) and h1 (upper) and alphas a0 and a1 for a camera height
   /// against the highest fog-volume top k above it.
   void calcBans(F32 cameraZ, F32 k, F32& h0, F32& h1, F32& a0, F32& a1) const;

   /// Whether the sky box is drawn textured ($pref::SkyOn and useSkyTextures).
   static bool isSkyOn() { return smSkyOn; }

private:
   /// The leading fog volumes with a visible distance that is neither -1 nor 0.
   void countFogVolumes();
   /// Storm volumes start clear, the others whole.
   void initFogPercentages();
   /// Loads the material list: the box faces, the environment map, the cloud layers; false
   /// when the list or a texture cannot be loaded.
   bool loadDml();
   void setWindVelocity(const Point3F& wind);
   void startStormFog();
   void startStormClouds();
   /// The first update: everything the sky is.
   void packInitial(BitStream* stream);
   bool unpackInitial(BitStream* stream);
   /// The fog colour and volumes as the scene graph takes them.
   void sendFogVolumes();

   // Rendering (skyRender.cpp).
   void render(SceneState* state);
   void renderSkyBox(F32 h0, F32 a1);
   void renderSideFace(U32 face, F32 h0);
   void calcBanPoints(F32 h0, F32 h1);
   void renderBans(F32 a0, F32 a1, F32 h0, F32 h1);
   void renderClouds(F32 h0);
   F32 getHighestFogTop() const;

   // Fields.
   StringTableEntry mMaterialListName = nullptr;
   StringTableEntry mCloudText[MaxCloudLayers] = {nullptr, nullptr, nullptr};
   F32 mCloudHeightPer[MaxCloudLayers] = {0.0f, 0.0f, 0.0f};
   F32 mCloudSpeed[MaxCloudLayers] = {0.0001f, 0.0002f, 0.0003f};
   F32 mVisibleDistance = 250.0f;
   F32 mFogDistance = 250.0f;
   ColorF mFogColor = ColorF(128.0f, 128.0f, 128.0f, 1.0f);
   Point3F mFogVolumeFields[MaxFogVolumes]; ///< visible distance, minimum and maximum height
   ColorF mFogVolumeColors[MaxFogVolumes];
   Point3F mWindVelocity = Point3F(1.0f, 0.0f, 0.0f);
   bool mWindEffectPrecipitation = false;
   ColorF mSolidFillColor = ColorF(0.0f, 1.0f, 0.0f, 0.0f);
   bool mUseSkyTextures = true;
   bool mRenderBoxBottom = false;
   bool mNoRenderBans = false;

   // Storm clouds and storm fog.
   S32 mStormCloudsDirection = Cloud::StormIn;
   F32 mStormCloudsSpeed = 0.0f;
   F32 mStormCloudsDuration = 0.0f;
   F32 mStormCloudsFadeSpeed = 0.0f;
   S32 mStormFogDirection = FogRising;
   U32 mStormFogStartTime = 0;     ///< server: virtual milliseconds
   F32 mStormFogTarget = -1.0f;    ///< -1: none yet
   F32 mStormFogDuration = 0.0f;   ///< seconds
   S32 mCurrentStormVolume = 0;
   U32 mLastStormUpdate = 0;       ///< client: virtual milliseconds
   bool mHaveLastStormUpdate = false;
   F32 mStormFogStartPercentage = 0.0f;
   S32 mStormFogVolume = -1;       ///< -1: all
   StormFogVolume mStormFogVolumes[MaxFogVolumes];
   bool mRealFog = false;
   F32 mRealFogMax = 0.0f, mRealFogMin = 0.0f, mRealFogSpeed = 0.0f;

   // What the fields become.
   FogVolume mFogVolumes[MaxFogVolumes];
   U32 mNumFogVolumes = 0;
   TextureHandle mFaces[FaceCount];
   TextureHandle mEnvironmentMap;
   MaterialList* mMaterialList = nullptr;
   Cloud mClouds[MaxCloudLayers];
   U32 mNumCloudLayers = 0;
   ColorI mFogColorBytes = ColorI(128, 128, 128, 255);
   ColorI mSolidFillBytes = ColorI(0, 255, 0, 0);
   bool mStormCloudsOn = true;
   bool mStormFogOn = false;
   bool mFogVolumesChanged = true;
   bool mHaveInitialState = false; ///< a client's copy has had its first update
   F32 mLastVisibleDistance = -1.0f;
   Point2F mWindDirection = Point2F(1.0f, 0.0f);
   bool mAppliedForce16Bit = false, mAppliedForcePaletted = false;

   // Geometry.
   F32 mRadius = 0.0f;
   F32 mBoxHalf = 0.0f;
   F32 mHorizon = 0.0f;
   F32 mTexLow = 0.5f / 512.0f, mTexHigh = 511.5f / 512.0f;
   Point3F mTopRing[4], mBottomRing[4];
   Point3F mBanPoints[2][17];
   Point3F mCornerFan[8];
   U32 mLastRenderTime = 0;

   static Point3F smGlobalWind;
   static bool smCloudsOn;
   static S32 smNumCloudLayers;
   static bool smSkyOn;
};
