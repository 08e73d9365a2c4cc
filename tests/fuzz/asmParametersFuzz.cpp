// Feeds arbitrary program text to the assembly shaders on the recording GL: the first line is a
// parameter name, the rest the program, loaded from a file as both parts (or, on an odd first
// byte, as the pixel part only). Whatever the text, loading keeps it whole, a name is found
// exactly where a plain search finds it, its record is cached (absent names too), and setting
// it writes only the parts that name it.
#include "../Lumenforge/recordingGL.h"
#include "fuzzScratch.h"
#include "Lumenforge/asmShader.h"
#include <cstring>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   static RecordingGL gl;
   static bool installed = false;
   const std::string input(reinterpret_cast<const char*>(data), size);
   const size_t newline = input.find('\n');
   const std::string name = input.substr(0, newline == std::string::npos ? input.size() : newline).substr(0, 64);
   const std::string text = newline == std::string::npos ? "" : input.substr(newline + 1);
   std::filesystem::create_directories("Shaders");
   fuzzWriteFile("Shaders/fuzz.arb", reinterpret_cast<const uint8_t*>(text.data()), text.size());
   if (!installed)
   {
      // The file is listed once; every input rewrites it, and it is read by its real size.
      gl.install();
      ResourceManager->setModPathsFromText("Shaders");
      installed = true;
   }
   gl.log.clear();

   const bool pixelOnly = size > 0 && (data[0] & 1);
   ASMShader shader;
   if (!shader.loadFromFiles(pixelOnly ? nullptr : "Shaders/fuzz.arb", "Shaders/fuzz.arb"))
      __builtin_trap();
   if (shader.getPixelSourceLength() != text.size() || std::memcmp(shader.getPixelSource(), text.data(), text.size()))
      __builtin_trap();

   // What a plain search of the kept text (up to its first NUL) finds.
   S32 index = 0;
   bool env = false;
   const char* searched = name.c_str(); // up to its first NUL, as every caller's text
   const bool inText = ASMShader::findParameterIndex(shader.getPixelSource(), searched, index, env);
   if (inText != (*searched && std::strstr(shader.getPixelSource(), searched) != nullptr))
      __builtin_trap();

   ShaderParameter* parameter = shader.getParameter(searched);
   if ((parameter != nullptr) != inText || shader.getParameter(searched) != parameter)
      __builtin_trap();
   if (parameter && (parameter->pixelIndex != index || parameter->pixelEnv != env))
      __builtin_trap();
   gl.log.clear();
   const bool set = shader.setParameter3f(searched, 1, 2, 3) && shader.setParameter2i(searched, -1, 7);
   if (set != inText)
      __builtin_trap();
   // Both parts hold the same text: a named parameter with an index writes each part it has.
   const size_t parts = pixelOnly ? 1 : 2;
   if (gl.log.size() != (inText && index != -1 ? 2 * parts : 0))
      __builtin_trap();
   shader.release();
   shader.recreate();
   shader.unload();
   return 0;
}
