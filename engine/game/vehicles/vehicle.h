// Vehicle: the base of the wheeled, flying and hover vehicles, and VehicleData, the datablock
// they share.
//
// A vehicle replaces the shape base's movement with a RigidBody integrated in `integration`
// sub-steps of every 32 ms tick. Each tick finds once what the vehicle's own hull may reach
// (the working list); each sub-step lets the kind add its forces (updateForces), finds the
// closest contacts of the hull at the body's integrated pose, pushes the body out of what it
// approaches with impulse passes, holds what it rests on with spring-damper forces, and puts
// the body to rest once it has lain still for more than ten sub-steps. The server tells
// triggers, items and corpses what the vehicle touches, runs the impact and liquid callbacks
// and drains energy while the jets run; clients play impact and splash sounds, the wake loop,
// and emit ground dust, damage smoke and water splashes.
//
// The same tick runs on the server and on clients: the controlling client predicts its own
// vehicle from its moves (its state arrives in the control packet), other clients extrapolate
// a ghost with its last move for 30 ticks after each update and walk the drawn pose to every
// correction over a few ticks (a warp). vehicleNet.cpp holds the ghost update, the packet data,
// interpolation and the chase camera.
//
// Subclasses supply the driving forces through updateMove, updateForces, getCollisionMask and,
// for AI drivers on the server, getAIMove; they add the object to the scene and run the
// datablock's script "onAdd" themselves.
#pragma once

#include "collision/collision.h"
#include "game/moveManager.h"
#include "game/rigid.h"
#include "game/shapeBase.h"
#include "game/shapeBaseConvex.h"

class ParticleEmitter;
class ParticleEmitterData;
class TSShapeInstance;
class TSThread;

class VehicleData : public ShapeBaseData
{
   typedef ShapeBaseData Parent;

public:
   enum
   {
      MaxDamageEmitters = 3, ///< index 2 smokes under water
      MaxDamageAreas = 2,
      MaxSplashEmitters = 2,
      MaxIntegration = 32, ///< sub-steps per tick are kept within 0..32
      UnderwaterDamageEmitter = 2,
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

   VehicleData();
   DECLARE_CONOBJECT(VehicleData);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// Resolves the sounds (client) and the emitters that arrived as ids; keeps integration in
   /// 0..32, numDmgEmitterAreas in 0..2 and the mass above 0, and refuses a datablock whose
   /// physics fields are not finite.
   bool preload(bool server, char errorBuffer[256]) override;

   AudioProfile* softImpactSound = nullptr;
   AudioProfile* hardImpactSound = nullptr;
   S32 softImpactSoundId = 0; ///< a client's ids until preload
   S32 hardImpactSoundId = 0;
   F32 bodyRestitution = 1.0f;
   F32 bodyFriction = 0.0f;
   AudioProfile* waterSound[NumWaterSounds] = {};
   F32 exitSplashSoundVel = 2.0f;
   F32 softSplashSoundVel = 1.0f;
   F32 medSplashSoundVel = 2.0f;
   F32 hardSplashSoundVel = 3.0f;
   F32 minImpactSpeed = 25.0f;
   F32 softImpactSpeed = 25.0f;
   F32 hardImpactSpeed = 50.0f;
   F32 minRollSpeed = 0.0f;
   F32 maxSteeringAngle = 0.785f;
   F32 collDamageThresholdVel = 20.0f;
   F32 collDamageMultiplier = 0.05f;
   bool cameraRoll = true;
   F32 cameraLag = 0.0f;
   F32 cameraDecay = 0.0f;
   F32 cameraOffset = 0.0f;
   F32 minDrag = 0.0f;
   F32 maxDrag = 0.0f;
   S32 integration = 1;
   F32 collisionTol = 0.1f;
   F32 contactTol = 0.1f;
   Point3F massCenter = Point3F(0.0f, 0.0f, 0.0f);
   Point3F massBox = Point3F(0.0f, 0.0f, 0.0f);
   F32 jetForce = 500.0f;
   F32 jetEnergyDrain = 0.8f;
   F32 minJetEnergy = 1.0f;
   ParticleEmitterData* dustEmitter = nullptr;
   S32 dustEmitterId = 0;
   F32 triggerDustHeight = 3.0f;
   F32 dustHeight = 1.0f;
   ParticleEmitterData* damageEmitterList[MaxDamageEmitters] = {};
   Point3F damageEmitterOffset[MaxDamageAreas] = {Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f)};
   S32 damageEmitterIdList[MaxDamageEmitters] = {};
   F32 damageLevelTolerance[MaxDamageAreas] = {};
   F32 numDmgEmitterAreas = 0.0f;
   ParticleEmitterData* splashEmitterList[MaxSplashEmitters] = {};
   S32 splashEmitterIdList[MaxSplashEmitters] = {};
   F32 splashFreqMod = 300.0f;
   F32 splashVelEpsilon = 0.5f;

protected:
   /// An emitter that arrived as an id: the object under it when it is an emitter datablock,
   /// else none and the "bad datablockId" line naming the field.
   static void resolveEmitter(ParticleEmitterData*& emitter, S32 id, const char* className, const char* field);
};

class Vehicle : public ShapeBase
{
   typedef ShapeBase Parent;

public:
   enum VehicleMasks
   {
      PoseMask = Parent::NextFreeMask,             // 1 << 26
      EnergyLevelMask = Parent::NextFreeMask << 1, // 1 << 27
      NextFreeMask = Parent::NextFreeMask << 2,    // 1 << 28
   };

   enum
   {
      PredictionTicks = 30, ///< ticks a ghost goes on with its last move after a pose update
      SteeringBits = 9,
      EnergyBits = 8,
   };

   /// The last move and the interpolation and warp state of the drawn pose.
   struct StateDelta
   {
      Move move;
      F32 dt = 1.0f;                               ///< the fraction of the last interpolation
      Point3F pos = Point3F(0.0f, 0.0f, 0.0f);     ///< the end of the newest tick
      Point3F posVec = Point3F(0.0f, 0.0f, 0.0f);  ///< its start minus pos
      QuatF rot[2] = {QuatF(0.0f, 0.0f, 0.0f, 1.0f), QuatF(0.0f, 0.0f, 0.0f, 1.0f)}; ///< start, end
      S32 warpTicks = 0;
      S32 warpCount = 0;
      Point3F warpOffset = Point3F(0.0f, 0.0f, 0.0f); ///< position change per warp tick
      QuatF warpRot[2] = {QuatF(0.0f, 0.0f, 0.0f, 1.0f), QuatF(0.0f, 0.0f, 0.0f, 1.0f)};

      /// The warp towards a new state from where the pose is drawn now, over as many ticks as
      /// the distance takes at the mean of the old and new speeds (at most 3 more than the
      /// current fraction).
      void startWarp(const Point3F& position, const QuatF& orientation, F32 oldSpeed, F32 newSpeed);
   };

   Vehicle();
   ~Vehicle() override;
   DECLARE_CONOBJECT(Vehicle);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   /// The vehicle and every object mounted on it.
   void disableCollision() override;
   void enableCollision() override;
   /// Places the body and the object, wakes the body and empties the contact list.
   void setTransform(const MatrixF& transform) override;
   Point3F getVelocity() const override { return mRigid.linearVelocity; }
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void processTick(const Move* move) override;
   void interpolateBetweenTicks(F32 delta) override;
   void advanceTime(F32 seconds) override;
   void writePacketData(GameConnection* connection, BitStream* stream) override;
   void readPacketData(GameConnection* connection, BitStream* stream) override;
   void setEnergyLevel(F32 energy) override;
   /// The rider leaves the hull's working list, so that it never collides with its vehicle.
   void mountObject(ShapeBase* object, U32 node) override;
   void getCameraParameters(F32* min, F32* max, Point3F* offset, MatrixF* rotation) override;
   void getCameraTransform(F32* position, MatrixF* transform) override;
   void applyImpulse(const Point3F& position, const Point3F& impulse) override;
   /// As a player takes it: the body moves at that velocity from the next tick.
   void setVelocity(const Point3F& velocity) override;

   /// The scene transform of the orientation with the position, through SceneObject's own
   /// setter (the body is not touched).
   void setPosition(const Point3F& position, const QuatF& orientation);
   void setRenderPosition(const Point3F& position, const QuatF& orientation);

   const RigidBody& getRigid() const { return mRigid; }
   VehicleData* getVehicleData() const { return mVehicleData; }
   const StateDelta& getDelta() const { return mDelta; }
   F32 getSteeringX() const { return mSteering.x; }
   F32 getSteeringY() const { return mSteering.y; }
   F32 getThrottle() const { return mThrottle; }
   bool isJetting() const { return mJetting; }
   S32 getRestCount() const { return mRestCount; }
   S32 getPredictionCount() const { return mPredictionCount; }
   const CollisionList& getCollisionList() const { return mCollisionList; }
   const Point3F& getCameraOffset() const { return mCameraOffset; }

   /// The working collision list's reach beyond the hull's box at a speed: what the vehicle
   /// covers in one tick at 50 m/s more, with 10 % slack.
   static F32 workingListReach(F32 speed);
   /// The speed beyond which the working list's reach grows no more (units a second).
   static constexpr F32 MaxWorkingListSpeed = 1000.0f;
   /// Steering within +-max as the 9-bit unit float of the ghost update (0.5 for a zero max).
   static F32 steeringToUnit(F32 steering, F32 max);

protected:
   /// A jet's animation: an activation sequence played forwards while the jet runs and
   /// backwards when it stops, then a maintenance sequence looping while it keeps running.
   struct JetThreads
   {
      TSThread* activate = nullptr;
      TSThread* maintain = nullptr;
      S32 activateSequence = -1;
      S32 maintainSequence = -1;
      bool maintaining = false;

      /// Finds the two sequences and makes the activation thread, at 0 and standing still.
      void setup(TSShapeInstance* instance, const char* activateName, const char* maintainName);
      void advance(TSShapeInstance* instance, bool active, F32 dt);
   };

   /// One jet emitter slot: while active an emitter of the datablock (made when missing) emits
   /// at the node along its y axis in render space for t seconds; inactive, the emitter is left
   /// to die out.
   void updateJetEmitter(SimObjectPtr<ParticleEmitter>& emitter, ParticleEmitterData* data, bool active, S32 node,
                         F32 t);
   /// The three nozzle pairs (forward, backward, bottom: slots 0-5 of the emitters and nodes,
   /// with emitter datablocks 0-2): a pair runs while jetting in its thrust direction.
   void updateJetPairs(SimObjectPtr<ParticleEmitter>* emitters, ParticleEmitterData* const* data, const S32* nodes,
                       S32 thrustDirection, F32 dt);
   /// A looping sound that runs while on, started once and following the vehicle.
   void updateLoopSound(U32& handle, AudioProfile* profile, bool on);

   /// Stores the move, sets the image triggers, the throttle, the steering and the jets.
   virtual void updateMove(const Move* move);
   /// Adds the kind's forces and moments for one sub-step of dt seconds.
   virtual void updateForces(F32 dt);
   /// The TypeMasks bits the hull collides with.
   virtual U32 getCollisionMask() { return 0; }
   /// Server: a move of the vehicle's own that replaces the tick's move when true.
   virtual bool getAIMove(Move* move);

   void refreshCollisionWorkingList(U32 mask);
   /// One sub-step; false when script deleted the vehicle.
   bool stepPhysics(F32 dt);
   bool findCollisions(F32 dt);
   /// Server: triggers, items and corpses, the queued collisions, the impact and the liquid
   /// callbacks. False when script deleted the vehicle.
   bool updateServerContacts(bool collided, const Point3F& velocityChange);
   void updateClientSounds(bool collided, const Point3F& velocityChange);
   void emitGroundDust(F32 dt);
   void emitDamageSmoke(F32 dt);
   void emitWaterSplash(F32 dt);
   bool findWaterSurface(Point3F* point);
   /// True when the world point lies inside a water block of the vehicle's container.
   bool isInWater(const Point3F& point) const;
   /// A ray from the position straight down by reach against the terrain; true only when it
   /// meets a terrain block.
   bool castToTerrain(F32 reach, RayInfo* hit);
   /// Colours the emitter's particles by the "MaterialPropertyMap" entry of the hit terrain's
   /// first material; false when there is none.
   static bool setDustColors(ParticleEmitter* emitter, const RayInfo& hit);
   /// Milliseconds of emission for an amount that may be anything a datablock makes of it:
   /// negative, not finite or beyond any frame all clamp.
   static U32 emissionMs(F32 ms);
   /// The emitter is left to die out once its particles are gone, and forgotten.
   static void releaseEmitter(ParticleEmitter*& emitter);
   static void releaseEmitter(SimObjectPtr<ParticleEmitter>& emitter);
   static void stopSound(U32& handle);
   /// A new emitter of the datablock, registered; null (with the warning) when that fails.
   ParticleEmitter* createEmitter(ParticleEmitterData* data, const char* what);

   VehicleData* mVehicleData = nullptr;
   StateDelta mDelta;
   S32 mPredictionCount = 0;
   bool mReportedNonFinite = false; ///< the held state's console error went out (RigidContacts::keepFinite)
   bool mInLiquid = false;
   U32 mWakeSound = 0;
   Point3F mCameraOffset = Point3F(0.0f, 0.0f, 0.0f);
   Point2F mSteering = Point2F(0.0f, 0.0f);
   F32 mThrottle = 0.0f;
   bool mJetting = false;
   bool mDisableMove = false;
   CollisionList mCollisionList;
   CollisionList mContactList; ///< only its count is used
   RigidBody mRigid;
   ShapeBaseConvex mConvex;
   MatrixF mConvexPose;        ///< the body's pose the hull is placed at during a query
   S32 mRestCount = 0;
   ParticleEmitter* mDustEmitter = nullptr;
   ParticleEmitter* mDamageEmitterList[VehicleData::MaxDamageEmitters] = {};
   ParticleEmitter* mSplashEmitterList[VehicleData::MaxSplashEmitters] = {};
};
