// Moving interior parts in one process: the step toward the target each tick and its wraps,
// the setters' clamps and dirty bits, the lazy path lookup, the placement along the path on
// the server and on the ghost (also for a late joiner and after an update), the refusal of a
// ghost whose path the client was never sent, a resting item carried by the part, and
// magicButton's objects from room.dif.
#include "interiorGhostFixture.h"

#include "game/item.h"
#include "interior/pathedInterior.h"
#include "sim/container.h"
#include "sim/pathManager.h"
#include "sim/simPath.h"

#include <gtest/gtest.h>

namespace
{
class PathedInteriorTest : public InteriorGhostTest
{
protected:
   void SetUp() override
   {
      InteriorGhostTest::SetUp();
      PathManager::create(true);
      PathManager::create(false);
      run("datablock PathedInteriorData(DoorData) { category = \"Doors\"; };");
   }

   void TearDown() override
   {
      run("if (isObject(MissionGroup)) MissionGroup.delete();");
      InteriorGhostTest::TearDown();
      PathManager::destroy(true);
      PathManager::destroy(false);
   }

   static std::string marker(const char* position, U32 msToNext)
   {
      return std::string("new Marker() { position = \"") + position + "\"; msToNext = " + std::to_string(msToNext) +
             "; smoothingType = \"Linear\"; };";
   }

   /// A mission group holding one door group: a path of the markers (none: no path) and the
   /// door, placed at x = 10, its path numbered.
   PathedInterior* makeDoor(const std::string& markers, bool withPath = true)
   {
      std::string text = "new SimGroup(MissionGroup) { new SimGroup(DoorGroup) {";
      if (withPath)
         text += "new Path(DoorPath) {" + markers + "};";
      text += "new PathedInterior(Door) { dataBlock = DoorData; interiorResource = \"" + file("room") +
              "\"; interiorIndex = 0; basePosition = \"10 0 0\"; }; }; };";
      // Scoped always: the test's client has no camera that would scope it.
      run(text + "pathOnMissionLoadDone(); Door.setScopeAlways();");
      PathedInterior* door = dynamic_cast<PathedInterior*>(Sim::findObject("Door"));
      EXPECT_NE(door, nullptr);
      return door;
   }

   /// The three-point path of the room's door: up 3 in 1000 ms, up 1 more in 1000 ms, end.
   PathedInterior* makeRoomDoor()
   {
      return makeDoor(marker("0 0 0", 1000) + marker("0 0 3", 1000) + marker("0 0 4", 0));
   }

   static std::vector<F64> ticks(PathedInterior* door, U32 count)
   {
      std::vector<F64> positions;
      for (U32 i = 0; i < count; i++)
      {
         door->processTick(nullptr);
         positions.push_back(door->getPathPosition());
      }
      return positions;
   }

   static std::string run(const std::string& text) { return SimTest::run(text); }

   /// Connects as a mission does: the server connection joins the client group, its client is
   /// sent the mission's paths, then ghosting starts.
   void connectWithPaths(bool sendPaths = true)
   {
      connectLocalGame(mClient, mServer);
      ASSERT_TRUE(mServer.getObject());
      Sim::getClientGroup()->addObject(mServer);
      if (sendPaths)
         run(std::string(mServer->getIdString()) + ".transmitPaths();");
      exchange(2);
      mServer->activateGhosting();
   }

   PathedInterior* ghostOfDoor(PathedInterior* door)
   {
      return dynamic_cast<PathedInterior*>(mClient->resolveGhost(mServer->getGhostIndex(door)));
   }
};
} // namespace

TEST_F(PathedInteriorTest, TheServerStepsTowardTheTargetAndWraps)
{
   PathedInterior* door = makeRoomDoor();
   ASSERT_TRUE(door);
   ASSERT_EQ(gServerPathManager->getPathTotalTime(0), 2000u);

   door->setPathPosition(900);
   door->setTargetPosition(1000);
   EXPECT_EQ(ticks(door, 5), (std::vector<F64>{932, 964, 996, 1000, 1000}));

   // Forward: the total itself is a position; one step past it wraps.
   door->setPathPosition(1968);
   door->setTargetPosition(PathedInterior::ForwardForever);
   EXPECT_EQ(ticks(door, 3), (std::vector<F64>{2000, 32, 64}));
   door->setPathPosition(1990);
   door->setTargetPosition(PathedInterior::ForwardForever);
   EXPECT_EQ(ticks(door, 1), (std::vector<F64>{22}));

   door->setPathPosition(10);
   door->setTargetPosition(PathedInterior::BackwardForever);
   EXPECT_EQ(ticks(door, 2), (std::vector<F64>{1978, 1946}));
}

TEST_F(PathedInteriorTest, SettersClampAndMarkWhatChanged)
{
   PathedInterior* door = makeRoomDoor();
   ASSERT_TRUE(door);
   const U32 both = PathedInterior::TargetMask | PathedInterior::PositionMask;
   struct Case
   {
      const char* call;
      F64 position;
      S32 target;
      U32 bits;
   };
   const Case cases[] = {
      {"Door.setPathPosition(-7);", 0, 0, both},
      {"Door.setPathPosition(2500);", 2000, 2000, both},
      {"Door.setPathPosition(700);", 700, 700, both},
      {"Door.setTargetPosition(-5);", 700, 0, PathedInterior::TargetMask},
      {"Door.setTargetPosition(0);", 700, 0, 0},
      {"Door.setTargetPosition(2001);", 700, 2000, PathedInterior::TargetMask},
      {"Door.setTargetPosition(-1);", 700, -1, PathedInterior::TargetMask},
      {"Door.setTargetPosition(-2);", 700, -2, PathedInterior::TargetMask},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.call);
      door->clearMaskBits(0xFFFFFFFF);
      run(c.call);
      EXPECT_EQ(door->getPathPosition(), c.position);
      EXPECT_EQ(door->getTargetPosition(), c.target);
      EXPECT_EQ(door->getDirtyMask() & both, c.bits);
   }
}

TEST_F(PathedInteriorTest, WithoutAPathNothingMovesAndAZeroLengthPathStaysAtZero)
{
   PathedInterior* door = makeDoor("", false);
   ASSERT_TRUE(door);
   run("Door.setPathPosition(500); Door.setTargetPosition(900);");
   EXPECT_EQ(door->getPathIndex(), -1);
   EXPECT_EQ(door->getPathPosition(), 0);
   EXPECT_EQ(door->getTargetPosition(), 0);
   EXPECT_EQ(door->getDirtyMask() & (PathedInterior::TargetMask | PathedInterior::PositionMask), 0u);
   run("MissionGroup.delete();");

   door = makeDoor(marker("0 0 0", 0) + marker("0 0 3", 0));
   ASSERT_TRUE(door);
   run("Door.setTargetPosition(-1);");
   EXPECT_EQ(ticks(door, 3), (std::vector<F64>{0, 0, 0}));
}

TEST_F(PathedInteriorTest, TheServerPlacesThePartAlongItsPath)
{
   PathedInterior* door = makeRoomDoor();
   ASSERT_TRUE(door);
   EXPECT_EQ(door->getTransform().getPosition(), Point3F(10, 0, 0));
   // The float32 reference: base + (0, 0, 3 * 0.5).
   run("Door.setPathPosition(500);");
   EXPECT_EQ(door->getTransform().getPosition(), Point3F(10, 0, 1.5f));
   run("Door.setPathPosition(1500);");
   EXPECT_EQ(door->getTransform().getPosition(), Point3F(10, 0, 3.5f));
   // The world box and the collision follow: a ray down at the door's x now meets its top.
   RayInfo info;
   ASSERT_TRUE(gServerContainer.castRay(Point3F(10, 4.5f, 20), Point3F(10, 4.5f, -20), InteriorObjectType, &info));
   EXPECT_EQ(info.object, door);
   EXPECT_NEAR(info.point.z, 6.5f, 1e-5f);
}

TEST_F(PathedInteriorTest, TheGhostFollowsThePositionAndTheTarget)
{
   PathedInterior* door = makeRoomDoor();
   ASSERT_TRUE(door);
   connectWithPaths();
   exchange(6);
   PathedInterior* ghost = ghostOfDoor(door);
   ASSERT_TRUE(ghost);
   EXPECT_EQ(ghost->getPathIndex(), 0);
   EXPECT_EQ(ghost->getTransform().getPosition(), Point3F(10, 0, 0));
   EXPECT_NE(PathedInterior::getClientList().indexOf(ghost), -1);

   run("Door.setPathPosition(500);");
   exchange(2);
   EXPECT_EQ(ghost->getPathPosition(), 500);
   EXPECT_EQ(ghost->getTransform().getPosition(), Point3F(10, 0, 1.5f));

   // The target alone reaches the ghost, which steps toward it itself.
   run("Door.setTargetPosition(1000);");
   exchange(2);
   EXPECT_EQ(ghost->getTargetPosition(), 1000);
   for (U32 i = 0; i < 10; i++)
      ghost->processTick(nullptr);
   EXPECT_EQ(ghost->getPathPosition(), 820);
   EXPECT_EQ(ghost->getTransform().getPosition(), Point3F(10, 0, 2.46f));
}

TEST_F(PathedInteriorTest, ALateJoinerSeesTheCurrentPosition)
{
   PathedInterior* door = makeRoomDoor();
   ASSERT_TRUE(door);
   run("Door.setPathPosition(500); Door.setTargetPosition(1000);");
   ticks(door, 10);
   ASSERT_EQ(door->getPathPosition(), 820);
   connectWithPaths();
   exchange(6);
   PathedInterior* ghost = ghostOfDoor(door);
   ASSERT_TRUE(ghost);
   EXPECT_EQ(ghost->getPathPosition(), 820);
   EXPECT_EQ(ghost->getTargetPosition(), 1000);
   EXPECT_EQ(ghost->getTransform().getPosition(), door->getTransform().getPosition());
}

TEST_F(PathedInteriorTest, AnUpdateOutsideTheClientsPathsIsRefused)
{
   PathedInterior* door = makeRoomDoor();
   ASSERT_TRUE(door);
   const auto unpack = [](const std::vector<U8>& bytes) {
      PathedInterior ghost;
      std::vector<U8> buffer(bytes);
      BitStream stream(buffer.data(), S32(buffer.size()));
      NetConnection::clearLastError();
      ghost.unpackUpdate(nullptr, &stream);
      return NetConnection::hasLastError();
   };
   const std::vector<U8> buffer = initialUpdate(door);

   // A client that was never sent the mission's paths has no path of that index.
   EXPECT_TRUE(unpack(buffer));
   EXPECT_EQ(NetConnection::getLastError(), std::string("Invalid packet PathedInterior::unpackUpdate()"));
   gClientPathManager->applyEntry(0, true, *gServerPathManager->getPath(0));
   EXPECT_FALSE(unpack(buffer));

   // The client's copy of the path is shorter (its times take as many bits): 2000 lies past it.
   PathManager::PathEntry shorter = *gServerPathManager->getPath(0);
   shorter.msToNext[1] = 500;
   shorter.totalTime = 1500;
   gClientPathManager->applyEntry(0, true, shorter);
   run("Door.setPathPosition(2000);");
   EXPECT_TRUE(unpack(initialUpdate(door)));
   EXPECT_EQ(NetConnection::getLastError(), std::string("Invalid packet PathedInterior::unpackUpdate()"));
}

TEST_F(PathedInteriorTest, MagicButtonMakesTheResourcesObjects)
{
   run("datablock TriggerData(DoorTrigger) { tickPeriodMS = 100; };");
   run("new SimGroup(MissionGroup) { new InteriorInstance(Room) { interiorFile = \"" + file("room") +
       "\"; scale = \"2 2 2\"; }; };");
   resetLog();
   run("Room.magicButton();");
   const std::vector<std::string> lines = logBufferTexts();
   EXPECT_TRUE(logHas(lines, "Invalid game class for entity: ScriptObject"));
   EXPECT_TRUE(logHas(lines, "Invalid game class for entity: NoSuchClass"));
   EXPECT_TRUE(logHas(lines, "Created entity: SceneObject: "));

   // The instance's group: the room, the entity and the door's group.
   EXPECT_EQ(eval("MissionGroup.getCount()"), "3");
   EXPECT_EQ(eval("MissionGroup.getObject(1).getClassName()"), "SceneObject");
   EXPECT_EQ(eval("MissionGroup.getObject(1).getPosition()"), "2 0 0");
   EXPECT_EQ(eval("MissionGroup.getObject(1).myField"), "42");

   EXPECT_EQ(eval("door1_g.getCount()"), "3");
   EXPECT_EQ(eval("door1_g.getObject(0).getClassName()"), "Path");
   EXPECT_EQ(eval("door1_g.getObject(0).getCount()"), "3");
   const std::string path = "door1_g.getObject(0)";
   EXPECT_EQ(eval(path + ".getObject(0).seqNum SPC " + path + ".getObject(1).seqNum SPC " + path +
                  ".getObject(2).seqNum"),
             "0 1 2");
   EXPECT_EQ(eval(path + ".getObject(1).msToNext SPC " + path + ".getObject(2).msToNext"), "1000 0");
   EXPECT_EQ(eval(path + ".getObject(1).getPosition()"), "0 0 6");
   EXPECT_EQ(eval("isObject(trig1)"), "1");
   EXPECT_EQ(eval("trig1.getGroup() == door1_g.getId()"), "1");
   EXPECT_EQ(eval("trig1.sound"), "creak");
   EXPECT_EQ(eval("trig1.getScale()"), "2 2 2");
   EXPECT_EQ(eval("door1.getClassName()"), "PathedInterior");
   EXPECT_EQ(eval("door1.speed"), "2");
   EXPECT_EQ(eval("door1.getGroup() == door1_g.getId()"), "1");

   // The door moves along its path once the mission's paths are numbered: at 500 ms it has
   // risen half of the first way (3 units at scale 2).
   run("pathOnMissionLoadDone(); door1.setPathPosition(500);");
   PathedInterior* door = dynamic_cast<PathedInterior*>(Sim::findObject("door1"));
   ASSERT_TRUE(door);
   EXPECT_EQ(door->getTransform().getPosition(), Point3F(0, 0, 3));
}

TEST_F(PathedInteriorTest, MagicButtonPlacesTheDoorWithAnInstanceAwayFromTheOrigin)
{
   run("datablock TriggerData(DoorTrigger) { tickPeriodMS = 100; };");
   run("new SimGroup(MissionGroup) { new InteriorInstance(Room) { interiorFile = \"" + file("room") +
       "\"; position = \"10 20 0\"; }; };");
   run("Room.magicButton(); pathOnMissionLoadDone();");
   PathedInterior* door = dynamic_cast<PathedInterior*>(Sim::findObject("door1"));
   ASSERT_TRUE(door);
   EXPECT_EQ(door->getTransform().getPosition(), Point3F(10, 20, 0));
   EXPECT_EQ(eval("trig1.getPosition()"), "10 20 0");
   run("door1.setPathPosition(1000);");
   EXPECT_EQ(door->getTransform().getPosition(), Point3F(10, 20, 3));
}

TEST_F(PathedInteriorTest, ADoorThatCannotRegisterIsSkipped)
{
   // No datablock of the door's name: the door is refused, its group and path stay.
   run("if (isObject(DoorData)) DoorData.delete(); datablock TriggerData(DoorTrigger) { tickPeriodMS = 100; };");
   run("new SimGroup(MissionGroup) { new InteriorInstance(Room) { interiorFile = \"" + file("room") + "\"; }; };");
   resetLog();
   run("Room.magicButton();");
   EXPECT_TRUE(logHas(logBufferTexts(), "Warning, could not register door. Door skipped!"));
   EXPECT_EQ(eval("isObject(door1)"), "0");
   EXPECT_EQ(eval("door1_g.getCount()"), "2");
}

TEST_F(PathedInteriorTest, AnItemLandsOnTheDoorWhereTheClientDrawsItAndRidesIt)
{
   PathedInterior* door = makeRoomDoor();
   ASSERT_TRUE(door);
   run("Door.setPathPosition(1000);");
   connectWithPaths();
   exchange(6);
   PathedInterior* ghost = ghostOfDoor(door);
   ASSERT_TRUE(ghost);
   // The door's top: z 3 in its interior, raised 3 along the path.
   EXPECT_EQ(ghost->getTransform().getPosition(), Point3F(10, 0, 3));
   const F32 top = ghost->getWorldBox().max.z;
   EXPECT_EQ(top, 6.0f);

   run("datablock ItemData(Crate) { useGravity = true; mass = 2; };"
       "new Item(Box) { dataBlock = Crate; position = \"10 4.5 9\"; };");
   Item* item = dynamic_cast<Item*>(Sim::findObject("Box"));
   ASSERT_TRUE(item);
   const auto bottom = [&] { return item->getWorldBox().min.z; };
   for (U32 i = 0; i < 64; i++)
      item->processTick(nullptr);
   EXPECT_NEAR(bottom(), top, 0.05f);

   // The door rises half a unit in 16 ticks and carries the item.
   run("Door.setTargetPosition(1500);");
   for (U32 i = 0; i < 16; i++)
   {
      door->processTick(nullptr);
      item->processTick(nullptr);
   }
   EXPECT_EQ(door->getTransform().getPosition(), Point3F(10, 0, 3.5f));
   EXPECT_NEAR(bottom(), 6.5f, 0.05f);
   item->deleteObject();
}
