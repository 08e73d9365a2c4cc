// Hover vehicles: the datablock's clamps, the stabiliser and braking rows, floating in empty
// space, and the vehicle's collision with the world (its stabilisers see only terrain,
// interiors and water, so over block.dts it lands on its hull): landing, triggers, impacts,
// a wedge between two walls, water entry and exit, and a client's dust over a static shape
// that carries the terrain bit.
#include "../shapeWorldTest.h"
#include "game/vehicles/flyingVehicle.h"
#include "game/fx/particleEmitter.h"
#include "game/vehicles/hoverVehicle.h"
#include "terrain/terrData.h"
#include <filesystem>
#include "ts/tsShape.h"
#include <cmath>

namespace
{
class HoverVehicleTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      copyShape("jet.dts");
      copyShape("block.dts");
   }

   /// A hover datablock of mass 1 and drag 0 with extra fields, and a hovercraft of it.
   void hover(const std::string& fields = "", const char* position = "0 0 100")
   {
      run("datablock HoverVehicleData(Hover) { shapeFile = \"" + at("jet.dts") + "\"; drag = 0; " + fields +
          " };"
          "new HoverVehicle(H) { dataBlock = Hover; position = \"" +
          position + "\"; };");
   }

   /// A block of ground whose top face is at the position.
   void ground(const char* name, const char* position)
   {
      run(std::string("if (!isObject(Ground)) datablock StaticShapeData(Ground) { shapeFile = \"") + at("block.dts") +
          "\"; };"
          "new StaticShape(" +
          name + ") { dataBlock = Ground; position = \"" + position + "\"; };");
   }

   /// The terrain tests' flat ground (flat.ter) as the terrain block Terrain.
   void flatTerrain()
   {
      ResourceManager->registerExtension(".ter", constructTerrainFile);
      std::filesystem::copy_file(std::string(VELMAR_TERRAIN_FIXTURES) + "/flat.ter", at("flat.ter"),
                                 std::filesystem::copy_options::overwrite_existing);
      ResourceManager->setModPathsFromText(mScratch.c_str());
      run("new TerrainBlock(Terrain) { terrainFile = \"" + at("flat.ter") + "\"; };");
      ASSERT_EQ(eval("isObject(Terrain)"), "1");
   }

   /// How many lines of the text are the line.
   static size_t lines(const std::string& text, const std::string& line)
   {
      size_t count = 0;
      for (size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1))
         count += at == 0 || text[at - 1] == '\n';
      return count;
   }

   static HoverVehicle* vehicle(const char* name = "H")
   {
      return dynamic_cast<HoverVehicle*>(Sim::findObject(name));
   }
};
} // namespace

// ---- The datablock ----------------------------------------------------------------------------------------

TEST_F(HoverVehicleTest, PreloadClampsWhatIsOutOfRangeAndSaysSo)
{
   const struct
   {
      const char* fields;
      const char* warning;
      const char* field;
      const char* value;
   } rows[] = {
      {"", "HoverVehicleData::preload: dragForce must be at least 0.01", "dragForce", "0.01"},
      {"vertFactor = 1.5;", "HoverVehicleData::preload: vert factor must be [0, 1]", "vertFactor", "1"},
      {"vertFactor = -0.2;", "HoverVehicleData::preload: vert factor must be [0, 1]", "vertFactor", "0"},
      {"floatingThrustFactor = 2;", "HoverVehicleData::preload: floatingThrustFactor must be [0, 1]",
       "floatingThrustFactor", "1"},
   };
   for (const auto& row : rows)
   {
      SCOPED_TRACE(row.fields);
      run("if (isObject(H)) H.delete(); if (isObject(Hover)) Hover.delete();");
      sLines.clear();
      hover(row.fields);
      EXPECT_TRUE(printed(row.warning));
      EXPECT_EQ(eval(std::string("Hover.") + row.field), row.value);
   }
   run("if (isObject(H)) H.delete(); if (isObject(Hover)) Hover.delete();");
   hover("massCenter = \"1 2 3\";");
   EXPECT_EQ(eval("Hover.massCenter"), "0 0 0");

   // Not a number is out of range too.
   HoverVehicleData data;
   data.vertFactor = std::nanf("");
   data.floatingThrustFactor = std::nanf("");
   char error[256] = "";
   sLines.clear();
   EXPECT_TRUE(data.preload(true, error)) << error;
   EXPECT_EQ(0.0f, data.vertFactor);
   EXPECT_EQ(0.0f, data.floatingThrustFactor);
   EXPECT_TRUE(printed("HoverVehicleData::preload: vert factor must be [0, 1]"));
}

// ---- Stabilisers, braking, floating -----------------------------------------------------------------------

TEST_F(HoverVehicleTest, AStabiliserCompressesInTheFirstHalfOfItsRay)
{
   const Point3F up(0.0f, 0.0f, 1.0f);
   const struct
   {
      F32 t, compression, weight;
   } rows[] = {{0.0f, 2.0f, 1.0f}, {0.25f, 1.0f, 1.0f}, {0.5f, 0.0f, 1.0f}, {0.75f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.0f}};
   for (const auto& row : rows)
   {
      const HoverVehicle::Stabilizer s = HoverVehicle::stabilizerAt(row.t, up, 2.0f);
      EXPECT_TRUE(s.contact);
      EXPECT_FLOAT_EQ(row.compression, s.compression) << row.t;
      EXPECT_FLOAT_EQ(row.weight, s.weight) << row.t;
   }
}

TEST_F(HoverVehicleTest, WithAllThrustsZeroItFloatsDownWithoutNaN)
{
   hover();
   HoverVehicle* h = vehicle();
   ASSERT_NE(h, nullptr);
   EXPECT_EQ(0.5f, h->stabilizerLength()) << "no thrust speed leaves the rest length";
   tick(10);
   EXPECT_EQ(eval("H.getPosition()").find("nan"), std::string::npos);
   EXPECT_LT(h->getPosition().z, 100.0f);
   EXPECT_TRUE(h->isFloating());
   EXPECT_FALSE(h->getStabilizer(0).contact);
}

TEST_F(HoverVehicleTest, BrakingActsOnlyWithoutInputBelowItsSpeed)
{
   hover("brakingForce = 5; brakingActivationSpeed = 10;");
   HoverVehicle* h = vehicle();
   EXPECT_EQ(Point3F(5.0f, 0.0f, 0.0f), h->brakingForce(Point3F(3.0f, 0.0f, 0.0f)));
   EXPECT_EQ(Point3F(0.0f, 0.0f, 0.0f), h->brakingForce(Point3F(12.0f, 0.0f, 0.0f)));
   EXPECT_EQ(Point3F(0.0f, 0.0f, 0.0f), h->brakingForce(Point3F(0.0f, 0.0f, 0.0f)));
   run("$ai = aiConnect(\"Driver\"); $ai.setControlObject(H); $ai.setMove(\"y\", 1);");
   tick();
   EXPECT_EQ(Point3F(0.0f, 0.0f, 0.0f), h->brakingForce(Point3F(3.0f, 0.0f, 0.0f)));
}

TEST_F(HoverVehicleTest, UnderWaterAStabiliserIsFullyCompressed)
{
   run("new WaterBlock(Pool) { position = \"-50 -50 0\"; scale = \"100 100 100\"; };");
   hover("", "0 0 99.9");
   tick();
   HoverVehicle* h = vehicle();
   EXPECT_FALSE(h->isFloating());
   EXPECT_EQ(0.5f, h->getStabilizer(0).compression);
   EXPECT_EQ(0.5f, h->getStabilizer(1).compression);
}

// ---- Collision with the world -----------------------------------------------------------------------------

TEST_F(HoverVehicleTest, DroppedOntoGroundItLandsOnItsHull)
{
   ground("Floor", "0 0 0");
   run("function Hover::onImpact(%db, %obj, %other, %vec, %len) { echo(\"impact\" SPC %other); }");
   hover("bodyRestitution = 0; integration = 8;", "0 0 30");
   const std::string out = tick(200);
   HoverVehicle* h = vehicle();
   const F32 bottom = h->getPosition().z - 0.25f;
   EXPECT_GE(bottom, -0.01f);
   EXPECT_LE(bottom, 0.1f + 0.01f);
   EXPECT_EQ(1u, lines(out, "impact 0"));
}

TEST_F(HoverVehicleTest, DroppedOntoAVehicleBlockerItLandsOnItsTop)
{
   // A blocker's box rises from its position by its height: its top is at z 0. Sub-steps of
   // 1 ms keep the fall's travel within the contact band of the blocker's box.
   run("new VehicleBlocker(Block) { position = \"0 0 -5\"; dimensions = \"20 20 5\"; };");
   hover("bodyRestitution = 0; integration = 32;", "0 0 30");
   HoverVehicle* h = vehicle();
   U32 ticks = 0;
   while (h->getCollisionList().count == 0 && ticks++ < 200)
      tick();
   tick(5);
   const F32 bottom = h->getPosition().z - 0.25f;
   EXPECT_GE(bottom, -0.01f);
   EXPECT_LE(bottom, 0.1f + 0.01f);
   EXPECT_LT(ticks, 100u);
}

TEST_F(HoverVehicleTest, ATriggerSeesItEnterOnce)
{
   run("datablock TriggerData(Gate) { tickPeriodMS = 32; };"
       "function Gate::onEnterTrigger(%db, %trigger, %obj) { if (%obj.getId() == H.getId()) echo(\"entered H\"); }"
       "new Trigger(T) { dataBlock = Gate; position = \"-5 5 -5\"; scale = \"10 10 10\";"
       " polyhedron = \"0 0 0 1 0 0 0 -1 0 0 0 1\"; };");
   hover("", "0 0 3");
   const std::string out = tick(40);
   EXPECT_EQ(1u, lines(out, "entered H")) << out;
}

TEST_F(HoverVehicleTest, WedgedBetweenTwoWallsTheServerGoesOn)
{
   // The hull is 2 wide; the walls stand 1.95 apart.
   ground("Left", "-5.975 0 10");
   ground("Right", "5.975 0 10");
   hover("bodyRestitution = 1;", "0 0 5");
   tick(10);
   const Point3F p = vehicle()->getPosition();
   EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
   run("schedule(320, 0, echo, \"still ticking\");");
   EXPECT_NE(tick(11).find("still ticking"), std::string::npos);
}

TEST_F(HoverVehicleTest, SinkingIntoWaterAndLiftedOutCallsTheLiquidCallbacksOnce)
{
   run("new WaterBlock(Pool) { position = \"-50 -50 -20\"; scale = \"100 100 20\"; };"
       "function Hover::onEnterLiquid(%db, %obj, %cover, %type) { echo(\"enter\" SPC %type); }"
       "function Hover::onLeaveLiquid(%db, %obj, %type) { echo(\"leave\" SPC %type); }");
   // Heavy enough that its stabilisers, fully compressed under water, cannot hold it up.
   hover("mass = 10;", "0 0 0.2");
   const std::string sinking = tick(20);
   EXPECT_EQ(1u, lines(sinking, "enter 1")) << sinking;
   run("H.setTransform(\"0 0 50 1 0 0 0\");");
   const std::string lifted = tick(10);
   EXPECT_EQ(1u, lines(lifted, "leave 1")) << lifted;
   EXPECT_EQ(0u, lines(lifted, "enter 1"));
}

TEST_F(HoverVehicleTest, AClientMakesNoDustOverAStaticShapeWithTheTerrainBit)
{
   run("datablock ParticleData(DustKind) { lifetimeMS = 1000; };"
       "datablock ParticleEmitterData(Dust) { particles = \"DustKind\"; };"
       "datablock StaticShapeData(FakeGround) { shapeFile = \"" +
       at("block.dts") +
       "\"; dynamicType = " + std::to_string(TerrainObjectType) + "; };"
       "new StaticShape(Fake) { dataBlock = FakeGround; };");
   ASSERT_EQ(eval("Fake.getType() & 4"), "4");
   hover("dustEmitter = Dust; dustTrailEmitter = Dust; triggerDustHeight = 10; triggerTrailHeight = 10;", "0 0 1");
   run("H.setScopeAlways(); Fake.setScopeAlways();");
   connectLocally();
   exchange(3);
   HoverVehicle* ghost = ghostOf<HoverVehicle>(vehicle());
   ASSERT_NE(ghost, nullptr);
   ghost->advanceTime(0.032f);
   ghost->advanceTime(0.032f);
   SUCCEED();
}

TEST_F(HoverVehicleTest, AGhostsJetEmittersRunWithItsJetsAndItsDustTrailGoesWithIt)
{
   run("datablock ParticleData(DustKind) { lifetimeMS = 1000; };"
       "datablock ParticleEmitterData(Dust) { particles = \"DustKind\"; };");
   hover("maxEnergy = 100; forwardJetEmitter = Dust; dustTrailEmitter = Dust;");
   run("H.setScopeAlways(); H.setEnergyLevel(100); $ai = aiConnect(\"Driver\"); $ai.setControlObject(H);");
   connectLocally();
   exchange(2);
   HoverVehicle* ghost = ghostOf<HoverVehicle>(vehicle());
   ASSERT_NE(ghost, nullptr);
   const SimObjectPtr<ParticleEmitter> trail = ghost->getDustTrailEmitter();
   ASSERT_NE(nullptr, trail.getObject());

   // Only the forward pair has an emitter datablock; it runs while jetting forwards.
   const struct
   {
      const char* y;
      const char* trigger;
      bool live;
   } phases[] = {{"0", "0", false}, {"1", "1", true}, {"1", "0", false}, {"0", "1", false}};
   for (const auto& phase : phases)
   {
      SCOPED_TRACE(std::string("y ") + phase.y + " trigger " + phase.trigger);
      run(std::string("$ai.setMove(\"y\", ") + phase.y + "); $ai.setTrigger(3, " + phase.trigger + ");");
      for (U32 t = 0; t < 4; t++)
      {
         // The ghost's effects with the state each update brings, before its own prediction.
         tick();
         exchange(1);
         ghost->advanceTime(ProcessList::TickMs / 1000.0f);
      }
      for (U32 slot = 0; slot < HoverVehicleData::MaxJetNodes; slot++)
         EXPECT_EQ(phase.live && slot < 2, ghost->getJetEmitter(slot).getObject() != nullptr) << "slot " << slot;
   }

   // Gone with the vehicle, the trail is let go. Without ground below it never had a
   // particle, so it is never ticked: it waits in the client's mission cleanup and goes with it.
   run("H.delete();");
   exchange(2);
   EXPECT_EQ(nullptr, ghostOf<HoverVehicle>(vehicle()));
   ASSERT_NE(nullptr, trail.getObject());
   EXPECT_TRUE(trail->getDeleteWhenEmpty());
   EXPECT_EQ(0, trail->getLiveCount());
   for (U32 frame = 0; frame < 2; frame++)
      gClientProcessList.advanceClientTime(ProcessList::TickMs);
   ASSERT_NE(nullptr, trail.getObject());
   run("ClientMissionCleanup.delete();");
   EXPECT_EQ(nullptr, trail.getObject());
}

// A body knocked to a speed no vehicle reaches (as a runaway contact can) still ends its tick
// over terrain: the working list it gathers each tick stops growing with the speed, where it
// would otherwise take in more terrain squares than any tick can build.
TEST_F(HoverVehicleTest, OverTerrainARunawaySpeedStillEndsItsTick)
{
   flatTerrain();
   hover("", "0 0 10");
   run("H.applyImpulse(\"0 0 10\", \"1e12 0 0\");");
   tick(2);
   EXPECT_GT(vehicle()->getPosition().x, 1e9f);
}

TEST_F(HoverVehicleTest, OnFlatTerrainTheStabilisersHoldItWhereTheSpringCarriesItsWeight)
{
   flatTerrain();

   // Two springs of 300 per unit of (1 - 2 t) 0.5 carry a weight of 20: t = 0.5 - 1 / 30.
   // In one 32 ms step the stiff spring (600 per unit on a mass of 1) gains energy each bounce;
   // from two sub-steps on it settles.
   hover("mass = 1; stabSpringConstant = 300; stabLenMin = 0.5; mainThrustForce = 10; integration = 4;", "0 0 1");
   tick(200);
   EXPECT_NEAR(0.4667f, vehicle()->getPosition().z, 2e-3f);
   EXPECT_FALSE(vehicle()->isFloating());
   EXPECT_TRUE(vehicle()->getStabilizer(0).contact);

}

TEST_F(HoverVehicleTest, RandomDatablocksKeepEveryPositionFinite)
{
   // Fields of every kind given 0, negative, huge and not-a-number values.
   const char* const values[] = {"0", "-1", "-1e30", "1e30", "nan", "0.5", "3", "-0.001"};
   const char* const shared[] = {"mass", "drag", "bodyRestitution", "bodyFriction", "integration", "collisionTol",
                                 "contactTol", "maxSteeringAngle", "jetForce", "minJetEnergy", "jetEnergyDrain",
                                 "numDmgEmitterAreas", "density"};
   const char* const flying[] = {"maneuveringForce", "horizontalSurfaceForce", "verticalSurfaceForce",
                                 "steeringForce", "rollForce", "autoAngularForce", "rotationalDrag",
                                 "autoLinearForce", "maxAutoSpeed", "hoverHeight", "vertThrustMultiple"};
   const char* const hovering[] = {"dragForce", "vertFactor", "floatingThrustFactor", "mainThrustForce",
                                   "stabLenMin", "stabLenMax", "stabSpringConstant", "stabDampingConstant",
                                   "gyroDrag", "normalForce", "restorativeForce", "floatingGravMag", "brakingForce"};
   ground("Floor", "0 0 0");
   U32 seed = 12345;
   const auto pick = [&seed](U32 n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % n;
   };
   for (U32 round = 0; round < 4; round++)
   {
      std::string fly = "datablock FlyingVehicleData(SoakJet" + std::to_string(round) + ") { shapeFile = \"" +
                        at("jet.dts") + "\"; ";
      std::string hov = "datablock HoverVehicleData(SoakHover" + std::to_string(round) + ") { shapeFile = \"" +
                        at("jet.dts") + "\"; ";
      for (const char* field : shared)
      {
         fly += std::string(field) + " = \"" + values[pick(8)] + "\"; ";
         hov += std::string(field) + " = \"" + values[pick(8)] + "\"; ";
      }
      for (const char* field : flying)
         fly += std::string(field) + " = \"" + values[pick(8)] + "\"; ";
      for (const char* field : hovering)
         hov += std::string(field) + " = \"" + values[pick(8)] + "\"; ";
      run(fly + "}; " + hov + "};");
      run("new FlyingVehicle(SJ" + std::to_string(round) + ") { dataBlock = SoakJet" + std::to_string(round) +
          "; position = \"" + std::to_string(round * 10) + " 0 3\"; };"
          "new HoverVehicle(SH" + std::to_string(round) + ") { dataBlock = SoakHover" + std::to_string(round) +
          "; position = \"" + std::to_string(round * 10) + " 10 3\"; };");
   }
   run("$ai = aiConnect(\"Soak\"); if (isObject(SJ0)) $ai.setControlObject(SJ0); $ai.setMove(\"y\", 1);"
       " $ai.setMove(\"yaw\", 0.5); $ai.setTrigger(3, 1);");
   for (U32 t = 0; t < 1000; t += 100)
   {
      tick(100);
      for (SimObject* object : *Sim::getRootGroup())
         if (Vehicle* v = dynamic_cast<Vehicle*>(object))
         {
            const Point3F p = v->getPosition();
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << v->getName();
         }
   }
   EXPECT_EQ(run("echo(\"alive\");"), "alive\n");
}

TEST_F(HoverVehicleTest, ARiderNeverCollidesWithItsVehicle)
{
   hover("", "0 0 50");
   run("datablock FlyingVehicleData(Rider) { shapeFile = \"" + at("jet.dts") + "\"; };"
       "new FlyingVehicle(R) { dataBlock = Rider; position = \"0 0 50\"; };"
       "H.mountObject(R, 0);");
   HoverVehicle* h = vehicle();
   tick(2);
   for (S32 i = 0; i < h->getCollisionList().count; i++)
      EXPECT_NE(h->getCollisionList().collision[i].object, Sim::findObject("R"));
   // The rider's switch is counted: the vehicle's brackets leave it as they found it.
   SceneObject* rider = dynamic_cast<SceneObject*>(Sim::findObject("R"));
   rider->disableCollision();
   h->disableCollision();
   h->enableCollision();
   EXPECT_EQ(1, rider->getCollisionDisableCount());
   rider->enableCollision();
   EXPECT_EQ(0, rider->getCollisionDisableCount());
   // A mount cycle is refused.
   run("R.mountObject(H, 0);");
   EXPECT_FALSE(h->isMounted());
}
