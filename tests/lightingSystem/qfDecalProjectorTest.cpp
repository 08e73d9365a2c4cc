// The decal projector and the decal functions over the terrain writer's ground, with a local
// client (the functions cast their rays in the client container): drops onto the ground and onto
// nothing, blood that sticks only to flat, axis-aligned surfaces, and a projector that projects
// over ground, not over a hole, and again only when it moved.
#include "../game/shapeWorldTest.h"
#include "lightingSystem/qfDecalProjector.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/fxDecalManager.h"
#include "terrain/terrData.h"
#include <filesystem>

namespace
{
class DecalProjectorTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      SceneGraphWorld::create();
      mDecals = new DecalManager;
      mFxDecals = new fxDecalManager;
      gDecalManager = mDecals;
      gFxDecalManager = mFxDecals;
      ResourceManager->registerExtension(".ter", constructTerrainFile);
      for (const char* name : {"flat.ter", "slope30.ter"})
         std::filesystem::copy_file(std::string(VELMAR_TERRAIN_FIXTURES) + "/" + name, at(name));
      ResourceManager->setModPathsFromText(mScratch.c_str());
      run("datablock DecalData(Splat) { sizeX = 0.5; sizeY = 0.5; textureName = \"splat\"; };");
   }
   void TearDown() override
   {
      gDecalManager = nullptr;
      gFxDecalManager = nullptr;
      delete mDecals;
      delete mFxDecals;
      ShapeWorldTest::TearDown();
      SceneGraphWorld::destroy();
   }

   /// A terrain block of the fixture on the server, ghosted to the local client.
   void ground(const char* fixture, const std::string& fields = "")
   {
      run(std::string("new TerrainBlock(Ground) { terrainFile = \"") + at(fixture) + "\"; " + fields + " };");
      ASSERT_NE(Sim::findObject("Ground"), nullptr);
      connectLocally();
      exchange(6);
      ASSERT_NE(ghostOf<TerrainBlock>(dynamic_cast<TerrainBlock*>(Sim::findObject("Ground"))), nullptr);
   }

   DecalManager* mDecals = nullptr;
   fxDecalManager* mFxDecals = nullptr;
};
} // namespace

TEST_F(DecalProjectorTest, DropsLandOnTheGroundAndBloodOnlyOnFlatGround)
{
   ground("flat.ter");
   ASSERT_FALSE(HasFatalFailure());
   const TerrainBlock* block = dynamic_cast<TerrainBlock*>(Sim::findObject("Ground"));
   const Point3F centre = block->getPosition() + Point3F(1000, 1000, 0);
   const std::string at = std::to_string(centre.x) + " " + std::to_string(centre.y) + " ";

   run("_qfDropDecal(\"" + at + "5\", \"1 0 0\", \"0 0 1\", \"1 1 1\", Splat);");
   ASSERT_EQ(mDecals->getDecals().size(), 1u);
   // High above, the drop of 100 units reaches nothing.
   Con::clearLogBuffer();
   run("_qfDropDecal(\"" + at + "500\", \"1 0 0\", \"0 0 1\", \"1 1 1\", Splat);");
   EXPECT_TRUE(logContains("Error in _qfDropDecal: no drop object found."));
   EXPECT_EQ(mDecals->getDecals().size(), 1u);

   EXPECT_EQ(eval("_qfBloodDecal(\"" + at + "5\", \"1 0 0\", \"0 0 -1\", \"1 1 1\", Splat)"), "1");
   EXPECT_EQ(mDecals->getDecals().size(), 2u);
   EXPECT_EQ(eval("_qfBloodDecal(\"" + at + "5\", \"1 0 0\", \"0 0 -1\", \"1 1 1\", NoSuchDecal)"), "0");
   // Aimed up, or too far above (the ray reaches 10 units): nothing.
   EXPECT_EQ(eval("_qfBloodDecal(\"" + at + "5\", \"1 0 0\", \"0 0 1\", \"1 1 1\", Splat)"), "0");
   EXPECT_EQ(eval("_qfBloodDecal(\"" + at + "20\", \"1 0 0\", \"0 0 -1\", \"1 1 1\", Splat)"), "0");
   // The effect kind keeps the up vector it is given and lays its decal in the effect manager.
   EXPECT_EQ(eval("_qfBloodfxDecal(\"" + at + "5\", \"1 0 0\", \"0 0 -1\", \"1 1 1\", Splat)"), "1");
   EXPECT_EQ(mFxDecals->getDecals().size(), 1u);
   run("_qfCreateDecal(\"" + at + "0\", \"1 0 0\", \"0 0 1\", \"1 1 1\", Splat);");
   EXPECT_EQ(mDecals->getDecals().size(), 3u);
}

TEST_F(DecalProjectorTest, BloodIsRefusedOnASlope)
{
   ground("slope30.ter");
   ASSERT_FALSE(HasFatalFailure());
   const TerrainBlock* block = dynamic_cast<TerrainBlock*>(Sim::findObject("Ground"));
   const Point3F place = block->getPosition() + Point3F(800, 1000, 0);
   F32 height = 0;
   ASSERT_TRUE(block->getHeight(Point2F(800, 1000), &height));
   const std::string at =
      std::to_string(place.x) + " " + std::to_string(place.y) + " " + std::to_string(height + 3.0f);
   EXPECT_EQ(eval("_qfBloodDecal(\"" + at + "\", \"1 0 0\", \"0 0 -1\", \"1 1 1\", Splat)"), "0");
   EXPECT_TRUE(mDecals->getDecals().empty());
   // The same drop lands: only blood needs flat ground.
   run("_qfDropDecal(\"" + at + "\", \"1 0 0\", \"0 0 1\", \"1 1 1\", Splat);");
   EXPECT_EQ(mDecals->getDecals().size(), 1u);
}

TEST_F(DecalProjectorTest, AProjectorProjectsOverGroundNotOverAHoleAndAgainOnlyWhenMoved)
{
   // Squares 10 to 12 of row 10 are a hole (first square + length x 65536).
   ground("flat.ter", "emptySquares = \"" + std::to_string(10 * 256 + 10 + 3 * 65536) + "\";");
   ASSERT_FALSE(HasFatalFailure());
   const TerrainBlock* block = dynamic_cast<TerrainBlock*>(Sim::findObject("Ground"));
   const F32 square = F32(block->getSquareSize());
   const Point3F origin = block->getPosition();
   const auto place = [&](F32 squareX, F32 squareY) {
      return std::to_string(origin.x + squareX * square) + " " + std::to_string(origin.y + squareY * square) +
             " 6 1 0 0 3.14159265";
   };
   // Turned over (half a turn about x, in radians): its +Z axis points down.
   run("new qfDecalProjector(OverGround) { dataBlock = Splat; }; OverGround.setTransform(\"" + place(40.5f, 40.5f) +
       "\");"
       "new qfDecalProjector(OverHole) { dataBlock = Splat; }; OverHole.setTransform(\"" + place(11.5f, 10.5f) +
       "\");");
   EXPECT_EQ(eval("OverGround.isProjecting()"), "1");
   EXPECT_EQ(eval("OverHole.isProjecting()"), "0");
   qfDecalProjector* projector = dynamic_cast<qfDecalProjector*>(Sim::findObject("OverGround"));
   ASSERT_NE(projector, nullptr);
   EXPECT_NEAR(projector->getHitPoint().z, 0.0f, 1e-4f);
   EXPECT_NEAR(projector->getHitNormal().z, 1.0f, 1e-5f);

   // The client lays the hit's decal, turned by the projector's X axis.
   exchange(4);
   qfDecalProjector* ghost = ghostOf<qfDecalProjector>(projector);
   ASSERT_NE(ghost, nullptr);
   EXPECT_TRUE(ghost->isProjecting());
   ASSERT_EQ(mFxDecals->getDecals().size(), 1u);

   // Unmoved, it keeps its hit; moved over the hole, it projects nothing.
   run("OverGround.setTransform(OverGround.getTransform());");
   EXPECT_EQ(eval("OverGround.isProjecting()"), "1");
   run("OverGround.setTransform(\"" + place(10.5f, 10.5f) + "\");");
   EXPECT_EQ(eval("OverGround.isProjecting()"), "0");
   exchange(4);
   EXPECT_FALSE(ghost->isProjecting());
}
