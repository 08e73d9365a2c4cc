// Player: the walking character, and PlayerData, its datablock.
//
// The datablock holds everything that shapes the character: view limits, running, jumping,
// swimming and falling parameters, air resistance, the collision box and its hit regions, the
// footstep, impact and water sounds and effects, camera lag, and the list of actions (the
// shape's sequences, the eight movement actions first) with the ground speed each one shows.
// It is declared in script on the server, sent once to every client and resolved on both
// sides by preload, which also finds the skeleton nodes and recoil sequences the player
// drives. A PlayerData without a shape is valid: its eight actions have no sequence.
//
// The player collides as an upright box that never turns. Each 32 ms tick it takes one move:
// the head pitches, the body yaws, the run force pushes it along the surface it stands on
// (limited per tick), jumps, gravity, physical zones, air resistance, buoyancy and drag change
// its velocity, and the position update carries it through the world in up to five tries,
// stopping at surfaces, climbing steps, sliding along creases and reporting hard landings.
// Triggers, items and corpses it touches are found by the contact test before the move. The
// server ghosts it to every client; its own client predicts it from its moves for at most
// $Player::maxPredictionTicks ticks and spreads corrections over a few ticks (a warp).
// A player may control another object (a vehicle); it dies at full damage and then counts as
// a corpse, not as a player.
//
// The files: player.cpp (the datablock), playerMove.cpp (the tick and the move),
// playerCollision.cpp (contacts, the position update, ray casts), playerNet.cpp (lifecycle,
// the wire, warps, control and damage), playerAnim.cpp (actions and animation),
// playerView.cpp (eye, cameras and effects), playerScript.cpp (script methods).
#pragma once

#include "collision/boxConvex.h"
#include "game/moveManager.h"
#include "game/shapeBase.h"

class AudioProfile;
class DecalData;
class ParticleEmitter;
class ParticleEmitterData;
class SplashData;
class TSThread;

/// One entry of a PlayerData's action list.
struct ActionAnimation
{
   StringTableEntry name = nullptr;
   S32 sequence = -1;                      ///< -1: the shape has none
   Point3F dir = Point3F(0.0f, 0.0f, 0.0f); ///< object-space direction of the ground motion
   F32 speed = 0.0f;                       ///< ground units per second of playback
   bool velocityScale = false;             ///< the playback rate follows the player's speed
   bool death = false;                     ///< a death action ("death*")
};

class PlayerData : public ShapeBaseData
{
   typedef ShapeBaseData Parent;

public:
   enum
   {
      RootAnim,
      RunForwardAnim,
      BackBackwardAnim,
      SideLeftAnim,
      FallAnim,
      JumpAnim,
      StandJumpAnim,
      LandAnim,
      NumTableActionAnims,
      NumActionAnims = 520, ///< slots of the list; no list holds more than 511 entries
      MaxActionAnims = 511, ///< index 511 means "no action"
      ActionAnimBits = 9,
      NullAnimation = (1 << ActionAnimBits) - 1,
   };
   static constexpr F32 DefaultMass = 9.0f;

   enum Sounds
   {
      FootSoft,
      FootHard,
      FootMetal,
      FootSnow,
      FootShallowSplash,
      FootWading,
      FootUnderWater,
      FootBubbles,
      MoveBubbles,
      WaterBreath,
      ImpactSoft,
      ImpactHard,
      ImpactMetal,
      ImpactSnow,
      ImpactWaterEasy,
      ImpactWaterMedium,
      ImpactWaterHard,
      ExitWater,
      MaxSounds,
   };

   enum SkeletonNode
   {
      PelvisNode,
      SpineNode,
      Spine1Node,
      Spine2Node,
      NeckNode,
      HeadNode,
      NumSkeletonNodes,
   };

   enum Recoil
   {
      LightRecoil,
      MediumRecoil,
      HeavyRecoil,
      NumRecoilSequences,
   };

   enum
   {
      NumSplashEmitters = 3,
      NumDecals = 8,
      FootprintDecal = 1, ///< the ordinary footprint; the others are picked by the dirty-feet index
      JumpDelayBits = 7,
      MaxJumpDelay = (1 << JumpDelayBits) - 1,
      RecoverDelayBits = 7,
      MaxRecoverDelay = (1 << RecoverDelayBits) - 1,
   };

   PlayerData();
   DECLARE_CONOBJECT(PlayerData);
   static void registerFields();

   bool preload(bool server, char errorBuffer[256]) override;
   F32 getDefaultMass() const override { return DefaultMass; }
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   /// True when the action is a jump action ("jump" or "standjump").
   static bool isJumpAction(U32 action) { return action == JumpAnim || action == StandJumpAnim; }

   // ---- Script fields, in declaration order ----
   bool renderFirstPerson = true;
   F32 pickupRadius = 0.0f;
   F32 minLookAngle = -1.4f;
   F32 maxLookAngle = 1.4f;
   F32 maxFreelookAngle = 3.0f;
   F32 maxTimeScale = 1.5f;
   F32 maxStepHeight = 1.0f;
   F32 runForce = 360.0f;
   F32 runEnergyDrain = 0.0f;
   F32 minRunEnergy = 0.0f;
   F32 maxForwardSpeed = 10.0f;
   F32 maxBackwardSpeed = 10.0f;
   F32 maxSideSpeed = 10.0f;
   F32 maxUnderwaterForwardSpeed = 10.0f;
   F32 maxUnderwaterBackwardSpeed = 10.0f;
   F32 maxUnderwaterSideSpeed = 10.0f;
   F32 runSurfaceAngle = 80.0f;
   F32 minImpactSpeed = 25.0f;
   S32 recoverDelay = 30;
   F32 recoverRunForceScale = 1.0f;
   F32 jumpForce = 75.0f;
   F32 jumpEnergyDrain = 0.0f;
   F32 minJumpEnergy = 0.0f;
   F32 minJumpSpeed = 500.0f;
   F32 maxJumpSpeed = 1000.0f;
   F32 jumpSurfaceAngle = 78.0f;
   S32 jumpDelay = 30;
   Point3F boxSize = Point3F(1.0f, 1.0f, 2.3f); ///< field "boundingBox"
   F32 boxHeadPercentage = 0.85f;
   F32 boxTorsoPercentage = 0.55f;
   S32 boxHeadLeftPercentage = 0;
   S32 boxHeadRightPercentage = 1;
   S32 boxHeadBackPercentage = 0;
   S32 boxHeadFrontPercentage = 1;
   F32 horizMaxSpeed = 80.0f;
   F32 horizResistSpeed = 38.0f;
   F32 horizResistFactor = 1.0f;
   F32 upMaxSpeed = 80.0f;
   F32 upResistSpeed = 38.0f;
   F32 upResistFactor = 1.0f;
   DecalData* decalData[NumDecals] = {};
   S32 decalId[NumDecals] = {};
   F32 decalOffset = 0.0f;
   ParticleEmitterData* footPuffEmitter = nullptr;
   S32 footPuffId = 0;
   S32 footPuffNumParts = 15;
   F32 footPuffRadius = 0.25f;
   ParticleEmitterData* dustEmitter = nullptr;
   S32 dustId = 0;
   AudioProfile* sound[MaxSounds] = {};
   S32 soundId[MaxSounds] = {}; ///< a client's references until preload
   F32 medSplashSoundVel = 2.0f;
   F32 hardSplashSoundVel = 3.0f;
   F32 exitSplashSoundVel = 2.0f;
   SplashData* splash = nullptr;
   S32 splashId = 0;
   F32 splashVelocity = 1.0f;
   F32 splashAngle = 45.0f;
   F32 splashFreqMod = 300.0f;
   F32 splashVelEpsilon = 0.25f;
   F32 bubbleEmitTime = 0.4f;
   ParticleEmitterData* splashEmitterList[NumSplashEmitters] = {};
   S32 splashEmitterIDList[NumSplashEmitters] = {};
   F32 footSplashHeight = 0.1f;
   F32 groundImpactMinSpeed = 10.0f;
   Point3F groundImpactShakeFreq = Point3F(10.0f, 10.0f, 10.0f);
   Point3F groundImpactShakeAmp = Point3F(20.0f, 20.0f, 20.0f);
   F32 groundImpactShakeDuration = 1.0f;
   F32 groundImpactShakeFalloff = 10.0f;
   F32 cameraLag = 0.0f;
   F32 cameraDecay = 0.0f;
   F32 cameraOffset = 0.0f;
   F32 renderOffset = 0.0f;

   // ---- Filled by preload ----
   ActionAnimation actionList[NumActionAnims];
   S32 actionCount = 0;
   S32 lookAction = 0;
   S32 skeletonNode[NumSkeletonNodes] = {-1, -1, -1, -1, -1, -1};
   S32 recoilSequence[NumRecoilSequences] = {-1, -1, -1};
   F32 runSurfaceCos = 0.0f;
   F32 jumpSurfaceCos = 0.0f;
   S32 pickupDelta = 0;

private:
   /// The ground speed and direction of one action from a second of its playback.
   void getGroundInfo(TSShapeInstance* instance, TSThread* thread, ActionAnimation* action);
   bool mBadPacket = false; // unpackData read a value the datablock refuses
};

class Player : public ShapeBase
{
   typedef ShapeBase Parent;

public:
   enum PlayerMasks
   {
      NoWarpMask = Parent::NoWarpMask,         // 0x100
      ActionMask = Parent::NextFreeMask,       // 0x4000000
      MoveMask = Parent::NextFreeMask << 1,    // 0x8000000
      ImpactMask = Parent::NextFreeMask << 2,  // 0x10000000
      CombatMask = Parent::NextFreeMask << 3,  // 0x20000000
      LookOverrideMask = Parent::NextFreeMask << 4, // 0x40000000
      AnimFlagsMask = Parent::NextFreeMask << 5,    // 0x80000000
   };

   enum ActionState
   {
      NullState,
      MoveState,
      RecoverState,
      NumStates,
   };
   enum
   {
      StateBits = 3, ///< the state's field on the wire
   };
   static_assert(NumStates <= (1 << StateBits), "the action states fit their field");

   enum
   {
      MaxJumpSurfaceContact = 8, ///< ticks after leaving a jump surface in which no jump starts
      SittingDelayTicks = 416,
   };

   /// Event bits of the server's word for the tick.
   enum AnimFlags
   {
      AnimTriggerBits = 0x3f, ///< move triggers 0-5 newly pressed
      AnimHardLanding = 0x40,
      AnimJump = 0x80,
   };

   static constexpr F32 Gravity = -20.0f;
   static constexpr U32 MoveMaskTypes = TerrainObjectType | InteriorObjectType | WaterObjectType |
                                        StaticShapeObjectType | PlayerObjectType | VehicleObjectType |
                                        PhysicalZoneObjectType | StaticTSObjectType;
   static constexpr U32 ServerCollisionMask = MoveMaskTypes | TriggerObjectType | ItemObjectType | CorpseObjectType;
   static constexpr U32 ClientCollisionMask = MoveMaskTypes;

   Player();
   ~Player() override;
   DECLARE_CONOBJECT(Player);
   static void registerFields();
   /// Binds the player's console variables ($Player::..., $pref::Player::...).
   static void bindVariables();

   // ---- Lifecycle (playerNet.cpp) ----
   bool onAdd() override;
   void onRemove() override;
   void onDeleteNotify(SimObject* object) override;
   /// Takes only a PlayerData.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   PlayerData* getPlayerData() const { return mPlayerData; }

   // ---- The tick (playerMove.cpp) ----
   void processTick(const Move* move) override;
   void interpolateBetweenTicks(F32 delta) override;
   void advanceTime(F32 seconds) override;
   /// An AI player fills a move for its tick here; a player has none.
   virtual bool getAIMove(Move* move);
   bool canJump() const;
   void setState(ActionState state, U32 recoverTicks = 0);
   ActionState getState() const { return mState; }
   /// "Dead", "Mounted", "Recover" or "Move".
   const char* getStateName() const;
   const Point3F& getHeadRotation() const { return mHead; }
   const Point3F& getRotation() const { return mRot; }
   bool isFalling() const { return mFalling; }
   S32 getJumpDelay() const { return mJumpDelay; }
   U32 getRecoverTicks() const { return mRecoverTicks; }
   const Move& getLastMove() const { return mDelta.move; }

   // ---- Collision (playerCollision.cpp) ----
   bool isDisplacable() const override { return true; }
   bool displaceObject(const Point3F& displacement) override;
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info) override;
   bool buildPolyList(AbstractPolyList* polyList, const Box3F& box, const SphereF& sphere) override;
   void buildConvex(const Box3F& box, Convex* convex) override;
   Point3F getMomentum() const override;
   void setMomentum(const Point3F& momentum) override;
   Point3F getVelocity() const override { return mVelocity; }
   void setVelocity(const Point3F& velocity) override;
   void applyImpulse(const Point3F& position, const Point3F& impulse) override;
   void onScaleChanged() override;
   bool isInMissionArea() const { return mInMissionArea; }
   /// The hit region ("legs", "torso", "head") and quadrant of a world point.
   void getDamageLocation(const Point3F& point, const char*& region, const char*& quadrant) const;
   bool checkDismountPosition(const MatrixF& oldTransform, const MatrixF& newTransform);

   // ---- Networking and control (playerNet.cpp) ----
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void writePacketData(GameConnection* connection, BitStream* stream) override;
   void readPacketData(GameConnection* connection, BitStream* stream) override;
   void setControllingClient(GameConnection* client) override;
   void setControlObject(ShapeBase* object) override;
   void scopeForCamera(NetConnection* connection, CameraScopeQuery* query) override;
   void setTransform(const MatrixF& transform) override;
   void setPosition(const Point3F& position, const Point3F& rotation);
   void setRenderPosition(const Point3F& position, const Point3F& rotation, F32 fraction);
   void onUnmount(ShapeBase* mount, S32 node) override;
   void updateDamageLevel() override;
   void updateDamageState() override;
   S32 getWarpTicks() const { return mDelta.warpTicks; }

   static F32 sMinWarpTicks;
   static S32 sMaxWarpTicks;
   static S32 sMaxPredictionTicks;
   static bool sRenderMyPlayer;
   static bool sRenderMyItems;
   static bool sCorpsesHiddenFromRayCast;

   // ---- Animation and actions (bodies in playerAnim.cpp) ----
   /// Plays the action (an index into the datablock's list) on the action thread.
   void setActionThread(U32 action, bool forward, bool hold = false, bool wait = false, bool firstPerson = false,
                        bool force = false, bool transition = true);
   /// Plays the named action; false when the list has none of that name.
   bool setActionThread(const char* name, bool hold, bool wait, bool firstPerson, bool transition = true);
   bool setArmThread(U32 action);
   bool setArmThread(const char* name);
   U32 getActionAction() const { return mActionAnimation.action; }

protected:
   // ---- Movement (playerMove.cpp) ----
   void updateMove(const Move* move);
   void updateState();
   /// The landing plays back up at a quarter of its speed (the end of the recover state).
   void reverseLandAnimation();
   /// An action received or restored at its end: no transition, the thread at its end.
   void placeActionAtEnd();
   /// Takes a warp step of a client correction.
   void updateWarp();
   /// A received position: spread over warp ticks, or the interpolation re-aimed.
   void startWarp(const Point3F& position, const Point3F& rotation, const Point3F& oldVelocity);

   // ---- Collision (playerCollision.cpp) ----
   void updateWorkingCollisionSet();
   void findContact(bool* runSurface, bool* jumpSurface, Point3F* contactNormal);
   bool updatePos(F32 dt = 0.032f);
   bool step(Point3F* position, F32* maxStep, F32 time);
   void checkMissionArea();
   void resetWorkingQueryBox();
   /// True on a client for the object the local connection controls.
   bool isLocalControlObject() const;

   // ---- Animation (bodies in playerAnim.cpp) ----
   /// Makes the action, arm, head and recoil threads for a new datablock.
   void createAnimationThreads(const PlayerData* previous);
   void pickActionAnimation();
   /// Server, after the position update: the action's end, delay and next pick.
   void updateAnimation();
   /// The animation threads advanced by the time.
   void advanceAnimation(F32 seconds);
   void updateNodeMasks(bool active);
   void updateLookAnimation();
   void updateDeathOffsets();
   /// The settling of a dead body onto the ground for the render transform.
   bool settleDeadBody(F32 fraction, const Point3F& pos, F32 yaw, F32 radius, MatrixF* out);
   bool inDeathAnim() const;
   bool isSitting() const;

   PlayerData* mPlayerData = nullptr;

   // ---- Movement state ----
   Point3F mHead = Point3F(0.0f, 0.0f, 0.0f); ///< x pitch, z free-look yaw
   Point3F mRot = Point3F(0.0f, 0.0f, 0.0f);  ///< z yaw, 0..2pi
   Point3F mVelocity = Point3F(0.0f, 0.0f, 0.0f);
   ActionState mState = MoveState;
   U32 mRecoverTicks = 0;
   U32 mReversePending = 0;
   bool mFalling = false;
   S32 mJumpDelay = 0;
   S32 mContactTimer = 0;
   U32 mJumpSurfaceLastContact = 0;
   Point3F mJumpSurfaceNormal = Point3F(0.0f, 0.0f, 1.0f);
   U32 mTriggerBits = 0; ///< the triggers of the previous tick's move, bits 0-5
   bool mInLiquid = false;
   bool mInMissionArea = true;
   F32 mWeaponBackFraction = 0.0f;

   /// Interpolation, warp and prediction record.
   struct StateDelta
   {
      Move move;
      Point3F pos = Point3F(0.0f, 0.0f, 0.0f);
      Point3F rot = Point3F(0.0f, 0.0f, 0.0f);
      Point3F head = Point3F(0.0f, 0.0f, 0.0f);
      Point3F posVec = Point3F(0.0f, 0.0f, 0.0f);
      Point3F rotVec = Point3F(0.0f, 0.0f, 0.0f);
      Point3F headVec = Point3F(0.0f, 0.0f, 0.0f);
      F32 dt = 1.0f;
      S32 warpTicks = 0;
      Point3F warpOffset = Point3F(0.0f, 0.0f, 0.0f);
      Point3F warpRot = Point3F(0.0f, 0.0f, 0.0f);
      S32 predictionCount = 0;
   } mDelta;

   // ---- Collision state ----
   OrthoBoxConvex mConvex;
   Convex mPlayerConvexList; // this player's convexes that others' working lists name
   Box3F mWorkingQueryBox;
   Box3F mScaledBox;
   struct ContactInfo
   {
      bool contacted = false;
      bool jump = false;
      bool run = false;
      Point3F contactNormal = Point3F(1.0f, 1.0f, 1.0f);
   } mContactInfo;
   static S32 sDisplaceNesting;

   // ---- Animation state (bodies in playerAnim.cpp) ----
   struct ActionAnimationState
   {
      U32 action = PlayerData::NullAnimation;
      TSThread* thread = nullptr;
      S32 delayTicks = 0;
      bool forward = true;
      bool firstPerson = false;
      bool waitForEnd = false;
      bool holdAtEnd = false;
      bool animateOnServer = false;
      bool atEnd = false;
      bool transition = true;
   } mActionAnimation;
   struct ArmAnimationState
   {
      U32 action = PlayerData::NullAnimation;
      TSThread* thread = nullptr;
   } mArmAnimation;
   TSThread* mHeadVThread = nullptr;
   TSThread* mHeadHThread = nullptr;
   TSThread* mRecoilThread = nullptr;
   U32 mImpactSound = 0;
   S32 mSittingDelay = 0;
   S32 mDirtyFeet = 0;
   struct DeathState
   {
      F32 lastPos = 0.0f;
      Point3F posAdd = Point3F(0.0f, 0.0f, 0.0f);
      Point3F rotate = Point3F(0.0f, 0.0f, 0.0f);
      Point3F curNormal = Point3F(0.0f, 0.0f, 1.0f);
      F32 curSink = 0.0f;
   } mDeath;

   // ---- Game additions used by the move (set by script methods) ----
   U8 mLockFlags = 0;
   U32 mAnimFlags = 0;
   F32 mTranquilized = 0.0f;
   bool mInCombat = false;
   bool mLookOverride = false;
   bool mPuppet = false;
   F32 mSpeedBias = 1.0f;
   F32 mSpeedBiasTarget = 1.0f;
   bool mMoveOverride = false;
   Point3F mMoveOverrideVector = Point3F(0.0f, 0.0f, 0.0f);
   U8 mMoveOverrideOp = 1;
   S32 mMoveOverrideId = 0;

   // ---- Effects (playerView.cpp) ----
   ParticleEmitter* mSplashEmitter[PlayerData::NumSplashEmitters] = {};
   Point3F mLastWaterPos = Point3F(0.0f, 0.0f, 0.0f);
   // ---- playerext: actions, script animations, the effects kit's hooks and the view ----
   // (bodies in playerAnim.cpp, playerScript.cpp and playerView.cpp)
public:
   enum : U32
   {
      BadAnimationID = 999999999, ///< getAnimationID's answer for a name no action has
   };
   enum LockBits : U8
   {
      LockScriptAnimation = 1 << 0, ///< a script animation locks the actions
      LockEffects = 1 << 1,         ///< the effects kit holds the movement and jumping
      LockScriptFlag = 1 << 2,      ///< the playing script animation was started with its flag
   };
   enum FootSwitch
   {
      FootDecals,
      FootSounds,
      FootDust,
      NumFootSwitches,
   };
   /// The client's event bits, added to the server's word.
   enum ClientAnimEvents : U32
   {
      AnimEventLeftStep = 0x10000,
      AnimEventRightStep = 0x20000,
      AnimEventLanded = 0x40000,
      AnimEventIdle = 0x80000,
   };
   /// A skeleton node that code drives: its rotation and the three axes of its position.
   static constexpr U32 CodeDrivenNodeState = 15;

   /// The first action of that name (any case) from index first; -1 when none.
   S32 findAction(const char* name, U32 first) const;
   TSThread* getActionThread() const { return mActionAnimation.thread; }
   bool isActionForward() const { return mActionAnimation.forward; }
   /// The name of the current action's sequence; "" without one.
   const char* getActionAnimationName() const;
   void onImageRecoil(U32 slot, ShapeBaseImageData::StateData::RecoilState kind) override;

   U32 getAnimationID(const char* name) const;
   bool isBlendAnimation(const char* name) const;
   F32 getAnimationDuration(const char* name) const;
   /// A script animation: layered over the action for a blend sequence (its id has bit 31
   /// set), else in its place; 0 for an action without a sequence.
   S32 playAnimation(U32 action, F32 position, F32 timeScale, F32 transitionTime, bool hold, bool wait, bool flag);
   void stopAnimation(S32 id, bool keepPose);
   S32 lockAnimation();
   void unlockAnimation(S32 id, bool force);
   bool isAnimationLocked() const { return (mLockFlags & LockEffects) != 0; }
   /// Whether a script animation other than a layered one holds the actions.
   bool isScriptAnimationPlaying() const { return (mLockFlags & LockScriptAnimation) != 0; }
   /// How many effects hold the foot switch (decals, sounds or dust) off.
   S32 getFootSwitchCount(U32 which) const { return which < NumFootSwitches ? mFootSwitch[which] : 0; }
   /// The movement override (none without a vector) with its speed bias; its id.
   S32 overrideMovement(F32 speedBias, const Point3F* vector, U8 operation);
   void restoreMovement(S32 id);
   void setFootSwitches(bool decals, bool sounds, bool dust, bool all, bool on);
   void setPuppet(bool puppet);
   bool isPuppet() const { return mPuppet; }
   U32 getServerAnimFlags() const { return mAnimFlags; }
   /// The triggers of the last move (bits 0-5): the server's, or a ghost's own copy.
   U32 getMoveTriggerBits() const { return mTriggerBits; }
   U32 getClientAnimFlags() const { return mClientAnimFlags; }
   void setDirtyFeet(S32 index) { mDirtyFeet = index; }
   S32 getDirtyFeet() const { return mDirtyFeet; }
   void setTranquilized(F32 amount);
   F32 getTranquilized() const { return mTranquilized; }
   void setInCombat(bool inCombat);
   bool isInCombat() const { return mInCombat; }
   void setLookAnimationOverride(bool on);
   void copyHeadRotation(const Player* other) { mHead = other->mHead; }
   void setHeadRotation(const Point3F& head) { mHead = head; }
   void setMovementSpeedBias(F32 bias) { mSpeedBiasTarget = bias; }
   F32 getMovementSpeedBias() const { return mSpeedBiasTarget; }
   bool hasMovementOverride() const { return mMoveOverride; }

   void getEyeTransform(MatrixF* transform) override;
   void getRenderEyeTransform(MatrixF* transform) override;
   void getCameraParameters(F32* min, F32* max, Point3F* offset, MatrixF* rotation) override;
   void getCameraTransform(F32* position, MatrixF* transform) override;
   void getMuzzleTransform(U32 slot, MatrixF* transform) override;
   void getRenderMuzzleTransform(U32 slot, MatrixF* transform) override;
   /// How far a wall in front of the weapon of slot 0 pulls it back (0..1).
   void updateImageRetraction();
   F32 getWeaponBackFraction() const { return mWeaponBackFraction; }
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderImage(SceneState* state, SceneRenderImage* image) override;
   /// Not drawn in the local first-person view under $pref::Player::renderMyItems = 0; slot 0
   /// drawn pulled back by the weapon's retraction.
   void renderMountedImage(SceneState* state, SceneRenderImage* image) override;
   const Point3F& getCameraLagOffset() const { return mCameraLagOffset; }

protected:
   struct ScriptAnimation
   {
      TSThread* thread; ///< null on the server
      S32 id;
   };
   void noteArmAction(U32 action);
   void eyeLocalTransform(MatrixF* local);
   Point3F placeThirdPersonCamera(const Point3F& start, const MatrixF& eye, const Point3F& back, const Point3F& offset);
   void muzzleTransform(U32 slot, bool render, MatrixF* transform);
   bool drawsOwnBody() const;
   void updateFootsteps();
   /// A footprint of the decal where the foot's ray hit, pointing the way the body faces.
   void addFootprint(const RayInfo& hit, DecalData* decal);
   /// A burst of dust in the ground's two colours at the point, from an emitter that goes once
   /// empty.
   void addFootPuff(const Point3F& point, const ColorF (&groundColors)[2]);
   void playFootstepSound(bool leftFoot, S32 surface);
   void playImpactSound();
   void updateWaterEntry();
   void updateSplash(F32 seconds);
   void updateWaterSounds();
   void updateClientEvents(bool leftStep, bool rightStep);

   S32 mPlayId = 0;   ///< the playing non-layered script animation (0: none)
   S32 mFxLockId = 0;
   F32 mLookOverridePos[3] = {0.5f, 0.5f, 0.5f}; ///< arm, head and headside under the override
   U32 mClientAnimFlags = 0;   ///< client: that word with the client's own events
   F32 mVerticalMotion = 0.0f; ///< client: +1 rising, -1 falling, 0 neither
   bool mInRoot = false;
   F32 mIdleTimer = 0.0f; ///< client: seconds in the root action; -1 in another
   S32 mFootSwitch[NumFootSwitches] = {};
   bool mAllFootSwitches = false;
   std::vector<ScriptAnimation> mScriptAnimations;
   StringTableEntry mArmName = nullptr; ///< the arm action's name, kept across datablocks
   bool mArmWasLook = true;
   Point3F mCameraLagOffset = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mLastPos = Point3F(0.0f, 0.0f, 0.0f);
   F32 mBubbleTime = 10.0f; ///< seconds since the player entered water
   U32 mMoveBubbleHandle = 0;
   U32 mWaterBreathHandle = 0;
};
