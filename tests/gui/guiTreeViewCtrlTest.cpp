// The tree view without a window: script items and their ids, links and errors; the visible
// list as branches open and close; inspector trees over sets that follow the sets' members; the
// selection lists; and deletion that takes only what was selected.
#include "guiControlsFixture.h"
#include "gui/controls/guiTreeViewCtrl.h"

namespace
{
// Every test starts from an awake, empty tree inside a 300 x 200 scroll control. Most steps go
// through script, as a game script would call the tree, and the results are read back through
// script or straight from the C++ items.
class GuiTreeViewTest : public GuiControlsPrintTest
{
protected:
   void SetUp() override
   {
      GuiControlsPrintTest::SetUp();
      // The click tests further down count on the 16-pixel piece width: one indent level and the
      // node piece are each taken as 16 pixels wide.
      registerPieces("art/tree", 13, 16, 16);
      run("new GuiControlProfile(TreeProfile) { bitmap = \"art/tree\"; canKeyFocus = true;"
          "  fontType = \"DejaVu Sans\"; fontSize = 14; };");
      mCanvas = show("new GuiControl(Screen) { extent = \"640 480\";"
                     "  new GuiScrollCtrl(Scroll) { extent = \"300 200\";"
                     "    new GuiTreeViewCtrl(Tree) { profile = TreeProfile; };"
                     "  };"
                     "};");
      mTree = find<GuiTreeViewCtrl>("Tree");
      // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
      // tree that did not wake.
      ASSERT_TRUE(mTree->isAwake());
   }

   /// The visible rows as "text" (script items) or object names (inspector items), space-separated.
   std::string rows() const
   {
      std::string text;
      // Only the order of rows shows here, not their depth; tests that care about depth read
      // mTabLevel as well.
      for (const GuiTreeViewCtrl::Item* item : mTree->getVisibleItems())
      {
         if (!text.empty())
            text += ' ';
         // Script items have text but no object, so the two kinds are read differently. An
         // inspector item whose object is gone gives "?", which makes the comparison fail readably
         // instead of following a null pointer.
         if (item->isInspectorData())
            text += item->mObject ? item->mObject->getName() : "?";
         else
            text += item->mText;
      }
      return text;
   }

   GuiCanvas* mCanvas = nullptr;
   GuiTreeViewCtrl* mTree = nullptr;
};
} // namespace

TEST_F(GuiTreeViewTest, MissingDefaultIconsAreNoErrorButAScriptsIconsAreReported)
{
   // The tree woke with the default icon list, whose art this test does not have.
   EXPECT_FALSE(printedPrefix("Could not locate texture"));
   run("Tree.buildIconTable(\"art/noSuchIcon\");");
   EXPECT_TRUE(printed("Could not locate texture: art/noSuchIcon"));
}

TEST_F(GuiTreeViewTest, ItemsGetSmallReusedIdsAndLinks)
{
   EXPECT_EQ(eval("Tree.insertItem(0, \"a\")"), "1");
   EXPECT_EQ(eval("Tree.insertItem(1, \"b\", \"vb\")"), "2");
   // After this line a holds b and b holds c; the next insert puts d beside a at the top level.
   EXPECT_EQ(eval("Tree.insertItem(2, \"c\", \"vc\", \"Camera\", 3, 4)"), "3");
   EXPECT_EQ(eval("Tree.insertItem(0, \"d\")"), "4");
   EXPECT_EQ(eval("Tree.getItemValue(1)"), "");
   EXPECT_EQ(mTree->getItem(1)->mIcon, GuiTreeViewCtrl::DefaultIcon);
   EXPECT_EQ(mTree->getItem(3)->mIcon, 6);
   // With a=1, b=2, c=3 and d=4, the child of a is 2, the parent of c is 2, the sibling after a is
   // 4 and the one before d is 1.
   EXPECT_EQ(eval("Tree.getChild(1) SPC Tree.getParent(3) SPC Tree.getNextSibling(1) SPC Tree.getPrevSibling(4)"),
             "2 2 4 1");
   // The path reads from the root down to the item, although the item is where the call starts.
   EXPECT_EQ(eval("Tree.getTextToRoot(3, \"/\")"), "a/b/c");
   EXPECT_EQ(eval("Tree.findItemByName(\"c\")"), "3");
   EXPECT_EQ(eval("Tree.getFirstRootItem() SPC Tree.getItemCount()"), "1 4");

   // Removing a parent takes its whole subtree; the freed ids come back.
   EXPECT_EQ(eval("Tree.removeItem(1)"), "1");
   // Removing a takes b and c along, so of four items only d is left. It keeps its id 4 and
   // becomes the first root: "1 4".
   EXPECT_EQ(eval("Tree.getItemCount() SPC Tree.getFirstRootItem()"), "1 4");
   for (S32 id : {1, 2, 3})
      EXPECT_EQ(mTree->getItem(id), nullptr) << id;
   const std::string reused = eval("Tree.insertItem(0, \"e\")");
   // Which of the three freed ids is handed out first is left open on purpose; a 5 would mean the
   // freed ids were not reused.
   EXPECT_TRUE(reused == "1" || reused == "2" || reused == "3") << reused;
   // Slots count the ids ever handed out, not the living items: two items live now, yet there are
   // still four slots because the insert took a freed one.
   EXPECT_EQ(mTree->getSlotCount(), 4);
}

TEST_F(GuiTreeViewTest, BadIdsReportTheirMethod)
{
   run("Tree.insertItem(0, \"a\"); Tree.insertItem(1, \"b\");");
   // The tree holds a (1) and its only child b (2), so 7, 9 and -1 name no item. The last three
   // cases use valid ids and fail for want of a sibling: b is an only child, and a is the only
   // root.
   const std::pair<const char*, const char*> cases[] = {
      {"Tree.insertItem(9, \"x\")", "GuiTreeViewCtrl::insertItem: invalid parent id!"},
      {"Tree.insertItem(-1, \"x\")", "GuiTreeViewCtrl::insertItem: invalid parent id!"},
      {"Tree.getChild(7)", "GuiTreeViewCtrl::getChild: invalid item id!"},
      {"Tree.getParent(7)", "GuiTreeViewCtrl::getParent: invalid item id!"},
      {"Tree.getNextSibling(7)", "GuiTreeViewCtrl::getNextSibling: invalid item id!"},
      {"Tree.getPrevSibling(7)", "GuiTreeViewCtrl::getPrevSibling: invalid item id!"},
      {"Tree.getItemText(7)", "GuiTreeViewCtrl::getItemText: invalid item id!"},
      {"Tree.getItemValue(7)", "GuiTreeViewCtrl::getItemValue: invalid item id!"},
      {"Tree.editItem(7, \"x\", \"y\")", "GuiTreeViewCtrl::editItem: invalid item id!"},
      {"Tree.expandItem(7)", "GuiTreeViewCtrl::setItemExpanded: invalid item id!"},
      {"Tree.getTextToRoot(7, \"/\")", "GuiTreeViewCtrl::getTextToRoot: invalid start item id!"},
      {"Tree.moveItemUp(7)", "GuiTreeViewCtrl::moveItemUp: invalid item id!"},
      {"Tree.moveItemUp(2)", "GuiTreeViewCtrl::moveItemUp: Unable to move item up, bad data!"},
      {"Tree.moveItemUp(1)", "GuiTreeViewCtrl::moveItemUp: Unable to move item up, bad data!"},
      {"Tree.moveItemDown(2)", "GuiTreeViewCtrl::moveItemDown: no next sibling?"},
   };
   for (const auto& [script, error] : cases)
   {
      // Some cases share a message, such as the two bad parents and the two failed moves, so an
      // error left over from the case before could pass for this one.
      sLines.clear();
      const std::string result = eval(script);
      // Failing calls return either an empty string or 0, depending on the method; anything else
      // would look like a usable result to a script.
      EXPECT_TRUE(result == "" || result == "0") << script << " gave " << result;
      EXPECT_TRUE(printed(error, ConsoleLogEntry::Error)) << script;
   }
}

TEST_F(GuiTreeViewTest, VisibleListFollowsExpansion)
{
   // The ids follow the order of insertion: a is 1, a1 is 2, a2 is 3, a21 is 4 and b is 5. The
   // calls below use these numbers.
   run("Tree.insertItem(0, \"a\"); Tree.insertItem(1, \"a1\"); Tree.insertItem(1, \"a2\");"
       "Tree.insertItem(3, \"a21\"); Tree.insertItem(0, \"b\");");
   EXPECT_EQ(rows(), "a b");
   // Expanding does not rebuild; the next rebuild shows the branch.
   run("Tree.expandItem(1);");
   EXPECT_EQ(rows(), "a b");
   run("Tree.buildVisibleTree(false);");
   EXPECT_EQ(rows(), "a a1 a2 b");
   EXPECT_EQ(mTree->getVisibleItems()[2]->mTabLevel, 1);
   // The control's height follows the visible rows: four here, although the tree holds five items.
   EXPECT_EQ(mTree->getExtent().y, 4 * mTree->getItemHeight());
   // Under an expanded parent an insert shows at once; under a collapsed one it waits.
   run("Tree.insertItem(1, \"a3\");");
   EXPECT_EQ(rows(), "a a1 a2 a3 b");
   // Item 3 is a2, which is visible but still closed, so its new child a22 must not show.
   run("Tree.insertItem(3, \"a22\");");
   EXPECT_EQ(rows(), "a a1 a2 a3 b");
   // With true the rebuild opens closed branches too: no call expanded a2, yet a21 and a22 appear.
   // With false, as above, only branches already expanded are shown.
   run("Tree.buildVisibleTree(true);");
   EXPECT_EQ(rows(), "a a1 a2 a21 a22 a3 b");
   // scrollVisible opens the ancestors.
   run("Tree.scrollVisible(4);");
   EXPECT_EQ(rows(), "a a1 a2 a21 a22 a3 b");
   EXPECT_EQ(mTree->getVisibleItems()[3]->mTabLevel, 2);

   run("Tree.moveItemDown(1);");
   // Moving a down swaps the two roots, so b (5) now comes first.
   EXPECT_EQ(eval("Tree.getFirstRootItem()"), "5");
   run("Tree.moveItemUp(3);");
   // Moving a2 above a1 carries its children a21 and a22 along, and both moves show without a call
   // to buildVisibleTree.
   EXPECT_EQ(rows(), "b a a2 a21 a22 a1 a3");
}

TEST_F(GuiTreeViewTest, ScrollVisibleOutsideAScrollControlWarns)
{
   // Loose sits directly in Screen, a plain GuiControl, so there is no scroll control above it.
   // Its item b lies under a, which is closed.
   run("new GuiTreeViewCtrl(Loose) { profile = TreeProfile; }; Screen.add(Loose);"
       "Loose.insertItem(0, \"a\"); Loose.insertItem(1, \"b\");");
   GuiTreeViewCtrl* loose = find<GuiTreeViewCtrl>("Loose");
   EXPECT_FALSE(loose->scrollVisible(loose->getItem(2)));
   EXPECT_TRUE(printed("GuiTreeViewCtrl::scrollVisible - parent control is not a GuiScrollCtrl!",
                       ConsoleLogEntry::Warning));
   // Still only a: the refused call did not open the branch that hides b.
   EXPECT_EQ(loose->getVisibleItems().size(), 1u);
}

TEST_F(GuiTreeViewTest, InspectorTreeFollowsTheSet)
{
   run("new SimGroup(World) { new ScriptObject(Rock); new SimGroup(Camp) { new ScriptObject(Tent); "
       "  new ScriptObject(Fire) { internalName = \"hearth\"; }; }; new ScriptObject(Tree1); };"
       "Tree.open(World);");
   EXPECT_EQ(rows(), "World");
   const S32 world = S32(find<SimObject>("World")->getId());
   // Item ids and object ids are separate numbers. The root item gets id 1, while its value is the
   // id of the object it stands for.
   EXPECT_EQ(eval("Tree.findItemByObjectId(" + std::to_string(world) + ")"), "1");
   EXPECT_EQ(eval("Tree.getItemValue(1)"), std::to_string(world));

   run("Tree.expandItem(1); Tree.buildVisibleTree(false);");
   EXPECT_EQ(rows(), "World Rock Camp Tree1");
   // Only the root's item id is taken as known; the item of a member is looked up through its
   // object's id.
   const S32 camp = mTree->findItemByObjectId(S32(find<SimObject>("Camp")->getId()));
   run("Tree.expandItem(" + std::to_string(camp) + "); Tree.buildVisibleTree(false);");
   EXPECT_EQ(rows(), "World Rock Camp Tent Fire Tree1");
   char text[128];
   // Row 4 is Fire, counting World as row 0. The text is the object's id, class and name; the
   // internal name "hearth" does not appear in it.
   mTree->getVisibleItems()[4]->getDisplayText(text, sizeof(text));
   EXPECT_STREQ(text, (std::to_string(find<SimObject>("Fire")->getId()) + ": ScriptObject - Fire").c_str());

   // Expansion lives in the objects: a tree opened again shows the same branches.
   run("Tree.open(World); Tree.buildVisibleTree(false);");
   EXPECT_EQ(rows(), "World Rock Camp Tent Fire Tree1");

   // A member deleted elsewhere leaves within the periodic rebuild; a new member arrives.
   run("Rock.delete(); World.add(new ScriptObject(Well));");
   // The rebuild is driven by onPreRender, so the test calls it by hand often enough to pass one
   // full period.
   for (S32 frame = 0; frame < 31; frame++)
      mTree->onPreRender();
   EXPECT_EQ(rows(), "World Camp Tent Fire Tree1 Well");

   // Script accessors refuse inspector items.
   sLines.clear();
   EXPECT_EQ(eval("Tree.getItemText(1)"), "");
   EXPECT_TRUE(printed("Tried to get the text for item 1, which is InspectorData!", ConsoleLogEntry::Error));
   EXPECT_EQ(eval("Tree.editItem(1, \"x\", \"y\")"), "0");
   EXPECT_TRUE(printed("GuiTreeViewCtrl::editItem: item 1 is inspector data and may not be modified!"));
   // A SimGroup deletes its members with itself, so this one call removes what is left of the
   // test's objects. Other tests create a World of their own and find it by name.
   run("World.delete();");
}

TEST_F(GuiTreeViewTest, OpenWithoutASetInspectsTheRootGroup)
{
   // A ScriptObject is not a set and has no members to list, so the tree falls back to the root
   // group.
   run("new ScriptObject(Loner); Tree.open(Loner);");
   ASSERT_NE(mTree->getRootItem(), nullptr);
   EXPECT_EQ(mTree->getRootItem()->mObject.getObject(), static_cast<SimObject*>(Sim::getRootGroup()));
   run("Tree.clear(); Loner.delete();");
}

TEST_F(GuiTreeViewTest, SelectionListsMostRecentFirst)
{
   EXPECT_EQ(eval("Tree.getSelectedItemList()"), "");
   // The ids are one ahead of the names: item0 has id 1 and item7 has id 8.
   run("for ($i = 0; $i < 8; $i++) Tree.insertItem(0, \"item\" @ $i);"
       "Tree.addSelection(4); Tree.addSelection(7);");
   // Each id is followed by a space, the last one too, so a script that splits this list must
   // allow for the trailing space.
   EXPECT_EQ(eval("Tree.getSelectedItemList()"), "7 4 ");
   // Script items have no object behind them, hence -1 even though two items are selected.
   EXPECT_EQ(eval("Tree.getSelectedObject()"), "-1");
   // The callback appends rather than assigns, so a second call for the same selection would show
   // as "22".
   run("Tree.clearSelection(); $selects = \"\"; function Tree::onSelect(%this, %id) { $selects = $selects @ %id; }"
       "Tree.selectItem(2);");
   EXPECT_EQ(eval("$selects"), "2");
   EXPECT_EQ(eval("Tree.getSelectedItem()"), "2");
   // In a scroll control a single selection stands twice in the item list.
   EXPECT_EQ(eval("Tree.getSelectedItemsCount()"), "2");
   EXPECT_TRUE(mTree->getItem(2)->isSelected());
   run("Tree.selectItem(2, false);");
   EXPECT_FALSE(mTree->getItem(2)->isSelected());
}

TEST_F(GuiTreeViewTest, DeletingTheSelectionTakesOnlyWhatWasSelected)
{
   // An object whose id equals a script item's: deleting a selection of items never takes it.
   run("datablock AudioDescription(QuietDescription) { volume = 0.5; };"
       "for ($i = 0; $i < 8; $i++) Tree.insertItem(0, \"item\" @ $i);");
   ASSERT_NE(find<SimObject>("QuietDescription"), nullptr);
   const S32 datablock = S32(find<SimObject>("QuietDescription")->getId());
   // The test needs the datablock's id to match one of the items 1 to 8. With a higher id the
   // selection would hit no item and the check below would pass without proving anything.
   ASSERT_LE(datablock, 8);
   // The order matters: the item is selected first, then clear removes it. From then on that
   // number belongs only to the datablock, which must not be deleted in the item's place.
   run("Tree.selectItem(" + std::to_string(datablock) + "); Tree.clear(); Tree.deleteSelection();");
   EXPECT_EQ(eval("isObject(QuietDescription)"), "1");

   // In an inspector tree the selected member goes; a set's members stay with it.
   run("new SimGroup(World) { new ScriptObject(Rock); new SimSet(Marked); new ScriptObject(Stone); };"
       "Marked.add(Rock); Marked.add(Stone);"
       "Tree.open(World); Tree.expandItem(1); Tree.buildVisibleTree(false);");
   const S32 marked = mTree->findItemByObjectId(S32(find<SimObject>("Marked")->getId()));
   run("Tree.expandItem(" + std::to_string(marked) + "); Tree.buildVisibleTree(false);");
   EXPECT_EQ(rows(), "World Rock Marked Rock Stone Stone");
   run("Tree.selectItem(" + std::to_string(marked) + "); Tree.deleteSelection();");
   EXPECT_EQ(eval("isObject(Marked)"), "0");
   EXPECT_EQ(eval("isObject(Rock) SPC isObject(Stone) SPC isObject(World)"), "1 1 1");
   // Marked's row is gone along with the two rows below it, while the rows that Rock and Stone
   // have under World remain.
   EXPECT_EQ(rows(), "World Rock Stone");
   run("World.delete();");
}

namespace
{
/// A press and release of the left button with modifier keys held.
void clickWith(GuiCanvas* canvas, const Point2I& at, U8 modifiers)
{
   // The button events carry no position, so the move has to come first to put the cursor where
   // the press and release should land.
   MouseMoveEvent move;
   move.x = at.x;
   move.y = at.y;
   move.modifiers = modifiers;
   canvas->processMouseMoveEvent(&move);
   // Both halves carry the same modifiers, as if the key were held down throughout the click.
   for (U8 action : {U8(MakeAction), U8(BreakAction)})
   {
      InputEvent event;
      event.deviceType = MouseDeviceType;
      event.objectType = ButtonObject;
      event.objectInstance = KEY_BUTTON0;
      event.action = action;
      event.modifiers = modifiers;
      event.value = action == MakeAction ? 1.0f : 0.0f;
      canvas->processInputEvent(&event);
   }
}
} // namespace

TEST_F(GuiTreeViewTest, ClicksAndArrowKeysMoveTheSelection)
{
   run("Tree.insertItem(0, \"a\"); Tree.insertItem(1, \"a1\"); Tree.insertItem(1, \"a2\"); Tree.insertItem(0, \"b\");"
       "Tree.expandItem(1); Tree.buildVisibleTree(false);");
   ASSERT_EQ(rows(), "a a1 a2 b");
   const Point2I origin = mTree->localToGlobalCoord(Point2I(0, 0));
   // Past the indent and the node piece, on the row's text area.
   auto rowPoint = [&](S32 row, S32 level) {
      // For row 1 at level 1 this gives 36 pixels from the left edge: 16 for the indent and 20 to
      // clear the 16-pixel node piece. The 5 pixels down stay inside the row.
      return Point2I(origin.x + level * 16 + 20, origin.y + row * mTree->getItemHeight() + 5);
   };
   clickWith(mCanvas, rowPoint(1, 1), 0);
   EXPECT_TRUE(mTree->getItem(2)->isSelected());
   // One selected item counts as 2 here, since a single selection is entered twice in a scroll
   // control.
   EXPECT_EQ(eval("Tree.getSelectedItemsCount()"), "2");

   // One selection (two entries): the arrows walk the rows.
   const InputEvent down = keyEvent(KEY_DOWN, MakeAction);
   mCanvas->processInputEvent(&down);
   EXPECT_TRUE(mTree->getItem(3)->isSelected());
   EXPECT_FALSE(mTree->getItem(2)->isSelected());
   mCanvas->processInputEvent(&down);
   // From a2, the last child, the arrow goes on to b: it follows the visible rows, not the
   // siblings.
   EXPECT_TRUE(mTree->getItem(4)->isSelected());
   const InputEvent up = keyEvent(KEY_UP, MakeAction);
   mCanvas->processInputEvent(&up);
   EXPECT_TRUE(mTree->getItem(3)->isSelected());
   const InputEvent left = keyEvent(KEY_LEFT, MakeAction);
   mCanvas->processInputEvent(&left);
   // On the leaf a2, left has nothing to close and moves to the parent a instead.
   EXPECT_TRUE(mTree->getItem(1)->isSelected());
   mCanvas->processInputEvent(&left); // an expanded parent closes
   EXPECT_EQ(rows(), "a b");

   // A control-click adds a second item; the arrows then leave the selection to the array.
   clickWith(mCanvas, rowPoint(1, 0), LCtrlModifier);
   // With a closed, row 1 is now b at level 0.
   EXPECT_TRUE(mTree->getItem(4)->isSelected());
   EXPECT_TRUE(mTree->getItem(1)->isSelected());
   mCanvas->processInputEvent(&down);
   EXPECT_TRUE(mTree->getItem(4)->isSelected());
   EXPECT_TRUE(mTree->getItem(1)->isSelected());
}

TEST_F(GuiTreeViewTest, ShiftAndControlClicksOnInspectorItems)
{
   run("new SimGroup(World) { new ScriptObject(One); new ScriptObject(Two); new ScriptObject(Three);"
       "  new ScriptObject(Four); };"
       "Tree.open(World); Tree.expandItem(1); Tree.buildVisibleTree(false);"
       "$added = \"\"; function Tree::onAddSelection(%this, %id) { $added = $added @ %id @ \" \"; }");
   ASSERT_EQ(rows(), "World One Two Three Four");
   const Point2I origin = mTree->localToGlobalCoord(Point2I(0, 0));
   // All the clicked rows are members of World, so the indent is fixed at one level.
   auto rowPoint = [&](S32 row) { return Point2I(origin.x + 16 + 20, origin.y + row * mTree->getItemHeight() + 5); };

   clickWith(mCanvas, rowPoint(1), LCtrlModifier);
   const S32 one = S32(find<SimObject>("One")->getId());
   const S32 oneItem = mTree->findItemByObjectId(one);
   // The item id, then the object id.
   EXPECT_EQ(eval("$added"), std::to_string(oneItem) + " " + std::to_string(one) + " ");

   run("$added = \"\";");
   clickWith(mCanvas, rowPoint(4), LShiftModifier);
   // The control-click on One is where the range starts. The shift-click on Four must also take
   // Two and Three, which were never clicked.
   for (const char* name : {"One", "Two", "Three", "Four"})
      EXPECT_TRUE(mTree->getItem(mTree->findItemByObjectId(S32(find<SimObject>(name)->getId())))->isSelected()) << name;

   // Delete without permission is a key for script; return with no alt command does nothing.
   run("World.DeleteObjectAllowed = 0; Tree.DeleteObjectAllowed = 0; $keys = \"\";"
       "function Tree::onKeyDown(%this, %modifier, %key) { $keys = $keys @ %key @ \" \"; }");
   const InputEvent del = keyEvent(KEY_DELETE, MakeAction);
   const InputEvent ret = keyEvent(KEY_RETURN, MakeAction);
   mCanvas->processInputEvent(&del);
   mCanvas->processInputEvent(&ret);
   // Each key that reaches the callback is appended, so this also shows that return was not passed
   // on to it.
   EXPECT_EQ(eval("$keys"), std::to_string(KEY_DELETE) + " ");
   EXPECT_EQ(eval("isObject(One) && isObject(Four)"), "1");
   run("World.delete();");
}

TEST_F(GuiTreeViewTest, DropsMoveItemsAndTheirObjects)
{
   run("new SimGroup(World) { new SimGroup(Camp) { new ScriptObject(Tent); new ScriptObject(Fire); };"
       "  new ScriptObject(Rock); new SimGroup(Cache); new ScriptObject(Well); };"
       "Tree.open(World); Tree.expandItem(1); Tree.buildVisibleTree(false);");
   const S32 camp = mTree->findItemByObjectId(S32(find<SimObject>("Camp")->getId()));
   run("Tree.expandItem(" + std::to_string(camp) + "); Tree.buildVisibleTree(false);");
   ASSERT_EQ(rows(), "World Camp Tent Fire Rock Cache Well");
   const Point2I origin = mTree->localToGlobalCoord(Point2I(0, 0));
   const S32 height = mTree->getItemHeight();
   // A row's text area; shift moves the point from the row's middle (beyond a fifth of the row
   // it becomes a drop above or below).
   auto at = [&](S32 row, S32 shift = 0) { return Point2I(origin.x + 60, origin.y + row * height + height / 2 + shift); };
   // rows() tells where the items are, this tells where the objects are. A drop has to move both,
   // so the tests check the two separately.
   auto groupOf = [&](const char* name) { return eval(std::string(name) + ".getGroup().getName()"); };

   // Onto its own child: refused.
   pressMoveRelease(mCanvas, {at(1), at(2, 2), at(2)});
   EXPECT_EQ(rows(), "World Camp Tent Fire Rock Cache Well");
   EXPECT_EQ(groupOf("Tent"), "Camp");

   // Onto the first row: never taken.
   pressMoveRelease(mCanvas, {at(4), at(0, 2), at(0)});
   EXPECT_EQ(groupOf("Rock"), "World");

   // Below the last child of an open branch: out to follow the branch's parent.
   pressMoveRelease(mCanvas, {at(2), at(3, 6), at(3, 7)});
   // Tent is dropped below Fire, the last row of Camp. It leaves Camp and becomes Camp's next
   // sibling, in the row list and in the group alike.
   EXPECT_EQ(rows(), "World Camp Fire Tent Rock Cache Well");
   EXPECT_EQ(groupOf("Tent"), "World");
   // The position counts as well as the group: Camp is object 0 and Tent comes right after it, not
   // at the end of World.
   EXPECT_EQ(eval("World.getObject(1).getName()"), "Tent");

   // Two selected items onto an empty group: both move, in the order of their items.
   InputEvent press = buttonEvent(0, MakeAction);
   // Control is set on the press and on the release, so that the second click adds Well to the
   // selection instead of replacing Rock.
   auto ctrlClick = [&](const Point2I& point) {
      MouseMoveEvent move;
      move.x = point.x;
      move.y = point.y;
      mCanvas->processMouseMoveEvent(&move);
      press.modifiers = LCtrlModifier;
      InputEvent release = buttonEvent(0, BreakAction);
      release.modifiers = LCtrlModifier;
      mCanvas->processInputEvent(&press);
      mCanvas->processInputEvent(&release);
   };
   run("Tree.clearSelection();");
   // The last drop only reordered the rows above: Rock is still row 4, Cache row 5 and Well row 6.
   ctrlClick(at(4)); // Rock
   ctrlClick(at(6)); // Well
   pressMoveRelease(mCanvas, {at(6), at(5, 2), at(5)});
   EXPECT_EQ(groupOf("Rock"), "Cache");
   EXPECT_EQ(groupOf("Well"), "Cache");
   EXPECT_EQ(eval("Cache.getCount()"), "2");
   // Well was selected last and so comes first in the selection list, but the objects must arrive
   // in tree order, Rock before Well.
   EXPECT_EQ(eval("Cache.getObject(0).getName() SPC Cache.getObject(1).getName()"), "Rock Well");
   const S32 cache = mTree->findItemByObjectId(S32(find<SimObject>("Cache")->getId()));
   // The items agree with the group: the first child item of Cache stands for Rock, the group's
   // first object.
   EXPECT_EQ(mTree->getItemValue(mTree->getChild(cache)), std::to_string(find<SimObject>("Rock")->getId()));
   run("World.delete();");
}

TEST_F(GuiTreeViewTest, DropAboveAnItemPutsTheObjectInFrontOfItsObject)
{
   run("new SimGroup(World) { new ScriptObject(Rock); new SimGroup(Camp) { new ScriptObject(Tent); "
       "  new ScriptObject(Fire); }; };"
       "Tree.open(World); Tree.expandItem(1); Tree.buildVisibleTree(false);");
   const S32 camp = mTree->findItemByObjectId(S32(find<SimObject>("Camp")->getId()));
   run("Tree.expandItem(" + std::to_string(camp) + "); Tree.buildVisibleTree(false);");
   ASSERT_EQ(rows(), "World Rock Camp Tent Fire");
   const Point2I origin = mTree->localToGlobalCoord(Point2I(0, 0));
   const S32 height = mTree->getItemHeight();
   // A negative shift points above the row's middle. In a row 20 pixels high the limit would be 4,
   // so -6 and -7 both mean a drop above.
   auto at = [&](S32 row, S32 shift = 0) { return Point2I(origin.x + 60, origin.y + row * height + height / 2 + shift); };
   // Rock above Fire: between Tent and Fire, in Camp.
   pressMoveRelease(mCanvas, {at(1), at(4, -6), at(4, -7)});
   EXPECT_EQ(rows(), "World Camp Tent Rock Fire");
   EXPECT_EQ(eval("Rock.getGroup().getName()"), "Camp");
   // Adding Rock to Camp alone would put it last, as "Tent Fire Rock". The group has to be
   // reordered as well to match the rows.
   EXPECT_EQ(eval("Camp.getObject(0).getName() SPC Camp.getObject(1).getName() SPC Camp.getObject(2).getName()"),
             "Tent Rock Fire");
   run("World.delete();");
}

TEST_F(GuiTreeViewTest, AltArrowsMoveTheItemAndItsObject)
{
   run("new SimGroup(World) { new SimGroup(Camp) { new ScriptObject(Tent); }; new ScriptObject(Rock); };"
       "Tree.open(World); Tree.expandItem(1); Tree.buildVisibleTree(false);");
   ASSERT_EQ(rows(), "World Camp Rock");
   const Point2I origin = mTree->localToGlobalCoord(Point2I(0, 0));
   // Row 2 is Rock. Clicking it selects the item that all the alt keys below act on.
   click(mCanvas, origin.x + 60, origin.y + 2 * mTree->getItemHeight() + 5);
   ASSERT_EQ(mTree->getSelectedItems().size(), 2u);
   auto altKey = [&](U16 key) {
      const InputEvent event = keyEvent(key, MakeAction, LAltModifier);
      mCanvas->processInputEvent(&event);
   };
   altKey(KEY_RIGHT); // into Camp, after Tent
   // Camp was closed before the move; it is open now, so the moved item stays in view.
   EXPECT_EQ(rows(), "World Camp Tent Rock");
   EXPECT_EQ(eval("Rock.getGroup().getName() SPC Camp.getObject(1).getName()"), "Camp Rock");
   // The selection must survive the move, or the next alt key would have no item to act on.
   EXPECT_EQ(mTree->getSelectedItems().size(), 2u);
   altKey(KEY_UP); // above Tent
   EXPECT_EQ(rows(), "World Camp Rock Tent");
   altKey(KEY_LEFT); // out of Camp, after it
   // Camp stays open after Rock has left it, so Tent keeps its row.
   EXPECT_EQ(rows(), "World Camp Tent Rock");
   EXPECT_EQ(eval("Rock.getGroup().getName()"), "World");
   run("World.delete();");
}

TEST_F(GuiTreeViewTest, WakeRunsOnWakeOnceAfterEmptyingTheTree)
{
   // The callback is defined before the control exists, and "before" is inserted while the control
   // is still asleep. Adding it to the awake Scroll is what wakes it.
   run("$wakes = 0; function Filled::onWake(%this) { $wakes++; %this.insertItem(0, \"from wake\"); }"
       "new GuiTreeViewCtrl(Filled) { profile = TreeProfile; }; Filled.insertItem(0, \"before\");"
       "Scroll.add(Filled);");
   GuiTreeViewCtrl* filled = find<GuiTreeViewCtrl>("Filled");
   ASSERT_TRUE(filled->isAwake());
   EXPECT_EQ(eval("$wakes"), "1");
   // The count shows the order: emptying after onWake would leave 0 items, and not emptying at all
   // would leave 2.
   EXPECT_EQ(filled->getItemCount(), 1);
   EXPECT_EQ(eval("Filled.getItemText(Filled.getFirstRootItem())"), "from wake");
}
