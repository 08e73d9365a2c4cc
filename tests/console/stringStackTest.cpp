#include "console/stringStack.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// A damaged compiled file can pop texts below an open argument frame; closing that frame must
// then give no arguments and flag the run, never read outside the start stack.
TEST(StringStackTest, FrameClosedAfterItsTextsWerePoppedGivesNoArguments)
{
   StringTableImpl::create();
   StringStack stack;
   stack.setStringValue("a");
   stack.advance();
   stack.pushFrame();
   stack.setStringValue("b");
   stack.advance();
   stack.rewindTerminate();
   stack.rewindTerminate();
   stack.rewindTerminate();
   U32 argc = 0;
   const char** argv = nullptr;
   const StringTableEntry name = StringTable->insert("f");
   stack.getArgcArgv(name, &argc, &argv);
   EXPECT_EQ(argc, 1u);
   EXPECT_EQ(argv[0], name);
   EXPECT_TRUE(stack.mStops.overflow);
}

TEST(StringStackTest, FrameArgumentsInOrder)
{
   StringTableImpl::create();
   StringStack stack;
   stack.pushFrame();
   stack.setStringValue("x");
   stack.advance();
   stack.setStringValue("y");
   stack.advance();
   U32 argc = 0;
   const char** argv = nullptr;
   stack.getArgcArgv(StringTable->insert("g"), &argc, &argv);
   ASSERT_EQ(argc, 3u);
   EXPECT_STREQ(argv[1], "x");
   EXPECT_STREQ(argv[2], "y");
   EXPECT_FALSE(stack.mStops.overflow);
}

// The frame's start still holds the text that was current when the frame was opened. Once the
// frame is closed, the current text is empty by its length and by its NUL alike, whether the
// call reads its arguments as texts or binds them where they lie; so a call that sets no text
// of its own returns "", and a store of that text by its length keeps no old bytes.
TEST(StringStackTest, ClosedFrameLeavesAnEmptyCurrentText)
{
   StringTableImpl::create();
   for (const bool bindWhereTheyLie : {false, true})
   {
      SCOPED_TRACE(bindWhereTheyLie ? "takeArguments" : "getArgcArgv");
      StringStack stack;
      stack.setStringValue("123456789012345678901234567890");
      stack.pushFrame();
      stack.setStringValue("arg");
      stack.advance();
      U32 count = 0;
      if (bindWhereTheyLie)
      {
         const U32 first = stack.takeArguments(&count);
         EXPECT_STREQ(stack.getArgument(first, 0), "arg");
      }
      else
      {
         const char** argv = nullptr;
         stack.getArgcArgv(StringTable->insert("f"), &count, &argv);
         EXPECT_STREQ(argv[1], "arg");
      }
      EXPECT_EQ(stack.mLen, 0u);
      EXPECT_STREQ(stack.getStringValue(), "");
   }
}

// Numbers are formatted as "%d" and "%g" would: the integer forms by hand, at every digit count.
TEST(StringStackTest, NumbersFormatAsPrintfWould)
{
   // Distinct digits in every place show each pair in its place.
   std::vector<S32> ints = {0, 7, -7, 10, 99, -99, 100, 101, 999999, 1000000, 16777217, -2147483647 - 1, 2147483647,
                            1234567, -12345678, 87654321, 123456789, -1987654320};
   // Each side of every power of ten, where the digit count changes.
   for (S64 power = 10; power <= 1000000000; power *= 10)
      for (S64 value : {power - 1, power, power + 1, -(power - 1), -power})
         ints.push_back(S32(value));
   // Every value of up to five digits, and a stride through the rest of the eight-digit range
   // that lands on every digit in every place.
   for (S32 value = 0; value < 100000; value++)
      ints.push_back(value);
   for (S32 value = 100000; value < 100000000; value += 997)
   {
      ints.push_back(value);
      ints.push_back(-value);
   }
   for (S32 value : ints)
   {
      char out[StringStack::NumberRoom], expected[StringStack::NumberRoom];
      const U32 len = StringStack::formatInt(out, value);
      std::snprintf(expected, sizeof(expected), "%d", value);
      EXPECT_STREQ(out, expected);
      EXPECT_EQ(len, std::strlen(expected));
   }
   const F64 floats[] = {0.0,   -0.0,     999999.0,        1000000.0,        -1000000.0, 16777217.0,
                         -3.0,  0.5,      -0.5,            1e-7,             -999999.0,  4294967296.0,
                         NAN,   INFINITY, -INFINITY};
   for (F64 value : floats)
   {
      char out[StringStack::NumberRoom], expected[StringStack::NumberRoom];
      const U32 len = StringStack::formatFloat(out, value);
      std::snprintf(expected, sizeof(expected), "%g", value);
      EXPECT_STREQ(out, expected) << value;
      EXPECT_EQ(len, std::strlen(expected));
   }
}

// A float variable's value is told to print as an integer as its double is: on the edges (the
// 10^6 bound, -0, halves, the non-finite) and through a stride over every bit pattern.
TEST(StringStackTest, FloatPrintsAsIntegerAsItsDouble)
{
   std::vector<F32> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 999999.0f, -999999.0f, 999999.5f, 1000000.0f,
                              -1000000.0f, 1000001.0f, 16777217.0f, 1e-7f, NAN, INFINITY, -INFINITY};
   for (U64 bits = 0; bits <= 0xFFFFFFFFull; bits += 4099)
   {
      const U32 word = U32(bits);
      F32 value;
      std::memcpy(&value, &word, sizeof(value));
      values.push_back(value);
   }
   for (F32 value : values)
      EXPECT_EQ(StringStack::printsAsInteger(value), StringStack::printsAsInteger(F64(value))) << value;
}

// A text of one to eight digits read as one word gives the number the digit-by-digit reading
// gives, with any bytes behind it; anything else, a non-digit in any place, is refused.
TEST(StringStackTest, DigitsReadAsOneWordAsOneByOne)
{
   const auto expectRead = [](const std::string& text, const char* behind) {
      char buffer[16];
      std::memset(buffer, 0, sizeof(buffer));
      std::memcpy(buffer, text.data(), text.size());
      std::memcpy(buffer + text.size() + 1, behind, std::strlen(behind));
      S32 word = -1, loop = -2;
      const bool read = StringStack::readDigitWord(buffer, U32(text.size()), &word);
      const bool digits = !text.empty() && text.size() <= 8 && text[0] != '-' && StringStack::readShortInteger(buffer, &loop);
      EXPECT_EQ(read, digits) << text;
      if (read && digits)
      {
         EXPECT_EQ(word, loop) << text;
      }
   };
   for (S32 value = 0; value < 1000000; value++)
      expectRead(std::to_string(value), value % 2 ? "9z" : "");
   for (S32 value = 1000000; value < 100000000; value += 9973)
      expectRead(std::to_string(value), "12345");
   for (const char* text : {"", "00000000", "007", "99999999", "123456789", "-1", "+1", " 1", "1 ", "1.5", "1e3"})
      expectRead(text, "7");
   // A non-digit in each place of an eight-character text, from each side of the digits.
   for (U32 at = 0; at < 8; at++)
      for (const char odd : {'/', ':', 'a', ' ', '\x80', char('0' + 16), char('0' - 16)})
      {
         std::string text = "12345678";
         text[at] = odd;
         expectRead(text, "");
      }
}

// A text set as a number is known as that number only while it is the current text, and an
// argument keeps the number it was pushed as; floats count only where "%g" prints an integer.
TEST(StringStackTest, NumbersAreKnownOnlyWhileTheirTextIsCurrent)
{
   StringTableImpl::create();
   StringStack stack;
   S32 number = 0;
   stack.setFloatValue(42.0);
   EXPECT_TRUE(stack.getNumber(&number));
   EXPECT_EQ(number, 42);
   stack.setStringValue("42");
   EXPECT_FALSE(stack.getNumber(&number));
   for (F64 value : {0.5, -0.0, 1e6, 1e300})
   {
      stack.setFloatValue(value);
      EXPECT_FALSE(stack.getNumber(&number)) << value;
   }
   stack.setIntValue(-7);
   stack.getReturnBuffer(8)[0] = 'x';
   EXPECT_FALSE(stack.getNumber(&number));
   stack.setIntValue(-7);
   stack.setLength(2);
   EXPECT_FALSE(stack.getNumber(&number));
   // Joined to another text, a number's text is no longer the number.
   stack.setIntValue(5);
   stack.push();
   stack.setIntValue(6);
   stack.rewind();
   EXPECT_STREQ(stack.getStringValue(), "56");
   EXPECT_FALSE(stack.getNumber(&number));

   stack.pushFrame();
   stack.setIntValue(12);
   stack.advance();
   stack.setStringValue("12");
   stack.advance();
   U32 count = 0;
   const U32 first = stack.takeArguments(&count);
   ASSERT_EQ(count, 2u);
   EXPECT_TRUE(stack.getArgumentNumber(first, 0, &number));
   EXPECT_EQ(number, 12);
   EXPECT_FALSE(stack.getArgumentNumber(first, 1, &number));
   EXPECT_EQ(stack.getArgumentLength(first, 1), 2u);
   EXPECT_STREQ(stack.getArgument(first, 1), "12");
}

// A join's length comes from where the texts lie; it must be the joined text's length by its
// NUL in every way texts are pushed, including a NUL separator that only hand-made code joins.
TEST(StringStackTest, JoinedTextLengthIsItsMeasuredLength)
{
   StringTableImpl::create();
   StringStack stack;
   struct Case
   {
      const char* name;
      void (*join)(StringStack&);
      const char* text;
   };
   const Case cases[] = {
      {"push then join", [](StringStack& s) { s.push(); s.setStringValue("bc"); s.rewind(); }, "abc"},
      {"separator then join", [](StringStack& s) { s.advanceChar(' '); s.setStringValue("bc"); s.rewind(); }, "a bc"},
      {"nul separator then join", [](StringStack& s) { s.advanceChar(0); s.setStringValue("bc"); s.rewind(); }, "a"},
      {"push then drop", [](StringStack& s) { s.push(); s.setStringValue("bc"); s.rewindTerminate(); }, "a"},
      {"separator then drop", [](StringStack& s) { s.advanceChar('_'); s.setStringValue("bc"); s.rewindTerminate(); }, "a_"},
      {"nested joins", [](StringStack& s) {
          s.push(); s.setStringValue("b"); s.advanceChar(' '); s.setStringValue("cd"); s.rewind(); s.rewind(); },
       "ab cd"},
   };
   for (const Case& c : cases)
   {
      stack.setStringValue("a");
      c.join(stack);
      EXPECT_STREQ(stack.getStringValue(), c.text) << c.name;
      EXPECT_EQ(stack.mLen, std::strlen(c.text)) << c.name;
      EXPECT_FALSE(stack.mStops.overflow) << c.name;
   }
}

// Numbers pushed without their text read as the text setIntValue would have written, wherever
// the argument is read: as a console call's argv, as a method call's object, by number.
TEST(StringStackTest, UnwrittenNumberArgumentsReadAsTheirText)
{
   StringTableImpl::create();
   StringStack stack;
   stack.pushFrame();
   stack.advanceNumber(-2147483647 - 1);
   stack.setStringValue("text");
   stack.advance();
   stack.advanceNumber(42);
   U32 len = 0;
   EXPECT_STREQ(stack.peekFirstArgument(&len), "-2147483648");
   EXPECT_EQ(len, 11u);
   U32 argc = 0;
   const char** argv = nullptr;
   stack.getArgcArgv(StringTable->insert("f"), &argc, &argv);
   ASSERT_EQ(argc, 4u);
   EXPECT_STREQ(argv[1], "-2147483648");
   EXPECT_STREQ(argv[2], "text");
   EXPECT_STREQ(argv[3], "42");

   stack.pushFrame();
   stack.advanceNumber(7);
   U32 count = 0;
   const U32 first = stack.takeArguments(&count);
   ASSERT_EQ(count, 1u);
   EXPECT_TRUE(stack.isUnwritten(first, 0));
   S32 number = 0;
   EXPECT_TRUE(stack.getArgumentNumber(first, 0, &number));
   EXPECT_EQ(number, 7);
   EXPECT_STREQ(stack.writeArgument(first, &len), "7");
   EXPECT_FALSE(stack.isUnwritten(first, 0));
   EXPECT_FALSE(stack.mStops.overflow);
}

// An unwritten result is a number until written; a text set at its place since then is never
// replaced by it.
TEST(StringStackTest, UnwrittenResultIsWrittenOnlyWhileItIsCurrent)
{
   StringStack stack;
   stack.setUnwrittenNumber(1346269);
   S32 number = 0;
   EXPECT_TRUE(stack.getNumber(&number));
   EXPECT_EQ(number, 1346269);
   stack.writeUnwrittenText();
   EXPECT_STREQ(stack.getStringValue(), "1346269");
   EXPECT_EQ(stack.mLen, 7u);

   stack.setUnwrittenNumber(5);
   stack.setStringValue("later");
   stack.writeUnwrittenText();
   EXPECT_STREQ(stack.getStringValue(), "later");

   stack.setUnwrittenNumber(5);
   stack.setIntValue(-12);
   stack.writeUnwrittenText();
   EXPECT_STREQ(stack.getStringValue(), "-12");
   EXPECT_EQ(stack.mLen, 3u);
}
