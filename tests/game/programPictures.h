// What the window tests that run the program read back: the bytes of a fixture file to hand the
// program, the screenshots it wrote (PNG, read through ImageMagick), and a colour comparison
// that says what it found.
#pragma once

#include "../windowCapture.h"
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

inline std::string readBytes(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The picture of a PNG the program wrote, through ImageMagick; empty when unreadable.
inline Picture readPng(const std::string& dir, const std::string& name)
{
   const std::string ppm = dir + "/" + name + ".ppm";
   const std::string command = "convert '" + dir + "/" + name + "' '" + ppm + "' > /dev/null 2>&1";
   if (std::system(command.c_str()) != 0)
      return {};
   return readPpm(ppm);
}

inline ::testing::AssertionResult near(const Rgb& actual, const Rgb& expected, int tolerance)
{
   if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
       std::abs(actual.b - expected.b) <= tolerance)
      return ::testing::AssertionSuccess();
   return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ") is not ("
                                        << expected.r << ", " << expected.g << ", " << expected.b << ")";
}
