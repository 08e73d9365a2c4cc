// WheeledVehicle: the vehicle that drives on up to eight wheels.
//
// Every wheel casts a ray from its hub down its spring; a compressed spring pushes the body up
// (with one-sided damping and an anti-sway force towards the opposite wheel), and a tire in
// contact deflects sideways and along its rolling direction like a spring, its forces cut to a
// friction circle (static friction while it grips, kinetic once it slipped). The engine turns
// the powered wheels with a drive that falls to nothing at maxWheelSpeed; the engine brake and
// the brakes (move trigger 2) slow them; steering turns the wheels by the square of the
// steering angle. A wheel takes part once script has given it a tire and a spring.
//
// wheeledVehicle.cpp holds the simulation, the network data and the script methods;
// wheeledVehicleRender.cpp the client's side: wheel spin, the squeal, engine and jet loops,
// the spring, steering and brake-light threads, tire dust and the drawing of the tires.
#pragma once

#include "game/vehicles/wheeledVehicleData.h"

class SceneObject;

/// The state of one wheel.
struct WheeledVehicleWheel
{
   WheeledVehicleTire* tire = nullptr;
   WheeledVehicleSpring* spring = nullptr;
   WheeledVehicleHub* hub = nullptr;
   F32 extension = 1.0f;       ///< 0 spring fully compressed, 1 fully extended
   F32 avel = 0.0f;            ///< spin in radians per second, positive rolls forward
   F32 apos = 0.0f;            ///< spin position as a fraction of a turn, 0 to 1 (client)
   F32 Dy = 0.0f;              ///< longitudinal deflection
   F32 Dx = 0.0f;              ///< lateral deflection
   bool contact = false;
   Point3F surfaceNormal = Point3F(0.0f, 0.0f, 1.0f);
   U32 surfaceMaterial = 0;
   Point3F surfacePoint = Point3F(0.0f, 0.0f, 0.0f);
   SceneObject* surfaceObject = nullptr;
   TSShapeInstance* shapeInstance = nullptr; ///< client: the tire's shape
   TSThread* springThread = nullptr;
   F32 steering = 0.0f;        ///< -1 to 1: how much the wheel follows the steering
   bool powered = true;
   bool slipping = false;
   F32 driveFactor = 0.0f;     ///< share of the engine moment the wheel takes, 0 to 1
   F32 slip = 0.0f;            ///< 0 to 1: how far the tire forces were cut by friction
   SimObjectPtr<ParticleEmitter> emitter;
};

class WheeledVehicle : public Vehicle
{
   typedef Vehicle Parent;

public:
   enum WheeledVehicleMasks
   {
      WheelSetupMask = Parent::NextFreeMask, // 1 << 28
      NextFreeMask = Parent::NextFreeMask << 1,
   };

   /// The engine loop's linear gain and pitch for the average drive factor of the wheels.
   struct EngineLevel
   {
      F32 gain;
      F32 pitch;
   };
   static EngineLevel engineLevel(F32 averageDriveFactor);
   /// The new spin position (a fraction of a turn in [0, 1)) after t seconds at avel rad/s.
   static F32 advanceSpin(F32 position, F32 avel, F32 t);
   /// The position of the spring thread: the travel used as a share of the hub's spring
   /// length, 1 when the hub's travel is shorter.
   static F32 springThreadPos(F32 springLength, F32 extension, F32 hubSpringLength);
   /// The position of the steering thread for the steering angle: 0.5 straight ahead.
   static F32 steeringThreadPos(F32 steering, F32 maxSteeringAngle);

   WheeledVehicle();
   ~WheeledVehicle() override;
   DECLARE_CONOBJECT(WheeledVehicle);

   bool onAdd() override;
   /// The datablock fields' and the wheels' tires and springs.
   void visitDataBlocks(DataBlockVisit visit, void* context) override;
   void onRemove() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   bool buildPolyList(AbstractPolyList* polyList, const Box3F& box, const SphereF& sphere) override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void advanceTime(F32 seconds) override;
   void writePacketData(GameConnection* connection, BitStream* stream) override;
   void readPacketData(GameConnection* connection, BitStream* stream) override;
   void renderImage(SceneState* state, SceneRenderImage* image) override;

   // ---- What script sets (false with the warning when the index is out of range) ----
   bool setWheelSteering(S32 wheel, F32 steering);
   bool setWheelPowered(S32 wheel, bool powered);
   bool setWheelTire(S32 wheel, WheeledVehicleTire* tire);
   bool setWheelSpring(S32 wheel, WheeledVehicleSpring* spring);
   S32 getWheelCount() const { return mWheeledData ? mWheeledData->hubCount : 0; }

   WheeledVehicleData* getWheeledData() const { return mWheeledData; }
   const WheeledVehicleWheel& getWheel(S32 index) const { return mWheel[index]; }
   /// Where a wheel's tire is drawn, in the vehicle's space: turned by the steering about z at
   /// its hub lowered by the spring, spun about x, and turned a quarter about z to face outward.
   MatrixF getTireTransform(S32 index) const;
   WheeledVehicleWheel& getWheel(S32 index) { return mWheel[index]; }
   bool isBraking() const { return mBraking; }
   TSThread* getSteeringThread() const { return mSteeringThread; }
   TSThread* getBrakeLightThread() const { return mBrakeLightThread; }
   U32 getEngineSound() const { return mEngineSound; }
   U32 getSquealSound() const { return mSquealSound; }
   U32 getJetSound() const { return mJetSound; }

   /// The wheel rays at the rigid body's pose, or at the drawn pose.
   void castWheelRays(bool useRenderPose);

protected:
   void updateMove(const Move* move) override;
   void updateForces(F32 dt) override;
   U32 getCollisionMask() override;
   void selectAttachedDetails(F32 distance, F32 inverseScale) override;

   /// Whether the wheel index names a hub; the warning names the method otherwise.
   bool checkWheel(const char* method, S32 wheel) const;
   /// Lets every wheel's emitter die out and deletes the tire shape instances.
   void releaseWheels();
   void stopSounds();
   void refreshSkidSound(F32 averageSlip);
   void refreshEngineSound(F32 level);
   void refreshJetSound();
   void poseSpringThreads();
   void emitTireDust(F32 t);
   /// The tire shape instance of a wheel whose tire has a shape (client), replacing the old.
   void makeTireInstance(WheeledVehicleWheel& wheel);

   WheeledVehicleData* mWheeledData = nullptr;
   bool mBraking = false;
   TSThread* mBrakeLightThread = nullptr;
   U32 mJetSound = 0;
   U32 mEngineSound = 0;
   U32 mSquealSound = 0;
   WheeledVehicleWheel mWheel[WheeledVehicleData::MaxWheels];
   TSThread* mSteeringThread = nullptr;
};
