// File digests: the RFC 1321 test suite written to files and read back through getFileMD5, a
// file larger than one read piece, and names that are missing, unexpanded or outside.
#include "consoleTestFixture.h"
#include "console/md5.h"
#include <cstring>
#include <initializer_list>

namespace
{
// The name of the console function comes first, then its arguments. The result is handed back as a
// std::string, so a later call cannot change it.
std::string call(std::initializer_list<const char*> args)
{
   std::vector<const char*> argv(args);
   return Con::execute(S32(argv.size()), argv.data());
}

// Binary mode keeps line ends as given, since a digest covers exact bytes. The unnamed stream
// closes at the end of its statement, so the file is complete before it is read.
void writeFile(const std::string& path, const std::string& bytes)
{
   std::filesystem::path p(path);
   // A bare name such as suite0.txt has no parent path and so no directory to make.
   if (p.has_parent_path())
      std::filesystem::create_directories(p.parent_path());
   std::ofstream(path, std::ios::binary) << bytes;
}
} // namespace

using Md5Test = ConsoleTest;

TEST_F(Md5Test, RfcTestSuiteFiles)
{
   // The lengths run 0, 1, 3, 14, 26, 62 and 80. At 62 the padding byte and the 8-byte length no
   // longer fit the 64-byte block (62 + 9 = 71) and spill into a second one; 80 is already more
   // than a block.
   const struct
   {
      const char* text;
      const char* digest;
   } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
   };
   int n = 0;
   for (const auto& c : cases)
   {
      const std::string name = "suite" + std::to_string(n++) + ".txt";
      writeFile(name, c.text);
      EXPECT_EQ(call({"getFileMD5", name.c_str()}), c.digest) << '"' << c.text << '"';
   }
}

TEST_F(Md5Test, FileOfManyReadPieces)
{
   // One million 'a': many 1024-byte pieces, and pieces that straddle 64-byte blocks.
   writeFile("million.bin", std::string(1000000, 'a'));
   EXPECT_EQ(call({"getFileMD5", "million.bin"}), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST_F(Md5Test, UpdatesInAnySplitGiveOneDigest)
{
   // 120 bytes: one full block and 56 left over, so the padding needs a third block.
   const std::string text = "The quick brown fox jumps over the lazy dog, again and again and again, "
                            "until the buffer has been filled more than once.";
   U8 whole[16];
   MD5Context context;
   md5Init(context);
   md5Update(context, reinterpret_cast<const U8*>(text.data()), U32(text.size()));
   md5Final(whole, context);

   // The splits lie around the padding limit (55, 56) and the block edge (63, 64, 65). Split at 1,
   // the second update must add 63 bytes to the one held before a block is full.
   for (size_t split : {size_t(1), size_t(55), size_t(56), size_t(63), size_t(64), size_t(65), text.size() - 1})
   {
      U8 parts[16];
      // The context is reused, so it must start afresh or it would carry on from the last digest.
      md5Init(context);
      md5Update(context, reinterpret_cast<const U8*>(text.data()), U32(split));
      md5Update(context, reinterpret_cast<const U8*>(text.data()) + split, U32(text.size() - split));
      md5Final(parts, context);
      EXPECT_EQ(0, std::memcmp(whole, parts, 16)) << "split at " << split;
   }
}

TEST_F(Md5Test, MissingFileGivesNothing)
{
   EXPECT_EQ(call({"getFileMD5", "missing.txt"}), "");
   EXPECT_EQ(std::string(getFileMD5Digest("missing.txt")), "");
}

TEST_F(Md5Test, TildeNameIsNotExpanded)
{
   writeFile("~/abc.txt", "abc");
   EXPECT_EQ(call({"getFileMD5", "~/abc.txt"}), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(Md5Test, PathsOutsideTheWorkingDirectoryAreRefused)
{
   // The file does exist, beside the test's directory, so an empty result cannot come from a
   // missing file. The process id keeps runs at the same time apart.
   const std::string outside = (mDir.parent_path() / ("md5Outside_" + std::to_string(::getpid()))).string();
   writeFile(outside, "abc");
   const std::string upward = "../" + std::filesystem::path(outside).filename().string();
   for (const std::string& name : {outside, upward})
   {
      // Cleared for each name, so that the refusal found below belongs to this call.
      Con::clearLogBuffer();
      EXPECT_EQ(call({"getFileMD5", name.c_str()}), "") << name;
      const std::vector<std::string> lines = logBufferTexts();
      ASSERT_FALSE(lines.empty());
      EXPECT_NE(lines.back().find("refused"), std::string::npos) << lines.back();
   }
   std::filesystem::remove(outside);
}
