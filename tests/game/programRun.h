// Runs the built program in a fresh working directory that holds the given mod files, with
// optional standard input, and collects its exit status, standard output and console.log.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct ProgramRun
{
   int status = -1;
   std::string output;
   std::string log;
   std::string dir;
   /// Removes the directory once the last copy of the run is gone, when runProgram made it.
   std::shared_ptr<void> removeDir;
};

/// A guard that removes the directory, with everything in it, when its last copy is gone.
inline std::shared_ptr<void> removedAtEnd(const std::string& dir)
{
   return std::shared_ptr<void>(nullptr, [dir](void*) {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
   });
}

/// files: relative path -> content. An empty "Shaders" mod is added unless a file of it is given.
/// The program runs under runner (a command prefix such as timeout's), in keepDir when given;
/// program names a test build of it in place of the game's. A directory it makes itself is removed
/// with the last copy of the result; a keepDir stays the caller's.
inline ProgramRun runProgram(std::map<std::string, std::string> files, const std::vector<std::string>& args = {},
                             const std::string& input = "", const std::string& keepDir = "",
                             const std::string& runner = "timeout 60",
                             const std::string& program = VELMAR_BINARY_DIR "/velmar")
{
   ProgramRun run;
   if (keepDir.empty())
   {
      char pattern[] = "/tmp/velmarRunXXXXXX";
      run.dir = mkdtemp(pattern);
      run.removeDir = removedAtEnd(run.dir);
   }
   else
      run.dir = keepDir;
   bool hasShaders = false;
   for (const auto& file : files)
      hasShaders = hasShaders || file.first.rfind("Shaders/", 0) == 0;
   if (!hasShaders)
      files["Shaders/main.cs"] = "// The shader kit's mod, empty here.\n";
   for (const auto& [path, content] : files)
   {
      const std::string full = run.dir + "/" + path;
      std::system(("mkdir -p '" + full.substr(0, full.rfind('/')) + "'").c_str());
      std::ofstream(full) << content;
   }
   std::string command = "cd '" + run.dir + "' && ";
   if (!input.empty())
      std::ofstream(run.dir + "/stdin.txt") << input;
   command += runner + " '" + program + "'";
   for (const std::string& a : args)
      command += " '" + a + "'";
   command += input.empty() ? " < /dev/null" : " < stdin.txt";
   command += " > stdout.txt 2>&1";
   const int raw = std::system(command.c_str());
   run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
   std::stringstream out, log;
   out << std::ifstream(run.dir + "/stdout.txt").rdbuf();
   log << std::ifstream(run.dir + "/console.log").rdbuf();
   run.output = out.str();
   run.log = log.str();
   // Log lines end in CR LF.
   run.log.erase(std::remove(run.log.begin(), run.log.end(), '\r'), run.log.end());
   return run;
}

/// Whether the texts occur in the haystack one after another, in this order.
inline bool containsInOrder(const std::string& haystack, const std::vector<std::string>& needles)
{
   size_t at = 0;
   for (const std::string& n : needles)
   {
      at = haystack.find(n, at);
      if (at == std::string::npos)
         return false;
      at += n.size();
   }
   return true;
}
