// The shader kit's test programs run in a working directory of their own: the kit reads its
// error programs and conformance tests from "Shaders/" below the working directory, so each
// process gets a fresh temporary one (made the working directory before main runs, before the
// file layer caches it, and removed at exit), and the tests write their fixture programs there.
#pragma once

#include "core/resManager.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

inline const std::string& kitTestDirectory()
{
   static std::string sPath;
   if (!sPath.empty())
      return sPath;
   std::string pattern = (std::filesystem::temp_directory_path() / "velmarKitXXXXXX").string();
   sPath = mkdtemp(&pattern[0]);
   std::filesystem::current_path(sPath);
   std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(sPath, ignored);
   });
   return sPath;
}

/// Made before main: every test of the program sees it as the working directory.
inline const std::string& sKitTestDirectory = kitTestDirectory();

/// Writes a file below the working directory, making its directories.
inline void writeKitFile(const std::string& path, const std::string& text)
{
   const std::filesystem::path full = std::filesystem::path(kitTestDirectory()) / path;
   std::filesystem::create_directories(full.parent_path());
   std::ofstream(full, std::ios::binary | std::ios::trunc) << text;
}

/// Removes the "Shaders" mod of the working directory.
inline void removeKitShaders()
{
   std::error_code ignored;
   std::filesystem::remove_all(std::filesystem::path(kitTestDirectory()) / "Shaders", ignored);
}

/// The resource manager scans the "Shaders" mod again (after files were written).
inline void rescanKitShaders()
{
   std::filesystem::create_directories(std::filesystem::path(kitTestDirectory()) / "Shaders");
   ResourceManager->setModPathsFromText("Shaders");
}

/// The project's own Shaders mod copied into the working directory.
inline void copyProductShaders()
{
   removeKitShaders();
   std::filesystem::copy(VELMAR_SHADERS_MOD, std::filesystem::path(kitTestDirectory()) / "Shaders",
                         std::filesystem::copy_options::recursive);
}
