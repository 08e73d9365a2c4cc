// The built-in console functions on file names and on the files of the working directory,
// with the path check that keeps every write, delete, copy and listing under that directory.
#include "consoleTestFixture.h"
#include "platform/platformFile.h"
#include <initializer_list>

namespace fs = std::filesystem;

namespace
{
std::string call(std::initializer_list<const char*> args)
{
   std::vector<const char*> argv(args);
   return Con::execute(S32(argv.size()), argv.data());
}

void writeFile(const fs::path& path, const std::string& bytes)
{
   fs::create_directories(path.parent_path());
   std::ofstream(path, std::ios::binary) << bytes;
}
} // namespace

// The file functions put paths behind the working directory that the platform layer cached at
// its first use, so these tests run in that directory, inside a scratch directory of their own.
class BuiltinsFilesTest : public ConsoleTest
{
protected:
   static void SetUpTestSuite() { Platform::getWorkingDirectory(); }

   void SetUp() override
   {
      ConsoleTest::SetUp();
      fs::current_path(Platform::getWorkingDirectory());
      mScratch = "builtinsFiles_" + std::to_string(::getpid()) + "_" + std::to_string(sScratchCounter++);
      fs::create_directories(mScratch);
   }

   void TearDown() override
   {
      fs::remove_all(mScratch);
      ConsoleTest::TearDown();
   }

   /// A path inside the scratch directory, relative to the working directory.
   std::string at(const std::string& relative) const { return mScratch + "/" + relative; }

   void expectRefused(std::initializer_list<const char*> args)
   {
      Con::clearLogBuffer();
      EXPECT_EQ(call(args), "0") << *args.begin() << " " << *(args.begin() + 1);
      const std::vector<std::string> lines = logBufferTexts();
      ASSERT_FALSE(lines.empty());
      EXPECT_NE(lines.back().find("refused"), std::string::npos) << lines.back();
   }

   std::string mScratch;
   static inline int sScratchCounter = 0;
};

TEST_F(BuiltinsFilesTest, FileNameParts)
{
   struct Case
   {
      const char* function;
      const char* name;
      const char* expected;
   } cases[] = {
      {"fileExt", "dir/file.tar.gz", ".gz"},
      {"fileExt", "dir/file", ""},
      {"fileBase", "dir/sub/file.tar.gz", "file.tar"},
      {"fileBase", "dir.d/file", "file"},
      {"fileBase", "file.cs", "file"},
      {"fileName", "dir/sub/file.cs", "file.cs"},
      {"fileName", "file.cs", "file.cs"},
      {"filePath", "dir/sub/file.cs", "dir/sub"},
      {"filePath", "file.cs", ""},
   };
   for (const Case& c : cases)
      EXPECT_EQ(call({c.function, c.name}), c.expected) << c.function << " " << c.name;
}

TEST_F(BuiltinsFilesTest, FileSize)
{
   writeFile(at("sized.txt"), "12345");
   EXPECT_EQ(call({"fileSize", at("sized.txt").c_str()}), "5");
   EXPECT_EQ(call({"fileSize", at("missing.txt").c_str()}), "-1");
   EXPECT_EQ(call({"fileSize", mScratch.c_str()}), "-1");
}

TEST_F(BuiltinsFilesTest, CreatePathAndFileDelete)
{
   EXPECT_EQ(call({"createPath", at("a/b/c.txt").c_str()}), "1");
   EXPECT_TRUE(fs::is_directory(at("a/b")));
   EXPECT_FALSE(fs::exists(at("a/b/c.txt")));

   writeFile(at("a/b/c.txt"), "x");
   EXPECT_EQ(call({"fileDelete", at("a/b/c.txt").c_str()}), "1");
   EXPECT_FALSE(fs::exists(at("a/b/c.txt")));
   EXPECT_EQ(call({"fileDelete", at("a/b/c.txt").c_str()}), "0");
   // Directories are never deleted.
   EXPECT_EQ(call({"fileDelete", at("a/b").c_str()}), "0");
   EXPECT_TRUE(fs::is_directory(at("a/b")));
}

TEST_F(BuiltinsFilesTest, PathsLeavingTheWorkingDirectoryAreRefused)
{
   const std::string outside = fs::temp_directory_path() / ("builtinsOutside_" + std::to_string(::getpid()));
   writeFile(outside + "/victim.txt", "keep");
   const std::string upward = at("../../" + mScratch + "x");

   expectRefused({"createPath", (outside + "/made/").c_str()});
   expectRefused({"createPath", upward.c_str()});
   expectRefused({"fileDelete", (outside + "/victim.txt").c_str()});
   expectRefused({"fileDelete", "a\\b.txt"});
   expectRefused({"pathCopy", (outside + "/victim.txt").c_str(), at("stolen.txt").c_str()});
   expectRefused({"pathCopy", at("x.txt").c_str(), (outside + "/planted.txt").c_str()});
   EXPECT_TRUE(fs::exists(outside + "/victim.txt"));
   EXPECT_FALSE(fs::exists(outside + "/made"));
   EXPECT_FALSE(fs::exists(at("stolen.txt")));

   // A symbolic link inside the directory that points outside is refused as well.
   fs::create_directory_symlink(outside, at("link"));
   expectRefused({"fileDelete", at("link/victim.txt").c_str()});
   EXPECT_TRUE(fs::exists(outside + "/victim.txt"));

   Con::clearLogBuffer();
   EXPECT_EQ(call({"getDirectoryList", "../"}), "");
   EXPECT_NE(logBufferTexts().back().find("refused"), std::string::npos);
   fs::remove_all(outside);
}

TEST_F(BuiltinsFilesTest, PathCopyOfAFile)
{
   writeFile(at("from.txt"), "first");
   EXPECT_EQ(call({"pathCopy", at("from.txt").c_str(), at("to.txt").c_str()}), "1");
   EXPECT_EQ(readFile(at("to.txt").c_str()), "first");

   writeFile(at("from.txt"), "second");
   // No overwrite by default.
   EXPECT_EQ(call({"pathCopy", at("from.txt").c_str(), at("to.txt").c_str()}), "0");
   EXPECT_EQ(readFile(at("to.txt").c_str()), "first");
   EXPECT_EQ(call({"pathCopy", at("from.txt").c_str(), at("to.txt").c_str(), "0"}), "1");
   EXPECT_EQ(readFile(at("to.txt").c_str()), "second");
}

TEST_F(BuiltinsFilesTest, DirectoryListRelativeToTheListedDirectory)
{
   fs::create_directories(at("tree/b/c"));
   fs::create_directories(at("tree/d"));
   writeFile(at("tree/file.txt"), "x");

   const std::string tree = at("tree");
   const std::string treeSlash = tree + "/";
   EXPECT_EQ(call({"getDirectoryList", tree.c_str()}), "b d");
   EXPECT_EQ(call({"getDirectoryList", treeSlash.c_str()}), "b d");
   EXPECT_EQ(call({"getDirectoryList", tree.c_str(), "1"}), "b b/c d");
   EXPECT_EQ(call({"getDirectoryList", at("tree/d").c_str()}), "");

   // "" lists the working directory itself.
   const std::string top = call({"getDirectoryList", ""});
   EXPECT_NE((" " + top + " ").find(" " + mScratch + " "), std::string::npos) << top;
}

TEST_F(BuiltinsFilesTest, ProcessNames)
{
   EXPECT_EQ(fs::path(call({"getWorkingDirectory"})), fs::current_path());
   EXPECT_EQ(call({"getExecutableName"}), "test_console");
}
