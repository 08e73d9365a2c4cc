// The shader kit in the game program without a window: the project's Shaders mod declares its
// sub-shaders and materials without an error, every kit function answers as without the kit,
// the kit never starts and so never shuts down, and the demo runs as it always did.
#include "../game/demoModFiles.h"
#include "kitProgramFiles.h"

#include <gtest/gtest.h>

namespace
{
const char Headless[] = "env -u DISPLAY -u WAYLAND_DISPLAY timeout 60";
} // namespace

TEST(ShaderKitProgramTest, WithoutAWindowTheKitNeverStarts)
{
   std::map<std::string, std::string> files = kitProgram::productShaders();
   files["QMV/main.cs"] = "function onStart()\n{\n"
                          "   echo(\"LF \" @ getLFVersion());\n"
                          "   echo(\"RENDERER [\" @ getGLRenderer() @ \"]\");\n"
                          "   echo(\"MATERIAL \" @ ShaderKitUnitTestMaterial.mapTo);\n"
                          "   testMaterial();\n"
                          "   quit();\n}\n";
   const ProgramRun run = runProgram(files, {}, "", "", Headless);
   EXPECT_EQ(run.status, 0) << run.log;
   EXPECT_EQ(kitProgram::after(run.log, "LF "), "LF v0.8 build 0010");
   EXPECT_EQ(kitProgram::after(run.log, "RENDERER "), "[]");
   EXPECT_EQ(kitProgram::after(run.log, "MATERIAL "), "unittest");
   EXPECT_EQ(run.log.find("Killing shader manager"), std::string::npos);
   // The mod's declarations and testMaterial print nothing of their own.
   for (const char* part : {"SubShader", "Material", "material", "Shaders/", "illegal"})
      EXPECT_EQ(run.log.find(part), std::string::npos) << part << "\n" << run.log;
}

TEST(ShaderKitProgramTest, TheDemoRunsHeadlessAsBefore)
{
   std::map<std::string, std::string> files = demoMod::files();
   for (const auto& [path, text] : kitProgram::productShaders())
      files[path] = text;
   const ProgramRun run = runProgram(files, {}, "", "", Headless);
   EXPECT_EQ(run.status, 0) << run.log;
   EXPECT_TRUE(kitProgram::hasLine(run.log, "Quitting.")) << run.log;
   EXPECT_EQ(run.log.find("Shader kit:"), std::string::npos);
   EXPECT_EQ(run.log.find("Killing shader manager"), std::string::npos);
}
