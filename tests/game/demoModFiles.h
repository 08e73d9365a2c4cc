// The demo mod as the tests hand it to the program: every file below game/QMV (its scripts and
// its content), by its path in a working directory ("QMV/main.cs", "QMV/server/game.cs",
// "QMV/data/floor.dts", ...).
#pragma once

#include "programPictures.h"

#include <filesystem>
#include <map>
#include <string>

namespace demoMod
{
/// Every file of the mod; its main.cs gets the extra script appended.
inline std::map<std::string, std::string> files(const std::string& extra = "")
{
   std::map<std::string, std::string> out;
   const std::filesystem::path root = VELMAR_DEMO_DIR;
   for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      if (entry.is_regular_file() && entry.path().extension() != ".dso")
         out["QMV/" + entry.path().lexically_relative(root).generic_string()] = readBytes(entry.path().string());
   out["QMV/main.cs"] += extra;
   return out;
}
} // namespace demoMod
