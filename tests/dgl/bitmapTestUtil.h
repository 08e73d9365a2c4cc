// Shared by the bitmap tests: a started console whose printed lines are kept, the fixture
// pictures of data/ (see data/README.md) and the pixels their sources hold.
#pragma once

#include "../consoleStart.h"
#include "../printedLines.h"
#include "core/memStream.h"
#include "dgl/gBitmap.h"
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>

typedef bool (GBitmap::*BitmapReader)(Stream&);

inline std::string fixtureBytes(const std::string& name)
{
   std::ifstream in(std::string(VELMAR_TEST_DATA) + "/" + name, std::ios::binary);
   EXPECT_TRUE(in.good()) << name;
   return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Runs a reader over a copy of the bytes in a memory stream.
inline bool readBytes(GBitmap& bitmap, BitmapReader reader, const std::string& bytes)
{
   std::vector<U8> copy(bytes.begin(), bytes.end());
   MemStream stream(U32(copy.size()), copy.data(), true, false);
   return (bitmap.*reader)(stream);
}

/// What a writer produced, as bytes.
template <class Write>
std::string writtenBytes(Write write, U32 capacity = 1 << 20)
{
   std::vector<U8> buffer(capacity);
   MemStream stream(capacity, buffer.data(), false, true);
   if (!write(stream))
      return std::string();
   return std::string(reinterpret_cast<char*>(buffer.data()), stream.getPosition());
}

// The pixels of the 7 x 5 sources.
inline ColorI sourceRGB(U32 x, U32 y)
{
   return ColorI(U8(20 + 30 * x), U8(15 + 45 * y), U8((37 * x + 71 * y) % 256), 255);
}
inline U8 sourceGrey(U32 x, U32 y)
{
   return U8((31 * x + 43 * y + 3) % 256);
}
inline U8 sourceAlpha(U32 x, U32 y)
{
   if (x == 0 && y == 0)
      return 0;
   if (x == 6 && y == 4)
      return 255;
   return U8((37 * x + 11 * y + 9) % 255);
}
const U32 SourceWidth = 7;
const U32 SourceHeight = 5;

class BitmapTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      startConsole();
      PrintedLines::start();
   }
   void TearDown() override { PrintedLines::stop(); }
};
