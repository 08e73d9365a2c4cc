// The built-in console functions on file names and on the files of the working directory,
// with the path check that keeps every write, delete, copy and listing under that directory.
#include "builtinsTestFixture.h"
#include "console/variableDictionary.h"
#include "core/resManager.h"
#include "platform/platformFile.h"

// The extension runs from the last dot, dot included, and the base loses just that part:
// dir/sub/file.tar.gz gives .gz and file.tar. The dot in dir.d/file belongs to a directory, so the
// base is still file. filePath drops the slash before the name and is empty when there is no
// directory.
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
   // All rows share this one assertion, so the function and the name are streamed to tell which
   // row failed.
   for (const Case& c : cases)
      EXPECT_EQ(call({c.function, c.name}), c.expected) << c.function << " " << c.name;
}

TEST_F(BuiltinsFilesTest, FileSize)
{
   writeFile(at("sized.txt"), "12345");
   EXPECT_EQ(call({"fileSize", at("sized.txt").c_str()}), "5");
   // A missing name and a directory give the same -1, so the result does not tell a script which
   // of the two it met.
   EXPECT_EQ(call({"fileSize", at("missing.txt").c_str()}), "-1");
   EXPECT_EQ(call({"fileSize", mScratch.c_str()}), "-1");
}

TEST_F(BuiltinsFilesTest, CreatePathAndFileDelete)
{
   // What follows the last slash is taken as a file name: a and a/b are made, c.txt is not.
   EXPECT_EQ(call({"createPath", at("a/b/c.txt").c_str()}), "1");
   EXPECT_TRUE(fs::is_directory(at("a/b")));
   EXPECT_FALSE(fs::exists(at("a/b/c.txt")));

   writeFile(at("a/b/c.txt"), "x");
   EXPECT_EQ(call({"fileDelete", at("a/b/c.txt").c_str()}), "1");
   EXPECT_FALSE(fs::exists(at("a/b/c.txt")));
   // The same call now gives 0: the result says whether a file was removed, not whether the name
   // is free.
   EXPECT_EQ(call({"fileDelete", at("a/b/c.txt").c_str()}), "0");
   // Directories are never deleted.
   EXPECT_EQ(call({"fileDelete", at("a/b").c_str()}), "0");
   EXPECT_TRUE(fs::is_directory(at("a/b")));
}

TEST_F(BuiltinsFilesTest, PathsLeavingTheWorkingDirectoryAreRefused)
{
   // The process id keeps runs at the same time apart. The test needs a working directory that
   // does not contain the system's temporary directory, or these paths would lie inside it.
   const std::string outside = fs::temp_directory_path() / ("builtinsOutside_" + std::to_string(::getpid()));
   // The file must really exist, since deleting or copying a missing one could fail without the
   // path check having acted.
   writeFile(outside + "/victim.txt", "keep");
   // The path begins in the scratch directory and then climbs past the working directory, so
   // comparing its opening part alone would not show that it leaves.
   const std::string upward = at("../../" + mScratch + "x");

   expectRefused({"createPath", (outside + "/made/").c_str()});
   expectRefused({"createPath", upward.c_str()});
   expectRefused({"fileDelete", (outside + "/victim.txt").c_str()});
   // This name has no upward step and no root; the backslash alone is enough for a refusal.
   expectRefused({"fileDelete", "a\\b.txt"});
   // Each end of the copy is tried outside in turn with the other one inside, so checking just one
   // end would let one of these two calls through.
   expectRefused({"pathCopy", (outside + "/victim.txt").c_str(), at("stolen.txt").c_str()});
   expectRefused({"pathCopy", at("x.txt").c_str(), (outside + "/planted.txt").c_str()});
   // The disk is looked at as well, because a refusal reported after the work was done would show
   // only here.
   EXPECT_TRUE(fs::exists(outside + "/victim.txt"));
   EXPECT_FALSE(fs::exists(outside + "/made"));
   EXPECT_FALSE(fs::exists(at("stolen.txt")));

   // A symbolic link inside the directory that points outside is refused as well.
   fs::create_directory_symlink(outside, at("link"));
   // Nothing in the text of this path leads outside; only following the link shows where it ends.
   expectRefused({"fileDelete", at("link/victim.txt").c_str()});
   EXPECT_TRUE(fs::exists(outside + "/victim.txt"));

   Con::clearLogBuffer();
   // An empty list is also the answer for a directory without subdirectories, so the log line is
   // what proves the refusal.
   EXPECT_EQ(call({"getDirectoryList", "../"}), "");
   EXPECT_NE(logBufferTexts().back().find("refused"), std::string::npos);
   // This directory is not below the scratch directory, so the test removes it itself.
   fs::remove_all(outside);
}

TEST_F(BuiltinsFilesTest, PathCopyOfAFile)
{
   writeFile(at("from.txt"), "first");
   EXPECT_EQ(call({"pathCopy", at("from.txt").c_str(), at("to.txt").c_str()}), "1");
   EXPECT_EQ(readFile(at("to.txt").c_str()), "first");

   // With a new text in the source, the target's content shows whether a copy took place.
   writeFile(at("from.txt"), "second");
   // No overwrite by default.
   EXPECT_EQ(call({"pathCopy", at("from.txt").c_str(), at("to.txt").c_str()}), "0");
   EXPECT_EQ(readFile(at("to.txt").c_str()), "first");
   // The third argument forbids overwriting, so 0 permits it; leaving it out refuses, as above.
   EXPECT_EQ(call({"pathCopy", at("from.txt").c_str(), at("to.txt").c_str(), "0"}), "1");
   EXPECT_EQ(readFile(at("to.txt").c_str()), "second");
}

TEST_F(BuiltinsFilesTest, DirectoryListRelativeToTheListedDirectory)
{
   // b/c gives a second level for the depth argument, d stays empty, and file.txt must not be
   // listed because only directories are.
   fs::create_directories(at("tree/b/c"));
   fs::create_directories(at("tree/d"));
   writeFile(at("tree/file.txt"), "x");

   const std::string tree = at("tree");
   const std::string treeSlash = tree + "/";
   // Listed names are interned without case: they show the spelling the process saw first.
   EXPECT_EQ(lowerCase(call({"getDirectoryList", tree.c_str()})), "b d");
   EXPECT_EQ(lowerCase(call({"getDirectoryList", treeSlash.c_str()})), "b d");
   // Depth 1 goes one level further down: c appears as b/c, straight after its parent and before
   // d.
   EXPECT_EQ(lowerCase(call({"getDirectoryList", tree.c_str(), "1"})), "b b/c d");
   EXPECT_EQ(call({"getDirectoryList", at("tree/d").c_str()}), "");

   // "" lists the working directory itself.
   const std::string top = call({"getDirectoryList", ""});
   // The working directory may hold other directories, so one entry is searched for. The blanks at
   // both ends make it match whole, not as part of a longer name.
   EXPECT_NE((" " + top + " ").find(" " + mScratch + " "), std::string::npos) << top;
}

TEST_F(BuiltinsFilesTest, ProcessNames)
{
   EXPECT_EQ(fs::path(call({"getWorkingDirectory"})), fs::current_path());
   // The name is fixed here, so these tests must be built into an executable called test_console.
   EXPECT_EQ(call({"getExecutableName"}), "test_console");
}

// Functions that ask the resource manager: its files are the scratch directory, registered as
// a mod.
class BuiltinsResourceTest : public BuiltinsFilesTest
{
protected:
   void SetUp() override
   {
      BuiltinsFilesTest::SetUp();
      writeFile(at("scripts/a.cs"), "echo(1);");
      writeFile(at("scripts/b.cs"), "echo(2);");
      writeFile(at("scripts/c.gui"), "gui");
      writeFile(at("data/crc.bin"), "123456789");
      // The files are written before setModPaths scans the directory, so the searches below can
      // find them. A test that changes the directory afterwards has to call setModPaths again.
      ResourceManagerImpl::create();
      const char* mods[] = {mScratch.c_str()};
      ResourceManager->setModPaths(1, mods);
   }

   void TearDown() override
   {
      ResourceManagerImpl::destroy();
      BuiltinsFilesTest::TearDown();
   }

   // Runs a search to its end, giving both functions the same pattern; an empty name ends the
   // loop. The names are sorted so that the order in which the manager finds them does not matter.
   std::vector<std::string> findAll(const char* first, const char* next, const std::string& pattern)
   {
      std::vector<std::string> names;
      for (std::string name = call({first, pattern.c_str()}); !name.empty(); name = call({next, pattern.c_str()}))
         names.push_back(name);
      std::sort(names.begin(), names.end());
      return names;
   }
};

TEST_F(BuiltinsResourceTest, FindFilesWithOneCursor)
{
   const std::string cs = at("scripts/*.cs");
   EXPECT_EQ(findAll("findFirstFile", "findNextFile", cs),
             (std::vector<std::string>{at("scripts/a.cs"), at("scripts/b.cs")}));
   EXPECT_EQ(call({"getFileCount", cs.c_str()}), "2");
   EXPECT_EQ(call({"getFileCount", at("*.none").c_str()}), "0");
   EXPECT_EQ(call({"findFirstFile", at("*.none").c_str()}), "");

   // A blank and a tab stand between the two patterns. The 3 files are a.cs, b.cs and c.gui, so
   // the double separator adds no match.
   const std::string both = at("scripts/*.cs") + " \t" + at("scripts/*.gui");
   EXPECT_EQ(findAll("findFirstFileMultiExpr", "findNextFileMultiExpr", both).size(), 3u);
   EXPECT_EQ(call({"getFileCountMultiExpr", both.c_str()}), "3");
}

TEST_F(BuiltinsResourceTest, FindCursorSurvivesARescanThatDropsItsFile)
{
   const std::string cs = at("scripts/*.cs");
   // Either script may come first; the test removes whichever one the cursor stands on.
   const std::string first = call({"findFirstFile", cs.c_str()});
   ASSERT_FALSE(first.empty());
   fs::remove(first);
   const char* mods[] = {mScratch.c_str()};
   // This scan makes the manager drop its entry for the removed file, which isFile confirms before
   // the search goes on.
   ResourceManager->setModPaths(1, mods);
   EXPECT_EQ(call({"isFile", first.c_str()}), "0");
   // The file the cursor stood on has gone: the search ends instead of reading a freed entry.
   EXPECT_EQ(call({"findNextFile", cs.c_str()}), "");
   EXPECT_EQ(call({"findFirstFile", cs.c_str()}).empty(), false);
}

TEST_F(BuiltinsResourceTest, IsFileAndCrc)
{
   EXPECT_EQ(call({"isFile", at("scripts/a.cs").c_str()}), "1");
   EXPECT_EQ(call({"isFile", at("scripts/missing.cs").c_str()}), "0");
   // From the start value 0xFFFFFFFF, without a final inversion: the check value of
   // "123456789" inverted.
   EXPECT_EQ(call({"getFileCRC", at("data/crc.bin").c_str()}), std::to_string(S32(~0xCBF43926u)));
   // The sum is printed as a signed number: ~0xCBF43926 is 0x340BC6D9, so the text expected above
   // is 873187033. A missing file gives -1.
   EXPECT_EQ(call({"getFileCRC", at("data/missing.bin").c_str()}), "-1");
}

TEST_F(BuiltinsResourceTest, WriteableFileNames)
{
   EXPECT_EQ(call({"isWriteableFileName", at("data/new.txt").c_str()}), "1");
   EXPECT_FALSE(fs::exists(at("data/new.txt")));
   EXPECT_EQ(call({"isWriteableFileName", at("data/crc.bin").c_str()}), "1");
   fs::permissions(at("data/crc.bin"), fs::perms::owner_read);
   // Permission bits do not stop the superuser from writing, so the answer depends on the
   // effective user.
   EXPECT_EQ(call({"isWriteableFileName", at("data/crc.bin").c_str()}), ::geteuid() == 0 ? "1" : "0");
   EXPECT_EQ(call({"isWriteableFileName", "../escape.txt"}), "0");
   EXPECT_EQ(call({"isWriteableFileName", "/tmp/escape.txt"}), "0");
}

TEST_F(BuiltinsResourceTest, ExportWritesSortedAssignments)
{
   // Values stored as numbers are exported bare. Those set as text are quoted, even 1e20, which
   // reads as a number.
   gEvalState.globalVars.add(StringTable->insert("$prefTest::Zeta"))->setIntValue(7);
   gEvalState.globalVars.add(StringTable->insert("$prefTest::alpha"))->setFloatValue(0.5f);
   Con::setVariable("$prefTest::Beta", "say \"hi\"\n");
   Con::setVariable("$prefTest::Big", "1e20");
   Con::setVariable("$other", "not exported");

   const std::string file = at("prefs.cs");
   // The order ignores case: alpha, Beta, Big, Zeta. Sorting by character code would put alpha
   // last.
   call({"export", "$prefTest::*", file.c_str()});
   EXPECT_EQ(readFile(file.c_str()), "$prefTest::alpha = 0.5;\r\n"
                                     "$prefTest::Beta = \"say \\\"hi\\\"\\n\";\r\n"
                                     "$prefTest::Big = \"1e20\";\r\n"
                                     "$prefTest::Zeta = 7;\r\n");

   // Appending keeps the earlier lines; writing again empties the file first.
   call({"export", "$other", file.c_str(), "1"});
   // The last 26 characters are the appended line: 24 of text and the two of its line end.
   EXPECT_EQ(readFile(file.c_str()).substr(readFile(file.c_str()).size() - 26), "$other = \"not exported\";\r\n");
   // The pattern matches without case, but the line shows the spelling the variable was stored
   // with.
   call({"export", "$prefTest::zeta", file.c_str()});
   EXPECT_EQ(readFile(file.c_str()), "$prefTest::Zeta = 7;\r\n");

   // Nothing matches: the file is left alone.
   call({"export", "$nothing::*", file.c_str()});
   EXPECT_EQ(readFile(file.c_str()), "$prefTest::Zeta = 7;\r\n");
}

TEST_F(BuiltinsResourceTest, ExportToTheConsoleAndRefusedFiles)
{
   Con::setVariable("$exportTest::a", "x");
   gEvalState.globalVars.add(StringTable->insert("$exportTest::b"))->setIntValue(-3);
   Con::clearLogBuffer();
   call({"export", "$exportTest::*"});
   EXPECT_EQ(logBufferTexts(), (std::vector<std::string>{"$exportTest::a = \"x\";", "$exportTest::b = -3;"}));

   Con::clearLogBuffer();
   // The whole log is compared, so the assignments must not appear there in place of the file.
   call({"export", "$exportTest::*", "../outside.cs"});
   EXPECT_EQ(logBufferTexts(), (std::vector<std::string>{"Unable to open file '../outside.cs for writing."}));
   EXPECT_FALSE(fs::exists("../outside.cs"));
}

TEST_F(BuiltinsResourceTest, EscapeFunctions)
{
   EXPECT_EQ(call({"expandEscape", "a\"b\\c\td\n"}), "a\\\"b\\\\c\\td\\n");
   EXPECT_EQ(call({"collapseEscape", "a\\\"b\\\\c\\td\\n"}), "a\"b\\c\td\n");
   // These control characters have no short escape such as \t. Only the round trip is checked, not
   // the form in between.
   EXPECT_EQ(call({"collapseEscape", call({"expandEscape", "\x02 mixed \x1f"}).c_str()}), "\x02 mixed \x1f");
}
