// The player's footprints and foot puffs on a client: a player run by an AI driver on the
// generator's flat terrain (its top at z 0, material "grass") or on the interior tests' slab,
// ghosted to a local client, leaves on each footstep the ordinary footprint on terrain, the
// dirty-feet footprint (indices 1-7) on terrain and interiors, and on terrain a puff of dust in
// the ground's colours; the foot switches take each away; a surface that only carries the
// terrain and interior type bits takes none of them.
#include "soundWorldTest.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "game/fx/particleEmitter.h"
#include "interior/interiorResource.h"
#include "sim/fxDecalManager.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"
#include <filesystem>
#include <set>

namespace
{
class PlayerFootprintTest : public SoundWorldTest
{
protected:
   void SetUp() override
   {
      SoundWorldTest::SetUp();
      ResourceManager->registerExtension(".ter", constructTerrainFile);
      ResourceManager->registerExtension(".dif", InteriorResource::create);
      std::filesystem::copy_file(std::string(VELMAR_TERRAIN_FIXTURES) + "/flat.ter", at("flat.ter"),
                                 std::filesystem::copy_options::overwrite_existing);
      std::filesystem::copy_file(std::string(VELMAR_DIF_DIR) + "/slab.dif", at("slab.dif"),
                                 std::filesystem::copy_options::overwrite_existing);
      // A client prepares an interior only with its material's texture.
      std::filesystem::copy_file(std::string(VELMAR_TEST_DATA) + "/../../interior/data/white.png", at("slab.png"),
                                 std::filesystem::copy_options::overwrite_existing);
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      TextureManager::create();
      copyShape("player.dts");
      copyShape("floor.dts");
      gFxDecalManager = new fxDecalManager;
      // The map first: a terrain finds its materials' properties when it is added.
      run("new MaterialPropertyMap(MaterialPropertyMap);"
          "addMaterialMapping(\"grass\", \"sound: 0\", \"color: 0.5 0.25 0 1 0.5\");"
          "datablock DecalData(Print) { sizeX = 0.5; sizeY = 0.25; textureName = \"print\"; };"
          "datablock DecalData(Mud) { sizeX = 0.5; sizeY = 0.25; textureName = \"mud\"; };"
          "datablock ParticleData(PuffKind) { lifetimeMS = 1000; };"
          "datablock ParticleEmitterData(Puff) { particles = \"PuffKind\"; };"
          "datablock PlayerData(Walker) { shapeFile = \"" +
          at("player.dts") +
          "\"; decalOffset = 0.25; decalData1 = Print; decalData3 = Mud; footPuffEmitter = Puff; "
          "footPuffNumParts = 7; footPuffRadius = 0.5; };");
   }

   void TearDown() override
   {
      endWorld("if (isObject(P)) P.delete(); if (isObject(Ground)) Ground.delete();");
      delete gFxDecalManager;
      gFxDecalManager = nullptr;
      TextureManager::destroy();
   }

   /// The ground: the flat terrain, the slab stretched to 80 x 40 with its top at z 0, or a
   /// static shape that carries the terrain and interior type bits.
   void ground(const std::string& kind)
   {
      if (kind == "terrain")
         run("new TerrainBlock(Ground) { terrainFile = \"" + at("flat.ter") + "\"; };");
      else if (kind == "interior")
         run("new InteriorInstance(Ground) { interiorFile = \"" + at("slab.dif") + "\"; scale = \"10 10 1\"; };");
      else
         run("datablock StaticShapeData(Pretender) { shapeFile = \"" + at("floor.dts") + "\"; dynamicType = " +
             std::to_string(TerrainObjectType | InteriorObjectType) + "; };"
             "new StaticShape(Ground) { dataBlock = Pretender; };");
      ASSERT_EQ(eval("isObject(Ground)"), "1") << kind;
      run("Ground.setScopeAlways();");
   }

   /// The player P with the object fields, driven forward, and the local client's ghost of it.
   Player* runner(const std::string& fields, S32 dirtyFeet)
   {
      run("new Player(P) { dataBlock = Walker; " + fields + " }; P.setScopeAlways(); P.setDirtyFeet(" +
          std::to_string(dirtyFeet) + "); $ai = aiConnect(\"Driver\"); $ai.setControlObject(P); $ai.setMove(y, 1);");
      connectLocally();
      exchange(3);
      return ghostOf<Player>(dynamic_cast<NetObject*>(Sim::findObject("P")));
   }

   /// One server tick and one client tick, a packet each way; the footsteps the ghost took.
   U32 step(const Player* ghost)
   {
      tick();
      gClientProcessList.advanceClientTime(ProcessList::TickMs);
      exchange(1);
      const U32 flags = ghost->getClientAnimFlags();
      return ((flags & Player::AnimEventLeftStep) != 0) + ((flags & Player::AnimEventRightStep) != 0);
   }

   static U32 printsOf(const char* name)
   {
      U32 count = 0;
      for (const FxDecalRecord* decal : gFxDecalManager->getDecals())
         count += static_cast<SimObject*>(decal->dataBlock) == Sim::findObject(name);
      return count;
   }

   /// The client's particle emitters.
   static Vector<ParticleEmitter*> emitters()
   {
      Vector<ParticleEmitter*> found;
      for (SimObjectId id = DynamicObjectIdFirst; id < Sim::peekNextObjectId(); id++)
         if (ParticleEmitter* emitter = dynamic_cast<ParticleEmitter*>(Sim::findObject(id)))
            found.push_back(emitter);
      return found;
   }
};

struct FootprintCase
{
   const char* name;
   const char* ground;
   S32 dirtyFeet;
   bool decalSwitch; ///< the ghost's decal foot switch on
   bool dustSwitch;  ///< its dust foot switch on
   U32 prints;       ///< ordinary footprints per step
   U32 mud;          ///< dirty-feet footprints (Mud) per step
   bool puffs;       ///< a puff at every step
};

void PrintTo(const FootprintCase& c, std::ostream* out)
{
   *out << c.name;
}

class PlayerFootprintCaseTest : public PlayerFootprintTest, public ::testing::WithParamInterface<FootprintCase>
{
};
} // namespace

TEST_P(PlayerFootprintCaseTest, EachStepLeavesWhatTheGroundAndTheFeetCallFor)
{
   const FootprintCase& c = GetParam();
   ground(c.ground);
   // The slab's top is at z 0 across [-40, 40] x [-20, 20]: run along it in x.
   Player* ghost = runner("position = \"0 0 0\"; rotation = \"0 0 1 90\";", c.dirtyFeet);
   ASSERT_NE(ghost, nullptr);
   ghost->setFootSwitches(c.decalSwitch, false, c.dustSwitch, false, true);

   // Each puff's emitter lives a second after its step: every one is seen between two ticks.
   U32 steps = 0;
   std::set<SimObjectId> puffs;
   for (U32 i = 0; i < 90; i++)
   {
      steps += step(ghost);
      for (const ParticleEmitter* emitter : emitters())
         puffs.insert(emitter->getId());
   }
   ASSERT_GT(steps, 2u) << "the run's foot triggers fire";
   EXPECT_EQ(printsOf("Print"), steps * c.prints);
   EXPECT_EQ(printsOf("Mud"), steps * c.mud);
   EXPECT_EQ(gFxDecalManager->getDecals().size(), steps * (c.prints + c.mud)) << "no other footprint";
   EXPECT_EQ(puffs.size(), c.puffs ? steps : 0u);
}

INSTANTIATE_TEST_SUITE_P(
   Grounds, PlayerFootprintCaseTest,
   ::testing::Values(FootprintCase{"terrain", "terrain", 0, false, false, 1, 0, true},
                     FootprintCase{"dirtyFeet3", "terrain", 3, false, false, 1, 1, true},
                     // An index without its own decal takes the ordinary one.
                     FootprintCase{"dirtyFeet5", "terrain", 5, false, false, 2, 0, true},
                     // Past the eight decals, as 8 to 15 arrive from the wire: no dirty print.
                     FootprintCase{"dirtyFeet8", "terrain", 8, false, false, 1, 0, true},
                     FootprintCase{"dirtyFeet15", "terrain", 15, false, false, 1, 0, true},
                     // The decal switch takes the ordinary footprint only.
                     FootprintCase{"decalSwitch", "terrain", 0, true, false, 0, 0, true},
                     FootprintCase{"decalSwitchDirtyFeet3", "terrain", 3, true, false, 0, 1, true},
                     FootprintCase{"dustSwitch", "terrain", 0, false, true, 1, 0, false},
                     // An interior takes the dirty-feet footprint only, and no dust.
                     FootprintCase{"interior", "interior", 0, false, false, 0, 0, false},
                     FootprintCase{"interiorDirtyFeet3", "interior", 3, false, false, 0, 1, false},
                     FootprintCase{"typeBitsOnly", "pretender", 3, false, false, 0, 0, false}),
   [](const ::testing::TestParamInfo<FootprintCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerFootprintTest, AFootprintLiesUnderItsFootPointingTheWayThePlayerFaces)
{
   ground("terrain");
   // Facing +y at x 0: the feet are 0.25 to either side, and the prints 0.5 wide across.
   Player* ghost = runner("position = \"0 0 0\";", 0);
   ASSERT_NE(ghost, nullptr);
   U32 steps = 0;
   while (steps < 4 && ghost->getPosition().y < 40.0f)
   {
      const U32 before = gFxDecalManager->getDecals().size();
      const F32 startY = ghost->getRenderTransform().getPosition().y;
      steps += step(ghost);
      const F32 endY = ghost->getRenderTransform().getPosition().y;
      for (U32 i = before; i < gFxDecalManager->getDecals().size(); i++)
      {
         const Point3F* corner = gFxDecalManager->getDecals()[i]->corners;
         // Left foot (x -0.25) or right (x 0.25); corners 0 and 1 on the +x side.
         const bool left = corner[0].x == 0.25f;
         EXPECT_EQ(corner[0].x, left ? 0.25f : 0.75f);
         EXPECT_EQ(corner[1].x, corner[0].x);
         EXPECT_EQ(corner[2].x, left ? -0.75f : -0.25f);
         EXPECT_EQ(corner[3].x, corner[2].x);
         // Corners 0 and 3 ahead of 1 and 2 by the print's length, the whole print lifted off
         // the ground and lying where the ghost was drawn during the tick.
         EXPECT_NEAR(corner[0].y - corner[1].y, 0.5f, 1e-5f);
         EXPECT_NEAR(corner[3].y - corner[2].y, 0.5f, 1e-5f);
         for (U32 k = 0; k < 4; k++)
            EXPECT_NEAR(corner[k].z, 0.008f, 1e-5f);
         const F32 middle = (corner[0].y + corner[1].y) / 2.0f;
         EXPECT_GE(middle, startY - 1e-4f);
         EXPECT_LE(middle, endY + 1e-4f);
      }
   }
   EXPECT_EQ(steps, gFxDecalManager->getDecals().size());
   EXPECT_GE(steps, 4u);
}

TEST_F(PlayerFootprintTest, ATurnedAndScaledPlayerTurnsAndScalesItsPrints)
{
   ground("terrain");
   // Turned a quarter, twice the size: prints twice as big, their length along the way the
   // ghost faces (its yaw as the wire's 7 bits give it) and their width across it.
   Player* ghost = runner("position = \"0 0 0\"; rotation = \"0 0 1 90\"; scale = \"2 2 2\";", 0);
   ASSERT_NE(ghost, nullptr);
   for (U32 i = 0; i < 90 && gFxDecalManager->getDecals().empty(); i++)
      step(ghost);
   ASSERT_FALSE(gFxDecalManager->getDecals().empty());
   Point3F forward;
   ghost->getRenderTransform().getColumn(1, &forward);
   EXPECT_GT(mFabs(forward.x), 0.99f) << "turned a quarter";
   const Point3F* corner = gFxDecalManager->getDecals()[0]->corners;
   const Point3F length = corner[0] - corner[1];
   const Point3F width = corner[0] - corner[3];
   // 2 x sizeY 0.25 x scale 2 along the forward axis, 2 x sizeX 0.5 x scale 2 to its right.
   const Point3F expectedLength = forward * 1.0f;
   const Point3F expectedWidth = Point3F(forward.y, -forward.x, 0.0f) * 2.0f;
   for (U32 i = 0; i < 3; i++)
   {
      EXPECT_NEAR(length[i], expectedLength[i], 1e-5f) << i;
      EXPECT_NEAR(width[i], expectedWidth[i], 1e-5f) << i;
   }
}

TEST_F(PlayerFootprintTest, APuffIsTheGroundsColoursAndGoesWhenItsDustHasSettled)
{
   ground("terrain");
   Player* ghost = runner("position = \"0 0 0\";", 0);
   ASSERT_NE(ghost, nullptr);
   for (U32 i = 0; i < 90 && emitters().empty(); i++)
      step(ghost);
   ASSERT_EQ(emitters().size(), 1u);
   const ParticleEmitter* puff = emitters()[0];
   const ColorF* colors = puff->getColors();
   EXPECT_EQ(colors[0], ColorF(0.5f, 0.25f, 0.0f, 1.0f));
   EXPECT_EQ(colors[1], ColorF(0.5f, 0.25f, 0.0f, 0.5f)); // one colour, two alphas
   for (U32 i = 2; i < 8; i++)
      EXPECT_EQ(colors[i], ColorF(1.0f, 1.0f, 1.0f, 0.0f)) << i;
   EXPECT_TRUE(puff->getDeleteWhenEmpty());
   // Seven particles within the radius of 0.5 across the ground and up to 0.5 above it, around
   // the footprint's centre.
   ASSERT_EQ(puff->getLiveCount(), 7);
   const Point3F* corner = gFxDecalManager->getDecals()[0]->corners;
   const Point3F center = (corner[0] + corner[2]) / 2.0f - Point3F(0.0f, 0.0f, 0.008f);
   for (const Particle* particle = puff->getLiveParticles(); particle; particle = particle->next)
   {
      const Point3F offset = particle->position - center;
      EXPECT_LE(mFabs(offset.x), 0.5f + 1e-5f);
      EXPECT_LE(mFabs(offset.y), 0.5f + 1e-5f);
      EXPECT_GE(offset.z, -1e-5f);
      EXPECT_LE(offset.z, 0.5f + 1e-5f);
   }

   // Stopped, the player lays no more; a second after the last step every puff is gone.
   run("$ai.setMove(y, 0);");
   for (U32 i = 0; i < 20; i++)
      step(ghost);
   for (U32 i = 0; i < 40; i++)
      EXPECT_EQ(step(ghost), 0u);
   EXPECT_TRUE(emitters().empty());
}
