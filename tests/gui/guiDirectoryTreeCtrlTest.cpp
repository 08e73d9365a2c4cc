// The directory tree over a directory tree the test makes: the mods' folders after a wake,
// folders that list their children when first expanded (by the mouse or by script) and only
// once, the selected path as script receives it and hands it to a file list, and paths from
// script opened through the path check.
#include "guiControlsFixture.h"
#include "core/resManager.h"
#include "gui/controls/guiDirectoryFileListCtrl.h"
#include "gui/controls/guiDirectoryTreeCtrl.h"

#include <filesystem>

namespace
{
class GuiDirectoryTreeTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      // mod: art/icons, data (files only), Scripts/client/ui, Scripts/server, a link out of the
      // working directory; a second mod without sub-directories.
      mMod = mScratch;
      mFlat = mScratch + "_flat";
      for (const char* directory : {"art/icons", "data", "Scripts/client/ui", "Scripts/server"})
         std::filesystem::create_directories(at(directory));
      writeTextFile(at("data/a.txt"), "x");
      writeTextFile(at("data/b.cs"), "x");
      std::filesystem::create_directory_symlink("/", at("escape"));
      std::filesystem::create_directories(mFlat);
      const char* mods[] = {mMod.c_str(), mFlat.c_str()};
      ResourceManager->setModPaths(2, mods);

      registerPieces("art/tree", 13, 16, 16);
      run("new GuiControlProfile(TreeProfile) { bitmap = \"art/tree\"; canKeyFocus = true;"
          "  fontType = \"DejaVu Sans\"; fontSize = 14; };");
      mCanvas = show("new GuiControl(Screen) { extent = \"640 480\";"
                     "  new GuiScrollCtrl(Scroll) { extent = \"300 400\";"
                     "    new GuiDirectoryTreeCtrl(Tree) { profile = TreeProfile; };"
                     "  };"
                     "  new GuiDirectoryFileListCtrl(Files) { position = \"320 0\"; extent = \"300 400\"; };"
                     "};");
      mTree = find<GuiDirectoryTreeCtrl>("Tree");
      ASSERT_TRUE(mTree && mTree->isAwake());
   }

   void TearDown() override
   {
      GuiControlsTest::TearDown();
      std::filesystem::remove_all(mFlat);
   }

   /// The visible rows as "value" with a '+' after folders still to list their children.
   std::string rows() const
   {
      std::string text;
      for (const GuiTreeViewCtrl::Item* item : mTree->getVisibleItems())
         text += std::string(text.empty() ? "" : " ") + item->mValue + (item->isVirtualParent() ? "+" : "");
      return text;
   }

   /// The id of the item whose value is the path below the mod ("" for the mod itself).
   S32 idOf(const std::string& below) const
   {
      const std::string value = below.empty() ? mMod : mMod + "/" + below;
      for (S32 id = 1; id <= mTree->getSlotCount(); id++)
         if (const GuiTreeViewCtrl::Item* item = mTree->getItem(id))
            if (value == item->mValue)
               return id;
      return 0;
   }

   /// The item of the path below the mod; a test without one fails and reads an empty item.
   const GuiTreeViewCtrl::Item& itemOf(const std::string& below) const
   {
      if (const GuiTreeViewCtrl::Item* item = mTree->getItem(idOf(below)))
         return *item;
      ADD_FAILURE() << "no folder '" << below << "'";
      static const GuiTreeViewCtrl::Item none;
      return none;
   }

   /// A click on the folder icon of a visible row (past its indent), which opens or closes it.
   void clickIcon(S32 id)
   {
      const Vector<GuiTreeViewCtrl::Item*>& visible = mTree->getVisibleItems();
      for (U32 row = 0; row < visible.size(); row++)
         if (visible[row]->mId == id)
         {
            const Point2I at = mTree->localToGlobalCoord(Point2I(
               visible[row]->mTabLevel * 16 + 8, S32(row) * mTree->getItemHeight() + mTree->getItemHeight() / 2));
            click(mCanvas, at.x, at.y);
            return;
         }
      ADD_FAILURE() << "item " << id << " is not shown";
   }

   std::string mMod;
   std::string mFlat;
   GuiCanvas* mCanvas = nullptr;
   GuiDirectoryTreeCtrl* mTree = nullptr;
};
} // namespace

TEST_F(GuiDirectoryTreeTest, StartsAsAFolderTreeOfOneSelection)
{
   run("new GuiDirectoryTreeCtrl(Loose);");
   EXPECT_EQ(eval("Loose.position SPC Loose.extent"), "0 0 200 100");
   EXPECT_EQ(eval("Loose.destroyTreeOnSleep @ Loose.MouseDragging @ Loose.MultipleSelections"), "000");
   EXPECT_EQ(eval("Loose.getSelectedPath()"), "");
   run("Loose.delete();");
}

TEST_F(GuiDirectoryTreeTest, WakeShowsEachModWithItsFoldersListedBelow)
{
   // The mods' own folders are made, closed; those holding directories list them later. A
   // link out of the working directory is no folder.
   EXPECT_EQ(rows(), mMod + " " + mFlat);
   EXPECT_EQ(mTree->getItemCount(), 5);
   run("Tree.expandItem(" + std::to_string(idOf("")) + "); Tree.buildVisibleTree(false);");
   EXPECT_EQ(rows(), mMod + " " + mMod + "/art+ " + mMod + "/data " + mMod + "/Scripts+ " + mFlat);
   const GuiTreeViewCtrl::Item& scripts = itemOf("Scripts");
   EXPECT_STREQ(scripts.mText, "Scripts");
   EXPECT_EQ(scripts.mNormalImage, 2);
   EXPECT_EQ(scripts.mExpandedImage, 1);
   EXPECT_EQ(scripts.mChild, nullptr);

   // Every wake starts over from the disk, keeping no item of the last one.
   std::filesystem::create_directories(at("maps"));
   run("Screen.remove(Scroll); Screen.add(Scroll);");
   EXPECT_EQ(rows(), mMod + " " + mFlat);
   EXPECT_EQ(mTree->getItemCount(), 6);
   EXPECT_NE(idOf("maps"), 0);
}

TEST_F(GuiDirectoryTreeTest, FoldersListTheirChildrenWhenFirstOpenedAndOnlyOnce)
{
   const S32 mod = idOf("");
   clickIcon(mod);
   const S32 scripts = idOf("Scripts");
   clickIcon(scripts);
   EXPECT_EQ(rows(), mMod + " " + mMod + "/art+ " + mMod + "/data " + mMod + "/Scripts " + mMod +
                        "/Scripts/client+ " + mMod + "/Scripts/server " + mFlat);

   // Opened by script (as the arrow keys do) a folder lists its children too.
   run("Tree.expandItem(" + std::to_string(idOf("Scripts/client")) + "); Tree.buildVisibleTree(false);");
   EXPECT_NE(rows().find(mMod + "/Scripts/client " + mMod + "/Scripts/client/ui " + mMod + "/Scripts/server"),
             std::string::npos)
      << rows();

   // Closed and opened again the folder keeps its items; selected, it looks at its directory
   // again when next opened and adds only what is new.
   clickIcon(scripts);
   clickIcon(scripts);
   const S32 count = mTree->getItemCount();
   std::filesystem::create_directories(at("Scripts/tools"));
   run("Tree.selectItem(" + std::to_string(scripts) + ");");
   clickIcon(scripts);
   EXPECT_FALSE(itemOf("Scripts").isExpanded());
   clickIcon(scripts);
   EXPECT_EQ(mTree->getItemCount(), count + 1);
   EXPECT_NE(rows().find(mMod + "/Scripts/server " + mMod + "/Scripts/tools " + mFlat), std::string::npos)
      << rows();
}

TEST_F(GuiDirectoryTreeTest, SelectingAFolderReportsItsPath)
{
   run("function Tree::onSelectPath(%this, %path) { $picked = %path SPC %this.getSelectedPath();"
       "  Files.setPath(%path); }");
   clickIcon(idOf(""));
   // A click on the name selects the folder; the script shows its files in the list.
   const Vector<GuiTreeViewCtrl::Item*>& visible = mTree->getVisibleItems();
   ASSERT_GE(visible.size(), 3u);
   ASSERT_EQ(visible[2]->mId, idOf("data"));
   const Point2I name = mTree->localToGlobalCoord(Point2I(40, 2 * mTree->getItemHeight() + 4));
   click(mCanvas, name.x, name.y);
   EXPECT_EQ(eval("$picked"), mMod + "/data " + mMod + "/data");
   EXPECT_EQ(eval("Tree.getSelectedPath()"), mMod + "/data");
   const GuiDirectoryFileListCtrl* files = find<GuiDirectoryFileListCtrl>("Files");
   ASSERT_EQ(files->getItemCount(), 2u);
   EXPECT_STREQ(files->getItemText(0), "a.txt");

   // One folder is selected at a time.
   run("Tree.selectItem(" + std::to_string(idOf("art")) + ");");
   EXPECT_EQ(eval("$picked"), mMod + "/art " + mMod + "/art");
   EXPECT_FALSE(itemOf("data").isSelected());
   EXPECT_TRUE(itemOf("art").isSelected());
}

TEST_F(GuiDirectoryTreeTest, SetSelectedPathOpensTheTreeAtAFolder)
{
   run("function Tree::onSelectPath(%this, %path) { $picked = %path; }");
   // A leading "/" is the working directory; each folder on the way lists all its children.
   EXPECT_EQ(eval("Tree.setSelectedPath(\"/" + mMod + "/scripts/Client/ui\")"), "1");
   EXPECT_EQ(eval("Tree.getSelectedPath() SPC $picked"), mMod + "/Scripts/client/ui " + mMod + "/Scripts/client/ui");
   EXPECT_EQ(rows(), mMod + " " + mMod + "/art+ " + mMod + "/data " + mMod + "/Scripts " + mMod +
                        "/Scripts/client " + mMod + "/Scripts/client/ui " + mMod + "/Scripts/server " + mFlat);
   EXPECT_TRUE(itemOf("Scripts/client/ui").isSelected());

   // A directory outside the mods joins the top level.
   const std::string other = mMod + "_other";
   std::filesystem::create_directories(other);
   EXPECT_EQ(eval("Tree.setSelectedPath(\"" + other + "/\")"), "1");
   std::filesystem::remove_all(other);
   EXPECT_EQ(eval("Tree.getSelectedPath()"), other);

   // Refused paths and paths that name no folder change nothing.
   struct Case
   {
      std::string path;
      bool refused;
   };
   const Case cases[] = {{"../", true},
                         {mMod + "/../..", true},
                         {"/../" + mMod, true},
                         {mMod + "//data", true},
                         {mMod + "/escape", true},
                         {"c:/windows", true},
                         {mMod + "/missing", false},
                         {mMod + "/data/a.txt", false},
                         {"/", false},
                         {"", false}};
   for (const Case& entry : cases)
   {
      Con::clearLogBuffer();
      EXPECT_EQ(eval("Tree.setSelectedPath(\"" + entry.path + "\")"), "0") << entry.path;
      EXPECT_EQ(logContains("GuiDirectoryTreeCtrl::setSelectedPath - refused the path '" + entry.path + "'"),
                entry.refused)
         << entry.path;
   }
   EXPECT_EQ(eval("Tree.getSelectedPath()"), other);
   EXPECT_EQ(idOf("escape"), 0);
}

TEST_F(GuiDirectoryTreeTest, ATreeDeletedByItsOwnCallbackIsLeftAlone)
{
   run("function Tree::onSelectPath(%this, %path) { $picked = %path; %this.delete(); }");
   EXPECT_EQ(eval("Tree.setSelectedPath(\"" + mMod + "/Scripts/client\")"), "0");
   EXPECT_EQ(eval("$picked"), mMod + "/Scripts/client");
   EXPECT_EQ(eval("isObject(Tree)"), "0");
}
