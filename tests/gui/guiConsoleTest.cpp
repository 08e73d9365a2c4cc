// The console views without a window: the log view grows with the log, follows new output
// only while scrolled to the end, shrinks after the log is cleared and always gives the log's
// lock back; the edit line completes names with Tab and hands page keys to the scroll control
// beside it; the expression view evaluates every frame; scripts that delete the views.
#include "guiTextEditFixture.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiConsole.h"
#include "gui/controls/guiConsoleEditCtrl.h"
#include "gui/controls/guiConsoleTextCtrl.h"

namespace
{
// Takes the lock only to read the count and gives it back at once. The entries pointer is dropped
// because it may not be used after the unlock.
U32 logCount()
{
   ConsoleLogEntry* entries;
   U32 count;
   Con::lockLog(entries, count);
   Con::unlockLog();
   return count;
}

class GuiConsoleTest : public GuiTextEditTest
{
protected:
   void SetUp() override
   {
      GuiTextEditTest::SetUp();
      // Clears what earlier tests logged. Building the screen below may log lines of its own, so
      // the tests compare with logCount() instead of assuming that only their own lines are there.
      Con::clearLogBuffer();
      // Line is a sibling of LogScroll, not its child, which is the layout the page key tests rely
      // on. Its altCommand evaluates the typed text and then empties the line, in that order.
      mCanvas = show(std::string(EditProfile) +
                     "new GuiControlProfile(GuiScrollProfile) { borderThickness = 1; };"
                     "new GuiControl(Screen) { extent = \"640 480\";"
                     "  new GuiScrollCtrl(LogScroll) { profile = GuiScrollProfile; extent = \"300 100\";"
                     "    hScrollBar = \"alwaysOn\"; vScrollBar = \"alwaysOn\";"
                     "    new GuiConsole(LogView) { profile = EditProfile; }; };"
                     "  new GuiConsoleEditCtrl(Line) { profile = EditProfile; position = \"0 110\"; extent = \"300 20\";"
                     "    altCommand = \"eval(Line.getValue()); Line.setValue(\\\"\\\");\"; }; };");
      mView = find<GuiConsole>("LogView");
      mScroll = find<GuiScrollCtrl>("LogScroll");
      mLine = find<GuiConsoleEditCtrl>("Line");
      ASSERT_TRUE(mView && mScroll && mLine);
   }

   // Stands in for one drawn frame. The view goes first so that it takes the log's new size before
   // the scroll control prepares itself around it.
   void frame()
   {
      mView->onPreRender();
      mScroll->onPreRender();
   }

   void printLines(int count, const char* prefix = "line")
   {
      for (int i = 0; i < count; i++)
         Con::printf("%s %d", prefix, i);
   }

   GuiConsole* mView = nullptr;
   GuiScrollCtrl* mScroll = nullptr;
   GuiConsoleEditCtrl* mLine = nullptr;
};
} // namespace

TEST_F(GuiConsoleTest, TheViewGrowsWithTheLogAndFollowsItWhileAtTheEnd)
{
   printLines(30);
   frame();
   const U32 rows = logCount();
   // The view is a grid of one column with one row for each log entry.
   EXPECT_EQ(mView->getSize(), Point2I(1, S32(rows)));
   const S32 rowHeight = mView->getCellSize().y;
   EXPECT_EQ(rowHeight, S32(find<GuiControlProfile>("EditProfile")->mFont->getHeight()));
   EXPECT_EQ(mView->getExtent().y, S32(rows) * rowHeight);
   const S32 bottom = mScroll->getScrollOffset().y;
   EXPECT_GT(bottom, 0);
   Con::printf("one more");
   frame();
   // One new entry adds one row, so following the end moves the offset by exactly one row height.
   EXPECT_EQ(mScroll->getScrollOffset().y, bottom + rowHeight);
}

TEST_F(GuiConsoleTest, TheViewStaysWhereTheUserScrolled)
{
   printLines(30);
   frame();
   // The first frame left the view at the end, where it would follow new output; moving to the top
   // is what stops that.
   mScroll->moveContentTo(0, 0);
   Con::printf("not followed");
   frame();
   EXPECT_EQ(mScroll->getScrollOffset().y, 0);
   EXPECT_EQ(mView->getSize().y, S32(logCount()));
}

TEST_F(GuiConsoleTest, WidthFollowsTheWidestNewEntryAndClearingKeepsIt)
{
   Con::printf("short");
   frame();
   const S32 narrow = mView->getCellSize().x;
   Con::printf("a much much longer line of console output than before");
   frame();
   const S32 wide = mView->getCellSize().x;
   EXPECT_GT(wide, narrow);
   // The cell is 6 wider than the widest entry's text in the view's own font.
   GFont* font = find<GuiControlProfile>("EditProfile")->mFont;
   EXPECT_EQ(wide, S32(font->getStrWidth(reinterpret_cast<const UTF8*>(
                       "a much much longer line of console output than before"))) + 6);
   ASSERT_TRUE(Con::clearLogBuffer());
   // No frame has run since the clear, so the view still has its old rows. Asking for rows the log
   // no longer holds must give 0 rather than read entries that are gone.
   EXPECT_EQ(mView->getMaxWidth(0, 5), 0);
   frame();
   EXPECT_EQ(mView->getSize().y, S32(logCount()));
   // The width only grows: the long line is gone from the log, yet its width stays.
   EXPECT_EQ(mView->getCellSize().x, wide);
}

TEST_F(GuiConsoleTest, TheLogLockIsGivenBackOnEveryPath)
{
   printLines(3);
   const U32 before = logCount();
   frame();
   // A reversed range, a negative start and an end far past the log take different ways through
   // getMaxWidth(). Their results don't matter here, only that the lock is released after each.
   mView->getMaxWidth(5, 2);
   mView->getMaxWidth(-1, 2);
   mView->getMaxWidth(0, 1000);
   Con::printf("still logged");
   // Exactly one more entry also shows that the odd ranges logged nothing themselves.
   EXPECT_EQ(logCount(), before + 1);
   EXPECT_TRUE(Con::clearLogBuffer());
}

TEST_F(GuiConsoleTest, TabCompletesANameAndShiftTabGoesBack)
{
   run("function zzqAlpha() {} function zzqBeta() {} function zzqGamma() {}");
   mLine->setFirstResponder();
   // Tokens are separated by blanks and special keys stand in angle brackets, so a typed blank has
   // to be written as <space>.
   keys("zzq <tab>");
   EXPECT_EQ(eval("Line.getText()"), "zzqAlpha");
   // The cursor lands behind the eight letters of "zzqAlpha", so typing goes on at the end of the
   // name.
   EXPECT_EQ(mLine->getCursorPos(), 8);
   // The second Tab still searches for the typed "zzq". If it searched for the completed
   // "zzqAlpha", zzqBeta could not match.
   keys("<tab>");
   EXPECT_EQ(eval("Line.getText()"), "zzqBeta");
   keys("S-<tab>");
   EXPECT_EQ(eval("Line.getText()"), "zzqAlpha");
   // Tab was used up by the edit line and did not move the focus to another control.
   EXPECT_EQ(mCanvas->getFirstResponder(), mLine);
}

TEST_F(GuiConsoleTest, PageKeysScrollTheSiblingLog)
{
   printLines(40);
   frame();
   // The first frame scrolled to the end, where page down would have no room to move.
   mScroll->moveContentTo(0, 0);
   mLine->setFirstResponder();
   keys("<pgdn>");
   EXPECT_GT(mScroll->getScrollOffset().y, 0);
   keys("<pgup>");
   EXPECT_EQ(mScroll->getScrollOffset().y, 0);
}

TEST_F(GuiConsoleTest, WithoutAScrollControlPageKeysReachTheEditAndStopSearching)
{
   run("LogScroll.delete();");
   mLine->setFirstResponder();
   // The flag starts out true and is cleared by the first page key that finds no scroll control
   // among the siblings, so later page keys need not search again.
   EXPECT_TRUE(mLine->usesSiblingScroller());
   keys("x <pgdn>");
   EXPECT_FALSE(mLine->usesSiblingScroller());
   EXPECT_EQ(eval("Line.getText()"), "x");
}

TEST_F(GuiConsoleTest, TheEditLineRunsItsScriptOnReturn)
{
   mLine->setFirstResponder();
   keys("$entered <space> = <space> 6*7; <ret>");
   EXPECT_EQ(eval("$entered"), "42");
   EXPECT_EQ(eval("Line.getText()"), "");
}

TEST_F(GuiConsoleTest, AScriptThatDeletesTheEditLineIsSafe)
{
   mLine->setFirstResponder();
   // The script deletes Line from inside its own altCommand, whose next statement still names it.
   // The later keys then arrive at a canvas whose focused control is gone.
   keys("Line.delete(); <ret>");
   EXPECT_EQ(eval("isObject(Line)"), "0");
   keys("more <ret>");
}

TEST_F(GuiConsoleTest, TheExpressionViewFollowsItsExpression)
{
   run("new GuiConsoleTextCtrl(Expr) { profile = EditProfile; expression = \"1 + 2\"; }; Screen.add(Expr);");
   GuiConsoleTextCtrl* expr = find<GuiConsoleTextCtrl>("Expr");
   ASSERT_NE(expr, nullptr);
   expr->onPreRender();
   EXPECT_STREQ(expr->getResult(), "3");
   run("$watched = \"first\"; Expr.setValue(\"$watched\");");
   // The value is the expression's text; the outcome is only available through getResult().
   EXPECT_EQ(eval("Expr.getValue()"), "$watched");
   expr->onPreRender();
   EXPECT_STREQ(expr->getResult(), "first");
   // Only the variable changes here, so the new result can come only from evaluating the
   // expression again in the next frame.
   run("$watched = \"second\";");
   expr->onPreRender();
   EXPECT_STREQ(expr->getResult(), "second");
}

TEST_F(GuiConsoleTest, TheExpressionViewSizesItselfToTheResult)
{
   // The expression is script, so a text needs its own quotes inside the field's quotes. The
   // expected extent is the text's width and the font's height, each plus 4.
   run("new GuiControlProfile(AutoProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; autoSizeWidth = true;"
       " autoSizeHeight = true; };"
       "new GuiConsoleTextCtrl(Expr) { profile = AutoProfile; expression = \"\\\"wide text\\\"\"; }; Screen.add(Expr);");
   GuiConsoleTextCtrl* expr = find<GuiConsoleTextCtrl>("Expr");
   ASSERT_NE(expr, nullptr);
   expr->onPreRender();
   GFont* font = find<GuiControlProfile>("AutoProfile")->mFont;
   EXPECT_EQ(expr->getExtent(), Point2I(S32(font->getStrWidth(reinterpret_cast<const UTF8*>("wide text"))) + 4,
                                         S32(font->getHeight()) + 4));
}

TEST_F(GuiConsoleTest, AnExpressionThatDeletesItsViewIsSafe)
{
   run("new GuiConsoleTextCtrl(Expr) { profile = EditProfile; expression = \"Expr.delete()\"; }; Screen.add(Expr);");
   GuiConsoleTextCtrl* expr = find<GuiConsoleTextCtrl>("Expr");
   ASSERT_NE(expr, nullptr);
   // Holds the object across the call, because the expression deletes the view while onPreRender()
   // is still running on it. The name is gone at once even while this hold lasts.
   SimObjectUse use(expr);
   expr->onPreRender();
   EXPECT_EQ(eval("isObject(Expr)"), "0");
}
