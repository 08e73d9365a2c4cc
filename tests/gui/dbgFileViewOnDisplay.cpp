// The debugger's file view in a real window, driven by crafted journals: a click in the margin
// of a breakable line asks for a breakpoint there, a second click after the breakpoint is set
// asks for its removal, and a drag from the text far past the line's end highlights to the end.
#include "guiDisplayFixture.h"
#include "../sim/journalWriter.h"
#include "gui/editor/dbgFileView.h"
#include "platform/event.h"

#include <filesystem>
#include <fstream>

namespace
{
class DbgFileViewDisplayTest : public GuiDisplayTest
{
protected:
   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      ASSERT_NE(Canvas, nullptr);
      std::ofstream("dbgFileViewOnDisplay.cs", std::ios::binary) << "echo(1);\n%x = $y;\nend();\n";
      ResourceManager->addCreatedPath("dbgFileViewOnDisplay.cs");
      Con::evaluate("if (isObject(Screen)) Screen.delete(); $log = \"\";"
                    "function DbgFileView::onSetBreakPoint(%this, %line) { $log = $log @ \"set \" @ %line @ \";\"; }"
                    "function DbgFileView::onRemoveBreakPoint(%this, %line) { $log = $log @ \"remove \" @ %line @ \";\"; }"
                    "new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                    "  new DbgFileView(View) { position = \"100 100\"; extent = \"400 200\"; }; };"
                    "Canvas.setContent(Screen); View.open(\"dbgFileViewOnDisplay.cs\"); View.setBreakPosition(2);");
      pump(300);
   }

   void TearDown() override
   {
      std::filesystem::remove("dbgFileViewOnDisplay.cs");
      std::filesystem::remove("dbgFileViewOnDisplay.jrn");
   }

   /// Plays the journal to its end (one record a pass) and a few frames after it.
   static void play(const JournalWriter& journal)
   {
      journal.save("dbgFileViewOnDisplay.jrn");
      Con::evaluate("playJournal(\"dbgFileViewOnDisplay.jrn\");");
      pump(300);
   }

   static JournalWriter click(S32 x, S32 y)
   {
      JournalWriter journal;
      journal.mouseTo(x, y).button(0, MakeAction).button(0, BreakAction);
      return journal;
   }

   static std::string log()
   {
      const std::string text = eval("$log");
      Con::evaluate("$log = \"\";");
      return text;
   }
};
} // namespace

TEST_F(DbgFileViewDisplayTest, MarginClicksAskForBreakpointsAndADragHighlightsToTheLineEnd)
{
   DbgFileView* view = nullptr;
   ASSERT_TRUE(Sim::findObject("View", view));
   const S32 row = view->getCellSize().y;
   ASSERT_GT(row, 2);
   play(click(105, 100 + row + row / 2));
   EXPECT_EQ(log(), "set 2;");
   Con::evaluate("View.setBreak(2);");
   play(click(105, 100 + row + row / 2));
   EXPECT_EQ(log(), "remove 2;");
   // The first line is not breakable.
   play(click(105, 100 + row / 2));
   EXPECT_EQ(log(), "");

   JournalWriter drag;
   drag.mouseTo(100 + DbgFileView::TextLeft + 2, 100 + row / 2).button(0, MakeAction);
   drag.mouseTo(300, 100 + row / 2).mouseTo(480, 100 + row / 2);
   play(drag);
   EXPECT_EQ(view->getSelectedCell(), Point2I(0, 0));
   EXPECT_TRUE(view->isSelecting());
   EXPECT_EQ(view->getHighlightStart(), 0);
   EXPECT_EQ(view->getHighlightEnd(), S32(view->getLines()[0].text.size()) + 1);
   JournalWriter release;
   release.button(0, BreakAction);
   play(release);
   EXPECT_FALSE(view->isSelecting());
}
