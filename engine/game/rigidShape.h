// RigidShape: a shape-based object that moves as one free rigid body (crates, barrels, debris
// that matters to play). Gravity, drag, water buoyancy and physical-zone forces push it; it
// bounces off terrain, interiors, static shapes, players and vehicles through its convex and
// comes to rest when its contacts hold it with little energy left; triggers and items see it
// on the server; it splashes and sounds in water on clients. Script can push it (applyImpulse),
// freeze it (freezeSim) or take its motion away (reset).
//
// The server simulates it in 32 ms ticks of `integration` substeps and ghosts it; clients
// simulate between updates with the last move for at most 30 ticks, and spread each correction
// over a few ticks (a warp) so that it never jumps. As a client's control object its whole body
// state travels in the control packet instead.
//
// RigidShapeData is its datablock: the body's restitution and friction, contact tolerances,
// drag, the impact and water sounds, splash emitters and the chase camera's lag. Several fields
// are carried to clients without changing anything in a rigid shape (vehicles read them).
#pragma once

#include "collision/collision.h"
#include "game/moveManager.h"
#include "game/rigid.h"
#include "game/shapeBase.h"
#include "game/shapeBaseConvex.h"

class ParticleEmitter;
class ParticleEmitterData;

class RigidShapeData : public ShapeBaseData
{
   typedef ShapeBaseData Parent;

public:
   enum
   {
      MaxSplashEmitters = 2,
      MaxIntegration = 32, ///< substeps per tick are kept within 0..32
   };

   enum WaterSound
   {
      ExitWater,
      ImpactWaterEasy,
      ImpactWaterMedium,
      ImpactWaterHard,
      WaterWake,
      NumWaterSounds,
   };

   RigidShapeData();
   DECLARE_CONOBJECT(RigidShapeData);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// Resolves the sounds and emitters, raises dragForce to 0.01, keeps vertFactor in [0, 1],
   /// integration in 0..32 and the mass above 0, and puts the centre of mass at the origin.
   bool preload(bool server, char errorBuffer[256]) override;

   Point3F massCenter = Point3F(0.0f, 0.0f, 0.0f);
   Point3F massBox = Point3F(0.0f, 0.0f, 0.0f);
   F32 bodyRestitution = 1.0f;
   F32 bodyFriction = 0.0f;
   AudioProfile* softImpactSound = nullptr;
   AudioProfile* hardImpactSound = nullptr;
   S32 softImpactSoundId = 0;
   S32 hardImpactSoundId = 0;
   F32 minImpactSpeed = 25.0f;
   F32 softImpactSpeed = 25.0f;
   F32 hardImpactSpeed = 50.0f;
   F32 minRollSpeed = 0.0f;
   F32 maxDrag = 0.0f;
   F32 minDrag = 0.0f;
   S32 integration = 1;
   F32 collisionTol = 0.1f;
   F32 contactTol = 0.1f;
   bool cameraRoll = true;
   F32 cameraLag = 0.0f;
   F32 cameraDecay = 0.0f;
   F32 cameraOffset = 0.0f;
   ParticleEmitterData* dustEmitter = nullptr;
   S32 dustEmitterId = 0;
   F32 triggerDustHeight = 3.0f;
   F32 dustHeight = 1.0f;
   ParticleEmitterData* splashEmitterList[MaxSplashEmitters] = {};
   S32 splashEmitterIdList[MaxSplashEmitters] = {};
   F32 splashFreqMod = 300.0f;
   F32 splashVelEpsilon = 0.5f;
   F32 exitSplashSoundVel = 2.0f;
   F32 softSplashSoundVel = 1.0f;
   F32 medSplashSoundVel = 2.0f;
   F32 hardSplashSoundVel = 3.0f;
   AudioProfile* waterSound[NumWaterSounds] = {};
   F32 dragForce = 0.0f;
   F32 vertFactor = 0.25f;
   F32 normalForce = 30.0f;
   F32 restorativeForce = 10.0f;
   F32 rollForce = 2.5f;
   F32 pitchForce = 2.5f;
   ParticleEmitterData* dustTrailEmitter = nullptr;
   S32 dustTrailEmitterId = 0;
   Point3F dustTrailOffset = Point3F(0.0f, 0.0f, 0.0f);
   F32 triggerTrailHeight = 2.5f;
   F32 dustTrailFreqMod = 15.0f;
};

class RigidShape : public ShapeBase
{
   typedef ShapeBase Parent;

public:
   enum RigidShapeMasks
   {
      PositionMask = Parent::NextFreeMask,      // 1 << 26
      FreezeMask = Parent::NextFreeMask << 2,   // 1 << 28
      NextFreeMask = Parent::NextFreeMask << 3,
   };

   enum
   {
      MoveTicks = 30, ///< ticks a ghost goes on simulating after a position update
   };

   RigidShape();
   ~RigidShape() override;
   DECLARE_CONOBJECT(RigidShape);

   bool onAdd() override;
   void onRemove() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   /// Places the body and the object, and wakes the body.
   void setTransform(const MatrixF& transform) override;
   Point3F getVelocity() const override { return mRigid.linearVelocity; }
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void processTick(const Move* move) override;
   void interpolateBetweenTicks(F32 delta) override;
   void advanceTime(F32 seconds) override;
   void writePacketData(GameConnection* connection, BitStream* stream) override;
   void readPacketData(GameConnection* connection, BitStream* stream) override;
   void getCameraParameters(F32* min, F32* max, Point3F* offset, MatrixF* rotation) override;
   void getCameraTransform(F32* position, MatrixF* transform) override;
   void applyImpulse(const Point3F& position, const Point3F& impulse) override;
   /// As a player takes it: the body moves at that velocity from the next tick.
   void setVelocity(const Point3F& velocity) override;

   /// Takes every force and all motion away; sets no mask bit.
   void reset();
   /// Stops or restarts the simulation on the server and every client.
   void freezeSim(bool frozen);
   bool isFrozen() const { return mFrozen; }
   const RigidBody& getRigid() const { return mRigid; }
   RigidShapeData* getRigidData() const { return mRigidData; }
   S32 getRestCount() const { return mRestCount; }
   /// Server: the body sleeps. A tick that began still and whose every substep its contacts held
   /// at rest puts it to sleep; asleep it runs no collision and publishes nothing, since its tick
   /// would hold it where it is again. It wakes when its body, place, scale, datablock, freezing or
   /// container forces change (an impulse, a transform, a velocity, a zone or water), or when a
   /// player, an awake vehicle or rigid shape, an item, a corpse or a trigger comes within this
   /// tick's reach. Static objects are taken to stay where they are.
   bool isAsleep() const;
   S32 getWarpTicks() const { return mWarpTicks; }
   S32 getWarpCount() const { return mWarpCount; }
   S32 getMoveTicks() const { return mMoveTicks; }
   const CollisionList& getCollisionList() const { return mCollisionList; }

   /// The scene transform of the orientation with the position, through SceneObject's own
   /// setter (the body is not touched).
   void setPosition(const Point3F& position, const QuatF& orientation);
   void setRenderPosition(const Point3F& position, const QuatF& orientation);
   /// A downward ray through the world box against water; the hit point when it meets water.
   bool collidingWithWater(Point3F* waterPoint);

protected:
   /// What the body's next tick depends on besides the world around it.
   struct SleepState
   {
      Point3F position, linearMomentum, angularMomentum, scenePosition, scale, appliedForce;
      QuatF orientation;
      F32 gravityMod = 0.0f, buoyancy = 0.0f, drag = 0.0f, waterCoverage = 0.0f, mass = 0.0f;
      const RigidShapeData* data = nullptr;
      bool frozen = false;
      bool operator==(const SleepState& other) const;
   };
   SleepState sleepState() const;
   /// The convex's box grown by what the body and what it meets may travel in a tick.
   Box3F reachThisTick() const;
   /// Something that may disturb a sleeping body is within its reach.
   bool stirredNearby();

   /// One substep of dt seconds. True when the rest test held the body at rest.
   bool updatePos(F32 dt);
   void updateForces();
   /// Contacts at the body's transform; impulses and resting forces from them. True when an
   /// impulse was applied.
   bool updateCollision(F32 dt);
   /// Server: triggers, items and corpses overlapping the convex, the queued collision
   /// callbacks, the impact and the liquid callbacks. False when script deleted this object.
   bool updateServerContacts(bool collided, const Point3F& velocityChange);
   void updateClientSounds(bool collided, const Point3F& velocityChange);
   void updateWaterSplashes(F32 dt);
   void startWarp(const Point3F& oldVelocity);

   RigidShapeData* mRigidData = nullptr;
   RigidBody mRigid;
   Move mLastMove;
   F32 mRemainder = 0.0f;
   Point3F mRenderPos = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mPosBack = Point3F(0.0f, 0.0f, 0.0f);
   QuatF mRotOld = QuatF(0.0f, 0.0f, 0.0f, 1.0f);
   QuatF mRotNew = QuatF(0.0f, 0.0f, 0.0f, 1.0f);
   S32 mWarpTicks = 0;
   S32 mWarpCount = 0;
   Point3F mWarpStep = Point3F(0.0f, 0.0f, 0.0f);
   QuatF mWarpFrom = QuatF(0.0f, 0.0f, 0.0f, 1.0f);
   QuatF mWarpTo = QuatF(0.0f, 0.0f, 0.0f, 1.0f);
   S32 mMoveTicks = 0;
   CollisionList mCollisionList;
   ShapeBaseConvex mConvex;
   S32 mRestCount = 0;
   bool mFrozen = false;
   bool mAsleep = false;    ///< fell asleep at the end of a tick; stays so while mSleepState holds
   SleepState mSleepState;
   bool mReportedNonFinite = false; ///< the held state's console error went out (RigidContacts::keepFinite)
   bool mInWater = false;
   U32 mWakeSound = 0;
   ParticleEmitter* mSplashEmitters[RigidShapeData::MaxSplashEmitters] = {};
   Point3F mCameraLagOffset = Point3F(0.0f, 0.0f, 0.0f);
};
