/*
 * Checks wildcard matching of a text against one expression or a list of them, and the collector
 * that stores matching pointers up to a fixed maximum.
 */
#include "core/findMatch.h"
#include <gtest/gtest.h>

namespace
{
TEST(FindMatch, Wildcards)
{
   const struct
   {
      const char* expression;
      const char* text;
      bool caseSensitive;
      bool match;
   } cases[] = {
      {"*.cs", "main.cs", false, true},
      {"*.cs", "main.cs.dso", false, false},
      {"*.cs", "MAIN.CS", false, true},
      {"*.cs", "MAIN.CS", true, false},
      {"a*c", "ac", false, true},
      {"a*c", "abbbc", false, true},
      {"ab*", "ab", false, false}, // a '*' that meets the end of the text does not match
      {"ab*", "abc", false, true},
      {"?b", "xb", false, true},
      {"?b", "b", false, false},
      {"*", "", false, false},
      {"", "", false, true},
      {"*/*.mis", "missions/test.mis", false, true},
      {"a*b*c", "aXbYbZc", false, true},
      {"*s*", "SS", false, false},  // the character after '*' is found with case
   };
   for (const auto& c : cases)
      EXPECT_EQ(FindMatch::isMatch(c.expression, c.text, c.caseSensitive), c.match)
         << c.expression << " / " << c.text;
}

TEST(FindMatch, MultipleExpressions)
{
   // Tabs and runs of spaces separate the expressions, and one match is enough. An empty list
   // matches nothing here, whereas a single empty expression does match an empty text.
   EXPECT_TRUE(FindMatch::isMatchMultipleExprs("*.png\t*.jpg", "a.jpg"));
   EXPECT_TRUE(FindMatch::isMatchMultipleExprs("  *.png   *.jpg  ", "a.png"));
   EXPECT_FALSE(FindMatch::isMatchMultipleExprs("*.png *.jpg", "a.gif"));
   EXPECT_FALSE(FindMatch::isMatchMultipleExprs("", "a.gif"));
}

TEST(FindMatch, CollectsUpToTheMaximum)
{
   FindMatch fm("*.cs", 2);
   char a[] = "one.cs", b[] = "two.txt", c[] = "Three.CS", d[] = "four.cs";
   EXPECT_TRUE(fm.findMatch(a));
   EXPECT_FALSE(fm.findMatch(b));
   EXPECT_TRUE(fm.findMatch(c));
   // The text fits the expression, so only the limit of 2 refuses it.
   EXPECT_FALSE(fm.findMatch(d)); // full
   ASSERT_EQ(fm.numMatches(), 2u);
   EXPECT_EQ(fm.matchList[1], c); // the caller's pointer
   fm.setExpression("t*");
   // Changing the expression keeps the matches collected so far, so the collector is still full.
   EXPECT_TRUE(fm.isFull());
}
} // namespace
