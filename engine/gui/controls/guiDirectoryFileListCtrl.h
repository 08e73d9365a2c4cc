// GuiDirectoryFileListCtrl: a list box of the files in one directory under the working
// directory whose names match a filter of space- or tab-separated wildcard patterns (without
// regard to case), for file dialogs written in script. Paths from script are relative to the
// working directory ("/" alone is the working directory itself) and pass the engine's path
// check. Every wake starts again at the working directory with all files ("*.*").
#pragma once

#include "gui/controls/guiListBoxCtrl.h"

class GuiDirectoryFileListCtrl : public GuiListBoxCtrl
{
   typedef GuiListBoxCtrl Parent;

public:
   /// Bytes of an expanded script path.
   static const U32 MaxScriptPath = 512;

   GuiDirectoryFileListCtrl();
   DECLARE_CONOBJECT(GuiDirectoryFileListCtrl);

   bool onWake() override;

   /// A directory path from script made relative to the working directory: a leading "/"
   /// stands for the working directory and one trailing "/" is dropped, so "" names the
   /// working directory itself. A path that fails the path check is refused with a console
   /// error naming the method and the path as script gave it.
   static bool workingRelativePath(const char* method, const char* given, const char* path,
                                   char (&relative)[MaxScriptPath]);

   /// Lists the directory; false, keeping the old listing, for no path, a path that fails
   /// the path check or one that names no directory. A non-empty filter replaces the filter.
   bool setPath(const char* path, const char* filter = nullptr);
   /// A non-empty filter replaces the filter and the list is read again.
   void setFilter(const char* filter);
   /// The files of the path that match the filter, in the order of the listing.
   void update();

   StringTableEntry getPath() const { return mFilePath; }
   StringTableEntry getFilter() const { return mFilter; }

private:
   StringTableEntry mFilePath;
   StringTableEntry mFilter;
};
