// The model datablock: the material flag variables and the S32 flag fields as script reads
// them, the network form as a client receives it (the shape loaded at preload, the force-on
// flags cut to the render bits, the texture tags kept home), the client's load failure, and a
// substituted copy's shape reload that keeps the old shape when the new one fails.
#include "kitTest.h"

#include "core/resManager.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "zph/ce/zphModelData.h"

#include <filesystem>
#include <memory>

namespace
{
// Declares model datablocks in script and compares what script, a client and a copy see of them.
// The fixture copies two shapes into the scratch directory and makes that directory the mod path,
// so the tests can load them by full path. The network is replaced by a byte buffer: one helper
// packs a declared datablock, another unpacks the bytes into a fresh one and preloads it on the
// client side. A lookup by name links the two worlds, so the script that declares a datablock has
// to run first.
class ModelDataTest : public KitTest
{
protected:
   void SetUp() override
   {
      KitTest::SetUp();
      // Without a reader for the extension the manager could not make a TSShape of a .dts file, so
      // this precedes every preload.
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      for (const char* file : {"box_v24.dts", "cube.dts"})
         std::filesystem::copy_file(std::string(VELMAR_SHAPES_DIR) + "/" + file, at(file),
                                    std::filesystem::copy_options::overwrite_existing);
      // Set after the copies, so the files are already in place when the manager is given the
      // directory.
      ResourceManager->setModPathsFromText(mScratch.c_str());
   }

   static std::vector<U8> packed(SimDataBlock* data)
   {
      std::vector<U8> bytes(4096);
      BitStream out(bytes.data(), S32(bytes.size()));
      data->packData(&out);
      // One byte more than the stream's position is kept, so a partly filled last byte is not cut
      // off.
      bytes.resize(out.getPosition() + 1);
      return bytes;
   }

   /// A fresh datablock read from the bytes and preloaded as a client does; the preload's error
   /// in *error ("" on success).
   static std::unique_ptr<zphModelData> received(std::vector<U8> bytes, std::string* error)
   {
      std::unique_ptr<zphModelData> data(new zphModelData);
      BitStream in(bytes.data(), S32(bytes.size()));
      // Unpacking has to come first: preload loads the shape named by shapeFile, which is filled
      // in here.
      data->unpackData(&in);
      char buffer[256] = "";
      *error = data->preload(false, buffer) ? "" : buffer;
      return data;
   }

   // Null both for an unknown name and for an object of another class, so callers assert before
   // use.
   static zphModelData* declared(const char* name) { return dynamic_cast<zphModelData*>(Sim::findObject(name)); }
};

TEST_F(ModelDataTest, MaterialFlagsReadAsSignedIntegersAndFlagFieldsTruncate)
{
   // Single bits read as plain numbers: bit 5 is 32, bit 27 is 134217728 and bit 7 is 128.
   EXPECT_EQ(eval("$MaterialFlags::SelfIlluminating SPC $MaterialFlags::IflMaterial SPC $MaterialFlags::NoMipMap"),
             "32 134217728 128");
   EXPECT_EQ(eval("$MaterialFlags::ReflectanceMapOnly"), "-2147483648");
   // The top three bits together: 0xE0000000 is 3758096384 unsigned, less 4294967296 gives
   // -536870912.
   EXPECT_EQ(eval("$MaterialFlags::AuxiliaryMap"), "-536870912");
   run("datablock zphModelData(RuneFlags) { forceOnMaterialFlags = 4294967295; "
       "forceOffMaterialFlags = $MaterialFlags::ReflectanceMapOnly | $MaterialFlags::Additive; };");
   // 4294967295 has all 32 bits set, which a signed field reads as -1.
   EXPECT_EQ(eval("RuneFlags.forceOnMaterialFlags"), "-1");
   // The top bit and Additive's 8 combined: -2147483648 + 8.
   EXPECT_EQ(eval("RuneFlags.forceOffMaterialFlags"), "-2147483640");
}

TEST_F(ModelDataTest, AClientReceivesTheFieldsAndLoadsTheShape)
{
   // The booleans set to false here default to true, as PlainRune shows below, so a field dropped
   // on the way would be noticed.
   run("datablock zphModelData(Rune) { shapeFile = \"" + at("box_v24.dts") +
       "\"; sequence = \"Spin\"; sequenceRate = 2; sequenceOffset = 0.25; alphaMult = 0.5; useVertexAlpha = true; "
       "forceOnMaterialFlags = $MaterialFlags::IflFrame | $MaterialFlags::Additive; forceOffMaterialFlags = -1; "
       "textureFiltering = false; fogMult = 0.75; remapTextureTags = \"QuarryTag\"; overrideLightingOptions = true; "
       "receiveSunLight = false; receiveLMLighting = false; useAdaptiveSelfIllumination = true; "
       "useCustomAmbientLighting = true; customAmbientSelfIllumination = true; "
       "customAmbientLighting = \"1 0.5 0 1\"; shadowEnable = true; };");
   ASSERT_NE(declared("Rune"), nullptr);
   std::string error;
   std::unique_ptr<zphModelData> rune = received(packed(declared("Rune")), &error);
   EXPECT_EQ(error, "");
   EXPECT_STREQ(rune->shapeFile, at("box_v24.dts").c_str());
   EXPECT_EQ(rune->sequenceRate, 2.0f);
   EXPECT_EQ(rune->sequenceOffset, 0.25f);
   EXPECT_EQ(rune->alphaMult, 0.5f);
   EXPECT_TRUE(rune->useVertexAlpha);
   EXPECT_EQ(rune->forceOnMaterialFlags, S32(TSMaterialList::Additive)) << "only the render bits stay on a client";
   // Unlike the force-on flags, these arrive with every bit intact.
   EXPECT_EQ(rune->forceOffMaterialFlags, -1);
   EXPECT_FALSE(rune->textureFiltering);
   EXPECT_EQ(rune->fogMult, 0.75f);
   EXPECT_EQ(rune->remapTextureTags, nullptr);
   EXPECT_TRUE(rune->overrideLightingOptions);
   EXPECT_FALSE(rune->receiveSunLight);
   EXPECT_FALSE(rune->receiveLMLighting);
   EXPECT_TRUE(rune->useAdaptiveSelfIllumination);
   EXPECT_TRUE(rune->useCustomAmbientLighting);
   EXPECT_TRUE(rune->customAmbientSelfIllumination);
   // A colour channel travels as one byte: 0.5 x 255 is 127.5, which arrives as 128, so the exact
   // 0.5 is not expected.
   EXPECT_FLOAT_EQ(rune->customAmbientLighting.green, 128 / 255.0f);
   EXPECT_TRUE(rune->shadowEnable);
   ASSERT_NE(rune->getShape(), nullptr);
   // A negative index would mean the shape has no such sequence; this checks the received name
   // against the loaded shape.
   EXPECT_GE(rune->getShape()->findSequenceByName(rune->sequence), 0);

   // The defaults travel as they are.
   run("datablock zphModelData(PlainRune) { category = \"kit\"; };");
   ASSERT_NE(declared("PlainRune"), nullptr);
   std::unique_ptr<zphModelData> plain = received(packed(declared("PlainRune")), &error);
   EXPECT_EQ(error, "");
   // With no shapeFile the preload succeeds and leaves the shape null.
   EXPECT_EQ(plain->getShape(), nullptr);
   EXPECT_TRUE(plain->textureFiltering);
   EXPECT_TRUE(plain->receiveSunLight);
   EXPECT_TRUE(plain->receiveLMLighting);
   EXPECT_EQ(plain->customAmbientLighting.alpha, 1.0f);
}

TEST_F(ModelDataTest, AMissingShapeFailsOnAClientOnly)
{
   run("datablock zphModelData(LostRune) { shapeFile = \"QMV/nowhere/rune.dts\"; };");
   zphModelData* lost = declared("LostRune");
   ASSERT_NE(lost, nullptr);
   char buffer[256] = "";
   // The server side accepts the missing file; the same datablock fails below once a client
   // preloads it.
   EXPECT_TRUE(lost->preload(true, buffer));
   std::string error;
   received(packed(lost), &error);
   EXPECT_EQ(error, "zphModelData::load: Failed to load shape \"QMV/nowhere/rune.dts\"");
}

TEST_F(ModelDataTest, ASubstitutedCopyReloadsItsShapeAndKeepsTheOldOneOnFailure)
{
   run("datablock zphModelData(CopiedRune) { shapeFile = \"" + at("box_v24.dts") + "\"; };");
   zphModelData* source = declared("CopiedRune");
   ASSERT_NE(source, nullptr);
   char buffer[256] = "";
   ASSERT_TRUE(source->preload(false, buffer)) << buffer;
   TSShape* box = source->getShape();
   ASSERT_NE(box, nullptr);

   zphModelData copy(*source, true);
   // The copy starts with its source's loaded shape, without a preload of its own.
   EXPECT_EQ(copy.getShape(), box);
   // The field is set by hand and the hook called directly, in place of a real substitution.
   copy.shapeFile = StringTable->insert("QMV/nowhere/rune.dts");
   copy.onPerformSubstitutions();
   EXPECT_TRUE(printed("zphModelData::onPerformSubstitutions: Failed to load shape \"QMV/nowhere/rune.dts\""));
   EXPECT_EQ(copy.getShape(), box);

   copy.shapeFile = StringTable->insert(at("cube.dts").c_str());
   copy.onPerformSubstitutions();
   ASSERT_NE(copy.getShape(), nullptr);
   EXPECT_NE(copy.getShape(), box);
   // The two shared a shape until now; the copy's reload must not change the source's.
   EXPECT_EQ(source->getShape(), box);
}
} // namespace
