// Wheeled vehicles: the hub scan of the datablock, the tire's radius and failure, the three
// datablocks' wire forms, the hull without wheels settling and taking impulses, the springs
// holding the car at its equilibrium height over ground.dts, driving and braking, and the
// script methods' texts.
//
// The car (car.dts) has four hubs at z = 0 of its shape. With a spring of length L and a tire
// of radius r, a hub at height H above the ground sees its ray hit at fraction H / (L + r) and
// its spring extended by (H - r) / L; four springs of force F carry a mass m under gravity 20
// where 4 F (1 - extension) = 20 m. For L = 1, r = 0.5 and m = 100 that is H = 1 for F = 1000
// and H = 1.25 for F = 2000, the hub height being the car's z.
#include "wheeledVehicleWorld.h"
#include "core/bitStream.h"
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Adds nothing to the world fixture but a suite name. The tests build the ground, the tire T, the
// spring S and the car C from script as they need them, step the server, and read the wheels
// through vehicle().
class WheeledVehicleTest : public WheeledVehicleWorld
{
};
} // namespace

// ---- The datablocks ---------------------------------------------------------------------------------------

TEST_F(WheeledVehicleTest, TheHubNodesOfTheShapeMakeTheWheels)
{
   const struct
   {
      const char* shape;
      const char* count;
   } rows[] = {{"car.dts", "4"}, {"car3.dts", "3"}, {"hull.dts", "0"}};
   for (const auto& row : rows)
   {
      SCOPED_TRACE(row.shape);
      // The names C and Car are used again for each shape. The vehicle goes before the datablock
      // it uses.
      run("if (isObject(C)) C.delete(); if (isObject(Car)) Car.delete();");
      car("", "0 0 100", row.shape);
      EXPECT_EQ(eval("C.getWheelCount()"), row.count);
   }
   // hub0, hub2 and hub3 fill the records 0, 1 and 2.
   const WheeledVehicleData* data = vehicle()->getWheeledData();
   ASSERT_NE(data, nullptr);
   run("if (isObject(C)) C.delete(); if (isObject(Car)) Car.delete();");
   car("", "0 0 100", "car3.dts");
   // Deleting Car ended the datablock the old pointer led to, so it has to be fetched again.
   data = vehicle()->getWheeledData();
   const TSShape* shape = data->getShape();
   ASSERT_EQ(3, data->hubCount);
   // The records are filled without gaps, so a record's index is not the number in the node's
   // name.
   EXPECT_EQ(shape->findNodeByName("hub0"), data->hub[0].node);
   EXPECT_EQ(shape->findNodeByName("hub2"), data->hub[1].node);
   EXPECT_EQ(shape->findNodeByName("hub3"), data->hub[2].node);
   EXPECT_EQ(Point3F(1.0f, -1.5f, 0.0f), data->hub[2].pos) << "hub3 mirrors hub2";
   // The link holds a record index: 1 is the record of hub2. A hub with no partner keeps -1.
   EXPECT_EQ(1, data->hub[2].opposite);
   EXPECT_EQ(-1, data->hub[0].opposite);
}

TEST_F(WheeledVehicleTest, SpringSequencesGiveTheHubsTheirTravel)
{
   car("", "0 0 100");
   const WheeledVehicleData* data = vehicle()->getWheeledData();
   const TSShape* shape = data->getShape();
   ASSERT_EQ(4, data->hubCount);
   EXPECT_EQ(shape->findSequenceByName("spring0"), data->hub[0].springSequence);
   // The travel is taken from the shape's spring0 sequence; a sequence that does not move its hub
   // up or down counts as none.
   EXPECT_NEAR(0.4f, data->hub[0].springLength, 1e-6f);
   EXPECT_EQ(-1, data->hub[1].springSequence) << "spring1 does not move its hub vertically";
   EXPECT_EQ(-1, data->hub[2].springSequence);
   EXPECT_EQ(Point3F(-1.0f, 1.5f, 0.0f), data->hub[0].pos);
   EXPECT_EQ(shape->findSequenceByName("steering"), data->steeringSequence);
   EXPECT_EQ(shape->findSequenceByName("brakelight"), data->brakeLightSequence);
   // The comparison above would also pass if both sides were -1, so this makes sure that the
   // sequence was found.
   EXPECT_GE(data->steeringSequence, 0);
   // Front wheels follow the steering, rear ones do not.
   EXPECT_EQ(1.0f, vehicle()->getWheel(0).steering);
   EXPECT_EQ(0.0f, vehicle()->getWheel(2).steering);
}

TEST_F(WheeledVehicleTest, OppositeHubsArePairedAcrossTheMiddle)
{
   // The datablock is filled by hand and has no shape, so nothing but the matching sets the links
   // and moves the hubs.
   WheeledVehicleData data;
   data.hub[0].pos.set(-1.0f, 1.5f, 0.25f);
   data.hub[1].pos.set(1.2f, 1.5f, 0.75f);
   data.hub[2].pos.set(3.0f, 1.7f, 0.0f);
   data.hub[3].pos.set(1.0f, 0.5f, 0.0f);
   // The hubs are matched in rising order, because each one is compared with those before it and
   // takes on their place.
   for (S32 i = 0; i < 4; i++)
      data.matchOppositeHub(i);
   // Hub 1 moves from 1.2 1.5 0.75 to hub 0's place with x negated, so both its x and its z
   // change.
   EXPECT_EQ(Point3F(1.0f, 1.5f, 0.25f), data.hub[1].pos) << "the later hub mirrors the earlier";
   EXPECT_EQ(1, data.hub[0].opposite == 2 ? 1 : 0) << "a third hub of the same y pairs with the first";
   // Links need not be mutual: hub 0 now points to hub 2, the last to match it, while hub 1 still
   // points to hub 0.
   EXPECT_EQ(0, data.hub[1].opposite);
   EXPECT_EQ(0, data.hub[2].opposite);
   // A y of 1.7 is 0.2 away from hub 0's and still pairs; the hub is then moved to exactly 1.5.
   EXPECT_EQ(Point3F(1.0f, 1.5f, 0.25f), data.hub[2].pos);
   EXPECT_EQ(-1, data.hub[3].opposite) << "y 0.5 is a whole unit away";
   EXPECT_EQ(Point3F(1.0f, 0.5f, 0.0f), data.hub[3].pos);
}

TEST_F(WheeledVehicleTest, ATireTakesItsRadiusFromItsShape)
{
   run("datablock WheeledVehicleTire(Big) { shapeFile = \"" + at("tire.dts") + "\"; radius = 3; };");
   // The radius found from the shape replaces the 3 given in script, and the field reads back the
   // new value.
   EXPECT_EQ(eval("Big.radius"), "0.4");
   run("datablock WheeledVehicleTire(Tiny) { radius = 0; };"
       "datablock WheeledVehicleSpring(Flat) { length = -1; };");
   // Without a shape the given radius stands, so it is the lower limit of 0.01 that corrects it.
   EXPECT_EQ(eval("Tiny.radius"), "0.01");
   EXPECT_EQ(eval("Flat.length"), "0.01");
   EXPECT_TRUE(printed("WheeledVehicleTire(Tiny)::preload: radius must be at least 0.01"));
   EXPECT_TRUE(printed("WheeledVehicleSpring(Flat)::preload: length must be at least 0.01"));
}

TEST_F(WheeledVehicleTest, AMissingTireShapeFailsThePreload)
{
   // Earlier output is dropped, so a match below must come from this load.
   sLines.clear();
   run("datablock WheeledVehicleTire(Lost) { shapeFile = \"" + at("nosuch.dts") + "\"; };");
   // A datablock whose preload fails does not stay registered, so its name finds nothing.
   EXPECT_EQ(eval("isObject(Lost)"), "0");
   const std::string text = "WheeledVehicleTire: Couldn't load shape \"" + at("nosuch.dts") + "\"";
   // The text is searched for within each line, so anything printed around it does not matter.
   EXPECT_TRUE(std::any_of(sLines.begin(), sLines.end(),
                           [&](const PrintedLine& line) { return line.text.find(text) != std::string::npos; }))
      << text;
}

TEST_F(WheeledVehicleTest, TheDatablocksTravelInTheirLayouts)
{
   std::vector<U8> buffer(4096);
   // Returns the number of bits a pack writes. Sizes are compared with the parent's own, measured
   // the same way, so a change in the parent's layout does not disturb these checks.
   const auto bitsOf = [&buffer](const auto& pack) {
      BitStream stream(buffer.data(), U32(buffer.size()));
      pack(&stream);
      return U32(stream.getBitPosition());
   };
   WheeledVehicleTire tire;
   tire.shapeName = StringTable->insert("tires/front.dts");
   // The string's size is measured and not worked out by hand, as it depends on how the stream
   // encodes text.
   const U32 name = bitsOf([&](BitStream* s) { s->writeString(tire.shapeName); });
   // After SimDataBlock's own.
   const U32 block = bitsOf([&](BitStream* s) { tire.SimDataBlock::packData(s); });
   // Eleven floats of 32 bits each follow the name, 352 bits in all.
   EXPECT_EQ(block + name + 11 * 32, bitsOf([&](BitStream* s) { tire.packData(s); }));
   WheeledVehicleSpring spring;
   EXPECT_EQ(block + 128u, bitsOf([&](BitStream* s) { spring.packData(s); }));
   WheeledVehicleData data;
   const U32 base = bitsOf([&](BitStream* s) { data.VehicleData::packData(s); });
   // The count is in bits, so even a single flag added or dropped shows. A change of layout has to
   // be made in the pack and the unpack alike.
   EXPECT_EQ(base + 133, bitsOf([&](BitStream* s) { data.packData(s); }));

   // Every float comes back in its own field.
   const F32 values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
   // Each field gets a different value, so two fields swapped between packing and unpacking show
   // up, which the size alone would not tell.
   F32* fields[] = {&tire.mass, &tire.radius, &tire.staticFriction, &tire.kineticFriction, &tire.restitution,
                    &tire.lateralForce, &tire.lateralDamping, &tire.lateralRelaxation, &tire.longitudinalForce,
                    &tire.longitudinalDamping, &tire.longitudinalRelaxation};
   for (U32 i = 0; i < 11; i++)
      *fields[i] = values[i];
   BitStream out(buffer.data(), U32(buffer.size()));
   tire.packData(&out);
   WheeledVehicleTire back;
   BitStream in(buffer.data(), U32(buffer.size()));
   back.unpackData(&in);
   EXPECT_STREQ("tires/front.dts", back.shapeName);
   F32* backFields[] = {&back.mass, &back.radius, &back.staticFriction, &back.kineticFriction, &back.restitution,
                        &back.lateralForce, &back.lateralDamping, &back.lateralRelaxation, &back.longitudinalForce,
                        &back.longitudinalDamping, &back.longitudinalRelaxation};
   for (U32 i = 0; i < 11; i++)
      EXPECT_EQ(values[i], *backFields[i]) << i;

   // Again four different values, so that a swap shows after the round trip.
   data.maxWheelSpeed = 11.0f;
   data.engineTorque = 12.0f;
   data.engineBrake = 13.0f;
   data.brakeTorque = 14.0f;
   BitStream out2(buffer.data(), U32(buffer.size()));
   data.packData(&out2);
   WheeledVehicleData copy;
   BitStream in2(buffer.data(), U32(buffer.size()));
   copy.unpackData(&in2);
   EXPECT_EQ(11.0f, copy.maxWheelSpeed);
   EXPECT_EQ(12.0f, copy.engineTorque);
   EXPECT_EQ(13.0f, copy.engineBrake);
   EXPECT_EQ(14.0f, copy.brakeTorque);
}

// ---- Script methods ---------------------------------------------------------------------------------------

TEST_F(WheeledVehicleTest, TheWheelMethodsSayWhatIsWrong)
{
   wheels();
   car("", "0 0 100");
   // With four hubs the valid indices are 0 to 3, so 4 is the first one refused. A datablock that
   // exists but is of the wrong kind gets the same message as a missing one. A null warning means
   // that just the result is checked.
   const struct
   {
      const char* call;
      const char* result;
      const char* warning;
   } rows[] = {
      {"C.setWheelTire(4, T)", "0", "setWheelTire: wheel index out of bounds, vehicle has 4 hubs"},
      {"C.setWheelTire(-1, T)", "0", "setWheelTire: wheel index out of bounds, vehicle has 4 hubs"},
      {"C.setWheelSpring(0, \"NoSuch\")", "0",
       "setWheelSpring: NoSuch datablock does not exist (or is not a spring)"},
      {"C.setWheelSpring(0, T)", "0", "setWheelSpring: T datablock does not exist (or is not a spring)"},
      {"C.setWheelTire(0, \"NoSuch\")", "0", "setWheelTire: NoSuch datablock does not exist (or is not a tire)"},
      {"C.setWheelTire(0, S)", "0", "setWheelTire: S datablock does not exist (or is not a tire)"},
      {"C.setWheelSpring(4, S)", "0", "setWheelSpring: wheel index out of bounds, vehicle has 4 hubs"},
      {"C.setWheelSteering(4, 1)", "0", "setWheelSteering: wheel index out of bounds, vehicle has 4 hubs"},
      {"C.setWheelPowered(9, 1)", "0", "setWheelPowered: wheel index out of bounds, vehicle has 4 hubs"},
      {"C.setWheelTire(3, T)", "1", nullptr},
      {"C.setWheelSpring(3, S)", "1", nullptr},
      {"C.setWheelPowered(3, false)", "1", nullptr},
   };
   for (const auto& row : rows)
   {
      SCOPED_TRACE(row.call);
      // Cleared for each row, since several rows share a message and an earlier one would
      // otherwise match.
      sLines.clear();
      EXPECT_EQ(eval(row.call), row.result);
      if (row.warning)
      {
         EXPECT_TRUE(printed(row.warning));
      }
   }
   // A factor out of range is not an error: 3 is cut to 1 and the call still reports success.
   EXPECT_EQ(eval("C.setWheelSteering(2, 3)"), "1");
   EXPECT_EQ(1.0f, vehicle()->getWheel(2).steering) << "the factor is kept within -1..1";
   // This reads the effect of the table's last row, so that row must stay in it.
   EXPECT_FALSE(vehicle()->getWheel(3).powered);
}

// ---- Without wheels ---------------------------------------------------------------------------------------

TEST_F(WheeledVehicleTest, AHullWithoutWheelsSettlesAndTakesImpulses)
{
   ground();
   // With no restitution the hull does not bounce, which lets it come to rest within the ticks
   // given.
   car("bodyRestitution = 0;", "0 0 1.5", "hull.dts");
   tick(100);
   // The exact zero text shows a body at rest, not one that is merely slow; the unchanged position
   // ten ticks later confirms it.
   EXPECT_EQ(eval("C.getVelocity()"), "0 0 0");
   const std::string rest = eval("C.getPosition()");
   EXPECT_EQ(rest.find("nan"), std::string::npos);
   EXPECT_NEAR(0.5f, vehicle()->getPosition().z, 0.15f) << "on the slab";
   tick(10);
   EXPECT_EQ(eval("C.getPosition()"), rest);
   run("C.applyImpulse(C.getPosition(), \"0 0 500\");");
   tick(1);
   EXPECT_NE(eval("C.getPosition()"), rest) << "the impulse wakes the body";
}

TEST_F(WheeledVehicleTest, AHullFallingTenUnitsReportsOneImpact)
{
   ground();
   // The callback prints each impact, so the text gathered from the ticks is the record of them.
   run("function Car::onImpact(%db, %obj, %col, %vec, %len) { echo(\"impact\" SPC %len); }");
   // Sub-steps keep the fall's travel within the contact band of the slab.
   car("bodyRestitution = 0; minImpactSpeed = 5; integration = 8;", "0 0 10.5", "hull.dts");
   std::string out;
   // At 32 ms a tick the fall of one second takes about 32 ticks; the rest of the 80 would reveal
   // a second report after the landing.
   for (U32 i = 0; i < 80; i++)
      out += tick(1);
   ASSERT_EQ(1u, size_t(std::count(out.begin(), out.end(), '\n'))) << out;
   // The output must open with this word and its space, seven characters, which the substr below
   // skips to reach the speed.
   ASSERT_EQ(0u, out.find("impact "));
   // v = sqrt(2 g h) = 20 for a fall of 10 under 20; the change of the landing step also holds
   // the contact's push back out of the slab's tolerance band.
   EXPECT_NEAR(21.0, std::stod(out.substr(7)), 2.5);
}

// ---- Springs ----------------------------------------------------------------------------------------------

TEST_F(WheeledVehicleTest, TheSpringsHoldTheCarAtItsEquilibrium)
{
   ground();
   const struct
   {
      // The steady extension is 1 - 2000 / (4 F): 0.5 for a force of 1000 and 0.75 for 2000.
      // Adding the tire's radius of 0.5 gives the heights.
      const char* force;
      F32 height;
   } rows[] = {{"1000", 1.0f}, {"2000", 1.25f}};
   for (const auto& row : rows)
   {
      SCOPED_TRACE(row.force);
      // The datablocks are made anew with another force under the same names, so the old ones go
      // first, after the car that uses them.
      run("if (isObject(C)) C.delete(); if (isObject(Car)) Car.delete(); if (isObject(T)) T.delete();"
          "if (isObject(S)) S.delete();");
      wheels("", std::string("force = ") + row.force + ";");
      car();
      // The damping needs time to still the first drop onto the springs; the tolerances below are
      // too tight for a car that still swings.
      tick(300);
      const WheeledVehicle* v = vehicle();
      EXPECT_NEAR(row.height, v->getPosition().z, 1e-3f);
      EXPECT_NEAR(0.0f, v->getPosition().x, 1e-4f);
      EXPECT_NEAR(0.0f, v->getPosition().y, 1e-4f);
      EXPECT_LT(rotationAngle(v), 1e-4f);
      for (S32 i = 0; i < 4; i++)
         EXPECT_TRUE(v->getWheel(i).contact) << i;
   }
}

TEST_F(WheeledVehicleTest, WithoutDampingTheSpringsKeepSwinging)
{
   ground();
   // A damping of 1 is too weak to still the swing within 300 ticks.
   wheels("", "force = 1000; damping = 1;");
   car();
   tick(300);
   // The bounds start the wrong way round, so the first sample replaces both.
   F32 low = 100.0f, high = -100.0f;
   // The four springs act as a stiffness of 4000 on a mass of 100, a period of 2 pi / sqrt(40), or
   // about 0.99 seconds. The 32 ticks last 1.02 seconds and so take in a whole swing.
   for (U32 i = 0; i < 32; i++)
   {
      tick(1);
      low = std::min(low, vehicle()->getPosition().z);
      high = std::max(high, vehicle()->getPosition().z);
   }
   EXPECT_GT(high - low, 0.05f);
}

TEST_F(WheeledVehicleTest, AWheelOffTheGroundSlipsAndAddsNoLift)
{
   // No ground is made here, so the wheels' rays have nothing to hit.
   wheels("", "force = 1000;");
   car("", "0 0 100");
   tick(1);
   const WheeledVehicle* v = vehicle();
   for (S32 i = 0; i < 4; i++)
   {
      EXPECT_FALSE(v->getWheel(i).contact);
      EXPECT_TRUE(v->getWheel(i).slipping);
      // An unloaded spring stands at its full extension of 1, where its push, which grows with 1 -
      // extension, is zero.
      EXPECT_EQ(1.0f, v->getWheel(i).extension);
   }
   // One tick from rest gives -20 * 0.032 = -0.64; any push from a spring would make it less.
   EXPECT_FLOAT_EQ(-20.0f * 0.032f, v->getRigid().linearVelocity.z) << "gravity alone";
}

// ---- Driving ----------------------------------------------------------------------------------------------

TEST_F(WheeledVehicleTest, TheEngineDrivesTheCarUpToItsWheelSpeedAndTheBrakesStopIt)
{
   ground();
   wheels("longitudinalForce = 3000; longitudinalDamping = 100; lateralForce = 3000; lateralDamping = 100;",
          "force = 1000;");
   car("maxWheelSpeed = 10; engineTorque = 100; brakeTorque = 1000;");
   // The car settles first, so the drive starts with all wheels on the ground.
   tick(100);
   // An AI connection stands in for a player: the move set on it reaches the car as its control
   // object and stays in force until changed.
   run("$ai = aiConnect(\"Driver\"); $ai.setControlObject(C); $ai.setMove(\"y\", 1);");
   tick(94);
   const WheeledVehicle* v = vehicle();
   EXPECT_GT(v->getVelocity().y, 1.0f);
   // With even drive and no steering the car must run straight along y.
   EXPECT_LT(std::fabs(v->getVelocity().x), 0.01f);
   tick(375);
   const F32 speed = v->getVelocity().len();
   // After some 15 seconds of full throttle the car's speed has levelled off near maxWheelSpeed,
   // which is thus a speed along the ground; the upper bound leaves 0.1 for overshoot.
   EXPECT_GE(speed, 9.0f);
   EXPECT_LE(speed, 10.1f);

   // The throttle is released before trigger 2 is pressed, so the brakes do not work against the
   // engine.
   run("$ai.setMove(\"y\", 0); $ai.setTrigger(2, 1);");
   tick(94);
   EXPECT_LT(v->getVelocity().len(), 0.5f);
   EXPECT_TRUE(v->isBraking());
}

// ---- The ghost update -------------------------------------------------------------------------------------

TEST_F(WheeledVehicleTest, AGhostTakesTheWheelsAndRefusesASpringInATireSlot)
{
   wheels();
   car("", "0 0 100");
   // These values differ from the ones the wheels start with, so a ghost that ignored the update
   // would not match.
   run("C.setWheelPowered(2, false); C.setWheelSteering(3, -0.5);");
   WheeledVehicle* server = vehicle();
   tick(1);

   std::vector<U8> buffer(4096);
   // Packs the server's car and unpacks it into a new ghost, which the caller has to delete. With
   // swapTire the id of the spring S is put where wheel 0's tire id was.
   const auto update = [&](bool swapTire) {
      BitStream out(buffer.data(), U32(buffer.size()));
      const U32 mask = 0xFFFFFFFF;
      // The parent's part is packed alone to learn where the wheels' data starts; the stream is
      // then rewound and the full update written over it.
      server->Vehicle::packUpdate(nullptr, mask, &out);
      const S32 wheels = out.getBitPosition();
      out.setBitPosition(0);
      server->packUpdate(nullptr, mask, &out);
      if (swapTire)
      {
         // The setup flag, wheel 0's flag, then its tire id.
         out.setBitPosition(wheels + 2);
         // The id is written relative to the first datablock id and in the same number of bits, so
         // everything after it stays in place.
         out.writeInt(Sim::findObject("S")->getId() - DataBlockObjectIdFirst, GameBase::DataBlockIdBits);
      }
      WheeledVehicle* ghost = new WheeledVehicle;
      ghost->setNetFlags(NetObject::IsGhost);
      BitStream in(buffer.data(), U32(buffer.size()));
      // The last error is shared state, so it is cleared to make sure that what is read afterwards
      // comes from this unpack.
      NetConnection::clearLastError();
      ghost->unpackUpdate(nullptr, &in);
      return ghost;
   };

   WheeledVehicle* ghost = update(false);
   EXPECT_FALSE(NetConnection::hasLastError()) << NetConnection::getLastError();
   ASSERT_EQ(4, ghost->getWheelCount());
   for (S32 i = 0; i < 4; i++)
   {
      // Both cars live in one process and find the same datablock objects, so the pointers
      // themselves can be compared.
      EXPECT_EQ(server->getWheel(i).tire, ghost->getWheel(i).tire) << i;
      EXPECT_EQ(server->getWheel(i).spring, ghost->getWheel(i).spring) << i;
      EXPECT_EQ(server->getWheel(i).powered, ghost->getWheel(i).powered) << i;
      EXPECT_EQ(server->getWheel(i).steering, ghost->getWheel(i).steering) << i;
      EXPECT_EQ(server->getWheel(i).avel, ghost->getWheel(i).avel) << i;
   }
   delete ghost;

   ghost = update(true);
   // The id names a real datablock, so it is its kind, a spring where a tire belongs, that gets
   // the packet refused.
   EXPECT_STREQ("Invalid packet WheeledVehicle::unpackUpdate()", NetConnection::getLastError());
   delete ghost;
   // Cleared again so that the error provoked here does not reach a later test.
   NetConnection::clearLastError();
}
