// The terrain's scene lighting spread over the pass's worker threads: the terrain tests' ridge with
// the writer's grey room standing on it, scaled four times, three static lamps (one each side of
// the room, one over it) and a sun. The lamps' lexel rows and the sun's per-texel area tests under
// the room's shadow run on the workers; the light map must come out byte for byte the same for 1,
// 2 and 4 of them. The fixture is chosen so that both shares matter: the room and the ridge hide
// ground from the lamps, and the room's outside faces shade the ground under the sun.
#include "interiorGhostFixture.h"

#include "dgl/gBitmap.h"
#include "lightingSystem/lightManager.h"
#include "lightingSystem/qfLightingModel.h"
#include "lightingSystem/terrainProxy.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

#include <filesystem>
#include <vector>

namespace
{
LightRecord lampAt(const Point3F& position, F32 radius)
{
   LightRecord light;
   light.type = LightRecord::StaticPoint;
   light.position = position;
   light.colour = ColorF(0.9f, 0.7f, 0.5f, 1);
   light.radius = radius;
   light.castsShadows = true;
   light.lightingModelName = "Original Advanced";
   return light;
}

class TerrainLightingWorkersTest : public InteriorGhostTest
{
protected:
   void SetUp() override
   {
      InteriorGhostTest::SetUp();
      qfLightingModelManager::registerModels();
      useFixture("lampRoomGrey");
      ResourceManager->registerExtension(".ter", constructTerrainFile);
      const std::string ground = mScratch + "/ridge.ter";
      std::filesystem::copy_file(std::string(VELMAR_TERRAIN_FIXTURES) + "/ridge.ter", ground);
      ResourceManager->addCreatedPath(ground.c_str());
      // A ridge 50 high along x = 0 (8-unit squares), flat ground at 0 elsewhere.
      ASSERT_TRUE(Con::evaluate(("new TerrainBlock(WorkerGround) { terrainFile = \"" + ground + "\"; };").c_str()));
      TerrainBlock* server = dynamic_cast<TerrainBlock*>(Sim::findObject("WorkerGround"));
      ASSERT_NE(server, nullptr);
      mObjects.push_back(server);
      // The room spans x 32..64, y -16..16, z 0..16.
      InteriorInstance* room = place("lampRoomGrey", Point3F(48, 0, 0));
      room->setScale(Point3F(4, 4, 4));
      connectLocally();
      exchange(8);
      mGround = dynamic_cast<TerrainBlock*>(mClient->resolveGhost(mServer->getGhostIndex(server)));
      ASSERT_NE(ghostOf(room), nullptr);
      ASSERT_NE(mGround, nullptr);
      ASSERT_NE(mGround->getLightMap(), nullptr);

      mLights.push_back(lampAt(Point3F(16, 0, 10), 60));   // between the ridge and the room, below its roof
      mLights.push_back(lampAt(Point3F(48, 40, 30), 50));  // north of the room, above it
      mLights.push_back(lampAt(Point3F(96, -10, 6), 70));  // east of the room, low
      LightRecord sun;
      sun.type = LightRecord::Vector;
      sun.direction = Point3F(-0.5f, 0.3f, -0.8f);
      sun.direction.normalize();
      sun.colour = ColorF(0.7f, 0.7f, 0.7f, 1);
      sun.ambient = ColorF(0.2f, 0.2f, 0.2f, 1);
      sun.castsShadows = true;
      mLights.push_back(sun);
   }

   void TearDown() override
   {
      Con::setVariable("$pref::sceneLighting::workerThreads", "0");
      Con::setBoolVariable("$pref::sceneLighting::terrainAllowLexelSplits", false);
      InteriorGhostTest::TearDown();
   }

   /// Lights the ground's ghost as the pass does, with the worker count; its light map's bytes.
   std::vector<U8> lightGround(const char* workers, const std::vector<LightRecord>& lights)
   {
      Con::setVariable("$pref::sceneLighting::workerThreads", workers);
      SceneLighting::TerrainProxy proxy(mGround);
      proxy.beginLighting();
      for (const LightRecord& light : lights)
         EXPECT_TRUE(proxy.acceptsLight(light));
      for (const LightRecord& light : lights)
         proxy.applyLight(light);
      proxy.endLight(true);
      const GBitmap* map = mGround->getLightMap();
      const U8* bits = map->getAddress(0, 0);
      return std::vector<U8>(bits, bits + TerrainBlock::LightMapSize * TerrainBlock::LightMapSize * 2);
   }

   TerrainBlock* mGround = nullptr;
   std::vector<LightRecord> mLights;
};
} // namespace

TEST_F(TerrainLightingWorkersTest, EveryWorkerCountGivesTheSameLightMap)
{
   const std::vector<U8> one = lightGround("1", mLights);
   for (const char* workers : {"2", "4"})
      EXPECT_TRUE(lightGround(workers, mLights) == one) << workers << " workers";

   // Both shares are at work in the fixture: without the lamps' shadows, and with the texels'
   // area tests off, the map changes.
   std::vector<LightRecord> unshadowed = mLights;
   for (U32 i = 0; i < 3; i++)
      unshadowed[i].castsShadows = false;
   EXPECT_FALSE(lightGround("4", unshadowed) == one) << "the room and the ridge should hide ground from the lamps";
   Con::setBoolVariable("$pref::sceneLighting::terrainAllowLexelSplits", true);
   EXPECT_FALSE(lightGround("4", mLights) == one) << "the room should shade the ground under the sun";
}
