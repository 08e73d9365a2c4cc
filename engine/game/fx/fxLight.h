// fxLight: a networked world object that puts a dynamic point light into the scene and can
// draw a lens flare at it, and fxLightData, its datablock: the light (on or off, radius,
// brightness, colour), the flare (texture, colour, size by distance, fade, blend mode) and an
// animation of five properties (colour, brightness, radius, a position offset and the
// flare's rotation), each along a key string (fxKeyAnimation.h).
//
// Scripts place the object on the server, switch it with setEnable and restart its animation
// with reset; the server sends the transform and the switches (update bit 0). The light lives
// on clients only: a ghost joins "LightSet", the light manager asks it for its light once per
// frame (registerLights), which animates it on the system tick count (real milliseconds, not
// the simulation's time), and the flare is drawn while the line of sight from the control
// camera to the light is clear, fading in and out over FadeTime.
//
// The lighting kit's light objects derive from this pair: they call the base operations
// named here and override the three virtual operations fxLight adds (updateLightBox,
// resolveAttachedObject, getAttachedObject). The object resets the animation from its
// datablock and corrects a few values in place (FarDistance, NearDistance, BlendMode, the
// periods), so the corrections show in the shared datablock.
#pragma once

#include "core/color.h"
#include "dgl/gTexManager.h"
#include "game/fx/fxKeyAnimation.h"
#include "game/gameBase.h"
#include "lightingSystem/lightManager.h"

/// The fields of fxLightData, in declaration order, apart so that a copy takes them at once.
struct fxLightSettings
{
   /// The defaults (the key strings "AZA").
   fxLightSettings();

   // The light.
   bool lightOn = true;
   F32 radius = 10.0f;
   F32 brightness = 1.0f;
   ColorF colour = ColorF(1.0f, 1.0f, 1.0f, 1.0f);

   // The flare.
   bool flareOn = false;
   bool flareTP = true; ///< also shown when the viewer is not in first person
   StringTableEntry flareBitmap;
   ColorF flareColour = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   bool constantSizeOn = false;
   F32 constantSize = 1.0f; ///< half-width in world units
   F32 nearSize = 3.0f;
   F32 farSize = 0.5f;
   F32 nearDistance = 10.0f;
   F32 farDistance = 30.0f;
   F32 fadeTime = 0.1f; ///< seconds to fade fully in or out
   S32 blendMode = 0;   ///< 0 additive by alpha, 1 alpha blend, 2 additive

   // The animation.
   bool animColour = false;
   bool animBrightness = false;
   bool animRadius = false;
   bool animOffsets = false;
   bool animRotation = false;
   bool linkFlare = true;      ///< the flare takes the light's animated colour
   bool linkFlareSize = false; ///< the flare's size follows the light's luminance
   ColorF minColour = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
   ColorF maxColour = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   F32 minBrightness = 0.0f;
   F32 maxBrightness = 1.0f;
   F32 minRadius = 0.1f;
   F32 maxRadius = 20.0f;
   Point3F startOffset = Point3F(-5.0f, 0.0f, 0.0f);
   Point3F endOffset = Point3F(5.0f, 0.0f, 0.0f);
   F32 minRotation = 0.0f; ///< degrees
   F32 maxRotation = 359.0f;
   bool singleColourKeys = true; ///< RedKeys drives all three colour channels
   StringTableEntry redKeys;
   StringTableEntry greenKeys;
   StringTableEntry blueKeys;
   StringTableEntry brightnessKeys;
   StringTableEntry radiusKeys;
   StringTableEntry offsetKeys;
   StringTableEntry rotationKeys;
   F32 colourTime = 5.0f; ///< periods, seconds
   F32 brightnessTime = 5.0f;
   F32 radiusTime = 5.0f;
   F32 offsetTime = 5.0f;
   F32 rotationTime = 5.0f;
   bool lerpColour = true; ///< blend between keys, else step
   bool lerpBrightness = true;
   bool lerpRadius = true;
   bool lerpOffset = true;
   bool lerpRotation = true;
   /// The object the effects kit makes the light follow may hide the flare.
   bool constraintObjectBlocksFlares = true;
};

class fxLightData : public GameBaseData, public fxLightSettings
{
   typedef GameBaseData Parent;

public:
   fxLightData();
   /// A per-effect copy: every field.
   fxLightData(const fxLightData& source, bool clone);
   DECLARE_CONOBJECT(fxLightData);
   static void registerFields();

   /// Non-finite values take their defaults, each with a warning naming the field.
   bool onAdd() override;
   void packData(BitStream* stream) override;
   /// A non-finite value from the wire takes its default.
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;

private:
   /// Every F32 field to its default where it is not finite, with a warning when asked.
   void conformFloats(bool warn);

   bool mBadPacket = false; ///< the packed data ran out
};

class fxLight : public GameBase
{
   typedef GameBase Parent;

public:
   enum
   {
      fxLightUpdateMask = 1 << 0, ///< transform, Enable and IconSize
   };

   /// The blend functions of BlendMode; another value draws additively with a message.
   enum BlendModes
   {
      BlendAdditiveAlpha = 0, ///< source alpha, one
      BlendAlpha = 1,         ///< source alpha, one minus source alpha
      BlendAdditive = 2,      ///< one, one
   };

   /// The animated properties, each with its own clock.
   enum AnimatedProperty
   {
      AnimColourClock,
      AnimBrightnessClock,
      AnimRadiusClock,
      AnimOffsetClock,
      AnimRotationClock,
      AnimClockCount,
   };

   fxLight();
   DECLARE_CONOBJECT(fxLight);
   static void registerFields();

   // ---- Virtual operations ----
   bool onAdd() override;
   void onRemove() override;
   void afterInspectorApply() override;
   void registerLights(LightManager* lightManager, bool lightingScene) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   /// Object box: the box spanning the origin and the animated offset, grown by 0.5.
   virtual void updateLightBox();
   /// Called by each animation step while the light is attached, before the offset is
   /// applied: places the light position. Nothing here.
   virtual void resolveAttachedObject();
   /// The object the light is mounted on or follows, which then cannot hide the flare: here
   /// the object an effect set.
   virtual SceneObject* getAttachedObject();

   // ---- Operations ----
   /// Stores Enable; on the server marks the update bit.
   void setEnable(bool enable);
   /// Restarts the animation; on the server marks the update bit, so every client resets too.
   void reset();
   /// Restarts all five properties at their first key and corrects the datablock's distances
   /// and blend mode.
   void resetAnimation();
   /// One animation step on the system tick count.
   void animateLight();
   /// The value of keys i and j of the string blended by t (fxKeyValue).
   static F32 keyValue(const char* keys, U32 i, U32 j, F32 min, F32 max, F32 t);
   /// Whether the flare is seen from the control camera this frame.
   bool isFlareVisible();

   /// The effects kit's light effects: the fade that scales brightness and flare, and the
   /// object the light follows (which then cannot hide the flare).
   void setFadeFactor(F32 fade) { mFadeFactor = fade; }
   F32 getFadeFactor() const { return mFadeFactor; }
   void setConstraintObject(SceneObject* object) { mConstraintObject = object; }

   // ---- State for scripts, tests and the derived classes ----
   bool isEnabled() const { return mEnable; }
   const ColorF& getAnimColour() const { return mAnimationColour; }
   F32 getAnimBrightness() const { return mAnimationBrightness; }
   F32 getAnimRadius() const { return mAnimationRadius; }
   const Point3F& getAnimOffset() const { return mAnimationOffset; }
   F32 getAnimRotation() const { return mAnimationRotation; }
   const Point3F& getLightPosition() const { return mAnimationPosition; }
   const FxKeyClock& getClock(AnimatedProperty property) const { return mClocks[property]; }

   /// The system tick count the animation runs on: monotonic milliseconds. Tests put a clock
   /// of their own in its place (null restores the real one).
   typedef U32 (*TickClock)();
   static void setTickClock(TickClock clock);
   static U32 getTickCount() { return smTickClock(); }

protected:
   /// The datablock's FlareBitmap, interned; a client reloads the flare texture.
   void loadFlareTexture();
   void loadIconTexture();
   /// The flare's half-width for this frame before the fade, 0 when it does not project.
   F32 flareSize(const Point3F& cameraPosition);

   fxLightData* mLightData = nullptr;
   bool mEnable = true;
   F32 mIconSize = 1.0f; ///< edge length of the editor icon
   TextureHandle mIconTexture;
   TextureHandle mFlareTexture;
   StringTableEntry mFlareBitmap;
   LightRecord mLight;

   ColorF mAnimationColour = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   F32 mAnimationBrightness = 1.0f;
   F32 mAnimationRadius = 10.0f;
   Point3F mAnimationOffset = Point3F(0.0f, 0.0f, 0.0f);
   F32 mAnimationRotation = 0.0f; ///< degrees
   Point3F mAnimationPosition = Point3F(0.0f, 0.0f, 0.0f);
   FxKeyClock mClocks[AnimClockCount];
   U32 mRedKeysCount = 0;
   U32 mGreenKeysCount = 0;
   U32 mBlueKeysCount = 0;
   U32 mBrightnessKeysCount = 0;
   U32 mRadiusKeysCount = 0;
   U32 mOffsetKeysCount = 0;
   U32 mRotationKeysCount = 0;
   U32 mLastAnimateTime = 0; ///< system tick count, milliseconds
   U32 mLastRenderTime = 0;
   F32 mFlareFade = 0.0f;    ///< 0 to 1

   F32 mFadeFactor = 1.0f; ///< set by the effects kit's light effects; scales brightness and flare
   SimObjectPtr<SceneObject> mConstraintObject; ///< what the effects kit's light effect follows
   // The mount of a derived light: the light follows the object while attached.
   bool mAttached = false;
   S32 mMountNode = 0;
   MatrixF mMountTransform = MatrixF(true);

private:
   static TickClock smTickClock;
};
