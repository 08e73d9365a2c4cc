// The directory file list: paths from script relative to the working directory ("/" is the
// working directory itself) through the path check, filters of several patterns, paths that
// are refused or name no directory keeping the old listing, the selected files as script reads
// them, and every wake starting over at the working directory with all files.
#include "guiControlsFixture.h"
#include "gui/controls/guiDirectoryFileListCtrl.h"

#include <filesystem>

namespace
{
class GuiDirectoryFileListTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      run("new GuiControlProfile(GuiDirectoryFileListProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };");
      for (const char* name : {"a.txt", "b.png", "C.PNG", "d.cs", "with a long name.txt"})
         writeTextFile(mScratch + "/" + name, "x");
      std::filesystem::create_directories(mScratch + "/sub");
      show("new GuiControl(Screen) { extent = \"640 480\"; new GuiDirectoryFileListCtrl(Files); };");
      mFiles = find<GuiDirectoryFileListCtrl>("Files");
   }

   std::string items() const
   {
      std::string text;
      for (U32 i = 0; i < mFiles->getItemCount(); i++)
         text += std::string(i ? "|" : "") + mFiles->getItemText(S32(i));
      return text;
   }

   GuiDirectoryFileListCtrl* mFiles = nullptr;
};
} // namespace

TEST_F(GuiDirectoryFileListTest, ListsTheFilesThatMatchTheFilter)
{
   EXPECT_EQ(eval("Files.setPath(\"" + mScratch + "\")"), "1");
   EXPECT_EQ(std::string(mFiles->getPath()), std::string(Platform::getWorkingDirectory()) + "/" + mScratch);
   EXPECT_EQ(items(), "a.txt|b.png|C.PNG|d.cs|with a long name.txt");
   run("Files.setFilter(\"*.png\t*.TXT\");");
   EXPECT_EQ(items(), "a.txt|b.png|C.PNG|with a long name.txt");
   run("Files.setFilter(\"\");");
   EXPECT_EQ(std::string(mFiles->getFilter()), "*.png\t*.TXT");
   // A leading and a trailing "/" change nothing; a filter given with the path replaces it.
   EXPECT_EQ(eval("Files.setPath(\"/" + mScratch + "/\", \"*.cs\")"), "1");
   EXPECT_EQ(items(), "d.cs");
}

TEST_F(GuiDirectoryFileListTest, RefusedPathsKeepTheListing)
{
   run("Files.setPath(\"" + mScratch + "\", \"*.cs\");");
   const char* refused[] = {"../", "..", "a/../../x", "c:/windows", "//etc"};
   for (const char* path : refused)
   {
      EXPECT_EQ(eval(std::string("Files.setPath(\"") + path + "\")"), "0") << path;
      EXPECT_TRUE(logContains(std::string("GuiDirectoryFileListCtrl::setPath - refused the path '") + path))
         << path;
   }
   EXPECT_EQ(eval("Files.setPath(\"" + mScratch + "/missing\")"), "0");
   EXPECT_EQ(eval("Files.setPath(\"" + mScratch + "/a.txt\")"), "0");
   EXPECT_EQ(items(), "d.cs");
   // A directory without files lists nothing.
   EXPECT_EQ(eval("Files.setPath(\"" + mScratch + "/sub\")"), "1");
   EXPECT_EQ(items(), "");
}

TEST_F(GuiDirectoryFileListTest, SelectedFiles)
{
   run("Files.setPath(\"" + mScratch + "\");");
   EXPECT_EQ(eval("Files.getSelectedFile() @ Files.getSelectedFiles()"), "");
   run("Files.setSelected(4); Files.setSelected(1);");
   EXPECT_EQ(eval("Files.getSelectedFile()"), "b.png");
   EXPECT_EQ(eval("Files.getSelectedFiles()"), "b.png with a long name.txt");
   // Many long names are joined whole.
   const std::string name(200, 'n');
   writeTextFile(mScratch + "/" + name + "1", "x");
   writeTextFile(mScratch + "/" + name + "2", "x");
   run("Files.setPath(\"" + mScratch + "\", \"n*\"); Files.setCurSelRange(0);");
   EXPECT_EQ(eval("Files.getSelectedFiles()"), name + "1 " + name + "2");
}

TEST_F(GuiDirectoryFileListTest, EveryWakeStartsAtTheWorkingDirectory)
{
   run("Files.setPath(\"" + mScratch + "\", \"*.cs\");");
   EXPECT_EQ(std::string(mFiles->getPath()), std::string(Platform::getWorkingDirectory()) + "/" + mScratch);
   run("Screen.remove(Files); Screen.add(Files);");
   EXPECT_EQ(std::string(mFiles->getPath()), std::string(Platform::getWorkingDirectory()));
   EXPECT_EQ(std::string(mFiles->getFilter()), "*.*");
}
