/*
 * Grows the tree on demand and answers segment queries from it. An insert walks one path from the
 * root, adding a missing child only where the item's box lies wholly on one side of the plane; a
 * query follows the same planes and cuts its segment at those it crosses. Nodes share one vector
 * and refer to each other by index. A reset throws away all nodes with their items, so it comes
 * before the inserts.
 */
#include "lightingSystem/qfBinaryVolumePartitionTree.h"

qfBinaryVolumePartitionTree::qfBinaryVolumePartitionTree()
{
   reset(Box3F(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f), NoAxis);
}

void qfBinaryVolumePartitionTree::reset(const Box3F& bounds, U32 excludedAxis)
{
   mNodes.clear();
   addNode(bounds, excludedAxis > NoAxis ? NoAxis : excludedAxis);
}

U32 qfBinaryVolumePartitionTree::addNode(const Box3F& bounds, U32 excludedAxis)
{
   Node node;
   node.bounds = bounds;
   node.excludedAxis = excludedAxis;
   // The split axis: the longest of the axes not excluded; the first axis wins a tie. A cell
   // without extent on every allowed axis stores all its items.
   const Point3F extents = bounds.getExtents();
   F32 best = 0.0f;
   for (U32 axis = 0; axis < 3; ++axis)
   {
      if (axis != excludedAxis && extents[axis] > best)
      {
         best = extents[axis];
         node.axis = axis;
      }
   }
   // Stored negated so that a sum gives the signed side: a cell from 2 to 10 gets distance -6, and
   // a point at 7 lies at +1.
   if (node.axis != NoAxis)
      node.distance = -(bounds.min[node.axis] + best * 0.5f);
   mNodes.push_back(node);
   return U32(mNodes.size() - 1);
}

U32 qfBinaryVolumePartitionTree::makeChild(U32 parent, bool positive)
{
   // A copy, not a reference, because addNode may reallocate mNodes; the child's index is likewise
   // written through a fresh lookup once the node exists.
   Box3F bounds = mNodes[parent].bounds;
   const U32 axis = mNodes[parent].axis;
   const F32 plane = -mNodes[parent].distance;
   if (positive)
      bounds.min[axis] = plane;
   else
      bounds.max[axis] = plane;
   const U32 child = addNode(bounds, mNodes[parent].excludedAxis);
   (positive ? mNodes[parent].positive : mNodes[parent].negative) = child;
   return child;
}

void qfBinaryVolumePartitionTree::insert(U32 item, const Box3F& box)
{
   U32 node = 0;
   for (U32 depth = 0;; ++depth)
   {
      const U32 axis = mNodes[node].axis;
      if (axis == NoAxis || depth == MaxDepth)
         break;
      const F32 minSide = box.min[axis] + mNodes[node].distance;
      const F32 maxSide = box.max[axis] + mNodes[node].distance;
      const bool minPositive = minSide > 0.0f;
      // A side of exactly 0 counts as negative: with the plane at 6, a box from 4 to 6 goes to the
      // negative child, while one from 6 to 7 stays here.
      if (minPositive != (maxSide > 0.0f))
         break;
      U32 child = minPositive ? mNodes[node].positive : mNodes[node].negative;
      if (child == 0)
         child = makeChild(node, minPositive);
      node = child;
   }
   mNodes[node].items.push_back(item);
}

void qfBinaryVolumePartitionTree::collect(const Point3F& a, const Point3F& b, std::vector<U32>& out) const
{
   collectFrom(0, a, b, out);
}

void qfBinaryVolumePartitionTree::collectFrom(U32 index, const Point3F& a, const Point3F& b,
                                              std::vector<U32>& out) const
{
   const Node& node = mNodes[index];
   out.insert(out.end(), node.items.begin(), node.items.end());
   if (node.positive == 0 && node.negative == 0)
      return;
   const F32 sideA = a[node.axis] + node.distance;
   const F32 sideB = b[node.axis] + node.distance;
   const bool positiveA = sideA > 0.0f;
   if (positiveA == (sideB > 0.0f))
   {
      const U32 child = positiveA ? node.positive : node.negative;
      if (child != 0)
         collectFrom(child, a, b, out);
      return;
   }
   // The ends lie on different sides here, so t is the fraction of the way from a to the plane:
   // sides 3 and -1 give 3 / 4 = 0.75.
   const F32 denominator = sideA - sideB;
   if (denominator == 0.0f)
      return;
   const F32 t = sideA / denominator;
   const Point3F split = t <= 0.0f ? a : a + (b - a) * t;
   const Point3F& positiveEnd = positiveA ? a : b;
   const Point3F& negativeEnd = positiveA ? b : a;
   if (node.positive != 0)
      collectFrom(node.positive, positiveEnd, split, out);
   if (node.negative != 0)
      collectFrom(node.negative, split, negativeEnd, out);
}
