// GuiTreeViewCtrl console methods. Ids travel as decimal text.
#include "gui/controls/guiTreeViewCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace
{
S32 idArg(const char* text) { return Platform::atoi(text); }

/// The parent's first direct child whose value equals the text, ignoring case; 0 for none.
S32 childByValue(GuiTreeViewCtrl* tree, S32 parentId, const char* value)
{
   GuiTreeViewCtrl::Item* parent = tree->getItem(parentId);
   if (!parent)
      return 0;
   // Follows the sibling chain only and never descends. Inspector items and items without a value
   // are passed over before the comparison, and callers take the 0 result to mean there is nothing
   // to select or deselect.
   for (GuiTreeViewCtrl::Item* child = parent->mChild; child; child = child->mNext)
      if (!child->isInspectorData() && child->mValue && Platform::stricmp(child->mValue, value) == 0)
         return child->mId;
   return 0;
}
} // namespace

// Script arguments begin at argv[2], so the limits 4 and 8 mean two to six of them. Omitted texts
// become empty strings and omitted numbers 0. The last two are narrowed to 16 bits, so they must
// fit that range: 70000 would arrive as 4464.
ConsoleMethod(GuiTreeViewCtrl, insertItem, S32, 4, 8)
{
   return object->insertItem(idArg(argv[2]), argv[3], argc > 4 ? argv[4] : "", argc > 5 ? argv[5] : "",
                             S16(argc > 6 ? Platform::atoi(argv[6]) : 0), S16(argc > 7 ? Platform::atoi(argv[7]) : 0));
}

ConsoleMethod(GuiTreeViewCtrl, removeItem, bool, 3, 3) { return object->removeItem(idArg(argv[2])); }
ConsoleMethod(GuiTreeViewCtrl, removeAllChildren, void, 3, 3) { object->removeAllChildren(idArg(argv[2])); }
// Shares its path with removeItem: a script that passes id 0 there gets the same effect as clear.
ConsoleMethod(GuiTreeViewCtrl, clear, void, 2, 2) { object->removeItem(0); }
ConsoleMethod(GuiTreeViewCtrl, editItem, bool, 5, 5) { return object->editItem(idArg(argv[2]), argv[3], argv[4]); }
ConsoleMethod(GuiTreeViewCtrl, getItemText, const char*, 3, 3) { return object->getItemText(idArg(argv[2])); }
ConsoleMethod(GuiTreeViewCtrl, getItemValue, const char*, 3, 3) { return object->getItemValue(idArg(argv[2])); }

ConsoleMethod(GuiTreeViewCtrl, getTextToRoot, const char*, 4, 4)
{
   return object->getTextToRoot(idArg(argv[2]), argv[3]);
}

// Gives 0 when the tree has no root item, so scripts can test the result as a condition.
ConsoleMethod(GuiTreeViewCtrl, getFirstRootItem, S32, 2, 2)
{
   return object->getRootItem() ? object->getRootItem()->mId : 0;
}

ConsoleMethod(GuiTreeViewCtrl, getChild, S32, 3, 3) { return object->getChild(idArg(argv[2])); }
ConsoleMethod(GuiTreeViewCtrl, getParent, S32, 3, 3) { return object->getParentItem(idArg(argv[2])); }
ConsoleMethod(GuiTreeViewCtrl, getNextSibling, S32, 3, 3) { return object->getNextSibling(idArg(argv[2])); }
ConsoleMethod(GuiTreeViewCtrl, getPrevSibling, S32, 3, 3) { return object->getPrevSibling(idArg(argv[2])); }
ConsoleMethod(GuiTreeViewCtrl, getItemCount, S32, 2, 2) { return object->getItemCount(); }
ConsoleMethod(GuiTreeViewCtrl, findItemByName, S32, 3, 3) { return object->findItemByName(argv[2]); }
ConsoleMethod(GuiTreeViewCtrl, findItemByObjectId, S32, 3, 3) { return object->findItemByObjectId(idArg(argv[2])); }

// The state may be omitted and then means expand. The argc test comes first so that argv[3] is
// read only when it was passed.
ConsoleMethod(GuiTreeViewCtrl, expandItem, bool, 3, 4)
{
   return object->setItemExpanded(idArg(argv[2]), argc < 4 || Platform::atob(argv[3]));
}

ConsoleMethod(GuiTreeViewCtrl, buildVisibleTree, void, 3, 3) { object->buildVisibleTree(Platform::atob(argv[2])); }

// The control's method takes an item rather than an id, so the id is resolved here and an unknown
// one does nothing.
ConsoleMethod(GuiTreeViewCtrl, scrollVisible, void, 3, 3)
{
   if (GuiTreeViewCtrl::Item* item = object->getItem(idArg(argv[2])))
      object->scrollVisible(item);
}

ConsoleMethod(GuiTreeViewCtrl, moveItemUp, void, 3, 3) { object->moveItemUp(idArg(argv[2])); }
ConsoleMethod(GuiTreeViewCtrl, moveItemDown, void, 3, 3) { object->moveItemDown(idArg(argv[2])); }

// The result is true whatever the table build did, so it does not tell a script whether icons were
// loaded.
ConsoleMethod(GuiTreeViewCtrl, buildIconTable, bool, 3, 3)
{
   object->buildIconTable(argv[2]);
   return true;
}

// A name that finds nothing and one that finds an object other than a set both leave the cast
// null, and the root group is then inspected instead.
ConsoleMethod(GuiTreeViewCtrl, open, void, 3, 4)
{
   SimSet* set = dynamic_cast<SimSet*>(Sim::findObject(argv[2]));
   if (!set)
      set = Sim::getRootGroup();
   object->inspectObject(set, argc < 4 || Platform::atob(argv[3]));
}

ConsoleMethod(GuiTreeViewCtrl, selectItem, bool, 3, 4)
{
   return object->setItemSelected(idArg(argv[2]), argc < 4 || Platform::atob(argv[3]));
}

ConsoleMethod(GuiTreeViewCtrl, addSelection, void, 3, 3) { object->addSelection(idArg(argv[2])); }
ConsoleMethod(GuiTreeViewCtrl, removeSelection, void, 3, 3) { object->removeSelection(idArg(argv[2])); }

ConsoleMethod(GuiTreeViewCtrl, addChildSelectionByValue, void, 4, 4)
{
   if (const S32 id = childByValue(object, idArg(argv[2]), argv[3]))
      object->addSelection(id);
}

ConsoleMethod(GuiTreeViewCtrl, removeChildSelectionByValue, void, 4, 4)
{
   if (const S32 id = childByValue(object, idArg(argv[2]), argv[3]))
      object->removeSelection(id);
}

ConsoleMethod(GuiTreeViewCtrl, clearSelection, void, 2, 2) { object->clearSelection(); }
ConsoleMethod(GuiTreeViewCtrl, deleteSelection, void, 2, 2) { object->deleteSelection(); }
ConsoleMethod(GuiTreeViewCtrl, lockSelection, void, 2, 3) { object->lockSelection(argc < 3 || Platform::atob(argv[2])); }
ConsoleMethod(GuiTreeViewCtrl, getSelectedItem, S32, 2, 2) { return object->getSelectedItemId(); }

// Returns the id of the inspected object, not of the tree item. No selection, a plain text item
// and an item without an object give -1, unlike the 0 that getFirstRootItem uses for none.
ConsoleMethod(GuiTreeViewCtrl, getSelectedObject, S32, 2, 2)
{
   GuiTreeViewCtrl::Item* item = object->getItem(object->getSelectedItemId());
   if (item && item->isInspectorData() && item->mObject)
      return S32(item->mObject->getId());
   return -1;
}

ConsoleMethod(GuiTreeViewCtrl, getSelectedItemsCount, S32, 2, 2) { return S32(object->getSelectedItems().size()); }

// Builds the ids as one string with a space after each, including the last. An empty selection
// returns an empty string, since the first byte is cleared before the loop.
ConsoleMethod(GuiTreeViewCtrl, getSelectedItemList, const char*, 2, 2)
{
   const U32 size = 1024;
   char* buffer = Con::getReturnBuffer(size);
   buffer[0] = 0;
   U32 used = 0;
   for (S32 id : object->getSelectedIds())
   {
      // The longest entry, -2147483648 with its space, is 12 characters, so 16 bytes hold it and
      // the terminator.
      char entry[16];
      const U32 length = U32(std::snprintf(entry, sizeof(entry), "%d ", id));
      // Equality also stops the loop, which keeps a byte for the terminator. Five digit ids take 6
      // bytes each, so 170 of them use 1020 bytes and the next would need 1026. The list then ends
      // on a whole id and is still returned.
      if (used + length >= size)
      {
         Con::errorf("GuiTreeViewCtrl::getSelectedItemList - Not enough room to return our object list");
         break;
      }
      // The extra byte copies the terminator, so the buffer is a complete string after each pass;
      // the next entry overwrites it.
      std::memcpy(buffer + used, entry, length + 1);
      used += length;
   }
   return buffer;
}
