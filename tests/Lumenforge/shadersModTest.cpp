// The project's Shaders mod as data: the 186 conformance tests, 36 of them meant to compile and
// every other one holding one deliberate error, marked on its line, and the error programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
const char Mark[] = "// deliberate error: ";
} // namespace

TEST(ShadersModTest, EveryConformanceTestThatMustFailMarksItsOneError)
{
   unsigned correct = 0, failing = 0;
   for (const auto& entry : std::filesystem::directory_iterator(VELMAR_SHADERS_MOD "/GLSLValidate"))
   {
      const std::string name = entry.path().filename().string();
      SCOPED_TRACE(name);
      std::ifstream in(entry.path());
      unsigned marked = 0, lines = 0, code = 0;
      for (std::string line; std::getline(in, line); lines++)
      {
         marked += line.find(Mark) != std::string::npos;
         code += !line.empty() && line.rfind("//", 0) != 0;
      }
      EXPECT_GT(code, 0u); // never empty
      if (name.rfind("Correct", 0) == 0)
      {
         correct++;
         EXPECT_EQ(marked, 0u);
      }
      else
      {
         failing++;
         EXPECT_EQ(marked, 1u);
      }
   }
   EXPECT_EQ(correct, 36u);
   EXPECT_EQ(failing, 150u);
   for (const char* name : {"errorVert.glsl", "errorPixl.glsl", "errorVert.arb", "errorPixl.arb", "errorPixl.atit"})
      EXPECT_TRUE(std::filesystem::is_regular_file(std::string(VELMAR_SHADERS_MOD "/Debug/") + name)) << name;
}
