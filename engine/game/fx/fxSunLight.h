// fxSunLight: the lens flare of the sun. It draws, each frame, two camera-facing squares just
// inside the far end of the view in the direction of an azimuth and an elevation: a remote
// flare that depth-tests against the scene (sorted first among the translucent images) and a
// local flare drawn over everything (sorted last) that fades in and out with the line of
// sight from the viewer to the sun. The direction follows the scene's sun (special light 0 of
// the light manager) while LockToRealSun is set, else the fields or their animation.
//
// It has no datablock: every setting is a field, set on the server by script (fields or the
// setter methods) and sent whole to every client under update bit 0. Colour, brightness,
// rotation, size, azimuth and elevation animate along key strings as the animated light's do
// (fxKeyAnimation.h), on the virtual clock (unscaled game time), advanced by the remote
// flare's pass.
#pragma once

#include "core/color.h"
#include "dgl/gTexManager.h"
#include "game/fx/fxKeyAnimation.h"
#include "sim/sceneObject.h"

/// The script fields of fxSunLight, by group in declaration order: the whole state an update
/// carries, apart so that an update is read whole before any of it is taken.
struct fxSunLightSettings
{
   /// The defaults (the flares "QMV/data/lighting/corona", the keys "AZA" and "AZ").
   fxSunLightSettings();

   // "Debugging"
   bool mEnable = true;
   // "Media"
   StringTableEntry mLocalFlareBitmap;
   StringTableEntry mRemoteFlareBitmap;
   // "Sun Orbit"
   F32 mSunAzimuth = 0.0f;    ///< degrees about the vertical
   F32 mSunElevation = 30.0f; ///< degrees
   bool mLockToRealSun = true;
   // "Lens Flare"
   bool mFlareTP = true;
   ColorF mFlareColour = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   F32 mFlareBrightness = 1.0f;
   F32 mFlareSize = 1.0f;
   F32 mFadeTime = 0.1f;
   S32 mBlendMode = 0;
   // "Animation Options"
   bool mUseColour = false;
   bool mUseBrightness = false;
   bool mUseRotation = false;
   bool mUseSize = false;
   bool mUseAzimuth = false;
   bool mUseElevation = false;
   bool mLerpColour = true;
   bool mLerpBrightness = true;
   bool mLerpRotation = true;
   bool mLerpSize = true;
   bool mLerpAzimuth = true;
   bool mLerpElevation = true;
   bool mLinkFlareSize = false;
   bool mSingleColourKeys = true;
   // "Animation Extents"
   ColorF mMinColour = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
   ColorF mMaxColour = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   F32 mMinBrightness = 0.0f;
   F32 mMaxBrightness = 1.0f;
   F32 mMinRotation = 0.0f;
   F32 mMaxRotation = 359.0f;
   F32 mMinSize = 0.5f;
   F32 mMaxSize = 1.0f;
   F32 mMinAzimuth = 0.0f;
   F32 mMaxAzimuth = 359.0f;
   F32 mMinElevation = -30.0f;
   F32 mMaxElevation = 210.0f; ///< past 90 the sun goes over the top
   // "Animation Keys"
   StringTableEntry mRedKeys;
   StringTableEntry mGreenKeys;
   StringTableEntry mBlueKeys;
   StringTableEntry mBrightnessKeys;
   StringTableEntry mRotationKeys;
   StringTableEntry mSizeKeys;
   StringTableEntry mAzimuthKeys;
   StringTableEntry mElevationKeys;
   // "Animation Times", seconds
   F32 mColourTime = 5.0f;
   F32 mBrightnessTime = 5.0f;
   F32 mRotationTime = 5.0f;
   F32 mSizeTime = 5.0f;
   F32 mAzimuthTime = 5.0f;
   F32 mElevationTime = 5.0f;
};

class fxSunLight : public SceneObject, public fxSunLightSettings
{
   typedef SceneObject Parent;

public:
   enum
   {
      fxSunLightUpdateMask = 1 << 0, ///< the whole state
   };

   /// The animated properties, each with its own clock.
   enum AnimatedProperty
   {
      AnimColourClock,
      AnimBrightnessClock,
      AnimRotationClock,
      AnimSizeClock,
      AnimAzimuthClock,
      AnimElevationClock,
      AnimClockCount,
   };

   fxSunLight();
   DECLARE_CONOBJECT(fxSunLight);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void afterInspectorApply() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;

   /// Both bitmap names, interned; a client reloads both textures (an empty name leaves that
   /// texture empty).
   void setFlareBitmaps(const char* local, const char* remote);
   /// Restarts the animation; on the server marks the update bit, so clients reset too.
   void reset();
   /// Key counts, rates and the clock restarted; a blend mode above 2 becomes 0.
   void resetAnimation();
   /// One animation step of dt seconds: the animated values and the flare position.
   void animate(F32 dt);
   /// On the server the whole state goes to every client; a client only keeps what it set.
   void markChanged();

   // ---- What tests and scripts read ----
   const ColorF& getAnimColour() const { return mAnimColour; }
   F32 getAnimBrightness() const { return mAnimBrightness; }
   F32 getAnimRotation() const { return mAnimRotation; }
   F32 getAnimSize() const { return mAnimSize; }
   /// The direction drawn at: the azimuth and elevation after the over-the-top turn and limits.
   F32 getDrawnAzimuth() const { return mDrawnAzimuth; }
   F32 getDrawnElevation() const { return mDrawnElevation; }
   const FxKeyClock& getClock(AnimatedProperty property) const { return mClocks[property]; }

private:
   /// Takes the angles of the scene's sun when the light manager has one.
   void lockToRealSun();
   /// Whether the local flare is seen from the control camera.
   bool isLocalFlareVisible() const;

   TextureHandle mLocalFlareTexture;
   TextureHandle mRemoteFlareTexture;
   ColorF mAnimColour = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   F32 mAnimBrightness = 1.0f;
   F32 mAnimRotation = 0.0f;
   F32 mAnimSize = 1.0f;
   F32 mAnimAzimuth = 0.0f;
   F32 mAnimElevation = 0.0f;
   F32 mDrawnAzimuth = 0.0f;
   F32 mDrawnElevation = 0.0f;
   FxKeyClock mClocks[AnimClockCount];
   U32 mRedKeysCount = 0;
   U32 mGreenKeysCount = 0;
   U32 mBlueKeysCount = 0;
   U32 mBrightnessKeysCount = 0;
   U32 mRotationKeysCount = 0;
   U32 mSizeKeysCount = 0;
   U32 mAzimuthKeysCount = 0;
   U32 mElevationKeysCount = 0;
   F32 mLastDt = 0.0f;          ///< seconds of the last animation step
   U32 mLastAnimateTime = 0;    ///< virtual milliseconds
   Point3F mFlarePosition = Point3F(0.0f, 0.0f, 0.0f);
   F32 mLocalFade = 0.0f;       ///< 0 to 1
};
