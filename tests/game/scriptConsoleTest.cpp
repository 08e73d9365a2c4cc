// The script console as a mod's main.cs meets it in the running program: each test runs a
// small mod and reads console.log (the lines it expects, in order) and the files left behind.
// The cases are the ones where a script could hang, crash or unwind the program, stop it from
// being ended, write where it must not, or read a wrong answer.
#include "programRun.h"
#include <csignal>
#include <gtest/gtest.h>

namespace
{
struct ScriptCase
{
   const char* name;
   const char* script;
   std::vector<std::string> lines; ///< expected in console.log, in this order
   const char* absent = nullptr;   ///< a text console.log must not hold
};

std::ostream& operator<<(std::ostream& out, const ScriptCase& c)
{
   return out << c.name;
}

/// A stuck program is killed, so a hang fails the case instead of the whole test run.
const char* const StuckRunner = "timeout -k 2 30";

/// Runs the program over QMV's files; the other mod, run after QMV's, ends the program once
/// start-up is over.
ProgramRun runScript(std::map<std::string, std::string> files)
{
   files["Shaders/main.cs"] = "function onStart() { echo(\"onStart ran\"); quit(); }\n";
   return runProgram(files, {}, "", "", StuckRunner);
}

std::string readFile(const std::string& path)
{
   std::stringstream text;
   text << std::ifstream(path).rdbuf();
   return text.str();
}

class ScriptConsole : public testing::TestWithParam<ScriptCase>
{
};

TEST_P(ScriptConsole, LogsTheExpectedLines)
{
   const ScriptCase& c = GetParam();
   const ProgramRun run = runScript({{"QMV/main.cs", c.script}});
   EXPECT_EQ(run.status, 0) << run.log;
   EXPECT_TRUE(containsInOrder(run.log, c.lines)) << run.log;
   if (c.absent)
   {
      EXPECT_EQ(run.log.find(c.absent), std::string::npos) << run.log;
   }
}

const ScriptCase sCases[] = {
   {"GroupCycleIsRefused",
    "new SimGroup(A); new SimGroup(B); new SimGroup(C);\n"
    "A.add(B); B.add(C); C.add(A);\n"
    "echo(\"C in A \" @ C.isChildOfGroup(A.getId()) @ \", A in root \" @ A.isChildOfGroup(RootGroup.getId()));\n"
    "A.delete();\n"
    "echo(\"all gone \" @ !isObject(A) @ !isObject(B) @ !isObject(C));\n",
    {"can't add (", "), which holds it!\n", "C in A 1, A in root 1\n", "all gone 111\n"}},
   {"DeleteDuringDeletionRunsOnRemoveOnce",
    "function Member::onRemove(%this) { $removed[%this.tag]++; if (isObject(Team)) Team.delete(); }\n"
    "function Self::onRemove(%this) { $removed[%this.tag]++; %this.delete(); }\n"
    "new SimGroup(Team) {\n"
    "   new ScriptObject() { class = Member; tag = \"m1\"; };\n"
    "   new ScriptObject() { class = Self; tag = \"s1\"; };\n"
    "};\n"
    "Team.delete();\n"
    "echo(\"group first: \" @ isObject(Team) SPC $removed[\"m1\"] SPC $removed[\"s1\"]);\n"
    "new SimGroup(Team) { new ScriptObject(M2) { class = Member; tag = \"m2\"; }; };\n"
    "M2.delete();\n"
    "echo(\"member first: \" @ isObject(Team) SPC $removed[\"m2\"]);\n"
    "new ScriptObject(S3) { class = Self; tag = \"s3\"; };\n"
    "S3.delete();\n"
    "echo(\"alone: \" @ isObject(S3) SPC $removed[\"s3\"]);\n"
    "function Nested::onRemove(%this) { $removed[%this.tag]++; Team.delete(); Outer.delete(); }\n"
    "new SimGroup(Outer) {\n"
    "   new SimGroup(Team) {\n"
    "      new ScriptObject() { class = Nested; tag = \"n1\"; };\n"
    "      new ScriptObject() { class = Nested; tag = \"n2\"; };\n"
    "   };\n"
    "};\n"
    "Outer.delete();\n"
    "echo(\"nested: \" @ isObject(Outer) @ isObject(Team) SPC $removed[\"n1\"] SPC $removed[\"n2\"]);\n",
    {"group first: 0 1 1\n", "member first: 0 1\n", "alone: 0 1\n", "nested: 00 1 1\n"}},
   {"ScriptErrorStopsOnlyTheRunTheEngineStarted",
    "function deep(%n) { return deep(%n + 1); }\n"
    "echo(\"eval gave [\" @ eval(\"deep(0); echo(\\\"eval goes on\\\");\") @ \"]\");\n"
    "deep(0);\n"
    "echo(\"main goes on\");\n",
    {"call depth limit reached; the script is stopped.\n", "eval gave []\n",
     "call depth limit reached; the script is stopped.\n", "Error: Unable to find specified mod: QMV\n",
     "onStart ran\n", "Engine initialized...\n"},
    "goes on"},
   {"CallDepthErrorNamesTheCallThatWentTooDeep",
    "echo(\"first line\");\n"
    "function deep(%n)\n"
    "{\n"
    "   %x = %n;\n"
    "   return deep(%n + 1);\n"
    "}\n"
    "deep(0);\n",
    {"QMV/main.cs (5): call depth limit reached; the script is stopped.\n"}},
   {"WarningOfALaterStatementOnTheLastLineNamesThatLine",
    "echo(\"line 1\");\n"
    "\n"
    "echo(\"line 3\");\n"
    "\n"
    "echo(\"a\"); zqMissing();\n",
    {"QMV/main.cs (5): Unable to find function zqMissing\n"}},
   {"GetVariableReadsObjectPaths",
    "new ScriptObject(Inner) { colour = \"teal\"; };\n"
    "new ScriptObject(Outer) { link = \"Inner\"; size = 7; };\n"
    "$plain = \"global\";\n"
    "echo(\"[\" @ getVariable(\"Outer.size\") @ \"][\" @ getVariable(\"Outer.link.colour\") @ \"][\" @\n"
    "     getVariable(\"plain\") @ \"]\");\n"
    "echo(\"[\" @ getVariable(\"Nobody.size\") @ \"][\" @ getVariable(\"Outer.none.colour\") @ \"][\" @\n"
    "     getVariable(\"Outer.link.colour.x\") @ \"][\" @ getVariable(\"Outer.\") @ \"]\");\n",
    {"[7][teal][global]\n", "[][][][]\n"}},
   {"SetsHoldingThemselvesAreSavedOnce",
    "new SimSet(S); new SimSet(T);\n"
    "S.add(S); S.add(T); T.add(S);\n"
    "echo(\"saved \" @ S.save(\"QMV/sets.cs\"));\n"
    "S.delete(); T.delete();\n"
    "exec(\"QMV/sets.cs\");\n"
    "echo(\"loaded \" @ isObject(S) @ isObject(T) SPC S.getCount() SPC T.getCount());\n",
    {"saved 1\n", "loaded 11 1 0\n"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScriptConsole, testing::ValuesIn(sCases),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });
} // namespace

TEST(ScriptFiles, SaveUnderAScriptRelativeNameRewritesTheFileItRead)
{
   const ProgramRun run = runScript({{"QMV/data/saved.cs", "echo(\"kept line\");\n"},
                                     {"QMV/main.cs", "exec(\"./data/run.cs\");\n"},
                                     {"QMV/data/run.cs", "new ScriptObject(Saved) { colour = \"teal\"; };\n"
                                                         "echo(\"saved \" @ Saved.save(\"./saved.cs\"));\n"
                                                         "Saved.delete();\n"
                                                         "exec(\"./saved.cs\");\n"
                                                         "echo(\"colour \" @ Saved.colour);\n"}});
   EXPECT_TRUE(containsInOrder(run.log, {"saved 1\n", "kept line\n", "colour teal\n"})) << run.log;
   const std::string saved = readFile(run.dir + "/QMV/data/saved.cs");
   EXPECT_TRUE(containsInOrder(saved, {"echo(\"kept line\");\r\n", "//--- OBJECT WRITE BEGIN ---\r\n", "teal",
                                       "//--- OBJECT WRITE END ---\r\n"}))
      << saved;
}

TEST(ScriptFiles, CreatePathMakesEveryDirectoryBeforeTheLastSlash)
{
   const ProgramRun run = runScript({{"QMV/main.cs", "echo(\"made \" @ createPath(\"made/deep/\") @ createPath(\"file/in.txt\"));\n"
                                                     "echo(\"refused \" @ createPath(\"a//b/\") @ createPath(\"../up/\"));\n"}});
   EXPECT_TRUE(containsInOrder(run.log, {"made 11\n",
                                         "createPath: refused the path 'a//b/': it has an empty or \".\" component.\n",
                                         "createPath: refused the path '../up/': it must stay under the working directory.\n",
                                         "refused 00\n"}))
      << run.log;
   struct stat st;
   EXPECT_TRUE(stat((run.dir + "/made/deep").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
   EXPECT_TRUE(stat((run.dir + "/file").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
   EXPECT_NE(stat((run.dir + "/file/in.txt").c_str(), &st), 0);
}

TEST(ScriptFiles, IsFileFollowsTheFilesScriptsCopyAndDelete)
{
   const ProgramRun run = runScript(
      {{"QMV/data/gone.txt", "deleted by the script\n"},
       {"QMV/tree/a.txt", "a\n"},
       {"QMV/tree/sub/b.txt", "b\n"},
       {"QMV/lib.cs", "echo(\"lib ran\");\n"},
       {"QMV/main.cs", "echo(\"before \" @ isFile(\"./data/gone.txt\") @ isFile(\"./lib.cs\"));\n"
                       "echo(\"deleted \" @ fileDelete(\"./data/gone.txt\") @ compile(\"./lib.cs\", true));\n"
                       "echo(\"after \" @ isFile(\"./data/gone.txt\") @ isFile(\"./lib.cs\") @ isFile(\"./lib.cs.dso\"));\n"
                       "echo(\"copied \" @ pathCopy(\"./tree\", \"copy\") @ pathCopy(\"./tree/a.txt\", \"one.txt\"));\n"
                       "echo(\"copies \" @ isFile(\"copy/a.txt\") @ isFile(\"copy/sub/b.txt\") @ isFile(\"one.txt\"));\n"}});
   EXPECT_TRUE(containsInOrder(run.log, {"before 11\n", "deleted 11\n", "after 001\n", "copied 11\n", "copies 111\n"}))
      << run.log;
}

TEST(ScriptFiles, AFailedCompileReportsOnlyTheParseError)
{
   const ProgramRun run = runScript({{"QMV/bad.cs", "%x = \"abc\" + 1;\n%y = (;\n"},
                                     {"QMV/main.cs", "echo(\"exec \" @ exec(\"./bad.cs\"));\n"}});
   EXPECT_TRUE(containsInOrder(run.log, {"QMV/bad.cs Line: 2", "exec 0\n"})) << run.log;
   EXPECT_EQ(run.log.find("string always evaluates to 0."), std::string::npos) << run.log;
}

TEST(ScriptFiles, ALogLinkedElsewhereIsNotWritten)
{
   char outside[] = "/tmp/velmarOutsideXXXXXX";
   ASSERT_NE(mkdtemp(outside), nullptr);
   const std::shared_ptr<void> removeOutside = removedAtEnd(outside);
   const std::string target = std::string(outside) + "/target.txt";
   std::ofstream(target) << "kept\n";
   char work[] = "/tmp/velmarRunXXXXXX";
   ASSERT_NE(mkdtemp(work), nullptr);
   const std::shared_ptr<void> removeWork = removedAtEnd(work);
   ASSERT_EQ(symlink(target.c_str(), (std::string(work) + "/console.log").c_str()), 0);

   const ProgramRun run = runProgram({{"QMV/main.cs", "createPath(\"ran/\");\n"},
                                      {"Shaders/main.cs", "function onStart() { quit(); }\n"}},
                                     {}, "", work, StuckRunner);
   EXPECT_EQ(run.status, 0);
   struct stat st;
   EXPECT_EQ(stat((run.dir + "/ran").c_str(), &st), 0) << "the mod's script did not run";
   EXPECT_EQ(readFile(target), "kept\n");
}

namespace
{
/// The run of a shell script in a directory of its own (its working directory) that starts
/// the program with "$@" and signals it; the helpers waitFor (a text in console.log, at most
/// 20 s) and the program's pid are defined before it.
ProgramRun runSignalling(const std::map<std::string, std::string>& files, const std::string& steps,
                         const std::string& directory)
{
   std::ofstream(directory + "/signals.sh") << "waitFor() { for i in $(seq 400); do grep -q -- \"$1\" console.log && return 0;"
                                               " sleep 0.05; done; return 1; }\n"
                                               "mkfifo in\n"
                                               "\"$@\" < in &\n"
                                               "pid=$!\n"
                                               "exec 3> in\n"
                                            << steps
                                            << "for i in $(seq 200); do kill -0 $pid || break; sleep 0.1; done\n"
                                               "kill -KILL $pid\n"
                                               "wait $pid\n";
   return runProgram(files, {}, "", directory, "timeout -k 2 90 sh signals.sh");
}

size_t countOf(const std::string& text, const std::string& part)
{
   size_t n = 0;
   for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      n++;
   return n;
}
} // namespace

// A statement typed at the console that cannot end (its local fails at top level, so the loop
// never counts) warns once, not twice a pass; Ctrl-C stops it with one error and the program
// goes on to the next statement; two Ctrl-Cs within a second quit, as a quit ends the program.
TEST(ScriptRun, CtrlCStopsARunawayStatementAndTwoQuit)
{
   char work[] = "/tmp/velmarRunXXXXXX";
   ASSERT_NE(mkdtemp(work), nullptr);
   const std::shared_ptr<void> removeWork = removedAtEnd(work);
   const ProgramRun run = runSignalling({{"QMV/main.cs", "enableWinConsole(true);\necho(\"ready\");\n"}},
                                        "waitFor ready\n"
                                        "echo 'for (%i = 0; %i < 200; %i++) {}' >&3\n"
                                        "waitFor 'failed: %i'; sleep 0.5\n"
                                        "kill -INT $pid\n"
                                        "waitFor 'interrupted'\n"
                                        "echo 'echo(\"after\" @ \"wards\");' >&3\n"
                                        "waitFor afterwards\n"
                                        "kill -INT $pid; sleep 0.2; kill -INT $pid\n",
                                        work);
   EXPECT_EQ(run.status, 0) << run.log;
   EXPECT_TRUE(containsInOrder(run.log, {"ready\n", "Accessing local variable in global scope... failed: %i\n",
                                         "interrupted; the script is stopped.\n", "afterwards\n"}))
      << run.log;
   EXPECT_EQ(countOf(run.log, "failed: %i"), 1u) << run.log;
   EXPECT_EQ(countOf(run.log, "interrupted; the script"), 1u) << run.log;
}

// A quit signal stops a script that holds the main loop, here a mod's main.cs at start-up (as
// a script error stops it: the start-up goes on), so the quit is seen and the program ends as
// a quit ends it.
TEST(ScriptRun, AQuitSignalStopsAScriptStuckInALoop)
{
   char work[] = "/tmp/velmarRunXXXXXX";
   ASSERT_NE(mkdtemp(work), nullptr);
   const std::shared_ptr<void> removeWork = removedAtEnd(work);
   const ProgramRun run = runSignalling({{"QMV/main.cs", "echo(\"looping\");\nfor (%i = 0; %i >= 0; %i++) {}\n"
                                                        "echo(\"unreached\");\n"}},
                                        "waitFor looping; sleep 0.5\n"
                                        "kill -TERM $pid\n",
                                        work);
   EXPECT_EQ(run.status, 0) << run.log;
   EXPECT_TRUE(containsInOrder(run.log, {"--------- Loading Game ---------\n", "looping\n",
                                         "QMV/main.cs (2): interrupted; the script is stopped.\n",
                                         "Engine initialized...\n"}))
      << run.log;
   EXPECT_EQ(run.log.find("unreached"), std::string::npos) << run.log;
}

TEST(ScriptRun, LongLinesScanWhole)
{
   // Tokens far longer than the scanner's buffer: a comment, a string, a run of blanks.
   const std::string longText(3 << 20, 'x');
   const std::string script = "//" + longText + "\n" +
                              "$s = \"" + longText + "\";" + std::string(1 << 20, ' ') + "echo(\"length \" @ strlen($s));\n" +
                              "zqMissing();\n";
   const ProgramRun run = runScript({{"QMV/main.cs", script}});
   EXPECT_TRUE(containsInOrder(run.log, {"length " + std::to_string(longText.size()) + "\n",
                                         "QMV/main.cs (3): Unable to find function zqMissing\n"}))
      << run.log.substr(0, 4096);
}

TEST(ScriptFiles, CompileWritesTheCompiledFormOfALongNameUnderItsWholeName)
{
   const std::string dir(200, 'd');
   const std::string name = "QMV/" + dir + "/" + dir + "/" + dir + "/long.cs";
   const ProgramRun run = runScript({{name, "echo(\"never run\");\n"},
                                     {"QMV/main.cs", "echo(\"compiled \" @ compile(\"" + name + "\"));\n"}});
   EXPECT_TRUE(containsInOrder(run.log, {"compiled 1\n"})) << run.log;
   // The compiled form sits beside its source under the whole name, never under a cut one:
   // QMV holds its two sources and their two compiled forms.
   EXPECT_EQ(std::system(("test -f '" + run.dir + "/" + name + ".dso'").c_str()), 0);
   EXPECT_EQ(std::system(("test $(find '" + run.dir + "/QMV' -type f | wc -l) -eq 4").c_str()), 0);
}
