// Copies of the program on loopback for the network tests: a child process in a directory of
// its own, the game program running a QMV/main.cs there (its console.log read back), and the
// UDP relay (tests/sim/netRelay.py) in front of a server port. Each program ends under a time
// limit of its own, and every child is ended with its process group when its holder goes.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace netPrograms
{
using Clock = std::chrono::steady_clock;

inline std::string readFile(const std::string& path)
{
   std::stringstream text;
   text << std::ifstream(path).rdbuf();
   std::string out = text.str();
   out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
   return out;
}

/// A child process started in a directory, its output in output.txt there.
class Child
{
public:
   Child() = default;
   Child(const Child&) = delete;
   Child& operator=(const Child&) = delete;
   ~Child() { stop(); }

   void start(const std::string& dir, const std::vector<std::string>& command)
   {
      mDir = dir;
      mPid = fork();
      if (mPid == 0)
      {
         // Its own process group, so that the program under a time limit wrapper is ended with it.
         setpgid(0, 0);
         if (chdir(dir.c_str()) != 0)
            _exit(127);
         const int out = open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
         dup2(out, 1);
         dup2(out, 2);
         const int in = open("/dev/null", O_RDONLY);
         dup2(in, 0);
         std::vector<char*> argv;
         for (const std::string& part : command)
            argv.push_back(const_cast<char*>(part.c_str()));
         argv.push_back(nullptr);
         execvp(argv[0], argv.data());
         _exit(127);
      }
   }

   /// The exit status once it ended by itself within the time, else -1.
   int wait(int seconds)
   {
      const auto end = Clock::now() + std::chrono::seconds(seconds);
      while (mPid > 0 && Clock::now() < end)
      {
         int status = 0;
         if (waitpid(mPid, &status, WNOHANG) == mPid)
         {
            mPid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
         }
         std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return -1;
   }

   /// Ends it at once, as a crash or a pulled cable would.
   void kill()
   {
      if (mPid > 0)
      {
         ::kill(-mPid, SIGKILL);
         waitpid(mPid, nullptr, 0);
         mPid = -1;
      }
   }

   void stop()
   {
      if (mPid > 0)
      {
         ::kill(-mPid, SIGTERM);
         if (wait(5) < 0)
            kill();
      }
   }

   const std::string& dir() const { return mDir; }

private:
   pid_t mPid = -1;
   std::string mDir;
};

/// The game program in a fresh directory running the given QMV/main.cs.
class Program : public Child
{
public:
   /// The seconds after which the program is stopped, from its next run (150 unless set).
   void setTimeLimit(int seconds) { mTimeLimit = seconds; }

   /// files: more files of the directory, by relative path, written before the program starts;
   /// program: the game program unless a test build of it is given; arguments: its command line.
   void run(const std::string& script, const std::map<std::string, std::string>& files = {},
            const std::string& program = VELMAR_BINARY_DIR "/velmar",
            const std::vector<std::string>& arguments = {})
   {
      char pattern[] = "/tmp/velmarNetXXXXXX";
      const std::string dir = mkdtemp(pattern);
      std::filesystem::create_directories(dir + "/QMV");
      std::filesystem::create_directories(dir + "/Shaders");
      std::ofstream(dir + "/QMV/main.cs") << script;
      for (const auto& [path, content] : files)
      {
         std::filesystem::create_directories(std::filesystem::path(dir + "/" + path).parent_path());
         std::ofstream(dir + "/" + path, std::ios::binary) << content;
      }
      std::ofstream(dir + "/Shaders/main.cs") << "// The shader kit's mod, empty here.\n";
      std::vector<std::string> command = {"timeout", std::to_string(mTimeLimit), program};
      command.insert(command.end(), arguments.begin(), arguments.end());
      start(dir, command);
   }

   std::string log() const { return readFile(dir() + "/console.log"); }

   /// Waits for a log line starting with prefix; false after the time. The rest of the line
   /// goes to rest.
   bool waitForLine(const std::string& prefix, std::string* rest = nullptr, int seconds = 20) const
   {
      const auto end = Clock::now() + std::chrono::seconds(seconds);
      while (Clock::now() < end)
      {
         std::istringstream lines(log());
         for (std::string line; std::getline(lines, line);)
            if (line.compare(0, prefix.size(), prefix) == 0)
            {
               if (rest)
                  *rest = line.substr(prefix.size());
               return true;
            }
         std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      return false;
   }

   /// The port the program reported with its "PORT n" line; 0 when none came.
   int reportedPort() const
   {
      std::string port;
      return waitForLine("PORT ", &port) ? std::atoi(port.c_str()) : 0;
   }

   /// Stops the program and removes its directory (a failing test has printed its log).
   ~Program()
   {
      stop();
      if (!dir().empty())
      {
         std::error_code ignored;
         std::filesystem::remove_all(dir(), ignored);
      }
   }

private:
   int mTimeLimit = 150;
};

/// The relay in front of a server port, with the given options.
class Relay : public Child
{
public:
   int run(int serverPort, const std::vector<std::string>& options)
   {
      char pattern[] = "/tmp/velmarRelayXXXXXX";
      const std::string dir = mkdtemp(pattern);
      std::vector<std::string> command = {"python3", VELMAR_NET_RELAY, "--server",
                                          "127.0.0.1:" + std::to_string(serverPort), "--port-file", "relay.port",
                                          "--log", "relay.log", "--lifetime", "140"};
      command.insert(command.end(), options.begin(), options.end());
      start(dir, command);
      const auto end = Clock::now() + std::chrono::seconds(10);
      while (Clock::now() < end)
      {
         const std::string port = readFile(dir + "/relay.port");
         if (!port.empty())
            return std::atoi(port.c_str());
         std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return 0;
   }

   std::string log() const { return readFile(dir() + "/relay.log"); }
   ~Relay()
   {
      stop();
      if (!dir().empty())
      {
         std::error_code ignored;
         std::filesystem::remove_all(dir(), ignored);
      }
   }
};

/// The opening of a test server's script: packets to clients at the full rate and size, the
/// test connection class accepted, a port of its own announced in a "PORT n" line.
const char* const ServerOpening = R"(
$pref::Net::PacketRateToClient = 32;
$pref::Net::PacketSize = 450;
$Pref::Net::AcceptTestConnections = 1;
setNetPort(0);
echo("PORT" SPC getNetPort());
)";

/// The opening of a test client's script: packets at the full rate and size both ways, and a
/// test connection $c connecting to the port on loopback.
inline std::string clientOpening(int port)
{
   return "$pref::Net::PacketRateToServer = 32;\n"
          "$pref::Net::PacketRateToClient = 32;\n"
          "$pref::Net::PacketSize = 450;\n"
          "setNetPort(0);\n"
          "$c = new TestGameConnection();\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) + "\");\n";
}

inline bool contains(const std::string& text, const std::string& part)
{
   return text.find(part) != std::string::npos;
}

/// The lines of a log that start with the prefix, in order, each without the prefix.
inline std::vector<std::string> linesStartingWith(const std::string& log, const std::string& prefix)
{
   std::vector<std::string> found;
   std::istringstream lines(log);
   for (std::string line; std::getline(lines, line);)
      if (line.compare(0, prefix.size(), prefix) == 0)
         found.push_back(line.substr(prefix.size()));
   return found;
}

inline size_t count(const std::string& text, const std::string& part)
{
   size_t n = 0;
   for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      n++;
   return n;
}
} // namespace netPrograms
