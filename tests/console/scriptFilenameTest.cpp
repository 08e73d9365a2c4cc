/*
 * Checks how Con::expandScriptFilename resolves names against the path of the running script. The
 * fixture keeps one code block, and expand() renames it, makes it current and returns the
 * expansion as text, so a test is a list of running script, given name and expected result. The
 * block stays current between calls, so TearDown has to clear it before freeing it.
 */
#include "consoleTestFixture.h"
#include "console/codeBlock.h"
#include <memory>

namespace
{
struct ScriptFilenameTest : ConsoleTest
{
   /// Stands in for the running code block: only its name matters to the expansion.
   std::unique_ptr<CodeBlock> mRunning;

   void SetUp() override
   {
      ConsoleTest::SetUp();
      mRunning = std::make_unique<CodeBlock>();
   }
   void TearDown() override
   {
      CodeBlock::setCurrentBlock(nullptr);
      mRunning->name = nullptr; // never entered in the list of loaded blocks
      mRunning.reset();
      ConsoleTest::TearDown();
   }
   /// The expansion while a block of that name runs (none for null), or "<refused>".
   std::string expand(const char* running, const char* name, U32 size = 1024)
   {
      mRunning->name = running ? StringTable->insert(running) : nullptr;
      CodeBlock::setCurrentBlock(running ? mRunning.get() : nullptr);
      // At least one element keeps data() usable for size 0, and the '?' fill shows up if no text
      // is written.
      std::vector<char> buffer(size ? size : 1, '?');
      if (!Con::expandScriptFilename(buffer.data(), size, name))
      {
         // A refusal must still leave an empty string wherever there is room for one.
         EXPECT_TRUE(size == 0 || buffer[0] == 0);
         return "<refused>";
      }
      return buffer.data();
   }
};
} // namespace

TEST_F(ScriptFilenameTest, RelativeNamesFollowTheRunningScript)
{
   struct Case
   {
      const char* running;
      const char* name;
      const char* expected;
   };
   // With game/scripts/a.cs running, "./" gives game/scripts/ and "~/" gives the first directory,
   // game/. A dot without a slash is no prefix.
   const Case cases[] = {
      {"game/scripts/a.cs", "./x.cs", "game/scripts/x.cs"},
      {"game/scripts/a.cs", "~/x.cs", "game/x.cs"},
      {"game/scripts/a.cs", "other/x.cs", "other/x.cs"},
      {"game/scripts/a.cs", ".x.cs", ".x.cs"},
      {nullptr, "./x.cs", "./x.cs"},
      {nullptr, "~/x.cs", "~/x.cs"},
      {"game/a.cs", "~/data/x.cs", "game/data/x.cs"},
   };
   for (const Case& c : cases)
      EXPECT_EQ(expand(c.running, c.name), c.expected) << c.name;
}

TEST_F(ScriptFilenameTest, RunningFileWithoutDirectoryIsRefused)
{
   EXPECT_EQ(expand("main.cs", "./x.cs"), "<refused>");
   EXPECT_EQ(logBufferTexts().back(), "Illegal CodeBlock path detected (no mod directory): main.cs");
   EXPECT_EQ(expand("main.cs", "plain.cs"), "plain.cs");
}

TEST_F(ScriptFilenameTest, ResultThatDoesNotFitIsRefused)
{
   EXPECT_EQ(expand("game/scripts/a.cs", "./x.cs", 18), "game/scripts/x.cs"); // 17 + terminator
   EXPECT_EQ(expand("game/scripts/a.cs", "./x.cs", 17), "<refused>");
   EXPECT_EQ(logBufferTexts().back(), "Buffer overflow attempting to expand filename: ./x.cs");
   // "abc" needs 4 bytes, so the limit also holds for names copied unchanged.
   EXPECT_EQ(expand(nullptr, "abc", 3), "<refused>");
   EXPECT_EQ(expand(nullptr, "abc", 0), "<refused>");
}
