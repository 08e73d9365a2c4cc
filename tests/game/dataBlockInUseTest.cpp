// Datablocks deleted from script while objects still use them: the deletion is refused with a
// console error that names the datablock and its first user, the datablock stays, the world
// goes on ticking over it (the sanitizer build catches a use of freed memory), and once the
// user is gone the datablock deletes. One case per place a datablock is used from: an object's
// datablock, a datablock-pointer field of an object or of another datablock, a mounted image,
// a wheel's tire and spring, a sound slot.
#include "shapeWorldTest.h"
#include "ts/tsShape.h"
#include <ostream>

namespace
{
// One row of the table below. The members are plain pointers to string literals, which live as
// long as the program, so a row can be copied freely. The names Db and U are fixed, because the
// test body looks the pair up by them; helper objects such as Stand, Car or Mote can have other
// names.
struct InUseCase
{
   // Becomes the last part of the test's name through the generator at the end of the table's
   // instantiation, so it must be unique among the rows and hold no spaces or punctuation.
   const char* name;
   /// Makes the datablock Db and its user U (an object, or a datablock).
   const char* setup;
   // The class of U as the console error prints it, not the class of Db: the ExplosionData row
   // expects "ProjectileData", since there the user is itself a datablock.
   const char* userClass;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InUseCase. Without it a failing case would be printed as the raw bytes of three pointers.
void PrintTo(const InUseCase& c, std::ostream* out)
{
   *out << c.name;
}

// Adjacent literals are joined by the compiler, so the commas alone divide a row into name, script
// and user class; a comma lost before the class would glue it to the script and leave userClass
// null. Db is made before U because U refers to it by name. Where Db is not U's own datablock, as
// with a mounted image, a tire or a sound slot, U gets a helper datablock such as Stand or Car, so
// the use under test is the one that holds Db.
const InUseCase InUseCases[] = {
   {"PlayerData", "datablock PlayerData(Db) { shapeFile = \"@player.dts\"; };"
                  "new Player(U) { dataBlock = Db; position = \"0 0 10\"; };",
    "Player"},
   {"WheeledVehicleData", "datablock WheeledVehicleData(Db) { shapeFile = \"@car.dts\"; };"
                          "new WheeledVehicle(U) { dataBlock = Db; position = \"0 0 10\"; };",
    "WheeledVehicle"},
   {"FlyingVehicleData", "datablock FlyingVehicleData(Db) { shapeFile = \"@jet.dts\"; };"
                         "new FlyingVehicle(U) { dataBlock = Db; position = \"0 0 10\"; };",
    "FlyingVehicle"},
   {"HoverVehicleData", "datablock HoverVehicleData(Db) { shapeFile = \"@jet.dts\"; };"
                        "new HoverVehicle(U) { dataBlock = Db; position = \"0 0 10\"; };",
    "HoverVehicle"},
   {"RigidShapeData", "datablock RigidShapeData(Db) { shapeFile = \"@crate.dts\"; };"
                      "new RigidShape(U) { dataBlock = Db; position = \"0 0 10\"; };",
    "RigidShape"},
   {"ItemData", "datablock ItemData(Db) { shapeFile = \"@crate.dts\"; };"
                "new Item(U) { dataBlock = Db; position = \"0 0 10\"; };",
    "Item"},
   {"StaticShapeData", "datablock StaticShapeData(Db) { shapeFile = \"@crate.dts\"; };"
                       "new StaticShape(U) { dataBlock = Db; };",
    "StaticShape"},
   {"ProjectileData", "datablock ProjectileData(Db) { lifetime = 20000; };"
                      "new Projectile(U) { dataBlock = Db; initialPosition = \"0 0 10\"; initialVelocity = \"1 0 0\"; };",
    "Projectile"},
   {"TriggerData", "datablock TriggerData(Db) { tickPeriodMS = 32; };"
                   "new Trigger(U) { dataBlock = Db; polyhedron = \"0 0 0 1 0 0 0 -1 0 0 0 1\"; };",
    "Trigger"},
   {"CameraData", "datablock CameraData(Db) { category = \"Tests\"; }; new Camera(U) { dataBlock = Db; };", "Camera"},
   {"PathCameraData", "datablock PathCameraData(Db) { category = \"Tests\"; }; new PathCamera(U) { dataBlock = Db; };", "PathCamera"},
   {"MissionMarkerData", "datablock MissionMarkerData(Db) { shapeFile = \"@crate.dts\"; };"
                         "new WayPoint(U) { dataBlock = Db; };",
    "WayPoint"},
   {"ShapeBaseImageData", "datablock ShapeBaseImageData(Db) { shapeFile = \"@gun.dts\"; };"
                          "datablock StaticShapeData(Stand) { shapeFile = \"@crate.dts\"; };"
                          "new StaticShape(U) { dataBlock = Stand; }; U.mountImage(Db, 0);",
    "StaticShape"},
   {"WheeledVehicleTireCopied", "datablock WheeledVehicleTire(BaseTire) { radius = 0.5; };"
                                "datablock WheeledVehicleTire(Db : BaseTire) { category = \"Tests\"; };"
                                "datablock WheeledVehicleData(Car) { shapeFile = \"@car.dts\"; };"
                                "new WheeledVehicle(U) { dataBlock = Car; position = \"0 0 10\"; };"
                                "U.setWheelTire(0, Db);",
    "WheeledVehicle"},
   {"WheeledVehicleSpring", "datablock WheeledVehicleSpring(Db) { length = 0.5; force = 1000; };"
                            "datablock WheeledVehicleData(Car) { shapeFile = \"@car.dts\"; };"
                            "new WheeledVehicle(U) { dataBlock = Car; position = \"0 0 10\"; };"
                            "U.setWheelSpring(1, Db);",
    "WheeledVehicle"},
   {"AudioProfileInASoundSlot", "datablock AudioProfile(Db) { preload = false; };"
                                "datablock StaticShapeData(Stand) { shapeFile = \"@crate.dts\"; };"
                                "new StaticShape(U) { dataBlock = Stand; }; U.playAudio(2, Db);",
    "StaticShape"},
   {"AudioProfileOfADatablock", "datablock AudioProfile(Db) { preload = false; };"
                                "datablock RigidShapeData(U) { shapeFile = \"@crate.dts\"; softImpactSound = Db; };",
    "RigidShapeData"},
   {"AudioDescription", "datablock AudioDescription(Db) { volume = 0.5; };"
                        "datablock AudioProfile(U) { description = Db; preload = false; };",
    "AudioProfile"},
   {"ExplosionData", "datablock ExplosionData(Db) { category = \"Tests\"; };"
                     "datablock ProjectileData(U) { explosion = Db; };",
    "ProjectileData"},
   {"SplashData", "datablock SplashData(Db) { category = \"Tests\"; }; datablock ProjectileData(U) { splash = Db; };", "ProjectileData"},
   {"DecalData", "datablock DecalData(Db) { category = \"Tests\"; textureName = \"scorch\"; }; datablock ProjectileData(U) { decals[1] = Db; };", "ProjectileData"},
   {"DebrisData", "datablock DebrisData(Db) { category = \"Tests\"; }; datablock ShapeBaseImageData(U) { shapeFile = \"@gun.dts\"; casing = Db; };",
    "ShapeBaseImageData"},
   {"ParticleEmitterData", "datablock ParticleData(Mote) { lifetimeMS = 100; };"
                           "datablock ParticleEmitterData(Db) { particles = \"Mote\"; };"
                           "datablock ShapeBaseImageData(U) { shapeFile = \"@gun.dts\"; stateEmitter[3] = Db; };",
    "ShapeBaseImageData"},
   {"ParticleDataOfAnEmitter", "datablock ParticleData(Db) { lifetimeMS = 100; };"
                               "datablock ParticleEmitterData(U) { particles = \"Db\"; };",
    "ParticleEmitterData"},
   {"ParticleEmitterNodeData", "datablock ParticleData(Mote) { lifetimeMS = 100; };"
                               "datablock ParticleEmitterData(Smoke) { particles = \"Mote\"; };"
                               "datablock ParticleEmitterNodeData(Db) { timeMultiple = 1; };"
                               "new ParticleEmitterNode(U) { dataBlock = Db; emitter = Smoke; };",
    "ParticleEmitterNode"},
   {"ParticleEmitterDataOfANode", "datablock ParticleData(Mote) { lifetimeMS = 100; };"
                                  "datablock ParticleEmitterData(Db) { particles = \"Mote\"; };"
                                  "datablock ParticleEmitterNodeData(Node) { timeMultiple = 1; };"
                                  "new ParticleEmitterNode(U) { dataBlock = Node; emitter = Db; };",
    "ParticleEmitterNode"},
   {"fxLightData", "datablock fxLightData(Db) { category = \"Tests\"; }; new fxLight(U) { dataBlock = Db; };", "fxLight"},
   {"PrecipitationData", "datablock PrecipitationData(Db) { category = \"Tests\"; };"
                         "new Precipitation(U) { dataBlock = Db; };",
    "Precipitation"},
   {"LightningData", "datablock LightningData(Db) { category = \"Tests\"; }; new Lightning(U) { dataBlock = Db; };",
    "Lightning"},
   {"WeatherLightningData", "datablock WeatherLightningData(Db) { category = \"Tests\"; };"
                            "new WeatherLightning(U) { dataBlock = Db; };",
    "WeatherLightning"},
   {"AudioProfileOfWeather", "datablock AudioProfile(Db) { preload = false; };"
                             "datablock WeatherLightningData(U) { thunderSounds[2] = Db; };",
    "WeatherLightningData"},
   {"AudioDescriptionOfAProfile", "datablock AudioDescription(Db) { volume = 0.5; };"
                                  "datablock AudioProfile(U) { description = Db; preload = false; };",
    "AudioProfile"},
   {"AudioProfileOfAnEmitter", "datablock AudioProfile(Db) { preload = false; };"
                               "new AudioEmitter(U) { profile = Db; };",
    "AudioEmitter"},
   {"qfLightObjectData", "datablock qfLightObjectData(Db) { Radius = 4; }; new qfLightObject(U) { dataBlock = Db; };",
    "qfLightObject"},
   {"qfUniversalStaticLightData", "datablock qfUniversalStaticLightData(Db) { StaticLight = true; };"
                                  "new qfUniversalStaticLight(U) { dataBlock = Db; };",
    "qfUniversalStaticLight"},
   {"qfLightObjectDataOfAVolumeLight", "datablock qfLightObjectData(Db) { Radius = 1; };"
                                       "new volumeLight(U) { dataBlock = Db; };",
    "volumeLight"},
   {"qfMissionLightingFilterData", "datablock qfMissionLightingFilterData(Db) { LightingIntensity = 0.5; };"
                                   "new qfMissionLightingFilter(U) { dataBlock = Db; };",
    "qfMissionLightingFilter"},
   {"DecalDataOfAProjector", "datablock DecalData(Db) { sizeX = 0.5; sizeY = 0.5; textureName = \"splat\"; };"
                             "new qfDecalProjector(U) { dataBlock = Db; };",
    "qfDecalProjector"},
   {"FireballAtmosphereData", "datablock DebrisData(Ball) { lifetime = 1; };"
                              "datablock FireballAtmosphereData(Db) { fireball = Ball; };"
                              "new FireballAtmosphere(U) { dataBlock = Db; };",
    "FireballAtmosphere"},
   {"DebrisDataOfAnAtmosphere", "datablock DebrisData(Db) { lifetime = 1; };"
                                "datablock FireballAtmosphereData(U) { fireball = Db; };",
    "FireballAtmosphereData"},
};

// Holds no test parameter, so the plain test at the end can share the shapes and the script helper
// with the table-driven one without being run once per row.
class DataBlockWorldTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      // The override replaces the base version, so the base has to be called by hand, and it comes
      // first because the steps below build on the world it prepares.
      ShapeWorldTest::SetUp();
      // Ties the .dts extension to the shape reader, which the shapeFile fields in the scripts
      // depend on.
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      // These are the files the table names after "@", and crate.dts also serves the
      // deleteDataBlocks test. A row that uses another shape needs it added here.
      for (const char* shape : {"player.dts", "car.dts", "jet.dts", "crate.dts", "gun.dts"})
         copyShape(shape);
   }

   /// The script of a case with "@" standing for the scratch folder.
   std::string script(const char* text) const
   {
      std::string out;
      // Each "@" is replaced, with no way to escape one, so a row can't use the script language's
      // own "@" operator. The file name follows directly: "@car.dts" becomes at("") and then
      // "car.dts", which relies on at("") ending in a separator. The single character is wrapped
      // in a string because both branches of the conditional need a common type.
      for (const char* c = text; *c; c++)
         out += *c == '@' ? at("") : std::string(1, *c);
      return out;
   }
};

// Adds GetParam() to the fixture. The interface is mixed in, rather than deriving from
// TestWithParam, because the fixture already has testing::Test as a base and must not get a second
// one.
class DataBlockInUseTest : public DataBlockWorldTest, public testing::WithParamInterface<InUseCase>
{
};
} // namespace

// Runs once per row. The same delete call is made twice, and the one thing that changes between is
// that U is gone, so the refusal and the later success can both be put down to U.
TEST_P(DataBlockInUseTest, DeletionIsRefusedWhileUsedAndDoneOnceTheUserIsGone)
{
   const InUseCase& c = GetParam();
   const std::string made = run(script(c.setup));
   // Stops the test here if the setup failed. Otherwise the final check that Db is gone would pass
   // for a datablock that never existed.
   ASSERT_EQ(eval("isObject(Db) && isObject(U)"), "1") << made;
   // Both ids are taken while the objects exist, since the expected error text contains them.
   const std::string dataBlock = id("Db");
   const std::string user = id("U");

   run("Db.delete();");
   EXPECT_EQ(eval("isObject(Db)"), "1");
   // The PlayerData row expects "SimDataBlock::delete - PlayerData Db(id) is still used by Player
   // U(id)". Db's class is asked of the engine because a row's name need not be a class, as in
   // WheeledVehicleTireCopied.
   EXPECT_TRUE(errorMentions("SimDataBlock::delete - " + std::string(eval("Db.getClassName()")) + " Db(" + dataBlock +
                             ") is still used by " + c.userClass + " U(" + user + ")"));
   // The user goes on with the datablock it holds.
   tick(40);
   // U has to outlive the forty ticks, so a row must not use an object that expires sooner; the
   // projectile row sets a lifetime of 20000 for its datablock.
   EXPECT_EQ(eval("isObject(U)"), "1");

   // The order matters: U has to let go of Db first. Where U is a datablock, its own deletion can
   // be refused in the same way, so nothing else in the row may use it.
   run("U.delete();");
   run("Db.delete();");
   // Fails if U left its use of Db behind when it was deleted, and also if U could not be deleted
   // at all.
   EXPECT_EQ(eval("isObject(Db)"), "0");
}

// The generator gives names ending in, say, "/PlayerData" instead of a row number, so a test
// filter keeps working when rows are added or moved.
INSTANTIATE_TEST_SUITE_P(EveryPlaceOfUse, DataBlockInUseTest, testing::ValuesIn(InUseCases),
                         [](const testing::TestParamInfo<InUseCase>& info) { return std::string(info.param.name); });

// deleteDataBlocks deletes every datablock that nothing uses, also one that another datablock
// it deletes used, and keeps the ones in use (with their errors), so their ids are not given
// out again.
TEST_F(DataBlockWorldTest, DeleteDataBlocksKeepsOnlyTheDatablocksInUse)
{
   // Used is held by Crate, while Hit is held only by Unused. Hit is made before Unused, so a
   // single pass in order of creation would meet Hit while Unused still refers to it.
   run("datablock RigidShapeData(Used) { shapeFile = \"" + at("crate.dts") +
       "\"; };"
       "datablock AudioProfile(Hit) { preload = false; };"
       "datablock RigidShapeData(Unused) { shapeFile = \"" +
       at("crate.dts") +
       "\"; softImpactSound = Hit; };"
       "new RigidShape(Crate) { dataBlock = Used; };");
   run("deleteDataBlocks();");
   // In order: Used stays because of Crate, Unused has no user, and Hit goes because its one user
   // went in the same call.
   EXPECT_EQ(eval("isObject(Used) SPC isObject(Unused) SPC isObject(Hit)"), "1 0 0");
   // The expected text stops at "Crate(", so the crate's id is left unchecked.
   EXPECT_TRUE(errorMentions("RigidShapeData Used(" + id("Used") + ") is still used by RigidShape Crate("));
   // A datablock made after the mass deletion shows which id is handed out next; it must not be
   // the one Used still holds.
   run("datablock AudioProfile(Later) { preload = false; };");
   EXPECT_NE(id("Later"), id("Used"));
   // Crate goes first, so nothing holds Used when the second pass runs.
   run("Crate.delete(); deleteDataBlocks();");
   // Later goes as well, as it never had a user.
   EXPECT_EQ(eval("isObject(Used) SPC isObject(Later)"), "0 0");
}
