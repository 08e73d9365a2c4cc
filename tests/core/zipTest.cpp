/*
 * Checks zip volumes from the central directory down to the inflating and deflating member
 * streams. Volume tests build raw bytes with the fixture helpers, load them through readVolume and
 * look up the result with findMember; stream tests read through a DeflatedMember or write through
 * a ZipSubWStream. Two tests exchange volumes with the system's zip and unzip, which must be
 * installed. Refusals are judged by return values, the members left and the captured console
 * errors.
 */
#include "core/zipAggregate.h"
#include "core/zipSubStream.h"
#include "core/zipVolumeWriter.h"
#include "core/fileStream.h"
#include "core/memStream.h"
#include "../printedLines.h"
#include "zipFixture.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ZipFixture;

namespace
{
struct ZipTest : ::testing::Test, PrintedLines
{
   void SetUp() override
   {
      // The string table is global and outlives a test, so it is created only when no earlier test
      // has done so. The member lookups below need it.
      if (!StringTable)
         StringTableImpl::create();
      start();
   }
   void TearDown() override { stop(); }

   /// Reads a volume's members from bytes kept in memory.
   bool readVolume(const std::string& bytes, ZipAggregate& volume, const char* name = "Base.zip")
   {
      // The stream gets a pointer to writable bytes, so it works on a copy held by the fixture and
      // not on the const argument.
      mBytes = bytes;
      MemStream stream(U32(mBytes.size()), &mBytes[0], true, false);
      // The name must be set before reading, because members are filed under it without its
      // extension: data/a.cs in mods/Base.zip gets the path mods/Base/data.
      volume.setName(name);
      return volume.readCentralDirectory(stream);
   }

   const ZipAggregate::Member* findMember(const ZipAggregate& volume, const char* path, const char* name)
   {
      // Both strings are interned and the entries compared. The table gives one entry for
      // spellings that differ only in case, so the lookup ignores case.
      for (const ZipAggregate::Member& m : volume.getMembers())
         if (m.path == StringTable->insert(path) && m.name == StringTable->insert(name))
            return &m;
      return nullptr;
   }

   std::string mBytes;
};

/// An inflating stream over the compressed data of the only member of a built volume.
struct DeflatedMember
{
   // The compressed bytes are passed apart from the data so that a test can pair damaged bytes
   // with the size of the intact data.
   explicit DeflatedMember(const std::string& data, const std::string& compressed)
      : bytes(compressed), inner(U32(bytes.size()), &bytes[0], true, false)
   {
      stream.attachStream(&inner);
      stream.setUncompressedSize(U32(data.size()));
   }
   // The order of these three members matters. They are built from top to bottom, and inner takes
   // a pointer into bytes; they are destroyed in reverse, so the inflating stream goes while the
   // stream it is attached to still exists.
   std::string bytes;
   MemStream inner;
   ZipSubRStream stream;
};
} // namespace

TEST_F(ZipTest, VolumeMembersArePlacedUnderTheVolumeName)
{
   std::vector<Member> members(4);
   members[0].name = "data/a.cs";
   members[0].data = "0123456789";
   members[1].name = "top.txt";
   members[1].data = sampleBytes(500, 1);
   members[1].deflated = true;
   members[2].name = "dir/"; // a directory entry
   members[3].name = "win\\style\\b.cs";
   members[3].data = "b";
   ZipAggregate volume;
   ASSERT_TRUE(readVolume(buildZip(members), volume, "mods/Base.zip"));
   // Four entries go in and three come out, as a name ending in a slash is only a directory.
   ASSERT_EQ(volume.getMembers().size(), 3u);

   const ZipAggregate::Member* a = findMember(volume, "mods/Base/data", "a.cs");
   ASSERT_NE(a, nullptr);
   EXPECT_FALSE(a->compressed);
   EXPECT_EQ(a->uncompressedSize, 10u);
   EXPECT_EQ(a->localHeaderOffset, 0u);
   const ZipAggregate::Member* top = findMember(volume, "mods/Base", "top.txt");
   ASSERT_NE(top, nullptr);
   EXPECT_TRUE(top->compressed);
   EXPECT_EQ(top->uncompressedSize, 500u);
   // Backslashes in the stored name have become slashes.
   EXPECT_NE(findMember(volume, "MODS/base/WIN/style", "B.CS"), nullptr);
}

TEST_F(ZipTest, FileCommentsDoNotDisturbLaterEntries)
{
   std::vector<Member> members(3);
   for (int i = 0; i < 3; i++)
   {
      members[i].name = "f" + std::to_string(i);
      members[i].data = std::string(size_t(i + 1), 'x');
   }
   // A file comment follows the name in its central entry, so a reader that did not skip it would
   // take comment text for the next entry. The 300 bytes of the second one need both bytes of the
   // length field.
   members[0].comment = "a comment that the reader must step over";
   members[1].comment = std::string(300, 'c');
   ZipAggregate volume;
   ASSERT_TRUE(readVolume(buildZip(members), volume));
   ASSERT_EQ(volume.getMembers().size(), 3u);
   EXPECT_EQ(findMember(volume, "Base", "f2")->uncompressedSize, 3u);
}

TEST_F(ZipTest, MalformedVolumesAreRefusedWhole)
{
   std::vector<Member> members(1);
   members[0].name = "a";
   members[0].data = "abc";
   struct Case
   {
      const char* what;
      Layout layout;
      size_t cut; // bytes removed from the end
   };
   Layout comment, offset, count;
   comment.archiveComment = "archive comment";
   offset.centralDirOffsetOverride = 0x7FFFFFF0;
   count.totalEntriesOverride = 9000;
   // Each case spoils one thing in a one-member volume. An archive comment is enough for a
   // refusal: its 15 bytes come after the end record, which then no longer closes the file. The
   // last case cuts 5 bytes off the 22-byte end record.
   const Case cases[] = {
      {"archive comment", comment, 0},
      {"central directory outside the file", offset, 0},
      {"more entries than the directory holds", count, 0},
      {"truncated end record", Layout(), 5},
   };
   for (const Case& c : cases)
   {
      std::string bytes = buildZip(members, c.layout);
      bytes.resize(bytes.size() - c.cut);
      ZipAggregate volume;
      EXPECT_FALSE(readVolume(bytes, volume)) << c.what;
      // Nothing may be left from a directory that was read in part.
      EXPECT_TRUE(volume.getMembers().empty()) << c.what;
   }
   ZipAggregate empty;
   EXPECT_FALSE(readVolume(std::string(), empty));
}

TEST_F(ZipTest, EscapingAndOverlongMemberNamesAreRefusedWithAnError)
{
   // Each of these names has a leading slash, a drive letter, or a path part that is empty, a
   // single dot or a double dot. Backslashes count as separators too.
   const char* hostile[] = {"../x", "/abs", "a/../../x", "a//b", "./c", "sub\\..\\..\\y", "c:/w", "trail/..",
                            "dir/ok/.."};
   std::vector<Member> members;
   for (const char* name : hostile)
   {
      Member m;
      m.name = name;
      m.data = "evil";
      members.push_back(m);
   }
   Member longName;
   // 214 and 213 bytes lie on either side of the longest name accepted.
   longName.name = std::string(214, 'n');
   longName.data = "long";
   members.push_back(longName);
   Member fits;
   fits.name = std::string(213, 'm');
   fits.data = "fits";
   members.push_back(fits);
   Member good;
   // The check is on whole path parts: a file name that merely begins with two dots is accepted.
   good.name = "safe/..name";
   good.data = "good";
   members.push_back(good);

   ZipAggregate volume;
   // Bad members are dropped one at a time; the volume still loads with the others.
   ASSERT_TRUE(readVolume(buildZip(members), volume));
   ASSERT_EQ(volume.getMembers().size(), 2u);
   EXPECT_NE(findMember(volume, "Base/safe", "..name"), nullptr);
   EXPECT_NE(findMember(volume, "Base", std::string(213, 'm').c_str()), nullptr);
   EXPECT_TRUE(errorMentions("refused member '../x'"));
   EXPECT_TRUE(errorMentions("refused member '/abs'"));
   EXPECT_TRUE(errorMentions("refused member 'sub/../../y'"));
   EXPECT_TRUE(errorMentions("longer than 213 bytes"));
   // Nine listed names and the overlong one give ten errors, and the two accepted members give
   // none.
   EXPECT_EQ(errorCount(), arrayCount(hostile) + 1);
}

TEST_F(ZipTest, MemberDataOutsideTheVolumeIsRefused)
{
   std::vector<Member> members(2);
   members[0].name = "bad";
   members[0].data = "abc";
   // Only the offset in the central entry changes. 65536 lies far past the end of this small
   // volume.
   members[0].offsetOverride = 0x10000;
   members[1].name = "good";
   members[1].data = "def";
   ZipAggregate volume;
   ASSERT_TRUE(readVolume(buildZip(members), volume));
   ASSERT_EQ(volume.getMembers().size(), 1u);
   EXPECT_NE(findMember(volume, "Base", "good"), nullptr);
   EXPECT_TRUE(errorMentions("refused member 'bad'"));
}

TEST_F(ZipTest, ShortReadAtTheEndThenEndOfStream)
{
   const std::string data = sampleBytes(100, 2);
   DeflatedMember m(data, deflateRaw(data));
   char buf[64];
   ASSERT_TRUE(m.stream.read(64, buf));
   EXPECT_EQ(m.stream.getStatus(), StreamOk);
   EXPECT_EQ(std::string(buf, 64), data.substr(0, 64));
   EXPECT_EQ(m.stream.getPosition(), 64u);

   // Only 36 bytes are left for a request of 64. The read still succeeds with StreamOk, so the
   // change in position is what tells how many bytes arrived.
   ASSERT_TRUE(m.stream.read(64, buf));
   EXPECT_EQ(m.stream.getStatus(), StreamOk);
   EXPECT_EQ(std::string(buf, 36), data.substr(64));
   EXPECT_EQ(m.stream.getPosition(), 100u);

   // The first read at the end returns true with StreamEOS and delivers nothing; only the one
   // after it returns false. A loop that tests the result alone would handle an empty block.
   EXPECT_TRUE(m.stream.read(64, buf));
   EXPECT_EQ(m.stream.getStatus(), StreamEOS);
   EXPECT_EQ(m.stream.getPosition(), 100u);
   EXPECT_FALSE(m.stream.read(64, buf));
}

TEST_F(ZipTest, SetPositionRestartsAndSkips)
{
   const std::string data = sampleBytes(20000, 3);
   DeflatedMember m(data, deflateRaw(data));
   std::string all(data.size(), '\0');
   ASSERT_TRUE(m.stream.read(U32(all.size()), &all[0]));
   EXPECT_EQ(all, data);

   char buf[100];
   // Deflate data can only be inflated forwards, so 0 and 3000 need a restart while 15000 and
   // 19900 skip ahead. 3100 is where the previous read stopped, and 19900 leaves exactly the 100
   // bytes asked for.
   const U32 positions[] = {0, 15000, 3000, 3100, 19900};
   for (U32 p : positions)
   {
      ASSERT_TRUE(m.stream.setPosition(p)) << p;
      EXPECT_EQ(m.stream.getPosition(), p);
      ASSERT_TRUE(m.stream.read(100, buf)) << p;
      EXPECT_EQ(std::string(buf, 100), data.substr(p, 100)) << p;
   }
   // The end itself is a valid position, one byte past it is not.
   EXPECT_FALSE(m.stream.setPosition(20001));
   EXPECT_TRUE(m.stream.setPosition(20000));
   EXPECT_EQ(m.stream.getStreamSize(), 20000u);
   EXPECT_TRUE(m.stream.hasCapability(Stream::StreamRead));
   EXPECT_TRUE(m.stream.hasCapability(Stream::StreamPosition));
   EXPECT_FALSE(m.stream.hasCapability(Stream::StreamWrite));
   EXPECT_FALSE(m.stream.write(1, buf));
}

TEST_F(ZipTest, CorruptOrTruncatedDataEndsTheReadWithAnError)
{
   const std::string data = sampleBytes(50000, 4);
   const std::string good = deflateRaw(data);
   std::string corrupt = good;
   for (size_t i = 10; i < 40; i++)
      corrupt[i] = char(0xFF);
   const std::string truncated = good.substr(0, good.size() / 2);
   const std::string garbage(5000, char(0xFF));

   for (const std::string* bytes : std::vector<const std::string*>{&corrupt, &truncated, &garbage})
   {
      // Earlier cases have printed errors too; clearing them makes the count below belong to this
      // input.
      sLines.clear();
      DeflatedMember m(data, *bytes);
      std::string out(data.size(), '\0');
      EXPECT_FALSE(m.stream.read(U32(out.size()), &out[0]));
      EXPECT_EQ(m.stream.getStatus(), StreamIOError);
      // The stream stays failed, and the repeated read must not print the error again.
      EXPECT_FALSE(m.stream.read(10, &out[0]));
      EXPECT_EQ(errorCount(), 1u);
   }
}

TEST_F(ZipTest, DataOfAnotherSizeThanGivenIsAnError)
{
   const std::string data = sampleBytes(1000, 8);
   const struct
   {
      U32 given;
      const char* error;
   } cases[] = {{990u, "inflates to more than the 990 bytes given"}, {1010u, "inflates to 1000 bytes"}};
   for (const auto& c : cases)
   {
      sLines.clear();
      DeflatedMember m(data, deflateRaw(data));
      // Replaces the true size of 1000 set by the constructor, once with too little and once with
      // too much.
      m.stream.setUncompressedSize(c.given);
      // Readers size their buffers by the given size: no read may deliver beyond it, however
      // much a block read asks for.
      char out[600];
      U32 delivered = 0;
      for (;;)
      {
         // The result of read does not tell how much arrived, so the bytes are counted by
         // position. With 990 given, a first block of 600 leaves at most 390 for the next.
         const U32 before = m.stream.getPosition();
         const bool ok = m.stream.read(sizeof(out), out);
         delivered += m.stream.getPosition() - before;
         if (!ok || m.stream.getStatus() != StreamOk)
            break;
      }
      EXPECT_LE(delivered, c.given);
      EXPECT_EQ(m.stream.getStatus(), StreamIOError) << c.given;
      EXPECT_TRUE(errorMentions(c.error)) << c.given;
   }
}

TEST_F(ZipTest, ReadEndingAtTheGivenSizeSeesTheEnd)
{
   const std::string data = sampleBytes(3000, 9);
   DeflatedMember m(data, deflateRaw(data));
   std::string all(data.size(), '\0');
   ASSERT_TRUE(m.stream.read(U32(all.size()), &all[0]));
   // Reaching the given size exactly is not yet the end of the stream for the caller; that shows
   // at the next read, and without an error.
   EXPECT_EQ(m.stream.getStatus(), StreamOk);
   EXPECT_EQ(all, data);
   char more;
   EXPECT_TRUE(m.stream.read(1, &more));
   EXPECT_EQ(m.stream.getStatus(), StreamEOS);
   EXPECT_EQ(errorCount(), 0u);
}

TEST_F(ZipTest, MemberLargerThanItsDataCanHoldIsRefused)
{
   // 1000 zero bytes deflate to a few bytes; a central entry claiming 4 GB of them (or a
   // stored entry claiming more than it stores) would have every reader allocate that much.
   const std::string zeros(1000, '\0');
   std::string bytes = buildZip({Member{"deflated.bin", zeros, true, "", -1}, Member{"stored.bin", zeros, false, "", -1},
                                 Member{"kept.bin", zeros, true, "", -1}});
   // Local headers carry another signature, so this finds the first central entry. The local
   // headers keep the true sizes.
   size_t central = bytes.find("PK\x01\x02");
   ASSERT_NE(central, std::string::npos);
   // Bytes 24 to 27 of a central entry hold the uncompressed size, low byte first.
   for (size_t i = 24; i < 28; i++)
      bytes[central + i] = char(0xFF); // uncompressed size of the first entry
   // Starting 4 bytes on steps past the signature just found, which would otherwise match again.
   central = bytes.find("PK\x01\x02", central + 4);
   // 1000 is 0x3E8, so changing the low byte to E9 gives 1001, one more than the stored data
   // holds.
   bytes[central + 24] = char(0xE9); // 1001 bytes in the second
   ZipAggregate volume;
   ASSERT_TRUE(readVolume(bytes, volume));
   EXPECT_EQ(findMember(volume, "Base", "deflated.bin"), nullptr);
   EXPECT_EQ(findMember(volume, "Base", "stored.bin"), nullptr);
   EXPECT_NE(findMember(volume, "Base", "kept.bin"), nullptr);
   EXPECT_TRUE(errorMentions("refused member 'deflated.bin' of 'Base.zip'"));
   EXPECT_TRUE(errorMentions("refused member 'stored.bin' of 'Base.zip'"));
}

TEST_F(ZipTest, WriteStreamDeflatesBeyondItsOutputBuffer)
{
   // Incompressible bytes make more compressed output than the 2 MB buffer holds.
   std::string data(3 * 1024 * 1024, '\0');
   // A fixed seed gives the same bytes in every run, and taking the top byte of each step leaves
   // deflate nothing to shorten.
   uint32_t x = 12345;
   for (char& c : data)
   {
      x = x * 1664525u + 1013904223u;
      c = char(x >> 24);
   }
   std::string out(4 * 1024 * 1024, '\0');
   MemStream inner(U32(out.size()), &out[0], false, true);
   ZipSubWStream writer;
   ASSERT_TRUE(writer.attachStream(&inner));
   EXPECT_TRUE(writer.hasCapability(Stream::StreamWrite));
   EXPECT_FALSE(writer.hasCapability(Stream::StreamRead));
   char scratch[4];
   EXPECT_FALSE(writer.read(4, scratch));
   EXPECT_EQ(writer.getStatus(), StreamIllegalCall);
   // The last piece is shorter: 31 pieces of 100000 leave 45728 of the 3145728 bytes.
   for (size_t at = 0; at < data.size(); at += 100000)
      ASSERT_TRUE(writer.write(U32(std::min<size_t>(100000, data.size() - at)), data.data() + at));
   // Detaching finishes the deflate data, so it must come before the inner position is taken as
   // the length of the output.
   writer.detachStream();
   EXPECT_EQ(writer.getStatus(), StreamClosed);
   out.resize(inner.getPosition());
   // Proves that the output really outgrew the buffer, without which the test would not cover
   // emptying it midway.
   EXPECT_GT(out.size(), size_t(ZipSubWStream::OutputBufferSize));
   EXPECT_EQ(inflateRaw(out, data.size()), data);
}

TEST_F(ZipTest, WrittenVolumeReadsBackHereAndInTheZipTool)
{
   TempDir dir;
   const std::string stored = "0123456789";
   const std::string deflated = sampleBytes(70000, 5);
   const std::string volumePath = dir / "Out.zip";
   {
      ZipVolumeWriter writer;
      ASSERT_TRUE(writer.open(volumePath.c_str()));
      EXPECT_TRUE(writer.addMember("data/stored.txt", stored.data(), U32(stored.size()), Zip::Stored));
      EXPECT_TRUE(writer.addMember("data/packed.bin", deflated.data(), U32(deflated.size()), Zip::Deflated));
      EXPECT_TRUE(writer.addMember("empty", "", 0, Zip::Deflated));
      // A refused name leaves the writer usable: close succeeds and the volume holds the three
      // members added before.
      EXPECT_FALSE(writer.addMember("../escape", "x", 1, Zip::Stored));
      ASSERT_TRUE(writer.close());
   }
   // Testing with unzip also checks the stored CRCs, independently of the reader used further
   // down.
   EXPECT_EQ(run("unzip -tqq '" + volumePath + "'"), 0);
   EXPECT_EQ(run("cd '" + dir.path + "' && unzip -qq Out.zip -d x"), 0);
   EXPECT_EQ(readFile(dir / "x/data/stored.txt"), stored);
   EXPECT_EQ(readFile(dir / "x/data/packed.bin"), deflated);

   ZipAggregate volume;
   ASSERT_TRUE(volume.openAggregate(volumePath.c_str()));
   ASSERT_EQ(volume.getMembers().size(), 3u);
   // Opened by its full path, the volume places its members under that path without the extension.
   const ZipAggregate::Member* packed = findMember(volume, (dir.path + "/Out/data").c_str(), "packed.bin");
   ASSERT_NE(packed, nullptr);
   EXPECT_TRUE(packed->compressed);
   EXPECT_LT(packed->compressedSize, packed->uncompressedSize);
}

TEST_F(ZipTest, ReadsTheVolumesOfTheZipTool)
{
   TempDir dir;
   writeFile(dir / "a.txt", sampleBytes(3000, 6));
   run("mkdir -p '" + dir.path + "/sub'");
   writeFile(dir / "sub/b.bin", sampleBytes(10, 7));
   const std::string cd = "cd '" + dir.path + "' && ";
   ASSERT_EQ(run(cd + "zip -qr def.zip a.txt sub"), 0);
   ASSERT_EQ(run(cd + "zip -qr0 stored.zip a.txt sub"), 0);
   // Writing into a pipe keeps zip from going back to complete the local headers, so the sizes can
   // be relied on only in the central directory.
   ASSERT_EQ(run(cd + "zip -qr - a.txt sub | cat > piped.zip"), 0);
   ASSERT_EQ(run(cd + "printf 'archive comment\\n' | zip -qrz commented.zip a.txt sub"), 0);

   struct Case
   {
      const char* volume;
      bool readable;
      bool compressed;
   };
   const Case cases[] = {
      {"def.zip", true, true}, {"stored.zip", true, false}, {"piped.zip", true, true}, {"commented.zip", false, false}};
   for (const Case& c : cases)
   {
      ZipAggregate volume;
      const std::string path = dir / c.volume;
      ASSERT_EQ(volume.openAggregate(path.c_str()), c.readable) << c.volume;
      if (!c.readable)
      {
         // A failed open must not leave the volume with a name.
         EXPECT_EQ(volume.getName(), nullptr);
         continue;
      }
      const std::string base = path.substr(0, path.size() - 4);
      ASSERT_EQ(volume.getMembers().size(), 2u) << c.volume; // the directory entry "sub/" is skipped
      const ZipAggregate::Member* a = findMember(volume, base.c_str(), "a.txt");
      ASSERT_NE(a, nullptr) << c.volume;
      // Only a.txt is checked for compression, since zip stores a file that does not shrink, as
      // ten bytes may not.
      EXPECT_EQ(a->compressed, c.compressed) << c.volume;
      EXPECT_EQ(a->uncompressedSize, 3000u) << c.volume;
      EXPECT_NE(findMember(volume, (base + "/sub").c_str(), "b.bin"), nullptr) << c.volume;
   }
}
