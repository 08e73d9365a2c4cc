// The shader kit against the software rasteriser, started in a window's context with the
// project's Shaders mod and a few fixture programs of predictable output: the driver's strings
// and shader versions, GLSL and assembly programs that draw and take parameters, the error
// programs a missing file falls back to, materials binding their textures and samplers, and
// render textures (sizes, formats, read-back, the device change, the screen copy).
#include "../platform/glWindowTest.h"
#include "kitTestDirectory.h"
#include "Lumenforge/asmShader.h"
#include "Lumenforge/drlPass.h"
#include "Lumenforge/fluidReflection.h"
#include "Lumenforge/glslShader.h"
#include "Lumenforge/lfInterior.h"
#include "Lumenforge/material.h"
#include "Lumenforge/materialManager.h"
#include "Lumenforge/renderTexture.h"
#include "Lumenforge/shaderKit.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "Lumenforge/shaderManager.h"
#include "Lumenforge/vertexBufferObject.h"
#include "console/simManager.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "game/main.h"
#include "platform/platformWindow.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace
{
// Draws with real shader programs and checks the kit by pixels, driver state and printed console
// lines. The fixture writes small shader files, rescans them and then starts the kit; tests ask
// the shader, texture, buffer or material managers for objects, use them and read the result back.
// Those managers, the printed lines and the reflection limit are shared globals, so the order of
// binding, unbinding and restoring matters. The water and bloom tests declare whole materials on
// tiny programs, so the colour or the current shader tells which route was taken.
const char PlainVertex[] = "void main() { gl_Position = ftransform(); }\n";
// The output is the uniform itself, so a pixel read back shows the value that reached the program.
const char TintPixel[] = "uniform vec4 Tint;\nuniform vec4 unusedHere;\n"
                         "void main() { gl_FragColor = Tint; }\n";
/// Reads its colour from the global parameter "tint" (three components: a, then x again).
const char RedProgram[] = "!!ARBfp1.0\nPARAM tint = program.local[0];\nMOV result.color, tint;\nEND\n";
// Both samplers take part in the sum, so both stay active uniforms and their units can be asked
// for.
const char SamplerPixel[] = "uniform sampler2D first;\nuniform sampler2D second;\n"
                            "void main()\n{\n"
                            "   gl_FragColor = texture2D(first, vec2(0.5)) + texture2D(second, vec2(0.5));\n}\n";

class ShaderKitDisplayTest : public GLWindowTest
{
protected:
   void SetUp() override
   {
      GLWindowTest::SetUp();
      Sim::init();
      ResourceManagerImpl::create();
      TextureManager::create();
      GameRenderingActive = true;
      TextureManager::resurrect();
      Platform::setWindowSize(Size, Size);
      // The files are on disk before the rescan, and the rescan comes before the kit starts, so
      // the start already finds them. A test that adds files later has to rescan again.
      copyProductShaders();
      writeKitFile("Shaders/fixture/plain.vert", PlainVertex);
      writeKitFile("Shaders/fixture/tint.frag", TintPixel);
      writeKitFile("Shaders/fixture/red.arb", RedProgram);
      writeKitFile("Shaders/fixture/samplers.frag", SamplerPixel);
      rescanKitShaders();
      // A fatal failure here keeps the test body from running, while TearDown still runs.
      ASSERT_TRUE(initShaderKit());
   }

   void TearDown() override
   {
      // The kit goes first, while the managers it was started on still exist; the rest follows,
      // and the base fixture closes last.
      shutdownShaderKit();
      Sim::shutdown();
      TextureManager::destroy();
      ResourceManagerImpl::destroy();
      removeKitShaders();
      Platform::setWindowSize(0, 0);
      GLWindowTest::TearDown();
   }

   /// A quad over the whole viewport with identity matrices; the centre pixel read back.
   static ColorI drawQuad()
   {
      // With identity matrices the corners at -1 and 1 are those of clip space, so ftransform()
      // fills the viewport. No shader is bound here: the current one colours the quad.
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      // Neither old depth values nor the winding can hide the quad with both tests off.
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_CULL_FACE);
      // The clear to black keeps the colour of an earlier draw from passing for this one when
      // nothing is drawn.
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glBegin(GL_QUADS);
      glVertex2f(-1, -1);
      glVertex2f(1, -1);
      glVertex2f(1, 1);
      glVertex2f(-1, 1);
      glEnd();
      U8 pixel[4];
      glReadBuffer(GL_BACK);
      glReadPixels(Size / 2, Size / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
      return ColorI(pixel[0], pixel[1], pixel[2], pixel[3]);
   }

   // Copies the printed lines from an index on. A test notes sLines.size() before an action and
   // passes it here afterwards, so it sees only what that action printed.
   static std::vector<std::string> linesFrom(size_t first)
   {
      std::vector<std::string> lines;
      for (size_t i = first; i < sLines.size(); i++)
         lines.push_back(sLines[i].text);
      return lines;
   }
};

/// Counts the driver's uniform look-ups, passing each on.
struct UniformLookups
{
   // Static because the entry table holds a plain function pointer, which carries no object. All
   // instances share the count, and the constructor sets it to zero.
   static inline U32 count = 0;
   static GLint APIENTRY lookup(GLhandleARB program, const GLcharARB* name)
   {
      count++;
      // Goes through the loaded entry; the active one now points at this function and would call
      // it without end.
      return GL_LOADED(glGetUniformLocationARB)(program, name);
   }
   UniformLookups()
   {
      count = 0;
      // Only the active pointer changes. The loaded one stays as it is, and the destructor copies
      // it back.
      gGLEntries[GLIndex_glGetUniformLocationARB].active = reinterpret_cast<GLProc>(&lookup);
   }
   ~UniformLookups()
   {
      gGLEntries[GLIndex_glGetUniformLocationARB].active = gGLEntries[GLIndex_glGetUniformLocationARB].loaded;
   }
};

/// Whether a printed line has the shape: "#" in the shape stands for a decimal number, "*" for
/// a word without blanks, every other character for itself. Driver statistics are matched so.
bool hasShape(const std::string& line, const std::string& shape)
{
   // The position only moves forward, with no second try. For the shape "# TEX" and the line "12
   // TEX", "#" takes 12, then the blank and the letters each match themselves.
   size_t at = 0;
   for (const char c : shape)
   {
      const size_t start = at;
      if (c == '#')
         while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
            at++;
      else if (c == '*')
         while (at < line.size() && line[at] != ' ')
            at++;
      else if (at < line.size() && line[at] == c)
         at++;
      // Each shape character has to consume something, so "#" needs at least one digit and "*" at
      // least one character.
      if (at == start)
         return false;
   }
   // Text left over is a mismatch: "5 attribs" does not fit "# attrib".
   return at == line.size();
}

// Asks the driver's program object, not the kit's records. GL writes as many floats as the uniform
// has components, so the array has room for a vec4, and its zeros stand in for components not
// written.
F32 uniformComponent(const GLSLShader& shader, const char* name, U32 component)
{
   GLfloat values[4] = {};
   glGetUniformfvARB(shader.getProgramObject(), glGetUniformLocationARB(shader.getProgramObject(), name), values);
   return values[component];
}
} // namespace

TEST_F(ShaderKitDisplayTest, TheDriversStringsAndShaderVersions)
{
   // rfind from position 0 matches at the start only, so the driver may add any details behind the
   // prefix.
   EXPECT_EQ(std::string(Con::evaluate("return getGLRenderer();")).rfind("llvmpipe", 0), 0u);
   EXPECT_EQ(std::string(Con::evaluate("return getGLVendor();")).rfind("Mesa", 0), 0u);
   EXPECT_EQ(std::string(Con::evaluate("return getGLVersion();")).rfind("4.5 (Compatibility Profile) Mesa", 0), 0u);
   EXPECT_EQ(std::string(Con::evaluate("return $ShaderTypes::GLSLShaderType SPC $ShaderTypes::CGShaderType SPC "
                                       "$ShaderTypes::ASMShaderType SPC $ShaderTypes::ATITextShaderType;")),
             "0 1 2 3");
   EXPECT_EQ(std::string(Con::evaluate("return $PixelShaderVersion SPC $VertexShaderVersion;")), "2 2");
   // This driver lacks the ATI text shader: type 3 gets no shader.
   EXPECT_FALSE(gShaderManager->isShaderTypeSupported(true, true, Shader::ATITextShaderType));
   EXPECT_EQ(gShaderManager->getShader(nullptr, "Shaders/Debug/errorPixl.atit", Shader::ATITextShaderType), nullptr);
}

TEST_F(ShaderKitDisplayTest, AnAssemblyProgramDrawsWithAGlobalParameterAndPrintsItsStatistics)
{
   // Set before getShader, because the statistics are printed while the program loads.
   Con::setBoolVariable("$pref::shaderManager::showASMStats", true);
   const size_t first = sLines.size();
   Shader* shader = gShaderManager->getShader(nullptr, "Shaders/fixture/red.arb", Shader::ASMShaderType);
   ASSERT_NE(shader, nullptr);
   const std::vector<std::string> stats = linesFrom(first);
   const std::vector<std::string> shapes = {
      "", "Stats for Shaders/fixture/red.arb", "# instructions", "# native instructions", "# temporaries",
      "# native temporaries", "# parameters", "# native parameters", "# attribs", "# native attribs",
      "# address registers", "# native address registers", "# ALU instructions", "# native ALU instructions",
      "# TEX instructions", "# native TEX instructions", "# TEX indirections", "# native TEX indirections",
      "Program is under native limits!", ""};
   // Fatal, because the loop below indexes both lists with one counter.
   ASSERT_EQ(stats.size(), shapes.size());
   for (size_t i = 0; i < shapes.size(); i++)
      EXPECT_TRUE(stats[i] == shapes[i] || hasShape(stats[i], shapes[i])) << i << ": " << stats[i];

   // No parameter is set on the shader itself, so the red pixel shows that binding hands the
   // globals over. Three values are given and the fourth component repeats the first, here 1.
   Con::evaluate("ShaderManager::setGlobalParameter(\"tint\", 1, 0, 0);");
   gShaderManager->bindShader(shader);
   EXPECT_EQ(drawQuad(), ColorI(255, 0, 0, 255));
   gShaderManager->unbindShader();
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ShaderKitDisplayTest, GLSLParametersAreAskedOnceWithTheCallersSpelling)
{
   // Another spelling of the name comes first into the string table: it must not reach GL.
   StringTable->insert("TINT");
   Shader* shader = gShaderManager->getShader("Shaders/fixture/plain.vert", "Shaders/fixture/tint.frag",
                                               Shader::GLSLShaderType);
   ASSERT_NE(shader, nullptr);
   GLSLShader& glsl = *static_cast<GLSLShader*>(shader);
   gShaderManager->bindShader(shader);
   // Installed after the bind, so look-ups made while loading and binding are not counted.
   UniformLookups lookups;
   EXPECT_TRUE(gShaderManager->setParameter4f("Tint", 0, 1, 0, 1));
   EXPECT_TRUE(gShaderManager->setParameter4f("tint", 0, 0.5f, 0, 1)); // the same record
   EXPECT_FALSE(gShaderManager->setParameter1f("missing", 1));
   EXPECT_FALSE(gShaderManager->setParameter1f("Missing", 1));
   // Two look-ups serve four calls: Tint and tint share a record, and the absence of missing is
   // remembered, so Missing is answered without the driver.
   EXPECT_EQ(lookups.count, 2u);
   // The 0.5 came with the name tint. GL names are case sensitive, so it reached the uniform
   // through the spelling of the first request.
   EXPECT_EQ(uniformComponent(glsl, "Tint", 1), 0.5f);
   EXPECT_EQ(drawQuad(), ColorI(0, 128, 0, 255));

   // A rebuilt program is asked again.
   gShaderManager->killShaders();
   gShaderManager->resurrectShaders();
   // The rebuild leaves no shader current, so the bind has to be repeated before a parameter is
   // set.
   EXPECT_EQ(gShaderManager->getCurrentShader(), nullptr);
   gShaderManager->bindShader(shader);
   // Read after the bind, so that the two calls below account for the one added look-up.
   const U32 before = lookups.count;
   EXPECT_TRUE(gShaderManager->setParameter4f("Tint", 1, 1, 1, 1));
   EXPECT_TRUE(gShaderManager->setParameter4f("Tint", 1, 1, 1, 1));
   EXPECT_EQ(lookups.count, before + 1);
   EXPECT_EQ(drawQuad(), ColorI(255, 255, 255, 255));
   gShaderManager->unbindShader();

   glsl.queryStatus();
   EXPECT_EQ(glsl.getVertexCompileStatus(), 1);
   EXPECT_EQ(glsl.getPixelCompileStatus(), 1);
   EXPECT_EQ(glsl.getLinkStatus(), 1);
   EXPECT_STREQ(glsl.getVertexLog(), "No log");
}

TEST_F(ShaderKitDisplayTest, AMissingPixelFileMakesTheErrorShaderOnce)
{
   Con::setBoolVariable("$pref::shaderManager::showGLSLStats", true);
   const size_t first = sLines.size();
   Shader* shader =
      gShaderManager->getShader("Shaders/fixture/plain.vert", "Shaders/fixture/missing.frag", Shader::GLSLShaderType);
   ASSERT_NE(shader, nullptr);
   // The vertex file exists, yet it is replaced too: the pair falls back as a whole.
   EXPECT_STREQ(shader->getVertexFile(), "Shaders/Debug/errorVert.glsl");
   EXPECT_STREQ(shader->getPixelFile(), "Shaders/Debug/errorPixl.glsl");
   // The link statistics: the count, one line per active uniform (the driver's built-in
   // matrices among them), the attribute count and an empty line.
   const std::vector<std::string> stats = linesFrom(first);
   // Also guards the unsigned subtraction below, which would wrap with fewer than three lines.
   ASSERT_GE(stats.size(), 4u);
   // Three lines are not uniforms: the count, the attributes and the empty line. A list of seven
   // lines therefore has to announce 4 uniforms.
   EXPECT_EQ(stats.front(), "  Active uniforms: " + std::to_string(stats.size() - 3));
   // Covers the uniform lines alone: with seven lines i runs from 1 to 4, and the uniforms are
   // numbered from 0, hence i - 1.
   for (size_t i = 1; i + 2 < stats.size(); i++)
      EXPECT_TRUE(hasShape(stats[i], "    Uniform " + std::to_string(i - 1) + " is *")) << stats[i];
   // The driver decides the order of the uniforms, so errorShade may stand at any number.
   EXPECT_TRUE(std::any_of(stats.begin(), stats.end(), [](const std::string& line) {
      return hasShape(line, "    Uniform # is errorShade");
   }));
   EXPECT_TRUE(hasShape(stats[stats.size() - 2], "  Active attributes: #"));
   EXPECT_EQ(stats.back(), "");
   gShaderManager->bindShader(shader);
   EXPECT_EQ(drawQuad(), ColorI(255, 0, 255, 255));
   gShaderManager->unbindShader();

   // The request finds its shader again: nothing is loaded or printed.
   const size_t again = sLines.size();
   EXPECT_EQ(gShaderManager->getShader("Shaders/fixture/plain.vert", "Shaders/fixture/missing.frag",
                                       Shader::GLSLShaderType),
             shader);
   EXPECT_EQ(sLines.size(), again);
   // The shader is kept under the files asked for, not under the error files it was built from, so
   // the same request adds no second one.
   EXPECT_EQ(gShaderManager->getShaderCount(), 1u);

   // Only a pixel file asked for, and missing: the error pixel part alone.
   Shader* pixelOnly = gShaderManager->getShader(nullptr, "Shaders/fixture/gone.frag", Shader::GLSLShaderType);
   ASSERT_NE(pixelOnly, nullptr);
   EXPECT_EQ(pixelOnly->getVertexFile(), nullptr);
   EXPECT_STREQ(pixelOnly->getPixelFile(), "Shaders/Debug/errorPixl.glsl");
   EXPECT_EQ(pixelOnly->getVertexSource(), nullptr);
}

TEST_F(ShaderKitDisplayTest, WithoutTheErrorProgramsAGLSLMaterialHasNoShader)
{
   // Takes the error programs away with everything else; the empty main.cs leaves a Shaders
   // directory without any program.
   removeKitShaders();
   writeKitFile("Shaders/main.cs", "");
   rescanKitShaders();
   const size_t first = sLines.size();
   Con::evaluate("new SubShader(Missing) { VertexFile[0] = \"Shaders/a.vert\"; PixelFile[0] = \"Shaders/a.frag\"; };"
                 "new Material(NoShader) { Shader20 = Missing; };");
   Material* material = nullptr;
   ASSERT_TRUE(Sim::findObject("NoShader", material));
   EXPECT_EQ(material->getShader(), nullptr);
   EXPECT_FALSE(material->bind());
   EXPECT_EQ(gShaderManager->getShaderCount(), 0u);
   U32 warnings = 0;
   for (const std::string& line : linesFrom(first))
      warnings += line.find("ShaderManager::getShader") == 0;
   // Both getShader and bind had reason to ask for the program, but the failed request is reported
   // once.
   EXPECT_EQ(warnings, 1u);
}

TEST_F(ShaderKitDisplayTest, CompileFailuresShowInTheStatusAndTheLogs)
{
   // The variable is never declared, so the file opens normally and the compiler rejects it.
   writeKitFile("Shaders/fixture/broken.frag", "void main() { gl_FragColor = undefinedThing; }\n");
   rescanKitShaders();
   Shader* shader = gShaderManager->getShader(nullptr, "Shaders/fixture/broken.frag", Shader::GLSLShaderType);
   ASSERT_NE(shader, nullptr); // opened, so kept: the failure is in the status
   GLSLShader& glsl = *static_cast<GLSLShader*>(shader);
   glsl.queryStatus();
   EXPECT_EQ(glsl.getPixelCompileStatus(), 0);
   EXPECT_EQ(glsl.getLinkStatus(), 0);
   // The wording of the log is the driver's own, so only the undeclared name is looked for.
   EXPECT_NE(std::string(glsl.getPixelLog()).find("undefinedThing"), std::string::npos);
   EXPECT_STREQ(glsl.getVertexLog(), "No log");

   // Two texts given directly replace the kept sources.
   EXPECT_TRUE(glsl.loadFromSource(PlainVertex, TintPixel, nullptr, true));
   glsl.queryStatus();
   EXPECT_EQ(glsl.getLinkStatus(), 1);
   EXPECT_STREQ(glsl.getPixelSource(), TintPixel);
   // A vertex text without a pixel text is refused; the two are given together.
   EXPECT_FALSE(glsl.loadFromSource(PlainVertex, nullptr, nullptr, true));
}

TEST_F(ShaderKitDisplayTest, DeletingAGlobalZeroesItInEveryShader)
{
   // Type 0 is GLSL, the same value that $ShaderTypes::GLSLShaderType holds.
   Shader* first = gShaderManager->getShader("Shaders/fixture/plain.vert", "Shaders/fixture/tint.frag", 0);
   // A second file with the same text makes a separate shader with a Tint of its own.
   writeKitFile("Shaders/fixture/tint2.frag", TintPixel);
   rescanKitShaders();
   Shader* second = gShaderManager->getShader(nullptr, "Shaders/fixture/tint2.frag", 0);
   ASSERT_TRUE(first && second);
   Con::evaluate("ShaderManager::setGlobalParameter(\"Tint\", 1, 1, 1, 1);");
   // Each bind hands the global over, so both programs hold 1 before the delete. The order leaves
   // first as the current shader.
   gShaderManager->bindShader(second);
   gShaderManager->bindShader(first);
   EXPECT_EQ(uniformComponent(*static_cast<GLSLShader*>(second), "Tint", 0), 1.0f);
   Con::evaluate("ShaderManager::deleteGlobalParameter(\"tint\");");
   EXPECT_EQ(gShaderManager->getCurrentShader(), nullptr);
   // Only first was current at the delete, so second shows that programs not in use are reached
   // too, and by a name in another case.
   for (Shader* shader : {first, second})
      EXPECT_EQ(uniformComponent(*static_cast<GLSLShader*>(shader), "Tint", 3), 0.0f);

   // A reload reads the files again; no shader stays current.
   writeKitFile("Shaders/fixture/tint.frag", "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n");
   // Bound so that the null after the reload is the reload's doing.
   gShaderManager->bindShader(first);
   Con::evaluate("reloadShaders();");
   EXPECT_EQ(gShaderManager->getCurrentShader(), nullptr);
   // The pointer is still good: the reload keeps the shader object and rebuilds its program, which
   // now draws blue.
   gShaderManager->bindShader(first);
   EXPECT_EQ(drawQuad(), ColorI(0, 0, 255, 255));
   gShaderManager->unbindShader();
}

TEST_F(ShaderKitDisplayTest, AMaterialBindsItsTexturesAndPointsItsSamplersAtTheirUnits)
{
   GBitmap* picture = new GBitmap(4, 4, false, GBitmap::RGB);
   // Registered under the very name that textures[2] gives below, so the material finds the
   // picture without a file on disk.
   TextureHandle texture("Shaders/fixture/picture", picture, TexMesh);
   // Slot 1 stays empty. If the textures were packed together, the picture would land on unit 1
   // and the checks of unit 2 would fail.
   Con::evaluate("new SubShader(Samplers) { VertexFile[0] = \"Shaders/fixture/plain.vert\";"
                 " PixelFile[0] = \"Shaders/fixture/samplers.frag\"; };"
                 "new Material(Textured) { Shader20 = Samplers; textures[0] = \"Lightmap\";"
                 " textures[2] = \"Shaders/fixture/picture\"; samplers[0] = \"first\"; samplers[2] = \"second\"; };");
   Material* material = nullptr;
   ASSERT_TRUE(Sim::findObject("Textured", material));
   ASSERT_EQ(material->getSlot(2), Material::SlotTexture);
   ASSERT_TRUE(material->bind());
   GLint active = 0;
   glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
   // Unit 0 is active again after the bind, whichever units were filled; code that binds a texture
   // without choosing a unit relies on it.
   EXPECT_EQ(active, GL_TEXTURE0_ARB);
   // The binding query answers for the active unit only, so unit 2 is selected for it and unit 0
   // put back afterwards.
   glActiveTextureARB(GL_TEXTURE2_ARB);
   GLint bound = 0;
   glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
   EXPECT_EQ(GLuint(bound), texture.getGLName());
   glActiveTextureARB(GL_TEXTURE0_ARB);
   const GLSLShader& glsl = *static_cast<GLSLShader*>(material->getShader());
   GLint unit = -1;
   glGetUniformivARB(glsl.getProgramObject(), glGetUniformLocationARB(glsl.getProgramObject(), "second"), &unit);
   // Samplers start at unit 0 in GL, so it is this 2 that shows the bind set them.
   EXPECT_EQ(unit, 2);
   glGetUniformivARB(glsl.getProgramObject(), glGetUniformLocationARB(glsl.getProgramObject(), "first"), &unit);
   EXPECT_EQ(unit, 0);
   gShaderManager->unbindShader();
}

TEST_F(ShaderKitDisplayTest, RenderTexturesTakePowerOfTwoSidesAndTheirFormats)
{
   RenderTextureFormat format;
   RenderTexture* wide = gRenderTextureManager->createTexture(300, 200, format);
   RenderTexture* tiny = gRenderTextureManager->createTexture(1, 1, format);
   ASSERT_TRUE(wide && tiny);
   // Each side is rounded up by itself: 300 gives 512, 200 gives 256, and 1 is a power of two
   // already.
   EXPECT_EQ(wide->getWidth(), 512u);
   EXPECT_EQ(wide->getHeight(), 256u);
   EXPECT_EQ(tiny->getWidth(), 1u);
   GLint maximum = 0;
   glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
   // A side over the driver's limit is cut back to the limit.
   EXPECT_EQ(RenderTextureManager::textureSide(maximum * 4), U32(maximum));

   format.colorBits = 16;
   format.depthBits = 24;
   FBORenderTexture* packed = static_cast<FBORenderTexture*>(gRenderTextureManager->createTexture(8, 8, format));
   ASSERT_NE(packed, nullptr);
   GLint internal = 0;
   glBindTexture(GL_TEXTURE_2D, packed->getTextureName());
   glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
   // The driver reports what was really made: 16 colour bits give a 5-5-5-1 texture, and 24 depth
   // bits a 24 bit depth buffer.
   EXPECT_EQ(internal, GL_RGB5_A1);
   glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, packed->getDepthBuffer());
   glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_INTERNAL_FORMAT_EXT, &internal);
   EXPECT_EQ(internal, GL_DEPTH_COMPONENT24);
   glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
   EXPECT_TRUE(packed->hasDepth());

   format.colorBits = 24;
   // No colour texture is made for 24 colour bits, so the name is 0 and toBitmap has nothing to
   // read. The object itself exists, and the format still carries the 24 depth bits from above.
   RenderTexture* colourless = gRenderTextureManager->createTexture(8, 8, format);
   ASSERT_NE(colourless, nullptr);
   EXPECT_EQ(colourless->getTextureName(), 0u);
   EXPECT_EQ(colourless->toBitmap(), nullptr);

   format.request = 1;
   format.extra[1] = 4;
   RenderTextureFormat chosen;
   // An impossible format is reported by the unsupported flag in the result, and createTexture
   // answers null for a format that carries it.
   gRenderTextureManager->chooseFormat(format, chosen);
   EXPECT_TRUE(chosen.unsupported);
   EXPECT_EQ(gRenderTextureManager->createTexture(8, 8, chosen), nullptr);

   // The device change: every texture goes, and comes back of the same size.
   gRenderTextureManager->setRenderTarget(wide);
   gRenderTextureManager->killTextures();
   EXPECT_EQ(gRenderTextureManager->getRenderTarget(), nullptr);
   // packed has the derived type, and the list needs one element type, hence the cast.
   for (RenderTexture* texture : {wide, tiny, static_cast<RenderTexture*>(packed), colourless})
      EXPECT_FALSE(texture->isValid());
   gRenderTextureManager->resurrectTextures();
   // The same pointers become valid again, so a holder keeps its pointer over the device change
   // but must not draw with it in between.
   for (RenderTexture* texture : {wide, tiny, static_cast<RenderTexture*>(packed), colourless})
      EXPECT_TRUE(texture->isValid());
   EXPECT_EQ(wide->getWidth(), 512u);
   EXPECT_EQ(wide->getHeight(), 256u);
   EXPECT_TRUE(packed->hasDepth());
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ShaderKitDisplayTest, ATextureReadsBackInGLRowOrderAndRebuildsItsMipmaps)
{
   RenderTexture* texture = gRenderTextureManager->createTexture(4, 2, RenderTextureFormat());
   ASSERT_NE(texture, nullptr);
   // The red values encode the place: 10 to 13 in the first row, 20 to 23 in the second. A flipped
   // or shifted read-back would therefore show.
   const U8 rows[2][16] = {{10, 0, 0, 255, 11, 0, 0, 255, 12, 0, 0, 255, 13, 0, 0, 255},
                           {20, 0, 0, 255, 21, 0, 0, 255, 22, 0, 0, 255, 23, 0, 0, 255}};
   glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
   glBindTexture(GL_TEXTURE_2D, texture->getTextureName());
   glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, rows);
   glBindTexture(GL_TEXTURE_2D, 0);
   GBitmap* bitmap = texture->toBitmap();
   ASSERT_NE(bitmap, nullptr);
   EXPECT_EQ(bitmap->getWidth(), 4u);
   EXPECT_EQ(bitmap->getHeight(), 2u);
   EXPECT_EQ(bitmap->getFormat(), GBitmap::RGBA);
   // The first row uploaded is GL's bottom row, and it comes back as row 0: nothing is flipped.
   // The address (3, 1) is the last pixel of the second row.
   EXPECT_EQ(bitmap->getAddress(0, 0)[0], 10);
   EXPECT_EQ(bitmap->getAddress(3, 1)[0], 23);
   // The bitmap belongs to the caller, who has to delete it.
   delete bitmap;

   RenderTextureFormat mipmapped;
   mipmapped.mipmap = 1;
   RenderTexture* target = gRenderTextureManager->createTexture(4, 4, mipmapped);
   ASSERT_NE(target, nullptr);
   ASSERT_TRUE(target->isMipmapped());
   gRenderTextureManager->setRenderTarget(target);
   EXPECT_EQ(ShaderKitRenderState::getTargetSize(), Point2I(4, 4));
   glClearColor(0, 0, 1, 1);
   glClear(GL_COLOR_BUFFER_BIT);
   // The clear writes level 0 only. Leaving the target is the step after which level 1 has to
   // match it.
   gRenderTextureManager->setRenderTarget(nullptr);
   EXPECT_EQ(ShaderKitRenderState::getTargetSize(), Point2I(Size, Size));
   // Level 1 of a 4 x 4 texture has 2 x 2 pixels of four bytes. The zeros make sure that a blue of
   // 255 was read from the texture.
   U8 level1[2 * 2 * 4] = {};
   glBindTexture(GL_TEXTURE_2D, target->getTextureName());
   glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1);
   glBindTexture(GL_TEXTURE_2D, 0);
   EXPECT_EQ(level1[2], 255);

   // Releasing the current target returns rendering to the window first.
   gRenderTextureManager->setRenderTarget(target);
   gRenderTextureManager->releaseTexture(target);
   EXPECT_EQ(gRenderTextureManager->getRenderTarget(), nullptr);
   GLint frameBuffer = -1;
   // Name 0 is the window's own frame buffer, and the start value of -1 cannot be mistaken for it.
   glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &frameBuffer);
   EXPECT_EQ(frameBuffer, 0);
}

TEST_F(ShaderKitDisplayTest, TheScreenCopyFollowsTheWindowAndTheReflectionItsTarget)
{
   glClearColor(0, 1, 0, 1);
   glClear(GL_COLOR_BUFFER_BIT);
   ShaderKitRenderState::copyScreen();
   RenderTexture* copy = ShaderKitRenderState::getScreenCopy();
   ASSERT_NE(copy, nullptr);
   // Sides are powers of two, so the equal width holds because Size is one already.
   EXPECT_EQ(copy->getWidth(), U32(Size));
   GBitmap* pixels = copy->toBitmap();
   EXPECT_EQ(pixels->getAddress(0, 0)[1], 255);
   EXPECT_EQ(pixels->getAddress(Size - 1, Size - 1)[0], 0);
   delete pixels;

   // Each side is rounded up by itself: 1000 x 700 gives 1024 x 1024, and 1100 x 700 gives 2048 x
   // 1024. The last row repeats a size, the case in which nothing has to change.
   const struct
   {
      Point2I window;
      U32 width, height;
   } sizes[] = {{Point2I(1000, 700), 1024, 1024}, {Point2I(1100, 700), 2048, 1024}, {Point2I(1100, 700), 2048, 1024}};
   for (const auto& s : sizes)
   {
      Platform::setWindowSize(s.window.x, s.window.y);
      ShaderKitRenderState::copyScreen();
      // Asked for again after each copy, since a new size can replace the texture and leave the
      // old pointer stale.
      copy = ShaderKitRenderState::getScreenCopy();
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->getWidth(), s.width);
      EXPECT_EQ(copy->getHeight(), s.height);
   }
   EXPECT_EQ(gRenderTextureManager->getTextureCount(), 1u); // remade, never added

   RenderTexture* reflection = gRenderTextureManager->createTexture(256, 256, RenderTextureFormat());
   MatrixF camera(true);
   camera.setPosition(Point3F(0, 0, 10));
   // The camera is changed in place: mirrored in the plane z = 0, its height of 10 becomes -10.
   ShaderKitRenderState::setReflection(&camera, PlaneF(0, 0, 1, 0), reflection);
   EXPECT_EQ(camera.getPosition(), Point3F(0, 0, -10));
   ASSERT_TRUE(ShaderKitRenderState::beginReflectionRender());
   EXPECT_TRUE(ShaderKitRenderState::isReflectionActive());
   EXPECT_EQ(ShaderKitRenderState::getTargetSize(), Point2I(256, 256));
   ShaderKitRenderState::endReflectionRender();
   EXPECT_FALSE(ShaderKitRenderState::isReflectionActive());
   EXPECT_EQ(ShaderKitRenderState::getTargetSize(), Point2I(1100, 700));
   EXPECT_FALSE(ShaderKitRenderState::beginReflectionRender()); // the target was consumed
}

TEST_F(ShaderKitDisplayTest, BufferBytesSurviveTheDeviceChange)
{
   U8 bytes[256];
   // The pattern wraps at 256: byte 36 is 252 and byte 37 is 3. Neighbours differ, so shifted data
   // would not match.
   for (U32 i = 0; i < sizeof(bytes); i++)
      bytes[i] = U8(i * 7);
   VertexBufferObject* buffer = gVBOManager->createVertexBuffer(sizeof(bytes), VertexBufferObject::StaticDraw, bytes);
   ASSERT_NE(buffer, nullptr);
   const U8* copy = nullptr;
   // The second round has to rebuild the buffer from the copy that already served the first.
   for (int round = 0; round < 2; round++)
   {
      killShaderKit();
      EXPECT_EQ(buffer->getGLName(), 0u);
      if (round == 0)
         copy = buffer->getKeptCopy();
      // The pointer noted after the first kill has to be there after the second, so the bytes are
      // kept once and reused.
      EXPECT_EQ(buffer->getKeptCopy(), copy);
      resurrectShaderKit();
      // Zeroed each round, so a read-back that wrote nothing cannot pass.
      U8 read[sizeof(bytes)] = {};
      glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer->getGLName());
      glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, sizeof(read), read);
      glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
      EXPECT_EQ(std::memcmp(read, bytes, sizeof(bytes)), 0) << round;
   }
}

TEST_F(ShaderKitDisplayTest, FailedConformanceTestsAreReportedAtTheErrorLevel)
{
   // The semicolon is missing, so a file expected to compile no longer does. The next one is the
   // opposite case: it compiles where the validation expects a failure.
   writeKitFile("Shaders/GLSLValidate/CorrectSwizzle3.frag", "void main() { gl_FragColor.q = 1.0 }\n");
   writeKitFile("Shaders/GLSLValidate/while.frag", "void main() { while (false) { } gl_FragColor = vec4(1.0); }\n");
   std::filesystem::remove(std::filesystem::path(kitTestDirectory()) / "Shaders/GLSLValidate/CorrectModule.frag");
   rescanKitShaders();
   const size_t first = sLines.size();
   Con::evaluate("validateGLSL();");
   std::vector<std::string> failures;
   U32 passes = 0;
   for (size_t i = first; i < sLines.size(); i++)
   {
      const std::string& text = sLines[i].text;
      // The result word starts at character 65 and ends the line. The length is tested first,
      // because compare throws for a position past the end.
      if (text.size() > 65 && text.compare(65, std::string::npos, "fail") == 0)
      {
         EXPECT_EQ(sLines[i].level, ConsoleLogEntry::Error) << text;
         failures.push_back(text.substr(0, text.find(' ')));
      }
      else if (text.size() > 65 && text.compare(65, std::string::npos, "pass") == 0)
      {
         EXPECT_EQ(sLines[i].level, ConsoleLogEntry::Normal) << text;
         passes++;
      }
   }
   // A file that cannot be opened counts as not compiling.
   EXPECT_EQ(failures, (std::vector<std::string>{"CorrectModule.frag", "CorrectSwizzle3.frag", "while.frag"}));
   // 183 passes and 3 failures are 186 tests, and 183 / 186 gives the 98.3871 percent of the last
   // line.
   EXPECT_EQ(passes, 183u);
   EXPECT_TRUE(printed("Completed validation.  183 passed, 3 failed, score is 98.3871 percent"));
}

TEST_F(ShaderKitDisplayTest, TheModsProgramsCompileAndItsMapMakersTurnAFlatTextureIntoAFlatNormalMap)
{
   std::ifstream main(std::filesystem::path(kitTestDirectory()) / "Shaders/main.cs");
   // Stream buffer iterators skip no white space, so the script runs exactly as it stands in the
   // file.
   const std::string script((std::istreambuf_iterator<char>(main)), std::istreambuf_iterator<char>());
   Con::evaluate(script.c_str());
   {
      // The block ends the stream's life before the rescan, so the picture is complete on disk
      // when the texture loads.
      GBitmap flat(16, 8);
      for (U32 y = 0; y < 8; y++)
         for (U32 x = 0; x < 16; x++)
            flat.setColor(x, y, ColorI(100, 100, 100, 255));
      std::filesystem::create_directories(std::filesystem::path(kitTestDirectory()) / "Shaders/maps");
      FileStream file;
      ASSERT_TRUE(file.open("Shaders/maps/flat.png", FileStream::Write));
      ASSERT_TRUE(flat.writePNG(file));
   }
   ResourceManager->registerExtension(".png", constructBitmapPNG);
   rescanKitShaders();
   TextureHandle texture("Shaders/maps/flat", TexMesh, false);
   ASSERT_TRUE(texture);
   ASSERT_TRUE(LFInterior::generateMaps(texture, "flat", "Shaders/maps", nullptr));
   EXPECT_TRUE(printed("Generating material for texture flat, width 16, height 8"));

   GBitmap map;
   FileStream file;
   ASSERT_TRUE(file.open("Shaders/maps/flat_height_auto.png", FileStream::Read));
   ASSERT_TRUE(map.readPNG(file));
   ASSERT_EQ(map.getWidth(), 16u);
   ASSERT_EQ(map.getHeight(), 8u);
   ASSERT_EQ(map.getFormat(), GBitmap::RGBA);
   for (U32 y = 0; y < 8; y++)
      for (U32 x = 0; x < 16; x++)
      {
         ColorI c;
         ASSERT_TRUE(map.getColor(x, y, c));
         // The normal straight out of the surface, the height the grey's luminance.
         ASSERT_NEAR(c.red, 128, 1) << x << " " << y;
         // A component of 0 is stored in the middle of the byte range and 1 at its top, hence 128,
         // 128, 255. The tolerance of 1 leaves room for rounding.
         ASSERT_NEAR(c.green, 128, 1) << x << " " << y;
         ASSERT_NEAR(c.blue, 255, 1) << x << " " << y;
         // All three channels of the picture are 100, so any weights that add up to one give a
         // luminance of 100.
         ASSERT_NEAR(c.alpha, 100, 1) << x << " " << y;
      }
   // The generated material draws with the mod's interior program, and every material of the
   // mod has its program on this driver.
   Material* material = gMaterialManager->findByMapTo("Shaders/maps/flat");
   ASSERT_NE(material, nullptr);
   EXPECT_NE(material->getShader(), nullptr);
   EXPECT_EQ(material->getSlot(2), Material::SlotTexture);
   for (U32 i = 0; i < gMaterialManager->getMaterialCount(); i++)
      EXPECT_NE(gMaterialManager->getMaterial(i)->getShader(), nullptr)
         << gMaterialManager->getMaterial(i)->getMaterialName();
   // The loop above would also pass with no materials, so the count is checked as well.
   EXPECT_GE(gMaterialManager->getMaterialCount(), 13u);
   EXPECT_FALSE(std::any_of(sLines.begin(), sLines.end(),
                            [](const PrintedLine& line) { return line.level == ConsoleLogEntry::Error; }));
}

namespace
{
/// The four water materials on fixture programs of one colour each, and the shader each made.
struct WaterMaterials
{
   // Keyed by the material's name. The shaders are not owned here and serve for comparing
   // pointers.
   std::map<std::string, Shader*> shaders;

   WaterMaterials()
   {
      const char* const names[] = {"waterRefractionMask", "waterSubmerged", "waterReflectRefract", "waterReflectOnly"};
      std::string script;
      for (const char* name : names)
      {
         // The uniforms enter the colour times zero, so the program mentions them while its output
         // stays white.
         writeKitFile(std::string("Shaders/fixture/") + name + ".frag",
                      "uniform float ReflectTexSize;\nuniform vec2 RefractTexSize;\nuniform vec2 TexRatio;\n"
                      "void main() { gl_FragColor = vec4(1.0) + 0.0 * vec4(ReflectTexSize, RefractTexSize, TexRatio.x); }\n");
         // The name field is what findByName looks for; the object's own name has Material added.
         script += std::string("new SubShader(") + name + "Program) { VertexFile[0] = \"Shaders/fixture/plain.vert\";"
                   " PixelFile[0] = \"Shaders/fixture/" + name + ".frag\"; };"
                   "new Material(" + name + "Material) { name = \"" + name + "\"; Shader20 = " + name + "Program; };";
      }
      rescanKitShaders();
      Con::evaluate(script.c_str());
      // Each material has a pixel file of its own, so the four pointers differ and tell which
      // material was bound.
      for (const char* name : names)
         shaders[name] = gMaterialManager->findByName(name)->getShader();
   }
};
} // namespace

TEST_F(ShaderKitDisplayTest, TheReflectionLimitIsClampedToTheDriversLargestTexture)
{
   GLint largest = 0;
   glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
   struct Case
   {
      const char* requested;
      S32 limit;
   };
   // 300 is rounded up to 512, 0 and -5 give 1, and requests over the driver's limit stop there.
   // 2147483647 is the largest S32, which leaves no room for rounding up within the type.
   for (const Case& c : {Case{"300", 512}, Case{"0", 1}, Case{"100000", largest}, Case{"2147483647", largest},
                         Case{"-5", 1}})
   {
      Con::evaluatef("LFFluid::setReflectionSize(%s);", c.requested);
      EXPECT_EQ(LFFluid::getReflectionSizeLimit(), c.limit) << c.requested;
      // The preference holds the limit that took effect, not the number asked for.
      EXPECT_EQ(Con::getIntVariable("$pref::Water::reflectionSize"), c.limit) << c.requested;
   }
   // The limit is static and outlives the test, so it is put back.
   LFFluid::setReflectionSizeLimit(1);
}

TEST_F(ShaderKitDisplayTest, AReflectionTextureIsRemadeOnlyWhenItsSizeChanges)
{
   // Higher than every size used below, so the limit does not decide the widths.
   LFFluid::setReflectionSizeLimit(1024);
   FluidReflection reflection;
   reflection.setReflectionSize(256);
   RenderTexture* first = reflection.getTexture();
   ASSERT_NE(first, nullptr);
   EXPECT_EQ(first->getWidth(), 256u);
   reflection.setReflectionSize(200); // 256 again: the same texture
   EXPECT_EQ(reflection.getTexture(), first);
   // Taken while the 256 texture exists. The same count after the change means that one was made
   // and one given back.
   const U32 count = gRenderTextureManager->getTextureCount();
   reflection.setReflectionSize(512);
   ASSERT_NE(reflection.getTexture(), nullptr);
   EXPECT_EQ(reflection.getTexture()->getWidth(), 512u);
   EXPECT_EQ(gRenderTextureManager->getTextureCount(), count); // the old one released
   // A size of 1 stands for no reflection, so the texture is given back and the getter answers
   // null.
   reflection.setReflectionSize(1);
   EXPECT_EQ(reflection.getTexture(), nullptr);
   LFFluid::setReflectionSizeLimit(1);
}

TEST_F(ShaderKitDisplayTest, TheWaterMaterialFollowsTheCameraRefractionAndReflectionSize)
{
   WaterMaterials water;
   LFFluid::setReflectionSizeLimit(512);
   LFFluid::setRefractionAllowed(true);
   struct Case
   {
      bool submerged, refract;
      S32 size;
      const char* material; ///< null: none binds
   };
   // Without refraction one material serves both sides of the surface. With it the camera's side
   // decides, and below the surface the material binds even at size 1, which has no reflection
   // texture. Above the surface size 1 leaves nothing to bind.
   const Case cases[] = {
      {false, false, 512, "waterReflectOnly"}, {true, false, 512, "waterReflectOnly"},
      {false, true, 512, "waterReflectRefract"}, {true, true, 512, "waterSubmerged"},
      {true, true, 1, "waterSubmerged"},       {false, true, 1, nullptr},
      {false, false, 1, nullptr},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(std::string(c.submerged ? "submerged " : "above ") + (c.refract ? "refract " : "") +
                   std::to_string(c.size));
      FluidReflection reflection;
      reflection.setReflectionSize(c.size);
      reflection.setRefraction(c.refract);
      // Starts from no current shader, so the one found below was bound by setupShader.
      gShaderManager->unbindShader();
      EXPECT_EQ(reflection.setupShader(c.submerged, false), c.material != nullptr);
      EXPECT_EQ(gShaderManager->getCurrentShader(), c.material ? water.shaders[c.material] : nullptr);
      gShaderManager->unbindShader();
   }
   FluidReflection reflection;
   // The second flag picks the mask material by itself: this object was given neither a size nor
   // refraction.
   EXPECT_TRUE(reflection.setupShader(false, true));
   EXPECT_EQ(gShaderManager->getCurrentShader(), water.shaders["waterRefractionMask"]);
   gShaderManager->unbindShader();

   // A missing material: the fluid draws its ordinary way.
   gMaterialManager->findByName("waterReflectOnly")->deleteObject();
   // The same state bound waterReflectOnly in the cases above, so the answer false is due to the
   // deleted material.
   reflection.setRefraction(false);
   reflection.setReflectionSize(512);
   EXPECT_FALSE(reflection.setupShader(false, false));
   LFFluid::setReflectionSizeLimit(1);
   LFFluid::setRefractionAllowed(false);
}

TEST_F(ShaderKitDisplayTest, TheRefractionMaskWritesOnlyTheWindowsAlphaOverTheMesh)
{
   WaterMaterials water;
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   // The alpha starts at 0 and the colours lie between the extremes, so a write to either would
   // show.
   glClearColor(0.25f, 0.5f, 0.75f, 0);
   glClear(GL_COLOR_BUFFER_BIT);
   // The left half of the window, wound either way (culling is off for the mask).
   const F32 mesh[4][3] = {{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0}};
   // The second triangle goes round the other way, 0, 3, 2 against 0, 1, 2, so with culling on one
   // of the two would vanish.
   const U16 indices[6] = {0, 1, 2, 0, 3, 2};
   // Switched on here, so the mask has to switch it off itself.
   glEnable(GL_CULL_FACE);
   FluidReflection reflection;
   reflection.drawRefractionMask(mesh, indices, sizeof(mesh[0]), 6);
   U8 left[4], right[4];
   glReadBuffer(GL_BACK);
   glReadPixels(Size / 4, Size / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, left);
   glReadPixels(3 * Size / 4, Size / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, right);
   // 0.25, 0.5 and 0.75 read back as 64, 128 and 191 in both halves. The white output of the mask
   // program reaches the alpha alone, and only where the mesh lies.
   EXPECT_EQ(ColorI(left[0], left[1], left[2], left[3]), ColorI(64, 128, 191, 255));
   EXPECT_EQ(ColorI(right[0], right[1], right[2], right[3]), ColorI(64, 128, 191, 0));
   EXPECT_EQ(gShaderManager->getCurrentShader(), nullptr);
   EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)); // the drawing layer's canonical state
}

namespace
{
/// The five bloom materials on fixture programs (unit names u0, u1, u2 read the pass's units).
void declareBloomMaterials(const std::map<std::string, std::string>& bodies)
{
   writeKitFile("Shaders/fixture/quad.vert",
                "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n");
   std::string script;
   // Maps a material's name to the statements of its main(). A material left out of the map is
   // simply not declared.
   for (const auto& [name, body] : bodies)
   {
      writeKitFile("Shaders/fixture/" + name + ".frag",
                   "uniform sampler2D u0;\nuniform sampler2D u1;\nuniform sampler2D u2;\n"
                   "void main() { vec2 at = gl_TexCoord[0].xy; " + body + " }\n");
      // The samplers are named after their units, so u1 in a body reads whatever the pass put on
      // unit 1.
      script += "new SubShader(" + name + "Program) { VertexFile[0] = \"Shaders/fixture/quad.vert\";"
                " PixelFile[0] = \"Shaders/fixture/" + name + ".frag\"; };"
                "new Material(" + name + "Material) { name = \"" + name + "\"; Shader20 = " + name + "Program;"
                " samplers[0] = \"u0\"; samplers[1] = \"u1\"; samplers[2] = \"u2\"; };";
   }
   rescanKitShaders();
   Con::evaluate(script.c_str());
}

// Copies unit 0 unchanged at the quad's own coordinates.
const char PassThrough[] = "gl_FragColor = texture2D(u0, at);";

/// A picture in the back buffer: every pixel its own colour.
void drawPicture()
{
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   glDisable(GL_DEPTH_TEST);
   glDisable(GL_CULL_FACE);
   glBegin(GL_QUADS);
   // The corner colours blend across the window, so a frame that was flipped, shifted or scaled
   // would no longer match.
   glColor4f(1, 0, 0, 1);
   glVertex2f(-1, -1);
   glColor4f(0, 1, 0, 1);
   glVertex2f(-1, 1);
   glColor4f(0, 0, 1, 1);
   glVertex2f(1, 1);
   glColor4f(1, 1, 1, 1);
   glVertex2f(1, -1);
   glEnd();
}

std::vector<U8> backBuffer(S32 width, S32 height)
{
   std::vector<U8> pixels(size_t(width) * size_t(height) * 4);
   glReadBuffer(GL_BACK);
   // Four bytes a pixel make each row a multiple of GL's default pack alignment of 4, so the rows
   // follow each other without gaps.
   glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
   return pixels;
}

/// The pixel at the middle of a square window of the side.
ColorI centre(S32 side)
{
   U8 p[4];
   glReadBuffer(GL_BACK);
   glReadPixels(side / 2, side / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
   // The alpha read from the frame is dropped, so comparisons concern the colour only.
   return ColorI(p[0], p[1], p[2], 255);
}
} // namespace

TEST_F(ShaderKitDisplayTest, TheBloomFunctionsKeepTheirPreferencesAndTheOverbrightGlobal)
{
   ASSERT_NE(gDRLPass, nullptr);
   // 7 and -1 lie outside the range 0 to 3, and both become 3.
   for (const auto& [quality, kept] : std::vector<std::pair<const char*, const char*>>{{"7", "3"}, {"-1", "3"},
                                                                                      {"2", "2"}, {"0", "0"}})
   {
      Con::evaluatef("DRL::setBloomQuality(%s);", quality);
      EXPECT_STREQ(Con::getVariable("$pref::DRL::bloomQuality"), kept) << quality;
   }
   // The global follows the switch, 1 while bloom is on and 2 while it is off. It has one
   // component, so zeros fill the other places.
   Con::evaluate("DRL::enable(1);");
   EXPECT_STREQ(Con::evaluate("return ShaderManager::getGlobalParameterValue(\"krx_LightingOverbright\");"),
                "1 0 0 0");
   EXPECT_STREQ(Con::getVariable("$pref::DRL::enable"), "1");
   Con::evaluate("DRL::enable(0);");
   EXPECT_STREQ(Con::evaluate("return ShaderManager::getGlobalParameterValue(\"krx_LightingOverbright\");"),
                "2 0 0 0");
   Con::evaluate("DRL::setGoalIntensity(7);");
   Con::evaluate("DRL::enable(1); DRL::setBloomQuality(3);");
   shutdownShaderKit();
   // Saved at shutdown.
   EXPECT_STREQ(Con::getVariable("$pref::DRL::enable"), "1");
   EXPECT_STREQ(Con::getVariable("$pref::DRL::bloomQuality"), "3");
   // Started again so that TearDown finds a running kit.
   ASSERT_TRUE(initShaderKit());
   Con::setVariable("$pref::DRL::enable", "0");
}

TEST_F(ShaderKitDisplayTest, WithPassThroughProgramsTheBloomPassLeavesTheFrameAsItWas)
{
   // When every program copies its input, any change in the frame comes from the pass itself, from
   // its copies, quads and coordinates.
   declareBloomMaterials({{"DRLBloomGen", PassThrough}, {"DRLBlur", PassThrough}, {"DRLComposition", PassThrough},
                          {"DRLFakeBloom", PassThrough}, {"DRLInfoCalc", PassThrough}});
   gDRLPass->setEnabled(true);
   for (U32 quality : {0u, 3u})
   {
      SCOPED_TRACE(quality);
      gDRLPass->setBloomQuality(S32(quality));
      drawPicture();
      const std::vector<U8> before = backBuffer(Size, Size);
      gDRLPass->render();
      // Compared without tolerance, so even half a pixel of offset would show.
      EXPECT_EQ(backBuffer(Size, Size), before);
   }
   // The targets follow the window's powers of two: 800 x 600 makes 1024 x 1024.
   Platform::setWindowSize(800, 600);
   drawPicture();
   gDRLPass->render();
   // The targets keep the size of the last render, so they can be checked after the window has its
   // own size again.
   Platform::setWindowSize(Size, Size);
   ASSERT_NE(gDRLPass->getFullTarget(), nullptr);
   EXPECT_EQ(gDRLPass->getFullTarget()->getWidth(), 1024u);
   EXPECT_EQ(gDRLPass->getHalfTarget(0)->getWidth(), 512u);
   std::vector<U32> chain;
   for (U32 i = 0; i < gDRLPass->getChainLength(); i++)
      chain.push_back(gDRLPass->getChainTarget(i)->getWidth());
   // The chain starts at a quarter of the full side, 1024 / 4 = 256, and each further target has a
   // quarter of the side before, down to 1.
   EXPECT_EQ(chain, (std::vector<U32>{256, 64, 16, 4, 1}));
   gDRLPass->setEnabled(false);
}

TEST_F(ShaderKitDisplayTest, TheBloomQualityRoutesThroughTheBrightPassAndTheBlur)
{
   // Each stage leaves its own mark: red from the fake bloom, blue from the bright pass, an eighth
   // of red from each blur. The composition shows unit 1 alone, so the pixel names the route.
   declareBloomMaterials({{"DRLFakeBloom", "gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);"},
                          {"DRLBloomGen", "gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0);"},
                          {"DRLComposition", "gl_FragColor = texture2D(u1, at);"},
                          {"DRLBlur", "gl_FragColor = texture2D(u0, at) + vec4(0.125, 0.0, 0.0, 0.0);"},
                          {"DRLInfoCalc", PassThrough}});
   gDRLPass->setEnabled(true);
   // Qualities 0 and 1 take the fake bloom, 2 the bright pass without blur, and 3 adds the blur.
   // Its red of 64 is two steps of 0.125, about 32 each, so the blur ran twice.
   const std::pair<U32, ColorI> cases[] = {{0, ColorI(255, 0, 0, 255)},
                                           {1, ColorI(255, 0, 0, 255)},
                                           {2, ColorI(0, 0, 255, 255)},
                                           {3, ColorI(64, 0, 255, 255)}};
   for (const auto& [quality, expected] : cases)
   {
      SCOPED_TRACE(quality);
      gDRLPass->setBloomQuality(S32(quality));
      drawPicture();
      gDRLPass->render();
      const ColorI c = centre(Size);
      EXPECT_NEAR(c.red, expected.red, 1);
      EXPECT_NEAR(c.green, expected.green, 1);
      EXPECT_NEAR(c.blue, expected.blue, 1);
   }
   // Disabled, the pass leaves the frame alone.
   gDRLPass->setEnabled(false);
   drawPicture();
   const std::vector<U8> before = backBuffer(Size, Size);
   gDRLPass->render();
   EXPECT_EQ(backBuffer(Size, Size), before);
}

TEST_F(ShaderKitDisplayTest, TheIntensityCarriesFromFrameToFrame)
{
   // The composition shows unit 2 alone, where the intensity arrives, and DRLInfoCalc adds 0.125,
   // about 32 of 255, to the value it reads.
   declareBloomMaterials({{"DRLBloomGen", PassThrough},
                          {"DRLComposition", "gl_FragColor = texture2D(u2, vec2(0.5));"},
                          {"DRLInfoCalc", "gl_FragColor = texture2D(u0, vec2(0.5)) + vec4(0.125);"}});
   gDRLPass->setEnabled(true);
   // Quality 2 uses neither the fake bloom nor the blur, so their materials need not be declared.
   gDRLPass->setBloomQuality(2);
   for (S32 k = 1; k <= 10; k++)
   {
      drawPicture();
      gDRLPass->render();
      // Each frame shows what the frames before it added up: 0 in the first, 32 in the second, 64
      // in the third. The ninth would reach 256, so the expectation stops at 255.
      EXPECT_NEAR(centre(Size).red, getMin(32 * (k - 1), 255), 1) << k;
   }
   gDRLPass->setEnabled(false);
}
