// The creator tree without a window: ids from 0, groups found again by name without case,
// items only under groups, the name tests, clear, expansion and selection by presses on its
// rows (a rebuild clears every selected flag), and the shape-file name test.
#include "editorTestFixture.h"
#include "editor/creatorTree.h"

namespace
{
class CreatorTreeTest : public EditorTest
{
protected:
   void SetUp() override
   {
      EditorTest::SetUp();
      run("new CreatorTree(Tree) { extent = \"200 200\"; };");
      Sim::findObject("Tree", mTree);
   }

   /// A press on a row at an x (the tree is not under a canvas: its origin is 0 0). Without a
   /// font names measure 0 wide, so the cells end 6 pixels past the deepest indentation.
   void press(S32 row, S32 x, U8 clicks = 1)
   {
      GuiEvent event;
      event.mousePoint.set(x, row * CreatorTree::RowHeight + 2);
      event.mouseClickCount = clicks;
      mTree->onMouseDown(event);
   }

   CreatorTree* mTree = nullptr;
};
} // namespace

TEST_F(CreatorTreeTest, GroupsItemsAndTheirNames)
{
   EXPECT_EQ(eval("Tree.addGroup(0, \"Shapes\")"), "1");
   EXPECT_EQ(eval("Tree.addGroup(0, \"shapes\")"), "1");
   EXPECT_EQ(eval("Tree.addItem(1, \"Tree\", \"DTree01.dts\")"), "2");
   EXPECT_EQ(eval("Tree.addItem(2, \"x\", \"y\")"), "-1");
   EXPECT_EQ(eval("Tree.addItem(7, \"x\", \"y\")"), "-1");
   EXPECT_EQ(eval("Tree.addGroup(2, \"x\")"), "-1");
   EXPECT_EQ(eval("Tree.getName(2) @ \"|\" @ Tree.getValue(2) @ \"|\" @ Tree.getParent(2) @ \"|\" @ Tree.isGroup(1) @ "
                  "Tree.isGroup(2)"),
             "Tree|DTree01.dts|1|10");
   // An item of an existing name is added again; a group of an item's name is that item.
   EXPECT_EQ(eval("Tree.addItem(1, \"Tree\", \"DTree02.dts\")"), "3");
   EXPECT_EQ(eval("Tree.addGroup(1, \"TREE\")"), "2");
   EXPECT_EQ(eval("Tree.getParent(0)"), "-1");
   EXPECT_EQ(eval("Tree.getName(99) @ Tree.getValue(99) @ Tree.getParent(99) @ Tree.isGroup(99)"), "-10");
   EXPECT_EQ(eval("Tree.getName(0) @ Tree.getValue(0) @ Tree.getValue(1)"), "");
   EXPECT_EQ(eval("Tree.getSelected()"), "-1");
   run("Tree.clear();");
   EXPECT_EQ(eval("Tree.getName(1)"), "");
   EXPECT_EQ(eval("Tree.addGroup(0, \"A\")"), "1");
   EXPECT_EQ(eval("Tree.getSelected()"), "-1");
}

TEST_F(CreatorTreeTest, FileNameMatch)
{
   struct Case
   {
      const char* first;
      const char* type;
      const char* file;
      bool match;
   };
   const Case cases[] = {
      {"Dx", "Tree", "DTree01.dts", true},  {"dx", "tree", "DTREE01.DTS", true}, {"D", "Tree", "dtree.dts", true},
      {"D", "Tree", "DBush01.dts", false},  {"D", "Tree", "Tree", false},        {"D", "Tree", "DTree", true},
      {"X", "Tree", "DTree01.dts", false},  {"", "Tree", "DTree01.dts", false},  {"D", "", "D", true},
      {"D", "", "Dx", true},
   };
   for (const Case& c : cases)
      EXPECT_EQ(CreatorTree::fileNameMatch(c.first, c.type, c.file), c.match)
         << c.first << " " << c.type << " " << c.file;
   EXPECT_EQ(eval("Tree.fileNameMatch(\"Dx\", \"Tree\", \"DTree01.dts\")"), "1");
}

TEST_F(CreatorTreeTest, PressesExpandCollapseAndSelectOneNode)
{
   run("$g = Tree.addGroup(0, \"Shapes\"); $s = Tree.addGroup($g, \"Sub\"); Tree.addItem($s, \"Pebble\", \"p.dts\");"
       "Tree.addItem(0, \"Loose\", \"l.dts\");");
   // Groups start collapsed: the rows are the root's children.
   ASSERT_EQ(mTree->rows().size(), 2u);
   EXPECT_EQ(mTree->getSize(), Point2I(1, 2));
   EXPECT_EQ(mTree->getCellSize().y, CreatorTree::RowHeight);
   // The expand box of "Shapes" (depth 0: x 0 .. 10) opens it.
   press(0, 5);
   ASSERT_EQ(mTree->rows().size(), 3u);
   EXPECT_EQ(mTree->rows()[1]->depth, 1);
   EXPECT_EQ(eval("Tree.getSelected()"), "-1");
   // A press left of the indentation does nothing.
   press(1, 5);
   EXPECT_EQ(mTree->rows().size(), 3u);
   // A double click on "Sub"'s name opens it, selects it and runs the alt command.
   run("Tree.altCommand = \"$picked = Tree.getSelected();\";");
   press(1, 24, 2);
   EXPECT_EQ(eval("$picked"), "2");
   ASSERT_EQ(mTree->rows().size(), 4u);
   EXPECT_EQ(eval("Tree.getSelected()"), "2");
   // Selecting another node leaves one selected.
   press(3, 24);
   EXPECT_EQ(eval("Tree.getSelected()"), "4");
   // Collapsing "Shapes" collapses "Sub" too; the rows shrink.
   press(0, 5);
   EXPECT_EQ(mTree->rows().size(), 2u);
   EXPECT_FALSE(mTree->findNode(2)->isExpanded());
   // Every rebuild clears the selected flags: an add drops the selection at the next row query.
   press(1, 14);
   EXPECT_EQ(eval("Tree.getSelected()"), "4");
   run("Tree.addItem(0, \"More\", \"m.dts\");");
   mTree->rows();
   EXPECT_EQ(eval("Tree.getSelected()"), "-1");
   // A press below the rows does nothing.
   press(20, 24);
   EXPECT_EQ(eval("Tree.getSelected()"), "-1");
}

TEST_F(CreatorTreeTest, ExpandingANodeOpensItsParents)
{
   run("$g = Tree.addGroup(0, \"A\"); $h = Tree.addGroup($g, \"B\"); Tree.addItem($h, \"leaf\", \"v\");");
   mTree->expandNode(mTree->findNode(2));
   EXPECT_EQ(mTree->rows().size(), 3u);
   mTree->collapseNode(mTree->findNode(0));
   EXPECT_EQ(mTree->rows().size(), 3u) << "the root never collapses";
   EXPECT_TRUE(mTree->findNode(1)->holdsItems());
   EXPECT_TRUE(mTree->findNode(0)->isRoot());
}
