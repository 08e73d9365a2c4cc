// Start-up of the fuzz targets that read files or make objects: they run inside a scratch
// directory of their own, which becomes the working directory before the file layer first
// caches it (and is removed at exit); object targets also start the resource manager and Sim.
// The paths the fuzzer is given (corpus directories, seed files, the artifact prefix and the
// like) are made absolute before it starts, so that they still name the same places once the
// working directory has changed.
#pragma once

#include "../consoleStart.h"
#include "core/resManager.h"
#include "platform/platformFile.h"
#include "ts/tsShape.h"
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

/// The fuzzer's argument made absolute where it names a path: a plain argument (a corpus
/// directory or an input file) or the value of a flag that takes one.
inline std::string absoluteFuzzArgument(const std::string& argument)
{
   static const char* const PathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                           "-merge_control_file=", "-features_dir=", "-data_flow_trace="};
   const auto absolute = [](const std::string& path) {
      return path.empty() ? path : std::filesystem::absolute(path).string();
   };
   if (argument.empty())
      return argument;
   if (argument[0] != '-')
      return absolute(argument);
   for (const char* flag : PathFlags)
   {
      const size_t length = std::char_traits<char>::length(flag);
      if (argument.compare(0, length, flag) == 0)
         return flag + absolute(argument.substr(length));
   }
   return argument;
}

/// Called by the fuzzer before it reads its arguments.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
   static std::vector<std::string> sArguments;
   static std::vector<char*> sPointers;
   sArguments.push_back((*argv)[0]);
   for (int i = 1; i < *argc; i++)
      sArguments.push_back(absoluteFuzzArgument((*argv)[i]));
   for (std::string& argument : sArguments)
      sPointers.push_back(&argument[0]);
   sPointers.push_back(nullptr);
   *argv = sPointers.data();
   return 0;
}

/// The console in a scratch working directory, once per process; its absolute path.
inline const std::string& fuzzScratchDirectory()
{
   static std::string sPath;
   if (!sPath.empty())
      return sPath;
   std::string pattern = (std::filesystem::temp_directory_path() / "velmarFuzzXXXXXX").string();
   sPath = mkdtemp(&pattern[0]);
   std::filesystem::current_path(sPath);
   std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(sPath, ignored);
   });
   startConsole();
   Platform::getWorkingDirectory();
   return sPath;
}

/// The console, the resource manager and Sim, in a scratch working directory.
inline void fuzzSimSetup()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   fuzzScratchDirectory();
   ResourceManagerImpl::create();
   startSim();
}

/// Writes bytes to a file of the working directory.
inline void fuzzWriteFile(const char* name, const uint8_t* data, size_t size)
{
   std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

/// The weapon shape of the seeds as "fuzzShapes/gun.dts", found through the resource manager
/// (with the shape reader registered), once per process; after fuzzSimSetup.
inline void fuzzWeaponShape()
{
   static bool sWritten = false;
   if (sWritten)
      return;
   sWritten = true;
   ResourceManager->registerExtension(".dts", TSShape::createFromStream);
   std::filesystem::create_directories("fuzzShapes");
   std::filesystem::copy_file(VELMAR_FUZZ_SEEDS "/shapeFile/gun.dts", "fuzzShapes/gun.dts",
                              std::filesystem::copy_options::overwrite_existing);
   ResourceManager->setModPathsFromText("fuzzShapes");
}
