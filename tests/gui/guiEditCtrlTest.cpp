// The GUI editor's selection as tab pages and tab books use it: only an awake editor is
// active; a page pressed in the editor asks it to select the page ("onClearSelected", then
// "onAddSelected" with the page's id) and leaves the press untaken; a tab of a book that is the
// editor's current container selects the page and hands it to the editor; the edited content
// itself becomes the current container.
#include "guiControlsFixture.h"
#include "gui/containers/guiTabBookCtrl.h"
#include "gui/controls/guiTabPageCtrl.h"
#include "gui/editor/guiEditCtrl.h"

namespace
{
class GuiEditCtrlTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      run("function GuiEditCtrl::onClearSelected(%this) { $log = $log @ \"clear;\"; }"
          "function GuiEditCtrl::onAddSelected(%this, %id) { $log = $log @ \"add \" @ %id @ \";\"; }"
          "$log = \"\";");
      mCanvas = show("new GuiControl(Screen) { extent = \"640 480\";"
                     "  new GuiControl(Edited) { extent = \"640 480\";"
                     "    new GuiTabBookCtrl(Book) { position = \"20 20\"; extent = \"300 200\";"
                     "      new GuiTabPageCtrl(One) { text = \"One\"; }; new GuiTabPageCtrl(Two) { text = \"Two\"; }; }; };"
                     "  new GuiEditCtrl(Editor) { extent = \"640 480\"; }; };");
      mEditor = find<GuiEditCtrl>("Editor");
      mEditor->setContentControl(find("Edited"));
   }

   static std::string log()
   {
      const std::string text = eval("$log");
      run("$log = \"\";");
      return text;
   }

   GuiCanvas* mCanvas = nullptr;
   GuiEditCtrl* mEditor = nullptr;
};
} // namespace

TEST_F(GuiEditCtrlTest, OnlyAnAwakeEditorIsActive)
{
   EXPECT_EQ(GuiEditCtrl::getActive(), mEditor);
   run("Screen.remove(Editor);");
   EXPECT_EQ(GuiEditCtrl::getActive(), nullptr);
   // A page pressed without an active editor selects nothing.
   GuiEvent event;
   EXPECT_FALSE(find<GuiTabPageCtrl>("Two")->onMouseDownEditor(event, Point2I(0, 0)));
   EXPECT_EQ(log(), "");
}

TEST_F(GuiEditCtrlTest, APageClickedInTheEditorIsSelected)
{
   GuiTabBookCtrl* book = find<GuiTabBookCtrl>("Book");
   GuiTabPageCtrl* two = find<GuiTabPageCtrl>("Two");
   ASSERT_EQ(book->getActivePage(), two);
   // A press inside the page goes through the editor to the page.
   const Point2I inside = two->localToGlobalCoord(Point2I(50, 50));
   click(mCanvas, inside.x, inside.y);
   EXPECT_EQ(log(), "clear;add " + eval("Two.getId()") + ";");
   EXPECT_FALSE(two->onMouseDownEditor(GuiEvent(), Point2I(0, 0)));
}

TEST_F(GuiEditCtrlTest, ATabOfTheCurrentContainerHandsItsPageToTheEditor)
{
   GuiTabBookCtrl* book = find<GuiTabBookCtrl>("Book");
   GuiEvent event;
   event.mousePoint = book->localToGlobalCoord(Point2I(5, 5)); // the first tab
   // The book is not the current container: the tab only selects its page.
   EXPECT_TRUE(book->onMouseDownEditor(event, Point2I(0, 0)));
   EXPECT_EQ(book->getActivePage(), find<GuiTabPageCtrl>("One"));
   EXPECT_EQ(log(), "");
   mEditor->setCurrentAddSet(book);
   event.mousePoint = book->localToGlobalCoord(Point2I(5, 5));
   run("Book.selectPage(1);");
   EXPECT_TRUE(book->onMouseDownEditor(event, Point2I(0, 0)));
   EXPECT_EQ(log(), "clear;add " + eval("One.getId()") + ";");
   // A press outside the tabs is not taken.
   event.mousePoint = book->localToGlobalCoord(Point2I(100, 150));
   EXPECT_FALSE(book->onMouseDownEditor(event, Point2I(0, 0)));
}

TEST_F(GuiEditCtrlTest, TheEditedContentBecomesTheCurrentContainer)
{
   mEditor->setCurrentAddSet(find("Book"));
   mEditor->select(find("Edited"));
   EXPECT_EQ(mEditor->getCurrentAddSet(), find("Edited"));
   EXPECT_EQ(log(), "");
   // A callback that deletes the editor stops the selection.
   run("function Editor::onClearSelected(%this) { %this.delete(); }");
   mEditor->select(find("One"));
   EXPECT_EQ(eval("isObject(Editor)"), "0");
   EXPECT_EQ(log(), "");
}
