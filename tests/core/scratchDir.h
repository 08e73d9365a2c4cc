// A fresh temporary directory for tests that touch the file system; removed with everything
// in it when the test ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ScratchDir
{
public:
   ScratchDir()
   {
      std::string pattern = (std::filesystem::temp_directory_path() / "velmarXXXXXX").string();
      std::vector<char> buf(pattern.begin(), pattern.end());
      buf.push_back(0);
      mPath = mkdtemp(buf.data());
   }
   ~ScratchDir() { std::filesystem::remove_all(mPath); }

   const std::string& path() const { return mPath; }
   /// The absolute path of a name inside the directory.
   std::string operator/(const std::string& name) const { return mPath + "/" + name; }

   void write(const std::string& name, const std::string& bytes) const
   {
      std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
      std::ofstream(*this / name, std::ios::binary) << bytes;
   }
   std::string read(const std::string& name) const
   {
      std::ifstream in(*this / name, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
   }
   void mkdir(const std::string& name) const { std::filesystem::create_directories(*this / name); }

private:
   std::string mPath;
};

/// Runs a test body inside a directory and returns to the previous one afterwards.
class ChangeDir
{
public:
   explicit ChangeDir(const std::string& to) : mOld(std::filesystem::current_path())
   {
      std::filesystem::current_path(to);
   }
   ~ChangeDir() { std::filesystem::current_path(mOld); }

private:
   std::filesystem::path mOld;
};
