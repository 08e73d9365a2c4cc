// Ground that carries the terrain bit but is no terrain block: a static shape whose datablock's
// dynamicType is the terrain type, in a mission without terrain. Every client effect that casts
// for the terrain type and reads the hit as a terrain (the player's footsteps and landing sounds,
// the vehicles' ground dust and the hover vehicle's dust trail) runs over it on a client and
// takes it for a surface without terrain materials: the footstep and the landing fall back to
// the hard sound, the dust stays off, and nothing reads the shape as a terrain block.
#include "soundWorldTest.h"
#include "game/vehicles/flyingVehicle.h"
#include "game/fx/particleEmitter.h"
#include "game/vehicles/hoverVehicle.h"
#include "sim/container.h"

namespace
{
class TerrainBitGroundTest : public SoundWorldTest
{
protected:
   void SetUp() override
   {
      SoundWorldTest::SetUp();
      for (const char* file : {"floor.dts", "player.dts", "jet.dts"})
         copyShape(file);
      // A material map that gives every surface the soft sound and a dust colour: were the
      // shape read as a terrain, its lookups would find an entry and pick the soft sound.
      run("new MaterialPropertyMap(MaterialPropertyMap);"
          "addMaterialMapping(\"floor.png\", \"sound: 0\", \"color: 1 0 0 1 0 1 0 1\");"
          "datablock AudioDescription(Plain) { volume = 1; };"
          "datablock AudioProfile(Step) { filename = \"" +
          at("tone440.wav") +
          "\"; description = Plain; };"
          "datablock ParticleData(DustKind) { lifetimeMS = 1000; };"
          "datablock ParticleEmitterData(Dust) { particles = \"DustKind\"; };"
          "datablock StaticShapeData(FakeGround) { shapeFile = \"" +
          at("floor.dts") +
          "\"; dynamicType = " + std::to_string(TerrainObjectType) + "; };"
          "new StaticShape(Ground) { dataBlock = FakeGround; };"
          "Ground.setScopeAlways();");
      ASSERT_EQ(eval("Ground.getType() & 4"), "4");
   }

   void TearDown() override
   {
      endWorld("Ground.delete(); if (isObject(P)) P.delete(); if (isObject(V)) V.delete();");
   }

   /// Connects a local client; the client's ghost of the named object, with the ground's in mGround.
   template <class T> T* connectAndGhost(const char* name)
   {
      connectLocally();
      exchange(3);
      mGround = ghostOf<SceneObject>(dynamic_cast<NetObject*>(Sim::findObject("Ground")));
      return ghostOf<T>(dynamic_cast<NetObject*>(Sim::findObject(name)));
   }

   /// Server and client ticks, a packet each way after each.
   void play(U32 ticks)
   {
      for (U32 i = 0; i < ticks; i++)
      {
         tick();
         gClientProcessList.advanceClientTime(ProcessList::TickMs);
         exchange(1);
      }
   }

   /// The client's particle emitters; how many have been told to emit (an emitter keeps the
   /// last point it emitted along, and a burst leaves live particles).
   static U32 emitters(U32* emitted)
   {
      U32 count = 0;
      *emitted = 0;
      for (SimObjectId id = DynamicObjectIdFirst; id < Sim::peekNextObjectId(); id++)
         if (const ParticleEmitter* emitter = dynamic_cast<const ParticleEmitter*>(Sim::findObject(id)))
         {
            count++;
            *emitted += emitter->hasLastPosition() || emitter->getLiveCount() > 0;
         }
      return count;
   }

   /// The object a terrain-type ray straight down from the point finds on the client, or null.
   static SceneObject* clientTerrainHitBelow(const Point3F& point, F32 reach)
   {
      RayInfo hit;
      hit.object = nullptr;
      if (!gClientContainer.castRay(point, point - Point3F(0.0f, 0.0f, reach), TerrainObjectType, &hit))
         return nullptr;
      return hit.object;
   }

   SceneObject* mGround = nullptr; ///< the client's ghost of the ground
};

struct PlayerCase
{
   const char* name;
   const char* soundField; ///< the only sound the datablock has
   const char* position;   ///< where the player starts
   const char* move;       ///< what its driver does
   bool watchSteps;        ///< the run's foot triggers must fire on the ghost
};

void PrintTo(const PlayerCase& c, std::ostream* out)
{
   *out << c.name;
}

class TerrainBitPlayerTest : public TerrainBitGroundTest, public ::testing::WithParamInterface<PlayerCase>
{
};

struct VehicleCase
{
   const char* name;
   const char* className; ///< its datablock's class is this name with "Data" appended
   const char* fields;
};

void PrintTo(const VehicleCase& c, std::ostream* out)
{
   *out << c.name;
}

class TerrainBitVehicleTest : public TerrainBitGroundTest, public ::testing::WithParamInterface<VehicleCase>
{
};
} // namespace

TEST_P(TerrainBitPlayerTest, ThePlayersGhostPlaysTheHardSoundOnIt)
{
   const PlayerCase& c = GetParam();
   run(std::string("datablock PlayerData(Guy) { shapeFile = \"") + at("player.dts") + "\"; " + c.soundField +
       " = Step; };"
       "new Player(P) { dataBlock = Guy; position = \"" +
       c.position +
       "\"; };"
       "P.setScopeAlways(); $ai = aiConnect(\"Driver\"); $ai.setControlObject(P);" +
       c.move);
   Player* ghost = connectAndGhost<Player>("P");
   ASSERT_TRUE(ghost && mGround);
   EXPECT_EQ(gClientSceneGraph->getCurrentTerrain(), nullptr) << "the terrain bit alone makes no terrain";

   U32 steps = 0;
   for (U32 i = 0; i < 60; i++)
   {
      play(1);
      steps |= ghost->getClientAnimFlags() & (Player::AnimEventLeftStep | Player::AnimEventRightStep);
   }
   // The feet's ray finds the shape as a terrain-type surface...
   EXPECT_EQ(clientTerrainHitBelow(ghost->getPosition() + Point3F(0.0f, 0.0f, 0.01f), 2.0f), mGround);
   if (c.watchSteps)
   {
      EXPECT_EQ(steps, U32(Player::AnimEventLeftStep | Player::AnimEventRightStep));
   }
   // ...and, with no terrain material under it, plays the hard sound.
   EXPECT_GT(Audio::getSourceCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
   Sounds, TerrainBitPlayerTest,
   ::testing::Values(PlayerCase{"footsteps", "FootHardSound", "0 0 0", "$ai.setMove(y, 1);", true},
                     // A fall of four units lands faster than a third of the impact speed.
                     PlayerCase{"landing", "impactHardSound", "0 0 4", "", false}),
   [](const ::testing::TestParamInfo<PlayerCase>& info) { return std::string(info.param.name); });

TEST_P(TerrainBitVehicleTest, TheGhostsDustLooksAtItAndStaysOff)
{
   const VehicleCase& c = GetParam();
   run(std::string("datablock ") + c.className + "Data(Ride) { shapeFile = \"" + at("jet.dts") + "\"; " + c.fields +
       " };"
       "new " +
       c.className +
       "(V) { dataBlock = Ride; position = \"0 0 2\"; };"
       "V.setScopeAlways(); V.applyImpulse(V.getWorldBoxCenter(), \"6 0 0\");");
   ShapeBase* ghost = connectAndGhost<ShapeBase>("V");
   ASSERT_TRUE(ghost && mGround);

   for (U32 i = 0; i < 10; i++)
   {
      play(1);
      // Each tick the dust's ray, cast from the ghost within the trigger height, meets the shape.
      ghost->disableCollision();
      EXPECT_EQ(clientTerrainHitBelow(ghost->getPosition(), 10.0f), mGround) << "tick " << i;
      ghost->enableCollision();
   }
   EXPECT_GT(ghost->getVelocity().x, 2.0f) << "fast enough for the hover vehicle's dust trail";
   EXPECT_EQ(gClientSceneGraph->getCurrentTerrain(), nullptr);
   // The ghost has its dust emitters, and none was told to emit over ground without terrain.
   U32 emitted = 0;
   EXPECT_GE(emitters(&emitted), 1u);
   EXPECT_EQ(emitted, 0u);
}

INSTANTIATE_TEST_SUITE_P(
   Dust, TerrainBitVehicleTest,
   ::testing::Values(VehicleCase{"flying", "FlyingVehicle",
                                 "mass = 1; drag = 0; bodyFriction = 0; dustEmitter = Dust; triggerDustHeight = 10;"},
                     VehicleCase{"hover", "HoverVehicle",
                                 "mass = 1; drag = 0; dragForce = 0; bodyFriction = 0; dustEmitter = Dust; "
                                 "triggerDustHeight = 10; dustTrailEmitter = Dust; triggerTrailHeight = 10;"}),
   [](const ::testing::TestParamInfo<VehicleCase>& info) { return std::string(info.param.name); });
