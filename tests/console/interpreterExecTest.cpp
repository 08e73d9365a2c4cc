/*
 * Runs script files through the console's exec, compile, execDso and eval, and checks what they
 * echo, what they log and which compiled files they leave on disk. The fixture gives each test an
 * empty mod directory and a new resource manager. A test writes its sources there, calls rescan to
 * hand the mod path to the manager, and only then runs script. Echoed text gathers in sOut, which
 * has to be cleared before a run whose output is compared.
 */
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
   // files of these tests go there, in a mod of their own (removed again): run from the
   // source tree, a mod named like the game's would take its files with it.
   void SetUp() override
   {
      InterpreterTest::SetUp();
      mRoot = Platform::getWorkingDirectory();
      std::filesystem::create_directories(mRoot);
      // The tests name files by relative paths, in C++ as well as in script, so both must resolve
      // from this directory.
      std::filesystem::current_path(mRoot);
      // A compiled file left by an interrupted run could otherwise be executed in place of a
      // test's source.
      std::filesystem::remove_all("execTestMod");
      std::filesystem::create_directories("execTestMod/scripts");
      ResourceManagerImpl::create();
   }

   void TearDown() override
   {
      ResourceManagerImpl::destroy();
      std::filesystem::remove_all(mRoot / "execTestMod");
      InterpreterTest::TearDown();
   }

   std::filesystem::path mRoot;

   static void writeSource(const char* name, const std::string& text)
   {
      // The temporary stream closes at the end of the statement, so the whole text is on disk
      // before the caller rescans or changes its time.
      std::ofstream(name, std::ios::binary) << text;
   }

   static void rescan()
   {
      const char* mods[] = {"execTestMod"};
      ResourceManager->setModPaths(1, mods);
   }

   // Leaves in sOut the file's own echoes followed by "exec=" and exec's result, since the
   // argument runs before the outer echo prints. The name is pasted into script unescaped, so it
   // must hold no quote or backslash.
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
   writeSource("execTestMod/scripts/client.cs", "echo(\"file \" @ $Con::File); function fromFile() { return 7; }");
   rescan();
   exec("execTestMod/scripts/client.cs");
   EXPECT_EQ(sOut, "file execTestMod/scripts/client.cs\nexec=1\n");
   EXPECT_TRUE(std::filesystem::exists("execTestMod/scripts/client.cs.dso"));
   EXPECT_NE(CodeBlock::find(StringTable->insert("execTestMod/scripts/client.cs")), nullptr);
   EXPECT_EQ(runDirect("echo(fromFile());"), "7\n");

   // Without its source the compiled form still runs.
   std::filesystem::remove("execTestMod/scripts/client.cs");
   exec("execTestMod/scripts/client.cs");
   EXPECT_EQ(sOut, "file execTestMod/scripts/client.cs\nexec=1\n");
}

TEST_F(ExecTest, AFailedCompileRunsNothingAndKeepsTheSource)
{
   writeSource("execTestMod/scripts/broken.cs", "echo(\"old version\");");
   rescan();
   exec("execTestMod/scripts/broken.cs");
   EXPECT_EQ(sOut, "old version\nexec=1\n");

   // The source changes to a text with a syntax error, newer than the compiled form.
   std::this_thread::sleep_for(std::chrono::milliseconds(20));
   writeSource("execTestMod/scripts/broken.cs", "echo(\"new version\";");
   // Setting the time explicitly keeps the order certain where file times are too coarse to show
   // the 20 ms pause.
   std::filesystem::last_write_time("execTestMod/scripts/broken.cs",
                                    std::filesystem::last_write_time("execTestMod/scripts/broken.cs.dso") +
                                       std::chrono::seconds(5));
   exec("execTestMod/scripts/broken.cs");
   // Falling back to the earlier compiled form would have echoed "old version" here.
   EXPECT_EQ(sOut, "exec=0\n");
   EXPECT_TRUE(std::filesystem::exists("execTestMod/scripts/broken.cs"));

   sOut.clear();
   EXPECT_STREQ(Con::evaluate("return compile(\"execTestMod/scripts/broken.cs\", 1);"), "0");
   EXPECT_TRUE(std::filesystem::exists("execTestMod/scripts/broken.cs"));
}

TEST_F(ExecTest, ACompiledFormOfAnotherVersionIsSkipped)
{
   writeSource("execTestMod/scripts/old.cs", "echo(\"from source\");");
   // The explicit length is needed because the literal holds zero bytes. The first byte, 0x23, is
   // the 35 in the expected log line.
   std::ofstream("execTestMod/scripts/old.cs.dso", std::ios::binary).write("\x23\0\0\0", 4);
   // Being newer than the source, the compiled file can be rejected only for its version.
   std::filesystem::last_write_time("execTestMod/scripts/old.cs.dso",
                                    std::filesystem::last_write_time("execTestMod/scripts/old.cs") + std::chrono::seconds(5));
   rescan();
   exec("execTestMod/scripts/old.cs");
   EXPECT_EQ(sOut, "from source\nexec=1\n");
   // The message includes the current version, so this text must change whenever that number does.
   EXPECT_TRUE(logContains("exec: Found an old DSO (execTestMod/scripts/old.cs.dso, ver 35 < 36), ignoring."));
}

TEST_F(ExecTest, MissingAndMalformedNames)
{
   rescan();
   exec("execTestMod/scripts/none.cs");
   EXPECT_EQ(sOut, "exec=0\n");
   EXPECT_TRUE(logContains("Missing file: execTestMod/scripts/none.cs!"));
   exec("execTestMod/scripts/noextension");
   EXPECT_TRUE(logContains("exec: invalid script file name execTestMod/scripts/noextension."));
   sOut.clear();
   Con::evaluate("execDso(\"execTestMod/scripts/a.cs\");");
   EXPECT_TRUE(logContains("execDso: execTestMod/scripts/a.cs is not a precompiled file."));
}

TEST_F(ExecTest, CallsSuppressedDeclareNothing)
{
   writeSource("execTestMod/scripts/quiet.cs", "function quietFn() { return 1; } echo(\"ran\");");
   rescan();
   sOut.clear();
   Con::evaluate("exec(\"execTestMod/scripts/quiet.cs\", 1);");
   EXPECT_EQ(sOut, "");
   EXPECT_EQ(Namespace::global()->lookup(StringTable->insert("quietFn")), nullptr);
}

TEST_F(ExecTest, CompileAndEval)
{
   writeSource("execTestMod/scripts/tool.ed.cs", "echo(\"tool\");");
   rescan();
   EXPECT_STREQ(Con::evaluate("return compile(\"execTestMod/scripts/tool.ed.cs\");"), "1");
   // A source ending in .ed.cs compiles to .edso, not .dso.
   EXPECT_TRUE(std::filesystem::exists("execTestMod/scripts/tool.ed.cs.edso"));
   sOut.clear();
   Con::evaluate("execDso(\"execTestMod/scripts/tool.ed.cs.edso\");");
   EXPECT_EQ(sOut, "tool\n");
   EXPECT_STREQ(Con::evaluate("return eval(\"return 6 * 7;\");"), "42");
}
