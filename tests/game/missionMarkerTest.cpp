// Mission markers headless: the datablock they need, the scene only while the editor is
// active, the waypoint's name, team and hidden flag and the client's waypoint set, the spawn
// sphere's fields, and their ghosts over a local connection (hostile updates refused).
#include "shapeWorldTest.h"
#include "core/bitStream.h"
#include "game/missionMarker.h"
#include "game/trigger.h"
#include <cmath>

namespace
{
// Runs markers, waypoints and spawn spheres through script and compares the resulting objects,
// their scene membership and their ghosts. Each test starts with the editor off and two
// datablocks: one that markers accept and one of another class that they refuse. The ghost tests
// create server objects, connect locally and exchange packets before they look up the client's
// copies. The last test needs no connection and feeds a handmade update straight to an
// unregistered sphere. The global editor flag decides whether a new marker enters the scene, so it
// is reset around each test.
class MissionMarkerTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      gEditorActive = false;
      run("datablock MissionMarkerData(MMD) { category = \"tests\"; };"
          "datablock ShapeBaseData(NotAMarker) { category = \"tests\"; };");
   }

   void TearDown() override
   {
      gEditorActive = false;
      ShapeWorldTest::TearDown();
   }

   // Gives null both for a name that is not found and for an object of another class.
   template <class T> static T* find(const char* name) { return dynamic_cast<T*>(Sim::findObject(name)); }
};

TEST_F(MissionMarkerTest, AMarkerNeedsItsDatablockAndEntersTheSceneOnlyForTheEditor)
{
   EXPECT_EQ(eval("isObject(new MissionMarker(Bare))"), "0");
   EXPECT_EQ(eval("isObject(new WayPoint(Wrong) { dataBlock = NotAMarker; })"), "0");
   run("new MissionMarker(M) { dataBlock = MMD; };");
   MissionMarker* m = find<MissionMarker>("M");
   ASSERT_NE(m, nullptr);
   EXPECT_FALSE(m->isInScene());
   EXPECT_TRUE(m->isGhostable());
   // Passes when either type bit is set, not only when both are.
   EXPECT_NE(m->getType() & (StaticShapeObjectType | StaticObjectType), 0u);
   m->onEditorEnable();
   EXPECT_TRUE(m->isInScene());
   m->onEditorDisable();
   EXPECT_FALSE(m->isInScene());

   // The flag has to be set before the object is created: this marker must enter the scene by
   // itself, with no onEditorEnable call.
   gEditorActive = true;
   run("new SpawnSphere(Placed) { dataBlock = MMD; };");
   EXPECT_TRUE(find<MissionMarker>("Placed")->isInScene());
}

TEST_F(MissionMarkerTest, TheSpawnSphereAndWaypointFields)
{
   run("new SpawnSphere(S) { dataBlock = MMD; };"
       "new WayPoint(W) { dataBlock = MMD; name = \"Alpha Base\"; team = 2; };");
   EXPECT_EQ(eval("S.radius SPC S.sphereWeight SPC S.indoorWeight SPC S.outdoorWeight"), "100 100 100 100");
   EXPECT_EQ(eval("W.name SPC W.team"), "Alpha Base 2");
   // The text is converted to a number, which stops at the first character that does not belong to
   // it, so "7 and more" is stored as 7.
   run("W.team = \"7 and more\";");
   EXPECT_EQ(eval("W.team"), "7");
}

TEST_F(MissionMarkerTest, SettingTheTeamOnTheServerMarksOnlyTheTeamBit)
{
   run("new WayPoint(W) { dataBlock = MMD; };");
   WayPoint* w = find<WayPoint>("W");
   ASSERT_NE(w, nullptr);
   NetObject::collectDirtyMasks();
   connectLocally();
   exchange(10);
   // Clears every bit left from creation and ghosting, so that the mask read below holds only what
   // the team assignment sets. No packets may be exchanged in between.
   w->clearMaskBits(0xFFFFFFFF);
   run("W.team = 3;");
   EXPECT_EQ(w->getDirtyMask(), U32(WayPoint::UpdateTeamMask));
}

TEST_F(MissionMarkerTest, GhostsCarryNamesTeamsAndSpheresAndJoinTheWaypointSet)
{
   run("new WayPoint(W) { dataBlock = MMD; name = \"Alpha\"; team = 2; position = \"1 2 3\"; };"
       "new WayPoint(W2) { dataBlock = MMD; };"
       "new SpawnSphere(S) { dataBlock = MMD; radius = 12; indoorWeight = 3; };");
   connectLocally();
   exchange(10);
   WayPoint* ghost = ghostOf<WayPoint>(find<WayPoint>("W"));
   ASSERT_NE(ghost, nullptr);
   EXPECT_STREQ(ghost->getWayPointName(), "Alpha");
   EXPECT_EQ(ghost->getTeam(), 2);
   EXPECT_EQ(ghost->getTransform().getPosition(), Point3F(1, 2, 3));
   // Two waypoints exist on each side, four objects in one process; a set that took the server's
   // as well would hold 4.
   EXPECT_EQ(Sim::getWayPointSet()->size(), 2u) << "only the client's copies join the set";
   SpawnSphere* sphere = ghostOf<SpawnSphere>(find<SpawnSphere>("S"));
   ASSERT_NE(sphere, nullptr);
   EXPECT_EQ(sphere->getRadius(), 12.0f);

   // A name cleared in the editor travels as the empty name; a team set on the client stays there.
   run("W.name = \"\"; W.team = 5; W.setHidden(true);");
   // Called by hand in place of the editor, after the fields are set and before the exchange that
   // has to carry them.
   find<WayPoint>("W")->afterInspectorApply();
   exchange(3);
   EXPECT_STREQ(ghost->getWayPointName(), "");
   EXPECT_EQ(ghost->getTeam(), 5);
   EXPECT_TRUE(ghost->isHidden());
   // No exchange follows, so the server's 5 gets no chance to replace the 9. The mask check shows
   // that a client-side assignment does not mark the ghost for sending.
   run(std::string(ghost->getIdString()) + ".team = 9;");
   EXPECT_EQ(ghost->getTeam(), 9);
   EXPECT_EQ(ghost->getDirtyMask() & WayPoint::UpdateTeamMask, 0u);
   EXPECT_FALSE(NetConnection::hasLastError());
}

TEST_F(MissionMarkerTest, ASphereUpdateThatIsNotFiniteIsRefused)
{
   run("new SpawnSphere(S) { dataBlock = MMD; };");
   SpawnSphere* server = find<SpawnSphere>("S");
   U8 base[256] = {};
   BitStream baseStream(base, sizeof(base));
   // With an empty mask the sphere adds only a single flag bit after its base class's data. The
   // bits before that flag make a valid start for the handmade update.
   server->packUpdate(nullptr, 0, &baseStream);
   const S32 baseBits = baseStream.getBitPosition() - 1; // the sphere's own flag
   U8 buffer[512] = {};
   BitStream out(buffer, sizeof(buffer));
   out.writeBits(baseBits, base);
   out.writeFlag(true);
   // Only the first of the four values is not finite, so it alone can cause the refusal.
   const F32 values[] = {std::nanf(""), 1, 1, 1};
   for (F32 v : values)
      out.write(v);
   SpawnSphere copy;
   // The reader gets the full length written, so the update is not refused for being short.
   BitStream in(buffer, S32(out.getPosition()));
   NetConnection::clearLastError();
   copy.unpackUpdate(nullptr, &in);
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet SpawnSphere::unpackUpdate()");
   // The default of 100 is still there, so the refused update did not reach the field.
   EXPECT_EQ(copy.getRadius(), 100.0f);
   // The error is static; clearing it keeps it from failing a later test that expects none.
   NetConnection::clearLastError();
}
} // namespace
