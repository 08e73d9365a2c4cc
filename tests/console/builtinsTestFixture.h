// Shared fixture of the built-in function tests that touch files: calls by name, and a scratch
// directory inside the working directory that the platform layer cached at its first use.
#pragma once

#include "consoleTestFixture.h"
#include "platform/platformFile.h"
#include <initializer_list>

namespace fs = std::filesystem;

namespace BuiltinsTestHelpers
{
inline std::string call(std::initializer_list<const char*> args)
{
   std::vector<const char*> argv(args);
   return Con::execute(S32(argv.size()), argv.data());
}

inline void writeFile(const fs::path& path, const std::string& bytes)
{
   fs::create_directories(path.parent_path());
   std::ofstream(path, std::ios::binary) << bytes;
}
} // namespace BuiltinsTestHelpers

using namespace BuiltinsTestHelpers;

// The file functions put paths behind the working directory that the platform layer cached at
// its first use, so these tests run in that directory, inside a scratch directory of their own.
class BuiltinsFilesTest : public ConsoleTest
{
protected:
   static void SetUpTestSuite() { Platform::getWorkingDirectory(); }

   void SetUp() override
   {
      ConsoleTest::SetUp();
      fs::current_path(Platform::getWorkingDirectory());
      mScratch = "builtinsFiles_" + std::to_string(::getpid()) + "_" + std::to_string(sScratchCounter++);
      fs::create_directories(mScratch);
   }

   void TearDown() override
   {
      fs::remove_all(mScratch);
      ConsoleTest::TearDown();
   }

   /// A path inside the scratch directory, relative to the working directory.
   std::string at(const std::string& relative) const { return mScratch + "/" + relative; }

   void expectRefused(std::initializer_list<const char*> args)
   {
      Con::clearLogBuffer();
      EXPECT_EQ(call(args), "0") << *args.begin() << " " << *(args.begin() + 1);
      const std::vector<std::string> lines = logBufferTexts();
      ASSERT_FALSE(lines.empty());
      EXPECT_NE(lines.back().find("refused"), std::string::npos) << lines.back();
   }

   std::string mScratch;
   static inline int sScratchCounter = 0;
};

