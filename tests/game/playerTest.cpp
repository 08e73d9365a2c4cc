// The player's datablock: the preload fix-ups with their console lines, the action list built
// from the writer's player.dts (ground speeds, death actions, the look action, nodes and
// recoils), a shapeless datablock, and the wire form with a client's own preload.
#include "shapeWorldTest.h"
#include "core/bitStream.h"
#include "game/fx/particleEmitter.h"
#include "sim/decalManager.h"
#include "game/player.h"
#include "platform/platform.h"
#include "ts/tsShape.h"

namespace
{
class PlayerDataTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      Player::bindVariables();
   }

   static PlayerData* data(const char* name) { return dynamic_cast<PlayerData*>(Sim::findObject(name)); }

   /// The datablock's wire form read into a fresh datablock, preloaded as a client would;
   /// the script runs between the sending and the reading.
   static PlayerData* clientCopy(PlayerData* server, const std::string& meanwhile = "")
   {
      U8 buffer[4096] = {};
      BitStream out(buffer, sizeof(buffer));
      server->packData(&out);
      run(meanwhile);
      BitStream in(buffer, sizeof(buffer));
      PlayerData* copy = new PlayerData;
      copy->unpackData(&in);
      char error[256] = {};
      EXPECT_TRUE(copy->preload(false, error)) << error;
      return copy;
   }
};
} // namespace

TEST_F(PlayerDataTest, PreloadClampsAndRaisesWithItsLines)
{
   run("datablock PlayerData(Slow) { recoverDelay = 200; jumpDelay = 300; minJumpSpeed = 10; maxJumpSpeed = 10;"
       "jumpEnergyDrain = 5; boundingBox = \"1 1.2 2\"; };");
   PlayerData* slow = data("Slow");
   ASSERT_NE(slow, nullptr);
   EXPECT_TRUE(printed("PlayerData:: Recover delay exceeds range (0-127)"));
   EXPECT_TRUE(printed("PlayerData:: Jump delay exceeds range (0-127)"));
   EXPECT_EQ(slow->recoverDelay, 127);
   EXPECT_EQ(slow->jumpDelay, 127);
   EXPECT_EQ(slow->minJumpSpeed, 10.0f);
   EXPECT_EQ(slow->maxJumpSpeed, 10.1f);
   EXPECT_EQ(slow->minJumpEnergy, 5.0f);
   EXPECT_EQ(slow->pickupRadius, 1.2f);
   EXPECT_EQ(slow->pickupDelta, 0);
   EXPECT_NEAR(slow->runSurfaceCos, 0.173648f, 1e-5f);

   run("datablock PlayerData(Wide) { boundingBox = \"1 1.2 2\"; pickupRadius = 5; };");
   EXPECT_EQ(data("Wide")->pickupRadius, 2.4f);
   EXPECT_EQ(data("Wide")->pickupDelta, 1);
   run("datablock PlayerData(Fits) { boundingBox = \"1 1.2 2\"; pickupRadius = 2; };");
   EXPECT_EQ(data("Fits")->pickupRadius, 2.0f);
}

TEST_F(PlayerDataTest, TheConstructorChangesTheInheritedDefaults)
{
   run("datablock PlayerData(Plain) { category = \"tests\"; };");
   PlayerData* plain = data("Plain");
   ASSERT_NE(plain, nullptr);
   EXPECT_EQ(plain->mass, 9.0f);
   EXPECT_EQ(plain->maxEnergy, 60.0f);
   EXPECT_TRUE(plain->shadowEnable && plain->shadowCanMove && plain->shadowCanAnimate);
   EXPECT_EQ(plain->shadowFactor1, 0.4f);
   EXPECT_EQ(plain->shadowFactor2, 0.01f);
   EXPECT_EQ(plain->boxSize, Point3F(1.0f, 1.0f, 2.3f));
}

TEST_F(PlayerDataTest, AShapelessDatablockHasTheEightActionsWithoutSequences)
{
   run("datablock PlayerData(Bare) { category = \"tests\"; };");
   PlayerData* bare = data("Bare");
   ASSERT_NE(bare, nullptr);
   ASSERT_EQ(bare->actionCount, 8);
   const char* names[] = {"root", "run", "back", "side", "fall", "jump", "standjump", "land"};
   for (S32 i = 0; i < 8; i++)
   {
      // Names are interned without case: another test may have interned them first.
      EXPECT_EQ(Platform::stricmp(bare->actionList[i].name, names[i]), 0) << names[i];
      EXPECT_EQ(bare->actionList[i].sequence, -1);
   }
   EXPECT_EQ(bare->actionList[3].dir, Point3F(-1.0f, 0.0f, 0.0f));
   EXPECT_EQ(bare->lookAction, 0);
   EXPECT_EQ(bare->skeletonNode[PlayerData::PelvisNode], -1);
}

TEST_F(PlayerDataTest, PreloadBuildsTheActionListFromTheShape)
{
   copyShape("player.dts");
   run("datablock PlayerData(Walker) { shapeFile = \"" + at("player.dts") + "\"; };");
   PlayerData* walker = data("Walker");
   ASSERT_NE(walker, nullptr);
   TSShape* shape = walker->getShape();
   ASSERT_NE(shape, nullptr);
   // The eight table actions, then the shape's other sequences in their order.
   EXPECT_EQ(walker->actionCount, 8 + S32(shape->sequences.size()) - 8);
   EXPECT_EQ(walker->actionList[1].sequence, shape->findSequenceByName("run"));
   // "run" moves 3.2 units in its 0.8 s: 4 units a second forward, scaled by the velocity.
   EXPECT_NEAR(walker->actionList[1].speed, 4.0f, 1e-4f);
   EXPECT_NEAR(walker->actionList[1].dir.y, 1.0f, 1e-5f);
   EXPECT_TRUE(walker->actionList[1].velocityScale);
   // "side" moves to +x, which becomes its direction.
   EXPECT_NEAR(walker->actionList[3].dir.x, 1.0f, 1e-5f);
   // "root" does not move: speed 0; "fall" neither, and it has no table direction.
   EXPECT_EQ(walker->actionList[0].speed, 0.0f);
   EXPECT_EQ(walker->actionList[4].speed, 0.0f);

   S32 look = -1;
   for (S32 i = 8; i < walker->actionCount; i++)
   {
      const ActionAnimation& action = walker->actionList[i];
      EXPECT_FALSE(action.velocityScale) << action.name;
      EXPECT_EQ(action.death, !Platform::strnicmp(action.name, "death", 5)) << action.name;
      if (!Platform::stricmp(action.name, "look"))
         look = i;
   }
   EXPECT_EQ(walker->lookAction, look);
   for (S32 node : walker->skeletonNode)
      EXPECT_GE(node, 0);
   EXPECT_EQ(walker->shadowNode, walker->skeletonNode[PlayerData::PelvisNode]);
   for (S32 recoil : walker->recoilSequence)
      EXPECT_GE(recoil, 0);
}

TEST_F(PlayerDataTest, AClientsCopyKeepsTheClampedDelaysAndRecomputesThePickupRadius)
{
   run("datablock PlayerData(Slow) { recoverDelay = 200; jumpDelay = 300; boundingBox = \"1 1.2 2\";"
       "pickupRadius = 5; runForce = 123.5; renderFirstPerson = false; cameraOffset = 0.25; };");
   PlayerData* copy = clientCopy(data("Slow"));
   EXPECT_EQ(copy->jumpDelay, 127);
   EXPECT_EQ(copy->recoverDelay, 127);
   EXPECT_EQ(copy->runForce, 123.5f);
   EXPECT_FALSE(copy->renderFirstPerson);
   EXPECT_EQ(copy->cameraOffset, 0.25f);
   EXPECT_EQ(copy->boxSize, Point3F(1.0f, 1.2f, 2.0f));
   // The pickup radius is not sent: the client raises its own from the box.
   EXPECT_EQ(copy->pickupRadius, 1.2f);
   delete copy;
}

TEST_F(PlayerDataTest, AClientsCopyFindsItsFootprintsAndPuffByIdOrGoesWithout)
{
   run("datablock DecalData(Print) { sizeX = 0.5; textureName = \"print\"; };"
       "datablock DecalData(Mud) { sizeX = 0.5; textureName = \"mud\"; };"
       "datablock ParticleData(PuffKind) { lifetimeMS = 1000; };"
       "datablock ParticleEmitterData(Puff) { particles = \"PuffKind\"; };"
       "datablock PlayerData(Walker) { decalData1 = Print; decalData7 = Mud; decalOffset = 0.3;"
       "footPuffEmitter = Puff; footPuffNumParts = 9; footPuffRadius = 0.75; };");
   PlayerData* copy = clientCopy(data("Walker"));
   EXPECT_EQ(copy->decalData[1], Sim::findObject("Print"));
   EXPECT_EQ(copy->decalData[7], Sim::findObject("Mud"));
   for (U32 i : {0u, 2u, 3u, 4u, 5u, 6u})
      EXPECT_EQ(copy->decalData[i], nullptr) << i;
   EXPECT_EQ(copy->decalOffset, 0.3f);
   EXPECT_EQ(copy->footPuffEmitter, Sim::findObject("Puff"));
   EXPECT_EQ(copy->footPuffNumParts, 9);
   EXPECT_EQ(copy->footPuffRadius, 0.75f);
   delete copy;

   // Ids that name nothing by the time the client reads them: the emitter goes with its line,
   // the decal silently. (Walker lets go of them first: a datablock in use is not deleted.)
   char line[128];
   std::snprintf(line, sizeof(line), "PlayerData::preload - Invalid packet, bad datablockId(footPuffEmitter): 0x%x",
                 Sim::findObject("Puff")->getId());
   copy = clientCopy(data("Walker"), "Walker.footPuffEmitter = \"\"; Walker.decalData7 = \"\"; Puff.delete(); Mud.delete();");
   EXPECT_EQ(copy->footPuffEmitter, nullptr);
   EXPECT_EQ(copy->decalData[7], nullptr);
   EXPECT_EQ(copy->decalData[1], Sim::findObject("Print"));
   EXPECT_TRUE(printed(line, ConsoleLogEntry::Error)) << line;
   delete copy;
}

TEST_F(PlayerDataTest, AClientRefusesANonFiniteField)
{
   run("datablock PlayerData(Odd) { category = \"tests\"; };");
   PlayerData* odd = data("Odd");
   ASSERT_NE(odd, nullptr);
   odd->maxForwardSpeed = std::nanf("");
   U8 buffer[4096] = {};
   BitStream out(buffer, sizeof(buffer));
   odd->packData(&out);
   BitStream in(buffer, sizeof(buffer));
   PlayerData copy;
   copy.unpackData(&in);
   char error[256] = {};
   EXPECT_FALSE(copy.preload(false, error));
   EXPECT_STREQ(error, "PlayerData::unpackData: Invalid packet");
}
