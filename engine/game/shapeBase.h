// ShapeBase: the base of every shape-based world object (players, items, static shapes,
// vehicles, cameras, markers), and ShapeBaseData, its datablock.
//
// The datablock names the object's shape and what its objects share: shadows, what is left
// when the object is destroyed, mass and water behaviour, the damage and energy limits and the
// third-person camera. It is declared in script on the server, sent once to every client
// (packData/unpackData) and resolved on both sides by preload, which loads the shape and finds
// the collision and line-of-sight details, the eye and camera nodes, the 32 mount points and
// the "Damage" and "Visibility" sequences. Datablock references that arrive over the network
// are held as ids until preload resolves them.
//
// The object adds to GameBase: damage and energy with their per-tick rules and the three
// damage states (Enabled, Disabled, Destroyed); collision callbacks, de-duplicated over 250 ms;
// water and physical-zone effects on drag, buoyancy and gravity; the eye and camera; the
// control chain (an object may control another: a player its vehicle); a follow link pinning
// the object to another; mounting other shapes on its 32 mount points; four script animation
// threads and four sound slots; cloaking, hiding, fading and an invincibility shimmer; shape
// and skin names sent as tagged strings. Script callbacks are methods of the datablock called
// with the object's id on the server only; every call site checks that the object (and the
// other) is still registered before going on, since script may delete either.
//
// What the ghost update carries, under which mask bits, is in packUpdate; the control object's
// packet data adds the energy and the field of view. On clients the object draws its shape and
// its mounted images (shapeBaseRender.cpp): solid and translucent passes, fade, cloak, fog, its
// shadow and the images' lights.
#pragma once

#include "game/dataBlockRefs.h"
#include "game/gameBase.h"
#include "game/shapeImage.h"
#include "console/simEvents.h"
#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "lightingSystem/qfObjectShadows.h"
#include "sim/netStringTable.h"
#include "sim/objectTypes.h"
#include <memory>
#include <vector>

class AudioProfile;
class Convex;
class DebrisData;
class ExplosionData;
class TSShape;
class TSShapeInstance;
class TSThread;
class ShapeBase;

class ShapeBaseData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   enum
   {
      NumMountPoints = 32,
      AIRepairNodeSlot = 31, ///< mount point 31 is the "AIRepairNode" node
      NumHudRenderImages = 8,
   };

   ShapeBaseData();
   /// With clone set, a temporary per-effect copy (GameBaseData's clone mark).
   ShapeBaseData(const ShapeBaseData& other, bool clone = false);
   ~ShapeBaseData() override;
   DECLARE_CONOBJECT(ShapeBaseData);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;
   /// The mass a datablock of the class has unless script sets one; the floor a mass at or
   /// below 0 is raised to, the datablock's own and an object's total with its images.
   virtual F32 getDefaultMass() const { return 1.0f; }

   /// A transform standing at the position on a surface of the normal (zero: straight up).
   static MatrixF getDeployTransform(const Point3F& position, const Point3F& normal);
   /// True when no interior or static shape intrudes into the shape's box (shrunk to 0.9) at
   /// the transform; false without a shape.
   bool checkDeployPos(const MatrixF& transform) const;

   TSShape* getShape() const;

   // ---- Shadows ----
   bool shadowEnable = false;
   bool shadowCanMove = false;
   bool shadowCanAnimate = false;
   // ---- Render ----
   StringTableEntry shapeName;    ///< field "shapeFile"
   StringTableEntry cloakTexName; ///< field "cloakTexture"
   bool emap = false;
   // ---- Destruction ----
   ExplosionData* explosion = nullptr;
   S32 explosionId = 0; ///< a client's reference until preload
   ExplosionData* underwaterExplosion = nullptr;
   S32 underwaterExplosionId = 0;
   DebrisData* debris = nullptr;
   S32 debrisId = 0;
   bool renderWhenDestroyed = true;
   StringTableEntry debrisShapeName;
   // ---- Physics ----
   F32 mass = 1.0f;
   F32 drag = 0.0f;
   F32 density = 1.0f;
   // ---- Damage and energy ----
   F32 maxEnergy = 0.0f;
   F32 maxDamage = 1.0f;
   F32 disabledLevel = 1.0f;
   F32 destroyedLevel = 1.0f;
   F32 repairRate = 0.0033f;
   bool inheritEnergyFromMount = false;
   bool isInvincible = false;
   // ---- Camera ----
   F32 cameraMaxDist = 0.0f; ///< chase distance at full zoom; preload raises it to the shape
   F32 cameraMinDist = 0.2f;
   F32 cameraDefaultFov = 90.0f; ///< degrees
   F32 cameraMinFov = 5.0f;
   F32 cameraMaxFov = 120.0f;
   bool firstPersonOnly = false; ///< the view always stays at the eye
   bool useEyePoint = false;     ///< a controlling object looks from this object's eye
   bool observeThroughObject = false;
   // ---- HUD (stored only) ----
   StringTableEntry hudImageNameFriendly[NumHudRenderImages];
   StringTableEntry hudImageNameEnemy[NumHudRenderImages];
   bool hudRenderCenter[NumHudRenderImages] = {};
   bool hudRenderModulated[NumHudRenderImages] = {};
   bool hudRenderAlways[NumHudRenderImages] = {};
   bool hudRenderDistance[NumHudRenderImages] = {};
   bool hudRenderName[NumHudRenderImages] = {};
   TextureHandle hudImageFriendly[NumHudRenderImages]; ///< loaded by a client's preload
   TextureHandle hudImageEnemy[NumHudRenderImages];
   // ---- Misc ----
   bool computeCRC = false;
   F32 distToScaleRatio = 1.0f;
   bool silentBBoxValidation = false;

   // ---- Set by the constructor or preload ----
   ResourceHandle<TSShape> shape;
   ResourceHandle<TSShape> debrisShape;
   U32 mCRC = 0;
   S32 eyeNode = -1;
   S32 cameraNode = -1;
   S32 shadowNode = -1;
   F32 shadowFactor1 = 2.0f; ///< passed unchanged to the object-shadow renderer
   F32 shadowFactor2 = 2.0f;
   S32 mountPointNode[NumMountPoints];
   S32 debrisDetail = -1;
   S32 damageSequence = -1;
   S32 visibilitySequence = -1;
   Vector<S32> collisionDetails;
   Vector<Box3F> collisionBounds;
   Vector<S32> LOSDetails;

   /// The debris of the pieces that blowUp breaks the debris shape into: the datablock's own, or
   /// a default one made on first use and kept (and owned) here.
   DebrisData* getDebrisData();

private:
   /// Loads a shape's material textures; false when they failed under a strict pass.
   static bool loadShapeTextures(TSShape* shape, const char* fileName);
   void findCollisionDetails();
   void findNodesAndSequences();

   std::unique_ptr<DebrisData> mDefaultDebris; ///< made by getDebrisData; never copied
};

class ShapeBase : public GameBase
{
   typedef GameBase Parent;

public:

   enum
   {
      MaxSoundThreads = 4,
      MaxScriptThreads = 4,
      MaxMountedImages = 4,
      MaxTriggerKeys = 6,
      ThreadSequenceBits = 6,
      MaxSequenceIndex = (1 << ThreadSequenceBits) - 2, ///< 62: threads travel in 6 bits
      DamageLevelBits = 6,
      DamageStateBits = 2,
      MountNodeBits = 5,
      FireCountBits = 3,
      FireCountMask = (1 << FireCountBits) - 1,
   };

   enum ShapeBaseMasks
   {
      NameMask = Parent::NextFreeMask,            // 0x40
      DamageMask = Parent::NextFreeMask << 1,     // 0x80
      NoWarpMask = Parent::NextFreeMask << 2,     // 0x100: left to subclasses
      MountedMask = Parent::NextFreeMask << 3,    // 0x200
      CloakMask = Parent::NextFreeMask << 4,      // 0x400
      EnergyMask = Parent::NextFreeMask << 5,     // 0x800
      InvincibleMask = Parent::NextFreeMask << 6, // 0x1000
      SkinMask = Parent::NextFreeMask << 7,       // 0x2000
      SoundMaskN = Parent::NextFreeMask << 8,     // 0x4000, one per sound slot
      ThreadMaskN = SoundMaskN << MaxSoundThreads,   // 0x40000, one per script thread
      ImageMaskN = ThreadMaskN << MaxScriptThreads,  // 0x400000, one per image slot
      NextFreeMask = ImageMaskN << MaxMountedImages, // 0x4000000

      SoundMask = SoundMaskN * ((1 << MaxSoundThreads) - 1),
      ThreadMask = ThreadMaskN * ((1 << MaxScriptThreads) - 1),
      ImageMask = ImageMaskN * ((1 << MaxMountedImages) - 1),
      /// Every bit of this class's part of the update (0x100 is the subclasses').
      ShapeBaseUpdateMask = (NextFreeMask - NameMask) & ~NoWarpMask,
      OtherMasks = NameMask | CloakMask | EnergyMask | InvincibleMask | SkinMask,
   };

   enum DamageState
   {
      Enabled,
      Disabled,
      Destroyed,
      NumDamageStates,
   };

   /// One of the four script animation threads.
   struct Thread
   {
      enum State
      {
         Play,
         Stop,
         Pause,
      };
      TSThread* thread = nullptr;
      U32 state = Stop;
      S32 sequence = -1; ///< -1: none
      bool atEnd = false;
      bool forward = true;
   };

   /// One of the four sound slots.
   struct Sound
   {
      bool play = false;
      SimTime timeout = 0; ///< server: when a one-shot counts as finished (0: never)
      AudioProfile* profile = nullptr;
      S32 profileId = 0; ///< a client's reference until the slot is applied
      U32 handle = 0;    ///< client: the playing source
   };

   /// Told of the server's collisions of one shape, before its script "onCollision".
   class CollisionEventCallback
   {
   public:
      virtual ~CollisionEventCallback() = default;
      virtual void collisionNotify(ShapeBase* shape, SceneObject* other, const Point3F& velocity) = 0;
   };

   ShapeBase();
   ~ShapeBase() override;
   DECLARE_CONOBJECT(ShapeBase);
   static void initPersistFields();
   static void consoleInit();

   bool onAdd() override;
   void onRemove() override;
   void onDeleteNotify(SimObject* object) override;
   /// The datablock fields', the mounted images' (current and waiting) and the sound slots'.
   void visitDataBlocks(DataBlockVisit visit, void* context) override;
   void onSceneRemove() override;

   /// Takes only a ShapeBaseData; resets damage, energy and the state.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   ShapeBaseData* getDataBlock() const { return mShapeData; }
   bool isFirstPersonOnly() const { return mShapeData && mShapeData->firstPersonOnly; }
   bool usesEyePoint() const { return mShapeData && mShapeData->useEyePoint; }
   TSShape* getShape() const;
   TSShapeInstance* getShapeInstance() const { return mShapeInstance; }

   void processTick(const Move* move) override;
   void advanceTime(F32 seconds) override;

   // ---- Networking ----
   F32 computeGhostPriority(CameraScopeQuery* focus, U32 updateMask, S32 updateSkips) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   /// As a connection's scope object: the camera is the object's eye, and what the server's
   /// scene graph sees from there within its visible distance is in scope, with the object
   /// and its mount; outside a scene graph, every ghostable object of the container.
   void scopeForCamera(NetConnection* connection, CameraScopeQuery* query) override;
   void writePacketData(GameConnection* connection, BitStream* stream) override;
   void readPacketData(GameConnection* connection, BitStream* stream) override;
   U32 getPacketDataChecksum(GameConnection* connection) override;

   // ---- Drawing (shapeBaseRender.cpp) ----
   /// Queues an opaque and a translucent render image as the cloak, the fade and the
   /// shape's own parts ask, with the instance's detail chosen for this view.
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   /// Draws one of the images with the object's lights, faded or cloaked.
   void renderObject(SceneState* state, SceneRenderImage* image) override;
   virtual void renderImage(SceneState* state, SceneRenderImage* image);
   /// Chooses the details of shapes the object draws with its own (a vehicle's tires) for the
   /// same view as the object's shape.
   virtual void selectAttachedDetails(F32, F32) {}
   /// Draws the mounted image of one slot at its mount, cloaked with the owner when cloakable.
   virtual void renderMountedImage(SceneState* state, SceneRenderImage* image);
   /// The point lights of the mounted images that carry one (constant, pulsing or the flash of
   /// a shot), at their mounts.
   void registerLights(LightManager* manager, bool lightingScene) override;
   /// The projected shadow, when the datablock casts one.
   virtual void renderShadow(F32 distance, F32 fog);
   U32 getLastRenderFrame() const { return mLastRenderFrame; }

   // ---- Collision ----
   /// Gives the working list a convex for each collision detail whose box meets the query box.
   void buildConvex(const Box3F& box, Convex* convex) override;
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info) override;
   bool buildPolyList(AbstractPolyList* polyList, const Box3F& box, const SphereF& sphere) override;
   /// Queues a collision with a shape for notifyCollision; one per other object per 250 ms.
   void queueCollision(ShapeBase* object, const Point3F& vector);
   /// Runs the callbacks of the collisions queued in this tick.
   void notifyCollision();
   virtual void onCollision(ShapeBase* object, const Point3F& vector);
   virtual void onImpact(const Point3F& vector);
   virtual void onImpact(SceneObject* object, const Point3F& vector);
   void registerCollisionCallback(CollisionEventCallback* callback);
   void unregisterCollisionCallback(CollisionEventCallback* callback);
   /// Water coverage, drag, buoyancy and the physical zones' force and gravity.
   void updateContainer();
   F32 getWaterCoverage() const { return mWaterCoverage; }
   F32 getDrag() const { return mDrag; }
   F32 getBuoyancy() const { return mBuoyancy; }
   F32 getGravityMod() const { return mGravityMod; }
   const Point3F& getAppliedForce() const { return mAppliedForce; }
   S32 getLiquidType() const { return mLiquidType; }

   // ---- Damage and energy ----
   virtual void setEnergyLevel(F32 energy);
   F32 getEnergyLevel() const;
   F32 getEnergyPercent() const;
   void setRechargeRate(F32 rate) { mRechargeRate = rate; }
   F32 getRechargeRate() const { return mRechargeRate; }
   void setDamageLevel(F32 damage);
   F32 getDamageLevel() const { return mDamage; }
   void applyDamage(F32 amount);
   void applyRepair(F32 amount);
   F32 getDamagePercent() const;
   void setRepairRate(F32 rate) { mRepairRate = rate < 0.0f ? 0.0f : rate; }
   F32 getRepairRate() const { return mRepairRate; }
   void setDamageState(DamageState state);
   /// "Enabled", "Disabled" or "Destroyed", any case; false for another name.
   bool setDamageState(const char* name);
   DamageState getDamageState() const { return mDamageState; }
   const char* getDamageStateName() const;
   static const char* getDamageStateName(DamageState state);
   void setDamageDir(const Point3F& direction);
   const Point3F& getDamageDir() const { return mDamageDir; }
   virtual void updateDamageLevel();
   virtual void updateDamageState();
   virtual void blowUp();
   /// blowUp's pieces: a new instance of the debris shape broken into parts, one Debris each,
   /// thrown from the centre (world space).
   void breakIntoDebris(const Point3F& center);
   void updateMass();
   F32 getMass() const override { return mMass; }
   /// An impulse at a world position; shapes that do not move take none.
   virtual void applyImpulse(const Point3F& position, const Point3F& impulse);

   // ---- Mounting ----
   /// Mounts another shape on node 0-31 of this one (node >= 32: node 0). Refuses this object
   /// and any object already on this object's mount chain.
   virtual void mountObject(ShapeBase* object, U32 node);
   bool unmountObject(ShapeBase* object);
   void unmount();
   virtual void onMount(ShapeBase* mount, S32 node);
   virtual void onUnmount(ShapeBase* mount, S32 node);
   ShapeBase* getObjectMount() const { return mMount.object; }
   S32 getMountNode() const { return mMount.node; }
   bool isMounted() const { return mMount.object != nullptr; }
   S32 getMountedObjectCount() const;
   ShapeBase* getMountedObject(S32 index) const;
   S32 getMountedObjectNode(S32 index) const;
   ShapeBase* getMountNodeObject(S32 node) const;
   virtual void getMountTransform(U32 node, MatrixF* transform);
   virtual void getRenderMountTransform(U32 node, MatrixF* transform);

   // ---- Mounted images (shapeImage.cpp) ----
   /// Mounts the image in slot 0-3 (false for another slot); mounting the image the slot
   /// already holds, with its skin, cancels a pending change.
   virtual bool mountImage(ShapeBaseImageData* image, U32 slot, bool loaded, const NetStringHandle& skin);
   virtual bool unmountImage(U32 slot);
   /// The change now, or on the server while the current state disallows it, when a state
   /// that allows it is entered.
   virtual void setImage(U32 slot, ShapeBaseImageData* image, const NetStringHandle& skin, bool loaded, bool ammo,
                         bool triggerDown, bool target);
   void setImageState(U32 slot, U32 state, bool force = false);
   void updateImageState(U32 slot, F32 dt);
   /// Client, per frame: the image's threads, state sound and emitters.
   void updateImageAnimation(U32 slot, F32 dt);
   virtual void onImageRecoil(U32, ShapeBaseImageData::StateData::RecoilState) {}
   virtual void ejectShellCasing(U32 slot);
   ShapeBaseImageData* getMountedImage(U32 slot) const;
   ShapeBaseImageData* getPendingImage(U32 slot) const;
   const MountedImage& getImageSlot(U32 slot) const { return mMountedImageList[slot]; }
   bool isImageFiring(U32 slot) const;
   bool isImageMounted(const ShapeBaseImageData* image) const;
   S32 getMountSlot(const ShapeBaseImageData* image) const;
   NetStringHandle getImageSkinTag(U32 slot) const;
   /// The current state's name; null without an image.
   const char* getImageState(U32 slot) const;
   S32 getImageFireState(U32 slot) const;
   bool getImageTriggerState(U32 slot) const;
   void setImageTriggerState(U32 slot, bool trigger);
   bool getImageAmmoState(U32 slot) const;
   void setImageAmmoState(U32 slot, bool ammo);
   bool getImageLoadedState(U32 slot) const;
   void setImageLoadedState(U32 slot, bool loaded);
   bool getImageWetState(U32 slot) const;
   void setImageWetState(U32 slot, bool wet);
   virtual void getImageTransform(U32 slot, MatrixF* transform);
   virtual void getImageTransformByNode(U32 slot, S32 node, MatrixF* transform);
   virtual void getImageTransformByName(U32 slot, const char* nodeName, MatrixF* transform);
   virtual void getMuzzleTransform(U32 slot, MatrixF* transform);
   virtual void getRetractionTransform(U32 slot, MatrixF* transform);
   virtual void getRenderImageTransform(U32 slot, MatrixF* transform);
   virtual void getRenderImageTransformByNode(U32 slot, S32 node, MatrixF* transform);
   virtual void getRenderImageTransformByName(U32 slot, const char* nodeName, MatrixF* transform);
   virtual void getRenderMuzzleTransform(U32 slot, MatrixF* transform);
   virtual void getRenderRetractionTransform(U32 slot, MatrixF* transform);
   /// The muzzle's forward axis, or, in a client's first-person view, the way from the muzzle
   /// to what the eye aims at.
   virtual void getMuzzleVector(U32 slot, Point3F* vector);
   virtual void getRenderMuzzleVector(U32 slot, Point3F* vector);
   void getMuzzlePoint(U32 slot, Point3F* point);
   virtual void getRenderMuzzlePoint(U32 slot, Point3F* point);

   // ---- Eye and camera ----
   virtual void getEyeTransform(MatrixF* transform);
   virtual void getRenderEyeTransform(MatrixF* transform);
   /// The named node's transform (translation scaled) in the world; the object transform when
   /// the node is missing.
   virtual void getNodeTransform(const char* nodeName, MatrixF* transform);
   virtual void getCameraParameters(F32* min, F32* max, Point3F* offset, MatrixF* rotation);
   /// The view for a camera position between the eye (0) and the chase view (1).
   virtual void getCameraTransform(F32* position, MatrixF* transform);
   virtual F32 getCameraFov() const { return mCameraFov; }
   virtual F32 getDefaultCameraFov() const;
   /// Keeps the value within the datablock's limits (1..179 without a datablock).
   virtual void setCameraFov(F32 fov);
   virtual bool isValidCameraFov(F32 fov) const;
   bool isFirstPerson() const;

   // ---- Control chain ----
   ShapeBase* getControlObject() const { return mControlObject; }
   /// Takes control of the object (none: null); the object learns its controlling object.
   /// Refuses an object whose control chain holds this one.
   virtual void setControlObject(ShapeBase* object);
   ShapeBase* getControllingObject() const { return mControllingObject; }
   /// Records the object that controls this one (none: null): a controlled object stops ticking
   /// by itself and ticks after its controller; released, it ticks again.
   virtual void setControllingObject(ShapeBase* object);

   // ---- Follow link ----
   void setFollowObject(ShapeBase* object, F32 offset, ShapeBase* lookAt);
   void clearFollowObject();

   // ---- Levels sent to the controlling client ----
   virtual F32 getDamageFlash() const { return mDamageFlash; }
   void setDamageFlash(F32 level);
   virtual F32 getWhiteOut() const { return mWhiteOut; }
   void setWhiteOut(F32 level);
   /// The strength of the invincibility tint over the controlling client's view, 0..1.
   virtual F32 getInvincibleEffect() const { return mInvincible.effect; }
   virtual void setInvincibleMode(F32 time, F32 speed);
   virtual void updateInvincibleEffect(F32 dt);

   // ---- Threads ----
   bool setThreadSequence(U32 slot, S32 sequence, bool reset = true);
   bool playThread(U32 slot);
   bool stopThread(U32 slot);
   bool pauseThread(U32 slot);
   bool setThreadDir(U32 slot, bool forward);
   void advanceThreads(F32 dt);
   const Thread& getThread(U32 slot) const { return mScriptThread[slot]; }
   /// The thread's play state on its instance thread: playing runs it forward or backward (held
   /// at its end once there), stopped holds it at the start, paused where it is.
   static void applyThreadState(TSShapeInstance* instance, const Thread& thread);

   // ---- Sounds ----
   void playAudio(U32 slot, AudioProfile* profile);
   void stopAudio(U32 slot);
   const Sound& getSound(U32 slot) const { return mSoundThread[slot]; }

   // ---- Appearance ----
   void setCloakedState(bool cloaked);
   bool getCloakedState() const { return mCloaked; }
   F32 getCloakLevel() const { return mCloakLevel; }
   virtual void setHidden(bool hidden);
   bool isHidden() const { return mHidden; }
   /// A fade over time seconds after delay seconds, out (to invisible) or in.
   void startFade(F32 time, F32 delay, bool fadeOut);
   F32 getFadeVal() const { return mFadeVal; }
   bool isFading() const { return mFading; }
   void setShapeName(const char* name);
   void setSkinName(const char* name);
   const char* getShapeName() const { return mShapeNameHandle.isNull() ? nullptr : mShapeNameHandle.getString(); }
   const char* getSkinName() const { return mSkinNameHandle.isNull() ? nullptr : mSkinNameHandle.getString(); }
   bool isControlledByClient() const { return mControlledByClient; }

   /// The three script variables the class binds ($SB::DFDec, $SB::WODec,
   /// $pref::environmentMaps); the class registrations of its subclasses bind them again.
   static void bindVariables();
   static F32 sDamageFlashDec;
   static F32 sWhiteOutDec;
   static bool sUseEnvironmentMaps;

protected:
   /// The callback on the datablock with this object's id first; false when this object (or
   /// the datablock) is gone afterwards, so the caller stops.
   bool scriptCallback(const char* name, S32 argc = 0, const char* a = "", const char* b = "", const char* c = "",
                       const char* d = "");
   bool isAlive() const { return isProperlyAdded() && !isDeleted() && !isRemoved(); }
   void updateThread(Thread& thread);
   void updateAudioState(Sound& sound);
   void updateServerAudio();
   void updateAudioPos();
   void updateFade(F32 dt);
   bool onMountChain(const ShapeBase* object) const;
   /// The image datablock's callback with (object, slot); false when this object is gone.
   bool imageCallback(ShapeBaseImageData* image, const char* name, U32 slot);
   void resetImageSlot(MountedImage& image);
   void startStateSequence(MountedImage& image, const ShapeBaseImageData::StateData& state);
   void startImageEmitter(MountedImage& image, const ShapeBaseImageData::StateData& state);
   /// A client object joins "LightSet" while an image carries a light, and leaves it otherwise.
   void updateImageLightSet();
   void imageTransform(U32 slot, bool render, MatrixF* transform);
   void imageTransformByNode(U32 slot, S32 node, bool render, MatrixF* transform);
   bool usesCorrectedAim(U32 slot) const;
   bool getCorrectedAim(const MatrixF& muzzle, Point3F* vector);
   void packImageRecords(NetConnection* connection, U32 mask, BitStream* stream);
   /// False, with the connection's error set, for records that name no image datablock.
   bool unpackImageRecords(NetConnection* connection, BitStream* stream);
   /// The chase camera's place: a ray from start along back + offset (this object and its
   /// mount out of the way); a hit pulls it in by a tenth of backScale's share along the
   /// normal, or to fallback when that leaves nothing; no hit leaves it at the ray's end.
   Point3F placeChaseCamera(const Point3F& start, const Point3F& back, const Point3F& offset, const Point3F& fallback,
                            F32 backScale);
   /// What a chase camera is placed from: the camera parameters and the render eye.
   struct ChaseView
   {
      F32 min = 0.0f;
      F32 max = 0.0f;
      Point3F offset = Point3F(0.0f, 0.0f, 0.0f);
      MatrixF rotation = MatrixF(true);
      MatrixF eye = MatrixF(true);
   };
   /// The opening of a camera transform: the server animates the nodes first (its eye and
   /// camera nodes follow the threads only then). False at position 0 or without a datablock,
   /// where the caller answers with its first-person view; otherwise the view's parameters.
   bool beginChaseView(F32 position, bool hasDataBlock, ChaseView* view);

   ShapeBaseData* mShapeData = nullptr; // the datablock, once applied
   TSShapeInstance* mShapeInstance = nullptr;
   Convex* mConvexList; // head of this object's collision convexes
   qfObjectShadows mObjectShadows;
   bool mTrigger[MaxTriggerKeys] = {};
   Thread mScriptThread[MaxScriptThreads];
   Sound mSoundThread[MaxSoundThreads];
   MountedImage mMountedImageList[MaxMountedImages];

   struct Invincible
   {
      F32 remaining = 0.0f;
      F32 total = 0.0f;
      F32 speed = 0.0f;
      F32 step = 0.0f;
      F32 effect = 0.0f;
      F32 level = 0.1f;
      bool active = false;
      F32 sentTime = 0.0f; // the server's last call, sent under InvincibleMask
      F32 sentSpeed = 0.0f;
   } mInvincible;

   NetStringHandle mSkinNameHandle;
   NetStringHandle mShapeNameHandle;
   U32 mSkinHash = 0;

   F32 mEnergy = 0.0f;
   F32 mRechargeRate = 0.0f;
   F32 mMass = 1.0f;
   F32 mOneOverMass = 1.0f;
   F32 mDrag = 0.0f;
   F32 mBuoyancy = 0.0f;
   S32 mLiquidType = 0;
   F32 mLiquidHeight = 0.0f;
   F32 mWaterCoverage = 0.0f;
   Point3F mAppliedForce = Point3F(0.0f, 0.0f, 0.0f);
   F32 mGravityMod = 1.0f;
   F32 mDamageFlash = 0.0f; // 0..1
   F32 mWhiteOut = 0.0f;    // 0..1.5
   Point3F mPackedNormal = Point3F(0.0f, 0.0f, 1.0f);

   struct MountInfo
   {
      ShapeBase* list = nullptr;   // the newest object mounted on this one
      ShapeBase* object = nullptr; // what this object is mounted on
      ShapeBase* link = nullptr;   // the next object on the same mount
      S32 node = 0;
   } mMount;

   struct CollisionTimeout
   {
      SimObjectPtr<ShapeBase> object;
      SimObjectId objectId = 0;
      SimTime expireTime = 0;
      Point3F vector;
   };
   // A std::vector: its records hold deletion-safe pointers, which must not move as raw bytes.
   std::vector<CollisionTimeout> mTimeoutList;

   F32 mDamage = 0.0f;
   F32 mRepairRate = 0.0f;
   F32 mRepairReserve = 0.0f;
   DamageState mDamageState = Enabled;
   TSThread* mDamageThread = nullptr;
   TSThread* mHulkThread = nullptr; // on the "Visibility" sequence
   Point3F mDamageDir = Point3F(0.0f, 0.0f, 1.0f);

   bool mCloaked = false;
   F32 mCloakLevel = 0.0f;
   TextureHandle mCloakTexture; // client: the datablock's cloakTexture
   bool mHidden = false;
   bool mFading = false;
   bool mFadeOut = true;
   F32 mFadeVal = 1.0f;
   F32 mFadeElapsedTime = 0.0f;
   F32 mFadeTime = 1.0f;
   F32 mFadeDelay = 0.0f;

   F32 mCameraFov = 90.0f;
   bool mControlledByClient = false;
   U32 mLastRenderFrame = 0;

   SimObjectPtr<ShapeBase> mFollowObject;
   F32 mFollowOffset = 0.0f;
   SimObjectPtr<ShapeBase> mLookAtObject;

   SimObjectPtr<ShapeBase> mControlObject;
   SimObjectPtr<ShapeBase> mControllingObject;
   Vector<CollisionEventCallback*> mCollisionCallbacks;
};

/// A transform as the shape methods return it: "%g %g %g %g %g %g %g" (position, rotation axis,
/// angle in radians) in a console return buffer.
const char* transformScriptText(const MatrixF& transform);
