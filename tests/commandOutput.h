// What a shell command prints on its standard output, for tests that read the project's own
// tools (the Python readers and writers beside them).
#pragma once

#include <cstdio>
#include <string>

/// The command's standard output, whole; empty when it cannot be started.
inline std::string runCommand(const std::string& command)
{
   std::string out;
   if (FILE* pipe = popen(command.c_str(), "r"))
   {
      char buffer[4096];
      while (size_t n = fread(buffer, 1, sizeof(buffer), pipe))
         out.append(buffer, n);
      pclose(pipe);
   }
   return out;
}
