// The shape constructor datablock: its entries on the wire, and its preload importing each
// entry once into the base shape, renaming only what an import appended.
#include "shapeTestFixture.h"

#include "core/bitStream.h"
#include "ts/tsShapeConstructor.h"

#include <filesystem>

class TSShapeConstructorTest : public ShapeTest
{
protected:
   // The base fixture comes first, since the scratch directory is used right after it. The shapes
   // are copied there and the mod path is pointed at it, so the resource manager finds these
   // copies by the paths that at() gives.
   void SetUp() override
   {
      ShapeTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      for (const char* file : {"box_v24.dts", "run_v24.dsq", "nonode.dsq"})
         std::filesystem::copy_file(std::string(VELMAR_SHAPES_DIR) + "/" + file, at(file));
      // A sequence file of no sequences: version 24, no nodes, empty key lists, no triggers.
      const U32 empty[] = {24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      // The explicit size is needed because the data is full of zero bytes: built from the pointer
      // alone, the string would end after the first byte. All 13 words, 52 bytes, must reach the
      // file.
      writeTextFile(at("empty.dsq"), std::string(reinterpret_cast<const char*>(empty), sizeof(empty)));
      ResourceManager->setModPathsFromText(mScratch.c_str());
   }
   void TearDown() override
   {
      // The fixture owns what make() creates and deletes it while the base fixture's set-up is
      // still in place.
      for (TSShapeConstructor* constructor : mMade)
         delete constructor;
      ShapeTest::TearDown();
   }
   // Puts the scratch directory before each entry, so a new name may follow the file name in the
   // same string. An empty entry leaves its slot empty. The entries fill mSequences from slot 0
   // without a bounds check, so the list must fit.
   TSShapeConstructor* make(const std::string& base, std::initializer_list<std::string> entries)
   {
      TSShapeConstructor* constructor = new TSShapeConstructor;
      mMade.push_back(constructor);
      constructor->mBaseShape = StringTable->insert(at(base).c_str());
      U32 i = 0;
      for (const std::string& entry : entries)
         constructor->mSequences[i++] = StringTable->insert(entry.empty() ? "" : at(entry).c_str());
      return constructor;
   }
   // Null if the manager has no entry for the file; an entry that is not loaded can give null as
   // well. The tests therefore call this after a preload.
   TSShape* shape(const std::string& base)
   {
      ResourceObject* entry = ResourceManager->find(at(base).c_str());
      return entry ? static_cast<TSShape*>(entry->instance) : nullptr;
   }
   std::vector<TSShapeConstructor*> mMade;
   char mError[256] = "";
};

TEST_F(TSShapeConstructorTest, EntriesInTheBaseShapesDirectoryTravelFromTheirSlash)
{
   // Slot 1 stays empty to make a gap. "shapes2/run.dsq" starts with the same letters as the
   // directory "shapes" but has no slash after them, so it must not be shortened.
   TSShapeConstructor sent;
   sent.mBaseShape = StringTable->insert("shapes/player.dts");
   sent.mSequences[0] = StringTable->insert("shapes/run.dsq");
   sent.mSequences[2] = StringTable->insert("other/run.dsq");
   sent.mSequences[3] = StringTable->insert("shapes2/run.dsq\twalk");
   U8 buffer[2048];
   BitStream out(buffer, sizeof(buffer));
   sent.packData(&out);

   // What travels: the datablock's own part, the base shape, a 7-bit count and the entries.
   BitStream wire(buffer, sizeof(buffer));
   // The qualified call reads the base class's part and nothing more, which leaves the stream at
   // the first field that TSShapeConstructor wrote.
   SimDataBlock plain;
   plain.SimDataBlock::unpackData(&wire);
   char text[BitStream::StringBufferSize];
   wire.readString(text);
   EXPECT_STREQ(text, "shapes/player.dts");
   // The count covers the filled slots, not the highest index: slots 0, 2 and 3 make 3.
   EXPECT_EQ(wire.readInt(7), 3u);
   // "shapes/run.dsq" loses the 6 letters of the base shape's directory and keeps its slash. That
   // leading slash tells the receiver to put the directory back.
   for (const char* expected : {"/run.dsq", "other/run.dsq", "shapes2/run.dsq\twalk"})
   {
      wire.readString(text);
      EXPECT_STREQ(text, expected);
   }

   TSShapeConstructor received;
   // Unpacking must clear the slots beyond the received count, or an entry from earlier use would
   // survive in the datablock.
   received.mSequences[5] = StringTable->insert("stale.dsq");
   BitStream in(buffer, sizeof(buffer));
   received.unpackData(&in);
   EXPECT_STREQ(received.mBaseShape, "shapes/player.dts");
   // The gap closes: sequence0 and sequence2 arrive as sequence0 and sequence1.
   EXPECT_STREQ(received.mSequences[0], "shapes/run.dsq");
   EXPECT_STREQ(received.mSequences[1], "other/run.dsq");
   EXPECT_STREQ(received.mSequences[2], "shapes2/run.dsq\twalk");
   EXPECT_STREQ(received.mSequences[3], "");
   EXPECT_STREQ(received.mSequences[5], "");
}

TEST_F(TSShapeConstructorTest, ABaseShapeWithoutADirectorySendsItsEntriesWhole)
{
   // With no slash in the base shape's path there is no directory to strip, and the receiver must
   // not add one.
   TSShapeConstructor sent;
   sent.mBaseShape = StringTable->insert("player.dts");
   sent.mSequences[0] = StringTable->insert("run.dsq");
   U8 buffer[512];
   BitStream out(buffer, sizeof(buffer));
   sent.packData(&out);
   TSShapeConstructor received;
   BitStream in(buffer, sizeof(buffer));
   received.unpackData(&in);
   EXPECT_STREQ(received.mSequences[0], "run.dsq");
}

TEST_F(TSShapeConstructorTest, PreloadImportsTheEntriesAndNamesTheLastImportedSequence)
{
   // The blanks around the tab belong neither to the file name nor to the new name.
   TSShapeConstructor* constructor = make("box_v24.dts", {"run_v24.dsq \t walk"});
   ASSERT_TRUE(constructor->preload(true, mError)) << mError << errors();
   TSShape* box = shape("box_v24.dts");
   ASSERT_TRUE(box);
   EXPECT_TRUE(box->sequencesConstructed);
   // The box brings 3 sequences and the import appends one, so the new one has index 3. It answers
   // to "walk" and no longer to the "run" it had in the file.
   ASSERT_EQ(box->sequences.size(), 4u);
   EXPECT_EQ(box->findSequenceByName("walk"), 3);
   EXPECT_EQ(box->findSequenceByName("run"), -1);
   // The local client preloads the same datablock, and another constructor names the shape:
   // neither imports again.
   EXPECT_TRUE(constructor->preload(false, mError));
   // This constructor has imported nothing itself, so it is the shape's sequencesConstructed flag
   // that holds it back, and the preload still succeeds.
   EXPECT_TRUE(make("box_v24.dts", {"run_v24.dsq"})->preload(true, mError));
   EXPECT_EQ(box->sequences.size(), 4u);
}

TEST_F(TSShapeConstructorTest, AMissingFileLetsTheOthersImportOnceAndFailsThePreload)
{
   // The missing file comes first on purpose: the preload notes the error, goes on to import
   // run_v24.dsq (3 + 1 = 4 sequences) and fails at the end.
   TSShapeConstructor* constructor = make("box_v24.dts", {"none.dsq", "run_v24.dsq"});
   EXPECT_FALSE(constructor->preload(true, mError));
   EXPECT_EQ(std::string(mError), "Missing sequence " + at("none.dsq") + " for " + at("box_v24.dts"));
   TSShape* box = shape("box_v24.dts");
   ASSERT_TRUE(box);
   EXPECT_FALSE(box->sequencesConstructed);
   EXPECT_EQ(box->sequences.size(), 4u);
   // A later preload tries again, but imports no entry a second time.
   EXPECT_FALSE(constructor->preload(false, mError));
   EXPECT_EQ(box->sequences.size(), 4u);
}

TEST_F(TSShapeConstructorTest, AFailedImportStopsThePreload)
{
   // Unlike a missing file, a failed import ends the loop: the good second entry is not reached
   // and the box keeps its 3 sequences.
   TSShapeConstructor* constructor = make("box_v24.dts", {"nonode.dsq", "run_v24.dsq"});
   EXPECT_FALSE(constructor->preload(true, mError));
   EXPECT_EQ(std::string(mError), "Load sequence " + at("nonode.dsq") + " failed for " + at("box_v24.dts"));
   EXPECT_TRUE(printed("Sequence import failed:  sequence node \"Bip01 X\" not found in base shape."));
   EXPECT_EQ(shape("box_v24.dts")->sequences.size(), 3u);
}

TEST_F(TSShapeConstructorTest, ANewNameGoesOnlyToASequenceTheImportAppended)
{
   // A plain space separates the new name too. The import succeeds but appends nothing, so the
   // last sequence is still the box's own "Visibility" at index 2, and renaming the last one
   // unchecked would turn it into "dance".
   TSShapeConstructor* constructor = make("box_v24.dts", {"empty.dsq dance"});
   ASSERT_TRUE(constructor->preload(true, mError)) << mError << errors();
   TSShape* box = shape("box_v24.dts");
   EXPECT_EQ(box->findSequenceByName("dance"), -1);
   EXPECT_EQ(box->findSequenceByName("Visibility"), 2);
}

TEST_F(TSShapeConstructorTest, EntriesOutsideTheWorkingDirectoryAreRefused)
{
   TSShapeConstructor* constructor = make("box_v24.dts", {});
   // Set directly because make() would put the scratch directory in front of the path.
   constructor->mSequences[0] = StringTable->insert("/etc/run.dsq");
   EXPECT_FALSE(constructor->preload(true, mError));
   // The caller gets the same text as for a missing file; the refusal itself shows up in the error
   // log alone.
   EXPECT_STREQ(mError, ("Missing sequence /etc/run.dsq for " + at("box_v24.dts")).c_str());
   EXPECT_TRUE(errorMentions("TSShapeConstructor::preload - refused sequence file /etc/run.dsq"));
   // The entry names a file that exists, so the absent base shape is what makes this preload fail.
   EXPECT_FALSE(make("absent.dts", {"run_v24.dsq"})->preload(true, mError)) << "no base shape";
}
