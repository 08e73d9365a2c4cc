// The terraformer with a world: a terrain block ghosted to a local client in this process. The
// materials it paints on the client's copy (slots, shares, the cut, the limits and the test
// picture), the relight after a new height field, and the local client's camera it reads and
// places.
#include "../game/localGame.h"
#include "../game/testShapeData.h"
#include "editorTestFixture.h"

#include "editor/terraformer.h"
#include "core/fileStream.h"
#include "game/moveManager.h"
#include "sim/netStringTable.h"
#include "terrain/terrData.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Each test starts with a server-side block and a terraformer but no client. Tests that paint call
// connect() first, because setMaterials returns 0 until a local client holds the block's ghost.
// Results are mostly read from the server block's terrain file.
class TerraformerWorldTest : public EditorTest
{
protected:
   void SetUp() override
   {
      EditorTest::SetUp();
      // The string table and the move manager are set up before a test can open a connection;
      // TearDown closes the connections before it destroys the table.
      NetStringTable::create();
      MoveManager::init();
      run("makeTestTerrain(\"" + at("hills.ter") + "\");");
      mServerBlock = find<TerrainBlock>(eval("new TerrainBlock(Terrain) { terrainFile = \"" + at("hills.ter") +
                                             "\"; }").c_str());
      ASSERT_NE(mServerBlock, nullptr);
      run("new Terraformer(Tf);");
      mTf = find<Terraformer>("Tf");
   }

   void TearDown() override
   {
      // This also runs after tests that never connected, when both pointers are still null.
      closeLocalGame(mClient, mServer);
      NetStringTable::destroy();
      EditorTest::TearDown();
   }

   /// A local client that holds the block's ghost; the ghost.
   TerrainBlock* connect()
   {
      connectLocalGame(mClient, mServer);
      mServer->activateGhosting();
      // The ghost may need several packet rounds to arrive, so the loop polls and stops as soon as
      // it resolves. After 20 rounds without it the result is null, which the tests assert
      // against.
      for (U32 i = 0; i < 20 && !clientBlock(); i++)
         exchangeGamePackets(mServer, mClient, 1);
      return clientBlock();
   }

   TerrainBlock* clientBlock() const
   {
      if (!mServer)
         return nullptr;
      // The index is negative while the block is not ghosted. Otherwise the client turns the
      // server's index into its own object, a different block from mServerBlock.
      const S32 index = mServer->getGhostIndex(mServerBlock);
      return index < 0 ? nullptr : dynamic_cast<TerrainBlock*>(mClient->resolveGhost(index));
   }

   /// Every cell of a register set to one value.
   void fill(S32 number, F32 value)
   {
      HeightRegister& reg = *mTf->getRegister(number);
      for (U32 i = 0; i < reg.getCellCount(); i++)
         reg.values()[i] = value;
   }

   // After fill() each square has the same masks, so the default square stands for the whole map.
   U8 alpha(U32 slot, U32 x = 17, U32 y = 93) const
   {
      return mServerBlock->getTerrainFile()->mMaterialAlphaMap[slot][TerrainFile::squareIndex(S32(x), S32(y))];
   }

   std::string materialName(U32 slot) const
   {
      // A slot without a material can hold a null name, and a std::string must not be built from
      // null.
      const char* name = mServerBlock->getTerrainFile()->mMaterialFileName[slot];
      return name ? name : "";
   }

   TerrainBlock* mServerBlock = nullptr;
   Terraformer* mTf = nullptr;
   SimObjectPtr<GameConnection> mClient;
   SimObjectPtr<GameConnection> mServer;
};

TEST_F(TerraformerWorldTest, EqualMasksShareTheSquareEvenly)
{
   ASSERT_NE(connect(), nullptr);
   fill(0, 0.5f);
   fill(1, 0.5f);
   EXPECT_EQ(eval("Tf.setMaterials(\"0 1\", \"grass rock\")"), "1");
   EXPECT_EQ(materialName(0), "grass");
   EXPECT_EQ(materialName(1), "rock");
   EXPECT_EQ(materialName(2), "");
   // 0.5 of a total of 1.0 gives 127.5 of 255, cut to 127, so the two alphas add up to 254 and not
   // 255.
   EXPECT_EQ(alpha(0), 127);
   EXPECT_EQ(alpha(1), 127);
   EXPECT_EQ(alpha(2), 0);
   // The base material map holds a slot number; with equal shares it is the first slot.
   EXPECT_EQ(mServerBlock->getTerrainFile()->mBaseMaterialMap[TerrainFile::squareIndex(17, 93)], 0);
}

TEST_F(TerraformerWorldTest, AShareBelowFifteenPercentIsDropped)
{
   ASSERT_NE(connect(), nullptr);
   fill(0, 0.1f);
   fill(1, 0.9f);
   // One square differs from the rest, which shows that the cut is decided square by square.
   mTf->getRegister(0)->at(5, 6) = 0.2f;
   EXPECT_EQ(eval("Tf.setMaterials(\"0 1\", \"grass rock\")"), "1");
   // 0.1 of 1.0 is 10 percent, so slot 0 goes to zero and slot 1 is scaled up to the full 255;
   // without that rescaling it would stay at 229.
   EXPECT_EQ(alpha(0), 0);
   EXPECT_EQ(alpha(1), 255);
   // 0.2 of 1.1 is above the cut.
   EXPECT_EQ(alpha(0, 5, 6), U8(0.2f * 255.0f / 1.1f));
   EXPECT_EQ(mServerBlock->getTerrainFile()->mBaseMaterialMap[TerrainFile::squareIndex(17, 93)], 1);
}

TEST_F(TerraformerWorldTest, NamesDifferingInCaseShareASlot)
{
   ASSERT_NE(connect(), nullptr);
   fill(0, 0.25f);
   fill(1, 0.25f);
   fill(2, 0.5f);
   EXPECT_EQ(eval("Tf.setMaterials(\"0 1 2\", \"Grass grass rock\")"), "1");
   // The string table keeps the spelling it met first, so the case is not compared.
   EXPECT_STRCASEEQ(materialName(0).c_str(), "grass");
   // The two spellings take one slot, so rock moves down to slot 1 although it is third in the
   // list. The masks of the shared slot add up: 0.25 + 0.25 is half of the total, hence 127 for
   // both slots.
   EXPECT_STRCASEEQ(materialName(1).c_str(), "rock");
   EXPECT_EQ(materialName(2), "");
   EXPECT_EQ(alpha(0), 127);
   EXPECT_EQ(alpha(1), 127);
}

TEST_F(TerraformerWorldTest, SevenEqualMasksKeepTheirWeights)
{
   ASSERT_NE(connect(), nullptr);
   // Each share is 1/7, about 14.3 percent, so all seven are under the 15 percent cut. Dropping
   // them would leave the square with no material; the weights are kept instead, 255 / 7 = 36
   // each.
   for (S32 i = 0; i < 7; i++)
      fill(i, 1.0f);
   EXPECT_EQ(eval("Tf.setMaterials(\"0 1 2 3 4 5 6\", \"a b c d e f g\")"), "1");
   for (U32 slot = 0; slot < 7; slot++)
      EXPECT_EQ(alpha(slot), 255 / 7) << slot;
}

TEST_F(TerraformerWorldTest, RefusedListsChangeNothing)
{
   ASSERT_NE(connect(), nullptr);
   fill(0, 1.0f);
   // Paint a known state first, so that the checks at the end can tell a refused call from one
   // that painted part of its list.
   ASSERT_EQ(eval("Tf.setMaterials(\"0\", \"sand\")"), "1");
   // Nine names are refused even though the mask is the same register each time.
   EXPECT_EQ(eval("Tf.setMaterials(\"0 0 0 0 0 0 0 0 0\", \"a b c d e f g h i\")"), "0");
   EXPECT_TRUE(logContains("maximum number of DML Material Exceeded"));
   EXPECT_EQ(eval("Tf.setMaterials(\"0 1\", \"grass\")"), "0");
   EXPECT_TRUE(logContains("Terraformer::setMaterials - 2 masks and 1 material names"));
   // The size of 512 stays set on the terraformer, so this case has to come after the ones that
   // need a size the terrain accepts.
   run("Tf.setTerrainInfo(512, 8, 100, 300, 0);");
   EXPECT_EQ(eval("Tf.setMaterials(\"0\", \"grass\")"), "0");
   EXPECT_TRUE(logContains("Terraformer::setMaterials - the block size 512 is above the terrain's 256."));
   EXPECT_EQ(materialName(0), "sand");
   EXPECT_EQ(materialName(1), "");
   EXPECT_EQ(alpha(0), 255);
}

TEST_F(TerraformerWorldTest, WithoutAClientCopyNothingIsPainted)
{
   fill(0, 1.0f);
   // No connect() here. The name is recorded rather than taken to be empty, since the test terrain
   // file may bring its own.
   const std::string before = materialName(0);
   EXPECT_EQ(eval("Tf.setMaterials(\"0\", \"grass\")"), "0");
   EXPECT_TRUE(logContains("Terraformer::setMaterials - the terrain has no copy on a local client."));
   EXPECT_EQ(materialName(0), before);
}

TEST_F(TerraformerWorldTest, TheAlphaMapsAreInTheSavedTerrainFile)
{
   ASSERT_NE(connect(), nullptr);
   // Two opposite ramps along x: the masks add up to 1 on each square, with only register 0 at x =
   // 255 and only register 1 at x = 0.
   for (S32 y = 0; y < 256; y++)
      for (S32 x = 0; x < 256; x++)
      {
         mTf->getRegister(0)->at(x, y) = F32(x) / 255.0f;
         mTf->getRegister(1)->at(x, y) = 1.0f - F32(x) / 255.0f;
      }
   ASSERT_EQ(eval("Tf.setMaterials(\"0 1\", \"grass rock\")"), "1");
   ASSERT_EQ(eval("Terrain.save(\"" + at("painted.ter") + "\")"), "1");
   const std::vector<U8> bytes = readBytes(at("painted.ter"));
   // The bytes are parsed into a separate TerrainFile owned by this test, so the comparison is
   // with what was written and not with the live block's data.
   std::unique_ptr<TerrainFile> saved(TerrainFile::read(bytes.data(), U32(bytes.size()), "painted.ter"));
   ASSERT_NE(saved, nullptr);
   const TerrainFile& live = *mServerBlock->getTerrainFile();
   for (U32 slot = 0; slot < 2; slot++)
   {
      ASSERT_NE(saved->mMaterialAlphaMap[slot], nullptr) << slot;
      EXPECT_EQ(std::memcmp(saved->mMaterialAlphaMap[slot], live.mMaterialAlphaMap[slot], TerrainFile::SquareCount), 0);
   }
   // At x = 255 the masks are 1 and 0, so slot 0 has the whole square; at x = 0 it is the other
   // way round.
   EXPECT_EQ(saved->mMaterialAlphaMap[0][TerrainFile::squareIndex(255, 4)], 255);
   EXPECT_EQ(saved->mMaterialAlphaMap[1][TerrainFile::squareIndex(0, 4)], 255);
   EXPECT_EQ(std::memcmp(saved->mBaseMaterialMap, live.mBaseMaterialMap, TerrainFile::SquareCount), 0);
}

TEST_F(TerraformerWorldTest, TheTestPictureMixesTheMaterialsPictures)
{
   ASSERT_NE(connect(), nullptr);
   GBitmap red(4, 4, false, GBitmap::RGB);
   for (U32 y = 0; y < 4; y++)
      for (U32 x = 0; x < 4; x++)
         red.setColor(x, y, ColorI(255, 0, 0, 255));
   {
      FileStream file;
      ASSERT_TRUE(file.open(at("red.png").c_str(), FileStream::Write));
      ASSERT_TRUE(red.writePNG(file));
   }
   // The picture was written during the test, so its path is added to the resource manager before
   // a material name refers to it.
   ResourceManager->addCreatedPath(at("red.png").c_str());
   fill(0, 1.0f);
   fill(1, 1.0f);
   // Remove a picture left by an earlier run, which could otherwise be read back as this run's
   // result.
   std::remove("terrain.png");
   run("$terrainTestBmp = true;");
   ASSERT_EQ(eval("Tf.setMaterials(\"0 1\", \"" + at("red.png") + " missingMaterial\")"), "1");
   GBitmap picture;
   {
      FileStream file;
      ASSERT_TRUE(file.open("terrain.png", FileStream::Read));
      ASSERT_TRUE(picture.readPNG(file));
   }
   std::remove("terrain.png");
   // 2048 pixels over 256 squares is 8 pixels to a square.
   ASSERT_EQ(picture.getWidth(), 2048u);
   ASSERT_EQ(picture.getHeight(), 2048u);
   // Half of red and half of the black a material without a picture paints.
   for (const Point2I& p : {Point2I(0, 0), Point2I(2047, 2047), Point2I(1000, 3)})
   {
      ColorI color;
      ASSERT_TRUE(picture.getColor(U32(p.x), U32(p.y), color));
      EXPECT_EQ(color, ColorI(128, 0, 0, 255)) << p.x << " " << p.y;
   }
}

TEST_F(TerraformerWorldTest, SetTerrainRelightsTheClientCopy)
{
   TerrainBlock* client = connect();
   ASSERT_NE(client, nullptr);
   ASSERT_NE(client->getLightMap(), nullptr);
   // A copy of the pixels, because the relight may write into the same bitmap.
   const GBitmap before(*client->getLightMap());
   mTf->canyon(0, 2.0f, 0.0f, 1);
   EXPECT_EQ(eval("Tf.setTerrain(0)"), "1");
   // The light map is fetched again rather than kept from before, in case setTerrain put another
   // bitmap in its place. No packets are exchanged after setTerrain, so the relight happens within
   // the call.
   const GBitmap& after = *client->getLightMap();
   EXPECT_NE(std::memcmp(before.getBits(), after.getBits(), before.getLevelSize(0)), 0);
   // The client shares the server's heights.
   F32 height = 0;
   ASSERT_TRUE(client->getHeight(Point2F(0, 0), &height));
   EXPECT_EQ(height, 400.0f);
}

TEST_F(TerraformerWorldTest, TheCameraIsTheLocalClientsControlObject)
{
   ASSERT_NE(connect(), nullptr);
   TestShape* camera = newTestShape();
   camera->setPosition(Point3F(10, 20, 500));
   ASSERT_TRUE(camera->registerObject());
   Sim::getRootGroup()->addObject(camera);
   // The control object is set on the server's end of the connection, and the terraformer finds it
   // from there without a further packet exchange.
   mServer->setControlObject(camera);
   EXPECT_EQ(eval("Tf.getCameraPosition()"), "10 20 500");
   // Over the hill at grid point (64, 64), 625 high: set down 10 above it.
   run("Tf.setCameraPosition(-512, -512);");
   EXPECT_EQ(camera->getPosition(), Point3F(-512, -512, 635));
   // 1000 is already more than 10 above the ground at 625, so the height is taken as given.
   run("Tf.setCameraPosition(-512, -512, 1000);");
   EXPECT_EQ(camera->getPosition().z, 1000.0f);
   // 626 is above the ground but by less than 10, so it is raised to 625 + 10 = 635.
   run("Tf.setCameraPosition(-512, -512, 626);");
   EXPECT_EQ(camera->getPosition().z, 635.0f);
   // Over an empty square z stays.
   TerrainFile& file = *mServerBlock->getTerrainFile();
   file.mMaterialMap[TerrainFile::squareIndex(64, 64)].flags |= TerrainFile::EmptySquare;
   // The flag was written straight into the material map; this call carries it over to the grid
   // data.
   mServerBlock->updateGridEmptyFlags();
   // (-510 + 1024) / 8 = 64.25, so the point is inside square 64 on both axes. The 3 is far below
   // the hill and would be raised to it if the square were not empty.
   run("Tf.setCameraPosition(-510, -510, 3);");
   EXPECT_EQ(camera->getPosition(), Point3F(-510, -510, 3));
   // setTerrain sets the camera down where it stands.
   file.mMaterialMap[TerrainFile::squareIndex(64, 64)].flags &= U8(~TerrainFile::EmptySquare);
   mServerBlock->updateGridEmptyFlags();
   mTf->canyon(0, 1.0f, 0.0f, 1);
   ASSERT_EQ(eval("Tf.setTerrain(0)"), "1");
   F32 height = 0;
   // getHeight takes positions from the block's corner, so the world position is shifted by 1024.
   ASSERT_TRUE(mServerBlock->getHeight(Point2F(-510 + 1024, -510 + 1024), &height));
   EXPECT_EQ(camera->getPosition(), Point3F(-510, -510, height + 10.0f));
}
} // namespace
