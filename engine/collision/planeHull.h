// PlaneHull: the convex cells that the planes of a BSP tree cut out of a box, kept as edge sets
// for the collision debug test, which cuts its test box by an object's collision BSP and draws
// the cells as lines.
//
// The hull starts as a box (8 vertices, 6 faces, 12 edges in one list, one volume). Walking
// down the tree, every splitting node divides the current cell's edge list into a front and a
// back list: edges on one side are copied, crossing edges are cut at a new vertex, and each
// face the plane crosses twice gains a closing edge on both sides. Every cell that reaches a
// leaf becomes a volume. Vertices, edges and faces are only ever appended, and cells share
// vertices; all cross references are indexes, since the lists grow while they are read.
#pragma once

#include "core/vector.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"

class SceneObject;

/// One node of an object's collision BSP as the hull reads it; a node without children is a
/// leaf, whose id belongs to the object that built the tree.
struct BSPNode
{
   S32 id = 0;
   PlaneF plane;
   BSPNode* front = nullptr; // positive side
   BSPNode* back = nullptr;

   bool isLeaf() const { return !front && !back; }
};

class PlaneHull
{
public:
   struct Edge
   {
      S32 vertex[2];
      S32 face[2];
      S32 next; // next edge of the same cell's list, -1 at the end
   };

   struct Face
   {
      PlaneF plane;
      S32 boxFace;     // 1 for the six faces of the box, 0 for faces made by a split
      S32 splitVertex; // where the split in progress first crossed this face's boundary
   };

   struct Vertex
   {
      Point3F position;
      S32 mark; // side assigned by the latest split that reached it: 2n front, 2n + 1 back
   };
   static_assert(sizeof(Vertex) == 16, "vertices are drawn as an array with a 16-byte stride");

   struct Volume
   {
      S32 firstEdge; // head of the cell's edge list
      S32 id;        // the leaf's id, -1 for the starting box
      SceneObject* object;
   };

   PlaneHull();

   /// Replaces the contents with the box placed by m.
   void buildBox(const MatrixF& m, const Box3F& box);
   /// Cuts the first volume's cell by the tree and appends a volume for every leaf reached.
   /// Does nothing without a tree or before buildBox.
   void buildFromObject(SceneObject* object, const BSPNode* root);
   /// Appends the vertex where the line a-b crosses the plane; false, appending nothing, when
   /// the line is parallel to it.
   bool addSegmentPlaneIntersection(const PlaneF& plane, const Point3F& a, const Point3F& b);
   /// Debug drawing (needs a GL context): every cell's edges as lines, the starting box grey,
   /// the cells white.
   void render() const;

   S32 mSplitCount;
   Vector<Edge> mEdgeList;
   Vector<Face> mFaceList;
   Vector<Vertex> mVertexList;
   Vector<Volume> mVolumeList;

private:
   /// Splits the cell whose list starts at head by the node's plane into two new lists.
   void splitCell(S32 head, const PlaneF& plane, S32* frontHead, S32* backHead);
   /// Appends an edge at the head of a list and makes it the new head.
   void pushEdge(S32 v0, S32 v1, S32 f0, S32 f1, S32* head);
   void addFace(const PlaneF& plane, S32 boxFace);
};
