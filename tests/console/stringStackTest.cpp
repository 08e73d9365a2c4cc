#include "console/stringStack.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>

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
   EXPECT_TRUE(stack.mOverflow);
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
   EXPECT_FALSE(stack.mOverflow);
}

// Numbers are formatted as "%d" and "%g" would: the integer forms by hand, at every digit count.
TEST(StringStackTest, NumbersFormatAsPrintfWould)
{
   const S32 ints[] = {0, 7, -7, 10, 99, -99, 100, 101, 999999, 1000000, 16777217, -2147483647 - 1, 2147483647};
   for (S32 value : ints)
   {
      char out[StringStack::NumberRoom], expected[StringStack::NumberRoom];
      const U32 len = StringStack::formatInt(out, value);
      std::snprintf(expected, sizeof(expected), "%d", value);
      EXPECT_STREQ(out, expected);
      EXPECT_EQ(len, std::strlen(expected));
   }
   const F64 floats[] = {0.0, -0.0, 999999.0, 1000000.0, 16777217.0, -3.0, 0.5, 1e-7, -999999.0};
   for (F64 value : floats)
   {
      char out[StringStack::NumberRoom], expected[StringStack::NumberRoom];
      const U32 len = StringStack::formatFloat(out, value);
      std::snprintf(expected, sizeof(expected), "%g", value);
      EXPECT_STREQ(out, expected) << value;
      EXPECT_EQ(len, std::strlen(expected));
   }
}
