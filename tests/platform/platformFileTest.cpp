// The file layer: File, single-path queries, case-insensitive look-up, listings, copying and
// the path check for paths from outside.
#include "platform/platformFile.h"
#include "platform/platform.h"
#include "console/console.h"
#include "../core/scratchDir.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Exercises the platform file layer against a real directory tree and checks the results
// independently through std::filesystem and the scratch directory's own reads. Tests build what
// they need under dir and pass full paths from p(), or change into the directory when relative
// paths matter. Listing extends the fixture with a tree holding excluded directories and links,
// which the listing and copying tests share. The string table has to exist before names are
// interned, so fixtures and process-path tests create it when it is missing.
struct PlatformFile : ::testing::Test
{
   ScratchDir dir;
   void SetUp() override
   {
      // The table is global and may stand from an earlier test, so it is created only when there
      // is none.
      if (!StringTable)
         StringTableImpl::create();
   }
   std::string p(const std::string& name) const { return dir / name; }
};

//-----------------------------------------------------------------------------
// File

TEST_F(PlatformFile, ShortReadGivesEOSWithWhatExists)
{
   dir.write("ten", "0123456789");
   File f;
   ASSERT_EQ(f.open(p("ten").c_str(), File::Read), File::Ok);
   EXPECT_TRUE(f.hasCapability(File::FileRead));
   EXPECT_FALSE(f.hasCapability(File::FileWrite));
   EXPECT_EQ(f.getSize(), 10u);
   EXPECT_EQ(f.setPosition(6), File::Ok);
   char buf[10] = {};
   // No read here can return 99, so a later 4 or 0 proves that the count was written.
   U32 got = 99;
   // Position 6 of 10 leaves four bytes: the read delivers them and reports EOS in the same call.
   EXPECT_EQ(f.read(10, buf, &got), File::EOS);
   EXPECT_EQ(got, 4u);
   EXPECT_EQ(std::string(buf, 4), "6789");
   EXPECT_EQ(f.read(1, buf, &got), File::EOS); // at once, nothing read
   EXPECT_EQ(got, 0u);
   // EOS does not block the file. The position is 10 after the reads, and two back from there is
   // 8.
   EXPECT_EQ(f.setPosition(-2, false), File::Ok);
   EXPECT_EQ(f.getPosition(), 8u);
   // Moving to the very end succeeds but is reported as EOS, not Ok.
   EXPECT_EQ(f.setPosition(10), File::EOS);
   EXPECT_EQ(f.close(), File::Closed);
   // Closing twice is allowed, and a closed file has size 0.
   EXPECT_EQ(f.close(), File::Closed);
   EXPECT_EQ(f.getSize(), 0u);
}

TEST_F(PlatformFile, ModesTruncateKeepOrCreate)
{
   // Write empties an existing file, so "12345" becomes "ab". ReadWrite and WriteAppend keep it
   // and overwrite from the start, giving "ab345". Read alone does not create a missing file.
   const struct
   {
      File::AccessMode mode;
      bool existing;
      File::Status openStatus;
      const char* after; // file content after writing "ab" at position 0, or null: no file
   } cases[] = {
      {File::Read, false, File::IOError, nullptr},
      {File::Write, true, File::Ok, "ab"},
      {File::Write, false, File::Ok, "ab"},
      {File::ReadWrite, true, File::Ok, "ab345"},
      {File::ReadWrite, false, File::Ok, "ab"},
      {File::WriteAppend, true, File::Ok, "ab345"},
      {File::WriteAppend, false, File::Ok, "ab"},
   };
   int i = 0;
   for (const auto& c : cases)
   {
      // Each case gets its own file name, so no case sees what an earlier one left.
      const std::string name = "f" + std::to_string(i++);
      if (c.existing)
         dir.write(name, "12345");
      File f;
      ASSERT_EQ(f.open(p(name).c_str(), c.mode), c.openStatus) << name;
      if (!c.after)
      {
         EXPECT_FALSE(fs::exists(p(name)));
         continue;
      }
      // Holds for WriteAppend too: it keeps the content but starts at the front, not at the end.
      EXPECT_EQ(f.getPosition(), 0u);
      EXPECT_EQ(f.write(2, "ab"), File::Ok);
      f.close();
      // Read back after close(), past the File object, so the check sees what is on disk.
      EXPECT_EQ(dir.read(name), c.after) << name;
   }
}

TEST_F(PlatformFile, WriteNeedsTheCapability)
{
   dir.write("r", "x");
   File f;
   ASSERT_EQ(f.open(p("r").c_str(), File::Read), File::Ok);
   EXPECT_EQ(f.write(1, "y"), File::IllegalCall);
   // The file was opened for reading, yet the read fails: unlike EOS, the status left by an
   // illegal call sticks.
   EXPECT_EQ(f.read(1, nullptr), File::IllegalCall); // refused from now on
}

TEST_F(PlatformFile, PathsAreFoundWithoutRegardToCase)
{
   dir.write("Data/Sub/Foo.TXT", "hi");
   File f;
   ASSERT_EQ(f.open(p("data/SUB/foo.txt").c_str(), File::Read), File::Ok);
   char buf[2];
   EXPECT_EQ(f.read(2, buf), File::Ok);
   f.close();
   EXPECT_TRUE(Platform::isFile(p("DATA/sub/FOO.txt").c_str()));
   EXPECT_TRUE(Platform::isDirectory(p("data/sub").c_str()));
   // Backslashes count as separators in the look-up as well.
   EXPECT_EQ(Platform::getFileSize(p("data\\sub\\foo.txt").c_str()), 2);

   // Writing reaches the existing file, and new files go into the existing directories.
   ASSERT_EQ(f.open(p("data/sub/FOO.txt").c_str(), File::Write), File::Ok);
   EXPECT_EQ(f.write(3, "new"), File::Ok);
   f.close();
   // Read under the original spelling: the old "hi" was truncated and replaced, with no second
   // file made.
   EXPECT_EQ(dir.read("Data/Sub/Foo.TXT"), "new");
   // The last component is taken as a file name, so only "deeper" is created, inside the existing
   // Data/Sub.
   EXPECT_TRUE(Platform::createPath(p("data/sub/deeper/x.txt").c_str()));
   EXPECT_TRUE(fs::is_directory(p("Data/Sub/deeper")));
   // On a case-sensitive file system a lower-case twin would show up here.
   EXPECT_FALSE(fs::exists(p("data")));
}

//-----------------------------------------------------------------------------
// Single paths

TEST_F(PlatformFile, KindsAndSizes)
{
   dir.write("file.bin", std::string(300, 'x'));
   dir.mkdir("folder");
   EXPECT_TRUE(Platform::isFile(p("file.bin").c_str()));
   EXPECT_FALSE(Platform::isFile(p("folder").c_str()));
   EXPECT_TRUE(Platform::isDirectory(p("folder").c_str()));
   EXPECT_FALSE(Platform::isDirectory(p("file.bin").c_str()));
   EXPECT_EQ(Platform::getFileSize(p("file.bin").c_str()), 300);
   // -1 stands for anything that is not a file, which keeps 0 free for an empty one.
   EXPECT_EQ(Platform::getFileSize(p("folder").c_str()), -1);
   EXPECT_EQ(Platform::getFileSize(p("missing").c_str()), -1);
   EXPECT_FALSE(Platform::isFile(nullptr));
   EXPECT_FALSE(Platform::isFile(""));
   EXPECT_EQ(Platform::getFileSize(""), -1);
}

TEST_F(PlatformFile, CreatePathMakesTheDirectoriesOnly)
{
   // The object restores nothing until it goes out of scope, so it needs a name to cover the whole
   // test.
   ChangeDir in(dir.path());
   EXPECT_TRUE(Platform::createPath("a/b/c.txt"));
   EXPECT_TRUE(fs::is_directory("a/b"));
   EXPECT_FALSE(fs::exists("a/b/c.txt"));
   EXPECT_TRUE(Platform::createPath("a/b/c.txt")); // existing directories are fine
}

TEST_F(PlatformFile, DeleteUnlinksFilesOnly)
{
   dir.write("f", "x");
   dir.mkdir("d");
   EXPECT_TRUE(Platform::fileDelete(p("f").c_str()));
   EXPECT_FALSE(fs::exists(p("f")));
   // The file is already gone, and deleting a missing file is a failure, not a quiet success.
   EXPECT_FALSE(Platform::fileDelete(p("f").c_str()));
   EXPECT_FALSE(Platform::fileDelete(p("d").c_str()));
   EXPECT_TRUE(fs::is_directory(p("d")));
   EXPECT_FALSE(Platform::fileDelete(nullptr));
}

TEST_F(PlatformFile, RenameMovesAFile)
{
   dir.write("old", "x");
   EXPECT_TRUE(Platform::fileRename(p("old").c_str(), p("new").c_str()));
   EXPECT_EQ(dir.read("new"), "x");
   // The first rename took "old" away, so there is no source left.
   EXPECT_FALSE(Platform::fileRename(p("old").c_str(), p("other").c_str()));
}

TEST_F(PlatformFile, FileTimes)
{
   dir.write("t", "x");
   FileTime created, modified;
   EXPECT_FALSE(Platform::getFileTimes(p("none").c_str(), &created, &modified));
   ASSERT_TRUE(Platform::getFileTimes(p("t").c_str(), &created, &modified));
   // Either output may be null; the call then only tells whether the times can be read.
   EXPECT_TRUE(Platform::getFileTimes(p("t").c_str(), nullptr, nullptr));
   EXPECT_LE(Platform::compareFileTimes(created, modified), 0);
   // A file time of today lies between 2020 and 2100 in 100 ns units since 1601.
   const U64 ticks = (U64(modified.high) << 32) | modified.low;
   // The lower bound is 13222310400 seconds after 1601. Less the 11644473600 seconds up to 1970,
   // that leaves 1577836800, the first moment of 2020.
   EXPECT_GT(ticks, 132223104000000000ull);
   EXPECT_LT(ticks, 157766880000000000ull);

   // Set back a whole day, so the touched time is later however coarse the file system's clock is.
   fs::last_write_time(p("t"), fs::last_write_time(p("t")) - std::chrono::hours(24));
   FileTime before;
   ASSERT_TRUE(Platform::getFileTimes(p("t").c_str(), nullptr, &before));
   EXPECT_TRUE(Platform::fileTouch(p("t").c_str()));
   FileTime after;
   ASSERT_TRUE(Platform::getFileTimes(p("t").c_str(), nullptr, &after));
   EXPECT_EQ(Platform::compareFileTimes(after, before), 1);
   EXPECT_FALSE(Platform::fileTouch(p("none").c_str()));
}

TEST(FileTimes, CompareHighWordFirstUnsigned)
{
   // FileTime is filled low word first, so {0, 2} has high word 2 and beats {0xFFFFFFFF, 1}. Read
   // as signed, 0x80000000 would be negative and lose to 1.
   const struct
   {
      FileTime a, b;
      S32 result;
   } cases[] = {
      {{5, 1}, {5, 1}, 0},
      {{6, 1}, {5, 1}, 1},                 // differ only in the low word
      {{5, 1}, {6, 1}, -1},
      {{0, 2}, {0xFFFFFFFF, 1}, 1},        // the high word decides
      {{0, 0x80000000}, {0, 1}, 1},        // unsigned
      {{0xFFFFFFFF, 0}, {0x7FFFFFFF, 0}, 1},
   };
   for (const auto& c : cases)
      EXPECT_EQ(Platform::compareFileTimes(c.a, c.b), c.result);
}

//-----------------------------------------------------------------------------
// Listings

struct Listing : PlatformFile
{
   void SetUp() override
   {
      // The base creates the string table, so it runs before the rest.
      PlatformFile::SetUp();
      dir.write("tree/b.cs", "bb");
      dir.write("tree/A.cs", "a");
      dir.write("tree/c.txt", "c");
      dir.write("tree/sub/d.cs", "dddd");
      dir.write("tree/sub/deeper/e.cs", "e");
      dir.write("tree/.svn/hidden.cs", "x");
      dir.write("tree/CVS/hidden.cs", "x");
      dir.write("outside/secret.cs", "x");
      // Both links point out of the tree. Entering the directory link would bring secret.cs into
      // the results, while the file link is listed like a file with its target's size.
      fs::create_directory_symlink(p("outside"), p("tree/link"));
      fs::create_symlink(p("outside/secret.cs"), p("tree/linked.cs"));
      Con::setVariable("Pref::ResourceManager::excludedDirectories", ".svn;CVS");
   }
   // Console variables outlive the fixture, so the exclusions must not reach later tests.
   void TearDown() override { Con::setVariable("Pref::ResourceManager::excludedDirectories", ""); }

   std::vector<std::string> files(S32 depth, const char* pattern = "*")
   {
      Vector<FileInfo> list;
      // Turns the console variable into the list the search consults, so it precedes the dump; the
      // matching clear afterwards leaves no list behind.
      Platform::loadExcludedDirectories();
      EXPECT_TRUE(Platform::dumpPathPattern(p("tree").c_str(), pattern, list, depth));
      Platform::clearExcludedDirectories();
      std::vector<std::string> out;
      const std::string base = p("tree");
      for (const FileInfo& info : list)
      {
         std::string d = info.pFullPath;
         // Cuts the scratch path off, leaving for example "/sub/d.cs:4", with the size after the
         // colon. Files directly in the tree have nothing left before the slash.
         out.push_back(d.substr(base.size()) + "/" + info.pFileName + ":" + std::to_string(info.fileSize));
      }
      return out;
   }
};

TEST_F(Listing, FilesByDepthSortedWithoutCase)
{
   using V = std::vector<std::string>;
   // Depth 0 is the directory itself, 1 adds its direct subdirectories and -1 has no limit. A
   // directory's files come before those of its subdirectories.
   EXPECT_EQ(files(0), (V{"/A.cs:1", "/b.cs:2", "/c.txt:1", "/linked.cs:1"}));
   EXPECT_EQ(files(1), (V{"/A.cs:1", "/b.cs:2", "/c.txt:1", "/linked.cs:1", "/sub/d.cs:4"}));
   EXPECT_EQ(files(-1),
             (V{"/A.cs:1", "/b.cs:2", "/c.txt:1", "/linked.cs:1", "/sub/d.cs:4", "/sub/deeper/e.cs:1"}));
}

TEST_F(Listing, PatternAlsoChoosesTheDirectoriesEntered)
{
   using V = std::vector<std::string>;
   // The pattern ignores case, and "sub" does not match it, so d.cs and e.cs are never reached
   // despite the unlimited depth.
   EXPECT_EQ(files(-1, "*.CS"), (V{"/A.cs:1", "/b.cs:2", "/linked.cs:1"}));
   // "*.*" means everything, including names without a dot such as "sub".
   EXPECT_EQ(files(-1, "*.*"), files(-1, "*"));
}

TEST_F(Listing, MissingDirectoryCannotBeSearched)
{
   Vector<FileInfo> list;
   // False separates a directory that cannot be searched from one that is merely empty.
   EXPECT_FALSE(Platform::dumpPath(p("nope").c_str(), list, -1));
   EXPECT_EQ(list.size(), 0u);
}

TEST_F(Listing, DirectoriesInPreOrderByDepth)
{
   const std::string base = p("tree");
   auto dirs = [&](S32 depth, bool noBase, const std::string& path) {
      Vector<StringTableEntry> list;
      EXPECT_TRUE(Platform::dumpDirectories(path.c_str(), list, depth, noBase));
      std::vector<std::string> out;
      for (StringTableEntry e : list)
         out.push_back(noBase ? std::string(e) : std::string(e).substr(base.size()));
      return out;
   };
   using V = std::vector<std::string>;
   EXPECT_EQ(dirs(-1, false, base), (V{"", "/sub", "/sub/deeper"}));
   EXPECT_EQ(dirs(1, false, base), (V{"", "/sub", "/sub/deeper"}));
   // Depth counts differently than for files: 0 still lists the direct subdirectories, and 1
   // already reaches "/sub/deeper". No exclusion list is loaded here, yet .svn and CVS stay out.
   EXPECT_EQ(dirs(0, false, base), (V{"", "/sub"}));
   EXPECT_EQ(dirs(-1, true, base), (V{"/sub", "/sub/deeper"}));
   // Relative names are what follows the given path, so a trailing slash on the base removes the
   // leading slash from the entries.
   EXPECT_EQ(dirs(-1, true, base + "/"), (V{"sub", "sub/deeper"}));
   Vector<StringTableEntry> none;
   EXPECT_FALSE(Platform::dumpDirectories(p("nope").c_str(), none, -1, false));
}

TEST_F(Listing, SubDirectoryQueries)
{
   dir.write("flat/x.cs", "x");
   dir.mkdir("onlyExcluded/CVS");
   EXPECT_TRUE(Platform::hasSubDirectory(p("tree").c_str()));
   EXPECT_TRUE(Platform::hasSubDirectory((p("tree") + "/").c_str()));
   EXPECT_FALSE(Platform::hasSubDirectory(p("flat").c_str()));
   // A directory holding nothing but an excluded one counts as having no subdirectories.
   EXPECT_FALSE(Platform::hasSubDirectory(p("onlyExcluded").c_str()));
   EXPECT_TRUE(Platform::hasSubDirectoryNamed(p("tree").c_str(), "sub"));
   // The name is compared exactly, unlike the case-insensitive look-up of paths.
   EXPECT_FALSE(Platform::hasSubDirectoryNamed(p("tree").c_str(), "SUB"));
   EXPECT_FALSE(Platform::hasSubDirectoryNamed(p("tree").c_str(), "b.cs"));
   EXPECT_FALSE(Platform::hasSubDirectoryNamed(p("tree").c_str(), "link")); // links are not followed
}

TEST_F(Listing, PathCopyCopiesFilesAndTrees)
{
   EXPECT_TRUE(Platform::pathCopy(p("tree/b.cs").c_str(), p("copy.cs").c_str(), true));
   EXPECT_EQ(dir.read("copy.cs"), "bb");
   // The last argument forbids overwriting: with true an existing target is refused, with false
   // "bb" is replaced by "a".
   EXPECT_FALSE(Platform::pathCopy(p("tree/A.cs").c_str(), p("copy.cs").c_str(), true));
   EXPECT_TRUE(Platform::pathCopy(p("tree/A.cs").c_str(), p("copy.cs").c_str(), false));
   EXPECT_EQ(dir.read("copy.cs"), "a");

   EXPECT_TRUE(Platform::pathCopy(p("tree").c_str(), p("tree2").c_str(), true));
   EXPECT_EQ(dir.read("tree2/sub/deeper/e.cs"), "e");
   EXPECT_EQ(dir.read("tree2/b.cs"), "bb");
   // A tree copy leaves out excluded directories and does not follow directory links.
   EXPECT_FALSE(fs::exists(p("tree2/.svn")));
   EXPECT_FALSE(fs::exists(p("tree2/link")));
   // The ban on overwriting covers whole trees: tree2 exists from the copy above.
   EXPECT_FALSE(Platform::pathCopy(p("tree").c_str(), p("tree2").c_str(), true));
   EXPECT_FALSE(Platform::pathCopy(p("nope").c_str(), p("tree3").c_str(), true));
   EXPECT_FALSE(Platform::pathCopy(nullptr, p("tree3").c_str(), true));
}

//-----------------------------------------------------------------------------
// Process paths and the path check

TEST(PlatformPaths, WorkingDirectoryAndExecutable)
{
   if (!StringTable)
      StringTableImpl::create();
   const StringTableEntry cwd = Platform::getWorkingDirectory();
   EXPECT_EQ(fs::path(cwd), fs::current_path());
   // Compares pointers, so a second call must return the very same table entry.
   EXPECT_EQ(Platform::getWorkingDirectory(), cwd);
   // The name comes without its directory and is tied to the test program's name in the build.
   EXPECT_STREQ(Platform::getExecutableName(), "test_platform");
   // An array, not a literal pointer, because both functions change the text in place.
   char path[] = "a\\b/c\\d";
   Platform::forwardSlash(path);
   EXPECT_STREQ(path, "a/b/c/d");
   Platform::backSlash(path);
   EXPECT_STREQ(path, "a\\b\\c\\d");
}

// The engine's shutdown destroys the string table and a process may start it again: the
// names read once are entries of the table that stands, never of the one destroyed.
TEST(PlatformPaths, TheNamesOutliveTheStringTableTheyWereFirstInterned)
{
   if (!StringTable)
      StringTableImpl::create();
   // Copied out, since the entry itself goes away with the table.
   const std::string cwd = Platform::getWorkingDirectory();
   // Asked once while the old table stands, so the later call checks that no name from it is kept.
   Platform::getExecutableName();
   StringTableImpl::destroy();
   StringTableImpl::create();
   EXPECT_EQ(Platform::getWorkingDirectory(), cwd);
   // insert() returns the existing entry for equal text, so equal pointers prove that the name
   // lives in the new table.
   EXPECT_EQ(Platform::getWorkingDirectory(), StringTable->insert(cwd.c_str()));
   EXPECT_STREQ(Platform::getExecutableName(), "test_platform");
}

TEST_F(PlatformFile, SafePathCheck)
{
   dir.mkdir("work/mods/real");
   dir.mkdir("elsewhere");
   // One link leads to a sibling of the working directory and the other stays below it, so the
   // check has to resolve links, not just read the text.
   fs::create_directory_symlink(p("elsewhere"), p("work/mods/escape"));
   fs::create_directory_symlink(p("work/mods/real"), p("work/mods/inside"));
   ChangeDir in(p("work"));
   const char* const outside = "it must stay under the working directory";
   const char* const dotOrEmpty = "it has an empty or \".\" component";
   // "mods/../../x.cs" goes down one level and up two, ending above the working directory. Dots
   // count only when they form a whole component, so "c..d" and "..." pass.
   const struct
   {
      const char* path;
      const char* refusal; // null when the path is safe
   } cases[] = {
      {"mods/real/prefs.cs", nullptr},
      {"newdir/file.txt", nullptr},          // need not exist yet
      {"mods/inside/file.cs", nullptr},      // a link that stays inside
      {"a.b/c..d/...", nullptr},             // dots inside names are fine
      {nullptr, "it is empty"},
      {"", "it is empty"},
      {"/etc/passwd", outside},              // absolute
      {"c:/x.cs", outside},                  // drive letter
      {"C:x.cs", outside},
      {"mods\\real\\x.cs", "it holds a '\\'"},
      {"../x.cs", outside},
      {"mods/../../x.cs", outside},
      {"mods/./x.cs", dotOrEmpty},
      {".", dotOrEmpty},
      {"mods//x.cs", dotOrEmpty},
      {"mods/", dotOrEmpty},
      {"mods/escape/file.cs", outside},      // a link that leads outside
      {"mods/escape", outside},
   };
   for (const auto& c : cases)
   {
      // Both functions must agree: a path is safe exactly when there is no reason against it.
      EXPECT_EQ(Platform::isSafePath(c.path), c.refusal == nullptr) << (c.path ? c.path : "(null)");
      // EXPECT_STREQ takes two nulls as equal and a null as different from any text, so it covers
      // safe and refused paths alike.
      EXPECT_STREQ(Platform::unsafePathReason(c.path), c.refusal) << (c.path ? c.path : "(null)");
   }
   // A path of exactly MaxPathLength characters is already too long.
   EXPECT_FALSE(Platform::isSafePath(std::string(Platform::MaxPathLength, 'a').c_str()));
}
} // namespace
