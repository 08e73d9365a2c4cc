// The shader kit in the game program on a virtual X server: the project's Shaders mod with its
// unittest material and full conformance report, the report with test programs changed, the
// capability rules with extensions removed from the driver (Mesa's own override variable, read
// once per process, so each case is a run of its own), the global parameters exported at quit
// and read back in a fresh run, and the demo's line once its window is open.
#include "../game/demoModFiles.h"
#include "kitProgramFiles.h"

#include <gtest/gtest.h>

namespace
{
using kitProgram::after;
using kitProgram::hasLine;

/// Opens the window, prints what the kit found and runs the given script, then quits.
std::string windowScript(const std::string& script)
{
   return "function onStart()\n{\n   if (!createCanvas(\"kit\")) { echo(\"NO CANVAS\"); quit(); return; }\n"
          "   echo(\"VERSIONS \" @ $PixelShaderVersion SPC $VertexShaderVersion);\n" +
          script + "   quit();\n}\n";
}

ProgramRun runWithShaders(const std::string& script, std::map<std::string, std::string> shaders,
                          const std::string& runner = "timeout 120")
{
   // The map is a copy, so adding the main script leaves the caller's files unchanged. The default
   // runner ends a run that hangs after 120 seconds.
   shaders["QMV/main.cs"] = windowScript(script);
   return runProgram(shaders, {}, "", "", runner);
}

// The name column is 40 wide, the expected result 13 and the actual one 12. The verdict therefore
// starts at 40 + 13 + 12 = 65, the column verdictLines looks at, and has no heading of its own.
const char HeaderLine[] = "Shader                                  Expected     Actual";
} // namespace

TEST(KitProgramsDisplayTest, TheProjectsShadersModOnTheSoftwareRasteriser)
{
   const ProgramRun run = runWithShaders("   echo(\"RENDERER \" @ getGLRenderer());\n"
                                         "   echo(\"VENDOR \" @ getGLVendor());\n"
                                         "   echo(\"VERSION \" @ getGLVersion());\n"
                                         "   echo(\"TYPES \" @ $ShaderTypes::GLSLShaderType SPC"
                                         " $ShaderTypes::CGShaderType SPC $ShaderTypes::ASMShaderType SPC"
                                         " $ShaderTypes::ATITextShaderType);\n"
                                         "   echo(\"TEST MATERIAL\");\n   testMaterial();\n   echo(\"TESTED\");\n"
                                         "   validateGLSL();\n",
                                         kitProgram::productShaders());
   EXPECT_EQ(run.status, 0) << run.log;
   // Finding the text at position 0 means the line's rest begins with it. These checks tie the
   // test to Mesa's software rasteriser; on another driver they fail, and the versions and score
   // below may differ.
   EXPECT_EQ(after(run.log, "RENDERER ").rfind("llvmpipe", 0), 0u);
   EXPECT_EQ(after(run.log, "VENDOR ").rfind("Mesa", 0), 0u);
   EXPECT_EQ(after(run.log, "VERSION ").rfind("4.5 (Compatibility Profile) Mesa", 0), 0u);
   EXPECT_EQ(after(run.log, "TYPES "), "0 1 2 3");
   EXPECT_EQ(after(run.log, "VERSIONS "), "2 2");
   // The unittest material of the mod has the light map on unit 0 and the fog on unit 1.
   EXPECT_TRUE(containsInOrder(run.log, {"TEST MATERIAL\nTESTED\n"})) << run.log;

   EXPECT_TRUE(containsInOrder(run.log, {"Validating GLSL implementation...\n\n", std::string(HeaderLine) + "\n"}));
   EXPECT_TRUE(hasLine(run.log, "Completed validation.  186 passed, 0 failed, score is 100 percent"));
   // The verdict lines are counted separately, so the total in the summary has to agree with the
   // lines really printed.
   EXPECT_EQ(kitProgram::verdictLines(run.log, "pass").size(), 186u);
   EXPECT_TRUE(hasLine(run.log, "CorrectFull.vert                        success      success     pass"));
   // A program that is expected to fail and does fail counts as a pass.
   EXPECT_TRUE(hasLine(run.log, "fragmentOnly4.vert                      error        error       pass"));
   EXPECT_TRUE(hasLine(run.log, "Killing shader manager"));
}

TEST(KitProgramsDisplayTest, TheReportCountsEveryProgramThatDoesNotDoWhatItsNameSays)
{
   std::map<std::string, std::string> shaders = kitProgram::productShaders();
   // Two programs expected to compile are broken, one by a missing semicolon and one by an
   // undeclared name, and one expected to fail is made valid. That turns 3 of the 186 into
   // failures: 183 / 186 is 98.3871 percent.
   shaders["Shaders/GLSLValidate/CorrectComma.frag"] = "void main() { gl_FragColor = vec4(1.0) }\n";
   shaders["Shaders/GLSLValidate/CorrectFull.vert"] = "void main() { gl_Position = noSuchThing; }\n";
   shaders["Shaders/GLSLValidate/array1.frag"] = "void main() { gl_FragColor = vec4(1.0); }\n";
   const ProgramRun run = runWithShaders("   validateGLSL();\n", shaders);
   EXPECT_TRUE(hasLine(run.log, "Completed validation.  183 passed, 3 failed, score is 98.3871 percent")) << run.log;
   const std::vector<std::string> expected = {
      "CorrectComma.frag                       success      error       fail",
      "CorrectFull.vert                        success      error       fail",
      "array1.frag                             error        success     fail",
   };
   // The whole list is compared, so the order of the report counts as well as the three names.
   EXPECT_EQ(kitProgram::verdictLines(run.log, "fail"), expected);
}

namespace
{
struct OverrideCase
{
   const char* removed;
   const char* versions;
   const char* error;  ///< the one safety error, or null
   bool glslReport;    ///< validateGLSL runs (else "GLSL not supported!")
};

// In the first two rows one assembly extension is gone while GLSL is still offered, which gives
// the error, yet validateGLSL still runs. The last row removes the GLSL fragment extension too, so
// there is no mismatch to report and validation is refused.
const OverrideCase sOverrideCases[] = {
   {"-GL_ARB_vertex_program", "2 2",
    "We support GLSL but not ASM vertex shaders?  Will play it safe and disable GLSL shaders", true},
   // "GL_ARB_fragment_program_shadow" stays: only the whole name counts.
   {"-GL_ARB_fragment_program", "0 1.1",
    "We support GLSL but not ASM pixel shaders?  Will play it safe and disable GLSL shaders", true},
   {"-GL_ARB_fragment_shader -GL_ARB_fragment_program -GL_ARB_fragment_program_shadow", "0 1.1", nullptr, false},
};
} // namespace

TEST(KitProgramsDisplayTest, RemovedExtensionsChangeWhatTheKitRuns)
{
   for (const OverrideCase& c : sOverrideCases)
   {
      SCOPED_TRACE(c.removed);
      // With an empty mod these runs are judged by whether the report starts, not by its score.
      std::map<std::string, std::string> shaders = {{"Shaders/main.cs", "// An empty Shaders mod.\n"}};
      // The override is set through env for the child process alone. The single quotes keep a list
      // with spaces, as in the last row, together as one value.
      const ProgramRun run = runWithShaders("   validateGLSL();\n", shaders,
                                            std::string("env MESA_EXTENSION_OVERRIDE='") + c.removed + "' timeout 120");
      EXPECT_EQ(after(run.log, "VERSIONS "), c.versions) << run.log;
      unsigned safetyErrors = 0;
      // The prefix is common to the vertex and the pixel message, so an extra error of the other
      // kind would also upset the count.
      for (const std::string& line : kitProgram::lines(run.log))
         safetyErrors += line.rfind("We support GLSL but not ASM", 0) == 0;
      EXPECT_EQ(safetyErrors, c.error ? 1u : 0u);
      if (c.error)
      {
         EXPECT_TRUE(hasLine(run.log, c.error));
      }
      // The two checks are opposites: exactly one of the refusal and the report's opening line
      // must appear.
      EXPECT_EQ(hasLine(run.log, "GLSL not supported!"), !c.glslReport);
      EXPECT_EQ(hasLine(run.log, "Validating GLSL implementation..."), c.glslReport);
   }
}

TEST(KitProgramsDisplayTest, GlobalParametersExportedAtQuitComeBackInAFreshRun)
{
   std::map<std::string, std::string> files = {{"Shaders/main.cs", "// An empty Shaders mod.\n"}};
   // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
   // array and not a string literal.
   char pattern[] = "/tmp/velmarKitExportXXXXXX";
   const std::string dir = mkdtemp(pattern);
   // The holder stays in scope for the whole test, because the second run reads the file that the
   // first one leaves in this directory.
   const std::shared_ptr<void> removed = removedAtEnd(dir);
   // The last parameter's name contains a quote and an echo call. Written to the file without
   // escapes, it would close the string early and the echo would run when the file is executed.
   files["QMV/main.cs"] = windowScript("   $pref::shaderManager::exportGlobalParameters = true;\n"
                                       "   ShaderManager::setGlobalParameter1f(\"Exposure\", 1.5);\n"
                                       "   ShaderManager::setGlobalParameterLimits(\"Exposure\", 0.5, 4);\n"
                                       "   ShaderManager::setGlobalParameter3f(\"Tint\", 0.25, 0.5, 1);\n"
                                       "   ShaderManager::setGlobalParameter(\"x\\\"); echo(\\\"INJECTED\", 1, 2);\n");
   const ProgramRun first = runProgram(files, {}, "", dir, "timeout 120");
   EXPECT_EQ(first.status, 0) << first.log;
   // The order matters here: the export is announced after the manager's shutdown message.
   EXPECT_TRUE(containsInOrder(first.log, {"Killing shader manager\n", "Exporting global parameters\n"}));
   std::stringstream written;
   written << std::ifstream(dir + "/QMV/client/globalParameters.cs", std::ios::binary).rdbuf();
   // Parameters come grouped by their number of components, one, two, then three, and not in the
   // order they were set. Limits are written as a minimum and maximum for each component, 0 and 1
   // where the script set none. Numbers have six decimals and lines end in CR LF, which is why the
   // file is read as binary.
   const std::string expected =
      "ShaderManager::setGlobalParameter(\"Exposure\", 1.500000);\r\n"
      "ShaderManager::setGlobalParameterLimits(\"Exposure\", 0.500000, 4.000000);\r\n"
      "ShaderManager::setGlobalParameter(\"x\\\"); echo(\\\"INJECTED\", 1.000000, 2.000000);\r\n"
      "ShaderManager::setGlobalParameterLimits(\"x\\\"); echo(\\\"INJECTED\", 0.000000, 1.000000, 0.000000, "
      "1.000000);\r\n"
      "ShaderManager::setGlobalParameter(\"Tint\", 0.250000, 0.500000, 1.000000);\r\n"
      "ShaderManager::setGlobalParameterLimits(\"Tint\", 0.000000, 1.000000, 0.000000, 1.000000, 0.000000, "
      "1.000000);\r\n";
   EXPECT_EQ(written.str(), expected);

   // The main script is replaced for the second run and sets no parameters itself, so the values
   // echoed can only come from the exported file.
   files["QMV/main.cs"] = windowScript("   exec(\"QMV/client/globalParameters.cs\");\n"
                                       "   echo(\"VALUE \" @ ShaderManager::getGlobalParameterValue(\"exposure\"));\n"
                                       "   echo(\"MIN \" @ ShaderManager::getGlobalParameterMinLimits(\"Exposure\"));\n"
                                       "   echo(\"TWO \" @ ShaderManager::getGlobal2fParameters());\n"
                                       "   echo(\"THREE \" @ ShaderManager::getGlobal3fParameters());\n");
   const ProgramRun second = runProgram(files, {}, "", dir, "timeout 120");
   // The lookup ignores case, finding "Exposure" as "exposure", and a one-component value is
   // returned as four numbers with zeros for the rest.
   EXPECT_EQ(after(second.log, "VALUE "), "1.5 0 0 0") << second.log;
   EXPECT_EQ(after(second.log, "MIN "), "0.5 0 0 0");
   // The name comes back with its real quotes, the escapes having been undone on reading. Each
   // name in the list is followed by a space.
   EXPECT_EQ(after(second.log, "TWO "), "x\"); echo(\"INJECTED ");
   EXPECT_EQ(after(second.log, "THREE "), "Tint ");
   // Lines are compared whole, so the word inside the TWO line does not count; only an echo that
   // had really run would print it alone.
   EXPECT_FALSE(hasLine(second.log, "INJECTED"));
}

TEST(KitProgramsDisplayTest, TheDemoPrintsTheShaderVersionsOnceItsWindowIsOpen)
{
   // The added showStartScreen quits at once, which ends the run as soon as the demo gets that
   // far.
   std::map<std::string, std::string> files = demoMod::files("\nfunction showStartScreen() { quit(); }\n");
   // The Shaders mod is laid over the demo's files and replaces any with the same path.
   for (const auto& [path, text] : kitProgram::productShaders())
      files[path] = text;
   const ProgramRun run = runProgram(files, {}, "", "", "timeout 120");
   EXPECT_EQ(run.status, 0) << run.log;
   EXPECT_TRUE(hasLine(run.log, "Shader kit: pixel shader version 2, vertex shader version 2.")) << run.log;
}
