// FlyingVehicle: the aircraft kind of vehicle, and FlyingVehicleData, its datablock.
//
// Its lift along its own up axis is its weight at the hover height, more below it and 0.9 of
// the weight ten units above it; moments from the move's yaw and pitch steer it, manoeuvring
// thrust pushes it along the move's forward and strafe axes, jets boost it forwards, backwards
// or straight up while the jet trigger is held, and at low speed it levels itself. Above the
// mission's flight ceiling its thrust fades and its jets stay off. Clients animate the jet
// nozzles, run jet and contrail emitters at named nodes and loop an engine and a jet sound.
#pragma once

#include "game/vehicles/vehicle.h"

class FlyingVehicleData : public VehicleData
{
   typedef VehicleData Parent;

public:
   enum JetNodes
   {
      ForwardJetNode0,
      ForwardJetNode1,
      BackwardJetNode0,
      BackwardJetNode1,
      DownwardJetNode0,
      DownwardJetNode1,
      TrailNode0,
      TrailNode1,
      TrailNode2,
      TrailNode3,
      MaxJetNodes,
   };

   enum JetEmitter
   {
      ForwardJetEmitter,
      BackwardJetEmitter,
      DownwardJetEmitter,
      TrailEmitter,
      MaxJetEmitters,
   };

   enum Sounds
   {
      JetSound,
      EngineSound,
      MaxSounds,
   };

   /// The hover probe reaches this far below the hover height.
   static constexpr F32 ProbeReach = 10.0f;

   FlyingVehicleData();
   DECLARE_CONOBJECT(FlyingVehicleData);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// Resolves the sounds and emitters a client received as ids, finds the jet nodes and
   /// derives the maximum speed.
   bool preload(bool server, char errorBuffer[256]) override;

   /// maneuveringForce / minDrag, with the cases a zero drag makes: infinite for a positive
   /// force, none (NaN) for a zero one, and minus infinity for a negative one.
   static F32 deriveMaxSpeed(F32 maneuveringForce, F32 minDrag);
   /// The hover probe's lift of a body of that weight at probe value h (0 at the hover
   /// height, 1 at ProbeReach above it, negative below it).
   static F32 liftAt(F32 weight, F32 h, F32 jetForce);
   /// The contrails' strength in a frame of dt seconds at forward speed f; 0 is none.
   F32 trailStrength(F32 f, F32 dt) const;

   AudioProfile* sound[MaxSounds] = {};
   S32 soundId[MaxSounds] = {};
   ParticleEmitterData* jetEmitter[MaxJetEmitters] = {};
   S32 jetEmitterId[MaxJetEmitters] = {};
   F32 maneuveringForce = 0.0f;
   F32 horizontalSurfaceForce = 0.0f;
   F32 verticalSurfaceForce = 0.0f;
   F32 autoInputDamping = 1.0f;
   F32 steeringForce = 1.0f;
   F32 steeringRollForce = 1.0f;
   F32 rollForce = 1.0f;
   F32 autoAngularForce = 0.0f;
   F32 rotationalDrag = 0.0f;
   F32 autoLinearForce = 0.0f;
   F32 maxAutoSpeed = 0.0f;
   F32 hoverHeight = 2.0f;
   F32 createHoverHeight = 2.0f;
   F32 minTrailSpeed = 1.0f;
   F32 vertThrustMultiple = 1.0f;

   F32 maxSpeed = 100.0f; ///< derived at preload
   S32 jetNode[MaxJetNodes];
};

class FlyingVehicle : public Vehicle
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
   };

   enum FlyingVehicleMasks
   {
      /// The create-height switch changed: the next update carries the flying-vehicle fields
      /// to every client, the controlling one too. It is a bit of its own, not the initial
      /// update's: parts of the update that a ghost reads only on its first update follow that
      /// bit, and a live ghost would read the rest of the update out of step.
      CreateHeightMask = Parent::NextFreeMask,
      NextFreeMask = Parent::NextFreeMask << 1,
   };

   FlyingVehicle();
   ~FlyingVehicle() override;
   DECLARE_CONOBJECT(FlyingVehicle);

   bool onAdd() override;
   void onRemove() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void advanceTime(F32 seconds) override;
   void readPacketData(GameConnection* connection, BitStream* stream) override;

   /// Selects createHoverHeight instead of hoverHeight, and sends it to every client.
   void useCreateHeight(bool on);
   F32 getCeilingFactor() const { return mCeilingFactor; }
   S32 getThrustDirection() const { return mThrustDirection; }
   /// The emitter running at a jet node slot; null while that slot is off.
   const SimObjectPtr<ParticleEmitter>& getJetEmitter(U32 slot) const { return mJetEmitter[slot]; }
   /// The hover probe's value: 0 at the hover height, 1 at ProbeReach above it or without
   /// ground in reach, negative below it.
   F32 probeHeight();

protected:
   void updateMove(const Move* move) override;
   void updateForces(F32 dt) override;
   U32 getCollisionMask() override;
   void updateJets(F32 dt);
   void stopSounds();

   FlyingVehicleData* mFlyingData = nullptr;
   U32 mJetSound = 0;
   U32 mEngineSound = 0;
   bool mCreateHeight = false;
   F32 mCeilingFactor = 1.0f;
   Point2F mManeuver = Point2F(0.0f, 0.0f);
   S32 mThrustDirection = ThrustDown;
   JetThreads mBackJet;
   JetThreads mBottomJet;
   SimObjectPtr<ParticleEmitter> mJetEmitter[FlyingVehicleData::MaxJetNodes];
};
