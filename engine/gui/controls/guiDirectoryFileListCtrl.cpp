/*
 * Turns a script path into a checked directory under the working directory and fills the list box
 * with the file names there that match the filter. setPath and setFilter store their value and
 * then call update, which rebuilds the whole list from mFilePath and mFilter. The script methods
 * at the end read the selection back as file names.
 */
#include "gui/controls/guiDirectoryFileListCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/findMatch.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

IMPLEMENT_CONOBJECT(GuiDirectoryFileListCtrl);

GuiDirectoryFileListCtrl::GuiDirectoryFileListCtrl()
   : mFilePath(StringTable->insert("")), mFilter(StringTable->insert("*.*"))
{
}

bool GuiDirectoryFileListCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // The "/" becomes an empty relative path, which setPath turns into the working directory
   // itself.
   setPath("/", "*.*");
   return true;
}

bool GuiDirectoryFileListCtrl::setPath(const char* path, const char* filter)
{
   if (!path)
      return false;
   char expanded[MaxScriptPath];
   if (!Con::expandScriptFilename(expanded, sizeof(expanded), path))
      return false;
   char clean[MaxScriptPath];
   if (!workingRelativePath("GuiDirectoryFileListCtrl::setPath", path, expanded, clean))
      return false;
   char full[Platform::MaxPathLength];
   const char* base = Platform::getWorkingDirectory();
   if (clean[0])
      Platform::sprintf(full, sizeof(full), "%s/%s", base, clean);
   else
      Platform::sprintf(full, sizeof(full), "%s", base);
   if (!Platform::isDirectory(full))
      return false;
   // Nothing is stored until every check has passed, so a failed call leaves path, filter and
   // listing as they were.
   mFilePath = StringTable->insert(full);
   if (filter && *filter)
      mFilter = StringTable->insert(filter);
   update();
   return true;
}

bool GuiDirectoryFileListCtrl::workingRelativePath(const char* method, const char* given, const char* path,
                                                   char (&relative)[MaxScriptPath])
{
   // Drops one slash at each end: "/data/maps/" becomes "data/maps".
   Platform::strncpy(relative, path[0] == '/' ? path + 1 : path, MaxScriptPath - 1);
   relative[MaxScriptPath - 1] = 0;
   const size_t length = Platform::strlen(relative);
   if (length && relative[length - 1] == '/')
      relative[length - 1] = 0;
   // An empty rest is the working directory itself and is accepted before the path check.
   if (!relative[0])
      return true;
   const char* reason = Platform::unsafePathReason(relative);
   if (!reason)
      return true;
   Con::errorf("%s - refused the path '%s': %s.", method, given, reason);
   return false;
}

void GuiDirectoryFileListCtrl::setFilter(const char* filter)
{
   if (!filter || !*filter)
      return;
   mFilter = StringTable->insert(filter);
   update();
}

void GuiDirectoryFileListCtrl::update()
{
   Vector<FileInfo> files;
   Platform::dumpPath(mFilePath, files, 0);
   // This drops the selection as well, so indices read before an update no longer apply.
   clearItems();
   for (const FileInfo& file : files)
      if (FindMatch::isMatchMultipleExprs(mFilter, file.pFileName, false))
         addItem(file.pFileName);
}

ConsoleMethod(GuiDirectoryFileListCtrl, setFilter, void, 3, 3) { object->setFilter(argv[2]); }

ConsoleMethod(GuiDirectoryFileListCtrl, setPath, bool, 3, 4)
{
   return object->setPath(argv[2], argc > 3 ? argv[3] : nullptr);
}

ConsoleMethod(GuiDirectoryFileListCtrl, getSelectedFile, const char*, 2, 2)
{
   // With several files selected this is the one highest in the list.
   const S32 index = object->getSelectedItem();
   return index >= 0 ? object->getItemText(index) : "";
}

ConsoleMethod(GuiDirectoryFileListCtrl, getSelectedFiles, const char*, 2, 2)
{
   Vector<S32> indices;
   object->getSelectedItems(indices);
   if (indices.empty())
      return "";
   // Sized to the names themselves, so long names never overrun the answer.
   U32 size = 1;
   // Each name counts one byte more for its separator: "a.cs" and "b.cs" reserve 1 + 5 + 5 = 11
   // bytes, and the joined text needs 10 with its terminator.
   for (S32 index : indices)
      size += U32(Platform::strlen(object->itemAt(U32(index))->itemText)) + 1;
   char* text = Con::getReturnBuffer(size);
   U32 length = 0;
   for (S32 index : indices)
      length += U32(Platform::sprintf(text + length, size - length, length ? " %s" : "%s",
                                      object->itemAt(U32(index))->itemText));
   return text;
}
