// The terrain block's client ghost, over two connections in one process joined by the test pipe:
// the fields, the CRC and the runs arrive, the ghost shares the server's file, a bump scale not
// above 0 goes out as 0.0001, and hostile updates are invalid packets.
#include "../sim/netTestPipe.h"
#include "terrainTestFixture.h"

#include "dgl/gBitmap.h"
#include "sim/netObject.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CONOBJECT(PipeConnection);
IMPLEMENT_CO_NETOBJECT(TestGhost);
IMPLEMENT_CONOBJECT(TestScope);
IMPLEMENT_CO_NETEVENT(TestEvent, NetEvent::DirAny);

namespace
{
class TerrainGhostTest : public TerrainFixture<NetTest>
{
protected:
   void SetUp() override
   {
      TerrainFixture<NetTest>::SetUp();
      TextureManager::create();
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      mFile = useFixture("flat");
      addFile("grass.png", readBytes(VELMAR_TEST_DATA "/grass.png"));
   }

   void TearDown() override
   {
      TerrainFixture<NetTest>::TearDown();
      TextureManager::destroy();
   }

   /// The server block on flat.ter with more fields, ghosted to the client; the client's ghost.
   TerrainBlock* ghostOf(const std::string& fields)
   {
      mServerBlock = makeBlock(mFile, fields);
      EXPECT_NE(mServerBlock, nullptr) << lastLogLines(3);
      if (!mServerBlock)
         return nullptr;
      connect();
      mServer->activateGhosting();
      TerrainBlock* ghost = nullptr;
      runUntil([&] {
         for (SimObject* object : *mClient.getObject())
            if ((ghost = dynamic_cast<TerrainBlock*>(object)) != nullptr)
               return true;
         return !mClient->errors.empty();
      });
      return ghost;
   }

   std::string mFile;
   TerrainBlock* mServerBlock = nullptr;
};

/// An update as the server writes its InitMask fields, with the given values.
struct InitFields
{
   U32 crc = 0;
   F32 bumpScale = 1, bumpOffset = 0.01f;
   S32 squareSize = 8;
   U32 runCount = 0;
   U32 runsWritten = 0;
};

void writeInit(BitStream& stream, const InitFields& f, const char* file)
{
   stream.writeFlag(true);
   stream.write(f.crc);
   stream.writeFlag(true);
   stream.writeString(file);
   stream.writeString("");
   stream.writeString("");
   stream.write(f.bumpScale);
   stream.write(f.bumpOffset);
   stream.write(S32(8));
   stream.write(f.squareSize);
   stream.write(f.runCount);
   for (U32 i = 0; i < f.runsWritten; i++)
      stream.write(S32(i));
   stream.writeFlag(false);
}
} // namespace

TEST_F(TerrainGhostTest, TheGhostHasTheFieldsTheRunsAndTheServersFile)
{
   TerrainBlock* ghost = ghostOf("squareSize = 4; emptySquares = \"81984 131172\"; bumpScale = 2; bumpOffset = 0.5; "
                                 "zeroBumpScale = 3; tile = false; ignoreZodiacs = true;");
   ASSERT_NE(ghost, nullptr) << (mClient->errors.empty() ? "" : mClient->errors[0]);
   EXPECT_TRUE(ghost->isClientObject());
   EXPECT_EQ(ghost->getFileCRC(), mServerBlock->getFileCRC());
   EXPECT_NE(ghost->getFileCRC(), 0u);
   EXPECT_EQ(ghost->getSquareSize(), 4);
   EXPECT_EQ(ghost->getBumpScale(), 2.0f);
   EXPECT_EQ(ghost->getBumpOffset(), 0.5f);
   EXPECT_EQ(ghost->getZeroBumpScale(), 3);
   EXPECT_FALSE(ghost->isTiling());
   EXPECT_TRUE(ghost->ignoresZodiacs());
   EXPECT_EQ(std::vector<S32>(ghost->getEmptySquareRuns().begin(), ghost->getEmptySquareRuns().end()),
             (std::vector<S32>{81984, 131172}));
   EXPECT_EQ(ghost->getPosition(), Point3F(-512, -512, 0));
   ASSERT_NE(ghost->getLightMap(), nullptr);
   EXPECT_EQ(ghost->getLightMap()->getWidth(), 512u);
   EXPECT_EQ(mServerBlock->getLightMap(), nullptr);

   // One file for both: an edit through the server's block shows in the ghost.
   EXPECT_EQ(ghost->getTerrainFile(), mServerBlock->getTerrainFile());
   mServerBlock->setHeight(Point2I(20, 30), 12.5f);
   F32 height = 0;
   ASSERT_TRUE(ghost->getHeight(Point2F(20 * 4, 30 * 4), &height));
   EXPECT_EQ(height, 12.5f);
}

// The editor's empty squares travel on their own: packed on the server, they reach the ghost.
TEST_F(TerrainGhostTest, EmptySquareRunsFollowTheServer)
{
   TerrainBlock* ghost = ghostOf("");
   ASSERT_NE(ghost, nullptr);
   TerrainFile* file = mServerBlock->getTerrainFile();
   for (U32 i = 500; i < 510; i++)
      file->mMaterialMap[i].flags |= TerrainFile::EmptySquare;
   mServerBlock->packEmptySquares();
   ASSERT_TRUE(runUntil([&] { return ghost->getEmptySquareRuns().size() == 1; }));
   EXPECT_EQ(ghost->getEmptySquareRuns()[0], S32(500 | (10 << 16)));
   EXPECT_TRUE(file->findSquare(0, 500 & 255, 500 >> 8)->flags & QuadSquare::EntirelyEmpty);
}

TEST_F(TerrainGhostTest, ABumpScaleNotAbove0GoesOutAs00001)
{
   TerrainBlock* ghost = ghostOf("bumpScale = 0;");
   ASSERT_NE(ghost, nullptr);
   EXPECT_TRUE(logContains("Bump scale cannot be less than or equal to 0.  Setting to 0.0001."));
   EXPECT_EQ(ghost->getBumpScale(), 0.0001f);
}

// The ghost compares the server's CRC with its own file's: another CRC refuses the ghost with
// the connection's error.
TEST_F(TerrainGhostTest, AnotherCrcRefusesTheGhost)
{
   ASSERT_NE(mServerBlock = makeBlock(mFile), nullptr);
   for (const bool same : {true, false})
   {
      U8 buffer[1500];
      BitStream stream(buffer, sizeof(buffer));
      InitFields fields;
      fields.crc = mServerBlock->getFileCRC() + (same ? 0 : 1);
      writeInit(stream, fields, mFile.c_str());
      stream.setPosition(0);
      TerrainBlock* ghost = new TerrainBlock;
      ghost->setNetFlags(NetObject::IsGhost);
      NetConnection::clearLastError();
      ghost->unpackUpdate(nullptr, &stream);
      EXPECT_FALSE(NetConnection::hasLastError());
      EXPECT_EQ(ghost->registerObject(), same);
      EXPECT_STREQ(NetConnection::getLastError(),
                   same ? "" : "Your terrain file doesn't match the version that is running on the server.");
      if (same)
         ghost->deleteObject();
      else
         delete ghost;
   }
}

namespace
{
struct HostileUpdate
{
   const char* name;
   InitFields fields;
};

void PrintTo(const HostileUpdate& c, std::ostream* out)
{
   *out << c.name;
}

InitFields hostile(S32 squareSize, F32 bumpScale, U32 runCount, U32 runsWritten)
{
   InitFields f;
   f.squareSize = squareSize;
   f.bumpScale = bumpScale;
   f.runCount = runCount;
   f.runsWritten = runsWritten;
   return f;
}

class TerrainHostileUpdateTest : public TerrainGhostTest, public ::testing::WithParamInterface<HostileUpdate>
{
};
} // namespace

// A run count beyond the packet, a square size outside 1 .. 4096 or a float that is no number:
// the update is an invalid packet, which ends the connection.
TEST_P(TerrainHostileUpdateTest, IsAnInvalidPacket)
{
   U8 buffer[1500];
   BitStream stream(buffer, sizeof(buffer));
   writeInit(stream, GetParam().fields, mFile.c_str());
   const S32 written = S32(stream.getPosition());
   stream.setBuffer(buffer, written);
   TerrainBlock ghost;
   ghost.setNetFlags(NetObject::IsGhost);
   NetConnection::clearLastError();
   ghost.unpackUpdate(nullptr, &stream);
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet TerrainBlock::unpackUpdate()");
}

INSTANTIATE_TEST_SUITE_P(Updates, TerrainHostileUpdateTest,
                         ::testing::Values(HostileUpdate{"runsPastThePacket", hostile(8, 1, 1000000, 3)},
                                           HostileUpdate{"runCountOneOver", hostile(8, 1, 4, 3)},
                                           HostileUpdate{"squareSize0", hostile(0, 1, 0, 0)},
                                           HostileUpdate{"squareSizeNegative", hostile(-8, 1, 0, 0)},
                                           HostileUpdate{"squareSizeTooLarge", hostile(4097, 1, 0, 0)},
                                           HostileUpdate{"bumpScaleNotANumber", hostile(8, std::nanf(""), 0, 0)}),
                         [](const ::testing::TestParamInfo<HostileUpdate>& info) { return std::string(info.param.name); });

// A remote client without a material texture refuses the block; the server needs none.
TEST_F(TerrainGhostTest, ARemoteClientWithoutAMaterialTextureRefusesTheBlock)
{
   std::filesystem::remove(at("grass.png"));
   ResourceManager->removeDeletedFile(at("grass.png").c_str());
   EXPECT_EQ(ghostOf(""), nullptr);
   EXPECT_NE(mServerBlock, nullptr);
   EXPECT_FALSE(mClient->errors.empty());
   EXPECT_TRUE(logContains("Missing terrain texture: " + mScratch + "/grass"));
}

// The client loads the detail texture, and the bump texture twice (plain and inverted); a bump
// texture it cannot find only costs the bump mapping, with its error.
TEST_F(TerrainGhostTest, TheGhostLoadsItsDetailAndBumpTextures)
{
   const std::string grass = mScratch + "/grass";
   TerrainBlock* ghost = ghostOf("detailTexture = \"" + grass + "\"; bumpTexture = \"" + mScratch + "/nobump\";");
   ASSERT_NE(ghost, nullptr) << (mClient->errors.empty() ? "" : mClient->errors[0]);
   EXPECT_FALSE(ghost->getDetailTexture().isNull());
   EXPECT_TRUE(ghost->getBumpTexture().isNull());
   EXPECT_TRUE(ghost->getInvertedBumpTexture().isNull());
   // The message is two lines: the error, then the name.
   const std::vector<std::string> lines = logBufferTexts();
   const auto error = std::find(lines.begin(), lines.end(), "Error: missing bump map texture");
   ASSERT_NE(error, lines.end());
   ASSERT_NE(error + 1, lines.end());
   EXPECT_EQ(*(error + 1), mScratch + "/nobump");
   EXPECT_TRUE(mServerBlock->getDetailTexture().isNull()) << "the server loads no texture";

   mServerBlock->setDataField(StringTable->insert("bumpTexture"), nullptr, grass.c_str());
   mServerBlock->afterInspectorApply();
   ASSERT_TRUE(runUntil([&] { return !ghost->getBumpTexture().isNull(); }));
   EXPECT_FALSE(ghost->getInvertedBumpTexture().isNull());
   EXPECT_NE(ghost->getBumpTexture().getObject(), ghost->getInvertedBumpTexture().getObject());
}
