// The GUI editor: tab pages and books selecting through the published editor; the script
// operations (justify, getSelected, the clipboard file and its refusals); the mouse and keys
// driven by synthetic events (knobs, sizing, shift-drag, rectangle, delete keys) and the
// selection's safe pointers when script deletes what it holds.
#include "guiControlsFixture.h"
#include "gui/containers/guiTabBookCtrl.h"
#include "gui/controls/guiTabPageCtrl.h"
#include "gui/editor/guiEditCtrl.h"
#include "platform/event.h"
#include "platform/platformInput.h"

#include <fstream>
#include <sstream>

namespace
{
// Puts a real editor over a small control tree and records its script callbacks as text, so a test
// can compare both the resulting geometry and the exact order of reports. Tests call edit() first;
// most then call the editor's mouse and key handlers directly, while one clicks through the
// canvas.
class GuiEditCtrlTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      PrintedLines::start();
      // The callbacks are declared on the class namespace, so an editor under any name reports
      // here. Each one appends a word ending in ";" to $log, which makes the order of calls
      // comparable as a single string such as "clear;add CtlA;select CtlA;".
      run("function GuiEditCtrl::onClearSelected(%this) { $log = $log @ \"clear;\"; }"
          "function GuiEditCtrl::onAddSelected(%this, %id) { $log = $log @ \"add \" @ %id.getName() @ \";\"; }"
          "function GuiEditCtrl::onRemoveSelected(%this, %id) { $log = $log @ \"remove \" @ %id.getName() @ \";\"; }"
          "function GuiEditCtrl::onSelect(%this, %id) { $log = $log @ \"select \" @ %id.getName() @ \";\"; }"
          "function GuiEditCtrl::onDelete(%this) { $log = $log @ \"delete;\"; }");
   }

   void TearDown() override
   {
      // Undoes SetUp in reverse order, so printed lines are captured only while the base fixture
      // is set up.
      PrintedLines::stop();
      GuiControlsTest::TearDown();
   }

   /// Shows the root (640 x 480, holding the script's controls) with the editor over it, rooted there.
   void edit(const std::string& controls)
   {
      // A test may call edit() several times. The previous screen and canvas go first because the
      // new ones reuse their names, and the isObject checks let the first call pass when neither
      // exists.
      run("if (isObject(Screen)) Screen.delete(); if (isObject(TestCanvas)) TestCanvas.delete();");
      mCanvas = show("new GuiControl(Screen) { extent = \"640 480\";"
                     "  new GuiControl(Root) { extent = \"640 480\";" +
                     controls +
                     "  };"
                     "  new GuiEditCtrl(Editor) { extent = \"640 480\"; }; };");
      mEditor = find<GuiEditCtrl>("Editor");
      // Editor and Root both start at 0 0 with the same extent, so a mouse position given to the
      // editor is also a position inside the root.
      run("Editor.setRoot(Root);");
      // Waking the editor reports "clear;" by itself. Emptying the log here means a test sees only
      // what it causes.
      log();
   }

   // Returns the declaration of one control, to be joined with others into the text for edit().
   // The extra fields go inside the braces and must bring their own semicolons, as in "locked =
   // true;". The whole declaration has to fit the 256 byte buffer.
   static std::string control(const char* name, S32 x, S32 y, S32 w, S32 h, const std::string& more = "")
   {
      char text[256];
      Platform::sprintf(text, sizeof(text), "new GuiControl(%s) { position = \"%d %d\"; extent = \"%d %d\"; %s };",
                        name, x, y, w, h, more.c_str());
      return text;
   }

   // Reading also empties the log, so each check covers just the callbacks since the last call.
   // Tests also call it for that effect alone, to drop reports from their preparation.
   static std::string log()
   {
      const std::string text = eval("$log");
      run("$log = \"\";");
      return text;
   }

   static std::string idOf(const char* name) { return eval(std::string(name) + ".getId()"); }

   // Gives "x y width height", with x and y relative to the parent control.
   static std::string bounds(const char* name)
   {
      return eval(std::string(name) + ".position SPC " + name + ".extent");
   }

   // Makes a single-click event for passing straight to the editor's handlers. The modifier
   // belongs to this one event, so a press and the drags after it can differ in whether Shift is
   // held.
   static GuiEvent mouseAt(S32 x, S32 y, U8 modifier = 0)
   {
      GuiEvent event;
      event.mousePoint.set(x, y);
      event.modifier = modifier;
      event.mouseClickCount = 1;
      return event;
   }

   static GuiEvent key(U8 code, U8 modifier = 0)
   {
      GuiEvent event;
      event.keyCode = code;
      event.modifier = modifier;
      return event;
   }

   /// Writes a file the resource manager then finds, as a file the game saved.
   void writeFound(const std::string& name, const std::string& text) const
   {
      writeTextFile(at(name), text);
      ResourceManager->addCreatedPath(at(name).c_str());
   }

   std::string readFile(const std::string& name) const
   {
      // Binary mode keeps every "\r" as written, which the clipboard test needs because it checks
      // the line endings.
      std::ifstream in(at(name), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
   }

   // Both pointers are set again by edit(). Once script deletes the editor or its screen they must
   // not be used until edit() has run again.
   GuiCanvas* mCanvas = nullptr;
   GuiEditCtrl* mEditor = nullptr;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Tab books and pages

TEST_F(GuiEditCtrlTest, OnlyAnAwakeEditorIsActive)
{
   edit("");
   EXPECT_EQ(GuiEditCtrl::getActive(), mEditor);
   // Taking the editor out of the shown screen puts it to sleep, and with that no editor is
   // active.
   run("Screen.remove(Editor);");
   EXPECT_EQ(GuiEditCtrl::getActive(), nullptr);
   // A page pressed without an awake editor selects nothing.
   run("new GuiTabBookCtrl(Book) { new GuiTabPageCtrl(One); };");
   EXPECT_FALSE(find<GuiTabPageCtrl>("One")->onMouseDownEditor(GuiEvent(), Point2I(0, 0)));
   EXPECT_EQ(log(), "");
   run("Screen.add(Editor);");
   // Coming back to the screen clears the selection and reports it, even though nothing was
   // selected.
   EXPECT_EQ(log(), "clear;");
}

TEST_F(GuiEditCtrlTest, APageClickedInTheEditorIsSelected)
{
   edit("new GuiTabBookCtrl(Book) { position = \"20 20\"; extent = \"300 200\";"
        "  new GuiTabPageCtrl(One) { text = \"One\"; }; new GuiTabPageCtrl(Two) { text = \"Two\"; }; };");
   GuiTabPageCtrl* two = find<GuiTabPageCtrl>("Two");
   // The page added last is the active one, so the click below lands on Two and not on One.
   ASSERT_EQ(find<GuiTabBookCtrl>("Book")->getActivePage(), two);
   const Point2I inside = two->localToGlobalCoord(Point2I(50, 50));
   // This press goes through the canvas, so the page under the editor has to pass itself on to the
   // active editor for the selection to happen.
   click(mCanvas, inside.x, inside.y);
   EXPECT_EQ(log(), "clear;add Two;select Two;");
   EXPECT_EQ(mEditor->getSelectedText(), idOf("Two") + " ");
   // Selecting a page makes its parent, the book, the add set.
   EXPECT_EQ(mEditor->getCurrentAddSet(), find("Book"));
}

TEST_F(GuiEditCtrlTest, ATabOfTheAddSetHandsItsPageToTheEditor)
{
   edit("new GuiTabBookCtrl(Book) { position = \"20 20\"; extent = \"300 200\";"
        "  new GuiTabPageCtrl(One) { text = \"One\"; }; new GuiTabPageCtrl(Two) { text = \"Two\"; }; };");
   GuiTabBookCtrl* book = find<GuiTabBookCtrl>("Book");
   GuiEvent event = mouseAt(0, 0);
   event.mousePoint = book->localToGlobalCoord(Point2I(5, 5)); // the first tab
   // The book is not the add set: the tab only selects its page.
   EXPECT_TRUE(book->onMouseDownEditor(event, Point2I(0, 0)));
   EXPECT_EQ(book->getActivePage(), find<GuiTabPageCtrl>("One"));
   EXPECT_EQ(log(), "");
   // Page index 1 is Two, so the next press on the first tab has to change the page again. The log
   // is then emptied to leave only the reports of that press.
   run("Editor.setCurrentAddSet(Book); Book.selectPage(1);");
   log();
   EXPECT_TRUE(book->onMouseDownEditor(event, Point2I(0, 0)));
   EXPECT_EQ(log(), "clear;add One;");
   // A point in the body of the book, below its tabs, is not taken by the book: the handler
   // returns false.
   event.mousePoint = book->localToGlobalCoord(Point2I(100, 150));
   EXPECT_FALSE(book->onMouseDownEditor(event, Point2I(0, 0)));
}

// ---------------------------------------------------------------------------------------------
// Script operations

TEST_F(GuiEditCtrlTest, JustifyAlignsAndSpreadsTheSelection)
{
   struct Case
   {
      const char* name;
      U32 mode;
      std::vector<Point2I> positions; // all 100 x 20, or 10 x 10 for the spreads
      bool small;
      std::vector<Point2I> expected;
   };
   // Centred: the controls span 0 to 150, the middle is 75, and a width of 100 puts both at 75 -
   // 50 = 25. Mode 2 places them at 51, so they end at 51 + 100 = 151, where the furthest edge was
   // 150; mode 4 does the same downwards, 41 + 20 = 61 against 60. Spread: three controls of 10 in
   // a span of 100 leave 70, so two gaps of 35, and the middle one goes to 10 + 35 = 45.
   const Case cases[] = {
      {"left", 0, {{10, 0}, {50, 40}}, false, {{10, 0}, {10, 40}}},
      {"centred", 1, {{0, 0}, {50, 40}}, false, {{25, 0}, {25, 40}}},
      {"rightEndsOnePast", 2, {{0, 0}, {50, 40}}, false, {{51, 0}, {51, 40}}},
      {"top", 3, {{0, 30}, {50, 40}}, false, {{0, 30}, {50, 30}}},
      {"bottomEndsOnePast", 4, {{0, 0}, {50, 40}}, false, {{0, 41}, {50, 41}}},
      {"spreadAcross", 6, {{90, 5}, {0, 5}, {20, 5}}, true, {{90, 5}, {0, 5}, {45, 5}}},
      {"spreadDown", 5, {{3, 0}, {3, 90}, {3, 20}}, true, {{3, 0}, {3, 90}, {3, 45}}},
      {"unknownMode", 7, {{0, 0}, {50, 40}}, false, {{0, 0}, {50, 40}}},
   };
   const char* names[] = {"CtlA", "CtlB", "CtlC"};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      std::string controls;
      for (size_t i = 0; i < c.positions.size(); i++)
         controls += control(names[i], c.positions[i].x, c.positions[i].y, c.small ? 10 : 100, c.small ? 10 : 20);
      edit(controls);
      // The selection is filled in the order of the case, which for the spreads is not the order
      // on screen. The outer two must still be found by position and stay put while the middle one
      // moves.
      for (size_t i = 0; i < c.positions.size(); i++)
         run(std::string("Editor.addSelection(") + names[i] + ".getId());");
      run("Editor.justify(" + std::to_string(c.mode) + ");");
      for (size_t i = 0; i < c.expected.size(); i++)
         EXPECT_EQ(eval(std::string(names[i]) + ".position"),
                   std::to_string(c.expected[i].x) + " " + std::to_string(c.expected[i].y))
            << names[i];
      run("Screen.delete();");
   }
}

TEST_F(GuiEditCtrlTest, GetSelectedListsIdsWithTrailingSpaces)
{
   edit(control("CtlA", 0, 0, 100, 20) + control("CtlB", 50, 40, 100, 20));
   EXPECT_EQ(eval("Editor.getSelected()"), "");
   run("Editor.addSelection(CtlA.getId()); Editor.addSelection(CtlB.getId());");
   // Each id is followed by a space, the last one too, so script that splits the text has to allow
   // for an empty word at the end.
   EXPECT_EQ(eval("Editor.getSelected()"), idOf("CtlA") + " " + idOf("CtlB") + " ");
   // A deleted control drops out of the selection.
   run("CtlA.delete();");
   EXPECT_EQ(eval("Editor.getSelected()"), idOf("CtlB") + " ");
   // A long selection is not cut.
   std::string many;
   for (int i = 0; i < 40; i++)
      many += "new GuiControl() { position = \"" + std::to_string(i) + " 300\"; extent = \"1 1\"; };";
   edit(many);
   run("Editor.selectAll();");
   const std::string selected = eval("Editor.getSelected()");
   // With one space after each id, 40 spaces mean that all 40 ids are present.
   EXPECT_EQ(std::count(selected.begin(), selected.end(), ' '), 40);
}

TEST_F(GuiEditCtrlTest, SelectMakesTheParentTheAddSetAndReportsOnlyTheClearing)
{
   edit("new GuiControl(Group) { position = \"10 10\"; extent = \"200 200\";" + control("CtlA", 0, 0, 50, 20) +
        control("L", 60, 0, 50, 20, "locked = true;") + "};");
   run("Editor.select(CtlA);");
   // Unlike a click, select() called by script runs neither onAddSelected nor onSelect.
   EXPECT_EQ(log(), "clear;");
   EXPECT_EQ(mEditor->getCurrentAddSet(), find("Group"));
   EXPECT_EQ(mEditor->getSelectedText(), idOf("CtlA") + " ");
   run("Editor.select(L);");
   // A locked control is not selected, yet the earlier selection is still dropped, so the result
   // is empty.
   EXPECT_EQ(mEditor->getSelectedText(), "");
   run("Editor.select(Root);");
   // The root is the limit: selecting it makes the root itself the add set and not its parent, the
   // screen.
   EXPECT_EQ(mEditor->getCurrentAddSet(), find("Root"));
   run("Editor.setCurrentAddSet(NoSuchControl);");
   EXPECT_TRUE(PrintedLines::printed("setCurrentAddSet(): Invalid control: NoSuchControl"));
}

TEST_F(GuiEditCtrlTest, FrontAndBackReorderTheAddSetsChildren)
{
   edit(control("CtlA", 0, 0, 10, 10) + control("CtlB", 0, 0, 10, 10) + control("CtlC", 0, 0, 10, 10));
   run("Editor.addSelection(CtlA.getId()); Editor.bringToFront();");
   // The last child is the front one. The order goes from A B C to B C A here, and pushing CtlC
   // back then gives C B A.
   EXPECT_EQ(eval("Root.getObject(2).getName()"), "CtlA");
   run("Editor.clearSelection(); Editor.addSelection(CtlC.getId()); Editor.pushToBack();");
   EXPECT_EQ(eval("Root.getObject(0).getName()"), "CtlC");
   // Only a single selection is moved.
   run("Editor.addSelection(CtlB.getId()); Editor.bringToFront();");
   // CtlC is still selected, so adding CtlB makes two. Had CtlB been moved, it would be at index 2
   // in place of CtlA.
   EXPECT_EQ(eval("Root.getObject(2).getName()"), "CtlA");
}

TEST_F(GuiEditCtrlTest, TheClipboardFileBringsDeletedControlsBack)
{
   edit(control("CtlA", 0, 0, 100, 20) + control("CtlB", 50, 40, 100, 20));
   run("Editor.addSelection(CtlA.getId()); Editor.addSelection(CtlB.getId());");
   run("Editor.saveSelection(\"" + at("clip.gui") + "\");");
   const std::string text = readFile("clip.gui");
   // The 27 characters compared are the opening line up to and including its "\r". The next two
   // checks pin the line ending: the first "\n" directly follows the first "\r", and both occur
   // equally often.
   EXPECT_EQ(text.compare(0, 27, "new SimSet(guiClipboard) {\r"), 0) << text;
   EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1);
   EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
   // The set that holds the controls during the save is gone afterwards, so its name is free for
   // script.
   EXPECT_EQ(eval("isObject(guiClipboard)"), "0");
   EXPECT_EQ(bounds("CtlA"), "0 0 100 20"); // the saved controls stay where they were

   run("Editor.deleteSelection();");
   EXPECT_EQ(eval("isObject(CtlA) || isObject(CtlB)"), "0");
   // Drops what the deletion reported, leaving only the callbacks of the load for the next check.
   log();
   run("Editor.loadSelection(\"" + at("clip.gui") + "\");");
   EXPECT_EQ(log(), "clear;add CtlA;add CtlB;");
   EXPECT_EQ(bounds("CtlA"), "0 0 100 20");
   EXPECT_EQ(bounds("CtlB"), "50 40 100 20");
   // The loaded controls are moved out of the file's set into the add set, here the root, before
   // that set goes away.
   EXPECT_EQ(eval("CtlA.getGroup().getName() SPC CtlB.getGroup().getName()"), "Root Root");
   EXPECT_EQ(eval("isObject(guiClipboard)"), "0");
   EXPECT_EQ(mEditor->getSelectedText(), idOf("CtlA") + " " + idOf("CtlB") + " ");
}

TEST_F(GuiEditCtrlTest, AClipboardFileThatIsMoreThanDeclarationsIsRefusedWhole)
{
   edit("");
   // Script owns a set with the very name the clipboard file uses. Its id and its one member are
   // kept to show that neither a refused nor an accepted load replaces, empties or deletes it.
   run("new SimSet(guiClipboard); $own = guiClipboard.getId(); new ScriptObject(Kept); guiClipboard.add(Kept);");
   // In turn: a statement after a valid declaration, a variable as a field value, no declaration
   // at all, and a declaration that is cut off. The first shows that the valid part is not run
   // either, as CtlC must not exist.
   const std::string refusedFiles[] = {
      "new SimSet(guiClipboard) { new GuiControl(CtlC) {}; };\r\necho(\"RAN\");\r\n",
      "new SimSet(guiClipboard) { new GuiControl(CtlC) { position = $p; }; };\r\n",
      "$x = 1;\r\n",
      "new SimSet(guiClipboard) { new GuiControl(CtlC) {",
   };
   for (const std::string& file : refusedFiles)
   {
      SCOPED_TRACE(file);
      writeFound("bad.gui", file);
      EXPECT_EQ(run("Editor.loadSelection(\"" + at("bad.gui") + "\");"), "");
      EXPECT_EQ(eval("isObject(CtlC)"), "0");
      EXPECT_EQ(log(), "");
      EXPECT_EQ(eval("guiClipboard.getId() == $own && guiClipboard.getCount() == 1"), "1");
   }
   EXPECT_TRUE(PrintedLines::errorMentions(
      "GuiEditCtrl::loadSelection: the text holds more than object declarations; nothing of it ran."));
   // The files were found and turned down for their content. This check has to come before the
   // load of the missing file, which prints exactly this message.
   EXPECT_FALSE(PrintedLines::errorMentions("unable to open"));
   // A missing file is an error too, and the program goes on.
   run("Editor.loadSelection(\"" + at("none.gui") + "\");");
   EXPECT_TRUE(PrintedLines::errorMentions("unable to open"));
   // A file that declares no set of its own leaves the script's set alone.
   writeFound("plain.gui", "new GuiControl(D) {};\r\n");
   run("Editor.loadSelection(\"" + at("plain.gui") + "\");");
   EXPECT_EQ(eval("isObject(D)"), "1");
   EXPECT_EQ(eval("guiClipboard.getId() == $own && guiClipboard.getCount() == 1"), "1");
   // The control is created but not selected, because only members of a clipboard set declared by
   // the file are taken over.
   EXPECT_EQ(log(), "");
}

TEST_F(GuiEditCtrlTest, SavingRefusesAPathOutsideTheWorkingTree)
{
   edit(control("CtlA", 0, 0, 100, 20));
   run("Editor.addSelection(CtlA.getId()); Editor.saveSelection(\"../escaped.gui\");");
   EXPECT_TRUE(PrintedLines::errorMentions("GuiEditCtrl::saveSelection"));
   EXPECT_FALSE(std::filesystem::exists("../escaped.gui"));
   // A refused save leaves no clipboard set behind either.
   EXPECT_EQ(eval("isObject(guiClipboard)"), "0");
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

TEST_F(GuiEditCtrlTest, KnobsAreHitWithinThreePixelsInTheirOrder)
{
   const RectI rect(100, 100, 50, 20); // right 149, bottom 119, middle 124 109
   struct Case
   {
      Point2I point;
      U32 knob;
   };
   // The codes add up from sides: 1 left, 2 right, 4 top, 8 bottom, so the bottom right corner is
   // 2 + 8 = 10, and 0 is no knob. The corner lies at 149 119: a press at 152 122 is 3 away on
   // both axes and hits, while 153 or 123 is 4 away on one axis and misses.
   const Case cases[] = {
      {{152, 122}, 10}, {{153, 122}, 0}, {{152, 123}, 0}, {{97, 97}, 5},  {{124, 100}, 4}, {{149, 97}, 6},
      {{100, 119}, 9},  {{124, 119}, 8}, {{100, 109}, 1}, {{149, 109}, 2}, {{124, 109}, 0},
   };
   for (const Case& c : cases)
      EXPECT_EQ(GuiEditCtrl::knobAt(rect, c.point), c.knob) << c.point.x << " " << c.point.y;
   // Knobs overlap on a tiny control: the first in order wins.
   EXPECT_EQ(GuiEditCtrl::knobAt(RectI(0, 0, 3, 3), Point2I(1, 1)), 5u);
}

TEST_F(GuiEditCtrlTest, APressOnAKnobOfTheOnlySelectedControlSizes)
{
   edit(control("CtlA", 100, 100, 100, 20, "minExtent = \"30 10\";"));
   run("Editor.addSelection(CtlA.getId());");
   // 4 pixels past the bottom-right corner is no knob: the press lands on the root.
   mEditor->onMouseDown(mouseAt(203, 123));
   EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::MouseSelecting);
   mEditor->onMouseUp(mouseAt(203, 123));
   // The press on the root dropped the selection, and sizing needs exactly one selected control,
   // so CtlA is added again.
   run("Editor.addSelection(CtlA.getId());");
   log();
   mEditor->onMouseDown(mouseAt(202, 122));
   EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::MouseSizing);
   mEditor->onMouseDragged(mouseAt(250, 140));
   // The dragged edge goes to the mouse and does not keep the offset of the press: 250 - 100 = 150
   // wide and 140 - 100 = 40 high, although the press was a few pixels outside the corner.
   EXPECT_EQ(bounds("CtlA"), "100 100 150 40");
   EXPECT_EQ(log(), "select CtlA;");
   mEditor->onMouseUp(mouseAt(250, 140));

   // The left knob dragged past the minimum width keeps the right edge.
   log();
   mEditor->onMouseDown(mouseAt(100, 120));
   ASSERT_EQ(mEditor->getMouseMode(), GuiEditCtrl::MouseSizing);
   mEditor->onMouseDragged(mouseAt(240, 120));
   // The right edge is at 100 + 150 = 250. At 240 the width would be 10, below the minimum of 30,
   // so the left edge stops at 250 - 30 = 220. Dragging back to 150 gives 250 - 150 = 100, which
   // shows that the right edge did not drift.
   EXPECT_EQ(bounds("CtlA"), "220 100 30 40");
   mEditor->onMouseDragged(mouseAt(150, 120));
   EXPECT_EQ(bounds("CtlA"), "150 100 100 40");
   mEditor->onMouseUp(mouseAt(150, 120));
}

TEST_F(GuiEditCtrlTest, ClickingSelectsAndShiftClickingTogglesAndDraggingMoves)
{
   edit(control("CtlA", 0, 0, 100, 20) + control("CtlB", 50, 40, 100, 20));
   mEditor->onMouseDown(mouseAt(10, 10));
   mEditor->onMouseUp(mouseAt(10, 10));
   EXPECT_EQ(log(), "clear;add CtlA;select CtlA;");
   mEditor->onMouseDown(mouseAt(60, 50, LShiftModifier));
   mEditor->onMouseUp(mouseAt(60, 50, LShiftModifier));
   // Adding with Shift reports no clearing and no onSelect, since more than one control is now
   // selected.
   EXPECT_EQ(log(), "add CtlB;");
   EXPECT_EQ(mEditor->getSelectedText(), idOf("CtlA") + " " + idOf("CtlB") + " ");

   // A plain drag of a selected control moves the whole selection.
   mEditor->onMouseDown(mouseAt(60, 50));
   EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::MouseMoving);
   GuiCursor* cursor = nullptr;
   bool show = false;
   mEditor->onMouseDragged(mouseAt(63, 54));
   mEditor->onMouseDragged(mouseAt(70, 60));
   // The two drags together move by the distance from the press, 70 - 60 and 60 - 50, so both
   // controls shift by 10 10 however many drag events arrive in between.
   EXPECT_EQ(bounds("CtlA"), "10 10 100 20");
   EXPECT_EQ(bounds("CtlB"), "60 50 100 20");
   mEditor->getCursor(cursor, show, mouseAt(70, 60));
   EXPECT_TRUE(show);
   mEditor->onMouseUp(mouseAt(70, 60));
   EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::MouseNone);

   log();
   mEditor->onMouseDown(mouseAt(15, 15, LShiftModifier));
   // Shift removes a selected control on the press already, without waiting for the release.
   EXPECT_EQ(log(), "remove CtlA;");
   EXPECT_EQ(mEditor->getSelectedText(), idOf("CtlB") + " ");
}

TEST_F(GuiEditCtrlTest, AShiftDragMovesAlongOneAxis)
{
   edit(control("CtlA", 0, 0, 100, 20) + control("CtlB", 50, 40, 100, 20));
   run("Editor.addSelection(CtlA.getId()); Editor.addSelection(CtlB.getId());");
   mEditor->onMouseDown(mouseAt(60, 50));
   mEditor->onMouseDragged(mouseAt(65, 52, LShiftModifier));
   mEditor->onMouseDragged(mouseAt(80, 55, LShiftModifier));
   // The first drag is 5 across and 2 down, so the move is held to the horizontal. At the second,
   // 20 across and 5 down, the controls move by 20 and the 5 is ignored. Shift is read from the
   // drag events; the press had none.
   EXPECT_EQ(bounds("CtlA"), "20 0 100 20");
   EXPECT_EQ(bounds("CtlB"), "70 40 100 20");
   mEditor->onMouseUp(mouseAt(80, 55));
}

TEST_F(GuiEditCtrlTest, TheRectangleSelectsWholeUnlockedChildren)
{
   edit(control("CtlA", 10, 10, 20, 20) + control("L", 40, 10, 20, 20, "locked = true;") +
        control("Wide", 10, 50, 300, 20));
   mEditor->onMouseDown(mouseAt(5, 5));
   EXPECT_EQ(log(), "clear;");
   mEditor->onMouseDragged(mouseAt(100, 80));
   mEditor->onMouseUp(mouseAt(100, 80));
   // The rectangle runs from 5 5 to 100 80. Wide reaches x 310 and is only partly inside, and the
   // locked control is skipped although it fits. A single catch is also reported through onSelect.
   EXPECT_EQ(log(), "add CtlA;select CtlA;");
   EXPECT_EQ(mEditor->getSelectedText(), idOf("CtlA") + " ");
}

TEST_F(GuiEditCtrlTest, DeleteKeysDeleteTheSelectionButNotWithControlHeld)
{
   edit(control("CtlA", 0, 0, 100, 20) + control("CtlB", 50, 40, 100, 20));
   run("Editor.addSelection(CtlA.getId());");
   // Returning false leaves the key to others, so shortcuts made of Control and a delete key can
   // still be handled elsewhere.
   EXPECT_FALSE(mEditor->onKeyDown(key(KEY_DELETE, LCtrlModifier)));
   EXPECT_FALSE(mEditor->onKeyDown(key(KEY_BACKSPACE, RCtrlModifier)));
   EXPECT_EQ(eval("isObject(CtlA)"), "1");
   EXPECT_FALSE(mEditor->onKeyDown(key(KEY_A)));
   EXPECT_TRUE(mEditor->onKeyDown(key(KEY_DELETE)));
   // Adding to the selection from script reports nothing, so the log holds just the deletion.
   EXPECT_EQ(log(), "delete;");
   EXPECT_EQ(eval("isObject(CtlA)"), "0");
   run("Editor.addSelection(CtlB.getId());");
   EXPECT_TRUE(mEditor->onKeyDown(key(KEY_BACKSPACE)));
   EXPECT_EQ(eval("isObject(CtlB)"), "0");
}

TEST_F(GuiEditCtrlTest, AnInactiveEditorLeavesInputToTheControl)
{
   edit(control("CtlA", 0, 0, 100, 20));
   run("Editor.toggle();");
   EXPECT_EQ(log(), "clear;");
   mEditor->onMouseDown(mouseAt(10, 10));
   EXPECT_EQ(log(), "");
   // A selection is attempted while the editor is switched off, so the refused key below is not
   // merely the result of an empty selection.
   run("Editor.addSelection(CtlA.getId());");
   EXPECT_FALSE(mEditor->onKeyDown(key(KEY_DELETE)));
   EXPECT_EQ(eval("isObject(CtlA)"), "1");
}

TEST_F(GuiEditCtrlTest, ARightPressMakesTheControlUnderTheMouseTheAddSet)
{
   edit("new GuiControl(Group) { position = \"100 100\"; extent = \"200 200\";" + control("CtlA", 0, 0, 50, 20) + "};");
   run("Editor.addSelection(CtlA.getId());");
   // The point is 50 80 inside Group, below CtlA, which ends at 50 20, so Group is the control
   // that is hit.
   mEditor->onRightMouseDown(mouseAt(150, 180));
   EXPECT_EQ(mEditor->getCurrentAddSet(), find("Group"));
   EXPECT_EQ(log(), "clear;");
   EXPECT_EQ(mEditor->getSelectedText(), "");
   mEditor->onRightMouseDown(mouseAt(150, 180));
   // Group is the add set already, so a second press changes nothing and does not report a
   // clearing again.
   EXPECT_EQ(log(), "");
}

// ---------------------------------------------------------------------------------------------
// Objects deleted while in use

TEST_F(GuiEditCtrlTest, DeletingNeverTakesTheRootOrTheEditor)
{
   edit("new GuiControl(Group) { extent = \"200 200\";" + control("Child", 0, 0, 50, 20) + "};");
   // A parent and its child: deleting the parent takes the child, which is then skipped.
   run("Editor.addSelection(Group.getId()); Editor.addSelection(Child.getId()); Editor.deleteSelection();");
   EXPECT_EQ(eval("isObject(Group) || isObject(Child)"), "0");
   EXPECT_EQ(eval("Editor.getSelected()"), "");
   // Screen is the parent of both the root and the editor, so deleting it would destroy the editor
   // in the middle of its own operation. All three are skipped even when script has put them
   // forward.
   run("Editor.addSelection(Root.getId()); Editor.addSelection(Screen.getId()); Editor.addSelection(Editor.getId());"
       "Editor.deleteSelection();");
   EXPECT_EQ(eval("isObject(Root) && isObject(Screen) && isObject(Editor)"), "1");
}

TEST_F(GuiEditCtrlTest, ControlsDeletedByScriptDropOutOfTheSelection)
{
   edit(control("CtlA", 0, 0, 100, 20) + control("CtlB", 50, 40, 100, 20));
   run("Editor.addSelection(CtlA.getId()); Editor.addSelection(CtlB.getId()); CtlA.delete();");
   EXPECT_TRUE(mEditor->onKeyDown(key(KEY_DELETE)));
   EXPECT_EQ(eval("isObject(CtlB)"), "0");
   // A callback that deletes the editor stops the press at once.
   edit(control("CtlC", 0, 0, 100, 20));
   // Declared on the name of the object, this takes the place of the logging callback of the
   // class. It stays defined for later editors called Editor, so the steps after it must not add
   // to a selection by mouse.
   run("function Editor::onAddSelected(%this, %id) { %this.delete(); }");
   mEditor->onMouseDown(mouseAt(10, 10));
   // The editor is gone while its press handler is still running, so the handler must touch no
   // member after the callback returns. From here mEditor is unusable until the next edit().
   EXPECT_EQ(eval("isObject(Editor)"), "0");
   // The root deleted under the editor: the mouse does nothing.
   edit(control("D", 0, 0, 100, 20));
   run("Root.delete();");
   mEditor->onMouseDown(mouseAt(10, 10));
   mEditor->onMouseDragged(mouseAt(20, 10));
   mEditor->onMouseUp(mouseAt(20, 10));
   // The script operations must cope with the missing root as well: they do nothing and report
   // nothing.
   run("Editor.selectAll(); Editor.justify(0); Editor.bringToFront();");
   EXPECT_EQ(log(), "");
}
