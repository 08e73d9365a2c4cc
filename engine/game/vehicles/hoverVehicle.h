// HoverVehicle: the hovercraft kind of vehicle, and HoverVehicleData, its datablock.
//
// Two spring-damper stabilisers, rays cast down from the front and the back of its box, hold
// it above terrain, interiors and water (a stabiliser under water is fully compressed); thrust
// comes from the move's forward and strafe axes, boosted while jetting; moments align its up
// axis with the ground below (or with world up when nothing is below), steer, roll and pitch
// it; with no input it brakes itself at low speed. With neither stabiliser compressed it
// floats: weaker gravity, less horizontal drag and reduced thrust. Clients loop jet, engine
// and float sounds, animate the back jet, run the forward jet emitters and leave a dust trail
// coloured by the terrain's material.
#pragma once

#include "game/vehicles/vehicle.h"

class HoverVehicleData : public VehicleData
{
   typedef VehicleData Parent;

public:
   enum Sounds
   {
      JetSound,
      EngineSound,
      FloatSound,
      MaxSounds,
   };

   enum JetNodes
   {
      ForwardJetNode0,
      ForwardJetNode1,
      BackwardJetNode0,
      BackwardJetNode1,
      DownwardJetNode0,
      DownwardJetNode1,
      MaxJetNodes,
   };

   enum JetEmitter
   {
      ForwardJetEmitter,
      BackwardJetEmitter,
      DownwardJetEmitter,
      MaxJetEmitters,
   };

   HoverVehicleData();
   DECLARE_CONOBJECT(HoverVehicleData);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// Clamps dragForce, vertFactor and floatingThrustFactor with their warnings (NaN counts as
   /// out of range), derives the maximum thrust speed, puts the mass centre at the origin,
   /// resolves what a client received as ids and finds the jet nodes.
   bool preload(bool server, char errorBuffer[256]) override;

   F32 dragForce = 0.0f;
   F32 vertFactor = 0.25f;
   F32 floatingThrustFactor = 0.15f;
   F32 mainThrustForce = 0.0f;
   F32 reverseThrustForce = 0.0f;
   F32 strafeThrustForce = 0.0f;
   F32 turboFactor = 1.0f;
   F32 stabLenMin = 0.5f;
   F32 stabLenMax = 2.0f;
   F32 stabSpringConstant = 30.0f;
   F32 stabDampingConstant = 10.0f;
   F32 gyroDrag = 10.0f;
   F32 normalForce = 30.0f;
   F32 restorativeForce = 10.0f;
   F32 steeringForce = 25.0f;
   F32 rollForce = 2.5f;
   F32 pitchForce = 2.5f;
   AudioProfile* sound[MaxSounds] = {};
   S32 soundId[MaxSounds] = {};
   ParticleEmitterData* dustTrailEmitter = nullptr;
   S32 dustTrailEmitterId = 0;
   Point3F dustTrailOffset = Point3F(0.0f, 0.0f, 0.0f);
   F32 triggerTrailHeight = 2.5f;
   F32 dustTrailFreqMod = 15.0f;
   F32 floatingGravMag = 1.0f;
   F32 brakingForce = 0.0f;
   F32 brakingActivationSpeed = 0.0f;
   ParticleEmitterData* jetEmitter[MaxJetEmitters] = {}; ///< only the forward one has a field
   S32 jetEmitterId[MaxJetEmitters] = {};

   F32 maxThrustSpeed = 0.0f; ///< derived at preload
   S32 jetNode[MaxJetNodes];
};

class HoverVehicle : public Vehicle
{
   typedef Vehicle Parent;

public:
   enum ThrustDirection
   {
      ThrustForward,
      ThrustBackward,
      ThrustDown,
      NumThrustDirections,
   };

   enum
   {
      ThrustDirectionBits = 3,
      NumStabilizers = 2,
   };

   /// What one stabiliser ray found.
   struct Stabilizer
   {
      bool contact = false;
      Point3F normal = Point3F(0.0f, 0.0f, 1.0f);
      F32 compression = 0.0f;
      F32 weight = 0.0f;
   };

   /// A ray hit at fraction t of a stabiliser of length L (the ray is 2 L long): the
   /// compression (1 - 2t) L within the first half, and the contact weight.
   static Stabilizer stabilizerAt(F32 t, const Point3F& normal, F32 length);

   HoverVehicle();
   ~HoverVehicle() override;
   DECLARE_CONOBJECT(HoverVehicle);

   bool onAdd() override;
   void onRemove() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void advanceTime(F32 seconds) override;

   bool isFloating() const { return mFloating; }
   F32 getThrustLevel() const { return mThrustLevel; }
   S32 getThrustDirection() const { return mThrustDirection; }
   /// The emitter running at a jet node slot; null while that slot is off.
   const SimObjectPtr<ParticleEmitter>& getJetEmitter(U32 slot) const { return mJetEmitter[slot]; }
   ParticleEmitter* getDustTrailEmitter() const { return mDustTrailEmitter; }
   const Stabilizer& getStabilizer(U32 index) const { return mStabilizer[index]; }
   /// The stabiliser length at the body's current speed.
   F32 stabilizerLength() const;
   /// The self-braking force at velocity v (zero unless there is no input and 0 < |v| is
   /// below brakingActivationSpeed).
   Point3F brakingForce(const Point3F& v) const;

protected:
   void updateMove(const Move* move) override;
   void updateForces(F32 dt) override;
   U32 getCollisionMask() override;
   void updateDustTrail(F32 dt);
   void stopSounds();

   HoverVehicleData* mHoverData = nullptr;
   ParticleEmitter* mDustTrailEmitter = nullptr;
   bool mFloating = false;
   F32 mThrustLevel = 0.0f;
   F32 mForwardThrust = 0.0f;
   F32 mBackwardThrust = 0.0f;
   F32 mLeftThrust = 0.0f;
   F32 mRightThrust = 0.0f;
   U32 mJetSound = 0;
   U32 mEngineSound = 0;
   U32 mFloatSound = 0;
   S32 mThrustDirection = ThrustDown;
   JetThreads mBackJet;
   Stabilizer mStabilizer[NumStabilizers];
   SimObjectPtr<ParticleEmitter> mJetEmitter[HoverVehicleData::MaxJetNodes];
};
