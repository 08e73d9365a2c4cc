// Collecting what the console prints, for tests that check its messages: a consumer that keeps
// every line with its level, and look-ups over the kept lines. A fixture derives from
// PrintedLines and calls start() once the console is up, stop() before it goes.
#pragma once

#include "console/console.h"
#include <algorithm>
#include <string>
#include <vector>

struct PrintedLine
{
   S32 level;
   std::string text;
};

class PrintedLines
{
public:
   static void start()
   {
      sLines.clear();
      Con::addConsumer(collect);
   }
   static void stop() { Con::removeConsumer(collect); }

   /// Whether a line equal to text was printed (at that level, when one is given).
   static bool printed(const std::string& text, S32 level = -1)
   {
      return std::any_of(sLines.begin(), sLines.end(), [&](const PrintedLine& line) {
         return line.text == text && (level < 0 || line.level == level);
      });
   }

   static bool printedPrefix(const std::string& prefix)
   {
      return std::any_of(sLines.begin(), sLines.end(),
                         [&](const PrintedLine& line) { return line.text.compare(0, prefix.size(), prefix) == 0; });
   }

   static size_t countPrinted(const std::string& text)
   {
      return size_t(std::count_if(sLines.begin(), sLines.end(),
                                  [&](const PrintedLine& line) { return line.text == text; }));
   }

   /// Index of the first line equal to text at or after position from, or npos.
   static size_t indexOf(const std::string& text, size_t from = 0)
   {
      for (size_t i = from; i < sLines.size(); i++)
         if (sLines[i].text == text)
            return i;
      return std::string::npos;
   }

   /// Whether an error line contains part.
   static bool errorMentions(const std::string& part)
   {
      return std::any_of(sLines.begin(), sLines.end(), [&](const PrintedLine& line) {
         return line.level == ConsoleLogEntry::Error && line.text.find(part) != std::string::npos;
      });
   }

   static size_t errorCount()
   {
      return size_t(std::count_if(sLines.begin(), sLines.end(),
                                  [](const PrintedLine& line) { return line.level == ConsoleLogEntry::Error; }));
   }

   /// The texts of the kept lines (of those at that level, when one is given), in order.
   static std::vector<std::string> texts(S32 level = -1)
   {
      std::vector<std::string> out;
      for (const PrintedLine& line : sLines)
         if (level < 0 || line.level == level)
            out.push_back(line.text);
      return out;
   }

   static inline std::vector<PrintedLine> sLines;

private:
   static void collect(S32 level, const char* text) { sLines.push_back({level, text}); }
};
