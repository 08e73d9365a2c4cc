// The shader kit's program-level tests: the game program run in a fresh directory (through the
// game tests' runProgram) with the project's Shaders mod, or with it changed, and a QMV/main.cs
// of the test's own. Lines of console.log are looked up whole.
#pragma once

#include "../game/programRun.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kitProgram
{
/// Every file of the project's Shaders mod, by its path in a working directory.
inline std::map<std::string, std::string> productShaders()
{
   std::map<std::string, std::string> files;
   const std::filesystem::path root = VELMAR_SHADERS_MOD;
   for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      if (entry.is_regular_file())
      {
         std::stringstream text;
         text << std::ifstream(entry.path(), std::ios::binary).rdbuf();
         files["Shaders/" + entry.path().lexically_relative(root).generic_string()] = text.str();
      }
   return files;
}

inline std::vector<std::string> lines(const std::string& log)
{
   std::vector<std::string> out;
   std::istringstream in(log);
   for (std::string line; std::getline(in, line);)
      out.push_back(line);
   return out;
}

/// The rest of the first line that begins with prefix; "<none>" when no line does.
inline std::string after(const std::string& log, const std::string& prefix)
{
   for (const std::string& line : lines(log))
      if (line.compare(0, prefix.size(), prefix) == 0)
         return line.substr(prefix.size());
   return "<none>";
}

inline bool hasLine(const std::string& log, const std::string& text)
{
   for (const std::string& line : lines(log))
      if (line == text)
         return true;
   return false;
}

/// The lines of the validation report that end in the verdict.
inline std::vector<std::string> verdictLines(const std::string& log, const std::string& verdict)
{
   std::vector<std::string> out;
   for (const std::string& line : lines(log))
      if (line.size() == 65 + verdict.size() && line.compare(65, std::string::npos, verdict) == 0)
         out.push_back(line);
   return out;
}
} // namespace kitProgram
