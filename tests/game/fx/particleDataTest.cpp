// The particle datablock's frame lists and tile corners, its copy for substitutions, its
// network form (the size of a default one, pinned, and the keys a client reads back), and
// hostile network forms of the particle and emitter datablocks, which are refused or capped
// without allocating by their counts.
#include "../../console/simTestFixture.h"
#include "../../printedLines.h"
#include "core/bitStream.h"
#include "game/fx/particleEmitter.h"
#include "zph/zphParticlePool.h"
#include <cmath>
#include <string>
#include <vector>

namespace
{
struct FrameCase
{
   const char* name;
   S32 x, y;
   const char* text;
   std::vector<U8> frames;
};

void PrintTo(const FrameCase& c, std::ostream* out)
{
   *out << c.name;
}

const FrameCase FrameCases[] = {
   {"rangesBothWays", 4, 4, "0-3 7 5-2", {0, 1, 2, 3, 7, 5, 4, 3, 2}},
   {"wrappedByTheTileCount", 2, 2, "0-3 7 5-2", {0, 1, 2, 3, 3, 1, 0, 3, 2}},
   {"belowZeroWrapsUp", 4, 4, "3--5", {3, 2, 1, 0, 15, 14, 13, 12, 11}},
   {"tabsAndEmptyParts", 4, 4, "\t-2 5-\t 9", {0, 1, 2, 5, 4, 3, 2, 1, 0, 9}},
};

class FrameListTest : public ::testing::TestWithParam<FrameCase>
{
};

std::string frameCaseName(const ::testing::TestParamInfo<FrameCase>& info)
{
   return info.param.name;
}

class ParticleDataTest : public SimTest, protected PrintedLines
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      start();
   }
   void TearDown() override
   {
      stop();
      SimTest::TearDown();
   }

   template <class T> static T* find(const char* name)
   {
      return dynamic_cast<T*>(Sim::findObject(name));
   }

   /// The datablock's network form.
   static std::vector<U8> packed(SimDataBlock& dataBlock)
   {
      std::vector<U8> bytes(4096);
      BitStream out(bytes.data(), S32(bytes.size()));
      dataBlock.packData(&out);
      bytes.resize(out.getPosition());
      return bytes;
   }

   /// Sets count bits at the bit position to value, low bit first.
   static void patchBits(std::vector<U8>& bytes, S32 position, S32 count, U32 value)
   {
      BitStream stream(bytes.data(), S32(bytes.size()));
      stream.setBitPosition(position);
      stream.writeInt(value, count);
   }

   /// A client's datablock of the class read from the bytes and registered as its client
   /// registers it (then preloaded); null, with the refusal printed, when the client refuses it.
   template <class T> static T* received(std::vector<U8> bytes)
   {
      bytes.resize(bytes.size() + 8);
      BitStream in(bytes.data(), S32(bytes.size()));
      T* dataBlock = new T;
      dataBlock->unpackData(&in);
      if (!dataBlock->registerObject())
      {
         delete dataBlock;
         return nullptr;
      }
      char error[256] = "";
      if (!dataBlock->preload(false, error))
      {
         dataBlock->deleteObject();
         return nullptr;
      }
      return dataBlock;
   }
};
} // namespace

TEST_P(FrameListTest, TheFrameTextExpandsToTilesInPlayOrder)
{
   const FrameCase& c = GetParam();
   Vector<U8> frames;
   ASSERT_TRUE(ParticleData::buildFrameList(c.text, U32(c.x * c.y), frames));
   EXPECT_EQ(std::vector<U8>(frames.begin(), frames.end()), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Texts, FrameListTest, ::testing::ValuesIn(FrameCases), frameCaseName);

TEST(FrameListLimitTest, AnExpansionBeyond4096FramesIsRefusedWithinTheLimit)
{
   Vector<U8> frames;
   EXPECT_TRUE(ParticleData::buildFrameList("0-4095", 256, frames));
   EXPECT_EQ(frames.size(), 4096u);
   EXPECT_FALSE(ParticleData::buildFrameList("0-4095 0", 256, frames));
   EXPECT_FALSE(ParticleData::buildFrameList("-2147483648-2147483647", 256, frames));
   EXPECT_LE(frames.size(), 4096u);
}

TEST_F(ParticleDataTest, ASheetsTilesTakeTheirCornersFromTheTextureCoordinates)
{
   run("datablock ParticleData(Sheet) { animateTexture = true; animTexTiling = \"4 2\"; animTexFrames = \"5 0\";"
       " framesPerSec = 2; };");
   ParticleData* sheet = find<ParticleData>("Sheet");
   ASSERT_NE(sheet, nullptr);
   char error[256];
   EXPECT_TRUE(sheet->loadTextures(error));
   ASSERT_EQ(sheet->numFrames, 2);
   // Tile 5 (column 1 of row 1) has its corners at entries 6, 11, 12 and 7 of the 5 x 3 table:
   // u in quarters across, v in halves down, with the default coordinates.
   Point2F corners[4];
   sheet->getTileCorners(5, corners);
   EXPECT_EQ(corners[0], Point2F(0.25f, 0.5f));
   EXPECT_EQ(corners[1], Point2F(0.25f, 1.0f));
   EXPECT_EQ(corners[2], Point2F(0.5f, 1.0f));
   EXPECT_EQ(corners[3], Point2F(0.5f, 0.5f));

   // The copy for substitutions has a table of its own: changing it leaves the source's alone.
   ParticleData copy(*sheet, true);
   EXPECT_TRUE(copy.isTempClone());
   ASSERT_NE(copy.animTexUVs, nullptr);
   EXPECT_NE(copy.animTexUVs, sheet->animTexUVs);
   copy.animTexUVs[6] = Point2F(9.0f, 9.0f);
   copy.animTexFrames[0] = 1;
   sheet->getTileCorners(5, corners);
   EXPECT_EQ(corners[0], Point2F(0.25f, 0.5f));
   EXPECT_EQ(sheet->animTexFrames[0], 5u);
}

TEST_F(ParticleDataTest, ADefaultDatablockTakes486BitsAfterItsStatements)
{
   // From the items of the form: drag 10, wind 1, gravity 1, inherited 9, acceleration 1,
   // lifetimes 64, spin 1, spin bounds 1, spin bias 1, two flags, the key count 3 with two keys
   // of 52, names 6, corners 256, animation 1, lighting 1, second texture 1, constrain 1,
   // angles 21, size bias 1.
   ParticleData plain;
   U8 bytes[512];
   BitStream out(bytes, sizeof(bytes));
   plain.packData(&out);
   EXPECT_EQ(out.getBitPosition() - 1, 486);
}

TEST_F(ParticleDataTest, AClientReadsTheKeysAtTheirWireResolution)
{
   run("datablock ParticleData(Keys) { sizes[0] = 1; colors[0] = \"0.5 0.5 0.5 0.5\"; times[1] = 0.5;"
       " times[2] = 1; dragCoefficient = 2; gravityCoefficient = -3; lifetimeVarianceMS = 20; };");
   ParticleData* keys = find<ParticleData>("Keys");
   ASSERT_NE(keys, nullptr);
   ParticleData* copy = received<ParticleData>(packed(*keys));
   ASSERT_NE(copy, nullptr);
   EXPECT_NEAR(copy->sizes[0], 0.99794f, 1e-5f);
   EXPECT_NEAR(copy->colors[0].red, 0.496063f, 1e-6f);
   EXPECT_NEAR(copy->colors[0].alpha, 0.496063f, 1e-6f);
   EXPECT_EQ(copy->times[2], 1.0f);
   EXPECT_EQ(copy->times[7], 1.0f) << "keys after the three sent repeat the last";
   EXPECT_NEAR(copy->dragCoefficient, 2.0f, 0.005f);
   EXPECT_NEAR(copy->gravityCoefficient, -3.0f, 0.005f);
   EXPECT_EQ(copy->lifetimeVarianceMS, 20);
   copy->deleteObject();
}

TEST_F(ParticleDataTest, HostileParticleDatablocksAreRefusedWithoutAllocatingByTheirCounts)
{
   // 63 texture names where there are 50 slots: corrupt. The count's six bits begin at bit 199
   // of a default datablock's form, after its statements' flag and 198 bits of motion and keys.
   ParticleData plain;
   std::vector<U8> names = packed(plain);
   patchBits(names, 199, 6, 63);
   EXPECT_EQ(received<ParticleData>(names), nullptr);
   EXPECT_TRUE(printed("Invalid packet ParticleData::unpackData()"));

   // A sheet of 65536 x 65536 tiles and a frame text of two thousand million frames: refused,
   // and a client that reads them in place (no validation) builds neither table.
   ParticleData sheet;
   sheet.animateTexture = true;
   sheet.animTexTiling.set(65536, 65536);
   sheet.animTexFramesString = StringTable->insert("0-2000000000");
   EXPECT_EQ(received<ParticleData>(packed(sheet)), nullptr);
   EXPECT_TRUE(printed("ParticleData() bad values for animTexTiling [65536*65536 > 256], invalid datablock"));
   std::vector<U8> bytes = packed(sheet);
   BitStream in(bytes.data(), S32(bytes.size()));
   ParticleData inPlace;
   inPlace.unpackData(&in);
   char error[256];
   inPlace.loadTextures(error);
   EXPECT_EQ(inPlace.animTexUVs, nullptr);
   EXPECT_EQ(inPlace.numFrames, 0);

   sheet.animTexTiling.set(16, 16);
   EXPECT_EQ(received<ParticleData>(packed(sheet)), nullptr);
   EXPECT_TRUE(printed("ParticleData() animTexFrames expands to more than 4096 frames, invalid datablock"));
   bytes = packed(sheet);
   BitStream again(bytes.data(), S32(bytes.size()));
   inPlace.unpackData(&again);
   inPlace.loadTextures(error);
   EXPECT_EQ(inPlace.numFrames, 4096);
}

TEST_F(ParticleDataTest, HostileEmitterDatablocksAreRefusedOrCapped)
{
   run("datablock ParticleData(Endless) { lifetimeMS = 2147483647; };"
       "datablock ParticleEmitterData(Fast) { particles = \"Endless\"; ejectionPeriodMS = 1; };");
   ParticleEmitterData* fast = find<ParticleEmitterData>("Fast");
   ASSERT_NE(fast, nullptr);

   // A particle id count of 0xFFFFFFFF: the count's 32 bits begin at bit 139, after the
   // statements' flag, the base's 138 bits of periods, speeds, angles, flags and lifetimes.
   std::vector<U8> bytes = packed(*fast);
   patchBits(bytes, 139, 32, 0xFFFFFFFFu);
   EXPECT_EQ(received<ParticleEmitterData>(bytes), nullptr);
   EXPECT_TRUE(printed("Invalid packet ParticleEmitterData::unpackData()"));
   // 257 ids, more than an emitter chooses from, though the packet could hold them.
   fast->dataBlockIds.setSize(257);
   for (S32& id : fast->dataBlockIds)
      id = S32(find<ParticleData>("Endless")->getId());
   bytes = packed(*fast);
   ASSERT_GT(bytes.size(), 257u * 4u);
   EXPECT_EQ(received<ParticleEmitterData>(bytes), nullptr);
   fast->dataBlockIds.setSize(1);

   // The longest life at a period of 1 ms asks for two thousand million records: capped.
   ParticleEmitterData* copy = received<ParticleEmitterData>(packed(*fast));
   ASSERT_NE(copy, nullptr);
   EXPECT_EQ(copy->initialParticleCount, 4096);
   EXPECT_TRUE(printed("ParticleEmitterData() initialParticleCount limited to 4096"));
   copy->deleteObject();
}

TEST_F(ParticleDataTest, TheInitialListHoldsTheLongestLifeAtTheShortestPeriod)
{
   run("datablock ParticleData(Long) { lifetimeMS = 1000; lifetimeVarianceMS = 500; };"
       "datablock ParticleData(Short) { lifetimeMS = 200; };"
       "datablock ParticleEmitterData(Pair) { particles = \"Short Long\"; ejectionPeriodMS = 100;"
       " periodVarianceMS = 50; };");
   ParticleEmitterData* pair = find<ParticleEmitterData>("Pair");
   ASSERT_NE(pair, nullptr);
   EXPECT_EQ(pair->computeInitialListSize(-1), 48);
   EXPECT_EQ(pair->initialParticleCount, 48);
   pair->emissionSourceCount = 3;
   EXPECT_EQ(pair->computeInitialListSize(-1), 48);
   EXPECT_EQ(pair->initialParticleCount, 144);
   EXPECT_EQ(pair->computeInitialListSize(5), 0);
   EXPECT_EQ(pair->initialParticleCount, 144);
}

TEST_F(ParticleDataTest, AReceivedPoolThatDoesNotResolveIsClearedWithItsLine)
{
   run("datablock ParticleData(Mote) { lifetimeMS = 100; };"
       "datablock zphParticlePoolData(Pool) { poolType = \"two-pass\"; };"
       "datablock ParticleEmitterData(Pooled) { particles = \"Mote\"; poolData = Pool; poolIndex = 2; };");
   ParticleEmitterData* pooled = find<ParticleEmitterData>("Pooled");
   ASSERT_NE(pooled, nullptr);
   ASSERT_NE(pooled->poolData, nullptr);
   const std::vector<U8> bytes = packed(*pooled);
   ParticleEmitterData* found = received<ParticleEmitterData>(bytes);
   ASSERT_NE(found, nullptr);
   EXPECT_EQ(static_cast<SimObject*>(found->poolData), Sim::findObject("Pool"));
   EXPECT_EQ(found->poolIndex, 2);
   found->deleteObject();

   // The emitter that uses the pool goes first: a datablock in use is not deleted.
   const SimObjectId poolId = Sim::findObject("Pool")->getId();
   run("Pooled.delete(); Pool.delete();");
   ASSERT_EQ(Sim::findObject("Pool"), nullptr);
   ParticleEmitterData* cleared = received<ParticleEmitterData>(bytes);
   ASSERT_NE(cleared, nullptr) << "a missing pool only warns";
   EXPECT_EQ(cleared->poolData, nullptr);
   char line[128];
   std::snprintf(line, sizeof(line), "ParticleEmitterData::reload() -- bad datablockId: 0x%x (poolData)", poolId);
   EXPECT_TRUE(printed(line)) << line;
   cleared->deleteObject();
}
