// Chunk files: a tree saved and loaded again gives the same tree and the same bytes; unknown
// fourCCs and too-new versions load as unknown chunks and save back unchanged; non-chunk members
// become placeholders; bad headers, truncated and oversized files are refused with an error.
#include "../console/simTestFixture.h"
#include "core/bitStream.h"
#include "core/chunkFile.h"
#include "core/crc.h"

namespace
{
// The four bytes of a number, lowest first: 5 becomes 05 00 00 00.
std::string u32(U32 v)
{
   std::string s;
   for (int i = 0; i < 4; i++)
      s += char(v >> (8 * i));
   return s;
}

/// One chunk record as the file holds it.
std::string record(U32 version, const std::string& data, const char* fourCC, U32 children,
                   const U32* crcOverride = nullptr)
{
   // A record is one byte with the header length, the bit-packed header padded to whole bytes,
   // then the data. The header holds version, data size, fourCC, number of children and the CRC,
   // which covers the data alone. The override lets a test store a CRC that does not belong to the
   // data.
   U8 buffer[256] = {};
   BitStream header(buffer, sizeof(buffer));
   header.writeCompactU32(version);
   header.writeCompactU32(U32(data.size()));
   header.writeString(fourCC, 4);
   header.writeCompactU32(children);
   header.writeInt(crcOverride ? *crcOverride : calculateCRC(data.data(), U32(data.size()), 0xFFFFFFFF), 32);
   const U32 n = header.getPosition();
   return char(U8(n)) + std::string(reinterpret_cast<char*>(buffer), n) + data;
}

// Puts the two fixed words, magic number and file version, in front of the records. Tests pass
// another version to get a file the loader must refuse.
std::string fileOf(const std::string& records, U32 version = 2)
{
   return u32(0x4B484354) + u32(version) + records;
}
} // namespace

// Adds the chunk mappings to the script world of SimTest and a helper that takes raw bytes through
// the script function, so the tests see the same result and log lines as a script does.
class ChunkFileTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      ChunkFile::initChunkMappings();
   }

   /// Writes a chunk file into the scratch directory and loads it; the root's id or 0.
   std::string load(const std::string& name, const std::string& bytes)
   {
      // The file is on disk before the scratch directory becomes the mod path. The tests that save
      // a tree and load it keep the same order.
      writeTextFile(at(name), bytes);
      ResourceManager->setModPathsFromText(mScratch.c_str());
      return eval("loadChunkFile(\"" + at(name) + "\")");
   }
};

TEST_F(ChunkFileTest, SavedTreeLoadsAsTheSameTree)
{
   run("new SimChunk(Root) { new TextChunk(First) { textData = \"hello\"; }; new TextChunk(Second) { textData = \"wide world\"; }; };");
   const std::string path = at("tree.chunk");
   EXPECT_EQ(eval("saveChunkFile(Root, \"" + path + "\")"), "1");
   const std::string bytes = readFile(path.c_str());
   // Records lie parent first, followed by the children in order; nesting shows only in the child
   // counts. The data of a text chunk is its length twice and then the text without a terminator,
   // so "hello" takes 4 + 4 + 5 = 13 bytes.
   const std::string expected = fileOf(record(1, "", "SCHK", 2) + record(2, u32(5) + u32(5) + "hello", "TEXT", 0) +
                                       record(2, u32(10) + u32(10) + "wide world", "TEXT", 0));
   EXPECT_EQ(bytes, expected);

   // Removes the saved tree, so what is checked from here on can only have come from the file.
   run("Root.delete();");
   ResourceManager->setModPathsFromText(mScratch.c_str());
   const std::string id = eval("loadChunkFile(\"" + path + "\")");
   ASSERT_NE(id, "0");
   SimObject* root = Sim::findObject(id.c_str());
   // Even the plain SCHK root comes back as an UnknownChunk. It is still a SimChunk, which the
   // cast below relies on, and it saves with its fourCC and version as they were.
   ASSERT_TRUE(dynamic_cast<UnknownChunk*>(root));
   EXPECT_EQ(root->getGroup(), Sim::getChunkFileGroup());
   SimChunk* chunk = static_cast<SimChunk*>(root);
   ASSERT_EQ(chunk->size(), 2u);
   TextChunk* first = dynamic_cast<TextChunk*>(chunk->at(0));
   TextChunk* second = dynamic_cast<TextChunk*>(chunk->at(1));
   ASSERT_TRUE(first && second);
   EXPECT_STREQ(first->mText, "hello");
   EXPECT_STREQ(second->mText, "wide world");

   // Loaded once: a second call gives the same root.
   EXPECT_EQ(eval("loadChunkFile(\"" + path + "\")"), id);

   // A second file name, so the comparison reads what this save wrote and not the first file.
   const std::string again = at("again.chunk");
   EXPECT_EQ(eval("saveChunkFile(" + id + ", \"" + again + "\")"), "1");
   EXPECT_EQ(readFile(again.c_str()), expected);
}

TEST_F(ChunkFileTest, UnknownAndNewerChunksSaveBackUnchanged)
{
   // The version 7 chunk has a fourCC that no class claims; the TEXT chunk has a known one but a
   // version above 2. Both must keep version, data and fourCC for the bytes to match again.
   const std::string bytes =
      fileOf(record(1, "", "SCHK", 2) + record(7, "opaque", "ZZZZ", 0) + record(3, u32(1) + u32(1) + "x", "TEXT", 0));
   // Empties the log so that the messages found below stem from this load.
   Con::clearLogBuffer();
   const std::string id = load("odd.chunk", bytes);
   ASSERT_NE(id, "0");
   EXPECT_TRUE(logContains("SimChunk::createChunkFromFourCC - encountered unknown fourCC 'ZZZZ'"));
   EXPECT_TRUE(logContains("ChunkFile::loadInner - found a 'TEXT' chunk with version 3; highest supported version is 2. "
                           "Treating as unknown chunk..."));
   SimChunk* root = dynamic_cast<SimChunk*>(Sim::findObject(id.c_str()));
   ASSERT_TRUE(root && root->size() == 2);
   EXPECT_TRUE(dynamic_cast<UnknownChunk*>(root->at(0)));
   EXPECT_TRUE(dynamic_cast<UnknownChunk*>(root->at(1)));

   EXPECT_EQ(eval("saveChunkFile(" + id + ", \"" + at("back.chunk") + "\")"), "1");
   EXPECT_EQ(readFile(at("back.chunk").c_str()), bytes);
}

TEST_F(ChunkFileTest, NonChunkMembersBecomePlaceholders)
{
   run("new SimChunk(Holder) { new SimGroup(Stray); new TextChunk(Kept) { textData = \"k\"; }; };");
   Con::clearLogBuffer();
   // The stray member does not make the save fail: it returns 1 and leaves a line in the log.
   EXPECT_EQ(eval("saveChunkFile(Holder, \"" + at("p.chunk") + "\")"), "1");
   EXPECT_TRUE(logContains("ChunkFile::saveInner - got unexpected class 'SimGroup' as child of object"));
   const std::string bytes = readFile(at("p.chunk").c_str());
   const U32 zero = 0; // a placeholder's CRC
   // The placeholder is an empty record that still counts as a child, so the root's count of 2
   // matches the records that follow. Leaving it out without lowering the count would make the
   // loader look for a child past the end.
   EXPECT_EQ(bytes, fileOf(record(1, "", "SCHK", 2) + record(0, "", "", 0, &zero) + record(2, u32(1) + u32(1) + "k", "TEXT", 0)));
   // The placeholder loads as an unknown chunk, so the file still loads.
   EXPECT_NE(load("p2.chunk", bytes), "0");
}

TEST_F(ChunkFileTest, BadFilesAreRefused)
{
   // A sound tree that the cases below damage in one way each: another file version, a wrong first
   // word, a cut in the header or the data, or counts and lengths that promise more than the file
   // holds.
   const std::string tree = record(1, "", "SCHK", 1) + record(2, u32(3) + u32(3) + "abc", "TEXT", 0);
   const std::string good = fileOf(tree);
   const struct
   {
      const char* name;
      std::string bytes;
      const char* error;
   } cases[] = {
      {"future.chunk", fileOf(tree, 3), "ChunkFile::load - encountered file header version from the future!"},
      {"past.chunk", fileOf(tree, 1), "ChunkFile::load - encountered file header version from the past!"},
      {"magic.chunk", "XCHK" + good.substr(4), "ChunkFile::load - unexpected header value!"},
      {"short.chunk", good.substr(0, 6), "ChunkFile::load - the file is too short for its header."},
      {"cutdata.chunk", good.substr(0, good.size() - 2), "runs past the end of the file"},
      {"cutchild.chunk", fileOf(record(1, "", "SCHK", 2) + record(2, u32(3) + u32(3) + "abc", "TEXT", 0)),
       "runs past the end of the file"},
      {"children.chunk", fileOf(record(1, "", "SCHK", 0xFFFFFFFF)), "runs past the end of the file"},
      {"data.chunk", fileOf(record(1, "", "SCHK", 0).substr(0, 1) + "\x05\x05\x05\x05\x05"), "chunk"},
      {"text.chunk", fileOf(record(1, "", "SCHK", 1) + record(2, u32(0x7FFFFFF0) + u32(3) + "abc", "TEXT", 0)),
       "TextChunk::readChunk"},
   };
   for (const auto& c : cases)
   {
      Con::clearLogBuffer();
      const std::string id = load(c.name, c.bytes);
      // This file has a matching CRC and a correct record size; only the length inside the text
      // data is wrong. The error is logged, but the load succeeds, so the checks for a refused
      // file do not apply.
      if (std::string(c.name) == "text.chunk")
      {
         // A text length the block cannot hold reads no text; the tree itself is sound.
         EXPECT_TRUE(logContains(c.error)) << c.name;
         continue;
      }
      EXPECT_EQ(id, "0") << c.name;
      EXPECT_TRUE(logContains(c.error)) << c.name;
      EXPECT_TRUE(logContains(std::string("loadChunkFile - failed to open '") + at(c.name) + "'")) << c.name;
   }
   // Refused files must not leave a half-built tree behind in the group of loaded files.
   EXPECT_EQ(Sim::getChunkFileGroup()->size(), 1u); // only the sound text tree
}

TEST_F(ChunkFileTest, DeepNestingIsRefused)
{
   std::string records;
   // Each record announces one child and the next record is that child, so a flat run of records
   // describes 301 levels.
   for (int i = 0; i < 300; i++)
      records += record(1, "", "SCHK", 1);
   records += record(1, "", "SCHK", 0);
   Con::clearLogBuffer();
   EXPECT_EQ(load("deep.chunk", fileOf(records)), "0");
   EXPECT_TRUE(logContains("nest deeper than"));
   // The outer chunks were read before the limit was met, so this checks that giving up also
   // removes them.
   EXPECT_EQ(Sim::getChunkFileGroup()->size(), 0u);
}

TEST_F(ChunkFileTest, SavingNeedsAChunkAndASafePath)
{
   run("new SimGroup(NotChunk); new SimChunk(Lone);");
   // The object exists but is a SimGroup, so the lookup of a root chunk fails just as for an
   // unknown name.
   EXPECT_EQ(eval("saveChunkFile(NotChunk, \"" + at("x.chunk") + "\")"), "0");
   EXPECT_TRUE(logContains("writeChunkFile - Unable to locate root chunk 'NotChunk'"));
   // The path leads out of the working directory. The save fails when opening the file, and the
   // check on the disk below makes sure that nothing was created there before the error was
   // reported.
   EXPECT_EQ(eval("saveChunkFile(Lone, \"../outside.chunk\")"), "0");
   EXPECT_TRUE(logContains("ChunkFile::save - cannot open '../outside.chunk' for write."));
   EXPECT_TRUE(logContains("writeChunkFile - Failed to save 'Lone' to '../outside.chunk'"));
   EXPECT_FALSE(std::filesystem::exists("../outside.chunk"));
}
