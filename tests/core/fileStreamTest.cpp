// FileStream: modes, the block buffer against a model of the file, and write-back.
#include "core/fileStream.h"
#include "scratchDir.h"
#include <gtest/gtest.h>
#include <random>

namespace
{
// Members are destroyed in reverse order, so f goes first and can still write its buffer back
// while dir exists.
struct FileStreamTest : ::testing::Test
{
   ScratchDir dir;
   FileStream f;
   std::string path(const char* name) const { return dir / name; }
};

TEST_F(FileStreamTest, CapabilitiesFollowTheMode)
{
   dir.write("a", "x");
   const struct
   {
      FileStream::AccessMode mode;
      bool read, write;
   } cases[] = {
      {FileStream::Read, true, false},
      {FileStream::Write, false, true},
      {FileStream::ReadWrite, true, true},
      {FileStream::WriteAppend, false, true},
   };
   // The same FileStream is opened again for each mode, so close must leave nothing behind that
   // affects the next open.
   for (const auto& c : cases)
   {
      ASSERT_TRUE(f.open(path("a").c_str(), c.mode));
      EXPECT_EQ(f.getStatus(), StreamOk);
      EXPECT_EQ(f.hasCapability(Stream::StreamRead), c.read);
      EXPECT_EQ(f.hasCapability(Stream::StreamWrite), c.write);
      EXPECT_TRUE(f.hasCapability(Stream::StreamPosition));
      f.close();
      EXPECT_EQ(f.getStatus(), StreamClosed);
      EXPECT_FALSE(f.hasCapability(Stream::StreamPosition));
   }
}

TEST_F(FileStreamTest, MissingFileFailsWithTheFileStatus)
{
   EXPECT_FALSE(f.open(path("none").c_str(), FileStream::Read));
   EXPECT_EQ(f.getStatus(), StreamIOError);
   U8 b;
   EXPECT_FALSE(f.read(1, &b));
}

TEST_F(FileStreamTest, TransferWithoutTheCapabilityIsIllegal)
{
   dir.write("a", "abc");
   ASSERT_TRUE(f.open(path("a").c_str(), FileStream::Read));
   // The refused write changes the status as well as returning false, and the file keeps its bytes
   // after the close.
   EXPECT_FALSE(f.write(1, "z"));
   EXPECT_EQ(f.getStatus(), StreamIllegalCall);
   f.close();
   EXPECT_EQ(dir.read("a"), "abc");
}

TEST_F(FileStreamTest, WriteTruncatesAndWriteAppendKeepsBytesAtPositionZero)
{
   dir.write("w", "0123456789");
   ASSERT_TRUE(f.open(path("w").c_str(), FileStream::Write));
   EXPECT_EQ(f.getStreamSize(), 0u);
   f.close();
   EXPECT_EQ(dir.read("w"), "");

   dir.write("a", "0123456789");
   ASSERT_TRUE(f.open(path("a").c_str(), FileStream::WriteAppend));
   // This mode starts at 0, so the first write replaces "012". Only the write after the move to
   // position 10 makes the file longer, to 12 bytes.
   EXPECT_EQ(f.getPosition(), 0u);
   EXPECT_TRUE(f.write(3, "abc"));
   // A caller that appends moves to the end itself.
   EXPECT_TRUE(f.setPosition(f.getStreamSize()));
   EXPECT_TRUE(f.write(2, "XY"));
   f.close();
   EXPECT_EQ(dir.read("a"), "abc3456789XY");
}

TEST_F(FileStreamTest, WrittenBytesAreReadBackFromTheBuffer)
{
   ASSERT_TRUE(f.open(path("rw").c_str(), FileStream::ReadWrite));
   EXPECT_TRUE(f.write(5, "hello"));
   EXPECT_EQ(dir.read("rw"), ""); // still buffered
   // The file on disk is still empty at this point, so the read after this seek has to see the
   // buffered bytes.
   EXPECT_TRUE(f.setPosition(0));
   char buf[6] = {};
   EXPECT_TRUE(f.read(5, buf));
   EXPECT_STREQ(buf, "hello");
   f.close();
   EXPECT_EQ(dir.read("rw"), "hello");
}

TEST_F(FileStreamTest, SizeCountsBytesNotYetWrittenBack)
{
   ASSERT_TRUE(f.open(path("s").c_str(), FileStream::Write));
   std::string bytes(100, 'k');
   EXPECT_TRUE(f.write(100, bytes.data()));
   // The size on disk alone could be too small here, so the stream has to count the buffered bytes
   // into its answer.
   EXPECT_EQ(f.getStreamSize(), 100u);
   EXPECT_TRUE(f.flush());
   EXPECT_EQ(dir.read("s"), bytes);
}

TEST_F(FileStreamTest, ReopeningDropsUnwrittenBytes)
{
   ASSERT_TRUE(f.open(path("one").c_str(), FileStream::Write));
   EXPECT_TRUE(f.write(3, "abc"));
   dir.write("two", "zz");
   // Opening another file without a close discards the buffered "abc", and the first file stays
   // empty. Close, flush and the destructor do write back, so a caller that wants the data must
   // use one of them before opening again.
   ASSERT_TRUE(f.open(path("two").c_str(), FileStream::Read));
   char buf[3] = {};
   EXPECT_TRUE(f.read(2, buf));
   EXPECT_STREQ(buf, "zz");
   EXPECT_EQ(dir.read("one"), "");
}

TEST_F(FileStreamTest, DestructorWritesBack)
{
   {
      FileStream g;
      ASSERT_TRUE(g.open(path("d").c_str(), FileStream::Write));
      // No close or flush follows, so the bytes reach the file through the destructor at the end
      // of this scope. The U32 goes out with its low byte first.
      g.write(U32(0xAABBCCDD));
   }
   EXPECT_EQ(dir.read("d"), std::string("\xDD\xCC\xBB\xAA", 4));
}

TEST_F(FileStreamTest, DirectoryIsNotAFile)
{
   dir.mkdir("sub");
   EXPECT_FALSE(f.open(path("sub").c_str(), FileStream::Read));
   EXPECT_FALSE(f.open(path("sub").c_str(), FileStream::ReadWrite));
}

// Random reads, writes and seeks of every size around the block size in a read-write stream,
// checked against a plain byte array; the file must equal the model after closing.
TEST_F(FileStreamTest, MatchesAModelUnderRandomTransfers)
{
   // The fixed seed gives the same sequence on each run, so a step number printed by a failure can
   // be reached again.
   std::mt19937 rng(1234);
   std::string model;
   for (int i = 0; i < 20000; i++)
      model.push_back(char(rng()));
   dir.write("m", model);
   ASSERT_TRUE(f.open(path("m").c_str(), FileStream::ReadWrite));

   const U32 sizes[] = {1, 2, 4, 7, 100, 4096, 8191, 8192, 8193, 12000};
   U32 pos = 0;
   for (int step = 0; step < 3000; step++)
   {
      const U32 n = sizes[rng() % (sizeof(sizes) / sizeof(sizes[0]))];
      switch (rng() % 3)
      {
      case 0:
      {
         // The position may equal the size, which is where a write extends the file. A read chosen
         // at that position is skipped by the range check below.
         pos = rng() % (model.size() + 1);
         ASSERT_TRUE(f.setPosition(pos));
         break;
      }
      case 1:
      {
         // Reads stay inside the data, where every kind of read delivers everything.
         if (pos + n > model.size())
            break;
         std::string got(n, 0);
         ASSERT_TRUE(f.read(n, got.data()));
         ASSERT_EQ(got, model.substr(pos, n)) << "step " << step << " pos " << pos << " n " << n;
         pos += n;
         break;
      }
      case 2:
      {
         std::string put(n, 0);
         for (auto& c : put)
            c = char(rng());
         ASSERT_TRUE(f.write(n, put.data()));
         // The model grows first, so the replace swaps n bytes for n bytes. With size 20000, pos
         // 19999 and n 4 the new size is 20003.
         if (pos + n > model.size())
            model.resize(pos + n);
         model.replace(pos, n, put);
         pos += n;
         break;
      }
      }
      // Position and size are compared after every step, even a skipped read, so a bookkeeping
      // error shows up at the step that caused it and not just in the final file.
      ASSERT_EQ(f.getPosition(), pos) << "step " << step;
      ASSERT_EQ(f.getStreamSize(), model.size()) << "step " << step;
      // With pos at the end of the model StreamEOS is left in place, so a write chosen next must
      // extend the file from that state.
      if (f.getStatus() == StreamEOS && pos < model.size())
      {
         ASSERT_TRUE(f.setPosition(pos));
      }
   }
   f.close();
   EXPECT_EQ(dir.read("m"), model);
}
} // namespace
