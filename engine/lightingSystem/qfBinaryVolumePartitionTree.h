// qfBinaryVolumePartitionTree: a binary tree of axis-aligned cells that finds the items whose
// boxes a segment may cross, for the light maps' shadow rays against static meshes (the faces of
// one mesh, and the meshes near one light map). Each node halves its cell across the cell's
// longest axis that is not excluded; an item is stored at the first node whose plane its box
// straddles, so a segment query visits only the cells it passes through and returns a superset of
// the items whose boxes it meets.
//
// Items are U32 indices into the caller's own array (faces, mesh entries): the tree holds no
// pointer and its answers are in a fixed order, so shadow tests are the same in every run.
// Insertion stops at depth 32 and stores the item there: zero-extent boxes lying on a split plane
// would otherwise descend for ever. The tree is read-only once built, so worker threads may query
// it at once.
#pragma once

#include "math/mBox.h"
#include "platform/types.h"

#include <vector>

class qfBinaryVolumePartitionTree
{
public:
   static constexpr U32 NoAxis = 3;
   /// Deepest node an item descends to (the root is depth 0).
   static constexpr U32 MaxDepth = 32;

   qfBinaryVolumePartitionTree();

   /// Empties the tree and gives the root the bounds and the excluded axis (0-2, NoAxis for none),
   /// which every node inherits.
   void reset(const Box3F& bounds, U32 excludedAxis);
   /// Stores an item by its box.
   void insert(U32 item, const Box3F& box);
   /// Appends to out the items of every node the segment from a to b passes through, in the order
   /// the nodes are met (positive side before negative at a split).
   void collect(const Point3F& a, const Point3F& b, std::vector<U32>& out) const;

   const Box3F& getBounds() const { return mNodes[0].bounds; }
   U32 getExcludedAxis() const { return mNodes[0].excludedAxis; }
   U32 getNodeCount() const { return U32(mNodes.size()); }

private:
   struct Node
   {
      Box3F bounds;
      std::vector<U32> items;
      U32 positive = 0; ///< child index, 0 for none (the root is never a child)
      U32 negative = 0;
      U32 axis = NoAxis; ///< split axis, NoAxis when the cell has no extent to split
      U32 excludedAxis = NoAxis;
      F32 distance = 0.0f; ///< split plane: point[axis] + distance = 0
   };

   U32 addNode(const Box3F& bounds, U32 excludedAxis);
   U32 makeChild(U32 parent, bool positive);
   void collectFrom(U32 node, const Point3F& a, const Point3F& b, std::vector<U32>& out) const;

   std::vector<Node> mNodes;
};
