// Terrain files: every version read and written back as version 3, the names packed and the
// all-zero maps dropped on saving, the scripts kept, corrupt files refused whole with a console
// error, and makeTestTerrain's synthetic file. The expected files come from tools/terGen.py.
#include "terrainTestFixture.h"

#include "dgl/gBitmap.h"

namespace
{
const char* const BannerStars = " ****************************************************";
const char* const BannerText = " PLEASE RESAVE THE TERRAIN FILE FOR THIS MISSION!  THANKS!";

bool logHasBanner(const std::vector<std::string>& lines)
{
   for (size_t i = 0; i + 7 <= lines.size(); i++)
   {
      bool all = true;
      for (size_t k = 0; k < 7 && all; k++)
         all = lines[i + k] == (k == 3 ? BannerText : BannerStars);
      if (all)
         return true;
   }
   return false;
}

struct RoundTripCase
{
   const char* name;
   bool banner; // versions 0 to 2 ask to be saved again
};

void PrintTo(const RoundTripCase& c, std::ostream* out)
{
   *out << c.name;
}

class TerrainFileRoundTripTest : public TerrainTest, public ::testing::WithParamInterface<RoundTripCase>
{
};
} // namespace

// Loaded by a block and saved with save: exactly the file terGen says a load and a save give.
TEST_P(TerrainFileRoundTripTest, SavesWhatTheFileHolds)
{
   const RoundTripCase& c = GetParam();
   const std::string file = useFixture(c.name);
   TerrainBlock* block = makeBlock(file);
   ASSERT_NE(block, nullptr) << lastLogLines(3);
   EXPECT_EQ(logHasBanner(logBufferTexts()), c.banner);
   EXPECT_EQ(eval("Terrain.save(\"" + at("saved") + "\")"), "1");
   EXPECT_EQ(readBytes(at("saved.ter")), readBytes(fixturePath(std::string(c.name) + ".saved")));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TerrainFileRoundTripTest,
                         ::testing::Values(RoundTripCase{"flat", false}, RoundTripCase{"flat100", false},
                                           RoundTripCase{"ramp", false}, RoundTripCase{"split", false},
                                           RoundTripCase{"ridge", false}, RoundTripCase{"basin", false},
                                           RoundTripCase{"plasma", false}, RoundTripCase{"plasma_v0", true},
                                           RoundTripCase{"plasma_v1", true}, RoundTripCase{"plasma_v2", true},
                                           RoundTripCase{"plasma_v3", false}, RoundTripCase{"material_bits", false},
                                           RoundTripCase{"names_gap", false}, RoundTripCase{"names_full", false},
                                           RoundTripCase{"names_none", false}, RoundTripCase{"zero_alpha", false},
                                           RoundTripCase{"scripts", false}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// The facts behind the table, read straight from the files: version 3 keeps every byte but bits
// 3-6 of the material bytes; version 2 gains the version byte 3 and two empty script lengths.
TEST_F(TerrainTest, Version3KeepsEveryByteButMaterialBits3To6AndVersion2GainsEmptyScripts)
{
   const Bytes original = readBytes(fixturePath("material_bits"));
   ASSERT_NE(makeBlock(useFixture("material_bits")), nullptr);
   ASSERT_EQ(eval("Terrain.save(\"" + at("a") + "\")"), "1");
   Bytes expected = original;
   for (U32 i = 0; i < TerrainFile::SquareCount; i++)
      expected[131073 + i] &= 0x87;
   EXPECT_EQ(readBytes(at("a.ter")), expected);
   eval("Terrain.delete()");

   Bytes v2 = readBytes(fixturePath("plasma_v2"));
   ASSERT_NE(makeBlock(useFixture("plasma_v2")), nullptr);
   ASSERT_EQ(eval("Terrain.save(\"" + at("b") + "\")"), "1");
   v2[0] = 3;
   v2.insert(v2.end(), 8, 0);
   EXPECT_EQ(readBytes(at("b.ter")), v2);
}

// Version 1 has no alpha maps: each square weighs 255 in its base slot's map and 0 elsewhere.
TEST_F(TerrainTest, Version1DerivesAnAlphaMapPerBaseSlot)
{
   const Bytes original = readBytes(fixturePath("plasma_v1"));
   TerrainBlock* block = makeBlock(useFixture("plasma_v1"));
   ASSERT_NE(block, nullptr);
   const TerrainFile* file = block->getTerrainFile();
   for (U32 slot = 0; slot < 2; slot++)
      for (U32 i = 0; i < TerrainFile::SquareCount; i++)
         ASSERT_EQ(file->mMaterialAlphaMap[slot][i], (original[131073 + i] & 7) == slot ? 255 : 0) << slot << " " << i;
   for (U32 slot = 2; slot < TerrainFile::MaterialGroups; slot++)
      EXPECT_EQ(file->mMaterialAlphaMap[slot], nullptr);
}

// Names "a", "", "b": the filled slots are packed to the front and the rest are free; a named slot
// whose map is all zero loses its name in memory too when saved.
TEST_F(TerrainTest, NamesArePackedAndZeroMapsLoseTheirNamesOnSaving)
{
   TerrainBlock* block = makeBlock(useFixture("names_gap"));
   ASSERT_NE(block, nullptr);
   const TerrainFile* file = block->getTerrainFile();
   EXPECT_STREQ(file->mMaterialFileName[0], "a");
   EXPECT_STREQ(file->mMaterialFileName[1], "b");
   for (U32 slot = 2; slot < TerrainFile::MaterialGroups; slot++)
      EXPECT_EQ(file->mMaterialFileName[slot], nullptr);
   eval("Terrain.delete()");

   block = makeBlock(useFixture("zero_alpha"));
   ASSERT_NE(block, nullptr);
   ASSERT_EQ(eval("Terrain.save(\"" + at("z") + "\")"), "1");
   EXPECT_STREQ(block->getTerrainFile()->mMaterialFileName[0], "keep");
   EXPECT_EQ(block->getTerrainFile()->mMaterialFileName[1], nullptr);
   EXPECT_NE(block->getTerrainFile()->mMaterialAlphaMap[1], nullptr);
   EXPECT_STREQ(block->getTerrainFile()->mMaterialFileName[2], "also");
}

TEST_F(TerrainTest, ScriptsAreKeptAndSavedWithTheirLengths)
{
   ASSERT_NE(makeBlock(useFixture("flat")), nullptr);
   EXPECT_EQ(eval("Terrain.getTextureScript()"), "");
   eval("Terrain.setTextureScript(\"abc\")");
   EXPECT_EQ(eval("Terrain.getTextureScript()"), "abc");
   EXPECT_EQ(eval("Terrain.getHeightfieldScript()"), "");
   ASSERT_EQ(eval("Terrain.save(\"" + at("s") + "\")"), "1");
   const Bytes saved = readBytes(at("s.ter"));
   const Bytes tail = {0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x00, 0x00, 0x00, 0x00};
   ASSERT_GE(saved.size(), tail.size());
   EXPECT_EQ(Bytes(saved.end() - S32(tail.size()), saved.end()), tail);

   eval("Terrain.setHeightfieldScript(\"fBm\")");
   EXPECT_EQ(eval("Terrain.getHeightfieldScript()"), "fBm");
}

namespace
{
struct CorruptCase
{
   const char* name;
   const char* error; // after "TerrainFile: <file> "
};

void PrintTo(const CorruptCase& c, std::ostream* out)
{
   *out << c.name;
}

class TerrainCorruptFileTest : public TerrainTest, public ::testing::WithParamInterface<CorruptCase>
{
};
} // namespace

// A file that is cut short, claims more than it holds or has a later version: refused whole with
// its console error, and no block is made.
TEST_P(TerrainCorruptFileTest, IsRefusedWithAConsoleError)
{
   const CorruptCase& c = GetParam();
   const std::string file = useFixture(std::string("corrupt_") + c.name);
   EXPECT_EQ(makeBlock(file), nullptr);
   EXPECT_EQ(eval("isObject(Terrain)"), "0");
   EXPECT_TRUE(logContains("TerrainFile: " + file + " " + c.error)) << lastLogLines(3);
   EXPECT_TRUE(logContains("TerrainBlock::onAdd: unable to load terrain file " + file)) << lastLogLines(3);
}

INSTANTIATE_TEST_SUITE_P(Files, TerrainCorruptFileTest,
                         ::testing::Values(CorruptCase{"version4", "has unsupported version 4."},
                                           CorruptCase{"empty", "is truncated or corrupt."},
                                           CorruptCase{"one_byte", "is truncated or corrupt."},
                                           CorruptCase{"heights_cut", "is truncated or corrupt."},
                                           CorruptCase{"name_cut", "is truncated or corrupt."},
                                           CorruptCase{"script_huge", "is truncated or corrupt."},
                                           CorruptCase{"script_rest_plus_one", "is truncated or corrupt."},
                                           CorruptCase{"no_script_lengths", "is truncated or corrupt."}),
                         [](const ::testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

// A missing file, or a resource of another kind under the name, is no terrain.
TEST_F(TerrainTest, AMissingFileOrAnotherKindOfResourceIsNoTerrain)
{
   EXPECT_EQ(makeBlock(at("missing.ter")), nullptr);
   EXPECT_TRUE(logContains("TerrainBlock::onAdd: unable to load terrain file " + at("missing.ter")));

   ResourceManager->registerExtension(".png", constructBitmapPNG);
   const std::string image = addFile("grass.png", readBytes(VELMAR_TEST_DATA "/grass.png"));
   EXPECT_EQ(makeBlock(image), nullptr);
   EXPECT_TRUE(logContains("TerrainBlock::onAdd: unable to load terrain file " + image));
   EXPECT_EQ(eval("isObject(Terrain)"), "0");
}

namespace
{
struct MakeTestCase
{
   const char* name;
   const char* arguments; // after the file name
   const char* fileName;  // the name given
   const char* written;   // the file it writes
   const char* expected;  // terGen's file
};

void PrintTo(const MakeTestCase& c, std::ostream* out)
{
   *out << c.name;
}

class TerrainMakeTestTerrainTest : public TerrainTest, public ::testing::WithParamInterface<MakeTestCase>
{
};
} // namespace

// Four round hills: byte for byte what the height formula gives, with "Default" in slot 0 for
// fewer than two materials, else the materials cut at their last '.'; ".ter" is appended unless
// the name ends in it in any case.
TEST_P(TerrainMakeTestTerrainTest, WritesTheFormulasFile)
{
   const MakeTestCase& c = GetParam();
   eval("makeTestTerrain(\"" + at(c.fileName) + "\"" + c.arguments + ")");
   EXPECT_EQ(readBytes(at(c.written)), readBytes(fixturePath(c.expected)));
}

INSTANTIATE_TEST_SUITE_P(
   Names, TerrainMakeTestTerrainTest,
   ::testing::Values(MakeTestCase{"noMaterials", "", "mt1", "mt1.ter", "maketest_default"},
                     MakeTestCase{"twoMaterials", ", \"grass.png\", \"rock.jpg\"", "mt2", "mt2.ter", "maketest_two"},
                     MakeTestCase{"oneMaterialIsDefault", ", \"x\"", "mt3", "mt3.ter", "maketest_one"},
                     MakeTestCase{"capitalExtensionKept", "", "a.TER", "a.TER", "maketest_default"},
                     MakeTestCase{"otherExtensionGainsTer", "", "a.bin", "a.bin.ter", "maketest_default"}),
   [](const ::testing::TestParamInfo<MakeTestCase>& info) { return std::string(info.param.name); });

// Written files pass the path check: nothing is written outside the working directory, for
// makeTestTerrain and save alike.
TEST_F(TerrainTest, UnsafeNamesAreRefused)
{
   eval("makeTestTerrain(\"../escape\")");
   EXPECT_FALSE(std::filesystem::exists("../escape.ter"));
   EXPECT_TRUE(logContains("makeTestTerrain: unable to write the terrain file ../escape"));

   ASSERT_NE(makeBlock(useFixture("flat")), nullptr);
   EXPECT_EQ(eval("Terrain.save(\"../escape\")"), "0");
   EXPECT_EQ(eval("Terrain.save(\"/tmp/escape\")"), "0");
   EXPECT_FALSE(std::filesystem::exists("../escape.ter"));
   EXPECT_FALSE(std::filesystem::exists("/tmp/escape.ter"));
}

namespace
{
/// A file of the given version over rolling heights: material bytes from material(i), the
/// names in order, one alpha map per name (versions other than 1) and two scripts (version 3).
template <class MaterialOf>
Bytes sectionsFile(U8 version, MaterialOf material, const std::vector<std::string>& names)
{
   Bytes file = {version};
   for (U32 i = 0; i < TerrainFile::SquareCount; i++)
   {
      file.push_back(U8(i * 37));
      file.push_back(U8(i >> 11));
   }
   for (U32 i = 0; i < TerrainFile::SquareCount; i++)
      file.push_back(material(i));
   for (U32 i = 0; i < TerrainFile::MaterialGroups; i++)
   {
      const std::string name = i < names.size() ? names[i] : "";
      file.push_back(U8(name.size()));
      file.insert(file.end(), name.begin(), name.end());
   }
   if (version != 1)
      for (size_t k = 0; k < names.size(); k++)
         for (U32 i = 0; i < TerrainFile::SquareCount; i++)
            file.push_back(U8(i * (k + 3)));
   if (version == 3)
      for (const std::string script : {"tex", "height"})
      {
         for (U32 shift = 0; shift < 32; shift += 8)
            file.push_back(U8(script.size() >> shift));
         file.insert(file.end(), script.begin(), script.end());
      }
   return file;
}
} // namespace

// Sections read into a terrain that held another file replace all it held: a version 1 file
// over a version 3 one leaves no names or scripts, and weighs each square in its base slot's map
// (slots 0 to 6 mixed within every run of eight squares, slot 7 unused and without a map), with
// the edited flag kept and bits 3-6 dropped. A refused file leaves the terrain as it was.
TEST_F(TerrainTest, SectionsReadIntoATerrainReplaceWhatItHeld)
{
   const Bytes v3 = sectionsFile(3, [](U32 i) { return U8(i % 3); }, {"a", "b"});
   const auto v1Material = [](U32 i) { return U8((i * 5 + (i >> 8)) % 7 | (i % 3 == 0 ? 0x80 : 0) | (i & 0x78)); };
   const Bytes v1 = sectionsFile(1, v1Material, {"grass", "", "rock"});
   TerrainFile* terrain = TerrainFile::readSections(v3.data(), U32(v3.size()), "v3.ter");
   ASSERT_NE(terrain, nullptr);
   ASSERT_STREQ(terrain->getTextureScript(), "tex");
   terrain->mMaterialMap[5].index = 9;

   ASSERT_TRUE(terrain->replaceSections(v1.data(), U32(v1.size()), "v1.ter"));
   EXPECT_STREQ(terrain->mMaterialFileName[0], "grass");
   EXPECT_STREQ(terrain->mMaterialFileName[1], "rock");
   for (U32 slot = 2; slot < TerrainFile::MaterialGroups; slot++)
      EXPECT_EQ(terrain->mMaterialFileName[slot], nullptr) << slot;
   EXPECT_EQ(terrain->mTextureScript, nullptr);
   EXPECT_EQ(terrain->mHeightfieldScript, nullptr);
   EXPECT_EQ(terrain->mMaterialAlphaMap[7], nullptr);
   for (U32 slot = 0; slot < 7; slot++)
      ASSERT_NE(terrain->mMaterialAlphaMap[slot], nullptr) << slot;
   for (U32 i = 0; i < TerrainFile::SquareCount; i++)
   {
      const U8 material = v1Material(i);
      ASSERT_EQ(terrain->mHeightMap[i], U16(v1[1 + 2 * i] | v1[2 + 2 * i] << 8)) << i;
      ASSERT_EQ(terrain->mBaseMaterialMap[i], material & 7) << i;
      ASSERT_EQ(terrain->mMaterialMap[i].flags, material & TerrainFile::Modified) << i;
      ASSERT_EQ(terrain->mMaterialMap[i].index, 0) << i;
      for (U32 slot = 0; slot < 7; slot++)
         ASSERT_EQ(terrain->mMaterialAlphaMap[slot][i], (material & 7) == slot ? 255 : 0) << slot << " " << i;
   }

   const Bytes cut(v3.begin(), v3.end() - 1);
   EXPECT_FALSE(terrain->replaceSections(cut.data(), U32(cut.size()), "cut.ter"));
   EXPECT_TRUE(logContains("TerrainFile: cut.ter is truncated or corrupt."));
   EXPECT_STREQ(terrain->mMaterialFileName[0], "grass");
   EXPECT_EQ(terrain->mMaterialAlphaMap[0][0], 255);
   delete terrain;
}
