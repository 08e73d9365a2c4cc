// The assembly shaders on the recording GL: parameters found by reading the program text,
// values written as four components into the parts that name them, only existing parts
// enabled and rebuilt, the fallbacks to each kind's error programs (the ATI text kind this
// driver lacks included), and a fallback whose error programs are missing too.
#include "../console/simTestFixture.h"
#include "kitTestDirectory.h"
#include "recordingGL.h"
#include "Lumenforge/asmShader.h"
#include "Lumenforge/shaderManager.h"

#include <climits>

namespace
{
// The targets are spelled as the recording GL logs them. Expected log lines are built by joining
// these strings and compared whole, so a change in the spelling breaks every comparison.
const std::string VertexTarget = "0x8620";
const std::string FragmentTarget = "0x8804";
const std::string TextTarget = "0x8200";
const std::string TintText = "!!ARBfp1.0\nPARAM tint = program.local[0];\nPARAM scale = program.local[5];\nEND\n";

// The last three fields are expected results. They hold for a failed lookup too, which gives -1
// and false.
struct LookupCase
{
   const char* what;
   const char* text;
   const char* name;
   bool found;
   S32 index;
   bool env;
};

// The lookup is a plain text search, not a parse. In the third row "tint" is first met inside
// "tintScale", so the result is local 1 and not the env 0 of tint's own declaration. A name
// without a usable bracket pair after it is still found, with index -1. Text that is no number
// reads as 0, and 99999999999 is clamped to INT_MAX. "program.env" counts only ahead of the
// bracket, so the one in the trailing remark leaves env false.
const LookupCase sLookupCases[] = {
   {"local parameter", "PARAM tint = program.local[3];", "tint", true, 3, false},
   {"environment parameter", "PARAM tint = program.env[0];", "tint", true, 0, true},
   {"a prefix of an earlier name", "PARAM tintScale = program.local[1];\nPARAM tint = program.env[0];", "tint", true, 1,
    false},
   {"no bracket pair after the name", "MOV result.color, tint;", "tint", true, -1, false},
   {"a closing bracket first", "MOV tint ] x[2", "tint", true, -1, false},
   {"not a number", "PARAM tint = program.local[abc];", "tint", true, 0, false},
   {"too large for S32", "PARAM tint = program.local[99999999999];", "tint", true, INT_MAX, false},
   {"program.env after the bracket", "PARAM tint = program.local[2]; # program.env[5]", "tint", true, 2, false},
   {"case matters", "PARAM Tint = program.local[4];", "tint", false, -1, false},
   {"absent", "PARAM other = program.local[1];", "tint", false, -1, false},
};

TEST(ASMParameterLookup, TheIndexFollowsTheFirstOccurrenceOfTheName)
{
   for (const LookupCase& c : sLookupCases)
   {
      SCOPED_TRACE(c.what);
      // No row expects 7, so a lookup that returned without setting its outputs would fail in each
      // row, the absent names included.
      S32 index = 7;
      bool env = true;
      EXPECT_EQ(ASMShader::findParameterIndex(c.text, c.name, index, env), c.found);
      EXPECT_EQ(index, c.index);
      EXPECT_EQ(env, c.env);
   }
}

class AssemblyShaderTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      // The extensions must be in place before ShaderManager::create, which takes the capabilities
      // from them. A test that needs other extensions has to destroy the manager and create it
      // again.
      mGL.extensions = "GL_ARB_vertex_program GL_ARB_fragment_program GL_ATI_text_fragment_shader";
      mGL.install();
      removeKitShaders();
      // Both kinds of fallback share this vertex error program; only the pixel error program
      // differs, .arb for the ASM kind and .atit for the ATI text kind.
      writeKitFile("Shaders/Debug/errorVert.arb", "!!ARBvp1.0\n# error vertex\nEND\n");
      writeKitFile("Shaders/Debug/errorPixl.arb", "!!ARBfp1.0\n# error fragment\nEND\n");
      writeKitFile("Shaders/Debug/errorPixl.atit", "!!ATIfs1.0\n# error text\n");
      writeKitFile("Shaders/scale.arb", "!!ARBvp1.0\nPARAM scale = program.env[2];\nEND\n");
      writeKitFile("Shaders/tint.arb", TintText);
      // The scan comes after the last write. A test that changes the files later has to scan
      // again.
      rescanKitShaders();
      ShaderManager::create();
   }

   void TearDown() override
   {
      // The manager is destroyed while the recording GL is still installed, so that GL calls made
      // on the way out are still recorded.
      ShaderManager::destroy();
      mGL.uninstall();
      removeKitShaders();
      SimTest::TearDown();
   }

   RecordingGL mGL;
};

TEST_F(AssemblyShaderTest, ValuesReachEveryPartThatNamesTheParameterAsFourComponents)
{
   // The vertex part names only scale, the fragment part names both tint and scale. One call for
   // scale therefore sends two values, the vertex part's first.
   Shader* shader = gShaderManager->getShader("Shaders/scale.arb", "Shaders/tint.arb", Shader::ASMShaderType);
   ASSERT_NE(shader, nullptr);
   // Making the shader has already logged calls; clearing them lets the whole log be compared with
   // the setters' calls alone.
   mGL.log.clear();
   // Missing components are filled by count: two values repeat as 1 2 1 2, three get a final 1,
   // and a single one is copied to all four.
   EXPECT_TRUE(shader->setParameter2f("tint", 1, 2));
   EXPECT_TRUE(shader->setParameter3f("scale", 1, 2, 3));
   // The integer goes through an unsigned conversion: -1 becomes 4294967295, which as a 32-bit
   // float rounds to 4294967296, the number expected in the log.
   EXPECT_TRUE(shader->setParameter1i("tint", -1));
   EXPECT_TRUE(shader->setParameter4f("TINT", 1, 2, 3, 4)); // the cached record, found without case
   const std::vector<std::string> expected = {
      "glProgramLocalParameter4fARB " + FragmentTarget + " 0 1 2 1 2",
      "glProgramEnvParameter4fARB " + VertexTarget + " 2 1 2 3 1",
      "glProgramLocalParameter4fARB " + FragmentTarget + " 5 1 2 3 1",
      "glProgramLocalParameter4fARB " + FragmentTarget + " 0 4294967296 4294967296 4294967296 4294967296",
      "glProgramLocalParameter4fARB " + FragmentTarget + " 0 1 2 3 4",
   };
   EXPECT_EQ(mGL.log, expected);

   mGL.log.clear();
   // A name that neither text contains gives false and no record, and nothing is sent to the GL.
   EXPECT_FALSE(shader->setParameter1f("missing", 1));
   EXPECT_EQ(shader->getParameter("missing"), nullptr);
   // A sampler call succeeds for a known name yet sends nothing, while a matrix is refused even
   // for a known name. The empty log below covers both.
   EXPECT_TRUE(shader->setSampler("tint", 3));
   EXPECT_FALSE(shader->setParameterMatrix4("tint", false, nullptr));
   EXPECT_TRUE(mGL.log.empty());
   EXPECT_EQ(std::string(shader->getProgramLog()), "");
}

TEST_F(AssemblyShaderTest, OnlyThePartsThatExistAreEnabledBoundAndRebuilt)
{
   Shader* shader = gShaderManager->getShader(nullptr, "Shaders/tint.arb", Shader::ASMShaderType);
   ASSERT_NE(shader, nullptr);
   // The program's name is read before the shaders are killed, so that the later delete call can
   // be matched to it.
   const U32 program = static_cast<ASMShader*>(shader)->getFragmentProgram();
   mGL.log.clear();
   shader->bind();
   shader->unbind();
   // The target is enabled before the program is bound, and unbinding only disables it. The whole
   // log is compared, so any call for the absent vertex part would fail here.
   EXPECT_EQ(mGL.log, (std::vector<std::string>{"glEnable " + FragmentTarget,
                                                "glBindProgramARB " + FragmentTarget + " " + std::to_string(program),
                                                "glDisable " + FragmentTarget}));

   mGL.log.clear();
   gShaderManager->killShaders();
   gShaderManager->resurrectShaders();
   // Killing deletes exactly the one program, and resurrecting uploads the same text once, with
   // its length as the logged size.
   EXPECT_EQ(mGL.callsOf("glDeleteProgramsARB"),
             std::vector<std::string>{"glDeleteProgramsARB " + std::to_string(program)});
   EXPECT_EQ(mGL.callsOf("glProgramStringARB"), (std::vector<std::string>{"glProgramStringARB " + FragmentTarget + " " +
                                                                       std::to_string(TintText.size())}));
   EXPECT_TRUE(mGL.callsOf("glEnable " + VertexTarget).empty());
   // The indices come from the text: they survive the rebuild.
   mGL.log.clear();
   EXPECT_TRUE(shader->setParameter1f("scale", 0.5f));
   EXPECT_EQ(mGL.log,
             std::vector<std::string>{"glProgramLocalParameter4fARB " + FragmentTarget + " 5 0.5 0.5 0.5 0.5"});
}

TEST_F(AssemblyShaderTest, AMissingTextProgramFallsBackToTheTextErrorPair)
{
   // The vertex file exists and only the text program is missing, yet both files are replaced: a
   // fallback swaps the pair as a whole.
   Shader* shader = gShaderManager->getShader("Shaders/scale.arb", "Shaders/missing.atit", Shader::ATITextShaderType);
   ASSERT_NE(shader, nullptr);
   EXPECT_STREQ(shader->getVertexFile(), "Shaders/Debug/errorVert.arb");
   EXPECT_STREQ(shader->getPixelFile(), "Shaders/Debug/errorPixl.atit");
   // The vertex program of the pair that failed was made and deleted again.
   EXPECT_EQ(mGL.callsOf("glDeleteProgramsARB").size(), 1u);
   // One upload to the text target is the error program's; the missing file led to none.
   EXPECT_EQ(mGL.callsOf("glProgramStringARB " + TextTarget).size(), 1u);
   // A request that fell back finds its shader again.
   EXPECT_EQ(gShaderManager->getShader("Shaders/scale.arb", "Shaders/missing.atit", Shader::ATITextShaderType),
             shader);
   EXPECT_EQ(gShaderManager->getShaderCount(), 1u);

   mGL.log.clear();
   shader->bind();
   EXPECT_EQ(mGL.callsOf("glEnable"), (std::vector<std::string>{"glEnable " + VertexTarget, "glEnable " + TextTarget}));
}

TEST_F(AssemblyShaderTest, AFallbackWhoseErrorProgramsAreMissingMakesNoShader)
{
   // This also removes the error programs written by SetUp, so the fallback has nothing to load.
   // Only the fragment half of the request is put back.
   removeKitShaders();
   writeKitFile("Shaders/tint.arb", "!!ARBfp1.0\nEND\n");
   rescanKitShaders();
   Con::clearLogBuffer();
   EXPECT_EQ(gShaderManager->getShader("Shaders/missing.arb", "Shaders/tint.arb", Shader::ASMShaderType), nullptr);
   EXPECT_EQ(gShaderManager->getShaderCount(), 0u);
   U32 warnings = 0;
   // Only a line that names both requested files is counted, and there must be exactly one for the
   // whole failed request.
   for (const std::string& line : logBufferTexts())
      warnings += line.find("Shaders/missing.arb") != std::string::npos &&
                  line.find("Shaders/tint.arb") != std::string::npos;
   EXPECT_EQ(warnings, 1u);
   // Nothing was left behind: every program made was deleted again.
   EXPECT_EQ(mGL.callsOf("glGenProgramsARB").size(), mGL.callsOf("glDeleteProgramsARB").size());
}

struct CapabilityCase
{
   const char* extensions;
   F32 pixelVersion;
   F32 vertexVersion;
   const char* published; ///< $PixelShaderVersion and $VertexShaderVersion
   const char* error; ///< a fragment of the one error line, or null for none
   bool glslVertex;
   bool glslPixel;
};

// The second row lacks the vertex program extension, so GLSL vertex shaders are switched off with
// an error, though the published vertex version stays 2. In the third row
// GL_ARB_fragment_program_shadow must not pass for GL_ARB_fragment_program, whose name it begins
// with: the pixel version is 0 and GLSL pixel shaders go off. Rows without GLSL extensions have
// nothing to switch off and so expect no error.
const CapabilityCase sCapabilityCases[] = {
   {"GL_ARB_vertex_shader GL_ARB_fragment_shader GL_ARB_vertex_program GL_ARB_fragment_program", 2, 2, "2 2", nullptr,
    true, true},
   {"GL_ARB_vertex_shader GL_ARB_fragment_shader GL_ARB_fragment_program", 2, 2, "2 2", "not ASM vertex shaders", false,
    true},
   {"GL_ARB_vertex_shader GL_ARB_fragment_shader GL_ARB_vertex_program GL_ARB_fragment_program_shadow", 0, 1.1f,
    "0 1.1", "not ASM pixel shaders", true, false},
   {"GL_ARB_vertex_program", 0, 1.1f, "0 1.1", nullptr, false, false},
   {"GL_ATI_text_fragment_shader", 1.4f, 0, "1.4 0", nullptr, false, false},
   {"GL_ARB_fragment_program GL_NV_vertex_program3", 3, 3, "3 3", nullptr, false, false},
   {"", 0, 0, "0 0", nullptr, false, false},
};

TEST_F(AssemblyShaderTest, CapabilitiesAndVersionsComeFromWholeExtensionNames)
{
   for (const CapabilityCase& c : sCapabilityCases)
   {
      SCOPED_TRACE(c.extensions);
      // Each row needs a new manager, and the log is cleared before it is created so that only
      // this row's errors are counted. The last manager is left for TearDown.
      ShaderManager::destroy();
      mGL.extensions = c.extensions;
      Con::clearLogBuffer();
      ShaderManager::create();
      const ShaderCapabilities& caps = gShaderManager->getCapabilities();
      EXPECT_EQ(caps.pixelShaderVersion, c.pixelVersion);
      EXPECT_EQ(caps.vertexShaderVersion, c.vertexVersion);
      EXPECT_EQ(caps.glslVertexShaders, c.glslVertex);
      EXPECT_EQ(caps.glslPixelShaders, c.glslPixel);
      U32 errors = 0;
      for (const std::string& line : logBufferTexts())
         errors += line.find("We support GLSL but") == 0;
      EXPECT_EQ(errors, c.error ? 1u : 0u);
      if (c.error)
      {
         EXPECT_TRUE(logContains(c.error));
      }
      EXPECT_EQ(eval("$PixelShaderVersion SPC $VertexShaderVersion"), c.published);
   }
   EXPECT_EQ(eval("$ShaderTypes::GLSLShaderType SPC $ShaderTypes::CGShaderType SPC $ShaderTypes::ASMShaderType SPC "
                  "$ShaderTypes::ATITextShaderType"),
             "0 1 2 3");
}

TEST_F(AssemblyShaderTest, UnsupportedTypesAndPartsGetNoShader)
{
   mGL.extensions = "GL_ARB_vertex_program";
   ShaderManager::destroy();
   ShaderManager::create();
   EXPECT_FALSE(gShaderManager->isShaderTypeSupported(false, true, Shader::CGShaderType));
   // The types run from 0 to 3, so 4 is the first value past the end.
   EXPECT_FALSE(gShaderManager->isShaderTypeSupported(false, false, 4));
   EXPECT_EQ(gShaderManager->getShader("Shaders/scale.arb", nullptr, Shader::CGShaderType), nullptr);
   // An unsupported part fails the whole request; the supported vertex half is not returned alone.
   EXPECT_EQ(gShaderManager->getShader("Shaders/scale.arb", "Shaders/tint.arb", Shader::ASMShaderType), nullptr);
   // Null and the empty string both mean no part, and a request with no part at all gets no
   // shader.
   EXPECT_EQ(gShaderManager->getShader(nullptr, "", Shader::ASMShaderType), nullptr);
   Shader* vertexOnly = gShaderManager->getShader("Shaders/scale.arb", "", Shader::ASMShaderType);
   ASSERT_NE(vertexOnly, nullptr);
   // Asking with null finds the shader made with "", so the two spellings share one entry.
   EXPECT_EQ(gShaderManager->getShader("Shaders/scale.arb", nullptr, Shader::ASMShaderType), vertexOnly);
}
} // namespace
