#include "gui/controls/guiDirectoryTreeCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "gui/controls/guiDirectoryFileListCtrl.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

IMPLEMENT_CONOBJECT(GuiDirectoryTreeCtrl);

namespace
{
/// Icons 1 and 2 are the open and the closed folder.
const char* const FolderIcons = "QMV/client/ui/folder:QMV/client/ui/folder:QMV/client/ui/folder_closed";
const S16 ClosedFolderImage = 2;
const S16 OpenFolderImage = 1;

/// The child of the parent whose value is the path, without regard to case.
GuiTreeViewCtrl::Item* childWithValue(GuiTreeViewCtrl::Item* parent, const char* value)
{
   for (GuiTreeViewCtrl::Item* child = parent->mChild; child; child = child->mNext)
      if (child->mValue && Platform::stricmp(child->mValue, value) == 0)
         return child;
   return nullptr;
}
} // namespace

GuiDirectoryTreeCtrl::GuiDirectoryTreeCtrl() : mSelectedPath(StringTable->insert(""))
{
   mBounds.set(0, 0, 200, 100);
   // The tree keeps its folders across sleeps, selects one folder at a time and drags nothing.
   for (const char* field : {"destroyTreeOnSleep", "MouseDragging", "MultipleSelections"})
      setDataField(StringTable->insert(field), nullptr, "0");
}

bool GuiDirectoryTreeCtrl::onAdd()
{
   if (!Parent::onAdd())
      return false;
   buildIconTable(FolderIcons, true);
   return true;
}

bool GuiDirectoryTreeCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   if (!isRegistered())
      return true;
   removeItem(0);
   // The mod directories' own sub-directories, mod by mod; a mod without any shows as its
   // own folder.
   char mods[ResourceManagerImpl::MaxModPathsLength + 1];
   Platform::strncpy(mods, ResourceManager ? ResourceManager->getModPaths() : "", sizeof(mods) - 1);
   mods[sizeof(mods) - 1] = 0;
   const char* workingDirectory = Platform::getWorkingDirectory();
   for (char* unit = mods; *unit;)
   {
      char* end = Platform::strchr(unit, ';');
      if (end)
         *end = 0;
      char base[Platform::MaxPathLength];
      Platform::sprintf(base, sizeof(base), "%s/%s/", workingDirectory, unit);
      Vector<StringTableEntry> names;
      Platform::dumpDirectories(base, names, 0, true);
      if (names.empty())
         addPathToTree(unit);
      for (StringTableEntry name : names)
      {
         char path[Platform::MaxPathLength];
         Platform::sprintf(path, sizeof(path), "%s/%s", unit, name);
         addPathToTree(path);
      }
      if (!end)
         break;
      unit = end + 1;
   }
   return true;
}

void GuiDirectoryTreeCtrl::addPathToTree(const char* path)
{
   if (!path)
   {
      Con::errorf("GuiDirectoryTreeCtrl::addPathToTree - Invalid Path!");
      return;
   }
   const char* slash = Platform::strchr(path, '/');
   const size_t length = slash ? size_t(slash - path) : Platform::strlen(path);
   char first[Platform::MaxPathLength];
   if (length < sizeof(first))
   {
      Platform::strncpy(first, path, length);
      first[length] = 0;
      if (Item* top = topLevelItem(first))
      {
         addPathBelow(top, slash ? slash + 1 : "");
         return;
      }
   }
   addPathBelow(nullptr, path);
}

void GuiDirectoryTreeCtrl::addPathBelow(Item* parent, const char* path)
{
   char rest[Platform::MaxPathLength];
   Platform::strncpy(rest, path, sizeof(rest) - 1);
   rest[sizeof(rest) - 1] = 0;
   for (char* head = rest;;)
   {
      if (*head == '/')
         head++;
      char* slash = Platform::strchr(head, '/');
      if (slash)
         *slash = 0;
      Item* item = childFor(parent, head);
      if (!item)
         return;
      if (!slash || !slash[1])
      {
         // The last directory of the path: closed, and when it is below a mod and holds
         // directories of its own, they are listed when it is first expanded.
         item->setExpanded(false);
         if (item->mParent && Platform::hasSubDirectory(item->mValue))
            item->mState |= Item::VirtualParent;
         return;
      }
      parent = item;
      head = slash + 1;
   }
}

GuiTreeViewCtrl::Item* GuiDirectoryTreeCtrl::childFor(Item* parent, const char* name)
{
   if (!parent)
      return *name ? getItem(insertItem(0, name, name, nullptr, ClosedFolderImage, OpenFolderImage)) : nullptr;
   if (!*name)
      return parent;
   char value[Platform::MaxPathLength];
   if (U32(Platform::sprintf(value, sizeof(value), "%s/%s", parent->mValue ? parent->mValue : "", name)) >=
       sizeof(value))
   {
      Con::errorf("GuiDirectoryTreeCtrl::addPathBelow - the path below '%s' is too long.", parent->mValue);
      return nullptr;
   }
   if (Item* child = childWithValue(parent, value))
      return child;
   // A folder shows its whole directory or none of it: one that has not listed its children
   // lists them before a path is added below it.
   if (parent->isVirtualParent())
   {
      listChildren(parent);
      if (Item* child = childWithValue(parent, value))
         return child;
   }
   return getItem(insertItem(parent->mId, name, value, nullptr, ClosedFolderImage, OpenFolderImage));
}

U32 GuiDirectoryTreeCtrl::listChildren(Item* item)
{
   // Cleared first: each name below is added to this item, which must not list itself again.
   item->mState &= ~U32(Item::VirtualParent);
   Vector<StringTableEntry> names;
   Platform::dumpDirectories(item->mValue, names, 0, true);
   for (StringTableEntry name : names)
      addPathBelow(item, name);
   return names.size();
}

bool GuiDirectoryTreeCtrl::onVirtualParentBuild(Item* item, bool force)
{
   // The keys and script expand a folder after asking it to fill, when it is still closed:
   // an open folder that has never listed its children lists them here.
   if (!item->isInspectorData() && item->isExpanded() && !item->mChild)
      onVirtualParentExpand(item);
   return Parent::onVirtualParentBuild(item, force);
}

bool GuiDirectoryTreeCtrl::onVirtualParentExpand(Item* item)
{
   if (!item->isExpanded())
      return true;
   const char* value = item->getValue();
   if (!value || !*value)
   {
      Con::errorf("GuiDirectoryTreeCtrl::onVirtualParentExpand - Unable to retrieve item value!");
      return false;
   }
   if (listChildren(item))
      item->setExpanded(true);
   buildVisibleTree();
   return true;
}

void GuiDirectoryTreeCtrl::onItemSelected(Item* item)
{
   // Set before the callback, which may read it back or remove the item.
   mSelectedPath = StringTable->insert(item->mValue ? item->mValue : "");
   SimObjectUse use(this);
   if (isMethod("onSelectPath"))
      Con::executef(this, 2, "onSelectPath", mSelectedPath);
   if (!isRegistered() || !isLive(item))
      return;
   if (item->mValue && Platform::hasSubDirectory(item->mValue))
      item->mState |= Item::VirtualParent;
}

bool GuiDirectoryTreeCtrl::setSelectedPath(const char* path)
{
   if (!path || !*path)
      return false;
   char relative[GuiDirectoryFileListCtrl::MaxScriptPath];
   if (!GuiDirectoryFileListCtrl::workingRelativePath("GuiDirectoryTreeCtrl::setSelectedPath", path, path, relative))
      return false;
   if (relative[0] && Platform::isDirectory(relative))
      addPathToTree(relative);
   Item* item = findItemByValue(relative);
   if (!item)
      return false;
   item->setExpanded(true);
   const S32 id = item->mId;
   SimObjectUse use(this);
   clearSelection();
   if (!isRegistered() || getItem(id) != item)
      return false;
   setItemSelected(id, true);
   if (!isRegistered() || getItem(id) != item)
      return false;
   // Opens the ancestors; without a scroll control around the tree nothing scrolls, and the
   // rows are built here.
   if (!scrollVisible(item))
      buildVisibleTree();
   return true;
}

GuiTreeViewCtrl::Item* GuiDirectoryTreeCtrl::topLevelItem(const char* value) const
{
   for (Item* item = getRootItem(); item; item = item->mNext)
      if (item->mValue && Platform::strcmp(item->mValue, value) == 0)
         return item;
   return nullptr;
}

GuiTreeViewCtrl::Item* GuiDirectoryTreeCtrl::findItemByValue(const char* value) const
{
   for (S32 id = 1; id <= getSlotCount(); id++)
      if (Item* item = getItem(id))
         if (item->mValue && Platform::stricmp(item->mValue, value) == 0)
            return item;
   return nullptr;
}

ConsoleMethod(GuiDirectoryTreeCtrl, getSelectedPath, const char*, 2, 2) { return object->getSelectedPath(); }

ConsoleMethod(GuiDirectoryTreeCtrl, setSelectedPath, bool, 3, 3) { return object->setSelectedPath(argv[2]); }
