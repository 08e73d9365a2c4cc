#include "console/stringStack.h"
#include <gtest/gtest.h>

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
