#include "interpreterTestFixture.h"
#include "core/resManager.h"
#include "platform/platformFile.h"
#include <chrono>
#include <thread>

namespace
{
class ExecTest : public InterpreterTest
{
protected:
   // Mod directories are found below the working directory the program saw first, so the
   // files of these tests go there (and are removed again).
   void SetUp() override
   {
      InterpreterTest::SetUp();
      mRoot = Platform::getWorkingDirectory();
      std::filesystem::create_directories(mRoot);
      std::filesystem::current_path(mRoot);
      std::filesystem::remove_all("game");
      std::filesystem::create_directories("game/scripts");
      _ResourceManager::create();
   }

   void TearDown() override
   {
      _ResourceManager::destroy();
      std::filesystem::remove_all(mRoot / "game");
      InterpreterTest::TearDown();
   }

   std::filesystem::path mRoot;

   static void writeSource(const char* name, const std::string& text)
   {
      std::ofstream(name, std::ios::binary) << text;
   }

   static void rescan()
   {
      const char* mods[] = {"game"};
      ResourceManager->setModPaths(1, mods);
   }

   static std::string exec(const char* name)
   {
      sOut.clear();
      const char* r = Con::evaluate((std::string("echo(\"exec=\" @ exec(\"") + name + "\"));").c_str());
      return r;
   }
};
} // namespace

TEST_F(ExecTest, ARunFileIsNamedByItsSourceAndLeavesItsCompiledForm)
{
   writeSource("game/scripts/client.cs", "echo(\"file \" @ $Con::File); function fromFile() { return 7; }");
   rescan();
   exec("game/scripts/client.cs");
   EXPECT_EQ(sOut, "file game/scripts/client.cs\nexec=1\n");
   EXPECT_TRUE(std::filesystem::exists("game/scripts/client.cs.dso"));
   EXPECT_NE(CodeBlock::find(StringTable->insert("game/scripts/client.cs")), nullptr);
   EXPECT_EQ(runDirect("echo(fromFile());"), "7\n");

   // Without its source the compiled form still runs.
   std::filesystem::remove("game/scripts/client.cs");
   exec("game/scripts/client.cs");
   EXPECT_EQ(sOut, "file game/scripts/client.cs\nexec=1\n");
}

TEST_F(ExecTest, AFailedCompileRunsNothingAndKeepsTheSource)
{
   writeSource("game/scripts/broken.cs", "echo(\"old version\");");
   rescan();
   exec("game/scripts/broken.cs");
   EXPECT_EQ(sOut, "old version\nexec=1\n");

   // The source changes to a text with a syntax error, newer than the compiled form.
   std::this_thread::sleep_for(std::chrono::milliseconds(20));
   writeSource("game/scripts/broken.cs", "echo(\"new version\";");
   std::filesystem::last_write_time("game/scripts/broken.cs",
                                    std::filesystem::last_write_time("game/scripts/broken.cs.dso") +
                                       std::chrono::seconds(5));
   exec("game/scripts/broken.cs");
   EXPECT_EQ(sOut, "exec=0\n");
   EXPECT_TRUE(std::filesystem::exists("game/scripts/broken.cs"));

   sOut.clear();
   EXPECT_STREQ(Con::evaluate("return compile(\"game/scripts/broken.cs\", 1);"), "0");
   EXPECT_TRUE(std::filesystem::exists("game/scripts/broken.cs"));
}

TEST_F(ExecTest, ACompiledFormOfAnotherVersionIsSkipped)
{
   writeSource("game/scripts/old.cs", "echo(\"from source\");");
   std::ofstream("game/scripts/old.cs.dso", std::ios::binary).write("\x23\0\0\0", 4);
   std::filesystem::last_write_time("game/scripts/old.cs.dso",
                                    std::filesystem::last_write_time("game/scripts/old.cs") + std::chrono::seconds(5));
   rescan();
   exec("game/scripts/old.cs");
   EXPECT_EQ(sOut, "from source\nexec=1\n");
   EXPECT_TRUE(logContains("exec: Found an old DSO (game/scripts/old.cs.dso, ver 35 < 36), ignoring."));
}

TEST_F(ExecTest, MissingAndMalformedNames)
{
   rescan();
   exec("game/scripts/none.cs");
   EXPECT_EQ(sOut, "exec=0\n");
   EXPECT_TRUE(logContains("Missing file: game/scripts/none.cs!"));
   exec("game/scripts/noextension");
   EXPECT_TRUE(logContains("exec: invalid script file name game/scripts/noextension."));
   sOut.clear();
   Con::evaluate("execDso(\"game/scripts/a.cs\");");
   EXPECT_TRUE(logContains("execDso: game/scripts/a.cs is not a precompiled file."));
}

TEST_F(ExecTest, CallsSuppressedDeclareNothing)
{
   writeSource("game/scripts/quiet.cs", "function quietFn() { return 1; } echo(\"ran\");");
   rescan();
   sOut.clear();
   Con::evaluate("exec(\"game/scripts/quiet.cs\", 1);");
   EXPECT_EQ(sOut, "");
   EXPECT_EQ(Namespace::global()->lookup(StringTable->insert("quietFn")), nullptr);
}

TEST_F(ExecTest, CompileAndEval)
{
   writeSource("game/scripts/tool.ed.cs", "echo(\"tool\");");
   rescan();
   EXPECT_STREQ(Con::evaluate("return compile(\"game/scripts/tool.ed.cs\");"), "1");
   EXPECT_TRUE(std::filesystem::exists("game/scripts/tool.ed.cs.edso"));
   sOut.clear();
   Con::evaluate("execDso(\"game/scripts/tool.ed.cs.edso\");");
   EXPECT_EQ(sOut, "tool\n");
   EXPECT_STREQ(Con::evaluate("return eval(\"return 6 * 7;\");"), "42");
}
