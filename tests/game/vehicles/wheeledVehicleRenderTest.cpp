// The client side of wheeled vehicles: the engine loop's gain and pitch, the wheel spin kept in
// one turn, the spring and steering thread positions, and a ghost whose steering, spring and
// brake-light threads are posed by its frames, with its tires given shape instances.
#include "../../audioConfig.h"
#include "wheeledVehicleWorld.h"
#include "audio/audio.h"
#include "dgl/materialPropertyMap.h"
#include "game/fx/particleEmitter.h"
#include "math/mMathFn.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"
#include "ts/tsThread.h"
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace
{
// Adds nothing to the world fixture but a suite name. The first tests feed plain numbers to the
// vehicle's static helpers; the ghost test then relies on the same helpers for its expected
// positions.
class WheeledVehicleRenderTest : public WheeledVehicleWorld
{
};
} // namespace

TEST_F(WheeledVehicleRenderTest, TheEngineLoopIsLoudAsTheWheelsNearTheirTopSpeed)
{
   // The rows fit a gain of 1 - 0.8 f and a pitch of 1.04 (1 - f) with a floor of 0.4. At f = 0.5
   // that is 0.6 and 0.52; at 0.75 the pitch would be 0.26 and is raised to 0.4.
   const struct
   {
      F32 averageDriveFactor, gain, pitch;
   } rows[] = {
      {0.0f, 1.0f, 1.04f}, // every wheel unpowered (or at its top speed)
      {1.0f, 0.2f, 0.4f},  // every wheel slow: idle volume, least pitch
      {0.5f, 0.6f, 0.52f},
      {0.75f, 0.4f, 0.4f}, // the pitch never drops below 0.4
   };
   for (const auto& row : rows)
   {
      const WheeledVehicle::EngineLevel level = WheeledVehicle::engineLevel(row.averageDriveFactor);
      EXPECT_FLOAT_EQ(row.gain, level.gain) << row.averageDriveFactor;
      EXPECT_FLOAT_EQ(row.pitch, level.pitch) << row.averageDriveFactor;
   }
}

TEST_F(WheeledVehicleRenderTest, TheSpinStaysWithinOneTurn)
{
   // The spin counts turns, so the step is avel * t / 2 pi. For the second row that is 0.3 +
   // 1.59155 = 1.89155, of which the fraction 0.89155 stays.
   const struct
   {
      F32 from, avel, t, to;
   } rows[] = {
      {0.3f, -10.0f, 1.0f, 0.70845f}, // backwards: 0.3 - 10 / 2 pi, wrapped
      {0.3f, 10.0f, 1.0f, 0.89155f},
      {0.0f, M_2PI_F, 1.0f, 0.0f},     // a whole turn lands on 0, never on 1
      {0.5f, 0.0f, 1.0f, 0.5f},
   };
   for (const auto& row : rows)
   {
      const F32 spin = WheeledVehicle::advanceSpin(row.from, row.avel, row.t);
      EXPECT_NEAR(row.to, spin, 1e-5f) << row.from << " at " << row.avel;
      // The tolerance above would accept a spin just below 0 for the whole turn, so the range is
      // checked on its own.
      EXPECT_GE(spin, 0.0f);
      EXPECT_LT(spin, 1.0f);
   }
}

TEST_F(WheeledVehicleRenderTest, TheThreadsFollowTheSpringsAndTheSteering)
{
   // The arguments are the spring's length, its extension and the hub's travel: 1 * 0.2 / 0.4 =
   // 0.5. With an extension of 0.5 the quotient is 1.25, which is held at 1.
   EXPECT_FLOAT_EQ(0.5f, WheeledVehicle::springThreadPos(1.0f, 0.2f, 0.4f));
   EXPECT_FLOAT_EQ(1.0f, WheeledVehicle::springThreadPos(1.0f, 0.5f, 0.4f)) << "a shorter hub travel clamps";
   // Straight ahead is the middle of the sequence. A steering of 0.5 with a range of 0.25 gives
   // 0.5 * 0.5 / 0.25 = 1, the full way to 0, and the negative angle goes the full way to 1. A
   // range of 0 must give the middle and not a division by zero.
   EXPECT_FLOAT_EQ(0.5f, WheeledVehicle::steeringThreadPos(0.0f, 0.785f));
   EXPECT_FLOAT_EQ(0.0f, WheeledVehicle::steeringThreadPos(0.5f, 0.25f)) << "the square of the steering";
   EXPECT_FLOAT_EQ(1.0f, WheeledVehicle::steeringThreadPos(-0.5f, 0.25f));
   EXPECT_FLOAT_EQ(0.5f, WheeledVehicle::steeringThreadPos(0.3f, 0.0f)) << "no steering range";
}

TEST_F(WheeledVehicleRenderTest, AGhostPosesItsThreadsAndCarriesItsTires)
{
   ground();
   // The tire needs a shape here, since the ghost's wheels are checked for shape instances.
   run("datablock WheeledVehicleTire(T) { shapeFile = \"" + at("tire.dts") +
       "\"; };"
       "datablock WheeledVehicleSpring(S) { length = 1; force = 1000; damping = 400; };");
   car();
   // Scoping both always makes their ghosts arrive whatever the client could see.
   run("C.setScopeAlways(); Ground.setScopeAlways();");
   connectLocally();
   tick(1);
   exchange(4);
   WheeledVehicle* ghost = ghostOf<WheeledVehicle>(vehicle());
   ASSERT_NE(ghost, nullptr);
   ASSERT_EQ(4, ghost->getWheelCount());
   for (S32 i = 0; i < 4; i++)
   {
      EXPECT_NE(ghost->getWheel(i).tire, nullptr) << i;
      EXPECT_NE(ghost->getWheel(i).shapeInstance, nullptr) << i;
      EXPECT_EQ(ghost->getWheel(i).steering, vehicle()->getWheel(i).steering) << i;
   }
   // The frame poses the threads, so it has to run before their positions are read.
   ghost->advanceTime(0.032f);
   ASSERT_NE(ghost->getSteeringThread(), nullptr);
   EXPECT_NEAR(0.5f, ghost->getSteeringThread()->getPos(), 1e-5f);
   ASSERT_NE(ghost->getWheel(0).springThread, nullptr);
   // The spring of travel 1 at extension e wants e of a hub travel of 0.4: at the end from 0.4 on.
   const F32 e = ghost->getWheel(0).extension;
   // The expected position comes from the ghost's own extension, so the check holds at whatever
   // height the car is after one tick.
   EXPECT_FLOAT_EQ(WheeledVehicle::springThreadPos(1.0f, e, 0.4f), ghost->getWheel(0).springThread->getPos());
   ASSERT_NE(ghost->getBrakeLightThread(), nullptr);
   EXPECT_EQ(0.0f, ghost->getBrakeLightThread()->getPos()) << "not braking: the light stays off";
}

// ---- Sounds and dust on a client --------------------------------------------------------------------------

namespace
{
/// The null output device plays sounds: the loops of a ghost get real sources to read back.
class WheeledVehicleSoundTest : public WheeledVehicleWorld
{
protected:
   void SetUp() override
   {
      WheeledVehicleWorld::SetUp();
      std::filesystem::copy_file(std::string(VELMAR_TEST_DATA) + "/sounds/tone440.wav", at("tone440.wav"),
                                 std::filesystem::copy_options::overwrite_existing);
      // The paths are set again after the copy, so that the tone is already there when they are
      // read.
      ResourceManager->setModPathsFromText(mScratch.c_str());
      // OpenAL Soft reads its configuration as it starts, so this must come before the driver is
      // opened.
      useAudioConfig("alsoft-null.conf");
      ASSERT_TRUE(Audio::initDriver());
      run("datablock AudioDescription(Loop) { volume = 1; isLooping = true; };"
          "datablock AudioProfile(Tone) { filename = \"" +
          at("tone440.wav") + "\"; description = Loop; };");
   }

   void TearDown() override
   {
      // The order matters: the ghosts and the car, which may hold playing loops, go before the
      // audio driver shuts down.
      closeLocalGame(mClient, mServer);
      run("if (isObject(C)) C.delete();");
      ShapeWorldTest::TearDown();
      Audio::shutdownDriver();
   }

   /// The client's ghost of the car C (ghosted with everything scoped), after a server tick.
   WheeledVehicle* ghostCar()
   {
      // The tests stand the car on either Ground or Terrain, so each is scoped only if it exists.
      run("C.setScopeAlways(); if (isObject(Ground)) Ground.setScopeAlways();"
          "if (isObject(Terrain)) Terrain.setScopeAlways();");
      connectLocally();
      tick(1);
      exchange(4);
      return ghostOf<WheeledVehicle>(vehicle());
   }

   /// A car with tire dust resting 1.2 units up; its ghost, made to roll at 3 units a second
   /// along y for a frame.
   WheeledVehicle* rollingDustyCar()
   {
      // The caller must have made the Dust datablock first, because the car's datablock names it.
      // The result is null if no ghost arrived.
      wheels("", "force = 1000;");
      car("tireEmitter = Dust;", "0 0 1.2");
      WheeledVehicle* ghost = ghostCar();
      if (ghost)
      {
         // The impulse goes to the ghost itself, so the server's car stays at rest.
         ghost->applyImpulse(ghost->getPosition(), Point3F(0.0f, 300.0f, 0.0f));
         ghost->advanceTime(0.032f);
      }
      return ghost;
   }

   static F32 source(U32 handle, S32 parameter)
   {
      // The start value of -1 is no valid gain or pitch, so a read that leaves it untouched fails
      // the comparison.
      F32 value = -1.0f;
      alxGetSourcef(handle, parameter, &value);
      return value;
   }
};

const S32 Pitch = 0x1003;
} // namespace

TEST_F(WheeledVehicleSoundTest, TheEngineLoopFollowsTheDriveOfTheWheels)
{
   ground();
   wheels("", "force = 1000;");
   car("engineSound = Tone;");
   // The car settles on its springs before it is ghosted, so its wheels are on the ground and
   // hardly turn.
   tick(200);
   WheeledVehicle* ghost = ghostCar();
   ASSERT_NE(ghost, nullptr);
   ASSERT_NE(0u, ghost->getEngineSound());

   // The ghost's own ticks find the drive factors: unpowered wheels take none of the engine.
   run("for ($i = 0; $i < 4; $i++) C.setWheelPowered($i, false);");
   tick(1);
   exchange(2);
   // The server's change reaches the ghost in the exchange, but the loop follows it only once a
   // client tick has worked out the drive factors.
   gClientProcessList.advanceClientTime(ProcessList::TickMs);
   EXPECT_FLOAT_EQ(1.0f, source(ghost->getEngineSound(), Audio::GainLinear));
   EXPECT_NEAR(1.04f, source(ghost->getEngineSound(), Pitch), 1e-5f);

   // Powered wheels at rest take all of it: the engine idles.
   run("for ($i = 0; $i < 4; $i++) C.setWheelPowered($i, true);");
   tick(1);
   exchange(2);
   gClientProcessList.advanceClientTime(ProcessList::TickMs);
   // The gain moves with a slight turn of the wheels and so gets a wider tolerance; the pitch sits
   // on its floor of 0.4, which such a turn does not shift.
   EXPECT_NEAR(0.2f, source(ghost->getEngineSound(), Audio::GainLinear), 1e-3f);
   EXPECT_NEAR(0.4f, source(ghost->getEngineSound(), Pitch), 1e-5f);
}

TEST_F(WheeledVehicleSoundTest, TheSquealStartsAtItsThresholdWithTheAverageSlip)
{
   ground();
   wheels("", "force = 1000;");
   car("squealSound = Tone;");
   tick(200);
   WheeledVehicle* ghost = ghostCar();
   ASSERT_NE(ghost, nullptr);
   // Writes the slip straight into the ghost's wheels and runs a frame, not a tick, so the given
   // values are the ones the squeal is worked out from.
   const auto slipAll = [ghost](F32 slip) {
      for (S32 i = 0; i < 4; i++)
         ghost->getWheel(i).slip = slip;
      ghost->advanceTime(0.032f);
   };
   slipAll(0.04f);
   EXPECT_EQ(0u, ghost->getSquealSound());
   slipAll(0.05f);
   // The threshold is inclusive: an average of exactly 0.05 starts the loop, and that average is
   // also its gain.
   ASSERT_NE(0u, ghost->getSquealSound());
   EXPECT_FLOAT_EQ(0.05f, source(ghost->getSquealSound(), Audio::GainLinear));
   slipAll(0.04f);
   EXPECT_EQ(0u, ghost->getSquealSound()) << "below the threshold the squeal stops";
}

TEST_F(WheeledVehicleSoundTest, WithoutHubsTheEngineRunsAsWithNoWheelTurningIt)
{
   ground();
   // The hull has no hubs, so an average taken over its wheels would be 0 / 0. The NaN checks
   // below guard that case, and the gain is that of a drive factor of 0.
   car("engineSound = Tone;", "0 0 1", "hull.dts");
   WheeledVehicle* ghost = ghostCar();
   ASSERT_NE(ghost, nullptr);
   ghost->advanceTime(0.032f);
   const F32 gain = source(ghost->getEngineSound(), Audio::GainLinear);
   const F32 pitch = source(ghost->getEngineSound(), Pitch);
   EXPECT_FALSE(std::isnan(gain));
   EXPECT_FALSE(std::isnan(pitch));
   EXPECT_FLOAT_EQ(1.0f, gain);
}

TEST_F(WheeledVehicleSoundTest, TireDustTakesTheColoursOfTheTerrainsFirstMaterial)
{
   // The reader, the file and the paths have to be in place before the terrain block names
   // flat.ter.
   ResourceManager->registerExtension(".ter", constructTerrainFile);
   std::filesystem::copy_file(std::string(VELMAR_TERRAIN_FIXTURES) + "/flat.ter", at("flat.ter"),
                              std::filesystem::copy_options::overwrite_existing);
   ResourceManager->setModPathsFromText(mScratch.c_str());
   // The mapping's eight numbers are two colours of four parts each, red and then green, and the
   // map must exist before the entry is added.
   run("new MaterialPropertyMap(MaterialPropertyMap);"
       "addMaterialMapping(\"grass\", \"color: 1 0 0 1 0 1 0 1\");"
       "datablock ParticleData(DustKind) { lifetimeMS = 1000; };"
       "datablock ParticleEmitterData(Dust) { particles = \"DustKind\"; };"
       "new TerrainBlock(Terrain) { terrainFile = \"" +
       at("flat.ter") + "\"; };");
   ASSERT_EQ(eval("isObject(Terrain)"), "1");
   const MaterialPropertyMap* map = dynamic_cast<MaterialPropertyMap*>(Sim::findObject("MaterialPropertyMap"));
   ASSERT_NE(map, nullptr);
   const MaterialPropertyMap::MapEntry* entry = map->getMapEntry("grass");
   ASSERT_NE(entry, nullptr);
   EXPECT_EQ(ColorF(1.0f, 0.0f, 0.0f, 1.0f), entry->color[0]);
   WheeledVehicle* ghost = rollingDustyCar();
   ASSERT_NE(ghost, nullptr);
   for (S32 i = 0; i < 4; i++)
   {
      // Contact is asserted first, so that missing dust is not mistaken for a wheel in the air.
      ASSERT_TRUE(ghost->getWheel(i).contact) << i;
      const ParticleEmitter* emitter = ghost->getWheel(i).emitter;
      ASSERT_NE(emitter, nullptr) << i;
      EXPECT_EQ(entry->color[0], emitter->getColors()[0]);
      EXPECT_EQ(entry->color[1], emitter->getColors()[1]);
      // The mapping has two colours; slot 7 reads transparent white, which is neither of them.
      EXPECT_EQ(ColorF(1.0f, 1.0f, 1.0f, 0.0f), emitter->getColors()[7]);
   }
}

TEST_F(WheeledVehicleSoundTest, NoTireDustRisesOverAShape)
{
   // A map with an entry is present here too, so uncoloured dust cannot be put down to a missing
   // map.
   run("new MaterialPropertyMap(MaterialPropertyMap);"
       "addMaterialMapping(\"tan\", \"color: 1 0 0 1 0 1 0 1\");"
       "datablock ParticleData(DustKind) { lifetimeMS = 1000; };"
       "datablock ParticleEmitterData(Dust) { particles = \"DustKind\"; };");
   ground();
   WheeledVehicle* ghost = rollingDustyCar();
   ASSERT_NE(ghost, nullptr);
   for (S32 i = 0; i < 4; i++)
   {
      ASSERT_TRUE(ghost->getWheel(i).contact) << i;
      ASSERT_NE(ghost->getWheel(i).emitter.getObject(), nullptr) << i;
      // The wheels touch and have emitters, yet these hold no last position and keep white as
      // their first colour instead of the mapped red.
      EXPECT_FALSE(ghost->getWheel(i).emitter->hasLastPosition()) << i;
      EXPECT_EQ(ColorF(1.0f, 1.0f, 1.0f, 1.0f), ghost->getWheel(i).emitter->getColors()[0]) << i;
   }
}
