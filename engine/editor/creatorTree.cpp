/*
 * Keeps a tree of owned nodes next to two flat views of it: an index by id for the script calls
 * and a list of visible rows for drawing and mouse hits. Changes to the tree only mark the rows
 * stale; rows() rebuilds them, and with them the cell size and row count of the array control. The
 * tree alone owns the nodes, so the raw pointers in both views hold until makeRoot replaces the
 * root.
 */
#include "editor/creatorTree.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "gui/core/guiTypes.h"
#include "platform/platform.h"

#include <cctype>

IMPLEMENT_CONOBJECT(CreatorTree);

// Stops at the first item found. A group that holds nothing but empty groups gives false, which
// onRenderCell uses to choose the text colour.
bool CreatorTree::Node::holdsItems() const
{
   for (const std::unique_ptr<Node>& child : children)
      if (!child->isGroup() || child->holdsItems())
         return true;
   return false;
}

CreatorTree::CreatorTree()
{
   makeRoot();
   mSize.set(1, 0);
}

CreatorTree::Node* CreatorTree::makeRoot()
{
   // Replacing the root destroys the old tree, so the id index and the rows must be reset before
   // anyone reads them. Node pointers obtained earlier are dead from here on.
   mRoot = std::make_unique<Node>();
   mRoot->flags = Node::Group | Node::Expanded | Node::Root;
   mRoot->id = 0;
   mNextId = 1;
   mById.assign(1, mRoot.get());
   mRows.clear();
   mRowsStale = true;
   return mRoot.get();
}

void CreatorTree::clear() { makeRoot(); }

CreatorTree::Node* CreatorTree::findNode(S32 id) const
{
   return id >= 0 && id < S32(mById.size()) ? mById[U32(id)] : nullptr;
}

// Walks the whole tree, collapsed parts included, with its own stack instead of recursion.
S32 CreatorTree::getSelected() const
{
   std::vector<Node*> pending{mRoot.get()};
   while (!pending.empty())
   {
      Node* node = pending.back();
      pending.pop_back();
      if (node->isSelected())
         return node->id;
      // Children go on the stack last to first so that the first is popped next: for children A
      // and B, B is pushed, then A, and A is visited first.
      for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
         pending.push_back(child->get());
   }
   return -1;
}

CreatorTree::Node* CreatorTree::addNode(S32 parentId, const char* name, const char* value, bool group)
{
   Node* parent = findNode(parentId);
   if (!parent || !parent->isGroup())
      return nullptr;
   std::unique_ptr<Node> node = std::make_unique<Node>();
   node->flags = group ? Node::Group : 0;
   // The id must equal the node's position in mById, so taking an id and the push_back below
   // belong together. A failed add returns earlier and uses up no id.
   node->id = mNextId++;
   node->parent = parent;
   node->name = StringTable->insert(name, true);
   node->value = group ? nullptr : StringTable->insert(value, true);
   mById.push_back(node.get());
   // Moving the pointer does not move the node, so the address stored in mById stays right.
   parent->children.push_back(std::move(node));
   mRowsStale = true;
   return parent->children.back().get();
}

// Adding "Shapes" and then "shapes" under one parent gives the same id twice. addItem makes no
// such check, so items may share a name.
S32 CreatorTree::addGroup(S32 parentId, const char* name)
{
   if (Node* parent = findNode(parentId))
      if (parent->isGroup())
         for (const std::unique_ptr<Node>& child : parent->children)
            if (Platform::stricmp(child->name, name) == 0)
               return child->id;
   Node* node = addNode(parentId, name, nullptr, true);
   return node ? node->id : -1;
}

S32 CreatorTree::addItem(S32 parentId, const char* name, const char* value)
{
   Node* node = addNode(parentId, name, value, false);
   return node ? node->id : -1;
}

// Opens the ancestors too, since a node shows only when every group above it is expanded.
void CreatorTree::expandNode(Node* node)
{
   for (Node* at = node; at; at = at->parent)
      at->flags |= Node::Expanded;
   mRowsStale = true;
}

// Closes the whole subtree, so opening the group again shows just its direct children. Selected
// flags are cleared on the way because the row rebuild does not reach hidden nodes. The root stays
// open; otherwise no row would be left to click.
void CreatorTree::collapseNode(Node* node)
{
   if (node->isRoot())
      return;
   if (node->isGroup())
      for (const std::unique_ptr<Node>& child : node->children)
         collapseNode(child.get());
   node->flags &= ~(Node::Expanded | Node::Selected);
   mRowsStale = true;
}

void CreatorTree::toggleNode(Node* node)
{
   if (node->isExpanded())
      collapseNode(node);
   else
      expandNode(node);
}

// True when the file name begins with the first letter of first followed by type, without case:
// "b" and "rick" match "Brick01". The length test ensures that there is a character before the
// type part.
bool CreatorTree::fileNameMatch(const char* first, const char* type, const char* fileName)
{
   const U32 typeLength = Platform::strlen(type);
   if (Platform::strlen(fileName) <= typeLength)
      return false;
   // tolower is undefined for negative values other than EOF, hence the casts to U8.
   if (std::tolower(U8(first[0])) != std::tolower(U8(fileName[0])))
      return false;
   return Platform::strnicmp(fileName + 1, type, typeLength) == 0;
}

// ---------------------------------------------------------------------------------------------
// Rows

S32 CreatorTree::textWidth(const char* text) const
{
   // Without a font (before the first wake, or headless) text measures 0 wide.
   GFont* font = mFont;
   return font && text ? S32(font->getStrWidth(text)) : 0;
}

void CreatorTree::addRowsBelow(Node* node, S32 depth)
{
   for (const std::unique_ptr<Node>& child : node->children)
   {
      child->flags &= ~Node::Selected;
      child->depth = depth;
      mRows.push_back(child.get());
      // Uses the same offset as the text in onRenderCell: at depth 1 a name 40 wide needs 40 + 2 *
      // 11 + 5 = 67.
      mWidestRow = getMax(mWidestRow, textWidth(child->name) + (depth + 1) * mTabWidth + TextOffset);
      if (child->isGroup() && child->isExpanded())
         addRowsBelow(child.get(), depth + 1);
   }
}

void CreatorTree::rebuildRows()
{
   mWidestRow = 0;
   mRows.clear();
   if (mRoot->isExpanded())
      addRowsBelow(mRoot.get(), 0);
   // The extra 1 keeps the cell width above zero in an empty tree; onMouseDown divides by it.
   mCellSize.set(mWidestRow + 1, RowHeight);
   setSize(Point2I(1, S32(mRows.size())));
   mRowsStale = false;
}

const std::vector<CreatorTree::Node*>& CreatorTree::rows()
{
   if (mRowsStale)
      rebuildRows();
   return mRows;
}

bool CreatorTree::onWake()
{
   if (!Parent::onWake())
      return false;
   mTabWidth = TabWidth;
   // Rebuilds even when the rows are not stale, because widths measured without a font were 0.
   rebuildRows();
   return true;
}

void CreatorTree::onMouseDown(const GuiEvent& event)
{
   // The hit test must use the rows as they are now, not those from before the latest change.
   rows();
   const Point2I local = globalToLocalCoord(event.mousePoint);
   if (local.x < 0 || local.y < 0 || mCellSize.x <= 0 || mCellSize.y <= 0)
      return;
   const S32 row = local.y / mCellSize.y, column = local.x / mCellSize.x;
   if (row >= S32(mRows.size()) || column >= mSize.x)
      return;
   Node* node = mRows[U32(row)];
   const S32 indent = node->depth * mTabWidth;
   if (local.x < indent)
      return;
   // A press in the first tab width of a filled group only toggles it. At depth 2 that is x from
   // 22 to 32; from 33 on the press selects.
   if (node->isGroup() && !node->children.empty() && local.x < indent + mTabWidth)
   {
      toggleNode(node);
      rows();
      return;
   }
   if (event.mouseClickCount > 1)
      toggleNode(node);
   // The rebuild clears the old selection, so the new flag has to be set after it. The node
   // pointer survives because a rebuild replaces only the row list.
   rebuildRows();
   node->flags |= Node::Selected;
   // As in every array control, a double click runs the alt command: the palette's scripts
   // create the chosen item there.
   if (event.mouseClickCount > 1 && mAltConsoleCommand && *mAltConsoleCommand)
   {
      Con::setIntVariable("$ThisControl", S32(getId()));
      Con::evaluate(mAltConsoleCommand, false);
   }
}

void CreatorTree::onRender(Point2I offset, const RectI& updateRect)
{
   // Brings the row count and cell size up to date before the parent uses them to draw.
   rows();
   Parent::onRender(offset, updateRect);
}

void CreatorTree::onRenderCell(Point2I offset, Point2I cell, bool, bool)
{
   if (cell.y < 0 || cell.y >= S32(mRows.size()))
      return;
   GuiControlProfile* profile = mProfile;
   if (!profile)
      return;
   const Node* node = mRows[U32(cell.y)];
   const S32 x = offset.x, y = offset.y;
   const S32 c = x + node->depth * mTabWidth;
   const ColorI line = profile->mFontColor;
   if (node->isGroup())
   {
      // The box gets a horizontal stroke, and a collapsed group a vertical one too, which makes a
      // plus.
      dglDrawRectFill(Point2I(c + 2, y + 1), Point2I(c + 10, y + 9), profile->mFillColor);
      dglDrawRect(Point2I(c + 2, y + 1), Point2I(c + 10, y + 9), line);
      dglDrawLine(c + 4, y + 5, c + 9, y + 5, line);
      if (!node->isExpanded())
         dglDrawLine(c + 6, y + 3, c + 6, y + 8, line);
   }
   else
   {
      dglDrawLine(c + 6, y + 5, c + 11, y + 5, line);
      if (node->isLastChild())
         dglDrawLine(c + 6, y - 1, c + 6, y + 5, line);
      else
         dglDrawLine(c + 6, y - 5, c + 6, y + 11, line);
   }
   // Continues the vertical line of each ancestor that has siblings further down. For a parent at
   // depth 1 the line lies at x + 11 + 6.
   for (const Node* ancestor = node->parent; ancestor && !ancestor->isRoot(); ancestor = ancestor->parent)
      if (!ancestor->isLastChild())
      {
         const S32 ax = ancestor->depth * mTabWidth + x + 6;
         dglDrawLine(ax, y - 2, ax, y + 11, line);
      }
   ColorI colour = profile->mFontColor;
   // Selection wins over the other colours; an empty group keeps the plain font colour.
   if (node->isSelected())
      colour = profile->mFontColorHL;
   else if (node->isGroup() && node->holdsItems())
      colour = ColorI(128, 0, 0, 255);
   else if (!node->isGroup())
      colour = ColorI(0, 0, 128, 255);
   if (GFont* font = mFont)
   {
      dglSetBitmapModulation(colour.toColorF());
      dglDrawText(font, Point2I((node->depth + 1) * mTabWidth + TextOffset + x, y), node->name);
      dglClearBitmapModulation();
   }
}

// ---------------------------------------------------------------------------------------------
// Console methods

namespace
{
// Groups have a null value, which scripts get as an empty string.
const char* textOrEmpty(StringTableEntry text) { return text ? text : ""; }
} // namespace

ConsoleMethod(CreatorTree, addGroup, S32, 4, 4) { return object->addGroup(Platform::atoi(argv[2]), argv[3]); }

ConsoleMethod(CreatorTree, addItem, S32, 5, 5)
{
   return object->addItem(Platform::atoi(argv[2]), argv[3], argv[4]);
}

ConsoleMethod(CreatorTree, fileNameMatch, bool, 5, 5) { return CreatorTree::fileNameMatch(argv[2], argv[3], argv[4]); }

ConsoleMethod(CreatorTree, getSelected, S32, 2, 2) { return object->getSelected(); }

ConsoleMethod(CreatorTree, isGroup, bool, 3, 3)
{
   const CreatorTree::Node* node = object->findNode(Platform::atoi(argv[2]));
   return node && node->isGroup();
}

ConsoleMethod(CreatorTree, getName, const char*, 3, 3)
{
   const CreatorTree::Node* node = object->findNode(Platform::atoi(argv[2]));
   return node ? textOrEmpty(node->name) : "";
}

ConsoleMethod(CreatorTree, getValue, const char*, 3, 3)
{
   const CreatorTree::Node* node = object->findNode(Platform::atoi(argv[2]));
   return node ? textOrEmpty(node->value) : "";
}

ConsoleMethod(CreatorTree, clear, void, 2, 2) { object->clear(); }

ConsoleMethod(CreatorTree, getParent, S32, 3, 3)
{
   const CreatorTree::Node* node = object->findNode(Platform::atoi(argv[2]));
   // The root and an unknown id both give -1.
   return node && node->parent ? node->parent->id : -1;
}
