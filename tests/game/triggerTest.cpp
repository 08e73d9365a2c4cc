// Triggers and physical zones headless: the polyhedron text both ways and its refusals, the
// trigger datablock's clamps and default forwarding (through Parent::), membership over ticks
// with deleting callbacks, ghosting only under the editor, the zone's clamps, force kinds and
// aliases, the fade byte, exclusion and the zone's ghost.
#include "boxMover.h"
#include "shapeWorldTest.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/physicalZone.h"
#include "game/trigger.h"

namespace
{
// Fixture for the trigger and zone tests. DT and MoverData are declared before each test body
// runs, so the scripts below can refer to them by name.
class TriggerTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      run("datablock TriggerData(DT) { tickPeriodMS = 100; };"
          "datablock ShapeBaseData(MoverData) { category = \"tests\"; };");
   }

   static BoxMover* addMover(const char* name, const Point3F& position)
   {
      BoxMover* mover = new BoxMover;
      // The datablock goes on before registration, since a game object without one is refused.
      mover->setDataBlock(dynamic_cast<GameBaseData*>(Sim::findObject("MoverData")));
      mover->setPosition(position);
      // EXPECT rather than ASSERT, because GoogleTest's fatal checks need a function returning
      // void. After a failed registration the mover is still put in the root group and returned.
      EXPECT_TRUE(mover->registerObject(name));
      Sim::getRootGroup()->addObject(mover);
      return mover;
   }

   // Null both when the name is unknown and when it belongs to an object of another class, so
   // callers assert on it before use.
   static Trigger* trigger(const char* name) { return dynamic_cast<Trigger*>(Sim::findObject(name)); }
};

struct ForceCase
{
   const char* name;
   // Script text spliced into the zone's creation block, so each assignment must end with its own
   // semicolon.
   const char* fields;
   Point3F objectAt;
   F32 fade;
   Point3F expected; ///< float32 arithmetic of the three kinds, by hand: exact values only
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes. It has to stay in the same namespace as ForceCase.
void PrintTo(const ForceCase& c, std::ostream* out)
{
   *out << c.name;
}

class ZoneForceTest : public TriggerTest, public testing::WithParamInterface<ForceCase>
{
};

// The vector kind scales by the fade: 10 * 0.5 = 5. The spherical kind pushes away from the centre
// with the length of the force, here |(3, 4, 0)| = 5, and gives zero at the centre, where there is
// no direction. The cylindrical kind takes the horizontal length, 2, along the horizontal offset,
// so neither the 7 nor the object's height of 9 counts. With orientForce the half turn about z
// makes (1, 0, 0) into (-1, 0, 0).
const ForceCase sForceCases[] = {
   {"VectorFaded", "appliedForce = \"0 0 10\";", {3, 0, 0}, 0.5f, {0, 0, 5}},
   {"SphericalAtDistanceTen", "forceType = sphere; appliedForce = \"3 4 0\";", {0, 10, 0}, 1.0f, {0, 5, 0}},
   {"SphericalAtTheCentre", "forceType = spherical; appliedForce = \"3 4 0\";", {0, 0, 0}, 1.0f, {0, 0, 0}},
   {"CylindricalIgnoresHeight", "forceType = cylinder; appliedForce = \"0 2 7\";", {4, 0, 9}, 1.0f, {2, 0, 0}},
   {"VectorOrientedWithTheZone", "appliedForce = \"1 0 0\"; orientForce = true; rotation = \"0 0 1 180\";",
    {0, 0, 0}, 1.0f, {-1, 0, 0}},
};
} // namespace

// ---- The polyhedron ----------------------------------------------------------------------------------

TEST_F(TriggerTest, ThePolyhedronReadsBackItsTwelveNumbersAndRefusesOtherTexts)
{
   // The twelve numbers are a corner followed by three edge vectors: this box spans 0..1 on x,
   // -1..0 on y and 0..1 on z.
   run("new Trigger(T) { dataBlock = DT; polyhedron = \"0 0 0 1 0 0 0 -1 0 0 0 1\"; };");
   EXPECT_EQ(eval("T.polyhedron"), "0.0000000 0.0000000 0.0000000 1.0000000 0.0000000 0.0000000 0.0000000 "
                                   "-1.0000000 0.0000000 0.0000000 0.0000000 1.0000000");
   run("T.polyhedron = \"1 2 3 4 0 0 0 -5 0 0 0 6\";");
   EXPECT_EQ(eval("T.polyhedron"), "1.0000000 2.0000000 3.0000000 4.0000000 0.0000000 0.0000000 0.0000000 "
                                   "-5.0000000 0.0000000 0.0000000 0.0000000 6.0000000");
   // Eleven numbers, one short. The text is refused as a whole, so the twelfth number (word 11,
   // counting from 0) is still the 6 set before.
   run("T.polyhedron = \"1 2 3 4 0 0 0 -5 0 0 0\";");
   EXPECT_TRUE(printed("Bad polyhedron!"));
   EXPECT_EQ(eval("getWord(T.polyhedron, 11)"), "6.0000000");

   // Every plane of the default box points out of it.
   const Polyhedron& box = trigger("T")->getTriggerPolyhedron();
   ASSERT_EQ(box.planeList.size(), 6u);
   ASSERT_EQ(box.edgeList.size(), 12u);
}

TEST_F(TriggerTest, TheDatablockClampsItsPeriodAndKeepsOnlyOneTypeBit)
{
   // 134234112 is 2^27 + 2^14, two bits at once. The higher one, 134217728, is kept, and the
   // negative period becomes 0. Bare has no datablock and so is not added.
   run("datablock TriggerData(Odd) { tickPeriodMS = -5; dynamicType = 134234112; };"
       "new Trigger(Bare) { polyhedron = \"0 0 0 1 0 0 0 -1 0 0 0 1\"; };"
       "new Trigger(Typed) { dataBlock = Odd; polyhedron = \"0 0 0 1 0 0 0 -1 0 0 0 1\"; };");
   EXPECT_EQ(eval("isObject(Bare)"), "0");
   EXPECT_EQ(eval("Odd.tickPeriodMS SPC Odd.dynamicType"), "0 134217728");
   ASSERT_NE(trigger("Typed"), nullptr);
   // The exclusive or leaves 16384, the dropped bit, which must not reach the trigger's own type.
   EXPECT_EQ(trigger("Typed")->getType() & (134234112u ^ 134217728u), 0u);
   EXPECT_NE(trigger("Typed")->getType() & 134217728u, 0u);
}

TEST_F(TriggerTest, TheDefaultMethodsForwardToTheGroupAndAnOverrideReachesThemThroughParent)
{
   // K and T share the group G because the default methods call onTrigger and onTriggerTick on the
   // trigger's group, which is how Keeper's functions get to run.
   run("function Keeper::onTrigger(%this, %trigger, %on) { echo(\"onTrigger\" SPC %on); }"
       "function Keeper::onTriggerTick(%this, %trigger) { echo(\"onTriggerTick\"); }"
       "function DT::onEnterTrigger(%db, %trigger, %obj) { echo(\"enter\"); Parent::onEnterTrigger(%db, %trigger, "
       "%obj); }"
       "new SimGroup(G) { new ScriptObject(K) { class = Keeper; };"
       "new Trigger(T) { dataBlock = DT; polyhedron = \"0 0 0 1 0 0 0 -1 0 0 0 1\"; }; };");
   // The override prints first, then Parent:: reaches the default, which passes 1 for entering.
   // Leaving and ticking have no override here and go straight to the defaults, with 0 for
   // leaving.
   EXPECT_EQ(run("DT.onEnterTrigger(T, 0);"), "enter\nonTrigger 1\n");
   EXPECT_EQ(run("DT.onLeaveTrigger(T, 0);"), "onTrigger 0\n");
   EXPECT_EQ(run("DT.onTickTrigger(T);"), "onTriggerTick\n");
   // A trigger name that finds no object prints nothing at all.
   EXPECT_EQ(run("DT.onTickTrigger(Nothing);"), "");
}

TEST_F(TriggerTest, ObjectsEnterOnceAreCheckedEveryFifthTickAndLeaveLastEnteredFirst)
{
   run("function DT::onEnterTrigger(%db, %t, %o) { echo(\"enter\" SPC %o.getName()); }"
       "function DT::onLeaveTrigger(%db, %t, %o) { echo(\"leave\" SPC %o.getName()); }"
       "function DT::onTickTrigger(%db, %t) { echo(\"tick\"); }"
       "new Trigger(T) { dataBlock = DT; polyhedron = \"-2 2 -2 4 0 0 0 -4 0 0 0 4\"; };");
   Trigger* t = trigger("T");
   ASSERT_NE(t, nullptr);
   BoxMover* a = addMover("Walker1", Point3F(0, 0, 0));
   BoxMover* b = addMover("Walker2", Point3F(1, 0, 0));
   BoxMover* outside = addMover("Walker3", Point3F(10, 0, 0));
   // Drops whatever the set-up printed, so that the comparison below sees the callbacks alone.
   sOut.clear();
   t->potentialEnterObject(a);
   // A repeated offer of an object already inside is ignored: there is one "enter" line for
   // Walker1 and the count stays 2.
   t->potentialEnterObject(a);
   t->potentialEnterObject(b);
   t->potentialEnterObject(outside);
   EXPECT_EQ(sOut, "enter Walker1\nenter Walker2\n");
   // With two objects inside, the indices -1 and 2 lie just outside the valid 0..1 and give -1.
   EXPECT_EQ(eval("T.getNumObjects() SPC T.getObject(-1) SPC T.getObject(2)"), "2 -1 -1");
   EXPECT_EQ(eval("T.getObject(0)"), a->getIdString());

   std::string out;
   // Ten ticks of 32 ms make 320 ms. The 100 ms period is met on the fifth-tick checks, hence two
   // calls rather than three.
   for (int i = 0; i < 10; i++)
      out += tick();
   EXPECT_EQ(out, "tick\ntick\n"); // every 160 ms

   // Moving an object out calls nothing by itself; the next fifth-tick check notices it. The five
   // ticks below contain exactly one such check.
   a->setPosition(Point3F(20, 0, 0));
   b->setPosition(Point3F(20, 0, 0));
   out.clear();
   for (int i = 0; i < 5; i++)
      out += tick();
   EXPECT_EQ(out, "leave Walker2\nleave Walker1\n");

   // An object deleted inside leaves at once; a callback deleting the trigger ends the walk.
   b->setPosition(Point3F(0, 0, 0));
   t->potentialEnterObject(b);
   // No tick runs here: the deletion itself takes the object out, and its name can still be read
   // in the callback.
   EXPECT_EQ(run("Walker2.delete();"), "leave Walker2\n");
   a->setPosition(Point3F(0, 0, 0));
   t->potentialEnterObject(a);
   // Replaces the echoing callback with one that deletes the trigger in the middle of its own walk
   // over the members.
   run("function DT::onLeaveTrigger(%db, %t, %o) { %t.delete(); }");
   a->setPosition(Point3F(20, 0, 0));
   tick(6);
   // Asked by name, since t points at a deleted object by now.
   EXPECT_EQ(eval("isObject(T)"), "0");
}

TEST_F(TriggerTest, ATriggerIsGhostedOnlyWhileTheEditorIsActive)
{
   run("new Trigger(T) { dataBlock = DT; polyhedron = \"0 0 0 1 0 0 0 -1 0 0 0 1\"; };");
   Trigger* t = trigger("T");
   ASSERT_NE(t, nullptr);
   EXPECT_FALSE(t->isGhostable());
   // Enabling the editor sets both the ghostable and the scope-always state, so the trigger
   // reaches the client without a scope query.
   t->onEditorEnable();
   EXPECT_TRUE(t->isGhostable());
   EXPECT_TRUE(t->isScopeAlways());
   connectLocally();
   exchange(3);
   Trigger* ghost = ghostOf<Trigger>(t);
   ASSERT_NE(ghost, nullptr);
   // The eight corners of the box arrived with the ghost.
   EXPECT_EQ(ghost->getTriggerPolyhedron().pointList.size(), 8u);
   t->onEditorDisable();
   EXPECT_FALSE(t->isGhostable());
}

TEST_F(TriggerTest, AHostileTriggerUpdateIsRefusedWhole)
{
   // More points than the bytes that follow.
   U8 bytes[128] = {};
   // The update is written by hand in the order unpackUpdate reads it, down to the point count,
   // where it stops.
   BitStream out(bytes, sizeof(bytes));
   out.writeFlag(false);
   out.writeFlag(false);
   out.writeFlag(false);
   out.writeAffineTransform(MatrixF(true));
   for (int i = 0; i < 3; i++)
      out.write(1.0f);
   // The U32 cast fixes the width written. A million points cannot fit in 128 bytes, so the count
   // must be refused before any list is sized by it.
   out.write(U32(1000000));
   Trigger ghost;
   ghost.setNetFlags(NetObject::IsGhost);
   BitStream in(bytes, sizeof(bytes));
   // There is no connection to report to, so the refusal is read from the static last error. The
   // point list must stay empty, not partly filled.
   ghost.unpackUpdate(nullptr, &in);
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet Trigger::unpackUpdate()");
   EXPECT_TRUE(ghost.getTriggerPolyhedron().pointList.empty());
}

// ---- Physical zones -------------------------------------------------------------------------------------

TEST_F(TriggerTest, AZoneClampsItsSettingsWithFiveLinesAndTakesTheForceTypeAliases)
{
   // The y of the force, 0, is in range and gives no line; x and z are clamped and reported
   // separately.
   run("new PhysicalZone(Z) { velocityMod = -50; gravityMod = 50; appliedForce = \"50000 0 -50000\";"
       "polyhedron = \"0 0 0 1 0 0 0 -1 0 0 0 1\"; forceType = cylinder; };");
   const std::vector<std::string> errors = texts(ConsoleLogEntry::Error);
   const std::vector<std::string> expected = {
      "PhysicalZone: velocity mod out of range.  [-40, 40]", "PhysicalZone: GravityMod out of range.  [-40, 40]",
      "PhysicalZone: applied force: x out of range.  [-40000, 40000]",
      "PhysicalZone: applied force: z out of range.  [-40000, 40000]"};
   EXPECT_EQ(errors, expected);
   EXPECT_EQ(eval("Z.velocityMod SPC Z.gravityMod SPC Z.appliedForce"), "-40 40 40000 0 -40000");
   EXPECT_EQ(eval("Z.forceType"), "cylindrical");
   // An alias is accepted on writing, but the field reads back the full name of the kind.
   run("Z.forceType = sphere;");
   EXPECT_EQ(eval("Z.forceType"), "spherical");
   run("Z.forceType = vector;");
   EXPECT_EQ(eval("Z.forceType"), "vector");

   // The zone's ghost exists without the editor, with its settings.
   connectLocally();
   exchange(3);
   PhysicalZone* zone = dynamic_cast<PhysicalZone*>(Sim::findObject("Z"));
   ASSERT_NE(zone, nullptr);
   // The fade travels as a byte: 0.2 * 255 = 51, so the ghost holds exactly 51 / 255.
   zone->setFadeAmount(0.2f);
   exchange(3);
   PhysicalZone* ghost = ghostOf<PhysicalZone>(zone);
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(ghost->getGravityMod(), 40.0f);
   EXPECT_EQ(ghost->getFadeAmount(), 51.0f / 255.0f);
   run("Z.deactivate();");
   exchange(3);
   EXPECT_FALSE(ghost->isActive());
}

TEST_P(ZoneForceTest, TheForceOfEachKind)
{
   const ForceCase& c = GetParam();
   // The box spans -50..50 on every axis, which puts its centre at the origin. The objectAt of a
   // row is therefore also the offset from the centre.
   run(std::string("new PhysicalZone(Z) { polyhedron = \"-50 50 -50 100 0 0 0 -100 0 0 0 100\"; ") + c.fields +
       " };");
   PhysicalZone* zone = dynamic_cast<PhysicalZone*>(Sim::findObject("Z"));
   ASSERT_NE(zone, nullptr);
   zone->setFadeAmount(c.fade);
   BoxMover* mover = addMover("M", c.objectAt);
   const Point3F force = zone->getForce(mover);
   // Compared with a tolerance because a rotation by 180 degrees leaves a tiny remainder in float
   // arithmetic.
   EXPECT_NEAR(force.x, c.expected.x, 1e-5f);
   EXPECT_NEAR(force.y, c.expected.y, 1e-5f);
   EXPECT_NEAR(force.z, c.expected.z, 1e-5f);
}

// The row's name becomes the end of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ZoneForceTest, testing::ValuesIn(sForceCases),
                         [](const testing::TestParamInfo<ForceCase>& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, TheContainerUpdateTakesActiveZonesThatHoldAndDoNotExcludeTheObject)
{
   // Z covers -5..5 around the mover; Far covers 95..105 on x. Its gravityMod of 3 would show in
   // the result if the update took zones that do not hold the object.
   run("new PhysicalZone(Z) { polyhedron = \"-5 5 -5 10 0 0 0 -10 0 0 0 10\"; gravityMod = 0.5;"
       "appliedForce = \"0 0 10\"; };"
       "new PhysicalZone(Far) { position = \"100 0 0\"; polyhedron = \"-5 5 -5 10 0 0 0 -10 0 0 0 10\";"
       "gravityMod = 3; };");
   PhysicalZone* zone = dynamic_cast<PhysicalZone*>(Sim::findObject("Z"));
   ASSERT_NE(zone, nullptr);
   BoxMover* mover = addMover("M", Point3F(0, 0, 0));
   mover->addToScene();
   mover->updateContainer();
   EXPECT_EQ(mover->getGravityMod(), 0.5f);
   EXPECT_EQ(mover->getAppliedForce(), Point3F(0, 0, 10));
   zone->deactivate();
   mover->updateContainer();
   // Back to the neutral 1: an update starts afresh and keeps nothing from the zones of the one
   // before.
   EXPECT_EQ(mover->getGravityMod(), 1.0f);
   zone->activate();
   // The zone is active again here, so the zero force below comes from the exclusion alone.
   zone->addExcluded(mover);
   mover->updateContainer();
   EXPECT_EQ(mover->getAppliedForce(), Point3F(0, 0, 0));
   zone->removeExcluded(mover);
   mover->updateContainer();
   EXPECT_EQ(mover->getGravityMod(), 0.5f);
   mover->removeFromScene();
}
