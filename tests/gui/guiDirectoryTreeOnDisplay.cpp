// The directory tree in a real window beside a directory file list, linked as a folder dialog
// links them: its "onSelectPath" hands the folder to the list. Real X clicks open a mod's
// folder and select a directory below it, and the list then shows that directory's files.
#include "guiDisplayFixture.h"
#include "gui/controls/guiDirectoryFileListCtrl.h"
#include "gui/controls/guiDirectoryTreeCtrl.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
class GuiDirectoryTreeDisplayTest : public GuiDisplayTest
{
protected:
   static void SetUpTestSuite()
   {
      GuiDisplayTest::SetUpTestSuite();
      // Thirteen 16 x 16 tree pieces in a row, each followed by a separator column.
      GBitmap* bitmap = new GBitmap(13 * 17, 18, false, GBitmap::RGBA);
      for (U32 y = 0; y < 18; y++)
         for (U32 x = 0; x < 13 * 17; x++)
         {
            const bool separator = y == 0 || y == 17 || x % 17 == 16;
            U8* p = bitmap->getAddress(S32(x), S32(y));
            p[0] = separator ? 255 : 0;
            p[1] = separator ? 0 : 120;
            p[2] = separator ? 0 : 90;
            p[3] = 255;
         }
      sPieces = new TextureHandle("dirTreePieces", bitmap, TexBitmapKeep);
      Con::evaluate("new GuiControlProfile(DirTreeProfile) { bitmap = \"dirTreePieces\"; canKeyFocus = true;"
                    "  fontType = \"DejaVu Sans\"; fontSize = 14; fontColor = \"0 0 0 255\"; };");
      // A mod of this process: maps holds two files, sounds one.
      sMod = "dirTreeMod_" + std::to_string(::getpid());
      std::filesystem::create_directories(sMod + "/maps");
      std::filesystem::create_directories(sMod + "/sounds");
      for (const char* file : {"maps/harbour.mis", "maps/ridge.mis", "sounds/wind.wav"})
         std::ofstream(sMod + "/" + file) << "x";
      ResourceManager->setModPathsFromText(sMod.c_str());
   }

   static void TearDownTestSuite()
   {
      delete sPieces;
      GuiDisplayTest::TearDownTestSuite();
      std::filesystem::remove_all(sMod);
   }

   static inline TextureHandle* sPieces = nullptr;
   static inline std::string sMod;
};

TEST_F(GuiDirectoryTreeDisplayTest, ClickedFolderShowsItsFilesInTheList)
{
   ASSERT_TRUE(sCreated);
   Con::evaluate("function Tree::onSelectPath(%this, %path) { Files.setPath(%path); }"
                 "new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                 "  new GuiScrollCtrl(Scroll) { position = \"50 50\"; extent = \"300 300\";"
                 "    new GuiDirectoryTreeCtrl(Tree) { profile = DirTreeProfile; };"
                 "  };"
                 "  new GuiDirectoryFileListCtrl(Files) { position = \"400 50\"; extent = \"300 300\"; };"
                 "};"
                 "Canvas.setContent(Screen);");
   GuiDirectoryTreeCtrl* tree = nullptr;
   GuiDirectoryFileListCtrl* files = nullptr;
   ASSERT_TRUE(Sim::findObject("Tree", tree));
   ASSERT_TRUE(Sim::findObject("Files", files));
   ASSERT_EQ(tree->getVisibleItems().size(), 1u);
   pump(100);

   const S32 rowHeight = tree->getItemHeight();
   const Point2I origin = tree->localToGlobalCoord(Point2I(0, 0));
   // The mod's folder opens by its node piece; the second row's name is past its indent and
   // its piece.
   const Point2I node(origin.x + 8, origin.y + rowHeight / 2);
   xdo(windowRelative(node.x, node.y) + " sleep 0.1 click 1 sleep 0.1");
   pump(150);
   ASSERT_EQ(tree->getVisibleItems().size(), 3u);
   EXPECT_STREQ(tree->getVisibleItems()[1]->mText, "maps");

   const Point2I name(origin.x + 16 + 16 + 16, origin.y + rowHeight + rowHeight / 2);
   xdo(windowRelative(name.x, name.y) + " sleep 0.1 click 1 sleep 0.1");
   pump(150);
   EXPECT_EQ(eval("Tree.getSelectedPath()"), sMod + "/maps");
   EXPECT_EQ(std::string(files->getPath()), std::string(Platform::getWorkingDirectory()) + "/" + sMod + "/maps");
   ASSERT_EQ(files->getItemCount(), 2u);
   EXPECT_STREQ(files->getItemText(0), "harbour.mis");
   EXPECT_STREQ(files->getItemText(1), "ridge.mis");
   Con::evaluate("Screen.delete();");
}
} // namespace
