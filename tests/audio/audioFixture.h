// The audio tests' fixture: a console and Sim manager with a scratch directory holding every
// sound of tests/audio/data, scanned by the resource manager, and OpenAL configured by a config
// of the project's own (the null back end unless a test chooses the wave back end).
#pragma once

#include "../audioConfig.h"
#include "../console/simTestFixture.h"
#include "../printedLines.h"
#include "audio/audio.h"
#include "platform/platformAL.h"
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

class AudioTest : public SimTest, protected PrintedLines
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      start();
      for (const auto& entry : std::filesystem::directory_iterator(VELMAR_TEST_DATA))
         std::filesystem::copy_file(entry.path(), at(entry.path().filename().string()));
      scan();
      useAudioConfig("alsoft-null.conf");
   }

   void TearDown() override
   {
      Audio::shutdownDriver();
      stop();
      SimTest::TearDown();
   }

   static std::string data(const std::string& name) { return std::string(VELMAR_TEST_DATA) + "/" + name; }

   void place(const std::string& from, const std::string& name)
   {
      std::filesystem::copy_file(from, at(name), std::filesystem::copy_options::overwrite_existing);
   }

   void scan() { ResourceManager->setModPathsFromText(mScratch.c_str()); }

   static std::string readBytes(const std::string& path)
   {
      std::ifstream file(path, std::ios::binary);
      return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
   }

   static void startDriver() { ASSERT_EQ(eval("OpenALInitDriver()"), "1"); }

   /// Runs datablock declarations; a failure to register shows as a missing object later.
   static void declare(const std::string& script) { run(script); }

   /// A handle's text as the layer's handle.
   static AUDIOHANDLE handleOf(const std::string& text) { return AUDIOHANDLE(U64(std::stoll(text))); }

   /// Polls until the condition holds, at most timeoutMs of real time (generous: the machine
   /// may be busy); whether it held.
   static bool waitFor(const std::function<bool()>& condition, U32 timeoutMs = 15000)
   {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
      while (std::chrono::steady_clock::now() < end)
      {
         if (condition())
            return true;
         std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return condition();
   }
};
