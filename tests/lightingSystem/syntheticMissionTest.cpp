// The scene lighting pass of the synthetic mission (a terrain, ten towns of 1,944 surfaces, four
// static lights; data/syntheticMission.py writes it at build time) run by the game program
// itself over a local connection: with one worker, two and one per core it writes the same
// cache file byte for byte, and that file holds every town's lighting.
#include "../commandOutput.h"
#include "../game/programRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace
{
/// The mission's files, by path below the program's directory.
std::map<std::string, std::string> missionFiles()
{
   std::map<std::string, std::string> files;
   for (const auto& entry : std::filesystem::recursive_directory_iterator(VELMAR_SYNTHETIC_MISSION))
      if (entry.is_regular_file())
      {
         std::stringstream bytes;
         bytes << std::ifstream(entry.path(), std::ios::binary).rdbuf();
         files[std::filesystem::relative(entry.path(), VELMAR_SYNTHETIC_MISSION).string()] = bytes.str();
      }
   return files;
}

/// A pass with the worker count: the program's run (its log, its directory kept while this
/// lives) and the cache files it wrote, by name, and the path of one of them.
struct Lit
{
   ProgramRun run;
   std::map<std::string, std::string> caches;
   std::string cachePath;
};

Lit lightWith(const std::string& workers)
{
   Lit lit;
   lit.run = runProgram(missionFiles(), {"-workers", workers}, "", "", "timeout 240");
   const std::string missions = lit.run.dir + "/QMV/missions";
   if (std::filesystem::is_directory(missions))
      for (const auto& entry : std::filesystem::directory_iterator(missions))
         if (entry.path().extension() == ".ml")
         {
            std::stringstream bytes;
            bytes << std::ifstream(entry.path(), std::ios::binary).rdbuf();
            lit.caches[entry.path().filename().string()] = bytes.str();
            lit.cachePath = entry.path().string();
         }
   return lit;
}
} // namespace

TEST(SyntheticMissionSlowTest, EveryWorkerCountWritesTheSameCacheFileWithEveryTownLit)
{
   const Lit one = lightWith("1"), two = lightWith("2"), perCore = lightWith("0");
   for (const Lit* lit : {&one, &two, &perCore})
   {
      EXPECT_EQ(lit->run.status, 0) << lit->run.log;
      EXPECT_TRUE(containsInOrder(lit->run.log, {"SYNTHETIC workers ", "Starting scene lighting...\n",
                                             "Interior Object Included Count:      10\n",
                                             "Successfully saved mission lighting file: 'QMV/missions/synthetic.mis_",
                                             "SYNTHETIC done"}))
         << lit->run.log;
   }
   ASSERT_EQ(one.caches.size(), 1u) << one.run.log;
   EXPECT_TRUE(two.caches == one.caches) << "two workers light otherwise than one";
   EXPECT_TRUE(perCore.caches == one.caches) << "one worker per core lights otherwise than one";

   // The file as the cache's Python twin reads it: the mission, the terrain and the ten towns,
   // each of which stores lit light maps (of about 246,000 lexels a town, the towns at the row's
   // ends, farthest from the lights, get some 60,000 lit).
   const std::string dump =
      runCommand("python3 " VELMAR_CACHE_PY " dump '" + one.cachePath + "' lit");
   EXPECT_EQ(dump.rfind("version 17 chunks 12\n", 0), 0u) << dump;
   std::istringstream lines(dump);
   unsigned towns = 0;
   for (std::string line; std::getline(lines, line);)
   {
      if (line.rfind("chunk 1 ", 0) != 0)
         continue;
      towns++;
      const size_t at = line.find(" lit ");
      ASSERT_NE(at, std::string::npos) << line;
      EXPECT_GT(std::stoul(line.substr(at + 5)), 30000u) << line;
   }
   EXPECT_EQ(towns, 10u) << dump;
}
