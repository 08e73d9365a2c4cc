// GuiDirectoryTreeCtrl: a tree of the directories below the mod directories, for folder
// dialogs written in script. Each item stands for one directory: its text is the directory's
// own name and its value the path relative to the working directory ("mod/a/b"), which script
// receives through "onSelectPath" and may hand to a directory file list.
//
// The tree fills itself lazily: every wake lists the mod directories' own sub-directories; a
// folder that holds sub-directories is a virtual parent and lists its children the first time
// it is expanded. Adding a path below a folder that has not listed its children yet lists
// them first, so a folder never shows part of its directory.
#pragma once

#include "gui/controls/guiTreeViewCtrl.h"

class GuiDirectoryTreeCtrl : public GuiTreeViewCtrl
{
   typedef GuiTreeViewCtrl Parent;

public:
   GuiDirectoryTreeCtrl();
   DECLARE_CONOBJECT(GuiDirectoryTreeCtrl);

   bool onAdd() override;
   bool onWake() override;

   bool onVirtualParentBuild(Item* item, bool force) override;
   bool onVirtualParentExpand(Item* item) override;
   void onItemSelected(Item* item) override;

   /// Adds a path relative to the working directory ("mod/a/b"), one item per directory, below
   /// the top-level item named by its first component when there is one.
   void addPathToTree(const char* path);
   /// Opens the tree at a path from script and selects its folder; false, with a console error
   /// for a path that fails the path check, when no folder stands for the path.
   bool setSelectedPath(const char* path);
   StringTableEntry getSelectedPath() const { return mSelectedPath; }

private:
   /// Adds the directories of a '/'-separated path below the item (null: at the top level).
   void addPathBelow(Item* parent, const char* path);
   /// The parent's child for the directory name, made when missing; the parent itself for an
   /// empty name; null when no item can be made.
   Item* childFor(Item* parent, const char* name);
   /// Makes an item for each sub-directory of the item's directory that has none yet; the item
   /// stops being a virtual parent. The number of sub-directories.
   U32 listChildren(Item* item);
   Item* topLevelItem(const char* value) const;
   Item* findItemByValue(const char* value) const;

   StringTableEntry mSelectedPath;
};
