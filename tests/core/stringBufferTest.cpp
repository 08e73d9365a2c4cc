/*
 * Checks a text buffer that stores UTF-16 units and hands out UTF-8 on request. Edits go through
 * the UTF-16 side and are read back through both, so a UTF-8 copy left over from before an edit
 * would show up.
 */
#include "core/stringBuffer.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
// Builds the string from pointer and length, so a wrong length shows even when the text before the
// terminator is right.
std::u16string units(const StringBuffer& s)
{
   return std::u16string(s.getPtr(), s.length());
}

TEST(StringBuffer, EmptyFromEmptyText)
{
   StringBuffer s("");
   EXPECT_EQ(s.length(), 0u);
   EXPECT_STREQ(s.getPtr8(), "");
   EXPECT_EQ(s.getChar(0), 0);
}

TEST(StringBuffer, AppendAndInsertKeepTheOrder)
{
   StringBuffer s;
   const UTF16 ab[] = {'a', 'b'};
   const UTF16 x[] = {'x'};
   s.append(ab, 2);
   s.insert(1, x, 1);
   EXPECT_EQ(units(s), u"axb");
   // A position beyond the end appends, and the two UTF-8 bytes become one unit.
   s.insert(100, "\xC3\xA9");
   EXPECT_EQ(units(s), u"axb\u00e9");
   EXPECT_STREQ(s.getPtr8(), "axb\xC3\xA9");
   // The source is the buffer being changed, so its old contents must survive the insertion.
   s.insert(0, s);
   EXPECT_EQ(units(s), u"axb\u00e9axb\u00e9");
}

TEST(StringBuffer, CutAndSubstring)
{
   StringBuffer s("hello world");
   s.cut(5, 6);
   EXPECT_STREQ(s.getPtr8(), "hello");
   StringBuffer sub = s.substring(1, 3);
   EXPECT_EQ(units(sub), u"ell");
   EXPECT_EQ(units(s.substring(3, 3)), u"lo"); // takes in the terminator
   EXPECT_EQ(s.substring(5, 1).length(), 0u);
   EXPECT_EQ(s.substring(0, 0).length(), 0u);
   UTF8* part = s.createSubstring8(0, 2);
   EXPECT_STREQ(part, "he");
   // The caller owns the returned array.
   delete[] part;
}

TEST(StringBuffer, Utf8CopyIsRebuiltAfterEveryChange)
{
   StringBuffer s("ab");
   EXPECT_STREQ(s.getPtr8(), "ab");
   s.append(u"\u20ac");
   EXPECT_STREQ(s.getPtr8(), "ab\xE2\x82\xAC");
   s.set(u"z");
   EXPECT_STREQ(s.getPtr8(), "z");
   StringBuffer copy(s);
   copy.append("!");
   EXPECT_STREQ(copy.getPtr8(), "z!");
   EXPECT_STREQ(s.getPtr8(), "z");
}

TEST(StringBuffer, CopiesOut)
{
   StringBuffer s("abc");
   UTF16 out[3];
   // The size counts the terminator, leaving two characters.
   s.getCopy(out, 3);
   EXPECT_EQ(std::u16string(out), u"ab");
   char narrow[8];
   s.getCopy8(narrow, sizeof(narrow));
   EXPECT_STREQ(narrow, "abc");
   UTF8* copy = s.createCopy8();
   EXPECT_STREQ(copy, "abc");
   delete[] copy;
}
} // namespace
