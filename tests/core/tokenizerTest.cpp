/*
 * Feeds short texts to a tokenizer and checks the tokens, line numbers and console errors that
 * come back. The fixture's open wraps a text in a memory stream and loads it into the one
 * tokenizer of the test, which is then moved by advanceToken, regressToken and reset. Console
 * lines are captured from SetUp to TearDown, which lets the tests of bad input compare whole error
 * texts.
 */
#include "core/tokenizer.h"
#include "core/memStream.h"
#include "../printedLines.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct TokenizerTest : ::testing::Test, PrintedLines
{
   std::string text;
   Tokenizer tok;
   void open(const std::string& t)
   {
      text = t;
      // The stream is destroyed when open returns, so openFile must have taken everything it needs
      // from it by then.
      MemStream s(U32(text.size()), text.data(), true, false);
      // A failed ASSERT leaves only open; the calling test carries on with its own checks.
      ASSERT_TRUE(tok.openFile(&s));
   }
   void SetUp() override { start(); }
   void TearDown() override { stop(); }
};

TEST_F(TokenizerTest, CommentsAndLineBreaks)
{
   open("a b // note\nc");
   EXPECT_TRUE(tok.advanceToken(true));
   EXPECT_STREQ(tok.getToken(), "a");
   EXPECT_TRUE(tok.advanceToken(true));
   EXPECT_STREQ(tok.getToken(), "b");
   // False here does not mean that no token was found: the last token is still delivered, so
   // callers must look at it too.
   EXPECT_FALSE(tok.advanceToken(true)); // c ends the text
   EXPECT_STREQ(tok.getToken(), "c");
   EXPECT_EQ(tok.getCurrentLine(), 1u);
   EXPECT_TRUE(tok.endOfFile());
}

TEST_F(TokenizerTest, LineBreakStopsWhenNotCrossing)
{
   open("a\r\n\r\nb c");
   EXPECT_TRUE(tok.advanceToken(false));
   EXPECT_STREQ(tok.getToken(), "a");
   // Without crossing, the advance stops at the break and leaves an empty token; b is reached only
   // by the crossing call that follows.
   EXPECT_FALSE(tok.advanceToken(false));
   EXPECT_STREQ(tok.getToken(), "");
   EXPECT_TRUE(tok.advanceToken(true));
   EXPECT_STREQ(tok.getToken(), "b");
   EXPECT_EQ(tok.getCurrentLine(), 1u); // one run of breaks counts once
}

TEST_F(TokenizerTest, QuotedTokenKeepsBlanks)
{
   open("\"x y\" k\"q r\" z");
   EXPECT_TRUE(tok.advanceToken(true));
   EXPECT_STREQ(tok.getToken(), "x y");
   EXPECT_TRUE(tok.advanceToken(true));
   // A quote opened inside a word continues that word, blanks included, and the quote marks are
   // dropped.
   EXPECT_STREQ(tok.getToken(), "kq r");
   EXPECT_TRUE(tok.tokenICmp("KQ R"));
}

TEST_F(TokenizerTest, UnclosedQuotesAreReported)
{
   open("\"abc\nd");
   // Text opened from a stream brings no file name, so one is written into the tokenizer for the
   // message to quote.
   strcpy(tok.getFileName(), "map.txt");
   tok.advanceToken(true);
   EXPECT_STREQ(tok.getToken(), "abc");
   open("\"abc");
   strcpy(tok.getFileName(), "map.txt");
   tok.advanceToken(true);
   EXPECT_EQ(texts(ConsoleLogEntry::Error),
             (std::vector<std::string>{"End of line reached before end of quote.  Quote started: (map.txt: 0)",
                                       "End of file before quote closed.  Quote started: (map.txt: 0)"}));
}

TEST_F(TokenizerTest, MissingRequiredTokenIsReported)
{
   open("   ");
   EXPECT_FALSE(tok.advanceToken(true, true));
   // No name was set, hence the two blanks after the colon.
   EXPECT_EQ(texts(ConsoleLogEntry::Error), std::vector<std::string>{"Error parsing:  at or around line: 0"});
}

TEST_F(TokenizerTest, RegressReturnsToThePreviousToken)
{
   open("one two three four");
   tok.advanceToken(true);
   tok.advanceToken(true);
   tok.advanceToken(true);
   EXPECT_STREQ(tok.getToken(), "three");
   tok.regressToken();
   EXPECT_STREQ(tok.getToken(), "two");
   tok.reset();
   tok.advanceToken(true);
   EXPECT_STREQ(tok.getToken(), "one");
}

TEST_F(TokenizerTest, RegressAcrossLineBreaksKeepsTheLineCount)
{
   open("a\n{\n(\nb");
   tok.advanceToken(true);
   tok.advanceToken(true);
   tok.advanceToken(true);
   EXPECT_STREQ(tok.getToken(), "(");
   EXPECT_EQ(tok.getCurrentLine(), 2u);
   tok.regressToken();
   EXPECT_STREQ(tok.getToken(), "{");
   EXPECT_EQ(tok.getCurrentLine(), 1u);
   tok.advanceToken(true);
   tok.advanceToken(true);
   EXPECT_STREQ(tok.getToken(), "b");
   EXPECT_EQ(tok.getCurrentLine(), 3u);
}

TEST_F(TokenizerTest, LongTokenIsCutWithoutOverflow)
{
   open(std::string(5000, 'x') + " y");
   EXPECT_TRUE(tok.advanceToken(true));
   // The 3977 characters past the cut are skipped, not returned as further tokens: the next one is
   // y.
   EXPECT_EQ(std::string(tok.getToken()).size(), 1023u);
   EXPECT_FALSE(tok.advanceToken(true));
   EXPECT_STREQ(tok.getToken(), "y");
}
} // namespace
