// The program's start-up and its idle loop, measured on the built program itself: the time
// from exec to the end of a run whose mod quits as soon as "Engine initialized..." is printed,
// and the processor time an idle headless run takes per second of wall time (the pump's sleep
// keeps it far below one core).
#include <benchmark/benchmark.h>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
/// build/velmar beside this program's directory (build/bench).
std::string programPath()
{
   char self[PATH_MAX];
   const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
   self[n > 0 ? n : 0] = 0;
   std::string path(self);
   path = path.substr(0, path.rfind('/'));
   return path.substr(0, path.rfind('/')) + "/velmar";
}

/// A working directory with the two mods; the QMV mod's main.cs holds the script.
std::string makeWorkDir(const std::string& script)
{
   char pattern[] = "/tmp/velmarBenchXXXXXX";
   const std::string dir = mkdtemp(pattern);
   std::system(("mkdir -p '" + dir + "/QMV' '" + dir + "/Shaders'").c_str());
   std::ofstream(dir + "/QMV/main.cs") << script;
   std::ofstream(dir + "/Shaders/main.cs") << "// empty\n";
   return dir;
}

pid_t startProgram(const std::string& dir)
{
   const std::string program = programPath();
   const pid_t pid = fork();
   if (pid == 0)
   {
      if (chdir(dir.c_str()) != 0)
         _exit(127);
      freopen("/dev/null", "r", stdin);
      freopen("/dev/null", "w", stdout);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
   }
   return pid;
}
} // namespace

static void BM_StartupToEngineInitialized(benchmark::State& state)
{
   const std::string dir = makeWorkDir("function onStart() { quit(); }\n");
   for (auto _ : state)
   {
      int status = 0;
      waitpid(startProgram(dir), &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
         state.SkipWithError("the program did not exit 0");
   }
   std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_StartupToEngineInitialized)->Unit(benchmark::kMillisecond);

static void BM_IdleLoopCpu(benchmark::State& state)
{
   const std::string dir = makeWorkDir("");
   double cpuPerSecond = 0.0;
   for (auto _ : state)
   {
      const pid_t pid = startProgram(dir);
      const auto start = std::chrono::steady_clock::now();
      std::this_thread::sleep_for(std::chrono::seconds(1));
      kill(pid, SIGTERM);
      int status = 0;
      rusage usage = {};
      wait4(pid, &status, 0, &usage);
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
      cpuPerSecond = cpu / wall;
   }
   state.counters["cpu_per_wall_second"] = cpuPerSecond;
   std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_IdleLoopCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
