// The lighting cache file read and written against the Python twin of its layout
// (data/lightingCache.py): its files read back as written, the engine's files read in Python,
// the three interior chunk forms, and the corrupt files, each refused whole with one console
// error naming the file and the check.
#include "../commandOutput.h"
#include "../console/consoleTestFixture.h"
#include "core/fileStream.h"
#include "dgl/gBitmap.h"
#include "lightingSystem/persistInfo.h"
#include <zlib.h>
#include <cstdio>
#include <cstring>

namespace
{
// fixture("good") gives the fixture directory followed by "/good.ml".
std::string fixture(const std::string& name)
{
   return std::string(VELMAR_CACHE_FIXTURES) + "/" + name + ".ml";
}

std::vector<char> fileBytes(const std::string& path)
{
   // Binary mode keeps the bytes exact; a file that can't be opened gives an empty vector.
   std::ifstream in(path, std::ios::binary);
   return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<char>& bytes)
{
   // The temporary stream closes at the end of this statement, so the bytes are on file before a
   // test reads them back.
   std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

/// The texel the Python writer's gradient puts at (x, y), as read back (bit 0 set).
U16 gradientTexel(U32 x, U32 y)
{
   // Three five-bit channels sit above bit 0: (5, 3) gives 5 << 11 | 3 << 6 | 8 << 1 | 1 = 10449.
   // The masks make the pattern repeat every 32 texels.
   return U16((x & 31) << 11 | (y & 31) << 6 | ((x + y) & 31) << 1 | 1);
}

class PersistInfoTest : public ConsoleTest
{
protected:
   // Returns false both when the file can't be opened and when the reader refuses it. Only the
   // second reaches PersistInfo::read, so tests of refusal also count errors().
   bool readFile(const std::string& path, PersistInfo& info, U32 quality = 0, bool vertexLighting = false)
   {
      FileStream stream;
      if (!stream.open(path.c_str(), FileStream::Read))
         return false;
      PersistInfo::Options options;
      options.quality = quality;
      options.vertexLighting = vertexLighting;
      return info.read(stream, path.c_str(), options);
   }

   // The stream is local and gone on return, so a test can open the same path again at once.
   bool writeFile(const std::string& path, const PersistInfo& info, U32 quality = 0)
   {
      FileStream stream;
      PersistInfo::Options options;
      options.quality = quality;
      return stream.open(path.c_str(), FileStream::Write) && info.write(stream, options);
   }

   /// The console errors since the log was last reset.
   std::vector<std::string> errors()
   {
      std::vector<std::string> lines;
      // Keeps only lines naming the reader, so other console output doesn't disturb the counts.
      for (const std::string& line : logBufferTexts())
         if (line.find("PersistInfo::read") != std::string::npos)
            lines.push_back(line);
      return lines;
   }

   static const PersistInfo::InteriorChunk& interior(const PersistInfo& info, U32 i)
   {
      // The cast is unchecked: the caller must know that chunk i is an interior, which is index 1
      // in the fixtures used here.
      return static_cast<const PersistInfo::InteriorChunk&>(*info.mChunks[i]);
   }
};

// Checks the interior that the good fixtures share: two details, with two and three vertex
// colours. With lightMaps false the images must be absent while the colours still match. The
// ASSERT macros need a void function and leave only this helper, so the calling test carries on
// after a failure.
void expectGoodInterior(const PersistInfo::InteriorChunk& chunk, bool lightMaps)
{
   EXPECT_EQ(chunk.mChunkCRC, 0x1111u);
   if (lightMaps)
   {
      ASSERT_EQ(chunk.mDetailLightMapCount.size(), 2u);
      EXPECT_EQ(chunk.mDetailLightMapCount[0], 2u);
      ASSERT_EQ(chunk.mDetailLightMapIndices.size(), 3u);
      EXPECT_EQ(chunk.mDetailLightMapIndices[1], 3u);
      ASSERT_EQ(chunk.mLightMaps.size(), 3u);
      const GBitmap& second = *chunk.mLightMaps[1];
      EXPECT_EQ(second.getWidth(), 8u);
      EXPECT_EQ(second.getHeight(), 4u);
      // The writer's pixel (x, y) channel c is x * 5 + y * 3 + seed + c.
      EXPECT_EQ(second.getAddress(3, 2)[1], U8(15 + 6 + 2 + 1));
   }
   else
      EXPECT_TRUE(chunk.mLightMaps.empty());
   ASSERT_EQ(chunk.mDetailVertexCount.size(), 2u);
   EXPECT_EQ(chunk.mDetailVertexCount[1], 3u);
   ASSERT_EQ(chunk.mVertexColorsNormal.size(), 5u);
   EXPECT_EQ(chunk.mVertexColorsNormal[4].green, U8(4 * 7 + 10 + 31));
}
} // namespace

TEST_F(PersistInfoTest, ReadsTheFileThePythonWriterMade)
{
   PersistInfo info;
   ASSERT_TRUE(readFile(fixture("good"), info));
   EXPECT_TRUE(errors().empty());
   ASSERT_EQ(info.mChunks.size(), 3u);
   EXPECT_EQ(info.mChunks[0]->mChunkType, PersistInfo::PersistChunk::MissionChunkType);
   EXPECT_EQ(info.mChunks[0]->mChunkCRC, 1017u);
   expectGoodInterior(interior(info, 1), true);
   EXPECT_TRUE(interior(info, 1).mHasAlarmState);
   // Colour 1 belongs to the first detail, whose alarm colours equal its normal ones; colour 2 is
   // the first of the second detail, which has its own.
   EXPECT_EQ(interior(info, 1).mVertexColorsAlarm[1].red, interior(info, 1).mVertexColorsNormal[1].red);
   EXPECT_NE(interior(info, 1).mVertexColorsAlarm[2].red, interior(info, 1).mVertexColorsNormal[2].red);

   const auto& terrain = static_cast<const PersistInfo::TerrainChunk&>(*info.mChunks[2]);
   ASSERT_NE(terrain.mLightMap, nullptr);
   // Odd columns were written with bit 0 clear; every texel reads back with it set.
   for (U32 y = 0; y < 512; y += 37)
      for (U32 x = 0; x < 512; x += 13)
         ASSERT_EQ(terrain.mLightMap[y * 512 + x], gradientTexel(x, y)) << x << "," << y;
}

TEST_F(PersistInfoTest, WritesWhatThePythonReaderReadsBack)
{
   PersistInfo info;
   ASSERT_TRUE(readFile(fixture("good"), info));
   ASSERT_TRUE(writeFile("out.ml", info));

   // The whole 512 x 512 map is rebuilt from the formula and reduced to a CRC, so one string in
   // the Python dump checks every texel. The CRC runs over the U16 values as they lie in memory.
   std::vector<U16> texels(512 * 512);
   for (U32 y = 0; y < 512; y++)
      for (U32 x = 0; x < 512; x++)
         texels[y * 512 + x] = gradientTexel(x, y);
   char expected[64];
   std::snprintf(expected, sizeof(expected), "texels %08lx",
                 crc32(0, reinterpret_cast<const Bytef*>(texels.data()), uInt(texels.size() * 2)));
   // Both sides use the relative name out.ml, so the command has to run in the test's working
   // directory.
   const std::string dump = runCommand("python3 " VELMAR_CACHE_PY " dump out.ml texel=5,3");
   EXPECT_NE(dump.find("version 17 chunks 3"), std::string::npos) << dump;
   EXPECT_NE(dump.find("chunk 0 crc 1017"), std::string::npos) << dump;
   // The header and two counts, the first detail's two colours with its alarm flag "same",
   // the second's three, its flag and its own three alarm colours.
   EXPECT_NE(dump.find("chunk 1 crc 4369 lightmaps"), std::string::npos) << dump;
   EXPECT_NE(dump.find("colours " + std::to_string(16 + 8 + 4 + 12 + 4 + 12)), std::string::npos) << dump;
   EXPECT_NE(dump.find(std::string("size 512x512 ") + expected + " (5,3)=5,3,8"), std::string::npos) << dump;

   // The dump shows only sizes for the interior's colours, so their values are checked by reading
   // the file back.
   PersistInfo again;
   ASSERT_TRUE(readFile("out.ml", again));
   expectGoodInterior(interior(again, 1), true);
}

TEST_F(PersistInfoTest, AlarmColoursEqualToTheNormalOnesAreStoredAsOneFlagPerDetail)
{
   PersistInfo info;
   ASSERT_TRUE(readFile(fixture("alarmSame"), info));
   const auto& chunk = interior(info, 1);
   ASSERT_EQ(chunk.mVertexColorsAlarm.size(), 5u);
   // Five colours of four bytes each make the 20 bytes.
   EXPECT_EQ(Platform::memcmp(chunk.mVertexColorsAlarm.address(), chunk.mVertexColorsNormal.address(), 20), 0);
   ASSERT_TRUE(writeFile("same.ml", info));
   // Header 8, counts 8, five normal colours 20 and two flags 8 make 44 bytes, 12 fewer than in
   // the test above because the second detail's three alarm colours aren't stored.
   EXPECT_NE(runCommand("python3 " VELMAR_CACHE_PY " dump same.ml").find("colours " + std::to_string(8 + 8 + 20 + 8)),
             std::string::npos);

   // Without an alarm state the alarm list stays empty instead of copying the normal colours.
   PersistInfo none;
   ASSERT_TRUE(readFile(fixture("alarmNone"), none));
   EXPECT_FALSE(interior(none, 1).mHasAlarmState);
   EXPECT_TRUE(interior(none, 1).mVertexColorsAlarm.empty());
}

TEST_F(PersistInfoTest, VertexLightingSkipsTheLightMapsAndStillReadsTheColours)
{
   PersistInfo info;
   ASSERT_TRUE(readFile(fixture("good"), info, 0, true));
   expectGoodInterior(interior(info, 1), false);
   // The option affects interior light maps only; the terrain's map is still loaded.
   EXPECT_NE(static_cast<const PersistInfo::TerrainChunk&>(*info.mChunks[2]).mLightMap, nullptr);
}

// The quality passed to the reader selects the form it expects, and a mismatch is refused in
// either direction. Writing and reading back must therefore use matching qualities, as the round
// trip at quality 1 does.
TEST_F(PersistInfoTest, TheRawFormIsReadOnlyAtAQualityOtherThanZero)
{
   PersistInfo raw;
   ASSERT_TRUE(readFile(fixture("goodRaw"), raw, 1));
   expectGoodInterior(interior(raw, 1), true);

   PersistInfo rawAsPng, pngAsRaw;
   EXPECT_FALSE(readFile(fixture("goodRaw"), rawAsPng, 0));
   EXPECT_FALSE(readFile(fixture("good"), pngAsRaw, 2));

   ASSERT_TRUE(writeFile("raw.ml", raw, 1));
   PersistInfo again;
   ASSERT_TRUE(readFile("raw.ml", again, 1));
   expectGoodInterior(interior(again, 1), true);
}

TEST_F(PersistInfoTest, TerrainPicturesInOtherPngFormsLoad)
{
   const char* pictures[] = {"terrainRgb24.png", "terrainPalette8.png", "terrainRgb48.png"};
   for (const char* picture : pictures)
   {
      SCOPED_TRACE(picture);
      std::vector<char> bytes(24);
      // Version 17 and two chunks, then type and CRC for each: mission (0, 1017) and terrain (2,
      // 0x2222). The picture's bytes follow directly as the terrain chunk's body.
      const U32 header[6] = {17, 2, 0, 1017, 2, 0x2222};
      std::memcpy(bytes.data(), header, sizeof(header));
      const std::vector<char> png = fileBytes(std::string(VELMAR_TEST_DATA) + "/" + picture);
      bytes.insert(bytes.end(), png.begin(), png.end());
      writeBytes("picture.ml", bytes);
      PersistInfo info;
      ASSERT_TRUE(readFile("picture.ml", info));
      // With no interior in this file, the terrain is chunk 1. The texel is column 7 of the last
      // row.
      const U16 texel = static_cast<const PersistInfo::TerrainChunk&>(*info.mChunks[1]).mLightMap[511 * 512 + 7];
      // All three pictures must reduce to the same five-bit channels, 22, 9 and 18, with bit 0
      // set.
      EXPECT_EQ(texel, U16((22 << 11) | (9 << 6) | (18 << 1) | 1));
   }
}

namespace
{
struct Corruption
{
   // Serves as both the fixture's file name and the test's name suffix, so it must be unique and
   // purely alphanumeric.
   const char* name;
   const char* check; ///< a part of the console error
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Corruption's namespace;
// without it, failures would print the struct's raw bytes.
void PrintTo(const Corruption& c, std::ostream* os)
{
   *os << c.name;
}

class PersistInfoCorruptTest : public PersistInfoTest, public ::testing::WithParamInterface<Corruption>
{
};

// Rows may share a message where different damage fails the same check. A new row needs a fixture
// of the same name and a piece of the error text.
const Corruption kCorruptions[] = {
   {"version16", "the version is not 17"},
   {"countZero", "the chunk count is 0"},
   {"countAll", "more than the file holds"},
   {"firstInterior", "the first chunk is not the mission chunk"},
   {"secondMission", "a second mission chunk"},
   {"typeThree", "an unknown chunk type"},
   {"blockPastEnd", "the light-map block runs past the end"},
   {"detailsHuge", "the light-map detail counts do not fit the block"},
   {"countsNotK", "do not sum to the index and image counts"},
   {"countsWrap", "do not sum to the index and image counts"},
   {"detailsVAll", "more than 64 vertex-colour details"},
   {"deflateCut", "the vertex colours are cut short"},
   {"deflateBomb", "more than 16M vertex colours"},
   {"terrainGrey", "not 512 x 512 RGB"},
   {"terrainSmall", "not 512 x 512 RGB"},
};
} // namespace

TEST_P(PersistInfoCorruptTest, IsRefusedWithOneErrorNamingTheFileAndTheCheck)
{
   PersistInfo info;
   const std::string path = fixture(GetParam().name);
   EXPECT_FALSE(readFile(path, info));
   const std::vector<std::string> lines = errors();
   // Exactly one line: a check that reported and then let an outer one report again would fail
   // here.
   ASSERT_EQ(lines.size(), 1u);
   EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
   EXPECT_NE(lines[0].find(GetParam().check), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Files, PersistInfoCorruptTest, ::testing::ValuesIn(kCorruptions),
                         [](const ::testing::TestParamInfo<Corruption>& info) { return std::string(info.param.name); });

TEST_F(PersistInfoTest, AFileCutAnywhereIsRefused)
{
   const std::vector<char> whole = fileBytes(fixture("good"));
   // Starts with an empty file and stays below the full size, so each length tried is a true cut.
   // Stepping by 61 samples cuts throughout the file without trying each byte.
   for (size_t size = 0; size < whole.size(); size += 61)
   {
      writeBytes("cut.ml", std::vector<char>(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
      // errors() returns everything since the last reset, so without this the second pass would
      // already count two.
      resetLog();
      PersistInfo info;
      ASSERT_FALSE(readFile("cut.ml", info)) << size;
      ASSERT_EQ(errors().size(), 1u) << size;
   }
}
