// The key words of short texts: the caches take two texts of one length with equal keys for
// the same text, so a character changed anywhere must change the key.
#include "console/textKey.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::vector<U64> keyOf(const std::string& text)
{
   std::vector<U64> key(text.size() / 8 + 1);
   key.resize(TextKey::make(text.data(), U32(text.size()), key.data()));
   return key;
}
} // namespace

TEST(TextKeyTest, EveryCharacterOfTheTextReachesTheKey)
{
   for (U32 len = 1; len <= 47; len++)
   {
      const std::string text(len, 'a');
      for (U32 at = 0; at < len; at++)
      {
         std::string other = text;
         other[at] = 'b';
         EXPECT_NE(keyOf(text), keyOf(other)) << "length " << len << ", character " << at;
      }
   }
}

TEST(TextKeyTest, ReadsNothingPastTheText)
{
   // Every text sits at the very end of its own allocation, where ASan catches a read past it.
   for (U32 len = 0; len <= 20; len++)
   {
      std::vector<char> bytes(len, 'x');
      U64 key[3];
      EXPECT_GE(TextKey::make(bytes.data(), len, key), 1u);
   }
}
