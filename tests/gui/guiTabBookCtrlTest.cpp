// The tab book: tab lines and columns on each edge with full lines widened evenly, the strip
// and page rectangles, a tab longer than the book wrapping alone, tab lengths from the page
// texts once the font is there, selection by script, clicks and page adds with the
// "onTabSelected" callback (also deleting the book), children that are not pages, removed
// pages, and saving.
#include "guiControlsFixture.h"
#include "gui/containers/guiTabBookCtrl.h"

#include <fstream>
#include <sstream>

namespace
{
// Builds tab books from script and compares their rectangles, active page and callbacks with
// values worked out by hand. The layout suite creates the book without showing it, so that no font
// takes part; the other tests go through showBook(), which puts a book with the pages One, Two and
// Three on the screen. A script callback shared by those tests keeps the last selected text in
// $selected and the number of calls in $selections, which shows whether a step selected a page
// silently, once or not at all.
struct TabLayoutCase
{
   const char* name;
   const char* position;
   S32 minTabWidth;
   // In page order. With 100 long tabs in a 250 wide book two fit on a line, and the 50 pixels
   // left over widen each by 25 to 125; the third starts the next line and stays 100. On the left
   // edge 3 x 100 = 300 just fits, so nothing wraps. With 300 long tabs even the first one wraps,
   // so the tabs start at y = 24.
   RectI tabs[3];
   // Spans the whole edge, however short the last line is. Its depth is 24 for each line: 48 for
   // two, and 96 for the long tabs, whose first line stays empty.
   RectI tabRect;
   // What the strip leaves of the book, such as 300 - 48 = 252; the pages are resized to it.
   RectI pageRect;
};

void PrintTo(const TabLayoutCase& c, std::ostream* os) { *os << c.name; }

// A 250 x 300 book of three pages without text (no font before wake): every tab is as long as
// the minimum width.
const TabLayoutCase sLayoutCases[] = {
   {"TopWrapsAndWidensTheFullLine", "Top", 100,
    {{0, 0, 125, 24}, {125, 0, 125, 24}, {0, 24, 100, 24}}, {0, 0, 250, 48}, {0, 48, 250, 252}},
   {"BottomLinesGrowUpwards", "Bottom", 100,
    {{0, 276, 125, 24}, {125, 276, 125, 24}, {0, 252, 100, 24}}, {0, 252, 250, 48}, {0, 0, 250, 252}},
   {"LeftColumnFitsExactly", "Left", 100,
    {{0, 0, 24, 100}, {0, 100, 24, 100}, {0, 200, 24, 100}}, {0, 0, 24, 300}, {24, 0, 226, 300}},
   {"RightColumnAtTheRightEdge", "Right", 100,
    {{226, 0, 24, 100}, {226, 100, 24, 100}, {226, 200, 24, 100}}, {226, 0, 24, 300}, {0, 0, 226, 300}},
   // Closed lines are fitted to the book, so too long tabs shrink to it; the last line keeps
   // its natural length.
   {"LongerThanTheBookWrapsAlone", "Top", 300,
    {{0, 24, 250, 24}, {0, 48, 250, 24}, {0, 72, 300, 24}}, {0, 0, 250, 96}, {0, 96, 250, 204}},
};

class GuiTabLayout : public GuiControlsTest, public ::testing::WithParamInterface<TabLayoutCase>
{
};

class GuiTabBookTest : public GuiControlsTest
{
protected:
   // The callback is defined before a book exists, so selections made while pages are being added
   // are counted too.
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      run("function GuiTabBookCtrl::onTabSelected(%this, %text) { $selected = %text; $selections++; }");
   }

   // The fields are pasted in ahead of the pages, as script wants fields before child objects, and
   // each must end with a semicolon. The returned pointer is good only until script deletes the
   // book.
   GuiTabBookCtrl* showBook(const char* fields = "")
   {
      show(std::string("new GuiControl(Screen) { extent = \"640 480\"; new GuiTabBookCtrl(Book) { extent = \"300 200\"; ") +
           fields +
           " new GuiTabPageCtrl(One) { text = \"One\"; }; new GuiTabPageCtrl(Two) { text = \"Two\"; };"
           " new GuiTabPageCtrl(Three) { text = \"Three\"; }; }; };");
      return find<GuiTabBookCtrl>("Book");
   }
};
} // namespace

TEST_P(GuiTabLayout, PlacesTabsStripAndPages)
{
   const TabLayoutCase& c = GetParam();
   run(std::string("new GuiTabBookCtrl(Book) { extent = \"250 300\"; TabPosition = \"") + c.position +
       "\"; MinTabWidth = " + std::to_string(c.minTabWidth) +
       "; new GuiTabPageCtrl(A); new GuiTabPageCtrl(B); new GuiTabPageCtrl(C); };");
   GuiTabBookCtrl* book = find<GuiTabBookCtrl>("Book");
   ASSERT_EQ(book->getTabs().size(), 3u);
   for (U32 i = 0; i < 3; i++)
      EXPECT_EQ(book->getTabs()[i].tabRect, c.tabs[i]) << i;
   EXPECT_EQ(book->getTabRect(), c.tabRect);
   EXPECT_EQ(book->getPageRect(), c.pageRect);
   EXPECT_EQ(eval("C.position SPC C.extent"),
             std::to_string(c.pageRect.point.x) + " " + std::to_string(c.pageRect.point.y) + " " +
                std::to_string(c.pageRect.extent.x) + " " + std::to_string(c.pageRect.extent.y));
}

INSTANTIATE_TEST_SUITE_P(Edges, GuiTabLayout, ::testing::ValuesIn(sLayoutCases),
                         [](const ::testing::TestParamInfo<TabLayoutCase>& info) { return info.param.name; });

TEST_F(GuiTabBookTest, AwakeTabsMeasureTheirTexts)
{
   run("new GuiControlProfile(GuiTabBookProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };");
   GuiTabBookCtrl* book = showBook("MinTabWidth = 10; TabMargin = 3;");
   GFont* font = fontOf(book);
   ASSERT_NE(font, nullptr);
   const char* texts[] = {"One", "Two", "Three"};
   S32 x = 0;
   for (U32 i = 0; i < 3; i++)
   {
      // Text width plus the margin of 3 on both sides, but at least MinTabWidth, set to 10 here so
      // that the texts decide the lengths.
      const S32 length = getMax(S32(font->getStrWidth(texts[i])) + 6, 10);
      EXPECT_EQ(book->getTabs()[i].tabRect, RectI(x, 0, length, 24)) << texts[i];
      x += length;
   }
}

TEST_F(GuiTabBookTest, TheNewestPageIsActiveAndSelectionHidesTheOthers)
{
   GuiTabBookCtrl* book = showBook();
   EXPECT_EQ(book->getActivePage(), find("Three"));
   // Each added page became active in turn and reported it, hence three calls before the test
   // selects anything.
   EXPECT_EQ(eval("$selected SPC $selections"), "Three 3");
   EXPECT_EQ(eval("One.visible SPC Two.visible SPC Three.visible"), "0 0 1");
   run("Book.selectPage(0);");
   EXPECT_EQ(eval("One.visible SPC Two.visible SPC Three.visible"), "1 0 0");
   EXPECT_EQ(eval("$selected"), "One");
   // Both indexes lie outside 0 to 2: the page stays and the callback is not run, so the count
   // remains 4.
   run("Book.selectPage(3); Book.selectPage(-1);");
   EXPECT_EQ(eval("$selected SPC $selections"), "One 4");
   // A click on the second tab selects it; moving over the third marks it.
   GuiEvent event;
   // Tabs are 64 long and 24 high here, so x = 74 is in the second tab and x = 138 in the third.
   // The last click, at y = 100, is below the strip and selects nothing.
   event.mousePoint.set(64 + 10, 10);
   book->onMouseDown(event);
   EXPECT_EQ(book->getActivePage(), find("Two"));
   event.mousePoint.set(128 + 10, 10);
   book->onMouseMove(event);
   EXPECT_EQ(book->getHoverPage(), find("Three"));
   book->onMouseLeave(event);
   EXPECT_EQ(book->getHoverPage(), nullptr);
   event.mousePoint.set(10, 100);
   book->onMouseDown(event);
   EXPECT_EQ(book->getActivePage(), find("Two"));
}

TEST_F(GuiTabBookTest, AddPageMakesANamedActivePage)
{
   GuiTabBookCtrl* book = showBook();
   run("Book.addPage();");
   ASSERT_EQ(book->getTabs().size(), 4u);
   GuiTabPageCtrl* page = book->getTabs()[3].page;
   EXPECT_EQ(book->getActivePage(), page);
   // The number at the end is 0 although three pages exist, so it is not the page count.
   EXPECT_EQ(std::string(page->getName()), "TabBookPage" + eval("Book.getId()") + "_0");
   EXPECT_EQ(eval("$selected"), page->getText());
}

TEST_F(GuiTabBookTest, OtherChildrenGoToTheActivePageOrTheParent)
{
   GuiTabBookCtrl* book = showBook();
   run("Book.add(new GuiControl(Stray));");
   EXPECT_TRUE(logContains("attempting to add NON GuiTabPageCtrl as child page"));
   EXPECT_EQ(eval("Stray.getParent()"), eval("Three.getId()"));
   EXPECT_EQ(book->getTabs().size(), 3u);
   // Empty needs a parent before Lost is added: with no active page to take the child, the book
   // passes it on to that parent.
   run("new GuiTabBookCtrl(Empty); Screen.add(Empty); Empty.add(new GuiControl(Lost));");
   EXPECT_TRUE(logContains("unable to find active page"));
   EXPECT_EQ(eval("Lost.getParent()"), eval("Screen.getId()"));
}

TEST_F(GuiTabBookTest, RemovedPagesLeaveTheFirstActive)
{
   GuiTabBookCtrl* book = showBook();
   run("$selections = 0; Three.delete();");
   EXPECT_EQ(book->getTabs().size(), 2u);
   EXPECT_EQ(book->getActivePage(), find("One"));
   // The first page takes over from the deleted one without a callback.
   EXPECT_EQ(eval("$selections"), "0");
   // Moving a page to another parent drops its tab just as deleting it does.
   run("Screen.add(Two);");
   EXPECT_EQ(book->getTabs().size(), 1u);
   run("One.delete();");
   EXPECT_EQ(book->getActivePage(), nullptr);
   EXPECT_EQ(book->getTabs().size(), 0u);
}

TEST_F(GuiTabBookTest, SelectionCallbackDeletingTheBook)
{
   showBook();
   // The function on the object's own name is run in place of the class-wide one, so the book is
   // deleted in the middle of selectPage(), together with its pages.
   run("function Book::onTabSelected(%this) { %this.delete(); } Book.selectPage(0);");
   EXPECT_EQ(eval("isObject(Book)"), "0");
   EXPECT_EQ(eval("isObject(One)"), "0");
}

TEST_F(GuiTabBookTest, SavesItsFields)
{
   showBook("TabPosition = \"Left\"; TabHeight = 30;");
   const char* mods[] = {mScratch.c_str()};
   ResourceManager->setModPaths(1, mods);
   run("Book.save(\"" + at("book.gui") + "\");");
   std::stringstream saved;
   saved << std::ifstream(at("book.gui")).rdbuf();
   std::string text = saved.str();
   for (char& ch : text)
      ch = char(tolower(ch));
   EXPECT_NE(text.find("tabposition = \"left\";"), std::string::npos) << text;
   EXPECT_NE(text.find("tabheight = \"30\";"), std::string::npos) << text;
   // Never set by this test: the default is written out as well.
   EXPECT_NE(text.find("mintabwidth = \"64\";"), std::string::npos) << text;
   EXPECT_NE(text.find("new guitabpagectrl(one)"), std::string::npos) << text;
}

TEST_F(GuiTabBookTest, ChangedTabSettingsLayOutBeforeTheNextFrame)
{
   GuiTabBookCtrl* book = showBook();
   EXPECT_EQ(book->getPageRect(), RectI(0, 24, 300, 176));
   run("Book.TabPosition = \"Right\"; Book.TabHeight = 30;");
   book->onPreRender();
   EXPECT_EQ(book->getTabRect(), RectI(270, 0, 30, 200));
   EXPECT_EQ(book->getPageRect(), RectI(0, 0, 270, 200));
   EXPECT_EQ(eval("One.position SPC One.extent"), "0 0 270 200");
   // A height of 0 leaves the page as the height of 30 placed it, instead of giving it the full
   // width of 300.
   run("Book.TabHeight = 0;");
   book->onPreRender();
   EXPECT_EQ(book->getPageRect(), RectI(0, 0, 270, 200));
}
