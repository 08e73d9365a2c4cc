// Materials and sub-shaders: the variant a quality level picks, the sub-shader field's type,
// the case-sensitive placeholders testMaterial checks, and (on the recording GL, with assembly
// programs that need no compiler) which hardware class gives a material its shader and what a
// change of quality loads.
#include "../console/simTestFixture.h"
#include "kitTestDirectory.h"
#include "recordingGL.h"
#include "Lumenforge/material.h"
#include "Lumenforge/materialManager.h"
#include "Lumenforge/shader.h"
#include "Lumenforge/shaderKit.h"
#include "Lumenforge/shaderManager.h"

#include <sstream>

namespace
{
// Each test builds its objects from script text with run() and reads the outcome back through
// eval(), the C++ objects or the console log. Variant choice, field types and placeholders are
// tested on the plain fixture. The tests that need a shader loaded use the derived fixture, which
// puts a RecordingGL under the kit and writes small program files first. Loads are observed
// through the "Stats for" lines in the log, so those tests clear the log just before the step they
// measure.
class MaterialTest : public SimTest
{
protected:
   void TearDown() override
   {
      // Runs even after tests that never started the kit, and a second time after
      // MaterialShaderTest::TearDown, so shutdownShaderKit has to accept a call with no kit up.
      shutdownShaderKit();
      SimTest::TearDown();
   }

   /// The lines printed since the last clear that begin with the text.
   static std::vector<std::string> printed(const std::string& prefix)
   {
      std::vector<std::string> lines;
      for (const std::string& line : logBufferTexts())
         if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
      return lines;
   }
};

struct VariantCase
{
   const char* what;
   const char* qualities; ///< ShaderQuality of variants 0.. ("-" leaves a variant without files)
   S32 level;
   // Index of the expected variant, or -1 when none qualifies.
   S32 chosen;
};

// With "0 2 2 5" at level 2, qualities 0, 2 and 2 qualify; the highest is 2 and the later one
// wins, so index 2. Qualities compare as unsigned numbers: -1 is 4294967295, which is above level
// 5 but, at level -1, equals the level and beats 7.
const VariantCase sVariantCases[] = {
   {"the later of two equal ones", "0 2 2 5", 2, 2},
   {"the best not above the level", "0 2 2 5", 1, 0},
   {"the highest", "0 2 2 5", 9, 3},
   {"none low enough", "3 4", 2, -1},
   {"variants without files are skipped", "- 1 -", 5, 1},
   {"a negative quality is a huge one", "-1 0", 5, 1},
   {"a negative level takes every quality", "-1 7", -1, 0},
};
} // namespace

TEST_F(MaterialTest, AQualityLevelPicksTheBestVariantNotAboveIt)
{
   for (const VariantCase& c : sVariantCases)
   {
      SCOPED_TRACE(c.what);
      std::istringstream qualities(c.qualities);
      std::string fields;
      U32 index = 0;
      // The index also advances over "-", so "- 1 -" sets only PixelFile[1] and the expected
      // answer is 1, not 0.
      for (std::string quality; qualities >> quality; index++)
      {
         const std::string i = std::to_string(index);
         if (quality != "-")
            fields += "PixelFile[" + i + "] = \"p" + i + ".arb\"; ShaderQuality[" + i + "] = " + quality + ";";
      }
      run("$variants = new SubShader() {" + fields + "};");
      SubShader* subShader = dynamic_cast<SubShader*>(Sim::findObject(eval("$variants").c_str()));
      ASSERT_NE(subShader, nullptr);
      // The choice needs neither a running kit nor the files: this test starts no kit and writes
      // none of the p0.arb, p1.arb names.
      EXPECT_EQ(subShader->chooseVariant(c.level), c.chosen);
      run("$variants.delete();");
   }
}

TEST_F(MaterialTest, TheSubShaderFieldNamesAMemberOfTheMaterialGroup)
{
   // NotASubShader exists before M names it, so Shader14 is refused for the object's type, while
   // Shader20 names no object at all.
   run("new SubShader(Grouped);"
       "new SimObject(NotASubShader);"
       "new Material(M) { Shader11 = Grouped; Shader14 = NotASubShader; Shader20 = Nowhere; };");
   EXPECT_EQ(eval("M.Shader11"), "Grouped");
   EXPECT_EQ(eval("M.Shader14"), "");
   EXPECT_EQ(eval("M.Shader20"), "");
   // The field lets go of a deleted sub-shader.
   run("Grouped.delete();");
   EXPECT_EQ(eval("M.Shader11"), "");
}

TEST_F(MaterialTest, ThePlaceholdersAreSpelledExactly)
{
   ASSERT_TRUE(initShaderKit());
   // Swapping both placeholders gives both messages, the lightmap's first. A lower-case "lightmap"
   // in unit 0 gives only the lightmap message, since unit 1 is still right.
   const struct
   {
      const char* units;
      std::vector<const char*> errors;
   } cases[] = {
      {"textures[0] = \"Lightmap\"; textures[1] = \"Fog\";", {}},
      {"textures[0] = \"Fog\"; textures[1] = \"Lightmap\";", {"got wrong lightmap tu", "got wrong fog tu"}},
      {"textures[0] = \"lightmap\"; textures[1] = \"Fog\";", {"got wrong lightmap tu"}},
   };
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.units);
      run(std::string("new Material(UnitTest) { mapTo = \"unittest\";") + c.units + "};");
      // Cleared after the material is made, because the whole log is compared and any other line
      // would fail the case.
      Con::clearLogBuffer();
      run("testMaterial();");
      std::vector<std::string> errors;
      for (const std::string& line : logBufferTexts())
         errors.push_back(line);
      EXPECT_EQ(errors, std::vector<std::string>(c.errors.begin(), c.errors.end()));
      run("UnitTest.delete();");
   }
   // The last pass deleted UnitTest, so testMaterial now has nothing to check and prints a single
   // line.
   Con::clearLogBuffer();
   run("testMaterial();");
   EXPECT_EQ(logBufferTexts(), std::vector<std::string>{"failed to find material!"});
}

namespace
{
/// The kit on the recording GL with ARB programs (pixel version 2) and the program files of a
/// sub-shader's variants.
class MaterialShaderTest : public MaterialTest
{
protected:
   void SetUp() override
   {
      // The extension string, the recorders and the scanned program files must all be in place
      // before initShaderKit, and the sub-shaders are made once the kit is up.
      MaterialTest::SetUp();
      mGL.extensions = "GL_ARB_vertex_program GL_ARB_fragment_program";
      mGL.install();
      removeKitShaders();
      for (const char* name : {"q0", "q2a", "q2b", "q5", "other"})
         writeKitFile(std::string("Shaders/") + name + ".arb", "!!ARBfp1.0\nEND\n");
      rescanKitShaders();
      ASSERT_TRUE(initShaderKit());
      // Both use the same file and differ only in ShaderType: on this GL the tests expect Assembly
      // to yield a shader and TextOnly to yield none.
      run("new SubShader(Assembly) { PixelFile[0] = \"Shaders/other.arb\"; ShaderType = 2; };"
          "new SubShader(TextOnly) { PixelFile[0] = \"Shaders/other.arb\"; ShaderType = 3; };");
   }

   void TearDown() override
   {
      // The kit goes down while its GL calls still reach the recorders; uninstall then clears the
      // pointer they work through.
      shutdownShaderKit();
      mGL.uninstall();
      removeKitShaders();
      MaterialTest::TearDown();
   }

   // Null means either that no such material exists or that it has no shader.
   static StringTableEntry shaderFileOf(const char* material)
   {
      Material* found = nullptr;
      if (!Sim::findObject(material, found) || !found->getShader())
         return nullptr;
      return found->getShader()->getPixelFile();
   }

   RecordingGL mGL;
};
} // namespace

TEST_F(MaterialShaderTest, TheBestHardwareClassThatGivesAShaderWins)
{
   ASSERT_EQ(gShaderManager->getPixelShaderVersion(), 2.0f);
   // At pixel version 2, Shader30 is out of reach while the lower classes still serve.
   // SecondChoice shows a failed Shader20 passing on to Shader20a, and Fallen ends without a
   // shader because both of its candidates fail.
   run("new Material(Only30) { Shader30 = Assembly; };"
       "new Material(Only11) { Shader11 = Assembly; };"
       "new Material(Only14) { Shader14 = Assembly; };"
       "new Material(SecondChoice) { Shader20 = TextOnly; Shader20a = Assembly; };"
       "new Material(FirstChoice) { Shader20 = Assembly; Shader20a = TextOnly; Shader11 = TextOnly; };"
       "new Material(Fallen) { Shader20 = TextOnly; Shader11 = TextOnly; };");
   EXPECT_EQ(shaderFileOf("Only30"), nullptr);
   EXPECT_STREQ(shaderFileOf("Only11"), "Shaders/other.arb");
   EXPECT_STREQ(shaderFileOf("Only14"), "Shaders/other.arb");
   EXPECT_STREQ(shaderFileOf("SecondChoice"), "Shaders/other.arb");
   EXPECT_STREQ(shaderFileOf("FirstChoice"), "Shaders/other.arb");
   EXPECT_EQ(shaderFileOf("Fallen"), nullptr);
   // Looked up again to prove that the null above came from a missing shader, not a missing
   // material.
   Material* fallen = nullptr;
   ASSERT_TRUE(Sim::findObject("Fallen", fallen));
   EXPECT_FALSE(fallen->bind());
}

TEST_F(MaterialShaderTest, AQualityChangeLoadsTheVariantItPicksOnce)
{
   // The statistics setting makes each program load print its file name, which is how loads are
   // counted below. Both preferences are set before the material is made, as that is when the
   // first variant loads.
   run("$pref::shaderManager::showASMStats = true; $pref::Material::qualityLevel = 2;");
   Con::clearLogBuffer();
   run("new SubShader(Graded) { ShaderType = 2;"
       "PixelFile[0] = \"Shaders/q0.arb\"; ShaderQuality[0] = 0;"
       "PixelFile[1] = \"Shaders/q2a.arb\"; ShaderQuality[1] = 2;"
       "PixelFile[2] = \"Shaders/q2b.arb\"; ShaderQuality[2] = 2;"
       "PixelFile[3] = \"Shaders/q5.arb\"; ShaderQuality[3] = 5; };"
       "new Material(GradedMaterial) { Shader20 = Graded; };");
   EXPECT_EQ(printed("Stats for"), std::vector<std::string>{"Stats for Shaders/q2b.arb"});
   EXPECT_STREQ(shaderFileOf("GradedMaterial"), "Shaders/q2b.arb");

   Con::clearLogBuffer();
   // At level 1 only quality 0 of 0, 2, 2 and 5 qualifies, so q0 is loaded for the first time.
   run("MaterialManager::setShaderQuality(1);");
   EXPECT_EQ(printed("Stats for"), std::vector<std::string>{"Stats for Shaders/q0.arb"});
   EXPECT_STREQ(shaderFileOf("GradedMaterial"), "Shaders/q0.arb");
   EXPECT_EQ(eval("$pref::Material::qualityLevel"), "1");

   Con::clearLogBuffer();
   // Back at level 2 the choice is q2b again; it was loaded at the start, so no line may appear.
   run("MaterialManager::setShaderQuality(2);");
   EXPECT_TRUE(printed("Stats for").empty());
   EXPECT_STREQ(shaderFileOf("GradedMaterial"), "Shaders/q2b.arb");

   // The level outlives the kit in its preference.
   shutdownShaderKit();
   EXPECT_EQ(eval("$pref::Material::qualityLevel"), "2");
}
