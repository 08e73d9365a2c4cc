// The text list without a window: sorting by column, alphabetically and by number (texts that
// read as no number, "nan" and "inf" among them, keep a consistent order), rows added,
// inserted, replaced and removed by id and by row, active flags and the selection, the keys
// that move the selection without callbacks, the cell size from the font and the scroll
// parent, column offsets scaled with the parent, and a double click that deletes the list.
#include "guiControlsFixture.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiTextListCtrl.h"

namespace
{
class GuiTextListTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      run("new GuiControlProfile(GuiTextListProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
          "function GuiTextListCtrl::onSelect(%this, %id, %text) { $selected = %id SPC %text; $selects++; }"
          "function GuiTextListCtrl::onDeleteKey(%this, %id) { $deleted = %id; }");
   }

   /// A list in a 200 x 100 scroll control at 10 10, awake.
   GuiTextListCtrl* showList(const char* fields = "")
   {
      show(std::string("new GuiControl(Screen) { extent = \"640 480\";"
                       "  new GuiScrollCtrl(Scroll) { position = \"10 10\"; extent = \"200 100\";"
                       "    new GuiTextListCtrl(List) { ") +
           fields + " }; }; };");
      return find<GuiTextListCtrl>("List");
   }

   static std::string rows()
   {
      return eval("List.getRowText(0) @ \"|\" @ List.getRowText(1) @ \"|\" @ List.getRowText(2)");
   }

   static GuiEvent key(U8 code)
   {
      GuiEvent event;
      event.keyCode = code;
      return event;
   }
};

struct SortCase
{
   const char* name;
   const char* texts[3];
   const char* call;
   const char* sorted;
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

const SortCase sSortCases[] = {
   {"AlphabeticalIgnoresCase", {"b", "A", "c"}, "sort(0)", "A|b|c"},
   {"AlphabeticalDecreasing", {"b", "A", "c"}, "sort(0, false)", "c|b|A"},
   {"NumericalByValue", {"10", "9", "100"}, "sortNumerical(0)", "9|10|100"},
   {"AlphabeticalByText", {"10", "9", "100"}, "sort(0)", "10|100|9"},
   {"NumericalDecreasing", {"10", "9", "100"}, "sortNumerical(0, false)", "100|10|9"},
   // A row without the column sorts as an empty column: first when increasing.
   {"MissingColumnIsEmpty", {"a\tz", "b", "c\ty"}, "sort(1)", "b|c\ty|a\tz"},
   // Later columns break ties in the column sorted by.
   {"LaterColumnsBreakTies", {"x\t1\tb", "y\t1\ta", "z\t0"}, "sort(1)", "z\t0|y\t1\ta|x\t1\tb"},
   // Only decimal numbers are read: "nan" and "inf" are texts that read as 0.
   {"NanAndInfTextsReadAsZero", {"nan", "2", "-1"}, "sortNumerical(0)", "-1|nan|2"},
   {"InfTextReadsAsZero", {"3", "inf", "-2"}, "sortNumerical(0)", "-2|inf|3"},
   // Beyond the float range a number is infinite; two infinities are equal.
   {"OverflowIsInfinite", {"1e39", "-1e39", "3"}, "sortNumerical(0)", "-1e39|3|1e39"},
   {"EqualInfinities", {"1e39", "5", "1e39"}, "sortNumerical(0)", "5|1e39|1e39"},
};

class GuiTextListSort : public GuiTextListTest, public ::testing::WithParamInterface<SortCase>
{
};
} // namespace

TEST_P(GuiTextListSort, OrdersRows)
{
   const SortCase& c = GetParam();
   GuiTextListCtrl* list = showList();
   for (U32 i = 0; i < 3; i++)
      list->addEntry(i, c.texts[i]);
   list->setSelectedCell(Point2I(0, 1));
   run("$selects = 0; List." + std::string(c.call) + ";");
   EXPECT_EQ(rows(), c.sorted);
   // The selected row number stays and no callback runs.
   EXPECT_EQ(eval("List.getSelectedRow()"), "1");
   EXPECT_EQ(eval("$selects"), "0");
}

INSTANTIATE_TEST_SUITE_P(Cases, GuiTextListSort, ::testing::ValuesIn(sSortCases),
                         [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

TEST_F(GuiTextListTest, NumericalSortOfManyOddTextsKeepsAStrictOrder)
{
   // An inconsistent comparison (the difference of two infinities is no number) lets an
   // unstable sort misorder or read past the rows; every text and every infinity must still
   // end in one order.
   GuiTextListCtrl* list = showList();
   const char* texts[] = {"nan", "inf", "1e39", "x", "1", "-1e39", "-nan", "0", "", "2e40", "-2e40", "3.5"};
   for (U32 i = 0; i < 400; i++)
      list->addEntry(i, texts[(i * 7) % (sizeof(texts) / sizeof(texts[0]))]);
   list->sortNumerical(0);
   ASSERT_EQ(list->rowCount(), 400u);
   for (U32 i = 1; i < list->rowCount(); i++)
   {
      const F32 a = Platform::atof(list->entry(i - 1).text);
      const F32 b = Platform::atof(list->entry(i).text);
      EXPECT_FALSE(std::isnan(a) && !std::isnan(b)) << i;
      if (!std::isnan(a) && !std::isnan(b))
      {
         EXPECT_LE(a, b) << i;
      }
   }
}

TEST_F(GuiTextListTest, RowsByIdAndIndex)
{
   showList();
   run("List.addRow(1, \"one\"); List.addRow(2, \"two\"); List.addRow(3, \"three\");");
   EXPECT_EQ(eval("List.addRow(5, \"five\", 0)"), "3");
   EXPECT_EQ(rows(), "five|one|two");
   EXPECT_EQ(eval("List.addRow(6, \"six\", -4)"), "4");
   EXPECT_EQ(eval("List.getRowText(0)"), "six");
   // Two rows with one id: look-ups, replacement and removal act on the first.
   run("List.clear(); List.addRow(7, \"a\"); List.addRow(7, \"b\"); List.addRow(8, \"c\");");
   EXPECT_EQ(eval("List.getRowNumById(7)"), "0");
   run("List.setRowById(7, \"A\");");
   EXPECT_EQ(rows(), "A|b|c");
   run("List.removeRowById(7);");
   EXPECT_EQ(eval("List.getRowText(0) @ \"|\" @ List.getRowText(1)"), "b|c");
   // A new id through setRowById appends.
   run("List.setRowById(9, \"d\");");
   EXPECT_EQ(eval("List.rowCount() SPC List.getRowId(2)"), "3 9");
   // Rows and ids outside the list.
   EXPECT_EQ(eval("List.getRowId(3) SPC List.getRowId(-1) SPC List.getRowNumById(99)"), "-1 -1 -1");
   EXPECT_EQ(eval("List.getRowText(7) @ List.getRowTextById(99)"), "");
   run("List.removeRow(5); List.removeRow(-1);");
   EXPECT_EQ(eval("List.rowCount()"), "3");
   EXPECT_EQ(eval("List.findTextIndex(\"C\")"), "1");
   EXPECT_EQ(eval("List.findTextIndex(\"zz\")"), "-1");
}

TEST_F(GuiTextListTest, SelectionByRowIdAndValue)
{
   showList();
   run("List.addRow(10, \"ten\"); List.addRow(20, \"twenty\"); $selects = 0;");
   run("List.setSelectedById(20);");
   EXPECT_EQ(eval("List.getSelectedId() SPC List.getSelectedRow() SPC List.getValue()"), "20 1 twenty");
   EXPECT_EQ(eval("$selected"), "20 twenty");
   run("List.setSelectedById(99);");
   EXPECT_EQ(eval("List.getSelectedRow()"), "1");
   run("List.setSelectedRow(5);");
   EXPECT_EQ(eval("List.getSelectedId() SPC List.getSelectedRow()"), "-1 -1");
   run("List.setValue(\"TEN\");");
   EXPECT_EQ(eval("List.getSelectedId()"), "10");
   run("List.setValue(\"none\");");
   EXPECT_EQ(eval("List.getSelectedRow()"), "-1");
   run("List.setSelectedRow(0); List.removeRow(1);");
   EXPECT_EQ(eval("List.getSelectedRow()"), "-1");
}

TEST_F(GuiTextListTest, DeactivatingOnlyTheSelectedRowClearsTheSelection)
{
   showList();
   run("List.addRow(1, \"a\"); List.addRow(2, \"b\"); List.setSelectedRow(0);");
   run("List.setRowActive(2, false);");
   EXPECT_EQ(eval("List.getSelectedRow() SPC List.isRowActive(2) SPC List.isRowActive(1)"), "0 0 1");
   run("List.setRowActive(1, false);");
   EXPECT_EQ(eval("List.getSelectedRow() SPC List.isRowActive(99)"), "-1 0");
}

TEST_F(GuiTextListTest, KeysMoveTheSelectionWithoutCallbacksAndScroll)
{
   GuiTextListCtrl* list = showList();
   for (U32 i = 0; i < 20; i++)
      list->addEntry(i, "row");
   GuiScrollCtrl* scroll = find<GuiScrollCtrl>("Scroll");
   const S32 h = list->getCellSize().y;
   run("$selects = 0; $alt = 0; List.altCommand = \"$alt++;\";");
   EXPECT_TRUE(list->onKeyDown(key(KEY_DOWN)));
   EXPECT_EQ(list->getSelectedCell().y, 0);
   EXPECT_TRUE(list->onKeyDown(key(KEY_END)));
   EXPECT_EQ(list->getSelectedCell().y, 19);
   const S32 bottom = scroll->getScrollOffset().y;
   EXPECT_GT(bottom, 0);
   // Down on the last row changes nothing and still counts as handled.
   EXPECT_TRUE(list->onKeyDown(key(KEY_DOWN)));
   EXPECT_EQ(list->getSelectedCell().y, 19);
   EXPECT_TRUE(list->onKeyDown(key(KEY_UP)));
   EXPECT_EQ(list->getSelectedCell().y, 18);
   EXPECT_EQ(scroll->getScrollOffset().y, bottom - h);
   EXPECT_TRUE(list->onKeyDown(key(KEY_HOME)));
   EXPECT_EQ(list->getSelectedCell().y, 0);
   EXPECT_EQ(scroll->getScrollOffset().y, 0);
   EXPECT_TRUE(list->onKeyDown(key(KEY_RETURN)));
   EXPECT_TRUE(list->onKeyDown(key(KEY_DELETE)));
   EXPECT_EQ(eval("$selects SPC $alt SPC $deleted"), "0 1 0");
}

TEST_F(GuiTextListTest, CellsFollowTheFontAndTheScrollWidth)
{
   GuiTextListCtrl* list = showList();
   list->addEntry(1, "a fairly long row of text");
   GFont* font = fontOf(list);
   ASSERT_NE(font, nullptr);
   const S32 height = S32(font->getHeight()) + 2;
   EXPECT_EQ(list->getCellSize().y, height);
   EXPECT_EQ(list->getCellSize().x, find<GuiScrollCtrl>("Scroll")->getContentExtent().x);
   // Without fitting: the widest row plus its column offset plus 8.
   run("List.fitParentWidth = false; List.columns = \"0 -1 60\";");
   list->addEntry(2, "ab\thidden\tcd");
   const S32 third = S32(font->getStrWidth(reinterpret_cast<const UTF8*>("cd"))) + 60;
   const S32 first = S32(font->getStrWidth(reinterpret_cast<const UTF8*>("a fairly long row of text")));
   EXPECT_EQ(list->getCellSize().x, getMax(first, third) + 8);
   EXPECT_EQ(list->getExtent().y, 2 * height);
}

TEST_F(GuiTextListTest, ColumnOffsetsScaleWithTheParentWidth)
{
   show("new GuiControl(Screen) { extent = \"640 480\";"
        "  new GuiControl(Holder) { extent = \"200 100\";"
        "    new GuiTextListCtrl(List) { columns = \"0 100\"; }; }; };");
   run("Holder.resize(0, 0, 300, 100);");
   EXPECT_EQ(eval("List.columns"), "0 150");
}

TEST_F(GuiTextListTest, ClickSelectsWithCallbackAndADoubleClickMayDeleteTheList)
{
   GuiTextListCtrl* list = showList("altCommand = \"List.delete();\";");
   list->addEntry(4, "four");
   list->addEntry(5, "five");
   GuiCanvas* root = list->getRoot();
   const Point2I second = list->localToGlobalCoord(Point2I(5, list->getCellSize().y + 2));
   click(root, second.x, second.y);
   EXPECT_EQ(eval("$selected"), "5 five");
   // The second press of a double click runs the alt command, which deletes the list.
   click(root, second.x, second.y);
   EXPECT_EQ(eval("isObject(List)"), "0");
}
