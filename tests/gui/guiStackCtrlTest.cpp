// The stack and the control array without a window: placement of visible children with
// padding, the stack's growth and shrinking (never below its minimum, never narrower
// horizontally), the dynamic direction by shape, bottom-to-top stacking, re-layout on hide,
// reorder and removal, the grid of the control array with a rest-of-width column, and saving.
#include "guiTestFixture.h"

#include <fstream>
#include <sstream>

namespace
{
class GuiStackTest : public GuiTest
{
protected:
   static std::string positions(const char* names)
   {
      return eval(std::string("positionsOf(\"") + names + "\")");
   }

   void SetUp() override
   {
      GuiTest::SetUp();
      run("function positionsOf(%names) { for (%i = 0; %i < getWordCount(%names); %i++)"
          "  %r = %r @ (%i ? \";\" : \"\") @ getWord(%names, %i).position SPC getWord(%names, %i).extent; return %r; }");
   }
};
} // namespace

TEST_F(GuiStackTest, VerticalStackPlacesVisibleChildrenAndFits)
{
   run("new GuiStackControl(Stack) { extent = \"50 300\"; padding = 5;"
       "  new GuiControl(A) { extent = \"10 20\"; }; new GuiControl(B) { extent = \"10 30\"; };"
       "  new GuiControl(C) { extent = \"10 40\"; }; };");
   EXPECT_EQ(positions("A B C"), "0 0 50 20;0 25 50 30;0 60 50 40");
   EXPECT_EQ(eval("Stack.extent"), "50 105");
   run("B.setVisible(false); Stack.updateStack();");
   EXPECT_EQ(positions("A C"), "0 0 50 20;0 25 50 40");
   EXPECT_EQ(eval("Stack.extent"), "50 70");
   run("Stack.reorderChild(C, A);");
   EXPECT_EQ(positions("C A"), "0 0 50 40;0 45 50 20");
   run("C.delete();");
   EXPECT_EQ(positions("A"), "0 0 50 20");
   // Shorter than the minimum height: the stack keeps the minimum.
   EXPECT_EQ(eval("Stack.extent"), "50 25");
   run("A.delete();");
   EXPECT_EQ(eval("Stack.extent"), "50 24");
}

TEST_F(GuiStackTest, HorizontalStackGrowsButNeverShrinks)
{
   run("new GuiStackControl(Row) { stackingType = \"Horizontal\"; extent = \"300 40\";"
       "  new GuiControl(A) { extent = \"100 10\"; }; new GuiControl(B) { extent = \"50 10\"; }; };");
   EXPECT_EQ(positions("A B"), "0 0 100 40;100 0 50 40");
   EXPECT_EQ(eval("Row.extent"), "300 40");
   run("Row.add(new GuiControl(C) { extent = \"200 10\"; });");
   EXPECT_EQ(positions("C"), "150 0 200 40");
   EXPECT_EQ(eval("Row.extent"), "350 40");
   // Right to left places nothing.
   run("Row.horizStacking = \"Right to Left\"; A.resize(7, 7, 10, 10); Row.updateStack();");
   EXPECT_EQ(positions("A"), "7 7 10 10");
}

TEST_F(GuiStackTest, DynamicStackFollowsItsShape)
{
   run("new GuiStackControl(Dyn) { stackingType = \"Dynamic\"; extent = \"200 100\";"
       "  new GuiControl(A) { extent = \"30 30\"; }; new GuiControl(B) { extent = \"30 30\"; }; };");
   EXPECT_EQ(positions("A B"), "0 0 30 100;30 0 30 100");
   run("Dyn.resize(0, 0, 100, 200);");
   EXPECT_EQ(positions("A B"), "0 0 100 100;0 100 100 100");
   EXPECT_EQ(eval("Dyn.extent"), "100 200");
   // A child's resize lays the tall stack out again; once square, nothing is laid out.
   run("A.resize(0, 0, 5, 5);");
   EXPECT_EQ(positions("A B"), "0 0 100 5;0 5 100 100");
   run("Dyn.resize(0, 0, 200, 200);");
   EXPECT_EQ(positions("A B"), "0 0 100 5;0 5 100 100");
}

TEST_F(GuiStackTest, BottomToTopStacksUpFromTheBottomEdge)
{
   run("new GuiStackControl(Up) { vertStacking = \"Bottom to Top\"; extent = \"50 100\"; padding = 2;"
       "  new GuiControl(A) { extent = \"10 20\"; }; new GuiControl(B) { extent = \"10 30\"; }; };");
   EXPECT_EQ(positions("A B"), "0 48 50 20;0 70 50 30");
   EXPECT_EQ(eval("Up.extent"), "50 100");
}

TEST_F(GuiStackTest, StackSavesItsFields)
{
   run("new GuiStackControl(Saved) { stackingType = \"Dynamic\"; vertStacking = \"Bottom to Top\"; padding = 3; };");
   const char* mods[] = {mScratch.c_str()};
   ResourceManager->setModPaths(1, mods);
   run("Saved.save(\"" + at("stack.gui") + "\");");
   std::stringstream saved;
   saved << std::ifstream(at("stack.gui")).rdbuf();
   std::string text = saved.str();
   for (char& ch : text)
      ch = char(tolower(ch));
   EXPECT_NE(text.find("stackingtype = \"dynamic\";"), std::string::npos) << text;
   EXPECT_NE(text.find("vertstacking = \"bottom to top\";"), std::string::npos) << text;
   EXPECT_NE(text.find("horizstacking = \"left to right\";"), std::string::npos) << text;
   EXPECT_NE(text.find("padding = \"3\";"), std::string::npos) << text;
}

TEST_F(GuiStackTest, ControlArrayPlacesRowsAndColumns)
{
   run("new GuiControlArrayControl(Grid) { colCount = 3; colSizes = \"100 -1 50\"; colSpacing = 4; rowSize = 20;"
       "  new GuiControl(A); new GuiControl(B); new GuiControl(C); new GuiControl(D); };");
   run("Grid.resize(0, 0, 400, 100);");
   // A column after the rest-of-width one has no width: its children keep their minimum.
   EXPECT_EQ(positions("A B C D"), "0 0 100 20;104 0 296 20;400 0 8 20;0 22 100 20");
   // Too few sizes: the columns without one have no width either; no columns, no layout.
   run("Grid.colSizes = \"60\"; Grid.resize(0, 0, 400, 100);");
   EXPECT_EQ(positions("A B C"), "0 0 60 20;64 0 8 20;64 0 8 20");
   run("Grid.colCount = 0; A.resize(1, 1, 9, 9); Grid.resize(0, 0, 300, 100);");
   EXPECT_EQ(positions("A"), "1 1 9 9");
}
