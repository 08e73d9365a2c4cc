// The chat word filter through its script functions: words added to a fresh filter (never the
// built-in ones, whose list the tests do not rely on), folding of ASCII and UTF-8 letters,
// replacement letters and their counter, the word-length and node limits, and every single
// byte value as text.
#include "console/console.h"
#include "core/stringTable.h"
#include "game/badWordFilter.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
class BadWordFilterTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      StringTableImpl::create();
      Con::init();
      BadWordFilter::create();
      // A filter without the built-in words, so that no test depends on them.
      delete gBadWordFilter;
      gBadWordFilter = new BadWordFilter;
   }
   void TearDown() override
   {
      BadWordFilter::destroy();
      Con::shutdown();
   }

   static std::string call(const char* function, const char* a, const char* b = nullptr)
   {
      const char* argv[] = {function, a, b};
      return Con::execute(b ? 3 : 2, argv);
   }
   static std::string add(const char* word) { return call("addBadWord", word); }
   static std::string contains(const char* text) { return call("containsBadWords", text); }
   static std::string filter(const char* text, const char* replacement = nullptr)
   {
      return call("filterString", text, replacement);
   }

   /// Whether a text is well-formed UTF-8.
   static bool isValidUtf8(const std::string& text)
   {
      for (size_t i = 0; i < text.size();)
      {
         const U8 lead = U8(text[i]);
         const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
         if (length == 0 || i + length > text.size())
            return false;
         for (size_t k = 1; k < length; k++)
            if ((U8(text[i + k]) & 0xC0) != 0x80)
               return false;
         i += length;
      }
      return true;
   }
};
} // namespace

TEST_F(BadWordFilterTest, StartUpBindsThePreferenceOn)
{
   EXPECT_STREQ(Con::getVariable("$pref::enableBadWordFilter"), "1");
}

TEST_F(BadWordFilterTest, FoldedSpellingsOfAWordMatch)
{
   ASSERT_EQ(add("dog"), "1");
   struct Case
   {
      const char* text;
      const char* contains;
   };
   const Case cases[] = {
      {"D.o g", "1"},
      {"d0g", "1"},
      {"dOg!", "1"},
      {"dig", "0"},
      {"a hot dog", "1"},
      {"d\xC3\x96g", "1"}, // O with diaeresis, two bytes
      {"d\xC3\xB3g", "1"}, // o with acute
      {"\xC3\x90og", "1"}, // the eth folds to D
      {"d\xD6g", "0"},      // a lone Latin-1 byte is not UTF-8: no letter, so "dg"
      {"", "0"},
   };
   for (const Case& c : cases)
      EXPECT_EQ(contains(c.text), c.contains) << c.text;
}

TEST_F(BadWordFilterTest, CodePageLettersFoldFromTheirRealCodePoints)
{
   ASSERT_EQ(add("sz"), "1");
   // S and z with caron (U+0160, U+017E); the euro sign folds to C, the dagger to T.
   EXPECT_EQ(contains("\xC5\xA0\xC5\xBE"), "1");
   ASSERT_EQ(add("ct"), "1");
   EXPECT_EQ(contains("\xE2\x82\xAC\xE2\x80\xA0"), "1");
   // Other characters of those ranges are no letter: a left quote between the letters is passed over.
   EXPECT_EQ(contains("c\xE2\x80\x98t"), "1");
}

TEST_F(BadWordFilterTest, FilterReplacesOnlyTheLetters)
{
   ASSERT_EQ(add("dog"), "1");
   EXPECT_EQ(filter("hot dog", "x"), "hot xxx");
   EXPECT_EQ(filter("d-o-g", "x"), "x-x-x");
   EXPECT_EQ(filter("a d0g and a DOG.", "x"), "a xxx and a xxx.");
   EXPECT_EQ(filter("dig", "x"), "dig");
   // A multi-byte letter becomes one filler character: the result stays UTF-8.
   const std::string accented = filter("d\xC3\x96g", "x");
   EXPECT_EQ(accented, "xxx");
   EXPECT_TRUE(isValidUtf8(accented));
   // A multi-byte filler stays whole.
   EXPECT_EQ(filter("dog", "\xC3\xA9"), "\xC3\xA9\xC3\xA9\xC3\xA9");
}

TEST_F(BadWordFilterTest, DefaultLettersFillOnlyTheWord)
{
   ASSERT_EQ(add("dog"), "1");
   const std::string defaults = "knqwrtlzs";
   for (const char* replacement : {static_cast<const char*>(nullptr), ""})
   {
      const std::string filtered = filter("hotdog!", replacement);
      ASSERT_EQ(filtered.size(), 7u);
      EXPECT_EQ(filtered.substr(0, 3), "hot");
      EXPECT_EQ(filtered.substr(6), "!");
      for (size_t i = 3; i < 6; i++)
         EXPECT_NE(defaults.find(filtered[i]), std::string::npos) << filtered;
   }
}

TEST_F(BadWordFilterTest, TheCounterCarriesOverBetweenCalls)
{
   ASSERT_EQ(add("dog"), "1");
   const std::string first = filter("dogdogdogdog");
   const std::string second = filter("dogdogdogdog");
   EXPECT_NE(first, second);
   EXPECT_EQ(first.size(), 12u);
}

TEST_F(BadWordFilterTest, PrefixesOfListedWords)
{
   ASSERT_EQ(add("do"), "1");
   EXPECT_EQ(add("dog"), "0"); // a listed word is its prefix
   EXPECT_EQ(contains("dog"), "1"); // found as "do"

   BadWordFilter::destroy();
   gBadWordFilter = new BadWordFilter;
   ASSERT_EQ(add("dog"), "1");
   const U32 nodes = gBadWordFilter->getNodeCount();
   EXPECT_EQ(add("do"), "1"); // a prefix of a listed word: true, but nothing is marked
   EXPECT_EQ(gBadWordFilter->getNodeCount(), nodes);
   EXPECT_EQ(contains("do"), "0");
   EXPECT_EQ(filter("do", "x"), "do");

   ASSERT_EQ(add("ca"), "1");
   EXPECT_EQ(add("cat"), "0");
}

TEST_F(BadWordFilterTest, WordsAreOneToThirtyTwoLetters)
{
   const std::string letters32(32, 'q');
   EXPECT_EQ(add((letters32 + "q").c_str()), "0");
   EXPECT_EQ(add(letters32.c_str()), "1");
   EXPECT_EQ(contains(("x" + letters32).c_str()), "1");
   EXPECT_EQ(add("a b"), "0");
   EXPECT_EQ(add("a1"), "1"); // 1 folds to I
   EXPECT_EQ(add("a-"), "0");
   const U32 nodes = gBadWordFilter->getNodeCount();
   EXPECT_EQ(add(""), "1");
   EXPECT_EQ(gBadWordFilter->getNodeCount(), nodes);
}

// Long words with their own paths fill the trie; a word that would overflow it is refused
// whole, and what was listed before still matches.
TEST_F(BadWordFilterTest, TheNodeCapRefusesAWordWhole)
{
   auto word = [](U32 n) {
      std::string text(32, 'a');
      for (U32 i = 0, rest = n; i < 4; i++, rest /= 26)
         text[i] = char('a' + rest % 26);
      return text;
   };
   ASSERT_EQ(add("dog"), "1");
   U32 refused = 0;
   U32 firstRefused = 0;
   for (U32 n = 0; n < 70000; n++)
   {
      const U32 before = gBadWordFilter->getNodeCount();
      if (!gBadWordFilter->addBadWord(word(n).c_str()))
      {
         EXPECT_EQ(gBadWordFilter->getNodeCount(), before);
         if (refused++ == 0)
            firstRefused = n;
      }
   }
   EXPECT_GT(refused, 0u);
   EXPECT_LE(gBadWordFilter->getNodeCount(), U32(BadWordFilter::MaxNodes));
   EXPECT_EQ(add(std::string(32, 'z').c_str()), "0");
   EXPECT_EQ(contains("hot dog"), "1");
   EXPECT_EQ(contains(word(0).c_str()), "1");
   EXPECT_GT(firstRefused, 1000u);
}

TEST_F(BadWordFilterTest, EveryByteValueIsSafeText)
{
   ASSERT_EQ(add("dog"), "1");
   for (U32 byte = 1; byte < 256; byte++)
   {
      const char alone[2] = {char(byte), 0};
      EXPECT_EQ(contains(alone), "0") << byte;
      EXPECT_EQ(filter(alone, "x"), alone) << byte;
      const std::string around = std::string("do") + alone + "g";
      const std::string filtered = filter(around.c_str(), "x");
      // Bytes that are no letter stay where they were; the word around them is replaced.
      if (BadWordFilter::fold(byte < 0x80 ? byte : 0xFFFD) == BadWordFilter::NoLetter)
      {
         EXPECT_EQ(filtered, std::string("xx") + alone + "x") << byte;
      }
   }
}
