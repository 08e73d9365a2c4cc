// TerrainConvex: one terrain square, or one of its two triangles, as a collision convex (type
// 2) for the convex-against-convex contacts of moving objects. A square whose surface bends
// upward (a valley) is not convex: it is given as two sibling convexes, one per triangle; any
// other square is one convex of its four corners. Corners are A = (x, y), B = (x, y + 1),
// C = (x + 1, y + 1), D = (x + 1, y) in the block's object space; each square reports only its
// left edge A-B, its top edge B-C and its diagonal, so neighbours never repeat an edge.
#pragma once

#include "collision/convex.h"
#include "math/mBox.h"

class TerrainBlock;

class TerrainConvex : public Convex
{
public:
   enum Corner
   {
      A,
      B,
      C,
      D,
   };

   TerrainConvex();
   /// Takes other's square (corners, normals, box, id, material, split), for the second half
   /// of a square cut in two.
   void copySquare(const TerrainConvex& other);

   /// The stored world box, whatever matrix and scale are given.
   Box3F getBoundingBoxTransformed(const MatrixF& mat, const Point3F& scale) const override;
   Box3F getBoundingBox() const override;
   /// The corner of the point list furthest along v; the first of equal ones.
   Point3F support(const Point3F& v) const override;
   void getFeatures(const MatrixF& mat, const Point3F& v, ConvexFeature* feature) override;
   void getPolyList(AbstractPolyList* list) override;

   bool halfA = true;             ///< the first (or only) convex of its square
   bool split45 = false;          ///< the square's DiagonalSplit flag
   TerrainConvex* sibling = nullptr;
   U32 squareId = 0;              ///< (x << 16) + (y & 0xFFFF), unwrapped square coordinates
   U32 material = 0;
   Point3F point[4];              ///< A, B, C, D
   Point3F normal[2];             ///< unit normals of the square's two triangles
   Box3F box;

private:
   /// Which of the table rows this convex is: the whole square, its first or its second half.
   U32 getKind() const;
};
