// The chat word filter as a server's chat handler calls it from script: filterString and
// containsBadWords through the console on 1 MB of chat (made-up words, spaces, punctuation,
// digits and a few accented letters, one listed word in about every fifty) with 3,000 listed
// words, and on one 255-byte chat line. The peer is a memcpy of the same text, the least any
// filter that returns a copy must do. Target: 100 MB/s or more on the 1 MB text; a line in
// under 5 us.
#include "../tests/consoleStart.h"
#include "console/console.h"
#include "game/badWordFilter.h"
#include "math/mRandom.h"
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const U32 ListedWords = 3000;
const U32 ChatBytes = 1 << 20;

/// A number in 0..count-1.
U32 pick(MRandomLCG& random, U32 count)
{
   return U32(random.randI()) % count;
}

std::string makeWord(MRandomLCG& random, U32 minLetters, U32 maxLetters)
{
   const U32 letters = minLetters + pick(random, maxLetters - minLetters + 1);
   std::string word;
   for (U32 i = 0; i < letters; i++)
      word += char('a' + pick(random, 26));
   return word;
}

struct Chat
{
   std::vector<std::string> words;
   std::string text;
   std::string line;
};

/// The filter with 3,000 listed words, and chat texts that hold some of them.
const Chat& chat()
{
   static Chat chat;
   if (!chat.text.empty())
      return chat;
   startConsole();
   BadWordFilter::create();
   MRandomLCG random(1);
   while (chat.words.size() < ListedWords)
   {
      std::string word = makeWord(random, 5, 8);
      if (gBadWordFilter->addBadWord(word.c_str()))
         chat.words.push_back(word);
   }
   static const char* const punctuation[] = {" ", " ", " ", ", ", ". ", "! ", "? ", " - ", " 42 ", " caf\xC3\xA9 "};
   while (chat.text.size() < ChatBytes)
   {
      if (pick(random, 50) == 0)
         chat.text += chat.words[pick(random, ListedWords)];
      else
         chat.text += makeWord(random, 1, 9);
      chat.text += punctuation[pick(random, 10)];
   }
   chat.text.resize(ChatBytes);
   chat.line = chat.text.substr(1000, 255);
   return chat;
}

void setBytes(benchmark::State& state, size_t bytes)
{
   state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_FilterString1MB(benchmark::State& state)
{
   const Chat& c = chat();
   for (auto _ : state)
   {
      const char* argv[] = {"filterString", c.text.c_str()};
      benchmark::DoNotOptimize(Con::execute(2, argv));
   }
   setBytes(state, c.text.size());
}
BENCHMARK(BM_FilterString1MB)->Unit(benchmark::kMillisecond);

void BM_ContainsBadWords1MB(benchmark::State& state)
{
   const Chat& c = chat();
   for (auto _ : state)
   {
      const char* argv[] = {"containsBadWords", c.text.c_str()};
      benchmark::DoNotOptimize(Con::execute(2, argv));
   }
   setBytes(state, c.text.size());
}
BENCHMARK(BM_ContainsBadWords1MB)->Unit(benchmark::kMillisecond);

void BM_Memcpy1MB(benchmark::State& state)
{
   const Chat& c = chat();
   std::vector<char> copy(c.text.size() + 1);
   for (auto _ : state)
   {
      std::memcpy(copy.data(), c.text.c_str(), c.text.size() + 1);
      benchmark::ClobberMemory();
   }
   setBytes(state, c.text.size());
}
BENCHMARK(BM_Memcpy1MB)->Unit(benchmark::kMillisecond);

void BM_FilterStringLine(benchmark::State& state)
{
   const Chat& c = chat();
   for (auto _ : state)
   {
      const char* argv[] = {"filterString", c.line.c_str()};
      benchmark::DoNotOptimize(Con::execute(2, argv));
   }
   setBytes(state, c.line.size());
}
BENCHMARK(BM_FilterStringLine)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
