// The message vector view without a window: attaching and detaching (deleting either side
// detaches), word wrapping with indented continuation rows, specials found by scheme without
// regard to case and cut into elements, clicks on a special reported with its text as
// written, the height and the scroll position following new lines, and a click callback that
// deletes the view.
#include "guiControlsFixture.h"
#include "gui/containers/guiScrollCtrl.h"
#include "core/unicode.h"
#include "gui/utility/guiMessageVectorCtrl.h"

namespace
{
// Sets up a message vector, Chat, and a view inside a scroll control, which each test attaches
// itself. Rows, specials and elements are read straight from the view, while clicks are read from
// the script globals $url and $clicks. Positions in the results count characters of a message from
// 0, and an end is the last character, not one past it.
class GuiMessageVectorTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      // $url keeps the last reported text and $clicks counts the calls, so a click that should
      // report nothing can be told from one that reports the same text again.
      run("new GuiControlProfile(GuiMessageVectorProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
          "function GuiMessageVectorCtrl::urlClickCallback(%this, %url) { $url = %url; $clicks++; }"
          "new MessageVector(Chat); $url = \"\"; $clicks = 0;");
      // The view's 200 pixels are the width lines wrap to. The order of allowedMatches gives the
      // special types, 0 for http and 1 for ftp, and lineContinuedIndex indents continuation rows
      // by 12 pixels.
      mCanvas = show("new GuiControl(Screen) { extent = \"640 480\";"
                     "  new GuiScrollCtrl(Scroll) { position = \"10 10\"; extent = \"222 100\"; hScrollBar = \"alwaysOff\";"
                     "    new GuiMessageVectorCtrl(View) { extent = \"200 10\"; allowedMatches[0] = \"http\";"
                     "      allowedMatches[1] = \"ftp\"; lineContinuedIndex = 12; }; }; };");
      mView = find<GuiMessageVectorCtrl>("View");
      mFont = fontOf(mView);
   }

   // Also used to find the x of a character: the width of the text before it.
   S32 width(const char* text) const { return S32(mFont->getStrWidth(reinterpret_cast<const UTF8*>(text))); }
   S32 rowHeight() const { return S32(mFont->getHeight()); }

   // Writes each row as start-end. An empty row has an end one less than its start, so an empty
   // message reads "0--1 ".
   static std::string rowsOf(const GuiMessageVectorCtrl::LineWrapping& wrapping)
   {
      std::string text;
      for (const auto& pair : wrapping.startEndPairs)
         text += std::to_string(pair.start) + "-" + std::to_string(pair.end) + " ";
      return text;
   }

   /// A press and release at points inside the view.
   void pressRelease(Point2I down, Point2I up)
   {
      // Both points are converted before the press, as the release may run a callback that deletes
      // the view.
      const Point2I a = mView->localToGlobalCoord(down);
      const Point2I b = mView->localToGlobalCoord(up);
      pressMoveRelease(mCanvas, {a, b});
   }

   GuiCanvas* mCanvas = nullptr;
   // Not cleared when a test deletes the view, so it must not be used after that.
   GuiMessageVectorCtrl* mView = nullptr;
   GFont* mFont = nullptr;
};
} // namespace

// Lines pushed before attaching are laid out too. A detached view has no rows but keeps the height
// of one.
TEST_F(GuiMessageVectorTest, AttachReplaysLinesAndDetachEmpties)
{
   ASSERT_NE(mFont, nullptr);
   run("Chat.pushBackLine(\"one\", 0); Chat.pushBackLine(\"two\", 0); Chat.pushBackLine(\"three\", 0);");
   EXPECT_EQ(eval("View.attach(Chat)"), "1");
   EXPECT_EQ(mView->getRowCount(), 3u);
   EXPECT_EQ(mView->getExtent().y, 3 * rowHeight());
   run("View.detach();");
   EXPECT_EQ(mView->getRowCount(), 0u);
   EXPECT_EQ(mView->getExtent().y, rowHeight());
   run("View.detach();");
   EXPECT_TRUE(logContains("GuiMessageVectorCtrl: double detach"));
   EXPECT_EQ(eval("View.attach(Screen)"), "0");
   EXPECT_TRUE(logContains("Could not find MessageVector: Screen"));
   // The second attach replaces the first: the count stays 3 instead of growing to 6.
   run("View.attach(Chat); View.attach(Chat);");
   EXPECT_TRUE(logContains("GuiMessageVectorCtrl::attach: overriding attachment"));
   EXPECT_EQ(mView->getRowCount(), 3u);
   // A view that is not awake refuses.
   run("new GuiMessageVectorCtrl(Asleep); new MessageVector(Other);");
   // This view was never added to the canvas, so it is not awake.
   EXPECT_EQ(eval("Asleep.attach(Other)"), "0");
}

// Whichever side goes first, the other must stop referring to it. A line pushed after the view has
// gone or gone to sleep would otherwise reach it.
TEST_F(GuiMessageVectorTest, DeletingEitherSideDetaches)
{
   run("View.attach(Chat); Chat.pushBackLine(\"a\", 0); Chat.pushBackLine(\"b\", 0);");
   EXPECT_EQ(mView->getRowCount(), 2u);
   run("Chat.delete();");
   EXPECT_FALSE(mView->isAttached());
   EXPECT_EQ(mView->getRowCount(), 0u);
   EXPECT_EQ(mView->getExtent().y, rowHeight());
   // The vector outlives a deleted view and keeps working.
   run("new MessageVector(Log); View.attach(Log); View.delete(); Log.pushBackLine(\"after\", 1);");
   EXPECT_EQ(eval("Log.getNumLines()"), "1");
   // So does a view put to sleep.
   run("new GuiMessageVectorCtrl(Second) { extent = \"100 10\"; }; Screen.add(Second); Second.attach(Log);"
       "Screen.remove(Second); Log.pushBackLine(\"more\", 1);");
   EXPECT_FALSE(find<GuiMessageVectorCtrl>("Second")->isAttached());
}

TEST_F(GuiMessageVectorTest, WrapsAfterTheLastSpaceAndIndentsContinuations)
{
   run("View.attach(Chat);");
   // Words of known width: as many as fit in 200 pixels stay on the first row.
   std::string text;
   std::string row;
   S32 firstEnd = -1;
   // Finds the space that ends the first row, once the text grows past 200 pixels. If "word0 word1
   // word2" were the first too wide, 17 - 5 - 1 = 11 is the space after word1.
   for (S32 i = 0; i < 30; i++)
   {
      const std::string word = "word" + std::to_string(i);
      text += (i ? " " : "") + word;
      if (firstEnd < 0 && width(text.c_str()) > 200)
         firstEnd = S32(text.size() - word.size()) - 1; // the space before the word
   }
   run("Chat.pushBackLine(\"" + text + "\", 0);");
   const auto& pairs = mView->getWrapping(0).startEndPairs;
   ASSERT_GE(pairs.size(), 3u);
   EXPECT_EQ(pairs[0].start, 0);
   EXPECT_EQ(pairs[0].end, firstEnd);
   EXPECT_EQ(text[size_t(pairs[0].end)], ' ');
   // Continuation rows fit the width less the indent.
   for (U32 i = 1; i + 1 < pairs.size(); i++)
   {
      // The end is inclusive, so the length needs the extra 1; the space a row wraps at is part of
      // that row.
      const std::string part = text.substr(size_t(pairs[i].start), size_t(pairs[i].end - pairs[i].start + 1));
      EXPECT_LE(S32(mFont->getStrNWidthPreciseUTF8(reinterpret_cast<const UTF8*>(part.c_str()), U32(part.size()))),
                200 - 12)
         << part;
      // Rows neither overlap nor leave a gap when no newline is involved.
      EXPECT_EQ(pairs[i].start, pairs[i - 1].end + 1);
   }
   EXPECT_EQ(pairs.last().end, S32(text.size()) - 1);
   EXPECT_EQ(mView->getRowCount(), pairs.size());
}

// A word without spaces is cut at the last character that fits. A newline ends a row but belongs
// to none.
TEST_F(GuiMessageVectorTest, LongWordsAndNewlines)
{
   run("View.attach(Chat);");
   const std::string word(80, 'm');
   run("Chat.pushBackLine(\"" + word + "\", 0); Chat.pushBackLine(\"ab\\ncd\\n\", 0); Chat.pushBackLine(\"\", 0);");
   const auto& pairs = mView->getWrapping(0).startEndPairs;
   ASSERT_GE(pairs.size(), 2u);
   // Asks the font itself how many of the 80 letters fit in 200 pixels; the first row then ends at
   // that count less one.
   const S32 fits = S32(mFont->getBreakPos(reinterpret_cast<const UTF16*>(u"mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm"),
                                          80, 200, false));
   EXPECT_EQ(pairs[0].end, fits - 1);
   // In this text the newlines are characters 2 and 5. The one at the end still opens a row, which
   // is empty: it starts at 6 and ends at 5.
   EXPECT_EQ(rowsOf(mView->getWrapping(1)), "0-1 3-4 6-5 ");
   EXPECT_EQ(rowsOf(mView->getWrapping(2)), "0--1 ");
   // Rows after a newline are continuations too.
   EXPECT_EQ(mView->getElements(1).physicalLineStart, S32(pairs.size()));
}

TEST_F(GuiMessageVectorTest, SpecialsAreCutIntoElements)
{
   run("View.attach(Chat); Chat.pushBackLine(\"go HTTP://Host/a and ftp://b.c\", 0);");
   const auto& specials = mView->getSpecials(0).specials;
   ASSERT_EQ(specials.size(), 2u);
   EXPECT_EQ(specials[0].specialType, 0);
   EXPECT_EQ(specials[0].start, 3);
   EXPECT_EQ(specials[0].end, 15);
   EXPECT_EQ(specials[1].specialType, 1);
   EXPECT_EQ(specials[1].start, 21);
   EXPECT_EQ(specials[1].end, 29);
   const auto& elements = mView->getElements(0).elements;
   ASSERT_EQ(elements.size(), 4u);
   // Each entry holds the special reference, start and end, with -1 for plain text. The spaces
   // around an address go to the plain elements, so the four cover characters 0 to 29 without a
   // gap.
   const S32 expected[4][3] = {{-1, 0, 2}, {0, 3, 15}, {-1, 16, 20}, {1, 21, 29}};
   for (U32 i = 0; i < 4; i++)
   {
      EXPECT_EQ(elements[i].specialReference, expected[i][0]) << i;
      EXPECT_EQ(elements[i].start, expected[i][1]) << i;
      EXPECT_EQ(elements[i].end, expected[i][2]) << i;
   }
   // A scheme without "://" and an empty match list find nothing.
   run("Chat.pushBackLine(\"http:/x https://y\", 0);");
   EXPECT_EQ(mView->getSpecials(1).specials.size(), 0u);
}

TEST_F(GuiMessageVectorTest, ClickingASpecialReportsItsText)
{
   run("View.attach(Chat); Chat.pushBackLine(\"see HTTP://Example.com/x now\", 0);"
       "Chat.pushBackLine(\"ftp://one ftp://two\", 0);");
   // The width up to "Ex" gives an x inside the address, and the release three pixels on is still
   // over the same one.
   const S32 inUrl = width("see HTTP://Ex");
   pressRelease(Point2I(inUrl, 2), Point2I(inUrl + 3, 3));
   EXPECT_EQ(eval("$url"), "HTTP://Example.com/x");
   // Plain text, and a press on one special released on another, call nothing.
   pressRelease(Point2I(2, 2), Point2I(3, 2));
   // The second message is a single row right below the first.
   const S32 y = rowHeight() + 2;
   pressRelease(Point2I(width("ftp://o"), y), Point2I(width("ftp://one ftp://t"), y));
   // Still 1 from the first click, so neither of the two attempts in between was reported.
   EXPECT_EQ(eval("$clicks"), "1");
   pressRelease(Point2I(width("ftp://one ftp://t"), y), Point2I(width("ftp://one ftp://t"), y));
   EXPECT_EQ(eval("$url"), "ftp://two");
   // The callback may delete the view.
   run("function View::urlClickCallback(%this, %url) { %this.delete(); }");
   pressRelease(Point2I(inUrl, 2), Point2I(inUrl, 2));
   EXPECT_EQ(eval("isObject(View)"), "0");
}

TEST_F(GuiMessageVectorTest, NewLinesKeepTheBottomInViewOnlyWhenItWasShown)
{
   run("View.attach(Chat);");
   GuiScrollCtrl* scroll = find<GuiScrollCtrl>("Scroll");
   for (S32 i = 0; i < 30; i++)
      run("Chat.pushBackLine(\"line " + std::to_string(i) + "\", 0);");
   // Thirty rows are taller than the scroll control, and the view has followed each new line to
   // the end.
   const S32 bottom = scroll->getScrollOffset().y;
   EXPECT_EQ(bottom, 30 * rowHeight() - scroll->getContentExtent().y);
   scroll->moveContentTo(0, 0);
   run("Chat.pushBackLine(\"more\", 0);");
   EXPECT_EQ(scroll->getScrollOffset().y, 0);
   // The largest S32 serves as "as far down as possible"; the scroll control limits it to the real
   // end.
   scroll->moveContentTo(0, 2147483647);
   run("Chat.pushBackLine(\"more\", 0);");
   // Two lines were added since bottom was noted, one while scrolled to the top and one at the
   // end, hence two rows more.
   EXPECT_EQ(scroll->getScrollOffset().y, bottom + 2 * rowHeight());
}

// With horizSizing "width" the view narrows along with the scroll control, so the same text needs
// more rows.
TEST_F(GuiMessageVectorTest, ANewWidthWrapsAgainAndLineSpacingAddsToRows)
{
   run("View.horizSizing = \"width\"; View.attach(Chat);"
       "Chat.pushBackLine(\"one two three four five six seven eight nine ten eleven twelve\", 0);");
   const U32 wide = mView->getRowCount();
   run("Scroll.resize(10, 10, 122, 100);");
   EXPECT_GT(mView->getRowCount(), wide);
   EXPECT_EQ(mView->getExtent().y, S32(mView->getRowCount()) * rowHeight());
   // The pushed line brings about the layout that uses the new spacing; every row then counts its
   // 3 pixels, the last included.
   run("View.lineSpacing = 3; Chat.pushBackLine(\"x\", 0);");
   EXPECT_EQ(mView->getExtent().y, S32(mView->getRowCount()) * (rowHeight() + 3));
}

TEST_F(GuiMessageVectorTest, AnyTextIsLaidOutWhole)
{
   // Chat lines come from peers: texts of random words, spaces, tabs, newlines, colour codes,
   // addresses and characters beyond ASCII must always give rows that follow one another over
   // the whole text and elements that cover each row exactly.
   run("View.attach(Chat);");
   const char* pieces[] = {"a", "word", " ", "  ", "\t", "\n", "\x03", "http://x.y/z", "HTTP://", "ftp://",
                           "\xc3\xa9t\xc3\xa9", "\xe2\x96\x88", "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm", "://"};
   // A fixed seed gives the same texts on each run, so a failure can be repeated by its line
   // number.
   U32 seed = 12345;
   for (U32 line = 0; line < 200; line++)
   {
      std::string text;
      // Between 0 and 39 pieces; the first line gets 12345 >> 8 = 48, and 48 % 40 = 8. Zero pieces
      // test the empty message.
      const U32 count = (seed >> 8) % 40;
      for (U32 i = 0; i < count; i++)
      {
         seed = seed * 1103515245u + 12345u;
         // The upper bits are used because the low bits of such a generator repeat after a few
         // steps.
         text += pieces[(seed >> 16) % (sizeof(pieces) / sizeof(pieces[0]))];
      }
      // Needed when count is 0: the inner loop then leaves the seed alone, and all later lines
      // would be empty as well.
      seed = seed * 1103515245u + 12345u;
      MessageVector* vector = find<MessageVector>("Chat");
      // Inserted directly, not through a script string, so newlines, control characters and bytes
      // above 127 need no escaping.
      vector->insertLine(vector->getNumLines(), text.c_str(), 0);
      const U32 index = vector->getNumLines() - 1;
      const GuiMessageVectorCtrl::LineElement& message = mView->getElements(index);
      // Positions count UTF-16 units, not bytes: the accented piece has 5 bytes but only 3 units.
      const S32 length = S32(utf16StrLen(message.text));
      const auto& pairs = mView->getWrapping(index).startEndPairs;
      ASSERT_GE(pairs.size(), 1u);
      EXPECT_EQ(pairs[0].start, 0);
      for (U32 r = 0; r < pairs.size(); r++)
      {
         // After the last row the end of the text takes the place of the next start, so a missing
         // tail fails too.
         const S32 next = r + 1 < pairs.size() ? pairs[r + 1].start : length;
         // The next row starts after this one, or after the newline that ends it.
         EXPECT_TRUE(next == pairs[r].end + 1 || (next == pairs[r].end + 2 && message.text[pairs[r].end + 1] == '\n'))
            << line << " row " << r;
      }
      ASSERT_EQ(message.rowFirstElement.size(), pairs.size());
      for (U32 r = 0; r < pairs.size(); r++)
      {
         // One past the row's last element: the first element of the next row, or the end of the
         // list for the last row.
         const U32 last = r + 1 < pairs.size() ? message.rowFirstElement[r + 1] : message.elements.size();
         // Walks through the row's elements and must finish one past its end. For a row 3-4 cut
         // into 3-3 and 4-4 it goes 3, 4, 5. An empty row without elements passes too, as its end
         // is its start less one.
         S32 at = pairs[r].start;
         for (U32 e = message.rowFirstElement[r]; e < last; e++)
         {
            EXPECT_EQ(message.elements[e].start, at) << line << " row " << r;
            at = message.elements[e].end + 1;
         }
         EXPECT_EQ(at, pairs[r].end + 1) << line << " row " << r;
      }
      // A special holds at least one character and stays inside the text.
      for (const auto& special : mView->getSpecials(index).specials)
         EXPECT_TRUE(special.start <= special.end && special.end < length) << line;
   }
}
