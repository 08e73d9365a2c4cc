// Start-up of the benchmarks that load fonts: the console, frame memory, resources (with the
// font cache files' extension) and textures, in a scratch working directory that the fonts'
// cache files go to and that is removed at exit.
#pragma once

#include "../tests/consoleStart.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include <cstdlib>
#include <filesystem>
#include <string>

/// Starts all of the above once per process.
inline void startBenchFonts()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   std::string pattern = (std::filesystem::temp_directory_path() / "velmarFontBenchXXXXXX").string();
   static const std::string directory = mkdtemp(&pattern[0]);
   std::filesystem::current_path(directory);
   std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(directory, ignored);
   });
   startConsole();
   FrameAllocator::init();
   ResourceManagerImpl::create();
   ResourceManager->registerExtension(".uft", GFont::createFromStream);
   TextureManager::create();
}
