// Shared start-up of the fuzz targets: the string table and the console, once per process,
// with console output kept out of the fuzzer's log. Targets that read files run inside a
// scratch directory of their own, which becomes the working directory before the file layer
// first caches it; targets that make objects also start the resource manager and Sim.
#pragma once

#include "console/codeBlock.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

inline void fuzzSetup()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   _StringTable::create();
   Con::init();
   Con::setBoolVariable("Con::logBufferEnabled", false);
}

/// A scratch working directory, removed when the process exits. Returns its absolute path.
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
   fuzzSetup();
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
   _ResourceManager::create();
   Sim::init();
}

/// Writes bytes to a file of the working directory.
inline void fuzzWriteFile(const char* name, const uint8_t* data, size_t size)
{
   std::ofstream(name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}
