// Shared by the GL and audio binding tests: a started console whose printed lines are
// collected with their levels, and helpers to point table entries at test functions.
#pragma once

#include "console/console.h"
#include "core/stringTable.h"
#include "platform/glBinding.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

struct PrintedLine
{
   S32 level;
   std::string text;
};

class GLConsoleTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      _StringTable::create();
      Con::init();
      sLines.clear();
      Con::addConsumer(collect);
   }

   void TearDown() override
   {
      Con::removeConsumer(collect);
      GLBinding::unloadLibraries();
   }

   static void collect(S32 level, const char* text) { sLines.push_back({level, text}); }

   /// Points both pointers of an entry at a test function.
   template <typename F>
   static void fake(U32 index, F function)
   {
      gGLEntries[index].active = gGLEntries[index].loaded = reinterpret_cast<GLProc>(function);
   }

   static bool printed(const std::string& text, S32 level = -1)
   {
      return std::any_of(sLines.begin(), sLines.end(), [&](const PrintedLine& line) {
         return line.text == text && (level < 0 || line.level == level);
      });
   }

   static size_t countPrinted(const std::string& text)
   {
      return size_t(std::count_if(sLines.begin(), sLines.end(),
                                  [&](const PrintedLine& line) { return line.text == text; }));
   }

   /// Index of the first line equal to text after position from, or npos.
   static size_t indexOf(const std::string& text, size_t from = 0)
   {
      for (size_t i = from; i < sLines.size(); i++)
         if (sLines[i].text == text)
            return i;
      return std::string::npos;
   }

   static inline std::vector<PrintedLine> sLines;
};
