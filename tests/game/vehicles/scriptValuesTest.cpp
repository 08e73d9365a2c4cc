// Values script and datablocks set on shapes and vehicles: a mass at or below 0 (the
// datablock's, or an object's with its mounted images) is raised to the class default with a
// warning, a negative maxDamage becomes 0, non-finite fields keep their defaults with an error
// naming the field, a datablock that carries a non-finite float is refused naming it, and
// setVelocity moves wheeled and flying vehicles as it moves players, refusing non-finite values.
#include "wheeledVehicleWorld.h"
#include "game/vehicles/flyingVehicle.h"
#include <cmath>

namespace
{
class ScriptValuesTest : public WheeledVehicleWorld
{
protected:
   void SetUp() override
   {
      WheeledVehicleWorld::SetUp();
      for (const char* name : {"player.dts", "jet.dts", "gun.dts"})
         copyShape(name);
   }
};

struct RepairRow
{
   const char* field;
   const char* given;
   const char* kept;
   const char* message;
};
} // namespace

TEST_F(ScriptValuesTest, PlayerDataFieldsThatCannotBeUsedTakeTheirRepairOrDefault)
{
   const RepairRow rows[] = {
      {"mass", "-5", "9", "PlayerData(P)::preload: mass must be above 0; using 9"},
      {"mass", "0", "9", "PlayerData(P)::preload: mass must be above 0; using 9"},
      {"maxDamage", "-1", "0", "PlayerData(P)::preload: maxDamage must not be below 0; using 0"},
      {"jumpForce", "nan", "75", "invalid value for jumpForce: \"nan\" is not finite; the field keeps its value"},
      {"runForce", "inf", "360", "invalid value for runForce: \"inf\" is not finite; the field keeps its value"},
      {"runForce", "-1e39", "360", "invalid value for runForce: \"-1e39\" is not finite; the field keeps its value"},
   };
   for (const RepairRow& row : rows)
   {
      SCOPED_TRACE(std::string(row.field) + " = " + row.given);
      run("if (isObject(P)) P.delete();"
          "datablock PlayerData(P) { shapeFile = \"" +
          at("player.dts") + "\"; " + row.field + " = \"" + row.given + "\"; };");
      ASSERT_EQ(eval("isObject(P)"), "1");
      EXPECT_EQ(eval(std::string("P.") + row.field), row.kept);
      EXPECT_TRUE(logContains(row.message)) << row.message;
   }
}

// An image that weighs less than nothing takes the car's mass to 0 and below: the car's mass
// is the class default, with a warning, and the car stays finite on its springs.
TEST_F(ScriptValuesTest, AMassWithImagesAtOrBelowZeroIsRaisedWithAWarning)
{
   ground();
   wheels("", "force = 3000;");
   car();
   run("datablock ShapeBaseImageData(Anvil) { shapeFile = \"" + at("gun.dts") + "\"; mass = -300; };"
       "C.mountImage(Anvil, 0);");
   EXPECT_TRUE(logContains("::updateMass: the mass with the mounted images, -200, must be above 0; using 1"));
   EXPECT_FLOAT_EQ(vehicle()->getMass(), 1.0f);
   tick(64);
   EXPECT_EQ(eval("C.getPosition()").find("nan"), std::string::npos);
   for (S32 i = 0; i < vehicle()->getWheelCount(); i++)
      EXPECT_TRUE(std::isfinite(vehicle()->getWheel(i).avel)) << i;
}

// A datablock from a server, a demo or the cache may carry a float that script could not set:
// preload refuses it and names the field.
TEST_F(ScriptValuesTest, APreloadRefusesANonFiniteFieldByName)
{
   run("datablock FlyingVehicleData(Jet) { shapeFile = \"" + at("jet.dts") + "\"; };");
   FlyingVehicleData* jet = dynamic_cast<FlyingVehicleData*>(Sim::findObject("Jet"));
   ASSERT_NE(jet, nullptr);
   const struct
   {
      F32* value;
      const char* name;
   } fields[] = {{&jet->mass, "mass"}, {&jet->hoverHeight, "hoverHeight"}, {&jet->massCenter.y, "massCenter"}};
   for (const auto& field : fields)
   {
      const F32 kept = *field.value;
      *field.value = std::nanf("");
      char error[256] = {};
      EXPECT_FALSE(jet->preload(false, error)) << field.name;
      EXPECT_STREQ(error, (std::string("FlyingVehicleData(Jet)::preload: the field ") + field.name + " is not finite")
                             .c_str());
      *field.value = kept;
   }
   char error[256] = {};
   EXPECT_TRUE(jet->preload(false, error)) << error;
}

// setVelocity as players take it: the vehicle moves at that velocity from the next tick; a
// non-finite velocity is refused with an error and the vehicle keeps its own.
TEST_F(ScriptValuesTest, SetVelocityMovesWheeledAndFlyingVehiclesAndRefusesNonFiniteValues)
{
   car("", "0 0 100");
   run("datablock FlyingVehicleData(Jet) { shapeFile = \"" + at("jet.dts") + "\"; mass = 100; drag = 0; };"
       "new FlyingVehicle(J) { dataBlock = Jet; position = \"20 0 100\"; };");
   for (const char* name : {"C", "J"})
   {
      SCOPED_TRACE(name);
      const std::string v = name;
      EXPECT_EQ(eval(v + ".setVelocity(\"10 0 0\")"), "1");
      EXPECT_EQ(eval(v + ".getVelocity()"), "10 0 0");
      const F32 x = F32(std::atof(eval("getWord(" + v + ".getPosition(), 0)").c_str()));
      tick(32);
      const F32 moved = F32(std::atof(eval("getWord(" + v + ".getPosition(), 0)").c_str())) - x;
      EXPECT_GT(moved, 8.0f);
      EXPECT_LT(moved, 11.0f);

      const std::string before = eval(v + ".getVelocity()");
      EXPECT_EQ(eval(v + ".setVelocity(\"nan 0 0\")"), "0");
      EXPECT_EQ(eval(v + ".getVelocity()"), before);
      EXPECT_TRUE(logContains("ShapeBase::setVelocity - ")) << v;
      EXPECT_TRUE(logContains("velocity \"nan 0 0\" is not finite; nothing changed"));
   }
}
