// The demo mod as the tests hand it to the program: every file below game/QMV (its scripts and
// its content), by its path in a working directory ("QMV/main.cs", "QMV/server/game.cs",
// "QMV/data/floor.dts", ...).
#pragma once

#include "programPictures.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

/// The numbers after "<prefix> <key> " on the first such line of the log; none when it is missing.
inline std::vector<double> reading(const std::string& log, const std::string& prefix, const std::string& key)
{
   const std::string start = prefix + " " + key + " ";
   const size_t at = log.find(start);
   std::vector<double> values;
   if (at == std::string::npos)
      return values;
   std::istringstream words(log.substr(at + start.size(), log.find('\n', at) - at - start.size()));
   for (double value; words >> value;)
      values.push_back(value);
   return values;
}

/// The distance of the point p from the line through a and b, in the ground plane (x, y).
inline double offLine(const std::vector<double>& p, const std::vector<double>& a, const std::vector<double>& b)
{
   const double dx = b[0] - a[0], dy = b[1] - a[1];
   return std::fabs((p[0] - a[0]) * dy - (p[1] - a[1]) * dx) / std::hypot(dx, dy);
}
} // namespace demoMod
