// The tree view in a real window: an editable inspector tree whose item is dragged with real X
// input onto another item's row; the item moves below that item and its object into that set.
// The rows are drawn with the profile's pieces and text.
#include "guiDisplayFixture.h"
#include "gui/controls/guiTreeViewCtrl.h"

namespace
{
class GuiTreeViewDisplayTest : public GuiDisplayTest
{
protected:
   static void SetUpTestSuite()
   {
      GuiDisplayTest::SetUpTestSuite();
      // Thirteen 16 x 16 pieces in a row, red separators around them; piece i is (0, 18 i, 90).
      const U32 pieces = 13;
      GBitmap* bitmap = new GBitmap(pieces * 17, 18, false, GBitmap::RGBA);
      for (U32 y = 0; y < 18; y++)
         for (U32 x = 0; x < pieces * 17; x++)
         {
            const bool separator = y == 0 || y == 17 || x % 17 == 16;
            U8* p = bitmap->getAddress(S32(x), S32(y));
            p[0] = separator ? 255 : 0;
            p[1] = separator ? 0 : U8(18 * (x / 17));
            p[2] = separator ? 0 : 90;
            p[3] = 255;
         }
      sPieces = new TextureHandle("treePieces", bitmap, TexBitmapKeep);
      Con::evaluate("new GuiControlProfile(TreeProfile) { bitmap = \"treePieces\"; canKeyFocus = true;"
                    "  fontType = \"DejaVu Sans\"; fontSize = 14; fontColor = \"0 0 0 255\";"
                    "  fillColorHL = \"250 200 0 255\"; fontColorSEL = \"0 0 0 255\"; };");
   }

   static void TearDownTestSuite()
   {
      delete sPieces;
      GuiDisplayTest::TearDownTestSuite();
   }

   static inline TextureHandle* sPieces = nullptr;
};

TEST_F(GuiTreeViewDisplayTest, DraggedItemMovesOntoAnotherRow)
{
   ASSERT_TRUE(sCreated);
   Con::evaluate("new SimGroup(World) { new SimGroup(Camp) { new ScriptObject(Tent); }; new ScriptObject(Rock); };"
                 "new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                 "  new GuiScrollCtrl(Scroll) { position = \"50 50\"; extent = \"400 300\";"
                 "    new GuiTreeViewCtrl(Tree) { profile = TreeProfile; };"
                 "  };"
                 "};"
                 "Canvas.setContent(Screen);"
                 "Tree.open(World); Tree.expandItem(1); Tree.buildVisibleTree(false);");
   GuiTreeViewCtrl* tree = nullptr;
   ASSERT_TRUE(Sim::findObject("Tree", tree));
   ASSERT_EQ(tree->getVisibleItems().size(), 3u); // World, Camp, Rock
   EXPECT_TRUE(tree->getTreeState() & GuiTreeViewCtrl::IsEditable);
   pump(100);

   const S32 rowHeight = tree->getItemHeight();
   const Point2I origin = tree->localToGlobalCoord(Point2I(0, 0));
   // The rows' text: past the indent and the 16-pixel node piece.
   auto rowPoint = [&](S32 row) { return Point2I(origin.x + 60, origin.y + row * rowHeight + rowHeight / 2); };
   // The node pieces: World is the first top-level item, expanded, alone (3); Camp a collapsed
   // parent with a next sibling (10); Rock the last leaf (1).
   auto pieceAt = [&](S32 row) {
      return pixelAt(origin.x + tree->getVisibleItems()[U32(row)]->mTabLevel * 16 + 8, origin.y + row * rowHeight + 8);
   };
   EXPECT_EQ(pieceAt(0), ColorI(0, 3 * 18, 90, 255));
   EXPECT_EQ(pieceAt(1), ColorI(0, 10 * 18, 90, 255));
   EXPECT_EQ(pieceAt(2), ColorI(0, 1 * 18, 90, 255));

   const Point2I from = rowPoint(2);
   const Point2I to = rowPoint(1);
   xdo(windowRelative(from.x, from.y) + " sleep 0.1 mousedown 1 sleep 0.1");
   pump(100);
   EXPECT_EQ(eval("Tree.getSelectedItemsCount() > 0"), "1");
   xdo(windowRelative(from.x + 4, from.y - 6) + " sleep 0.05 " + windowRelative(to.x, to.y + 2) + " sleep 0.05 " +
       windowRelative(to.x, to.y) + " sleep 0.1");
   pump(150);
   EXPECT_EQ(tree->getDragMidPoint(), GuiTreeViewCtrl::DragOnItem);
   xdo("mouseup 1 sleep 0.1");
   pump(150);

   // Rock now follows Camp's item as its first child, and its object is in the Camp group.
   EXPECT_EQ(eval("Rock.getGroup() == Camp.getId()"), "1");
   const S32 camp = tree->findItemByObjectId(S32(Sim::findObject("Camp")->getId()));
   const S32 rock = tree->findItemByObjectId(S32(Sim::findObject("Rock")->getId()));
   EXPECT_EQ(tree->getParentItem(rock), camp);
   EXPECT_EQ(tree->getChild(camp), rock);
   Con::evaluate("Screen.delete(); World.delete();");
}
} // namespace
