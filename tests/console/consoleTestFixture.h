// Shared fixture of the console tests: a started console in a temporary working directory
// (console.log is written there), with the log file off and the log buffer empty.
#pragma once

#include "console/console.h"
#include "core/stringTable.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class ConsoleTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      _StringTable::create();
      mOldDir = std::filesystem::current_path();
      mDir = std::filesystem::temp_directory_path() /
             ("velmar_console_" + std::to_string(::getpid()) + "_" + std::to_string(sCounter++));
      std::filesystem::create_directories(mDir);
      std::filesystem::current_path(mDir);
      Con::init();
      resetLog();
   }

   void TearDown() override
   {
      resetLog();
      Con::shutdown(); // frees the code blocks that the test's script functions hold
      std::filesystem::current_path(mOldDir);
      std::filesystem::remove_all(mDir);
   }

   /// Log file off with the header pending, log buffer unlocked and empty, buffer enabled.
   static void resetLog()
   {
      if (Con::getLogMode() != 0)
      {
         Con::setLogMode(Con::getLogMode() & 3 ? 0 : 1);
         Con::setLogMode(0);
      }
      Con::unlockLog();
      Con::clearLogBuffer();
      Con::setBoolVariable("Con::logBufferEnabled", true);
      Con::init();
   }

   static std::string readFile(const char* name)
   {
      std::ifstream in(name, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
   }

   static std::vector<std::string> logBufferTexts()
   {
      ConsoleLogEntry* entries;
      U32 count;
      Con::lockLog(entries, count);
      std::vector<std::string> texts;
      for (U32 i = 0; i < count; i++)
         texts.push_back(entries[i].text);
      Con::unlockLog();
      return texts;
   }

   std::filesystem::path mOldDir;
   std::filesystem::path mDir;
   static inline int sCounter = 0;
};
