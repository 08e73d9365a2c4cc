// exec, execDso and compile called by name: the compiled form chosen by its time, editor
// scripts, execDso's refusals, compile deleting its source, and journalled runs.
#include "builtinsTestFixture.h"
#include "console/codeBlock.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "platform/gameInterface.h"
#include <chrono>

class BuiltinsExecTest : public BuiltinsFilesTest
{
protected:
   void SetUp() override
   {
      BuiltinsFilesTest::SetUp();
      ResourceManagerImpl::create();
      Con::setVariable("$execTest::v", "");
   }

   void TearDown() override
   {
      ResourceManagerImpl::destroy();
      BuiltinsFilesTest::TearDown();
   }

   /// Writes a script and lets the resource manager scan the scratch directory again.
   void writeScript(const std::string& relative, const std::string& text)
   {
      writeFile(at(relative), text);
      rescan();
   }

   void rescan()
   {
      const char* mods[] = {mScratch.c_str()};
      ResourceManager->setModPaths(1, mods);
   }

   /// Moves the file's modification time by seconds from now.
   void touch(const std::string& relative, int seconds)
   {
      fs::last_write_time(at(relative), fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
   }

   static std::string value() { return Con::getVariable("$execTest::v"); }

   bool logHas(const std::string& text)
   {
      for (const std::string& line : logBufferTexts())
         if (line.find(text) != std::string::npos)
            return true;
      return false;
   }
};

TEST_F(BuiltinsExecTest, CompiledFormIsChosenByItsTime)
{
   writeScript("a.cs", "$execTest::v = 1;");
   const std::string script = at("a.cs");
   call({"exec", script.c_str()});
   rescan();

   // A source older than its compiled form is not read again.
   writeFile(at("a.cs"), "$execTest::v = 2;");
   touch("a.cs", -100);
   EXPECT_EQ(call({"exec", script.c_str()}), "1");
   EXPECT_EQ(value(), "1");

   // A newer source is compiled again.
   touch("a.cs", 100);
   EXPECT_EQ(call({"exec", script.c_str()}), "1");
   EXPECT_EQ(value(), "2");

   // A source stamped with its compiled form's very time (written within one clock tick of
   // it) is compiled again too: the compiled form may hold the text before the write.
   writeFile(at("a.cs"), "$execTest::v = 3;");
   const fs::file_time_type same = fs::last_write_time(at("a.cs.dso"));
   fs::last_write_time(at("a.cs"), same);
   EXPECT_EQ(call({"exec", script.c_str()}), "1");
   EXPECT_EQ(value(), "3");
}

TEST_F(BuiltinsExecTest, RelativeNamesFollowTheFileThatRuns)
{
   writeFile(at("scripts/inner.cs"), "$execTest::inner = expandFilename(\"./x.cs\") SPC expandFilename(\"~/y.cs\");"
                                     "function execTestWhere() { return expandFilename(\"./f.cs\"); }");
   writeScript("outer.cs", "exec(\"./scripts/inner.cs\"); $execTest::v = expandFilename(\"./z.cs\");");
   EXPECT_EQ(call({"exec", at("outer.cs").c_str()}), "1");
   EXPECT_EQ(Con::getVariable("$execTest::inner"), at("scripts/x.cs") + " " + at("y.cs"));
   // Back in the outer file once the nested exec has ended.
   EXPECT_EQ(value(), at("z.cs"));
   // A console line runs no file: its names stay as written, whatever file ran last.
   EXPECT_EQ(std::string(Con::evaluate("return expandFilename(\"./x.cs\");")), "./x.cs");
   EXPECT_EQ(std::string(Con::evaluate("return expandFilename(\"~/x.cs\");")), "~/x.cs");
   // A function runs in the file that declared it.
   EXPECT_EQ(std::string(Con::evaluate("return execTestWhere();")), at("scripts/f.cs"));
}

TEST_F(BuiltinsExecTest, EditorScriptsUseTheEditorCompiledName)
{
   writeScript("tool.ed.cs", "$execTest::v = \"editor\";");
   EXPECT_EQ(call({"exec", at("tool.ed.cs").c_str()}), "1");
   EXPECT_TRUE(fs::exists(at("tool.ed.cs.edso")));
   EXPECT_FALSE(fs::exists(at("tool.ed.cs.dso")));
   fs::remove(at("tool.ed.cs"));
   Con::setVariable("$execTest::v", "");
   EXPECT_EQ(call({"exec", at("tool.ed.cs").c_str()}), "1");
   EXPECT_EQ(value(), "editor");
}

TEST_F(BuiltinsExecTest, ExecDso)
{
   writeScript("a.cs", "$execTest::v = \"dso\";");
   EXPECT_EQ(call({"compile", at("a.cs").c_str()}), "1");
   EXPECT_EQ(value(), "");
   EXPECT_EQ(call({"execDso", at("a.cs.dso").c_str()}), "1");
   EXPECT_EQ(value(), "dso");

   struct Case
   {
      std::string name;
      std::string message;
   } cases[] = {
      {"noextension", "execDso: invalid script file name noextension."},
      {at("a.cs"), "execDso: " + at("a.cs") + " is not a precompiled file."},
      {at("missing.dso"), "Missing file: " + at("missing.dso") + "!"},
   };
   for (const Case& c : cases)
   {
      Con::clearLogBuffer();
      EXPECT_EQ(call({"execDso", c.name.c_str()}), "0") << c.name;
      EXPECT_TRUE(logHas(c.message)) << c.message;
   }
   writeScript("old.dso", std::string("\x22\0\0\0", 4));
   EXPECT_EQ(call({"execDso", at("old.dso").c_str()}), "0");
   EXPECT_TRUE(logHas("execDso: Found an old DSO (" + at("old.dso") + ", ver 34 < 36), ignoring."));
}

TEST_F(BuiltinsExecTest, CompileAndDeleteTheSource)
{
   writeScript("a.cs", "$execTest::v = 1;");
   EXPECT_EQ(call({"compile", at("a.cs").c_str(), "1"}), "1");
   EXPECT_TRUE(fs::exists(at("a.cs.dso")));
   EXPECT_FALSE(fs::exists(at("a.cs")));

   Con::clearLogBuffer();
   EXPECT_EQ(call({"compile", at("missing.cs").c_str()}), "0");
   EXPECT_TRUE(logHas("compile: invalid script file " + at("missing.cs") + "."));
}

TEST_F(BuiltinsExecTest, JournalledRunsRecordAndReplayTheScriptText)
{
   writeScript("j.cs", "$execTest::v = \"journalled\";");
   const std::string script = at("j.cs");
   const std::string journalName = at("journal.jrn");
   GameInterface game;

   FileStream recording;
   ASSERT_TRUE(recording.open(journalName.c_str(), FileStream::Write));
   game.journalMode = GameInterface::JournalRecord;
   game.journalStream = &recording;
   EXPECT_EQ(call({"exec", script.c_str(), "0", "1"}), "1");
   EXPECT_EQ(value(), "journalled");
   recording.close();
   // Journalled calls never write compiled files.
   EXPECT_FALSE(fs::exists(at("j.cs.dso")));

   const std::string text = "$execTest::v = \"journalled\";";
   const std::string bytes = readFile(journalName.c_str());
   std::string expected;
   expected += char(script.size());
   expected += script;
   expected += '\x01';
   const U32 size = U32(text.size());
   expected.append(reinterpret_cast<const char*>(&size), 4);
   expected += text;
   EXPECT_EQ(bytes, expected);

   // Playback takes the text from the journal: the file itself is gone.
   fs::remove(at("j.cs"));
   Con::setVariable("$execTest::v", "");
   FileStream playback;
   ASSERT_TRUE(playback.open(journalName.c_str(), FileStream::Read));
   game.journalMode = GameInterface::JournalPlay;
   game.journalStream = &playback;
   Con::clearLogBuffer();
   EXPECT_EQ(call({"exec", script.c_str(), "0", "1"}), "1");
   EXPECT_EQ(value(), "journalled");
   EXPECT_TRUE(logHas("Executing (journal-read) " + script + "."));

   // An exhausted journal reports the failed read.
   EXPECT_EQ(call({"exec", script.c_str(), "0", "1"}), "0");
   EXPECT_TRUE(logHas("Journal script read (failed) for"));
   game.journalStream = nullptr;
   game.journalMode = GameInterface::JournalOff;
}
