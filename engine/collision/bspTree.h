// BSPTree: the owner of the nodes of one collision BSP. A world object's buildCollisionBSP
// takes nodes from the tree its caller owns and links them into a tree whose root it returns;
// the nodes live until the owner clears or destroys the tree, so the object keeps nothing.
#pragma once

#include "collision/planeHull.h"
#include "core/vector.h"

class BSPTree
{
public:
   BSPTree() = default;
   ~BSPTree() { clear(); }
   BSPTree(const BSPTree&) = delete;
   BSPTree& operator=(const BSPTree&) = delete;

   /// A new leaf node with id 0 and no children, owned by the tree.
   BSPNode* newNode()
   {
      BSPNode* node = new BSPNode;
      mNodes.push_back(node);
      return node;
   }
   /// Frees every node.
   void clear()
   {
      for (BSPNode* node : mNodes)
         delete node;
      mNodes.clear();
   }
   U32 getNodeCount() const { return mNodes.size(); }

private:
   Vector<BSPNode*> mNodes;
};
