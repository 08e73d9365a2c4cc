// The debugger's file view without a window: lines with tabs as three spaces and no carriage
// returns, opening through the resource manager (a missing file keeps the old lines), the
// stop line, breakpoints in range only, the search walking every match without case (on a
// real licence text too, with and without carriage returns), margin presses asking for
// breakpoints, a drag past a line's end, and the cursor-watch calls only when they change.
#include "guiControlsFixture.h"
#include "gui/editor/dbgFileView.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
class DbgFileViewTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      PrintedLines::start();
      run("function DbgFileView::onSetBreakPoint(%this, %line) { $log = $log @ \"set \" @ %line @ \";\"; }"
          "function DbgFileView::onRemoveBreakPoint(%this, %line) { $log = $log @ \"remove \" @ %line @ \";\"; }"
          "function DbgSetCursorWatch(%name) { $watch = $watch @ \"[\" @ %name @ \"]\"; }");
   }

   void TearDown() override
   {
      PrintedLines::stop();
      GuiControlsTest::TearDown();
   }

   /// A file the resource manager finds, and a view showing it.
   DbgFileView* viewOf(const std::string& name, const std::string& text)
   {
      writeTextFile(at(name), text);
      ResourceManager->addCreatedPath(at(name).c_str());
      run("if (!isObject(DbgProfile)) new GuiControlProfile(DbgProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
          "if (isObject(View)) View.delete(); new DbgFileView(View) { profile = DbgProfile; extent = \"400 300\"; };");
      DbgFileView* view = find<DbgFileView>("View");
      EXPECT_EQ(eval("View.open(\"" + at(name) + "\")"), "1");
      return view;
   }

   static std::string findAll(const char* text, int times)
   {
      std::string results;
      for (int i = 0; i < times; i++)
         results += eval(std::string("View.findString(\"") + text + "\")");
      return results;
   }

   static std::string log()
   {
      const std::string text = eval("$log");
      run("$log = \"\";");
      return text;
   }
};

size_t countWithGrep(const std::string& path, const char* word)
{
   FILE* pipe = ::popen(("grep -oi " + std::string(word) + " '" + path + "' | wc -l").c_str(), "r");
   if (!pipe)
      return 0;
   char text[64] = {};
   const size_t got = fread(text, 1, sizeof(text) - 1, pipe);
   ::pclose(pipe);
   return got ? size_t(std::stoul(text)) : 0;
}
} // namespace

TEST_F(DbgFileViewTest, LinesSearchAndTheStopLine)
{
   DbgFileView* view = viewOf("lines.cs", "a\tb\r\nfoo Foo\r\nlast");
   ASSERT_EQ(view->getLines().size(), 3u);
   EXPECT_EQ(view->getLines()[0].text, "a   b");
   EXPECT_EQ(view->getLines()[1].text, "foo Foo");
   EXPECT_EQ(view->getLines()[2].text, "last");

   EXPECT_EQ(findAll("foo", 4), "1101");
   EXPECT_EQ(view->getHighlightStart(), 0);
   EXPECT_EQ(eval("View.findString(\"FOO\")"), "1");
   EXPECT_EQ(view->getHighlightStart(), 4);
   EXPECT_EQ(view->getHighlightEnd(), 7);
   EXPECT_EQ(eval("View.findString(\"last\")"), "1");
   EXPECT_EQ(view->getFindLine(), 2);
   EXPECT_EQ(eval("View.findString(\"\")"), "0");
   // Tabs count as three spaces for search positions.
   EXPECT_EQ(eval("View.findString(\"b\")"), "1");
   EXPECT_EQ(view->getHighlightStart(), 4);

   EXPECT_EQ(eval("View.getCurrentLine()"), "\t-1");
   run("View.setCurrentLine(2, 1);");
   EXPECT_EQ(eval("View.getCurrentLine()"), at("lines.cs") + "\t2");
   run("View.setCurrentLine(1, 0);");
   EXPECT_EQ(eval("View.getCurrentLine()"), at("lines.cs") + "\t2");
   // A stop past the last line is recorded; there is no row to scroll to.
   run("View.setCurrentLine(40, 1);");
   EXPECT_EQ(eval("View.getCurrentLine()"), at("lines.cs") + "\t40");

   EXPECT_EQ(eval("View.open(\"QMV/none.txt\")"), "0");
   EXPECT_TRUE(PrintedLines::printed("DbgFileView: unable to open file QMV/none.txt."));
   EXPECT_EQ(view->getLines().size(), 3u);
   EXPECT_EQ(eval("View.open(\"\")"), "0");
   EXPECT_EQ(eval("View.open(\"" + at("lines.cs") + "\")"), "1");
}

TEST_F(DbgFileViewTest, SplittingKeepsALastLineWithoutLineFeedOnly)
{
   struct Case
   {
      const char* text;
      std::vector<std::string> lines;
   };
   const Case cases[] = {
      {"one\ntwo\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},
      {"\n\n", {"", ""}},
      {"x\r\n\r\n", {"x", ""}},
      {"\t\t", {"      "}},
      {"", {}},
   };
   for (const Case& c : cases)
   {
      std::vector<std::string> lines;
      for (const DbgFileView::Line& line : DbgFileView::splitLines(c.text, U32(strlen(c.text))))
         lines.push_back(line.text);
      EXPECT_EQ(lines, c.lines) << c.text;
   }
}

TEST_F(DbgFileViewTest, BreakpointsOnlyOnLinesInRange)
{
   DbgFileView* view = viewOf("b.cs", "1\n2\n3\n");
   run("View.setBreakPosition(0); View.setBreakPosition(4); View.setBreak(-1); View.setBreakPosition(2); View.setBreak(3);");
   EXPECT_FALSE(view->getLines()[0].breakable);
   EXPECT_TRUE(view->getLines()[1].breakable);
   EXPECT_TRUE(view->getLines()[2].breakpoint);
   run("View.removeBreak(3); View.clearBreakPositions();");
   EXPECT_FALSE(view->getLines()[1].breakable);
   EXPECT_FALSE(view->getLines()[2].breakpoint);
}

TEST_F(DbgFileViewTest, TheSearchFindsEveryMatchOfARealText)
{
   const char* licence = "/usr/share/common-licenses/GPL-3";
   std::ifstream in(licence, std::ios::binary);
   if (!in)
      GTEST_SKIP() << "no licence text at " << licence;
   std::stringstream text;
   text << in.rdbuf();
   std::string dos;
   for (char c : text.str())
   {
      if (c == '\n')
         dos += '\r';
      dos += c;
   }
   for (const std::string& body : {text.str(), dos})
   {
      viewOf("GPL-3.txt", body);
      const size_t expected = countWithGrep(at("GPL-3.txt"), "warranty");
      ASSERT_GT(expected, 0u);
      size_t found = 0;
      while (eval("View.findString(\"warranty\")") == "1" && found < 10000)
         found++;
      EXPECT_EQ(found, expected);
      // After the failure the search starts again at the top.
      EXPECT_EQ(eval("View.findString(\"warranty\")"), "1");
   }
}

TEST_F(DbgFileViewTest, MarginPressesAskForBreakpointsAndADragPastTheEndHighlightsToIt)
{
   DbgFileView* view = viewOf("m.cs", "echo(1);\n%x = $y;\nend();\n");
   GuiCanvas* canvas = makeCanvas();
   run("new GuiControl(Screen) { extent = \"640 480\"; }; Screen.add(View);");
   canvas->setContent(find("Screen"));
   run("View.setBreakPosition(2);");
   const S32 rowHeight = view->getCellSize().y;
   ASSERT_GT(rowHeight, 0);
   GuiEvent press;
   press.mouseClickCount = 1;
   press.mousePoint = view->localToGlobalCoord(Point2I(5, rowHeight + 1));
   view->onMouseDown(press);
   EXPECT_EQ(log(), "set 2;");
   run("View.setBreak(2);");
   view->onMouseDown(press);
   EXPECT_EQ(log(), "remove 2;");
   // An unbreakable line asks for nothing.
   press.mousePoint = view->localToGlobalCoord(Point2I(5, 1));
   view->onMouseDown(press);
   EXPECT_EQ(log(), "");

   // A press on the text starts a selection; a drag far past the line's end runs to its end.
   press.mousePoint = view->localToGlobalCoord(Point2I(DbgFileView::TextLeft + 1, 1));
   view->onMouseDown(press);
   EXPECT_EQ(view->getSelectedCell(), Point2I(0, 0));
   ASSERT_TRUE(view->isSelecting());
   GuiEvent drag = press;
   drag.mousePoint = view->localToGlobalCoord(Point2I(5000, 1));
   view->onMouseDragged(drag);
   EXPECT_EQ(view->getHighlightEnd(), S32(view->getLines()[0].text.size()) + 1);
   canvas->renderFrame(false);
   view->onMouseUp(drag);
   EXPECT_FALSE(view->isSelecting());
}

TEST_F(DbgFileViewTest, TheCursorWatchIsCalledOnlyWhenItChanges)
{
   viewOf("w.cs", "%x = $y;\n");
   GuiCanvas* canvas = makeCanvas();
   run("new GuiControl(Screen) { extent = \"640 480\"; }; Screen.add(View); $watch = \"\";");
   canvas->setContent(find("Screen"));
   DbgFileView* view = find<DbgFileView>("View");
   const Point2I overX = view->localToGlobalCoord(Point2I(DbgFileView::TextLeft + 2, 2));
   moveTo(canvas, overX.x, overX.y);
   // Without a stop line nothing is watched, and no "" is sent frame after frame.
   for (int i = 0; i < 3; i++)
      view->onPreRender();
   EXPECT_EQ(eval("$watch"), "");
   run("View.setCurrentLine(1, 1);");
   view->onPreRender();
   view->onPreRender();
   EXPECT_EQ(view->getVariable(), "%x");
   const Point2I past = view->localToGlobalCoord(Point2I(390, 2));
   moveTo(canvas, past.x, past.y);
   view->onPreRender();
   view->onPreRender();
   EXPECT_EQ(eval("$watch"), "[%x][]");
}
