/*
 * Answers collision queries on a box from fixed tables of corners and faces. The signs of a
 * direction pick a support corner, and the neighbours that lie close to its plane decide whether a
 * vertex, an edge or a face is reported. Exporting polygons instead walks all six faces and hands
 * each to the list as a four-corner ring. Corners stay in object space until the given matrix, or
 * the list's own transform, places them.
 */
#include "collision/boxConvex.h"

#include "collision/abstractPolyList.h"

namespace
{
struct BoxFace
{
   // Clockwise as seen from outside the box. Face 0 goes up +z from corner 0 to 4, then along +x
   // to 5, viewed from -y; reversing a ring would turn its plane inward.
   S32 corner[4];
   S32 axis;
   bool negated;
};

const BoxFace sFaces[6] = {
   {{0, 4, 5, 1}, 1, true},  // -y
   {{0, 2, 6, 4}, 0, true},  // -x
   {{3, 7, 6, 2}, 1, false}, // +y
   {{3, 1, 5, 7}, 0, false}, // +x
   {{0, 1, 3, 2}, 2, true},  // -z
   {{4, 6, 7, 5}, 2, false}, // +z
};

/// For a support corner: the three corners sharing an edge with it, then the faces spanned by
/// neighbour pairs (1, 2), (1, 3) and (2, 3).
struct CornerNeighbours
{
   S32 neighbour[3];
   S32 face[3];
};

// Row k holds k with one bit flipped, in ascending order. For corner 5 these are 4, 7 and 1,
// stored as 1, 4, 7; corners 1 and 4 share face 0 with it, 1 and 7 face 3, 4 and 7 face 5. The
// face numbers index sFaces, so the two tables must change together.
const CornerNeighbours sNeighbours[8] = {
   {{1, 2, 4}, {4, 0, 1}},
   {{0, 3, 5}, {4, 0, 3}},
   {{0, 3, 6}, {4, 1, 2}},
   {{1, 2, 7}, {4, 3, 2}},
   {{0, 5, 6}, {0, 1, 5}},
   {{1, 4, 7}, {0, 3, 5}},
   {{2, 4, 7}, {1, 2, 5}},
   {{3, 5, 6}, {3, 2, 5}},
};

/// A neighbour within this distance of the support plane counts as lying on it.
const F32 NearPlane = 0.1f;
} // namespace

BoxConvex::BoxConvex() : mCenter(0.0f, 0.0f, 0.0f), mHalfSize(0.0f, 0.0f, 0.0f)
{
   mType = BoxConvexType;
}

Point3F BoxConvex::getCorner(S32 k) const
{
   return Point3F(mCenter.x + ((k & 1) ? mHalfSize.x : -mHalfSize.x), mCenter.y + ((k & 2) ? mHalfSize.y : -mHalfSize.y),
                  mCenter.z + ((k & 4) ? mHalfSize.z : -mHalfSize.z));
}

Point3F BoxConvex::support(const Point3F& v) const
{
   return Point3F(v.x >= 0.0f ? mCenter.x + mHalfSize.x : mCenter.x - mHalfSize.x,
                  v.y >= 0.0f ? mCenter.y + mHalfSize.y : mCenter.y - mHalfSize.y,
                  v.z >= 0.0f ? mCenter.z + mHalfSize.z : mCenter.z - mHalfSize.z);
}

void BoxConvex::emitFace(S32 face, const MatrixF& m, ConvexFeature* feature) const
{
   const BoxFace& f = sFaces[face];
   // Taken before the corners are pushed, so the indices stay right when the feature already holds
   // vertices.
   const S32 base = S32(feature->vertexList.size());
   for (S32 k = 0; k < 4; k++)
   {
      Point3F p;
      m.mulP(getCorner(f.corner[k]), &p);
      feature->vertexList.push_back(p);
   }
   for (S32 k = 0; k < 4; k++)
      feature->edgeList.push_back(ConvexFeature::Edge{{base + k, base + (k + 1) % 4}});

   // The column is the face normal in world space, unnormalised so that a scale in m shows.
   Point3F normal = m.getColumn(f.axis);
   if (f.negated)
      normal.neg();
   // Two triangles split the ring along the diagonal from its first to its third corner, sharing
   // one normal.
   feature->faceList.push_back(ConvexFeature::Face{normal, {base, base + 1, base + 2}});
   feature->faceList.push_back(ConvexFeature::Face{normal, {base, base + 2, base + 3}});
}

void BoxConvex::getFeatures(const MatrixF& m, const Point3F& v, ConvexFeature* feature)
{
   feature->material = 0;
   feature->object = mObject;

   // The same >= 0 rule as in support, so both choose the same corner: v = (1, -2, 0) gives 1 | 0
   // | 4 = 5.
   const S32 k = (v.x >= 0.0f ? 1 : 0) | (v.y >= 0.0f ? 2 : 0) | (v.z >= 0.0f ? 4 : 0);
   const Point3F corner = getCorner(k);
   Point3F n = v;
   // Unit length makes the plane distances below comparable with NearPlane.
   n.normalize();
   const F32 d = -mDot(n, corner);

   const CornerNeighbours& cn = sNeighbours[k];
   bool near[3];
   S32 nearCount = 0;
   for (S32 i = 0; i < 3; i++)
   {
      // A neighbour differs from the corner on one axis only, so its distance is twice that half
      // size times |n| on the axis. With half size 1 and n.x = 0.04 it is 0.08, which counts as
      // near.
      near[i] = mFabs(mDot(n, getCorner(cn.neighbour[i])) + d) < NearPlane;
      nearCount += near[i] ? 1 : 0;
   }

   Point3F p;
   switch (nearCount)
   {
   case 0:
      m.mulP(corner, &p);
      feature->vertexList.push_back(p);
      break;
   case 1:
   {
      const S32 base = S32(feature->vertexList.size());
      const S32 other = cn.neighbour[near[0] ? 0 : (near[1] ? 1 : 2)];
      m.mulP(corner, &p);
      feature->vertexList.push_back(p);
      m.mulP(getCorner(other), &p);
      feature->vertexList.push_back(p);
      feature->edgeList.push_back(ConvexFeature::Edge{{base, base + 1}});
      break;
   }
   case 2:
      // The neighbour that is not near tells which pair spans the face. For v = (0, 0, -1) on a
      // box of half size 1 the corner is 3, neighbours 1 and 2 are near and 7 is not, so entry 0
      // gives face 4, the -z side.
      emitFace(cn.face[!near[0] ? 2 : (!near[1] ? 1 : 0)], m, feature);
      break;
   default:
      break; // every neighbour on the plane: degenerate, no feature
   }
}

void BoxConvex::getPolyList(AbstractPolyList* list)
{
   // Set before any point is added, because a list such as ClippedPolyList transforms points as
   // they arrive. The call is virtual, so OrthoBoxConvex supplies its unrotated matrix here.
   list->setTransform(&getTransform(), getScale());
   list->setCurrentObject(mObject);

   // Faces wholly beyond the list's cull box are left out, with the corners only they use.
   Point3F corners[8];
   for (S32 k = 0; k < 8; k++)
      corners[k] = getCorner(k);
   U8 outcodes[8];
   U32 indices[8];
   CulledPoints points;
   Box3F box;
   const bool culling = list->getCullBox(&box);
   if (culling)
      points.start(list, box, corners, 8, outcodes, indices);
   else
   {
      // Only the first index is kept; the other seven are taken to follow it consecutively.
      const U32 base = list->addPoint(corners[0]);
      for (U32 k = 1; k < 8; k++)
         list->addPoint(corners[k]);
      for (U32 k = 0; k < 8; k++)
         indices[k] = base + k;
   }

   for (S32 face = 0; face < 6; face++)
   {
      const BoxFace& f = sFaces[face];
      U32 at[4];
      U32 common = 0x3f;
      // A bit survives only if all four corners have it: codes 1, 1, 3, 1 leave 1 and the face is
      // skipped, while 1, 2, 1, 2 leave 0 and it stays. Without culling the result is 0.
      for (S32 k = 0; k < 4; k++)
         common &= culling ? points.outcodeOf(U32(f.corner[k])) : 0u;
      if (common)
         continue;
      for (S32 k = 0; k < 4; k++)
         at[k] = culling ? points.index(U32(f.corner[k])) : indices[f.corner[k]];
      list->begin(0, U32(face));
      for (S32 k = 0; k < 4; k++)
         list->vertex(at[k]);
      // Must precede end, where ClippedPolyList reads the plane for its facing test.
      list->planeFromPoints(at[0], at[1], at[2]);
      list->end();
   }
}

OrthoBoxConvex::OrthoBoxConvex() : mOrthoMatrix(true)
{
}

const MatrixF& OrthoBoxConvex::getTransform() const
{
   // The qualified call reaches the base version; a plain getTransform() would call this override
   // again without end. Only the position is written, so the axes stay as constructed.
   mOrthoMatrix.setPosition(BoxConvex::getTransform().getPosition());
   return mOrthoMatrix;
}
