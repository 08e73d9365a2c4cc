/*
 * Cuts a box into convex cells by walking a BSP tree with an explicit stack, each entry pairing a
 * node with the head of a cell's edge list. buildBox has to run first, since it supplies the
 * starting cell and resets the split counter. A split copies edges into two new lists and leaves
 * the old list as it was, so volume 0 goes on describing the whole box and further trees can be
 * cut from it. Vertex marks and face crossing records persist between splits and are told apart by
 * number instead of being cleared.
 */
#include "collision/planeHull.h"

PlaneHull::PlaneHull() : mSplitCount(0)
{
   mVertexList.reserve(100);
   mFaceList.reserve(200);
   mEdgeList.reserve(100);
   mVolumeList.reserve(20);
}

void PlaneHull::addFace(const PlaneF& plane, S32 boxFace)
{
   Face f;
   f.plane = plane;
   f.boxFace = boxFace;
   f.splitVertex = 0;
   mFaceList.push_back(f);
}

void PlaneHull::pushEdge(S32 v0, S32 v1, S32 f0, S32 f1, S32* head)
{
   Edge e;
   e.vertex[0] = v0;
   e.vertex[1] = v1;
   e.face[0] = f0;
   e.face[1] = f1;
   // The old head becomes the successor, so a head of -1 ends the list. The size is read before
   // the append and is therefore the new edge's own index.
   e.next = *head;
   *head = S32(mEdgeList.size());
   mEdgeList.push_back(e);
}

void PlaneHull::buildBox(const MatrixF& m, const Box3F& box)
{
   mVertexList.clear();
   mFaceList.clear();
   mEdgeList.clear();
   mVolumeList.clear();

   const Point3F x = m.getColumn(0) * (box.max.x - box.min.x);
   const Point3F y = m.getColumn(1) * (box.max.y - box.min.y);
   const Point3F z = m.getColumn(2) * (box.max.z - box.min.z);
   Point3F o;
   m.mulP(box.min, &o);

   const Point3F bottom[4] = {o, o + y, o + x + y, o + x};
   mVertexList.setSize(8);
   for (U32 i = 0; i < 4; i++)
   {
      mVertexList[i].position = bottom[i];
      mVertexList[i + 4].position = bottom[i] + z;
   }
   for (U32 i = 0; i < 8; i++)
      mVertexList[i].mark = 0;

   const Point3F& p0 = mVertexList[0].position;
   const Point3F& p2 = mVertexList[2].position;
   const Point3F& p4 = mVertexList[4].position;
   addFace(PlaneF(p0, -x), 1);
   addFace(PlaneF(p2, y), 1);
   addFace(PlaneF(p2, x), 1);
   addFace(PlaneF(p0, -y), 1);
   addFace(PlaneF(p0, -z), 1);
   addFace(PlaneF(p4, z), 1);

   // Three edges per bottom corner: along the bottom, along the top, and the upright.
   mEdgeList.setSize(12);
   // Bottom edge i lies between side face i and face 4, and the upright at corner i between side
   // faces i and i - 1. For i = 0, i3 is 3, so the upright 0-4 joins the -x and -y faces.
   for (S32 i = 0; i < 4; i++)
   {
      const S32 i1 = (i + 1) % 4;
      const S32 i3 = (i + 3) % 4;
      mEdgeList[3 * i] = {{i, i1}, {i, 4}, 0};
      mEdgeList[3 * i + 1] = {{i + 4, i1 + 4}, {i, 5}, 0};
      mEdgeList[3 * i + 2] = {{i, i + 4}, {i, i3}, 0};
   }
   for (S32 i = 0; i < 12; i++)
      mEdgeList[i].next = i < 11 ? i + 1 : -1;

   mVolumeList.push_back({0, -1, nullptr});
   // The counter may restart only because every vertex mark was zeroed above; an old mark could
   // otherwise pass for one of a new split.
   mSplitCount = 0;
}

bool PlaneHull::addSegmentPlaneIntersection(const PlaneF& plane, const Point3F& a,
                                            const Point3F& b)
{
   const Point3F ab = b - a;
   const F32 den = mDot(plane.getNormal(), ab);
   if (den == 0.0f)
      return false;
   // Solves n . (a + t ab) + d = 0 for t. With the plane z = 0, a at z = -1 and b at z = 3, den is
   // 4 and t is 1/4. t is not clamped, so the crossing may lie beyond the segment.
   const F32 t = -(mDot(plane.getNormal(), a) + plane.d) / den;
   // The position is worked out in a local before the append, because a and b may refer to
   // elements of mVertexList, as they do in splitCell.
   Vertex v;
   v.position = a + ab * t;
   v.mark = 0;
   mVertexList.push_back(v);
   return true;
}

void PlaneHull::splitCell(S32 head, const PlaneF& plane, S32* frontHead, S32* backHead)
{
   PlaneF flipped = plane;
   flipped.neg();
   addFace(flipped, 0);
   addFace(plane, 0);
   const S32 backCap = S32(mFaceList.size()) - 1;  // outward normal of the back cell's cap
   const S32 frontCap = S32(mFaceList.size()) - 2; // and of the front cell's
   mSplitCount++;
   // The first split marks with 2 and 3, the second with 4 and 5, so any mark below base is left
   // from an earlier split or is the initial 0.
   const S32 base = 2 * mSplitCount;
   const S32 firstNewVertex = S32(mVertexList.size());

   for (S32 ei = head; ei != -1;)
   {
      // A copy: the edge list grows below.
      const Edge edge = mEdgeList[ei];
      ei = edge.next;

      for (S32 k = 0; k < 2; k++)
      {
         Vertex& v = mVertexList[edge.vertex[k]];
         // Each vertex is classified once per split, however many edges share it. A vertex exactly
         // on the plane counts as front.
         if (v.mark < base)
            v.mark = plane.distToPlane(v.position) >= 0.0f ? base : base + 1;
      }
      const S32 mark0 = mVertexList[edge.vertex[0]].mark;
      const S32 mark1 = mVertexList[edge.vertex[1]].mark;
      if (mark0 == mark1)
      {
         pushEdge(edge.vertex[0], edge.vertex[1], edge.face[0], edge.face[1],
                  mark0 == base ? frontHead : backHead);
         continue;
      }

      // The ends lie on opposite sides, so the line cannot be parallel to the plane except
      // through rounding; then the crossing is taken at the first end.
      S32 cross = edge.vertex[0];
      if (addSegmentPlaneIntersection(plane, mVertexList[edge.vertex[0]].position,
                                      mVertexList[edge.vertex[1]].position))
         cross = S32(mVertexList.size()) - 1;

      const S32 frontEnd = mark0 == base ? edge.vertex[0] : edge.vertex[1];
      const S32 backEnd = mark0 == base ? edge.vertex[1] : edge.vertex[0];
      pushEdge(backEnd, cross, edge.face[0], edge.face[1], backHead);
      pushEdge(frontEnd, cross, edge.face[0], edge.face[1], frontHead);

      // The second crossing of a face's boundary closes the face on both sides of the plane.
      for (S32 k = 0; k < 2; k++)
      {
         const S32 f = edge.face[k];
         const S32 first = mFaceList[f].splitVertex;
         // Vertices made by this split start at firstNewVertex, so a smaller value means that no
         // crossing is recorded yet. In the first split of a box that limit is 8.
         if (first < firstNewVertex)
         {
            mFaceList[f].splitVertex = cross;
            continue;
         }
         // The closing edge names both the cut face and the cap, so later splits can cut the cap
         // like any other face.
         pushEdge(first, cross, f, backCap, backHead);
         pushEdge(first, cross, f, frontCap, frontHead);
      }
   }
}

void PlaneHull::buildFromObject(SceneObject* object, const BSPNode* root)
{
   struct Pending
   {
      S32 head;
      const BSPNode* node;
   };
   if (!root || mVolumeList.empty())
      return;
   Vector<Pending> stack(50);
   stack.push_back({mVolumeList[0].firstEdge, root});

   while (!stack.empty())
   {
      const Pending p = stack.last();
      stack.pop_back();
      if (p.node->isLeaf())
      {
         mVolumeList.push_back({p.head, p.node->id, object});
         continue;
      }

      S32 frontHead = -1, backHead = -1;
      splitCell(p.head, p.node->plane, &frontHead, &backHead);
      // A side without a child node yields no volume, and a plane that misses the cell leaves one
      // list empty at -1.
      if (p.node->front && frontHead >= 0)
         stack.push_back({frontHead, p.node->front});
      if (p.node->back && backHead >= 0)
         stack.push_back({backHead, p.node->back});
   }
}
