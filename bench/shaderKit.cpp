// The shader kit's costs a frame pays, under the software rasteriser (run under Xvfb; skipped
// without a display):
// - binding 50 materials a frame, each with a GLSL program of its own, with 10 global
//   parameters applied at every bind (the target: under 1 ms a frame), beside the same 50
//   programs made current and given the same 10 values with plain uniform calls;
// - a parameter looked up by name in an assembly shader (found and cached from the program
//   text, absent names cached too) and in a GLSL shader (cached locations), and the first
//   look-up of each: the text search against the driver's uniform look-up;
// - copying an 800 x 600 window into the screen copy, beside reading the same rectangle back
//   into memory;
// - the bloom and exposure pass over an 800 x 600 frame with the Shaders mod's programs at
//   quality 3 and disabled, beside one full-screen textured copy (the pass draws eight quads
//   and a chain of five small ones: more than eight copies' cost is flagged).
#include "benchWindow.h"
#include "../tests/consoleStart.h"
#include "Lumenforge/asmShader.h"
#include "Lumenforge/drlPass.h"
#include "Lumenforge/glslShader.h"
#include "Lumenforge/material.h"
#include "Lumenforge/shaderKit.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "Lumenforge/shaderManager.h"
#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "game/main.h"
#include "platform/glApi.h"
#include "platform/platformFile.h"
#include "platform/platformWindow.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
const S32 Width = 800;
const S32 Height = 600;
const U32 MaterialCount = 50;
const U32 GlobalCount = 10;

/// The names of the globals: widths 1 to 4 in turn.
std::string globalName(U32 i)
{
   return "globalValue" + std::to_string(i);
}

U32 globalWidth(U32 i)
{
   return i % 4 + 1;
}

const char* const sTypes[4] = {"float", "vec2", "vec3", "vec4"};

/// A fragment program reading every global, different for each material.
std::string fragmentText(U32 material)
{
   std::string text;
   for (U32 i = 0; i < GlobalCount; i++)
      text += "uniform " + std::string(sTypes[globalWidth(i) - 1]) + " " + globalName(i) + ";\n";
   text += "void main()\n{\n   vec4 sum = vec4(" + std::to_string(material) + ".0 / 64.0);\n";
   for (U32 i = 0; i < GlobalCount; i++)
      text += "   sum.x += " + globalName(i) + (globalWidth(i) > 1 ? ".x" : "") + ";\n";
   return text + "   gl_FragColor = sum;\n}\n";
}

const char AssemblyText[] = "!!ARBfp1.0\n"
                            "PARAM globalValue0 = program.local[0];\n"
                            "PARAM globalValue1 = program.local[1];\n"
                            "PARAM globalValue2 = program.env[2];\n"
                            "PARAM globalValue3 = program.local[3];\n"
                            "PARAM globalValue4 = program.local[4];\n"
                            "TEMP sum;\n"
                            "ADD sum, globalValue0, globalValue1;\n"
                            "ADD sum, sum, globalValue2;\n"
                            "ADD sum, sum, globalValue3;\n"
                            "ADD result.color, sum, globalValue4;\n"
                            "END\n";

void writeFile(const std::string& path, const std::string& text)
{
   std::filesystem::create_directories(std::filesystem::path(path).parent_path());
   std::ofstream(path, std::ios::binary) << text;
}

/// The window, the kit, 50 materials and the globals, once per process; false without a display.
bool startKit()
{
   static int sStarted = -1;
   if (sStarted >= 0)
      return sStarted == 1;
   sStarted = 0;
   static char sDirectory[] = "/tmp/velmarKitBenchXXXXXX";
   if (!mkdtemp(sDirectory))
      return false;
   std::filesystem::current_path(sDirectory);
   std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(sDirectory, ignored);
   });
   startSim();
   if (!openBenchWindow(Width, Height))
      return false;
   Platform::setWindowSize(Width, Height);
   glViewport(0, 0, Width, Height);
   ResourceManagerImpl::create();
   writeFile("Shaders/bench/plain.vert", "void main() { gl_Position = ftransform(); }\n");
   writeFile("Shaders/bench/assembly.arb", AssemblyText);
   for (U32 m = 0; m < MaterialCount; m++)
      writeFile("Shaders/bench/material" + std::to_string(m) + ".frag", fragmentText(m));
   std::filesystem::copy(VELMAR_SHADERS_MOD, "Shaders", std::filesystem::copy_options::recursive |
                                                          std::filesystem::copy_options::skip_existing);
   ResourceManager->setModPathsFromText("Shaders");
   TextureManager::create();
   GameRenderingActive = true;
   TextureManager::resurrect();
   initShaderKit();
   std::string script;
   for (U32 m = 0; m < MaterialCount; m++)
   {
      const std::string n = std::to_string(m);
      script += "new SubShader(BenchShader" + n + ") { VertexFile[0] = \"Shaders/bench/plain.vert\"; PixelFile[0] = "
                "\"Shaders/bench/material" + n + ".frag\"; };"
                "new Material(BenchMaterial" + n + ") { Shader20 = BenchShader" + n + "; };";
   }
   for (U32 i = 0; i < GlobalCount; i++)
   {
      script += "ShaderManager::setGlobalParameter(\"" + globalName(i) + "\"";
      for (U32 c = 0; c < globalWidth(i); c++)
         script += ", 0.01";
      script += ");";
   }
   Con::evaluate(script.c_str());
   sStarted = gShaderManager && gShaderManager->getShaderCount() == MaterialCount ? 1 : 0;
   return sStarted == 1;
}

std::vector<Material*> benchMaterials()
{
   std::vector<Material*> materials;
   for (U32 m = 0; m < MaterialCount; m++)
   {
      Material* material = nullptr;
      Sim::findObject(("BenchMaterial" + std::to_string(m)).c_str(), material);
      materials.push_back(material);
   }
   return materials;
}

void BM_BindFiftyMaterialsWithTenGlobals(benchmark::State& state)
{
   if (!startKit())
   {
      state.SkipWithError("no display or no shader kit");
      return;
   }
   const std::vector<Material*> materials = benchMaterials();
   for (auto _ : state)
   {
      for (Material* material : materials)
         material->bind();
      gShaderManager->unbindShader();
      glFinish();
   }
   state.counters["materials/frame"] = MaterialCount;
}
BENCHMARK(BM_BindFiftyMaterialsWithTenGlobals)->Unit(benchmark::kMicrosecond);

void BM_FiftyProgramsWithTenPlainUniformCalls(benchmark::State& state)
{
   if (!startKit())
   {
      state.SkipWithError("no display or no shader kit");
      return;
   }
   std::vector<GLhandleARB> programs;
   std::vector<GLint> locations;
   for (Material* material : benchMaterials())
   {
      const GLhandleARB program = static_cast<GLSLShader*>(material->getShader())->getProgramObject();
      programs.push_back(program);
      for (U32 i = 0; i < GlobalCount; i++)
         locations.push_back(glGetUniformLocationARB(program, globalName(i).c_str()));
   }
   for (auto _ : state)
   {
      for (size_t p = 0; p < programs.size(); p++)
      {
         glUseProgramObjectARB(programs[p]);
         for (U32 i = 0; i < GlobalCount; i++)
         {
            const GLint location = locations[p * GlobalCount + i];
            switch (globalWidth(i))
            {
            case 1: glUniform1fARB(location, 0.01f); break;
            case 2: glUniform2fARB(location, 0.01f, 0.01f); break;
            case 3: glUniform3fARB(location, 0.01f, 0.01f, 0.01f); break;
            default: glUniform4fARB(location, 0.01f, 0.01f, 0.01f, 0.01f); break;
            }
         }
      }
      glUseProgramObjectARB(0);
      glFinish();
   }
}
BENCHMARK(BM_FiftyProgramsWithTenPlainUniformCalls)->Unit(benchmark::kMicrosecond);

/// Ten names, five of them in the program: the cached look-up a bind makes per global.
void lookUpCached(benchmark::State& state, Shader& shader)
{
   std::vector<std::string> names;
   for (U32 i = 0; i < GlobalCount; i++)
      names.push_back(i < 5 ? globalName(i) : "absentValue" + std::to_string(i));
   for (const std::string& name : names)
      shader.getParameter(name.c_str());
   for (auto _ : state)
      for (const std::string& name : names)
         benchmark::DoNotOptimize(shader.getParameter(name.c_str()));
   state.SetItemsProcessed(state.iterations() * S64(names.size()));
}

void BM_AssemblyParameterLookUp(benchmark::State& state)
{
   if (!startKit())
   {
      state.SkipWithError("no display or no shader kit");
      return;
   }
   Shader* shader = gShaderManager->getShader(nullptr, "Shaders/bench/assembly.arb", Shader::ASMShaderType);
   lookUpCached(state, *shader);
}
BENCHMARK(BM_AssemblyParameterLookUp);

void BM_GLSLParameterLookUp(benchmark::State& state)
{
   if (!startKit())
   {
      state.SkipWithError("no display or no shader kit");
      return;
   }
   lookUpCached(state, *benchMaterials()[0]->getShader());
}
BENCHMARK(BM_GLSLParameterLookUp);

void BM_AssemblyFirstLookUpInTheText(benchmark::State& state)
{
   for (auto _ : state)
   {
      S32 index = 0;
      bool env = false;
      benchmark::DoNotOptimize(ASMShader::findParameterIndex(AssemblyText, "globalValue4", index, env));
      benchmark::DoNotOptimize(ASMShader::findParameterIndex(AssemblyText, "absentValue9", index, env));
   }
   state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_AssemblyFirstLookUpInTheText);

void BM_GLSLFirstLookUpInTheDriver(benchmark::State& state)
{
   if (!startKit())
   {
      state.SkipWithError("no display or no shader kit");
      return;
   }
   const GLhandleARB program = static_cast<GLSLShader*>(benchMaterials()[0]->getShader())->getProgramObject();
   for (auto _ : state)
   {
      benchmark::DoNotOptimize(glGetUniformLocationARB(program, "globalValue4"));
      benchmark::DoNotOptimize(glGetUniformLocationARB(program, "absentValue9"));
   }
   state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_GLSLFirstLookUpInTheDriver);

void BM_CopyScreen(benchmark::State& state)
{
   if (!startKit())
   {
      state.SkipWithError("no display or no shader kit");
      return;
   }
   glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
   glClear(GL_COLOR_BUFFER_BIT);
   for (auto _ : state)
      ShaderKitRenderState::copyScreen();
   glFinish();
   state.SetBytesProcessed(state.iterations() * S64(Width) * Height * 4);
}
BENCHMARK(BM_CopyScreen)->Unit(benchmark::kMicrosecond);

void BM_ReadPixelsOfTheSameRectangle(benchmark::State& state)
{
   if (!startKit())
   {
      state.SkipWithError("no display or no shader kit");
      return;
   }
   std::vector<U8> pixels(size_t(Width) * Height * 4);
   glPixelStorei(GL_PACK_ALIGNMENT, 1);
   glReadBuffer(GL_BACK);
   for (auto _ : state)
   {
      glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      benchmark::DoNotOptimize(pixels.data());
   }
   state.SetBytesProcessed(state.iterations() * S64(Width) * Height * 4);
}
BENCHMARK(BM_ReadPixelsOfTheSameRectangle)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();

namespace
{
/// The Shaders mod's materials (the bloom pass's among them), declared once.
bool startBloom()
{
   static bool sDeclared = false;
   if (!startKit() || !gDRLPass)
      return false;
   if (!sDeclared)
   {
      std::ifstream main("Shaders/main.cs");
      const std::string script((std::istreambuf_iterator<char>(main)), std::istreambuf_iterator<char>());
      Con::evaluate(script.c_str());
      sDeclared = true;
   }
   glViewport(0, 0, Width, Height);
   return true;
}

/// A frame with something in it for the pass to bloom.
void drawFrame()
{
   glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
   glClear(GL_COLOR_BUFFER_BIT);
}
} // namespace

void BM_BloomPass(benchmark::State& state)
{
   if (!startBloom())
   {
      state.SkipWithError("no display or no shader kit");
      return;
   }
   gDRLPass->setEnabled(state.range(0) != 0);
   gDRLPass->setBloomQuality(3);
   drawFrame();
   gDRLPass->render(); // the targets are made at the first render
   glFinish();
   for (auto _ : state)
   {
      gDRLPass->render();
      glFinish();
   }
   gDRLPass->setEnabled(false);
}
BENCHMARK(BM_BloomPass)->Arg(1)->Arg(0)->ArgName("on")->Unit(benchmark::kMicrosecond);

void BM_FullScreenTexturedCopy(benchmark::State& state)
{
   if (!startBloom())
   {
      state.SkipWithError("no display or no shader kit");
      return;
   }
   GLuint texture = 0;
   glGenTextures(1, &texture);
   glBindTexture(GL_TEXTURE_2D, texture);
   glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   glDisable(GL_DEPTH_TEST);
   glDisable(GL_CULL_FACE);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   const F32 s = F32(Width) / 1024.0f, t = F32(Height) / 1024.0f;
   for (auto _ : state)
   {
      glBegin(GL_QUADS);
      glTexCoord2f(0, 0);
      glVertex2f(-1, -1);
      glTexCoord2f(0, t);
      glVertex2f(-1, 1);
      glTexCoord2f(s, t);
      glVertex2f(1, 1);
      glTexCoord2f(s, 0);
      glVertex2f(1, -1);
      glEnd();
      glFinish();
   }
   glDisable(GL_TEXTURE_2D);
   glDeleteTextures(1, &texture);
}
BENCHMARK(BM_FullScreenTexturedCopy)->Unit(benchmark::kMicrosecond);
