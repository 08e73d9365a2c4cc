// The datablocks of wheeled vehicles: WheeledVehicleTire (a tire's shape, radius and force
// constants), WheeledVehicleSpring (one suspension spring) and WheeledVehicleData (the
// vehicle's own: engine, brakes, sounds and tire dust). The vehicle datablock's preload finds
// the wheel hubs of its shape ("hub0".."hub7"), measures each hub's spring travel from its
// "spring%d" sequence, pairs hubs across the shape's x = 0 plane, and finds the "steering"
// and "brakelight" sequences. Tires and springs are given to the wheels by script at run
// time, so one vehicle shape can carry different ones.
#pragma once

#include "core/resManager.h"
#include "game/vehicles/vehicle.h"

class TSShape;

/// The least tire radius and spring length: the wheel ray divides by both.
constexpr F32 WheeledVehicleMinSize = 0.01f;

class WheeledVehicleTire : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   WheeledVehicleTire();
   ~WheeledVehicleTire() override;
   DECLARE_CONOBJECT(WheeledVehicleTire);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// Loads the tire shape (an empty name keeps the declared radius); the radius becomes half
   /// the shape's height, its axle lying along y. A radius below 0.01 is raised to it.
   bool preload(bool server, char errorBuffer[256]) override;

   StringTableEntry shapeName;
   F32 mass = 0.0f; ///< sent to clients; nothing reads it
   F32 radius = 0.6f;
   F32 staticFriction = 1.0f;
   F32 kineticFriction = 0.5f;
   F32 restitution = 1.0f; ///< sent to clients; nothing reads it
   F32 lateralForce = 10.0f;
   F32 lateralDamping = 1.0f;
   F32 lateralRelaxation = 1.0f;
   F32 longitudinalForce = 10.0f;
   F32 longitudinalDamping = 1.0f;
   F32 longitudinalRelaxation = 1.0f;
   ResourceHandle<TSShape> shape;
};

class WheeledVehicleSpring : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   DECLARE_CONOBJECT(WheeledVehicleSpring);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// Raises a length below 0.01 to it, with a warning: the wheel ray divides by the length.
   bool preload(bool server, char errorBuffer[256]) override;

   F32 length = 1.0f; ///< full travel, from the hub straight down
   F32 force = 10.0f; ///< at full compression
   F32 damping = 1.0f;
   F32 antiSwayForce = 1.0f;
};

/// One wheel hub of the vehicle shape.
struct WheeledVehicleHub
{
   S32 opposite = -1;                            ///< the hub across the x = 0 plane, -1 when none
   Point3F pos = Point3F(0.0f, 0.0f, 0.0f);      ///< shape space, the spring's top at full extension
   S32 node = -1;
   S32 springSequence = -1;                      ///< -1 when none or when it does not lower the hub
   F32 springLength = 0.0f;                      ///< how far the spring sequence lowers the hub
};

class WheeledVehicleData : public VehicleData
{
   typedef VehicleData Parent;

public:
   enum Sounds
   {
      JetSound,
      EngineSound,
      SquealSound,
      WheelImpactSound,
      MaxSounds,
   };

   enum
   {
      MaxWheels = 8,
   };

   /// Hubs whose y differ by less than this are a pair.
   static constexpr F32 OppositeHubDistance = 0.5f;

   WheeledVehicleData();
   DECLARE_CONOBJECT(WheeledVehicleData);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// VehicleData's preload, the references a client received as ids, then the hub scan.
   bool preload(bool server, char errorBuffer[256]) override;

   /// Pairs hub h with the first earlier hub of nearly the same y: h becomes the mirror image
   /// of that hub across x = 0 and the two name each other as opposites.
   void matchOppositeHub(S32 h);

   AudioProfile* sound[MaxSounds] = {};
   S32 soundId[MaxSounds] = {};
   ParticleEmitterData* tireEmitter = nullptr;
   S32 tireEmitterId = 0;
   F32 maxWheelSpeed = 40.0f;
   F32 engineTorque = 1.0f;
   F32 engineBrake = 1.0f;
   F32 brakeTorque = 1.0f;

   WheeledVehicleHub hub[MaxWheels];
   S32 hubCount = 0;
   S32 brakeLightSequence = -1;
   S32 steeringSequence = -1;
};
