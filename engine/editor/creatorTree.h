// CreatorTree: the world editor's palette of things to create, a collapsible tree of named
// groups and items that the editor scripts fill (an item's value is script data: a class, a
// datablock or a shape file). It is a one-column array whose rows are the visible nodes and it
// draws its own tree lines and expand boxes. Node ids count from 0 (the root, never drawn) in
// creation order and restart at 0 on clear.
//
// The visible rows are rebuilt lazily: adds and expansion changes mark them stale, and they are
// rebuilt before the next draw, press or row query, so filling a tree of n items costs one
// rebuild, not n. Every rebuild clears the selected flags; a press selects its node after it.
#pragma once

#include "gui/containers/guiArrayCtrl.h"

#include <memory>
#include <vector>

class CreatorTree : public GuiArrayCtrl
{
   typedef GuiArrayCtrl Parent;

public:
   struct Node
   {
      enum Flags
      {
         Group = 1,
         Expanded = 2,
         Selected = 4,
         Root = 8,
      };
      U32 flags = 0;
      S32 id = 0;
      S32 depth = 0; ///< set by the row rebuild; children of the root have depth 0
      Node* parent = nullptr;
      std::vector<std::unique_ptr<Node>> children;
      StringTableEntry name = nullptr;
      StringTableEntry value = nullptr;

      bool isGroup() const { return flags & Group; }
      bool isExpanded() const { return flags & Expanded; }
      bool isSelected() const { return flags & Selected; }
      bool isRoot() const { return flags & Root; }
      /// Whether an item lies anywhere below this group.
      bool holdsItems() const;
      bool isLastChild() const { return parent && parent->children.back().get() == this; }
   };

   static constexpr S32 TabWidth = 11;
   static constexpr S32 TextOffset = 5;
   static constexpr S32 RowHeight = 11;

   CreatorTree();
   DECLARE_CONOBJECT(CreatorTree);

   bool onWake() override;
   void onMouseDown(const GuiEvent& event) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;

   /// The new group's id, or that of the parent's child of the same name (without case); -1
   /// when the parent is missing or no group.
   S32 addGroup(S32 parentId, const char* name);
   /// The new item's id; -1 when the parent is missing or no group.
   S32 addItem(S32 parentId, const char* name, const char* value);
   void clear();
   /// The node of the id, expanded or not; null when no node has it. Ids are dense from 0 and
   /// nodes live until clear, so an index by id finds what a depth-first search would.
   Node* findNode(S32 id) const;
   /// The first selected node's id in depth-first order, -1 when none.
   S32 getSelected() const;
   void expandNode(Node* node);
   void collapseNode(Node* node);
   void toggleNode(Node* node);
   /// The visible rows, rebuilt first when stale.
   const std::vector<Node*>& rows();

   static bool fileNameMatch(const char* first, const char* type, const char* fileName);

private:
   Node* addNode(S32 parentId, const char* name, const char* value, bool group);
   void rebuildRows();
   void addRowsBelow(Node* node, S32 depth);
   S32 textWidth(const char* text) const;
   Node* makeRoot();

   std::unique_ptr<Node> mRoot;
   std::vector<Node*> mById;
   S32 mNextId = 0;
   std::vector<Node*> mRows;
   bool mRowsStale = true;
   S32 mWidestRow = 0;
   S32 mTabWidth = TabWidth;
};
